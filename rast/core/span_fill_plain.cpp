// The plain span fillers: one pixel at a time, every (format, op, top rule)
// triple. They run wherever there is no wide form, and are the reference
// the wide forms are tested against.
#include <array>
#include <utility>

#include "rast/core/span_fill.h"
#include "rast/core/span_fill_pixel.h"

namespace ovr {
namespace {

template <int Fmt, int Op, bool Top>
void PlainFlat(const FillJob& job, const SpanRecord* spans, int32_t count, uint32_t value) {
  for (int32_t s = 0; s < count; ++s) {
    const SpanRecord& span = spans[s];
    if (span.right <= span.left) continue;
    uint8_t* p = job.Row(span.y) + static_cast<intptr_t>(span.left) * kBpp<Fmt>;
    for (int32_t x = span.left; x < span.right; ++x, p += kBpp<Fmt>)
      StorePixel<Fmt>(p, Combine<Fmt, Op, Top>(LoadPixel<Fmt>(p), value, job.alpha));
  }
}

// Each channel walks from the left colour in 16.16 steps of
// ((right - left) * 65536) / n; the pixel takes the integer part.
template <int Fmt, int Op, bool Top>
void PlainGouraud(const FillJob& job, const SpanRecord* spans, int32_t count) {
  for (int32_t s = 0; s < count; ++s) {
    const SpanRecord& span = spans[s];
    const int32_t n = span.right - span.left;
    if (n <= 0) continue;
    const GouraudWalk w = WalkSpan(static_cast<uint32_t>(span.leftColour),
                                   static_cast<uint32_t>(span.rightColour), n);
    WalkPixels<Fmt, Op, Top>(job.Row(span.y) + static_cast<intptr_t>(span.left) * kBpp<Fmt>, n, w);
  }
}

// Rows for formats 1..5 x every op x top rule 0 and 1, in that order.
constexpr int kPlainRowCount = 5 * kOpCount * 2;

template <int I>
constexpr FillerRow MakeRow() {
  constexpr int kFmt = 1 + I / (kOpCount * 2);
  constexpr int kOp = (I / 2) % kOpCount;
  constexpr bool kTop = I % 2 != 0;
  GouraudSpanFn gouraud = nullptr;
  if constexpr (OpIsGouraud(kOp)) gouraud = &PlainGouraud<kFmt, kOp, kTop>;
  return {kFmt, kOp, kTop ? 1 : 0, &PlainFlat<kFmt, kOp, kTop>, gouraud};
}

template <size_t... I>
constexpr std::array<FillerRow, sizeof...(I)> MakeRows(std::index_sequence<I...>) {
  return {MakeRow<static_cast<int>(I)>()...};
}

constexpr std::array<FillerRow, kPlainRowCount> kPlainRows =
    MakeRows(std::make_index_sequence<kPlainRowCount>());

}  // namespace

FillerRows PlainFillerRows() { return {kPlainRows.data(), kPlainRowCount}; }

}  // namespace ovr
