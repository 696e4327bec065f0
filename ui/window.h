#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/control.h"
#include "ui/event_codes.h"
#include "ui/event_queue.h"
#include "ui/key_codes.h"
#include "ui/list_control.h"
#include "ui/window_declaration.h"
#include "ui/window_services.h"

namespace vaultara::ui {

class WindowEngine;
class Window;

// The program's handler of one event: it reads the window's current event
// and answers what the engine does next.
using EventHandler = std::function<EventAnswer(Window&)>;

// An open window: its controls by number, its queue of events and its loop.
//
// The program runs a window with Run, which delivers the queued events one
// at a time to its handler until the window closes or the handler ends the
// loop; when the queue is empty the backend waits for input. Controls are
// numbered from 1 as declared (menus and items included); every method that
// takes a control number ignores a number that names no control, and the
// getters then answer empty, 0 or false.
//
// The input methods are what a backend calls for the user's keys and mouse;
// the getters at the end read what the window shows, for drawing and for
// tests.
//
// Windows are made by WindowEngine::Open and belong to whoever opened them;
// destroying one closes it. Post may be called from any thread, everything
// else only from the thread that runs the engine's windows.
class Window {
 public:
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  WindowEngine& engine() const { return engine_; }
  // The window's own declared settings (font, position, size, settings bits;
  // its controls left out). Text(0) gives the title as it is now.
  const WindowDeclaration& Frame() const { return frame_; }
  bool IsOpen() const { return open_; }
  // A window put out of sight while it stays open (the program locked):
  // the desktop does not show it, and it takes no input until shown again,
  // when it receives event::kRevealed.
  void Conceal(bool concealed);
  bool Concealed() const { return concealed_; }
  // The window a tool window stands beside (WindowEngine::OpenTool); null
  // for a stacked window. A tool window takes input while its owner is on
  // top.
  Window* Owner() const { return owner_; }
  // The open tool windows beside this one, in the order they were opened.
  const std::vector<Window*>& Tools() const { return tools_; }
  // Whether the person's input reaches this window now: it is on top, or it
  // is a tool window beside the window on top.
  bool TakesInput() const;
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  Control* Find(int control);
  const Control* Find(int control) const;

  // The window's loop: delivers events to handler until the window closes
  // or handler answers kEndLoop. After each event that handler answers with
  // kContinue the engine does its own processing: a close window event
  // closes the window, a button or menu item with a standard action carries
  // it out. The window stays open after kEndLoop until Close.
  void Run(const EventHandler& handler);
  bool Running() const { return handler_ != nullptr; }
  // Closes the window: it leaves the engine's stack, its loop ends and the
  // window below gets gain focus. Idempotent.
  void Close();

  // Queues an event for a control (0: the window). Works whether or not the
  // control is hidden or disabled.
  void Post(int code, int control = 0);
  // A timer event (event::kTimer) every so many milliseconds while the
  // window waits for input; 0 stops it. The events do not pile up: however
  // often the timer went off while the window's loop was not running (a
  // form open over it), the loop gets one, once nothing else is queued.
  void SetTimer(int milliseconds);
  // The backend's timer went off.
  void TimerElapsed() {
    if (timer_ms_ > 0) timer_due_ = true;
  }
  // Delivers an event to the running handler at once, in the middle of the
  // current one, and returns its answer (queued and answered kContinue when
  // the window is not running).
  EventAnswer Send(int code, int control);

  // The event being handled (or handled last) and its parts.
  // Whether events wait in the queue for the loop to deliver.
  bool Pending() const { return !queue_.Empty(); }
  const Event& CurrentEvent() const { return current_; }
  int EventCode() const { return current_.code; }
  int EventControl() const { return current_.control; }
  // The control last accepted, 0 before any.
  int AcceptedControl() const { return accepted_; }
  int FocusedControl() const { return focus_; }
  int KeyCode() const { return current_.key_code; }
  char KeyChar() const { return current_.key_char; }
  // The typed character whole: KeyChar's byte, or in UTF-8 the sequence of a
  // character beyond ASCII; empty for other keys.
  std::string KeyText() const { return UnpackCharacter(current_.key_text); }
  // Sets the key code of the event being handled and the one later events
  // report (0 clears both).
  void SetKeyCode(int key_code);

  // Gives a control the focus (selected follows), selecting an entry's text.
  void Select(int control);
  // Starts the accept-all pass: every entry, combo and text box that is not
  // hidden, disabled or read-only (on whichever tab) is read back and
  // accepted in turn, as if the user had left it; a rejected one, or a
  // required one left blank, ends the pass and gets the focus, its tab shown;
  // otherwise completed follows the last.
  void AcceptAll();
  bool AcceptAllRunning() const { return accept_all_next_ > 0; }
  // The first required entry or combo that the pass would read whose text
  // is blank; 0 when none.
  int FirstIncomplete() const;
  // Shows the variables again in controls first to last (0: all).
  void Display(int first = 0, int last = 0);
  // Stores value into a control's variable and shows it.
  void Change(int control, std::string_view value);
  // Copies what entries show into their variables, without events, where
  // the picture takes the text (0: every control).
  void Update(int control = 0);

  // The caret of an entry, combo or text box, counted from 1 (1: before the
  // first character); 0 for other controls.
  int Caret(int control) const;
  // Puts the caret at position caret (from 1) and selects the characters
  // from there to position last (none when last < caret), so that the next
  // typed character replaces them.
  void SetSelection(int control, int caret, int last);

  // Properties. Control 0 is the window: its Text is the title.
  std::string Text(int control) const;
  void SetText(int control, std::string_view text);
  int Type(int control) const;
  bool Hidden(int control) const;
  void SetHidden(int control, bool hidden);
  bool Disabled(int control) const;
  void SetDisabled(int control, bool disabled);
  // An entry that shows its text masked, or as it is.
  bool Masked(int control) const;
  void SetMasked(int control, bool masked);
  bool Immediate(int control) const;
  void SetImmediate(int control, bool immediate);
  // Moves a control to x, y and makes it width by height dialog units; a
  // list then shows as many rows as the new height holds.
  void SetPosition(int control, int x, int y, int width, int height);
  // The window's size in dialog units, as Frame() then gives it. A window
  // declared with setting::kResize takes any size down to its declared one
  // and posts sized when it changes; any other keeps its size.
  void Resize(int width, int height);
  bool Resizable() const { return (frame_.settings & setting::kResize) != 0; }
  // The size the window was declared with, the least it takes.
  int DeclaredWidth() const { return declared_width_; }
  int DeclaredHeight() const { return declared_height_; }
  std::vector<int> AlertKeys(int control) const;
  void AddAlertKey(int control, int key_code);
  void RemoveAlertKey(int control, int key_code);
  UseVariable Use(int control) const;
  void SetUse(int control, UseVariable use);
  // A key code that presses a button or menu item (0: none).
  void SetHotKey(int control, int key_code);
  // Makes a button the window's default, the one Enter presses, in place of
  // the one declared or set before; 0 leaves the window without one.
  void SetDefaultButton(int control);
  // The tab shown by a sheet, or the highlighted row of a list or combo.
  int Choice(int control) const;
  void SetChoice(int control, int choice);
  // Binds a list or combo to the rows of a queue (null: none). The queue
  // belongs to the program and must outlive the binding.
  void SetFrom(int control, data::RecordQueue* queue);
  // The list of a list or combo control, null for other kinds.
  ListControl* List(int control);
  const ListControl* List(int control) const;
  std::string Icon() const { return icon_; }
  void SetIcon(std::string icon) { icon_ = std::move(icon); }

  // Services.
  int Message(const MessageRequest& request);
  bool ChooseFile(const FileDialogRequest& request, std::string* chosen);
  void Beep();
  void SetBusy(bool busy);
  // The width in pixels of a text in the window's font.
  int TextWidth(const std::string& text) const;

  // Input, as a backend turns the user's actions into it. Input on a hidden
  // or disabled control is ignored, as the user cannot reach it.
  void PressKey(int key_code);
  // Text typed or pasted, one character at a time into the focused
  // control. An entry takes no control character (tab, line break, NUL,
  // escape...): each is refused with a beep. A text box takes tabs, and a
  // line break in any form ("\n", "\r", "\r\n") as Enter makes it.
  void TypeText(std::string_view text);
  void Click(int control, int button = key::kMouseLeft);
  void DoubleClick(int control);
  // A double click on a line of a text box (from 0, a line being what ends
  // in a line break): the caret goes to the line's start first.
  void DoubleClickLine(int control, int line);
  // A click on a row of a list shown from the top (visible_row from 0).
  void ClickRow(int control, int visible_row, int button = key::kMouseLeft);
  void DoubleClickRow(int control, int visible_row);
  // A click on the expand or contract box of a tree row.
  void ClickTreeBox(int control, int visible_row);
  void ScrollBar(int control, ScrollAction action, int position = 0);
  // The horizontal scroll bar of a list moved to position (whole columns).
  void ScrollColumns(int control, int position);
  // The right edge of a list column dragged to width pixels.
  void DragColumnEdge(int control, int column, int width);
  void ChooseTab(int tab);
  void PressCloseBox();
  // Opens or closes a combo's drop-down list.
  void ToggleDropDown(int combo);

  // What the window shows: a control's text as a person sees it (an entry's
  // text with masked characters hidden, a caption without its "&", a sheet's
  // tab title, the window's title for 0), whether it can be seen at all
  // (neither it nor its tab hidden), and a list's visible rows.
  std::string Shows(int control) const;
  bool Visible(int control) const;
  std::vector<ListRowView> Rows(int control) const;
  int DefaultButton() const;

 private:
  friend class WindowEngine;
  class ControlEvents;
  enum class ReadBack : uint8_t { kUnchanged, kAccepted, kRejected };

  explicit Window(WindowEngine& engine) : engine_(engine) {}
  std::string Build(const WindowDeclaration& declaration);
  std::string AddControl(const ControlDeclaration& declaration, int parent);
  void Opened(const WindowDeclaration& declaration);

  EventAnswer Dispatch(const Event& event);
  // Hands the tool windows' queued events to their handlers.
  void DeliverToolEvents();
  void DefaultProcessing(const Event& event);
  void AdvanceAcceptAll();
  void StopAcceptAll(int control);
  // Whether the accept-all pass reads a control back: an entry, combo or
  // text box that is not read-only, with neither it nor what holds it hidden
  // or disabled (a tab that is merely not shown does not count).
  bool Takes(const Control& c) const;
  // Shows the tabs that hold a control, posting new selection to each sheet
  // that changes tab.
  void Reveal(int control);
  Event Stamp(int code, int control) const;

  // Input helpers.
  bool Reachable(int control) const;
  bool Focusable(const Control& c) const;
  void FocusByUser(int control, bool select_all);
  void MoveFocus(int step);
  void Alert(int control);
  bool AlertedBy(int control, int key_code) const;
  void Press(int control, bool take_focus);
  bool HotKey(int key_code);
  // F1: presses the window's Help button, or asks for the help of its title
  // when it has none.
  void ShowHelp();
  // Shows a top-level menu's items as a context menu and presses the one
  // chosen.
  void OpenMenu(int menu);
  // Ctrl+Tab and Ctrl+PgDn step to the next tab (1), Ctrl+Shift+Tab and
  // Ctrl+PgUp to the one before (-1); 0 for any other key.
  static int TabStep(int key_code);
  // Steps the sheet holding the focus (else the first sheet) by step tabs,
  // wrapping around; false when there is no sheet of two tabs to step.
  bool StepTab(int step);
  void EditKey(Control& c, int key_code);
  // Ctrl+A, and cut, copy and paste with Ctrl+X, C, V or Shift+Delete,
  // Ctrl+Insert, Shift+Insert; false for any other key.
  bool ClipboardKey(Control& c, int key_code);
  void Insert(Control& c, char ch) { Insert(c, std::string_view(&ch, 1)); }
  // One character: a byte, or in UTF-8 program text its whole sequence,
  // which goes in whole or, past the entry's room, not at all.
  void Insert(Control& c, std::string_view character);
  void Edited(Control& c, bool text_changed);
  void ComboRow(int combo, int32_t row, bool chosen);
  void MouseCodes(int control, int down, int up);

  // Entries.
  void ShowVariable(Control& c);
  ReadBack ReadBackText(Control& c);
  bool StoreScreen(Control& c);
  void LeaveByUser(int control);

  WindowEngine& engine_;
  WindowDeclaration frame_;
  std::string title_;
  std::string icon_;
  std::vector<Control> controls_;
  EventQueue queue_;
  Event current_;
  int accepted_ = 0;
  int focus_ = 0;
  int declared_count_ = 0;
  int declared_width_ = 0,
      declared_height_ = 0;  // controls the declaration holds, counted before building
  int accept_all_next_ = 0;  // the next control the pass visits; 0 when none runs
  bool open_ = false;
  int timer_ms_ = 0;
  bool timer_due_ = false;
  bool concealed_ = false;
  bool end_loop_ = false;
  const EventHandler* handler_ = nullptr;
  Window* owner_ = nullptr;     // set for a tool window
  std::vector<Window*> tools_;  // the open tool windows beside this one
  EventHandler tool_handler_;   // a tool window's handler, run by its owner's loop
};

}  // namespace vaultara::ui
