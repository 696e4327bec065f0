#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/global_objects.h"
#include "app/windows/type_ahead_entry.h"
#include "app/windows/update_form.h"
#include "platform/desktop_launcher.h"
#include "ui/window_declaration.h"
#include "ui/window_engine.h"

namespace vaultara::app {

// The form that adds, changes, shows or deletes one password entry ("Update
// Product"; procedure "PROfe"): the name (required), the vendor and the
// category, named by type-ahead entries with look-up buttons that open the
// vendor and category browses to pick one, the user id, the password, the
// expiry date (the system's short date; blank when there is none) and the
// notes. The name, user id, password, expiry date and notes are recalled
// from the last completed entry by Ctrl with the apostrophe key.
//
// The request comes in the global request and the record in the PRO buffer
// (primed by the caller for an insert). The vendor and category show by
// name, on an insert too (from "By Category" or "By Vendor" the record
// comes with the chosen ids); an id that names no record shows blank and is
// kept unless the user picks another, except on an insert, which then files
// the entry under none. Emptying an entry sets its id to 0. A delete
// is carried out (after "Confirm Delete") without showing the form; a view
// saves nothing and always answers ResponseCancelled.
class EntryForm : public UpdateForm {
 public:
  enum Control : int32_t {
    kNamePrompt = 1,
    kName = 2,
    kVendorLookup = 3,
    kVendorPrompt = 4,
    kVendor = 5,
    kCategoryPrompt = 6,
    kCategory = 7,
    kCategoryLookup = 8,
    kUserIdPrompt = 9,
    kUserId = 10,
    kPasswordPrompt = 11,
    kPassword = 12,
    kExpiryDatePrompt = 13,
    kExpiryDate = 14,
    kNotesPrompt = 15,
    kNotes = 16,
    kOk = 17,
    kCancel = 18,
    kHelp = 19,
    kActionMessage = 20,
    // Beside the password: masking it or showing it, and the generator.
    kShowPassword = 21,
    kGeneratePassword = 22,
  };
  static constexpr const char* kShowText = "Show";
  static constexpr const char* kHideText = "Hide";

  // history is the procedure's, kept for the whole run; desktop is the one
  // the vendor browse of the look-up hands addresses to.
  EntryForm(ui::WindowEngine& engine, GlobalObjects& globals, platform::DesktopLauncher& desktop,
            FormHistory& history);
  ~EntryForm() override;

  int32_t HandleEvent() override;
  int32_t OnAccepted() override;

 private:
  ui::WindowDeclaration Declaration() override;
  // Shows the vendor and category by name and readies their type-ahead.
  void TablesOpened() override;
  int32_t WindowReady() override;
  void ClosingTables() override;
  void CloseTypeAhead();
  framework::AnyValue ProField(const char* label);
  // The name of the record that id names in table, or blank (and the
  // table's buffer cleared) when there is no such record.
  std::string LinkedName(DictionaryTable& table, framework::FileManager& manager, int32_t id,
                         const char* id_field, const char* name_field);

  std::string vendor_name_;
  std::string category_name_;
  TypeAheadEntry vendor_;
  TypeAheadEntry category_;
};

// The procedure: runs the form with the global request and leaves its
// response in the global response (and returns it). The desktop is the one
// the vendor browse of its look-up hands addresses to.
uint8_t UpdateProduct(ui::WindowEngine& engine, GlobalObjects& globals,
                      platform::DesktopLauncher& desktop = platform::RealDesktopLauncher());

}  // namespace vaultara::app
