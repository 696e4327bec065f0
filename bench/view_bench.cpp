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
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/expression_scope.h"
#include "data/file_control_block.h"
#include "data/record_declaration.h"
#include "data/statements.h"
#include "data/view.h"
#include "platform/platform.h"
#include "store/driver/zephyron_driver.h"

namespace {

using namespace vaultara;

std::string ScratchPath(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder =
      std::string(tmp != nullptr ? tmp : "/tmp") + "/view_bench." + std::to_string(getpid());
  platform::RealPlatform().MakeDirectory(folder);
  return folder + "/" + name;
}

// Entries: an id, a category (1 to 20) and a name of eight random letters.
struct Entries {
  data::RecordDeclaration declaration;
  std::vector<char> record;
  std::string name;
  data::FileControlBlock fcb;
  data::ViewDeclaration view_declaration;

  Entries(store::ZephyronDriver& driver, int count) {
    data::RecordDeclarationBuilder b;
    b.Long("B:ID").Long("B:CAT").String("B:NAME", 60);
    declaration = b.Build();
    record.assign(declaration.record_length, ' ');
    name = ScratchPath("entries" + std::to_string(count) + ".zph") + "\\!entries";
    fcb.driver = &driver;
    fcb.name.data = name.data();
    fcb.name.length = static_cast<int32_t>(name.size());
    fcb.attributes = data::attribute::kCreate;
    fcb.declaration = &declaration;
    fcb.record = record.data();
    fcb.record_length = declaration.record_length;
    fcb.AddKey("B:K_ID", data::key_flag::kPrimary, {1});
    fcb.AddKey("B:K_NAME", data::key_flag::kDup | data::key_flag::kNoCase, {3});
    fcb.AddKey("B:K_CATNAME", data::key_flag::kDup | data::key_flag::kNoCase, {2, 3});
    data::Create(fcb);
    data::Open(fcb, platform::access_mode::kReadWriteDenyNone);
    data::Stream(fcb);
    std::mt19937 random(7);
    for (int32_t id = 1; id <= count; ++id) {
      const int32_t category = id % 20 + 1;
      std::memcpy(record.data(), &id, 4);
      std::memcpy(record.data() + 4, &category, 4);
      std::memset(record.data() + 8, ' ', 60);
      for (int i = 0; i < 8; ++i) record[8 + i] = static_cast<char>('a' + random() % 26);
      data::Add(fcb);
    }
    data::Flush(fcb);
    view_declaration.primary.file = &fcb;
  }
  ~Entries() { data::Destroy(fcb); }
};

Entries& EntriesOf(int count) {
  static store::ZephyronDriver driver(platform::RealPlatform());
  static std::map<int, std::unique_ptr<Entries>> tables;
  auto& table = tables[count];
  if (table == nullptr) table = std::make_unique<Entries>(driver, count);
  return *table;
}

void FirstPage(benchmark::State& state, const std::string& filter, const std::string& order) {
  Entries& entries = EntriesOf(static_cast<int>(state.range(0)));
  // The names B:... stand for this table's fields while it is measured.
  data::TheScopeStack().BindRecord(entries.declaration, entries.record.data(), &entries.fcb);
  data::View view(entries.view_declaration);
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
  Entries& entries = EntriesOf(static_cast<int>(state.range(0)));
  data::TheScopeStack().BindRecord(entries.declaration, entries.record.data(), &entries.fcb);
  data::View view(entries.view_declaration);
  view.Open();
  view.SetFilter(filter);
  view.SetOrder(order);
  int rows = 0;
  const int32_t category = 7;
  for (auto _ : state) {
    std::memcpy(entries.record.data() + 4, &category, 4);
    std::memset(entries.record.data() + 8, ' ', 60);
    std::memcpy(entries.record.data() + 8, "ddd", 3);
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
