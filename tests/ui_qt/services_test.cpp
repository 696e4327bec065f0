// The desktop's services and its edges: message boxes, the file dialog,
// the busy cursor, key codes, fonts and starting without a desktop.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <set>

#include "tests/ui_qt/two_backends.h"
#include "ui/qt/dialog_units.h"
#include "ui/qt/keys.h"
#include "ui/qt/qt_backend.h"

namespace vaultara::ui::qt {
namespace {

MessageRequest Request(int buttons, int default_button, MessageIcon icon = MessageIcon::kNone) {
  MessageRequest m;
  // Each "||" in the text becomes a blank line in the box, as the expected text below shows.
  m.text = "The folder:||/home/ann/x||does not exist.";
  m.title = "Folder";
  m.icon = icon;
  m.buttons = buttons;
  m.default_button = default_button;
  return m;
}

QStringList Captions(QMessageBox& box) {
  QStringList captions;
  for (QAbstractButton* b : box.buttons()) captions << b->text();
  // Sorted so the comparison does not depend on the order in which the box lays out its buttons.
  captions.sort();
  return captions;
}

// No buttons gives a single Ok; a default not among the buttons, Cancel with Abort, Retry and
// Ignore, falls to Abort; Exclamation and Stop show as Qt's Warning and Critical icons.
TEST(MessageBoxTest, ShowsTheFrameworksButtonsIconTextAndDefault) {
  struct Case {
    int buttons, default_button;
    MessageIcon icon;
    QStringList captions;  // sorted
    QString default_caption;
    QMessageBox::Icon qt_icon;
  } cases[] = {
      {button::kYes | button::kNo,
       button::kNo,
       MessageIcon::kQuestion,
       {"&No", "&Yes"},
       "&No",
       QMessageBox::Question},
      {0, 0, MessageIcon::kExclamation, {"O&k"}, "O&k", QMessageBox::Warning},
      {button::kAbort | button::kRetry | button::kIgnore,
       button::kCancel,
       MessageIcon::kStop,
       {"&Abort", "&Ignore", "&Retry"},
       "&Abort",
       QMessageBox::Critical},
      {button::kOk | button::kCancel | button::kHelp,
       button::kCancel,
       MessageIcon::kInformation,
       {"&Cancel", "&Help", "O&k"},
       "&Cancel",
       QMessageBox::Information},
  };
  for (const Case& c : cases) {
    auto box = QtBackend::MakeMessageBox(Request(c.buttons, c.default_button, c.icon), nullptr);
    EXPECT_EQ(Captions(*box), c.captions) << c.buttons;
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->text(), c.default_caption) << c.buttons;
    EXPECT_EQ(box->icon(), c.qt_icon);
    EXPECT_EQ(box->text(), "The folder:\n\n/home/ann/x\n\ndoes not exist.");
    EXPECT_EQ(box->windowTitle(), "Folder");
  }
}

// Shows a box through the engine and presses a key in it once it is up.
int AnswerWithKey(const MessageRequest& request, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QtBackend backend;
  WindowEngine engine(backend);
  // Message runs the box's own modal loop; the single shot fires inside it, finds the box as the
  // active modal widget and presses the key.
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    // Hot keys work in the active window, as on the desktop.
    box->activateWindow();
    // Waiting for activation matters because Alt hot keys are only handled in the active window.
    EXPECT_TRUE(QTest::qWaitForWindowActive(box));
    QTest::keyClick(box, key, modifiers);
  });
  // The result is the button constant pressed.
  return engine.Message(request);
}

// Enter presses whichever button is default, Escape presses Cancel when there is one, and Alt+N
// presses No through the mnemonic in its caption.
TEST(MessageBoxTest, EnterPressesTheDefaultAndHotKeysTheirButtons) {
  EXPECT_EQ(AnswerWithKey(Request(button::kYes | button::kNo, button::kNo), Qt::Key_Return, {}),
            button::kNo);
  EXPECT_EQ(AnswerWithKey(Request(button::kYes | button::kNo, button::kYes), Qt::Key_Return, {}),
            button::kYes);
  EXPECT_EQ(AnswerWithKey(Request(button::kYes | button::kNo | button::kCancel, button::kYes),
                          Qt::Key_Escape, {}),
            button::kCancel);
  EXPECT_EQ(
      AnswerWithKey(Request(button::kYes | button::kNo, button::kYes), Qt::Key_N, Qt::AltModifier),
      button::kNo);
}

class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    // Empty files in a temporary folder removed with the fixture; three end in the suffix in
    // different letter case, while the bare name without a dot and the text file must stay hidden.
    for (const char* name : {"mine.vapwd", "WORK.VAPWD", "Old.VaPwd", "notes.txt", "vapwd"}) {
      QFile file(folder.filePath(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
  }
  QTemporaryDir folder;
};

TEST_F(FileDialogTest, ThePasswordFileFilterShowsVapwdInAnyLetterCase) {
  FileDialogRequest request;
  request.title = "Open";
  request.filter = "Password File|*.VAPWD";
  request.file = folder.filePath("x").toStdString();
  auto dialog = QtBackend::MakeFileDialog(request, nullptr);
  dialog->setDirectory(folder.path());
  dialog->show();
  // The program's "caption|pattern" filter becomes Qt's "caption (pattern)".
  EXPECT_EQ(dialog->nameFilters(), QStringList{"Password File (*.VAPWD)"});
  auto* model = dialog->findChild<QFileSystemModel*>();
  ASSERT_NE(model, nullptr);
  std::set<QString> shown;
  (void)QTest::qWaitFor(
      [&] {
        QModelIndex root = model->index(folder.path());
        shown.clear();
        for (int r = 0; r < model->rowCount(root); ++r)
          shown.insert(model->index(r, 0, root).data().toString());
        return shown.size() >= 3;
      },
      5000);
  EXPECT_EQ(shown, (std::set<QString>{"mine.vapwd", "WORK.VAPWD", "Old.VaPwd"}));
}

// A missing name is taken only when kAllowNew is set; without it the dialog warns once and is
// cancelled, so ChooseFile returns false and chosen stays empty; an existing file is taken either
// way.
TEST_F(FileDialogTest, ANewNameMayBeTypedWhenTheProgramAllowsIt) {
  struct Case {
    const char* name;
    bool allow_new;
    bool taken;
  } cases[] = {
      {"new.vapwd", true, true},
      {"new.vapwd", false, false},
      {"mine.vapwd", false, true},
  };
  for (const Case& c : cases) {
    QtBackend backend;
    WindowEngine engine(backend);
    FileDialogRequest request;
    request.title = "Open";
    request.filter = "Password File|*.VAPWD";
    request.file = folder.filePath("start.vapwd").toStdString();
    request.flags = c.allow_new ? file_dialog::kAllowNew : 0;
    std::string chosen;
    int warnings = 0;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      // The name in the box, then Enter for Open. A name refused is said
      // so in a box of the dialog's own, which is closed when it shows.
      QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          ++warnings;
          box->accept();
        }
      });
      name->setText(c.name);
      QTest::keyClick(name, Qt::Key_Return);
      // A name that is refused leaves the dialog up until it is cancelled.
      if (dialog->isVisible()) dialog->reject();
    });
    EXPECT_EQ(engine.ChooseFile(request, &chosen), c.taken) << c.name << " " << c.allow_new;
    EXPECT_EQ(warnings, c.taken ? 0 : 1);
    EXPECT_EQ(chosen, c.taken ? folder.filePath(c.name).toStdString() : "");
  }
}

// Shows the program's context menu and clicks the entry with the caption,
// or presses Escape when there is none.
int ChooseFromPopup(const std::string& menu, const QString& caption) {
  QtBackend backend;
  WindowEngine engine(backend);
  // PopupMenu runs the menu modally; the single shot clicks the matching action inside that loop.
  QTimer::singleShot(0, [&] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    for (QAction* a : popup->actions()) {
      if (a->text() == caption) {
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(a).center());
      }
    }
    // The menu is still up when no caption matched or the entry was disabled, and Escape then
    // closes it choosing nothing.
    if (popup->isVisible()) QTest::keyClick(popup, Qt::Key_Escape);
  });
  return engine.PopupMenu(menu);
}

TEST(DesktopServicesTest, TheContextMenuGivesTheNumberOfTheEntryChosen) {
  // Entries are numbered 1 to 6 as Insert, Change, Sorted, Flat, Icon, Delete: the separator and
  // the More heading take no number, the submenu's entries do, and the disabled Change yields 0.
  const std::string menu = "|&Insert|~&Change|-|+&Sorted|More{&Flat|&Icon}|&Delete";
  EXPECT_EQ(ChooseFromPopup(menu, "&Insert"), 1);
  EXPECT_EQ(ChooseFromPopup(menu, "&Sorted"), 3);
  // Separators and submenu headings count for nothing.
  EXPECT_EQ(ChooseFromPopup(menu, "&Delete"), 6);
  // A disabled entry cannot be chosen; Escape chooses nothing.
  EXPECT_EQ(ChooseFromPopup(menu, "&Change"), 0);
  EXPECT_EQ(ChooseFromPopup(menu, ""), 0);
}

// Two calls with true leave one override cursor, since a single false removes it entirely; a
// second false restores nothing.
TEST(DesktopServicesTest, TheBusyCursorComesAndGoesOnce) {
  {
    QtBackend backend;
    backend.SetBusy(true);
    backend.SetBusy(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    backend.SetBusy(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    backend.SetBusy(false);  // already normal: nothing to restore
    backend.SetBusy(true);
  }
  // A backend that goes while busy leaves the normal cursor behind.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Shift adds 256, Control 512 and Alt 1024 to the key's code: Control with Apostrophe gives 222 +
// 512 = 734, the same base as Shift with QuoteDbl, and Alt with Down gives 40 + 1024 = 1064.
// Backtab counts as Shift+Tab even without the modifier, the keypad 7 differs from the digit row,
// and modifier keys alone or unknown keys give 0.
TEST(KeyCodeTest, QtKeysGiveTheEngineKeyCodes) {
  struct Case {
    int qt_key;
    Qt::KeyboardModifiers modifiers;
    int code;
  } cases[] = {
      {Qt::Key_Insert, {}, 45},
      {Qt::Key_Delete, {}, 46},
      {Qt::Key_Up, {}, 38},
      {Qt::Key_Down, {}, 40},
      {Qt::Key_Left, {}, 37},
      {Qt::Key_Right, {}, 39},
      {Qt::Key_Home, {}, 36},
      {Qt::Key_End, {}, 35},
      {Qt::Key_PageUp, Qt::ControlModifier, 33 + 512},
      {Qt::Key_PageDown, {}, 34},
      {Qt::Key_Return, {}, 13},
      {Qt::Key_Enter, Qt::KeypadModifier, 13},
      {Qt::Key_Escape, {}, 27},
      {Qt::Key_Tab, {}, 9},
      {Qt::Key_Backtab, Qt::ShiftModifier, 9 + 256},
      {Qt::Key_Backtab, {}, 9 + 256},
      {Qt::Key_Backspace, {}, 8},
      {Qt::Key_F1, {}, 112},
      {Qt::Key_F4, Qt::AltModifier, 115 + 1024},
      {Qt::Key_A, Qt::ControlModifier, 65 + 512},
      {Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, 90 + 256 + 512 + 1024},
      {Qt::Key_7, {}, '7'},
      {Qt::Key_7, Qt::KeypadModifier, 103},
      {Qt::Key_Apostrophe, Qt::ControlModifier, 734},
      {Qt::Key_QuoteDbl, Qt::ShiftModifier, 222 + 256},
      {Qt::Key_Down, Qt::AltModifier, 1064},
      {Qt::Key_Shift, Qt::ShiftModifier, 0},
      {Qt::Key_Control, Qt::ControlModifier, 0},
      {Qt::Key_unknown, {}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EngineKeyCode(c.qt_key, c.modifiers), c.code) << std::hex << c.qt_key;
  }
}

TEST(WindowFontTest, TheDialogFontBecomesTheDesktopsOwnAtItsSize) {
  QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // A family the desktop lacks is replaced by its general font; 8 points maps to the desktop's own
  // size, and other sizes scale in proportion, 12 giving 1.5 times.
  QFont font = WindowFont("MS Sans Serif", 8);
  EXPECT_EQ(font.family(), desktop.family());
  EXPECT_DOUBLE_EQ(font.pointSizeF(), desktop.pointSizeF());
  EXPECT_DOUBLE_EQ(WindowFont("MS Sans Serif", 12).pointSizeF(), desktop.pointSizeF() * 1.5);
  // A family the desktop has is kept.
  EXPECT_EQ(WindowFont("DejaVu Sans Mono", 8).family(), "DejaVu Sans Mono");

  // Dialog units derive from the font: 4 across is about one average character, 8 down is one
  // line, and converting whole units to pixels and back returns them unchanged.
  DialogUnits units = UnitsOf(font);
  QFontMetricsF metrics(font);
  EXPECT_NEAR(units.X(4), metrics.averageCharWidth(), 2.0);
  EXPECT_EQ(units.Y(8), units.line_height);
  EXPECT_GE(units.line_height, metrics.height());
  for (int u : {1, 7, 20, 90, 400}) EXPECT_EQ(units.UnitsOfX(units.X(u)), u) << u;
}

class Environment {
 public:
  // All three variables are saved and cleared before the given ones are set, so each case starts
  // with none of them, and the destructor puts the saved values back or unsets them.
  explicit Environment(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
      const char* old = std::getenv(name);
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      unsetenv(name);
    }
    for (const auto& [name, value] : values) setenv(name, value, 1);
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(DesktopTest, WithoutADisplayTheProgramSaysSoInOneLineAndFails) {
  struct Case {
    std::initializer_list<std::pair<const char*, const char*>> values;
    bool available;
  } cases[] = {
      {{}, false},
      {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false},
      {{{"DISPLAY", ":0"}}, true},
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
      {{{"QT_QPA_PLATFORM", "offscreen"}}, true},
  };
  // An empty DISPLAY or WAYLAND_DISPLAY counts as none; either one set, or the offscreen platform,
  // makes a desktop available, and why is filled only when none is.
  for (const Case& c : cases) {
    Environment env(c.values);
    std::string why;
    EXPECT_EQ(DesktopAvailable(&why), c.available);
    EXPECT_EQ(why.empty(), c.available);
  }
  Environment none({});
  bool ran = false;
  char name[] = "vaultara";
  char* argv[] = {name, nullptr};
  ::testing::internal::CaptureStderr();
  // With no display RunOnDesktop must fail without calling the function, writing exactly one line
  // to stderr that names DISPLAY.
  int status = RunOnDesktop(1, argv, [&] {
    ran = true;
    return 0;
  });
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(status, 0);
  EXPECT_FALSE(ran);
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("DISPLAY"), std::string::npos);
}

}  // namespace
}  // namespace vaultara::ui::qt
