// What a window reads while it answers an event may keep the files' read
// locks (data::ReadRun); whatever then waits, for the person, another
// program or work aside, must have had them given back first, or other
// programs could not commit meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/files/read_run.h"
#include "tests/ui/window_fixture.h"
#include "ui/event_codes.h"

namespace vaultara::ui {
namespace {

// Stands in for a driver: it keeps while the test says it read something,
// until it is told to give back.
class Keeper : public data::ReadLockKeeper {
 public:
  Keeper() { data::AddReadLockKeeper(*this); }
  ~Keeper() override { data::RemoveReadLockKeeper(*this); }
  Keeper(const Keeper&) = delete;
  Keeper& operator=(const Keeper&) = delete;
  void GiveBackReadLocks() override { keeping = false; }
  bool keeping = false;
};

// The headless backend, noting each wait that found something still kept.
class WaitingBackend : public HeadlessBackend {
 public:
  explicit WaitingBackend(const Keeper& keeper) : keeper_(keeper) {}

  int ShowMessage(const MessageRequest& request) override {
    Note("message box");
    return HeadlessBackend::ShowMessage(request);
  }
  bool ChooseFile(const FileDialogRequest& request, std::string* chosen) override {
    Note("file dialog");
    return HeadlessBackend::ChooseFile(request, chosen);
  }
  int ShowPopupMenu(const std::string& menu, int x, int y) override {
    Note("popup menu");
    return HeadlessBackend::ShowPopupMenu(menu, x, y);
  }
  void ShowHelp(const std::string& topic) override {
    Note("help");
    HeadlessBackend::ShowHelp(topic);
  }
  bool ClipboardText(std::string* text) override {
    Note("clipboard");
    return HeadlessBackend::ClipboardText(text);
  }
  void RunAside(const std::function<void()>& work) override {
    Note("work aside");
    HeadlessBackend::RunAside(work);
  }
  void WaitForInput(Window& window) override {
    Note("input");
    HeadlessBackend::WaitForInput(window);
  }

  std::vector<std::string> waits;       // every wait, in order
  std::vector<std::string> kept_while;  // those that found something kept

 private:
  void Note(const std::string& wait) {
    waits.push_back(wait);
    if (keeper_.keeping) kept_while.push_back(wait);
  }
  const Keeper& keeper_;
};

TEST(ReadRunWaitsTest, EveryWaitAndEveryEventsEndGiveTheReadLocksBack) {
  Keeper keeper;
  WaitingBackend backend(keeper);
  WindowEngine engine(backend);
  std::string chosen, clipboard;
  MessageRequest question;
  question.title = "Question";
  question.text = "Sure?";
  FileDialogRequest open;
  open.title = "Open";
  const std::vector<std::pair<std::string, std::function<void()>>> waits = {
      {"message box", [&] { engine.Message(question); }},
      {"file dialog", [&] { engine.ChooseFile(open, &chosen); }},
      {"popup menu", [&] { engine.PopupMenu("One|Two"); }},
      {"help", [&] { engine.ShowHelp("Main"); }},
      {"clipboard", [&] { engine.ClipboardText(&clipboard); }},
      {"work aside", [&] { engine.RunAside([] {}); }},
  };
  WindowDeclaration d;
  d.controls = {Declare(ControlKind::kButton, "&Go"), Declare(ControlKind::kButton, "&Next")};
  OpenResult opened = engine.Open(d);
  ASSERT_EQ(opened.error, "");
  bool kept_into_the_next_event = true;
  backend.Click(1).AnswerMessage(button::kOk).AnswerFile(std::nullopt).AnswerPopup(1);
  backend.CloseBox();
  opened.window->Run([&](Window& w) {
    if (w.EventCode() == event::kAccepted && w.EventControl() == 1) {
      for (const auto& [name, wait] : waits) {
        keeper.keeping = true;  // the handler read something
        wait();
      }
      keeper.keeping = true;
      engine.Post(event::kAccepted, 2);
    } else if (w.EventCode() == event::kAccepted && w.EventControl() == 2) {
      kept_into_the_next_event = keeper.keeping;
    }
    return EventAnswer::kContinue;
  });
  std::vector<std::string> expected;
  expected.reserve(waits.size());
  for (const auto& [name, wait] : waits) expected.push_back(name);
  std::erase(backend.waits, "input");
  EXPECT_EQ(backend.waits, expected);
  EXPECT_EQ(backend.kept_while, std::vector<std::string>{});
  EXPECT_FALSE(kept_into_the_next_event);
}

}  // namespace
}  // namespace vaultara::ui
