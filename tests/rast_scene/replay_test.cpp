// Replay against the primitives called directly: seeded random items, views
// and viewports; writer plus replay draws into one canvas, the primitive with
// the coordinates mapped by hand into another, and the two must be
// byte-identical. Whenever a replay culls, the direct call must leave its
// canvas unchanged. Also visibility against brute-force rectangle overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "orvane/ov_rast.h"
#include "rast/poly/vertex_buffer.h"

namespace {

constexpr int32_t kW = 72, kH = 56;

int32_t BytesPerPixel(int32_t format) { return format <= 2 ? 2 : format == 3 ? 3 : 4; }

// A canvas of any format cleared to a pattern.
struct Canvas {
  std::vector<uint8_t> px = std::vector<uint8_t>(size_t{kW} * kH * 4);
  void Clear() {
    for (size_t i = 0; i < px.size(); ++i)
      px[i] = static_cast<uint8_t>(0x40u ^ ((i * 2654435761u) >> 13));
  }
  void Bind(int32_t format = 4) { RAST_SetBuffer(px.data(), kW * BytesPerPixel(format), format); }
};

int32_t R(std::mt19937& rng, int32_t lo, int32_t hi) {
  return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
}
uint32_t Word(std::mt19937& rng) { return static_cast<uint32_t>(rng()); }

class SceneReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    RAST_Init_Lib();
    for (size_t i = 0; i < texels_.size(); ++i)
      texels_[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x9E3779B1u);
    // The same texel bytes as a 16 x 16 texture of each format.
    for (int32_t f = 1; f <= 5; ++f) {
      texs_[f] = RAST_AllocSurfaceDesc(f, texels_.data(), 16 * BytesPerPixel(f), 16, 16);
      ASSERT_NE(texs_[f], nullptr);
    }
    UseFormat(4);
    mode_ = TPD_Alloc();
    ASSERT_NE(mode_, nullptr);
  }
  void TearDown() override {
    for (int32_t f = 1; f <= 5; ++f) RAST_FreeSurfaceDesc(texs_[f]);
    TPD_Free(mode_);
  }
  // The destination format of Compare, with a texture of the same format.
  void UseFormat(int32_t format) {
    format_ = format;
    tex_ = texs_[format];
    RAST_SetSrcBuffer(texels_.data(), 16 * BytesPerPixel(format), format);
  }

  // Runs replay into one canvas and direct into another under the same
  // viewport; returns whether the direct call drew anything.
  void Compare(const std::string& what, const std::function<void()>& replay,
               const std::function<void()>& direct) {
    a_.Clear();
    b_.Clear();
    const std::vector<uint8_t> blank = a_.px;
    a_.Bind(format_);
    replay();
    b_.Bind(format_);
    direct();
    ASSERT_EQ(a_.px, b_.px) << what;
    ++(a_.px == blank ? blankCases_ : drawnCases_[format_]);
  }

  std::vector<uint32_t> texels_ = std::vector<uint32_t>(size_t{16} * 16);
  SurfaceDesc* texs_[6] = {};
  SurfaceDesc* tex_ = nullptr;
  int32_t format_ = 4;
  SpriteDrawMode* mode_ = nullptr;
  Canvas a_, b_;
  int blankCases_ = 0, drawnCases_[6] = {};  // drawn per destination format
};

// The modes a replay passes on: fills and outlines in a few inks.
int32_t RandomMode(std::mt19937& rng) {
  static const int32_t kInks[] = {0, 16, 32, 64, 96, 128};
  return kInks[R(rng, 0, 5)] | R(rng, 0, 3);
}

TEST_F(SceneReplay, EqualsDirectForEveryKind) {
  for (uint32_t seed = 1; seed <= 6000; ++seed) {
    std::mt19937 rng(seed);
    const int32_t vl = R(rng, 0, 30), vt = R(rng, 0, 20);
    const int32_t vr = R(rng, vl + 1, kW), vb = R(rng, vt + 1, kH);
    RAST_SetBufferViewPort(vl, vt, vr, vb);
    const int32_t cx = R(rng, -100, 100), cy = R(rng, -100, 100);
    // Scene point (px, py) lands on (vl + px - cx, vt + py - cy).
    auto X = [&](int32_t px) { return vl + px - cx; };
    auto Y = [&](int32_t py) { return vt + py - cy; };
    auto P = [&](int32_t lo, int32_t hi) { return R(rng, lo, hi); };
    // Scene coordinates that map to -12 .. kW + 12.
    auto SX = [&] { return P(cx - vl - 12, cx - vl + kW + 12); };
    auto SY = [&] { return P(cy - vt - 12, cy - vt + kH + 12); };
    const int32_t mode = RandomMode(rng);
    const uint32_t c0 = Word(rng), c1 = Word(rng), c2 = Word(rng), c3 = Word(rng);
    // Every kind meets every destination format.
    UseFormat(1 + static_cast<int32_t>((seed / 12) % 5));
    const std::string tag = "seed " + std::to_string(seed) + " format " + std::to_string(format_);
    SceneItem item;
    std::memset(&item, 0xCC, sizeof item);
    const int kind = static_cast<int>(seed % 12);
    switch (kind) {
      case 0: {
        const int32_t x1 = SX(), y1 = SY(), x2 = SX(), y2 = SY();
        Scene_Write_Capture_Box(&item, mode, x1, y1, x2, y2, 0, c0);
        Compare(
            tag + " box", [&] { Scene_Render_Captured_Box(&item, cx, cy); },
            [&] {
              RAST_Box(X(std::min(x1, x2)), Y(std::min(y1, y2)), X(std::max(x1, x2)),
                       Y(std::max(y1, y2)), c0, mode);
            });
        break;
      }
      case 1: {
        const int32_t x1 = SX(), y1 = SY(), x2 = SX(), y2 = SY();
        Scene_Write_Capture_ShadeBox(&item, mode, x1, y1, x2, y2, 0, c0, c1, c2, c3);
        Compare(
            tag + " shadebox", [&] { Scene_Render_Captured_ShadeBox(&item, cx, cy); },
            [&] {
              RAST_ShadeBox(X(std::min(x1, x2)), Y(std::min(y1, y2)), X(std::max(x1, x2)),
                            Y(std::max(y1, y2)), c0, c1, c2, c3, mode);
            });
        break;
      }
      case 2:
      case 3: {
        const int32_t x = SX(), y = SY(), r = P(-20, 20);
        const int32_t ry = kind == 3 ? P(-20, 20) : r;
        if (kind == 2) {
          Scene_Write_Capture_Circle(&item, mode, x, y, 0, r, c0);
          Compare(
              tag + " circle", [&] { Scene_Render_Captured_Circle(&item, cx, cy); },
              [&] { RAST_Circle(X(x), Y(y), std::abs(r), c0, mode); });
        } else {
          Scene_Write_Capture_Ellipse(&item, mode, x, y, 0, r, ry, c0);
          Compare(
              tag + " ellipse", [&] { Scene_Render_Captured_Ellipse(&item, cx, cy); },
              [&] { RAST_Ellipse(X(x), Y(y), std::abs(r), std::abs(ry), c0, mode); });
        }
        break;
      }
      case 4:
      case 5: {
        const int32_t x[4] = {SX(), SX(), SX(), SX()}, y[4] = {SY(), SY(), SY(), SY()};
        if (kind == 4) {
          Scene_Write_Capture_Tri(&item, mode, x[0], y[0], x[1], y[1], x[2], y[2], 0, c0, 2);
          Compare(
              tag + " tri", [&] { Scene_Render_Captured_Polygon(&item, cx, cy); },
              [&] { RAST_Tri(X(x[0]), Y(y[0]), X(x[1]), Y(y[1]), X(x[2]), Y(y[2]), c0, mode); });
        } else {
          Scene_Write_Capture_Quad(&item, mode, x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3], 0,
                                   c0, 2);
          Compare(
              tag + " quad", [&] { Scene_Render_Captured_Polygon(&item, cx, cy); },
              [&] {
                RAST_Quad(X(x[0]), Y(y[0]), X(x[1]), Y(y[1]), X(x[2]), Y(y[2]), X(x[3]), Y(y[3]),
                          c0, mode);
              });
        }
        break;
      }
      case 6: {
        const int32_t x[4] = {SX(), SX(), SX(), SX()}, y[4] = {SY(), SY(), SY(), SY()};
        if (seed % 24 == 6) {
          Scene_Write_Capture_TriG(&item, mode, x[0], y[0], c0, x[1], y[1], c1, x[2], y[2], c2, 0,
                                   2);
          Compare(
              tag + " trig", [&] { Scene_Render_Captured_PolygonG(&item, cx, cy); },
              [&] {
                RAST_TriG(X(x[0]), Y(y[0]), c0, X(x[1]), Y(y[1]), c1, X(x[2]), Y(y[2]), c2, mode);
              });
        } else {
          Scene_Write_Capture_QuadG(&item, mode, x[0], y[0], c0, x[1], y[1], c1, x[2], y[2], c2,
                                    x[3], y[3], c3, 0, 2);
          Compare(
              tag + " quadg", [&] { Scene_Render_Captured_PolygonG(&item, cx, cy); },
              [&] {
                RAST_QuadG(X(x[0]), Y(y[0]), c0, X(x[1]), Y(y[1]), c1, X(x[2]), Y(y[2]), c2,
                           X(x[3]), Y(y[3]), c3, mode);
              });
        }
        break;
      }
      case 7: {
        const int32_t x[4] = {SX(), SX(), SX(), SX()}, y[4] = {SY(), SY(), SY(), SY()};
        int32_t u[4], v[4];
        for (int i = 0; i < 4; ++i) {
          u[i] = P(-2, 18);
          v[i] = P(-2, 18);
        }
        TPD_SetOutputEffect(mode_, R(rng, 1, 5), R(rng, 0, 255), R(rng, 1, 253));
        if (seed % 24 == 7) {
          Scene_Write_Capture_TriT(&item, mode, x[0], y[0], u[0], v[0], x[1], y[1], u[1], v[1],
                                   x[2], y[2], u[2], v[2], 0, 5, 2);
          Compare(
              tag + " trit", [&] { Scene_Render_Captured_PolygonT(&item, cx, cy, tex_, mode_); },
              [&] {
                RAST_TriT(tex_, X(x[0]), Y(y[0]), u[0], v[0], X(x[1]), Y(y[1]), u[1], v[1], X(x[2]),
                          Y(y[2]), u[2], v[2], mode_);
              });
        } else {
          Scene_Write_Capture_QuadT(&item, mode, x[0], y[0], u[0], v[0], x[1], y[1], u[1], v[1],
                                    x[2], y[2], u[2], v[2], x[3], y[3], u[3], v[3], 0, 5, 2);
          Compare(
              tag + " quadt", [&] { Scene_Render_Captured_PolygonT(&item, cx, cy, tex_, mode_); },
              [&] {
                RAST_QuadT(tex_, X(x[0]), Y(y[0]), u[0], v[0], X(x[1]), Y(y[1]), u[1], v[1],
                           X(x[2]), Y(y[2]), u[2], v[2], X(x[3]), Y(y[3]), u[3], v[3], mode_);
              });
        }
        break;
      }
      case 8: {
        const int32_t x1 = SX(), x2 = SX(), y = SY();
        Scene_Write_Capture_GouraudStripH(&item, mode, x1, c0, x2, c1, y, 0);
        Compare(
            tag + " gstriph", [&] { Scene_Render_Captured_GouraudStripH(&item, cx, cy); },
            [&] { RAST_HoriGouraudStrip(X(x1), c0, X(x2), c1, Y(y)); });
        break;
      }
      case 9: {
        const int32_t y1 = SY(), y2 = SY(), x = SX();
        Scene_Write_Capture_GouraudStripV(&item, mode, y1, c0, y2, c1, x, 0);
        Compare(
            tag + " gstripv", [&] { Scene_Render_Captured_GouraudStripV(&item, cx, cy); },
            [&] { RAST_VertGouraudStrip(Y(y1), c0, Y(y2), c1, X(x)); });
        break;
      }
      case 10: {
        const int32_t x1 = SX(), x2 = SX(), y = SY();
        const int32_t u1 = P(0, 15 << 16), v1 = P(0, 15 << 16), u2 = P(0, 15 << 16),
                      v2 = P(0, 15 << 16);
        Scene_Write_Capture_TextureStripH(&item, mode, x1, u1, v1, x2, u2, v2, y, 0, 5);
        Compare(
            tag + " tstriph", [&] { Scene_Render_Captured_TextureStripH(&item, cx, cy, tex_); },
            [&] { RAST_HoriTextureStrip(tex_, X(x1), u1, v1, X(x2), u2, v2, Y(y)); });
        break;
      }
      default: {
        const int32_t y1 = SY(), y2 = SY(), x = SX();
        const int32_t u1 = P(0, 15 << 16), v1 = P(0, 15 << 16), u2 = P(0, 15 << 16),
                      v2 = P(0, 15 << 16);
        Scene_Write_Capture_TextureStripV(&item, mode, y1, u1, v1, y2, u2, v2, x, 0, 5);
        Compare(
            tag + " tstripv", [&] { Scene_Render_Captured_TextureStripV(&item, cx, cy, tex_); },
            [&] { RAST_VertTextureStrip(tex_, Y(y1), u1, v1, Y(y2), u2, v2, X(x)); });
        break;
      }
    }
    if (HasFatalFailure()) return;
  }
  // Both outcomes are well represented, drawing in every format.
  EXPECT_GT(blankCases_, 300);
  for (int32_t f = 1; f <= 5; ++f) EXPECT_GT(drawnCases_[f], 300) << "format " << f;  // of 1200
}

// The worked example: viewport (0, 0, 320, 200), view (100, 50).
TEST_F(SceneReplay, BoxMapsToTheViewportCorner) {
  std::vector<uint32_t> px(size_t{320} * 200, 0);
  RAST_SetBuffer(px.data(), 320 * 4, 4);
  RAST_SetBufferViewPort(0, 0, 320, 200);
  SceneItem item{};
  Scene_Write_Capture_Box(&item, 2, 100, 50, 110, 60, 0, 0xFF123456u);
  Scene_Render_Captured_Box(&item, 100, 50);
  EXPECT_EQ(px[0], 0xFF123456u);
  EXPECT_EQ(px[9 * 320 + 9], 0xFF123456u);
  EXPECT_EQ(px[10 * 320 + 10], 0u);
  EXPECT_EQ(Scene_Render_Check_Object_Visible(&item, 100, 50), 1);
  // View (110, 50): the right edge maps onto the viewport's left, exclusive.
  EXPECT_EQ(Scene_Render_Check_Object_Visible(&item, 110, 50), 0);
  EXPECT_EQ(Scene_Render_Check_Object_Visible(&item, 109, 50), 1);
  // View (111, 50): the right edge maps to -1, nothing is drawn.
  std::fill(px.begin(), px.end(), 0u);
  Scene_Write_Capture_Box(&item, 1, 100, 50, 110, 60, 0, 0xFF123456u);
  Scene_Render_Captured_Box(&item, 111, 50);
  EXPECT_EQ(std::count(px.begin(), px.end(), 0u), static_cast<std::ptrdiff_t>(px.size()));
}

// A captured negative radius draws with its magnitude; a circle of radius 5
// centred on x = -5 lies wholly left of the viewport, one at -4 touches it.
TEST_F(SceneReplay, CircleTakesTheMagnitudeOfItsRadius) {
  std::vector<uint32_t> px(size_t{64} * 200, 0);
  RAST_SetBuffer(px.data(), 64 * 4, 4);
  RAST_SetBufferViewPort(0, 0, 64, 200);
  auto drawn = [&] { return std::count(px.begin(), px.end(), 0xFFFFFFFFu); };
  SceneItem item{};
  Scene_Write_Capture_Circle(&item, 2, 30, 100, 0, -5, 0xFFFFFFFFu);
  Scene_Render_Captured_Circle(&item, 0, 0);
  EXPECT_GT(drawn(), 50);
  std::fill(px.begin(), px.end(), 0u);
  Scene_Write_Capture_Circle(&item, 2, -5, 100, 0, 5, 0xFFFFFFFFu);
  Scene_Render_Captured_Circle(&item, 0, 0);
  EXPECT_EQ(drawn(), 0);
  // Centre on -4: passed to the outline primitive, which reaches column 0.
  Scene_Write_Capture_Circle(&item, 1, -4, 100, 0, 5, 0xFFFFFFFFu);
  Scene_Render_Captured_Circle(&item, 0, 0);
  const std::vector<uint32_t> replayed = px;
  std::fill(px.begin(), px.end(), 0u);
  RAST_Circle(-4, 100, 5, 0xFFFFFFFFu, 1);
  EXPECT_EQ(px, replayed);
  EXPECT_GT(drawn(), 0);
  std::fill(px.begin(), px.end(), 0u);
  Scene_Write_Capture_Ellipse(&item, 2, 30, 100, 0, -6, -4, 0xFFFFFFFFu);
  Scene_Render_Captured_Ellipse(&item, 0, 0);
  EXPECT_GT(drawn(), 40);
}

// A vertex count outside 1 to 4 draws nothing and leaves the vertex buffer
// alone; null records draw nothing.
TEST_F(SceneReplay, BadCountsAndNullRecordsDrawNothing) {
  a_.Clear();
  a_.Bind();
  RAST_SetBufferViewPort(0, 0, kW, kH);
  const std::vector<uint8_t> before = a_.px;
  SceneItem item{};
  Scene_Write_Capture_Quad(&item, 2, 0, 0, 60, 0, 60, 50, 0, 50, 0, 0xFFFFFFFFu, 2);
  const ovr::VertexBuffer vb = ovr::gVertexBuffer;
  for (int32_t n : {0, -1, 5, 8, 1 << 30}) {
    item.vertexCount = n;
    Scene_Render_Captured_Polygon(&item, 0, 0);
    Scene_Render_Captured_PolygonG(&item, 0, 0);
    Scene_Render_Captured_PolygonT(&item, 0, 0, tex_, mode_);
  }
  EXPECT_EQ(std::memcmp(&vb, &ovr::gVertexBuffer, sizeof vb), 0);
  Scene_Render_Captured_Box(nullptr, 0, 0);
  Scene_Render_Captured_ShadeBox(nullptr, 0, 0);
  Scene_Render_Captured_Polygon(nullptr, 0, 0);
  Scene_Render_Captured_PolygonG(nullptr, 0, 0);
  Scene_Render_Captured_PolygonT(nullptr, 0, 0, tex_, mode_);
  Scene_Render_Captured_Circle(nullptr, 0, 0);
  Scene_Render_Captured_Ellipse(nullptr, 0, 0);
  Scene_Render_Captured_GouraudStripH(nullptr, 0, 0);
  Scene_Render_Captured_GouraudStripV(nullptr, 0, 0);
  Scene_Render_Captured_TextureStripH(nullptr, 0, 0, tex_);
  Scene_Render_Captured_TextureStripV(nullptr, 0, 0, tex_);
  EXPECT_EQ(a_.px, before);
  item.vertexCount = 4;
  Scene_Render_Captured_Polygon(&item, 0, 0);
  EXPECT_NE(a_.px, before);
}

// Extreme views: the mapping runs in 64 bits, so nothing wraps back into
// view and nothing overflows.
TEST_F(SceneReplay, ExtremeViewsDoNotWrap) {
  a_.Clear();
  a_.Bind();
  RAST_SetBufferViewPort(10, 10, 60, 50);
  const std::vector<uint8_t> before = a_.px;
  const int32_t big = INT32_MAX, small = INT32_MIN;
  SceneItem item{};
  Scene_Write_Capture_Box(&item, 2, small, small, small + 20, small + 20, 0, 0xFFu);
  // small - big + 10 would wrap to a visible value in 32 bits.
  EXPECT_EQ(Scene_Render_Check_Object_Visible(&item, big, big), 0);
  Scene_Render_Captured_Box(&item, big, big);
  Scene_Write_Capture_Circle(&item, 2, small, small, 0, 30, 0xFFu);
  Scene_Render_Captured_Circle(&item, big, big);
  Scene_Write_Capture_GouraudStripH(&item, 2, small, 1, small + 30, 2, small, 0);
  Scene_Render_Captured_GouraudStripH(&item, big, big);
  Scene_Write_Capture_TextureStripV(&item, 2, big, 0, 0, big - 30, 0, 0, big, 0, 0);
  Scene_Render_Captured_TextureStripV(&item, small, small, tex_);
  EXPECT_EQ(a_.px, before);
}

// Visibility against brute force: the mapped box, closed, meets the open
// interior of the viewport (so a box of zero width, a line's, counts when it
// lies inside, and an edge shared with the viewport's does not). Points are
// scanned on the half-pixel grid.
TEST_F(SceneReplay, VisibilityMatchesBruteForce) {
  std::mt19937 rng(99);
  for (int i = 0; i < 20000; ++i) {
    const int32_t vl = R(rng, -10, 10), vt = R(rng, -10, 10);
    const int32_t vr = R(rng, vl + 1, vl + 12), vb = R(rng, vt + 1, vt + 12);
    RAST_SetBufferViewPort(vl, vt, vr, vb);
    const int32_t cx = R(rng, -8, 8), cy = R(rng, -8, 8);
    SceneItem item{};
    Scene_Poke_Bounding_Box(&item, R(rng, -25, 25), R(rng, -25, 25), R(rng, -25, 25),
                            R(rng, -25, 25));
    const int32_t l = item.bbLeft + vl - cx, r = item.bbRight + vl - cx;
    const int32_t t = item.bbTop + vt - cy, b = item.bbBottom + vt - cy;
    int want = 0;
    for (int32_t y = 2 * t; y <= 2 * b && !want; ++y)
      for (int32_t x = 2 * l; x <= 2 * r && !want; ++x)
        if (x > 2 * vl && x < 2 * vr && y > 2 * vt && y < 2 * vb) want = 1;
    ASSERT_EQ(Scene_Render_Check_Object_Visible(&item, cx, cy), want) << "case " << i;
  }
}

}  // namespace

namespace {

// Culls that must not hide pixels: an outline box includes its far column,
// and a strip captured right to left is ordered for the test only.
TEST_F(SceneReplay, CullsKeepEdgePixelsAndReversedStrips) {
  std::vector<uint32_t> px(size_t{64} * 64, 0);
  RAST_SetBuffer(px.data(), 64 * 4, 4);
  RAST_SetBufferViewPort(10, 10, 50, 50);
  auto drawn = [&] {
    return px.size() - static_cast<size_t>(std::count(px.begin(), px.end(), 0u));
  };
  SceneItem item{};
  // Scene x 0..10 maps onto 10..20 with view (-10, 0): the outline's right
  // column lies on the viewport's left.
  Scene_Write_Capture_Box(&item, 1, -10, 20, 0, 30, 0, 0xFFFFFFFFu);
  Scene_Render_Captured_Box(&item, 0, 0);
  EXPECT_EQ(drawn(), 11u);
  std::fill(px.begin(), px.end(), 0u);
  Scene_Write_Capture_Box(&item, 2, -10, 20, 0, 30, 0, 0xFFFFFFFFu);
  Scene_Render_Captured_Box(&item, 0, 0);  // filled: its far column is excluded
  EXPECT_EQ(drawn(), 0u);
  Scene_Write_Capture_GouraudStripH(&item, 0, 45, 0xFFFFFFFFu, 5, 0xFFFFFFFFu, 20, 0);
  Scene_Render_Captured_GouraudStripH(&item, 0, 0);
  EXPECT_EQ(drawn(), 35u);  // 55 down to 15: columns 15..49
  EXPECT_EQ(item.vertices[0].renderX, 45);
}

}  // namespace
