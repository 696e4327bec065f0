/*
 * Builds a window's controls from a declaration, runs its event loop and answers the program's
 * reads and changes of control properties. Build flattens the declared tree into controls_,
 * numbered from 1 depth first, with each control keeping its parent's number; Opened then shows
 * the variables, puts the window on the engine's stack (a tool window stays off it) and queues the
 * opening events. Run delivers queued events to the handler, with the engine's own default
 * processing afterwards; when the queue is empty it gives a due timer tick, a step of the
 * accept-all pass, or a wait for input. Tool windows have no loop of their own: their owner's loop
 * hands them their queued events.
 */
#include "ui/window.h"

#include <algorithm>

#include "data/files/read_run.h"
#include "data/pictures/picture_compiler.h"
#include "platform/locked_memory.h"
#include "platform/secret.h"
#include "ui/window_engine.h"

namespace vaultara::ui {

namespace {

// Prefix for Build's errors, naming a control by the number it takes in declaration order.
std::string Where(int number) { return "control " + std::to_string(number) + ": "; }

// Counts controls at every depth, each holder and each child; a sheet with two tabs holding one
// entry each counts 5.
int CountControls(const std::vector<ControlDeclaration>& controls) {
  int n = 0;
  for (const ControlDeclaration& c : controls) n += 1 + CountControls(c.children);
  return n;
}

// The kinds a control of kind parent may hold (kString meaning any kind that
// is no tab or menu item).
bool MayHold(ControlKind parent, ControlKind child) {
  switch (parent) {
    case ControlKind::kSheet:
      return child == ControlKind::kTab;
    case ControlKind::kMenu:
      return child == ControlKind::kMenuItem || child == ControlKind::kMenu;
    case ControlKind::kTab:
      return child != ControlKind::kTab && child != ControlKind::kMenuItem &&
             child != ControlKind::kMenu;
    // Any other parent kind holds nothing, so AddControl refuses every child declared inside it.
    default:
      return false;
  }
}

}  // namespace

// --- Building and opening ---------------------------------------------------

std::string Window::Build(const WindowDeclaration& declaration) {
  // The whole declaration is copied and then its control tree is dropped, so frame_ keeps only the
  // window's own settings while the controls live in controls_.
  frame_ = declaration;
  declared_width_ = declaration.width;
  declared_height_ = declaration.height;
  frame_.controls.clear();
  title_ = declaration.title;
  icon_ = declaration.icon;
  // Counted before building, so an out-of-range declared number can be reported against the whole
  // window's total.
  declared_count_ = CountControls(declaration.controls);
  controls_.reserve(declared_count_);
  for (const ControlDeclaration& c : declaration.controls) {
    // Top-level controls get parent 0; the first error ends the build and is returned, and an
    // empty string means the build succeeded.
    std::string error = AddControl(c, 0);
    if (!error.empty()) return error;
  }
  return {};
}

std::string Window::AddControl(const ControlDeclaration& d, int parent) {
  // Numbers go depth first: a control takes the next number before its children do, so a sheet
  // numbered 3 has its first child at 4.
  int number = static_cast<int>(controls_.size()) + 1;
  // A declared number of 0 asks for none; any other must equal the position the control falls at.
  // Example: the fifth of 10 controls declared as 7 gives "declared as number 7", declared as 12
  // gives the out-of-range message.
  if (d.number != 0 && d.number != number) {
    int count = declared_count_;
    if (d.number < 1 || d.number > count) {
      return Where(number) + "number " + std::to_string(d.number) +
             " is out of range (the window has " + std::to_string(count) + " controls)";
    }
    return Where(number) + "declared as number " + std::to_string(d.number);
  }
  if (!IsKnownKind(d.kind)) return Where(number) + "unknown kind " + std::to_string(d.kind);
  ControlKind kind = static_cast<ControlKind>(d.kind);
  // A parent is always added before its children, so controls_[parent - 1] already exists here.
  ControlKind parent_kind = parent ? controls_[parent - 1].kind : ControlKind::kString;
  if (parent && !MayHold(parent_kind, kind)) {
    return Where(number) + "kind " + std::to_string(d.kind) + " cannot be declared inside kind " +
           std::to_string(static_cast<int>(parent_kind));
  }
  // Top-level controls may be sheets, menus or plain controls, but never a tab or a menu item.
  if (!parent && (kind == ControlKind::kTab || kind == ControlKind::kMenuItem)) {
    return Where(number) + (kind == ControlKind::kTab ? "a tab must be declared in a sheet"
                                                      : "a menu item must be declared in a menu");
  }
  if (!d.children.empty() && kind != ControlKind::kSheet && kind != ControlKind::kTab &&
      kind != ControlKind::kMenu) {
    return Where(number) + "only sheets, tabs and menus hold other controls";
  }

  Control c;
  c.number = number;
  c.kind = kind;
  c.parent = parent;
  c.text = d.text;
  c.tip = d.tip;
  c.use = d.use;
  c.picture_text = d.picture;
  // An empty picture is not compiled, so c.picture stays as a fresh Control holds it.
  if (!d.picture.empty()) {
    c.picture = data::CompilePicture(d.picture);
    if (!c.picture.valid()) {
      return Where(number) + "picture \"" + d.picture + "\" does not compile";
    }
  }
  c.settings = d.settings;
  c.entry_settings = d.entry_settings;
  if (c.Masked()) {
    // A masked entry holds a password: its text keeps one buffer, large
    // enough for what the entry takes, so that typing never leaves copies
    // behind in freed memory; the buffer is locked in memory and wiped with
    // the window.
    size_t width = c.picture.valid() ? static_cast<size_t>(c.picture.width) : 255;
    // Example: a picture 10 wide reserves 256 bytes and one 300 wide reserves 301; with no
    // picture, 256.
    c.screen.reserve(std::max<size_t>(width, 255) + 1);
    platform::LockInPlace(c.screen.data(), c.screen.capacity());
  }
  // The settings bits are kept as plain flags so that SetHidden and SetImmediate can change them
  // later.
  c.hidden = d.settings & setting::kHide;
  c.immediate = d.settings & setting::kImmediate;
  c.alert_keys = d.alert_keys;
  c.default_button = d.default_button;
  c.action = d.action;
  c.icon = d.icon;
  c.x = d.x;
  c.y = d.y;
  c.width = d.width;
  c.height = d.height;
  if (kind == ControlKind::kList || kind == ControlKind::kCombo) {
    c.list = std::make_unique<ListControl>();
    c.list->SetFormat(d.format);
    // Column pictures are compiled only to check them, and only when the format gives its own
    // layout.
    if (!c.list->UsesDefaultLayout()) {
      for (const ListColumn& column : c.list->Layout().columns) {
        if (!column.picture.empty() && !data::CompilePicture(column.picture).valid()) {
          return Where(number) + "column picture \"" + column.picture + "@\" does not compile";
        }
      }
    }
    // A queue named by the declaration gets a source that the control owns; the list is handed
    // only its raw pointer.
    if (d.from) {
      c.own_source = std::make_unique<QueueListSource>(d.from);
      c.list->SetSource(c.own_source.get());
    }
    // An automatic size falls back to 100 by 80 for the list.
    c.list->SetSize(d.width == kAuto ? 100 : d.width, d.height == kAuto ? 80 : d.height);
    c.list->immediate = c.immediate;
    c.list->hscroll = d.settings & setting::kHScroll;
    c.list->vscroll = d.settings & setting::kVScroll;
    c.list->dropdown = kind == ControlKind::kCombo;
    if (kind == ControlKind::kList) c.list->SetUse(d.use);
    c.list->SetMarks(d.mark);
  }
  // The control is pushed before its children, so their parent lookups find it and their numbers
  // follow its own.
  controls_.push_back(std::move(c));
  for (const ControlDeclaration& child : d.children) {
    std::string error = AddControl(child, number);
    if (!error.empty()) return error;
  }
  // Once its children are in, a sheet shows its first tab: number + 1 is its first child, which
  // MayHold only allows to be a tab.
  if (kind == ControlKind::kSheet && !d.children.empty()) {
    controls_[number - 1].selected_tab = number + 1;
  }
  return {};
}

void Window::Opened(const WindowDeclaration& declaration) {
  open_ = true;
  // Variables are shown first, so the caret set below counts the text the entry shows.
  for (Control& c : controls_) ShowVariable(c);
  // Only a stacked window joins the engine's stack; a tool window is already listed by its owner.
  if (!owner_) engine_.Push(this);
  engine_.backend().WindowOpened(*this);
  Post(event::kOpenWindow);
  if (declaration.settings & setting::kImmediate) Post(event::kSized);
  for (Control& c : controls_) {
    if (Focusable(c)) {
      // The first control to reach takes the focus, an entry with all its
      // text selected.
      focus_ = c.number;
      c.caret = c.screen.size();
      c.sel_start = 0;
      break;
    }
  }
}

Window::~Window() {
  // Close runs first, so the window leaves the engine and backend while its controls still exist;
  // only then are the masked buffers wiped, before the strings are freed.
  Close();
  for (Control& c : controls_) {
    if (c.Masked()) platform::WipeString(c.screen);
  }
}

void Window::Close() {
  if (!open_) return;
  // The tool windows beside this one go with it, before it leaves the screen.
  while (!tools_.empty()) tools_.back()->Close();
  // Cleared before the window leaves the engine, so a Close called again meanwhile returns at
  // once.
  open_ = false;
  if (owner_) {
    std::erase(owner_->tools_, this);
    owner_ = nullptr;
  } else {
    engine_.Remove(this);
  }
  engine_.backend().WindowClosed(*this);
}

bool Window::TakesInput() const {
  const Window* top = engine_.Current();
  // A concealed window, or an engine with no current window, takes no input.
  return open_ && !concealed_ && top && (top == this || top == owner_);
}

Control* Window::Find(int control) {
  // A number from 1 to the count indexes controls_ directly; 0, negatives and numbers past the end
  // give null.
  if (control < 1 || control > ControlCount()) return nullptr;
  return &controls_[control - 1];
}

const Control* Window::Find(int control) const {
  if (control < 1 || control > ControlCount()) return nullptr;
  return &controls_[control - 1];
}

// --- The loop -----------------------------------------------------------------

Event Window::Stamp(int code, int control) const {
  // Each event carries the engine's last key, so a handler reads the key that led to the event
  // even when it runs later.
  Event e;
  e.code = code;
  e.control = control;
  e.key_code = engine_.LastKeyCode();
  e.key_char = engine_.LastKeyChar();
  e.key_text = engine_.LastKeyText();
  return e;
}

void Window::Post(int code, int control) { queue_.Post(Stamp(code, control)); }

void Window::Conceal(bool concealed) {
  // Nothing happens when the state is unchanged; kRevealed is posted only on showing again.
  if (concealed_ == concealed) return;
  concealed_ = concealed;
  engine_.backend().Redisplay(*this, 0, 0);
  if (!concealed) Post(event::kRevealed);
}

void Window::SetTimer(int milliseconds) {
  // A negative period counts as 0, and any tick already due is dropped so that the new period
  // starts clean.
  timer_ms_ = std::max(milliseconds, 0);
  timer_due_ = false;
  engine_.backend().SetTimer(*this, timer_ms_);
}

EventAnswer Window::Send(int code, int control) {
  // With no loop running there is no handler to call, so the event waits in the queue for the next
  // Run.
  if (!handler_) {
    Post(code, control);
    return EventAnswer::kContinue;
  }
  // The interrupted handler's event is restored afterwards, so CurrentEvent still shows it when
  // its handler carries on.
  Event saved = current_;
  EventAnswer answer = Dispatch(Stamp(code, control));
  // kEndLoop only sets the flag: the outer handler finishes first, and Run's loop condition then
  // ends the loop.
  if (answer == EventAnswer::kEndLoop) end_loop_ = true;
  current_ = saved;
  return answer;
}

EventAnswer Window::Dispatch(const Event& event) {
  current_ = event;
  // An accepted event for control 0 leaves AcceptedControl unchanged.
  if (event.code == event::kAccepted && event.control) accepted_ = event.control;
  return (*handler_)(*this);
}

void Window::Run(const EventHandler& handler) {
  // The handler is forgotten however the loop ends, an exception included.
  struct Restore {
    Window& window;
    const EventHandler* outer;
    ~Restore() {
      window.handler_ = outer;
      window.end_loop_ = false;
    }
  } restore{*this, handler_};
  handler_ = &handler;
  end_loop_ = false;
  // What the loop reads for one event is one read run: the files' read
  // locks are kept from one read to the next, and given back once the event
  // is handled, so that nothing the handling does without reading (or a
  // wait the engine does not see) holds them.
  const data::ReadRun reads;
  // Each turn gives back read locks, serves the tool windows, then takes one queued event, or else
  // a due timer tick, or else one accept-all step, or else watches and waits.
  while (open_ && !end_loop_) {
    data::GiveBackReadLocks();
    if (!tools_.empty()) DeliverToolEvents();
    if (!open_ || end_loop_) break;
    std::optional<Event> event = queue_.Take();
    // The timer yields to queued events and to a running pass; timer_due_ is a flag, so many ticks
    // make one event.
    if (!event && timer_due_ && !AcceptAllRunning()) {
      timer_due_ = false;
      event = Stamp(event::kTimer, 0);
    }
    if (!event) {
      if (AcceptAllRunning()) {
        // One step per idle turn: each step posts an event, which the next turns deliver before
        // the pass moves on.
        AdvanceAcceptAll();
      } else {
        engine_.Watch(*this);
        // The watch may have posted to this window, or closed it.
        if (open_ && !end_loop_ && queue_.Empty()) {
          data::GiveBackReadLocks();
          engine_.backend().WaitForInput(*this);
        }
      }
      continue;
    }
    EventAnswer answer = Dispatch(*event);
    // Only kContinue gets the default processing; kEndLoop also leaves the loop.
    if (answer == EventAnswer::kEndLoop) break;
    if (answer == EventAnswer::kContinue) DefaultProcessing(*event);
  }
}

void Window::DeliverToolEvents() {
  // A handler may close a tool window (and so change the list) or this one.
  const std::vector<Window*> tools = tools_;
  for (Window* tool : tools) {
    while (open_ && std::ranges::find(tools_, tool) != tools_.end()) {
      std::optional<Event> event = tool->queue_.Take();
      if (!event) break;
      if (tool->Dispatch(*event) == EventAnswer::kContinue) tool->DefaultProcessing(*event);
    }
  }
}

void Window::DefaultProcessing(const Event& event) {
  // Only a close for the window itself (control 0) closes it, and the cleared open_ then ends
  // Run's loop.
  if ((event.code == event::kCloseWindow || event.code == event::kCloseDown) &&
      event.control == 0) {
    Close();
    return;
  }
  if (event.code != event::kAccepted) return;
  const Control* c = Find(event.control);
  if (!c || (c->kind != ControlKind::kButton && c->kind != ControlKind::kMenuItem)) return;
  // The close action posts kCloseWindow instead of closing at once, so the handler sees that event
  // and can keep the window open by not answering kContinue.
  if (c->action == StandardAction::kClose) Post(event::kCloseWindow);
  if (c->action == StandardAction::kHelp) engine_.ShowHelp(title_);
}

void Window::SetKeyCode(int key_code) {
  current_.key_code = key_code;
  // A nonzero code keeps the engine's last character and text; 0 clears them there as well, so
  // later stamped events report no key.
  engine_.SetLastKey(key_code, key_code ? engine_.LastKeyChar() : 0,
                     key_code ? engine_.LastKeyText() : 0);
  if (!key_code) {
    current_.key_char = 0;
    current_.key_text = 0;
  }
}

// --- Focus and the accept-all pass --------------------------------------------

void Window::Select(int control) {
  Control* c = Find(control);
  if (!c) return;
  focus_ = control;
  // An editable control gets its whole text selected, with the caret at its end.
  if (c->IsEditable()) {
    c->sel_start = 0;
    c->caret = c->screen.size();
  }
  Post(event::kSelected, control);
}

void Window::AcceptAll() {
  // The pass starts at control 1. With nothing queued and no loop running, the first step is taken
  // now, since no idle turn of Run would take it.
  accept_all_next_ = 1;
  if (queue_.Empty() && !handler_) AdvanceAcceptAll();
}

bool Window::Takes(const Control& c) const {
  if (!c.IsEditable() || c.ReadOnly()) return false;
  // Hidden or disabled, it or what holds it; a tab merely not shown counts.
  for (const Control* at = &c; at; at = at->parent ? &controls_[at->parent - 1] : nullptr) {
    if (at->hidden || at->disabled) return false;
  }
  return true;
}

void Window::Reveal(int control) {
  // Each tab above the control becomes its sheet's selected tab, so nested sheets all switch; a
  // sheet is posted only when its tab changes.
  for (const Control* at = Find(control); at && at->parent; at = &controls_[at->parent - 1]) {
    if (at->kind != ControlKind::kTab) continue;
    Control& sheet = controls_[at->parent - 1];
    if (sheet.selected_tab == at->number) continue;
    sheet.selected_tab = at->number;
    Post(event::kNewSelection, sheet.number);
  }
}

void Window::StopAcceptAll(int control) {
  // The pass ends before Reveal and Select post their events, so those events are not taken for
  // steps of the pass.
  accept_all_next_ = 0;
  Reveal(control);
  Select(control);
}

void Window::AdvanceAcceptAll() {
  // Resumes at accept_all_next_, skips controls the pass does not read, posts one event for the
  // first it reads and returns past it. Example: with only control 2 read among 3, the first call
  // posts accepted for 2, and the next skips 3 and posts completed.
  while (accept_all_next_ > 0 && accept_all_next_ <= ControlCount()) {
    Control& c = controls_[accept_all_next_ - 1];
    ++accept_all_next_;
    if (!Takes(c)) continue;
    if (ReadBackText(c) == ReadBack::kRejected) {
      Post(event::kRejected, c.number);
      StopAcceptAll(c.number);
      return;
    }
    // Empty or all-space text counts as blank; a blank required control gets the focus but no
    // event of its own.
    if (c.Required() && c.screen.find_first_not_of(' ') == std::string::npos) {
      StopAcceptAll(c.number);
      return;
    }
    Post(event::kAccepted, c.number);
    return;
  }
  accept_all_next_ = 0;
  Post(event::kCompleted);
}

int Window::FirstIncomplete() const {
  for (const Control& c : controls_) {
    // Uses the pass's blank test on the shown text, but only for entries and combos, and reads
    // nothing back.
    if ((c.kind == ControlKind::kEntry || c.kind == ControlKind::kCombo) && c.Required() &&
        Takes(c) && c.screen.find_first_not_of(' ') == std::string::npos) {
      return c.number;
    }
  }
  return 0;
}

void Window::Display(int first, int last) {
  // A first of 0 means all; a last below first shows just first. The range is clipped to existing
  // controls, while the backend gets the range as asked.
  if (first == 0) {
    first = 1;
    last = ControlCount();
  }
  if (last < first) last = first;
  for (int n = std::max(first, 1); n <= std::min(last, ControlCount()); ++n) {
    ShowVariable(controls_[n - 1]);
  }
  engine_.backend().Redisplay(*this, first, last);
}

void Window::Change(int control, std::string_view value) {
  Control* c = Find(control);
  if (!c) return;
  // The value goes into the variable and Display shows it from there, so the control shows what
  // the variable holds.
  c->use.StoreText(value);
  Display(control, control);
}

// --- Properties -----------------------------------------------------------------

std::string Window::Text(int control) const {
  if (control == 0) return title_;
  const Control* c = Find(control);
  return c ? c->text : std::string();
}

void Window::SetText(int control, std::string_view text) {
  if (control == 0) {
    title_ = std::string(text);
  } else if (Control* c = Find(control)) {
    c->text = std::string(text);
  } else {
    return;
  }
  // Reached only when the title or a control changed; an unknown control returned above.
  engine_.backend().Redisplay(*this, control, control);
}

int Window::Type(int control) const {
  const Control* c = Find(control);
  return c ? static_cast<int>(c->kind) : 0;
}

bool Window::Hidden(int control) const {
  const Control* c = Find(control);
  return c && c->hidden;
}

void Window::SetHidden(int control, bool hidden) {
  if (Control* c = Find(control)) {
    c->hidden = hidden;
    engine_.backend().Redisplay(*this, control, control);
  }
}

bool Window::Disabled(int control) const {
  const Control* c = Find(control);
  return c && c->disabled;
}

void Window::SetDisabled(int control, bool disabled) {
  if (Control* c = Find(control)) {
    c->disabled = disabled;
    engine_.backend().Redisplay(*this, control, control);
  }
}

bool Window::Masked(int control) const {
  const Control* c = Find(control);
  return c != nullptr && c->Masked();
}

void Window::SetMasked(int control, bool masked) {
  if (Control* c = Find(control)) {
    c->entry_settings = masked ? c->entry_settings | entry_setting::kPassword
                               : c->entry_settings & ~entry_setting::kPassword;
    engine_.backend().Redisplay(*this, control, control);
  }
}

void Window::SetPosition(int control, int x, int y, int width, int height) {
  if (Control* c = Find(control)) {
    c->x = x;
    c->y = y;
    c->width = width;
    c->height = height;
    // The list is resized too, so its rows follow the new height.
    if (c->list) c->list->SetSize(width, height);
    engine_.backend().Redisplay(*this, control, control);
  }
}

void Window::Resize(int width, int height) {
  if (!Resizable()) return;
  // Clamped below at the declared size: declared 200 by 100 and asked for 150 by 300 gives 200 by
  // 300.
  width = std::max(width, declared_width_);
  height = std::max(height, declared_height_);
  // No kSized event and no redraw when the size does not change.
  if (width == frame_.width && height == frame_.height) return;
  frame_.width = width;
  frame_.height = height;
  Post(event::kSized);
  engine_.backend().Redisplay(*this, 0, 0);
}

bool Window::Immediate(int control) const {
  const Control* c = Find(control);
  return c && c->immediate;
}

void Window::SetImmediate(int control, bool immediate) {
  if (Control* c = Find(control)) {
    c->immediate = immediate;
    // Only a list's ListControl follows the flag; a combo's list keeps the value it was built
    // with.
    if (c->list && c->kind == ControlKind::kList) c->list->immediate = immediate;
  }
}

std::vector<int> Window::AlertKeys(int control) const {
  const Control* c = Find(control);
  return c ? c->alert_keys : std::vector<int>();
}

void Window::AddAlertKey(int control, int key_code) {
  Control* c = Find(control);
  // A key already listed is not added again.
  if (c && !AlertedBy(control, key_code)) c->alert_keys.push_back(key_code);
}

void Window::RemoveAlertKey(int control, int key_code) {
  if (Control* c = Find(control)) std::erase(c->alert_keys, key_code);
}

bool Window::AlertedBy(int control, int key_code) const {
  const Control* c = Find(control);
  // A key code of 0 never alerts.
  return c && key_code != 0 &&
         std::find(c->alert_keys.begin(), c->alert_keys.end(), key_code) != c->alert_keys.end();
}

UseVariable Window::Use(int control) const {
  const Control* c = Find(control);
  return c ? c->use : UseVariable();
}

void Window::SetUse(int control, UseVariable use) {
  Control* c = Find(control);
  if (!c) return;
  c->use = use;
  if (c->kind == ControlKind::kList) c->list->SetUse(use);
  ShowVariable(*c);
}

void Window::SetHotKey(int control, int key_code) {
  if (Control* c = Find(control)) c->hot_key = key_code;
}

void Window::SetDefaultButton(int control) {
  // Clears the flag on every other control; a number that names no button leaves the window with
  // none.
  for (Control& c : controls_)
    c.default_button = c.number == control && c.kind == ControlKind::kButton;
  engine_.backend().Redisplay(*this, 0, 0);
}

int Window::Choice(int control) const {
  const Control* c = Find(control);
  if (!c) return 0;
  // A sheet's choice is its shown tab's position among its direct children, from 1: a sheet 3 with
  // tabs 4 and 7 showing 7 gives 2.
  if (c->kind == ControlKind::kSheet) {
    int index = 0;
    for (const Control& tab : controls_) {
      if (tab.parent != control) continue;
      ++index;
      if (tab.number == c->selected_tab) return index;
    }
    return 0;
  }
  return c->list ? c->list->Selected() : 0;
}

void Window::SetChoice(int control, int choice) {
  Control* c = Find(control);
  if (!c) return;
  if (c->kind == ControlKind::kSheet) {
    int index = 0;
    for (const Control& tab : controls_) {
      // A choice beyond the tab count leaves the shown tab as it was; the sheet is redisplayed
      // either way.
      if (tab.parent == control && ++index == choice) c->selected_tab = tab.number;
    }
  } else if (c->list) {
    c->list->SetSelected(choice);
  }
  engine_.backend().Redisplay(*this, control, control);
}

void Window::SetFrom(int control, data::RecordQueue* queue) {
  Control* c = Find(control);
  if (!c || !c->list) return;
  // The list lets go of the old source before the owned one is replaced, so it never points at a
  // destroyed source.
  c->list->SetSource(nullptr);
  c->own_source = queue ? std::make_unique<QueueListSource>(queue) : nullptr;
  c->list->SetSource(c->own_source.get());
  engine_.backend().Redisplay(*this, control, control);
}

ListControl* Window::List(int control) {
  Control* c = Find(control);
  return c ? c->list.get() : nullptr;
}

const ListControl* Window::List(int control) const {
  const Control* c = Find(control);
  return c ? c->list.get() : nullptr;
}

// --- Services ---------------------------------------------------------------------

int Window::Message(const MessageRequest& request) { return engine_.Message(request); }

bool Window::ChooseFile(const FileDialogRequest& request, std::string* chosen) {
  return engine_.ChooseFile(request, chosen);
}

void Window::Beep() { engine_.Beep(); }

void Window::SetBusy(bool busy) { engine_.SetBusy(busy); }

int Window::TextWidth(const std::string& text) const {
  // Measures in the font and size the window was declared with.
  return engine_.backend().TextWidth(frame_.font, frame_.font_size, text);
}

}  // namespace vaultara::ui
