// How a window turns the user's keys and mouse into the changes and events of
// its controls.
#include <algorithm>

#include "platform/code_page.h"
#include "ui/window.h"
#include "ui/window_engine.h"

namespace vaultara::ui {

namespace {

// The field whose text a combo's list puts into the combo: the locator
// column's.
int32_t ComboField(const ListControl& list) {
  const ListFormat& layout = list.Layout();
  // A list with no columns gives field 1.
  return layout.columns.empty() ? 1 : layout.columns[layout.LocatorColumn()].field;
}

// Characters no one types into a text: the C0 controls, DEL, and the
// code points Windows-1252 leaves unassigned (which only ever carry C1
// controls).
bool IsControlCharacter(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  return c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

}  // namespace

// A list's reports, turned into events of its control.
class Window::ControlEvents : public ListEvents {
 public:
  // Binds a list's reports to one control number, so its posts and sends land on that control and
  // its row moves return through ComboRow.
  ControlEvents(Window& window, int control) : window_(window), control_(control) {}
  void Post(int code) override { window_.Post(code, control_); }
  EventAnswer Send(int code) override { return window_.Send(code, control_); }
  void ComboRow(int32_t row, bool chosen) override { window_.ComboRow(control_, row, chosen); }

 private:
  Window& window_;
  int control_;
};

bool Window::Visible(int control) const {
  // Control numbers are 1-based indexes into controls_, and parent 0 means the window itself.
  const Control* c = Find(control);
  if (!c || c->hidden) return false;
  if (c->parent == 0) return true;
  // What a tab holds shows only while its sheet shows that tab; the tabs
  // themselves show with their sheet.
  const Control& parent = controls_[c->parent - 1];
  if (parent.kind == ControlKind::kTab &&
      controls_[parent.parent - 1].selected_tab != parent.number) {
    return false;
  }
  // Recursion climbs every ancestor: an entry on tab 5 of sheet 4 shows only if sheet 4 selects
  // tab 5 and tab 5 and sheet 4 are themselves visible.
  return Visible(c->parent);
}

bool Window::Reachable(int control) const {
  const Control* c = Find(control);
  if (!c || c->disabled || !Visible(control)) return false;
  // Only the direct parent's disabled flag is checked here; visibility is checked up the whole
  // chain.
  return c->parent == 0 || !controls_[c->parent - 1].disabled;
}

bool Window::Focusable(const Control& c) const {
  switch (c.kind) {
    case ControlKind::kEntry:
    case ControlKind::kCombo:
    case ControlKind::kTextBox:
    case ControlKind::kList:
    case ControlKind::kButton:
      // kSkip keeps a control out of Tab order and out of a prompt's hot letter, though a click
      // can still focus it.
      return !(c.settings & setting::kSkip) && Reachable(c.number);
    default:
      return false;
  }
}

int Window::DefaultButton() const {
  for (const Control& c : controls_) {
    // The first reachable default button in control order wins; 0 means none.
    if (c.kind == ControlKind::kButton && c.default_button && Reachable(c.number)) return c.number;
  }
  return 0;
}

void Window::FocusByUser(int control, bool select_all) {
  // Refocusing the focused control posts nothing.
  if (control == focus_) return;
  // The old focus is left before focus_ changes, so it is still the focus while it is left.
  LeaveByUser(focus_);
  focus_ = control;
  Control& c = controls_[control - 1];
  if (c.IsEditable()) {
    c.caret = c.screen.size();
    // For "abc", select_all gives caret 3 and sel_start 0, selecting the whole text; otherwise
    // both are 3.
    c.sel_start = select_all ? 0 : c.caret;
  }
  Post(event::kSelected, control);
  engine_.backend().Redisplay(*this, 0, 0);
}

void Window::MoveFocus(int step) {
  int count = ControlCount();
  int at = focus_;
  for (int i = 0; i < count; ++i) {
    // Wraps over 1-based numbers: with 5 controls, 5 plus 1 gives 1 and 1 minus 1 gives 5. Each
    // control is tried at most once, and with focus_ 0 and step 1 the search starts at 1.
    at = ((at - 1 + step) % count + count) % count + 1;
    if (Focusable(controls_[at - 1])) {
      FocusByUser(at, true);
      return;
    }
  }
}

void Window::Alert(int control) {
  const Control& c = controls_[control - 1];
  // An immediate list gets the alert sent and handled at once; every other control gets it posted.
  if (c.kind == ControlKind::kList && c.list->immediate) {
    Send(event::kAlertKey, control);
  } else {
    Post(event::kAlertKey, control);
  }
}

void Window::Press(int control, bool take_focus) {
  Control& c = controls_[control - 1];
  // Only buttons take focus when pressed; every pressed control gets accepted posted.
  if (take_focus && c.kind == ControlKind::kButton) FocusByUser(control, false);
  Post(event::kAccepted, control);
}

bool Window::HotKey(int key_code) {
  for (const Control& c : controls_) {
    // An exact hot_key match on any reachable control comes before caption letters.
    if (c.hot_key == key_code && Reachable(c.number)) {
      Press(c.number, false);
      return true;
    }
  }
  int base = key::Base(key_code);
  bool letter = (base >= 'A' && base <= 'Z') || (base >= '0' && base <= '9');
  // Caption letters count only for Alt with a letter or digit.
  if (key::Modifiers(key_code) != key::kAlt || !letter) return false;
  // A top-level menu first, as on a menu bar; a menu item's letter counts
  // only while its menu is open.
  for (const Control& c : controls_) {
    if (c.kind == ControlKind::kMenu && c.parent == 0 && HotLetterOf(c.text) == base &&
        Reachable(c.number)) {
      OpenMenu(c.number);
      return true;
    }
  }
  for (const Control& c : controls_) {
    if (HotLetterOf(c.text) != base || !Reachable(c.number)) continue;
    switch (c.kind) {
      case ControlKind::kButton:
        Press(c.number, false);
        return true;
      case ControlKind::kTab:
        ChooseTab(c.number);
        return true;
      case ControlKind::kPrompt:
        for (int n = c.number + 1; n <= ControlCount(); ++n) {
          if (Focusable(controls_[n - 1])) {
            FocusByUser(n, true);
            return true;
          }
        }
        // A prompt swallows its letter even when no focusable control follows it.
        return true;
      default:
        break;
    }
  }
  return false;
}

void Window::OpenMenu(int menu) {
  // The menu's items as a context menu's text, and the control each choice
  // stands for; a submenu opens under its title.
  std::string text;
  std::vector<int> chosen;
  auto add = [&](auto& self, int parent) -> void {
    for (const Control& c : controls_) {
      if (c.parent != parent || c.hidden) continue;
      if (c.kind == ControlKind::kMenu) {
        // Disabled entries start with "~", and a submenu is its title followed by its items in
        // braces.
        text += (c.disabled ? "~" : "") + c.text + "{";
        self(self, c.number);
        text += "}";
      } else if (c.kind == ControlKind::kMenuItem) {
        if (CaptionOf(c.text).empty() || c.text == "-") {
          // Separators add "-|" but no entry to chosen, so choice n maps to the n-th real item in
          // text order.
          text += "-|";
          continue;
        }
        text += (c.disabled ? "~" : "") + c.text + "|";
        chosen.push_back(c.number);
      }
    }
  };
  add(add, menu);
  const int choice = engine_.PopupMenu(text);
  // 0 or any out-of-range choice presses nothing.
  if (choice >= 1 && choice <= static_cast<int>(chosen.size())) Press(chosen[choice - 1], false);
}

void Window::ShowHelp() {
  // The window's own Help button, so that its handler sees the press too.
  for (const Control& c : controls_) {
    if (c.kind == ControlKind::kButton && c.action == StandardAction::kHelp &&
        Reachable(c.number)) {
      Press(c.number, false);
      return;
    }
  }
  engine_.ShowHelp(title_);
}

void Window::PressKey(int key_code) {
  // The key is recorded first, so every event it causes reports it as the last key.
  engine_.TakeInput(key_code, 0);
  // A key that alerts the focused control is handled by that control alone, ahead of hot keys, F1
  // and Tab.
  if (focus_ && Reachable(focus_) && AlertedBy(focus_, key_code)) {
    Alert(focus_);
    return;
  }
  if (HotKey(key_code)) return;
  if (key_code == key::kF1) {
    ShowHelp();
    return;
  }
  Control* f = focus_ && Reachable(focus_) ? &controls_[focus_ - 1] : nullptr;
  int base = key::Base(key_code);
  if (f && f->kind == ControlKind::kCombo) {
    if (key_code == key::kAlt + key::kDown || key_code == key::kF4) {
      ToggleDropDown(focus_);
      return;
    }
    // Escape in an open combo closes only the list, so the window is not asked to close.
    if (f->dropped && base == key::kEscape) {
      f->dropped = false;
      engine_.backend().Redisplay(*this, focus_, focus_);
      return;
    }
    if (base == key::kUp || base == key::kDown || base == key::kPageUp || base == key::kPageDown) {
      ControlEvents events(*this, focus_);
      f->list->PressKey(key_code, events);
      return;
    }
  }
  // When StepTab declines, as with no sheet or a single tab, the key goes on to the switch below.
  if (const int step = TabStep(key_code); step != 0 && StepTab(step)) return;
  switch (base) {
    case key::kEscape:
      Post(event::kCloseWindow);
      return;
    case key::kTab:
      MoveFocus(key_code & key::kShift ? -1 : 1);
      return;
    case key::kEnter:
      if (f && f->kind == ControlKind::kTextBox && !f->ReadOnly()) {
        Insert(*f, '\r');
        // Enter in an editable text box inserts CR then LF.
        Insert(*f, '\n');
        return;
      }
      if (f && f->kind == ControlKind::kButton) {
        Press(focus_, true);
        return;
      }
      if (f && f->IsEditable()) {
        bool was_dropped = f->dropped;
        LeaveByUser(focus_);
        // Enter that closes a combo's open list stops there and presses no default button.
        if (was_dropped) return;
      }
      if (int d = DefaultButton()) Press(d, false);
      return;
    default:
      break;
  }
  if (!f) return;
  if (f->IsEditable()) {
    EditKey(*f, key_code);
  } else if (f->kind == ControlKind::kList) {
    ControlEvents events(*this, focus_);
    f->list->PressKey(key_code, events);
    engine_.backend().Redisplay(*this, focus_, focus_);
  } else if (f->kind == ControlKind::kButton && base == key::kSpace) {
    Press(focus_, true);
  }
}

int Window::TabStep(int key_code) {
  switch (key_code) {
    case key::kCtrl + key::kTab:
    case key::kCtrl + key::kPageDown:
      return 1;
    case key::kCtrl + key::kShift + key::kTab:
    case key::kCtrl + key::kPageUp:
      return -1;
    default:
      return 0;
  }
}

// With tabs [3, 6, 9] and 3 selected, step -1 gives ((0 - 1) % 3 + 3) % 3 = 2, tab 9. An
// unreachable selected tab counts as position 0.
bool Window::StepTab(int step) {
  // The sheet that holds the focus, else the first one that can be reached.
  int sheet = 0;
  // Climbs parents from the focus; focus_ 0 finds no sheet there.
  for (int at = focus_; at != 0 && sheet == 0; at = controls_[at - 1].parent) {
    if (controls_[at - 1].kind == ControlKind::kSheet) sheet = at;
  }
  for (const Control& c : controls_) {
    if (sheet != 0) break;
    if (c.kind == ControlKind::kSheet && Reachable(c.number)) sheet = c.number;
  }
  if (sheet == 0 || !Reachable(sheet)) return false;
  std::vector<int> tabs;
  for (const Control& c : controls_) {
    if (c.parent == sheet && c.kind == ControlKind::kTab && Reachable(c.number))
      tabs.push_back(c.number);
  }
  // With fewer than two reachable tabs it declines, so the key is not used up.
  if (tabs.size() < 2) return false;
  const auto at = std::find(tabs.begin(), tabs.end(), controls_[sheet - 1].selected_tab);
  const int from = at == tabs.end() ? 0 : static_cast<int>(at - tabs.begin());
  const int count = static_cast<int>(tabs.size());
  ChooseTab(tabs[((from + step) % count + count) % count]);
  return true;
}

void Window::TypeText(std::string_view text) {
  char previous = 0;
  // Outside UTF-8 each byte is its own character.
  const bool utf8 = platform::ProgramTextEncoding() == platform::TextEncoding::kUtf8;
  for (size_t at = 0; at < text.size(); ++at) {
    const char ch = text[at];
    // In UTF-8 a character beyond ASCII is its whole sequence.
    if (utf8 && static_cast<uint8_t>(ch) >= 0xC0) {
      size_t end = at + 1;
      while (end < text.size() && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) ++end;
      const std::string_view character = text.substr(at, end - at);
      at = end - 1;
      // A multibyte character resets previous, so a CR before it cannot pair with an LF after it.
      previous = 0;
      engine_.TakeCharacter(character);
      if (!focus_ || !Reachable(focus_)) continue;
      Control& f = controls_[focus_ - 1];
      if (f.IsEditable()) {
        Insert(f, character);
      } else if (f.kind == ControlKind::kList) {
        ControlEvents events(*this, focus_);
        f.list->TypeCharacter(character, events);
        engine_.backend().Redisplay(*this, focus_, focus_);
      }
      continue;
    }
    // CR, LF and CR LF each become one CR LF in a text box, because the LF right after a CR is
    // dropped.
    const bool line_feed_of_break = previous == '\r' && ch == '\n';
    previous = ch;
    // Control characters reach this branch only for an editable focus; elsewhere they go on as
    // keys.
    if (IsControlCharacter(ch) && focus_ && Reachable(focus_) &&
        controls_[focus_ - 1].IsEditable()) {
      Control& f = controls_[focus_ - 1];
      if (f.kind != ControlKind::kTextBox || !(ch == '\t' || ch == '\r' || ch == '\n')) {
        Beep();
      } else if (ch == '\t') {
        Insert(f, ch);
      } else if (!line_feed_of_break) {
        Insert(f, '\r');
        Insert(f, '\n');
      }
      continue;
    }
    int key_code = KeyCodeOfCharacter(ch);
    // Each typed byte is recorded as input, even with no focus to take it.
    engine_.TakeInput(key_code, ch);
    if (!focus_ || !Reachable(focus_)) continue;
    if (AlertedBy(focus_, key_code)) {
      Alert(focus_);
      continue;
    }
    Control& f = controls_[focus_ - 1];
    if (f.IsEditable()) {
      Insert(f, ch);
    } else if (f.kind == ControlKind::kList) {
      ControlEvents events(*this, focus_);
      f.list->TypeCharacter(ch, events);
      engine_.backend().Redisplay(*this, focus_, focus_);
    } else if (f.kind == ControlKind::kButton && ch == ' ') {
      Press(focus_, true);
    }
  }
}

void Window::MouseCodes(int control, int down, int up) {
  // Each release code is its press code plus 128, and each is recorded before its alert check.
  engine_.TakeInput(down, 0);
  if (AlertedBy(control, down)) Alert(control);
  engine_.TakeInput(up, 0);
  if (AlertedBy(control, up)) Alert(control);
}

void Window::Click(int control, int button) {
  if (!Reachable(control)) return;
  Control& c = controls_[control - 1];
  // The button is recorded before the control acts, so its events report it.
  engine_.TakeInput(button, 0);
  switch (c.kind) {
    case ControlKind::kButton:
    case ControlKind::kMenuItem:
    case ControlKind::kRegion:
      if (button == key::kMouseLeft) Press(control, true);
      break;
    case ControlKind::kTab:
      ChooseTab(control);
      break;
    case ControlKind::kEntry:
    case ControlKind::kCombo:
    case ControlKind::kTextBox:
      if (control == focus_) {
        // Clicking the focused text control puts the caret at the end and clears the selection.
        c.sel_start = c.caret = c.screen.size();
        if (c.immediate) Post(event::kNewSelection, control);
      } else {
        FocusByUser(control, false);
      }
      break;
    case ControlKind::kList:
      FocusByUser(control, false);
      break;
    default:
      break;
  }
  // MouseCodes records the button again, so a click adds more than one to the input count.
  MouseCodes(control, button, button + 128);
}

void Window::DoubleClick(int control) {
  // The single click runs first, so focus and selection are settled before the double-click code.
  Click(control);
  if (!Reachable(control)) return;
  engine_.TakeInput(key::kMouseLeftDouble, 0);
  Control& c = controls_[control - 1];
  if (AlertedBy(control, key::kMouseLeftDouble)) {
    Alert(control);
  } else if (c.IsEditable() && c.immediate) {
    Post(event::kNewSelection, control);
  }
}

void Window::DoubleClickLine(int control, int line) {
  Click(control);
  if (!Reachable(control) || controls_[control - 1].kind != ControlKind::kTextBox) return;
  Control& c = controls_[control - 1];
  size_t at = 0;
  for (int i = 0; i < line && at < c.screen.size(); ++i) {
    const size_t end = c.screen.find('\n', at);
    at = end == std::string::npos ? c.screen.size() : end + 1;
  }
  c.sel_start = c.caret = at;
  // SetLastKey records the double click without adding to the input count.
  engine_.SetLastKey(key::kMouseLeftDouble, 0);
  if (AlertedBy(control, key::kMouseLeftDouble)) Alert(control);
}

void Window::ClickRow(int control, int visible_row, int button) {
  if (!Reachable(control)) return;
  Control& c = controls_[control - 1];
  // A closed combo's rows cannot be clicked, and a combo, unlike a list, does not take focus here.
  if (!c.list || (c.kind == ControlKind::kCombo && !c.dropped)) return;
  if (c.kind == ControlKind::kList) FocusByUser(control, false);
  ControlEvents events(*this, control);
  engine_.TakeInput(button, 0);
  c.list->MouseDown(visible_row);
  if (AlertedBy(control, button)) Alert(control);
  engine_.TakeInput(button + 128, 0);
  c.list->MouseUp(events);
  if (AlertedBy(control, button + 128)) Alert(control);
  engine_.backend().Redisplay(*this, control, control);
}

void Window::DoubleClickRow(int control, int visible_row) {
  ClickRow(control, visible_row);
  if (!Reachable(control) || !List(control)) return;
  engine_.TakeInput(key::kMouseLeftDouble, 0);
  if (AlertedBy(control, key::kMouseLeftDouble)) Alert(control);
}

void Window::ClickTreeBox(int control, int visible_row) {
  if (!Reachable(control) || !List(control)) return;
  FocusByUser(control, false);
  engine_.TakeInput(key::kMouseLeft, 0);
  ControlEvents events(*this, control);
  ListControl& list = *controls_[control - 1].list;
  // visible_row counts from the list's top row, so it is offset by Top().
  list.ToggleNode(list.Top() + visible_row, events);
  engine_.backend().Redisplay(*this, control, control);
}

void Window::ScrollBar(int control, ScrollAction action, int position) {
  if (!Reachable(control) || !List(control)) return;
  ControlEvents events(*this, control);
  controls_[control - 1].list->ScrollBar(action, position, events);
  engine_.backend().Redisplay(*this, control, control);
}

void Window::ScrollColumns(int control, int position) {
  if (!Reachable(control) || !List(control)) return;
  controls_[control - 1].list->SetHorizontalPosition(position);
  engine_.backend().Redisplay(*this, control, control);
}

void Window::DragColumnEdge(int control, int column, int width) {
  if (!Reachable(control) || !List(control)) return;
  ControlEvents events(*this, control);
  // Widths are converted with the backend's pixels per unit.
  controls_[control - 1].list->ResizeColumn(column, width, engine_.backend().PixelsPerUnit(),
                                            events);
  engine_.backend().Redisplay(*this, control, control);
}

void Window::ChooseTab(int tab) {
  const Control* t = Find(tab);
  if (!t || t->kind != ControlKind::kTab || !Reachable(tab)) return;
  int sheet = t->parent;
  // Choosing the tab already selected, or one on an unreachable sheet, sends no events.
  if (!Reachable(sheet) || controls_[sheet - 1].selected_tab == tab) return;
  // The program may refuse the change while it handles tab changing.
  if (Send(event::kTabChanging, sheet) != EventAnswer::kContinue) return;
  controls_[sheet - 1].selected_tab = tab;
  Post(event::kNewSelection, sheet);
  engine_.backend().Redisplay(*this, 0, 0);
}

void Window::PressCloseBox() {
  engine_.TakeInput(key::kMouseLeft, 0);
  Post(event::kCloseWindow);
}

void Window::ToggleDropDown(int combo) {
  Control* c = Find(combo);
  if (!c || c->kind != ControlKind::kCombo || !Reachable(combo)) return;
  // Only opening takes focus and matches rows; closing just flips dropped.
  if (!c->dropped) {
    FocusByUser(combo, false);
    // The list opens on the row that the entry shows, when there is one.
    ListControl& list = *c->list;
    int32_t field = ComboField(list);
    for (int32_t row = 1; row <= list.RowCount(); ++row) {
      // The first row whose locator-column text equals the entry's text is selected; with no match
      // the selection stays.
      if (list.FieldText(row, field) == c->screen) {
        list.SetSelected(row);
        break;
      }
    }
  }
  c->dropped = !c->dropped;
  engine_.backend().Redisplay(*this, combo, combo);
}

void Window::ComboRow(int combo, int32_t row, bool chosen) {
  Control& c = controls_[combo - 1];
  // Every row move copies the row's text into the entry and marks it changed.
  c.screen = c.list->FieldText(row, ComboField(*c.list));
  c.sel_start = c.caret = c.screen.size();
  c.changed = true;
  Post(event::kNewSelection, combo);
  // Only a chosen row closes the list and reads the text back.
  if (!chosen) return;
  c.dropped = false;
  switch (ReadBackText(c)) {
    case ReadBack::kRejected:
      Post(event::kRejected, combo);
      break;
    default:
      Post(event::kAccepted, combo);
      break;
  }
}

}  // namespace vaultara::ui
