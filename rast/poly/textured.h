// Textured polygons: the walk that turns the vertex buffer's outline into
// textured spans, and the span pipeline that fetches, runs the texel effects
// and writes them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>

#include "orvane/ov_rast.h"
#include "rast/core/render_state.h"
#include "rast/core/span_fill.h"
#include "rast/poly/edge_walk.h"
#include "rast/poly/vertex_buffer.h"

namespace ovr {

// One textured span: columns left .. right - 1 of row y; u and v are the
// 16.16 texel coordinates at `left`, du and dv their steps per pixel (64-bit:
// 16.16 coordinates of wide textures overflow 32 bits). The end colours are
// set only for Gouraud walks.
struct TexturedSpan {
  int32_t y, left, right;
  int64_t u, v, du, dv;
  uint32_t leftColour, rightColour;
};

// Turns one walked row into a textured span. The ends are the edges' x
// rounded down, or toward zero when the outline needs horizontal clipping;
// a row needs two pixels, and u, v step so that pixel right - 1 takes the
// right edge's values: step = (right value - left value) / (right - left - 1).
// Clipping advances u and v to the viewport's left column and moves the end
// colours to the clipped columns.
template <class Attrs, bool kClipX, bool kGouraud, class SpanFn>
struct TexturedEmitter {
  SpanFn* fn;
  int32_t viewLeft, viewRight;

  void operator()(int32_t y, const PolyEdge<Attrs::kCount>& l, const PolyEdge<Attrs::kCount>& r) {
    int64_t left = kClipX ? l.x / 65536 : l.x >> 16;
    int64_t right = kClipX ? r.x / 65536 : r.x >> 16;
    const int64_t w = right - left - 1;
    if (w <= 0) return;
    if (kClipX && (left >= viewRight || right < viewLeft)) return;
    TexturedSpan s{};
    s.y = y;
    s.u = l.a[0];
    s.v = l.a[1];
    s.du = edge_walk_detail::StepTrunc(r.a[0] - l.a[0], w);
    s.dv = edge_walk_detail::StepTrunc(r.a[1] - l.a[1], w);
    if constexpr (kGouraud) {
      int64_t lc[3] = {l.a[2], l.a[3], l.a[4]};
      int64_t rc[3] = {r.a[2], r.a[3], r.a[4]};
      if (kClipX) ClipRowColours(lc, rc, left, right, viewLeft, viewRight);
      s.leftColour = static_cast<uint32_t>(PackChannels(lc));
      s.rightColour = static_cast<uint32_t>(PackChannels(rc));
    }
    if (kClipX) {
      if (left < viewLeft) {
        s.u += (viewLeft - left) * s.du;
        s.v += (viewLeft - left) * s.dv;
        left = viewLeft;
      }
      right = std::min<int64_t>(right, viewRight);
      if (left >= right) return;
    }
    s.left = static_cast<int32_t>(left);
    s.right = static_cast<int32_t>(right);
    (*fn)(s);
  }
};

// Walks a framed outline of the vertex buffer with texture coordinates (and
// the vertex colours when kGouraud), calling fn(const TexturedSpan&) for each
// span inside the viewport. The segment ending on a flat bottom draws its
// bottom row too.
template <bool kGouraud, class SpanFn>
void WalkTexturedOutline(const VertexBuffer& vb, const PolyOutline& o, const Viewport& view,
                         SpanFn&& fn) {
  using UV = TextureAttributes;
  using Attrs = std::conditional_t<kGouraud, JoinedAttributes<UV, ColourAttributes>, UV>;
  Attrs attrs{};
  if constexpr (kGouraud)
    attrs = Attrs{UV{vb.u, vb.v}, ColourAttributes{vb.colour}};
  else
    attrs = UV{vb.u, vb.v};
  using Fn = std::remove_reference_t<SpanFn>;
  if (o.clipX) {
    TexturedEmitter<Attrs, true, kGouraud, Fn> emit{&fn, view.left, view.right};
    WalkOutline(vb, o, view, attrs, emit, true);
  } else {
    TexturedEmitter<Attrs, false, kGouraud, Fn> emit{&fn, view.left, view.right};
    WalkOutline(vb, o, view, attrs, emit, true);
  }
}

// The pipeline for one draw: a texture and a draw mode resolved once into a
// fetcher, an effect chain and a writer for the destination target; each
// span is then fetched in fixed chunks, Gouraud-filled, run through the
// chain and written. The texture and mode must be drawable (TextureDrawable).
class TexturedPipeline {
 public:
  TexturedPipeline(const SurfaceDesc& texture, const SpriteDrawMode& mode);
  // False when the draw mode draws nothing (output effect 0).
  bool Draws() const { return draws_; }
  // Whether spans need their end colours.
  bool Gouraud() const { return gouraud_; }
  void operator()(const TexturedSpan& s) const;

  struct Run {
    int32_t start, length;  // pixel offset in the chunk and count
  };
  struct TextureView {
    const uint8_t* pixels;
    intptr_t pitch;
    int32_t w, h;
    uint32_t mask, maskBits;  // mask colour at the texture's precision, the bits compared
  };
  using FetchFn = int32_t (*)(const TextureView& t, int64_t u, int64_t v, int64_t du, int64_t dv,
                              int32_t n, uint32_t* texels, Run* runs, int32_t* runCount);
  using WriteFn = void (*)(uint8_t* p, const Run* runs, int32_t runCount, int32_t n,
                           const uint32_t* texels, uint32_t alpha, uint32_t gap);
  using DirectFn = void (*)(const TextureView& t, uint8_t* p, int64_t u, int64_t v, int64_t du,
                            int64_t dv, int32_t n, uint32_t gap);
  // A wide form of the direct copy for spans inside the texture: returns the
  // pixels it copied from the span's start (whole vectors of kGatherPixels;
  // 0 when the texture is too large for its lane offsets), the rest left to
  // DirectFn.
  using GatherFn = int32_t (*)(const TextureView& t, uint8_t* p, int64_t u, int64_t v, int64_t du,
                               int64_t dv, int32_t n, uint32_t gap);

 private:
  TextureView tex_{};
  FetchFn fetch_ = nullptr;
  WriteFn write_ = nullptr;
  DirectFn direct_ = nullptr;
  GatherFn gather_ = nullptr;
  TexelEffect chain_[TPD_MAX_EFFECTS];  // the first chainLength_ are set
  int32_t chainLength_ = 0;
  bool draws_ = false, gouraud_ = false, fillGouraud_ = false, zeroGouraud_ = false;
  bool copiesRows_ = false;  // direct copies without mask compression
  uint32_t alpha_ = 0, gap_ = 0;
  int32_t destBpp_ = 0;
};

// Pixels per vector of the wide direct copy.
inline constexpr int32_t kGatherPixels = 8;

// Pixels per pipeline chunk: spans are fetched, run through the effects and
// written this many pixels at a time.
inline constexpr int32_t kTexturedChunk = 512;

// The ink operation of an output effect 2 to 5.
constexpr int OpOfOutput(int out) {
  return out == 2 ? kOpAlpha : out == 3 ? kOpHalf : out == 4 ? kOpAdd : kOpSub;
}

// Writers by destination format, output effect and mode; the wide sets hold
// null where the plain writer serves.
using TexturedWriterSet = std::array<std::array<std::array<TexturedPipeline::WriteFn, 4>, 6>, 6>;
#if defined(__x86_64__)
const TexturedWriterSet& TexturedSse2Writers();
const TexturedWriterSet& TexturedAvx2Writers();
// The AVX2 direct copies by compressed * 2 + transparent.
const std::array<TexturedPipeline::GatherFn, 4>& TexturedAvx2Gathers();
#endif
// The writer for a destination format (1..5), output effect (1..5) and mode
// (0..3) in the set of a feature word (Cpu().Features() in use, 0 for the
// plain writers).
TexturedPipeline::WriteFn TexturedWriterFor(uint32_t features, int32_t destFormat, int32_t output,
                                            int32_t mode);

// Whether a texture, a mode and the destination target allow any drawing.
bool TextureDrawable(const SurfaceDesc* texture, const SpriteDrawMode* mode);

// The 32-bit to 32-bit copy path for plain draw modes; on by default. Tests
// turn it off to compare it with the general path.
void SetTexturedDirectPath(bool enabled);

}  // namespace ovr
