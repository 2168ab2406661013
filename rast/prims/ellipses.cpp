// Circles and ellipses from the quarter-circle table: filled as spans,
// outlines point by point. Work is limited to the rows (and, for outlines,
// columns) that can reach the viewport, so a huge radius costs no more than
// the part that is visible.
#include <algorithm>

#include "orvane/ov_rast.h"
#include "rast/core/colour.h"
#include "rast/prims/half_widths.h"
#include "rast/prims/prims.h"

namespace ovr {
namespace {

enum EllipseClass { kHidden = -1, kCrossing = 0, kInside = 1 };

// Hidden when the bounding box misses the viewport by the inclusive tests
// below, inside when cx - rx >= left, cx + rx < right and likewise for y.
EllipseClass ClassifyEllipse(int64_t cx, int64_t cy, int64_t rx, int64_t ry) {
  const Viewport& v = gState.view;
  if (cx + rx < v.left || cx - rx > v.right || cy + ry < v.top || cy - ry > v.bottom)
    return kHidden;
  if (cx - rx < v.left || cx + rx >= v.right || cy - ry < v.top || cy + ry >= v.bottom)
    return kCrossing;
  return kInside;
}

// An inclusive range of steps.
struct StepRange {
  int64_t lo, hi;
};

// The steps i in [first, last] at which c + i or c - i lies in [lo, hi),
// as at most two disjoint ranges in ascending order; returns their number.
int VisibleSteps(int64_t c, int64_t lo, int64_t hi, int64_t first, int64_t last, StepRange out[2]) {
  StepRange a{std::max(lo - c, first), std::min(hi - 1 - c, last)};
  StepRange b{std::max(c - hi + 1, first), std::min(c - lo, last)};
  if (a.lo > b.lo) std::swap(a, b);
  const bool hasA = a.lo <= a.hi, hasB = b.lo <= b.hi;
  int n = 0;
  if (hasA && hasB && b.lo <= a.hi + 1) {
    out[n++] = {a.lo, std::max(a.hi, b.hi)};
  } else {
    if (hasA) out[n++] = a;
    if (hasB) out[n++] = b;
  }
  return n;
}

// The outline's points in listing order: for i of 0 .. ry - 1 the four points
// (cx -/+ W(i, ry, rx), cy -/+ i), then for i of 0 .. rx - 1 the four points
// (cx -/+ i, cy -/+ W(i, rx, ry)). A point listed twice is written twice.
// With clip set only the points inside the viewport reach put(x, y), and
// only the steps whose rows (first pass) or columns (second) can be inside
// are visited.
template <class Put>
void OutlinePoints(int64_t cx, int64_t cy, int64_t rx, int64_t ry, bool clip, Put&& put) {
  const Viewport v = gState.view;  // by value: the stores below cannot alias it
  auto emit = [&](int64_t x, int64_t y) {
    if (!clip || (x >= v.left && x < v.right && y >= v.top && y < v.bottom))
      put(static_cast<int32_t>(x), static_cast<int32_t>(y));
  };
  // One pass over the steps i of 0 .. count - 1 whose line c -/+ i can be
  // inside [lo, hi); points(i, w) lists the four points of step i,
  // w = W(i, count, a).
  auto pass = [&](int64_t c, int64_t lo, int64_t hi, int64_t count, int64_t a, auto&& points) {
    StepRange ranges[2] = {{0, count - 1}, {0, -1}};
    const int n = clip ? VisibleSteps(c, lo, hi, 0, count - 1, ranges) : 1;
    for (int r = 0; r < n; ++r) {
      HalfWidths widths(ranges[r].lo, count, a);
      for (int64_t i = ranges[r].lo; i <= ranges[r].hi; ++i, widths.Next())
        points(i, widths.Width());
    }
  };
  pass(cy, v.top, v.bottom, ry, rx, [&](int64_t i, int64_t w) {
    emit(cx - w, cy - i);
    emit(cx + w, cy - i);
    emit(cx - w, cy + i);
    emit(cx + w, cy + i);
  });
  pass(cx, v.left, v.right, rx, ry, [&](int64_t i, int64_t h) {
    emit(cx - i, cy - h);
    emit(cx + i, cy - h);
    emit(cx - i, cy + h);
    emit(cx + i, cy + h);
  });
}

// The solid outline of format Fmt: the pixel value stored at every point.
template <int Fmt>
void SolidOutline(int32_t cx, int32_t cy, int32_t rx, int32_t ry, bool clip, uint32_t value) {
  const RenderTarget d = gState.dest;  // by value: the stores below cannot alias it
  OutlinePoints(cx, cy, rx, ry, clip, [&](int32_t x, int32_t y) {
    StorePixel<Fmt>(PixelAddress(d.pixels, d.pitch, kBpp<Fmt>, x, y), value);
  });
}

using SolidOutlineFn = void (*)(int32_t, int32_t, int32_t, int32_t, bool, uint32_t);
constexpr SolidOutlineFn kSolidOutlines[6] = {
    nullptr,
    &SolidOutline<kFormat565>,
    &SolidOutline<kFormat555>,
    &SolidOutline<kFormat888>,
    &SolidOutline<kFormatX888>,
    &SolidOutline<kFormatA888>,
};

void FilledEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t value, int32_t mode) {
  if (rx <= 0 || ry <= 0 || ry < 2) return;
  const Viewport& v = gState.view;
  SpanBatch batch(FlatFlush(value, ShapeInk(mode)));
  // Step i gives the span cx - w .. cx + w - 1, w = W(i, ry, rx), clipped to the viewport.
  auto add = [&](int64_t row, int64_t w) {
    const int64_t xl = int64_t{cx} - w, xr = int64_t{cx} + w;
    if (!(xl < v.right && v.left < xr)) return;
    batch.Add(static_cast<int32_t>(row), static_cast<int32_t>(std::max<int64_t>(xl, v.left)),
              static_cast<int32_t>(std::min<int64_t>(xr, v.right)));
  };
  // For i of 1 .. ry - 1: row cy + i, and row cy - i + 1. The two row sets
  // never meet, so each is walked over its visible steps alone.
  const int64_t first = 1, last = int64_t{ry} - 1;
  const int64_t lowFirst = std::max(first, int64_t{v.top} - cy);
  HalfWidths low(lowFirst, ry, rx);
  for (int64_t i = lowFirst; i <= std::min(last, int64_t{v.bottom} - 1 - cy); ++i, low.Next())
    add(int64_t{cy} + i, low.Width());
  const int64_t highFirst = std::max(first, int64_t{cy} - v.bottom + 2);
  HalfWidths high(highFirst, ry, rx);
  for (int64_t i = highFirst; i <= std::min(last, int64_t{cy} - v.top + 1); ++i, high.Next())
    add(int64_t{cy} - i + 1, high.Width());
}

void FilledEllipseNC(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t value, int32_t mode) {
  if (rx <= 0 || ry <= 0) return;
  const FlatFiller f = ResolveFlatFiller(ShapeInk(mode));
  if (!f) return;
  // Rows cy - i and cy + i - 1 share w = W(i, ry, rx), for i of 1 .. ry - 1
  // (row cy - ry would take W(ry) = 0). The rows are distinct, so the order
  // in which they are filled changes no pixel: one walk serves both halves.
  HalfWidths widths(1, ry, rx);
  if (f.rect) {
    // The pair as one rectangle of two rows whose pitch is the 2i - 1 rows
    // between them.
    FillJob pair = f.job;
    for (int64_t i = 1; i < ry; ++i, widths.Next()) {
      const int64_t w = widths.Width();
      if (w <= 0) continue;
      pair.pixels = f.job.Row(static_cast<int32_t>(int64_t{cy} - i));
      pair.pitch = f.job.pitch * static_cast<intptr_t>(2 * i - 1);
      f.rect(pair, static_cast<int32_t>(cx - w), static_cast<int32_t>(cx + w), 0, 2, value);
    }
    return;
  }
  SpanBatch batch(
      [&f, value](const SpanRecord* spans, int32_t count) { f.flat(f.job, spans, count, value); });
  for (int64_t i = 1; i < ry; ++i, widths.Next()) {
    const int64_t w = widths.Width();
    const int32_t left = static_cast<int32_t>(cx - w), right = static_cast<int32_t>(cx + w);
    batch.Add(static_cast<int32_t>(int64_t{cy} - i), left, right);
    batch.Add(static_cast<int32_t>(int64_t{cy} + i - 1), left, right);
  }
}

void OpenEllipseFX(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour, int32_t flags,
                   int32_t noClip) {
  if (rx <= 0 || ry <= 0) return;
  const InkPixel pixel = ResolveInkPixel(RGBForDest(colour), flags & 0xFFF0);
  if (!pixel) return;
  PointRuns runs(pixel);
  OutlinePoints(cx, cy, rx, ry, noClip == 0, [&](int32_t x, int32_t y) { runs.Put(x, y); });
}

void OpenEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour, int32_t flags) {
  if (rx <= 0 || ry <= 0) return;
  const EllipseClass cls = ClassifyEllipse(cx, cy, rx, ry);
  if (cls == kHidden) return;
  if ((flags & 0xFFF0) != 0) {
    // Point by point in the ink; clipped unless the whole ellipse is inside.
    OpenEllipseFX(cx, cy, rx, ry, colour, flags, cls == kInside ? 1 : 0);
    return;
  }
  const int32_t format = gState.dest.format;
  if (!ValidFormat(format) || !gState.dest.pixels) return;
  kSolidOutlines[format](cx, cy, rx, ry, cls == kCrossing, RGBForDest(colour));
}

void Ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour, int32_t flags) {
  if (flags & 1) {
    OpenEllipse(cx, cy, rx, ry, colour, flags);
    return;
  }
  const EllipseClass cls = ClassifyEllipse(cx, cy, rx, ry);
  if (cls == kHidden) return;
  const uint32_t value = RGBForDest(colour);
  const int32_t mode = flags == 0 ? kInkCopy2 : flags;
  if (cls == kInside)
    FilledEllipseNC(cx, cy, rx, ry, value, mode);
  else
    FilledEllipse(cx, cy, rx, ry, value, mode);
}

}  // namespace
}  // namespace ovr

using namespace ovr;

extern "C" {

// The circle is the ellipse with rx = ry = r: its eight points per step are
// the ellipse's two passes of four, so the outlines write the same pixels.
OV_RAST_API void RAST_Circle(int32_t cx, int32_t cy, int32_t r, uint32_t colour, int32_t flags) {
  Ellipse(cx, cy, r, r, colour, flags);
}

OV_RAST_API void RAST_Ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour,
                              int32_t flags) {
  Ellipse(cx, cy, rx, ry, colour, flags);
}

OV_RAST_API void RAST_OpenCircle(int32_t cx, int32_t cy, int32_t r, uint32_t colour,
                                 int32_t flags) {
  OpenEllipse(cx, cy, r, r, colour, flags);
}

OV_RAST_API void RAST_OpenEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour,
                                  int32_t flags) {
  OpenEllipse(cx, cy, rx, ry, colour, flags);
}

OV_RAST_API void RAST_OpenEllipseFX(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour,
                                    int32_t flags, int32_t noClip) {
  OpenEllipseFX(cx, cy, rx, ry, colour, flags, noClip);
}

OV_RAST_API void RAST_FilledEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t value,
                                    int32_t mode) {
  FilledEllipse(cx, cy, rx, ry, static_cast<uint32_t>(value), mode);
}

OV_RAST_API void RAST_FilledEllipseNC(int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t value,
                                      int32_t mode) {
  FilledEllipseNC(cx, cy, rx, ry, static_cast<uint32_t>(value), mode);
}

}  // extern "C"
