#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "framework/data/error_reporter.h"

namespace vaultara::cli {

// How a terminal tool answers the framework's questions ("Are you sure ...?")
// when no one can be asked.
enum class Answer { kAsk, kYes, kNo };

// The framework's messages on a terminal instead of in boxes: each message
// is one line "Title: text" on the error stream (in UTF-8). A question is
// answered by policy: kYes (--yes) or kNo answer it at once and say so;
// kAsk reads y/n from the terminal and answers No when there is none, so
// that the tool never waits for an answer that cannot come.
//
// The framework's offers to try a failed change again (numbering, saving,
// deleting) are answered Yes by kYes a few times only, each after a short
// wait that grows, and without a line each: a lasting fault (a full disk, a
// file it may only read) then ends in one line that says how often it was
// tried, and the change fails. A line the same as the one before it is not
// shown again.
class TerminalReporter : public framework::ErrorReporter {
 public:
  // How often a failed change is tried in all under --yes.
  static constexpr int kTries = 5;

  TerminalReporter(std::ostream& err, Answer policy,
                   platform::Platform& platform = platform::RealPlatform());

  int32_t HandleConfirm() override;
  // The notice that a file is opened for reading only is not shown: a
  // command that reads needs no more, and one that writes says itself why
  // it cannot.
  int32_t HandleNotify() override;

  int32_t ShowMessageBox(int32_t level, const std::string& text, const std::string& title,
                         framework::PromptIcon icon, int32_t buttons, int32_t default_button,
                         int32_t style) override;

  // How many messages have been shown so far.
  int shown() const { return shown_; }

 private:
  // Shows line unless it is the one shown last.
  void Say(const std::string& line);

  std::ostream& err_;
  Answer policy_;
  int shown_ = 0;
  std::string last_line_;
  // The offer to try again being answered, and how often it was tried.
  uint16_t retrying_ = 0;
  int tries_ = 0;
};

}  // namespace vaultara::cli
