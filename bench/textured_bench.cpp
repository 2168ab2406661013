// Textured triangles and sprites on a 1920 x 1080 frame of format 5, from a
// 64 x 64 texture of format 4 (32-bit): triangles of side about 8, 32 and
// 256 in four draw modes (opaque without mask compression, transparent mask
// texels, Gouraud-lit by a multiply, blended at alpha 128), 64 x 64 sprites
// drawn 1:1, opaque, transparent and blended, and 64 x 64 sprites rotated
// about their centres with transparent texels. Ours beside Allegro 4 memory
// bitmaps (triangle3d in POLYTYPE_ATEX, ATEX_MASK, ATEX_LIT, ATEX_TRANS;
// blit, draw_sprite, draw_trans_sprite and rotate_scaled_sprite), pixman
// triangles from a transformed source (nearest and bilinear, an a1 mask, so
// no antialiasing), cairo fills with a pattern matrix and no antialiasing,
// SDL2 surface blits (plain, colour-keyed and alpha-modulated) and, for the
// largest opaque triangles, a plain span copy of the very pixels our
// triangles produce.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_common.h"
#include "orvane/ov_rast.h"
#include "rast_frame.h"

#if defined(ORVANE_HAVE_ALLEGRO)
#include "allegro_peer.h"
#endif
#if defined(ORVANE_HAVE_PIXMAN_1)
#include <pixman.h>
#endif
#if defined(ORVANE_HAVE_CAIRO)
#include <cairo.h>
#endif
#if defined(ORVANE_HAVE_SDL2)
#include <SDL.h>
#endif

namespace {

constexpr int kW = ov_bench::kFrameW, kH = ov_bench::kFrameH, kTriangles = 1024, kTex = 64;
constexpr uint32_t kMask = 0xFF00FF;

using ov_bench::Frame;

struct Tri {
  int32_t x[3], y[3], u[3], v[3];
  uint32_t c[3];
};

// kTriangles triangles of side `side` at seeded places, both windings, each
// mapping a corner triangle of the texture.
std::vector<Tri> MakeTriangles(int side) {
  std::mt19937 rng(static_cast<uint32_t>(side));
  auto pick = [&rng](int range) {
    return static_cast<int32_t>(rng() % static_cast<uint32_t>(range));
  };
  std::vector<Tri> tris(kTriangles);
  for (Tri& t : tris) {
    const int32_t x = pick(kW - 2 * side), y = pick(kH - 2 * side);
    const int32_t j1 = pick(side / 4 + 1), j2 = pick(side / 4 + 1), swap = pick(2);
    t.x[0] = x, t.y[0] = y, t.u[0] = 0, t.v[0] = 0;
    t.x[1 + swap] = x + side, t.y[1 + swap] = y + j1, t.u[1 + swap] = kTex - 1, t.v[1 + swap] = 0;
    t.x[2 - swap] = x + j2, t.y[2 - swap] = y + side, t.u[2 - swap] = 0, t.v[2 - swap] = kTex - 1;
    for (uint32_t& c : t.c) c = static_cast<uint32_t>(rng()) & 0xFFFFFF;
  }
  return tris;
}

// The texture's texels: a pattern with every eighth texel the mask colour.
std::vector<uint32_t> MakeTexels() {
  std::vector<uint32_t> texels(kTex * kTex);
  for (int i = 0; i < kTex * kTex; ++i)
    texels[static_cast<size_t>(i)] =
        i % 8 == 3 ? kMask : (0x10203 * static_cast<uint32_t>(i)) & 0xFFFFFF;
  return texels;
}

// The texels with the mask colour made transparent and, at `alpha` below
// 255, every texel scaled by alpha / 255: premultiplied ARGB for the peers
// that blend by the source's alpha.
std::vector<uint32_t> PremultipliedTexels(bool masked, uint32_t alpha) {
  std::vector<uint32_t> texels = MakeTexels();
  for (uint32_t& t : texels) {
    if (masked && t == kMask) {
      t = 0;
      continue;
    }
    uint32_t p = alpha << 24;
    for (uint32_t shift = 0; shift < 24; shift += 8)
      p |= ((t >> shift & 0xFF) * alpha / 255) << shift;
    t = p;
  }
  return texels;
}

// The affine map from frame to texture coordinates that takes each corner of
// t to its texel: {u, v} = {m[0] x + m[1] y + m[2], m[3] x + m[4] y + m[5]}.
struct Affine {
  double m[6];
};
Affine ScreenToTexture(const Tri& t) {
  const double ax = t.x[1] - t.x[0], ay = t.y[1] - t.y[0];
  const double bx = t.x[2] - t.x[0], by = t.y[2] - t.y[0];
  const double det = ax * by - bx * ay;
  Affine a{};
  const int32_t* const coords[2] = {t.u, t.v};
  for (int k = 0; k < 2; ++k) {
    const double du = coords[k][1] - coords[k][0], dv = coords[k][2] - coords[k][0];
    const double gx = (du * by - dv * ay) / det, gy = (dv * ax - du * bx) / det;
    a.m[3 * k] = gx, a.m[3 * k + 1] = gy;
    a.m[3 * k + 2] = coords[k][0] - gx * t.x[0] - gy * t.y[0];
  }
  return a;
}

enum Kind { kOpaque, kMasked, kLit, kBlend };
const char* const kKindNames[] = {"opaque", "mask", "lit", "trans"};

// The texels a blending peer draws for a kind: as they are when opaque,
// else premultiplied, at alpha 128 for the blend.
std::vector<uint32_t> PeerTexels(Kind kind) {
  return kind == kOpaque ? MakeTexels()
                         : PremultipliedTexels(kind == kMasked, kind == kBlend ? 128 : 255);
}

SpriteDrawMode* ModeFor(Kind kind) {
  SpriteDrawMode* m =
      TPD_BuildSpriteDrawMode(kind == kMasked ? 1 : (kind == kLit ? 0x80 : 0), 0xFFFFFF, 0, 255);
  if (kind == kLit) m->effects[0].p0 = 0;  // the Gouraud colours multiply the texels
  if (kind == kBlend) TPD_SetOutputEffect(m, 2, 0, 128);
  if (kind == kOpaque) TPD_SetMaskCompression(m, 0);  // every texel drawn as it is
  return m;
}

// The spans (row, left, right) the opaque triangles cover, found by drawing
// each onto a cleared frame; their pixel count.
struct SpanSet {
  std::vector<int32_t> rows, lefts, rights;
  double pixels = 0;
};

SpanSet CaptureSpans(const std::vector<Tri>& tris, const SurfaceDesc* tex) {
  SpanSet set;
  Frame scratch(5);
  std::fill(scratch.bytes.begin(), scratch.bytes.end(), 0);
  scratch.Bind();
  SpriteDrawMode* m = TPD_Alloc();
  TPD_SetMaskCompression(m, 0);
  for (const Tri& t : tris) {
    RAST_TriT(tex, t.x[0], t.y[0], t.u[0], t.v[0], t.x[1], t.y[1], t.u[1], t.v[1], t.x[2], t.y[2],
              t.u[2], t.v[2], m);
    const int32_t x0 = std::min({t.x[0], t.x[1], t.x[2]}), x1 = std::max({t.x[0], t.x[1], t.x[2]});
    const int32_t y0 = std::min({t.y[0], t.y[1], t.y[2]}), y1 = std::max({t.y[0], t.y[1], t.y[2]});
    for (int32_t y = y0; y <= y1; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(
          scratch.bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(scratch.pitch));
      int32_t l = x0;
      while (l <= x1 && row[l] == 0) ++l;
      int32_t r = l;
      while (r <= x1 && row[r] != 0) ++r;
      if (l < r) {
        set.rows.push_back(y), set.lefts.push_back(l), set.rights.push_back(r);
        set.pixels += r - l;
      }
      std::fill(row + x0, row + x1 + 1, 0u);
    }
  }
  TPD_Free(m);
  return set;
}

struct Texture {
  std::vector<uint32_t> texels = MakeTexels();
  SurfaceDesc* desc = RAST_AllocSurfaceDesc(4, texels.data(), kTex * 4, kTex, kTex);
  Texture() { RAST_SetSurfaceDescMaskColour(desc, kMask); }
  ~Texture() { RAST_FreeSurfaceDesc(desc); }
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
};

void RegisterOurs(const std::string& name, Kind kind, const std::vector<Tri>& tris) {
  ov_bench::Row(name, "ours", [kind, tris](benchmark::State& state) {
    RAST_Init_Lib();
    Texture tex;
    Frame frame(5);
    frame.Bind();
    SpriteDrawMode* m = ModeFor(kind);
    for (auto _ : state) {
      for (const Tri& t : tris) {
        if (kind == kLit) RAST_QuadSetGouraud(t.c[0], t.c[1], t.c[2], 0);
        RAST_TriT(tex.desc, t.x[0], t.y[0], t.u[0], t.v[0], t.x[1], t.y[1], t.u[1], t.v[1], t.x[2],
                  t.y[2], t.u[2], t.v[2], m);
      }
      benchmark::ClobberMemory();
    }
    TPD_Free(m);
    ov_bench::SetRate(state, kTriangles, 1e6, "Mtri/s");
  });
}

// The spans are captured when the row runs, so that other rows neither wait
// for nor count the capture.
void RegisterSpanCopy(const std::string& name, const std::vector<Tri>& tris) {
  ov_bench::Row(name, "spancopy", [tris](benchmark::State& state) {
    const SpanSet set = [&tris] {
      const Texture tex;
      return CaptureSpans(tris, tex.desc);
    }();
    const std::vector<uint32_t> texels = MakeTexels();
    Frame frame(5);
    for (auto _ : state) {
      for (size_t i = 0; i < set.rows.size(); ++i) {
        uint8_t* dst = frame.bytes.data() +
                       static_cast<size_t>(set.rows[i]) * static_cast<size_t>(frame.pitch) +
                       static_cast<size_t>(set.lefts[i]) * 4;
        // a row of the texture, repeated as far as the span goes
        for (int32_t x = set.lefts[i]; x < set.rights[i]; x += kTex, dst += 4 * kTex)
          std::memcpy(dst, texels.data() + static_cast<size_t>(i % kTex) * kTex,
                      4 * static_cast<size_t>(std::min(kTex, set.rights[i] - x)));
      }
      benchmark::ClobberMemory();
    }
    ov_bench::SetRate(state, kTriangles, 1e6, "Mtri/s");
  });
}

#if defined(ORVANE_HAVE_ALLEGRO)
// The texture as a 32-bit Allegro bitmap.
BITMAP* AllegroTexture() {
  BITMAP* tex = create_bitmap_ex(32, kTex, kTex);
  const std::vector<uint32_t> texels = MakeTexels();
  for (int y = 0; y < kTex; ++y)
    for (int x = 0; x < kTex; ++x)
      putpixel(tex, x, y, static_cast<int>(texels[static_cast<size_t>(y * kTex + x)]));
  return tex;
}
#endif

#if defined(ORVANE_HAVE_PIXMAN_1)
// pixman: each triangle composited OVER the frame from the texture through
// the triangle's own transform, with an a1 (aliased) triangle mask; opaque
// texels in x8r8g8b8, the others premultiplied with the mask colour clear.
void RegisterPixman(const std::string& name, Kind kind, const std::vector<Tri>& tris,
                    pixman_filter_t filter, const char* impl) {
  ov_bench::Row(name, impl, [kind, tris, filter](benchmark::State& state) {
    std::vector<uint32_t> texels = PeerTexels(kind);
    pixman_image_t* src = pixman_image_create_bits(
        kind == kOpaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, kTex, kTex, texels.data(), kTex * 4);
    pixman_image_set_filter(src, filter, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    Frame frame(5);
    pixman_image_t* dst = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(frame.bytes.data()), frame.pitch);
    std::vector<pixman_transform_t> transforms;
    std::vector<pixman_triangle_t> shapes;
    for (const Tri& t : tris) {
      const Affine a = ScreenToTexture(t);
      pixman_transform_t m;
      pixman_transform_init_identity(&m);
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) m.matrix[r][c] = pixman_double_to_fixed(a.m[3 * r + c]);
      transforms.push_back(m);
      shapes.push_back({{pixman_int_to_fixed(t.x[0]), pixman_int_to_fixed(t.y[0])},
                        {pixman_int_to_fixed(t.x[1]), pixman_int_to_fixed(t.y[1])},
                        {pixman_int_to_fixed(t.x[2]), pixman_int_to_fixed(t.y[2])}});
    }
    for (auto _ : state) {
      for (size_t i = 0; i < shapes.size(); ++i) {
        pixman_image_set_transform(src, &transforms[i]);
        pixman_composite_triangles(PIXMAN_OP_OVER, src, dst, PIXMAN_a1, 0, 0, 0, 0, 1, &shapes[i]);
      }
      benchmark::ClobberMemory();
    }
    pixman_image_unref(dst);
    pixman_image_unref(src);
    ov_bench::SetRate(state, kTriangles, 1e6, "Mtri/s");
  });
}
#endif

#if defined(ORVANE_HAVE_CAIRO)
// cairo: each triangle filled without antialiasing from a nearest-filtered
// texture pattern whose matrix maps the frame to the triangle's texels.
void RegisterCairo(const std::string& name, Kind kind, const std::vector<Tri>& tris) {
  ov_bench::Row(name, "cairo", [kind, tris](benchmark::State& state) {
    std::vector<uint32_t> texels = PeerTexels(kind);
    cairo_surface_t* tex = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(texels.data()),
        kind == kOpaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, kTex, kTex, kTex * 4);
    Frame frame(5);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        frame.bytes.data(), CAIRO_FORMAT_ARGB32, kW, kH, frame.pitch);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tex);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    std::vector<cairo_matrix_t> matrices;
    for (const Tri& t : tris) {
      const Affine a = ScreenToTexture(t);
      cairo_matrix_t m;
      cairo_matrix_init(&m, a.m[0], a.m[3], a.m[1], a.m[4], a.m[2], a.m[5]);
      matrices.push_back(m);
    }
    for (auto _ : state) {
      for (size_t i = 0; i < tris.size(); ++i) {
        const Tri& t = tris[i];
        cairo_pattern_set_matrix(pattern, &matrices[i]);
        cairo_set_source(cr, pattern);
        cairo_move_to(cr, t.x[0], t.y[0]);
        cairo_line_to(cr, t.x[1], t.y[1]);
        cairo_line_to(cr, t.x[2], t.y[2]);
        cairo_close_path(cr);
        cairo_fill(cr);
      }
      cairo_surface_flush(surface);
      benchmark::ClobberMemory();
    }
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_surface_destroy(tex);
    ov_bench::SetRate(state, kTriangles, 1e6, "Mtri/s");
  });
}
#endif

// Sprites: kTriangles 64 x 64 draws at seeded places, the same for every impl.
struct Places {
  std::vector<int32_t> x, y;
  Places() {
    std::mt19937 rng(5);
    for (int i = 0; i < kTriangles; ++i)
      x.push_back(static_cast<int32_t>(rng() % (kW - kTex))),
          y.push_back(static_cast<int32_t>(rng() % (kH - kTex)));
  }
};

void RegisterSprites(Kind kind) {
  const std::string name = std::string("sprite/64/") + kKindNames[kind];
  ov_bench::Row(name, "ours", [kind](benchmark::State& state) {
    RAST_Init_Lib();
    Texture tex;
    Frame frame(5);
    frame.Bind();
    SpriteDrawMode* m = ModeFor(kind);
    const Places at;
    for (auto _ : state) {
      for (size_t i = 0; i < at.x.size(); ++i) RAST_DrawTexture(tex.desc, at.x[i], at.y[i], m);
      benchmark::ClobberMemory();
    }
    TPD_Free(m);
    ov_bench::SetRate(state, kTriangles, 1e6, "Msprite/s");
  });
#if defined(ORVANE_HAVE_ALLEGRO)
  ov_bench::Row(name, "allegro", [kind](benchmark::State& state) {
    if (!ov_bench::AllegroReady()) return state.SkipWithError("allegro did not start");
    ov_bench::AllegroFrame frame(5, kW, kH);
    BITMAP* sprite = AllegroTexture();
    set_trans_blender(0, 0, 0, 128);
    const Places at;
    for (auto _ : state) {
      for (size_t i = 0; i < at.x.size(); ++i) {
        if (kind == kOpaque)
          blit(sprite, frame.bmp, 0, 0, at.x[i], at.y[i], kTex, kTex);
        else if (kind == kMasked)
          draw_sprite(frame.bmp, sprite, at.x[i], at.y[i]);
        else
          draw_trans_sprite(frame.bmp, sprite, at.x[i], at.y[i]);
      }
      benchmark::ClobberMemory();
    }
    destroy_bitmap(sprite);
    ov_bench::SetRate(state, kTriangles, 1e6, "Msprite/s");
  });
#endif
#if defined(ORVANE_HAVE_SDL2)
  // SDL2: a plain copy, a colour-keyed blit, or a blend at alpha 128.
  ov_bench::Row(name, "sdl2", [kind](benchmark::State& state) {
    std::vector<uint32_t> texels = MakeTexels();
    Frame frame(5);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(frame.bytes.data(), kW, kH, 32,
                                                          frame.pitch, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(texels.data(), kTex, kTex, 32, kTex * 4,
                                                          SDL_PIXELFORMAT_RGB888);
    SDL_SetSurfaceBlendMode(src, kind == kBlend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    if (kind == kBlend) SDL_SetSurfaceAlphaMod(src, 128);
    if (kind == kMasked) SDL_SetColorKey(src, SDL_TRUE, kMask);
    const Places at;
    for (auto _ : state) {
      for (size_t i = 0; i < at.x.size(); ++i) {
        SDL_Rect to{at.x[i], at.y[i], kTex, kTex};
        SDL_BlitSurface(src, nullptr, dst, &to);
      }
      benchmark::ClobberMemory();
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    ov_bench::SetRate(state, kTriangles, 1e6, "Msprite/s");
  });
#endif
}

// Rotated sprites: the 64 x 64 texture with transparent texels, placed at
// the sprite places and turned about its centre by a seeded angle, as a
// textured quad (ours) and by rotate_scaled_sprite at scale 1 (Allegro).
std::vector<double> SpriteAngles() {
  std::mt19937 rng(7);
  std::vector<double> turns;
  for (int i = 0; i < kTriangles; ++i) turns.push_back(static_cast<double>(rng() % 1024) / 1024.0);
  return turns;
}

void RegisterRotatedSprites() {
  const std::string name = "sprite/64/rotated";
  ov_bench::Row(name, "ours", [](benchmark::State& state) {
    RAST_Init_Lib();
    Texture tex;
    Frame frame(5);
    frame.Bind();
    SpriteDrawMode* m = ModeFor(kMasked);
    const Places at;
    const std::vector<double> turns = SpriteAngles();
    std::vector<int32_t> corners;  // x, y of the four corners of each sprite
    for (size_t i = 0; i < turns.size(); ++i) {
      const double c = std::cos(turns[i] * 6.283185307179586);
      const double s = std::sin(turns[i] * 6.283185307179586);
      const double half = kTex / 2.0, cx = at.x[i] + half, cy = at.y[i] + half;
      const double du[4] = {-half, half, half, -half}, dv[4] = {-half, -half, half, half};
      for (int k = 0; k < 4; ++k) {
        corners.push_back(static_cast<int32_t>(std::lround(cx + du[k] * c - dv[k] * s)));
        corners.push_back(static_cast<int32_t>(std::lround(cy + du[k] * s + dv[k] * c)));
      }
    }
    constexpr int32_t e = kTex - 1;
    for (auto _ : state) {
      for (size_t i = 0; i < turns.size(); ++i) {
        const int32_t* q = &corners[8 * i];
        RAST_QuadT(tex.desc, q[0], q[1], 0, 0, q[2], q[3], e, 0, q[4], q[5], e, e, q[6], q[7], 0, e,
                   m);
      }
      benchmark::ClobberMemory();
    }
    TPD_Free(m);
    ov_bench::SetRate(state, kTriangles, 1e6, "Msprite/s");
  });
#if defined(ORVANE_HAVE_ALLEGRO)
  ov_bench::Row(name, "allegro", [](benchmark::State& state) {
    if (!ov_bench::AllegroReady()) return state.SkipWithError("allegro did not start");
    ov_bench::AllegroFrame frame(5, kW, kH);
    BITMAP* sprite = AllegroTexture();
    const Places at;
    std::vector<fixed> angles;  // Allegro turns 256 units to the circle
    for (double t : SpriteAngles()) angles.push_back(ftofix(t * 256.0));
    for (auto _ : state) {
      for (size_t i = 0; i < angles.size(); ++i)
        rotate_scaled_sprite(frame.bmp, sprite, at.x[i], at.y[i], angles[i], itofix(1));
      benchmark::ClobberMemory();
    }
    destroy_bitmap(sprite);
    ov_bench::SetRate(state, kTriangles, 1e6, "Msprite/s");
  });
#endif
}

#if defined(ORVANE_HAVE_ALLEGRO)
void RegisterAllegro(const std::string& name, Kind kind, const std::vector<Tri>& tris) {
  ov_bench::Row(name, "allegro", [kind, tris](benchmark::State& state) {
    if (!ov_bench::AllegroReady()) return state.SkipWithError("allegro did not start");
    ov_bench::AllegroFrame frame(5, kW, kH);
    BITMAP* tex = AllegroTexture();
    std::vector<V3D> vtx;
    for (const Tri& t : tris)
      for (int k = 0; k < 3; ++k)
        vtx.push_back(V3D{itofix(t.x[k]), itofix(t.y[k]), 0, itofix(t.u[k]), itofix(t.v[k]),
                          static_cast<int>(t.c[k] & 0xFF)});
    const int type = kind == kOpaque   ? POLYTYPE_ATEX
                     : kind == kMasked ? POLYTYPE_ATEX_MASK
                     : kind == kLit    ? POLYTYPE_ATEX_LIT
                                       : POLYTYPE_ATEX_TRANS;
    set_trans_blender(0, 0, 0, 128);
    for (auto _ : state) {
      for (size_t i = 0; i < tris.size(); ++i)
        triangle3d(frame.bmp, type, tex, &vtx[3 * i], &vtx[3 * i + 1], &vtx[3 * i + 2]);
      benchmark::ClobberMemory();
    }
    destroy_bitmap(tex);
    ov_bench::SetRate(state, kTriangles, 1e6, "Mtri/s");
  });
}
#endif

void RegisterAll() {
  RAST_Init_Lib();
  for (int side : {8, 32, 256}) {
    const std::vector<Tri> tris = MakeTriangles(side);
    for (Kind kind : {kOpaque, kMasked, kLit, kBlend}) {
      const std::string name = "textured/s" + std::to_string(side) + "/" + kKindNames[kind];
      RegisterOurs(name, kind, tris);
#if defined(ORVANE_HAVE_ALLEGRO)
      RegisterAllegro(name, kind, tris);
#endif
#if defined(ORVANE_HAVE_PIXMAN_1)
      if (kind != kLit) RegisterPixman(name, kind, tris, PIXMAN_FILTER_NEAREST, "pixman");
      if (kind == kOpaque)
        RegisterPixman(name, kind, tris, PIXMAN_FILTER_BILINEAR, "pixman-bilinear");
#endif
#if defined(ORVANE_HAVE_CAIRO)
      if (kind != kLit) RegisterCairo(name, kind, tris);
#endif
      if (side == 256 && kind == kOpaque) RegisterSpanCopy(name, tris);
    }
  }
  for (Kind kind : {kOpaque, kMasked, kBlend}) RegisterSprites(kind);
  RegisterRotatedSprites();
}

const bool gRegistered = (RegisterAll(), true);

}  // namespace

BENCHMARK_MAIN();
