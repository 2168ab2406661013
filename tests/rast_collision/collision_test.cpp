// Span buffers and their comparisons: the spans against the pixels the
// drawing primitives cover, the comparisons against a brute-force oracle
// that rasterises each buffer's opaque pixels into masks and ANDs them, and
// the shape row lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "orvane/ov_rast.h"

namespace {

using Pixel = std::pair<int64_t, int64_t>;  // (x, row)
using PixelSet = std::set<Pixel>;

constexpr int kW = 96, kH = 80;

// An int index or size as size_t.
size_t Z(int v) { return static_cast<size_t>(v); }

int Rand(std::mt19937& rng, int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

// A 32-bit destination with the whole image as viewport.
class Screen {
 public:
  Screen() : px_(Z(kW * kH), 0) {
    RAST_SetBuffer(px_.data(), kW * 4, 4);
    RAST_SetBufferViewPort(0, 0, kW, kH);
  }
  PixelSet Lit() const {
    PixelSet out;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (px_[Z(y * kW + x)] != 0) out.insert({x, y});
    return out;
  }

 private:
  std::vector<uint32_t> px_;
};

class Collision : public ::testing::Test {
 protected:
  void SetUp() override { RAST_Init_Lib(); }
  void TearDown() override {
    RAST_SetBuffer(nullptr, 0, 0);
    RAST_SetSrcBuffer(nullptr, 0, 0);
    RAST_SetBufferViewPort(0, 0, 0, 0);
  }
};

// The pixels of the first `count` spans of a filled buffer inside the screen.
PixelSet FilledPixels(const int32_t* buf) {
  PixelSet out;
  for (int32_t k = 0; k < buf[0]; ++k) {
    const int32_t* s = buf + Z(3 + 3 * k);
    for (int64_t x = s[1]; x < s[2]; ++x)
      if (x >= 0 && x < kW && s[0] >= 0 && s[0] < kH) out.insert({x, s[0]});
  }
  return out;
}

// The spans of a textured buffer up to its end record.
std::vector<RAST_TexturedSpan> TexturedSpans(const std::vector<uint8_t>& buf) {
  RAST_TexturedSpanHeader h;
  std::memcpy(&h, buf.data(), sizeof h);
  std::vector<RAST_TexturedSpan> out;
  const RAST_TexturedSpan zero{};
  for (size_t at = sizeof h; at + sizeof zero <= buf.size(); at += sizeof zero) {
    RAST_TexturedSpan s;
    std::memcpy(&s, buf.data() + at, sizeof s);
    if (std::memcmp(&s, &zero, sizeof s) == 0) break;
    out.push_back(s);
  }
  return out;
}

// Vertex array rows X, Y, U, V.
struct Vertices {
  int32_t w[32] = {};
  void Set(int i, int32_t x, int32_t y, int32_t u = 0, int32_t v = 0) {
    w[i] = x;
    w[8 + i] = y;
    w[16 + i] = u;
    w[24 + i] = v;
  }
  int32_t MinY(int n) const { return *std::min_element(w + 8, w + 8 + n); }
  int32_t MaxY(int n) const { return *std::max_element(w + 8, w + 8 + n); }
};

// A quad of side 2 * half (texture 0 .. size - 1) turned by angle about (cx, cy).
Vertices RotatedQuad(double cx, double cy, double half, double angle, int32_t size) {
  Vertices v;
  const double c = std::cos(angle), s = std::sin(angle);
  const double corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
  const int32_t uv[4][2] = {{0, 0}, {size - 1, 0}, {size - 1, size - 1}, {0, size - 1}};
  for (int i = 0; i < 4; ++i) {
    const double x = cx + c * corners[i][0] - s * corners[i][1];
    const double y = cy + s * corners[i][0] + c * corners[i][1];
    v.Set(i, static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)), uv[i][0],
          uv[i][1]);
  }
  return v;
}

// A source texture of one format, each texel the mask colour or not.
struct Texture {
  static constexpr int kSize = 16;
  int format;
  uint32_t mask;  // colour word
  std::vector<uint8_t> px;
  std::vector<bool> opaque;
  Texture(int fmt, std::mt19937& rng, int opaquePercent, uint32_t maskColour = 0xFF00FF)
      : format(fmt), mask(maskColour), px(Z(kSize * kSize * 4), 0), opaque(Z(kSize * kSize)) {
    const int bpp = format == 3 ? 3 : (format >= 4 ? 4 : 2);
    for (int i = 0; i < kSize * kSize; ++i) {
      const bool on = static_cast<int>(Rand(rng, 100)) < opaquePercent;
      opaque[Z(i)] = on;
      uint32_t v = Value(mask);
      if (on) {
        do v = static_cast<uint32_t>(rng());
        while (Stored(v, bpp) == Value(mask));
      }
      // Format 4 keeps a random top byte: only the low 24 bits count.
      if (!on && format == 4) v |= static_cast<uint32_t>(rng()) << 24;
      std::memcpy(&px[Z(i * bpp)], &v, Z(bpp));
      if (format == 3) {  // bytes red, green, blue
        px[Z(i * 3)] = static_cast<uint8_t>(v >> 16);
        px[Z(i * 3 + 1)] = static_cast<uint8_t>(v >> 8);
        px[Z(i * 3 + 2)] = static_cast<uint8_t>(v);
      }
    }
    RAST_SetSrcBuffer(px.data(), kSize * bpp, format);
  }
  uint32_t Value(uint32_t c) const {
    const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    if (format == 1) return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    if (format == 2) return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    if (format == 3 || format == 4) return c & 0xFFFFFF;
    return c;
  }
  uint32_t Stored(uint32_t v, int bpp) const {
    if (bpp == 2) return v & 0xFFFF;
    return (bpp == 3 || format == 4) ? v & 0xFFFFFF : v;
  }
  bool Opaque(int64_t u, int64_t v) const {
    return opaque[static_cast<size_t>((v >> 16) * kSize + (u >> 16))];
  }
};

// A textured buffer of exactly the documented size, with its texture's opacity.
struct Textured {
  std::vector<uint8_t> buf;
  const Texture* tex;
  int32_t top = 0, bottom = 0;
};
Textured MakeTextured(const Vertices& v, int n, const Texture& tex) {
  RAST_SetSrcBuffer(const_cast<uint8_t*>(tex.px.data()),
                    Texture::kSize * (tex.format == 3 ? 3 : (tex.format >= 4 ? 4 : 2)), tex.format);
  Textured t{std::vector<uint8_t>(RAST_TEXTURED_SPAN_BUFFER_SIZE(v.MaxY(n) - v.MinY(n))), &tex};
  RAST_SpanBufferCollisionPolygon(v.w, n, t.buf.data(), tex.mask);
  t.top = v.MinY(n);
  t.bottom = v.MaxY(n);
  return t;
}

// The opaque pixels of a textured buffer: per span, u and v stepped from the
// left end by (right - left) / width per pixel; only rows in [rowLo, rowHi)
// and, per row, columns in the given ranges.
std::map<int64_t, const RAST_TexturedSpan*> RowIndex(const std::vector<RAST_TexturedSpan>& s) {
  std::map<int64_t, const RAST_TexturedSpan*> m;
  for (const auto& span : s) m[span.row] = &span;
  return m;
}
bool TexelOpaqueAt(const Textured& t, const RAST_TexturedSpan& s, int64_t x) {
  const int64_t width = int64_t{s.right} - s.left;
  const int64_t du = (int64_t{s.rightU} - s.leftU) / width;
  const int64_t dv = (int64_t{s.rightV} - s.leftV) / width;
  return t.tex->Opaque(s.leftU + du * (x - s.left), s.leftV + dv * (x - s.left));
}

// The oracle of RAST_CompareTexturedSpans: masks of both buffers' opaque
// texels on every shared row but the last, where the spans overlap by more
// than one pixel, ANDed.
int OracleTextured(const Textured& a, const Textured& b) {
  const auto sa = TexturedSpans(a.buf), sb = TexturedSpans(b.buf);
  const auto ia = RowIndex(sa), ib = RowIndex(sb);
  const int64_t lo = std::max(a.top, b.top);
  const int64_t end = std::min<int64_t>(a.top + static_cast<int64_t>(sa.size()),
                                        b.top + static_cast<int64_t>(sb.size()));
  for (int64_t row = lo; row < end - 1; ++row) {
    const auto* pa = ia.at(row);
    const auto* pb = ib.at(row);
    if (pa->right <= pa->left || pb->right <= pb->left) continue;
    const int64_t x0 = std::max(pa->left, pb->left), x1 = std::min(pa->right, pb->right);
    if (x1 - x0 <= 1) continue;
    std::set<int64_t> maskA, maskB;
    for (int64_t x = x0; x < x1; ++x) {
      if (TexelOpaqueAt(a, *pa, x)) maskA.insert(x);
      if (TexelOpaqueAt(b, *pb, x)) maskB.insert(x);
    }
    for (int64_t x : maskA)
      if (maskB.count(x)) return 1;
  }
  return 0;
}

// The oracle of RAST_CompareFilledToTexturedSpans.
int OracleFilled(const std::vector<int32_t>& f, const Textured& t) {
  const auto st = TexturedSpans(t.buf);
  const auto it = RowIndex(st);
  for (int32_t k = 0; k + 1 < f[0]; ++k) {
    const int32_t* s = &f[Z(3 + 3 * k)];
    const auto found = it.find(s[0]);
    if (found == it.end() || s[0] < t.top || s[0] > t.bottom) continue;
    const auto* p = found->second;
    if (p->right <= p->left || s[2] <= s[1]) continue;
    const int64_t x0 = std::max(p->left, s[1]), x1 = std::min(p->right, s[2]);
    if (x1 - x0 <= 1) continue;
    for (int64_t x = x0; x < x1; ++x)
      if (TexelOpaqueAt(t, *p, x)) return 1;
  }
  return 0;
}

std::vector<int32_t> RectBuffer(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  std::vector<int32_t> b(Z(3 + 3 * std::abs(y2 - y1)));
  CreateSpanCollision_Rect(b.data(), x1, y1, x2, y2);
  return b;
}
std::vector<int32_t> EllipseBuffer(int32_t cx, int32_t cy, int32_t rx, int32_t ry) {
  std::vector<int32_t> b(Z(3 + 6 * std::max(ry, 0)));
  CreateSpanCollision_Ellipse(b.data(), cx, cy, rx, ry);
  return b;
}
std::vector<int32_t> LineBuffer(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  std::vector<int32_t> b(Z(3 + 3 * (std::abs(y2 - y1) + 2)));
  CreateSpanCollision_Line(b.data(), x1, y1, x2, y2);
  return b;
}
std::vector<int32_t> PolyBuffer(const Vertices& v, int n) {
  std::vector<int32_t> b(Z(3 + 3 * (n >= 2 && n <= 8 ? v.MaxY(n) - v.MinY(n) : 0)));
  CreateSpanCollision_Polygon(v.w, n, b.data());
  return b;
}

TEST_F(Collision, RectangleSpansAreTheFilledBoxPixels) {
  const int32_t boxes[][4] = {{10, 5, 30, 20}, {40, 30, 12, 8}, {3, 3, 4, 4}, {7, 9, 7, 15}};
  for (const auto& r : boxes) {
    Screen screen;
    RAST_Box(r[0], r[1], r[2], r[3], 0xFFFFFF, 2);
    const auto b = RectBuffer(r[0], r[1], r[2], r[3]);
    EXPECT_EQ(b[0], std::abs(r[3] - r[1]));
    EXPECT_EQ(b[1], std::min(r[1], r[3]));
    EXPECT_EQ(b[2], std::max(r[1], r[3]));
    EXPECT_EQ(FilledPixels(b.data()), screen.Lit());
  }
}

TEST_F(Collision, PolygonSpansAreTheDrawnPolygonRows) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 300; ++trial) {
    const auto quad = RotatedQuad(20 + Rand(rng, 50), 20 + Rand(rng, 40), 3 + Rand(rng, 15),
                                  static_cast<double>(Rand(rng, 628)) / 100.0, 16);
    const bool tri = trial % 2 == 0;
    const int n = tri ? 3 : 4;
    Screen screen;
    const int32_t* x = quad.w;
    const int32_t* y = quad.w + 8;
    if (tri)
      RAST_Tri(x[0], y[0], x[1], y[1], x[2], y[2], 0xFFFFFF, 0);
    else
      RAST_Quad(x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3], 0xFFFFFF, 0);
    const PixelSet drawn = screen.Lit();
    const auto b = PolyBuffer(quad, n);
    ASSERT_EQ(b[0], quad.MaxY(n) - quad.MinY(n));
    EXPECT_EQ(FilledPixels(b.data()), drawn) << trial;

    // The textured buffer covers the same pixels, one span per row from top.
    std::mt19937 texRng(static_cast<unsigned>(trial));
    const Texture tex(5, texRng, 50);
    const Textured t = MakeTextured(quad, n, tex);
    PixelSet covered;
    int64_t row = quad.MinY(n);
    for (const auto& s : TexturedSpans(t.buf)) {
      EXPECT_EQ(s.row, row++);
      for (int64_t px = std::max(s.left, 0); px < std::min(s.right, kW); ++px)
        if (s.row >= 0 && s.row < kH) covered.insert({px, s.row});
    }
    EXPECT_EQ(covered, drawn) << trial;
  }
}

TEST_F(Collision, PolygonWithAVertexCountOutsideTwoToEightIsEmpty) {
  Vertices v;
  v.Set(0, 1, 1);
  v.Set(1, 9, 2);
  v.Set(2, 4, 9);
  for (int n : {-1, 0, 1, 9}) {
    int32_t b[3] = {77, 77, 77};
    CreateSpanCollision_Polygon(v.w, n, b);
    EXPECT_EQ(b[0], 0);
    std::vector<uint8_t> t(RAST_TEXTURED_SPAN_BUFFER_SIZE(0), 0xEE);
    RAST_SpanBufferCollisionPolygon(v.w, n, t.data(), 0);
    EXPECT_TRUE(TexturedSpans(t).empty());
  }
}

TEST_F(Collision, EllipseSpansAreTheFilledEllipsePixelsAndFillTheirCount) {
  const int32_t cases[][4] = {
      {40, 40, 20, 15}, {30, 30, 5, 25}, {50, 20, 1, 2}, {10, 10, 0, 3}, {40, 40, 7, 1}};
  for (const auto& c : cases) {
    Screen screen;
    RAST_FilledEllipse(c[0], c[1], c[2], c[3], 0xFFFFFF, 2);
    const auto b = EllipseBuffer(c[0], c[1], c[2], c[3]);
    EXPECT_EQ(b[0], 2 * c[3]);
    EXPECT_EQ(b[1], c[1] - c[3] + 1);
    EXPECT_EQ(b[2], c[1] + c[3]);
    EXPECT_EQ(FilledPixels(b.data()), screen.Lit());
    // Every record the count promises was written, in row order.
    for (int32_t k = 0; k < b[0]; ++k) EXPECT_EQ(b[Z(3 + 3 * k)], b[1] + k);
  }
}

TEST_F(Collision, LineSpans) {
  // Horizontal: one span and an empty one, count 2.
  auto h = LineBuffer(20, 7, 5, 7);
  EXPECT_EQ(std::vector<int32_t>(h.begin(), h.end()),
            (std::vector<int32_t>{2, 7, 7, 7, 5, 20, 7, 5, 5}));
  // Steep: |dy| + 1 spans two wide, count |dy|; rows from the left end (on
  // equal x the second point), downwards or upwards.
  auto s = LineBuffer(10, 2, 10, 6);
  EXPECT_EQ(s[0], 4);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(s[Z(3 + 3 * k)], 6 - k);
    EXPECT_EQ(s[Z(4 + 3 * k)], 10);
    EXPECT_EQ(s[Z(5 + 3 * k)], 12);
  }
  auto up = LineBuffer(0, 3, 2, -3);  // negative rows stay on their own rows
  EXPECT_EQ(up[0], 6);
  EXPECT_EQ(up[1], -3);
  EXPECT_EQ(up[2], 3);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(up[Z(3 + 3 * k)], 3 - k);
  // Shallow: x runs cover the line's columns, rows y1 .. y2.
  auto f = LineBuffer(0, 0, 30, 3);
  ASSERT_GE(f[0], 3);
  std::set<int32_t> rows;
  int32_t minLeft = INT32_MAX, maxRight = INT32_MIN;
  for (int32_t k = 0; k < f[0]; ++k) {
    rows.insert(f[Z(3 + 3 * k)]);
    minLeft = std::min(minLeft, f[Z(4 + 3 * k)]);
    maxRight = std::max(maxRight, f[Z(5 + 3 * k)]);
  }
  EXPECT_EQ(rows, (std::set<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(minLeft, 0);
  EXPECT_EQ(maxRight, 33);
}

// The shallow line spans column by column: y = yl * 16384 + 8192 stepped
// by dy * 16384 / dx, a span closed wherever y >> 14 changes.
std::vector<int32_t> ShallowLineReference(int64_t xl, int64_t yl, int64_t xr, int64_t yr) {
  const int64_t step = (yr - yl) * 16384 / (xr - xl);
  std::vector<int32_t> spans;
  int64_t y = yl * 16384 + 8192, row = y >> 14, start = xl;
  auto add = [&](int64_t r, int64_t l, int64_t rt) {
    spans.insert(spans.end(),
                 {static_cast<int32_t>(r), static_cast<int32_t>(l), static_cast<int32_t>(rt)});
  };
  for (int64_t x = xl; x <= xr; ++x, y += step) {
    if ((y >> 14) != row) {
      add(row, start, x + 1);
      row = y >> 14;
      start = x;
    }
  }
  if (start < xr) add(y >> 14, start, xr + 3);
  return spans;
}

TEST_F(Collision, ShallowLinesMatchTheColumnWalk) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 3000; ++trial) {
    const int32_t x1 = Rand(rng, 400) - 200, y1 = Rand(rng, 400) - 200;
    const int32_t dx = 1 + Rand(rng, 300), dy = Rand(rng, 2 * dx - 1) - (dx - 1);
    if (dy == 0) continue;
    const bool swap = trial % 2 == 1;
    const auto b =
        swap ? LineBuffer(x1 + dx, y1 + dy, x1, y1) : LineBuffer(x1, y1, x1 + dx, y1 + dy);
    const auto ref = ShallowLineReference(x1, y1, x1 + dx, y1 + dy);
    ASSERT_EQ(b[0] * 3, static_cast<int32_t>(ref.size())) << trial;
    EXPECT_EQ(std::vector<int32_t>(b.begin() + 3, b.begin() + 3 + ptrdiff_t{b[0]} * 3), ref)
        << trial;
    EXPECT_EQ(b[1], std::min(y1, y1 + dy));
    EXPECT_EQ(b[2], std::max(y1, y1 + dy));
  }
  // A line across the whole 32-bit range costs its rows, not its columns:
  // one span per row, in order, the last reaching the right end (its
  // xr + 3 saturated to the 32-bit range).
  const auto wide = LineBuffer(INT32_MIN, 0, INT32_MAX, 300000);
  ASSERT_GT(wide[0], 1);
  ASSERT_LE(wide[0], 300002);
  for (int32_t k = 0; k < wide[0]; ++k) ASSERT_EQ(wide[Z(3 + 3 * k)], k);
  EXPECT_EQ(wide[Z(5 + 3 * (wide[0] - 1))], INT32_MAX);  // xr + 3, saturated
}

// Thousands of seeded pairs against the oracle, over the source formats,
// touching and one-pixel placements included by the small offsets.
TEST_F(Collision, ComparisonsAgreeWithTheMaskOracle) {
  std::mt19937 rng(2024);
  int hitsT = 0, hitsF = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const int format = 1 + trial % 5;
    const Texture ta(format, rng, static_cast<int>(Rand(rng, 60)));
    const Texture tb(format, rng, static_cast<int>(Rand(rng, 60)));
    const double cx = 40, cy = 40;
    const double half = 4 + Rand(rng, 12);
    const double off = static_cast<double>(Rand(rng, 40)) - 20;
    const auto qa = RotatedQuad(cx, cy, half, static_cast<double>(Rand(rng, 628)) / 100.0, 16);
    const auto qb = RotatedQuad(cx + off, cy + static_cast<double>(Rand(rng, 30)) - 15,
                                4 + Rand(rng, 12), static_cast<double>(Rand(rng, 628)) / 100.0, 16);
    const Textured a = MakeTextured(qa, 4, ta), b = MakeTextured(qb, 4, tb);
    const int expectT = OracleTextured(a, b);
    ASSERT_EQ(RAST_CompareTexturedSpans(a.buf.data(), b.buf.data()), expectT) << trial;
    hitsT += expectT;

    std::vector<int32_t> f;
    const int32_t x = 20 + static_cast<int32_t>(Rand(rng, 40)),
                  y = 20 + static_cast<int32_t>(Rand(rng, 40));
    switch (trial % 5) {
      case 0:
        f = RectBuffer(x, y, x + static_cast<int32_t>(Rand(rng, 20)),
                       y + static_cast<int32_t>(Rand(rng, 20)));
        break;
      case 1:
        f = EllipseBuffer(x, y, static_cast<int32_t>(Rand(rng, 15)),
                          1 + static_cast<int32_t>(Rand(rng, 15)));
        break;
      case 2:
        f = LineBuffer(x, y, x + static_cast<int32_t>(Rand(rng, 30)) - 15,
                       y + static_cast<int32_t>(Rand(rng, 30)) - 15);
        break;
      case 3:
        f = PolyBuffer(
            RotatedQuad(x, y, 2 + Rand(rng, 10), static_cast<double>(Rand(rng, 628)) / 100.0, 16),
            4);
        break;
      default: {
        // A shape: a diamond from four edges.
        std::vector<int32_t> table(1 + kH, 0);
        std::vector<uint8_t> nodes(Z(12 * (4 * kH + 1)));
        Shape_Set_Buffers(table.data(), nodes.data());
        const float r = 2.0f + static_cast<float>(Rand(rng, 12)), fx = static_cast<float>(x),
                    fy = static_cast<float>(y);
        Shape_BufferEdge(fx, fy - r, fx + r, fy, 0, kH);
        Shape_BufferEdge(fx + r, fy, fx, fy + r, 0, kH);
        Shape_BufferEdge(fx, fy + r, fx - r, fy, 0, kH);
        Shape_BufferEdge(fx - r, fy, fx, fy - r, 0, kH);
        f.assign(3 + 3 * kH, 0);
        CreateSpanCollision_ShapeSpanBuffer(f.data(), 0, 0, kW, kH, table.data(), 0);
      }
    }
    const int expectF = OracleFilled(f, a);
    ASSERT_EQ(RAST_CompareFilledToTexturedSpans(f.data(), a.buf.data()), expectF) << trial;
    hitsF += expectF;
  }
  // Both outcomes occur often enough for the agreement to mean something.
  EXPECT_GT(hitsT, 300);
  EXPECT_LT(hitsT, 2700);
  EXPECT_GT(hitsF, 300);
  EXPECT_LT(hitsF, 2700);
}

// Two axis-aligned textured squares: rows 10 .. 19 and columns from x.
Textured Square(int32_t x, int32_t y, int32_t size, const Texture& tex) {
  Vertices v;
  v.Set(0, x, y, 0, 0);
  v.Set(1, x + size, y, 15, 0);
  v.Set(2, x + size, y + size, 15, 15);
  v.Set(3, x, y + size, 0, 15);
  return MakeTextured(v, 4, tex);
}

TEST_F(Collision, KnownLimitsArePinned) {
  std::mt19937 rng(1);
  const Texture solid(5, rng, 100);
  const Textured a = Square(10, 10, 10, solid);
  // Overlaps of two pixels collide, of one pixel do not.
  EXPECT_EQ(RAST_CompareTexturedSpans(a.buf.data(), Square(18, 10, 10, solid).buf.data()), 1);
  EXPECT_EQ(RAST_CompareTexturedSpans(a.buf.data(), Square(19, 10, 10, solid).buf.data()), 0);
  // Rows shared only on the last pair (a's rows 10 .. 19, b's from 19) do not.
  EXPECT_EQ(RAST_CompareTexturedSpans(a.buf.data(), Square(10, 18, 10, solid).buf.data()), 1);
  EXPECT_EQ(RAST_CompareTexturedSpans(a.buf.data(), Square(10, 19, 10, solid).buf.data()), 0);
  // A one-row rectangle never collides; a horizontal line's span is compared.
  EXPECT_EQ(RAST_CompareFilledToTexturedSpans(RectBuffer(0, 12, 50, 13).data(), a.buf.data()), 0);
  EXPECT_EQ(RAST_CompareFilledToTexturedSpans(RectBuffer(0, 12, 50, 14).data(), a.buf.data()), 1);
  EXPECT_EQ(RAST_CompareFilledToTexturedSpans(LineBuffer(0, 12, 50, 12).data(), a.buf.data()), 1);
  // Only mask-coloured texels under the overlap: no collision.
  const Texture clear(5, rng, 0);
  EXPECT_EQ(RAST_CompareTexturedSpans(a.buf.data(), Square(12, 12, 10, clear).buf.data()), 0);
  EXPECT_EQ(RAST_CompareFilledToTexturedSpans(RectBuffer(0, 0, 50, 50).data(),
                                              Square(12, 12, 10, clear).buf.data()),
            0);
  // Apart by rows: 0 at once.
  EXPECT_EQ(RAST_CompareTexturedSpans(a.buf.data(), Square(10, 40, 10, solid).buf.data()), 0);
}

TEST_F(Collision, ANullSourceNeverCollides) {
  std::mt19937 rng(3);
  const Texture solid(5, rng, 100);
  const Textured a = Square(10, 10, 10, solid);
  RAST_SetSrcBuffer(nullptr, 0, 5);
  Vertices v;
  v.Set(0, 10, 10);
  v.Set(1, 20, 10);
  v.Set(2, 20, 20);
  v.Set(3, 10, 20);
  std::vector<uint8_t> none(RAST_TEXTURED_SPAN_BUFFER_SIZE(10));
  RAST_SpanBufferCollisionPolygon(v.w, 4, none.data(), 0);
  EXPECT_EQ(RAST_CompareTexturedSpans(a.buf.data(), none.data()), 0);
  EXPECT_EQ(RAST_CompareTexturedSpans(none.data(), a.buf.data()), 0);
  EXPECT_EQ(RAST_CompareFilledToTexturedSpans(RectBuffer(0, 0, 50, 50).data(), none.data()), 0);
}

TEST_F(Collision, DrawSpansEdgesMarksBothEndsOfAllButTheLastSpan) {
  std::mt19937 rng(4);
  const Texture solid(5, rng, 100);
  const Textured a = Square(10, 10, 5, solid);
  Screen screen;
  RAST_DrawSpansEdges(a.buf.data());
  PixelSet expect;
  for (int y = 10; y < 14; ++y) expect.insert({{10, y}, {15, y}});
  EXPECT_EQ(screen.Lit(), expect);
}

// A shape row table with its node area.
struct Shape {
  std::vector<int32_t> table = std::vector<int32_t>(1 + kH, 0);
  std::vector<uint8_t> nodes = std::vector<uint8_t>(Z(12 * (6 * kH + 1)));
  Shape() { Shape_Set_Buffers(table.data(), nodes.data()); }
  std::vector<float> Row(int y) const {
    std::vector<float> xs;
    for (int32_t at = table[Z(1 + y)]; at != 0;) {
      float x;
      std::memcpy(&x, &nodes[Z(at) + 8], 4);
      xs.push_back(x);
      int32_t next;
      std::memcpy(&next, &nodes[Z(at)], 4);
      at = next;
    }
    return xs;
  }
  bool Empty() const {
    return std::all_of(table.begin() + 1, table.end(), [](int32_t h) { return h == 0; });
  }
};

TEST_F(Collision, ShapeRowsStaySortedAndEqualValuesGoAfter) {
  Shape s;
  for (float x : {5.0f, 2.0f, 9.0f, 5.0f, 1.0f, std::numeric_limits<float>::quiet_NaN()})
    Shape_AddVert(x, 3);
  EXPECT_EQ(s.Row(3), (std::vector<float>{1, 2, 5, 5, 9}));
  // The second 5 is the later node: it follows the first.
  const int32_t head = s.table[4];
  EXPECT_NE(head, 0);       // the first node (offset 12) is never "empty"
  Shape_AddVert(7.0f, -1);  // below the table: nothing
  EXPECT_EQ(s.table[0], 12 + 5 * 12);
}

TEST_F(Collision, ShapeEdges) {
  Shape s;
  Shape_BufferEdge(3.0f, 5.0f, 9.0f, 5.0f, 0, kH);  // flat: nothing
  EXPECT_TRUE(s.Empty());
  // Rows ceil(1.5) .. ceil(4.2) - 1 = 2 .. 4, x from 10 stepping by slope.
  Shape_BufferEdge(10.0f, 1.5f, 20.0f, 4.2f, 0, kH);
  const double slope = 10.0 / 2.7;
  EXPECT_TRUE(s.Row(1).empty());
  for (int y = 2; y <= 4; ++y) {
    ASSERT_EQ(s.Row(y).size(), 1u) << y;
    EXPECT_NEAR(s.Row(y)[0], 10.0 + slope * (y - 2), 1e-4);
  }
  EXPECT_TRUE(s.Row(5).empty());
  // Clamped to rows 3 .. 3: x advanced by the skipped rows.
  Shape t;
  Shape_BufferEdge(0.0f, 0.0f, 10.0f, 10.0f, 3, 4);
  ASSERT_EQ(t.Row(3).size(), 1u);
  EXPECT_FLOAT_EQ(t.Row(3)[0], 3.0f);
  EXPECT_TRUE(t.Row(2).empty() && t.Row(4).empty());
  // NaN is skipped; infinite and huge values are clamped, never wrap.
  Shape u;
  const float inf = std::numeric_limits<float>::infinity();
  Shape_BufferEdge(std::nanf(""), 0.0f, 5.0f, 9.0f, 0, kH);
  EXPECT_TRUE(u.Empty());
  Shape_BufferEdge(-inf, -inf, 1e30f, inf, 0, kH);
  Shape_BufferEdge(1e30f, -1e30f, 4.0f, 1e30f, 0, kH);
  for (int y = 0; y < kH; ++y) EXPECT_EQ(u.Row(y).size(), 2u) << y;
  std::vector<int32_t> b(3 + 3 * kH);
  CreateSpanCollision_ShapeSpanBuffer(b.data(), 0, 0, kW, kH, u.table.data(), 0);
  EXPECT_TRUE(u.Empty());
}

TEST_F(Collision, ShapeSpansAreTheDrawnShapePixels) {
  std::mt19937 rng(9);
  for (int trial = 0; trial < 200; ++trial) {
    // A random polygon of float vertices, possibly crossing the screen's edges.
    const int n = 3 + static_cast<int>(Rand(rng, 5));
    std::vector<std::pair<float, float>> p;
    p.reserve(Z(n));
    for (int i = 0; i < n; ++i)
      p.push_back({static_cast<float>(Rand(rng, 12000)) / 100.0f - 10.0f,
                   static_cast<float>(Rand(rng, 10000)) / 100.0f - 10.0f});
    auto build = [&](Shape& s) {
      Shape_Set_Buffers(s.table.data(), s.nodes.data());
      for (int i = 0; i < n; ++i) {
        const auto& a = p[Z(i)];
        const auto& b = p[Z((i + 1) % n)];
        Shape_BufferEdge(a.first, a.second, b.first, b.second, 0, kH);
      }
    };
    Shape drawnShape;
    build(drawnShape);
    Screen screen;
    RAST_Draw_Shape_Span_Buffer(drawnShape.table.data() + 1, 0, 0xFFFFFF, 2);
    EXPECT_TRUE(drawnShape.Empty());
    Shape spanShape;
    build(spanShape);
    std::vector<int32_t> b(3 + 3 * 4 * kH);
    const int32_t count =
        CreateSpanCollision_ShapeSpanBuffer(b.data(), 0, 0, kW, kH, spanShape.table.data(), 0);
    EXPECT_EQ(count, b[0]);
    EXPECT_TRUE(spanShape.Empty());
    EXPECT_EQ(FilledPixels(b.data()), screen.Lit()) << trial;
  }
}

TEST_F(Collision, AShapeRowWithThreeCrossingsFillsBetweenTheFirstTwo) {
  Shape s;
  for (float x : {4.0f, 10.0f, 30.0f}) Shape_AddVert(x, 6);
  Screen screen;
  RAST_Draw_Shape_Span_Buffer(s.table.data() + 1, 0, 0xFFFFFF, 2);
  PixelSet expect;
  for (int x = 4; x < 10; ++x) expect.insert({x, 6});
  EXPECT_EQ(screen.Lit(), expect);
  EXPECT_TRUE(s.Empty());
}

}  // namespace
