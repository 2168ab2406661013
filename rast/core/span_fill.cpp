// Span fill dispatch: the (format, op, top rule) tables filled once from the
// filler rows, and the per-call choice of FillSpans and FillGouraudSpans.
#include "rast/core/span_fill.h"

#include "rast/core/cpu.h"

namespace ovr {
namespace {

struct FillerSet {
  FlatSpanFn flat[6][kOpCount][2];
  GouraudSpanFn gouraud[6][kOpCount][2];
  FlatRectFn rect[6][kOpCount][2];
};

// One set per vector level (VectorLevel): [0] is the plain rows alone.
FillerSet gSets[kVectorLevels];
bool gReady = false;

bool RowMatches(const FillerRow& row, int32_t format, int32_t op, int32_t top) {
  return row.format == format && row.op == op && (row.top < 0 || row.top == top);
}

// First matching row wins, taking the lists in order.
void Resolve(FillerSet& set, const FillerRows* lists, int nLists) {
  for (int32_t format = 0; format < 6; ++format)
    for (int32_t op = 0; op < kOpCount; ++op)
      for (int32_t top = 0; top < 2; ++top) {
        FlatSpanFn flat = nullptr;
        GouraudSpanFn gouraud = nullptr;
        FlatRectFn rect = nullptr;
        for (int l = 0; l < nLists; ++l)
          for (int32_t r = 0; r < lists[l].count; ++r) {
            const FillerRow& row = lists[l].rows[r];
            if (!RowMatches(row, format, op, top)) continue;
            if (!flat) flat = row.flat;
            if (!gouraud) gouraud = row.gouraud;
            // A rectangle form only stands for the span filler of its own row.
            if (!rect && flat == row.flat) rect = row.rect;
          }
        set.flat[format][op][top] = flat;
        set.gouraud[format][op][top] = gouraud;
        set.rect[format][op][top] = rect;
      }
}

const FillerSet& SetFor(uint32_t features) {
  if (!gReady) InitSpanTables();
  return gSets[VectorLevel(features)];
}

// The path of mode 16 for one call: 16-bit targets draw nothing up to
// alpha 16 and copy from 240; the others blend from 1 to 254.
int32_t AlphaPath(int32_t format, uint32_t alpha) {
  if (BytesPerPixel(format) == 2) {
    if (alpha <= 16) return -1;
    return alpha >= 240 ? kOpCopy : kOpAlpha;
  }
  if (alpha == 0) return -1;
  return alpha == 255 ? kOpCopy : kOpAlpha;
}

}  // namespace

void InitSpanTables() {
  for (int level = 0; level < kVectorLevels; ++level) {
    FillerRows lists[3];
    int n = 0;
#if defined(__x86_64__)
    if (level & 2) lists[n++] = Avx2FillerRows();
    if (level & 1) lists[n++] = Sse2FillerRows();
#endif
    lists[n++] = PlainFillerRows();
    Resolve(gSets[level], lists, n);
  }
  gReady = true;
}

FillJob JobForDest() {
  return {gState.dest.pixels, static_cast<intptr_t>(gState.dest.pitch),
          static_cast<uint32_t>(
              gState.inkAlpha < 0 ? 0 : (gState.inkAlpha > 255 ? 255 : gState.inkAlpha)),
          gState.mmx != 0};
}

FlatSpanFn FindFlatFiller(uint32_t features, int32_t format, int32_t op, bool mmxTop) {
  if (!ValidFormat(format) || op < 0 || op >= kOpCount) return nullptr;
  return SetFor(features).flat[format][op][mmxTop ? 1 : 0];
}

GouraudSpanFn FindGouraudFiller(uint32_t features, int32_t format, int32_t op, bool mmxTop) {
  if (!ValidFormat(format) || op < 0 || op >= kOpCount) return nullptr;
  return SetFor(features).gouraud[format][op][mmxTop ? 1 : 0];
}

FlatRectFn FindRectFiller(uint32_t features, int32_t format, int32_t op, bool mmxTop) {
  if (!ValidFormat(format) || op < 0 || op >= kOpCount) return nullptr;
  return SetFor(features).rect[format][op][mmxTop ? 1 : 0];
}

void FillRectWith(FlatSpanFn flat, FlatRectFn rect, const FillJob& job, int32_t left, int32_t top,
                  int32_t right, int32_t bottom, uint32_t value) {
  if (left >= right || top >= bottom) return;
  if (rect) {
    rect(job, left, right, top, bottom, value);
    return;
  }
  if (!flat) return;
  constexpr int32_t kBatch = 64;
  SpanRecord spans[kBatch];
  for (int32_t y = top; y < bottom;) {
    int32_t n = 0;
    for (; n < kBatch && y < bottom; ++n, ++y)
      spans[n] = SpanRecord{y, left, 0, 0, 0, right, 0, 0, 0};
    flat(job, spans, n, value);
  }
}

FlatFiller ResolveFlatFiller(int32_t mode) {
  FlatFiller f;
  const int32_t format = gState.dest.format;
  int32_t op = InkOpOf(mode);
  if (!ValidFormat(format) || op < 0 || !gState.dest.pixels) return f;
  f.job = JobForDest();
  if (op == kOpAlpha) {
    op = AlphaPath(format, f.job.alpha);
    if (op < 0) return f;
  }
  const FillerSet& set = SetFor(Cpu().Features());
  const int32_t top = f.job.mmxTop ? 1 : 0;
  f.flat = set.flat[format][op][top];
  f.rect = f.flat ? set.rect[format][op][top] : nullptr;
  return f;
}

void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t value,
              int32_t mode) {
  if (left >= right || top >= bottom) return;
  const FlatFiller f = ResolveFlatFiller(mode);
  if (f) FillRectWith(f.flat, f.rect, f.job, left, top, right, bottom, value);
}

void FillSpans(const SpanRecord* spans, int32_t count, uint32_t value, int32_t mode) {
  if (!spans || count <= 0) return;
  const FlatFiller f = ResolveFlatFiller(mode);
  if (f) f.flat(f.job, spans, count, value);
}

void FillGouraudSpans(const SpanRecord* spans, int32_t count, uint32_t /*ignored*/, int32_t mode) {
  if (!spans || count <= 0 || !gState.dest.pixels) return;
  const FillJob job = JobForDest();
  // Null for a bad format or mode, and for the inks the Gouraud filler
  // does not draw in.
  const GouraudSpanFn fn =
      FindGouraudFiller(Cpu().Features(), gState.dest.format, InkOpOf(mode), job.mmxTop);
  if (fn) fn(job, spans, count);
}

}  // namespace ovr
