// Shared conventions of the benchmark programs.
//
// Every row is registered as "<case>@<impl>", where impl is "ours" or the
// name of a peer ("memset", "pixman", "libpng", ...). Each row reports one
// figure, higher is better, in the counter "rate", and names its unit in the
// label. bench/run groups the rows by case and prints ours beside each peer.
// Impls named "ours-<what>" are our own other paths: references, never peers.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

namespace ov_bench {

// Reports `units_per_iteration * iterations / seconds / scale` as the rate,
// e.g. SetRate(state, width * height, 1e6, "Mpix/s").
inline void SetRate(benchmark::State& state, double units_per_iteration, double scale,
                    const char* unit) {
  state.counters["rate"] =
      benchmark::Counter(units_per_iteration * static_cast<double>(state.iterations()) / scale,
                         benchmark::Counter::kIsRate);
  state.SetLabel(unit);
}

// Says that a memset or memcpy row does the very work of the case (a pure
// copy fill or copy), so bench/run counts it as a peer, not a reference.
inline void MarkCopyWork(benchmark::State& state) { state.counters["copy_work"] = 1; }

// Reports the pixels one shape of the row really changes, on average; bench/run
// shows them in a "<shape case>/drawn" row.
inline void SetDrawn(benchmark::State& state, double pixels_per_shape) {
  state.counters["drawn"] = pixels_per_shape;
}

// The two rows of a shape case: shapes per second under shape_unit, or the
// pixels they really draw per second; both report the pixels drawn.
inline void SetShapeRate(benchmark::State& state, bool per_pixel, double shapes,
                         double pixels_per_shape, const char* shape_unit) {
  if (per_pixel)
    SetRate(state, pixels_per_shape * shapes, 1e6, "Mpix/s");
  else
    SetRate(state, shapes, 1e6, shape_unit);
  SetDrawn(state, pixels_per_shape);
}

// Registers one row. fn is any callable taking benchmark::State&.
template <class Fn>
benchmark::internal::Benchmark* Row(const std::string& bench_case, const std::string& impl,
                                    Fn&& fn) {
  return benchmark::RegisterBenchmark((bench_case + "@" + impl).c_str(), std::forward<Fn>(fn));
}

}  // namespace ov_bench
