// A small destination target for the span, ink and texel tests: a byte
// buffer made the global destination for the life of the object, with the
// render state and the feature mask it changes put back afterwards.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "cpu_level.h"
#include "pixel_word.h"
#include "rast/core/cpu.h"
#include "rast/core/render_state.h"
#include "rast/core/span_fill.h"

namespace span_test {

class Target {
 public:
  // width pixels by height rows; `offset` bytes of misalignment before the
  // first pixel and `slack` spare bytes at the end of each row.
  Target(int32_t format, int32_t width, int32_t height, int offset = 0, int slack = 0)
      : saved_(ovr::gState), savedCpu_(ovr::Cpu().disabled) {
    bpp_ = ovr::BytesPerPixel(format);
    pitch_ = width * (bpp_ ? bpp_ : 4) + slack;
    offset_ = offset;
    bytes_.assign(static_cast<size_t>(offset + pitch_ * height + 64), 0xEE);
    ovr::gState.dest = {bytes_.data() + offset, pitch_, format};
  }
  ~Target() {
    ovr::gState = saved_;
    ovr::Cpu().disabled = savedCpu_;
  }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  uint8_t* At(int32_t x, int32_t y) {
    return bytes_.data() + offset_ + static_cast<ptrdiff_t>(y) * pitch_ +
           static_cast<ptrdiff_t>(x) * bpp_;
  }
  // A pixel as a word: 16- and 32-bit pixels little-endian, format 3 as
  // 0xRRGGBB from its bytes red, green, blue.
  uint32_t Get(int32_t x, int32_t y) { return ov_test::ReadPixelWord(At(x, y), bpp_); }
  void Set(int32_t x, int32_t y, uint32_t v) { ov_test::WritePixelWord(At(x, y), bpp_, v); }
  std::vector<uint8_t>& Bytes() { return bytes_; }
  int32_t Pitch() const { return pitch_; }

 private:
  ovr::RenderState saved_;
  uint32_t savedCpu_;
  int bpp_ = 0;
  int32_t pitch_ = 0;
  int offset_ = 0;
  std::vector<uint8_t> bytes_;
};

// The wide fillers (every feature the processor has) or the plain ones,
// until the Target in scope goes.
inline void SetWide(bool wide) { ovr::Cpu().disabled = ov_test::LevelMask(wide); }

inline ovr::SpanRecord Span(int32_t y, int32_t left, int32_t right, uint32_t leftColour = 0,
                            uint32_t rightColour = 0) {
  return {y, left, static_cast<int32_t>(leftColour), 0, 0, right, static_cast<int32_t>(rightColour),
          0, 0};
}

// The row of a filler table for (format, operation, top-byte rule), or null.
inline const ovr::FillerRow* FindRow(ovr::FillerRows rows, int32_t format, int32_t op, bool top) {
  for (int32_t i = 0; i < rows.count; ++i) {
    const ovr::FillerRow& r = rows.rows[i];
    if (r.format == format && r.op == op && (r.top < 0 || r.top == (top ? 1 : 0))) return &r;
  }
  return nullptr;
}

}  // namespace span_test
