#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/pictures/picture_template.h"
#include "ui/control_declaration.h"
#include "ui/list_control.h"
#include "ui/list_source.h"
#include "ui/use_variable.h"

namespace vaultara::ui {

// The state of one control of an open window, made from its declaration and
// changed by the user and the program. Windows own their controls; handlers
// reach them by number through the window.
struct Control {
  int number = 0;
  ControlKind kind = ControlKind::kString;
  int parent = 0;  // the sheet, tab or menu it was declared in; 0 for none
  std::string text;
  std::string tip;
  UseVariable use;
  std::string picture_text;
  data::PictureTemplate picture;  // valid() only when the control has a picture
  uint32_t settings = 0;
  uint32_t entry_settings = 0;
  bool hidden = false;
  bool disabled = false;
  bool immediate = false;
  std::vector<int> alert_keys;
  bool default_button = false;
  StandardAction action = StandardAction::kNone;
  std::string icon;
  int hot_key = 0;  // a key code that presses the control, besides its "&" letter
  int x = kAuto, y = kAuto, width = kAuto, height = kAuto;

  // Entries, combos and text boxes: the text on screen, the caret and the
  // selected part (from sel_start to the caret), from 0.
  std::string screen;
  size_t caret = 0;
  size_t sel_start = 0;
  bool changed = false;        // typed into since last read back or shown
  bool accepted_once = false;  // read back and accepted at least once

  // Lists and combos.
  std::unique_ptr<ListSource> own_source;
  std::unique_ptr<ListControl> list;
  bool dropped = false;

  // Sheets: the number of the tab shown.
  int selected_tab = 0;

  bool IsEditable() const {
    return kind == ControlKind::kEntry || kind == ControlKind::kCombo ||
           kind == ControlKind::kTextBox;
  }
  bool Required() const { return entry_settings & entry_setting::kRequired; }
  bool Masked() const { return entry_settings & entry_setting::kPassword; }
  bool ReadOnly() const { return entry_settings & entry_setting::kReadOnly; }
  bool ExactText() const { return entry_settings & entry_setting::kExactText; }
};

// The caption of a text: "&" marks removed, "&&" shown as "&".
std::string CaptionOf(const std::string& text);
// The character that "&" marks in text, in upper case; 0 when none.
char HotLetterOf(const std::string& text);

}  // namespace vaultara::ui
