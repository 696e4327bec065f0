// One script, both backends: the same person's session run headless and on
// the desktop must give the program the same events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include "platform/code_page.h"
#include "tests/ui_qt/test_windows.h"
#include "tests/ui_qt/two_backends.h"
#include "ui/qt/dialog_units.h"
#include "ui/qt/list_view.h"

namespace vaultara::ui::qt {
namespace {

const Script kFormSession = {
    Type("Bank"),
    Key(key::kTab),
    Type("s3cret\xE2\x82\xAC"),  // the euro sign is one of the program's characters
    Type("\xC4\x81"),            // a-macron is not: refused with a beep, nothing stored
    Key(key::kAlt + 'K'),        // the prompt's hot key focuses the combo after it
    DropDown(11),
    ClickRow(11, 1),
    Key(key::kAlt + 'N'),
    Key(key::kEnd),
    Key(key::kBackspace),
    Type("x"),
    Tab(14),
    Click(15),
    Type("Hello"),
    Key(key::kEnter),
    Type("World"),
    Click(17),
    Click(17, key::kMouseRight),
    ClickRow(18, 1),
    Key(key::kDown),
    TreeBox(18, 0),
    TreeBox(18, 3),
    Key(key::kUp),
    DoubleClickRow(18, 0),
    ClickRow(18, 2, key::kMouseRight),
    Tab(5),
    DoubleClick(9),
    Menu(2),
    Key(key::kAlt + 'W'),  // the menu item's hot key, without opening the menu
    Key(key::kShift + key::kTab),
    Click(19),
    Menu(3),
};

TEST(TwoBackendsTest, AFormSessionGivesTheSameEventsAndValues) {
  Form headless_form, qt_form;
  HeadlessBackend headless;
  Give(headless, kFormSession);
  Log expected = RunLogged(headless, headless_form.Declaration());

  ScriptedQtBackend desktop;
  desktop.Give(kFormSession);
  std::string shown_password, shown_name;
  // What the entries show before the last step (Exit) closes the window.
  desktop.before_step = [&](Window& w) {
    shown_password = static_cast<QLineEdit*>(desktop.ControlWidget(w, 9))->text().toStdString();
    shown_name = static_cast<QLineEdit*>(desktop.ControlWidget(w, 7))->text().toStdString();
  };
  Log seen = RunLogged(desktop, qt_form.Declaration());
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(desktop.steps_left(), 0u);
  // The tree's boxes were hit: one node closed, one opened.
  for (int code : {event::kContracting, event::kContracted, event::kExpanding, event::kExpanded}) {
    EXPECT_EQ(std::count(seen.begin(), seen.end(), Seen{code, 18, key::kMouseLeft}), 1) << code;
  }
  EXPECT_EQ(desktop.beeps, headless.beeps());
  EXPECT_EQ(desktop.beeps, 1);

  for (Form* f : {&headless_form, &qt_form}) {
    EXPECT_EQ(f->name, "Banx");
    EXPECT_EQ(f->password, "s3cret\x80");  // Windows-1252's euro sign
    EXPECT_EQ(f->kind, "Work");
    EXPECT_EQ(f->notes, "Hello\r\nWorld");
    EXPECT_EQ(f->group, "Mail");
  }
  // The password never reaches the widget: it shows the engine's placeholders.
  EXPECT_EQ(shown_password, "*******");
  EXPECT_EQ(shown_name, "Banx");
}

TEST(TwoBackendsTest, TheWidgetsShowWhatTheEngineShows) {
  Form form;
  form.name = "Caf\xE9";  // Windows-1252 e-acute
  ScriptedQtBackend desktop;
  WindowEngine engine(desktop);
  auto w = engine.Open(form.Declaration()).window;
  desktop.Show(*w);
  auto* name = static_cast<QLineEdit*>(desktop.ControlWidget(*w, 7));
  EXPECT_EQ(name->text(), QString::fromUtf8("Caf\xC3\xA9"));
  EXPECT_TRUE(name->hasFocus() || desktop.WindowWidget(*w)->focusWidget() == name);
  EXPECT_EQ(name->toolTip(), "The account's name");
  // Dialog units follow the window's font: the entry is 12 units tall.
  EXPECT_EQ(name->height(), UnitsOf(WindowFont("MS Sans Serif", 8)).Y(12));
  EXPECT_EQ(static_cast<QLabel*>(desktop.ControlWidget(*w, 13))->text(), "42");
  EXPECT_EQ(static_cast<QLabel*>(desktop.ControlWidget(*w, 12))->text(), "Entries: ");
  EXPECT_TRUE(static_cast<QLabel*>(desktop.ControlWidget(*w, 6))->text().contains("<u>N</u>"));
  auto* ok = static_cast<QPushButton*>(desktop.ControlWidget(*w, 19));
  EXPECT_TRUE(ok->isDefault());
  EXPECT_EQ(ok->text(), "&OK");
  EXPECT_TRUE(ok->shortcut().isEmpty());  // the engine presses it, not Qt
  auto* tabs = static_cast<QTabBar*>(desktop.ControlWidget(*w, 5));
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_TRUE(desktop.ControlWidget(*w, 7)->isVisibleTo(desktop.WindowWidget(*w)));
  EXPECT_FALSE(desktop.ControlWidget(*w, 15)->isVisibleTo(desktop.WindowWidget(*w)));
  EXPECT_EQ(desktop.WindowWidget(*w)->windowTitle(), "Every Control");

  // Tips: a list cell's own, else the control's.
  w->SetChoice(4, 2);
  desktop.Show(*w);
  auto* tree = static_cast<ListView*>(desktop.ControlWidget(*w, 18));
  auto tip_at = [&](QPoint at) {
    QHelpEvent help(QEvent::ToolTip, at, tree->mapToGlobal(at));
    QApplication::sendEvent(tree, &help);
    return QToolTip::text();
  };
  QRect first_row = tree->RowRect(0);
  EXPECT_EQ(tip_at(QPoint(first_row.left() + 30, first_row.center().y())), "A group of accounts");
  EXPECT_EQ(tip_at(QPoint(tree->ColumnRight(0) + 5, first_row.center().y())), "Groups");
  QToolTip::hideText();
  w->SetChoice(4, 1);

  // What the program changes shows once the window waits again.
  w->SetHidden(20, true);
  w->SetDisabled(19, true);
  w->SetText(0, "Renamed");
  w->SetChoice(4, 2);
  form.count = 7;
  w->Display();
  desktop.Show(*w);
  EXPECT_FALSE(desktop.ControlWidget(*w, 20)->isVisibleTo(desktop.WindowWidget(*w)));
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_EQ(desktop.WindowWidget(*w)->windowTitle(), "Renamed");
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_TRUE(desktop.ControlWidget(*w, 15)->isVisibleTo(desktop.WindowWidget(*w)));
  EXPECT_FALSE(desktop.ControlWidget(*w, 7)->isVisibleTo(desktop.WindowWidget(*w)));
  EXPECT_EQ(static_cast<QLabel*>(desktop.ControlWidget(*w, 13))->text(), "7");
}

TEST(TwoBackendsTest, AButtonShowsTheIconItNames) {
  QTemporaryDir folder;
  const QString picture = folder.filePath("mark.png");
  QPixmap mark(16, 16);
  mark.fill(Qt::darkBlue);
  ASSERT_TRUE(mark.save(picture));
  WindowDeclaration d;
  d.title = "Icons";
  d.width = 120;
  d.height = 30;
  ControlDeclaration arrow = Declare(ControlKind::kButton, "");
  arrow.icon = icon::kDownArrow;
  ControlDeclaration drawn = Declare(ControlKind::kButton, "");
  drawn.icon = picture.toStdString();
  ControlDeclaration unreadable = Declare(ControlKind::kButton, "");
  unreadable.icon = folder.filePath("none.png").toStdString();
  d.controls = {arrow, drawn, unreadable, Declare(ControlKind::kButton, "&OK")};
  ScriptedQtBackend desktop;
  WindowEngine engine(desktop);
  auto w = engine.Open(d).window;
  desktop.Show(*w);
  auto icon_of = [&](int control) {
    return static_cast<QPushButton*>(desktop.ControlWidget(*w, control))->icon();
  };
  EXPECT_FALSE(icon_of(1).isNull());
  EXPECT_FALSE(icon_of(2).isNull());
  EXPECT_TRUE(icon_of(3).isNull());
  EXPECT_TRUE(icon_of(4).isNull());
}

const Script kBrowseSession = {
    Key(key::kDown),
    Key(key::kPageDown),
    Key(key::kCtrl + key::kPageDown),
    Key(key::kUp),
    Key(key::kHome),
    Scroll(1, ScrollAction::kLineDown),
    Scroll(1, ScrollAction::kPageDown),
    Scroll(1, ScrollAction::kLineUp),
    ClickRow(1, 2),
    ClickRow(1, 3, key::kMouseRight),
    DoubleClickRow(1, 1),
    Key(key::kInsert),
    Type("n"),
    DragEdge(1, 0, 12),
    ColumnsRight(1),
    Key(key::kLeft),
    Key(key::kRight),
    Key(key::kEscape),
};

TEST(TwoBackendsTest, AnImmediateBrowseGivesTheSameEventsAndPages) {
  Browse headless_browse, qt_browse;
  HeadlessBackend headless;
  Give(headless, kBrowseSession);
  std::vector<std::vector<std::string>> headless_rows;
  Log expected = RunLogged(
      headless, headless_browse.Declaration(), [&](Window& w) { return headless_browse.React(w); },
      [&](Window& w) { headless_rows = HeadlessBackend::Cells(w, 1); });

  ScriptedQtBackend desktop;
  desktop.Give(kBrowseSession);
  std::vector<std::vector<std::string>> qt_rows;
  int thumb = -1, bar_value = -2, width = 0, position = 0;
  std::vector<int> columns_off;  // whole columns scrolled off, before each step
  desktop.before_step = [&](Window& w) {
    bar_value = static_cast<ListView*>(desktop.ControlWidget(w, 1))->VerticalBar()->value();
    columns_off.push_back(w.List(1)->HorizontalPosition());
  };
  Log seen = RunLogged(
      desktop, qt_browse.Declaration(), [&](Window& w) { return qt_browse.React(w); },
      [&](Window& w) {
        qt_rows = HeadlessBackend::Cells(w, 1);
        thumb = w.List(1)->ScrollPosition();
        width = w.List(1)->Layout().columns[0].width;
        position = w.List(1)->HorizontalPosition();
      });
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(desktop.steps_left(), 0u);
  EXPECT_EQ(qt_rows, headless_rows);
  EXPECT_EQ(qt_browse.first, headless_browse.first);
  // The thumb is where the program put it.
  EXPECT_EQ(bar_value, thumb);
  EXPECT_GT(thumb, 0);
  // The first column was dragged 12 units wider; whole columns scroll.
  EXPECT_GE(width, 90 + 12);
  EXPECT_LE(width, 90 + 13);
  EXPECT_EQ(position, 1);
  // The horizontal bar, Left and Right: before each of them and Escape.
  ASSERT_GE(columns_off.size(), 4u);
  EXPECT_EQ(std::vector<int>(columns_off.end() - 4, columns_off.end()),
            (std::vector<int>{0, 1, 0, 1}));

  // The events a person's session must have produced at all.
  auto count = [&](int code, int control) {
    return std::count_if(seen.begin(), seen.end(),
                         [&](const Seen& s) { return s.code == code && s.control == control; });
  };
  EXPECT_EQ(count(event::kScrollDown, 1), 2);
  EXPECT_EQ(count(event::kPageDown, 1), 2);
  EXPECT_EQ(count(event::kScrollBottom, 1), 1);
  EXPECT_EQ(count(event::kAccepted, 2), 1);  // Insert, through the alert key
  EXPECT_EQ(count(event::kAccepted, 3), 1);  // the double click
  EXPECT_EQ(count(event::kColumnResize, 1), 1);
}

TEST(DesktopListTest, DraggingTheThumbTracksAndThenDrops) {
  Browse browse;
  ScriptedQtBackend desktop;
  desktop.Give({Key(key::kDown), CloseBox()});
  int bar_value = -1, thumb = -2;
  desktop.before_step = [&](Window& w) {
    auto* list = static_cast<ListView*>(desktop.ControlWidget(w, 1));
    QScrollBar* bar = list->VerticalBar();
    if (desktop.steps_left() == 2) {
      // The thumb pressed, moved two thirds down the bar, released.
      QStyleOptionSlider option;
      option.initFrom(bar);
      option.orientation = Qt::Vertical;
      option.maximum = bar->maximum();
      option.sliderPosition = bar->sliderPosition();
      option.sliderValue = bar->value();
      option.pageStep = bar->pageStep();
      QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                  QStyle::SC_ScrollBarSlider, bar);
      QPoint to(handle.center().x(), bar->height() * 2 / 3);
      QTest::mousePress(bar, Qt::LeftButton, {}, handle.center());
      QTest::mouseMove(bar, to);
      QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
    } else {
      desktop.Show(w);
      bar_value = bar->value();
      thumb = w.List(1)->ScrollPosition();
    }
  };
  Log seen = RunLogged(desktop, browse.Declaration(), [&](Window& w) { return browse.React(w); });
  std::vector<int> scrolls;
  for (const Seen& s : seen) {
    if (s.code == event::kScrollTrack || s.code == event::kScrollDrag) scrolls.push_back(s.code);
  }
  ASSERT_FALSE(scrolls.empty());
  EXPECT_EQ(scrolls.back(), event::kScrollDrag);
  EXPECT_EQ(std::count(scrolls.begin(), scrolls.end(), event::kScrollDrag), 1);
  EXPECT_GE(scrolls.size(), 2u);  // tracked while it moved
  EXPECT_GT(browse.first, Browse::kNames / 3);
  EXPECT_EQ(bar_value, thumb);
}

TEST(DesktopClipboardTest, CopiesAreMarkedSecretPastedAsTypedAndClearedAfterAWhile) {
  std::string name = "Vault key", other;
  WindowDeclaration d;
  ControlDeclaration first = EntryOf(UseVariable::OfText(&name), "@s20");
  ControlDeclaration second = EntryOf(UseVariable::OfText(&other), "@s20");
  first.x = second.x = 10;
  first.y = 10;
  second.y = 30;
  first.width = second.width = 100;
  first.height = second.height = 12;
  d.controls = {first, second};
  QClipboard* clipboard = QApplication::clipboard();
  std::string pasted;
  {
    ScriptedQtBackend desktop;
    desktop.Give({Click(1), Key(key::kCtrl + 'A'), Key(key::kCtrl + 'C'), Click(2),
                  Key(key::kCtrl + 'V'), CloseBox()});
    RunLogged(desktop, d, nullptr, [&](Window& w) { pasted = w.Shows(2); });
    EXPECT_EQ(desktop.steps_left(), 0u);
  }
  EXPECT_EQ(pasted, "Vault key");
  // The backend is gone: what it copied went with it.
  EXPECT_EQ(clipboard->text(), "");

  // While it runs, a copy stays for its lifetime, marked as a password.
  ScriptedQtBackend desktop;
  desktop.SetClipboardLifetime(std::chrono::milliseconds(300));
  desktop.Give({Click(1), Key(key::kCtrl + 'A'), Key(key::kCtrl + 'C'), CloseBox()});
  RunLogged(desktop, d);
  ASSERT_NE(clipboard->mimeData(), nullptr);
  EXPECT_EQ(clipboard->text(), "Vault key");
  EXPECT_EQ(clipboard->mimeData()->data("x-kde-passwordManagerHint"), "secret");
  EXPECT_TRUE(QTest::qWaitFor([&] { return clipboard->text().isEmpty(); }, 5000));
  // Something copied elsewhere since is left alone.
  desktop.Give({Click(1), Key(key::kCtrl + 'A'), Key(key::kCtrl + 'C'), CloseBox()});
  RunLogged(desktop, d);
  clipboard->setText("elsewhere");
  QTest::qWait(600);
  EXPECT_EQ(clipboard->text(), "elsewhere");
  clipboard->clear();
}

TEST(TwoBackendsTest, AFastDoubleClickStillFollowsWhatItsFirstClickDid) {
  // Both clicks reach Qt before the program has seen the first: the second
  // waits, so the program sees the same order as at a person's pace.
  const Script script = {FastDoubleClickRow(1, 2), ClickRow(1, 0), FastDoubleClickRow(1, 4),
                         CloseBox()};
  Browse headless_browse, qt_browse;
  HeadlessBackend headless;
  Give(headless, script);
  Log expected = RunLogged(headless, headless_browse.Declaration(),
                           [&](Window& w) { return headless_browse.React(w); });
  ScriptedQtBackend desktop;
  desktop.Give(script);
  Log seen =
      RunLogged(desktop, qt_browse.Declaration(), [&](Window& w) { return qt_browse.React(w); });
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), Seen{event::kAccepted, 3, key::kMouseLeftDouble}),
            2);
}

TEST(TwoBackendsTest, AModalWindowRefusesInputToTheWindowUnderIt) {
  WindowDeclaration outer;
  outer.title = "Outer";
  outer.controls = {Declare(ControlKind::kButton, "&Open")};
  WindowDeclaration inner;
  inner.title = "Inner";
  inner.controls = {Declare(ControlKind::kButton, "&Close")};
  inner.controls[0].action = StandardAction::kClose;

  ScriptedQtBackend desktop;
  desktop.Give({Click(1), Click(1), Click(1), CloseBox()});
  WindowEngine engine(desktop);
  auto outer_window = engine.Open(outer).window;
  Log outer_log, inner_log;
  bool tried = false;
  desktop.before_step = [&](Window& w) {
    if (w.Text(0) != "Inner" || tried) return;
    tried = true;
    // A click on the window underneath, while the inner one runs.
    QWidget* under = desktop.ControlWidget(*outer_window, 1);
    QTest::mouseClick(under, Qt::LeftButton);
    QTest::keyClick(under, Qt::Key_O, Qt::AltModifier);
  };
  int opened = 0;
  outer_window->Run([&](Window& w) {
    outer_log.push_back({w.EventCode(), w.EventControl(), w.KeyCode()});
    if (w.EventCode() == event::kAccepted && ++opened == 1) {
      auto inner_window = engine.Open(inner).window;
      EXPECT_EQ(desktop.WindowWidget(*inner_window)->windowModality(), Qt::ApplicationModal);
      inner_window->Run([&](Window& i) {
        inner_log.push_back({i.EventCode(), i.EventControl(), i.KeyCode()});
        return EventAnswer::kContinue;
      });
    }
    return EventAnswer::kContinue;
  });
  EXPECT_TRUE(tried);
  EXPECT_EQ(desktop.beeps, 2);  // the click and the key, refused
  // Nothing of the refused click and key reached the engine: the events
  // carry the last key the engine took, the release of an accepted click.
  const int up = key::kMouseLeftUp, left = key::kMouseLeft;
  EXPECT_EQ(inner_log, (Log{{event::kOpenWindow, 0, up},
                            {event::kAccepted, 1, left},
                            {event::kCloseWindow, 0, up}}));
  // Outer: opened, the click that opened Inner, focus away and back, one
  // more click after Inner closed, then the close box.
  EXPECT_EQ(outer_log, (Log{{event::kOpenWindow, 0, 0},
                            {event::kAccepted, 1, left},
                            {event::kLoseFocus, 0, up},
                            {event::kGainFocus, 0, up},
                            {event::kAccepted, 1, left},
                            {event::kCloseWindow, 0, left}}));
}

}  // namespace
}  // namespace vaultara::ui::qt
