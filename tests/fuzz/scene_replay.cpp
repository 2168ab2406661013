// Fuzz target: arbitrary SceneItem bytes replayed onto small canvases of
// every format. The first bytes pick the viewport inside the canvas, the
// view position and the textured polygons' output effect; the rest is read
// as item records (and, past the last whole record, the vertex setter's
// arguments). Every record is replayed by every replay function and tested
// for visibility, onto a canvas with guard bands: nothing outside the
// viewport may change, nor any byte of the texture or the record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "orvane/ov_rast.h"
#include "rast/core/render_state.h"

namespace {

constexpr int32_t kW = 24, kH = 16;  // the canvas
constexpr int32_t kGuard = 8;        // guard pixels on every side
constexpr int32_t kTexSide = 8;
constexpr uint8_t kFill = 0xA5;
constexpr size_t kMaxItems = 8;

[[noreturn]] void Fail() { std::abort(); }

// The input as a cursor: values taken from the front, little-endian; what
// lies past the end reads as zeros.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : p_(data), left_(size) {}
  template <typename T>
  T Take() {
    T v{};
    const size_t n = std::min(sizeof v, left_);
    if (n) std::memcpy(&v, p_, n);
    p_ += n;
    left_ -= n;
    return v;
  }
  // Mostly small, sometimes any word.
  int32_t Coord() {
    const auto b = Take<uint8_t>();
    return (b & 0x80) != 0 ? Take<int32_t>() : static_cast<int32_t>(b) - 40;
  }
  size_t Left() const { return left_; }

 private:
  const uint8_t* p_;
  size_t left_;
};

// Every replay of one record onto the bound canvas.
void ReplayAll(const SceneItem* item, int32_t cx, int32_t cy, const SurfaceDesc* tex,
               const SpriteDrawMode* mode) {
  (void)Scene_Render_Check_Object_Visible(item, cx, cy);
  Scene_Render_Captured_Box(item, cx, cy);
  Scene_Render_Captured_ShadeBox(item, cx, cy);
  Scene_Render_Captured_Polygon(item, cx, cy);
  Scene_Render_Captured_PolygonG(item, cx, cy);
  Scene_Render_Captured_PolygonT(item, cx, cy, tex, mode);
  Scene_Render_Captured_Circle(item, cx, cy);
  Scene_Render_Captured_Ellipse(item, cx, cy);
  Scene_Render_Captured_GouraudStripH(item, cx, cy);
  Scene_Render_Captured_GouraudStripV(item, cx, cy);
  Scene_Render_Captured_TextureStripH(item, cx, cy, tex);
  Scene_Render_Captured_TextureStripV(item, cx, cy, tex);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (RAST_Init_Lib(), true);
  (void)ready;
  Input in(data, size);
  // A viewport of at least one pixel inside the canvas, and the view.
  const int32_t vl = in.Take<uint8_t>() % kW, vt = in.Take<uint8_t>() % kH;
  const int32_t vr = vl + 1 + in.Take<uint8_t>() % (kW - vl);
  const int32_t vb = vt + 1 + in.Take<uint8_t>() % (kH - vt);
  const int32_t cx = in.Coord(), cy = in.Coord();
  SpriteDrawMode* mode = TPD_Alloc();
  if (!mode) Fail();
  const int32_t effect = in.Take<uint8_t>() % 8, parameter = in.Take<uint8_t>();
  TPD_SetOutputEffect(mode, effect, parameter, in.Take<uint8_t>());

  std::vector<SceneItem> items;
  while (items.size() < kMaxItems && in.Left() >= sizeof(SceneItem)) {
    items.push_back(in.Take<SceneItem>());
  }
  // What is left moves the first vertex of each record.
  for (SceneItem& item : items) {
    const int32_t x = in.Coord(), y = in.Coord();
    SceneVert_iXYcombined(&item.vertices[0], x, y);
  }
  const std::vector<SceneItem> before = items;

  for (int32_t format = 1; format <= 5; ++format) {
    const int32_t bpp = ovr::BytesPerPixel(format);
    const int32_t pitch = (kW + 2 * kGuard) * bpp;
    std::vector<uint8_t> canvas(static_cast<size_t>(pitch) * (kH + 2 * kGuard), kFill);
    uint8_t* origin =
        canvas.data() + static_cast<ptrdiff_t>(kGuard) * pitch + ptrdiff_t{kGuard} * bpp;
    RAST_SetBuffer(origin, pitch, format);
    RAST_SetBufferViewPort(vl, vt, vr, vb);
    // A texture with a pattern, kept to compare afterwards.
    std::vector<uint8_t> texels(static_cast<size_t>(kTexSide) * kTexSide * 4);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(i * 37 + 11);
    const std::vector<uint8_t> texelsBefore = texels;
    SurfaceDesc* tex =
        RAST_AllocSurfaceDesc(format, texels.data(), kTexSide * bpp, kTexSide, kTexSide);
    if (!tex) Fail();
    RAST_SetSrcBuffer(texels.data(), kTexSide * bpp, format);

    for (const SceneItem& item : items) ReplayAll(&item, cx, cy, tex, mode);
    ReplayAll(nullptr, cx, cy, tex, mode);

    // Only viewport pixels may change.
    for (int32_t y = -kGuard; y < kH + kGuard; ++y)
      for (int32_t x = -kGuard; x < kW + kGuard; ++x) {
        if (x >= vl && x < vr && y >= vt && y < vb) continue;
        const uint8_t* p = origin + static_cast<ptrdiff_t>(y) * pitch + ptrdiff_t{x} * bpp;
        for (int32_t b = 0; b < bpp; ++b)
          if (p[b] != kFill) Fail();
      }
    if (texels != texelsBefore) Fail();
    RAST_FreeSurfaceDesc(tex);
  }
  if (!items.empty() &&
      std::memcmp(items.data(), before.data(), items.size() * sizeof(SceneItem)) != 0)
    Fail();
  RAST_SetBuffer(nullptr, 0, 0);
  RAST_SetSrcBuffer(nullptr, 0, 0);
  TPD_Free(mode);
  return 0;
}
