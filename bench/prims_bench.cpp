// Primitives on a 1920 x 1080 frame in format 5 (32-bit) and format 1
// (5-6-5): random lines of 1 to 400 pixels (solid and mode 16), filled boxes
// of 8, 64 and 512 pixels (copy and add), 64 x 64 shade boxes, filled
// circles of radius 4, 32 and 256, and outline circles of radius 32. Each
// case is reported twice, in millions of shapes and in millions of the
// pixels each implementation really draws per second (counted once per shape
// by drawing it alone, drawn_pixels.h; the "drawn" counter): ours beside Allegro 4 memory bitmaps
// (line, rectfill, circlefill, circle; drawing_mode for translucency and add), SDL2_gfx on an SDL2
// software renderer (lineRGBA, boxRGBA, filledCircleRGBA, circleRGBA; the
// add box through SDL's additive fill), and, for the large copy fills,
// memset over the same rows.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_common.h"
#include "drawn_pixels.h"
#include "rast_frame.h"
#include "orvane/ov_rast.h"
#include "rast/core/render_state.h"

#if defined(ORVANE_HAVE_ALLEGRO)
#define ALLEGRO_NO_MAGIC_MAIN
#include "allegro_peer.h"
#endif
#if defined(ORVANE_HAVE_SDL2) && defined(ORVANE_HAVE_SDL2_GFX)
// Both SDL2 and SDL2_gfx must be present for this macro to exist; it guards RegisterSdlGfx and the
// call to it, so the two appear or vanish together.
#define ORVANE_BENCH_SDL2_GFX 1
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL2_gfxPrimitives.h>
#endif

namespace {

constexpr int kW = ov_bench::kFrameW, kH = ov_bench::kFrameH, kShapes = 1024;

// The numeric values feed the random seed in MakeShapes, so reordering the entries moves the
// shapes and makes new rates hard to compare with earlier ones.
enum class Kind { kLine, kBox, kShadeBox, kDisc, kRing };

struct Shape {
  // Discs and rings leave y2 at the zero it gets from value-initialisation.
  int32_t x1, y1, x2, y2;  // line ends, box corners (x2, y2 exclusive), or centre and radius in x2
  uint32_t colour;
};

struct Case {
  std::string name;  // "prims/<shape>/f<format>"; rows add "/shape" and "/pix"
  Kind kind;
  int size;        // box side or circle radius; 0 for lines
  int32_t format;  // 5 or 1
  bool ink;        // lines: mode 16 at alpha 128; boxes: the add ink
};

// kShapes shapes at seeded places, wholly inside the frame (lines are not
// clipped).
std::vector<Shape> MakeShapes(const Case& c) {
  // The seed depends on size and kind only: disc32 gives 32 * 31 + 3 = 995. Format and ink stay
  // out of it, so the copy and add rows of a box, in both formats, draw the same geometry and
  // colours.
  std::mt19937 rng(static_cast<uint32_t>(c.size * 31 + static_cast<int>(c.kind)));
  std::vector<Shape> shapes(kShapes);
  const double pi = 3.14159265358979;
  for (Shape& s : shapes) {
    s.colour = static_cast<uint32_t>(rng()) & 0xFFFFFF;
    if (c.kind == Kind::kLine) {
      // The length counts both end pixels, hence the len - 1 below: length 1 gives dx = dy = 0, a
      // single point, and length 400 moves an end by at most 399.
      const double len = 1 + static_cast<double>(rng() % 400),
                   angle = static_cast<double>(rng() % 3600) * pi / 1800;
      const int dx = static_cast<int>(std::lround(std::cos(angle) * (len - 1)));
      const int dy = static_cast<int>(std::lround(std::sin(angle) * (len - 1)));
      // The 400-pixel margin exceeds the longest reach of 399. x1 falls in 400 to 1519, so x2
      // stays in 1 to 1918; y1 falls in 400 to 679, so y2 stays in 1 to 1078. Longer lines need a
      // wider margin.
      s.x1 = 400 + static_cast<int32_t>(rng() % (kW - 800));
      s.y1 = 400 + static_cast<int32_t>(rng() % (kH - 800));
      s.x2 = s.x1 + dx;
      s.y2 = s.y1 + dy;
    } else if (c.kind == Kind::kBox || c.kind == Kind::kShadeBox) {
      // The size must stay below the frame height or the modulus for y1 reaches zero. With size
      // 512, x1 is at most 1407 and the exclusive x2 at most 1919.
      s.x1 = static_cast<int32_t>(rng() % static_cast<uint32_t>(kW - c.size));
      s.y1 = static_cast<int32_t>(rng() % static_cast<uint32_t>(kH - c.size));
      s.x2 = s.x1 + c.size;
      s.y2 = s.y1 + c.size;
    } else {
      // Keeps at least one free pixel around the circle. With radius 256, x1 runs from 257 to
      // 1662, so the circle spans columns 1 to 1918 at the extremes. The radius must stay under
      // 539, where the modulus for y1 becomes zero.
      s.x1 = c.size + 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(kW - 2 * c.size - 2));
      s.y1 = c.size + 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(kH - 2 * c.size - 2));
      s.x2 = c.size;
    }
  }
  return shapes;
}

// The nominal bounds of a shape: where its pixels are counted.
ov_bench::Window Bounds(const Case& c, const Shape& s) {
  switch (c.kind) {
    case Kind::kLine:
      // Line ends are inclusive and may come in either order, while the window's far edges are
      // exclusive: hence the min, the max and the + 1.
      return {std::min(s.x1, s.x2), std::min(s.y1, s.y2), std::max(s.x1, s.x2) + 1,
              std::max(s.y1, s.y2) + 1};
    case Kind::kBox:
    case Kind::kShadeBox:
      return {s.x1, s.y1, s.x2, s.y2};
    default:
      // Here x2 is the radius: centre (100, 100) with radius 32 gives 68 to 133 exclusive, 65
      // pixels each way.
      return {s.x1 - s.x2, s.y1 - s.x2, s.x1 + s.x2 + 1, s.y1 + s.x2 + 1};
  }
}

// The pixels one shape of the row really draws, counted once per case and impl.
template <class Draw>
double DrawnBy(const Case& c, const char* impl, const ov_bench::Canvas& canvas,
               const std::vector<Shape>& shapes, Draw draw) {
  // The key, such as "prims/box8/copy/f5@ours", omits the row suffix, so the "/shape" and "/pix"
  // rows of one case share it.
  return ov_bench::Drawn(
      c.name + "@" + impl, canvas, shapes.size(), [&](size_t i) { return Bounds(c, shapes[i]); },
      draw);
}

std::string RowName(const Case& c, bool perPixel) {
  return c.name + (perPixel ? "/pix" : "/shape");
}

using ov_bench::Frame;

void DrawOurs(const Case& c, const Shape& s) {
  switch (c.kind) {
    case Kind::kLine:
      // Mode 16 relies on the ink alpha that RegisterOurs sets before drawing.
      RAST_WriteLine(s.x1, s.y1, s.x2, s.y2, s.colour, c.ink ? 16 : 1);
      break;
    case Kind::kBox:
      RAST_Box(s.x1, s.y1, s.x2, s.y2, s.colour, c.ink ? 2 | 64 : 2);
      break;
    case Kind::kShadeBox:
      // Four different colours are derived from one so that there is a real gradient: 0x123456
      // also yields 0xFFEDCBA9, 0x012345 and 0x01234560.
      RAST_ShadeBox(s.x1, s.y1, s.x2, s.y2, s.colour, ~s.colour, s.colour >> 4, s.colour << 4, 0);
      break;
    case Kind::kDisc:
      RAST_Circle(s.x1, s.y1, s.x2, s.colour, 0);
      break;
    case Kind::kRing:
      RAST_Circle(s.x1, s.y1, s.x2, s.colour, 1);
      break;
  }
}

void RegisterOurs(const Case& c, const std::vector<Shape>& shapes, bool perPixel) {
  // The lambda holds its own copies of the case and shapes, because it runs from main, long after
  // RegisterAll's locals are gone.
  ov_bench::Row(RowName(c, perPixel), "ours", [c, shapes, perPixel](benchmark::State& state) {
    RAST_Init_Lib();
    Frame frame(c.format);
    // DrawOurs takes no frame argument, so the destination has to be bound before the count and
    // the loop.
    frame.Bind();
    RAST_SetInkAlpha(128);
    // Counted ahead of the loop, so the counting is not part of the measured time.
    const double drawn =
        DrawnBy(c, "ours", frame.View(), shapes, [&](size_t i) { DrawOurs(c, shapes[i]); });
    for (auto _ : state) {
      for (const Shape& s : shapes) DrawOurs(c, s);
      benchmark::ClobberMemory();
    }
    ov_bench::SetShapeRate(state, perPixel, kShapes, drawn, "Mshapes/s");
  });
}

// memset over the rows a box or a disc of the case covers.
void RegisterMemset(const Case& c, const std::vector<Shape>& shapes, bool perPixel) {
  ov_bench::Row(RowName(c, perPixel), "memset", [c, shapes, perPixel](benchmark::State& state) {
    Frame frame(c.format);
    const int bpp = ovr::BytesPerPixel(c.format);
    std::vector<int> half;  // half-widths of the disc's rows
    // Gives 2 * size - 1 rows, without the two extreme ones whose half-width would be zero. For
    // radius 256 that is 511 rows: half-width 256 at dy = 0 and 22 at dy = 255.
    for (int dy = -c.size + 1; dy < c.size; ++dy)
      half.push_back(static_cast<int>(std::sqrt(double(c.size) * c.size - double(dy) * dy)));
    // Only the low colour byte is written, repeated over each row, so this measures bytes stored
    // over the same area rather than a matching colour.
    const auto fill = [&](const Shape& s) {
      if (c.kind == Kind::kBox) {
        for (int y = s.y1; y < s.y2; ++y)
          std::memset(frame.bytes.data() + size_t(y * frame.pitch + s.x1 * bpp),
                      int(s.colour & 0xFF), size_t(s.x2 - s.x1) * size_t(bpp));
      } else {
        // Row k lies at y1 - size + 1 + k, so for radius 256 the centre row is k = 255. Each span
        // starts half[k] left of the centre and is 2 * half[k] pixels long.
        for (size_t k = 0; k < half.size(); ++k)
          std::memset(frame.bytes.data() + size_t((s.y1 - c.size + 1 + int(k)) * frame.pitch) +
                          size_t((s.x1 - half[k]) * bpp),
                      int(s.colour & 0xFF), size_t(2 * half[k]) * size_t(bpp));
      }
    };
    const double drawn =
        DrawnBy(c, "memset", frame.View(), shapes, [&](size_t i) { fill(shapes[i]); });
    for (auto _ : state) {
      for (const Shape& s : shapes) fill(s);
      benchmark::ClobberMemory();
    }
    ov_bench::SetShapeRate(state, perPixel, kShapes, drawn, "Mshapes/s");
    ov_bench::MarkCopyWork(state);
  });
}

#if defined(ORVANE_HAVE_ALLEGRO)
void RegisterAllegro(const Case& c, const std::vector<Shape>& shapes, bool perPixel) {
  if (c.kind == Kind::kShadeBox) return;  // no gradient box
  ov_bench::Row(RowName(c, perPixel), "allegro", [c, shapes, perPixel](benchmark::State& state) {
    if (!ov_bench::AllegroReady()) return state.SkipWithError("allegro did not start");
    ov_bench::AllegroFrame frame(c.format, kW, kH);
    BITMAP* bmp = frame.bmp;
    if (!bmp) return state.SkipWithError("no allegro bitmap");
    std::vector<int> colours;
    colours.reserve(shapes.size());
    // Colours are converted up front so that the timed loop pays for drawing alone; draw therefore
    // takes an index, which finds both the shape and its colour.
    for (const Shape& s : shapes) colours.push_back(frame.Colour(s.colour));
    // The blender must suit the kind: lines mix at alpha 128 like our mode 16 rows, and boxes add
    // at full strength. Translucent drawing mode then sends the primitives through it.
    if (c.ink) {
      if (c.kind == Kind::kLine)
        set_trans_blender(0, 0, 0, 128);
      else
        set_add_blender(0, 0, 0, 255);
      drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    }
    const auto draw = [&](size_t i) {
      const Shape& s = shapes[i];
      switch (c.kind) {
        case Kind::kLine:
          line(bmp, s.x1, s.y1, s.x2, s.y2, colours[i]);
          break;
        case Kind::kBox:
          // Allegro includes the far corner, hence the - 1: a box from 10 to 18 exclusive is
          // passed as 10 to 17.
          rectfill(bmp, s.x1, s.y1, s.x2 - 1, s.y2 - 1, colours[i]);
          break;
        case Kind::kDisc:
          circlefill(bmp, s.x1, s.y1, s.x2, colours[i]);
          break;
        // Only rings get here, since shade boxes returned before registration.
        default:
          circle(bmp, s.x1, s.y1, s.x2, colours[i]);
          break;
      }
    };
    const double drawn = DrawnBy(c, "allegro", frame.View(), shapes, draw);
    for (auto _ : state) {
      for (size_t i = 0; i < shapes.size(); ++i) draw(i);
      benchmark::ClobberMemory();
    }
    ov_bench::SetShapeRate(state, perPixel, kShapes, drawn, "Mshapes/s");
  });
}
#endif

#if defined(ORVANE_BENCH_SDL2_GFX)
void RegisterSdlGfx(const Case& c, const std::vector<Shape>& shapes, bool perPixel) {
  if (c.kind == Kind::kShadeBox) return;
  ov_bench::Row(RowName(c, perPixel), "sdl2_gfx", [c, shapes, perPixel](benchmark::State& state) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
        0, kW, kH, c.format == 1 ? 16 : 32,
        c.format == 1 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return state.SkipWithError("no SDL surface");
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    // The surface already exists at this point, so it has to be freed before leaving.
    if (!renderer) {
      SDL_FreeSurface(surface);
      return state.SkipWithError("no SDL software renderer");
    }
    // In the 32-bit format this gives the colour channels the same 0x40 as Frame's initial bytes,
    // so blended rows start from a similar background.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x40, 0x40, 0x40));
    const auto draw = [&](const Shape& s) {
      const Uint8 r = s.colour >> 16 & 0xFF, g = s.colour >> 8 & 0xFF, b = s.colour & 0xFF;
      switch (c.kind) {
        case Kind::kLine:
          // SDL2_gfx takes 16-bit coordinates; the narrowing loses nothing because coordinates
          // stay inside the 1920 x 1080 frame.
          lineRGBA(renderer, Sint16(s.x1), Sint16(s.y1), Sint16(s.x2), Sint16(s.y2), r, g, b,
                   c.ink ? 128 : 255);
          break;
        case Kind::kBox:
          if (c.ink) {
            // SDL_Rect wants width and height, so the exclusive corners subtract without a
            // correction, unlike the inclusive corners boxRGBA takes below.
            const SDL_Rect rect{s.x1, s.y1, s.x2 - s.x1, s.y2 - s.y1};
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_ADD);
            SDL_SetRenderDrawColor(renderer, r, g, b, 255);
            SDL_RenderFillRect(renderer, &rect);
          } else {
            boxRGBA(renderer, Sint16(s.x1), Sint16(s.y1), Sint16(s.x2 - 1), Sint16(s.y2 - 1), r, g,
                    b, 255);
          }
          break;
        case Kind::kDisc:
          filledCircleRGBA(renderer, Sint16(s.x1), Sint16(s.y1), Sint16(s.x2), r, g, b, 255);
          break;
        default:
          circleRGBA(renderer, Sint16(s.x1), Sint16(s.y1), Sint16(s.x2), r, g, b, 255);
          break;
      }
    };
    // The pitch comes from the surface because SDL may pad its rows.
    const ov_bench::Canvas canvas{static_cast<uint8_t*>(surface->pixels), surface->pitch,
                                  surface->format->BytesPerPixel, kW, kH};
    const double drawn = DrawnBy(c, "sdl2_gfx", canvas, shapes, [&](size_t i) {
      draw(shapes[i]);
      // SDL may queue render commands, so without a flush the count could read the surface before
      // the shape has reached it.
      SDL_RenderFlush(renderer);
    });
    for (auto _ : state) {
      for (const Shape& s : shapes) draw(s);
      // The flush belongs inside the loop, so that queued drawing is charged to the iteration that
      // issued it.
      SDL_RenderFlush(renderer);
      benchmark::ClobberMemory();
    }
    // The renderer draws into the surface, so it goes first.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    ov_bench::SetShapeRate(state, perPixel, kShapes, drawn, "Mshapes/s");
  });
}
#endif

void RegisterAll() {
  struct Shapes {
    const char* name;
    Kind kind;
    int size;
    bool ink;
  };
  const Shapes list[] = {
      {"line/solid", Kind::kLine, 0, false},      {"line/mode16", Kind::kLine, 0, true},
      {"box8/copy", Kind::kBox, 8, false},        {"box8/add", Kind::kBox, 8, true},
      {"box64/copy", Kind::kBox, 64, false},      {"box64/add", Kind::kBox, 64, true},
      {"box512/copy", Kind::kBox, 512, false},    {"box512/add", Kind::kBox, 512, true},
      {"shadebox64", Kind::kShadeBox, 64, false}, {"disc4", Kind::kDisc, 4, false},
      {"disc32", Kind::kDisc, 32, false},         {"disc256", Kind::kDisc, 256, false},
      {"ring32", Kind::kRing, 32, false},
  };
  for (const Shapes& s : list)
    for (int32_t format : {5, 1}) {
      const Case c{std::string("prims/") + s.name + "/f" + std::to_string(format), s.kind, s.size,
                   format, s.ink};
      // Built once per case, so every implementation and both units draw the same list.
      const std::vector<Shape> shapes = MakeShapes(c);
      for (bool perPixel : {false, true}) {
        RegisterOurs(c, shapes, perPixel);
        // Selects box512/copy and disc256 only; add boxes are left out because memset cannot
        // blend.
        if (!s.ink && s.size >= 256 && s.kind != Kind::kShadeBox)
          RegisterMemset(c, shapes, perPixel);
#if defined(ORVANE_HAVE_ALLEGRO)
        RegisterAllegro(c, shapes, perPixel);
#endif
#if defined(ORVANE_BENCH_SDL2_GFX)
        RegisterSdlGfx(c, shapes, perPixel);
#endif
      }
    }
}

// The comma expression runs RegisterAll during static initialisation, so the rows exist before
// main starts the benchmarks.
const bool gRegistered = (RegisterAll(), true);

}  // namespace

BENCHMARK_MAIN();
