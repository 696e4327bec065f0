#pragma once

#include <string>

#include "app/data_dictionary.h"
#include "ui/control_declaration.h"
#include "ui/use_variable.h"

namespace vaultara::data {
class RecordQueue;
}

namespace vaultara::app {

// A control of kind with text at x, y of width by height dialog units.
ui::ControlDeclaration Declared(ui::ControlKind kind, std::string text, int x, int y, int width,
                                int height);

// The control, hidden.
ui::ControlDeclaration Hidden(ui::ControlDeclaration control);

// The list of a browse: immediate, with both scroll bars and the tip
// "Browsing Records", showing rows through format.
ui::ControlDeclaration BrowsingList(std::string format, data::RecordQueue* rows, int x, int y,
                                    int width, int height);

// The read-only text beside a browse's list that shows the highlighted
// record's details, with both scroll bars, left out of the tab order.
ui::ControlDeclaration DetailsBox(int x, int y, int width, int height);

// The field of the table named label, in the table's record buffer, as a
// control's use variable.
ui::UseVariable FieldUse(DictionaryTable& table, const char* label);

// "&Help", 45 by 14, with the standard help action.
ui::ControlDeclaration HelpButton(int x, int y);

}  // namespace vaultara::app
