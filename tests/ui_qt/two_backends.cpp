/*
 * Runs one script of person-like steps through either backend so tests can compare the two. Give
 * turns each Step into chained calls on the headless backend. ScriptedQtBackend keeps the steps in
 * a queue, and each time a window waits for input it pops one and performs it as synthetic Qt
 * mouse and key events on the real widgets. A double click is split across two waits: the first
 * click is sent, and a second-press step is pushed to the front of the queue, so the program sees
 * the first click's effect before the second press arrives. Message boxes are answered from a
 * queue by a zero-delay timer, and RunLogged records every event the program sees on either
 * backend.
 */
#include "tests/ui_qt/two_backends.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include "platform/code_page.h"
#include "ui/control.h"
#include "ui/qt/list_view.h"
#include "ui/qt/text.h"

namespace vaultara::ui::qt {

namespace {

// Any engine code other than right or centre, the left button included, gives Qt's left button.
Qt::MouseButton QtButton(int engine_button) {
  switch (engine_button) {
    case key::kMouseRight:
      return Qt::RightButton;
    case key::kMouseCentre:
      return Qt::MiddleButton;
    default:
      return Qt::LeftButton;
  }
}

// The second press of a double click, which the desktop reports as a double
// click, and its release.
void SecondPressAt(QWidget* widget, QPoint at) {
  // Sends the double-click press at the point; the release is sent on its own right after, so the
  // widget ends with no button held.
  QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

// The point of a scroll bar's part that gives an action.
QPoint ScrollPoint(QScrollBar* bar, ScrollAction action) {
  // Fills the option from the bar's current range, steps and handle position, so the style
  // computes the part's rectangle as the bar is laid out now. The page parts lie on either side of
  // the handle, so a stale position would move them.
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.orientation = bar->orientation();
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  option.subControls = QStyle::SC_All;
  // kLineDown, and any action not listed below, falls to the add-line arrow.
  QStyle::SubControl part = QStyle::SC_ScrollBarAddLine;
  switch (action) {
    case ScrollAction::kLineUp:
      part = QStyle::SC_ScrollBarSubLine;
      break;
    case ScrollAction::kPageUp:
      part = QStyle::SC_ScrollBarSubPage;
      break;
    case ScrollAction::kPageDown:
      part = QStyle::SC_ScrollBarAddPage;
      break;
    default:
      break;
  }
  QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
  // The point is in the bar's own coordinates, which is what QTest mouse calls on the bar expect.
  return r.center();
}

}  // namespace

// Splits an engine key code into Qt modifier bits and a Qt key. Letters, digits and F1 to F24 map
// by their offset from the first key of their run; other keys are looked up in the table, and
// anything not found gives Qt::Key_unknown. For example, Ctrl with base 'C' gives Key_A + 2, which
// is Key_C, with ControlModifier set.
void QtKeyOf(int code, Qt::Key* qt_key, Qt::KeyboardModifiers* modifiers) {
  *modifiers = {};
  if (code & key::kShift) *modifiers |= Qt::ShiftModifier;
  if (code & key::kCtrl) *modifiers |= Qt::ControlModifier;
  if (code & key::kAlt) *modifiers |= Qt::AltModifier;
  int base = key::Base(code);
  // Only uppercase 'A' to 'Z' take this branch; a lowercase base goes on to the table, which does
  // not hold it, so it comes out as Qt::Key_unknown.
  if (base >= 'A' && base <= 'Z') {
    *qt_key = Qt::Key(Qt::Key_A + (base - 'A'));
  } else if (base >= '0' && base <= '9') {
    *qt_key = Qt::Key(Qt::Key_0 + (base - '0'));
  } else if (base >= key::kF1 && base < key::kF1 + 24) {
    *qt_key = Qt::Key(Qt::Key_F1 + (base - key::kF1));
  } else {
    // The table is static, so it is built once. The lookup is linear and keeps the last match,
    // which is the only match because no engine code is listed twice.
    static const std::pair<int, Qt::Key> kKeys[] = {
        {key::kBackspace, Qt::Key_Backspace},
        {key::kTab, Qt::Key_Tab},
        {key::kEnter, Qt::Key_Return},
        {key::kEscape, Qt::Key_Escape},
        {key::kSpace, Qt::Key_Space},
        {key::kPageUp, Qt::Key_PageUp},
        {key::kPageDown, Qt::Key_PageDown},
        {key::kEnd, Qt::Key_End},
        {key::kHome, Qt::Key_Home},
        {key::kLeft, Qt::Key_Left},
        {key::kUp, Qt::Key_Up},
        {key::kRight, Qt::Key_Right},
        {key::kDown, Qt::Key_Down},
        {key::kInsert, Qt::Key_Insert},
        {key::kDelete, Qt::Key_Delete},
        {key::kApostrophe, Qt::Key_Apostrophe},
    };
    *qt_key = Qt::Key_unknown;
    for (const auto& [engine, qt] : kKeys) {
      if (engine == base) *qt_key = qt;
    }
  }
  // The desktop reports Shift+Tab as a key of its own.
  if (*qt_key == Qt::Key_Tab && (code & key::kShift)) *qt_key = Qt::Key_Backtab;
}

// Translates each step into headless input calls, in script order. The headless side takes a
// double click as a click followed by a double click in one go, so kFastDoubleClickRow is given
// exactly like kDoubleClickRow. Column-edge drags and horizontal column scrolls go through Then,
// which hands the window to the lambda.
void Give(HeadlessBackend& backend, const Script& script) {
  for (const Step& s : script) {
    switch (s.kind) {
      case Step::kKey:
        backend.Key(s.a);
        break;
      case Step::kType:
        backend.Type(s.text);
        break;
      case Step::kClick:
        backend.Click(s.a, s.b);
        break;
      case Step::kDoubleClick:
        backend.Click(s.a).DoubleClick(s.a);
        break;
      case Step::kClickRow:
        backend.ClickRow(s.a, s.b, s.c);
        break;
      case Step::kDoubleClickRow:
      case Step::kFastDoubleClickRow:
        backend.ClickRow(s.a, s.b).DoubleClickRow(s.a, s.b);
        break;
      case Step::kScroll:
        backend.Scroll(s.a, static_cast<ScrollAction>(s.b));
        break;
      case Step::kDragEdge:
        backend.Then([s](Window& w) {
          const ListColumn& c = w.List(s.a)->Layout().columns[s.b];
          // The target width is the column's current width plus c units, multiplied by
          // PixelsPerUnit. A column 50 units wide, with c = 10 at 2 pixels a unit, is passed as
          // 120.
          w.DragColumnEdge(s.a, s.b, (c.width + s.c) * w.engine().backend().PixelsPerUnit());
        });
        break;
      case Step::kTreeBox:
        backend.ClickTreeBox(s.a, s.b);
        break;
      case Step::kColumnsRight:
        backend.Then(
            [s](Window& w) { w.ScrollColumns(s.a, w.List(s.a)->HorizontalPosition() + 1); });
        break;
      case Step::kTab:
        backend.ChooseTab(s.a);
        break;
      case Step::kDropDown:
        backend.DropDown(s.a);
        break;
      case Step::kMenu:
        // On the headless side, a menu step is a plain click on the item's control.
        backend.Click(s.a);
        break;
      case Step::kCloseBox:
        backend.CloseBox();
        break;
      case Step::kToolClick:
        // Only the control id is captured, not the whole step.
        backend.InTool([control = s.a](Window& tool) { tool.Click(control); });
        break;
      // No helper makes these two kinds; only the desktop backend queues them for itself, so here
      // they do nothing.
      case Step::kSecondPress:
      case Step::kSecondPressRow:
        break;
    }
  }
}

// Falls back to the top-level widget when no child has focus. Gives null when the window has no
// widget at all.
QWidget* ScriptedQtBackend::FocusTarget(Window& window) const {
  QWidget* top = WindowWidget(window);
  QWidget* focus = top ? top->focusWidget() : nullptr;
  return focus ? focus : top;
}

// Shows the window and lets Qt deliver what is already queued. If that left the program with input
// to handle, it returns without spending a step. Otherwise it takes exactly one step from the
// front of the queue, so a second press that Perform pushed to the front is the very next step
// sent.
void ScriptedQtBackend::WaitForInput(Window& window) {
  Show(window);
  ProcessPendingEvents();
  // Input held back until the program saw earlier events came now.
  if (window.Pending()) return;
  if (steps_.empty()) {
    // An empty script while a window still waits is raised as an error instead of a hang. The
    // window is named by Text(0), converted from Windows-1252 to UTF-8.
    throw HeadlessScriptError("the window \"" + platform::Utf8FromWindows1252(window.Text(0)) +
                              "\" waits for input and the script has no step left");
  }
  // Runs after pending events are delivered and before the step is taken, so a test can check the
  // window's state between steps.
  if (before_step) before_step(window);
  Step step = steps_.front();
  steps_.pop_front();
  Perform(window, step);
  // Delivers the events the step produced before the window waits again.
  ProcessPendingEvents();
}

void ScriptedQtBackend::Perform(Window& window, const Step& s) {
  // widget is null when a is 0 or when control a has no widget. Each ASSERT_ below returns from
  // Perform on failure, and the step stays consumed.
  QWidget* widget = s.a ? ControlWidget(window, s.a) : nullptr;
  switch (s.kind) {
    case Step::kKey: {
      Qt::Key qt_key;
      Qt::KeyboardModifiers modifiers;
      QtKeyOf(s.a, &qt_key, &modifiers);
      // Keys go to the focused widget, just as a keyboard's would.
      QTest::keyClick(FocusTarget(window), qt_key, modifiers);
      break;
    }
    case Step::kType: {
      QWidget* target = FocusTarget(window);
      // One key a character, as a keyboard gives it: a character beyond
      // the first plane (an emoji) is one key with its surrogate pair.
      for (const char32_t c : QString::fromStdString(s.text).toUcs4()) {
        const QString ch = QString::fromUcs4(&c, 1);
        // For an ASCII character the key is its uppercase code, which equals Qt's key value for
        // letters and digits. Beyond ASCII the key is unknown, and only the event text carries the
        // character.
        Qt::Key qt_key = c < 128 ? Qt::Key(ch[0].toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, target, qt_key, ch, Qt::NoModifier);
      }
      break;
    }
    case Step::kClick:
      ASSERT_NE(widget, nullptr) << "control " << s.a;
      QTest::mouseClick(widget, QtButton(s.b), {}, widget->rect().center());
      break;
    case Step::kDoubleClick:
      // The first click; the second press comes once the program has seen
      // what the first one did, as it would with a person's pace.
      ASSERT_NE(widget, nullptr) << "control " << s.a;
      QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
      // Pushed to the front so it is sent at the very next wait, before any later step.
      steps_.push_front({Step::kSecondPress, s.a});
      break;
    case Step::kSecondPress:
      SecondPressAt(widget, widget->rect().center());
      break;
    case Step::kClickRow:
    case Step::kDoubleClickRow:
    case Step::kFastDoubleClickRow:
    case Step::kSecondPressRow: {
      const Control* c = window.Find(s.a);
      auto* list = dynamic_cast<ListView*>(widget);
      // A combo's rows are in its drop-down list, which is found by the object name drop<id>, not
      // in the combo widget itself.
      if (c && c->kind == ControlKind::kCombo) {
        list = WindowWidget(window)->findChild<ListView*>(QString("drop%1").arg(s.a));
      }
      ASSERT_NE(list, nullptr) << "list " << s.a;
      // Aims at the centre of visible row b.
      QPoint at = list->RowRect(s.b).center();
      if (s.kind == Step::kSecondPressRow) {
        SecondPressAt(list, at);
      } else {
        QTest::mouseClick(list, QtButton(s.c), {}, at);
      }
      // A slow double click sends its second press at the next wait. A fast one sends it at once,
      // before the program has handled the first click.
      if (s.kind == Step::kDoubleClickRow) steps_.push_front({Step::kSecondPressRow, s.a, s.b});
      if (s.kind == Step::kFastDoubleClickRow) SecondPressAt(list, at);
      break;
    }
    case Step::kScroll: {
      auto* list = dynamic_cast<ListView*>(widget);
      ASSERT_NE(list, nullptr) << "list " << s.a;
      QScrollBar* bar = list->VerticalBar();
      auto action = static_cast<ScrollAction>(s.b);
      // Clicks the centre of the vertical bar's part for the action, as computed from the bar's
      // current state.
      QTest::mouseClick(bar, Qt::LeftButton, {}, ScrollPoint(bar, action));
      break;
    }
    case Step::kDragEdge: {
      auto* list = dynamic_cast<ListView*>(widget);
      ASSERT_NE(list, nullptr) << "list " << s.a;
      // Starts on the column's right edge, one pixel below the middle of the header, so the press
      // lands on the divider in the header.
      QPoint from(list->ColumnRight(s.b), list->HeaderHeight() / 2 + 1);
      // Moves right by c dialog units converted to pixels; a negative c narrows the column.
      QPoint to = from + QPoint(list->Units().X(s.c), 0);
      QTest::mousePress(list, Qt::LeftButton, {}, from);
      QTest::mouseMove(list, to);
      QTest::mouseRelease(list, Qt::LeftButton, {}, to);
      break;
    }
    case Step::kColumnsRight: {
      auto* list = dynamic_cast<ListView*>(widget);
      ASSERT_NE(list, nullptr) << "list " << s.a;
      QScrollBar* bar = list->HorizontalBar();
      // The bar must be shown, because a click aimed at a hidden bar reaches nothing.
      ASSERT_TRUE(bar->isVisible());
      QTest::mouseClick(bar, Qt::LeftButton, {}, ScrollPoint(bar, ScrollAction::kLineDown));
      break;
    }
    case Step::kTreeBox: {
      auto* list = dynamic_cast<ListView*>(widget);
      ASSERT_NE(list, nullptr) << "list " << s.a;
      QRect box = list->TreeBoxRect(s.b);
      // An empty rectangle means row b has no expand box to click.
      ASSERT_FALSE(box.isEmpty()) << "row " << s.b << " of list " << s.a;
      QTest::mouseClick(list, Qt::LeftButton, {}, box.center());
      break;
    }
    case Step::kTab: {
      auto* bar = dynamic_cast<QTabBar*>(widget);
      ASSERT_NE(bar, nullptr) << "tab " << s.a;
      // Tabs are matched by the caption they show, not by their index.
      QString title = ToQt(CaptionOf(window.Text(s.a)));
      for (int i = 0; i < bar->count(); ++i) {
        if (bar->tabText(i) == title)
          QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
      }
      break;
    }
    case Step::kDropDown: {
      ASSERT_NE(widget, nullptr) << "combo " << s.a;
      // The drop-down arrow is a separate child widget, found by the object name arrow<id>.
      auto* arrow = WindowWidget(window)->findChild<QWidget*>(QString("arrow%1").arg(s.a));
      ASSERT_NE(arrow, nullptr) << "the arrow of combo " << s.a;
      QTest::mouseClick(arrow, Qt::LeftButton);
      break;
    }
    case Step::kMenu: {
      // Opens the item's menu from the menu bar, then clicks the item.
      const Control* item = window.Find(s.a);
      ASSERT_NE(item, nullptr);
      // The item's menu is the widget of the item's parent control.
      auto* menu = qobject_cast<QMenu*>(ControlWidget(window, item->parent));
      auto* bar = WindowWidget(window)->findChild<QMenuBar*>();
      ASSERT_TRUE(menu && bar);
      // Clicks the menu's title in the menu bar to open it. The item is clicked only once the menu
      // is confirmed visible.
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
      QAction* chosen = nullptr;
      for (QAction* a : menu->actions()) {
        // If several actions share the item's text, the last one is chosen.
        if (a->text() == ToQt(item->text)) chosen = a;
      }
      ASSERT_NE(chosen, nullptr) << "item " << s.a;
      ASSERT_TRUE(menu->isVisible());
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
      break;
    }
    case Step::kCloseBox:
      // Closes the window as its close box would.
      WindowWidget(window)->close();
      break;
    case Step::kToolClick: {
      ASSERT_FALSE(window.Tools().empty()) << "no tool window beside " << window.Text(0);
      // Only the first tool window beside the waiting window is searched.
      QWidget* button = ControlWidget(*window.Tools().front(), s.a);
      ASSERT_NE(button, nullptr) << "tool control " << s.a;
      QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
      break;
    }
  }
}

// Records every request, even one with no answer, and then takes the front answer; a box with no
// answer left is raised as an error. The base ShowMessage runs the box's own event loop, so the
// answer is first queued on a zero-delay timer. The timer fires inside that loop, finds the active
// modal widget and clicks each button whose vaultara_button property equals the answer.
int ScriptedQtBackend::ShowMessage(const MessageRequest& request) {
  messages.push_back(request);
  if (message_answers.empty()) {
    throw HeadlessScriptError("unexpected message box \"" +
                              platform::Utf8FromWindows1252(request.title) + "\"");
  }
  int answer = message_answers.front();
  message_answers.pop_front();
  // The box runs its own loop; the answer is clicked once it shows.
  QTimer::singleShot(0, [answer] {
    QWidget* box = QApplication::activeModalWidget();
    for (QAbstractButton* b :
         box ? box->findChildren<QAbstractButton*>() : QList<QAbstractButton*>()) {
      if (b->property("vaultara_button").toInt() == answer) QTest::mouseClick(b, Qt::LeftButton);
    }
  });
  // Returns whatever the box reports after the timer's click.
  return QtBackend::ShowMessage(request);
}

// Logs the event code, control and key code of each event the handler sees, in order. react
// decides each answer, and kContinue is used when react is null. An open error fails the test
// through EXPECT_EQ, and with no window an empty log comes back without running.
Log RunLogged(Backend& backend, const WindowDeclaration& declaration,
              const std::function<EventAnswer(Window&)>& react,
              const std::function<void(Window&)>& look) {
  WindowEngine engine(backend);
  OpenResult opened = engine.Open(declaration);
  EXPECT_EQ(opened.error, "");
  Log log;
  if (!opened.window) return log;
  opened.window->Run([&](Window& w) {
    log.push_back({w.EventCode(), w.EventControl(), w.KeyCode()});
    return react ? react(w) : EventAnswer::kContinue;
  });
  // look sees the window only after Run has returned.
  if (look) look(*opened.window);
  return log;
}

}  // namespace vaultara::ui::qt
