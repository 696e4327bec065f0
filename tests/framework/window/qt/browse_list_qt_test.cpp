// The entries' browse on the desktop: scrolling, the typed-text locator and
// a change through the update form, sent as Qt key and mouse events to real
// widgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "data/expressions/expression_scope.h"
#include "framework/window/window_prompter.h"
#include "tests/framework/window/entry_browse.h"
#include "tests/ui_qt/two_backends.h"

namespace vaultara::framework {
namespace {

namespace qt = ui::qt;

class BrowseListQtTest : public platform::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    reporter_.Initialise(PathOf("AFWError.Log"));
    reporter_.SetPrompter(&prompter_);
    file_ = std::make_unique<PasswordFile>(driver_, reporter_, PathOf("mine.vapwd"));
    data::PushScope(false);
    ASSERT_EQ(file_->pro_guard.Open(), LevelBenign);
    Global() = HandOff{};
  }
  void TearDown() override {
    file_->pro_guard.Close();
    data::PopScope();
    file_.reset();
    reporter_.Kill();
    data::ClearErrors();
    ScratchFolder::TearDown();
  }
  void Add(const std::string& name) {
    ASSERT_EQ(file_->pro.PrimeNewRecord(), LevelBenign);
    file_->dictionary.pro.SetText("PRO:NAME", name);
    ASSERT_EQ(file_->pro.Insert(), LevelBenign);
  }

  store::ZephyronDriver driver_{platform::RealPlatform()};
  qt::ScriptedQtBackend desktop_;
  ui::WindowEngine engine_{desktop_};
  framework::WindowPrompter prompter_{engine_};
  ErrorReporter reporter_;
  std::unique_ptr<PasswordFile> file_;
};

TEST_F(BrowseListQtTest, ScrollingLocatingAndChangingThroughRealWidgets) {
  // Entries "e00" to "e39", and three starting with b.
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i)
    names.push_back("e" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  for (const char* name : {"bank", "Bark", "BASIN"}) names.emplace_back(name);
  for (const std::string& name : names) Add(name);

  EntryBrowse browse(engine_, *file_, reporter_, 15, EntryBrowse::LocatorKind::kTypedText);
  // The highlighted name and the first row shown before each step the
  // browse window takes.
  std::vector<std::pair<std::string, std::string>> seen;
  desktop_.before_step = [&](ui::Window& w) {
    if (w.Frame().title != "Password Entries") return;
    seen.emplace_back(browse.Highlighted(), browse.Shown().empty() ? "" : browse.Shown()[0]);
  };
  constexpr int kCtrlEnter = ui::key::kCtrl + ui::key::kEnter;
  desktop_.Give({qt::Key(ui::key::kDown), qt::Key(ui::key::kDown), qt::Key(ui::key::kDown),
                 qt::Key(ui::key::kPageDown), qt::Key(ui::key::kHome), qt::Type("ba"),
                 qt::Key(kCtrlEnter), qt::Type("mm moved"), qt::Click(EntryForm::kOk),
                 qt::CloseBox()});
  browse.Run();
  EXPECT_EQ(desktop_.steps_left(), 0u);
  // Sorted ignoring case: bank, Bark, BASIN, e00 ... e39.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"bank", "bank"},     // the first page
      {"Bark", "bank"},     // Down
      {"BASIN", "bank"},    // Down
      {"e00", "bank"},      // Down
      {"e15", "e12"},       // Page Down: a page further, the highlight on row 4
      {"bank", "bank"},     // Home
      {"bank", "bank"},     // "ba" finds bank
      {"mm moved", "e26"},  // bank renamed, now after e39, on the last row
  };
  EXPECT_EQ(seen, expected);
}

TEST_F(BrowseListQtTest, TheToolboxFloatsBesideTheBrowseAndPressesItsButtons) {
  for (const char* name : {"alpha", "beta", "gamma"}) Add(name);
  EntryBrowse browse(engine_, *file_, reporter_, 15, EntryBrowse::LocatorKind::kTypedText);
  browse.set_up = [](EntryBrowse& b) { b.browse.ToolControl = EntryBrowse::kToolbox; };
  std::vector<std::string> highlighted;
  bool toolbox_shown = false;
  desktop_.before_step = [&](ui::Window& w) {
    if (w.Frame().title != "Password Entries") return;
    highlighted.push_back(browse.Highlighted());
    if (!w.Tools().empty()) {
      const QWidget* toolbox = desktop_.WindowWidget(*w.Tools().front());
      const QWidget* owner = desktop_.WindowWidget(w);
      toolbox_shown = toolbox != nullptr && toolbox->isVisible() &&
                      toolbox->windowTitle() == "Browse Actions" && !toolbox->isModal() &&
                      toolbox->frameGeometry().left() > owner->frameGeometry().right();
    }
  };
  // The toolbox's Insert opens the form; typing in the browse still finds.
  desktop_.Give({qt::Click(EntryBrowse::kToolbox), qt::ToolClick(1), qt::Type("delta"),
                 qt::Click(EntryForm::kOk), qt::Type("g"), qt::CloseBox()});
  browse.Run();
  EXPECT_EQ(desktop_.steps_left(), 0u);
  EXPECT_TRUE(toolbox_shown);
  EXPECT_EQ(highlighted, (std::vector<std::string>{"alpha", "alpha", "delta", "gamma"}));
  EXPECT_EQ(browse.requests, std::vector<uint8_t>{RequestInsert});
}

}  // namespace
}  // namespace vaultara::framework
