// The error history window: a message shown together with the messages the
// reporter kept, and the button the person pressed.
#include "framework/window/message_window.h"

#include <gtest/gtest.h>

#include "framework/data/program_halt.h"
#include "tests/platform/scratch_folder.h"
#include "ui/headless/headless_backend.h"

namespace vaultara::framework {
namespace {

using ui::HeadlessBackend;

// Each test gets a scratch folder for the reporter's log and a headless engine on which the
// reporter opens its windows.
class MessageWindowTest : public platform::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    // The log path lies inside the scratch folder, so the log is removed with it.
    reporter_.Initialise(PathOf("AFWError.Log"));
    reporter_.SetWindowEngine(&engine_);
  }
  void TearDown() override {
    // The reporter is killed before the scratch folder is torn down, because its log lives in that
    // folder.
    reporter_.Kill();
    ScratchFolder::TearDown();
  }

  HeadlessBackend backend_;
  ui::WindowEngine engine_{backend_};
  WindowedErrorReporter reporter_;
};

TEST_F(MessageWindowTest, AFatalMessageIsShownWithTheLastThreeMessages) {
  // With a threshold of 3, the test expects three list rows: two earlier messages and then the
  // fatal one, with row 3 highlighted.
  reporter_.HistoryThreshold = 3;
  // The noted file name appears in the fatal message's text that is checked below.
  reporter_.NoteFileName("mine.vapwd");
  // Kept, not shown: only messages of the view level (fatal) are shown.
  for (uint16_t id : {22, 28, 12, 38}) reporter_.Raise(id);
  // The earlier raises are not fatal, so no window is open yet.
  EXPECT_EQ(engine_.OpenCount(), 0u);
  backend_.Then([](ui::Window& w) {
    EXPECT_EQ(w.Text(0), "File Creation Error");
    const auto rows = HeadlessBackend::Cells(w, MessageWindow::kList);
    ASSERT_EQ(rows.size(), 3u) << HeadlessBackend::Describe(w);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"This form cannot be used to delete a record", "AFW"}));
    EXPECT_EQ(rows[1][0], "This form cannot be used to update a record");
    EXPECT_EQ(rows[2][0],
              "Error: ( (0)) creating mine.vapwd.  Press OK to end this "
              "application");
    EXPECT_EQ(w.Choice(MessageWindow::kList), 3);
    EXPECT_EQ(HeadlessBackend::Shows(w, MessageWindow::kFirstButton), "Ok");
    EXPECT_EQ(w.FocusedControl(), MessageWindow::kFirstButton);
    EXPECT_FALSE(w.Visible(MessageWindow::kFirstButton + 1));
    EXPECT_TRUE(w.Visible(MessageWindow::kImage));
  });
  // Enter presses the only button, Ok; the second step answers the plain box that the halt shows.
  backend_.Key(ui::key::kEnter).AnswerMessage(ui::button::kOk);
  try {
    reporter_.Raise(10);
    ADD_FAILURE() << "a fatal message ends the program";
  } catch (const ProgramHalt& halt) {
    EXPECT_STREQ(halt.what(), "File Creation Error");
  }
  // Every scripted step was used, and the window was closed even though the raise ended in a halt.
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(engine_.OpenCount(), 0u);
  // The message itself is never in a plain box; the halt's own box follows.
  ASSERT_EQ(backend_.messages().size(), 1u);
  EXPECT_EQ(backend_.messages()[0].title, "Halt");
  EXPECT_EQ(reporter_.History.size(), 3u);
}

TEST_F(MessageWindowTest, TheButtonPressedIsReturned) {
  // The history on its own: Help and OK, OK the default; Escape keeps it.
  struct Case {
    std::function<void(HeadlessBackend&)> press;
    int32_t answer;
  };
  const Case cases[] = {
      {[](HeadlessBackend& b) { b.Click(MessageWindow::kFirstButton); }, ui::button::kHelp},
      {[](HeadlessBackend& b) { b.Key(ui::key::kEnter); }, ui::button::kOk},
      {[](HeadlessBackend& b) { b.Key(ui::key::kEscape); }, ui::button::kOk},
  };
  reporter_.HistoryThreshold = -1;
  // A single raised message gives the history one row, which each case checks.
  reporter_.Raise(22);
  for (const Case& c : cases) {
    backend_.Then([](ui::Window& w) {
      EXPECT_EQ(w.Text(0), "Errors History");
      EXPECT_EQ(HeadlessBackend::Shows(w, MessageWindow::kFirstButton), "Help");
      EXPECT_EQ(HeadlessBackend::Shows(w, MessageWindow::kFirstButton + 1), "Ok");
      EXPECT_EQ(w.DefaultButton(), MessageWindow::kFirstButton + 1);
      EXPECT_EQ(HeadlessBackend::Cells(w, MessageWindow::kList).size(), 1u);
    });
    c.press(backend_);
    // ShowHistory plays the step queued for this case and returns the code of the button pressed.
    EXPECT_EQ(reporter_.ShowHistory(), c.answer);
  }
  EXPECT_EQ(backend_.steps_left(), 0u);
}

TEST_F(MessageWindowTest, ACaptionlessWindowIsCalledError) {
  reporter_.HistoryThreshold = -1;
  reporter_.Raise(22);
  backend_.Then([](ui::Window& w) { EXPECT_EQ(w.Text(0), "Error"); }).Key(ui::key::kEnter);
  // An empty caption falls back to the title Error; Enter takes the default button, No, and
  // ShowWithHistory returns it.
  EXPECT_EQ(reporter_.ShowWithHistory("", PromptIcon::kNone, ui::button::kYes | ui::button::kNo,
                                      ui::button::kNo),
            ui::button::kNo);
}

}  // namespace
}  // namespace vaultara::framework
