#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ui/backend.h"
#include "ui/event_codes.h"
#include "ui/window_declaration.h"

namespace vaultara::ui {

class Window;

// A window built from its declaration, or why it could not be.
struct OpenResult {
  std::unique_ptr<Window> window;
  std::string error;  // empty when the window was built
};

// The windows of one thread: the stack of open windows, the last key code
// they share, and the backend that shows them. The program makes one per
// user-interface thread and hands it to whatever opens windows; tests make
// one per test over a headless backend. A window opened while another runs
// goes on top and takes the input until it closes.
class WindowEngine {
 public:
  explicit WindowEngine(Backend& backend) : backend_(backend) {}
  ~WindowEngine();
  WindowEngine(const WindowEngine&) = delete;
  WindowEngine& operator=(const WindowEngine&) = delete;

  // Builds a window from its declaration and opens it on top: open window is
  // posted to it, and sized after that when the declaration is immediate;
  // the window below receives lose focus. A declaration that cannot be built
  // gives no window and the reason; nothing is opened then.
  OpenResult Open(const WindowDeclaration& declaration);
  // Builds a tool window beside owner: it is not stacked, so the owner stays
  // on top and keeps its input while the tool window takes its own. Its
  // events go to handler from inside the owner's loop, between the owner's
  // own events; a handler reaches the owner only by posting to it. The tool
  // window closes when its owner closes, and is refused when the owner is
  // not open.
  OpenResult OpenTool(const WindowDeclaration& declaration, Window& owner,
                      std::function<EventAnswer(Window&)> handler);

  // The window on top, which takes the input; null when none is open.
  Window* Current() const;
  size_t OpenCount() const;
  // The stacked windows open now, the first opened first.
  std::vector<Window*> OpenWindows() const;

  // Posts an event to a control of the window on top; without an open window
  // it does nothing. PostFromAnyThread does the same from another thread and
  // wakes the backend.
  void Post(int code, int control);
  void PostFromAnyThread(int code, int control);

  // The key code and character of the last key or mouse button; later events
  // report them.
  int LastKeyCode() const { return last_key_code_; }
  char LastKeyChar() const { return last_key_char_; }
  // The last typed character whole (Event::key_text).
  uint32_t LastKeyText() const { return last_key_text_; }
  void SetLastKey(int code, char c) { SetLastKey(code, c, static_cast<uint8_t>(c)); }
  void SetLastKey(int code, char c, uint32_t text) {
    last_key_code_ = code;
    last_key_char_ = c;
    last_key_text_ = text;
  }
  // The same for a key or mouse button the person pressed, which also
  // counts as input.
  void TakeInput(int code, char c) {
    SetLastKey(code, c);
    ++inputs_;
  }
  // A character beyond ASCII typed in UTF-8: no key code, no single byte,
  // and its whole sequence as the typed text.
  void TakeCharacter(std::string_view character) {
    SetLastKey(0, 0, PackCharacter(character));
    ++inputs_;
  }
  // How many keys, characters and mouse buttons the person has given any
  // window so far: a watch that sees it unchanged knows nobody was there.
  uint64_t InputCount() const { return inputs_; }

  // Whatever window runs its loop calls watch with itself each time it is
  // about to wait for input, so that the program can act while a window
  // opened over its own is on top (null: no watch). The watch may run a
  // window of its own; it is not called again from inside itself.
  void SetWatch(std::function<void(Window&)> watch) { watch_ = std::move(watch); }
  void Watch(Window& window);

  // Services that need no window.
  int Message(const MessageRequest& request);
  bool ChooseFile(const FileDialogRequest& request, std::string* chosen);
  int PopupMenu(const std::string& menu, int x = 0, int y = 0);
  void Beep() { backend_.Beep(); }
  void SetBusy(bool busy) { backend_.SetBusy(busy); }
  // Runs work that touches no window aside, the windows staying responsive
  // (Backend::RunAside).
  void RunAside(const std::function<void()>& work);
  // The help for a window by its title (Backend::ShowHelp).
  void ShowHelp(const std::string& topic);
  // The clipboard's text (Backend::ClipboardText), which may have to wait
  // for the program that put it there.
  bool ClipboardText(std::string* text);
  // Every service above that waits (for the person, another program or work
  // aside) first has the files' read locks given back (data::ReadRun).

  Backend& backend() const { return backend_; }

 private:
  friend class Window;
  void Push(Window* window);
  void Remove(Window* window);

  Backend& backend_;
  mutable std::mutex mutex_;  // the stack, for posts from other threads
  std::vector<Window*> stack_;
  // Read by posts from other threads.
  std::atomic<int> last_key_code_ = 0;
  std::atomic<char> last_key_char_ = 0;
  std::atomic<uint32_t> last_key_text_ = 0;
  uint64_t inputs_ = 0;
  std::function<void(Window&)> watch_;
  bool watching_ = false;
};

}  // namespace vaultara::ui
