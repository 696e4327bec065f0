#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/data_dictionary.h"
#include "data/views/view.h"
#include "framework/data/any_value.h"
#include "framework/data/file_manager.h"
#include "ui/window.h"

namespace vaultara::app {

// The look-up behaviour of every type-ahead pair of a window (a bit set):
// kLookupOnMismatch presses the look-up on a keystroke that no name
// continues; kHideButton hides the button while neither the entry nor the
// button has the focus; kShowButton keeps it visible, disabled only while
// the entry is read-only. With neither, the button is disabled while the
// pair has no focus. The sound of a mismatch is the first sound bit set:
// kSilent none, then the desktop's stop, question, exclamation and
// information sounds (all of which this desktop plays as its one beep).
namespace type_ahead {
inline constexpr uint32_t kLookupOnMismatch = 2;
inline constexpr uint32_t kHideButton = 4;
inline constexpr uint32_t kShowButton = 8;
inline constexpr uint32_t kSilent = 16;
inline constexpr uint32_t kStopSound = 32;
inline constexpr uint32_t kQuestionSound = 64;
inline constexpr uint32_t kExclamationSound = 128;
inline constexpr uint32_t kInformationSound = 256;
// What every window of this program uses: a mismatch opens the look-up
// without a sound, and the button shows only while the pair has the focus.
inline constexpr uint32_t kProgramMode = kLookupOnMismatch | kHideButton | kSilent;
}  // namespace type_ahead

// Stores the mode of the type-ahead pairs; each window sets it before it
// opens.
void SetTypeAheadMode(uint32_t bits);
uint32_t TypeAheadMode();

// The key that presses a pair's look-up button while the pair has the focus.
inline constexpr int kLookupKey = ui::key::kAlt + ui::key::kDown;

// An entry in which the user names a record of a table by its name (a
// category, a vendor), paired with a look-up button that opens the table's
// browse.
//
// Typing completes the text to the first name (in the name key's order,
// case ignored, within the filter) that begins with what was typed, selects
// the completed part so that the next keystroke replaces it, and puts that
// record's id into the id target. Blanks typed at the end stay part of what
// is matched. Up and Down step to the previous and next name. Backspace
// takes back one typed character and completes again; clearing the entry
// sets the id target to 0. A keystroke that no name continues leaves the
// text as typed and (in the program's mode) presses the look-up, which opens
// the browse in select mode; a choice there fills the entry and the id
// target, while a look-up left without one puts back the name of the record
// the id target still names (or blanks the entry when it names none). Ctrl+A
// and Shift with the arrows select text without a search, so that what is
// typed next replaces the selection and completes anew. The mode is one for
// the whole program (see SetTypeAheadMode).
//
// The owning window calls Open once its window is open and its tables are
// open, TakeEvent with each event, and Close before it closes the tables.
// The table, the id target and the shown text must outlive the pair.
class TypeAheadEntry {
 public:
  struct Setup {
    DictionaryTable* table = nullptr;
    framework::FileManager* manager = nullptr;  // the table's, for the key's order
    const char* name_field = nullptr;           // "VEN:NAME"
    const char* id_field = nullptr;             // "VEN:SYSID"; null for none
    const char* key = nullptr;                  // the name key, "VEN:K_NAME"
    // When the name key leads with the kind of the records ("TYP:TYPETYPE"
    // in "TYP:K_NAME"), that field and the kind the names are sought in:
    // the table's buffer takes the kind before every search and look-up.
    const char* kind_field = nullptr;
    int32_t kind = 0;
    std::string filter;             // expression text; empty for none
    framework::AnyValue id_target;  // empty for none
    std::string* shown = nullptr;   // the entry's use variable
    int entry = 0;
    int button = 0;
    // Runs the table's browse with the global request it finds and returns
    // its response.
    std::function<uint8_t()> browse;
  };

  explicit TypeAheadEntry(Setup setup);
  ~TypeAheadEntry();
  TypeAheadEntry(const TypeAheadEntry&) = delete;
  TypeAheadEntry& operator=(const TypeAheadEntry&) = delete;

  // Makes the entry immediate with the alert keys Up and Down, and opens the
  // pair's own view over the table (which must be open).
  int32_t Open(ui::Window& window);
  void Close();

  // Takes the window's current event: the entry's keystrokes, and the
  // button's press, which runs the look-up. Then shows or hides the button.
  // Call it after every event of the window.
  void TakeEvent();

  // The entry's keystrokes (new selection, alert key, the focus arriving).
  void TypeAheadKey();
  // Shows, hides, enables or disables the button and gives it the key
  // kLookupKey while the pair has the focus.
  void LookupButtonState();
  // Opens the browse in select mode at the name the entry shows; a choice
  // fills the entry and the id target, anything else leaves the table's
  // record as it was. The entry gets the focus back.
  void LookupPick();

 private:
  void Search(int key_code);
  void Step(bool forward);
  // Reads the first row of the view at or after name (ignoring case), within
  // the filter; false at the end or on an error.
  bool ReadFrom(const std::string& name);
  std::string Name() const;
  void SetName(const std::string& name);
  void CopyId();
  void ClearId();
  void Show(int caret);
  bool ReadOnly() const;
  // The name of the record the id target names (reading it into the
  // table's buffer); empty for none.
  std::string LinkedName();

  Setup s_;
  ui::Window* win_ = nullptr;
  data::ViewDeclaration view_declaration_;
  std::unique_ptr<data::View> view_;
  bool open_ = false;
  int32_t name_component_ = 1;        // where the name stands in the key, from 1
  bool completion_selected_ = false;  // the last display selected a completed part
};

}  // namespace vaultara::app
