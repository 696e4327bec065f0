#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/use_variable.h"

namespace vaultara::data {
class RecordQueue;
}

namespace vaultara::ui {

// The kinds of control a window is declared with, by their numeric codes
// (readable at run time as the control's Type).
enum class ControlKind : int {
  kVariableString = 1,  // shows its use variable through its picture, read-only
  kString = 2,          // fixed text
  kImage = 3,
  kRegion = 4,  // an invisible area; a click posts accepted
  kEntry = 8,
  kButton = 9,
  kPrompt = 10,  // the label of the control declared after it
  kList = 14,
  kCombo = 15,    // an entry with a drop-down list
  kTextBox = 17,  // a multi-line entry without a picture
  kMenu = 19,
  kMenuItem = 20,
  kSheet = 37,  // a set of tabs
  kTab = 38,    // one page of a sheet
};

// Whether code names one of the kinds above.
bool IsKnownKind(int code);

// Settings every kind of control may have (bits).
namespace setting {
inline constexpr uint32_t kHScroll = 1;
inline constexpr uint32_t kVScroll = 2;
inline constexpr uint32_t kAlignMask = 28;  // bits 2 to 4
inline constexpr uint32_t kAlignLeft = 4;
inline constexpr uint32_t kAlignRight = 8;
inline constexpr uint32_t kAlignDecimal = 12;
inline constexpr uint32_t kAlignCentre = 16;
inline constexpr uint32_t kSkip = 32;  // left out of the tab order
inline constexpr uint32_t kScroll = 128;
inline constexpr uint32_t kHide = 1024;
inline constexpr uint32_t kImmediate = 2048;
inline constexpr uint32_t kTransparent = 4096;
inline constexpr uint32_t kFull = 8192;
// Of a window: a person may resize and maximise it, never below its declared
// size.
inline constexpr uint32_t kResize = 16384;
}  // namespace setting

// Settings of entries, combos and text boxes (bits).
namespace entry_setting {
inline constexpr uint32_t kRequired = 2;
inline constexpr uint32_t kInsert = 4;
inline constexpr uint32_t kOverwrite = 8;
inline constexpr uint32_t kCapitalise = 16;
inline constexpr uint32_t kUpper = 32;
inline constexpr uint32_t kPassword = 64;  // masked input
inline constexpr uint32_t kReadOnly = 128;
// The text is kept exactly as typed: blanks at its end, which a use
// variable padded with blanks cannot keep, are refused (rejected) instead
// of dropped.
inline constexpr uint32_t kExactText = 256;
}  // namespace entry_setting

// What a button or menu item does by itself when it is pressed.
enum class StandardAction : uint8_t { kNone, kClose, kHelp };

// A position or size in dialog units; kAuto leaves it to the engine.
inline constexpr int kAuto = -1;

// Icons that buttons may name, drawn by each backend in its own way.
namespace icon {
inline constexpr const char* kDownArrow = "down-arrow";  // a look-up button's
// "theme:" and a name of the freedesktop icon naming ("edit-find"): the
// desktop theme's icon of that name, or one the backend draws.
inline constexpr const char* kThemePrefix = "theme:";
}  // namespace icon

// One control as declared. Children are declared inside their parent: the
// tabs of a sheet, the controls of a tab, the items of a menu. Controls are
// numbered from 1 in declaration order, parents before their children.
struct ControlDeclaration {
  int kind = 0;  // a ControlKind code
  // The number the declaration expects this control to get; 0 leaves it
  // implied. A number that is not the control's place is a declaration error.
  int number = 0;
  std::string text;  // "&" marks the hot key, "&&" stands for "&"
  UseVariable use;
  std::string picture;  // with or without its leading "@"
  std::string tip;
  int x = kAuto, y = kAuto, width = kAuto, height = kAuto;
  uint32_t settings = 0;        // setting:: bits
  uint32_t entry_settings = 0;  // entry_setting:: bits
  std::vector<int> alert_keys;
  // Buttons.
  bool default_button = false;
  StandardAction action = StandardAction::kNone;
  // The button's icon: one of icon:: below, or a picture file's path.
  std::string icon;
  // Lists and combos: the format, the rows and the optional mark queue (one
  // numeric flag in the first field of each row). The queues belong to the
  // program and must outlive the window.
  std::string format;
  data::RecordQueue* from = nullptr;
  data::RecordQueue* mark = nullptr;
  std::vector<ControlDeclaration> children;
};

}  // namespace vaultara::ui
