// Flat and Gouraud triangles on a 1920 x 1080 frame, sides of about 8, 32
// and 256 pixels, in format 5 (32-bit) and format 1 (5-6-5), in the copy ink
// and the alpha ink (mode 16, alpha 128). Each case is reported twice, in
// millions of triangles and in millions of the pixels each implementation
// really draws per second (counted once per triangle by drawing it alone,
// drawn_pixels.h; the "drawn" counter): ours beside Allegro 4
// memory bitmaps (triangle, triangle3d with POLYTYPE_GRGB), cairo image
// surfaces without antialiasing (flat only), and, for the largest flat
// triangles, the core span filler fed the very spans our triangles produce.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench_common.h"
#include "drawn_pixels.h"
#include "rast_frame.h"
#include "orvane/ov_rast.h"
#include "rast/core/render_state.h"
#include "rast/core/span_fill.h"

#if defined(ORVANE_HAVE_ALLEGRO)
#include "allegro_peer.h"
#endif
#if defined(ORVANE_HAVE_CAIRO)
#include <cairo.h>
#endif

namespace {

constexpr int kW = ov_bench::kFrameW, kH = ov_bench::kFrameH, kTriangles = 1024;

struct Tri {
  int32_t x[3], y[3];
  uint32_t c[3];
};

// kTriangles triangles of side `side` at seeded places, both windings, with
// their edges a little off the axes.
std::vector<Tri> MakeTriangles(int side) {
  std::mt19937 rng(static_cast<uint32_t>(side));
  std::vector<Tri> tris(kTriangles);
  for (Tri& t : tris) {
    const int32_t x = static_cast<int32_t>(rng() % static_cast<uint32_t>(kW - 2 * side)),
                  y = static_cast<int32_t>(rng() % static_cast<uint32_t>(kH - 2 * side));
    const int32_t j1 = static_cast<int32_t>(rng() % static_cast<uint32_t>(side / 4 + 1)),
                  j2 = static_cast<int32_t>(rng() % static_cast<uint32_t>(side / 4 + 1));
    const int32_t swap = static_cast<int32_t>(rng() % 2);
    t.x[0] = x, t.y[0] = y;
    t.x[1 + swap] = x + side, t.y[1 + swap] = y + j1;
    t.x[2 - swap] = x + j2, t.y[2 - swap] = y + side;
    for (uint32_t& c : t.c) c = rng() & 0xFFFFFF;
  }
  return tris;
}

using ov_bench::Frame;

// The spans our rasteriser fills for each triangle, read back from a frame.
struct SpanSet {
  std::vector<ovr::SpanRecord> spans;
  std::vector<int32_t> first, count;
};

SpanSet CaptureSpans(const std::vector<Tri>& tris) {
  SpanSet set;
  Frame scratch(4);
  for (const Tri& t : tris) {
    std::fill(scratch.bytes.begin(), scratch.bytes.end(), 0);
    scratch.Bind();
    RAST_Tri(t.x[0], t.y[0], t.x[1], t.y[1], t.x[2], t.y[2], 0xFFFFFF, 0);
    set.first.push_back(static_cast<int32_t>(set.spans.size()));
    const int32_t x0 = std::min({t.x[0], t.x[1], t.x[2]}), x1 = std::max({t.x[0], t.x[1], t.x[2]});
    const int32_t y0 = std::min({t.y[0], t.y[1], t.y[2]}), y1 = std::max({t.y[0], t.y[1], t.y[2]});
    for (int32_t y = y0; y < y1; ++y) {
      const uint32_t* row = reinterpret_cast<const uint32_t*>(
          scratch.bytes.data() + static_cast<size_t>(y * scratch.pitch));
      int32_t l = x0;
      while (l < x1 && row[l] == 0) ++l;
      int32_t r = l;
      while (r < x1 && row[r] != 0) ++r;
      if (l < r) set.spans.push_back({y, l, 0, 0, 0, r, 0, 0, 0});
    }
    set.count.push_back(static_cast<int32_t>(set.spans.size()) - set.first.back());
  }
  return set;
}

struct Case {
  std::string name;  // rows add "/tri" and "/pix"
  bool gouraud;
  int side;
  int32_t format;
  bool alpha;  // mode 16 at alpha 128, else the copy ink
};

std::string RowName(const Case& c, bool perPixel) { return c.name + (perPixel ? "/pix" : "/tri"); }

// The pixels one triangle of the row really draws, counted once per case and
// impl within the triangle's bounds.
template <class Draw>
double DrawnBy(const Case& c, const char* impl, const ov_bench::Canvas& canvas,
               const std::vector<Tri>& tris, Draw draw) {
  return ov_bench::Drawn(
      c.name + "@" + impl, canvas, tris.size(),
      [&](size_t i) {
        const Tri& t = tris[i];
        return ov_bench::Window{
            std::min({t.x[0], t.x[1], t.x[2]}), std::min({t.y[0], t.y[1], t.y[2]}),
            std::max({t.x[0], t.x[1], t.x[2]}) + 1, std::max({t.y[0], t.y[1], t.y[2]}) + 1};
      },
      draw);
}

void DrawOurs(const Case& c, const Tri& t, int32_t mode) {
  if (c.gouraud)
    RAST_TriG(t.x[0], t.y[0], t.c[0], t.x[1], t.y[1], t.c[1], t.x[2], t.y[2], t.c[2], mode);
  else
    RAST_Tri(t.x[0], t.y[0], t.x[1], t.y[1], t.x[2], t.y[2], t.c[0], mode);
}

void RegisterOurs(const Case& c, const std::vector<Tri>& tris, bool perPixel) {
  ov_bench::Row(RowName(c, perPixel), "ours", [c, tris, perPixel](benchmark::State& state) {
    RAST_Init_Lib();
    Frame frame(c.format);
    frame.Bind();
    RAST_SetInkAlpha(128);
    const int32_t mode = c.alpha ? 0x10 : 0;
    const double drawn =
        DrawnBy(c, "ours", frame.View(), tris, [&](size_t i) { DrawOurs(c, tris[i], mode); });
    for (auto _ : state) {
      for (const Tri& t : tris) DrawOurs(c, t, mode);
      benchmark::ClobberMemory();
    }
    ov_bench::SetShapeRate(state, perPixel, kTriangles, drawn, "Mtri/s");
  });
}

void RegisterSpanFill(const Case& c, const std::vector<Tri>& tris, const SpanSet& set,
                      bool perPixel) {
  ov_bench::Row(RowName(c, perPixel), "spanfill",
                [c, tris, set, perPixel](benchmark::State& state) {
                  RAST_Init_Lib();
                  Frame frame(c.format);
                  frame.Bind();
                  RAST_SetInkAlpha(128);
                  const int32_t ink = c.alpha ? 16 : 2;
                  const uint32_t value = RGBForBuffer(0x00A08060, 0);
                  const auto fill = [&](size_t i) {
                    ovr::FillSpans(set.spans.data() + set.first[i], set.count[i], value, ink);
                  };
                  const double drawn = DrawnBy(c, "spanfill", frame.View(), tris, fill);
                  for (auto _ : state) {
                    for (size_t i = 0; i < set.first.size(); ++i) fill(i);
                    benchmark::ClobberMemory();
                  }
                  ov_bench::SetShapeRate(state, perPixel, kTriangles, drawn, "Mtri/s");
                });
}

#if defined(ORVANE_HAVE_ALLEGRO)
void RegisterAllegro(const Case& c, const std::vector<Tri>& tris, bool perPixel) {
  ov_bench::Row(RowName(c, perPixel), "allegro", [c, tris, perPixel](benchmark::State& state) {
    if (!ov_bench::AllegroReady()) return state.SkipWithError("allegro did not start");
    ov_bench::AllegroFrame frame(c.format, kW, kH);
    BITMAP* bmp = frame.bmp;
    if (!bmp) return state.SkipWithError("no allegro bitmap");
    std::vector<int> flat;
    std::vector<V3D> vtx;
    for (const Tri& t : tris) {
      flat.push_back(frame.Colour(t.c[0]));
      for (int k = 0; k < 3; ++k) {
        V3D v{itofix(t.x[k]), itofix(t.y[k]), 0, 0, 0, frame.Colour(t.c[k])};
        vtx.push_back(v);
      }
    }
    if (c.alpha) {
      set_trans_blender(0, 0, 0, 128);
      drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    }
    const auto draw = [&](size_t i) {
      const Tri& t = tris[i];
      if (c.gouraud)
        triangle3d(bmp, POLYTYPE_GRGB, nullptr, &vtx[3 * i], &vtx[3 * i + 1], &vtx[3 * i + 2]);
      else
        triangle(bmp, t.x[0], t.y[0], t.x[1], t.y[1], t.x[2], t.y[2], flat[i]);
    };
    const double drawn = DrawnBy(c, "allegro", frame.View(), tris, draw);
    for (auto _ : state) {
      for (size_t i = 0; i < tris.size(); ++i) draw(i);
      benchmark::ClobberMemory();
    }
    ov_bench::SetShapeRate(state, perPixel, kTriangles, drawn, "Mtri/s");
  });
}
#endif

#if defined(ORVANE_HAVE_CAIRO)
void RegisterCairo(const Case& c, const std::vector<Tri>& tris, bool perPixel) {
  ov_bench::Row(RowName(c, perPixel), "cairo", [c, tris, perPixel](benchmark::State& state) {
    const cairo_format_t fmt = c.format == 1 ? CAIRO_FORMAT_RGB16_565 : CAIRO_FORMAT_ARGB32;
    Frame frame(c.format);
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(frame.bytes.data(), fmt, kW, kH, frame.pitch);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    const double a = c.alpha ? 128.0 / 255.0 : 1.0;
    const auto draw = [&](const Tri& t) {
      cairo_set_source_rgba(cr, (t.c[0] >> 16 & 0xFF) / 255.0, (t.c[0] >> 8 & 0xFF) / 255.0,
                            (t.c[0] & 0xFF) / 255.0, a);
      cairo_move_to(cr, t.x[0], t.y[0]);
      cairo_line_to(cr, t.x[1], t.y[1]);
      cairo_line_to(cr, t.x[2], t.y[2]);
      cairo_close_path(cr);
      cairo_fill(cr);
    };
    // The counting writes the pixels behind cairo's back: it is told so.
    const double drawn = DrawnBy(c, "cairo", frame.View(), tris, [&](size_t i) {
      cairo_surface_mark_dirty(surface);
      draw(tris[i]);
      cairo_surface_flush(surface);
    });
    for (auto _ : state) {
      for (const Tri& t : tris) draw(t);
      cairo_surface_flush(surface);
      benchmark::ClobberMemory();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    ov_bench::SetShapeRate(state, perPixel, kTriangles, drawn, "Mtri/s");
  });
}
#endif

void RegisterAll() {
  RAST_Init_Lib();
  for (int side : {8, 32, 256}) {
    const std::vector<Tri> tris = MakeTriangles(side);
    const SpanSet spans = CaptureSpans(tris);
    for (bool gouraud : {false, true})
      for (int32_t format : {5, 1})
        for (bool alpha : {false, true}) {
          // The Gouraud filler draws nothing in mode 16, so Gouraud runs in copy only.
          if (gouraud && alpha) continue;
          const Case c{std::string("poly/") + (gouraud ? "gouraud" : "flat") + "/s" +
                           std::to_string(side) + "/f" + std::to_string(format) +
                           (alpha ? "/alpha" : "/copy"),
                       gouraud, side, format, alpha};
          for (bool perPixel : {false, true}) {
            RegisterOurs(c, tris, perPixel);
#if defined(ORVANE_HAVE_ALLEGRO)
            RegisterAllegro(c, tris, perPixel);
#endif
#if defined(ORVANE_HAVE_CAIRO)
            if (!gouraud) RegisterCairo(c, tris, perPixel);
#endif
            if (!gouraud && side == 256) RegisterSpanFill(c, tris, spans, perPixel);
          }
        }
  }
}

const bool gRegistered = (RegisterAll(), true);

}  // namespace

BENCHMARK_MAIN();
