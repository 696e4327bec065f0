#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/global_objects.h"
#include "app/windows/update_form.h"
#include "ui/window_declaration.h"
#include "ui/window_engine.h"

namespace vaultara::app {

// The form that adds, changes, shows or deletes one vendor ("Update
// Vendor"; procedure "VENfe"): name (required), address, phone, fax,
// e-mail, web address and notes, each recalled from the last completed
// vendor by Ctrl with the apostrophe key. The request comes
// in the global request; a delete is carried out (after the question)
// without showing the form.
class VendorForm : public UpdateForm {
 public:
  enum Control : int32_t {
    kNamePrompt = 1,
    kName = 2,
    kAddressPrompt = 3,
    kAddress = 4,
    kPhonePrompt = 5,
    kPhone = 6,
    kFaxPrompt = 7,
    kFax = 8,
    kEmailPrompt = 9,
    kEmail = 10,
    kUrlPrompt = 11,
    kUrl = 12,
    kNotesPrompt = 13,
    kNotes = 14,
    kOk = 15,
    kCancel = 16,
    kHelp = 17,
    kActionMessage = 18,
  };

  // history is the procedure's history (the VEN layout and notes), kept for
  // the whole run.
  VendorForm(ui::WindowEngine& engine, GlobalObjects& globals, FormHistory& history);

 private:
  ui::WindowDeclaration Declaration() override;
};

// The procedure: runs the form with the global request and leaves its
// response in the global response (and returns it).
uint8_t UpdateVendor(ui::WindowEngine& engine, GlobalObjects& globals);

}  // namespace vaultara::app
