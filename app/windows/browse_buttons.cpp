/*
 * Gives a browse list its select, insert, change, delete and help controls and joins it to the
 * toolbar, aimed at the list.
 */
#include "app/windows/browse_buttons.h"

#include "framework/window/request_codes.h"

namespace vaultara::app {

void SetUpBrowseButtons(framework::BrowseList& browse, framework::ToolbarRouter& toolbar,
                        uint8_t request, const BrowseButtons& buttons) {
  browse.SelectControl = buttons.select;
  browse.HideSelect = true;
  // A browse opened with RequestView gets no insert, change or delete control.
  if (request != framework::RequestView) {
    browse.InsertControl = buttons.insert;
    browse.ChangeControl = buttons.change;
    browse.DeleteControl = buttons.remove;
  }
  browse.AskProcedure = 1;
  browse.JoinToolbar(toolbar);
  browse.ToolbarItem->HelpButton = buttons.help;
  toolbar.ChooseTarget(buttons.list);
}

}  // namespace vaultara::app
