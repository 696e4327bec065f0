#pragma once

#include <string>

#include "app/global_objects.h"
#include "app/windows/type_ahead_entry.h"
#include "framework/data/any_value.h"
#include "platform/desktop_launcher.h"
#include "ui/window_engine.h"

namespace vaultara::app {

// The type-ahead pair that names a category: the names of the categories'
// kind by TYP:K_NAME, the chosen category's id into id_target, and the
// category browse as its look-up. shown is the entry's use variable.
TypeAheadEntry::Setup CategoryPair(ui::WindowEngine& engine, GlobalObjects& globals,
                                   framework::AnyValue id_target, std::string* shown, int entry,
                                   int button);

// The pair that names a vendor: every vendor by VEN:K_NAME, the chosen
// vendor's id into id_target, and the vendor browse (handing addresses to
// desktop) as its look-up.
TypeAheadEntry::Setup VendorPair(ui::WindowEngine& engine, GlobalObjects& globals,
                                 platform::DesktopLauncher& desktop, framework::AnyValue id_target,
                                 std::string* shown, int entry, int button);

}  // namespace vaultara::app
