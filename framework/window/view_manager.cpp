/*
 * Keeps a browse's sort orders in a queue, its own or one passed in, and turns the active one into
 * the order and filter texts of a data view. The usual path is Initialise, then DefineSortOrder,
 * then LimitRange, PutNamedFilter or ExtendOrderText on the active order. After that PositionView
 * opens the view, pushes order and filter and sets the position, and ReadNext or ReadPrevious step
 * through rows that CheckRow accepts. Failures are raised through the primary table's file
 * manager. told_failure_ and own_report_ are shared between Read and ReportRetrievalError so that
 * a repeated failure is told once.
 */
#include "framework/window/view_manager.h"

#include <algorithm>

#include "data/errors/error_state.h"
#include "data/errors/error_texts.h"
#include "data/expressions/expression_compiler.h"
#include "data/views/view_order.h"
#include "framework/data/file_manager.h"
#include "framework/data/file_registry.h"
#include "framework/data/relation_guard.h"
#include "platform/system_error.h"

namespace vaultara::framework {

namespace {

// Identifiers are cut to this length before lookup, so two identifiers that differ only past the
// thirtieth character name the same filter.
constexpr size_t kFilterIdLength = 30;
constexpr uint16_t kRecordRetrievalError = 1;
constexpr uint16_t kViewOpenError = 40;

// A value as the filter writes it: a text quoted, with its quotes doubled
// (and wrapped in UPPER when the name it is compared with is), a number as
// its text.
std::string Literal(const AnyValue& value, const std::string& name) {
  // Values that are not text go into the filter unquoted, exactly as AsText gives them.
  if (value.Class() != ValueClass::kString) return value.AsText();
  std::string text = value.AsText();
  // Trailing blanks are dropped, so "AB  " gives 'AB'. An all-blank text gives npos, and npos + 1
  // wraps to 0, so the whole text is erased and the literal becomes ''.
  text.erase(text.find_last_not_of(' ') + 1);
  std::string quoted = "'";
  // Each quote is doubled, so O'Neil becomes 'O''Neil'.
  for (const char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  quoted += "'";
  // The literal is wrapped only when the name starts with "UPPER(". For example, name UPPER(CODE)
  // with value ab gives UPPER('ab').
  return name.starts_with("UPPER(") ? "UPPER(" + quoted + ")" : quoted;
}

// The value a range entry applies: for a range on related fields the copy
// in its buffer, for the others the copy on its right.
const AnyValue& RangeValue(const PairEntry& entry, uint8_t kind) {
  // Buffer is filled by SetBufferFromRight in LimitRangeToFile and RefreshRangeLimits, so a file
  // range applies the related values as they stood at the last of those calls.
  return kind == RangeOnFile ? entry.Buffer : entry.Right;
}

}  // namespace

ViewManager::~ViewManager() = default;

// Current is 1-based and 0 means none. A Current past the end also gives nullptr instead of
// indexing out of the vector: Current 2 with two entries yields Entries[1].
SortOrder* ViewManager::Active() {
  if (Order == nullptr || Order->Current == 0 || Order->Current > Order->Entries.size()) {
    return nullptr;
  }
  return &Order->Entries[Order->Current - 1];
}

FileManager* ViewManager::PrimaryManager() const {
  return Primary != nullptr ? Primary->Me : nullptr;
}

// Without a primary manager the error is not raised at all.
void ViewManager::ReportViewError() {
  if (FileManager* manager = PrimaryManager()) manager->RaiseError(kViewOpenError);
}

// Without a primary manager these helpers answer a default AnyValue or an empty text.
AnyValue ViewManager::ComponentValue(const data::KeyControlBlock& key, int32_t n) const {
  FileManager* manager = PrimaryManager();
  return manager != nullptr ? manager->ComponentField(key, n) : AnyValue();
}

std::string ViewManager::ComponentName(const data::KeyControlBlock& key, int32_t n) const {
  FileManager* manager = PrimaryManager();
  return manager != nullptr ? manager->ComponentName(key, n) : std::string();
}

std::string ViewManager::KeyOrder(const data::KeyControlBlock& key) const {
  FileManager* manager = PrimaryManager();
  return manager != nullptr ? manager->KeyReadingOrder(key) : std::string();
}

// A queue passed in is used as given and Kill leaves it allocated. Otherwise an owned queue is
// made and DisposeOrder lets Kill free it. Paging values are reset on every call.
void ViewManager::Initialise(data::View& view, RelationGuard& primary,
                             SortOrderQueue* order_queue) {
  View = &view;
  Primary = &primary;
  if (order_queue != nullptr) {
    Order = order_queue;
    DisposeOrder = false;
  } else {
    own_order_ = std::make_unique<SortOrderQueue>();
    Order = own_order_.get();
    DisposeOrder = true;
  }
  PageSize = 20;
  PagesBehind = 2;
  PagesAhead = 0;
  Timeout = 60;
  // Tables whose file has no manager are skipped. The loop ends at the first table whose Use
  // answers other than LevelBenign, so later tables are not readied.
  for (const data::ViewTable* table : view.Declaration().Tables()) {
    FileManager* manager = TheFileRegistry().ManagerOf(table->file);
    if (manager != nullptr && manager->Use(3) != LevelBenign) break;
  }
}

// Only the first definition makes itself active (Current 0 becomes 1). The number returned is
// 1-based, so the third call returns 3. FreeElement starts at component 1 because no range fixes
// any component yet.
int32_t ViewManager::DefineSortOrder(data::KeyControlBlock& key) {
  SortOrder entry;
  entry.MainKey = &key;
  entry.RangeList = std::make_unique<BufferedPairList>();
  entry.FreeElement = ComponentValue(key, 1);
  entry.LimitType = RangeNone;
  entry.Order = KeyOrder(key);
  Order->Entries.push_back(std::move(entry));
  if (Order->Current == 0) Order->Current = 1;
  return static_cast<int32_t>(Order->Entries.size());
}

// The field is matched by address in the primary file's declaration, giving its 1-based number.
// That number is then sought among the key's field numbers: the fourth field on a key over fields
// [2, 4] is component 2. The range is replaced only after a match, so a field outside the key
// leaves the old range untouched.
bool ViewManager::StartRange(const data::FieldDescriptor& field, uint8_t kind, int32_t* component) {
  SortOrder* active = Active();
  FileManager* manager = PrimaryManager();
  if (active == nullptr || active->MainKey == nullptr || manager == nullptr) return false;
  const KeyEntry* entry = manager->KeyOf(*active->MainKey);
  if (entry == nullptr) return false;
  const auto& fields = manager->File->declaration->fields;
  int32_t number = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (&fields[i] == &field) number = static_cast<int32_t>(i) + 1;
  }
  *component = 0;
  for (size_t i = 0; i < entry->Fields.size() && number != 0; ++i) {
    if (entry->Fields[i].field_number == number) *component = static_cast<int32_t>(i) + 1;
  }
  if (*component == 0) return false;
  active->LimitType = kind;
  active->RangeList = std::make_unique<BufferedPairList>();
  // Each component before the ranged one is fixed by a copy of its current value.
  for (int32_t i = 1; i < *component; ++i) {
    active->RangeList->AppendFieldCopy(ComponentValue(*active->MainKey, i));
  }
  return true;
}

// Callers reach this only after StartRange or LimitRangeToFile found an active order with a key.
// The order text goes back to the key's own text, which drops earlier ExtendOrderText additions.
void ViewManager::FinishRange() {
  SortOrder& active = *Active();
  // When the range fixes every component, FreeComponentIndex answers 0 and FreeElement keeps its
  // previous field.
  if (const uint8_t free = FreeComponentIndex(); free != 0) {
    active.FreeElement = ComponentValue(*active.MainKey, free);
  }
  active.Order = KeyOrder(*active.MainKey);
}

void ViewManager::LimitRange(const data::FieldDescriptor& field) {
  int32_t component = 0;
  if (!StartRange(field, RangeOnValue, &component)) return;
  // The ranged component's own value is appended too, so a range on component 2 holds two entries.
  Active()->RangeList->AppendFieldCopy(ComponentValue(*Active()->MainKey, component));
  FinishRange();
}

void ViewManager::LimitRange(const data::FieldDescriptor& field, const AnyValue& variable) {
  int32_t component = 0;
  if (!StartRange(field, RangeOnVariable, &component)) return;
  Active()->RangeList->AppendFieldCopy(variable);
  FinishRange();
}

void ViewManager::LimitRange(const data::FieldDescriptor& field, const AnyValue& low,
                             const AnyValue& high) {
  int32_t component = 0;
  if (!StartRange(field, RangeBetween, &component)) return;
  // Low and high become the last two entries; FreeComponentIndex, ViewFilterText and
  // PrepareNewRecord all rely on that placement.
  Active()->RangeList->AppendFieldCopy(low);
  Active()->RangeList->AppendFieldCopy(high);
  FinishRange();
}

void ViewManager::LimitRangeToFile(const std::vector<AnyValue>& related) {
  SortOrder* active = Active();
  if (active == nullptr || active->MainKey == nullptr || PrimaryManager() == nullptr) return;
  const int32_t components = PrimaryManager()->ComponentCount(*active->MainKey);
  active->LimitType = RangeOnFile;
  active->RangeList = std::make_unique<BufferedPairList>();
  // Stops at the shorter of the two lists, so three related values on a two-component key fix only
  // the first two components.
  for (size_t i = 0; i < related.size() && static_cast<int32_t>(i) < components; ++i) {
    active->RangeList->AppendPair(ComponentValue(*active->MainKey, static_cast<int32_t>(i) + 1),
                                  related[i]);
  }
  active->RangeList->SetBufferFromRight();
  FinishRange();
}

void ViewManager::ExtendOrderText(const std::string& text) {
  SortOrder* active = Active();
  if (active == nullptr) return;
  std::string order = active->Order;
  // Starting from order "A", text "B" gives "A,B" and text "*C" gives "C".
  if (order.empty()) {
    order = text;
  } else if (text.starts_with("*")) {
    order = text.substr(1);
  } else {
    order += "," + text;
  }
  PutOrderText(order);
}

std::string ViewManager::ViewFilterText() {
  SortOrder* active = Active();
  std::string text;
  if (active == nullptr) return text;
  const uint8_t kind = active->LimitType;
  static const std::vector<PairEntry> kNoEntries;
  const std::vector<PairEntry>& entries =
      active->RangeList != nullptr ? active->RangeList->List : kNoEntries;
  // RangeNone and any kind above RangeOnFile add no range terms; only the named filters count.
  if (active->MainKey != nullptr && kind >= RangeOnValue && kind <= RangeOnFile) {
    const data::KeyControlBlock& key = *active->MainKey;
    // A between range over three entries gives one equality term, then the bounds on component 2.
    // For example: CUST = 'X' AND DATE >= low AND DATE <= high.
    const size_t equal = kind == RangeBetween && entries.size() >= 2 ? entries.size() - 2
                         : kind == RangeBetween                      ? 0
                                                                     : entries.size();
    for (size_t i = 0; i < equal; ++i) {
      const std::string name = ComponentName(key, static_cast<int32_t>(i) + 1);
      if (!text.empty()) text += " AND ";
      text += name + " = " + Literal(RangeValue(entries[i], kind), name);
    }
    if (kind == RangeBetween && entries.size() >= 2) {
      const std::string name = ComponentName(key, static_cast<int32_t>(equal) + 1);
      if (!text.empty()) text += " AND ";
      text += name + " >= " + Literal(entries[equal].Right, name);
      text += " AND " + name + " <= " + Literal(entries[equal + 1].Right, name);
    }
  }
  // Named filters follow in their stored, descending order, each one bracketed and joined with
  // AND.
  if (active->Filter != nullptr) {
    for (const NamedFilter& filter : *active->Filter) {
      text += text.empty() ? "(" : " AND (";
      text += filter.Text + ")";
    }
  }
  return text;
}

void ViewManager::RebuildViewFilter() {
  if (View == nullptr) return;
  const std::string text = ViewFilterText();
  // The view reports a filter that does not compile only when it reads; it
  // is refused here instead, and the view keeps the filter it had.
  if (!text.empty() && data::CompileExpression(text) == nullptr) {
    ReportViewError();
    return;
  }
  View->SetFilter(text);
}

void ViewManager::PushOrderToView() {
  SortOrder* active = Active();
  if (View == nullptr || active == nullptr) return;
  // As with the filter, an order text that does not parse is refused before it reaches the view,
  // which keeps its old order. An empty text is passed on without parsing.
  if (!active->Order.empty() && !data::ParseOrder(active->Order).ok) {
    ReportViewError();
    return;
  }
  View->SetOrder(active->Order);
}

bool ViewManager::RefreshRangeLimits() {
  SortOrder* active = Active();
  if (active == nullptr || active->RangeList == nullptr) return false;
  std::vector<PairEntry>& entries = active->RangeList->List;
  // Copies Left into Right only when the two differ, so a refresh that finds nothing new answers
  // false and skips the filter rebuild.
  auto take = [&](PairEntry& entry) {
    if (entry.Left.Equals(entry.Right)) return false;
    entry.Right.Assign(entry.Left);
    return true;
  };
  bool changed = false;
  switch (active->LimitType) {
    // A value range has no entry here: its values were fixed when LimitRange ran.
    case RangeOnVariable:
      changed = !entries.empty() && take(entries.back());
      break;
    case RangeBetween:
      if (entries.size() >= 2) {
        PairEntry& low = entries[entries.size() - 2];
        PairEntry& high = entries.back();
        // When low moved, both bounds are taken together. Otherwise only high is compared.
        if (!low.Left.Equals(low.Right)) {
          low.Right.Assign(low.Left);
          high.Right.Assign(high.Left);
          changed = true;
        } else {
          changed = take(high);
        }
      }
      break;
    case RangeOnFile:
      if (!active->RangeList->RightMatchesBuffer()) {
        active->RangeList->SetBufferFromRight();
        changed = true;
      }
      break;
    default:
      break;
  }
  if (changed) RebuildViewFilter();
  return changed;
}

// Opened is cleared even without a view, so the next OpenView tries to open again.
void ViewManager::CloseView() {
  if (Opened && View != nullptr) View->Close();
  Opened = false;
}

std::string ViewManager::FreeComponentName() {
  const uint8_t free = FreeComponentIndex();
  SortOrder* active = Active();
  if (free == 0 || active == nullptr) return {};
  return ComponentName(*active->MainKey, free);
}

// The range's entry count, plus one unless it is a between range, names the first free component.
// A value range on component 2 has two entries, giving 3. A between range on component 2 has three
// entries, also giving 3. With no range the answer is 1. On a two-component key, 3 is past the end
// and gives 0.
uint8_t ViewManager::FreeComponentIndex() {
  SortOrder* active = Active();
  if (active == nullptr || active->MainKey == nullptr || PrimaryManager() == nullptr) return 0;
  size_t index = 0;
  if (active->LimitType >= RangeOnValue && active->LimitType <= RangeOnFile &&
      active->RangeList != nullptr) {
    index = active->RangeList->List.size();
  }
  if (active->LimitType != RangeBetween) ++index;
  const auto components = static_cast<size_t>(PrimaryManager()->ComponentCount(*active->MainKey));
  return index > components ? 0 : static_cast<uint8_t>(index);
}

// Every entry's range, filters and order text are cleared, even in a queue passed in. The queue
// itself is freed only when this manager made it.
void ViewManager::Kill() {
  if (Order != nullptr) {
    for (SortOrder& entry : Order->Entries) {
      entry.RangeList.reset();
      entry.Filter.reset();
      entry.Order.clear();
    }
  }
  if (DisposeOrder) {
    own_order_.reset();
    Order = nullptr;
    DisposeOrder = false;
  }
}

int32_t ViewManager::Read(bool forward) {
  for (;;) {
    const int32_t error = forward ? View->Next() : View->Previous();
    // A success or the end of the view forgets the last told failure, so the same failure met
    // later is told again.
    if (error == 0 || error == data::err::kRecordNotAvailable) told_failure_.clear();
    if (error == data::err::kRecordNotAvailable) return LevelNotify;
    if (error != 0) {
      // A file that failed from outside (a share gone down, a disk's read
      // error, a file cut or changed by another program) is told, and the
      // window stays with what it shows, to be tried again: it is not the
      // window's failure.
      const bool told = ReportRetrievalError();
      return told && !FailedFromOutside() ? LevelFatal : LevelNotify;
    }
    // Any answer other than 0 or 1 skips the row, and the loop reads on in the same direction.
    switch (CheckRow()) {
      case 0:
        return LevelBenign;
      case 1:
        return LevelNotify;
      default:
        break;
    }
  }
}

// The file error code is kept as text, so it is compared with the decimal text of each platform
// code.
bool ViewManager::FailedFromOutside() {
  if (data::ErrorCode() != data::err::kFileSystemError) return false;
  const std::string& code = data::FileErrorCode();
  for (const platform::SysError outside :
       {platform::syserr::kUnreachable, platform::syserr::kReadFault,
        platform::syserr::kFileCorrupt, platform::syserr::kStaleData}) {
    if (code == std::to_string(outside)) return true;
  }
  return false;
}

// The failure is keyed by both codes joined with ":". A failure equal to the last one told returns
// false before anything is raised. Without a manager it is recorded and counts as told.
bool ViewManager::ReportRetrievalError() {
  const std::string failure = std::to_string(data::ErrorCode()) + ":" + data::FileErrorCode();
  if (failure == told_failure_) return false;
  told_failure_ = failure;
  FileManager* manager = PrimaryManager();
  if (manager == nullptr) return true;
  // Told just before, by the table's own manager rather than by this view
  // (an insert whose numbering met a file cut short): not told twice, nor
  // taken for a new failure that ends the window.
  ErrorReporter* errors = manager->Errors;
  if (errors != nullptr && errors->dispatched() != own_report_ &&
      errors->LastTold(kRecordRetrievalError, failure)) {
    return false;
  }
  manager->RaiseError(kRecordRetrievalError);
  // The reporter's count just after this raise is kept. A later different count means someone else
  // has reported since, which the check above needs.
  if (errors != nullptr) own_report_ = errors->dispatched();
  return true;
}

int32_t ViewManager::ReadNext() { return Read(true); }

int32_t ViewManager::ReadPrevious() { return Read(false); }

// Order and filter are pushed on every call, not only when the view is first opened.
void ViewManager::OpenView() {
  if (View == nullptr) return;
  if (!Opened) {
    // A view that did not open stays closed, so that the next call tries
    // again rather than reading from it.
    if (View->Open() != 0) {
      ReportViewError();
      return;
    }
    Opened = true;
  }
  PushOrderToView();
  RebuildViewFilter();
}

int32_t ViewManager::PrepareNewRecord(bool keep_buffers) {
  if (View == nullptr || PrimaryManager() == nullptr) return LevelNotify;
  if (!keep_buffers) {
    for (const data::ViewTable* table : View->Declaration().Tables()) {
      data::ClearRecord(*table->file->declaration, table->file->record, 0);
      // The memos too: a new record must not start with the notes of the
      // record last read.
      for (auto& memo : table->file->memos) {
        std::fill(memo->buffer.begin(), memo->buffer.end(), ' ');
      }
    }
  }
  // A between range assigns only its equality entries, because low and high give no single value.
  // A file range assigns the values held in Buffer.
  if (SortOrder* active = Active();
      active != nullptr && active->MainKey != nullptr && active->RangeList != nullptr) {
    const uint8_t kind = active->LimitType;
    const std::vector<PairEntry>& entries = active->RangeList->List;
    size_t count = 0;
    if (kind == RangeOnValue || kind == RangeOnVariable || kind == RangeOnFile) {
      count = entries.size();
    } else if (kind == RangeBetween && entries.size() >= 2) {
      count = entries.size() - 2;
    }
    for (size_t i = 0; i < count; ++i) {
      ComponentValue(*active->MainKey, static_cast<int32_t>(i) + 1)
          .Assign(RangeValue(entries[i], kind));
    }
  }
  return PrimaryManager()->PrimeNewRecord(true);
}

// When opening failed, OpenView has already reported it, so nothing more is told here.
void ViewManager::PositionView(int32_t n) {
  OpenView();
  if (!Opened) return;
  if (View->Set(n) != 0) ReportViewError();
}

void ViewManager::PositionAtStart() { PositionView(0); }

void ViewManager::PutNamedFilter(const std::string& text) { PutNamedFilter(text, "5 Standard"); }

void ViewManager::PutNamedFilter(const std::string& text, const std::string& id) {
  SortOrder* active = Active();
  if (active == nullptr) return;
  if (active->Filter == nullptr) active->Filter = std::make_unique<std::vector<NamedFilter>>();
  std::vector<NamedFilter>& filters = *active->Filter;
  const std::string key = id.substr(0, kFilterIdLength);
  // Kept descending by identifier.
  auto at = std::find_if(filters.begin(), filters.end(),
                         [&](const NamedFilter& f) { return f.Id <= key; });
  const bool found = at != filters.end() && at->Id == key;
  if (text.empty()) {
    if (found) filters.erase(at);
    return;
  }
  if (found) {
    at->Text = text;
  } else {
    filters.insert(at, NamedFilter{key, text});
  }
}

void ViewManager::PutOrderText(const std::string& text) {
  if (SortOrder* active = Active()) active->Order = text;
}

bool ViewManager::SelectSortOrder(int32_t n) {
  if (Order == nullptr) return false;
  // Zero or a negative n selects 1. A number past the last entry leaves Current unchanged. Nothing
  // reaches the view until the next push.
  const auto wanted = static_cast<size_t>(std::max(n, 1));
  if (wanted == Order->Current || wanted > Order->Entries.size()) return false;
  Order->Current = wanted;
  return true;
}

// The base class accepts every row it is given.
int32_t ViewManager::CheckRow() { return 0; }

}  // namespace vaultara::framework
