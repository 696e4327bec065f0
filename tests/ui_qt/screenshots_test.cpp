// Pictures of the test windows as the desktop draws them, for a person to
// look at: written when VAULTARA_SCREENSHOTS names a folder
// (scripts/screenshots.sh), skipped otherwise.
#include <gtest/gtest.h>

#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <cstdlib>

#include "tests/ui_qt/test_windows.h"
#include "tests/ui_qt/two_backends.h"

namespace vaultara::ui::qt {
namespace {

class ScreenshotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* folder = std::getenv("VAULTARA_SCREENSHOTS");
    // Skipping in SetUp keeps the test body from running at all; an empty value counts as unset.
    if (!folder || !*folder) GTEST_SKIP() << "VAULTARA_SCREENSHOTS names no folder";
    folder_ = QDir(folder);
    // mkpath(".") creates the folder and any parents it lacks, and succeeds if it already exists.
    ASSERT_TRUE(folder_.mkpath("."));
  }

  void Save(QWidget* widget, const char* name) {
    ASSERT_NE(widget, nullptr);
    QString path = folder_.filePath(QString(name) + ".png");
    // grab renders the widget off screen into a pixmap; the file is name plus .png in the folder.
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
  }

  QDir folder_;
};

TEST_F(ScreenshotsTest, EveryTestWindow) {
  Form form;
  form.name = "Bank";
  form.password = "secret";
  form.notes = "Opened in 2019.\r\nAsk Ann about the second card.";
  ScriptedQtBackend desktop;
  // The form's two tabs, the second after its combo's list was dropped.
  desktop.Give(
      {Key(key::kAlt + 'K'), DropDown(11), Key(key::kDown), Tab(14), Click(15), Key(key::kEscape)});
  int step = 0;
  // before_step runs before each scripted step, counted from 0: step 0 shows the window as opened,
  // step 3 follows the drop-down and Down, step 5 follows the second tab and the click, just
  // before Escape.
  desktop.before_step = [&](Window& w) {
    if (step == 0) Save(desktop.WindowWidget(w), "form_general");
    if (step == 3) Save(desktop.WindowWidget(w), "form_kind_dropped");
    if (step == 5) Save(desktop.WindowWidget(w), "form_notes");
    ++step;
  };
  RunLogged(desktop, form.Declaration());

  Browse browse;
  ScriptedQtBackend list_desktop;
  list_desktop.Give({Key(key::kPageDown), Key(key::kDown), Key(key::kEscape)});
  list_desktop.before_step = [&](Window& w) {
    // With one step left only Escape remains, so the picture shows the list after PageDown and
    // Down.
    if (list_desktop.steps_left() == 1) Save(list_desktop.WindowWidget(w), "browse");
  };
  RunLogged(list_desktop, browse.Declaration(), [&](Window& w) { return browse.React(w); });

  MessageRequest question;
  question.title = "Folder does not exist";
  question.text = "The folder:||/home/ann/vault||does not exist. Would you like to create it?";
  question.icon = MessageIcon::kQuestion;
  question.buttons = button::kYes | button::kNo;
  question.default_button = button::kYes;
  // The box is built directly, not run through the engine, so showing it does not block on a modal
  // loop and it can be grabbed at once.
  auto box = QtBackend::MakeMessageBox(question, nullptr);
  box->show();
  Save(box.get(), "message_box");
}

}  // namespace
}  // namespace vaultara::ui::qt
