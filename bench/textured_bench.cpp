// Textured triangles and sprites on a 1920 x 1080 frame of format 5, from a
// 64 x 64 texture of format 4 (32-bit): triangles of side about 8, 32 and
// 256 in four draw modes (opaque without mask compression, transparent mask
// texels, Gouraud-lit by a multiply, blended at alpha 128), and 64 x 64 sprites drawn 1:1, opaque,
// transparent and blended. Ours beside Allegro 4 memory bitmaps
// (triangle3d in POLYTYPE_ATEX, ATEX_MASK, ATEX_LIT, ATEX_TRANS; draw_sprite
// and draw_trans_sprite), and, for the largest opaque triangles, a plain
// span copy of the very pixels our triangles produce.
#include <algorithm>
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

enum Kind { kOpaque, kMasked, kLit, kBlend };
const char* const kKindNames[] = {"opaque", "mask", "lit", "trans"};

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

void RegisterSpanCopy(const std::string& name, const SpanSet& set) {
  ov_bench::Row(name, "spancopy", [set](benchmark::State& state) {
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

// Sprites: kTriangles 64 x 64 draws at seeded places.
void RegisterSprites(Kind kind) {
  const std::string name = std::string("sprite/64/") + kKindNames[kind];
  ov_bench::Row(name, "ours", [kind](benchmark::State& state) {
    RAST_Init_Lib();
    Texture tex;
    Frame frame(5);
    frame.Bind();
    SpriteDrawMode* m = ModeFor(kind);
    std::mt19937 rng(5);
    std::vector<int32_t> xs, ys;
    for (int i = 0; i < kTriangles; ++i)
      xs.push_back(static_cast<int32_t>(rng() % (kW - kTex))),
          ys.push_back(static_cast<int32_t>(rng() % (kH - kTex)));
    for (auto _ : state) {
      for (size_t i = 0; i < xs.size(); ++i) RAST_DrawTexture(tex.desc, xs[i], ys[i], m);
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
    std::mt19937 rng(5);
    std::vector<int> xs, ys;
    for (int i = 0; i < kTriangles; ++i)
      xs.push_back(static_cast<int>(rng() % (kW - kTex))),
          ys.push_back(static_cast<int>(rng() % (kH - kTex)));
    for (auto _ : state) {
      for (size_t i = 0; i < xs.size(); ++i) {
        if (kind == kOpaque)
          blit(sprite, frame.bmp, 0, 0, xs[i], ys[i], kTex, kTex);
        else if (kind == kMasked)
          draw_sprite(frame.bmp, sprite, xs[i], ys[i]);
        else
          draw_trans_sprite(frame.bmp, sprite, xs[i], ys[i]);
      }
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
      if (side == 256 && kind == kOpaque) {
        Texture tex;
        RegisterSpanCopy(name, CaptureSpans(tris, tex.desc));
      }
    }
  }
  for (Kind kind : {kOpaque, kMasked, kBlend}) RegisterSprites(kind);
}

const bool gRegistered = (RegisterAll(), true);

}  // namespace

BENCHMARK_MAIN();
