// Evaluations per second of a compiled filter over bound record buffers: the
// work a filtered view or a filtered key build does for every record it reads.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "data/expressions/expression_compiler.h"
#include "data/values/record_declaration.h"

namespace {

using namespace vaultara::data;

constexpr size_t kRecords = 1000000;

void BM_FilterOverRecords(benchmark::State& state) {
  RecordDeclarationBuilder builder;
  builder.Long("PRO:SYSID").String("PRO:NAME", 60).Long("PRO:TYPSYSID").Long("PRO:VENSYSID");
  RecordDeclaration declaration = builder.Build();
  const FieldDescriptor& name = declaration.fields[declaration.Find("PRO:NAME")];
  const FieldDescriptor& type = declaration.fields[declaration.Find("PRO:TYPSYSID")];

  // The records, one after another; the filter reads them through one bound
  // buffer, as a view does.
  std::vector<char> records(kRecords * declaration.record_length, ' ');
  const char* names[] = {"abcdef", "ABC Bank", "Abacus", "xyz", "aBc mail"};
  for (size_t i = 0; i < kRecords; ++i) {
    char* r = records.data() + i * declaration.record_length;
    const char* n = names[i % std::size(names)];
    std::memcpy(r + name.offset, n, std::strlen(n));
    int32_t t = static_cast<int32_t>(i % 7);
    std::memcpy(r + type.offset, &t, sizeof t);
  }
  std::vector<char> buffer(declaration.record_length);
  ScopeStack scopes;
  scopes.BindRecord(declaration, buffer.data());
  std::unique_ptr<Expression> filter =
      CompileExpression("UPPER(SUB(PRO:NAME,1,3))='ABC' AND PRO:TYPSYSID=4", scopes);
  if (!filter) {
    state.SkipWithError("the filter does not compile");
    return;
  }

  size_t accepted = 0;
  size_t i = 0;
  for (auto _ : state) {
    std::memcpy(buffer.data(), records.data() + i * declaration.record_length,
                declaration.record_length);
    accepted += filter->Truth();
    if (++i == kRecords) i = 0;
  }
  benchmark::DoNotOptimize(accepted);
  state.counters["evaluations/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FilterOverRecords);

// The same filter with the record read in place (no copy into the buffer).
void BM_FilterOnly(benchmark::State& state) {
  RecordDeclarationBuilder builder;
  builder.Long("PRO:SYSID").String("PRO:NAME", 60).Long("PRO:TYPSYSID");
  RecordDeclaration declaration = builder.Build();
  std::vector<char> buffer(declaration.record_length, ' ');
  std::memcpy(buffer.data() + declaration.fields[1].offset, "abcdef", 6);
  int32_t four = 4;
  std::memcpy(buffer.data() + declaration.fields[2].offset, &four, sizeof four);
  ScopeStack scopes;
  scopes.BindRecord(declaration, buffer.data());
  std::unique_ptr<Expression> filter =
      CompileExpression("UPPER(SUB(PRO:NAME,1,3))='ABC' AND PRO:TYPSYSID=4", scopes);
  size_t accepted = 0;
  for (auto _ : state) {
    accepted += filter->Truth();
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(accepted);
  state.counters["evaluations/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FilterOnly);

}  // namespace
