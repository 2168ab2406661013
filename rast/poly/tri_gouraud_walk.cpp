// The triangle form of the Gouraud polygon. It follows the shared walk step
// for step (flat top, winding, segment starts, the skip above the viewport,
// the row emission with and without horizontal clipping) for n = 3 inside
// the 16-bit coordinate range, where every skip is a whole number of
// truncated steps. The vertices, the edges and the fill's destination are
// copied to locals first: pixel stores go through byte pointers, which may
// alias any global, and would otherwise force the edge state back to memory
// after every pixel.
#include "rast/poly/tri_gouraud_walk.h"

#include <algorithm>
#include <utility>

#include "rast/core/span_fill.h"
#include "rast/core/span_fill_pixel.h"
#include "rast/poly/edge_walk.h"
#include "rast/poly/vertex_buffer.h"

namespace ovr {
namespace {

using edge_walk_detail::FlatTopEnds;
using edge_walk_detail::NextOffRow;
using edge_walk_detail::StepTrunc;

// The widest triangle taken here, in columns between its extreme vertices:
// its spans are walked pixel by pixel, which is cheaper than building vector
// lanes for a few pixels; wider ones go through the shared walk to the
// Gouraud filler of the feature word, whose wide forms pay off there.
constexpr int32_t kMaxWidth = 16;

// Red, green and blue as 16.16 values in the first three lanes of one
// vector, so that an edge's channels step in one addition. Each lane stays
// within 0 .. 255 * 65536, and a skip of rows never exceeds the rows its
// step was divided by, so 32-bit lanes hold every value exactly.
typedef int32_t Channels __attribute__((vector_size(16)));

// The triangle as the walk reads it.
struct TriVertices {
  int32_t x[3], y[3];
  Channels c[3];  // red, green, blue of each vertex, channel * 65536
};

// One edge: the vertex its segment runs to, its index step, and the 16.16
// column and channels at the current row with their steps per row.
struct TriEdge {
  int32_t vertex, dir;
  int64_t x, dx;
  Channels c, dc;

  void Advance(int64_t rows) {
    x += rows * dx;
    c += static_cast<int32_t>(rows) * dc;
  }
  void Step() {
    x += dx;
    c += dc;
  }
  // Starts the segment from the edge's vertex on row y: x restarts there,
  // the channels continue. The segment's rows, or -1 when the outline turns
  // upwards.
  int64_t Start(const TriVertices& t, int64_t y) {
    x = static_cast<int64_t>(t.x[vertex]) * 65536;
    const int32_t v = NextOffRow(t.y, vertex, dir, 3, y);
    vertex = v;
    int64_t dy = t.y[v] - y;
    if (dy < 0) return -1;
    if (dy == 0) dy = 1;
    // step = (target * 65536 - current) / dy, rounding toward zero
    dx = StepTrunc(static_cast<int64_t>(t.x[v]) * 65536 - x, dy);
    const Channels diff = t.c[v] - c;
    for (int k = 0; k < 3; ++k) dc[k] = static_cast<int32_t>(StepTrunc(diff[k], dy));
    return dy;
  }
};

// The destination pixel of three 16.16 channels (each 0 .. 256 * 65536 - 1)
// taken straight from the channels: the same value as GouraudPixel of their
// integer parts packed as 0x00RRGGBB, without packing first. For 5-6-5,
// (r >> 3) << 11 | (g >> 2) << 5 | b >> 3 of the integer parts is
// (R >> 8) & 0xF800 | (G >> 13) & 0x07E0 | B >> 19 of the 16.16 values.
template <int Fmt>
inline uint32_t PixelOfChannels(int32_t r, int32_t g, int32_t b) {
  const uint32_t ur = static_cast<uint32_t>(r), ug = static_cast<uint32_t>(g),
                 ub = static_cast<uint32_t>(b);
  if constexpr (Fmt == kFormat565)
    return ((ur >> 8) & 0xF800u) | ((ug >> 13) & 0x07E0u) | (ub >> 19);
  else if constexpr (Fmt == kFormat555)
    return ((ur >> 9) & 0x7C00u) | ((ug >> 14) & 0x03E0u) | (ub >> 19);
  else
    return (ur & 0xFF0000u) | ((ug >> 8) & 0xFF00u) | (ub >> 16);
}

// Fills one span of row y, columns left .. right - 1 (left < right), from
// the channels l to the channels r (0..255 each), as FillGouraudSpans does
// for a record with those end colours: per channel step = ((r - l) * 65536)
// / n truncated, pixel i takes (l * 65536 + i * step) >> 16.
template <int Fmt, int Op, bool Top>
struct SpanFill {
  FillJob job;

  void operator()(int32_t y, int32_t left, int32_t right, const int32_t* l,
                  const int32_t* r) const {
    // Edges stay between their vertices' columns, so n <= kMaxWidth already;
    // the bound said here lets the compiler unroll the short pixel walk.
    const int32_t n = std::min<int32_t>(right - left, kMaxWidth);
    const int32_t dr = ChannelStep(r[0] - l[0], n), dg = ChannelStep(r[1] - l[1], n),
                  db = ChannelStep(r[2] - l[2], n);
    int32_t cr = l[0] * 65536, cg = l[1] * 65536, cb = l[2] * 65536;
    uint8_t* p = job.Row(y) + static_cast<intptr_t>(left) * kBpp<Fmt>;
    for (int32_t i = 0; i < n; ++i, p += kBpp<Fmt>) {
      const uint32_t c = PixelOfChannels<Fmt>(cr, cg, cb);
      StorePixel<Fmt>(p, Combine<Fmt, Op, Top>(LoadPixel<Fmt>(p), c, 0));
      cr += dr;
      cg += dg;
      cb += db;
    }
  }
};

// The integer part of a 16.16 channel, as PackChannels keeps it.
inline int32_t Channel(int64_t c) { return static_cast<int32_t>((c >> 16) & 0xFF); }

// Row y between the edges l and r, as the shared walk's span emission makes
// it, handed to fill.
template <bool kClipX, class Fill>
inline void EmitRow(int32_t y, const TriEdge& l, const TriEdge& r, const Viewport& view,
                    const Fill& fill) {
  int32_t lc[3], rc[3];
  if constexpr (!kClipX) {
    const int64_t left = l.x >> 16, right = r.x >> 16;
    if (left >= right) return;
    for (int k = 0; k < 3; ++k) lc[k] = Channel(l.c[k]), rc[k] = Channel(r.c[k]);
    fill(y, static_cast<int32_t>(left), static_cast<int32_t>(right), lc, rc);
  } else {
    int64_t left = l.x / 65536, right = r.x / 65536;
    if (left >= view.right || right < view.left) return;
    int64_t lw[3] = {l.c[0], l.c[1], l.c[2]};
    int64_t rw[3] = {r.c[0], r.c[1], r.c[2]};
    ClipRowColours(lw, rw, left, right, view.left, view.right);
    left = std::max<int64_t>(left, view.left);
    right = std::min<int64_t>(right, view.right);
    if (left >= right) return;
    for (int k = 0; k < 3; ++k) lc[k] = Channel(lw[k]), rc[k] = Channel(rw[k]);
    fill(y, static_cast<int32_t>(left), static_cast<int32_t>(right), lc, rc);
  }
}

// The walk of a framed triangle, filling each visible row as it goes.
template <bool kClipX, class Fill>
void WalkTriangle(const TriVertices& t, const PolyOutline& o, const Viewport& view,
                  const Fill& fill) {
  const int32_t yTop = t.y[o.top];
  int32_t back, fwd;
  FlatTopEnds(t.y, o.top, 3, back, fwd);
  const bool fwdLeft = t.x[fwd] < t.x[back];

  TriEdge left{}, right{};
  left.vertex = fwdLeft ? fwd : back;
  right.vertex = fwdLeft ? back : fwd;
  left.dir = o.leftDir;
  right.dir = -o.leftDir;
  left.c = t.c[left.vertex];
  right.c = t.c[right.vertex];

  int64_t y = yTop;
  for (int32_t segment = 0; segment < 2; ++segment) {
    int64_t dyLeft = t.y[left.vertex] - y;
    if (dyLeft == 0 && (dyLeft = left.Start(t, y)) < 0) return;
    int64_t dyRight = t.y[right.vertex] - y;
    if (dyRight == 0 && (dyRight = right.Start(t, y)) < 0) return;
    const int64_t h = std::min(dyLeft, dyRight);
    if (h <= 0) return;
    if (y + h < view.top) {
      left.Advance(h);
      right.Advance(h);
      y += h;
    } else {
      const int64_t end = std::min<int64_t>(y + h, view.bottom);
      if (y < view.top) {
        left.Advance(view.top - y);
        right.Advance(view.top - y);
        y = view.top;
      }
      for (; y < end; ++y) {
        EmitRow<kClipX>(static_cast<int32_t>(y), left, right, view, fill);
        left.Step();
        right.Step();
      }
    }
    if (y >= view.bottom || left.vertex == right.vertex) return;
  }
}

// Everything one triangle draw needs, resolved once.
struct TriJob {
  TriVertices t;
  PolyOutline outline;
  Viewport view;
  FillJob job;
};

using TriWalkFn = void (*)(const TriJob& j);

template <int Fmt, int Op, bool Top>
void WalkFor(const TriJob& j) {
  const SpanFill<Fmt, Op, Top> fill{j.job};
  if (j.outline.clipX)
    WalkTriangle<true>(j.t, j.outline, j.view, fill);
  else
    WalkTriangle<false>(j.t, j.outline, j.view, fill);
}

// The walkers by format, operation and top rule; null where the Gouraud
// filler draws nothing. Format 5 draws as format 4, and the top rule only
// matters on 32-bit pixels in the operations that have one.
struct TriWalkers {
  TriWalkFn fn[6][kOpCount][2];
};

template <int Fmt, int Op, bool Top>
constexpr TriWalkFn WalkerOf() {
  if constexpr (!OpIsGouraud(Op)) {
    return nullptr;
  } else {
    constexpr int kFmt = Fmt == kFormatA888 ? kFormatX888 : Fmt;
    constexpr bool kTop = Top && kBpp<kFmt> == 4 && OpHasTopRule(Op);
    return &WalkFor<kFmt, Op, kTop>;
  }
}

template <int Fmt, int... Ops>
constexpr void FillFormat(TriWalkers& w, std::integer_sequence<int, Ops...>) {
  ((w.fn[Fmt][Ops][0] = WalkerOf<Fmt, Ops, false>(),
    w.fn[Fmt][Ops][1] = WalkerOf<Fmt, Ops, true>()),
   ...);
}

constexpr TriWalkers MakeTriWalkers() {
  TriWalkers w{};
  using Ops = std::make_integer_sequence<int, kOpCount>;
  FillFormat<kFormat565>(w, Ops{});
  FillFormat<kFormat555>(w, Ops{});
  FillFormat<kFormat888>(w, Ops{});
  FillFormat<kFormatX888>(w, Ops{});
  FillFormat<kFormatA888>(w, Ops{});
  return w;
}

constexpr TriWalkers kTriWalkers = MakeTriWalkers();

}  // namespace

bool DrawGouraudTriangle(int32_t ink) {
  const VertexBuffer& vb = gVertexBuffer;
  const int64_t width = static_cast<int64_t>(std::max({vb.x[0], vb.x[1], vb.x[2]})) -
                        std::min({vb.x[0], vb.x[1], vb.x[2]});
  if (width > kMaxWidth) return false;
  TriJob j{};
  j.view = gState.view;
  if (!FrameOutline(vb, 3, j.view, &j.outline)) return true;
  if (j.outline.wide) return false;
  const int32_t format = gState.dest.format;
  const int32_t op = InkOpOf(ink);
  if (!gState.dest.pixels || !ValidFormat(format) || op < 0) return true;
  j.job = JobForDest();
  const TriWalkFn walk = kTriWalkers.fn[format][op][j.job.mmxTop ? 1 : 0];
  if (!walk) return true;
  for (int32_t i = 0; i < 3; ++i) {
    j.t.x[i] = vb.x[i];
    j.t.y[i] = vb.y[i];
    const uint32_t c = static_cast<uint32_t>(vb.colour[i]);
    j.t.c[i] = Channels{static_cast<int32_t>((c >> 16) & 0xFF),
                        static_cast<int32_t>((c >> 8) & 0xFF), static_cast<int32_t>(c & 0xFF), 0}
               << 16;
  }
  walk(j);
  return true;
}

}  // namespace ovr
