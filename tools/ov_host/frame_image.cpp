// Frames from the screen's pixels, and PNG files through libpng.
#include "tools/ov_host/frame_image.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace ov_host {
namespace {

// A 5-bit or 6-bit channel widened to 8 bits by repeating its top bits.
constexpr uint32_t Widen5(uint32_t v) { return (v << 3) | (v >> 2); }
// The same for 6 bits: 63 gives 255, 32 gives 128 | 2 = 130, and 0 stays 0.
constexpr uint32_t Widen6(uint32_t v) { return (v << 2) | (v >> 4); }

// memcpy reads the pixel without requiring the address to be aligned; the word is in the machine's
// own byte order.
uint32_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Red has the top 5 bits, green the middle 6 and blue the low 5, so 0x07E0 becomes 0x0000FF00. Red
// needs no mask because the value has only 16 bits.
uint32_t From565(const uint8_t* p) {
  const uint32_t v = Load16(p);
  return Widen5(v >> 11) << 16 | Widen6((v >> 5) & 63) << 8 | Widen5(v & 31);
}
// Five bits a channel. The top bit is masked away, so 0x7FFF and 0xFFFF both give white.
uint32_t From555(const uint8_t* p) {
  const uint32_t v = Load16(p);
  return Widen5((v >> 10) & 31) << 16 | Widen5((v >> 5) & 31) << 8 | Widen5(v & 31);
}
// The first byte in memory is red: the bytes 0x12, 0x34, 0x56 give 0x123456.
uint32_t FromRGBBytes(const uint8_t* p) {
  return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}
// Clears the top byte, which a Frame word keeps at 0.
uint32_t FromWord(const uint8_t* p) { return Load32(p) & 0xFFFFFFu; }

// One pixel's size in bytes and its reader; a null reader marks an unsupported code.
struct FormatRow {
  int32_t bytes;
  uint32_t (*pixel)(const uint8_t*);
};
// Indexed by format code; entry 0 stands for every code that is not one.
constexpr FormatRow kFormats[] = {{0, nullptr},      {2, From565},  {2, From555},
                                  {3, FromRGBBytes}, {4, FromWord}, {4, FromWord}};
// Counts entry 0 too, so the usable codes run from 1 to kFormatCount - 1.
constexpr int32_t kFormatCount = static_cast<int32_t>(sizeof kFormats / sizeof kFormats[0]);

// Always returns a row, so callers test its contents and need no range check of their own.
const FormatRow& Row(int32_t format) {
  return kFormats[format > 0 && format < kFormatCount ? format : 0];
}

}  // namespace

int32_t BytesPerPixel(int32_t format) { return Row(format).bytes; }

// The checks come before any write, so a refused call leaves `out` as it was. A width or height of
// 0 is accepted and gives an empty frame, which WritePng then refuses.
bool FrameFromPixels(const void* pixels, int32_t pitch, int32_t format, int32_t width,
                     int32_t height, Frame& out) {
  const FormatRow& row = Row(format);
  if (row.pixel == nullptr || pixels == nullptr || width < 0 || height < 0 ||
      int64_t{pitch} < int64_t{width} * row.bytes)
    return false;
  out.width = width;
  out.height = height;
  out.xrgb.resize(static_cast<std::size_t>(int64_t{width} * height));
  uint32_t* dst = out.xrgb.data();
  for (int32_t y = 0; y < height; ++y) {
    // Each row starts from the pitch, which skips any padding: three 3-byte pixels use 9 bytes of
    // a 12-byte pitch. The offset is computed in 64 bits for large buffers.
    const uint8_t* src = static_cast<const uint8_t*>(pixels) + int64_t{y} * pitch;
    for (int32_t x = 0; x < width; ++x, src += row.bytes) *dst++ = row.pixel(src);
  }
  return true;
}

// Four digits is a minimum: 7 gives frame_0007.png and 12345 gives frame_12345.png. An empty
// folder gives a name relative to the current one.
std::string FrameFileName(const std::string& dir, int64_t index) {
  char name[40];
  std::snprintf(name, sizeof name, "frame_%04lld.png", static_cast<long long>(index));
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The frame is checked before the file is opened, so a bad frame does not truncate an existing
// file.
bool WritePng(const std::string& path, const Frame& frame, std::string& error) {
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.xrgb.size() != static_cast<std::size_t>(int64_t{frame.width} * frame.height)) {
    error = "no frame to write";
    return false;
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Declared before setjmp so that a longjmp does not jump over its destructor.
  std::vector<uint8_t> rgb(static_cast<std::size_t>(frame.width) * 3);
  volatile bool ok = false;  // read again after a longjmp
  // With no error handlers given, libpng reports a failure by jumping back here with a nonzero
  // value. The block is then skipped, and the clean-up below runs with ok still false.
  if (png != nullptr && info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width),
                 static_cast<png_uint_32>(frame.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const uint32_t* src = frame.xrgb.data();
    for (int32_t y = 0; y < frame.height; ++y) {
      for (std::size_t x = 0; x < static_cast<std::size_t>(frame.width); ++x, ++src) {
        rgb[3 * x] = static_cast<uint8_t>(*src >> 16);
        rgb[3 * x + 1] = static_cast<uint8_t>(*src >> 8);
        rgb[3 * x + 2] = static_cast<uint8_t>(*src);
      }
      png_write_row(png, rgb.data());
    }
    png_write_end(png, nullptr);
    // Set only after the last libpng call, so a jump from any of them leaves it false.
    ok = true;
  }
  // Runs on success and failure alike, and copes with either pointer being null.
  png_destroy_write_struct(&png, &info);
  // Closing flushes the buffered bytes, so a full disk may show up only here.
  if (std::fclose(file) != 0) ok = false;
  if (!ok) error = "cannot write " + path + ": libpng failed";
  return ok;
}

}  // namespace ov_host
