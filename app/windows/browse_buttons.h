#pragma once

#include <cstdint>

#include "framework/window/browse_list.h"
#include "framework/window/toolbar_router.h"

namespace vaultara::app {

// The controls a browse of this program works with.
struct BrowseButtons {
  int32_t list = 0;
  int32_t insert = 0;
  int32_t change = 0;
  int32_t remove = 0;
  int32_t select = 0;
  int32_t help = 0;
};

// Sets up a browse's buttons as every browse of this program has them:
// select hidden while not selecting; insert, change and delete (declared
// hidden: the keys, a double click and the popup menu reach them) unless the
// window was opened to view; the update form run through the window's
// RunUpdate; and the list as the toolbar's target, with its help button.
void SetUpBrowseButtons(framework::BrowseList& browse, framework::ToolbarRouter& toolbar,
                        uint8_t request, const BrowseButtons& buttons);

}  // namespace vaultara::app
