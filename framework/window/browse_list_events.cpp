// How a browse list takes part in the events of its window: selections,
// keys and clicks on the list, its buttons, the update form run for a
// record, and what its controls show.

#include "framework/data/file_manager.h"
#include "framework/data/relation_guard.h"
#include "framework/window/browse_list.h"
#include "framework/window/locators.h"
#include "framework/window/procedure_window.h"
#include "framework/window/request_codes.h"
#include "ui/event_codes.h"
#include "ui/key_codes.h"
#include "ui/window.h"

namespace vaultara::framework {

namespace {

// Keys the list asks its window to report (see RegisterAlerts) and that OnListKey acts on; a
// modified key is its key code plus the modifier's code.
constexpr int kDoubleClick = ui::key::kMouseLeftDouble;
constexpr int kRightButton = ui::key::kMouseRightUp;
constexpr int kShiftEnter = ui::key::kShift + ui::key::kEnter;
constexpr int kCtrlEnter = ui::key::kCtrl + ui::key::kEnter;
constexpr int kShiftF10 = ui::key::kShift + ui::key::kF10;

// The right button, and the keys that open a context menu from the keyboard.
bool OpensPopup(int key) {
  return key == kRightButton || key == kShiftF10 || key == ui::key::kMenuKey;
}

// Navigation codes compared with what the update form leaves in Window->VCRRequest;
// AfterUpdateForm turns either one, as it checks them, into another round of inserting.
constexpr int32_t kInsertNext = 3001;
constexpr int32_t kNextRecord = 3009;

}  // namespace

// List events are sent to their handlers. Accepted events from other controls act as buttons or
// locator entries. A rebuild that any handler asked for runs at the end. Closing the window while
// selecting settles the primary record. LevelNotify is returned only when OnListKey took the key.
int32_t BrowseList::HandleEvent() {
  if (Ilc == nullptr || Window == nullptr) return LevelBenign;
  ui::Window& win = Win();
  const int control = win.EventControl();
  const int code = win.EventCode();
  // Cleared first, so the rebuild below runs only when something during this event asked for it.
  NeedRefresh = false;
  int32_t answer = LevelBenign;
  if (control != 0 && control == Control()) {
    switch (code) {
      case ui::event::kNewSelection:
        OnRowSelected();
        break;
      case ui::event::kScrollUp:
      case ui::event::kScrollDown:
      case ui::event::kPageUp:
      case ui::event::kPageDown:
      case ui::event::kScrollTop:
      case ui::event::kScrollBottom:
        OnScroll(code);
        break;
      case ui::event::kLocate:
        OnLocate();
        break;
      case ui::event::kAlertKey:
        // A key the browse took must not also move the list's own highlight.
        if (OnListKey()) answer = LevelNotify;
        break;
      case ui::event::kScrollDrag:
        OnThumbDrag();
        break;
      default:
        break;
    }
  } else if (control == 0 && ListQueue->Count() > 0) {
    CurrentChoice = Ilc->Choice();
  }

  if (code == ui::event::kAccepted && control != 0 && control != Control()) {
    // Controls are pushed before the form runs; if that asked for a refresh, the form is skipped
    // and the page is rebuilt below instead.
    auto update = [&](uint8_t request) {
      Window->PushControls();
      if (!NeedRefresh) RunUpdateForm(request);
    };
    if (control == DeleteControl) {
      update(RequestDelete);
    } else if (control == ChangeControl) {
      update(RequestChange);
    } else if (control == InsertControl) {
      update(RequestInsert);
    } else if (control == ViewControl) {
      update(RequestView);
    } else if (control == SelectControl) {
      // The close posted here comes back with control 0 and is settled by the Selecting branch at
      // the end.
      Window->Response = ResponseCompleted;
      win.Post(ui::event::kCloseWindow);
    } else if (control == PrintControl) {
      ReloadSelectedRecord();
      if (!NeedRefresh) {
        Window->RunUpdate(PrintProcedure, RequestProcess);
        LoadRowIntoRecord();
      }
    } else if (control == ToolControl) {
      Popup->OpenToolbox("Browse Actions");
    } else {
      // Any other accepted control goes to the active locator, which returns early for a control
      // that is not its own entry.
      OnLocatorAccepted();
    }
  }

  if (NeedRefresh) {
    // Around the highlighted row: a re-read that failed left the view
    // anywhere.
    RebuildPage(1);
    NeedRefresh = false;
    ShowValues();
    PostNewSelection();
  } else if (code == ui::event::kCloseWindow && control == 0 && Selecting && Primary != nullptr &&
             Primary->Me != nullptr) {
    // On completion the saved record is restored first, and then the chosen row, or the whole
    // record with SelectWholeRecord, is loaded over it. Any other response only restores the
    // record saved for the selection.
    if (Window->Response == ResponseCompleted) {
      Primary->Me->RestoreRecordSnapshot(&saved_buffer_, nullptr, false);
      if (SelectWholeRecord) {
        ReloadSelectedRecord();
      } else {
        LoadRowIntoRecord();
      }
    } else {
      Primary->Me->RestoreRecordSnapshot(&saved_buffer_);
    }
  }
  return answer;
}

// A choice of 0 keeps the previous CurrentChoice. A pending popup opens only when the event's key
// is one that opens menus; otherwise the window refreshes.
void BrowseList::OnRowSelected() {
  if (ListQueue->Count() > 0) {
    const int32_t choice = Ilc->Choice();
    if (choice > 0) CurrentChoice = choice;
    LastChoice = CurrentChoice;
  }
  LoadRowIntoRecord();
  if (popup_pending_ && OpensPopup(Win().KeyCode())) {
    popup_pending_ = false;
    Popup->ShowMenu();
  } else {
    Window->Refresh(false);
  }
}

// The posted accepted event comes back through HandleEvent as if the button had been clicked. A
// button of 0 returns false, so the caller can try the key elsewhere.
bool BrowseList::PressButton(int32_t button, bool load_first) {
  if (button == 0) return false;
  if (load_first) LoadRowIntoRecord();
  Win().Post(ui::event::kAccepted, button);
  ShowValues();
  PostNewSelection();
  return true;
}

bool BrowseList::OnListKey() {
  ui::Window& win = Win();
  const int key = win.KeyCode();
  if (key == kRightButton) {
    const ui::ListControl* list = win.List(Control());
    const int32_t row = list != nullptr ? list->MouseRow() : 0;
    // MouseRow counts from the first row shown, so with Top 20 and MouseRow 3 the highlight goes
    // to row 22; the posted selection then opens the menu in OnRowSelected.
    if (row > 0) CurrentChoice = list->Top() + row - 1;
    popup_pending_ = true;
    PostNewSelection();
    return true;
  }
  if (key == kShiftF10 || key == ui::key::kMenuKey) {
    // From the keyboard, on the highlighted row.
    popup_pending_ = true;
    PostNewSelection();
    return true;
  }
  const bool rows = ListQueue->Count() > 0;
  if (rows) {
    // The key acts on the row the list shows highlighted, even when the
    // click that moved it is still to be reported.
    if (const int32_t choice = Ilc->Choice(); choice > 0) CurrentChoice = choice;
    switch (key) {
      case kDoubleClick:
        // While selecting, a double click presses Select without loading the row first; otherwise
        // it loads the row and presses Change.
        return PressButton(Selecting ? SelectControl : ChangeControl, !Selecting);
      case ui::key::kInsert:
        return PressButton(InsertControl, false);
      case ui::key::kDelete:
        return PressButton(DeleteControl, false);
      case kShiftEnter:
        return PressButton(ViewControl, true);
      case kCtrlEnter:
        return PressButton(ChangeControl, true);
      default:
        break;
    }
  }
  // A key that no button took goes to the active locator. On success the view is positioned on the
  // free key component, the page is rebuilt from there (mode 2), and the locator then adjusts the
  // highlight.
  SortOrder* active = Active();
  bool located = false;
  if (active != nullptr && active->Locator != nullptr && active->Locator->OnKey()) {
    PositionView(FreeComponentIndex());
    RebuildPage(2);
    active->Locator->AfterReposition();
    located = true;
  }
  // With rows, every key that reaches here is taken, even one nothing acted on.
  if (located || rows) {
    ShowValues();
    PostNewSelection();
    return true;
  }
  // An empty list takes only Insert, through its button.
  return key == ui::key::kInsert && PressButton(InsertControl, false);
}

void BrowseList::OnLocatorAccepted() {
  SortOrder* active = Active();
  if (active == nullptr || active->Locator == nullptr) return;
  SingleKeyLocator& locator = *active->Locator;
  if (locator.Control == 0 || Win().EventControl() != locator.Control) return;
  if (!locator.OnEntryAccepted()) return;
  PositionView(FreeComponentIndex());
  // The list gets the focus back before its page is rebuilt around the located record.
  Win().Select(Control());
  RebuildPage(2);
  locator.AfterReposition();
  ShowValues();
  PostNewSelection();
}

// A query object is the only thing that answers the locate event, and this
// program attaches none.
void BrowseList::OnLocate() {}

// Repeats the form while it leaves a navigation request in Window->VCRRequest, clearing that
// request at the start of each round. A right-button key code is cleared so that a later selection
// does not open the popup.
uint8_t BrowseList::RunUpdateForm(uint8_t request) {
  uint8_t response = ResponseCancelled;
  do {
    next_request_ = 0;
    if (Window->VCRRequest != nullptr) *Window->VCRRequest = 0;
    if (Win().KeyCode() == kRightButton) Win().SetKeyCode(0);
    if (AskProcedure != 0) {
      // When PrepareNewRecord fails, the insert is cancelled without running the form, but
      // AfterUpdateForm still rebuilds the page.
      if (request == RequestInsert && PrepareNewRecord() != LevelBenign) {
        response = ResponseCancelled;
      } else {
        response = Window->RunUpdate(AskProcedure, request);
      }
      AfterUpdateForm(request, response);
    } else {
      response = EditInPlace(request);
    }
    // An insert-next chosen by AfterUpdateForm becomes the request of the next round.
    if (next_request_ != 0) request = next_request_;
  } while (Window->VCRRequest != nullptr && *Window->VCRRequest != 0);
  return response;
}

// Records are edited in their forms only.
uint8_t BrowseList::EditInPlace(uint8_t /*request*/) { return ResponseCancelled; }

// When completed, a delete removes the highlighted row from the queue before the page is rebuilt
// around the highlight, and other requests reposition on the record. A form that did not complete
// only rebuilds the page.
void BrowseList::AfterUpdateForm(uint8_t request, uint8_t response) {
  if (response == ResponseCompleted) {
    View->Flush();
    if (request == RequestDelete) {
      if (ListQueue->Fetch(CurrentChoice)) ListQueue->Delete();
      RebuildPage(1);
    } else {
      RepositionOnRecord();
    }
  } else {
    RebuildPage(1);
  }
  const int32_t navigation = Window->VCRRequest != nullptr ? *Window->VCRRequest : 0;
  // Either code keeps inserting. The primary record buffer is zero-filled for the next new record,
  // and any other navigation goes to OnNavigate.
  if (navigation == kInsertNext || (navigation == kNextRecord && request == RequestInsert)) {
    next_request_ = RequestInsert;
    if (Primary != nullptr && Primary->Me != nullptr && Primary->Me->File != nullptr) {
      data::FileControlBlock& file = *Primary->Me->File;
      std::fill_n(file.record, file.record_length, '\0');
    }
  } else if (navigation != 0) {
    OnNavigate(navigation);
  }
  // Controls are redrawn only after the last round, not between rounds of the form.
  if (Window->VCRRequest == nullptr || *Window->VCRRequest == 0) {
    MeasureThumbRange();
    ShowValues();
    PostNewSelection();
    Win().Select(Control());
  }
}

// Change, Delete, Print and the locator entry are enabled only while there are rows. Select is
// enabled only while selecting for a RequestSelect window, and is disabled and hidden with
// HideSelect. The highlight is set last, then the list is redrawn.
void BrowseList::ShowValues() {
  if (Ilc == nullptr || Window == nullptr) return;
  ui::Window& win = Win();
  const bool rows = ListQueue->Count() > 0;
  SortOrder* active = Active();
  if (active != nullptr && active->Locator != nullptr) {
    active->Locator->ShowSearch();
    if (active->Locator->Control != 0) win.SetDisabled(active->Locator->Control, !rows);
  }
  for (int32_t button : {ChangeControl, DeleteControl, PrintControl}) {
    if (button != 0) win.SetDisabled(button, !rows);
  }
  // An empty list has no highlighted row.
  if (!rows) CurrentChoice = 0;
  if (SelectControl != 0) {
    if (Selecting) {
      win.SetDisabled(SelectControl, !(rows && Window->Request == RequestSelect));
      // Enter takes the highlighted row.
      if (const ui::Control* select = win.Find(SelectControl);
          select != nullptr && !select->default_button) {
        win.SetDefaultButton(SelectControl);
      }
    } else if (HideSelect) {
      win.SetDisabled(SelectControl, true);
      win.SetHidden(SelectControl, true);
    }
  }
  ThumbUpkeep();
  if (Toolbar != nullptr) Toolbar->ShowButtonStates();
  if (Popup != nullptr) Popup->RefreshToolbox();
  // The highlight is set before the display, so the redrawn list shows it.
  Ilc->SetChoice(CurrentChoice);
  win.Display(Control(), Control());
}

void BrowseList::RegisterAlerts() {
  if (Ilc == nullptr || Window == nullptr) return;
  ui::Window& win = Win();
  const int32_t list = Control();
  win.AddAlertKey(list, kDoubleClick);
  win.AddAlertKey(list, kRightButton);
  win.AddAlertKey(list, kShiftF10);
  win.AddAlertKey(list, ui::key::kMenuKey);
  if (ui::ListControl* control = win.List(list)) {
    // Alerts set again find the bar switched off by the first time.
    HasThumb = HasThumb || control->vscroll;
    control->vscroll = false;
  }
  // Each sort order's locator registers its own keys on the list, not only the active one.
  for (SortOrder& entry : Sort->Entries) {
    if (entry.Locator != nullptr) entry.Locator->RegisterAlerts(list);
  }
  struct ButtonItem {
    int32_t control;
    int key;
    const char* text;
    const char* item;
  };
  // Each button the browse has adds its key as an alert on the list and a popup item that mimics
  // the button. Print and Select have no key, and Select appears only while selecting.
  const ButtonItem items[] = {{InsertControl, ui::key::kInsert, "&Insert", "!&Insert"},
                              {ChangeControl, kCtrlEnter, "&Change", "!&Change"},
                              {DeleteControl, ui::key::kDelete, "&Delete", "!&Delete"},
                              {ViewControl, kShiftEnter, "&View", "!&View"},
                              {PrintControl, 0, "&Print", "!&Print"},
                              {Selecting ? SelectControl : 0, 0, "&Select", "!&Select"}};
  for (const ButtonItem& item : items) {
    if (item.control == 0) continue;
    if (item.key != 0) win.AddAlertKey(list, item.key);
    Popup->AddMimicItem(item.text, static_cast<int16_t>(item.control), item.item);
  }
  // The toolbox item goes after a separator, below the button items.
  if (ToolControl != 0) {
    Popup->AppendItem("-");
    const std::string name =
        Popup->AddMimicItem("&Toolbox", static_cast<int16_t>(ToolControl), "!&Toolbox");
    Popup->ShowOnToolbox(name, false);
  }
}

}  // namespace vaultara::framework
