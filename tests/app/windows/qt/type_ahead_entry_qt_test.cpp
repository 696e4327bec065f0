// The vendor type-ahead on the desktop: typing, Backspace and Alt+Down sent
// as Qt key events to a real line edit, read back from the widget.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <string>
#include <vector>

#include "app/windows/type_ahead_entry.h"
#include "tests/app/windows/table_windows_fixture.h"
#include "tests/app/windows/type_ahead_pair_window.h"
#include "tests/ui_qt/two_backends.h"

namespace vaultara::app {
namespace {

namespace qt = ui::qt;
namespace key = ui::key;
using P = PairWindow;

using TypeAheadEntryQtTest = TableWindowsTestOn<qt::ScriptedQtBackend>;

// Vendors are added in this order, so Acme is record 1 and Apple record 2; Acme and Apple share a
// first letter, so typing "a" then "p" must choose between them.
TEST_F(TypeAheadEntryQtTest, TypingCompletesInARealLineEdit) {
  for (const char* name : {"Acme", "Apple", "Mozilla"}) ASSERT_EQ(AddVendor(name), 0);
  std::vector<std::string> seen;
  backend_.before_step = [&](ui::Window& w) {
    // Any other window records only its title, such as "Vendors" for the browse that Alt+Down
    // opens.
    if (w.Text(0) != "Pairs") {
      seen.push_back(w.Text(0));
      return;
    }
    auto* edit = static_cast<QLineEdit*>(backend_.ControlWidget(w, P::kVendor));
    // Each step at the pair window is recorded as text[selection], then the record number, then "
    // v" while the lookup button shows. For example, "Acme[cme] 1 v" means "a" was completed to
    // Acme with the rest selected.
    seen.push_back(edit->text().toStdString() + "[" + edit->selectedText().toStdString() + "] " +
                   std::to_string(g_.dictionary.pro.GetLong("PRO:VENSYSID")) +
                   (backend_.ControlWidget(w, P::kVendorLookup)->isVisible() ? " v" : ""));
  };
  backend_.Give({qt::Key(key::kTab), qt::Type("a"), qt::Type("p"), qt::Key(key::kBackspace),
                 qt::Key(key::kDown), qt::Key(key::kAlt + key::kDown),
                 qt::Click(VendorBrowse::kSelect), qt::Click(P::kClose)});
  framework::Global().request = framework::RequestNone;
  {
    // The window lives in its own block, so it is gone before the checks.
    P window(engine_, g_, desktop_);
    window.Run();
  }
  EXPECT_EQ(backend_.steps_left(), 0u);
  // Read as the state before each step: Tab brings up the lookup, "a" completes Acme, "p"
  // completes Apple, Backspace returns to Acme, Down steps to Apple with all of it selected,
  // Alt+Down opens the vendors, and Select leaves Apple with nothing selected.
  EXPECT_EQ(seen, (std::vector<std::string>{"[] 0", "[] 0 v", "Acme[cme] 1 v", "Apple[ple] 2 v",
                                            "Acme[cme] 1 v", "Apple[Apple] 2 v", "Vendors",
                                            "Apple[] 2 v"}));
}

}  // namespace
}  // namespace vaultara::app
