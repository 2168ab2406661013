// How the primitives hand their pixels to the core's fillers: a point writer
// resolved once per shape, and a batch of spans kept on the stack.
#pragma once

#include <cstdint>

#include "rast/core/render_state.h"
#include "rast/core/span_fill.h"

namespace ovr {

// Writes single pixels exactly as DrawPixel does (mode 16 blends at every
// alpha from 1 to 254, the MMX switch changes nothing), with the filler
// looked up once per shape. Pixels may be handed over one by one or as
// runs of spans, applied in order.
struct InkPixel {
  FlatSpanFn fn = nullptr;
  FillJob job{};
  uint32_t value = 0;

  explicit operator bool() const { return fn != nullptr; }
  void Spans(const SpanRecord* spans, int32_t count) const { fn(job, spans, count, value); }
};

// The point writer for a pixel value in an ink mode on the destination
// target; empty (draws nothing) for an unlisted mode, no format or no pixels.
InkPixel ResolveInkPixel(uint32_t value, int32_t mode);

// Collects spans in a fixed array and hands them to `flush(spans, count)` in
// batches, so that no shape needs a buffer as tall as itself.
template <class Flush>
class SpanBatch {
 public:
  explicit SpanBatch(Flush flush) : flush_(flush) {}
  SpanBatch(const SpanBatch&) = delete;
  SpanBatch& operator=(const SpanBatch&) = delete;
  ~SpanBatch() { Finish(); }

  void Add(int32_t y, int32_t left, int32_t right, int32_t leftColour = 0,
           int32_t rightColour = 0) {
    if (count_ == kCapacity) Finish();
    spans_[count_++] = SpanRecord{y, left, leftColour, 0, 0, right, rightColour, 0, 0};
  }
  void Finish() {
    if (count_ > 0) flush_(spans_, count_);
    count_ = 0;
  }

 private:
  static constexpr int32_t kCapacity = 256;
  SpanRecord spans_[kCapacity];
  int32_t count_ = 0;
  Flush flush_;
};

// x + 1 for the exclusive end of a span, held at INT32_MAX instead of wrapping.
inline int32_t EndAfter(int32_t x) { return x == INT32_MAX ? x : x + 1; }

// Collects single points into one-pixel spans, merging a point that
// continues the last span's row, and hands them to an InkPixel in order.
class PointRuns {
 public:
  explicit PointRuns(const InkPixel& pixel) : batch_(Writer{&pixel}) {}
  void Put(int32_t x, int32_t y) {
    if (open_ && y == y_ && x == end_) {
      end_ = EndAfter(x);
      return;
    }
    Close();
    open_ = true, y_ = y, start_ = x, end_ = EndAfter(x);
  }
  void Finish() {
    Close();
    batch_.Finish();
  }
  ~PointRuns() { Finish(); }

 private:
  struct Writer {
    const InkPixel* pixel;
    void operator()(const SpanRecord* spans, int32_t count) const { pixel->Spans(spans, count); }
  };
  void Close() {
    if (open_) batch_.Add(y_, start_, end_);
    open_ = false;
  }
  SpanBatch<Writer> batch_;
  bool open_ = false;
  int32_t y_ = 0, start_ = 0, end_ = 0;
};

// Flat spans through FillSpans in an ink mode.
inline auto FlatFlush(uint32_t value, int32_t mode) {
  return [value, mode](const SpanRecord* spans, int32_t count) {
    FillSpans(spans, count, value, mode);
  };
}

}  // namespace ovr
