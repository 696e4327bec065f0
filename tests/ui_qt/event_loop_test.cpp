// The desktop's own loop, unscripted: Qt events arriving while a window
// waits, posts from another thread, and where windows open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "tests/ui_qt/two_backends.h"

namespace vaultara::ui::qt {
namespace {

WindowDeclaration NameForm(std::string* name) {
  WindowDeclaration d;
  d.title = "Name";
  ControlDeclaration ok = Declare(ControlKind::kButton, "&OK");
  ok.default_button = true;
  d.controls = {Declare(ControlKind::kPrompt, "&Name:"),
                EntryOf(UseVariable::OfText(name, 20), "@s20"), ok};
  return d;
}

// Controls are numbered from 1 in the order declared, so here the prompt is 1, the entry 2 and the
// default OK button 3, the numbers the tests below look for.
TEST(EventLoopTest, KeysArrivingWhileTheWindowWaitsReachTheProgram) {
  std::string name;
  QtBackend backend;
  WindowEngine engine(backend);
  auto w = engine.Open(NameForm(&name)).window;
  QWidget* top = backend.WindowWidget(*w);
  // A person types once the window is up and waiting.
  QTimer::singleShot(0, [top] {
    // The keys go to whichever control holds focus; the entry receiving them is what leaves name
    // holding the typed text when Run returns.
    QTest::keyClicks(top->focusWidget(), "Ann");
    QTest::keyClick(top->focusWidget(), Qt::Key_Return);
  });
  Log log;
  // Enter in the entry is logged as accepted on control 2 with the Enter key, then again on the
  // default button, control 3; only that second event ends the loop.
  w->Run([&](Window& w) {
    log.push_back({w.EventCode(), w.EventControl(), w.KeyCode()});
    return w.EventCode() == event::kAccepted && w.EventControl() == 3 ? EventAnswer::kEndLoop
                                                                      : EventAnswer::kContinue;
  });
  EXPECT_EQ(name, "Ann");
  EXPECT_EQ(log, (Log{{event::kOpenWindow, 0, 0},
                      {event::kAccepted, 2, key::kEnter},
                      {event::kAccepted, 3, key::kEnter}}));
}

TEST(EventLoopTest, APostFromAnotherThreadWakesTheWaitingWindow) {
  QtBackend backend;
  WindowEngine engine(backend);
  // Nothing on it that ticks (an entry's caret would wake the loop).
  WindowDeclaration d;
  d.controls = {Declare(ControlKind::kButton, "&OK"), Declare(ControlKind::kButton, "&Cancel"),
                Declare(ControlKind::kButton, "&Help")};
  auto w = engine.Open(d).window;
  // Should the wake be lost, this ends the wait much later instead.
  QTimer fallback;
  fallback.setSingleShot(true);
  // The empty slot is enough: the timeout is itself an event that wakes a blocked loop, so a lost
  // post would show as an elapsed time near 10000 ms rather than a hang.
  QObject::connect(&fallback, &QTimer::timeout, [] {});
  fallback.start(10000);
  std::thread poster;
  QElapsedTimer clock;
  bool posted_seen = false;
  w->Run([&](Window& w) {
    if (w.EventCode() == event::kOpenWindow) {
      clock.start();
      // The thread holds engine by reference; join comes before engine leaves scope, and a
      // joinable std::thread destroyed unjoined would terminate the process.
      poster = std::thread([&engine] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        engine.PostFromAnyThread(event::kAccepted, 3);
      });
      return EventAnswer::kContinue;
    }
    // Whatever event follows the open one ends the loop; posted_seen records whether it was the
    // post from the thread.
    posted_seen = w.EventCode() == event::kAccepted && w.EventControl() == 3;
    return EventAnswer::kEndLoop;
  });
  poster.join();
  EXPECT_TRUE(posted_seen);
  // The post is due after 50 ms, far below the 3000 ms limit, while the fallback would only end
  // the wait at 10000 ms.
  EXPECT_LT(clock.elapsed(), 3000);
}

TEST(EventLoopTest, AWindowOpensCentredOnTheOneItWasOpenedFrom) {
  std::string name;
  QtBackend backend;
  WindowEngine engine(backend);
  WindowDeclaration big = NameForm(&name);
  big.width = 300;
  big.height = 200;
  // The outer window opens with no other window up and stays non-modal; inner, opened while outer
  // is up, is centred on it and made application-modal.
  auto outer = engine.Open(big).window;
  auto inner = engine.Open(NameForm(&name)).window;
  QRect outside = backend.WindowWidget(*outer)->frameGeometry();
  QRect inside = backend.WindowWidget(*inner)->frameGeometry();
  // Centres may differ by up to 3 pixels in x plus y, for halving odd sizes.
  EXPECT_LE((outside.center() - inside.center()).manhattanLength(), 3);  // rounding
  EXPECT_LT(inside.width(), outside.width());
  EXPECT_EQ(backend.WindowWidget(*outer)->windowModality(), Qt::NonModal);
  EXPECT_EQ(backend.WindowWidget(*inner)->windowModality(), Qt::ApplicationModal);
}

// None of the controls is given a place, so the engine chooses; each must lie wholly inside the
// window and overlap none placed before it.
TEST(EventLoopTest, ControlsLeftToTheEngineAreStackedInsideTheWindow) {
  std::string a, b;
  WindowDeclaration d;
  d.title = "Placed";
  d.controls = {Declare(ControlKind::kPrompt, "&First:"),
                EntryOf(UseVariable::OfText(&a), "@s20"),
                Declare(ControlKind::kPrompt, "&Second:"),
                EntryOf(UseVariable::OfText(&b), "@s20"),
                Declare(ControlKind::kList),
                Declare(ControlKind::kButton, "&OK")};
  QtBackend backend;
  WindowEngine engine(backend);
  auto w = engine.Open(d).window;
  QWidget* top = backend.WindowWidget(*w);
  std::vector<QRect> placed;
  for (int n = 1; n <= w->ControlCount(); ++n) {
    QWidget* control = backend.ControlWidget(*w, n);
    ASSERT_NE(control, nullptr) << n;
    // mapTo brings the control's origin into top's coordinates, so controls nested in other
    // widgets are compared in one frame.
    QRect r(control->mapTo(top, QPoint(0, 0)), control->size());
    EXPECT_TRUE(top->rect().contains(r)) << n;
    for (const QRect& other : placed) EXPECT_FALSE(r.intersects(other)) << n;
    placed.push_back(r);
  }
}

// Work run aside goes on another thread while the desktop's loop goes on
// serving what is not input (a timer here, as a paint would be), and what
// the work throws comes back.
TEST(EventLoopTest, WorkRunAsideGoesOnWhileTheLoopIsServed) {
  QtBackend backend;
  WindowEngine engine(backend);
  bool served_meanwhile = false;
  QTimer::singleShot(0, [&] { served_meanwhile = true; });
  std::thread::id worker;
  bool served_before_the_end = false;
  // RunAside returns only when the work is done. Every 10 ms the worker asks the main thread for
  // the flag through a blocking queued call, which returns only if the main loop is being served,
  // up to 100 times, about a second.
  engine.RunAside([&] {
    worker = std::this_thread::get_id();
    for (int i = 0; i < 100 && !served_before_the_end; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [&] { served_before_the_end = served_meanwhile; },
          Qt::BlockingQueuedConnection);
    }
  });
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_TRUE(served_before_the_end);
  // What the work throws is rethrown to the caller of RunAside.
  EXPECT_THROW(engine.RunAside([] { throw std::runtime_error("failed aside"); }),
               std::runtime_error);
}

// A window's timer wakes its loop while it waits, again and again, and
// stops when set to 0.
TEST(EventLoopTest, AWindowsTimerWakesItsLoopWhileItWaits) {
  QtBackend backend;
  WindowEngine engine(backend);
  std::string name;
  auto w = engine.Open(NameForm(&name)).window;
  // Ticks every 20 ms; the third ends the loop, and three ticks take at least 40 ms even if the
  // first came at once.
  w->SetTimer(20);
  int timers = 0;
  QElapsedTimer clock;
  clock.start();
  w->Run([&](Window& w) {
    if (w.EventCode() != event::kTimer) return EventAnswer::kContinue;
    if (++timers < 3) return EventAnswer::kContinue;
    // The timer is switched off before the loop ends, so it does not keep ticking once Run has
    // returned.
    w.SetTimer(0);
    return EventAnswer::kEndLoop;
  });
  EXPECT_EQ(timers, 3);
  EXPECT_GE(clock.elapsed(), 40);
}

}  // namespace
}  // namespace vaultara::ui::qt
