// A browse list of 15 rows over a table of entries, driven as a person
// drives it on the headless window engine: the time from a key until the
// window waits for the next one (the browse's reads, its events and the
// list's redisplay), in microseconds, at 10^3 and 10^5 entries.
//
//   BM_ScrollDown/n     Down with the highlight on the bottom row: one row
//                       read, one dropped
//   BM_PageDown/n       Page Down: a page of rows read
//   BM_LocatorKey/n     a letter typed into the typed-text locator, or
//                       Backspace: the page rebuilt at the text typed
//
// Each key is timed on its own; the benchmark reports the mean per key. A
// keystroke must stay well within one frame (16 ms) at 10^5 entries.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/entries_table.h"
#include "data/expressions/expression_scope.h"
#include "data/files/file_control_block.h"
#include "data/files/statements.h"
#include "data/queues/record_queue.h"
#include "data/values/record_declaration.h"
#include "data/views/view.h"
#include "framework/data/error_reporter.h"
#include "framework/data/file_manager.h"
#include "framework/data/relation_guard.h"
#include "framework/window/browse_list.h"
#include "framework/window/locators.h"
#include "framework/window/procedure_window.h"
#include "framework/window/window_prompter.h"
#include "platform/platform.h"
#include "store/driver/zephyron_driver.h"
#include "ui/headless/headless_backend.h"
#include "ui/key_codes.h"
#include "ui/window_engine.h"

namespace {

using namespace vaultara;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 15;

bench::Entries& EntriesOf(int count) { return bench::EntriesOf("browse_list_bench", count); }

// A backend that, each time the window waits, notes how long the last timed
// key took and gives the next key; with no keys left it closes the window.
class KeyTimer : public ui::HeadlessBackend {
 public:
  struct Key {
    std::function<void(ui::Window&)> press;
    bool timed;
  };
  void WaitForInput(ui::Window& window) override {
    if (timing_) times.push_back(std::chrono::duration<double>(Clock::now() - start_).count());
    timing_ = false;
    if (next_ == keys.size()) {
      window.PressCloseBox();
      return;
    }
    const Key& key = keys[next_++];
    timing_ = key.timed;
    start_ = Clock::now();
    key.press(window);
  }

  std::vector<Key> keys;
  std::vector<double> times;  // seconds per timed key

 private:
  size_t next_ = 0;
  bool timing_ = false;
  Clock::time_point start_;
};

// The list of entries by name, with a typed-text locator.
class EntryList : public framework::ProcedureWindow {
 public:
  EntryList(ui::WindowEngine& engine, bench::Entries& entries, framework::ErrorReporter& errors)
      : ProcedureWindow(engine), entries_(entries) {
    Errors = &errors;
    rows_layout_ = data::RecordDeclarationBuilder().String("Q:NAME", 60).Build();
    rows_ = data::CreateQueue(rows_layout_);
    manager_.Initialise(entries.fcb, errors);
    manager_.RegisterKey("id", *entries.fcb.keys[bench::Entries::kById], 1);
    manager_.RegisterKey("name", *entries.fcb.keys[bench::Entries::kByName]);
    manager_.LazyOpen = false;
    guard_.Initialise(manager_, false);
  }
  ~EntryList() override {
    guard_.Kill();
    manager_.Kill();
  }

  int32_t Initialise() override {
    if (int32_t result = ProcedureWindow::Initialise(); result != framework::LevelBenign) {
      return result;
    }
    if (guard_.Open() != framework::LevelBenign) return framework::LevelNotify;
    FilesOpened = true;
    ui::WindowDeclaration d;
    d.title = "Entries";
    ui::ControlDeclaration list;
    list.kind = static_cast<int>(ui::ControlKind::kList);
    list.format = "240L(2)@s60@";
    list.from = rows_.get();
    list.height = kRows * 8;
    list.width = 250;
    list.settings = ui::setting::kImmediate | ui::setting::kVScroll;
    ui::ControlDeclaration locator;
    locator.kind = static_cast<int>(ui::ControlKind::kEntry);
    locator.picture = "@s39";
    d.controls = {list, locator};
    if (!OpenWindow(d)) return framework::LevelNotify;
    Opened = true;
    FirstField = 1;
    view_declaration_.primary.file = &entries_.fcb;
    view_ = std::make_unique<data::View>(view_declaration_);
    browse_.Initialise(1, *view_, *rows_, *this, guard_);
    browse_.DefineSortOrder(nullptr, *entries_.fcb.keys[bench::Entries::kByName]);
    const data::FieldDescriptor& name = entries_.declaration.fields[bench::Entries::kNameField - 1];
    locator_.Initialise(2, framework::AnyValue::Refer(name, entries_.record.data()), true, browse_);
    browse_.AttachLocator(locator_);
    browse_.MapField(framework::AnyValue::Refer(name, entries_.record.data()),
                     framework::AnyValue::Refer(rows_layout_.fields[0], rows_->Buffer()));
    RegisterAlerts();
    return framework::LevelBenign;
  }
  int32_t Kill() override {
    if (int32_t result = ProcedureWindow::Kill(); result != framework::LevelBenign) return result;
    if (view_) view_->Close();
    if (FilesOpened) guard_.Close();
    return framework::LevelBenign;
  }

 private:
  bench::Entries& entries_;
  data::RecordDeclaration rows_layout_;
  std::unique_ptr<data::RecordQueue> rows_;
  framework::FileManager manager_;
  framework::RelationGuard guard_;
  data::ViewDeclaration view_declaration_;
  std::unique_ptr<data::View> view_;
  framework::BrowseList browse_;
  framework::TypedTextLocator locator_;
};

KeyTimer::Key Press(int code, bool timed = true) {
  return {[code](ui::Window& w) { w.PressKey(code); }, timed};
}
KeyTimer::Key Typed(char c) {
  return {[c](ui::Window& w) { w.TypeText(std::string(1, c)); }, true};
}

// Runs the list through keys and reports the mean time of the timed ones.
void RunKeys(benchmark::State& state, const std::vector<KeyTimer::Key>& keys) {
  bench::Entries& entries = EntriesOf(static_cast<int>(state.range(0)));
  std::vector<double> times;
  for (auto _ : state) {
    KeyTimer backend;
    backend.keys = keys;
    ui::WindowEngine engine(backend);
    framework::WindowPrompter prompter(engine);
    framework::ErrorReporter errors;
    errors.Initialise(bench::ScratchPath("browse_list_bench", "AFWError.Log"));
    errors.SetPrompter(&prompter);
    data::PushScope(false);
    {
      EntryList window(engine, entries, errors);
      window.Run();
    }
    data::PopScope();
    errors.Kill();
    double total = 0;
    for (double t : backend.times) total += t;
    state.SetIterationTime(total);
    times.insert(times.end(), backend.times.begin(), backend.times.end());
  }
  double total = 0;
  for (double t : times) total += t;
  state.counters["keys"] = static_cast<double>(times.size());
  state.counters["us_per_key"] =
      times.empty() ? 0 : total / static_cast<double>(times.size()) * 1e6;
}

void BM_ScrollDown(benchmark::State& state) {
  std::vector<KeyTimer::Key> keys;
  for (int i = 0; i < kRows - 1; ++i) keys.push_back(Press(ui::key::kDown, false));
  for (int i = 0; i < 200; ++i) keys.push_back(Press(ui::key::kDown));
  RunKeys(state, keys);
}

void BM_PageDown(benchmark::State& state) {
  // 40 pages fit in 10^3 entries; Home between runs keeps every page full.
  std::vector<KeyTimer::Key> keys;
  for (int run = 0; run < 5; ++run) {
    for (int i = 0; i < 40; ++i) keys.push_back(Press(ui::key::kPageDown));
    keys.push_back(Press(ui::key::kHome, false));
  }
  RunKeys(state, keys);
}

void BM_LocatorKey(benchmark::State& state) {
  std::vector<KeyTimer::Key> keys;
  std::mt19937 random(11);
  for (int i = 0; i < 60; ++i) {
    keys.push_back(Typed(static_cast<char>('a' + random() % 26)));
    keys.push_back(Typed(static_cast<char>('a' + random() % 26)));
    keys.push_back(Press(ui::key::kBackspace));
    keys.push_back(Press(ui::key::kBackspace));
  }
  RunKeys(state, keys);
}

}  // namespace

BENCHMARK(BM_ScrollDown)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageDown)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocatorKey)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
