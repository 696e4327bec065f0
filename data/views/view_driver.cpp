/*
 * Routes the file statements made on a view's file control block to the View kept in that file's
 * driver state. Declare binds a file to this driver and to a declaration, and CreateState later
 * builds a closed View from that declaration for the file. Perform maps each operation to one View
 * call, writes text or numeric results into the call, and stores the returned code in call.error.
 * The properties expose the filter and order texts, and per join level the table count, projected
 * field count and outer-join flag.
 */
#include "data/views/view_driver.h"

#include <string>

#include "data/errors/error_state.h"
#include "data/errors/error_texts.h"
#include "data/files/state_bits.h"
#include "data/files/statements.h"

namespace vaultara::data {

namespace {

// A view's driver state: the view instance of one thread, closed or open.
class ViewState : public DriverState {
 public:
  explicit ViewState(const ViewDeclaration& declaration) : view(declaration) {}
  View view;
};

// The table at level (1-based, depth first) of declaration; nullptr past the
// last.
const ViewTable* TableAt(const ViewDeclaration& declaration, int32_t level) {
  const std::vector<const ViewTable*> tables = declaration.Tables();
  if (level < 1 || static_cast<size_t>(level) > tables.size()) return nullptr;
  return tables[static_cast<size_t>(level) - 1];
}

// Searches the join tree below parent, depth first, for the join whose child is table, and answers
// whether that join is outer; the primary table hangs by no join and yields false.
bool OuterJoin(const ViewTable& parent, const ViewTable* table) {
  for (const ViewJoin& join : parent.joins) {
    if (&join.child == table) return !join.inner;
    if (OuterJoin(join.child, table)) return true;
  }
  return false;
}

}  // namespace

ViewDriver::ViewDriver() {
  registration_.name = "VIEW";
  registration_.description = "Views over tables";
  for (Op op :
       {Op::kOpen,          Op::kClose,       Op::kSetFile,      Op::kSetView,     Op::kNext,
        Op::kPrevious,      Op::kSkip,        Op::kPositionFile, Op::kResetFile,   Op::kRegetFile,
        Op::kResetViewFile, Op::kRecordsFile, Op::kWatch,        Op::kFlush,       Op::kPut,
        Op::kDelete,        Op::kHoldFile,    Op::kRelease,      Op::kSetProperty, Op::kGetProperty,
        Op::kName,          Op::kDestroy}) {
    // Only the operations listed here are advertised as supported for a view file.
    registration_.operations.push_back(static_cast<uint8_t>(op));
  }
}

ViewDriver::~ViewDriver() = default;

void ViewDriver::Declare(FileControlBlock& file, const ViewDeclaration& declaration) {
  // Only a pointer is kept, so the declaration must outlive every state built from it; a second
  // call for the same file replaces the earlier one.
  file.driver = this;
  declarations_[&file] = &declaration;
}

View* ViewDriver::ViewOf(const FileControlBlock& file) {
  // Yields nullptr when the file has no state or its state belongs to another driver.
  auto* state = dynamic_cast<ViewState*>(file.state());
  return state != nullptr ? &state->view : nullptr;
}

std::unique_ptr<DriverState> ViewDriver::CreateState(FileControlBlock& file, int32_t* error) {
  const auto found = declarations_.find(&file);
  // A file never declared, or declared without a primary table, gets no state and
  // kInvalidFilename.
  if (found == declarations_.end() || found->second->primary.file == nullptr) {
    *error = err::kInvalidFilename;
    return nullptr;
  }
  return std::make_unique<ViewState>(*found->second);
}

void ViewDriver::Perform(OperationCall& call, DriverState& state) {
  // The static cast holds because this driver's states are only ever made by CreateState.
  View& view = static_cast<ViewState&>(state).view;
  const ViewDeclaration& declaration = view.Declaration();
  int32_t error = 0;
  switch (call.op) {
    case Op::kOpen: {
      // The view takes over the primary table's access: the writing
      // statements it hands on are refused only where the table refuses them.
      error = view.Open();
      const DriverState* primary = declaration.primary.file->state();
      // Write access is granted only after a successful open, and only when the primary table's
      // state has it.
      if (error == 0 && primary != nullptr && (primary->bits & state::kWriteAccess) != 0) {
        state.bits |= state::kWriteAccess;
      }
      break;
    }
    case Op::kClose:
      error = view.Close();
      break;
    case Op::kSetFile:
      error = view.Set();
      break;
    case Op::kSetView:
      error = view.Set(call.count);
      break;
    case Op::kNext:
      error = view.Next();
      break;
    case Op::kPrevious:
      error = view.Previous();
      break;
    case Op::kSkip:
      error = view.Skip(call.count);
      break;
    case Op::kPositionFile:
      call.text_result = view.Position();
      // An empty position means no current row and is reported as kRecordNotAvailable.
      error = call.text_result.empty() ? err::kRecordNotAvailable : 0;
      break;
    case Op::kResetFile:
      error = view.Reset(call.text(0));
      break;
    case Op::kRegetFile:
      error = view.Reget(call.text(0));
      break;
    case Op::kResetViewFile:
      error = view.ResetToPrimaryRecord();
      break;
    case Op::kRecordsFile:
      call.result = view.Records();
      // Records signals failure with -1; the count is reported as 0 and the error comes from the
      // posted code, or kUnknownErrorPosted when none was posted.
      if (call.result < 0) {
        call.result = 0;
        error = ErrorCode() != 0 ? ErrorCode() : err::kUnknownErrorPosted;
      }
      break;
    case Op::kWatch:
      error = view.Watch();
      break;
    case Op::kFlush:
      error = view.Flush();
      break;
    case Op::kPut:
      error = view.Put();
      break;
    case Op::kDelete:
      error = view.Delete();
      break;
    case Op::kHoldFile:
      error = view.Hold();
      break;
    case Op::kRelease:
      error = view.Release();
      break;
    case Op::kName:
      call.text_result = Name(*declaration.primary.file);
      break;
    case Op::kDestroy:
      break;
    case Op::kSetProperty:
      if (call.property == view_property::kFilter) {
        // Setting a text only stores it, so a filter or order that does not compile still returns
        // 0 here and fails at the next read.
        view.SetFilter(call.text(0));
      } else if (call.property == view_property::kOrder) {
        view.SetOrder(call.text(0));
      } else {
        error = err::kUnsupportedFunction;
      }
      break;
    case Op::kGetProperty: {
      // call.number is the 1-based join level; out-of-range levels give nullptr.
      const ViewTable* table = TableAt(declaration, call.number);
      switch (call.property) {
        case view_property::kFilter:
          call.text_result = view.Filter();
          break;
        case view_property::kOrder:
          // A positive number asks for a single order item, otherwise the whole order text.
          call.text_result = call.number > 0 ? view.OrderItemText(call.number) : view.Order();
          break;
        case view_property::kTables:
          call.text_result = std::to_string(declaration.Tables().size());
          break;
        case view_property::kFields:
          // A count of 0 means the table projects every field; an unknown level gives empty text.
          call.text_result = table != nullptr ? std::to_string(table->fields.size()) : "";
          break;
        case view_property::kOuterJoin:
          call.text_result = table != nullptr && OuterJoin(declaration.primary, table) ? "1" : "0";
          break;
        default:
          error = err::kUnsupportedFunction;
      }
      break;
    }
    default:
      error = err::kUnsupportedFunction;
  }
  call.error = error;
}

}  // namespace vaultara::data
