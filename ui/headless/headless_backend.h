#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/backend.h"
#include "ui/key_codes.h"
#include "ui/list_control.h"

namespace vaultara::ui {

// A script that asked for more than it was given: a window waiting for input
// when no step is left, or a message box, file dialog or menu nobody answers.
class HeadlessScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A backend that draws nothing. A test scripts in advance what a person would
// do (keys, typing, clicks) and how they answer boxes and dialogs; each step
// runs on whichever window is waiting for input when its turn comes, so a
// window opened from a handler takes the steps that follow. Whatever the
// script did not foresee raises HeadlessScriptError instead of hanging.
//
// Texts given to and read from it are UTF-8; the engine's own text (that of
// the password file open: Windows-1252 or UTF-8) stays inside.
class HeadlessBackend : public Backend {
 public:
  using Step = std::function<void(Window&)>;

  // Input steps, run in order as windows wait.
  HeadlessBackend& Then(Step step);
  HeadlessBackend& Key(int key_code);
  // Types the text, one key per character; a character the engine's text
  // cannot hold refuses the whole text with a beep, as a desktop would.
  HeadlessBackend& Type(const std::string& utf8);
  HeadlessBackend& Click(int control, int button = key::kMouseLeft);
  HeadlessBackend& DoubleClick(int control);
  HeadlessBackend& DoubleClickLine(int control, int line);
  HeadlessBackend& ClickRow(int control, int visible_row, int button = key::kMouseLeft);
  HeadlessBackend& DoubleClickRow(int control, int visible_row);
  HeadlessBackend& ClickTreeBox(int control, int visible_row);
  HeadlessBackend& Scroll(int control, ScrollAction action, int position = 0);
  HeadlessBackend& DragColumnEdge(int control, int column, int width);
  HeadlessBackend& ChooseTab(int tab);
  HeadlessBackend& DropDown(int combo);
  HeadlessBackend& CloseBox();
  // The waiting window's timer goes off (nothing happens without one).
  HeadlessBackend& TimerGoesOff();
  // The clipboard lifetime of what the program copied last runs out.
  HeadlessBackend& ClipboardTimePasses();
  // The desktop session locks (TakeSessionLocked answers true once).
  HeadlessBackend& SessionLocks();
  // Runs step on the first tool window beside the waiting window, as a
  // person turning to it; a window with no tool window beside it fails the
  // script.
  HeadlessBackend& InTool(Step step);

  // Answers, taken in order by the boxes, dialogs and menus shown.
  HeadlessBackend& AnswerMessage(int button);
  // The path chosen in the next open-file dialog; nullopt cancels it.
  HeadlessBackend& AnswerFile(std::optional<std::string> utf8_path);
  HeadlessBackend& AnswerPopup(int choice);

  // What was shown, in order.
  const std::vector<MessageRequest>& messages() const { return messages_; }
  const std::vector<FileDialogRequest>& file_dialogs() const { return file_dialogs_; }
  const std::vector<std::string>& popup_menus() const { return popup_menus_; }
  const std::vector<std::string>& help_shown() const { return help_shown_; }
  // The titles of the windows closed, in the order they closed.
  const std::vector<std::string>& windows_closed() const { return windows_closed_; }
  int beeps() const { return beeps_; }
  // The clipboard, as another program would fill it and read it.
  void set_clipboard(const std::string& utf8) {
    clipboard_ = utf8;
    clipboard_ours_ = false;
  }
  const std::string& clipboard() const { return clipboard_; }
  // Whether the clipboard holds what the program put there, marked secret.
  bool clipboard_secret() const { return clipboard_ours_; }
  std::chrono::milliseconds clipboard_lifetime() const { return clipboard_lifetime_; }
  bool busy() const { return busy_; }
  size_t steps_left() const { return steps_.size(); }
  // How long a window with nothing scripted waits for a post from another
  // thread before the script counts as exhausted.
  void set_idle_timeout(std::chrono::milliseconds timeout) { idle_timeout_ = timeout; }

  // What a control shows, in UTF-8 (see Window::Shows), and a list's
  // visible rows as cell texts.
  static std::string Shows(const Window& window, int control);
  static std::vector<std::vector<std::string>> Cells(const Window& window, int control);
  // The whole window, a line per control: its number, kind code and what it
  // shows in quotes, then "hidden", "disabled" and "focus" where they hold;
  // the visible rows of a list (or of a combo's open list) follow it, the
  // highlighted one marked ">". For
  // reading a failing session at a glance.
  static std::string Describe(const Window& window);

  void WindowClosed(Window& window) override;
  void WaitForInput(Window& window) override;
  void Wake() override;
  int ShowMessage(const MessageRequest& request) override;
  bool ChooseFile(const FileDialogRequest& request, std::string* chosen) override;
  int ShowPopupMenu(const std::string& menu, int x, int y) override;
  void Beep() override { ++beeps_; }
  void SetBusy(bool busy) override { busy_ = busy; }
  void PutOnClipboard(const std::string& text) override;
  bool ClipboardText(std::string* text) override;
  void SetClipboardLifetime(std::chrono::milliseconds lifetime) override {
    clipboard_lifetime_ = lifetime;
  }
  void TakeBackClipboard() override;
  bool TakeSessionLocked() override;
  void ShowHelp(const std::string& topic) override { help_shown_.push_back(topic); }
  // A proportional font of fixed metrics, the same in every run: digits 6
  // pixels wide, "i", "l", "!", "|", ".", ",", ":", ";" and "'" 2, the blank,
  // "f", "j", "r", "t" and "I" 3, "m", "w", "M" and "W" 9, other capitals 7,
  // other lower-case letters 5, anything else 6. Family and size are ignored.
  int TextWidth(const std::string& family, int points, const std::string& text) const override;

 private:
  std::deque<Step> steps_;
  std::deque<int> message_answers_;
  std::deque<std::optional<std::string>> file_answers_;
  std::deque<int> popup_answers_;
  std::vector<MessageRequest> messages_;
  std::vector<FileDialogRequest> file_dialogs_;
  std::vector<std::string> popup_menus_;
  std::vector<std::string> help_shown_;
  std::vector<std::string> windows_closed_;
  int beeps_ = 0;
  std::string clipboard_;  // UTF-8
  bool clipboard_ours_ = false;
  std::chrono::milliseconds clipboard_lifetime_{10000};
  bool session_locked_ = false;
  bool busy_ = false;
  std::chrono::milliseconds idle_timeout_{1000};
  std::mutex wake_mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
};

}  // namespace vaultara::ui
