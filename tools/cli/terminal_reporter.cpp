#include "tools/cli/terminal_reporter.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <thread>

#include "platform/code_page.h"

namespace vaultara::cli {

namespace {

// Asks question on the controlling terminal and reads the answer; *asked
// is false when there is no terminal to ask on.
bool AskYesOnTerminal(const std::string& question, bool* asked) {
  *asked = false;
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return false;
  const std::string prompt = question + " [y/N] ";
  if (write(tty, prompt.data(), prompt.size()) < 0) {
    close(tty);
    return false;
  }
  std::string line;
  char c;
  while (read(tty, &c, 1) == 1 && c != '\n') line += c;
  close(tty);
  *asked = true;
  return !line.empty() && (line[0] == 'y' || line[0] == 'Y');
}

// The messages that offer to try a failed change again.
bool OffersRetry(uint16_t id) {
  constexpr uint16_t kAutoIncrementError = 32;
  constexpr uint16_t kRecordDeleteError = 33;
  constexpr uint16_t kRecordUpdateError = 34;
  return id == kAutoIncrementError || id == kRecordDeleteError || id == kRecordUpdateError;
}

// A message's text on one line, in UTF-8.
std::string OneLine(const std::string& text) {
  std::string line = platform::Utf8FromProgramText(text);
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

// The text of an offer to try again without its question: the sentences up
// to the last one.
std::string WithoutQuestion(const std::string& text) {
  const size_t question = text.rfind('?');
  if (question == std::string::npos) return text;
  size_t end = text.find_last_of('.', question);
  return end == std::string::npos ? text : text.substr(0, end + 1);
}

}  // namespace

void TerminalReporter::Say(const std::string& line) {
  if (line == last_line_) return;
  last_line_ = line;
  err_ << line << "\n" << std::flush;
}

int32_t TerminalReporter::HandleConfirm() {
  const framework::MessageEntry* entry = current_ >= 0 ? &Errors[current_] : nullptr;
  if (entry == nullptr || policy_ != Answer::kYes || !OffersRetry(entry->Id) || Silent) {
    return ErrorReporter::HandleConfirm();
  }
  if (retrying_ != entry->Id) {
    retrying_ = entry->Id;
    tries_ = 1;
  }
  ++shown_;
  if (tries_ < kTries) {
    // A passing fault (another program holding the file a moment) is
    // waited out; the waits add up to a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(100 * tries_));
    ++tries_;
    return framework::LevelBenign;
  }
  retrying_ = 0;
  const std::string text = OneLine(WithoutQuestion(SubstitutedText(entry->Id)));
  Say(OneLine(std::string(entry->Title)) + ": " + text + " Tried " + std::to_string(kTries) +
      " times; giving up.");
  return framework::LevelCancel;
}

int32_t TerminalReporter::HandleNotify() {
  constexpr uint16_t kTryingReadOnly = 2;
  const framework::MessageEntry* entry = current_ >= 0 ? &Errors[current_] : nullptr;
  if (entry != nullptr && entry->Id == kTryingReadOnly) return framework::LevelNotify;
  return ErrorReporter::HandleNotify();
}

TerminalReporter::TerminalReporter(std::ostream& err, Answer policy, platform::Platform& platform)
    : ErrorReporter(platform), err_(err), policy_(policy) {}

int32_t TerminalReporter::ShowMessageBox(int32_t /*level*/, const std::string& text,
                                         const std::string& title, framework::PromptIcon /*icon*/,
                                         int32_t buttons, int32_t default_button,
                                         int32_t /*style*/) {
  ++shown_;
  const std::string line = OneLine(text);
  const std::string titled = title.empty() ? line : OneLine(title) + ": " + line;
  const bool question =
      (buttons & framework::answer::kYes) != 0 && (buttons & framework::answer::kNo) != 0;
  if (!question) {
    Say(titled);
    return (buttons & framework::answer::kOk) != 0 ? framework::answer::kOk : default_button;
  }
  bool yes = policy_ == Answer::kYes;
  if (policy_ == Answer::kAsk) {
    err_ << std::flush;
    bool asked = false;
    yes = AskYesOnTerminal(titled, &asked);
    if (asked) return yes ? framework::answer::kYes : framework::answer::kNo;
  }
  Say(titled + (yes ? " Yes (--yes)" : " No (give --yes to answer Yes)"));
  return yes ? framework::answer::kYes : framework::answer::kNo;
}

}  // namespace vaultara::cli
