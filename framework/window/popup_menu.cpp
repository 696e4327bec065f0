/*
 * Keeps an ordered vector of items, each with a depth, and turns it into a menu text for the
 * engine's popup or into a tool window of buttons. Items enter through Store, which strips state
 * markers off the text and gives each item a unique name. Whatever is shown or chosen is a copy
 * passed through Shown, so mimic items reflect their control at that moment. ShowMenu and the
 * toolbox both end in Choose, which records the name and posts the item's event. The menu's answer
 * is mapped back through Choosable, which counts only items that are neither separators nor
 * submenu headings.
 */
#include "framework/window/popup_menu.h"

#include <algorithm>
#include <cctype>

#include "ui/control.h"
#include "ui/popup_menu_text.h"
#include "ui/window.h"
#include "ui/window_engine.h"

namespace vaultara::framework {

namespace {

// The property number that introduces an item's icon in a menu text.
constexpr const char* kIconProperty = "31848";

// Keeps letters, digits and "_" only: "&Insert..." gives "Insert". A text with none of these gives
// an empty stem.
std::string NameStem(std::string_view text) {
  if (text == "-") return "Separator";
  std::string stem;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_') stem += c;
  }
  return stem;
}

}  // namespace

PopupMenu::~PopupMenu() { Kill(); }

void PopupMenu::Initialise(ui::Window& owner) {
  PopupItems.clear();
  LastSelection.clear();
  ClearKeyCode = true;
  MyThread = std::this_thread::get_id();
  ParentWindow = &owner;
}

void PopupMenu::Kill() {
  // With ParentWindow null, ShowMenu and OpenToolbox do nothing until Initialise is called again.
  ThisWindow.reset();
  toolbox_items_.clear();
  PopupItems.clear();
  ParentWindow = nullptr;
}

size_t PopupMenu::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < PopupItems.size(); ++i) {
    if (PopupItems[i].Name == name) return i;
  }
  // size() stands for "not found" throughout.
  return PopupItems.size();
}

PopupItem* PopupMenu::Find(std::string_view name) {
  const size_t at = IndexOf(name);
  return at < PopupItems.size() ? &PopupItems[at] : nullptr;
}

// When "Open" is taken, "Open1", "Open2", ... are tried in turn until one is free.
std::string PopupMenu::UniqueName(std::string_view text) const {
  std::string stem = NameStem(text);
  if (IndexOf(stem) == PopupItems.size()) return stem;
  for (int n = 1;; ++n) {
    std::string name = stem + std::to_string(n);
    if (IndexOf(name) == PopupItems.size()) return name;
  }
}

PopupItem& PopupMenu::Store(size_t index, std::string_view text, std::string_view name,
                            uint16_t depth) {
  PopupItem item;
  item.Name = name.empty() ? UniqueName(text) : std::string(name);
  // Depth 0 is stored as 1. A separator keeps its "-" rather than having it read as "check mark
  // off". Later markers override earlier ones: "~+Save" is disabled with its check mark on and
  // text "Save".
  item.Depth = depth == 0 ? 1 : depth;
  if (text != "-") {
    while (!text.empty() && (text.front() == '~' || text.front() == '+' || text.front() == '-')) {
      if (text.front() == '~') {
        item.Disabled = 1;
      } else {
        item.Check = text.front() == '+' ? 1 : 2;
      }
      text.remove_prefix(1);
    }
  }
  item.Text = std::string(text);
  // An index past the end appends. The returned reference lasts only until PopupItems next
  // changes.
  index = std::min(index, PopupItems.size());
  return *PopupItems.insert(PopupItems.begin() + static_cast<std::ptrdiff_t>(index), item);
}

std::string PopupMenu::AppendItem(std::string_view text) {
  return Store(PopupItems.size(), text, "", 1).Name;
}

std::string PopupMenu::AppendItem(std::string_view text, std::string_view name,
                                  std::string_view after, uint16_t depth) {
  // An unknown after gives IndexOf's size(), so the item is appended at depth 1. A found item is
  // followed directly, before any of its submenu's items, and lends its depth when depth is 0.
  size_t at = after.empty() ? PopupItems.size() : IndexOf(after);
  uint16_t follows = 1;
  if (at < PopupItems.size()) {
    follows = PopupItems[at].Depth;
    ++at;
  }
  return Store(at, text, name, depth == 0 ? follows : depth).Name;
}

std::string PopupMenu::AddEventItem(std::string_view name_or_text, uint16_t event,
                                    int16_t control) {
  // Tried as a name first, then as the name its text would make, and only then stored as a new
  // depth-1 item. MimicMode is cleared, so an earlier mimic becomes a plain event item.
  PopupItem* item = Find(name_or_text);
  if (item == nullptr) item = Find(NameStem(name_or_text));
  if (item == nullptr) item = &Store(PopupItems.size(), name_or_text, "", 1);
  item->ControlId = control;
  item->Event = event;
  item->MimicMode = 0;
  item->OnToolbox = true;
  return item->Name;
}

std::string PopupMenu::AddMimicItem(std::string_view text, int16_t control,
                                    std::string_view fallback) {
  std::string name = AddEventItem(text, ui::event::kAccepted, control);
  PopupItem* item = Find(name);
  // Find cannot fail here, since AddEventItem has just returned an existing name.
  item->Text = std::string(fallback);
  item->MimicMode = 1;
  item->OnToolbox = true;
  return name;
}

void PopupMenu::AddItemsFromText(std::string_view items_text, size_t after_position) {
  // The position is clamped to the item count. SplitPopupMenu is given the depth of the item
  // before the insertion point, or 1 at the start, and at++ keeps the pieces in their order.
  size_t at = std::min(after_position, PopupItems.size());
  const int depth = at > 0 ? PopupItems[at - 1].Depth : 1;
  for (const ui::PopupPiece& piece : ui::SplitPopupMenu(items_text, depth)) {
    Store(at++, piece.text, "", static_cast<uint16_t>(piece.depth));
  }
}

void PopupMenu::InsertSubmenu(std::string_view text, std::string_view items_text,
                              std::string_view after) {
  const size_t found = IndexOf(after);
  const size_t at = after.empty() || found == PopupItems.size() ? PopupItems.size() : found + 1;
  // Wrapping the items in braces after text makes text the heading, with the items one level
  // deeper. An empty or unknown after puts the submenu at the end.
  AddItemsFromText(std::string(text) + "{" + std::string(items_text) + "}", at);
}

void PopupMenu::RemoveItem(std::string_view name) {
  const size_t at = IndexOf(name);
  if (at < PopupItems.size())
    PopupItems.erase(PopupItems.begin() + static_cast<std::ptrdiff_t>(at));
}

void PopupMenu::EnableItem(std::string_view name, bool enable) {
  PopupItem* item = Find(name);
  // Separators keep their state. Enabling stores 2 rather than 0, so a mimic item stops following
  // its control's state.
  if (item != nullptr && item->Text != "-") item->Disabled = enable ? 2 : 1;
}

void PopupMenu::SetItemIcon(std::string_view name, std::string_view icon) {
  if (PopupItem* item = Find(name)) item->Icon = std::string(icon);
}

void PopupMenu::ShowOnToolbox(std::string_view name, bool on) {
  if (PopupItem* item = Find(name)) item->OnToolbox = on;
}

// A mimic item is refreshed on a copy each time the menu is built, so that
// it follows its control when the control's text or state changes later.
PopupItem PopupMenu::Shown(const PopupItem& item) const {
  PopupItem shown = item;
  if (item.MimicMode == 0 || ParentWindow == nullptr) return shown;
  const ui::Control* control = ParentWindow->Find(item.ControlId);
  if (control == nullptr) return shown;
  const bool blank = shown.Text.find_first_not_of(' ') == std::string::npos;
  // The control's text replaces the stored text only when it is non-empty and the stored text is
  // blank or starts with "!". Any "!" left is then dropped, so "!Print" over a control with no
  // text shows "Print".
  if (!control->text.empty() && (blank || shown.Text.starts_with('!'))) shown.Text = control->text;
  if (shown.Text.starts_with('!')) shown.Text.erase(0, 1);
  // An explicit 1 or 2 wins over the control's state.
  if (shown.Disabled == 0) shown.Disabled = ParentWindow->Disabled(item.ControlId) ? 1 : 2;
  if (shown.Icon.empty()) shown.Icon = control->icon;
  return shown;
}

std::string PopupMenu::MenuText() const {
  std::vector<PopupItem> shown;
  shown.reserve(PopupItems.size());
  // Once any item has an icon, every non-separator item gets brackets, empty where it has none.
  bool icons = false;
  for (const PopupItem& item : PopupItems) {
    shown.push_back(Shown(item));
    icons = icons || !shown.back().Icon.empty();
  }
  std::string text;
  int previous = 1;
  for (const PopupItem& item : shown) {
    const int depth = item.Depth;
    // Depth changes become braces. Depths 1, 2, 2, 1 with texts A, B, C, D give "|A{B|C}D".
    if (depth == previous) text += '|';
    for (int d = previous; d < depth; ++d) text += '{';
    for (int d = depth; d < previous; ++d) text += '}';
    previous = depth;
    // Only 1 writes "~"; 0 and 2 write nothing.
    if (item.Disabled == 1) text += '~';
    if (item.Check == 1) text += '+';
    if (item.Check == 2) text += '-';
    const bool separator = item.Text == "-";
    if (icons && !separator) {
      text += '[';
      if (!item.Icon.empty()) text += std::string(kIconProperty) + "(~" + item.Icon + ")";
      text += ']';
    }
    text += Translator && !separator ? Translator(item.Text) : item.Text;
  }
  return text;
}

std::vector<size_t> PopupMenu::Choosable() const {
  std::vector<size_t> choosable;
  for (size_t i = 0; i < PopupItems.size(); ++i) {
    const bool separator = PopupItems[i].Text == "-";
    // An item followed by a deeper one is a heading. For "|A{B|C}D" the choosable indices are
    // those of B, C and D, so answer 1 means B.
    const bool heading = i + 1 < PopupItems.size() && PopupItems[i + 1].Depth > PopupItems[i].Depth;
    if (!separator && !heading) choosable.push_back(i);
  }
  return choosable;
}

std::string PopupMenu::ShowMenu(int x, int y) {
  LastSelection.clear();
  if (ParentWindow == nullptr) return LastSelection;
  const int choice = ParentWindow->engine().PopupMenu(MenuText(), x, y);
  const std::vector<size_t> choosable = Choosable();
  // 0 or any answer past the choosable items counts as dismissed.
  if (choice < 1 || static_cast<size_t>(choice) > choosable.size()) return LastSelection;
  // Passed through Shown again, so a mimic's current disabled state decides in Choose.
  return Choose(Shown(PopupItems[choosable[static_cast<size_t>(choice) - 1]]));
}

std::string PopupMenu::Choose(const PopupItem& item) {
  LastSelection.clear();
  // A disabled entry cannot be chosen, whatever the menu answered.
  if (item.Disabled == 1) return LastSelection;
  LastSelection = item.Name;
  // An item with neither an event nor a mimic mode only records its name.
  if (item.Event != 0 || item.MimicMode != 0) {
    if (ClearKeyCode) ParentWindow->SetKeyCode(0);
    const int event = item.MimicMode != 0 ? ui::event::kAccepted : item.Event;
    // Off the initialising thread, the event goes through the engine's cross-thread post instead
    // of the window.
    if (std::this_thread::get_id() == MyThread) {
      ParentWindow->Post(event, item.ControlId);
    } else {
      ParentWindow->engine().PostFromAnyThread(event, item.ControlId);
    }
  }
  return LastSelection;
}

bool PopupMenu::InToolbox() const { return ThisWindow != nullptr && ThisWindow->IsOpen(); }

namespace {

// A button's tip: its text without the hot-key marks, "&&" standing for "&".
std::string TipOf(std::string_view text) {
  // A lone "&" is dropped and "&&" gives "&": "Save &As" gives "Save As".
  std::string tip;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') {
      tip += '&';
      ++i;
    } else if (text[i] != '&') {
      tip += text[i];
    }
  }
  return tip;
}

}  // namespace

void PopupMenu::OpenToolbox(std::string_view title) {
  // An open toolbox is left as it is; a closed one is released before a new one is built.
  if (ParentWindow == nullptr || InToolbox()) return;
  ThisWindow.reset();
  toolbox_items_.clear();
  ui::WindowDeclaration toolbox;
  toolbox.title = std::string(title);
  toolbox.font = ParentWindow->Frame().font;
  toolbox.font_size = ParentWindow->Frame().font_size;
  int widest = 0;
  for (const PopupItem& stored : PopupItems) {
    // The i-th button pushed is treated as control i + 1 by RefreshToolbox and ToolboxEvent, with
    // its item's name at toolbox_items_[i].
    if (!stored.OnToolbox || stored.Text == "-") continue;
    const PopupItem item = Shown(stored);
    ui::ControlDeclaration button;
    button.kind = static_cast<int>(ui::ControlKind::kButton);
    button.tip = TipOf(item.Text);
    if (item.Icon.empty()) {
      button.text = Translator ? Translator(item.Text) : item.Text;
    } else {
      button.icon = "~" + item.Icon;
    }
    // Four dialog units to a character, and a margin either side.
    widest = std::max(widest, static_cast<int>(TipOf(button.text).size()) * 4 + 12);
    toolbox.controls.push_back(std::move(button));
    toolbox_items_.push_back(item.Name);
  }
  // All buttons share one width, and the window is 8 wider.
  for (ui::ControlDeclaration& button : toolbox.controls) button.width = widest;
  toolbox.width = widest + 8;
  ui::OpenResult opened = ParentWindow->engine().OpenTool(
      toolbox, *ParentWindow, [this](ui::Window& w) { return ToolboxEvent(w); });
  // When the tool window does not open, ThisWindow stays empty and InToolbox stays false.
  if (!opened.window) return;
  ThisWindow = std::move(opened.window);
  RefreshToolbox();
}

void PopupMenu::RefreshToolbox() {
  if (!InToolbox()) return;
  for (size_t i = 0; i < toolbox_items_.size(); ++i) {
    const PopupItem* item = Find(toolbox_items_[i]);
    // A button whose item has been removed since is disabled.
    ThisWindow->SetDisabled(static_cast<int>(i) + 1, item == nullptr || Shown(*item).Disabled == 1);
  }
}

ui::EventAnswer PopupMenu::ToolboxEvent(ui::Window& toolbox) {
  // Only accepted events are handled; everything else goes on to default handling.
  if (toolbox.EventCode() != ui::event::kAccepted) return ui::EventAnswer::kContinue;
  const int button = toolbox.EventControl();
  if (button < 1 || static_cast<size_t>(button) > toolbox_items_.size()) {
    return ui::EventAnswer::kContinue;
  }
  // The item is read as it is now: its control may have been disabled since
  // the toolbox opened.
  if (const PopupItem* item = Find(toolbox_items_[static_cast<size_t>(button) - 1])) {
    Choose(Shown(*item));
  }
  // Default handling is skipped for any button in range, even one whose item is gone.
  return ui::EventAnswer::kSkipDefault;
}

}  // namespace vaultara::framework
