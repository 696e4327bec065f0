/*
 * Builds the setups of the two type-ahead entries that name a category or a vendor. Each one ties
 * a dictionary table and its file manager to its name, id and key fields, the caller's id target
 * and shown text, and a browse as the look-up.
 */
#include "app/windows/lookup_pairs.h"

#include <utility>

#include "app/windows/category_browse.h"
#include "app/windows/vendor_browse.h"

namespace vaultara::app {

// The look-up captures engine and globals by reference, so both must outlive the returned setup.
TypeAheadEntry::Setup CategoryPair(ui::WindowEngine& engine, GlobalObjects& globals,
                                   framework::AnyValue id_target, std::string* shown, int entry,
                                   int button) {
  return {.table = &globals.dictionary.typ,
          .manager = &globals.typ,
          .name_field = "TYP:NAME",
          .id_field = "TYP:SYSID",
          .key = "TYP:K_NAME",
          .kind_field = "TYP:TYPETYPE",
          .kind = kCategoryKind,
          .filter = "TYP:TypeType=EQU:TYPE:Category",
          .id_target = std::move(id_target),
          .shown = shown,
          .entry = entry,
          .button = button,
          .browse = [&engine, &globals] { return BrowseCategories(engine, globals); }};
}

TypeAheadEntry::Setup VendorPair(ui::WindowEngine& engine, GlobalObjects& globals,
                                 platform::DesktopLauncher& desktop, framework::AnyValue id_target,
                                 std::string* shown, int entry, int button) {
  // There is no kind field and the filter is empty, so unlike the category pair every vendor is
  // offered.
  return {
      .table = &globals.dictionary.ven,
      .manager = &globals.ven,
      .name_field = "VEN:NAME",
      .id_field = "VEN:SYSID",
      .key = "VEN:K_NAME",
      .filter = "",
      .id_target = std::move(id_target),
      .shown = shown,
      .entry = entry,
      .button = button,
      .browse = [&engine, &globals, &desktop] { return BrowseVendors(engine, globals, desktop); }};
}

}  // namespace vaultara::app
