// Components take part in every event of their window, after its handlers.
#include "framework/window/window_component.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/framework/window/plain_window.h"
#include "ui/headless/headless_backend.h"

namespace vaultara::framework {
namespace {

// Writes down every call; answers LevelNotify to the events it is told to
// swallow and wants a refresh after the events it is told to.
class Recorder : public WindowComponent {
 public:
  explicit Recorder(std::vector<std::string>& log) : log_(log) {}
  void Dispose() override { log_.push_back("dispose"); }
  void Refresh(bool force) override { log_.push_back(force ? "refresh forced" : "refresh"); }
  bool NeedsRefresh() override {
    return window != nullptr && window->Win->EventCode() == wants_refresh_after;
  }
  void RegisterAlerts() override { log_.push_back("alerts"); }
  int32_t HandleEvent() override {
    const ui::Window& w = *window->Win;
    seen.emplace_back(w.EventCode(), w.EventControl());
    return w.EventCode() == swallow.first && w.EventControl() == swallow.second ? LevelNotify
                                                                                : LevelBenign;
  }
  void PushControls() override { log_.push_back("push"); }
  void ShowValues() override { log_.push_back("show"); }

  ProcedureWindow* window = nullptr;
  std::pair<int, int> swallow{-1, -1};
  int wants_refresh_after = -1;
  std::vector<std::pair<int, int>> seen;

 private:
  std::vector<std::string>& log_;
};

class WindowComponentTest : public ::testing::Test {
 protected:
  // An entry, an Exit button that closes the window by itself, an OK
  // button that ends it with a response; immediate, so sized follows open.
  ui::WindowDeclaration Declaration() {
    ui::WindowDeclaration d;
    d.title = "Components";
    d.settings = ui::setting::kImmediate;
    ui::ControlDeclaration entry = Declared(ui::ControlKind::kEntry);
    entry.use = ui::UseVariable::OfText(&text_, 20);
    entry.picture = "@s20";
    ui::ControlDeclaration exit = Declared(ui::ControlKind::kButton, "E&xit");
    exit.action = ui::StandardAction::kClose;
    d.controls = {entry, exit, Declared(ui::ControlKind::kButton, "&OK")};
    return d;
  }

  void Attach(PlainWindow& window) {
    recorder_.window = &window;
    window.AddComponent(recorder_);
  }

  ui::HeadlessBackend backend_;
  ui::WindowEngine engine_{backend_};
  std::string text_;
  std::vector<std::string> log_;
  Recorder recorder_{log_};
};

TEST_F(WindowComponentTest, EveryEventReachesTheComponentsAfterTheHandlers) {
  recorder_.swallow = {ui::event::kAccepted, 2};  // so Exit does not close
  backend_.Type("abc").Click(2).Click(3);
  PlainWindow window(engine_, Declaration(), [this](PlainWindow& w) {
    Attach(w);
    w.AddButtonAction(3, ResponseCompleted);
  });
  EXPECT_EQ(window.Run(), ResponseCompleted);
  EXPECT_EQ(backend_.steps_left(), 0u);
  // The window's own events and the entry's and Exit's reach the
  // component; OK ends the window in its handler first.
  using P = std::pair<int, int>;
  EXPECT_EQ(recorder_.seen, (std::vector<P>{{ui::event::kOpenWindow, 0},
                                            {ui::event::kSized, 0},
                                            {ui::event::kAccepted, 1},
                                            {ui::event::kSelected, 2},
                                            {ui::event::kAccepted, 2},
                                            {ui::event::kSelected, 3},
                                            {ui::event::kCloseWindow, 0}}));
  EXPECT_EQ(text_, "abc");
  // Opened: refreshed once, then registered its keys; disposed at the end.
  EXPECT_EQ(log_, (std::vector<std::string>{"alerts", "refresh", "show", "dispose"}));
}

TEST_F(WindowComponentTest, TheFirstSizeDoesNotRefreshLaterOnesDo) {
  backend_.Then([](ui::Window& w) { w.Post(ui::event::kSized); });
  backend_.CloseBox();
  PlainWindow window(engine_, Declaration(), [this](PlainWindow& w) { Attach(w); });
  window.Run();
  // Open refreshes; the first sized (from opening) does not; the posted one does.
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "refresh"), 2);
}

TEST_F(WindowComponentTest, AComponentAskingForARefreshGetsOne) {
  recorder_.wants_refresh_after = ui::event::kAccepted;
  backend_.Type("x").Key(ui::key::kTab).CloseBox();
  PlainWindow window(engine_, Declaration(), [this](PlainWindow& w) { Attach(w); });
  window.Run();
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "refresh"), 2);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "show"), 2);
}

TEST_F(WindowComponentTest, TheRightClickThatStartedAWindowIsNotItsOwn) {
  engine_.SetLastKey(ui::key::kMouseRightUp, 0);
  int first_key = -1;
  backend_.Then([&](ui::Window& w) { first_key = w.KeyCode(); }).CloseBox();
  PlainWindow window(engine_, Declaration());
  window.Run();
  EXPECT_EQ(first_key, 0);
}

TEST_F(WindowComponentTest, ASecondKillIsHarmless) {
  backend_.CloseBox();
  PlainWindow window(engine_, Declaration(), [this](PlainWindow& w) { Attach(w); });
  window.Run();
  EXPECT_TRUE(window.Dead);
  EXPECT_EQ(window.Kill(), LevelNotify);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "dispose"), 1);
}

}  // namespace
}  // namespace vaultara::framework
