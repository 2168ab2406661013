// The command layer on a 1920 x 1080 FX image in format 5 (32-bit) and
// format 1 (5-6-5): dots, filled boxes of 8, 64 and 512 pixels, lines of 1
// to 400 pixels, filled circles of radius 32, 32 x 32 sprites with and
// without the mask colour, a full-frame clear and a full-frame copy.
// The dots come in the three strengths: OV_Dot (clipped, locked), OV_Dot2
// and OV_FastDot on a frame the host holds locked.
//
// Each case "commands/<what>/f<format>" has ours through the OV_ commands
// beside the peers doing the same work on the same frame: SDL2's
// SDL_FillRect and SDL_BlitSurface (with and without a colour key),
// SDL2_gfx's boxes, lines and circles on a software renderer, Allegro 4's
// putpixel, rectfill, line, circlefill, draw_sprite and blit on memory
// bitmaps, and memset / memcpy over the rows for the full frame. The case
// "overhead/<what>/f<format>" puts ours through the OV_ commands beside
// ours through direct RAST_ calls ("ours-rast", a reference): the cost of the
// command layer.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_common.h"
#include "orvane/ov_memdisplay.h"
#include "orvane/ov_rast.h"
#include "orvane/ov_vm.h"
#include "rast_frame.h"
#include "tests/gfx_support/linked_rasteriser.h"
#include "vm/gfx/gfx.h"

#if defined(ORVANE_HAVE_ALLEGRO)
#define ALLEGRO_NO_MAGIC_MAIN
#include "allegro_peer.h"
#endif
#if defined(ORVANE_HAVE_SDL2)
#define SDL_MAIN_HANDLED
#include <SDL.h>
#if defined(ORVANE_HAVE_SDL2_GFX)
#include <SDL2_gfxPrimitives.h>
#endif
#endif

namespace {

// Each drawn row but the clear and the copy draws 1024 shapes per iteration, so one pass is long
// enough that work done once per iteration, such as setting the buffers, weighs little on each
// shape.
constexpr int kW = ov_bench::kFrameW, kH = ov_bench::kFrameH, kShapes = 1024, kSpriteSide = 32;
constexpr uint32_t kKey = 0xFF00FF;

// The kind steers everything: how MakeShapes places the shapes, how Report counts them, which
// peers register a row and which call each timed loop makes. The numeric value also goes into the
// random seed, so reordering the list changes the shapes of the existing cases.
enum class Kind { kDot, kDot2, kFastDot, kBox, kLine, kDisc, kSprite, kKeyedSprite, kClear, kCopy };

struct Case {
  std::string what;
  Kind kind;
  int size;  // box side, circle radius
  // Stays 0 in the table of RegisterAll, which fills in 5 or 1 before the case is used.
  int32_t format;
};

struct Shape {
  // The far corner is exclusive: a 64 pixel box at x1 = 100 has x2 = 164. Peers whose calls take
  // inclusive corners therefore subtract 1.
  int32_t x1, y1, x2, y2;  // dot or corner or centre (radius in x2), far corner or line end
  uint32_t colour;
};

// The seed comes from the size and the kind alone, so both formats of a case get the same shapes:
// box64 seeds with 64 * 31 + 3 = 1987 either way. The three dot kinds differ in seed and so in
// positions.
std::vector<Shape> MakeShapes(const Case& c) {
  std::mt19937 rng(static_cast<uint32_t>(c.size * 31 + static_cast<int>(c.kind)));
  const int n = c.kind == Kind::kClear || c.kind == Kind::kCopy ? 1 : kShapes;
  std::vector<Shape> shapes(static_cast<size_t>(n));
  // The margin keeps whole shapes inside the frame, so that clipping does not change the work. A
  // line starts at x from 400 to 1487 and moves at most 400 either way, which leaves its end
  // between 0 and 1887. A disc gets its radius plus one.
  const int margin = c.kind == Kind::kLine ? 400 : (c.kind == Kind::kDisc ? c.size + 1 : 0);
  const bool dot = c.kind == Kind::kDot || c.kind == Kind::kDot2 || c.kind == Kind::kFastDot;
  const int extent = c.kind == Kind::kBox ? c.size : (dot ? 1 : kSpriteSide);
  for (Shape& s : shapes) {
    s.colour = static_cast<uint32_t>(rng()) & 0xFFFFFF;
    // The remainder needs a positive range. The tightest one is the height for lines, 1080 - 800 -
    // 32 = 248; a larger margin or extent must still leave something here, because the subtraction
    // is cast to unsigned.
    s.x1 = margin + static_cast<int32_t>(rng() % static_cast<uint32_t>(kW - 2 * margin - extent));
    s.y1 = margin + static_cast<int32_t>(rng() % static_cast<uint32_t>(kH - 2 * margin - extent));
    s.x2 = s.x1 + extent;
    s.y2 = s.y1 + extent;
    if (c.kind == Kind::kLine) {
      // The remainder is 0 to 800, so the offset runs from -400 to 400 on each axis. This replaces
      // the far corner set above.
      s.x2 = s.x1 + static_cast<int32_t>(rng() % 801) - 400;
      s.y2 = s.y1 + static_cast<int32_t>(rng() % 801) - 400;
    }
    // The radius takes the place of the far corner, and y2 has no meaning for a disc.
    if (c.kind == Kind::kDisc) s.x2 = c.size;
  }
  return shapes;
}

// The pixels a case writes per iteration, roughly.
double PixelsOf(const Case& c, const std::vector<Shape>& shapes) {
  // Besides feeding the rate, the result serves as a test for dots: one pixel per shape gives
  // exactly kShapes, while the smallest box case already gives 1024 * 64 = 65536. Report and
  // RegisterSdl rely on this.
  switch (c.kind) {
    case Kind::kDot:
    case Kind::kDot2:
    case Kind::kFastDot:
      return kShapes;
    case Kind::kBox:
      return double(kShapes) * c.size * c.size;
    case Kind::kDisc:
      return kShapes * 3.14159 * c.size * c.size;
    case Kind::kSprite:
    case Kind::kKeyedSprite:
      return double(kShapes) * kSpriteSide * kSpriteSide;
    case Kind::kClear:
    case Kind::kCopy:
      return double(kW) * kH;
    case Kind::kLine: {
      double n = 0;
      // A line is counted as one pixel per step along its longer axis, both ends included: a move
      // of 200 across and 50 down counts 201.
      for (const Shape& s : shapes) n += std::max(std::abs(s.x2 - s.x1), std::abs(s.y2 - s.y1)) + 1;
      return n;
    }
  }
  return 0;
}

// Every implementation of a case reports through here, so its rows share one unit and can be
// compared. Dots, the clear and the copy count pixels; boxes, lines, discs and sprites count
// shapes, which avoids leaning on the rough pixel estimate.
void Report(benchmark::State& state, const Case& c, const std::vector<Shape>& shapes) {
  if (c.kind == Kind::kClear || c.kind == Kind::kCopy || PixelsOf(c, shapes) == kShapes) {
    ov_bench::SetRate(state, PixelsOf(c, shapes), 1e6, "Mpix/s");
  } else {
    ov_bench::SetRate(state, static_cast<double>(shapes.size()), 1e6, "Mshapes/s");
  }
}

// OV_VM with the linked rasteriser, a screen of the format on a memory
// display device, and on it the frame, a sprite and a full-frame source,
// all FX images. Made once per format.
struct World {
  // These are the numbers the VM and OV_ImageCreate hand out. A screen of 0 means that the world
  // of this format has not been built yet.
  int32_t screen = 0, frame = 0, sprite = 0, source = 0;
};

// The image must be an FX image that exists, as the record is used without a check. The pitch
// comes back in bytes and can differ between images, so each one needs its own.
uint8_t* FXPixels(int32_t image, int32_t* pitch) {
  const ImageRecord* img = ovm::gfx::ImageOf(image);
  *pitch = img->fx.fxPitch;
  return static_cast<uint8_t*>(img->fx.fxPixels);
}

// The sprite: a pattern with a quarter of its pixels the mask colour.
template <class Put>
void SpritePattern(Put&& put) {
  // Colours go to put as 24-bit RGB and each caller converts them to its own pixels, which gives
  // all libraries the same sprite. Red grows with x and blue with y: pixel (3, 2) has 5 % 4 = 1
  // and becomes 0x180010, while (2, 2) gets the mask colour.
  for (int y = 0; y < kSpriteSide; ++y)
    for (int x = 0; x < kSpriteSide; ++x)
      put(x, y, (x + y) % 4 == 0 ? kKey : 0x10000u * uint32_t(x * 8) + uint32_t(y * 8));
}

void PokeColour(uint8_t* pixels, int32_t pitch, int32_t format, int x, int y, uint32_t colour) {
  uint8_t* p = pixels + static_cast<ptrdiff_t>(y) * pitch +
               static_cast<ptrdiff_t>(x) * ovr::BytesPerPixel(format);
  // Format 1 stores two bytes; any other format is written as four, with the top byte left 0
  // because the colours are 24-bit. A three-byte format would be overrun here.
  if (format == 1) {
    const uint16_t v = static_cast<uint16_t>(RGBto565(colour));
    std::memcpy(p, &v, 2);
  } else {
    std::memcpy(p, &colour, 4);
  }
}

// The world is built by the first row that runs with a format, before its timed loop, and then
// shared by the later rows. The format is the array index, so it must lie from 0 to 5.
World& WorldFor(int32_t format) {
  static World worlds[6];
  static bool opened = false;
  // This part is common to both formats and runs once. The memory manager has to be open before
  // the screen's bank is allocated below, and the rasteriser table is bound before any OV_ command
  // draws.
  if (!opened) {
    VM_OpenMemoryManager(64);
    ovm::gfx::BindRasteriserTable(gfx_test::LinkedRasteriser());
    RAST_Init_Lib();
    opened = true;
  }
  World& w = worlds[format];
  if (w.screen) return w;
  w.screen = VM_TypedAlloc(static_cast<int32_t>(sizeof(ScreenRecord)), 8, 0);
  ScreenRecord* s = ovm::gfx::ScreenOf(w.screen);
  // The screen record is filled in by hand instead of opening a real display. Its size, format and
  // device must be in place before the images are created on it.
  s->size = {kW, kH, format == 1 ? 16 : 32};
  s->viewport = {0, 0, kW, kH};
  s->lock.format = format;
  s->type.kind = OV_KIND_VIDEO;
  s->directDraw = OVMD_CreateDevice(format);
  const int32_t depth = s->size.depth;
  w.frame = OV_ImageCreate(w.screen, kW, kH, depth, OV_IMAGE_FX);
  w.sprite = OV_ImageCreate(w.screen, kSpriteSide, kSpriteSide, depth, OV_IMAGE_FX);
  w.source = OV_ImageCreate(w.screen, kW, kH, depth, OV_IMAGE_FX);
  int32_t pitch = 0;
  uint8_t* sprite = FXPixels(w.sprite, &pitch);
  // The lambda reads pitch by reference, so the sprite has to be filled before the next FXPixels
  // call overwrites that variable with the source's pitch.
  SpritePattern([&](int x, int y, uint32_t c) { PokeColour(sprite, pitch, format, x, y, c); });
  OV_ImageMaskColour(w.sprite, kKey);
  uint8_t* source = FXPixels(w.source, &pitch);
  std::memset(source, 0x5A, static_cast<size_t>(pitch) * kH);
  return w;
}

// Ours, through the OV_ commands (direct false) or the RAST_ calls they
// make (direct true), on the frame image.
void RegisterOurs(const std::string& name, const char* impl, const Case& c,
                  const std::vector<Shape>& shapes, bool direct) {
  // The case and the shapes are captured by value, since the row runs long after the locals of
  // RegisterAll are gone.
  ov_bench::Row(name, impl, [c, shapes, direct](benchmark::State& state) {
    World& w = WorldFor(c.format);
    OV_SetCurrentSurface(w.frame);
    int32_t pitch = 0, spritePitch = 0, sourcePitch = 0;
    uint8_t* frame = FXPixels(w.frame, &pitch);
    uint8_t* sprite = FXPixels(w.sprite, &spritePitch);
    uint8_t* source = FXPixels(w.source, &sourcePitch);
    const int32_t key = static_cast<int32_t>(kKey);
    // The strengths below OV_Dot draw on a surface the host has locked.
    const bool hold = c.kind == Kind::kDot2 || c.kind == Kind::kFastDot;
    // The lock is taken outside the timed loop, and for the direct rows too, so neither side's
    // rate includes it. The buffer for OV_FastDot is set only once the frame is locked.
    if (hold) {
      OV_LockSurface(w.frame);
      OV_FastDot_SetCurrentBuffer();
    }
    for (auto _ : state) {
      // The direct rows set the rasteriser's buffers once per iteration, not once per shape.
      // Against 1024 shapes this hardly counts; for the clear and the copy it comes with a single
      // call.
      if (direct) {
        RAST_SetBuffer(frame, pitch, c.format);
        RAST_SetBufferViewPort(0, 0, kW, kH);
        if (c.kind == Kind::kSprite || c.kind == Kind::kKeyedSprite)
          RAST_SetSrcBuffer(sprite, spritePitch, c.format);
        if (c.kind == Kind::kCopy) RAST_SetSrcBuffer(source, sourcePitch, c.format);
      }
      for (const Shape& s : shapes) {
        switch (c.kind) {
          case Kind::kDot:
            direct ? RAST_Dot(s.x1, s.y1, s.colour, 1) : OV_Dot(s.x1, s.y1, s.colour, 1);
            break;
          case Kind::kDot2:
            direct ? RAST_Dot(s.x1, s.y1, s.colour, 1) : OV_Dot2(s.x1, s.y1, s.colour, 1);
            break;
          case Kind::kFastDot:
            direct ? RAST_FastDot(s.x1, s.y1, s.colour, 1) : OV_FastDot(s.x1, s.y1, s.colour, 1);
            break;
          case Kind::kBox:
            direct ? RAST_Box(s.x1, s.y1, s.x2, s.y2, s.colour, 2)
                   : OV_Box(s.x1, s.y1, s.x2, s.y2, s.colour, 2);
            break;
          case Kind::kLine:
            if (direct) {
              RAST_WriteLine(s.x1, s.y1, s.x2, s.y2, s.colour, 1);
            } else {
              // OV_Line takes floats where RAST_WriteLine takes integers, so the conversion is
              // part of what the overhead case measures.
              OV_Line(static_cast<float>(s.x1), static_cast<float>(s.y1), static_cast<float>(s.x2),
                      static_cast<float>(s.y2), s.colour, 1);
            }
            break;
          case Kind::kDisc:
            direct ? RAST_Circle(s.x1, s.y1, s.x2, s.colour, 0)
                   : OV_Circle(s.x1, s.y1, s.x2, s.colour, 0);
            break;
          case Kind::kSprite:
          case Kind::kKeyedSprite: {
            const int32_t mode = c.kind == Kind::kKeyedSprite ? 1 : 0;
            if (direct) {
              // The direct call passes the mask colour itself, while OV_ImageBlt is given only the
              // mode: its colour was set on the sprite by OV_ImageMaskColour in WorldFor.
              RAST_Blit(0, 0, kSpriteSide, kSpriteSide, s.x1, s.y1, key, mode);
            } else {
              OV_ImageBlt(w.sprite, s.x1, s.y1, mode);
            }
            break;
          }
          case Kind::kClear:
            direct ? RAST_Box(0, 0, kW, kH, s.colour, 2) : OV_Cls(s.colour);
            break;
          case Kind::kCopy:
            // The cast gives both arms of the conditional the type void, as OV_ImageBlt returns a
            // value.
            direct ? RAST_Blit(0, 0, kW, kH, 0, 0, 0, 0)
                   : static_cast<void>(OV_ImageBlt(w.source, 0, 0, 0));
            break;
        }
      }
      benchmark::ClobberMemory();
    }
    // The frame is shared by later rows, so the lock must not outlive this one.
    if (hold) OV_UnLockSurface(w.frame);
    Report(state, c, shapes);
  });
}

// memset / memcpy over the frame's rows.
void RegisterMemory(const std::string& name, const Case& c, const std::vector<Shape>& shapes) {
  const bool copy = c.kind == Kind::kCopy;
  ov_bench::Row(name, copy ? "memcpy" : "memset", [c, shapes, copy](benchmark::State& state) {
    World& w = WorldFor(c.format);
    int32_t pitch = 0, sourcePitch = 0;
    uint8_t* frame = FXPixels(w.frame, &pitch);
    const uint8_t* source = FXPixels(w.source, &sourcePitch);
    // Only the visible pixels of a row are written, 7680 bytes in format 5 and 3840 in format 1;
    // the pitch moves between rows and may be larger.
    const size_t row = static_cast<size_t>(kW) * static_cast<size_t>(ovr::BytesPerPixel(c.format));
    for (auto _ : state) {
      for (int y = 0; y < kH; ++y) {
        uint8_t* to = frame + static_cast<ptrdiff_t>(y) * pitch;
        if (copy) {
          std::memcpy(to, source + static_cast<ptrdiff_t>(y) * sourcePitch, row);
        } else {
          // memset repeats one byte, so a colour of 0x123456 fills the row with 0x56. The picture
          // differs from that of OV_Cls, but the number of bytes written is the same.
          std::memset(to, static_cast<int>(shapes[0].colour & 0xFF), row);
        }
      }
      benchmark::ClobberMemory();
    }
    Report(state, c, shapes);
    ov_bench::MarkCopyWork(state);  // the clear and the copy are pure fill and copy work
  });
}

#if defined(ORVANE_HAVE_SDL2)
SDL_Surface* SdlSurface(int32_t format, int w, int h) {
  return SDL_CreateRGBSurfaceWithFormat(
      0, w, h, format == 1 ? 16 : 32,
      format == 1 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_ARGB8888);
}

// SDL_FillRect for boxes and the clear; SDL_BlitSurface for sprites (the
// keyed ones with a colour key) and the copy.
void RegisterSdl(const std::string& name, const Case& c, const std::vector<Shape>& shapes) {
  // Comparing with kShapes drops the three dot kinds. What remains is boxes, both sprites, the
  // clear and the copy.
  if (PixelsOf(c, shapes) == kShapes || c.kind == Kind::kLine || c.kind == Kind::kDisc) return;
  ov_bench::Row(name, "sdl2", [c, shapes](benchmark::State& state) {
    SDL_Surface* frame = SdlSurface(c.format, kW, kH);
    SDL_Surface* source = c.kind == Kind::kCopy ? SdlSurface(c.format, kW, kH)
                                                : SdlSurface(c.format, kSpriteSide, kSpriteSide);
    if (!frame || !source) return state.SkipWithError("no SDL surface");
    // SDL turns blending on for surfaces with an alpha channel, and PokeColour leaves alpha at 0,
    // so in format 5 the sprite would otherwise blend as fully transparent.
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    if (c.kind != Kind::kCopy) {
      SDL_LockSurface(source);
      SpritePattern([&](int x, int y, uint32_t colour) {
        PokeColour(static_cast<uint8_t*>(source->pixels), source->pitch, c.format, x, y, colour);
      });
      SDL_UnlockSurface(source);
    }
    if (c.kind == Kind::kKeyedSprite)
      SDL_SetColorKey(source, SDL_TRUE, SDL_MapRGB(source->format, 0xFF, 0, 0xFF));
    // Colours are mapped to the surface's format before the loop, so the timing covers drawing
    // alone.
    std::vector<Uint32> colours;
    colours.reserve(shapes.size());
    for (const Shape& s : shapes)
      colours.push_back(
          SDL_MapRGB(frame->format, s.colour >> 16 & 0xFF, s.colour >> 8 & 0xFF, s.colour & 0xFF));
    for (auto _ : state) {
      for (size_t i = 0; i < shapes.size(); ++i) {
        const Shape& s = shapes[i];
        // A fresh rectangle is made for each shape because SDL_BlitSurface writes the clipped
        // result back into it.
        SDL_Rect to{s.x1, s.y1, s.x2 - s.x1, s.y2 - s.y1};
        switch (c.kind) {
          case Kind::kBox:
            SDL_FillRect(frame, &to, colours[i]);
            break;
          case Kind::kClear:
            SDL_FillRect(frame, nullptr, colours[i]);
            break;
          case Kind::kCopy:
            SDL_BlitSurface(source, nullptr, frame, nullptr);
            break;
          default:
            SDL_BlitSurface(source, nullptr, frame, &to);
            break;
        }
      }
      benchmark::ClobberMemory();
    }
    SDL_FreeSurface(source);
    SDL_FreeSurface(frame);
    Report(state, c, shapes);
  });
}
#endif

#if defined(ORVANE_HAVE_SDL2) && defined(ORVANE_HAVE_SDL2_GFX)
void RegisterSdlGfx(const std::string& name, const Case& c, const std::vector<Shape>& shapes) {
  if (c.kind != Kind::kBox && c.kind != Kind::kLine && c.kind != Kind::kDisc) return;
  ov_bench::Row(name, "sdl2_gfx", [c, shapes](benchmark::State& state) {
    SDL_Surface* frame = SdlSurface(c.format, kW, kH);
    SDL_Renderer* renderer = frame ? SDL_CreateSoftwareRenderer(frame) : nullptr;
    if (!renderer) {
      if (frame) SDL_FreeSurface(frame);
      return state.SkipWithError("no SDL software renderer");
    }
    for (auto _ : state) {
      for (const Shape& s : shapes) {
        const Uint8 r = s.colour >> 16 & 0xFF, g = s.colour >> 8 & 0xFF, b = s.colour & 0xFF;
        switch (c.kind) {
          case Kind::kBox:
            // boxRGBA includes both corners, hence the 1 taken off; without it a 64 pixel box
            // would be drawn 65 wide and high.
            boxRGBA(renderer, Sint16(s.x1), Sint16(s.y1), Sint16(s.x2 - 1), Sint16(s.y2 - 1), r, g,
                    b, 255);
            break;
          case Kind::kLine:
            lineRGBA(renderer, Sint16(s.x1), Sint16(s.y1), Sint16(s.x2), Sint16(s.y2), r, g, b,
                     255);
            break;
          default:
            filledCircleRGBA(renderer, Sint16(s.x1), Sint16(s.y1), Sint16(s.x2), r, g, b, 255);
            break;
        }
      }
      // The renderer may queue its draw calls. Flushing inside the loop makes each iteration pay
      // for its own drawing.
      SDL_RenderFlush(renderer);
      benchmark::ClobberMemory();
    }
    // The renderer draws into the surface, so it has to go first.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(frame);
    Report(state, c, shapes);
  });
}
#endif

#if defined(ORVANE_HAVE_ALLEGRO)
void RegisterAllegro(const std::string& name, const Case& c, const std::vector<Shape>& shapes) {
  ov_bench::Row(name, "allegro", [c, shapes](benchmark::State& state) {
    if (!ov_bench::AllegroReady()) return state.SkipWithError("allegro did not start");
    // Both frames free their bitmaps when the lambda ends, on the early return below as well.
    ov_bench::AllegroFrame frame(c.format, kW, kH);
    ov_bench::AllegroFrame source(c.format, c.kind == Kind::kCopy ? kW : kSpriteSide,
                                  c.kind == Kind::kCopy ? kH : kSpriteSide);
    if (!frame.bmp || !source.bmp) return state.SkipWithError("no allegro bitmap");
    if (c.kind != Kind::kCopy) {
      SpritePattern([&](int x, int y, uint32_t colour) {
        // The mask colour is Allegro's own (magic pink) at either depth.
        putpixel(source.bmp, x, y,
                 colour == kKey ? bitmap_mask_color(source.bmp) : source.Colour(colour));
      });
    }
    std::vector<int> colours;
    colours.reserve(shapes.size());
    for (const Shape& s : shapes) colours.push_back(frame.Colour(s.colour));
    BITMAP* bmp = frame.bmp;
    for (auto _ : state) {
      for (size_t i = 0; i < shapes.size(); ++i) {
        const Shape& s = shapes[i];
        switch (c.kind) {
          // All three strengths of our dots are set against the same putpixel call.
          case Kind::kDot:
          case Kind::kDot2:
          case Kind::kFastDot:
            putpixel(bmp, s.x1, s.y1, colours[i]);
            break;
          case Kind::kBox:
            rectfill(bmp, s.x1, s.y1, s.x2 - 1, s.y2 - 1, colours[i]);
            break;
          case Kind::kLine:
            line(bmp, s.x1, s.y1, s.x2, s.y2, colours[i]);
            break;
          case Kind::kDisc:
            circlefill(bmp, s.x1, s.y1, s.x2, colours[i]);
            break;
          case Kind::kSprite:
            // blit copies the mask coloured pixels like any others, whereas draw_sprite skips
            // them; that is the whole difference between the two sprite cases here.
            blit(source.bmp, bmp, 0, 0, s.x1, s.y1, kSpriteSide, kSpriteSide);
            break;
          case Kind::kKeyedSprite:
            draw_sprite(bmp, source.bmp, s.x1, s.y1);
            break;
          case Kind::kClear:
            clear_to_color(bmp, colours[i]);
            break;
          case Kind::kCopy:
            blit(source.bmp, bmp, 0, 0, 0, 0, kW, kH);
            break;
        }
      }
      benchmark::ClobberMemory();
    }
    Report(state, c, shapes);
  });
}
#endif

void RegisterAll() {
  const Case list[] = {
      {"dot", Kind::kDot, 1, 0},          {"dot2", Kind::kDot2, 1, 0},
      {"fastdot", Kind::kFastDot, 1, 0},  {"box8", Kind::kBox, 8, 0},
      {"box64", Kind::kBox, 64, 0},       {"box512", Kind::kBox, 512, 0},
      {"line", Kind::kLine, 0, 0},        {"disc32", Kind::kDisc, 32, 0},
      {"sprite32", Kind::kSprite, 32, 0}, {"sprite32/keyed", Kind::kKeyedSprite, 32, 0},
      {"clear", Kind::kClear, 0, 0},      {"copy", Kind::kCopy, 0, 0},
  };
  for (const Case& base : list) {
    for (int32_t format : {5, 1}) {
      Case c = base;
      c.format = format;
      // The shapes are made once and handed to every implementation, so all peers draw the same
      // ones at the same places.
      const std::vector<Shape> shapes = MakeShapes(c);
      const std::string suffix = "/f" + std::to_string(format);
      const std::string name = "commands/" + c.what + suffix;
      RegisterOurs(name, "ours", c, shapes, false);
      // The same work as the row above is registered again under the overhead name, because rows
      // are compared only within one case and ours-rast needs a partner there.
      RegisterOurs("overhead/" + c.what + suffix, "ours", c, shapes, false);
      RegisterOurs("overhead/" + c.what + suffix, "ours-rast", c, shapes, true);
      if (c.kind == Kind::kClear || c.kind == Kind::kCopy) RegisterMemory(name, c, shapes);
#if defined(ORVANE_HAVE_SDL2)
      RegisterSdl(name, c, shapes);
#endif
#if defined(ORVANE_HAVE_SDL2) && defined(ORVANE_HAVE_SDL2_GFX)
      RegisterSdlGfx(name, c, shapes);
#endif
#if defined(ORVANE_HAVE_ALLEGRO)
      RegisterAllegro(name, c, shapes);
#endif
    }
  }
}

// Registration runs during static initialisation, before main looks at the registered rows. It
// creates the shapes but no world, surface or bitmap; those wait until a row runs.
const bool gRegistered = (RegisterAll(), true);

}  // namespace

BENCHMARK_MAIN();
