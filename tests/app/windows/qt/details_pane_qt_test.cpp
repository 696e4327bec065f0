// The details pane measured in the desktop's own font.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/windows/details_pane.h"
#include "ui/control_declaration.h"
#include "ui/qt/qt_backend.h"
#include "ui/window_engine.h"

namespace vaultara::app {
namespace {

TEST(DetailsPaneQtTest, TheValueColumnFollowsTheDesktopFont) {
  ui::qt::QtBackend desktop;
  ui::WindowEngine engine(desktop);
  ui::WindowDeclaration d;
  d.title = "Details";
  d.width = 200;
  d.height = 100;
  ui::ControlDeclaration text;
  text.kind = static_cast<int>(ui::ControlKind::kTextBox);
  text.entry_settings = ui::entry_setting::kReadOnly;
  d.controls = {text};
  std::unique_ptr<ui::Window> window = engine.Open(d).window;
  ASSERT_NE(window, nullptr);

  // A proportional font: a row of W is wider than a row of i.
  EXPECT_GT(window->TextWidth("WWWWWWWW"), window->TextWidth("iiiiiiii"));
  // The width of eight digits serves as one tab stop, and the pane's expected tabs are counted in
  // these stops.
  const int stop = window->TextWidth("11111111");
  ASSERT_GT(stop, 0);

  std::string name = "Acme";
  std::string wide = "x";
  DetailsPane pane;
  pane.Create(*window, 1, 2000);
  pane.AddFieldLine("Vendor:", "@s60", ui::UseVariable::OfText(&name));
  const std::string long_label = "WWWWWWWWWWWWWWWWWWWW:";
  pane.AddFieldLine(long_label, "@s60", ui::UseVariable::OfText(&wide));
  pane.FinishLayout();
  pane.Rebuild();
  // The value column is the first stop past the longest label: with that label 250 wide and stops
  // of 40, 250 / 40 = 6, plus one gives 7 stops, column 280.
  const int column = (window->TextWidth(long_label) / stop + 1) * stop;
  EXPECT_EQ(pane.TabCount(), column / stop);
  // Only the first line, up to its carriage return, is the Vendor line.
  const std::string first = pane.Text().substr(0, pane.Text().find('\r'));
  // Its tabs run from the stop its label already reaches to the column: a label 50 wide reaches
  // stop 1, so 7 − 1 = 6 tabs come before "Acme".
  EXPECT_EQ(
      first,
      "Vendor:" + std::string(column / stop - window->TextWidth("Vendor:") / stop, '\t') + "Acme");
}

}  // namespace
}  // namespace vaultara::app
