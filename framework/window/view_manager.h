#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/files/file_control_block.h"
#include "data/values/record_declaration.h"
#include "data/views/view.h"
#include "framework/data/any_value.h"
#include "framework/data/field_pair_list.h"
#include "framework/data/message_levels.h"

namespace vaultara::framework {

class FileManager;
class RelationGuard;
class SingleKeyLocator;
class ScrollThumb;

// The kinds of range limit a sort order can carry.
enum RangeLimit : uint8_t {
  RangeNone = 0,
  RangeOnValue = 1,     // the key components up to the ranged one equal their values now
  RangeOnVariable = 2,  // the ranged component equals a variable
  RangeBetween = 3,     // the ranged component lies between a low and a high variable
  RangeOnFile = 4,      // the components equal the values of related fields
};

// A filter of a sort order, known by an identifier of up to 30 characters.
struct NamedFilter {
  std::string Id;
  std::string Text;
};

// One sort order of a view manager: the key it follows, its order text, its
// range limits and its named filters (kept by identifier, descending, so that
// "5 Standard" comes before "3 Locator").
//
// RangeList holds, in order, one entry per key component the range fixes:
// its Left refers to the component's field (or to the variable the range
// follows) and its Right holds the value the range applies; for a range on
// related fields Left is the component, Right the related field and Buffer
// the value the range applies.
struct SortOrder {
  std::unique_ptr<std::vector<NamedFilter>> Filter;  // made by the first PutNamedFilter
  AnyValue FreeElement;  // the first key component the range leaves free
  uint8_t LimitType = RangeNone;
  data::KeyControlBlock* MainKey = nullptr;
  std::string Order;
  std::unique_ptr<BufferedPairList> RangeList;
  SingleKeyLocator* Locator = nullptr;
  std::unique_ptr<FieldPairList> Resets;
  ScrollThumb* Thumb = nullptr;
};

// The sort orders of a view manager; Current (1-based) is the active one.
struct SortOrderQueue {
  std::vector<SortOrder> Entries;
  size_t Current = 0;
};

// Owns one view for a browse and drives it: keeps the browse's sort orders,
// turns the active one into the view's order and filter texts, opens,
// positions and reads the view, and reports what goes wrong through the
// primary table's file manager: message 40 ("View Open Error") when the view
// cannot be opened or take its order, filter or position, leaving the view as
// it was; message 1 ("Record Retrieval Error") when a read fails other than
// at the end of the view. A failure told once is not told again while the
// reads keep meeting it (a file cut or changed underneath fails every
// read): the rows then end where it struck, and the window stays.
//
// A key that ignores case sorts its texts as LOWER of them, so the order text
// made from such a key names LOWER(field); ranges and filters name
// UPPER(field), which the key matches as well when comparing for equality.
//
// Changes of sort order, order text and filters reach the view only when
// OpenView, PushOrderToView or RebuildViewFilter run; PositionView runs all
// three.
class ViewManager {
 public:
  ViewManager() = default;
  virtual ~ViewManager();
  ViewManager(const ViewManager&) = delete;
  ViewManager& operator=(const ViewManager&) = delete;

  // With no order text yet it becomes text; text starting with "*" replaces
  // it (without the "*"); other text is appended after ",". Then
  // PutOrderText.
  virtual void ExtendOrderText(const std::string& text);
  virtual void RebuildViewFilter();
  virtual void PushOrderToView();
  // Takes the range's sources again; true when the range changed and the
  // filter was rebuilt.
  virtual bool RefreshRangeLimits();
  virtual void CloseView();
  // The expression name of the free key component ("UPPER(" name ")" for a
  // text of a key that ignores case); empty when there is none.
  virtual std::string FreeComponentName();
  // The number of the free key component; 0 without a key or past its end.
  virtual uint8_t FreeComponentIndex();
  virtual void Kill();
  // The next (previous) row that CheckRow accepts: LevelBenign; LevelNotify
  // at the end of the view or of the range; LevelFatal after message 1.
  virtual int32_t ReadNext();
  virtual void OpenView();
  virtual int32_t ReadPrevious();
  // Clears the view's record buffers (unless keep_buffers), puts the range's
  // values into their key components so that the new record lies inside the
  // range, and has the primary file manager prime it.
  virtual int32_t PrepareNewRecord(bool keep_buffers = false);
  // Opens the view and positions it at the first row whose first n order
  // items are at or after the values in the record buffers.
  virtual void PositionView(int32_t n);
  virtual void PositionAtStart();
  virtual void PutNamedFilter(const std::string& text);
  // An empty text removes the filter of that identifier.
  virtual void PutNamedFilter(const std::string& text, const std::string& id);
  virtual void PutOrderText(const std::string& text);
  // Makes sort order n (0 means 1) active; false when it already is.
  virtual bool SelectSortOrder(int32_t n);
  // 0 accepts the row just read; a derived class may answer 1 (out of range:
  // stop) or 2 (skip it).
  virtual int32_t CheckRow();

  // Takes view and primary (whose file manager reports), uses order_queue
  // or makes its own, and readies every table of the view for use, stopping
  // at the first that fails.
  void Initialise(data::View& view, RelationGuard& primary, SortOrderQueue* order_queue = nullptr);
  // Appends a sort order following key, with no range and the key's order
  // text; returns its number.
  int32_t DefineSortOrder(data::KeyControlBlock& key);
  // A range on the current value of field, a component of the active sort
  // order's key, and of the components before it.
  void LimitRange(const data::FieldDescriptor& field);
  // A range on field equal to variable (the components before it keep their
  // current values).
  void LimitRange(const data::FieldDescriptor& field, const AnyValue& variable);
  // A range on field between low and high.
  void LimitRange(const data::FieldDescriptor& field, const AnyValue& low, const AnyValue& high);
  // A range on the key's first components equal to related fields, in order.
  void LimitRangeToFile(const std::vector<AnyValue>& related);

  // The active sort order; nullptr when none is defined.
  SortOrder* Active();
  // The file manager of the primary table; nullptr before Initialise.
  FileManager* PrimaryManager() const;
  // The filter text the active sort order makes (what RebuildViewFilter sets).
  std::string ViewFilterText();
  // Raises message 1 for the read that just failed, unless the same failure
  // was the last told and no read has succeeded since; true when it did.
  bool ReportRetrievalError();
  // The read that just failed met a file failed from outside the program:
  // its share or disk, or another program that cut or changed it.
  static bool FailedFromOutside();

  bool DisposeOrder = false;
  bool Opened = false;
  SortOrderQueue* Order = nullptr;
  uint16_t PagesAhead = 0;
  uint16_t PagesBehind = 2;
  uint16_t PageSize = 20;
  RelationGuard* Primary = nullptr;
  uint16_t Timeout = 60;
  data::View* View = nullptr;

 private:
  // Starts a range of kind on the active sort order with its entries for the
  // key components before component (1-based); false when field is no
  // component of its key.
  bool StartRange(const data::FieldDescriptor& field, uint8_t kind, int32_t* component);
  void FinishRange();
  // The field of the primary record behind key component n (1-based) of
  // key, and its expression name.
  AnyValue ComponentValue(const data::KeyControlBlock& key, int32_t n) const;
  std::string ComponentName(const data::KeyControlBlock& key, int32_t n) const;
  std::string KeyOrder(const data::KeyControlBlock& key) const;
  int32_t Read(bool forward);
  void ReportViewError();

  std::unique_ptr<SortOrderQueue> own_order_;
  // The error and file error code of the failure last told; empty when a
  // read has succeeded since.
  std::string told_failure_;
  // The reporter's count of messages just after this view last told one.
  uint64_t own_report_ = 0;
};

}  // namespace vaultara::framework
