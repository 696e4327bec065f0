// The toolbar serves the form or the browse list that has it, and does
// nothing at all in a window without toolbar controls.
#include "framework/window/toolbar_router.h"

#include <gtest/gtest.h>

#include "tests/framework/window/plain_window.h"
#include "ui/headless/headless_backend.h"

namespace vaultara::framework {
namespace {

using ui::HeadlessBackend;

// The name entry is 1 and the OK button 2.
constexpr int kHelp = 3, kList = 4, kInsert = 5, kChange = 6;

// A window with a name entry, OK, Help, a list with its Insert and Change
// buttons and, when toolbar is set, the toolbar's buttons 3000 to 3019.
ui::WindowDeclaration Declaration(std::string* name, bool toolbar) {
  ui::WindowDeclaration d;
  d.title = "Toolbar";
  ui::ControlDeclaration entry = Declared(ui::ControlKind::kEntry);
  entry.use = ui::UseVariable::OfText(name, 20);
  entry.picture = "@s20";
  ui::ControlDeclaration help = Declared(ui::ControlKind::kButton, "&Help");
  help.action = ui::StandardAction::kHelp;
  d.controls = {entry,
                Declared(ui::ControlKind::kButton, "&OK"),
                help,
                Declared(ui::ControlKind::kList),
                Declared(ui::ControlKind::kButton, "&Insert"),
                Declared(ui::ControlKind::kButton, "&Change")};
  if (!toolbar) return d;
  while (d.controls.size() + 1 < toolbar::kFirst) {
    ui::ControlDeclaration filler = Declared(ui::ControlKind::kString);
    filler.settings = ui::setting::kHide;
    d.controls.push_back(filler);
  }
  for (int n = toolbar::kFirst; n <= toolbar::kLast; ++n) {
    d.controls.push_back(Declared(ui::ControlKind::kButton, std::to_string(n)));
  }
  return d;
}

class ToolbarRouterTest : public ::testing::Test {
 protected:
  // Runs a window whose form target serves request, with a browse target on
  // the list registered too when browse is set (which then takes the
  // toolbar, its list being visible).
  void Run(uint8_t request, bool toolbar, bool browse) {
    PlainWindow window(engine_, Declaration(&name_, toolbar), [&](PlainWindow& w) {
      w.HistoryKey = 734;
      w.Request = request;
      w.OriginalRequest = request;
      w.VCRRequest = &navigation_;
      w.SetToolbar(router_);
      form_.HelpButton = kHelp;
      w.AttachToolbarTarget(form_);
      if (browse) {
        browse_.InsertButton = kInsert;
        browse_.ChangeButton = kChange;
        w.Win->SetDisabled(kChange, true);
        router_.RegisterTarget(browse_, kList);
        router_.ChooseTarget(0);
      }
    });
    window.Run();
    field_events_ = window.field_events;
    completed_ = window.completed;
  }
  // Whether each toolbar button from 3000 to 3013 was enabled, as a string
  // of "+" and "-".
  static std::string States(const ui::Window& w) {
    std::string states;
    for (int n = toolbar::kFirst; n <= toolbar::kHelp; ++n) states += w.Disabled(n) ? '-' : '+';
    return states;
  }

  HeadlessBackend backend_;
  ui::WindowEngine engine_{backend_};
  ToolbarRouter router_;
  FormToolbarTarget form_;
  BrowseToolbarTarget browse_;
  std::string name_;
  int32_t navigation_ = 0;
  std::vector<std::pair<int, int>> field_events_;
  int completed_ = 0;
};

TEST_F(ToolbarRouterTest, AFormTargetEnablesTheButtonsOfItsRequest) {
  struct Case {
    uint8_t request;
    std::string states;  // 3000 to 3013
    std::string tip_3001, tip_3005;
  };
  const Case cases[] = {
      {RequestInsert, "++-------+--++", "Save record and add another", ""},
      {RequestChange, "++---+++++++++", "Save this record and add a new one",
       "Save changes and go to last record"},
      {RequestView, "-------------+", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    backend_.Then([&](ui::Window& w) {
      EXPECT_EQ(States(w), c.states);
      EXPECT_EQ(w.Find(toolbar::kInsert)->tip, c.tip_3001);
      EXPECT_EQ(w.Find(toolbar::kBottom)->tip, c.tip_3005);
      EXPECT_EQ(router_.Current(), &form_);
    });
    backend_.CloseBox();
    Run(c.request, true, false);
    router_ = ToolbarRouter();
  }
}

TEST_F(ToolbarRouterTest, NextRecordSavesTheFormAndNotesWhereToGo) {
  backend_.Type("Bank").Click(toolbar::kDown);
  backend_.Then([&](ui::Window&) { EXPECT_EQ(navigation_, toolbar::kDown); });
  backend_.CloseBox();
  Run(RequestInsert, true, false);
  EXPECT_EQ(completed_, 1);
  EXPECT_EQ(name_, "Bank");
}

TEST_F(ToolbarRouterTest, ABrowseTargetScrollsItsListAndPressesItsButtons) {
  backend_.Then([&](ui::Window& w) {
    EXPECT_EQ(router_.Current(), &browse_);
    // Insert follows the browse's button, Change its disabled one; select,
    // delete, locate and help (the browse has none) and history are off.
    EXPECT_EQ(States(w), "-+---++++++---");
    EXPECT_EQ(w.Find(toolbar::kDown)->tip, "Go to the Next Record");
  });
  backend_.Click(toolbar::kBottom).Click(toolbar::kInsert).Click(toolbar::kUp).CloseBox();
  Run(RequestNone, true, true);
  using P = std::pair<int, int>;
  std::vector<P> posted;
  for (const P& e : field_events_) {
    if (e.second == kList || e.second == kInsert) posted.push_back(e);
  }
  EXPECT_EQ(posted, (std::vector<P>{{ui::event::kScrollBottom, kList},
                                    {ui::event::kAccepted, kInsert},
                                    {ui::event::kScrollUp, kList}}));
}

TEST_F(ToolbarRouterTest, WithoutToolbarControlsNothingHappens) {
  for (uint8_t request : {RequestInsert, RequestChange, RequestView}) {
    backend_.Type("Bank").Key(ui::key::kTab).CloseBox();
    Run(request, false, true);
    EXPECT_EQ(router_.Current(), nullptr);  // killed with the window
    router_ = ToolbarRouter();
  }
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(navigation_, 0);
}

}  // namespace
}  // namespace vaultara::framework
