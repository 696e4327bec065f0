/*
 * Checks whether a numeric code from a declaration names a ControlKind.
 */
#include "ui/control_declaration.h"

namespace vaultara::ui {

bool IsKnownKind(int code) {
  // An unlisted code such as 5 still converts, since the enum's underlying type is int; it matches
  // no case and yields false.
  switch (static_cast<ControlKind>(code)) {
    case ControlKind::kVariableString:
    case ControlKind::kString:
    case ControlKind::kImage:
    case ControlKind::kRegion:
    case ControlKind::kEntry:
    case ControlKind::kButton:
    case ControlKind::kPrompt:
    case ControlKind::kList:
    case ControlKind::kCombo:
    case ControlKind::kTextBox:
    case ControlKind::kMenu:
    case ControlKind::kMenuItem:
    case ControlKind::kSheet:
    case ControlKind::kTab:
      return true;
  }
  return false;
}

}  // namespace vaultara::ui
