// Bank manager: allocation churn (free numbers reused from the front of the
// free chain, O(1) per call; malloc/free on the same pattern is the peer),
// and the integer and float sorts on 10 million random, sorted and all-equal
// values beside std::sort on the same data.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "orvane/ov_vm.h"

namespace {

constexpr int kChurnOps = 1000000;  // allocations (and as many frees) per iteration

// The churn pattern: live slots; each step frees a slot picked at random
// and fills it with a new block of 16 to 271 bytes. Equal rates for a small
// and a large number of live banks show the cost does not grow with the table.
template <class Alloc, class Free>
void Churn(benchmark::State& state, int live, Alloc alloc, Free release) {
  std::vector<uint32_t> picks(kChurnOps);
  std::mt19937 rng(99);
  for (uint32_t& p : picks) p = static_cast<uint32_t>(rng());
  const size_t n = static_cast<size_t>(live);
  for (auto _ : state) {
    std::vector<decltype(alloc(0))> slots(n);
    for (size_t i = 0; i < n; ++i) slots[i] = alloc(static_cast<int32_t>(16 + i % 256));
    for (size_t i = 0; i + n < static_cast<size_t>(kChurnOps); ++i) {
      const uint32_t slot = picks[i] % static_cast<uint32_t>(live);
      release(slots[slot]);
      slots[slot] = alloc(static_cast<int32_t>(16 + (picks[i] >> 24)));
    }
    for (auto& b : slots) release(b);
    benchmark::DoNotOptimize(slots.data());
  }
  ov_bench::SetRate(state, kChurnOps, 1e6, "Malloc+free/s");
}

void RegisterChurn(int live) {
  const std::string name = "bank_churn_1M_live" + std::to_string(live);
  ov_bench::Row(name, "ours", [live](benchmark::State& state) {
    VM_OpenMemoryManager(1000);
    Churn(
        state, live, [](int32_t size) { return VM_Alloc(size); },
        [](int32_t bank) { VM_Free(bank); });
    VM_FreeALLBanks();
    VM_CloseMemoryManager();
  })->Unit(benchmark::kMillisecond);
  ov_bench::Row(name, "malloc", [live](benchmark::State& state) {
    Churn(
        state, live, [](int32_t size) { return std::calloc(static_cast<size_t>(size) + 8, 1); },
        [](void* p) { std::free(p); });
  })->Unit(benchmark::kMillisecond);
}

constexpr size_t kSortCount = 10000000;

enum class Input { kRandom, kSorted, kEqual };

template <class T>
std::vector<T> SortInput(Input input) {
  std::vector<T> v(kSortCount);
  std::mt19937 rng(2024);
  for (size_t i = 0; i < kSortCount; ++i) {
    switch (input) {
      case Input::kRandom:
        if constexpr (std::is_same_v<T, float>) {
          v[i] = std::uniform_real_distribution<float>(-1e6f, 1e6f)(rng);
        } else {
          v[i] = static_cast<int32_t>(rng());
        }
        break;
      case Input::kSorted:
        v[i] = static_cast<T>(static_cast<int64_t>(i) - 5000000);
        break;
      case Input::kEqual:
        v[i] = static_cast<T>(7);
        break;
    }
  }
  return v;
}

// One row: copy the input (not timed), sort it (timed).
template <class T, class Sort>
void SortRow(const std::string& name, const char* impl, Input input, Sort sort) {
  ov_bench::Row(name, impl, [input, sort](benchmark::State& state) {
    const std::vector<T> source = SortInput<T>(input);
    std::vector<T> work(source.size());
    for (auto _ : state) {
      state.PauseTiming();
      std::memcpy(work.data(), source.data(), source.size() * sizeof(T));
      state.ResumeTiming();
      sort(work.data(), static_cast<int32_t>(work.size()));
      benchmark::DoNotOptimize(work.data());
    }
    ov_bench::SetRate(state, static_cast<double>(kSortCount), 1e6, "Melem/s");
  })->Unit(benchmark::kMillisecond);
}

void RegisterSorts() {
  const struct {
    const char* name;
    Input input;
  } inputs[] = {{"random", Input::kRandom}, {"sorted", Input::kSorted}, {"equal", Input::kEqual}};
  for (const auto& in : inputs) {
    const std::string i = std::string("sort_int_") + in.name + "_10M";
    SortRow<int32_t>(i, "ours", in.input,
                     [](int32_t* a, int32_t n) { VM_SortArrayI(a, 0, n - 1); });
    SortRow<int32_t>(i, "std_sort", in.input, [](int32_t* a, int32_t n) { std::sort(a, a + n); });
    const std::string f = std::string("sort_float_") + in.name + "_10M";
    SortRow<float>(f, "ours", in.input, [](float* a, int32_t n) { VM_SortArrayF(a, 0, n - 1); });
    SortRow<float>(f, "std_sort", in.input, [](float* a, int32_t n) { std::sort(a, a + n); });
  }
}

const bool kRegistered = [] {
  RegisterChurn(1000);
  RegisterChurn(100000);
  RegisterSorts();
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
