#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/global_objects.h"
#include "app/password_generator.h"
#include "app/windows/small_dialog.h"
#include "ui/window_declaration.h"
#include "ui/window_engine.h"

namespace vaultara::app {

// The password generator ("Generate Password"), opened beside the entry
// form's password: the length, the kinds of characters and the number of
// pass-phrase words (0: characters), starting from the settings' defaults;
// what it made, with its strength in bits. "&Generate" (and each change of
// the kinds) makes another; "&Use" hands the one shown to the form, refusing
// a recipe that makes nothing with a message.
class GeneratorWindow : public SmallDialog {
 public:
  enum Control : int32_t {
    kLengthPrompt = 1,
    kLength = 2,
    kLower = 3,
    kUpper = 4,
    kDigits = 5,
    kSymbols = 6,
    kWordsPrompt = 7,
    kWords = 8,
    kGenerate = 9,
    kMadePrompt = 10,
    kMade = 11,
    kStrength = 12,
    kUse = 13,
    kCancel = 14,
  };

  GeneratorWindow(ui::WindowEngine& engine, GlobalObjects& globals);
  ~GeneratorWindow() override;

  int32_t OnAccepted() override;

  // What "&Use" took.
  std::string& Chosen() { return made_; }
  // "Strength: 131 bits", or why nothing was made.
  static std::string StrengthText(const GeneratedPassword& made, const PasswordRecipe& recipe);

 private:
  ui::WindowDeclaration Declaration() override;
  void AfterOpening() override { Make(); }
  // The recipe shown, with a problem said in *problem when it makes nothing.
  PasswordRecipe Shown(std::optional<std::string>* problem);
  // Makes a password by the recipe shown and shows it.
  void Make();

  PasswordRecipe recipe_;
  std::string length_, words_;
  std::string made_;
  std::string strength_;
};

// Runs the generator; the password it made when the person chose "&Use".
std::optional<std::string> RunGenerator(ui::WindowEngine& engine, GlobalObjects& globals);

}  // namespace vaultara::app
