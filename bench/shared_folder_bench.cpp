// A password file in a shared folder beside one on a local disk: an add, a
// GET by key and a page of 20 entries in name order, on a table of 10^3
// entries opened deny none, as the programs open a password file, so that
// every operation takes its locks (and, on a network or FUSE mount, drops
// and checks its read cache after each) and an add commits at its end.
// Each iteration runs the operation in both folders; the counters give the
// microseconds of each and the shared folder's ratio.
//
//   VAULTARA_SHARED_FOLDER=/mnt/team build/release/bench/shared_folder_bench
//
// Without VAULTARA_SHARED_FOLDER both sides are local (a ratio near 1).
//
//   BM_Add      one record added and committed
//   BM_Get      one record read by its id
//   BM_Page     the first 20 records by name
//   BM_PageInRun the same page read as the desktop reads while it answers
//               one key: in one read run (data::ReadRun), whose reads keep
//               the file's reader slot from one to the next
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "bench/entries_table.h"
#include "data/errors/error_state.h"
#include "data/files/read_run.h"
#include "data/files/statements.h"
#include "platform/platform.h"
#include "store/driver/zephyron_driver.h"

namespace {

using namespace vaultara;

constexpr int kEntries = 1000;

// The table in the local scratch folder (first) and in the shared one.
struct Tables {
  store::ZephyronDriver driver{platform::RealPlatform()};
  std::unique_ptr<bench::Entries> local;
  std::unique_ptr<bench::Entries> shared;
  int32_t next_id = kEntries + 1;

  Tables() {
    const char* folder = std::getenv("VAULTARA_SHARED_FOLDER");
    local = std::make_unique<bench::Entries>(driver, "shared_folder_bench", kEntries);
    shared = std::make_unique<bench::Entries>(driver, "shared_folder_bench_shared", kEntries,
                                              folder != nullptr ? folder : "");
    for (bench::Entries* e : {local.get(), shared.get()}) {
      data::Open(e->fcb, platform::access_mode::kReadWriteDenyNone);
    }
  }
};

Tables& TheTables() {
  static Tables* tables = new Tables;  // lives for the process
  return *tables;
}

using Operation = std::function<void(bench::Entries&)>;

// Runs op in both folders each iteration; microseconds of each and the ratio.
void SideBySide(benchmark::State& state, const Operation& op) {
  Tables& tables = TheTables();
  using Clock = std::chrono::steady_clock;
  Clock::duration local{}, shared{};
  for (auto _ : state) {
    const auto start = Clock::now();
    op(*tables.local);
    const auto middle = Clock::now();
    op(*tables.shared);
    local += middle - start;
    shared += Clock::now() - middle;
    if (data::ErrorCode() != 0) {
      state.SkipWithError(("failed: " + data::ErrorMessage()).c_str());
      break;
    }
  }
  const auto micros = [&](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() /
           static_cast<double>(state.iterations());
  };
  state.counters["local_us"] = micros(local);
  state.counters["shared_us"] = micros(shared);
  state.counters["ratio"] = micros(shared) / micros(local);
}

void BM_Add(benchmark::State& state) {
  int32_t id = 0;
  SideBySide(state, [&](bench::Entries& e) {
    // Both folders get the same record.
    if (&e == TheTables().local.get()) id = TheTables().next_id++;
    const int32_t category = id % 20 + 1;
    std::memcpy(e.record.data(), &id, 4);
    std::memcpy(e.record.data() + bench::Entries::kCategoryOffset, &category, 4);
    e.SetName("added" + std::to_string(id));
    data::Add(e.fcb);
  });
}

void BM_Get(benchmark::State& state) {
  std::mt19937 random(13);
  int32_t id = 0;
  SideBySide(state, [&](bench::Entries& e) {
    if (&e == TheTables().local.get()) id = static_cast<int32_t>(random() % kEntries) + 1;
    std::memcpy(e.record.data(), &id, 4);
    data::GetFileKey(e.fcb, *e.fcb.keys[bench::Entries::kById]);
  });
}

void BM_Page(benchmark::State& state) {
  SideBySide(state, [&](bench::Entries& e) {
    data::SetKey(*e.fcb.keys[bench::Entries::kByName]);
    for (int row = 0; row < 20; ++row) data::Next(e.fcb);
  });
}

void BM_PageInRun(benchmark::State& state) {
  SideBySide(state, [&](bench::Entries& e) {
    const data::ReadRun run;
    data::SetKey(*e.fcb.keys[bench::Entries::kByName]);
    for (int row = 0; row < 20; ++row) data::Next(e.fcb);
  });
}

BENCHMARK(BM_Add)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Get)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Page)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageInRun)->Unit(benchmark::kMicrosecond);

}  // namespace
