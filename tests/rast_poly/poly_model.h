// Test helpers for the polygon rasteriser: a canvas with a guard border
// around the drawn area, and a plain model of the scan-conversion rules that
// walks every row one at a time (hidden rows included) and renders its spans
// with its own pixel arithmetic.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "orvane/ov_rast.h"
#include "pixel_word.h"
#include "rast/core/render_state.h"
#include "rast/poly/vertex_buffer.h"

namespace poly_test {

// A w x h buffer of the given format inside a guard border of `border`
// pixels on every side; coordinates are those of the inner buffer.
struct Canvas {
  int32_t w, h, format, bpp, border, pitch;
  std::vector<uint8_t> bytes;

  Canvas(int32_t w_, int32_t h_, int32_t format_, int32_t border_ = 4, uint8_t fill = 0)
      : w(w_),
        h(h_),
        format(format_),
        bpp(ovr::BytesPerPixel(format_)),
        border(border_),
        pitch((w_ + 2 * border_) * ovr::BytesPerPixel(format_)),
        bytes(static_cast<size_t>(pitch * (h_ + 2 * border_)), fill) {}

  uint8_t* Origin() { return bytes.data() + border * pitch + border * bpp; }
  // Makes this the destination target with the given viewport.
  void Bind(int32_t vl, int32_t vt, int32_t vr, int32_t vb) {
    RAST_SetBuffer(Origin(), pitch, format);
    RAST_SetBufferViewPort(vl, vt, vr, vb);
  }
  void Bind() { Bind(0, 0, w, h); }
  // The pixel at (x, y), which may lie in the border.
  uint32_t Get(int32_t x, int32_t y) const {
    return ov_test::ReadPixelWord(bytes.data() + (y + border) * pitch + (x + border) * bpp, bpp);
  }
  void Set(int32_t x, int32_t y, uint32_t v) {
    ov_test::WritePixelWord(bytes.data() + (y + border) * pitch + (x + border) * bpp, bpp, v);
  }
};

// A colour word as the pixel a copy writes in `format` (format 3 pixels are
// read back from their bytes R, G, B as 0xRRGGBB).
inline uint32_t PixelOf(uint32_t rgb, int32_t format) {
  const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  switch (format) {
    case 1:
      return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    case 2:
      return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    case 3:
      return rgb & 0xFFFFFF;
    default:
      return rgb;
  }
}

struct ModelSpan {
  int32_t y, left, right;
  uint32_t leftColour, rightColour;
};

// Values per vertex, indexed by vertex number (an int32_t, as the
// rasteriser counts vertices).
template <class T>
struct VertexValues : std::vector<T> {
  using std::vector<T>::vector;
  T& operator[](int32_t i) { return std::vector<T>::operator[](static_cast<size_t>(i)); }
  const T& operator[](int32_t i) const {
    return std::vector<T>::operator[](static_cast<size_t>(i));
  }
};

struct ModelPoly {
  VertexValues<int32_t> x, y, colour;
};

// One edge of the model walk: the vertex it runs to, its index step, and the
// 16.16 column and K attributes at the current row with their steps.
template <size_t K>
struct ModelEdge {
  int32_t target, dir;
  int64_t x, dx, a[K], da[K];
};

// Walks a polygon (anything with x and y vertex values) row by row from its
// top, hidden rows included, with K 16.16 attributes attr(vertex, k) riding
// along both edges, and calls emit(row, clip, left, right) for each row inside
// the viewport's rows; clip is true when some vertex lies outside the
// viewport's columns. With bottomRow, a segment whose edges both reach the
// bottom row at different columns covers that row too.
template <size_t K, class Poly, class Attr, class Emit>
void WalkModel(const Poly& p, const ovr::Viewport& v, bool bottomRow, Attr attr, Emit emit) {
  const int32_t n = static_cast<int32_t>(p.x.size());
  if (n < 2 || n > 8) return;
  int32_t top = 0;
  for (int32_t i = 1; i < n; ++i)
    if (p.y[i] < p.y[top]) top = i;
  const int32_t minX = *std::min_element(p.x.begin(), p.x.end());
  const int32_t maxX = *std::max_element(p.x.begin(), p.x.end());
  const int32_t maxY = *std::max_element(p.y.begin(), p.y.end());
  if (p.y[top] >= v.bottom || maxY < v.top || minX >= v.right || maxX < v.left) return;
  const bool clip = minX < v.left || maxX >= v.right;
  __extension__ typedef __int128 Wide;
  Wide area = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t j = (i + 1) % n;
    area += static_cast<Wide>(p.x[i]) * p.y[j] - static_cast<Wide>(p.x[j]) * p.y[i];
  }
  auto wrap = [n](int32_t i, int32_t d) { return ((i + d) % n + n) % n; };

  int32_t back = top, fwd = top;
  for (int32_t k = 0; k < n && p.y[wrap(back, -1)] == p.y[top]; ++k) back = wrap(back, -1);
  for (int32_t k = 0; k < n && p.y[wrap(fwd, 1)] == p.y[top]; ++k) fwd = wrap(fwd, 1);
  ModelEdge<K> L{}, R{};
  L.target = p.x[fwd] < p.x[back] ? fwd : back;
  R.target = p.x[fwd] < p.x[back] ? back : fwd;
  L.dir = area > 0 ? -1 : 1;
  R.dir = -L.dir;
  for (size_t k = 0; k < K; ++k) L.a[k] = attr(L.target, k), R.a[k] = attr(R.target, k);

  int64_t y = p.y[top];
  auto start = [&](ModelEdge<K>& e) -> bool {
    e.x = static_cast<int64_t>(p.x[e.target]) << 16;
    int32_t t = e.target, steps = 0;
    do {
      t = wrap(t, e.dir);
    } while (++steps < n && p.y[t] == y);
    e.target = t;
    int64_t dy = p.y[t] - y;
    if (dy < 0) return false;
    dy = std::max<int64_t>(dy, 1);
    e.dx = ((static_cast<int64_t>(p.x[t]) << 16) - e.x) / dy;
    for (size_t k = 0; k < K; ++k) e.da[k] = (attr(t, k) - e.a[k]) / dy;
    return true;
  };
  auto visible = [&] {
    if (y >= v.top && y < v.bottom) emit(static_cast<int32_t>(y), clip, L, R);
  };

  for (int32_t segment = 0; segment < n - 1; ++segment) {
    if (p.y[L.target] == y && !start(L)) break;
    if (p.y[R.target] == y && !start(R)) break;
    // one row at a time until an edge reaches its vertex
    do {
      visible();
      L.x += L.dx, R.x += R.dx;
      for (size_t k = 0; k < K; ++k) L.a[k] += L.da[k], R.a[k] += R.da[k];
      ++y;
    } while (p.y[L.target] > y && p.y[R.target] > y && y < v.bottom);
    if (bottomRow && p.y[L.target] == maxY && p.y[R.target] == maxY && y == maxY &&
        p.x[L.target] != p.x[R.target]) {
      visible();
      break;
    }
    if (y >= v.bottom || L.target == R.target) break;
  }
}

// Red, green and blue of a colour word, each as channel * 65536.
inline int64_t Channel(int32_t colour, size_t k) {
  return static_cast<int64_t>((static_cast<uint32_t>(colour) >> (16 - 8 * k)) & 0xFF) << 16;
}

// Three 16.16 channels packed as 0xRRGGBB.
inline uint32_t PackChannels(const int64_t* c) {
  return static_cast<uint32_t>(((c[0] >> 16) << 16) | ((c[1] >> 16) << 8) | (c[2] >> 16));
}

// Moves a row's end channels at columns l and r (toward-zero columns of a
// clipped row) to where the viewport cuts it:
// per-pixel step = (right channel - left channel) / (r - l).
inline void ClipChannels(int64_t* lc, int64_t* rc, int64_t l, int64_t r, const ovr::Viewport& v) {
  if (r - l <= 0) return;
  for (int k = 0; k < 3; ++k) {
    const int64_t step = (rc[k] - lc[k]) / (r - l);
    if (l < v.left) lc[k] += (v.left - l) * step;
    if (r >= v.right) rc[k] -= (r - v.right) * step;
  }
}

// The spans the rules give for a polygon, walked row by row from its top.
inline std::vector<ModelSpan> ModelSpans(const ModelPoly& p, const ovr::Viewport& v) {
  std::vector<ModelSpan> out;
  auto colour = [&p](int32_t vtx, size_t k) { return Channel(p.colour[vtx], k); };
  auto span = [&](int32_t row, bool clip, const ModelEdge<3>& L, const ModelEdge<3>& R) {
    ModelSpan s{row, 0, 0, PackChannels(L.a), PackChannels(R.a)};
    if (!clip) {
      s.left = static_cast<int32_t>(L.x >> 16);  // floor
      s.right = static_cast<int32_t>(R.x >> 16);
    } else {
      const int64_t l = L.x / 65536, r = R.x / 65536;  // toward zero
      if (l >= v.right || r < v.left) return;
      int64_t lc[3] = {L.a[0], L.a[1], L.a[2]}, rc[3] = {R.a[0], R.a[1], R.a[2]};
      ClipChannels(lc, rc, l, r, v);
      s.leftColour = PackChannels(lc);
      s.rightColour = PackChannels(rc);
      s.left = static_cast<int32_t>(std::max<int64_t>(l, v.left));
      s.right = static_cast<int32_t>(std::min<int64_t>(r, v.right));
    }
    if (s.left < s.right) out.push_back(s);
  };
  WalkModel<3>(p, v, false, colour, span);
  return out;
}

// The colour at pixel i of an n-pixel Gouraud span from colour word lc to
// rc, per channel (left * 65536 + i * ((right - left) * 65536 / n)) >> 16.
inline uint32_t GouraudAt(uint32_t lc, uint32_t rc, int32_t i, int32_t n) {
  uint32_t rgb = 0;
  for (int k = 0; k < 3; ++k) {
    const int sh = 16 - 8 * k;
    const int32_t l = static_cast<int32_t>((lc >> sh) & 0xFF);
    const int32_t r = static_cast<int32_t>((rc >> sh) & 0xFF);
    const int32_t step = ((r - l) * 65536) / n;
    rgb |= static_cast<uint32_t>(((l * 65536 + i * step) >> 16) & 0xFF) << sh;
  }
  return rgb;
}

// Renders model spans into a canvas: flat spans in copy (xorInk false) or
// XOR of the pixel value, Gouraud spans in copy.
inline void RenderModel(Canvas& c, const std::vector<ModelSpan>& spans, bool gouraud,
                        uint32_t flatPixel, bool xorInk) {
  for (const ModelSpan& s : spans) {
    const int32_t n = s.right - s.left;
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t px =
          gouraud ? PixelOf(GouraudAt(s.leftColour, s.rightColour, i, n), c.format) : flatPixel;
      c.Set(s.left + i, s.y, xorInk ? (c.Get(s.left + i, s.y) ^ px) : px);
    }
  }
}

// Loads a polygon into the rasteriser's vertex buffer.
inline void LoadVertices(const ModelPoly& p) {
  for (int32_t i = 0; i < static_cast<int32_t>(p.x.size()) && i < 8; ++i) {
    ovr::gVertexBuffer.x[i] = p.x[i];
    ovr::gVertexBuffer.y[i] = p.y[i];
    ovr::gVertexBuffer.colour[i] = p.colour.empty() ? 0 : p.colour[i];
  }
}

// The first differing pixel of two canvases of one shape, as text, or "".
inline std::string FirstDifference(const Canvas& a, const Canvas& b) {
  for (int32_t y = -a.border; y < a.h + a.border; ++y)
    for (int32_t x = -a.border; x < a.w + a.border; ++x)
      if (a.Get(x, y) != b.Get(x, y)) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d): 0x%X vs 0x%X", x, y, a.Get(x, y), b.Get(x, y));
        return text;
      }
  return "";
}

}  // namespace poly_test
