// A finished frame as 0x00RRGGBB words, and its PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov_host {

struct Frame {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> xrgb;  // width x height words, rows top first
};

// The pixels of a buffer in one of the rasteriser's five formats as
// 0x00RRGGBB words; 16-bit channels are widened by repeating their top bits
// (5 bits v -> v << 3 | v >> 2), so white stays white. False for another
// format code or a pitch too small for the width.
bool FrameFromPixels(const void* pixels, int32_t pitch, int32_t format, int32_t width,
                     int32_t height, Frame& out);

// Writes the frame as an 8-bit RGB PNG; false with a message.
bool WritePng(const std::string& path, const Frame& frame, std::string& error);

// DIR/frame_NNNN.png, the name of frame `index` (from 0) in a folder.
std::string FrameFileName(const std::string& dir, int64_t index);

// The bytes per pixel of a format code (1 to 5), 0 for another code.
int32_t BytesPerPixel(int32_t format);

}  // namespace ov_host
