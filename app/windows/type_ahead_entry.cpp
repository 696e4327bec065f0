#include "app/windows/type_ahead_entry.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "data/errors/error_state.h"
#include "data/text/text_variable.h"
#include "data/text/unicode_text.h"
#include "framework/window/request_codes.h"
#include "ui/event_codes.h"

namespace vaultara::app {

namespace {

// The text without its blanks at the end, as the fields keep it.
std::string Trimmed(std::string_view text) { return std::string(data::TrimRight(text)); }

namespace key = ui::key;

// The mode every pair of the open window follows.
struct TypeAheadState {
  uint32_t mode = type_ahead::kProgramMode;
};

TypeAheadState& State() {
  static TypeAheadState state;
  return state;
}

// The mismatch sound: the first sound bit set decides, and only the silent
// one (or none) keeps quiet.
bool Sounds(uint32_t mode) {
  for (uint32_t bit = type_ahead::kSilent; bit <= type_ahead::kInformationSound; bit <<= 1) {
    if (mode & bit) return bit != type_ahead::kSilent;
  }
  return false;
}

}  // namespace

void SetTypeAheadMode(uint32_t bits) { State().mode = bits; }
uint32_t TypeAheadMode() { return State().mode; }

TypeAheadEntry::TypeAheadEntry(Setup setup) : s_(std::move(setup)) {}

TypeAheadEntry::~TypeAheadEntry() { Close(); }

int32_t TypeAheadEntry::Open(ui::Window& window) {
  win_ = &window;
  win_->SetImmediate(s_.entry, true);
  win_->AddAlertKey(s_.entry, key::kUp);
  win_->AddAlertKey(s_.entry, key::kDown);
  view_declaration_.primary.file = &s_.table->file;
  view_ = std::make_unique<data::View>(view_declaration_);
  if (int32_t error = view_->Open(); error != 0) return error;
  open_ = true;
  const data::KeyControlBlock& key = s_.table->Key(s_.key);
  const int32_t name_field = s_.table->declaration.Find(s_.name_field) + 1;
  for (size_t i = 0; i < key.components.size(); ++i) {
    if (std::abs(key.components[i]) == name_field) name_component_ = static_cast<int32_t>(i) + 1;
  }
  view_->SetOrder(s_.manager->KeyReadingOrder(key));
  view_->SetFilter(s_.filter);
  return 0;
}

void TypeAheadEntry::Close() {
  if (open_) view_->Close();
  open_ = false;
}

bool TypeAheadEntry::ReadOnly() const {
  const ui::Control* entry = win_->Find(s_.entry);
  return entry == nullptr || entry->ReadOnly();
}

std::string TypeAheadEntry::Name() const { return s_.table->GetText(s_.name_field); }
void TypeAheadEntry::SetName(const std::string& name) {
  if (s_.kind_field != nullptr) s_.table->SetLong(s_.kind_field, s_.kind);
  s_.table->SetText(s_.name_field, name);
}

void TypeAheadEntry::CopyId() {
  if (s_.id_target.IsEmpty() || s_.id_field == nullptr) return;
  s_.id_target.Assign(
      framework::AnyValue::Refer(s_.table->Field(s_.id_field), s_.table->record.data()));
}

void TypeAheadEntry::ClearId() {
  if (s_.id_field != nullptr) s_.table->SetLong(s_.id_field, 0);
  if (!s_.id_target.IsEmpty()) s_.id_target.Clear();
}

std::string TypeAheadEntry::LinkedName() {
  if (s_.id_target.IsEmpty() || s_.id_field == nullptr) return Trimmed(*s_.shown);
  const int64_t id = s_.id_target.AsInteger();
  if (id == 0) return {};
  s_.table->SetLong(s_.id_field, static_cast<int32_t>(id));
  if (s_.manager->Fetch(s_.table->Key(s_.table->prefix + ":K__")) != 0) {
    data::ClearErrors();
    ClearId();  // the record went meanwhile: the entry names none
    return {};
  }
  return Name();
}

void TypeAheadEntry::Show(int caret) {
  win_->Display(s_.entry, s_.entry);
  // Showing a variable drops its trailing blanks; blanks typed at the end
  // are part of what the user typed and stay.
  if (ui::Control* entry = win_->Find(s_.entry);
      entry != nullptr && entry->screen.size() < s_.shown->size()) {
    entry->screen = *s_.shown;
  }
  const int last = static_cast<int>(s_.shown->size());
  win_->SetSelection(s_.entry, caret, last);
  completion_selected_ = last >= caret;
}

void TypeAheadEntry::TakeEvent() {
  if (win_ == nullptr) return;
  const int control = win_->EventControl();
  if (control == s_.entry) TypeAheadKey();
  if (control == s_.button && win_->EventCode() == ui::event::kAccepted) LookupPick();
  LookupButtonState();
}

void TypeAheadEntry::TypeAheadKey() {
  if (ReadOnly()) return;
  switch (win_->EventCode()) {
    case ui::event::kSelected:
      completion_selected_ = false;
      return;
    case ui::event::kNewSelection:
    case ui::event::kAlertKey:
      break;
    default:
      return;
  }
  const int code = win_->KeyCode();
  switch (code) {
    case key::kMouseLeft:
      completion_selected_ = false;  // a click puts the caret where it falls
      return;
    case key::kMouseLeftDouble:
      win_->PressKey(kLookupKey);
      return;
    case key::kHome:
    case key::kLeft:
    case key::kEnd:
    case key::kRight:
      // Moving the caret drops the selection of a completion; no search.
      completion_selected_ = false;
      return;
    case key::kCtrl + 'A':
    case key::kShift + key::kHome:
    case key::kShift + key::kLeft:
    case key::kShift + key::kEnd:
    case key::kShift + key::kRight:
      // A selection of the person's own, which the next keystroke replaces:
      // nothing is typed, so nothing is sought (a search would put the caret
      // back and undo the selection).
      completion_selected_ = false;
      return;
    case key::kUp:
    case key::kDown:
      Step(code == key::kDown);
      return;
    default:
      Search(code);
      return;
  }
}

bool TypeAheadEntry::ReadFrom(const std::string& name) {
  SetName(name);
  if (view_->Set(name_component_) != 0 || view_->Next() != 0) {
    data::ClearErrors();
    return false;
  }
  return true;
}

void TypeAheadEntry::Search(int key_code) {
  win_->Update(s_.entry);
  const std::string text = *s_.shown;
  int c = win_->Caret(s_.entry);
  // Backspace over a selected completion takes back the last typed
  // character with it, as the completion was never typed.
  if (key_code == key::kBackspace && completion_selected_ && c > 1) --c;
  if (c < 2) {
    SetName("");
    ClearId();
    s_.shown->clear();
    Show(1);
    return;
  }
  const std::string prefix = text.substr(0, static_cast<size_t>(c - 1));
  const bool blank = Trimmed(prefix).empty();
  if (!blank && ReadFrom(Trimmed(prefix))) {
    std::string name = Name();
    if (name.size() < prefix.size()) name.resize(prefix.size(), ' ');
    if (data::ProgramTextUpper(name.substr(0, prefix.size())) == data::ProgramTextUpper(prefix)) {
      CopyId();
      *s_.shown = name;
      Show(c);
      return;
    }
  }
  // No name continues what was typed.
  const uint32_t mode = State().mode;
  if (Sounds(mode)) win_->Beep();
  if (mode & type_ahead::kLookupOnMismatch) {
    // The text stays as typed until the look-up picks a record; the link
    // stays as it was until then, and comes back when nothing is picked.
    SetName(text);
    *s_.shown = text;
    Show(c);
    win_->PressKey(kLookupKey);
    return;
  }
  // Otherwise the typed character is refused: what was typed before it
  // completes again.
  *s_.shown = prefix.substr(0, prefix.size() - 1);
  Show(c - 1);
  Search(0);
}

void TypeAheadEntry::Step(bool forward) {
  win_->Update(s_.entry);
  const std::string name = data::ProgramTextUpper(Trimmed(*s_.shown));
  bool found = false;
  if (name.empty()) {
    view_->Set();
    found = (forward ? view_->Next() : view_->Previous()) == 0;
  } else {
    // Past every name equal to the one shown, whichever way the view reads
    // from the position.
    SetName(Trimmed(*s_.shown));
    if (view_->Set(name_component_) == 0) {
      while ((forward ? view_->Next() : view_->Previous()) == 0) {
        const std::string row = data::ProgramTextUpper(Name());
        if (forward ? row > name : row < name) {
          found = true;
          break;
        }
      }
    }
  }
  data::ClearErrors();
  if (found) {
    CopyId();
    *s_.shown = Name();
    win_->Display(s_.entry, s_.entry);
    win_->SetSelection(s_.entry, 1, static_cast<int>(s_.shown->size()));
    completion_selected_ = true;
    return;
  }
  SetName("");
  ClearId();
  s_.shown->clear();
  Show(1);
}

void TypeAheadEntry::LookupButtonState() {
  const uint32_t mode = State().mode;
  const bool hide = (mode & type_ahead::kHideButton) != 0;
  auto unfocused = [&] {
    if (hide) {
      win_->SetHidden(s_.button, true);
    } else {
      win_->SetHidden(s_.button, false);
      win_->SetDisabled(s_.button, (mode & type_ahead::kShowButton) == 0 || ReadOnly());
    }
    win_->SetHotKey(s_.button, 0);
  };
  if (ReadOnly()) {
    unfocused();
    return;
  }
  const int focus = win_->FocusedControl();
  if (focus == s_.entry || focus == s_.button) {
    win_->SetHidden(s_.button, false);
    if (!hide) win_->SetDisabled(s_.button, false);
    win_->SetHotKey(s_.button, kLookupKey);
  } else if (focus != 0) {
    unfocused();
  }
}

void TypeAheadEntry::LookupPick() {
  if (ReadOnly()) return;
  win_->Update(s_.entry);
  SetName(Trimmed(*s_.shown));
  const std::vector<char> held = s_.table->record;
  framework::HandOff& global = framework::Global();
  const uint8_t request = global.request;
  global.request = framework::RequestSelect;
  const uint8_t response = s_.browse();
  if (response == framework::ResponseCompleted) {
    CopyId();
    *s_.shown = Name();
  } else {
    // Nothing picked: the entry shows the record it is linked to, or
    // nothing, so that what it shows is what will be stored.
    *s_.shown = LinkedName();
    s_.table->record = held;
  }
  win_->Display(s_.entry, s_.entry);
  win_->Select(s_.entry);
  global.request = request;
  global.response = response;
}

}  // namespace vaultara::app
