#pragma once

namespace vaultara::ui {

// Key codes: the key in the low eight bits, plus a bit for each modifier held.
// Mouse buttons have codes of their own below 256, which never come with a
// modifier. Ctrl with the apostrophe key is 734; Alt with Down is 1064.
namespace key {
inline constexpr int kShift = 256;
inline constexpr int kCtrl = 512;
inline constexpr int kAlt = 1024;

inline constexpr int kMouseLeft = 1;
inline constexpr int kMouseRight = 2;
inline constexpr int kMouseCentre = 3;
inline constexpr int kMouseLeftDouble = 5;
inline constexpr int kMouseRightDouble = 6;
inline constexpr int kMouseCentreDouble = 7;
inline constexpr int kMouseLeftUp = 129;
inline constexpr int kMouseRightUp = 130;
inline constexpr int kMouseCentreUp = 131;

inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
inline constexpr int kPageUp = 33;
inline constexpr int kPageDown = 34;
inline constexpr int kEnd = 35;
inline constexpr int kHome = 36;
inline constexpr int kLeft = 37;
inline constexpr int kUp = 38;
inline constexpr int kRight = 39;
inline constexpr int kDown = 40;
inline constexpr int kInsert = 45;
inline constexpr int kDelete = 46;
inline constexpr int kF1 = 112;
inline constexpr int kF4 = 115;
inline constexpr int kF10 = 121;
// The context-menu key beside the right Ctrl.
inline constexpr int kMenuKey = 93;
inline constexpr int kApostrophe = 222;

// The key without its modifiers, and the modifiers alone.
constexpr int Base(int code) { return code & 255; }
constexpr int Modifiers(int code) { return code & (kShift | kCtrl | kAlt); }
constexpr bool IsMouse(int code) { return code < 256 && (code & 127) >= 1 && (code & 127) <= 7; }
}  // namespace key

// The key code of typing the character c: letters and digits give their key
// (with Shift for a capital letter), the blank gives Space, a few punctuation
// keys give theirs, and every other character 0.
int KeyCodeOfCharacter(char c);

}  // namespace vaultara::ui
