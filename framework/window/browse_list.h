#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/queues/record_queue.h"
#include "data/views/view.h"
#include "framework/data/field_pair_list.h"
#include "framework/window/popup_menu.h"
#include "framework/window/toolbar_router.h"
#include "framework/window/view_manager.h"
#include "framework/window/window_component.h"

namespace vaultara::framework {

class ProcedureWindow;

// The rows of a browse page: a queue of rows, each with the view position
// it was read at. The position is binary and kept at its exact length.
class BrowseQueue {
 public:
  virtual ~BrowseQueue() = default;
  virtual int32_t Count() = 0;
  // Appends (inserts at position) the row buffer with the position last set.
  virtual void Append() = 0;
  virtual void Insert(int32_t position) = 0;
  // Loads row n into the row buffer and its position; false when there is
  // no row n.
  virtual bool Fetch(int32_t n) = 0;
  virtual void Update() = 0;
  // Deletes the row last fetched.
  virtual void Delete() = 0;
  virtual void Free() = 0;
  // The view position of the row last fetched (or set).
  virtual std::string Position() = 0;
  virtual void SetPosition(std::string position) = 0;
};

// The list control a browse fills.
class IListControl {
 public:
  virtual ~IListControl() = default;
  // The highlighted row the control reports.
  virtual int32_t Choice() = 0;
  virtual int32_t Control() = 0;
  // The rows the control shows at once.
  virtual int32_t Items() = 0;
  virtual bool Visible() = 0;
  virtual void SetChoice(int32_t row) = 0;
  virtual void SetControl(int32_t control) = 0;
};

// A browse queue over a record queue and a list control of a window.
class ListBehavior : public BrowseQueue, public IListControl {
 public:
  ListBehavior(ui::Window& window, int32_t control, data::RecordQueue& queue)
      : Q(queue), LC(control), window_(window) {}

  int32_t Count() override { return Q.Count(); }
  void Append() override;
  void Insert(int32_t position) override;
  bool Fetch(int32_t n) override;
  void Update() override;
  void Delete() override;
  void Free() override;
  std::string Position() override { return position_; }
  void SetPosition(std::string position) override { position_ = std::move(position); }

  int32_t Choice() override;
  int32_t Control() override { return LC; }
  int32_t Items() override;
  bool Visible() override;
  void SetChoice(int32_t row) override;
  void SetControl(int32_t control) override { LC = control; }

  data::RecordQueue& Q;
  int32_t LC;

 private:
  ui::Window& window_;
  std::vector<std::string> positions_;  // one per row of Q
  std::string position_;                // the row buffer's
};

// Shows the rows of a view in a list control one page at a time: it keeps
// the rows that fit on screen in its queue, reads more as the user scrolls
// (from the stored view position of the row at the page's edge, never
// re-reading the rows shown), keeps the highlighted record in place when the
// list is reloaded, and connects the list to its buttons (insert, change,
// delete, view, select, print), its popup menu, its locators and the update
// form that edits a record.
//
// The procedure initialises it, defines its sort orders, maps the view's
// fields to the row's, attaches locators and names its buttons; the window's
// first refresh loads the first page (or, while the list cannot be seen,
// marks the load pending for the next refresh). Everything runs on the
// thread of the window.
class BrowseList : public ViewManager, public WindowComponent {
 public:
  BrowseList() = default;
  ~BrowseList() override;

  // WindowComponent.
  void Dispose() override { Kill(); }
  bool NeedsRefresh() override { return RefreshRangeLimits(); }
  void PushControls() override { ReloadSelectedRecord(); }

  // Replaced ViewManager operations.
  bool RefreshRangeLimits() override;
  void Kill() override;
  int32_t ReadNext() override;
  int32_t ReadPrevious() override;

  virtual uint8_t RunUpdateForm(uint8_t request);
  virtual uint8_t EditInPlace(uint8_t request);
  // Reads up to ItemsToFill rows beside the page (1 upwards, 2 downwards);
  // ItemsToFill is left with the number not found.
  virtual void FillRows(int32_t direction);
  virtual bool SwitchSortOrder(int32_t n);
  virtual bool ReportReadFailure();
  virtual void AfterUpdateForm(uint8_t request, uint8_t response);
  virtual void RepositionFromBuffer();
  virtual void RepositionOnRecord();
  virtual void MeasureThumbRange();
  // Mode 1 rebuilds around the highlighted row; mode 2 starts where the
  // caller positioned the view.
  virtual void RebuildPage(int32_t mode);
  void Refresh(bool force) override;
  virtual void JumpToEnd(int32_t event);
  virtual void StepOneRow(int32_t event);
  virtual void StepOnePage(int32_t event);
  void RegisterAlerts() override;
  virtual void StoreRow();
  virtual bool ChangeSortOrder(int32_t n, bool force);
  virtual void OnLocatorAccepted();
  int32_t HandleEvent() override;
  virtual bool OnListKey();
  virtual void OnLocate();
  virtual void OnRowSelected();
  // 0 handles the current event.
  virtual void OnScroll(int32_t event);
  virtual void OnNavigate(int32_t code);
  virtual void LoadRowIntoRecord();
  virtual void ReloadSelectedRecord();
  void ShowValues() override;

  // Over a record queue shown by list control of window.
  void Initialise(int32_t list_control, data::View& view, data::RecordQueue& list_queue,
                  ProcedureWindow& window, RelationGuard& primary);
  // Over any list control and browse queue, which must outlive the browse.
  void Initialise(IListControl& list_control, data::View& view, BrowseQueue& list_queue,
                  ProcedureWindow& window, RelationGuard& primary);
  int32_t DefineSortOrder(ScrollThumb* thumb, data::KeyControlBlock& key);
  void AttachLocator(SingleKeyLocator& locator);
  // Field of the view shown in field of the row.
  void MapField(const AnyValue& table_field, const AnyValue& row_field);
  void JoinToolbar(ToolbarRouter& toolbar);

  // The list queue and control as the browse sees them.
  BrowseQueue& Rows() { return *ListQueue; }
  IListControl& List() { return *Ilc; }
  // Posts a new selection to the list, as a move of the highlight does.
  void PostNewSelection();
  ui::Window& Win() const;

  bool ActiveInvisible = false;
  bool AllowUnfilled = false;
  uint16_t AskProcedure = 0;
  std::unique_ptr<ListBehavior> Behavior;
  int32_t ChangeControl = 0;
  int32_t DeleteControl = 0;
  int32_t InsertControl = 0;
  int32_t PrintControl = 0;
  int32_t QueryControl = 0;
  int32_t SelectControl = 0;
  int32_t ToolControl = 0;
  int32_t ViewControl = 0;
  int32_t CurrentChoice = 0;
  int32_t CurrentEvent = 0;
  std::unique_ptr<FieldPairList> Fields;
  bool FileLoaded = false;
  bool HasThumb = false;
  bool HideSelect = false;
  IListControl* Ilc = nullptr;
  int32_t ItemsToFill = 0;
  int32_t LastChoice = 0;
  int32_t LastItems = 0;
  BrowseQueue* ListQueue = nullptr;
  bool LoadPending = false;
  bool Loaded = false;
  bool NeedRefresh = false;
  std::unique_ptr<PopupMenu> Popup;
  int32_t PrevChoice = 0;
  uint16_t PrintProcedure = 0;
  bool QuickScan = false;
  bool RetainRow = false;
  bool SelectWholeRecord = false;
  bool Selecting = false;
  std::unique_ptr<SortOrderQueue> Sort;
  bool StartAtCurrent = false;
  ToolbarRouter* Toolbar = nullptr;
  std::unique_ptr<BrowseToolbarTarget> ToolbarItem;
  ProcedureWindow* Window = nullptr;

 private:
  // The row whose stored position is saved, or 0.
  int32_t Locate(const std::string& saved);
  // Reads one row either way, with the resets and the close on failure.
  int32_t ReadRow(bool forward);
  // Presses button for a key: false when the browse has no such button.
  bool PressButton(int32_t button, bool load_first);
  void ThumbUpkeep();
  void OnThumbDrag();
  int32_t Control() const { return Ilc != nullptr ? Ilc->Control() : 0; }

  bool short_fetch_ = false;  // the last fetch came up short
  int32_t short_direction_ = 0;
  int32_t saved_buffer_ = 0;  // the primary record held while selecting
  // A right click on the list selects its row and opens the menu once, on
  // the first new selection that follows.
  bool popup_pending_ = false;
  // The request a form's navigation turned the next round of
  // RunUpdateForm into.
  uint8_t next_request_ = 0;
};

}  // namespace vaultara::framework
