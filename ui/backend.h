#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "ui/window_services.h"

namespace vaultara::ui {

class Window;

// What the engine needs from whatever shows its windows: a desktop toolkit,
// or the headless backend of the tests. The engine keeps every window's state
// and calls the backend to show it, to wait for input and for the services
// that need the user. Every call comes from the thread that runs the windows,
// except Wake.
class Backend {
 public:
  virtual ~Backend() = default;

  // A window was opened (built and pushed on top) or closed.
  virtual void WindowOpened(Window& window) { (void)window; }
  virtual void WindowClosed(Window& window) { (void)window; }
  // Controls first to last (0 and 0: the whole window) changed what they show.
  virtual void Redisplay(Window& window, int first, int last) {
    (void)window;
    (void)first;
    (void)last;
  }

  // The running window's loop has no event to deliver. Wait for the user and
  // turn what they do into the window's input calls (PressKey, TypeText,
  // Click, ...), or return after a while with nothing done; the loop asks
  // again. A toolkit pumps its own events here, so a window opened from a
  // handler runs its loop nested inside the outer one.
  virtual void WaitForInput(Window& window) = 0;
  // An event was posted from another thread: a waiting WaitForInput should
  // return soon. May be called from any thread.
  virtual void Wake() {}

  // Shows a message box and returns the bit of the button pressed.
  virtual int ShowMessage(const MessageRequest& request) = 0;
  // Shows the open-file dialog; true with *chosen set when the user chose.
  virtual bool ChooseFile(const FileDialogRequest& request, std::string* chosen) = 0;
  // Shows a context menu at (x, y) (0, 0: the mouse position) and returns
  // the number of the entry chosen, counted from 1, or 0 when dismissed.
  virtual int ShowPopupMenu(const std::string& menu, int x, int y) = 0;
  // The warning beep.
  virtual void Beep() = 0;
  // The clipboard, in Windows-1252. What is put there may be a password: a
  // backend marks it secret, keeps it out of clipboard histories where it
  // can, and takes it away again after the clipboard lifetime, and when the
  // backend ends, unless something else was copied since.
  // ClipboardText is false when the clipboard holds no text, or text that
  // Windows-1252 cannot hold.
  virtual void PutOnClipboard(const std::string& text) { (void)text; }
  virtual bool ClipboardText(std::string* text) {
    (void)text;
    return false;
  }
  // How long what is put on the clipboard from now on stays there.
  virtual void SetClipboardLifetime(std::chrono::milliseconds lifetime) { (void)lifetime; }
  // Clears the clipboard now if it still holds what the program put there
  // last (a lock, an exit); leaves another program's copy alone.
  virtual void TakeBackClipboard() {}
  // The busy cursor, or the normal one again.
  virtual void SetBusy(bool busy) = 0;
  // Starts (milliseconds > 0) or stops the window's timer: every so often
  // the backend calls window.TimerElapsed() while it waits for input. A
  // backend without a clock of its own does so when its script says.
  virtual void SetTimer(Window& window, int milliseconds) {
    (void)window;
    (void)milliseconds;
  }
  // Runs work, which must touch no window, on a thread of its own while the
  // windows stay responsive: drawn, moved and resized, but given no input
  // until it is done (input that comes meanwhile waits). What work throws
  // is thrown again here. A backend without an event loop runs it in place.
  virtual void RunAside(const std::function<void()>& work) { work(); }
  // Help for a window (its title), or the help contents for an empty one.
  virtual void ShowHelp(const std::string& topic) { (void)topic; }
  // Pixels in one horizontal dialog unit of the windows' font.
  virtual int PixelsPerUnit() const { return 1; }
  // The width in pixels of a Windows-1252 text written in the font a window
  // is declared with (family and points). Unless a backend measures it, every
  // character is as wide as the font's average: four dialog units.
  virtual int TextWidth(const std::string& family, int points, const std::string& text) const {
    (void)family;
    (void)points;
    return static_cast<int>(text.size()) * 4 * PixelsPerUnit();
  }
};

}  // namespace vaultara::ui
