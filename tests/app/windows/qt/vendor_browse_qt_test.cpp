// The vendor browse on the desktop: the highlight, the address buttons and
// an insert through the form, sent as Qt key and mouse events to real
// widgets.
#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "app/windows/vendor_browse.h"
#include "app/windows/vendor_form.h"
#include "tests/app/windows/table_windows_fixture.h"
#include "tests/ui_qt/two_backends.h"

namespace vaultara::app {
namespace {

namespace qt = ui::qt;
using B = VendorBrowse;
using F = VendorForm;

using VendorBrowseQtTest = TableWindowsTestOn<qt::ScriptedQtBackend>;

TEST_F(VendorBrowseQtTest, TheHighlightedVendorsAddressesGoToTheDesktop) {
  // Apple has only a web address and Mozilla only an e-mail, so each row enables exactly one of
  // the two buttons.
  ASSERT_EQ(AddVendor("Apple", "", "https://apple.example"), 0);
  ASSERT_EQ(AddVendor("Mozilla", "info@mozilla.example", ""), 0);
  std::vector<std::string> seen;
  backend_.before_step = [&](ui::Window& w) {
    // Only steps at the browse are recorded; steps at the vendor form are skipped, so the count is
    // checked only from below.
    if (w.Text(0) != "Vendors") return;
    QWidget* email = backend_.ControlWidget(w, B::kEmail);
    QWidget* url = backend_.ControlWidget(w, B::kUrl);
    // Each record is the highlighted name, followed by the address buttons that are enabled.
    seen.push_back(Highlighted(w, B::kList) + (email->isEnabled() ? " email" : "") +
                   (url->isEnabled() ? " url" : ""));
  };
  backend_.Give({qt::ClickRow(B::kList, 1), qt::Click(B::kEmail), qt::ClickRow(B::kList, 0),
                 qt::Click(B::kUrl), qt::ClickRow(B::kList, 0), qt::Key(ui::key::kInsert),
                 qt::Type("Zed"), qt::Click(F::kOk), qt::Click(B::kClose)});
  framework::Global().request = framework::RequestNone;
  EXPECT_EQ(BrowseVendors(engine_, g_, desktop_), framework::ResponseCancelled);
  EXPECT_EQ(backend_.steps_left(), 0u);
  // An e-mail reaches the desktop with mailto: in front of it; a web address goes as stored.
  EXPECT_EQ(desktop_.opened,
            (std::vector<std::string>{"mailto:info@mozilla.example", "https://apple.example"}));
  ASSERT_GE(seen.size(), 4u);
  // Before any click, the highlight stands on the first row, Apple.
  EXPECT_EQ(seen[0], "Apple url");
  EXPECT_EQ(seen[1], "Mozilla email");
  // After the insert, the new vendor is highlighted; it has no addresses, so both buttons are
  // disabled.
  EXPECT_EQ(seen.back(), "Zed");
  const std::vector<std::string> stored = Dump("Vendors");
  ASSERT_EQ(stored.size(), 3u);
  // Zed is the third record of the dump, after Apple and Mozilla.
  EXPECT_NE(stored[2].find("\"VEN:NAME\": \"Zed\""), std::string::npos);
}

}  // namespace
}  // namespace vaultara::app
