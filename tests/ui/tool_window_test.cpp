#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/window_fixture.h"
#include "ui/key_codes.h"

namespace vaultara::ui {
namespace {

using E = EventAnswer;

class ToolWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    owner_declaration.title = "Owner";
    owner_declaration.controls = {Declare(ControlKind::kEntry),
                                  Declare(ControlKind::kButton, "&Go"),
                                  Declare(ControlKind::kButton, "&Open")};
    owner_declaration.controls[0].picture = "@s20";
    tool_declaration.title = "Tools";
    tool_declaration.controls = {Declare(ControlKind::kButton, "&Go")};
  }

  // A tool window beside owner whose button posts accepted to the owner's
  // Go button, recording what the tool window sees.
  std::unique_ptr<Window> OpenTool(Window& owner, std::vector<Seen>* seen) {
    OpenResult result =
        engine.OpenTool(tool_declaration, owner, Recorder(seen, [&owner](Window& w) {
                          if (w.EventCode() != event::kAccepted) return E::kContinue;
                          owner.Post(event::kAccepted, 2);
                          return E::kSkipDefault;
                        }));
    EXPECT_EQ(result.error, "");
    return std::move(result.window);
  }

  WindowDeclaration owner_declaration;
  WindowDeclaration tool_declaration;
};

TEST_F(ToolWindowTest, BothWindowsTakeInputAndTheToolReachesTheOwnerByPosting) {
  auto owner = Open(owner_declaration);
  std::vector<Seen> tool_seen;
  auto tool = OpenTool(*owner, &tool_seen);
  // Beside the owner, not over it: the owner keeps the top and its focus.
  EXPECT_EQ(engine.Current(), owner.get());
  EXPECT_EQ(engine.OpenCount(), 1u);
  EXPECT_EQ(tool->Owner(), owner.get());
  EXPECT_TRUE(owner->TakesInput());
  EXPECT_TRUE(tool->TakesInput());

  std::vector<Seen> owner_seen;
  backend.Type("ab")
      .InTool([](Window& t) { t.Click(1); })
      .Type("c")
      .Then([&](Window& w) { EXPECT_EQ(HeadlessBackend::Shows(w, 1), "abc"); })
      .CloseBox();
  owner->Run(Recorder(&owner_seen));
  // The tool's click came to the owner as its Go button accepted, between
  // the keys typed before and after it.
  EXPECT_EQ(Only(tool_seen, event::kAccepted),
            (std::vector<Seen>{{event::kAccepted, 1, key::kMouseLeft}}));
  EXPECT_EQ(Only(owner_seen, event::kAccepted).size(), 1u);
  EXPECT_EQ(Only(owner_seen, event::kAccepted)[0].control, 2);
  EXPECT_TRUE(Only(owner_seen, event::kLoseFocus).empty());
  // Closing the owner took the tool window with it.
  EXPECT_FALSE(owner->IsOpen());
  EXPECT_FALSE(tool->IsOpen());
  EXPECT_EQ(tool->Owner(), nullptr);
}

TEST_F(ToolWindowTest, AWindowOverTheOwnerTakesTheInputFromItsToolToo) {
  auto owner = Open(owner_declaration);
  std::vector<Seen> tool_seen;
  auto tool = OpenTool(*owner, &tool_seen);
  WindowDeclaration form_declaration;
  form_declaration.title = "Form";
  form_declaration.controls = {Declare(ControlKind::kButton, "&OK")};
  backend.Click(3)
      .Then([&](Window& form) {
        EXPECT_EQ(form.Text(0), "Form");
        EXPECT_FALSE(tool->TakesInput());
        EXPECT_FALSE(owner->TakesInput());
      })
      .CloseBox()
      .Then([&](Window&) { EXPECT_TRUE(tool->TakesInput()); })
      .CloseBox();
  owner->Run([&](Window& w) {
    if (w.EventCode() == event::kAccepted && w.EventControl() == 3) {
      auto form = engine.Open(form_declaration).window;
      form->Run([](Window&) { return E::kContinue; });
    }
    return E::kContinue;
  });
  EXPECT_FALSE(tool->IsOpen());
}

TEST_F(ToolWindowTest, TheToolClosesByItselfOrWithItsOwnerAndNeedsAnOpenOwner) {
  auto owner = Open(owner_declaration);
  std::vector<Seen> tool_seen;
  auto tool = OpenTool(*owner, &tool_seen);
  // The person closes the tool window; the owner goes on.
  backend.InTool([](Window& t) { t.PressCloseBox(); })
      .Then([&](Window& w) {
        EXPECT_FALSE(tool->IsOpen());
        EXPECT_TRUE(w.Tools().empty());
      })
      .CloseBox();
  owner->Run([](Window&) { return E::kContinue; });
  EXPECT_EQ(Only(tool_seen, event::kCloseWindow).size(), 1u);

  // Destroying an open tool window leaves its owner alone.
  auto again = Open(owner_declaration);
  {
    std::vector<Seen> seen;
    auto gone = OpenTool(*again, &seen);
    EXPECT_EQ(again->Tools().size(), 1u);
  }
  EXPECT_TRUE(again->Tools().empty());
  EXPECT_TRUE(again->IsOpen());
  again->Close();
  OpenResult refused = engine.OpenTool(tool_declaration, *again, nullptr);
  EXPECT_EQ(refused.window, nullptr);
  EXPECT_NE(refused.error, "");
}

}  // namespace
}  // namespace vaultara::ui
