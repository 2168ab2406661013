// Test helpers for textured polygons: textures of every format (allocated to
// their exact size, or inside a border of sentinel pixels), and a plain
// model that walks the outline with U, V and colour one row at a time, then
// fetches, runs the effect chain, writes and combines every pixel by the
// formulas with its own arithmetic.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "orvane/ov_rast.h"
#include "pixel_word.h"
#include "rast/core/render_state.h"
#include "tests/rast_poly/poly_model.h"

namespace tex_test {

using poly_test::Canvas;
using poly_test::VertexValues;

// Seeded draws for the randomised tests.
inline uint32_t Word(std::mt19937& rng) { return static_cast<uint32_t>(rng()); }
inline int32_t Rand(std::mt19937& rng, int32_t lo, int32_t hi) {
  return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
}

// A texture of w x h pixels. border > 0 puts it inside a frame of that many
// sentinel pixels; border 0 allocates exactly pitch * h bytes, so that a
// read past it is caught by the address sanitizer.
struct Texture {
  int32_t format, w, h, bpp, border, pitch;
  std::unique_ptr<uint8_t[]> bytes;
  SurfaceDesc desc{};

  Texture(int32_t format_, int32_t w_, int32_t h_, int32_t border_ = 0, uint32_t sentinel = 0)
      : format(format_),
        w(w_),
        h(h_),
        bpp(ovr::BytesPerPixel(format_)),
        border(border_),
        pitch((w_ + 2 * border_) * bpp),
        bytes(new uint8_t[static_cast<size_t>(pitch) * static_cast<size_t>(h_ + 2 * border_)]) {
    for (int32_t y = -border; y < h + border; ++y)
      for (int32_t x = -border; x < w + border; ++x) Set(x, y, sentinel);
    desc.format = format;
    desc.pixels = Origin();
    desc.pitch = pitch;
    desc.width = w;
    desc.height = h;
    desc.viewRight = w;
    desc.viewBottom = h;
  }
  uint8_t* Origin() { return bytes.get() + border * pitch + border * bpp; }
  uint8_t* At(int32_t x, int32_t y) {
    return bytes.get() + (y + border) * pitch + (x + border) * bpp;
  }
  uint32_t Get(int32_t x, int32_t y) const {
    return ov_test::ReadPixelWord(bytes.get() + (y + border) * pitch + (x + border) * bpp, bpp);
  }
  void Set(int32_t x, int32_t y, uint32_t v) { ov_test::WritePixelWord(At(x, y), bpp, v); }
};

// A pixel word of `format` as a colour word: 5- and 6-bit fields at the top
// of their bytes, 24-bit pixels as 0xRRGGBB, 32-bit words unchanged.
inline uint32_t Widen(uint32_t p, int32_t format) {
  auto field = [p](int shift, int bits) {
    return ((p >> shift) & ((1u << bits) - 1)) << (8 - bits);
  };
  if (format == 1) return (field(11, 5) << 16) | (field(5, 6) << 8) | field(0, 5);
  if (format == 2) return (field(10, 5) << 16) | (field(5, 5) << 8) | field(0, 5);
  return p;
}

// Whether a widened texel is the texture's mask colour at the texture's
// precision (32-bit format 4 compares the colour bytes only).
inline bool IsMask(uint32_t texel, const Texture& t) {
  uint32_t m = t.desc.maskColour;
  if (t.format == 1) m &= 0xF8FCF8;
  if (t.format == 2) m &= 0xF8F8F8;
  if (t.format == 3) m &= 0xFFFFFF;
  const uint32_t bits = t.format == 5 ? 0xFFFFFFFFu : 0xFFFFFFu;
  return ((texel ^ m) & bits) == 0;
}

inline uint32_t MaskAtPrecision(const Texture& t) {
  const uint32_t m = t.desc.maskColour;
  if (t.format == 1) return m & 0xF8FCF8;
  if (t.format == 2) return m & 0xF8F8F8;
  if (t.format == 3) return m & 0xFFFFFF;
  return m;
}

struct TexPoly {
  VertexValues<int32_t> x, y, u, v, colour;
};

struct TexSpan {
  int32_t y, left, right;
  int64_t u, v, du, dv;
  uint32_t lc, rc;
};

// The textured spans of a polygon, walked row by row from its top (vertex
// texture coordinates already clamped by the caller); a row whose edges
// both reach the bottom row at different columns is drawn.
inline std::vector<TexSpan> ModelTexSpans(const TexPoly& p, const ovr::Viewport& view) {
  std::vector<TexSpan> out;
  // attribute k of a vertex: u, v (texel centres), then red, green, blue
  auto attr = [&p](int32_t vtx, size_t k) -> int64_t {
    if (k == 0) return static_cast<int64_t>(p.u[vtx]) * 65536 + 32768;
    if (k == 1) return static_cast<int64_t>(p.v[vtx]) * 65536 + 32768;
    return poly_test::Channel(p.colour[vtx], k - 2);
  };
  using Edge = poly_test::ModelEdge<5>;
  auto span = [&](int32_t row, bool clip, const Edge& L, const Edge& R) {
    int64_t l = clip ? L.x / 65536 : L.x >> 16, r = clip ? R.x / 65536 : R.x >> 16;
    const int64_t w = r - l - 1;
    if (w <= 0) return;
    if (clip && (l >= view.right || r < view.left)) return;
    TexSpan s{row, 0, 0, L.a[0], L.a[1], (R.a[0] - L.a[0]) / w, (R.a[1] - L.a[1]) / w, 0, 0};
    int64_t lc[3] = {L.a[2], L.a[3], L.a[4]}, rc[3] = {R.a[2], R.a[3], R.a[4]};
    if (clip) {
      poly_test::ClipChannels(lc, rc, l, r, view);
      if (l < view.left) {
        s.u += (view.left - l) * s.du;
        s.v += (view.left - l) * s.dv;
        l = view.left;
      }
      r = std::min<int64_t>(r, view.right);
      if (l >= r) return;
    }
    s.lc = poly_test::PackChannels(lc);
    s.rc = poly_test::PackChannels(rc);
    s.left = static_cast<int32_t>(l);
    s.right = static_cast<int32_t>(r);
    out.push_back(s);
  };
  poly_test::WalkModel<5>(p, view, true, attr, span);
  return out;
}

// One texel effect on a texel t (the texel row) and a Gouraud colour g.
inline void ModelEffect(const TPD_EffectEntry& e, uint32_t* t, uint32_t* g) {
  uint32_t* rows[2] = {t, g};
  const uint32_t s = *rows[e.source];
  uint32_t& x = *rows[e.destination];
  const uint32_t p0 = static_cast<uint32_t>(e.p0), a = static_cast<uint32_t>(e.p1) & 0xFF;
  auto bytes = [&](auto op) {
    uint32_t r = 0;
    for (int sh = 0; sh < 32; sh += 8)
      r |= (op((s >> sh) & 0xFF, (x >> sh) & 0xFF, (p0 >> sh) & 0xFF) & 0xFF) << sh;
    return r;
  };
  switch (e.id) {
    case 1:
      x = bytes([](uint32_t sb, uint32_t, uint32_t k) { return sb * k / 256; });
      break;
    case 2:
      x = bytes([](uint32_t sb, uint32_t, uint32_t k) { return std::min(255u, sb + k); });
      break;
    case 3:
      x = bytes([](uint32_t sb, uint32_t, uint32_t k) { return sb > k ? sb - k : 0; });
      break;
    case 4:
      x = bytes([a](uint32_t sb, uint32_t, uint32_t k) { return (sb * a + k * (256 - a)) / 256; });
      break;
    case 5:
      x = bytes([](uint32_t sb, uint32_t xb, uint32_t) { return sb / 2 + xb / 2; });
      break;
    case 6:
      x = bytes([](uint32_t sb, uint32_t xb, uint32_t) { return std::min(255u, sb + xb); });
      break;
    case 7:
      x = bytes([](uint32_t sb, uint32_t xb, uint32_t) { return sb * xb / 256; });
      break;
    case 10:
      x = p0;
      break;
    case 11:
      x = s & p0;
      break;
    case 12:
      x = s | p0;
      break;
    case 15:
      x = s == p0 ? static_cast<uint32_t>(e.p2) : s;
      break;
    default:
      break;
  }
}

// The channels (shift, bits) of a destination format's pixel word.
struct Field {
  int shift, bits;
};
inline std::vector<Field> FieldsOf(int32_t format) {
  if (format == 1) return {{11, 5}, {5, 6}, {0, 5}};
  if (format == 2) return {{10, 5}, {5, 5}, {0, 5}};
  return {{16, 8}, {8, 8}, {0, 8}};
}

// Channel-wise combination of destination word d and pixel word c.
template <class Op>
uint32_t PerChannel(uint32_t d, uint32_t c, int32_t format, Op op) {
  uint32_t out = 0;
  for (const Field& f : FieldsOf(format)) {
    const int32_t max = (1 << f.bits) - 1;
    const int32_t dv = static_cast<int32_t>((d >> f.shift) & static_cast<uint32_t>(max));
    const int32_t cv = static_cast<int32_t>((c >> f.shift) & static_cast<uint32_t>(max));
    out |= static_cast<uint32_t>(std::clamp(op(dv, cv, max), 0, max)) << f.shift;
  }
  return out;
}

// d + floor((c - d) * a / 256) per channel.
inline uint32_t BlendChannels(uint32_t d, uint32_t c, int32_t format, int32_t a) {
  return PerChannel(d, c, format, [a](int32_t dv, int32_t cv, int32_t) {
    const int32_t diff = (cv - dv) * a;
    return dv + (diff >= 0 ? diff / 256 : -((-diff + 255) / 256));
  });
}

// The output effect on destination word d and texel pixel word c.
inline uint32_t ModelOutput(int32_t out, uint32_t d, uint32_t c, int32_t format, int32_t alpha) {
  switch (out) {
    case 1:
      return c;
    case 2:
      return BlendChannels(d, c, format, alpha);
    case 3:
      return PerChannel(d, c, format,
                        [](int32_t dv, int32_t cv, int32_t) { return dv / 2 + cv / 2; });
    case 4:
      return PerChannel(d, c, format, [](int32_t dv, int32_t cv, int32_t) { return dv + cv; });
    default:
      return PerChannel(d, c, format, [](int32_t dv, int32_t cv, int32_t) { return dv - cv; });
  }
}

// The sample at 16.16 (u, v), indices clamped to the texture; *texel is the
// nearest texel.
inline uint32_t ModelSample(const Texture& t, bool filtered, int64_t u, int64_t v,
                            uint32_t* texel) {
  const int64_t x = std::clamp<int64_t>(u >> 16, 0, t.w - 1);
  const int64_t y = std::clamp<int64_t>(v >> 16, 0, t.h - 1);
  auto at = [&](int64_t xx, int64_t yy) {
    return Widen(t.Get(static_cast<int32_t>(std::min<int64_t>(xx, t.w - 1)),
                       static_cast<int32_t>(std::min<int64_t>(yy, t.h - 1))),
                 t.format);
  };
  *texel = at(x, y);
  if (!filtered) return *texel;
  const uint32_t q[4] = {at(x, y), at(x + 1, y), at(x, y + 1), at(x + 1, y + 1)};
  for (uint32_t c : q)
    if (IsMask(c, t)) return 0;
  const uint32_t fx = static_cast<uint32_t>((u >> 8) & 0xFF),
                 fy = static_cast<uint32_t>((v >> 8) & 0xFF);
  uint32_t out = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    auto b = [&](int i) { return (q[i] >> sh) & 0xFF; };
    const uint32_t top = b(0) * (256 - fx) + b(1) * fx, bottom = b(2) * (256 - fx) + b(3) * fx;
    out |= ((top * (256 - fy) + bottom * fy) / 65536) << sh;
  }
  return out;
}

// Draws model spans of a texture through a draw mode into a canvas.
inline void RenderTexSpans(Canvas& c, const Texture& t, const SpriteDrawMode& m,
                           const std::vector<TexSpan>& spans) {
  const int32_t out = m.outputEffect;
  if (out < 1 || out > 5) return;
  const bool transparent = m.transparent == 1, compress = m.maskCompression == 1;
  const bool alphaMode = transparent && t.format == 5;
  const uint32_t gap = poly_test::PixelOf(MaskAtPrecision(t), c.format) |
                       (c.format >= 4 ? MaskAtPrecision(t) & 0xFF000000u : 0);
  for (const TexSpan& s : spans) {
    const int32_t n = s.right - s.left;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t x = s.left + i;
      const uint32_t d = c.Get(x, s.y);
      uint32_t texel;
      uint32_t tv = ModelSample(t, m.filtered == 1, s.u + i * s.du, s.v + i * s.dv, &texel);
      if (compress && IsMask(texel, t)) {
        if (!transparent) c.Set(x, s.y, ModelOutput(out, d, gap, c.format, m.outputAlpha));
        continue;
      }
      uint32_t g = m.gouraud == 1 ? poly_test::GouraudAt(s.lc, s.rc, i, n) : 0;
      for (int32_t e = 0; e < std::min(m.effectCount, 32); ++e) {
        if (m.effects[e].id == 0) break;
        ModelEffect(m.effects[e], &tv, &g);
      }
      const uint32_t pc = poly_test::PixelOf(tv, c.format) | (c.format >= 4 ? tv & 0xFF000000u : 0);
      uint32_t r = ModelOutput(out, d, pc, c.format, m.outputAlpha);
      if (alphaMode) {
        const int32_t a = static_cast<int32_t>(tv >> 24);
        if (a == 0) continue;
        if (a < 253) r = BlendChannels(d, r, c.format, a);
      }
      c.Set(x, s.y, r);
    }
  }
}

// Loads a textured polygon into the vertex buffer.
inline void LoadTexPoly(const TexPoly& p) {
  for (int32_t i = 0; i < static_cast<int32_t>(p.x.size()) && i < 8; ++i) {
    ovr::gVertexBuffer.x[i] = p.x[i];
    ovr::gVertexBuffer.y[i] = p.y[i];
    ovr::gVertexBuffer.u[i] = p.u[i];
    ovr::gVertexBuffer.v[i] = p.v[i];
    ovr::gVertexBuffer.colour[i] = p.colour[i];
  }
}

// The polygon with its texture coordinates clamped to the texture.
inline TexPoly Clamped(TexPoly p, const Texture& t) {
  for (auto& u : p.u) u = std::clamp(u, 0, t.w - 1);
  for (auto& v : p.v) v = std::clamp(v, 0, t.h - 1);
  return p;
}

}  // namespace tex_test
