/*
 * Builds and runs the message window. Initialise lays out hidden fillers, the buttons, the history
 * list and the icon so each lands on its fixed control number, then attaches a HistoryListHandler
 * whose Rows read the reporter's history deque directly. OnAccepted maps the pressed button back
 * to its bit in MsgRVal and posts a close. Kill detaches the list's source before the handler is
 * freed. WindowedErrorReporter runs this window from ShowWithHistory over the engine its prompter
 * holds.
 */
#include "framework/window/message_window.h"

#include <utility>

#include "ui/control_declaration.h"
#include "ui/event_codes.h"
#include "ui/window.h"

namespace vaultara::framework {

namespace {

// What the image control is given for each stock icon.
std::string IconName(ui::MessageIcon icon) {
  // kNone never reaches here, since the constructor turns it into kExclamation; any other icon
  // falls to the exclamation name.
  switch (icon) {
    case ui::MessageIcon::kInformation:
      return "ICON:Asterisk";
    case ui::MessageIcon::kQuestion:
      return "ICON:Question";
    case ui::MessageIcon::kStop:
      return "ICON:Hand";
    default:
      return "ICON:Exclamation";
  }
}

// Hidden, empty controls that bring the numbering up to number.
void FillTo(std::vector<ui::ControlDeclaration>& controls, int32_t number) {
  // Stops at number - 1 entries, so the next control pushed is the number-th; an empty vector with
  // number 100 gets 99 fillers, and a vector already that long gets none.
  while (static_cast<int32_t>(controls.size()) + 1 < number) {
    ui::ControlDeclaration filler;
    filler.kind = static_cast<int>(ui::ControlKind::kString);
    filler.settings = ui::setting::kHide;
    controls.push_back(std::move(filler));
  }
}

}  // namespace

void HistoryListHandler::Initialise(ErrorReporter& err, ui::Window& win, int32_t list) {
  Err = &err;
  History = &err.History;
  Win = &win;
  list_ = list;
  // When win has no list control of that number, no source is attached and the list shows nothing.
  if (ui::ListControl* control = win.List(list)) control->SetSource(&rows_);
}

void HistoryListHandler::Refresh(bool /*force*/) {
  // force is ignored; only the list control is redisplayed.
  if (Win != nullptr) Win->Display(list_, list_);
}

int32_t HistoryListHandler::Rows::RowCount() const {
  // Zero rows before Initialise has set History.
  return owner_.History != nullptr ? static_cast<int32_t>(owner_.History->size()) : 0;
}

void HistoryListHandler::Rows::ReadRow(int32_t row,
                                       const std::function<void(const ui::ListRow&)>& read) {
  // Rows are 1-based: row 1 is the deque's front, index 0.
  if (row < 1 || row > RowCount()) return;
  // shown lives only for the call to read, so the variables its Field returns must not be kept
  // after read returns.
  struct Row : ui::ListRow {
    std::string text, category;
    ui::UseVariable Field(int32_t n) const override {
      // The list only reads; the variables are this row's own copies.
      auto* self = const_cast<Row*>(this);
      if (n == 1) return ui::UseVariable::OfText(&self->text);
      if (n == 2) return ui::UseVariable::OfText(&self->category);
      return {};
    }
  } shown;
  const HistoryEntry& entry = (*owner_.History)[row - 1];
  shown.text = entry.Txt;
  shown.category = entry.Category;
  read(shown);
}

MessageWindow::MessageWindow(ui::WindowEngine& engine, ErrorReporter& err, std::string caption,
                             ui::MessageIcon icon, int32_t buttons, int32_t default_button)
    : ProcedureWindow(engine),
      ButtonTypes(buttons),
      Caption(std::move(caption)),
      Err(&err),
      Icon(icon == ui::MessageIcon::kNone ? ui::MessageIcon::kExclamation : icon),
      MsgRVal(default_button) {}

int32_t MessageWindow::Initialise() {
  if (int32_t result = ProcedureWindow::Initialise(); result != LevelBenign) return result;
  Errors = Err;
  ui::WindowDeclaration declaration;
  // An empty caption gives the title "Error".
  declaration.title = Caption.empty() ? "Error" : Caption;
  declaration.width = 320;
  declaration.height = 150;
  auto& controls = declaration.controls;
  MsgButtons = 0;
  FillTo(controls, kFirstButton);
  // Halving from kHelp to kOk visits each button bit once; each set bit becomes the next button
  // down, numbered kFirstButton + n at y = 4 + 17n. Its bit goes into MsgButtonId so OnAccepted
  // can map the number back.
  for (int32_t bit = ui::button::kHelp; bit >= ui::button::kOk; bit >>= 1) {
    if ((ButtonTypes & bit) == 0) continue;
    ui::ControlDeclaration button;
    button.kind = static_cast<int>(ui::ControlKind::kButton);
    button.number = kFirstButton + MsgButtons;
    button.text = ui::MessageButtonText(bit);
    button.x = 268;
    button.y = 4 + MsgButtons * 17;
    button.width = 48;
    button.height = 14;
    button.default_button = bit == MsgRVal;
    // FirstField is touched only when some set bit equals the default button.
    if (bit == MsgRVal) FirstField = button.number;
    controls.push_back(std::move(button));
    MsgButtonId[MsgButtons++] = bit;
  }
  FillTo(controls, kList);
  ui::ControlDeclaration list;
  list.kind = static_cast<int>(ui::ControlKind::kList);
  list.number = kList;
  list.format = "180L(2)|M~Message~@s255@60L(2)|M~Category~@s30@";
  list.settings = ui::setting::kHScroll | ui::setting::kVScroll;
  list.x = 28;
  list.y = 4;
  list.width = 236;
  list.height = 142;
  controls.push_back(std::move(list));
  FillTo(controls, kImage);
  ui::ControlDeclaration image;
  image.kind = static_cast<int>(ui::ControlKind::kImage);
  image.number = kImage;
  image.icon = IconName(Icon);
  image.x = 4;
  image.y = 4;
  image.width = 20;
  image.height = 20;
  controls.push_back(std::move(image));
  // On failure no handler is made, and LevelNotify is returned.
  if (!OpenWindow(declaration)) return LevelNotify;
  Opened = true;
  handler_ = std::make_unique<HistoryListHandler>();
  handler_->Initialise(*Err, *Win, kList);
  HistoryHandler = handler_.get();
  AddComponent(*HistoryHandler);
  // The last row, History.size(), is highlighted; with an empty history the choice is 0.
  Win->SetChoice(kList, static_cast<int>(Err->History.size()));
  RegisterAlerts();
  return LevelBenign;
}

int32_t MessageWindow::Kill() {
  // The destructor calls Kill as well; a second call finds handler_ already empty.
  const int32_t result = ProcedureWindow::Kill();
  if (result != LevelBenign) return result;
  // The list must not read rows from a handler that is gone.
  if (Win != nullptr) {
    if (ui::ListControl* list = Win->List(kList)) list->SetSource(nullptr);
  }
  HistoryHandler = nullptr;
  handler_.reset();
  return LevelBenign;
}

int32_t MessageWindow::OnAccepted() {
  if (int32_t result = ProcedureWindow::OnAccepted(); result != LevelBenign) return result;
  // Buttons were numbered from kFirstButton, so this gives the slot in MsgButtonId. Any other
  // control leaves the window open.
  const int32_t pressed = Win->EventControl() - kFirstButton;
  if (pressed < 0 || pressed >= MsgButtons) return LevelBenign;
  MsgRVal = MsgButtonId[pressed];
  Win->Post(ui::event::kCloseWindow);
  return LevelNotify;
}

void WindowedErrorReporter::SetWindowEngine(ui::WindowEngine* engine) {
  // The old prompter goes first; a null engine leaves the reporter with no prompter at all.
  prompter_.reset();
  if (engine != nullptr) prompter_.emplace(*engine);
  SetPrompter(prompter_ ? &*prompter_ : nullptr);
}

int32_t WindowedErrorReporter::ShowWithHistory(const std::string& caption, PromptIcon icon,
                                               int32_t buttons, int32_t default_button) {
  // With no engine nothing is shown, and the default button is the answer.
  if (!prompter_) return default_button;
  MessageWindow window(prompter_->engine(), *this, caption, MessageIconFor(icon), buttons,
                       default_button);
  window.Run();
  // MsgRVal is read before the local window's destructor runs Kill.
  return window.MsgRVal;
}

}  // namespace vaultara::framework
