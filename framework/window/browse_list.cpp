/*
 * Shows a page of records in a window list: ListBehavior keeps the list's queue and each row's
 * view position in step, and BrowseList fills that page from a view in the active sort order,
 * scrolls it, and copies the highlighted row back into the primary table's record. FillRows reads
 * past one edge of the page, stores each row's fields and position, and drops rows beyond
 * LastItems at the far edge. RebuildPage refills the page around a saved row, and ChangeSortOrder
 * and Refresh decide when a rebuild is due. Initialise must run before any other call; Kill undoes
 * it.
 */
#include "framework/window/browse_list.h"

#include <algorithm>

#include "framework/data/file_manager.h"
#include "framework/data/relation_guard.h"
#include "framework/window/locators.h"
#include "framework/window/procedure_window.h"
#include "framework/window/request_codes.h"
#include "ui/event_codes.h"
#include "ui/key_codes.h"
#include "ui/window.h"

namespace vaultara::framework {

namespace {

constexpr int32_t kUpwards = 1;
constexpr int32_t kDownwards = 2;
constexpr int kRightButton = ui::key::kMouseRightUp;

}  // namespace

// --- ListBehavior ---

void ListBehavior::Append() {
  // Every method here changes Q and positions_ together, so row n of Q has its view position at
  // positions_[n-1].
  Q.Append();
  positions_.push_back(position_);
}

void ListBehavior::Insert(int32_t position) {
  const int32_t count = Q.Count();
  // An out-of-range position appends: with 5 rows, 0 or 9 becomes 6.
  if (position < 1 || position > count + 1) position = count + 1;
  Q.InsertAt(position);
  positions_.insert(positions_.begin() + (position - 1), position_);
}

bool ListBehavior::Fetch(int32_t n) {
  if (n < 1 || n > Q.Count()) return false;
  Q.FetchAt(n);
  position_ = positions_[static_cast<size_t>(n - 1)];
  return true;
}

void ListBehavior::Update() {
  const int32_t at = Q.CurrentPosition();
  // Acts on the queue's current row and does nothing when there is none, as before any Fetch.
  if (at < 1 || at > Q.Count()) return;
  Q.Rewrite();
  positions_[static_cast<size_t>(at - 1)] = position_;
}

void ListBehavior::Delete() {
  const int32_t at = Q.CurrentPosition();
  if (at < 1 || at > Q.Count()) return;
  Q.Remove();
  positions_.erase(positions_.begin() + (at - 1));
}

void ListBehavior::Free() {
  Q.RemoveAll();
  positions_.clear();
}

int32_t ListBehavior::Choice() { return window_.Choice(LC); }

int32_t ListBehavior::Items() {
  const ui::ListControl* list = window_.List(LC);
  return list != nullptr ? list->Items() : 0;
}

bool ListBehavior::Visible() { return window_.Visible(LC); }

void ListBehavior::SetChoice(int32_t row) { window_.SetChoice(LC, row); }

// --- BrowseList: set-up ---

BrowseList::~BrowseList() { Kill(); }

void BrowseList::Initialise(int32_t list_control, data::View& view, data::RecordQueue& list_queue,
                            ProcedureWindow& window, RelationGuard& primary) {
  // Behavior is owned here and serves as both the list control and the queue for the other
  // Initialise.
  Behavior = std::make_unique<ListBehavior>(*window.Win, list_control, list_queue);
  Initialise(*Behavior, view, *Behavior, window, primary);
}

void BrowseList::Initialise(IListControl& list_control, data::View& view, BrowseQueue& list_queue,
                            ProcedureWindow& window, RelationGuard& primary) {
  Ilc = &list_control;
  ListQueue = &list_queue;
  PrevChoice = 0;
  Sort = std::make_unique<SortOrderQueue>();
  Fields = std::make_unique<FieldPairList>();
  Fields->Initialise();
  Popup = std::make_unique<PopupMenu>();
  RetainRow = true;
  Window = &window;
  Popup->Initialise(*window.Win);
  ViewManager::Initialise(view, primary, Sort.get());
  window.AddComponent(*this);
  Selecting = window.Request == RequestSelect;
  // In a selecting window the primary record is snapshotted so that Kill can restore it when no
  // selection completes.
  if (Selecting && primary.Me != nullptr) {
    primary.Me->Use(3);
    saved_buffer_ = primary.Me->SnapshotRecord();
  }
}

int32_t BrowseList::DefineSortOrder(ScrollThumb* thumb, data::KeyControlBlock& key) {
  const int32_t n = ViewManager::DefineSortOrder(key);
  // n counts from 1, so the order's entry is at n-1; each order gets its own list of reset fields.
  SortOrder& entry = Sort->Entries[static_cast<size_t>(n - 1)];
  entry.Thumb = thumb;
  entry.Resets = std::make_unique<FieldPairList>();
  entry.Resets->Initialise();
  return n;
}

void BrowseList::AttachLocator(SingleKeyLocator& locator) {
  // The locator goes to the active order; with no active order it is dropped.
  if (SortOrder* active = Active()) active->Locator = &locator;
}

void BrowseList::MapField(const AnyValue& table_field, const AnyValue& row_field) {
  Fields->AppendPair(table_field, row_field);
}

void BrowseList::JoinToolbar(ToolbarRouter& toolbar) {
  Toolbar = &toolbar;
  ToolbarItem = std::make_unique<BrowseToolbarTarget>();
  ToolbarItem->Browse = this;
  ToolbarItem->InsertButton = InsertControl;
  ToolbarItem->ChangeButton = ChangeControl;
  ToolbarItem->DeleteButton = DeleteControl;
  ToolbarItem->SelectButton = SelectControl;
  ToolbarItem->LocateButton = QueryControl;
  toolbar.RegisterTarget(*ToolbarItem, Control());
}

void BrowseList::Kill() {
  // Ilc is null before Initialise and after Kill, so a second call, such as the destructor's, does
  // nothing.
  if (Ilc == nullptr) return;
  if (Window != nullptr) Window->RemoveComponent(*this);
  // A selection that never completed gives the caller its record back.
  if (saved_buffer_ != 0 && Primary != nullptr && Primary->Me != nullptr) {
    Primary->Me->RestoreRecordSnapshot(&saved_buffer_);
  }
  // The view is closed before ViewManager::Kill, and each order's reset list is killed before Sort
  // is freed.
  CloseView();
  ViewManager::Kill();
  if (Sort != nullptr) {
    for (SortOrder& entry : Sort->Entries) {
      if (entry.Resets != nullptr) entry.Resets->Kill();
      entry.Resets.reset();
    }
  }
  Sort.reset();
  Order = nullptr;
  if (Fields != nullptr) Fields->Kill();
  Fields.reset();
  if (Popup != nullptr) Popup->Kill();
  Popup.reset();
  ToolbarItem.reset();
  Behavior.reset();
  Ilc = nullptr;
  ListQueue = nullptr;
  Window = nullptr;
}

ui::Window& BrowseList::Win() const { return *Window->Win; }

// --- Reading rows ---

int32_t BrowseList::ReadRow(bool forward) {
  const int32_t level = forward ? ViewManager::ReadNext() : ViewManager::ReadPrevious();
  // At the end of the data, the active order's reset fields are put back into the record from
  // their saved values; a fatal read closes the window.
  if (level == LevelNotify) {
    SortOrder* active = Active();
    if (active != nullptr && active->Resets != nullptr) active->Resets->SetLeftFromRight();
  } else if (level == LevelFatal) {
    Win().Post(ui::event::kCloseWindow);
  }
  return level;
}

int32_t BrowseList::ReadNext() { return ReadRow(true); }
int32_t BrowseList::ReadPrevious() { return ReadRow(false); }

void BrowseList::StoreRow() {
  // Copies the table fields into the row's fields, then records the view position of that row.
  Fields->SetRightFromLeft();
  ListQueue->SetPosition(View->Position());
}

void BrowseList::FillRows(int32_t direction) {
  // Quick scan is switched on only for a fill of more than one row.
  const bool quick = QuickScan && ItemsToFill > 1;
  if (quick) Primary->SwitchQuickScan(true);
  const bool upwards = direction == kUpwards;
  std::string boundary;
  // When the page has rows, the view restarts at the edge row, and a first read that returns that
  // same row is skipped. Trace: 10 rows, LastItems 10, one row down: the view resets to row 10,
  // row 10 is read again and skipped, the next record is read, row 1 is dropped and the new row is
  // appended.
  if (ListQueue->Count() > 0) {
    ListQueue->Fetch(upwards ? 1 : ListQueue->Count());
    boundary = ListQueue->Position();
    View->Reset(boundary);
  }
  bool first = !boundary.empty();
  while (ItemsToFill > 0) {
    const int32_t level = upwards ? ReadPrevious() : ReadNext();
    if (level == LevelNotify) break;
    if (level == LevelFatal) {
      // A fatal read counts as a short fetch in this direction for ThumbUpkeep.
      short_fetch_ = true;
      short_direction_ = direction;
      return;  // quick-scan reading stays as it is after a failure
    }
    if (first) {
      first = false;
      if (View->Position() == boundary) continue;
    }
    // Dropping the far-edge row before each insert keeps filling from growing the page past
    // LastItems.
    if (ListQueue->Count() >= LastItems) {
      ListQueue->Fetch(upwards ? ListQueue->Count() : 1);
      ListQueue->Delete();
    }
    StoreRow();
    if (upwards) {
      ListQueue->Insert(1);
    } else {
      ListQueue->Append();
    }
    --ItemsToFill;
  }
  // Whatever ItemsToFill still holds is the number of rows that could not be read; ThumbUpkeep
  // places the thumb at an end from this.
  short_fetch_ = ItemsToFill > 0;
  short_direction_ = direction;
  if (quick) Primary->SwitchQuickScan(false);
}

int32_t BrowseList::Locate(const std::string& saved) {
  // A linear search by stored position; it returns 0 when the row has left the page and leaves the
  // queue on the last row fetched.
  for (int32_t row = 1; row <= ListQueue->Count(); ++row) {
    ListQueue->Fetch(row);
    if (ListQueue->Position() == saved) return row;
  }
  return 0;
}

void BrowseList::RebuildPage(int32_t mode) {
  // A hidden list is not read unless ActiveInvisible is set; LoadPending records that a rebuild is
  // owed.
  if (!ActiveInvisible && !Ilc->Visible()) {
    LoadPending = true;
    return;
  }
  Loaded = true;
  LoadPending = false;
  Win().SetBusy(true);
  if (CurrentChoice == 0) CurrentChoice = 1;
  int32_t shift = 0;
  std::string saved;
  bool was_empty = false;
  // Mode 1 keeps the highlighted row's position in saved and restarts the view at the first row;
  // other modes start where the caller left the view, and RetainRow reserves shift rows above the
  // highlight.
  if (mode == 1) {
    if (ListQueue->Count() > 0) {
      if (!ListQueue->Fetch(CurrentChoice)) ListQueue->Fetch(ListQueue->Count());
      saved = ListQueue->Position();
      ListQueue->Fetch(1);
      View->Reset(ListQueue->Position());
    } else {
      was_empty = true;
      PositionAtStart();
    }
  } else if (RetainRow) {
    shift = CurrentChoice - 1;
  }
  const int32_t old_choice = RetainRow ? CurrentChoice : 0;
  ListQueue->Free();

  // Trace, mode 2 with RetainRow, CurrentChoice 4 and LastItems 10: 7 rows are read downward from
  // the view, saved is row 1, Locate gives 1 and shift becomes 3, so 3 rows are read upward and
  // the record lands on row 4 again.
  ItemsToFill = LastItems - shift;
  FillRows(kDownwards);
  const bool short_downwards = ItemsToFill > 0;
  auto rows = [this] { return ListQueue->Count(); };
  if (saved.empty() && rows() > 0) {
    ListQueue->Fetch(1);
    saved = ListQueue->Position();
  }
  auto locate = [&] {
    CurrentChoice = saved.empty() ? 1 : Locate(saved);
    if (RetainRow) shift = old_choice - CurrentChoice;
  };
  locate();
  // With no rows read, the view goes back to its start for the reads that follow.
  if (rows() == 0) PositionAtStart();
  ItemsToFill = AllowUnfilled ? 0 : LastItems - rows();
  if (!was_empty && (ItemsToFill > 0 || shift > 0)) {
    ItemsToFill = std::max(ItemsToFill, shift);
    FillRows(kUpwards);
    if (saved.empty() && rows() > 0) {
      ListQueue->Fetch(rows());
      saved = ListQueue->Position();
    }
    locate();
  }
  // A negative shift means the record landed below its old screen row: that many more rows are
  // read downward so the trim can drop rows from the top. The same fill tops up a page whose first
  // downward fill was not short.
  if (RetainRow && (shift < 0 || (rows() < LastItems && !short_downwards))) {
    ItemsToFill = std::max(-shift, LastItems - rows());
    FillRows(kDownwards);
    locate();
  }
  // Rows are dropped from the top while shift is negative, moving the highlight up one row each
  // time, and from the bottom otherwise.
  while (rows() > LastItems) {
    if (shift < 0) {
      ListQueue->Fetch(1);
      ++shift;
      --CurrentChoice;
    } else {
      ListQueue->Fetch(rows());
    }
    ListQueue->Delete();
  }
  if (CurrentChoice <= 0) CurrentChoice = 1;
  if (rows() > 0) {
    LoadRowIntoRecord();
  } else if (Primary != nullptr && Primary->Me != nullptr && Primary->Me->File != nullptr) {
    data::FileControlBlock& file = *Primary->Me->File;
    std::fill_n(file.record, file.record_length, '\0');
  }
  Win().SetBusy(false);
}

// --- Scrolling ---

void BrowseList::StepOneRow(int32_t event) {
  CurrentEvent = event;
  const bool up = event == ui::event::kScrollUp;
  const int32_t edge = up ? 1 : ListQueue->Count();
  // Inside the page only the highlight moves; at the edge one row is read beyond it, and FillRows
  // drops the opposite edge, so the highlight stays on the new edge row. Once FileLoaded is set,
  // nothing more is read.
  if (CurrentChoice != edge) {
    CurrentChoice += up ? -1 : 1;
  } else if (!FileLoaded) {
    ItemsToFill = 1;
    FillRows(up ? kUpwards : kDownwards);
  }
}

void BrowseList::StepOnePage(int32_t event) {
  CurrentEvent = event;
  const bool up = event == ui::event::kPageUp;
  int32_t n = Ilc->Items();
  if (!FileLoaded) {
    ItemsToFill = n;
    FillRows(up ? kUpwards : kDownwards);
    // n becomes the rows that could not be read: with 10 items and only 4 rows read, the highlight
    // moves 6 further, so the record highlighted moves a full page in all.
    n = ItemsToFill;
  }
  if (up) {
    CurrentChoice = std::max(1, CurrentChoice - n);
  } else {
    CurrentChoice = std::min(ListQueue->Count(), CurrentChoice + n);
  }
}

void BrowseList::JumpToEnd(int32_t event) {
  CurrentEvent = event;
  const bool top = event == ui::event::kScrollTop;
  if (!FileLoaded) {
    // The queue is emptied and the view put back by PositionAtStart, then a full page is read
    // downward for the top or upward for the bottom.
    ListQueue->Free();
    PositionAtStart();
    ItemsToFill = Ilc->Items();
    FillRows(top ? kDownwards : kUpwards);
  }
  CurrentChoice = top ? 1 : ListQueue->Count();
}

void BrowseList::OnScroll(int32_t event) {
  if (ListQueue->Count() == 0) return;
  // An event of 0 means the window's current event.
  if (event == 0) event = Win().EventCode();
  CurrentEvent = event;
  switch (event) {
    case ui::event::kScrollUp:
    case ui::event::kScrollDown:
      StepOneRow(event);
      break;
    case ui::event::kPageUp:
    case ui::event::kPageDown:
      StepOnePage(event);
      break;
    case ui::event::kScrollTop:
    case ui::event::kScrollBottom:
      JumpToEnd(event);
      break;
    default:
      break;
  }
  SortOrder* active = Active();
  if (active != nullptr && active->Locator != nullptr) {
    // The filter is taken before the search is cleared, to see whether the locator had narrowed
    // the view.
    const std::string filter = View->Filter();
    active->Locator->ClearSearch();
    // A filtering locator's text was a filter too: the page shows the rows
    // the search text no longer hides, around the row scrolled to.
    if (View->Filter() != filter) RebuildPage(1);
  }
  PostNewSelection();
  LoadRowIntoRecord();
}

void BrowseList::OnNavigate(int32_t code) {
  // Maps navigation codes to scroll events; any other code is ignored.
  static constexpr std::pair<int32_t, int> kEvents[] = {
      {3005, ui::event::kScrollBottom}, {3006, ui::event::kScrollTop},
      {3007, ui::event::kPageDown},     {3008, ui::event::kPageUp},
      {3009, ui::event::kScrollDown},   {3010, ui::event::kScrollUp}};
  for (const auto& [navigation, event] : kEvents) {
    if (navigation != code) continue;
    OnScroll(event);
    Window->Refresh(false);
    Window->PushControls();
    return;
  }
}

void BrowseList::OnThumbDrag() {
  const ui::ListControl* list = Win().List(Control());
  if (list == nullptr) return;
  const int position = list->ScrollPosition();
  // The position is taken as 0 to 100: at 1 or below the list goes to the top, at 100 or above to
  // the bottom. A loaded file picks a row directly, so 40 on 25 rows gives row 10; otherwise the
  // list pages up or down, and exactly 50 does nothing.
  if (position <= 1) {
    Win().Post(ui::event::kScrollTop, Control());
  } else if (position >= 100) {
    Win().Post(ui::event::kScrollBottom, Control());
  } else if (FileLoaded) {
    CurrentChoice = std::max(1, position * ListQueue->Count() / 100);
  } else if (position < 50) {
    Win().Post(ui::event::kPageUp, Control());
  } else if (position > 50) {
    Win().Post(ui::event::kPageDown, Control());
  }
}

void BrowseList::PostNewSelection() {
  // Nothing is posted while no row was or is chosen, except after a right-button release.
  if (PrevChoice == 0 && CurrentChoice == 0 && Win().KeyCode() != kRightButton) return;
  PrevChoice = CurrentChoice;
  Ilc->SetChoice(CurrentChoice);
  Win().Post(ui::event::kNewSelection, Control());
}

// The scroll bar shows where the page lies: at the top or the bottom once a
// fetch came up short there, otherwise in the middle, since no thumb object
// tells the place of a record in the whole order.
void BrowseList::ThumbUpkeep() {
  if (!HasThumb) return;
  ui::ListControl* list = Win().List(Control());
  if (list == nullptr) return;
  const int32_t rows = ListQueue->Count();
  // A page shorter than the list, with AllowUnfilled off, hides the scroll bar.
  if (rows < Ilc->Items() && !AllowUnfilled) {
    list->vscroll = false;
    return;
  }
  list->vscroll = true;
  int position = 50;
  if (FileLoaded) {
    // A loaded file gives a proportional thumb: row 5 of 20 gives 25.
    position = rows > 0 ? CurrentChoice * 100 / rows : 0;
  } else if (short_fetch_ && short_direction_ == kDownwards && CurrentChoice == rows &&
             (CurrentEvent == ui::event::kScrollDown || CurrentEvent == ui::event::kPageDown ||
              CurrentEvent == ui::event::kScrollBottom)) {
    position = 100;
  } else if (short_fetch_ && short_direction_ == kUpwards && CurrentChoice == 1 &&
             (CurrentEvent == ui::event::kScrollUp || CurrentEvent == ui::event::kPageUp ||
              CurrentEvent == ui::event::kScrollTop)) {
    position = 0;
  }
  list->SetThumb(position);
}

// No thumb object is attached by this program, so there are no limits to
// measure.
void BrowseList::MeasureThumbRange() {}

// --- Sorting and reloading ---

bool BrowseList::SwitchSortOrder(int32_t n) {
  const bool changed = SelectSortOrder(n);
  if (changed) {
    SortOrder* active = Active();
    if (active != nullptr && active->Locator != nullptr) active->Locator->ClearSearch();
  }
  return changed;
}

bool BrowseList::ChangeSortOrder(int32_t n, bool force) {
  // A view position names a row in one order only: before the order
  // changes, the highlighted row is read whole, to be found again by its
  // record afterwards.
  const bool other_order = Sort != nullptr && n != 0 && static_cast<size_t>(n) != Sort->Current;
  bool reread = false;
  // The row is reread only when the order really changes, the view is open and the highlighted row
  // can be fetched.
  if (other_order && Opened && ListQueue->Count() > 0 && ListQueue->Fetch(CurrentChoice)) {
    reread = View->Reget(ListQueue->Position()) == 0;
  }
  // The new order's locator clears its search into the record; the record
  // read stays as it was.
  int32_t snapshot = reread ? PrimaryManager()->SnapshotRecord() : 0;
  const bool changed = SwitchSortOrder(n);
  if (snapshot != 0) PrimaryManager()->RestoreRecordSnapshot(&snapshot);
  const bool range_changed = RefreshRangeLimits();
  bool result = false;
  // A rebuild is needed for a new range or order, on force, or when no page has been loaded or one
  // is owed.
  if (range_changed || changed || force || !Loaded || LoadPending) {
    SortOrder* active = Active();
    // The current reset fields are saved into their right side so that ReadRow can put them back
    // at the end of the data.
    if (active != nullptr && active->Resets != nullptr) active->Resets->SetRightFromLeft();
    PushOrderToView();
    RebuildViewFilter();
    // Normally the page is rebuilt on the reread record, on the highlighted row, or from the first
    // row; on its first load, a selecting window or one set to start at the current record is
    // positioned by PositionView instead.
    if ((!Selecting && !StartAtCurrent) || Loaded) {
      if (changed && reread) {
        OpenView();
        View->ResetToPrimaryRecord();
        RebuildPage(2);
      } else if (ListQueue->Count() > 0 && ListQueue->Fetch(CurrentChoice)) {
        View->Reset(ListQueue->Position());
        RebuildPage(2);
      } else {
        RebuildPage(1);
      }
    } else {
      PositionView(FreeComponentIndex());
      RebuildPage(2);
    }
    // A rebuild deferred for a hidden list posts nothing and returns false.
    if (!LoadPending) {
      PostNewSelection();
      MeasureThumbRange();
      result = true;
    }
  }
  // The highlighted row is copied into the record whether or not a rebuild happened.
  LoadRowIntoRecord();
  return result;
}

void BrowseList::Refresh(bool force) {
  if (Sort == nullptr) return;
  ChangeSortOrder(static_cast<int32_t>(Sort->Current), force);
}

bool BrowseList::RefreshRangeLimits() {
  if (Ilc == nullptr) return false;
  bool result = false;
  const int32_t items = Ilc->Items();
  // A changed item count, unless the whole file is loaded, sets LastItems anew and asks for a
  // rebuild; otherwise new view range limits, or reset fields that differ from their saved values,
  // do.
  if (items != LastItems && !FileLoaded) {
    LastItems = items;
    result = true;
  } else {
    SortOrder* active = Active();
    result = ViewManager::RefreshRangeLimits() || (active != nullptr && active->Resets != nullptr &&
                                                   !active->Resets->LeftMatchesRight());
  }
  if (result) LoadPending = true;
  return result;
}

void BrowseList::RepositionFromBuffer() {
  SortOrder* active = Active();
  // n is ComponentCount of the active order's main key, or 1 without one.
  const int32_t n = active != nullptr && active->MainKey != nullptr && PrimaryManager() != nullptr
                        ? PrimaryManager()->ComponentCount(*active->MainKey)
                        : 1;
  PositionView(n);
  RebuildPage(2);
  ShowValues();
}

void BrowseList::RepositionOnRecord() {
  OpenView();
  View->ResetToPrimaryRecord();
  RebuildPage(2);
}

void BrowseList::LoadRowIntoRecord() {
  if (Fields == nullptr) return;
  // An empty page blanks the table fields; a failed fetch leaves them as they were.
  if (ListQueue->Count() == 0) {
    Fields->BlankLeft();
  } else if (ListQueue->Fetch(CurrentChoice)) {
    Fields->SetLeftFromRight();
  }
}

void BrowseList::ReloadSelectedRecord() {
  if (ListQueue == nullptr || ListQueue->Count() == 0) return;
  const int32_t choice = Ilc->Choice();
  // The list control's own choice wins when one is set.
  if (choice > 0) CurrentChoice = choice;
  if (!ListQueue->Fetch(CurrentChoice)) return;
  View->Watch();
  // A row gone since the page was read leaves the view on the row after it:
  // only the row itself will do, or the form would work on another record.
  const std::string position = ListQueue->Position();
  if (View->Reget(position) != 0 || View->Position() != position) {
    // After the failure is reported, NeedRefresh is set to true.
    NeedRefresh = ReportReadFailure();
  }
}

bool BrowseList::ReportReadFailure() {
  ReportRetrievalError();
  return true;
}

}  // namespace vaultara::framework
