#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vaultara::ui {

// The numbered events a window delivers to its program. An event is tied to a
// control by number, or to the window itself as control 0.
namespace event {
inline constexpr int kAccepted = 1;
inline constexpr int kNewSelection = 2;
inline constexpr int kScrollUp = 3;
inline constexpr int kScrollDown = 4;
inline constexpr int kPageUp = 5;
inline constexpr int kPageDown = 6;
inline constexpr int kScrollTop = 7;
inline constexpr int kScrollBottom = 8;
inline constexpr int kLocate = 9;
inline constexpr int kAlertKey = 15;
inline constexpr int kScrollDrag = 20;
inline constexpr int kTabChanging = 21;
inline constexpr int kExpanding = 22;
inline constexpr int kContracting = 23;
inline constexpr int kExpanded = 24;
inline constexpr int kContracted = 25;
inline constexpr int kRejected = 26;
inline constexpr int kScrollTrack = 29;
inline constexpr int kColumnResize = 30;
inline constexpr int kSelected = 257;
inline constexpr int kCloseWindow = 513;
inline constexpr int kCloseDown = 514;
inline constexpr int kOpenWindow = 515;
// The window's timer (Window::SetTimer) went off while it waited.
inline constexpr int kTimer = 523;
inline constexpr int kLoseFocus = 517;
inline constexpr int kGainFocus = 518;
inline constexpr int kCompleted = 549;
inline constexpr int kSized = 561;
// The window is shown again after it was put out of sight (Window::Conceal).
inline constexpr int kRevealed = 562;
}  // namespace event

// One event as the program receives it: its code, the control it is tied to
// (0 for the window) and the key code that was last pressed when it arose.
struct Event {
  int code = 0;
  int control = 0;
  int key_code = 0;
  char key_char = 0;  // the character of a typed key, 0 for other keys
  // The typed character whole, its bytes packed first byte lowest: the one
  // byte of key_char, or in UTF-8 the sequence of a character beyond ASCII
  // (whose key_char is 0). 0 for other keys.
  uint32_t key_text = 0;
};

// A character of up to four bytes packed as Event::key_text keeps it, and
// back.
uint32_t PackCharacter(std::string_view character);
std::string UnpackCharacter(uint32_t packed);

// The program's answer to one event: let the engine carry out its own
// processing of it, skip that processing, or end the window's loop.
enum class EventAnswer : uint8_t { kContinue, kSkipDefault, kEndLoop };

}  // namespace vaultara::ui
