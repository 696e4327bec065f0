/*
 * Shows a dialog that builds passwords from a recipe. The recipe is first loaded from the program
 * settings and bound to the window's controls. Shown reads the controls back into a recipe and
 * checks it through ProgramSettings::Problem. Make generates a password and shows it with its
 * strength. OnAccepted remakes the password on each change and closes the dialog on "&Use".
 * RunGenerator hands back made_ only when the window ends completed, and made_ is wiped when the
 * window is destroyed.
 */
#include "app/windows/generator_window.h"

#include <cmath>

#include "app/windows/declared_control.h"
#include "app/windows/toggle_button.h"
#include "framework/data/message_levels.h"
#include "framework/window/request_codes.h"
#include "platform/secret.h"
#include "ui/control_declaration.h"
#include "ui/window_services.h"

namespace vaultara::app {

using framework::Global;

GeneratorWindow::GeneratorWindow(ui::WindowEngine& engine, GlobalObjects& globals)
    : SmallDialog(engine, globals.errors, "Generator", kGenerate, kCancel),
      recipe_(ProgramSettings::Load(globals.settings).generator) {
  length_ = std::to_string(recipe_.length);
  words_ = std::to_string(recipe_.words);
  made_.reserve(ProgramSettings::kMaxLength + 1);
}

GeneratorWindow::~GeneratorWindow() { platform::WipeString(made_); }

std::string GeneratorWindow::StrengthText(const GeneratedPassword& made,
                                          const PasswordRecipe& recipe) {
  if (made.text.empty()) {
    // An empty result is blamed on the word list when words were asked for, and otherwise on the
    // recipe.
    return recipe.words > 0 ? std::string("No word list: ") + kWordListFile + " is missing."
                            : "Nothing to make it of.";
  }
  // 131.7 bits is shown as "Strength: 131 bits".
  return "Strength: " + std::to_string(static_cast<int>(std::floor(made.bits))) + " bits";
}

ui::WindowDeclaration GeneratorWindow::Declaration() {
  using K = ui::ControlKind;
  ui::ControlDeclaration made = Declared(K::kEntry, "", 50, 80, 190, 12);
  made.use = ui::UseVariable::OfText(&made_, ProgramSettings::kMaxLength);
  made.picture = "@s100";
  made.entry_settings = ui::entry_setting::kReadOnly;
  ui::ControlDeclaration strength = Declared(K::kVariableString, "", 50, 95, 190, 10);
  strength.use = ui::UseVariable::OfText(&strength_, 80);
  strength.picture = "@s80";
  ui::ControlDeclaration use = Declared(K::kButton, "&Use", 148, 112, 45, 14);
  use.default_button = true;
  ui::WindowDeclaration d;
  d.title = "Generate Password";
  d.width = 246;
  d.height = 132;
  // The list runs in the order of the Control enum, from kLengthPrompt to kCancel.
  d.controls = {Declared(K::kPrompt, "Len&gth in characters:", 6, 8, 140, 10),
                NumberEntry(&length_, 150, 6),
                ToggleButton("Lower case a-z", recipe_.lower, 6, 22),
                ToggleButton("Upper case A-Z", recipe_.upper, 100, 22),
                ToggleButton("Digits 0-9", recipe_.digits, 6, 37),
                ToggleButton("Symbols !#$...", recipe_.symbols, 100, 37),
                Declared(K::kPrompt, "Pass-phrase &words (0: characters):", 6, 56, 140, 10),
                NumberEntry(&words_, 150, 54),
                Declared(K::kButton, "&Generate", 194, 54, 46, 14),
                Declared(K::kPrompt, "Made:", 6, 82, 40, 10),
                made,
                strength,
                use,
                Declared(K::kButton, "Cancel", 195, 112, 45, 14)};
  return d;
}

PasswordRecipe GeneratorWindow::Shown(std::optional<std::string>* problem) {
  // Update first, so that length_ and words_ hold what was typed.
  Win->Update();
  PasswordRecipe r;
  // Text that is not a whole number becomes -1, which is left for Problem() to judge.
  r.length = WholeNumber(length_).value_or(-1);
  r.words = WholeNumber(words_).value_or(-1);
  r.lower = ToggleIsOn(*Win, kLower);
  r.upper = ToggleIsOn(*Win, kUpper);
  r.digits = ToggleIsOn(*Win, kDigits);
  r.symbols = ToggleIsOn(*Win, kSymbols);
  // This settings object exists only to check the recipe; nothing is saved through it.
  ProgramSettings checked;
  checked.generator = r;
  *problem = checked.Problem();
  return r;
}

void GeneratorWindow::Make() {
  std::optional<std::string> problem;
  const PasswordRecipe r = Shown(&problem);
  // Wiped before it is cleared, because clear alone leaves the old bytes in the buffer.
  platform::WipeString(made_);
  made_.clear();
  if (problem) {
    // The problem is shown in the strength line, and made_ stays empty.
    strength_ = *problem;
  } else {
    GeneratedPassword made = GeneratePassword(r);
    made_.assign(made.text);
    // The generator's own copy is wiped once it has been copied into made_.
    platform::WipeString(made.text);
    strength_ = StrengthText({made_, made.bits}, r);
  }
  Win->Display(kMade, kStrength);
}

int32_t GeneratorWindow::OnAccepted() {
  if (int32_t result = SmallDialog::OnAccepted(); result != framework::LevelBenign) return result;
  const int control = Win->EventControl();
  // kLower to kSymbols are 3 to 6. Each toggle remakes the password, so what is shown always
  // matches the kinds that are chosen.
  if (control >= kLower && control <= kSymbols) {
    Toggle(*Win, control);
    Make();
  } else if (control == kGenerate || control == kLength || control == kWords) {
    Make();
  } else if (control == kUse) {
    std::optional<std::string> problem;
    Shown(&problem);
    // Refused when the recipe has a problem or nothing was made. The message gives the problem, or
    // else strength_, which says why nothing was made.
    if (problem || made_.empty()) {
      ui::MessageRequest message;
      message.title = "Generate Password";
      message.text = problem.value_or(strength_);
      message.icon = ui::MessageIcon::kExclamation;
      Win->Message(message);
      return framework::LevelNotify;
    }
    // A completed response is what makes RunGenerator return the password.
    Finish(framework::ResponseCompleted);
    return framework::LevelNotify;
  }
  return framework::LevelBenign;
}

std::optional<std::string> RunGenerator(ui::WindowEngine& engine, GlobalObjects& globals) {
  GeneratorWindow window(engine, globals);
  Global().response = window.Run();
  // Cancel or close gives nullopt.
  if (Global().response != framework::ResponseCompleted) return std::nullopt;
  // The optional copies made_ here, before the window's destructor wipes it.
  return window.Chosen();
}

}  // namespace vaultara::app
