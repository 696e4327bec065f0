// How entries, combos and text boxes show their variables, take typed keys
// and read their text back through their pictures.
#include <algorithm>
#include <optional>

#include "data/pictures/picture_deformat.h"
#include "data/pictures/picture_format.h"
#include "platform/code_page.h"
#include "platform/secret.h"
#include "platform/text_rules.h"
#include "ui/window.h"
#include "ui/window_engine.h"

namespace vaultara::ui {

namespace {

using data::PictureKind;

bool ShowsText(const data::PictureTemplate& picture) {
  return !picture.valid() || picture.kind == PictureKind::kString ||
         picture.kind == PictureKind::kKeyIn;
}

// The most characters an entry takes: a text picture's width; without one,
// what its text variable holds (a text box on a field takes no more than
// the field stores), and 255 at most for a masked entry (its buffer is sized
// for no more); else no limit.
bool InUtf8() { return platform::ProgramTextEncoding() == platform::TextEncoding::kUtf8; }

bool Continues(char byte) { return (static_cast<uint8_t>(byte) & 0xC0) == 0x80; }

// Where the character before (after) the one at `at` begins: one byte
// back (on) in Windows-1252, a whole sequence in UTF-8, so that the caret
// never stands inside a character and an edit never cuts one.
size_t PreviousCharacter(const std::string& text, size_t at) {
  if (at == 0) return 0;
  --at;
  while (InUtf8() && at > 0 && Continues(text[at])) --at;
  return at;
}

size_t NextCharacter(const std::string& text, size_t at) {
  if (at >= text.size()) return text.size();
  ++at;
  while (InUtf8() && at < text.size() && Continues(text[at])) ++at;
  return at;
}

size_t MaxLength(const Control& c) {
  if (c.picture.valid() && ShowsText(c.picture)) return static_cast<size_t>(c.picture.width);
  const size_t held = c.use.TextCapacity();
  return c.Masked() ? std::min<size_t>(held, 255) : held;
}

// The number a person typed into an entry with a number picture, as numeric
// text ("-1234.5"): digits, the picture's decimal character, a sign
// ("-" or "(") anywhere, an exponent for scientific pictures; grouping
// characters, currency and blanks are skipped. Nullopt when the text holds
// anything else, or a negative number for a picture that shows no sign.
std::optional<std::string> TypedNumber(std::string_view text,
                                       const data::PictureTemplate& picture) {
  char point = '.';
  for (int i = 0; i < picture.width; ++i) {
    if (picture.cells[i].code == data::kCellDecimalPoint) point = picture.cells[i].display;
  }
  bool scientific = picture.kind == PictureKind::kScientific;
  bool negative = false, seen_point = false, seen_exponent = false;
  std::string digits;
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') {
      digits += ch;
    } else if (ch == point && !seen_point && !seen_exponent) {
      seen_point = true;
      digits += '.';
    } else if (scientific && (ch == 'e' || ch == 'E') && !seen_exponent && !digits.empty()) {
      seen_exponent = true;
      digits += 'e';
    } else if (ch == '-' || ch == '(' || ch == ')') {
      if (seen_exponent && digits.back() == 'e') {
        digits += '-';
      } else {
        negative = negative || ch != ')';
      }
    } else if (ch == '+' && seen_exponent && digits.back() == 'e') {
      continue;  // an exponent's plus changes nothing
    } else {
      bool shown = ch == ' ';
      for (int i = 0; i < picture.width && !shown; ++i) {
        uint8_t code = picture.cells[i].code;
        shown = picture.cells[i].display == ch &&
                (code == data::kCellGrouping || code == data::kCellCurrency ||
                 code == data::kCellLiteral);
      }
      if (!shown) return std::nullopt;
    }
  }
  if (digits.empty()) digits = "0";
  if (!negative) return digits;
  // A picture without a sign cannot show a negative number: it would show
  // the number without its sign, as if it were positive.
  bool has_sign = false;
  for (int i = 0; i < picture.width; ++i) {
    has_sign = has_sign || picture.cells[i].code == data::kCellSign;
  }
  if (!has_sign) return std::nullopt;
  return "-" + digits;
}

// Whether a picture shows value without overflowing into "#".
bool Fits(const std::string& value, const data::PictureTemplate& picture) {
  return data::FormatValue(std::string_view(value), picture).find('#') == std::string::npos;
}

}  // namespace

void Window::ShowVariable(Control& c) {
  if (!c.use.bound()) return;
  if (c.IsEditable()) {
    const data::PictureTemplate* picture = c.picture.valid() ? &c.picture : nullptr;
    std::string shown = c.use.Show(picture);
    size_t last = shown.find_last_not_of(' ');
    shown.erase(last == std::string::npos ? 0 : last + 1);
    if (!ShowsText(c.picture)) shown.erase(0, shown.find_first_not_of(' '));
    c.screen.assign(shown);  // into the buffer the entry keeps
    if (c.Masked()) platform::WipeString(shown);
    c.changed = false;
    c.caret = std::min(c.caret, c.screen.size());
    c.sel_start = c.caret;
  }
  if (c.list && c.kind == ControlKind::kList) c.list->SetUse(c.use);
}

bool Window::StoreScreen(Control& c) {
  const data::PictureTemplate& picture = c.picture;
  const std::string& text = c.screen;
  const bool as_text =
      !picture.valid() || (picture.kind == PictureKind::kString && c.use.HoldsText());
  if (as_text && c.ExactText() && !text.empty() && text.back() == ' ') return false;
  if (!picture.valid()) {
    c.use.StoreText(text);
    return true;
  }
  switch (picture.kind) {
    case PictureKind::kString:
      if (c.use.HoldsText()) {
        c.use.StoreText(text);
      } else {
        c.use.StoreNumber(data::DeformatText(text, picture));
      }
      return true;
    case PictureKind::kKeyIn:
      c.use.StoreText(data::DeformatText(text, picture));
      return true;
    case PictureKind::kDate:
    case PictureKind::kTime: {
      std::string value = data::DeformatText(text, picture);
      if (value == "-1") return false;
      c.use.StoreNumber(value);
      return true;
    }
    case PictureKind::kNumeric:
    case PictureKind::kScientific: {
      std::optional<std::string> number = TypedNumber(text, picture);
      if (!number || !Fits(*number, picture)) return false;
      c.use.StoreNumber(*number);
      return true;
    }
    default: {
      std::string value = data::DeformatText(text, picture);
      if (!Fits(value, picture)) return false;
      c.use.StoreNumber(value);
      return true;
    }
  }
}

Window::ReadBack Window::ReadBackText(Control& c) {
  if (!c.changed && c.accepted_once) return ReadBack::kUnchanged;
  if (!StoreScreen(c)) return ReadBack::kRejected;
  c.accepted_once = true;
  ShowVariable(c);
  c.changed = false;
  return ReadBack::kAccepted;
}

void Window::Update(int control) {
  for (Control& c : controls_) {
    if ((control == 0 || c.number == control) && c.IsEditable() && c.use.bound()) {
      StoreScreen(c);
    }
  }
}

void Window::LeaveByUser(int control) {
  Control* c = Find(control);
  if (!c || !c->IsEditable() || c->ReadOnly()) return;
  c->dropped = false;
  switch (ReadBackText(*c)) {
    case ReadBack::kAccepted:
      Post(event::kAccepted, control);
      break;
    case ReadBack::kRejected:
      Post(event::kRejected, control);
      break;
    case ReadBack::kUnchanged:
      break;
  }
}

int Window::Caret(int control) const {
  const Control* c = Find(control);
  return c && c->IsEditable() ? static_cast<int>(c->caret) + 1 : 0;
}

void Window::SetSelection(int control, int caret, int last) {
  Control* c = Find(control);
  if (!c || !c->IsEditable()) return;
  size_t size = c->screen.size();
  c->caret = std::min(static_cast<size_t>(std::max(caret, 1) - 1), size);
  c->sel_start = std::clamp(static_cast<size_t>(std::max(last, 0)), c->caret, size);
  engine_.backend().Redisplay(*this, control, control);
}

void Window::Edited(Control& c, bool text_changed) {
  if (text_changed) c.changed = true;
  if (c.immediate) Post(event::kNewSelection, c.number);
  engine_.backend().Redisplay(*this, c.number, c.number);
}

void Window::Insert(Control& c, std::string_view character) {
  if (c.ReadOnly() || character.empty()) return;
  size_t from = std::min(c.sel_start, c.caret), to = std::max(c.sel_start, c.caret);
  c.screen.erase(from, to - from);
  c.caret = from;
  if (c.screen.size() + character.size() > MaxLength(c)) {
    c.sel_start = c.caret;
    Beep();
    return;
  }
  std::string typed(character);
  if ((c.entry_settings & entry_setting::kUpper) && typed.size() == 1 &&
      (!InUtf8() || static_cast<uint8_t>(typed[0]) < 0x80)) {
    typed[0] = platform::ToUpper(typed[0]);
  }
  c.screen.insert(c.caret, typed);
  c.caret += typed.size();
  c.sel_start = c.caret;
  Edited(c, true);
}

bool Window::ClipboardKey(Control& c, int key_code) {
  const size_t from = std::min(c.sel_start, c.caret), to = std::max(c.sel_start, c.caret);
  const bool cut = key_code == key::kCtrl + 'X' || key_code == key::kShift + key::kDelete;
  switch (key_code) {
    case key::kCtrl + 'A':
      c.sel_start = 0;
      c.caret = c.screen.size();
      Edited(c, false);
      return true;
    case key::kCtrl + 'C':
    case key::kCtrl + key::kInsert:
    case key::kCtrl + 'X':
    case key::kShift + key::kDelete:
      // Shift+Delete with nothing selected deletes, as Delete does.
      if (from == to) return key_code != key::kShift + key::kDelete;
      // A masked entry gives its text to no one.
      if (c.Masked() || (cut && c.ReadOnly())) {
        Beep();
        return true;
      }
      engine_.backend().PutOnClipboard(c.screen.substr(from, to - from));
      if (cut) EditKey(c, key::kDelete);  // which erases the selection
      return true;
    case key::kCtrl + 'V':
    case key::kShift + key::kInsert: {
      std::string text;
      if (c.ReadOnly() || !engine_.ClipboardText(&text)) {
        Beep();
        return true;
      }
      // An entry holds one line: what follows the first line break stays
      // behind.
      if (c.kind != ControlKind::kTextBox)
        text.resize(std::min(text.size(), text.find_first_of("\r\n")));
      TypeText(text);
      platform::WipeString(text);
      return true;
    }
    default:
      return false;
  }
}

void Window::EditKey(Control& c, int key_code) {
  if (ClipboardKey(c, key_code)) return;
  bool shift = key_code & key::kShift;
  size_t from = std::min(c.sel_start, c.caret), to = std::max(c.sel_start, c.caret);
  size_t size = c.screen.size();
  auto move = [&](size_t to_position) {
    c.caret = to_position;
    if (!shift) c.sel_start = c.caret;
    Edited(c, false);
  };
  auto erase = [&](size_t at, size_t count) {
    if (c.ReadOnly() || count == 0) return;
    c.screen.erase(at, count);
    c.sel_start = c.caret = at;
    Edited(c, true);
  };
  switch (key::Base(key_code)) {
    case key::kLeft:
      move(PreviousCharacter(c.screen, c.caret));
      break;
    case key::kRight:
      move(NextCharacter(c.screen, c.caret));
      break;
    case key::kHome:
      move(0);
      break;
    case key::kEnd:
      move(size);
      break;
    case key::kBackspace:
      if (from != to) {
        erase(from, to - from);
      } else if (c.caret > 0) {
        const size_t start = PreviousCharacter(c.screen, c.caret);
        erase(start, c.caret - start);
      } else if (c.immediate) {
        Edited(c, false);  // nothing left to erase; an immediate entry still hears the key
      }
      break;
    case key::kDelete:
      if (from != to) {
        erase(from, to - from);
      } else if (c.caret < size) {
        erase(c.caret, NextCharacter(c.screen, c.caret) - c.caret);
      } else if (c.immediate) {
        Edited(c, false);
      }
      break;
    default:
      break;
  }
}

}  // namespace vaultara::ui
