// Inputs of the inflate and PNG benchmarks: the real PNG folder, fixed
// seeded sources (text, binary records, photo-like pixels and their
// filtered PNG rows), a visible skip line for a row whose input or tool is
// missing, and the rows of ours with their plain reference.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_common.h"
#include "tests/cpu_level.h"
#include "vm/memory/cpu.h"

namespace ov_bench {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

inline Bytes ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The real PNGs: $ORVANE_SHARED/testdata/realpng, or ../shared beside the
// checkout (from the working folder or from the program's build folder).
// Empty when none is there.
inline fs::path RealPngFolder() {
  std::vector<fs::path> tries;
  if (const char* s = std::getenv("ORVANE_SHARED")) tries.emplace_back(s);
  tries.emplace_back("../shared");
  tries.emplace_back(fs::read_symlink("/proc/self/exe").parent_path() / "../../../shared");
  for (const fs::path& t : tries)
    if (fs::is_directory(t / "testdata/realpng")) return t / "testdata/realpng";
  return {};
}

// Why the rows of the real PNGs are skipped when the folder is missing.
inline constexpr const char* kNoRealPngs =
    "../shared/testdata/realpng not found (set ORVANE_SHARED)";

// The .png files of the real folder, sorted by name.
inline std::vector<fs::path> RealPngPaths() {
  std::vector<fs::path> paths;
  const fs::path dir = RealPngFolder();
  if (dir.empty()) return paths;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".png") paths.push_back(e.path());
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Says on stderr, once per reason, that rows are skipped and why; the row
// itself then reports the reason as its error.
inline void SkipLine(const std::string& rows, const std::string& why) {
  std::fprintf(stderr, "skip: %s: %s\n", rows.c_str(), why.c_str());
}
inline void SkipRow(benchmark::State& state, const std::string& why) {
  state.SkipWithError(why.c_str());
}

// Registers a case's "ours" row and its "ours-plain" reference, which runs
// the same with every wide form off.
template <class Run>
void OursRows(const std::string& name, Run run) {
  Row(name, "ours", run);
  Row(name, "ours-plain", [run](benchmark::State& s) {
    const ov_test::CpuScope plain(ovm::Cpu(), ov_cpu::kAll);
    run(s);
  });
}

// True when a shell command of that name is on PATH.
inline bool HaveTool(const char* name) {
  const std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// About n bytes of English-like text: lines of words drawn with a skewed
// distribution from a fixed vocabulary, with numbers, from a fixed seed.
inline Bytes TextSource(size_t n) {
  std::mt19937 rng(1951);
  std::vector<std::string> words;
  for (int i = 0; i < 3000; ++i) {
    std::string w;
    const int len = 2 + static_cast<int>(rng() % 9);
    for (int k = 0; k < len; ++k) w += static_cast<char>('a' + rng() % 26);
    words.push_back(w);
  }
  std::string text;
  std::geometric_distribution<int> pick(0.01);
  while (text.size() < n) {
    const int count = 5 + static_cast<int>(rng() % 12);
    for (int k = 0; k < count; ++k) {
      text += words[static_cast<size_t>(pick(rng)) % words.size()];
      text += rng() % 9 == 0 ? ", " : " ";
    }
    if (rng() % 4 == 0) text += std::to_string(rng() % 100000);
    text += ".\n";
  }
  text.resize(n);
  return Bytes(text.begin(), text.end());
}

// n bytes of binary records as a program would write them: a counting id,
// small signed deltas, a random-walk float, a pointer-like word with
// shared high bytes and a tag, from a fixed seed.
inline Bytes BinarySource(size_t n) {
  std::mt19937 rng(1950);
  Bytes out;
  out.reserve(n + 32);
  float walk = 0;
  for (uint32_t id = 0; out.size() < n; ++id) {
    walk += static_cast<float>(static_cast<int>(rng() % 201) - 100) / 64.0f;
    const auto delta = static_cast<int16_t>(static_cast<int>(rng() % 64) - 32);
    const uint64_t pointer = 0x00007F3A00000000ull | (uint64_t{rng() % 4096} << 4);
    const auto tag = static_cast<uint32_t>(rng() % 5);
    uint8_t rec[22];
    std::memcpy(rec, &id, 4);
    std::memcpy(rec + 4, &delta, 2);
    std::memcpy(rec + 6, &walk, 4);
    std::memcpy(rec + 10, &pointer, 8);
    std::memcpy(rec + 18, &tag, 4);
    out.insert(out.end(), rec, rec + sizeof rec);
  }
  out.resize(n);
  return out;
}

// Photo-like pixels, w x h of `channels` bytes (3 or 4) from a fixed seed:
// smooth light over a few large shapes, fine texture and sensor noise; the
// alpha channel is a soft vignette.
inline Bytes PhotoPixels(uint32_t w, uint32_t h, uint32_t channels, uint32_t seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> noise(0.0f, 3.0f);
  struct Blob {
    float x, y, r, c[3];
  };
  std::vector<Blob> blobs;
  for (int i = 0; i < 12; ++i) {
    const auto u = [&] { return static_cast<float>(rng() % 10000) / 10000.0f; };
    blobs.push_back({u() * static_cast<float>(w),
                     u() * static_cast<float>(h),
                     (0.05f + 0.3f * u()) * static_cast<float>(w),
                     {u() * 255, u() * 255, u() * 255}});
  }
  Bytes px(size_t{w} * h * channels);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      float c[3] = {60.0f + 0.02f * fy, 80.0f + 0.01f * fx, 110.0f};
      for (const Blob& b : blobs) {
        const float dx = fx - b.x, dy = fy - b.y;
        const float k = std::exp(-(dx * dx + dy * dy) / (b.r * b.r));
        for (int i = 0; i < 3; ++i) c[i] = c[i] * (1 - k) + b.c[i] * k;
      }
      const float texture = 6.0f * std::sin(fx * 0.21f) * std::sin(fy * 0.17f);
      uint8_t* p = &px[(size_t{y} * w + x) * channels];
      for (int i = 0; i < 3; ++i)
        p[i] = static_cast<uint8_t>(std::clamp(c[i] + texture + noise(rng), 0.0f, 255.0f));
      if (channels == 4) {
        const float dx = fx / static_cast<float>(w) - 0.5f, dy = fy / static_cast<float>(h) - 0.5f;
        p[3] =
            static_cast<uint8_t>(std::clamp(255.0f - 500.0f * (dx * dx + dy * dy), 0.0f, 255.0f));
      }
    }
  }
  return px;
}

// PNG image data before compression: each row behind filter byte 4 (Paeth)
// as encoders choose most often for photographs.
inline Bytes PaethRows(const Bytes& px, uint32_t w, uint32_t h, uint32_t channels) {
  const size_t row = size_t{w} * channels;
  Bytes out;
  out.reserve((row + 1) * h);
  for (uint32_t y = 0; y < h; ++y) {
    out.push_back(4);
    const uint8_t* cur = &px[y * row];
    const uint8_t* up = y ? cur - row : nullptr;
    for (size_t i = 0; i < row; ++i) {
      const int a = i >= channels ? cur[i - channels] : 0, b = up ? up[i] : 0;
      const int c = (up && i >= channels) ? up[i - channels] : 0;
      const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      const int pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      out.push_back(static_cast<uint8_t>(cur[i] - pred));
    }
  }
  return out;
}

}  // namespace ov_bench
