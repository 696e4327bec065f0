// Key builds, run at once or remembered for BUILDevent when the table asked
// for progress events.
#include "data/errors/error_state.h"
#include "data/errors/error_texts.h"
#include "data/expressions/expression_compiler.h"
#include "data/expressions/expression_scope.h"
#include "data/files/state_bits.h"
#include "store/driver/zephyron_driver.h"

namespace vaultara::store {

namespace {

namespace err = data::err;
namespace bit = data::state;
using data::Op;

// Binds the table's fields for the time a build filter is compiled and
// evaluated.
class FilterScope {
 public:
  // Pushes a scope and, when the file has a declaration, binds its fields to the given record
  // buffer, so that field names in the filter text refer to the table's current record.
  FilterScope(const data::FileControlBlock& file, char* record) {
    data::PushScope(true);
    if (file.declaration != nullptr) data::TheScopeStack().BindRecord(*file.declaration, record);
  }
  // Popping here means every way out of the filter case, a failed compile included, leaves the
  // scope stack as it was found.
  ~FilterScope() { data::PopScope(); }
  FilterScope(const FilterScope&) = delete;
  FilterScope& operator=(const FilterScope&) = delete;
};

}  // namespace

int32_t ZephyronDriver::Build(data::OperationCall& call, ZephyronState& state) {
  // BUILDevent runs the remembered build once, with progress; with nothing remembered it does
  // nothing and reports no error.
  if (call.op == Op::kBuildEvent) {
    if (!state.pending_build) return err::kNone;
    // Moved out and cleared before the run, so a second BUILDevent cannot run the same build
    // again.
    const PendingBuild build = std::move(*state.pending_build);
    state.pending_build.reset();
    // kBuilding is what GetProperty reports for the progress property, so it is held only for the
    // span of the run.
    state.bits |= bit::kBuilding;
    const int32_t error = RunBuild(build, state, true);
    state.bits &= ~bit::kBuilding;
    return error;
  }
  PendingBuild build{call.op, call.key, call.texts};
  // kBuildRequested is set by the progress property; clearing it here defers only this build, and
  // the next build runs at once unless progress is asked for again.
  if (state.bits & bit::kBuildRequested) {
    // Announce the build; the window side runs it with BUILDevent.
    state.pending_build = std::move(build);
    state.bits &= ~bit::kBuildRequested;
    // With no request callback the build is still remembered and waits for a BUILDevent.
    if (build_request_) build_request_(*call.file, kBuildRequestMessage);
    return err::kNone;
  }
  return RunBuild(build, state, false);
}

int32_t ZephyronDriver::RunBuild(const PendingBuild& build, ZephyronState& state,
                                 bool with_progress) {
  TableHandle& table = *state.table;
  data::FileControlBlock& file = table.control_block();
  BuildSettings settings;
  if (with_progress) {
    // The interval comes from progress_setting, which SetProperty keeps within 1 to 100.
    settings.progress.interval = BuildProgress::IntervalFor(state.progress_setting);
    settings.progress.report = [this, &file](uint64_t records) {
      // The callback's answer is passed back; with no callback set the report is false.
      return progress_ && progress_(file, records);
    };
  }
  // KeyNumber counts from 1, so it is turned into a 0-based index; with no key given, index 0 is
  // used.
  const size_t key = build.key != nullptr ? static_cast<size_t>(file.KeyNumber(build.key) - 1) : 0;
  // Texts the call did not supply read as empty, so a dynamic build with no texts gets an empty
  // key text.
  auto text = [&](size_t i) { return i < build.texts.size() ? build.texts[i] : std::string(); };
  state.deferral.building_with_progress = with_progress;
  int32_t error = err::kNone;
  switch (build.op) {
    case Op::kBuildFile:
      error = keys_.BuildFile(table, settings);
      break;
    case Op::kPack:
      error = keys_.Pack(table, settings);
      break;
    case Op::kBuildKey:
      error = keys_.BuildKey(table, key, settings);
      break;
    case Op::kBuildDyn:
      error = keys_.BuildDynamic(table, key, text(0), settings);
      break;
    case Op::kBuildDynFilter: {
      // The filter is the second text, with trailing blanks dropped; a blank filter builds the key
      // as a plain dynamic one.
      const std::string filter_text(data::TrimRight(text(1)));
      if (filter_text.empty()) {
        error = keys_.BuildDynamic(table, key, text(0), settings);
        break;
      }
      FilterScope scope(file, table.record());
      std::unique_ptr<data::Expression> filter =
          data::CompileExpression(filter_text, data::TheScopeStack(), platform_);
      if (!filter) {
        // The compiler's own error code is kept when it set one; otherwise the generic
        // invalid-expression code is returned.
        error = data::ErrorCode() != 0 ? data::ErrorCode() : err::kInvalidExpression;
        break;
      }
      error = keys_.BuildDynamicFiltered(
          table, key, text(0), [&filter](const char*) { return filter->Truth(); }, settings);
      break;
    }
    default:
      error = err::kUnsupportedFunction;
      break;
  }
  state.deferral.building_with_progress = false;
  return error;
}

}  // namespace vaultara::store
