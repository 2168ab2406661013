// Collision of two 64 x 64 sprites with random opaque patterns (format 5,
// mask colour 0) at 256 seeded placements, in millions of tests per second,
// with 8 % of the pixels opaque ("collide64") and 1 % ("collide64-sparse",
// where most tests scan much of their overlap): the textured span
// comparison ("@ours", buffers made once per placement; "ours-noavx2"
// without its AVX2 runs, "ours-plain" its plain form; "collide64+build@ours"
// making both buffers each test), a brute-force per-pixel mask test over
// the overlap ("@mask") and a 64-bit row bitmask AND ("@bitmask").
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_common.h"
#include "levels.h"
#include "orvane/ov_rast.h"
#include "rast/core/cpu.h"
#include "tests/cpu_level.h"

namespace {

constexpr int kSide = 64, kPlacements = 256;
constexpr size_t kCells = size_t{kSide} * kSide;

// Index of pixel (x, y) of a sprite.
size_t At(int x, int y) { return static_cast<size_t>(y) * kSide + static_cast<size_t>(x); }

struct Sprite {
  std::vector<uint32_t> px = std::vector<uint32_t>(kCells);
  std::vector<uint8_t> mask = std::vector<uint8_t>(kCells);
  std::vector<uint64_t> rows = std::vector<uint64_t>(kSide);
  Sprite(unsigned seed, unsigned percent) {
    std::mt19937 rng(seed);
    for (int i = 0; i < kSide * kSide; ++i) {
      const bool on = rng() % 100 < percent;
      px[static_cast<size_t>(i)] = on ? 0xFF00FF00u : 0;
      mask[static_cast<size_t>(i)] = on ? 1 : 0;
      if (on) rows[static_cast<size_t>(i / kSide)] |= uint64_t{1} << (i % kSide);
    }
  }
};

struct Placement {
  int32_t dx, dy;  // b's top-left relative to a's
};

std::vector<Placement> MakePlacements() {
  std::mt19937 rng(5);
  std::vector<Placement> p(kPlacements);
  for (auto& e : p)
    e = {static_cast<int32_t>(rng() % 100) - 50, static_cast<int32_t>(rng() % 100) - 50};
  return p;
}

// A square of side 64 at (x, y) showing the whole sprite.
void SquareBuffer(const Sprite& s, int32_t x, int32_t y, std::vector<uint8_t>& buf) {
  int32_t v[32] = {};
  const int32_t xs[4] = {x, x + kSide, x + kSide, x}, ys[4] = {y, y, y + kSide, y + kSide};
  const int32_t us[4] = {0, kSide - 1, kSide - 1, 0}, vs[4] = {0, 0, kSide - 1, kSide - 1};
  for (int i = 0; i < 4; ++i) {
    v[i] = xs[i];
    v[8 + i] = ys[i];
    v[16 + i] = us[i];
    v[24 + i] = vs[i];
  }
  RAST_SetSrcBuffer(const_cast<uint32_t*>(s.px.data()), kSide * 4, 5);
  buf.resize(RAST_TEXTURED_SPAN_BUFFER_SIZE(kSide));
  RAST_SpanBufferCollisionPolygon(v, 4, buf.data(), 0);
}

int MaskTest(const Sprite& a, const Sprite& b, Placement p) {
  const int x0 = p.dx > 0 ? p.dx : 0, x1 = p.dx + kSide < kSide ? p.dx + kSide : kSide;
  const int y0 = p.dy > 0 ? p.dy : 0, y1 = p.dy + kSide < kSide ? p.dy + kSide : kSide;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (a.mask[At(x, y)] && b.mask[At(x - p.dx, y - p.dy)]) return 1;
  return 0;
}

int BitmaskTest(const Sprite& a, const Sprite& b, Placement p) {
  if (p.dx <= -kSide || p.dx >= kSide) return 0;
  const int y0 = p.dy > 0 ? p.dy : 0, y1 = p.dy + kSide < kSide ? p.dy + kSide : kSide;
  for (int y = y0; y < y1; ++y) {
    const uint64_t rb = b.rows[static_cast<size_t>(y - p.dy)];
    const uint64_t moved = p.dx >= 0 ? rb << p.dx : rb >> -p.dx;
    if (a.rows[static_cast<size_t>(y)] & moved) return 1;
  }
  return 0;
}

// One benchmark case: two sprites with `percent` opaque pixels, the
// placements and the buffers made once.
struct Case {
  Sprite a, b;
  std::vector<Placement> places = MakePlacements();
  std::vector<uint8_t> bufA;
  std::vector<std::vector<uint8_t>> bufB = std::vector<std::vector<uint8_t>>(kPlacements);
  explicit Case(unsigned percent) : a(1, percent), b(2, percent) {
    SquareBuffer(a, 100, 100, bufA);
    for (size_t i = 0; i < places.size(); ++i)
      SquareBuffer(b, 100 + places[i].dx, 100 + places[i].dy, bufB[i]);
  }
};

void RegisterCase(const char* name, unsigned percent, bool withBuild) {
  const auto c = std::make_shared<const Case>(percent);
  // Our comparison at the native level, without its AVX2 runs, and plain.
  for (const ov_bench::Level& level : ov_bench::kLevels) {
    const uint32_t disabled = level.disabled;
    ov_bench::Row(name, level.impl, [c, disabled](benchmark::State& state) {
      const ov_test::CpuScope scope(ovr::Cpu(), disabled);
      for (auto _ : state) {
        int hits = 0;
        for (const auto& buf : c->bufB)
          hits += RAST_CompareTexturedSpans(c->bufA.data(), buf.data());
        benchmark::DoNotOptimize(hits);
      }
      ov_bench::SetRate(state, kPlacements, 1e6, "Mtests/s");
    });
  }
  if (withBuild)
    ov_bench::Row(std::string(name) + "+build", "ours", [c](benchmark::State& state) {
      std::vector<uint8_t> x, y;
      for (auto _ : state) {
        int hits = 0;
        for (const auto& p : c->places) {
          SquareBuffer(c->a, 100, 100, x);
          SquareBuffer(c->b, 100 + p.dx, 100 + p.dy, y);
          hits += RAST_CompareTexturedSpans(x.data(), y.data());
        }
        benchmark::DoNotOptimize(hits);
      }
      ov_bench::SetRate(state, kPlacements, 1e6, "Mtests/s");
    });
  for (const char* peer : {"mask", "bitmask"}) {
    const bool bits = peer[0] == 'b';
    ov_bench::Row(name, peer, [c, bits](benchmark::State& state) {
      for (auto _ : state) {
        int hits = 0;
        for (const auto& p : c->places)
          hits += bits ? BitmaskTest(c->a, c->b, p) : MaskTest(c->a, c->b, p);
        benchmark::DoNotOptimize(hits);
      }
      ov_bench::SetRate(state, kPlacements, 1e6, "Mtests/s");
    });
  }
}

void Register() {
  RAST_Init_Lib();
  // 8 % opaque: most tests find a hit within a few rows; 1 %: most scan
  // much of their overlap.
  RegisterCase("collide64", 8, true);
  RegisterCase("collide64-sparse", 1, false);
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
