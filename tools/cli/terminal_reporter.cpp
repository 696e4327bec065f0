#include "tools/cli/terminal_reporter.h"

#include <fcntl.h>
#include <unistd.h>

#include <ostream>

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

}  // namespace

TerminalReporter::TerminalReporter(std::ostream& err, Answer policy, platform::Platform& platform)
    : ErrorReporter(platform), err_(err), policy_(policy) {}

int32_t TerminalReporter::ShowMessageBox(int32_t /*level*/, const std::string& text,
                                         const std::string& title, ui::MessageIcon /*icon*/,
                                         int32_t buttons, int32_t default_button,
                                         int32_t /*style*/) {
  ++shown_;
  std::string line = platform::Utf8FromWindows1252(text);
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  const std::string titled =
      title.empty() ? line : platform::Utf8FromWindows1252(title) + ": " + line;
  const bool question = (buttons & ui::button::kYes) != 0 && (buttons & ui::button::kNo) != 0;
  if (!question) {
    err_ << titled << "\n" << std::flush;
    return (buttons & ui::button::kOk) != 0 ? ui::button::kOk : default_button;
  }
  bool yes = policy_ == Answer::kYes;
  if (policy_ == Answer::kAsk) {
    err_ << std::flush;
    bool asked = false;
    yes = AskYesOnTerminal(titled, &asked);
    if (asked) return yes ? ui::button::kYes : ui::button::kNo;
  }
  err_ << titled << (yes ? " Yes (--yes)" : " No (give --yes to answer Yes)") << "\n" << std::flush;
  return yes ? ui::button::kYes : ui::button::kNo;
}

}  // namespace vaultara::cli
