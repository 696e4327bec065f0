/*
 * Keeps one engine's stack of open windows, routes posts and focus changes through it, and wraps
 * the backend's waiting services. Open and OpenTool build a Window and call its Opened. Window, as
 * a friend, calls Push and Remove to change the stack, so tool windows sit only in their owner's
 * tools_. mutex_ guards stack_ so another thread can post to the top window, and focus events are
 * posted only after the lock is released. Each service that may wait gives back the files' read
 * locks before it calls the backend.
 */
#include "ui/window_engine.h"

#include <algorithm>

#include "data/files/read_run.h"
#include "ui/window.h"

namespace vaultara::ui {

WindowEngine::~WindowEngine() {
  // Windows still open outlive their engine only by mistake; cut them loose
  // so that closing them later touches nothing freed.
  std::vector<Window*> open;
  {
    // Swapping under the lock leaves stack_ empty, and the windows are then changed without
    // holding mutex_.
    std::lock_guard lock(mutex_);
    open.swap(stack_);
  }
  for (Window* w : open) {
    for (Window* tool : w->tools_) tool->open_ = false;
    w->tools_.clear();
    w->open_ = false;
  }
}

// A nonempty error from Build returns at once, so Opened never runs and the unique_ptr destroys
// the half-built window.
OpenResult WindowEngine::Open(const WindowDeclaration& declaration) {
  OpenResult result;
  std::unique_ptr<Window> window(new Window(*this));
  result.error = window->Build(declaration);
  if (!result.error.empty()) return result;
  window->Opened(declaration);
  result.window = std::move(window);
  return result;
}

OpenResult WindowEngine::OpenTool(const WindowDeclaration& declaration, Window& owner,
                                  std::function<EventAnswer(Window&)> handler) {
  OpenResult result;
  // The owner is checked before anything is built, so a refused tool window costs no Build.
  if (!owner.IsOpen()) {
    result.error = "the owner window is not open";
    return result;
  }
  std::unique_ptr<Window> window(new Window(*this));
  result.error = window->Build(declaration);
  if (!result.error.empty()) return result;
  window->owner_ = &owner;
  window->tool_handler_ = std::move(handler);
  // handler_ points at the window's own member copy, so it lives exactly as long as the tool
  // window does.
  window->handler_ = &window->tool_handler_;
  // The owner keeps only a raw pointer; the caller owns the tool window through result.window.
  owner.tools_.push_back(window.get());
  window->Opened(declaration);
  result.window = std::move(window);
  return result;
}

Window* WindowEngine::Current() const {
  std::lock_guard lock(mutex_);
  return stack_.empty() ? nullptr : stack_.back();
}

size_t WindowEngine::OpenCount() const {
  std::lock_guard lock(mutex_);
  return stack_.size();
}

void WindowEngine::Post(int code, int control) {
  std::lock_guard lock(mutex_);
  // Holding mutex_ while posting keeps Remove from erasing the top window partway through.
  if (!stack_.empty()) stack_.back()->Post(code, control);
}

void WindowEngine::PostFromAnyThread(int code, int control) {
  Post(code, control);
  // The wake comes after the post, so the backend's wait returns with the event already queued.
  backend_.Wake();
}

void WindowEngine::Push(Window* window) {
  Window* below = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (!stack_.empty()) below = stack_.back();
    stack_.push_back(window);
  }
  // With A open, pushing B leaves [A, B] and posts lose focus to A outside the lock.
  if (below) below->Post(event::kLoseFocus);
}

void WindowEngine::Remove(Window* window) {
  Window* below = nullptr;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find(stack_.begin(), stack_.end(), window);
    // A window never pushed, such as a tool window, is ignored.
    if (it == stack_.end()) return;
    bool was_top = it + 1 == stack_.end();
    stack_.erase(it);
    // Only removing the top hands focus back: removing B from [A, B] posts gain focus to A, while
    // removing A posts nothing.
    if (was_top && !stack_.empty()) below = stack_.back();
  }
  if (below) below->Post(event::kGainFocus);
}

// Whatever waits for a person, or for slow work aside, first has the files'
// read locks given back (data::ReadRun): other programs' commits wait for
// them.

int WindowEngine::Message(const MessageRequest& request) {
  data::GiveBackReadLocks();
  // SettledAnswer turns whatever the backend returns into one of the shown buttons.
  return SettledAnswer(request, backend_.ShowMessage(request));
}

bool WindowEngine::ChooseFile(const FileDialogRequest& request, std::string* chosen) {
  data::GiveBackReadLocks();
  std::string path;
  // An empty path counts as no choice, and chosen is left untouched.
  if (!backend_.ChooseFile(request, &path) || path.empty()) return false;
  *chosen = path;
  return true;
}

int WindowEngine::PopupMenu(const std::string& menu, int x, int y) {
  data::GiveBackReadLocks();
  // A negative menu answer becomes 0, meaning nothing was chosen.
  return std::max(0, backend_.ShowPopupMenu(menu, x, y));
}

void WindowEngine::RunAside(const std::function<void()>& work) {
  data::GiveBackReadLocks();
  backend_.RunAside(work);
}

void WindowEngine::ShowHelp(const std::string& topic) {
  data::GiveBackReadLocks();
  backend_.ShowHelp(topic);
}

bool WindowEngine::ClipboardText(std::string* text) {
  data::GiveBackReadLocks();
  return backend_.ClipboardText(text);
}

std::vector<Window*> WindowEngine::OpenWindows() const {
  std::lock_guard lock(mutex_);
  return stack_;
}

void WindowEngine::Watch(Window& window) {
  // Does nothing without a watch or while one runs, so a window the watch opens cannot call it
  // again.
  if (!watch_ || watching_) return;
  watching_ = true;
  struct Done {
    bool& flag;
    // The guard clears watching_ however watch returns, including by exception, so the next wait
    // can call it.
    ~Done() { flag = false; }
  } done{watching_};
  // A copy: the watch may set another one.
  const std::function<void(Window&)> watch = watch_;
  watch(window);
}

}  // namespace vaultara::ui
