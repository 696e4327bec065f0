// The entry form on the desktop: an insert typed into real widgets, the
// vendor completed as it is typed and the category picked in its browse
// through the look-up button, read back from the widgets and the file.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <string>
#include <vector>

#include "app/windows/category_browse.h"
#include "app/windows/entry_form.h"
#include "tests/app/windows/table_windows_fixture.h"
#include "tests/ui_qt/two_backends.h"

namespace vaultara::app {
namespace {

namespace qt = ui::qt;
namespace key = ui::key;
using F = EntryForm;

using EntryFormQtTest = TableWindowsTestOn<qt::ScriptedQtBackend>;

TEST_F(EntryFormQtTest, AnInsertTypedIntoRealWidgets) {
  ASSERT_EQ(AddCategory("Banking"), 0);
  ASSERT_EQ(AddCategory("Email"), 0);
  ASSERT_EQ(AddVendor("Acme"), 0);
  ASSERT_EQ(AddVendor("Mozilla"), 0);
  std::vector<std::string> seen;
  // Before each of the eight steps one string is recorded: the title of any other window, or for
  // the form its name, vendor and category as the line edits hold them, so the sequence shows when
  // each field changed.
  backend_.before_step = [&](ui::Window& w) {
    if (w.Text(0) != "Update Product") {
      seen.push_back(w.Text(0));
      return;
    }
    auto text = [&](int control) {
      return static_cast<QLineEdit*>(backend_.ControlWidget(w, control))->text().toStdString();
    };
    seen.push_back(text(F::kName) + "|" + text(F::kVendor) + "|" + text(F::kCategory));
  };
  // "m" is completed to Mozilla by the next step; Alt+Down in the category opens its browse, where
  // Down moves from Banking to Email before Select.
  backend_.Give({qt::Type("Bank"), qt::Key(key::kTab), qt::Type("m"), qt::Key(key::kTab),
                 qt::Key(key::kAlt + key::kDown), qt::Key(key::kDown),
                 qt::Click(CategoryBrowse::kSelect), qt::Click(F::kOk)});
  // The form runs as an insert: the products file is opened, a new record is primed and the global
  // request is set before UpdateProduct is called.
  EXPECT_EQ(g_.pro_guard.Open(), framework::LevelBenign);
  ASSERT_EQ(g_.pro.PrimeNewRecord(), framework::LevelBenign);
  framework::Global().request = framework::RequestInsert;
  EXPECT_EQ(UpdateProduct(engine_, g_, desktop_), framework::ResponseCompleted);
  g_.pro_guard.Close();
  EXPECT_EQ(backend_.steps_left(), 0u);
  // The two browse titles come from the steps taken inside the browse, Down and Select; the form
  // shows Email only once the browse has closed.
  EXPECT_EQ(seen, (std::vector<std::string>{"||", "Bank||", "Bank||", "Bank|Mozilla|",
                                            "Bank|Mozilla|", "Browsing Product Categories",
                                            "Browsing Product Categories", "Bank|Mozilla|Email"}));
  const std::vector<std::string> stored = Dump("Products");
  ASSERT_EQ(stored.size(), 1u);
  // The stored ids are those of the second vendor and the second category added, Mozilla and
  // Email.
  EXPECT_NE(stored[0].find("\"PRO:VENSYSID\": 2, \"PRO:TYPSYSID\": 2, \"PRO:NAME\": \"Bank\""),
            std::string::npos)
      << stored[0];
}

}  // namespace
}  // namespace vaultara::app
