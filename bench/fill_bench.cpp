// Span fill speed over a 1920 x 1080 target, per format and ink mode, in
// megapixels per second; pixman on the same work (solid fill, 50 % solid
// OVER, solid ADD) runs beside it, and memset over the same bytes (a peer of
// the copy fills only: the other modes do work memset does not).
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_common.h"
#include "rast/core/render_state.h"
#include "rast/core/span_fill.h"

#if defined(ORVANE_HAVE_PIXMAN_1)
#include <pixman.h>
#endif

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080;
constexpr double kPixels = static_cast<double>(kWidth) * kHeight;

struct Format {
  int32_t code;
  const char* name;
  uint32_t value;  // a mid-grey in the format
};
const Format kFormats[] = {
    {1, "565", 0x8410},      {2, "555", 0x4210},      {3, "888", 0x808080},
    {4, "x888", 0x80808080}, {5, "a888", 0x80808080},
};

struct Mode {
  int32_t code;
  const char* name;
  bool gouraud;
};
const Mode kModes[] = {
    {1, "copy", false}, {16, "alpha128", false}, {32, "half", false},
    {64, "add", false}, {2048, "mul", false},    {1, "gouraud_copy", true},
};

struct Buffer {
  std::vector<uint8_t> bytes;
  int32_t pitch;
  explicit Buffer(int bpp)
      : bytes(static_cast<size_t>(kWidth * bpp) * kHeight + 64, 0x40), pitch(kWidth * bpp) {}
  uint8_t* Pixels() { return bytes.data(); }
};

std::string CaseName(const Format& f, const Mode& m) {
  return std::string("fill_") + f.name + "_" + m.name;
}

void RegisterOurs(const Format& f, const Mode& m) {
  ov_bench::Row(CaseName(f, m), "ours", [f, m](benchmark::State& state) {
    ovr::InitSpanTables();
    const int bpp = ovr::BytesPerPixel(f.code);
    Buffer buf(bpp);
    std::vector<ovr::SpanRecord> spans(kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
      spans[static_cast<size_t>(y)] = {y, 0,      static_cast<int32_t>(0x000000 + y), 0,
                                       0, kWidth, static_cast<int32_t>(0xFFFFFF - y), 0,
                                       0};
    ovr::gState.dest = {buf.Pixels(), buf.pitch, f.code};
    ovr::gState.mmx = 1;
    ovr::gState.inkAlpha = 128;
    for (auto _ : state) {
      if (m.gouraud)
        ovr::FillGouraudSpans(spans.data(), kHeight, 0, m.code);
      else
        ovr::FillSpans(spans.data(), kHeight, f.value, m.code);
      benchmark::DoNotOptimize(buf.bytes.data());
      benchmark::ClobberMemory();
    }
    ov_bench::SetRate(state, kPixels, 1e6, "Mpix/s");
  });
}

// memset over the same bytes, row by row as a fill would go: a peer of the
// copy fill, the bound of memory beside the blending and Gouraud fills.
void RegisterMemset(const Format& f, const Mode& m) {
  const bool copy = m.code == 1 && !m.gouraud;
  ov_bench::Row(CaseName(f, m), "memset", [f, copy](benchmark::State& state) {
    const int bpp = ovr::BytesPerPixel(f.code);
    Buffer buf(bpp);
    for (auto _ : state) {
      for (int32_t y = 0; y < kHeight; ++y)
        std::memset(buf.Pixels() + static_cast<size_t>(y) * static_cast<size_t>(buf.pitch), 0x5A,
                    static_cast<size_t>(kWidth) * static_cast<size_t>(bpp));
      benchmark::DoNotOptimize(buf.bytes.data());
      benchmark::ClobberMemory();
    }
    ov_bench::SetRate(state, kPixels, 1e6, "Mpix/s");
    if (copy) ov_bench::MarkCopyWork(state);
  });
}

#if defined(ORVANE_HAVE_PIXMAN_1)
pixman_format_code_t PixmanFormat(int32_t code) {
  switch (code) {
    case 1:
      return PIXMAN_r5g6b5;
    case 2:
      return PIXMAN_x1r5g5b5;
    case 3:
      return PIXMAN_b8g8r8;  // bytes red, green, blue in memory order
    case 4:
      return PIXMAN_x8r8g8b8;
    default:
      return PIXMAN_a8r8g8b8;
  }
}

// pixman_fill for the copy, a solid 50 % OVER for mode 16, solid ADD for
// mode 64. pixman_fill has no 24-bit form.
void RegisterPixman(const Format& f, const Mode& m) {
  const bool copy = m.code == 1 && !m.gouraud;
  const bool over = m.code == 16, add = m.code == 64;
  if (!copy && !over && !add) return;
  if (copy && f.code == 3) return;
  ov_bench::Row(CaseName(f, m), "pixman", [f, copy, over](benchmark::State& state) {
    const int bpp = ovr::BytesPerPixel(f.code);
    Buffer buf(bpp);
    pixman_image_t* dst =
        pixman_image_create_bits(PixmanFormat(f.code), kWidth, kHeight,
                                 reinterpret_cast<uint32_t*>(buf.Pixels()), buf.pitch);
    const pixman_color_t grey = {0x8080, 0x8080, 0x8080, 0xFFFF};
    const pixman_color_t half = {0x4040, 0x4040, 0x4040, 0x8080};  // premultiplied 50 %
    pixman_image_t* src = pixman_image_create_solid_fill(over ? &half : &grey);
    for (auto _ : state) {
      if (copy)
        pixman_fill(reinterpret_cast<uint32_t*>(buf.Pixels()), buf.pitch / 4, bpp * 8, 0, 0, kWidth,
                    kHeight, f.value);
      else
        pixman_image_composite32(over ? PIXMAN_OP_OVER : PIXMAN_OP_ADD, src, nullptr, dst, 0, 0, 0,
                                 0, 0, 0, kWidth, kHeight);
      benchmark::DoNotOptimize(buf.bytes.data());
      benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    ov_bench::SetRate(state, kPixels, 1e6, "Mpix/s");
  });
}
#endif

// Short Gouraud spans as small triangles give them: kShortSpans spans of
// `length` pixels at seeded places in the frame's top-left 256 x 64 pixels
// (so that the figure is the filler's work, not cache misses), random end
// colours, eight spans per call.
constexpr int32_t kShortSpans = 8192;

void RegisterShortGouraud(const Format& f, int32_t length) {
  const std::string name = std::string("fill_") + f.name + "_gouraud_span" + std::to_string(length);
  ov_bench::Row(name, "ours", [f, length](benchmark::State& state) {
    ovr::InitSpanTables();
    Buffer buf(ovr::BytesPerPixel(f.code));
    std::mt19937 rng(static_cast<uint32_t>(length));
    std::vector<ovr::SpanRecord> spans(kShortSpans);
    for (ovr::SpanRecord& s : spans) {
      const int32_t y = static_cast<int32_t>(rng() % 64),
                    x = static_cast<int32_t>(rng() % static_cast<uint32_t>(256 - length));
      s = {y, x,          static_cast<int32_t>(rng() & 0xFFFFFF), 0,
           0, x + length, static_cast<int32_t>(rng() & 0xFFFFFF), 0,
           0};
    }
    ovr::gState.dest = {buf.Pixels(), buf.pitch, f.code};
    ovr::gState.mmx = 1;
    for (auto _ : state) {
      for (int32_t i = 0; i < kShortSpans; i += 8) ovr::FillGouraudSpans(spans.data() + i, 8, 0, 1);
      benchmark::DoNotOptimize(buf.bytes.data());
      benchmark::ClobberMemory();
    }
    ov_bench::SetRate(state, static_cast<double>(kShortSpans) * length, 1e6, "Mpix/s");
  });
}

const bool kRegistered = [] {
  for (const Format& f : kFormats)
    for (int32_t length : {1, 4, 16}) RegisterShortGouraud(f, length);
  for (const Format& f : kFormats)
    for (const Mode& m : kModes) {
      RegisterOurs(f, m);
      RegisterMemset(f, m);
#if defined(ORVANE_HAVE_PIXMAN_1)
      RegisterPixman(f, m);
#endif
    }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
