// Looking parameters up in a request body, the way a request does: the cost should
// follow the body's length, however often one name repeats or however long a list is.
#include <benchmark/benchmark.h>

#include <string>

#include "base/IdList.h"
#include "orvo/request/Params.h"

namespace {

// A body of about `bytes` bytes: the same participant named again and again.
std::string RepeatedNames(size_t bytes) {
  std::string body = "action=Add_Appointment&entrytype=1";
  while (body.size() < bytes) body += "&useridlist=1";
  return body;
}

void LookUpRepeatedName(benchmark::State& state) {
  const std::string body = RepeatedNames(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    std::string working = body;
    const Parameter list = GetParameter("useridlist", working);
    benchmark::DoNotOptimize(list.Value.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
  state.SetComplexityN(state.range(0));
}

void WalkLongList(benchmark::State& state) {
  std::string working = RepeatedNames(static_cast<size_t>(state.range(0)));
  const std::string list = GetParameter("useridlist", working).Value;
  for (auto _ : state) {
    const IdList parsed(list);
    benchmark::DoNotOptimize(parsed.Items().size());
  }
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(LookUpRepeatedName)->RangeMultiplier(4)->Range(16 << 10, 1 << 20)->Complexity(benchmark::oN);
BENCHMARK(WalkLongList)->RangeMultiplier(4)->Range(16 << 10, 1 << 20)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
