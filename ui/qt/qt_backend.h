#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/backend.h"

class QDialog;
class QObject;
class QWidget;
class QMessageBox;
class QFileDialog;

namespace vaultara::ui::qt {

class WindowView;
class SessionWatch;

// The desktop: every open window of the engine shown as a real Qt window,
// and the user's keys and mouse turned into the window's input calls. A
// QApplication must exist before the backend and outlive it.
//
// WaitForInput pumps Qt's events until one of them gives the waiting window
// something to deliver (or another thread wakes it), so each window's loop is
// a nested Qt event loop of its own. A window opened over another is modal:
// input for the windows under it is refused until it closes.
//
// Texts cross into Qt as UTF-8; typed text comes back in the engine's text
// encoding (platform::ProgramTextEncoding), and a character it cannot hold
// is refused with a beep.
class QtBackend : public Backend {
 public:
  QtBackend();
  ~QtBackend() override;
  QtBackend(const QtBackend&) = delete;
  QtBackend& operator=(const QtBackend&) = delete;

  void WindowOpened(Window& window) override;
  void WindowClosed(Window& window) override;
  void Redisplay(Window& window, int first, int last) override;
  void WaitForInput(Window& window) override;
  void Wake() override;
  int ShowMessage(const MessageRequest& request) override;
  bool ChooseFile(const FileDialogRequest& request, std::string* chosen) override;
  int ShowPopupMenu(const std::string& menu, int x, int y) override;
  void Beep() override;
  void SetBusy(bool busy) override;
  void RunAside(const std::function<void()>& work) override;
  void SetTimer(Window& window, int milliseconds) override;
  // What is copied is marked for clipboard managers as a password, and
  // cleared after the clipboard lifetime (10 seconds, as vaultara-cli clip
  // does) or when the backend goes, unless something else was copied since.
  void PutOnClipboard(const std::string& text) override;
  bool ClipboardText(std::string* text) override;
  void SetClipboardLifetime(std::chrono::milliseconds lifetime) override {
    clipboard_lifetime_ = lifetime;
  }
  void TakeBackClipboard() override;
  // Tells the program of the session's lock from the watch's buses from now
  // on (without a watch, it is never told).
  void WatchSession(std::unique_ptr<SessionWatch> watch);
  bool TakeSessionLocked() override;
  // Help shows the page that page_of names for a window's title (a path in
  // the file system's UTF-8) in a viewer of its own, modal as a message box;
  // while page_of is unset, names no page or one that is not there, a
  // message says that the manual is not installed.
  void set_help_pages(std::function<std::string(const std::string& topic)> page_of) {
    help_pages_ = std::move(page_of);
  }
  void ShowHelp(const std::string& topic) override;
  int PixelsPerUnit() const override;
  int TextWidth(const std::string& family, int points, const std::string& text) const override;

  // The top-level widget of an open window, and the widget that shows one
  // of its controls (a list's painted area, a combo's entry, a tab's bar);
  // null when there is none.
  QWidget* WindowWidget(const Window& window) const;
  QWidget* ControlWidget(const Window& window, int control) const;
  // Brings what a window shows up to date with the engine.
  void Show(Window& window);

  // The message box and the file dialog as they would be shown, for the
  // services above and for looking at them.
  static std::unique_ptr<QMessageBox> MakeMessageBox(const MessageRequest& request,
                                                     QWidget* parent);
  static std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogRequest& request,
                                                     QWidget* parent);
  // The help viewer showing an HTML page (its links followed inside it, web
  // addresses handed to the desktop's browser).
  static std::unique_ptr<QDialog> MakeHelpViewer(const std::string& page, QWidget* parent);

 protected:
  // Delivers the Qt events waiting now, without waiting for more.
  void ProcessPendingEvents();

 private:
  WindowView* ViewOf(const Window& window) const;
  QWidget* TopWidget() const;

  std::map<const Window*, WindowView*> views_;
  std::function<std::string(const std::string&)> help_pages_;
  std::vector<const Window*> order_;  // open windows, the last opened last
  int busy_depth_ = 0;
  std::chrono::milliseconds clipboard_lifetime_{10000};
  const void* clipboard_placed_ = nullptr;  // what this backend copied last
  int clipboard_generation_ = 0;
  std::unique_ptr<QObject> clipboard_timers_;  // their timers end with the backend
  int pixels_per_unit_ = 2;
  std::unique_ptr<SessionWatch> session_watch_;
};

// Whether a desktop can be reached; when not, one line that says so (the
// program prints it and exits non-zero). Qt is told what to use by
// QT_QPA_PLATFORM, else it needs DISPLAY or WAYLAND_DISPLAY.
bool DesktopAvailable(std::string* why);

// The program's start on the desktop: without a desktop it prints the line
// above followed by hint on standard error and returns 1; a desktop named
// but not reached (DISPLAY set to a display that does not answer) ends the
// process with status 1 and one such line of its own, instead of Qt's abort.
// Otherwise it makes the QApplication, runs program and returns what program
// returns.
int RunOnDesktop(int argc, char** argv, const std::function<int()>& program,
                 const std::string& hint = {});

}  // namespace vaultara::ui::qt
