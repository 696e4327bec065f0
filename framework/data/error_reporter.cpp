/*
 * Turns numbered messages into log lines, history records and prompts. Packed tables are parsed
 * into Errors, whose Message and Title views point into copies kept in tables_. SelectEntry leaves
 * current_ on the chosen entry, and Substitute, Present and the handlers all read that selection.
 * Raise captures the error state and Dispatch routes by the entry's level to a handler; the
 * handlers go through Present, which logs, keeps history and decides whether the prompter is
 * asked. Fatal levels show their message and then throw ProgramHalt.
 */
#include "framework/data/error_reporter.h"

#include <algorithm>
#include <cctype>

#include "data/errors/error_state.h"
#include "data/errors/error_texts.h"
#include "data/pictures/date_time.h"
#include "data/pictures/picture_compiler.h"
#include "data/pictures/picture_format.h"
#include "data/text/text_variable.h"
#include "framework/data/ascii_driver.h"
#include "framework/data/message_table.h"
#include "framework/data/program_halt.h"
#include "framework/data/trimmed_text.h"

namespace vaultara::framework {

namespace {

// Id that stands for every message: it names DefaultCategory in AssignCategory and CategoryOf, and
// a history record made with no selected entry gets the default category through it.
constexpr uint16_t kAllIds = 65535;
// Cap for names and error texts copied in from outside: file and field names, %Message and the
// saved error texts.
constexpr size_t kTextLimit = 255;
// Cap on a message's text while substituting; ReplaceAll cuts back to it after each replacement.
constexpr size_t kSubstitutionLimit = 2000;
constexpr size_t kHistoryTextLimit = 1024;

// Case-blind search starting at from; npos for an empty token, a text shorter than the token, or a
// start past the last place the token fits.
size_t FindNoCase(const std::string& text, std::string_view token, size_t from) {
  if (token.empty() || text.size() < token.size()) return std::string::npos;
  for (size_t i = from; i + token.size() <= text.size(); ++i) {
    bool same = true;
    for (size_t k = 0; k < token.size() && same; ++k) {
      same = std::toupper(static_cast<unsigned char>(text[i + k])) ==
             std::toupper(static_cast<unsigned char>(token[k]));
    }
    if (same) return i;
  }
  return std::string::npos;
}

// Replaces every occurrence of token (case ignored). The search goes on after
// the inserted value, so a value holding its own token cannot loop.
void ReplaceAll(std::string& text, std::string_view token, const std::string& value) {
  size_t at = FindNoCase(text, token, 0);
  while (at != std::string::npos) {
    text.replace(at, token.size(), value);
    if (text.size() > kSubstitutionLimit) text.resize(kSubstitutionLimit);
    // Example: replacing %File in "%File x" with "%File" resumes at index 5, so the inserted copy
    // is not searched again; the min keeps the start inside a text the cap has shortened.
    at = FindNoCase(text, token, std::min(at + value.size(), text.size()));
  }
}

}  // namespace

ErrorReporter::ErrorReporter(platform::Platform& platform) : platform_(platform) {}

ErrorReporter::~ErrorReporter() = default;

void ErrorReporter::AppendMessageTable(std::string_view packed) {
  // A deque leaves earlier elements where they are when one is added, so the string_views of
  // entries parsed from earlier tables stay valid.
  tables_.emplace_back(packed);
  const std::string& table = tables_.back();
  auto byte = [&table](size_t at) { return static_cast<uint8_t>(table[at]); };
  // Layout: a little-endian entry count, then per entry a little-endian id, the level byte, a
  // title length byte and the title, a text length byte and the text. Parsing stops at the first
  // entry that does not fit and keeps those before it.
  if (table.size() < 2) return;
  const size_t count = byte(0) | (byte(1) << 8);
  size_t at = 2;
  for (size_t i = 0; i < count; ++i) {
    if (at + 4 > table.size()) return;
    MessageEntry entry;
    entry.Id = static_cast<uint16_t>(byte(at) | (byte(at + 1) << 8));
    entry.Fatality = byte(at + 2);
    const size_t title_length = byte(at + 3);
    at += 4;
    if (at + title_length + 1 > table.size()) return;
    entry.Title = std::string_view(table).substr(at, title_length);
    at += title_length;
    const size_t text_length = byte(at);
    ++at;
    if (at + text_length > table.size()) return;
    entry.Message = std::string_view(table).substr(at, text_length);
    at += text_length;
    Errors.push_back(std::move(entry));
    // The entry added last is the selected one, so that an id no entry has
    // finds an entry from the start.
    current_ = static_cast<int32_t>(Errors.size()) - 1;
  }
}

void ErrorReporter::AddHistoryEntry() { History.push_back(HistoryRecord); }

int32_t ErrorReporter::ShowWithHistory(const std::string& caption, PromptIcon icon, int32_t buttons,
                                       int32_t default_button) {
  const MessageEntry* entry = current_ >= 0 ? &Errors[current_] : nullptr;
  // The box shows the newest history text, which Present has just added, and passes on the
  // selected entry's level.
  const std::string text = History.empty() ? std::string() : History.back().Txt;
  return ShowMessageBox(entry ? entry->Fatality : 0, text, caption, icon, buttons, default_button,
                        0);
}

// Only the default table is loaded; tables appended before are dropped and have to be appended
// again.
void ErrorReporter::Initialise(ErrorLogInterface& error_log) {
  ErrorLog = &error_log;
  Errors.clear();
  tables_.clear();
  current_ = -1;
  AppendMessageTable(DefaultMessageTable());
  ProcNames.clear();
  if (!history_made_) {
    History.clear();
    history_made_ = true;
  }
}

void ErrorReporter::Initialise(const std::string& log_path) {
  StdErrorLog = std::make_unique<StandardErrorLog>(
      platform_, TheAsciiDriver(), log_path.empty() ? DefaultErrorLogPath() : log_path);
  DefaultCategory = "AFW";
  HistoryThreshold = 0;
  HistoryViewLevel = 3;
  HistoryResetOnView = false;
  Initialise(*StdErrorLog);
}

void ErrorReporter::Kill() {
  Errors.clear();
  tables_.clear();
  current_ = -1;
  History.clear();
  history_made_ = false;
  ProcNames.clear();
  // The standard log is closed by force before release; a log given to the other Initialise is
  // only unlinked here, not closed.
  if (StdErrorLog) StdErrorLog->CloseLog(true);
  StdErrorLog.reset();
  ErrorLog = nullptr;
}

const MessageEntry* ErrorReporter::SelectEntry(uint16_t id) {
  for (size_t i = Errors.size(); i-- > 0;) {
    if (Errors[i].Id == id) {
      current_ = static_cast<int32_t>(i);
      break;
    }
  }
  return current_ >= 0 ? &Errors[current_] : nullptr;
}

std::string ErrorReporter::Substitute(const MessageEntry& entry) {
  std::string text(entry.Message.substr(0, std::min(entry.Message.size(), kSubstitutionLimit)));
  // Longer tokens go before the tokens they begin with (%FileErrorCode, %FileError, then %File;
  // %ErrorCode and %ErrorText before %Error); in the other order the shorter token would match
  // first and leave the rest of the longer one in the text.
  ReplaceAll(text, "%FileErrorCode", SaveFileErrorCode);
  ReplaceAll(text, "%FileError", SaveFileError);
  ReplaceAll(text, "%File", FileName);
  ReplaceAll(text, "%ErrorCode", std::to_string(SaveErrorCode));
  // A file system error shows the file system's own text and code; any other shows the general
  // one, e.g. SaveError "Bad" with code 47 gives "Bad (47)".
  ReplaceAll(text, "%ErrorText",
             SaveErrorCode == data::err::kFileSystemError
                 ? SaveFileError + " (" + SaveFileErrorCode + ")"
                 : SaveError + " (" + std::to_string(SaveErrorCode) + ")");
  ReplaceAll(text, "%Error", SaveError);
  ReplaceAll(text, "%Message", MessageText);
  ReplaceAll(text, "%Field", FieldName);
  ReplaceAll(text, "%Procedure", ProcedureName());
  ReplaceAll(text, "%Category", entry.Category);
  // %Previous is the raw, unsubstituted text of the nearest entry before the selected one with the
  // same id, i.e. the one a later table overrode; empty when there is none.
  if (FindNoCase(text, "%Previous", 0) != std::string::npos) {
    std::string previous;
    for (int32_t i = current_ - 1; i >= 0; --i) {
      if (Errors[i].Id == entry.Id) {
        previous = std::string(Errors[i].Message);
        break;
      }
    }
    ReplaceAll(text, "%Previous", previous);
  }
  return text;
}

std::string ErrorReporter::SubstitutedText(uint16_t id) {
  const MessageEntry* entry = SelectEntry(id);
  return entry ? Substitute(*entry) : std::string();
}

std::string ErrorReporter::Stamp() {
  const platform::LocalTime now = platform_.Now();
  const int32_t day = data::DayNumber(now.year, now.month, now.day);
  // Hundredths of a second since midnight plus one: 10:30:15.250 gives ((10*60+30)*60+15)*100 + 25
  // + 1 = 3781526.
  const int32_t time =
      ((now.hour * 60 + now.minute) * 60 + now.second) * 100 + now.millisecond / 10 + 1;
  return std::string(data::Trim(data::FormatValue(day, data::CompilePicture("@D17")))) + "@" +
         std::string(data::Trim(data::FormatValue(time, data::CompilePicture("@T8"))));
}

int32_t ErrorReporter::Present(const std::string& text, const std::string& title, PromptIcon icon,
                               int32_t buttons, int32_t default_button, int32_t style) {
  // The log is opened and closed around each line, and its return codes are ignored.
  if (LogErrors && ErrorLog != nullptr) {
    ErrorLog->OpenLog(false);
    ErrorLog->WriteLine(Stamp() + " --> " + text);
    ErrorLog->CloseLog(false);
  }
  const MessageEntry* entry = current_ >= 0 ? &Errors[current_] : nullptr;
  // HistoryThreshold 0 keeps no history; a positive value keeps at most that many records,
  // dropping the oldest first (with 3 kept and a threshold of 3, one goes before the new one is
  // added); a negative value keeps every record.
  if (HistoryThreshold != 0) {
    if (HistoryThreshold > 0) {
      while (static_cast<int64_t>(History.size()) >= HistoryThreshold) History.pop_front();
    }
    HistoryRecord.Txt = text.substr(0, std::min(text.size(), kHistoryTextLimit));
    HistoryRecord.Id = static_cast<int16_t>(entry ? entry->Id : 0);
    HistoryRecord.Category = CategoryOf(entry ? entry->Id : kAllIds);
    AddHistoryEntry();
  }
  // Silent still logs and keeps history; only the showing is skipped.
  if (Silent) return default_button;
  const int32_t level = entry ? entry->Fatality : 0;
  if (HistoryThreshold == 0) {
    return ShowMessageBox(level, text, title, icon, buttons, default_button, style);
  }
  // With history on, only messages at HistoryViewLevel are shown, together with the history;
  // others answer their default unseen.
  if (level == HistoryViewLevel) {
    const int32_t result = ShowWithHistory(title, icon, buttons, default_button);
    if (HistoryResetOnView) ClearHistory();
    return result;
  }
  return default_button;
}

int32_t ErrorReporter::ShowMessageBox(int32_t /*level*/, const std::string& text,
                                      const std::string& title, PromptIcon icon, int32_t buttons,
                                      int32_t default_button, int32_t /*style*/) {
  if (prompter_ == nullptr) return default_button;
  PromptRequest request;
  request.text = text;
  request.title = title;
  request.icon = icon;
  request.answers = buttons;
  request.default_answer = default_button;
  return prompter_->Ask(request);
}

int32_t ErrorReporter::HandleBenign() { return LevelBenign; }

void ErrorReporter::HandleFatal() {
  const MessageEntry* entry = current_ >= 0 ? &Errors[current_] : nullptr;
  const std::string title = entry ? std::string(entry->Title) : std::string();
  const std::string text =
      (entry ? Substitute(*entry) : std::string()) + "  Press OK to end this application";
  // Present logs and keeps the fatal text, but with history on it may not show it. Unless Silent,
  // a second box titled "Halt" then shows the title as its text before the throw.
  Present(text, title, PromptIcon::kExclamation, answer::kOk, answer::kOk, 0);
  if (!Silent) {
    ShowMessageBox(LevelFatal, title, "Halt", PromptIcon::kStop, answer::kOk, answer::kOk, 0);
  }
  throw ProgramHalt(title, 0);
}

int32_t ErrorReporter::HandleNotify() {
  const MessageEntry* entry = current_ >= 0 ? &Errors[current_] : nullptr;
  if (entry == nullptr) return LevelNotify;
  Present(Substitute(*entry), std::string(entry->Title), PromptIcon::kExclamation, answer::kOk,
          answer::kOk, 0);
  return LevelNotify;
}

int32_t ErrorReporter::HandleOther() { return HandleProgramError(); }

int32_t ErrorReporter::HandleProgramError() {
  HandleFatal();
  return LevelFatal;
}

int32_t ErrorReporter::HandleConfirm() {
  const MessageEntry* entry = current_ >= 0 ? &Errors[current_] : nullptr;
  if (entry == nullptr) return LevelCancel;
  std::string text = Substitute(*entry);
  if (!Subject.empty()) text += "||" + Subject;
  const int32_t answer = Present(text, std::string(entry->Title), PromptIcon::kQuestion,
                                 answer::kYes | answer::kNo, answer::kYes, 0);
  return answer == answer::kYes ? LevelBenign : LevelCancel;
}

int32_t ErrorReporter::ShowHistory() {
  return ShowWithHistory("Errors History", PromptIcon::kNone, answer::kOk | answer::kHelp,
                         answer::kOk);
}

int32_t ErrorReporter::Raise(uint16_t id) {
  SaveErrorState();
  return Dispatch(id);
}

int32_t ErrorReporter::RaiseWithMessage(uint16_t id, const std::string& message) {
  MessageText = TrimmedTo(message, kTextLimit);
  return Raise(id);
}

bool ErrorReporter::LastTold(uint16_t id, const std::string& failure) const {
  return last_told_id_ == id && last_told_failure_ == failure;
}

// Count, id and failure are recorded before acting, so LastTold matches even when the handler
// throws. The failure comes from the state saved earlier, e.g. "47:" when no file error code was
// saved.
int32_t ErrorReporter::Dispatch(uint16_t id) {
  ++dispatched_;
  last_told_id_ = id;
  last_told_failure_ = std::to_string(SaveErrorCode) + ":" + SaveFileErrorCode;
  const MessageEntry* entry = SelectEntry(id);
  // A missing entry counts as a program error, and any unlisted level goes to HandleOther; both
  // end in HandleFatal and throw. Confirm and cancel levels both ask Yes/No.
  switch (entry ? static_cast<int32_t>(entry->Fatality) : int32_t{LevelProgramError}) {
    case LevelBenign:
      return HandleBenign();
    case LevelConfirm:
    case LevelCancel:
      return HandleConfirm();
    case LevelProgramError:
      return HandleProgramError();
    case LevelFatal:
      HandleFatal();
      return LevelFatal;
    case LevelNotify:
      HandleNotify();
      return LevelNotify;
    default:
      return HandleOther();
  }
}

int32_t ErrorReporter::Ask(uint16_t id, int32_t buttons, int32_t default_button) {
  // Silent returns before selecting, so a silent Ask leaves the selected entry as it was.
  if (Silent) return default_button;
  const MessageEntry* entry = SelectEntry(id);
  if (entry == nullptr) return default_button;
  return ShowMessageBox(0, Substitute(*entry), std::string(entry->Title), PromptIcon::kQuestion,
                        buttons, default_button, 0);
}

void ErrorReporter::NoteFileName(std::string_view name) { FileName = TrimmedTo(name, kTextLimit); }

void ErrorReporter::NoteFieldName(std::string_view name) {
  FieldName = TrimmedTo(name, kTextLimit);
}

// Copies the global error state, so later statements cannot change what the %Error tokens show or
// what LastTold compares.
void ErrorReporter::SaveErrorState() {
  SaveErrorCode = data::ErrorCode();
  SaveError = TrimmedTo(data::ErrorMessage(), kTextLimit);
  SaveFileErrorCode = TrimmedTo(data::FileErrorCode(), kTextLimit);
  SaveFileError = TrimmedTo(data::FileError(), kTextLimit);
}

void ErrorReporter::AssignCategory(uint16_t id, const std::string& category) {
  if (id == kAllIds) {
    DefaultCategory = category;
    return;
  }
  // Only the latest entry with the id gets the category, and it also becomes the selected entry;
  // an unknown id changes nothing.
  for (size_t i = Errors.size(); i-- > 0;) {
    if (Errors[i].Id == id) {
      current_ = static_cast<int32_t>(i);
      Errors[i].Category = category;
      return;
    }
  }
}

std::string ErrorReporter::CategoryOf(uint16_t id) const {
  if (id == kAllIds) return DefaultCategory;
  for (size_t i = Errors.size(); i-- > 0;) {
    if (Errors[i].Id == id) {
      return Errors[i].Category.empty() ? DefaultCategory : Errors[i].Category;
    }
  }
  return DefaultCategory;
}

void ErrorReporter::EnterProcedure(const std::string& name) {
  // Each thread's names form their own stack inside the shared vector; LeaveProcedure and
  // ProcedureName look only at the calling thread's newest entry.
  ProcNames.push_back({std::this_thread::get_id(), name});
}

void ErrorReporter::LeaveProcedure() {
  const std::thread::id me = std::this_thread::get_id();
  for (size_t i = ProcNames.size(); i-- > 0;) {
    if (ProcNames[i].Thread == me) {
      if (!ProcNames[i].Name.empty()) ProcNames.erase(ProcNames.begin() + i);
      return;
    }
  }
}

std::string ErrorReporter::ProcedureName() const {
  const std::thread::id me = std::this_thread::get_id();
  for (size_t i = ProcNames.size(); i-- > 0;) {
    if (ProcNames[i].Thread == me) return ProcNames[i].Name;
  }
  return {};
}

}  // namespace vaultara::framework
