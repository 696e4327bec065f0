#include "framework/window/locators.h"

#include "data/text/unicode_text.h"
#include "framework/window/browse_list.h"
#include "platform/text_rules.h"
#include "ui/control.h"
#include "ui/event_codes.h"
#include "ui/key_codes.h"
#include "ui/use_variable.h"
#include "ui/window.h"

namespace vaultara::framework {

namespace {

// The longest field expression a filter names.
constexpr size_t kExpressionLength = 100;

// The first character of a text of the program: one byte in Windows-1252,
// its whole sequence in UTF-8.
std::string_view FirstCharacter(std::string_view text) {
  if (text.empty()) return text;
  size_t end = 1;
  if (data::ProgramTextIsUtf8()) {
    while (end < text.size() && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return text.substr(0, end);
}

// Whether a UTF-8 text begins with beginning, letter case aside.
bool BeginsIgnoringCase(std::string_view text, std::string_view beginning) {
  return data::UnicodeFoldCase(text).starts_with(data::UnicodeFoldCase(beginning));
}

// The text as a quoted literal of an expression.
std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

// Puts text into a field; an empty text blanks it.
void AssignText(AnyValue& field, std::string text) {
  if (text.empty()) {
    field.Clear();
  } else {
    field.Assign(
        AnyValue::Refer(data::FieldType::kString, text.data(), static_cast<uint32_t>(text.size())));
  }
}

// What the entry shows on screen.
std::string ScreenText(const ui::Window& window, int32_t control) {
  const ui::Control* entry = window.Find(control);
  return entry != nullptr ? entry->screen : std::string();
}

std::string TrimmedRight(std::string text) {
  const size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

}  // namespace

// --- SingleKeyLocator ---

void SingleKeyLocator::Initialise(int32_t control, const AnyValue& free_element, bool no_case,
                                  BrowseList& browse) {
  Browse = &browse;
  Control = control;
  FreeElement = free_element;
  NoCase = no_case;
}

void SingleKeyLocator::Kill() { FreeElement = AnyValue(); }

void SingleKeyLocator::AfterReposition() {
  // A UTF-8 key puts the names that begin alike by base letter together
  // ("Emil", "Émile", "emu"), and the browse stands on the first of them:
  // the highlight goes on to the first that begins with the typed letters
  // themselves, accents and all, when the page shows one.
  if (!data::ProgramTextIsUtf8() || sought_.empty() || Browse == nullptr) return;
  BrowseList& browse = *Browse;
  const int32_t start = browse.CurrentChoice;
  for (int32_t row = start; row >= 1 && row <= browse.Rows().Count(); ++row) {
    browse.CurrentChoice = row;
    browse.LoadRowIntoRecord();
    const std::string name = FreeElement.AsText();
    if (BeginsIgnoringCase(name, sought_)) return;
    if (!data::UnicodeBeginsAlike(name, sought_)) break;
  }
  if (browse.CurrentChoice != start) {
    browse.CurrentChoice = start;
    browse.LoadRowIntoRecord();
  }
}

bool SingleKeyLocator::OnKey() {
  // In UTF-8 a character beyond ASCII is the key's whole text.
  const bool utf8 = data::ProgramTextIsUtf8();
  const char c = Browse->Win().KeyChar();
  const std::string typed = utf8 ? Browse->Win().KeyText() : std::string(c != 0 ? 1 : 0, c);
  if (typed.empty()) return false;
  bool result = false;
  if (Browse->Rows().Count() > 0) {
    result = true;
    Browse->StepOneRow(ui::event::kScrollDown);
    Browse->LoadRowIntoRecord();
  }
  const std::string value = FreeElement.AsText();
  if (BeginsWithLetter(value, typed)) {
    sought_.clear();
    return result;
  }
  if (utf8) sought_ = typed;
  AssignText(FreeElement, typed);
  return true;
}

bool SingleKeyLocator::BeginsWithLetter(std::string_view value, const std::string& typed) const {
  if (data::ProgramTextIsUtf8()) {
    const std::string_view first = FirstCharacter(value);
    if (!NoCase) return first == typed;
    return !first.empty() && BeginsIgnoringCase(first, typed);
  }
  char first = value.empty() ? ' ' : value.front();
  char c = typed.front();
  if (NoCase) {
    first = platform::ToUpper(first);
    c = platform::ToUpper(c);
  }
  return first == c;
}

// --- TypedTextLocator ---

void TypedTextLocator::Initialise(int32_t control, const AnyValue& free_element, bool no_case,
                                  BrowseList& browse) {
  SingleKeyLocator::Initialise(control, free_element, no_case, browse);
  Shadow.clear();
  if (Control != 0) {
    browse.Win().SetUse(Control, ui::UseVariable::OfText(&Shadow, kShadowLength));
  }
}

void TypedTextLocator::ClearSearch() {
  Shadow.clear();
  if (Control != 0) Browse->Win().Display(Control, Control);
  FreeElement.Clear();
  ApplySearchText();
}

void TypedTextLocator::RegisterAlerts(int32_t list_control) {
  Browse->Win().AddAlertKey(list_control, ui::key::kBackspace);
  Browse->Win().AddAlertKey(list_control, ui::key::kSpace);
}

void TypedTextLocator::SetShadowText(std::string_view text) {
  Shadow = std::string(text.substr(0, kShadowLength));
}

bool TypedTextLocator::OnKey() {
  ui::Window& win = Browse->Win();
  const int key = win.KeyCode();
  if (key == ui::key::kBackspace) {
    // In UTF-8 a character beyond ASCII goes whole: its continuation bytes
    // and the byte that begins it.
    const bool utf8 = data::ProgramTextIsUtf8();
    while (!Shadow.empty()) {
      const auto last = static_cast<uint8_t>(Shadow.back());
      Shadow.pop_back();
      if (!utf8 || (last & 0xC0) != 0x80) break;
    }
  } else if (key == ui::key::kSpace || win.KeyChar() != 0) {
    if (Shadow.size() < kShadowLength) Shadow += key == ui::key::kSpace ? ' ' : win.KeyChar();
  } else if (const std::string typed = win.KeyText(); !typed.empty()) {
    if (Shadow.size() + typed.size() <= kShadowLength) Shadow += typed;
  } else {
    return false;
  }
  sought_ = Shadow;
  ApplySearchText();
  return true;
}

void TypedTextLocator::ApplySearchText() {
  AssignText(FreeElement, NoCase ? data::ProgramTextUpper(Shadow) : Shadow);
  ShowSearch();
}

void TypedTextLocator::ShowSearch() {
  if (Control != 0) Browse->Win().Display(Control, Control);
}

bool TypedTextLocator::OnEntryAccepted() {
  if (Control == 0) return false;
  SetShadowText(ScreenText(Browse->Win(), Control));
  AssignText(FreeElement, Shadow);
  sought_ = TrimmedRight(Shadow);
  return Shadow.find_first_not_of(' ') != std::string::npos;
}

// --- FilteringLocator ---

bool FilteringLocator::OnEntryAccepted() {
  if (Control == 0) return false;
  SetShadowText(TrimmedRight(ScreenText(Browse->Win(), Control)));
  // An emptied entry lifts the filter it had set: the list shows every row
  // again.
  if (Shadow.empty() && applied_.empty()) return false;
  ShowSearch();
  return true;
}

std::string FilteringLocator::FilterText() {
  if (Shadow.empty()) return {};
  const std::string expression = Browse->FreeComponentName().substr(0, kExpressionLength);
  const std::string text =
      expression.starts_with("UPPER(") ? data::ProgramTextUpper(Shadow) : Shadow;
  if (FloatRight) return "INSTRING(" + Quoted(text) + "," + expression + ",1,1) <> 0";
  return "SUB(" + expression + ",1," + std::to_string(Shadow.size()) + ") = " + Quoted(text);
}

void FilteringLocator::ShowSearch() {
  const std::string filter = FilterText();
  // The view rebuilds its rows for a new filter only.
  if (filter != applied_) {
    Browse->PutNamedFilter(filter, "3 Locator");
    Browse->RebuildViewFilter();
    applied_ = filter;
  }
  AssignText(FreeElement, Shadow);
  if (Control != 0) Browse->Win().Display(Control, Control);
}

}  // namespace vaultara::framework
