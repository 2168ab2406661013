// A full-HD frame that the rasteriser benchmarks draw into.
#pragma once

#include <cstdint>
#include <vector>

#include "drawn_pixels.h"
#include "orvane/ov_rast.h"
#include "rast/core/render_state.h"

namespace ov_bench {

inline constexpr int kFrameW = 1920, kFrameH = 1080;

// A kFrameW x kFrameH buffer of one pixel format, filled with 0x40 bytes;
// Bind() makes it the destination with the whole frame as the viewport.
struct Frame {
  int32_t format, pitch;
  std::vector<uint8_t> bytes;
  explicit Frame(int32_t f)
      : format(f),
        pitch(kFrameW * ovr::BytesPerPixel(f)),
        bytes(static_cast<size_t>(pitch) * kFrameH, 0x40) {}
  void Bind() {
    RAST_SetBuffer(bytes.data(), pitch, format);
    RAST_SetBufferViewPort(0, 0, kFrameW, kFrameH);
  }
  Canvas View() { return {bytes.data(), pitch, ovr::BytesPerPixel(format), kFrameW, kFrameH}; }
};

}  // namespace ov_bench
