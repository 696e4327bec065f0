#pragma once

#include <cstdint>
#include <string>

namespace vaultara::framework {

// The answers a prompt offers, as bits; a prompt returns the bit of the one
// chosen. The window side's message-box buttons carry the same values.
namespace answer {
inline constexpr int32_t kOk = 1;
inline constexpr int32_t kYes = 2;
inline constexpr int32_t kNo = 4;
inline constexpr int32_t kAbort = 8;
inline constexpr int32_t kRetry = 16;
inline constexpr int32_t kIgnore = 32;
inline constexpr int32_t kCancel = 64;
inline constexpr int32_t kHelp = 128;
}  // namespace answer

// What kind of message a prompt is, for the icon a window shows beside it.
enum class PromptIcon : uint8_t { kNone, kInformation, kQuestion, kExclamation, kStop };

// One message or question of the data side. The text breaks into lines at
// "|"; answers is a set of answer bits (none means OK alone), and
// default_answer is the one Enter gives, or a terminal without a person.
struct PromptRequest {
  std::string text;
  std::string title;
  PromptIcon icon = PromptIcon::kNone;
  int32_t answers = answer::kOk;
  int32_t default_answer = answer::kOk;
};

// How the data side reaches the person: a program with windows answers with
// message boxes and a wait cursor, a terminal program with lines of text.
// The data side owns this seam so that it needs nothing of a window engine.
class Prompter {
 public:
  virtual ~Prompter() = default;
  // Shows the request and returns the answer bit chosen.
  virtual int32_t Ask(const PromptRequest& request) = 0;
  // Long work starts (true) or ends (false); a window shows a wait cursor.
  virtual void SetBusy(bool busy) { (void)busy; }
};

}  // namespace vaultara::framework
