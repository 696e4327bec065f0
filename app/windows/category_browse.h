#pragma once

#include <cstdint>
#include <memory>

#include "app/global_objects.h"
#include "app/windows/table_browse.h"
#include "ui/window_declaration.h"
#include "ui/window_engine.h"

namespace vaultara::app {

// The list of the categories of one kind by name ("Browsing " and the kind's
// display name; procedure "TYPbu"). The caller puts the kind into
// TYP:TYPETYPE before running it. Insert, change, view and delete run the
// category form (the keys, a double click and the list's popup menu reach
// them: their buttons are hidden); a typed letter moves to the next category
// starting with it. Run with RequestSelect, the browse offers "&Select"
// and "&Cancel", starts at the category the TYP buffer names, and a choice
// ends it with ResponseCompleted and the category in the TYP buffer.
class CategoryBrowse : public TableBrowse {
 public:
  enum Control : int32_t {
    kList = 1,
    kInsert = 2,
    kChange = 3,
    kDelete = 4,
    kSelect = 5,
    kClose = 6,
    kHelp = 7,
  };

  CategoryBrowse(ui::WindowEngine& engine, GlobalObjects& globals);

 private:
  ui::WindowDeclaration Declaration() override;
  // The title names the kind.
  void WindowReady() override;
  uint8_t RunForm() override;
};

// The procedure: runs the browse with the global request and leaves its
// response in the global response (and returns it).
uint8_t BrowseCategories(ui::WindowEngine& engine, GlobalObjects& globals);

}  // namespace vaultara::app
