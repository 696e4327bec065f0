#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/ui/window_fixture.h"
#include "ui/headless/headless_backend.h"
#include "ui/qt/qt_backend.h"
#include "ui/window.h"
#include "ui/window_engine.h"

namespace vaultara::ui::qt {

// One thing a person does, said once for both backends: the headless one
// runs it as input calls, the desktop as real Qt events on real widgets.
struct Step {
  enum Kind {
    kKey,                 // a: key code
    kType,                // text (UTF-8)
    kClick,               // a: control, b: engine mouse button
    kDoubleClick,         // a: control
    kClickRow,            // a: list, b: visible row, c: engine mouse button
    kDoubleClickRow,      // a: list, b: visible row
    kFastDoubleClickRow,  // the same, its two clicks sent before the program sees either
    kScroll,              // a: list, b: ScrollAction
    kDragEdge,            // a: list, b: column (from 0), c: dialog units to add
    kColumnsRight,        // a: list: its horizontal bar one column on
    kTreeBox,             // a: list, b: visible row
    kTab,                 // a: tab
    kDropDown,            // a: combo
    kMenu,                // a: menu item
    kCloseBox,
    kToolClick,  // a: control of the first tool window beside the waiting window
    // The second press of a double click (on a control, or on row b of
    // list a), which the desktop delivers apart from the first click.
    kSecondPress,
    kSecondPressRow,
  };
  Kind kind;
  int a = 0, b = 0, c = 0;
  std::string text = {};
};
using Script = std::vector<Step>;

inline Step Key(int code) { return {Step::kKey, code}; }
inline Step Type(std::string utf8) { return {Step::kType, 0, 0, 0, std::move(utf8)}; }
inline Step Click(int control, int button = key::kMouseLeft) {
  return {Step::kClick, control, button};
}
inline Step DoubleClick(int control) { return {Step::kDoubleClick, control}; }
inline Step ClickRow(int list, int row, int button = key::kMouseLeft) {
  return {Step::kClickRow, list, row, button};
}
inline Step DoubleClickRow(int list, int row) { return {Step::kDoubleClickRow, list, row}; }
inline Step FastDoubleClickRow(int list, int row) { return {Step::kFastDoubleClickRow, list, row}; }
inline Step Scroll(int list, ScrollAction action) {
  return {Step::kScroll, list, static_cast<int>(action)};
}
inline Step DragEdge(int list, int column, int more_units) {
  return {Step::kDragEdge, list, column, more_units};
}
inline Step TreeBox(int list, int row) { return {Step::kTreeBox, list, row}; }
inline Step ColumnsRight(int list) { return {Step::kColumnsRight, list}; }
inline Step Tab(int tab) { return {Step::kTab, tab}; }
inline Step DropDown(int combo) { return {Step::kDropDown, combo}; }
inline Step Menu(int item) { return {Step::kMenu, item}; }
inline Step CloseBox() { return {Step::kCloseBox}; }
inline Step ToolClick(int control) { return {Step::kToolClick, control}; }

// Gives a script to the headless backend.
void Give(HeadlessBackend& backend, const Script& script);

// The desktop backend driven by a script: each time a window waits for
// input it brings the window up to date, sends the next step as Qt events
// to the widgets a person would use, and lets Qt deliver them.
class ScriptedQtBackend : public QtBackend {
 public:
  void Give(const Script& script) { steps_.insert(steps_.end(), script.begin(), script.end()); }
  size_t steps_left() const { return steps_.size(); }
  // Runs before each step, for a look at the window in between.
  std::function<void(Window&)> before_step;

  void WaitForInput(Window& window) override;
  int ShowMessage(const MessageRequest& request) override;
  void Beep() override {
    ++beeps;
    QtBackend::Beep();
  }
  // Answers for the message boxes shown, pressed as a person would.
  std::deque<int> message_answers;
  std::vector<MessageRequest> messages;
  int beeps = 0;

  // The widget keys go to: the one with the window's focus.
  QWidget* FocusTarget(Window& window) const;
  void Perform(Window& window, const Step& step);

 private:
  std::deque<Step> steps_;
};

// An event as the program saw it.
using Log = std::vector<Seen>;

// Opens a declared window on an engine over backend, runs it and logs every
// event the program sees; react, when given, answers them as a program
// would, and look sees the window before it goes.
Log RunLogged(Backend& backend, const WindowDeclaration& declaration,
              const std::function<EventAnswer(Window&)>& react = nullptr,
              const std::function<void(Window&)>& look = nullptr);

// The Qt key and modifiers that give an engine key code.
void QtKeyOf(int code, Qt::Key* qt_key, Qt::KeyboardModifiers* modifiers);

}  // namespace vaultara::ui::qt
