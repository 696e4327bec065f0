#pragma once

#include <cstdint>
#include <memory>

#include "app/global_objects.h"
#include "data/record_declaration.h"
#include "data/record_queue.h"
#include "data/view.h"
#include "framework/window/browse_list.h"
#include "framework/window/locators.h"
#include "framework/window/procedure_window.h"
#include "framework/window/toolbar_router.h"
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
class CategoryBrowse : public framework::ProcedureWindow {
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
  ~CategoryBrowse() override;

  int32_t Initialise() override;
  uint8_t RunUpdate(int32_t number, uint8_t request) override;
  int32_t Kill() override;

 private:
  ui::WindowDeclaration Declaration();
  framework::AnyValue TypField(const char* label);
  framework::AnyValue RowField(const char* label);

  GlobalObjects& g_;
  data::RecordDeclaration row_layout_;
  std::unique_ptr<data::RecordQueue> rows_;
  data::ViewDeclaration view_declaration_;
  std::unique_ptr<data::View> view_;
  framework::ToolbarRouter toolbar_;
  framework::BrowseList browse_;
  framework::SingleKeyLocator locator_;
  bool entered_ = false;
};

// The procedure: runs the browse with the global request and leaves its
// response in the global response (and returns it).
uint8_t BrowseCategories(ui::WindowEngine& engine, GlobalObjects& globals);

}  // namespace vaultara::app
