// Flat and Gouraud polygons: the shared walk, span emission and filling.
#include "orvane/ov_rast.h"
#include "rast/core/colour.h"
#include "rast/core/cpu.h"
#include "rast/core/span_fill.h"
#include "rast/poly/edge_walk.h"
#include "rast/poly/poly.h"
#include "rast/poly/tri_gouraud_walk.h"

#include <algorithm>

namespace ovr {
namespace {

// Turns one walked row into a span record. Without horizontal clipping the
// ends are the edges' x rounded down; with it they are truncated toward zero,
// dropped when wholly outside, and clamped to the viewport's columns, a
// Gouraud span's end colours moving to the interpolated colour at the bound.
template <class Attrs, bool kClipX>
struct SpanEmitter {
  SpanRecord* out;
  int32_t viewLeft, viewRight;

  void operator()(int32_t y, const PolyEdge<Attrs::kCount>& l, const PolyEdge<Attrs::kCount>& r) {
    constexpr bool kGouraud = Attrs::kCount == 3;
    int64_t left, right;
    if constexpr (!kClipX) {
      left = l.x >> 16;
      right = r.x >> 16;
      if (left >= right) return;
    } else {
      left = l.x / 65536;
      right = r.x / 65536;
      if (left >= viewRight || right < viewLeft) return;
    }
    SpanRecord& s = *out;
    if constexpr (kGouraud) {
      int64_t lc[3] = {l.a[0], l.a[1], l.a[2]};
      int64_t rc[3] = {r.a[0], r.a[1], r.a[2]};
      if (kClipX) ClipRowColours(lc, rc, left, right, viewLeft, viewRight);
      s.leftColour = PackChannels(lc);
      s.rightColour = PackChannels(rc);
    }
    if constexpr (kClipX) {
      left = std::max<int64_t>(left, viewLeft);
      right = std::min<int64_t>(right, viewRight);
      if (left >= right) return;
    }
    s.y = y;
    s.left = static_cast<int32_t>(left);
    s.right = static_cast<int32_t>(right);
    ++out;
  }
};

// Walks the first n vertices into the span buffer; returns the span count
// and sets *spans, or returns 0 when nothing is to be drawn.
template <class Attrs>
int32_t BuildSpans(int32_t n, const Attrs& attrs, SpanRecord** spans) {
  const Viewport& view = gState.view;
  PolyOutline outline;
  if (!FrameOutline(gVertexBuffer, n, view, &outline)) return 0;
  const int32_t rows = VisibleRowBound(outline, view);
  if (rows <= 0) return 0;
  SpanRecord* buffer = BorrowSpans(rows);
  if (!buffer) return 0;
  SpanRecord* end;
  if (outline.clipX) {
    SpanEmitter<Attrs, true> emit{buffer, view.left, view.right};
    WalkOutline(gVertexBuffer, outline, view, attrs, emit);
    end = emit.out;
  } else {
    SpanEmitter<Attrs, false> emit{buffer, view.left, view.right};
    WalkOutline(gVertexBuffer, outline, view, attrs, emit);
    end = emit.out;
  }
  *spans = buffer;
  return static_cast<int32_t>(end - buffer);
}

// Whether anything can be drawn at all in this target and ink.
bool CanDraw(int32_t ink) { return ValidFormat(gState.dest.format) && InkOpOf(ink) >= 0; }

}  // namespace

void DrawFlatPoly(int32_t n, uint32_t colour, int32_t drawMode) {
  const int32_t ink = ShapeInk(drawMode);
  if (!CanDraw(ink)) return;
  SpanRecord* spans = nullptr;
  const int32_t count = BuildSpans(n, NoAttributes{}, &spans);
  if (count > 0) FillSpans(spans, count, RGBForDest(colour), ink);
}

void DrawGouraudPoly(int32_t n, int32_t drawMode) {
  const int32_t ink = ShapeInk(drawMode);
  if (!CanDraw(ink) || !InkModeIsGouraud(ink)) return;
  // Triangles take their own walk where the word forms are allowed; the
  // shared walk below is its plain form.
  if (n == 3 && Cpu().Has(ov_cpu::kWord) && DrawGouraudTriangle(ink)) return;
  SpanRecord* spans = nullptr;
  const int32_t count = BuildSpans(n, ColourAttributes{gVertexBuffer.colour}, &spans);
  if (count > 0) FillGouraudSpans(spans, count, 0, ink);
}

}  // namespace ovr
