// Span fillers and ink modes: the inner loops behind every filled shape.
// Callers clip first; these routines write exactly the pixels they are given.
#pragma once

#include <cstdint>

#include "rast/core/colour.h"
#include "rast/core/render_state.h"

namespace ovr {

// Flat fill of `count` spans of the destination target with a pixel value
// already converted to the destination format (RGBForBuffer), in ink `mode`.
void FillSpans(const SpanRecord* spans, int32_t count, uint32_t value, int32_t mode);

// Gouraud fill: each span's colour is interpolated from leftColour to
// rightColour (colour words). The third argument is not read.
void FillGouraudSpans(const SpanRecord* spans, int32_t count, uint32_t ignored, int32_t mode);

// One pixel of the destination target, value in the destination format.
void DrawPixel(int32_t x, int32_t y, uint32_t value, int32_t mode);

// A texel effect over `count` 32-bit pixels (see TexelEffect), by effect
// code; null for the empty codes (texel_effects.cpp).
using TexelEffectFn = void (*)(const TexelEffect* effect, int32_t count);
extern const TexelEffectFn gTexelEffects[16];

// Builds the filler tables of every feature level; called by RAST_Init_Lib.
// The fillers in use follow Cpu().Features() (rast/core/cpu.h): the AVX2
// rows, then the SSE2 rows, then the plain ones, as the word allows. The
// wide forms write the same bytes; the word is independent of the MMX
// switch, which chooses the top-byte rules of the 32-bit fillers.
void InitSpanTables();

// ---- Ink modes, pixel operations and the filler tables ---------------------

// The pixel operations; modes 1 and 2 share the copy.
#define OVR_INK_OPS(X) X(Copy) X(Alpha) X(Half) X(Add) X(Sub) X(And) X(Or) X(Xor) X(Mul) X(RevSub)

enum InkOp : int32_t {
#define OVR_X(name) kOp##name,
  OVR_INK_OPS(OVR_X)
#undef OVR_X
      kOpCount
};

// The ink modes: exact code, name, operation, whether the Gouraud filler
// draws in it. Any code not listed draws nothing.
#define OVR_INK_MODES(X)        \
  X(1, Copy, kOpCopy, true)     \
  X(2, Copy2, kOpCopy, true)    \
  X(16, Alpha, kOpAlpha, false) \
  X(32, Half, kOpHalf, true)    \
  X(64, Add, kOpAdd, true)      \
  X(128, Sub, kOpSub, true)     \
  X(256, And, kOpAnd, false)    \
  X(512, Or, kOpOr, false)      \
  X(1024, Xor, kOpXor, false)   \
  X(2048, Mul, kOpMul, true)    \
  X(4096, RevSub, kOpRevSub, true)

enum InkMode : int32_t {
#define OVR_X(code, name, op, gouraud) kInk##name = code,
  OVR_INK_MODES(OVR_X)
#undef OVR_X
};

// The operation of an ink mode code, or -1 for a code that draws nothing.
inline int32_t InkOpOf(int32_t mode) {
  switch (mode) {
#define OVR_X(code, name, op, gouraud) \
  case code:                           \
    return op;
    OVR_INK_MODES(OVR_X)  // NOLINT(bugprone-branch-clone): modes 1 and 2 share one operation
#undef OVR_X
    default:
      return -1;
  }
}

// Whether the Gouraud filler draws in a pixel operation.
constexpr bool OpIsGouraud(int32_t op) {
#define OVR_X(code, name, op_, gouraud) \
  if (op_ == op) return gouraud;
  OVR_INK_MODES(OVR_X)
#undef OVR_X
  return false;
}

// Whether the Gouraud filler draws in an ink mode code.
inline bool InkModeIsGouraud(int32_t mode) {
  const int32_t op = InkOpOf(mode);
  return op >= 0 && OpIsGouraud(op);
}

// Whether the MMX switch changes the top byte a 32-bit filler of `op` writes.
constexpr bool OpHasTopRule(int32_t op) {
  return op == kOpAdd || op == kOpSub || op == kOpMul || op == kOpRevSub;
}

// What one filler call works on: the destination rows, the ink alpha (mode
// 16 only) and whether the 32-bit top byte follows the MMX rule.
struct FillJob {
  uint8_t* pixels;
  intptr_t pitch;
  uint32_t alpha;
  bool mmxTop;
  uint8_t* Row(int32_t y) const { return pixels + static_cast<intptr_t>(y) * pitch; }
};

// The job of the destination target: its rows, the ink alpha clamped to
// 0..255 and the MMX switch as the top-byte rule.
FillJob JobForDest();

// The ink of a filled shape or polygon: mode & 0xFFF0, or copy (2) when
// those bits are all zero.
inline int32_t ShapeInk(int32_t mode) { return (mode & 0xFFF0) == 0 ? kInkCopy2 : (mode & 0xFFF0); }

// The operation a single pixel in `mode` uses on the destination, with the
// ink alpha in *alpha: mode 16 draws nothing at alpha 0 and copies at 255,
// and blends at every alpha between (unlike the span fillers). -1 when the
// pixel draws nothing.
int32_t SinglePixelOp(int32_t mode, uint32_t* alpha);

// A flat filler writes `value` (destination format) over the spans; a
// Gouraud filler interpolates each span's colour words.
using FlatSpanFn = void (*)(const FillJob& job, const SpanRecord* spans, int32_t count,
                            uint32_t value);
using GouraudSpanFn = void (*)(const FillJob& job, const SpanRecord* spans, int32_t count);
// A flat rectangle filler: columns left .. right - 1 of rows top .. bottom - 1
// (left < right, top < bottom), the same bytes as one span per row.
using FlatRectFn = void (*)(const FillJob& job, int32_t left, int32_t right, int32_t top,
                            int32_t bottom, uint32_t value);

// One row of a filler table: the first row matching (format, op, top rule)
// wins. top is 0 (plain top byte), 1 (MMX top rule) or -1 (either: the
// filler reads job.mmxTop itself, or the op has no top rule). A null
// function leaves the slot to the rows behind.
struct FillerRow {
  int32_t format;
  int32_t op;
  int32_t top;
  FlatSpanFn flat;
  GouraudSpanFn gouraud;
  FlatRectFn rect = nullptr;  // null: the rectangle goes as spans
};

struct FillerRows {
  const FillerRow* rows;
  int32_t count;
};

// Plain rows: every (format, op, top) pair, the fallback and the oracle.
FillerRows PlainFillerRows();
#if defined(__x86_64__)
// Wide rows: SSE2 and AVX2, in front of the plain ones where the feature
// word has them.
FillerRows Sse2FillerRows();
FillerRows Avx2FillerRows();
#endif

// The filler for a (format, op, top) triple in the set of a feature word
// (Cpu().Features() for the set in use, 0 for the plain rows); null when
// nothing is drawn. Exposed so that tests can call a set directly.
FlatSpanFn FindFlatFiller(uint32_t features, int32_t format, int32_t op, bool mmxTop);
GouraudSpanFn FindGouraudFiller(uint32_t features, int32_t format, int32_t op, bool mmxTop);
FlatRectFn FindRectFiller(uint32_t features, int32_t format, int32_t op, bool mmxTop);

// Fills columns left .. right - 1 of rows top .. bottom - 1 (already
// clipped) with `value` through `flat`, or through `rect` where it is set.
void FillRectWith(FlatSpanFn flat, FlatRectFn rect, const FillJob& job, int32_t left, int32_t top,
                  int32_t right, int32_t bottom, uint32_t value);

// The flat filler of an ink mode on the destination target, resolved once
// for a whole shape (mode 16 takes its path for the ink alpha here); empty
// when nothing is drawn.
struct FlatFiller {
  FlatSpanFn flat = nullptr;
  FlatRectFn rect = nullptr;
  FillJob job{};
  explicit operator bool() const { return flat != nullptr; }
};
FlatFiller ResolveFlatFiller(int32_t mode);

// FillSpans over one span per row of a clipped rectangle, in ink `mode`.
void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t value,
              int32_t mode);

// Per-pixel colour conversion used by the Gouraud fillers: a 0x00RRGGBB
// colour in the destination format (16-bit fields keep their top bits).
inline uint32_t GouraudPixel(uint32_t rgb, int32_t format) {
  if (format == kFormat565) return To565(rgb);
  if (format == kFormat555) return To555(rgb);
  return rgb & 0xFFFFFF;
}

// The Gouraud step divides ((right - left) * 65536) by the span length n.
// For n up to the limit the division is a multiply by m = ceil(2^40 / n):
// with m * n = 2^40 + e, 0 <= e < n, and x = q * n + r, 0 <= r < n,
// x * m / 2^40 = q + (r + x * e / 2^40) / n, and for x < 2^24 (255 * 65536
// is the largest |numerator|) x * e < 2^24 * 2^11 < 2^40, so the floor is q.
inline constexpr int32_t kStepReciprocalLimit = 2048;

struct StepReciprocals {
  uint64_t m[kStepReciprocalLimit + 1];  // m[n] = ceil(2^40 / n), m[0] unused
};

constexpr StepReciprocals MakeStepReciprocals() {
  StepReciprocals t{};
  for (int32_t n = 1; n <= kStepReciprocalLimit; ++n)
    t.m[n] = ((uint64_t{1} << 40) + static_cast<uint64_t>(n) - 1) / static_cast<uint64_t>(n);
  return t;
}

inline constexpr StepReciprocals kStepReciprocals = MakeStepReciprocals();

// floor(x / n) for x < 2^24 and 1 <= n <= kStepReciprocalLimit.
inline uint32_t QuotientByReciprocal(uint32_t x, int32_t n) {
  return static_cast<uint32_t>((uint64_t{x} * kStepReciprocals.m[n]) >> 40);
}

// (diff * 65536) / n truncated toward zero, for |diff| <= 255 and n >= 1.
inline int32_t ChannelStep(int32_t diff, int32_t n) {
  if (n > kStepReciprocalLimit) return (diff * 65536) / n;
  const uint32_t magnitude = static_cast<uint32_t>(diff < 0 ? -diff : diff) << 16;
  const int32_t q = static_cast<int32_t>(QuotientByReciprocal(magnitude, n));
  return diff < 0 ? -q : q;
}

// The Gouraud walk of one span of n pixels: per channel (red, green, blue)
// the 16.16 start, left channel * 65536, and the step ChannelStep(right -
// left, n). Pixel i takes the channel (start + i * step) >> 16.
struct GouraudWalk {
  int32_t start[3], step[3];
};

inline GouraudWalk WalkSpan(uint32_t left, uint32_t right, int32_t n) {
  GouraudWalk w;
  for (int ch = 0; ch < 3; ++ch) {
    const int shift = 16 - 8 * ch;
    const int32_t l = static_cast<int32_t>((left >> shift) & 0xFF);
    const int32_t r = static_cast<int32_t>((right >> shift) & 0xFF);
    w.start[ch] = l * 65536;
    w.step[ch] = ChannelStep(r - l, n);
  }
  return w;
}

}  // namespace ovr
