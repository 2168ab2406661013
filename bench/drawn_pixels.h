// The pixels an implementation really draws for a shape: each shape drawn
// alone on a cleared window of its frame, the changed pixels counted. The
// libraries do not agree on the pixels of a nominal shape (a disc of radius
// 4, a triangle's edges), so per-pixel rates are taken over these counts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace ov_bench {

// Pixels x0 <= x < x1, y0 <= y < y1.
struct Window {
  int x0, y0, x1, y1;
};

// A frame in memory: rows of w pixels of bpp bytes, pitch bytes apart.
struct Canvas {
  uint8_t* bytes;
  ptrdiff_t pitch;
  int bpp, w, h;
};

// The margin around a shape's nominal bounds where a library's extra pixels
// are still counted.
inline constexpr int kDrawnMargin = 2;

// Average pixels per shape that draw(i) changes, for i < shapes: the window
// of each shape (window(i) grown by the margin, clipped to the canvas) is
// cleared to 0x00 bytes and to 0xFF bytes, the shape drawn on each, and a
// pixel counts if either drawing changed it; the window's bytes are put back.
template <class WindowOf, class Draw>
double DrawnPerShape(const Canvas& c, size_t shapes, WindowOf window, Draw draw) {
  uint64_t total = 0;
  std::vector<uint8_t> saved, changed;
  for (size_t i = 0; i < shapes; ++i) {
    const Window n = window(i);
    const int x0 = std::max(n.x0 - kDrawnMargin, 0), x1 = std::min(n.x1 + kDrawnMargin, c.w);
    const int y0 = std::max(n.y0 - kDrawnMargin, 0), y1 = std::min(n.y1 + kDrawnMargin, c.h);
    if (x0 >= x1 || y0 >= y1) continue;
    const size_t row = static_cast<size_t>(x1 - x0) * static_cast<size_t>(c.bpp);
    const size_t rows = static_cast<size_t>(y1 - y0);
    const auto at = [&](int y) {
      return c.bytes + static_cast<ptrdiff_t>(y) * c.pitch + static_cast<ptrdiff_t>(x0) * c.bpp;
    };
    saved.resize(row * rows);
    for (int y = y0; y < y1; ++y)
      std::memcpy(&saved[static_cast<size_t>(y - y0) * row], at(y), row);
    changed.assign(static_cast<size_t>(x1 - x0) * rows, 0);
    for (const uint8_t clear : {uint8_t{0x00}, uint8_t{0xFF}}) {
      for (int y = y0; y < y1; ++y) std::memset(at(y), clear, row);
      draw(i);
      for (int y = y0; y < y1; ++y) {
        const uint8_t* p = at(y);
        uint8_t* mark = &changed[static_cast<size_t>(y - y0) * static_cast<size_t>(x1 - x0)];
        for (size_t b = 0; b < row; ++b)
          if (p[b] != clear) mark[b / static_cast<size_t>(c.bpp)] = 1;
      }
    }
    for (int y = y0; y < y1; ++y)
      std::memcpy(at(y), &saved[static_cast<size_t>(y - y0) * row], row);
    for (const uint8_t m : changed) total += m;
  }
  return shapes ? static_cast<double>(total) / static_cast<double>(shapes) : 0.0;
}

// The count of `key` made once: the benchmark library runs a row's function
// several times, and a shape case's per-shape and per-pixel rows share it.
inline std::map<std::string, double>& DrawnCache() {
  static std::map<std::string, double> cache;
  return cache;
}

template <class Count>
double CachedDrawn(const std::string& key, Count count) {
  std::map<std::string, double>& cache = DrawnCache();
  const auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  const double pixels = count();
  cache.emplace(key, pixels);
  return pixels;
}

// DrawnPerShape of a row's shapes, counted once under `key` ("<case>@<impl>").
template <class WindowOf, class Draw>
double Drawn(const std::string& key, const Canvas& c, size_t shapes, WindowOf window, Draw draw) {
  return CachedDrawn(key, [&] { return DrawnPerShape(c, shapes, window, draw); });
}

}  // namespace ov_bench
