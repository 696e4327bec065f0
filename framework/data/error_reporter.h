#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "framework/data/error_log_interface.h"
#include "framework/data/message_levels.h"
#include "framework/data/prompter.h"
#include "framework/data/standard_error_log.h"
#include "platform/platform.h"

namespace vaultara::framework {

// One message of the table. Message and Title point into a table the
// reporter keeps.
struct MessageEntry {
  uint16_t Id = 0;
  std::string_view Message;
  std::string_view Title;
  uint8_t Fatality = 0;  // the level
  std::string Category;
};

// One kept message: the text after substitution (at most 1024 characters).
struct HistoryEntry {
  std::string Category;
  std::string Txt;
  int16_t Id = 0;
};

struct ProcedureNameEntry {
  std::thread::id Thread;
  std::string Name;
};

// The one place where a numbered condition becomes what the user sees and
// what the caller does next. It keeps the message table, fills the context of
// the current error into a message's text ("%File", "%ErrorText", ...),
// writes presented messages to the log when LogErrors is set, keeps a bounded
// history, and acts by the message's level: nothing, a box with OK, a Yes/No
// question, or ending the program (ProgramHalt is thrown after the message
// has been shown, so that the program's shut-down still runs).
//
// Messages reach the person through the prompter handed to SetPrompter;
// without one, or when Silent is set, nothing is shown and every message
// answers its default. Operations run on the thread of the window that raises
// the message; the procedure-name stack is tagged with the thread.
class ErrorReporter {
 public:
  // A reporter whose clock is platform's. Initialise before use.
  explicit ErrorReporter(platform::Platform& platform = platform::RealPlatform());
  virtual ~ErrorReporter();
  ErrorReporter(const ErrorReporter&) = delete;
  ErrorReporter& operator=(const ErrorReporter&) = delete;

  // Appends every entry of a packed table (see PackMessageTable), with an
  // empty Category. The reporter keeps its own copy of the table; a
  // truncated table gives the entries that are whole.
  virtual void AppendMessageTable(std::string_view table);
  // Appends the history record (HistoryRecord) to History.
  virtual void AddHistoryEntry();
  // Shows the message with the kept history. The history window belongs to
  // the window side; here it is the plain box. Returns the button pressed.
  virtual int32_t ShowWithHistory(const std::string& caption, PromptIcon icon, int32_t buttons,
                                  int32_t default_button);
  // Sets ErrorLog, loads the default table, starts the procedure stack and,
  // unless it exists, the history.
  virtual void Initialise(ErrorLogInterface& error_log);
  // Logs, keeps in the history and shows (see the .cpp); returns the button
  // pressed, or default_button when nothing was shown.
  virtual int32_t Present(const std::string& text, const std::string& title, PromptIcon icon,
                          int32_t buttons, int32_t default_button, int32_t style);
  // The prompter's plain message; level is handed along unused.
  virtual int32_t ShowMessageBox(int32_t level, const std::string& text, const std::string& title,
                                 PromptIcon icon, int32_t buttons, int32_t default_button,
                                 int32_t style);
  virtual int32_t HandleBenign();
  // Shows the message with "  Press OK to end this application" and throws
  // ProgramHalt with the message's title.
  [[noreturn]] virtual void HandleFatal();
  virtual int32_t HandleNotify();
  virtual int32_t HandleOther();
  virtual int32_t HandleProgramError();
  // Yes gives LevelBenign, anything else LevelCancel.
  virtual int32_t HandleConfirm();
  virtual int32_t ShowHistory();

  // Creates the standard log at log_path ("" for DefaultErrorLogPath()) over
  // the text driver, sets the defaults (category "AFW", no history, view
  // level 3) and initialises with that log.
  void Initialise(const std::string& log_path = {});
  // Releases the table, history, procedure stack and the standard log.
  void Kill();

  // Captures the error state and acts on message id; returns the level.
  int32_t Raise(uint16_t id);
  // Sets %Message (cut to 255), then Raise.
  int32_t RaiseWithMessage(uint16_t id, const std::string& message);
  // Acts on id with the error state captured earlier (SaveErrorState).
  int32_t Dispatch(uint16_t id);
  // Whether the message dispatched last was id, about the failure given as
  // "error code:file error code" of the state it was dispatched with.
  bool LastTold(uint16_t id, const std::string& failure) const;
  // How many messages have been dispatched: which one was last.
  uint64_t dispatched() const { return dispatched_; }
  // A question with the caller's buttons: neither logged nor kept. Returns
  // the button pressed, default_button when Silent.
  int32_t Ask(uint16_t id, int32_t buttons, int32_t default_button);
  void NoteFileName(std::string_view name);
  void NoteFieldName(std::string_view name);
  void SaveErrorState();
  // id 65535 sets DefaultCategory.
  void AssignCategory(uint16_t id, const std::string& category);
  std::string CategoryOf(uint16_t id) const;
  void EnterProcedure(const std::string& name);
  void LeaveProcedure();
  std::string ProcedureName() const;
  void ClearHistory() { History.clear(); }

  // The text of message id with the current context filled in.
  std::string SubstitutedText(uint16_t id);
  // The entry selected for id: the latest with that id, else the one selected
  // before. Null only before Initialise.
  const MessageEntry* SelectEntry(uint16_t id);

  void SetPrompter(Prompter* prompter) { prompter_ = prompter; }
  // What messages are shown through (null when none); the framework's data
  // side also says there when it is busy.
  Prompter* prompter() const { return prompter_; }

  std::string DefaultCategory;
  std::vector<MessageEntry> Errors;
  ErrorLogInterface* ErrorLog = nullptr;
  std::string FieldName;
  std::string FileName;
  std::deque<HistoryEntry> History;
  std::string MessageText;
  // The record a question is about, named on a line of its own below the
  // question's text while set (an entry's name before it is deleted).
  std::string Subject;
  std::vector<ProcedureNameEntry> ProcNames;
  std::string SaveError;
  int32_t SaveErrorCode = 0;
  std::string SaveFileError;
  std::string SaveFileErrorCode;
  bool Silent = false;
  std::unique_ptr<StandardErrorLog> StdErrorLog;
  bool LogErrors = false;
  int32_t HistoryThreshold = 0;
  int32_t HistoryViewLevel = 3;
  bool HistoryResetOnView = false;

 protected:
  // The entry the last SelectEntry chose (index into Errors), or -1.
  int32_t current_ = -1;
  // The message dispatched last and its failure (LastTold).
  uint16_t last_told_id_ = 0;
  std::string last_told_failure_;
  uint64_t dispatched_ = 0;
  HistoryEntry HistoryRecord;

 private:
  std::string Substitute(const MessageEntry& entry);
  // The log line's date and time: short date "@" time.
  std::string Stamp();

  platform::Platform& platform_;
  Prompter* prompter_ = nullptr;
  std::deque<std::string> tables_;
  bool history_made_ = false;
};

}  // namespace vaultara::framework
