// The first page (20 rows) of a view over a table of entries: microseconds
// per page, at 10^3, 10^4 and 10^5 entries. A page read through a key
// should cost about the same at every size.
//
//   BM_FirstPageByName/n        every entry, in name order (the name key)
//   BM_FirstPageOfCategory/n    one category's entries by name (a range on
//                               the category-and-name key)
//   BM_FirstPageBeginsWith/n    the entries whose name begins with a given
//                               letter, by name (a range on the name key)
//   BM_PageAtName/n             the page at a typed name, by name, as a locator
//                               positions the list (Set with 1 seeks the key)
//   BM_PageAtNameInCategory/n   the same inside one category's range
#include <benchmark/benchmark.h>

#include <cstring>
#include <set>
#include <string>

#include "bench/entries_table.h"
#include "data/expressions/expression_scope.h"
#include "data/files/file_control_block.h"
#include "data/files/statements.h"
#include "data/values/record_declaration.h"
#include "data/views/view.h"
#include "platform/platform.h"

namespace {

using namespace vaultara;

// The table of entries, opened once.
bench::Entries& EntriesOf(int count) {
  static std::set<int> opened;
  bench::Entries& entries = bench::EntriesOf("view_bench", count);
  if (opened.insert(count).second) {
    data::Open(entries.fcb, platform::access_mode::kReadWriteDenyNone);
  }
  return entries;
}

void FirstPage(benchmark::State& state, const std::string& filter, const std::string& order) {
  bench::Entries& entries = EntriesOf(static_cast<int>(state.range(0)));
  // The names B:... stand for this table's fields while it is measured.
  data::TheScopeStack().BindRecord(entries.declaration, entries.record.data(), &entries.fcb);
  data::ViewDeclaration declaration;
  declaration.primary.file = &entries.fcb;
  data::View view(declaration);
  view.Open();
  int rows = 0;
  for (auto _ : state) {
    // A new filter and order: the view is built again, as a browse does
    // when it is reloaded.
    view.SetFilter(filter);
    view.SetOrder(order);
    view.Set();
    for (rows = 0; rows < 20 && view.Next() == 0; ++rows) {
    }
  }
  if (rows != 20) state.SkipWithError("fewer than 20 rows");
  if (view.OrderKey() == nullptr) state.SkipWithError("no key serves the order");
  state.counters["rows"] = rows;
}

void BM_FirstPageByName(benchmark::State& state) { FirstPage(state, "", "LOWER(B:NAME)"); }
void BM_FirstPageOfCategory(benchmark::State& state) {
  FirstPage(state, "B:CAT = 7", "B:CAT, LOWER(B:NAME)");
}
void BM_FirstPageBeginsWith(benchmark::State& state) {
  FirstPage(state, "SUB(B:NAME, 1, 1) = 'k'", "LOWER(B:NAME)");
}

// The page from the first entry at or after a name, the view built once.
void PageAt(benchmark::State& state, const std::string& filter, const std::string& order,
            int32_t n) {
  bench::Entries& entries = EntriesOf(static_cast<int>(state.range(0)));
  data::TheScopeStack().BindRecord(entries.declaration, entries.record.data(), &entries.fcb);
  data::ViewDeclaration declaration;
  declaration.primary.file = &entries.fcb;
  data::View view(declaration);
  view.Open();
  view.SetFilter(filter);
  view.SetOrder(order);
  int rows = 0;
  const int32_t category = 7;
  for (auto _ : state) {
    std::memcpy(entries.record.data() + bench::Entries::kCategoryOffset, &category, 4);
    entries.SetName("ddd");
    view.Set(n);
    for (rows = 0; rows < 20 && view.Next() == 0; ++rows) {
    }
  }
  if (rows != 20) state.SkipWithError("fewer than 20 rows");
  state.counters["rows"] = rows;
}

void BM_PageAtName(benchmark::State& state) { PageAt(state, "", "LOWER(B:NAME)", 1); }
void BM_PageAtNameInCategory(benchmark::State& state) {
  PageAt(state, "B:CAT = 7", "B:CAT, LOWER(B:NAME)", 2);
}

BENCHMARK(BM_FirstPageByName)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstPageOfCategory)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstPageBeginsWith)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_PageAtName)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageAtNameInCategory)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
