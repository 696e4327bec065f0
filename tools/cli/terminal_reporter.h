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
class TerminalReporter : public framework::ErrorReporter {
 public:
  TerminalReporter(std::ostream& err, Answer policy,
                   platform::Platform& platform = platform::RealPlatform());

  int32_t ShowMessageBox(int32_t level, const std::string& text, const std::string& title,
                         ui::MessageIcon icon, int32_t buttons, int32_t default_button,
                         int32_t style) override;

  // How many messages have been shown so far.
  int shown() const { return shown_; }

 private:
  std::ostream& err_;
  Answer policy_;
  int shown_ = 0;
};

}  // namespace vaultara::cli
