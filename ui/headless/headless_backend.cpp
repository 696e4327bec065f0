/*
 * A scripted backend for tests. The builder methods append Steps (lambdas over a Window) to one
 * queue, and message, file and popup answers to queues of their own; each returns the backend so
 * calls chain. WaitForInput runs the front step on whichever window calls it. With no step left,
 * it blocks on a condition variable until Wake sets woken_ or idle_timeout_ runs out, and on
 * timeout it throws HeadlessScriptError. ShowMessage, ChooseFile and ShowPopupMenu record each
 * request before taking the oldest answer, so a request with no answer left still appears in the
 * record. Text crosses this class as UTF-8 and is converted to and from the engine's program text
 * at each boundary.
 */
#include "ui/headless/headless_backend.h"

#include <utility>

#include "platform/code_page.h"
#include "ui/window.h"

namespace vaultara::ui {

HeadlessBackend& HeadlessBackend::Then(Step step) {
  steps_.push_back(std::move(step));
  return *this;
}

HeadlessBackend& HeadlessBackend::Key(int key_code) {
  // The key code is captured by value, because the step runs later, when some window waits.
  return Then([key_code](Window& w) { w.PressKey(key_code); });
}

HeadlessBackend& HeadlessBackend::Type(const std::string& utf8) {
  // The UTF-8 is converted when the step runs, not when it is scripted; this is captured so the
  // step can count a beep.
  return Then([this, utf8](Window& w) {
    std::optional<std::string> text = platform::ProgramTextFromUtf8(utf8);
    // If any character fails to convert, nothing is typed and one beep is counted.
    if (!text) {
      Beep();
      return;
    }
    w.TypeText(*text);
  });
}

HeadlessBackend& HeadlessBackend::Click(int control, int button) {
  return Then([=](Window& w) { w.Click(control, button); });
}

HeadlessBackend& HeadlessBackend::DoubleClick(int control) {
  return Then([=](Window& w) { w.DoubleClick(control); });
}

HeadlessBackend& HeadlessBackend::ClickRow(int control, int visible_row, int button) {
  return Then([=](Window& w) { w.ClickRow(control, visible_row, button); });
}

HeadlessBackend& HeadlessBackend::DoubleClickLine(int control, int line) {
  return Then([=](Window& w) { w.DoubleClickLine(control, line); });
}

HeadlessBackend& HeadlessBackend::DoubleClickRow(int control, int visible_row) {
  return Then([=](Window& w) { w.DoubleClickRow(control, visible_row); });
}

HeadlessBackend& HeadlessBackend::ClickTreeBox(int control, int visible_row) {
  return Then([=](Window& w) { w.ClickTreeBox(control, visible_row); });
}

HeadlessBackend& HeadlessBackend::Scroll(int control, ScrollAction action, int position) {
  return Then([=](Window& w) { w.ScrollBar(control, action, position); });
}

HeadlessBackend& HeadlessBackend::DragColumnEdge(int control, int column, int width) {
  return Then([=](Window& w) { w.DragColumnEdge(control, column, width); });
}

HeadlessBackend& HeadlessBackend::ChooseTab(int tab) {
  return Then([=](Window& w) { w.ChooseTab(tab); });
}

HeadlessBackend& HeadlessBackend::DropDown(int combo) {
  return Then([=](Window& w) { w.ToggleDropDown(combo); });
}

HeadlessBackend& HeadlessBackend::CloseBox() {
  return Then([](Window& w) { w.PressCloseBox(); });
}

HeadlessBackend& HeadlessBackend::ClipboardTimePasses() {
  // The step ignores the window; TakeBackClipboard clears the text only if the program put it
  // there.
  return Then([this](Window&) { TakeBackClipboard(); });
}

HeadlessBackend& HeadlessBackend::TimerGoesOff() {
  return Then([](Window& w) { w.TimerElapsed(); });
}

HeadlessBackend& HeadlessBackend::InTool(Step step) {
  return Then([step = std::move(step)](Window& w) {
    // This check comes before Tools().front(), which needs at least one tool window.
    if (w.Tools().empty()) {
      throw HeadlessScriptError("the window \"" + platform::Utf8FromProgramText(w.Text(0)) +
                                "\" has no tool window beside it");
    }
    // The step gets the tool window, not the waiting window that ran this wrapper.
    step(*w.Tools().front());
  });
}

HeadlessBackend& HeadlessBackend::AnswerMessage(int button) {
  // ShowMessage takes these answers in the order they were added, one per box.
  message_answers_.push_back(button);
  return *this;
}

HeadlessBackend& HeadlessBackend::AnswerFile(std::optional<std::string> utf8_path) {
  // A nullopt is queued as it is and later makes ChooseFile report a cancel.
  file_answers_.push_back(std::move(utf8_path));
  return *this;
}

HeadlessBackend& HeadlessBackend::AnswerPopup(int choice) {
  popup_answers_.push_back(choice);
  return *this;
}

std::string HeadlessBackend::Shows(const Window& window, int control) {
  return platform::Utf8FromProgramText(window.Shows(control));
}

std::vector<std::vector<std::string>> HeadlessBackend::Cells(const Window& window, int control) {
  std::vector<std::vector<std::string>> rows;
  for (const ListRowView& row : window.Rows(control)) {
    rows.emplace_back();
    for (const ListCell& cell : row.cells) {
      rows.back().push_back(platform::Utf8FromProgramText(cell.text));
    }
  }
  return rows;
}

std::string HeadlessBackend::Describe(const Window& window) {
  // The first line is the window's title (control 0); controls follow, numbered from 1 to
  // ControlCount, for example: 3 5 "Name" disabled focus.
  std::string out = "\"" + Shows(window, 0) + "\"\n";
  for (int n = 1; n <= window.ControlCount(); ++n) {
    out +=
        std::to_string(n) + " " + std::to_string(window.Type(n)) + " \"" + Shows(window, n) + "\"";
    if (!window.Visible(n)) out += " hidden";
    if (window.Disabled(n)) out += " disabled";
    if (window.FocusedControl() == n) out += " focus";
    out += "\n";
    const Control* c = window.Find(n);
    if (c->kind == ControlKind::kCombo && !c->dropped) continue;  // its list is closed
    for (const ListRowView& row : window.Rows(n)) {
      out += row.highlighted ? "  > " : "    ";
      for (size_t i = 0; i < row.cells.size(); ++i) {
        // Cells are joined by " | ", with no separator before the first cell.
        out += (i ? " | " : "") + platform::Utf8FromProgramText(row.cells[i].text);
      }
      out += "\n";
    }
  }
  return out;
}

void HeadlessBackend::WindowClosed(Window& window) {
  // The title of control 0 is recorded as UTF-8 at the moment the window closes.
  windows_closed_.push_back(platform::Utf8FromProgramText(window.Text(0)));
}

void HeadlessBackend::WaitForInput(Window& window) {
  // One scripted step runs per wait, on the calling thread; the step itself may open windows that
  // then wait and take the following steps.
  if (!steps_.empty()) {
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step(window);
    return;
  }
  std::unique_lock lock(wake_mutex_);
  // With the predicate, wait_for returns false only when the timeout passes and woken_ is still
  // false; a Wake that came before the wait therefore still counts.
  if (!wake_.wait_for(lock, idle_timeout_, [this] { return woken_; })) {
    throw HeadlessScriptError("the window \"" + platform::Utf8FromProgramText(window.Text(0)) +
                              "\" waits for input and the script has no step left");
  }
  // The flag is reset so the next wait blocks again.
  woken_ = false;
}

void HeadlessBackend::Wake() {
  {
    // woken_ is set under the lock, and the notify happens after the lock is released.
    std::lock_guard lock(wake_mutex_);
    woken_ = true;
  }
  wake_.notify_all();
}

int HeadlessBackend::ShowMessage(const MessageRequest& request) {
  // The request is recorded before the check, so a test that fails here can still inspect it.
  messages_.push_back(request);
  if (message_answers_.empty()) {
    throw HeadlessScriptError("unexpected message box \"" +
                              platform::Utf8FromProgramText(request.title) +
                              "\": " + platform::Utf8FromProgramText(request.text));
  }
  int answer = message_answers_.front();
  message_answers_.pop_front();
  return answer;
}

bool HeadlessBackend::ChooseFile(const FileDialogRequest& request, std::string* chosen) {
  file_dialogs_.push_back(request);
  if (file_answers_.empty()) {
    throw HeadlessScriptError("unexpected file dialog \"" +
                              platform::Utf8FromProgramText(request.title) + "\"");
  }
  std::optional<std::string> answer = std::move(file_answers_.front());
  file_answers_.pop_front();
  // A queued nullopt cancels the dialog. So does a path that program text cannot hold: both return
  // false and leave *chosen untouched.
  if (!answer) return false;
  std::optional<std::string> path = platform::ProgramTextFromUtf8(*answer);
  if (!path) return false;
  *chosen = *path;
  return true;
}

int HeadlessBackend::ShowPopupMenu(const std::string& menu, int x, int y) {
  (void)x;
  (void)y;
  // The menu is recorded in program text's UTF-8 form; the position is ignored.
  popup_menus_.push_back(menu);
  if (popup_answers_.empty()) {
    throw HeadlessScriptError("unexpected popup menu: " + platform::Utf8FromProgramText(menu));
  }
  int answer = popup_answers_.front();
  popup_answers_.pop_front();
  return answer;
}

void HeadlessBackend::PutOnClipboard(const std::string& text) {
  // The text is kept as UTF-8 and marked as the program's own; set_clipboard clears that mark.
  clipboard_ = platform::Utf8FromProgramText(text);
  clipboard_ours_ = true;
}

void HeadlessBackend::TakeBackClipboard() {
  // Only the program's own text is cleared, so text set with set_clipboard survives the lifetime
  // running out.
  if (clipboard_ours_) clipboard_.clear();
  clipboard_ours_ = false;
}

HeadlessBackend& HeadlessBackend::SessionLocks() {
  // The step only sets the flag. TakeSessionLocked returns it and resets it through std::exchange,
  // so it answers true once per SessionLocks step.
  return Then([this](Window&) { session_locked_ = true; });
}

bool HeadlessBackend::TakeSessionLocked() { return std::exchange(session_locked_, false); }

bool HeadlessBackend::ClipboardText(std::string* text) {
  // When program text cannot hold the clipboard's characters, this returns false and *text is left
  // as it was.
  std::optional<std::string> held = platform::ProgramTextFromUtf8(clipboard_);
  if (!held) return false;
  *text = std::move(*held);
  return true;
}

int HeadlessBackend::TextWidth(const std::string& /*family*/, int /*points*/,
                               const std::string& text) const {
  int width = 0;
  const std::string_view narrow = "il!|.,:;'";
  const std::string_view slim = " fjrtI";
  const std::string_view wide = "mwMW";
  // The width is counted per byte, so each byte of a multi-byte character falls to the last case
  // and adds 6. Example: "Wim" is 9 + 2 + 9 = 20, and "Tab" is 7 + 5 + 5 = 17.
  for (const char c : text) {
    // The narrow set is checked first, and the slim set before the capitals, so "I" counts 3, not
    // 7.
    if (narrow.find(c) != std::string_view::npos) {
      width += 2;
    } else if (slim.find(c) != std::string_view::npos) {
      width += 3;
    } else if (wide.find(c) != std::string_view::npos) {
      width += 9;
    } else if (c >= 'A' && c <= 'Z') {
      width += 7;
    } else if (c >= 'a' && c <= 'z') {
      width += 5;
    } else {
      width += 6;  // digits and the rest
    }
  }
  return width;
}

}  // namespace vaultara::ui
