#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/global_objects.h"
#include "app/windows/details_pane.h"
#include "app/windows/table_browse.h"
#include "framework/window/browse_list.h"
#include "platform/desktop_launcher.h"
#include "ui/window_declaration.h"
#include "ui/window_engine.h"

namespace vaultara::app {

// The list of the vendors by name ("Vendors"; procedure "VENbu") with a
// details pane that shows every field of the highlighted vendor. "&Email"
// hands "mailto:" and the vendor's e-mail address to the desktop, "&URL" its
// web address; each is disabled while the highlighted vendor has none.
// Insert, change, view and delete run the vendor form (the keys, a double
// click and the list's popup menu reach them: their buttons are hidden); a
// typed letter moves to the next vendor starting with it. Run with
// RequestSelect, the browse offers "&Select" and "&Cancel", starts at the
// first vendor whose name is not below the VEN buffer's, and a choice ends
// it with ResponseCompleted and the vendor in the VEN buffer.
class VendorBrowse : public TableBrowse {
 public:
  enum Control : int32_t {
    kList = 1,
    kDetails = 2,
    kInsert = 3,
    kChange = 4,
    kEmail = 5,
    kUrl = 6,
    kDelete = 7,
    kSelect = 8,
    kClose = 9,
    kHelp = 10,
  };

  VendorBrowse(ui::WindowEngine& engine, GlobalObjects& globals,
               platform::DesktopLauncher& desktop);
  ~VendorBrowse() override;

  int32_t HandleEvent() override;
  int32_t OnAccepted() override;

 private:
  // The browse list, which after each update of the list also sets the
  // states of "&Email" and "&URL".
  class List : public framework::BrowseList {
   public:
    explicit List(VendorBrowse& owner) : owner_(owner) {}
    void ShowValues() override;

   private:
    VendorBrowse& owner_;
  };

  ui::WindowDeclaration Declaration() override;
  // The details pane.
  void WindowReady() override;
  uint8_t RunForm() override;
  void Closing() override;
  // "&Email" and "&URL" disabled when the highlighted vendor has no such
  // address (or there is no vendor).
  void ShowAddressButtons();
  std::string VendorText(const char* label) const;

  platform::DesktopLauncher& desktop_;
  DetailsPane details_;
};

// The procedure: runs the browse with the global request and leaves its
// response in the global response (and returns it).
uint8_t BrowseVendors(ui::WindowEngine& engine, GlobalObjects& globals,
                      platform::DesktopLauncher& desktop = platform::RealDesktopLauncher());

}  // namespace vaultara::app
