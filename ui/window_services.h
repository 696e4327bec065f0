#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vaultara::ui {

// Message-box buttons, as bits; a box returns the bit of the button pressed.
namespace button {
inline constexpr int kOk = 1;
inline constexpr int kYes = 2;
inline constexpr int kNo = 4;
inline constexpr int kAbort = 8;
inline constexpr int kRetry = 16;
inline constexpr int kIgnore = 32;
inline constexpr int kCancel = 64;
inline constexpr int kHelp = 128;
}  // namespace button

// The stock icons a message box shows.
enum class MessageIcon : uint8_t { kNone, kInformation, kQuestion, kExclamation, kStop };

// A message box as the program asks for it. The text breaks into lines at
// "|". buttons is a set of button bits (none means OK alone); default_button
// is the bit of the button that Enter presses.
struct MessageRequest {
  std::string text;
  std::string title;
  MessageIcon icon = MessageIcon::kNone;
  int buttons = button::kOk;
  int default_button = button::kOk;
  // Captions that this message gives its buttons in place of the usual ones
  // ("&Protect Now" for Yes), by button bit.
  std::vector<std::pair<int, std::string>> captions;
};

// The open-file dialog's settings (bits).
namespace file_dialog {
inline constexpr uint32_t kKeepDirectory = 1;  // the current directory stays as it was
inline constexpr uint32_t kAllowNew = 2;       // a name of a file that does not exist is taken
inline constexpr uint32_t kLongNames = 4;
}  // namespace file_dialog

// The open-file dialog as the program asks for it. filter pairs a
// description and a pattern with "|" ("Password File|*.VAPWD"); file is the
// name the dialog starts from.
struct FileDialogRequest {
  std::string title;
  std::string filter;
  std::string file;
  uint32_t flags = 0;
};

// The caption of a message-box button ("O&k", "&Yes", "&No", "&Abort",
// "&Retry", "&Ignore", "&Cancel", "&Help"), or the one the environment file
// gave it; empty for a value that is no single button bit.
std::string MessageButtonText(int button);
// The caption of a button of this message: its own, else the usual one.
std::string MessageButtonText(const MessageRequest& request, int button);

// The lines of a message text: "|" breaks it, every piece is one line.
std::vector<std::string> MessageLines(const std::string& text);

// The buttons a box really shows: the set given, or OK when it names none.
int ShownButtons(int buttons);
// The answer the program gets: answer when the box shows that button, else
// the default button when shown, else the first button shown.
int SettledAnswer(const MessageRequest& request, int answer);

}  // namespace vaultara::ui
