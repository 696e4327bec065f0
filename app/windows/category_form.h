#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/global_objects.h"
#include "app/windows/update_form.h"
#include "ui/window_declaration.h"
#include "ui/window_engine.h"

namespace vaultara::app {

// The form that adds, changes, shows or deletes one category ("Update " and
// the kind's display name; procedure "TYPfe"): the name (required) and the
// description, both recalled from the last completed category by Ctrl with
// the apostrophe key. The request comes in the global request; a delete is
// carried out (after the question) without showing the form. A name that
// another category of the kind has already, in any letter case, is refused
// with "Duplicate Key Error" and the form stays.
class CategoryForm : public UpdateForm {
 public:
  enum Control : int32_t {
    kNamePrompt = 1,
    kName = 2,
    kDescriptionPrompt = 3,
    kDescription = 4,
    kOk = 5,
    kCancel = 6,
    kHelp = 7,
    kActionMessage = 8,
  };

  // history is the procedure's history (the TYP layout), kept for
  // the whole run.
  CategoryForm(ui::WindowEngine& engine, GlobalObjects& globals, FormHistory& history);

 private:
  ui::WindowDeclaration Declaration() override;
};

// The procedure: runs the form with the global request and leaves its
// response in the global response (and returns it).
uint8_t UpdateCategory(ui::WindowEngine& engine, GlobalObjects& globals);

}  // namespace vaultara::app
