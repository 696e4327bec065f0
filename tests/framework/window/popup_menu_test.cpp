/*
 * Tests a popup menu's item naming and menu text on their own, then through a window of buttons,
 * with the menu opened by a right click and as a separate toolbox. MenuWindow fills the menu with
 * items that mimic its buttons once its window is open, through PlainWindow's set_up hook. Its
 * OnFieldEvent shows the menu on the region's alert key, opens the toolbox when Tools is accepted,
 * and records every other accepted button. The headless backend queues clicks, popup answers and
 * toolbox presses, and window.Run plays them in order. Each test then compares the chosen names
 * and the accepted buttons with what its case expects.
 */
#include "framework/window/popup_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/framework/window/plain_window.h"
#include "ui/headless/headless_backend.h"
#include "ui/key_codes.h"
#include "ui/window_engine.h"

namespace vaultara::framework {
namespace {

using ui::ControlKind;
using ui::key::kMouseRight;
using ui::key::kMouseRightUp;

// A window with three buttons that a popup menu mimics and a region that
// opens the menu on a right click, as a browse list's does.
class MenuWindow : public PlainWindow {
 public:
  enum Control : int32_t { kInsert = 1, kChange = 2, kDelete = 3, kArea = 4, kTools = 5 };

  // Declaration is static because it is called in the base-class initialiser, before this object
  // exists; the hook captures this but runs SetUp only after the window is open.
  explicit MenuWindow(ui::WindowEngine& engine)
      : PlainWindow(engine, Declaration(), [this](PlainWindow&) { SetUp(); }) {}

  static ui::WindowDeclaration Declaration() {
    ui::WindowDeclaration d;
    d.title = "Menu";
    ui::ControlDeclaration insert = Declared(ControlKind::kButton, "&Insert");
    ui::ControlDeclaration change = Declared(ControlKind::kButton, "");
    ui::ControlDeclaration erase = Declared(ControlKind::kButton, "&Remove");
    ui::ControlDeclaration area = Declared(ControlKind::kRegion);
    // The right button's release is made an alert key, so a right click on the region reaches
    // OnFieldEvent as an alert event.
    area.alert_keys = {kMouseRightUp};
    d.controls = {insert, change, erase, area, Declared(ControlKind::kButton, "&Tools")};
    return d;
  }

  // Needs Win, so it runs only from the set_up hook, once the window is open.
  void SetUp() {
    menu.Initialise(*Win);
    // The test expects each mimic item to show its button's own text, such as &Remove for delete,
    // and to fall back to &Change because the change button's text is empty.
    menu.AddMimicItem("&Insert", kInsert, "!&Insert");
    menu.AddMimicItem("&Change", kChange, "!&Change");
    menu.AppendItem("-");
    menu.AddMimicItem("&Delete", kDelete, "!&Delete");
    // Uses disable_delete as the test set it before Run; the test expects the delete item to be
    // shown disabled.
    Win->SetDisabled(kDelete, disable_delete);
  }

  int32_t OnFieldEvent() override {
    if (Win->EventCode() == ui::event::kAlertKey && Win->EventControl() == kArea) {
      // The cases expect the chosen item's name, or an empty string when the menu is dismissed,
      // answered past its end, or answered on a disabled item.
      chosen.push_back(menu.ShowMenu());
      return LevelBenign;
    }
    // Tools opens the toolbox and is not recorded as accepted.
    if (Win->EventCode() == ui::event::kAccepted && Win->EventControl() == kTools) {
      menu.OpenToolbox("Actions");
      return LevelBenign;
    }
    // Records every other accepted button, including those accepted on behalf of a menu item or a
    // toolbox button.
    if (Win->EventCode() == ui::event::kAccepted) accepted.push_back(Win->EventControl());
    return LevelBenign;
  }

  bool disable_delete = false;
  PopupMenu menu;
  std::vector<std::string> chosen;
  std::vector<int32_t> accepted;
};

TEST(PopupMenuTest, NamesAreMadeUniqueAndMarkersBecomeState) {
  PopupMenu menu;
  // Names drop the ampersand and get a numeric suffix when they collide; In&sert differs only in
  // where its ampersand sits, so it collides too and becomes Insert2.
  EXPECT_EQ(menu.AppendItem("&Insert"), "Insert");
  EXPECT_EQ(menu.AppendItem("&Insert"), "Insert1");
  EXPECT_EQ(menu.AppendItem("In&sert"), "Insert2");
  EXPECT_EQ(menu.AppendItem("-"), "Separator");
  EXPECT_EQ(menu.AppendItem("-"), "Separator1");
  // The leading markers turn into the Disabled and Check flags and are removed from Text, which
  // leaves &Bold.
  EXPECT_EQ(menu.AppendItem("~+&Bold"), "Bold");
  const PopupItem* bold = menu.Find("Bold");
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(bold->Text, "&Bold");
  EXPECT_EQ(bold->Disabled, 1);
  EXPECT_EQ(bold->Check, 1);
  EXPECT_EQ(menu.Find("Separator")->Text, "-") << "a separator keeps its dash";

  // Six items less one leaves five, and the next &Insert takes the freed name Insert1.
  menu.RemoveItem("Insert1");
  EXPECT_EQ(menu.ItemCount(), 5u);
  EXPECT_EQ(menu.AppendItem("&Insert"), "Insert1") << "a removed name is free again";
}

TEST(PopupMenuTest, MenuTextCarriesSubmenusMarkersIconsAndTranslation) {
  PopupMenu menu;
  menu.AppendItem("&Open");
  menu.AppendItem("-");
  // The submenu goes after the item named Separator, and its bar-separated string supplies its
  // items, one of which is later addressed by the name ByDate.
  menu.InsertSubmenu("&Sort", "By &Name|By &Date", "Separator");
  menu.AppendItem("-&Wrap");
  EXPECT_EQ(menu.MenuText(), "|&Open|-|&Sort{By &Name|By &Date}-&Wrap");

  menu.EnableItem("Open", false);
  menu.EnableItem("Separator", false);  // not for separators
  menu.SetItemIcon("ByDate", "calendar");
  // The test expects every item except the separator to get an icon part and to pass through the
  // translator, and the disabled Open item to keep its marker.
  menu.Translator = [](std::string_view text) { return "<" + std::string(text) + ">"; };
  EXPECT_EQ(menu.MenuText(),
            "|~[]<&Open>|-|[]<&Sort>{[]<By &Name>|[31848(~calendar)]<By &Date>}-[]<&Wrap>");

  // An item inserted after another takes its depth; one with a depth keeps it.
  menu.Translator = nullptr;
  menu.SetItemIcon("ByDate", "");
  menu.EnableItem("Open", true);
  // Inserted after ByDate with depth 0, so it joins the submenu; &Quit, named Leave, is given
  // depth 1 explicitly and lands at the top level.
  menu.AppendItem("By &Size", "", "ByDate", 0);
  menu.AppendItem("&Quit", "Leave", "", 1);
  EXPECT_EQ(menu.Find("Leave")->Text, "&Quit");
  EXPECT_EQ(menu.MenuText(), "|&Open|-|&Sort{By &Name|By &Date|By &Size}-&Wrap|&Quit");
}

// answer is the item number given to the popup; chosen and accepted are the name and the buttons
// the case expects.
struct ChoiceCase {
  const char* name;
  bool disable_delete;
  int answer;
  std::string chosen;
  std::vector<int32_t> accepted;
};

class PopupChoiceTest : public testing::TestWithParam<ChoiceCase> {};

// Right click on the area, answer the menu, then leave with the close box.
TEST_P(PopupChoiceTest, TheChosenItemAcceptsItsButton) {
  const ChoiceCase& c = GetParam();
  ui::HeadlessBackend backend;
  ui::WindowEngine engine(backend);
  MenuWindow window(engine);
  window.disable_delete = c.disable_delete;
  // One right click, one popup answer, then the close box ends Run.
  backend.Click(MenuWindow::kArea, kMouseRight).AnswerPopup(c.answer).CloseBox();
  window.Run();
  ASSERT_EQ(backend.popup_menus().size(), 1u);
  // The insert button shows its own text, the change button has none and
  // the fallback is shown; a disabled button's item is disabled.
  EXPECT_EQ(backend.popup_menus()[0],
            c.disable_delete ? "|&Insert|&Change|-|~&Remove" : "|&Insert|&Change|-|&Remove");
  ASSERT_EQ(window.chosen.size(), 1u);
  EXPECT_EQ(window.chosen[0], c.chosen);
  // LastSelection holds the same name that ShowMenu returned.
  EXPECT_EQ(window.menu.LastSelection, c.chosen);
  EXPECT_EQ(window.accepted, c.accepted);
}

// The separator takes no number, so answer 3 picks Delete; 0 and 4 (past the last item) pick
// nothing, and so does 3 while the delete button is disabled.
INSTANTIATE_TEST_SUITE_P(
    Choices, PopupChoiceTest,
    testing::Values(ChoiceCase{"First", false, 1, "Insert", {MenuWindow::kInsert}},
                    ChoiceCase{"AfterTheSeparator", false, 3, "Delete", {MenuWindow::kDelete}},
                    ChoiceCase{"Dismissed", false, 0, "", {}},
                    ChoiceCase{"PastTheEnd", false, 4, "", {}},
                    ChoiceCase{"DisabledButton", true, 3, "", {}}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

// The toolbox: a button per item, pressed as a person would, each accepting
// the button its item mimics in the owner window.
TEST(PopupMenuTest, TheToolboxButtonsAcceptTheOwnersButtons) {
  ui::HeadlessBackend backend;
  ui::WindowEngine engine(backend);
  MenuWindow window(engine);
  window.disable_delete = true;
  ui::Window* toolbox = nullptr;
  // press builds a step that clicks one toolbox button; the steps below press Change, then the
  // disabled Delete, which records nothing.
  auto press = [](int button) { return [button](ui::Window& t) { t.Click(button); }; };
  // The icon is set in a step, because the items exist only after SetUp has run inside Run.
  backend.Then([&](ui::Window&) { window.menu.SetItemIcon("Change", "edit.ico"); })
      .Click(MenuWindow::kTools)
      .Then([&](ui::Window& w) {
        ASSERT_EQ(w.Tools().size(), 1u);
        toolbox = w.Tools().front();
        EXPECT_EQ(engine.Current(), &w) << "the toolbox stands beside the window, not over it";
        EXPECT_EQ(toolbox->Text(0), "Actions");
        // No button for the separator; the icon instead of the text.
        ASSERT_EQ(toolbox->ControlCount(), 3);
        EXPECT_EQ(toolbox->Text(1), "&Insert");
        EXPECT_EQ(toolbox->Find(2)->icon, "~edit.ico");
        EXPECT_EQ(toolbox->Find(3)->tip, "Remove");
        EXPECT_FALSE(toolbox->Disabled(1));
        EXPECT_TRUE(toolbox->Disabled(3)) << "its button is disabled";
      })
      // A second press opens no second toolbox.
      .Click(MenuWindow::kTools)
      .Then([&](ui::Window& w) {
        ASSERT_EQ(w.Tools().size(), 1u);
        EXPECT_EQ(w.Tools().front(), toolbox);
      })
      .InTool(press(2))
      .InTool(press(3))  // disabled: nothing
      .Then([&](ui::Window& w) {
        // Re-enabling the window's button does not reach the toolbox until RefreshToolbox, after
        // which the next press on button 3 is taken.
        w.SetDisabled(MenuWindow::kDelete, false);
        window.menu.RefreshToolbox();
      })
      .InTool(press(3))
      // Closed by the person, it opens again on the next press.
      .InTool([](ui::Window& t) { t.PressCloseBox(); })
      .Then([&](ui::Window& w) {
        EXPECT_TRUE(w.Tools().empty());
        EXPECT_FALSE(window.menu.InToolbox());
      })
      .Click(MenuWindow::kTools)
      .Then([&](ui::Window& w) {
        EXPECT_EQ(w.Tools().size(), 1u);
        EXPECT_TRUE(window.menu.InToolbox());
      })
      .CloseBox();
  window.Run();
  // Only the enabled presses count, Change and then Delete after the refresh, and no popup menu
  // was ever shown.
  EXPECT_EQ(window.accepted, (std::vector<int32_t>{MenuWindow::kChange, MenuWindow::kDelete}));
  EXPECT_EQ(window.menu.LastSelection, "Delete");
  EXPECT_TRUE(backend.popup_menus().empty());
}

}  // namespace
}  // namespace vaultara::framework
