// Blits on 1920 x 1080 frames and on 64 x 64 sprites (256 per frame), in
// megapixels per second: ours beside memcpy (plain copies only), SDL2
// software surfaces and pixman, each with the same format pair. The masked
// blits take sprite-like sources (a disc on the mask colour, half of it
// transparent); the alpha blit runs with the MMX switch on and off.
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_common.h"
#include "drawn_pixels.h"
#include "orvane/ov_rast.h"
#include "rast/core/render_state.h"
#include "rast_frame.h"

#if defined(ORVANE_HAVE_SDL2)
#include <SDL.h>
#endif
#if defined(ORVANE_HAVE_PIXMAN_1)
#include <pixman.h>
#endif

namespace {

using ov_bench::kFrameH;
using ov_bench::kFrameW;
constexpr int kSprite = 64, kSpritesPerFrame = 256;

struct Buffer {
  int format, w, h, pitch;
  std::vector<uint8_t> bytes;
  Buffer(int f, int width, int height)
      : format(f),
        w(width),
        h(height),
        pitch(width * ovr::BytesPerPixel(f)),
        bytes(static_cast<size_t>(pitch) * static_cast<size_t>(height)) {
    std::mt19937 rng(static_cast<uint32_t>(f * 131 + width));
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
  }
};

// One benchmark shape: a whole frame, or 256 sprites placed in a frame.
struct Job {
  int w, h;
  std::vector<std::pair<int, int>> places;
  std::string row;          // "<case>@<impl>"
  bool countDrawn = false;  // report the pixels one blit really writes
};

Job MakeJob(bool sprites) {
  Job job{sprites ? kSprite : kFrameW, sprites ? kSprite : kFrameH, {}, {}};
  if (!sprites) {
    job.places.push_back({0, 0});
    return job;
  }
  std::mt19937 rng(1);
  for (int i = 0; i < kSpritesPerFrame; ++i) {
    job.places.push_back({static_cast<int>(rng() % (kFrameW - kSprite)),
                          static_cast<int>(rng() % (kFrameH - kSprite))});
  }
  return job;
}

double Pixels(const Job& job) {
  return static_cast<double>(job.w) * job.h * static_cast<double>(job.places.size());
}

// The timed loop of every row: blit(x, y) at each place of the job, the
// rate in megapixels per second. A masked row also counts the pixels each
// blit really writes (each alone on a cleared frame), which shows how much
// of its source each library takes as transparent.
template <class Fn>
void TimePlaces(benchmark::State& state, const Job& job, Buffer& dst, Fn blit) {
  if (job.countDrawn) {
    const ov_bench::Canvas canvas{dst.bytes.data(), dst.pitch, ovr::BytesPerPixel(dst.format),
                                  dst.w, dst.h};
    ov_bench::SetDrawn(state,
                       ov_bench::Drawn(
                           job.row, canvas, job.places.size(),
                           [&](size_t i) {
                             const auto [x, y] = job.places[i];
                             return ov_bench::Window{x, y, x + job.w, y + job.h};
                           },
                           [&](size_t i) { blit(job.places[i].first, job.places[i].second); }));
  }
  for (auto _ : state) {
    for (auto [x, y] : job.places) blit(x, y);
    benchmark::DoNotOptimize(dst.bytes.data());
  }
  ov_bench::SetRate(state, Pixels(job), 1e6, "Mpix/s");
}

// Alphas spread over the whole range, with the opaque and clear ends common.
void MakeAlphas(Buffer& b) {
  std::mt19937 rng(2);
  for (size_t i = 0; i < static_cast<size_t>(b.w) * static_cast<size_t>(b.h); ++i) {
    const auto r = rng() % 4;
    b.bytes[i * 4 + 3] = r == 0 ? 0 : r == 1 ? 255 : static_cast<uint8_t>(rng());
  }
}

// The mask colour of a source format, as its pixels hold it.
uint32_t KeyOf(int format) { return format == 1 ? 0xF81F : 0xFFFF00FFu; }

// A sprite sheet: in every 64 x 64 cell a disc of the random pixels (none of
// them the mask colour) on the mask colour, so that about half of the source
// is transparent, as sprites are.
void MakeSprites(Buffer& b) {
  const int bpp = ovr::BytesPerPixel(b.format);
  const uint32_t key = KeyOf(b.format);
  // pi r^2 = half of a 64 x 64 cell
  const double r = 25.53, centre = (kSprite - 1) / 2.0;
  for (int y = 0; y < b.h; ++y)
    for (int x = 0; x < b.w; ++x) {
      uint8_t* p = b.bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(b.pitch) +
                   static_cast<size_t>(x) * static_cast<size_t>(bpp);
      const double dx = x % kSprite - centre, dy = y % kSprite - centre;
      uint32_t v = 0;
      std::memcpy(&v, p, static_cast<size_t>(bpp));
      if (dx * dx + dy * dy > r * r)
        v = key;
      else if ((v & 0xFFFFFF) == (key & 0xFFFFFF))
        v ^= 1;  // an opaque pixel never matches the key, in any library's test
      std::memcpy(p, &v, static_cast<size_t>(bpp));
    }
}

struct Case {
  std::string name;
  int dst, src;
  int mode;        // RAST_Blit mode; -1 for an effect
  int fxMode = 0;  // RAST_BlitFX effect
  bool keyed = false, alpha = false;
  int32_t mmx = 1;  // the MMX switch for ours
};

// Registers the row of `impl` for a case: each run makes the job, a frame
// to draw into and the source (with spread alphas where the case blends, a
// sprite sheet where it masks), and hands them to time(state, job, dst, src).
template <class Time>
void RegisterRow(const Case& c, bool sprites, const char* impl, Time time) {
  ov_bench::Row(c.name, impl, [c, sprites, impl, time](benchmark::State& state) {
    Job job = MakeJob(sprites);
    job.row = c.name + "@" + impl;
    job.countDrawn = c.keyed;
    Buffer dst(c.dst, kFrameW, kFrameH), src(c.src, job.w, job.h);
    if (c.alpha) MakeAlphas(src);
    if (c.keyed) MakeSprites(src);
    time(state, job, dst, src);
  });
}

void RegisterOurs(const Case& c, bool sprites) {
  RegisterRow(c, sprites, "ours",
              [c](benchmark::State& state, const Job& job, Buffer& dst, Buffer& src) {
                Buffer blend(c.src, job.w, job.h);
                ovr::gState.mmx = c.mmx;
                RAST_SetBuffer(dst.bytes.data(), dst.pitch, dst.format);
                RAST_SetSrcBuffer(src.bytes.data(), src.pitch, src.format);
                RAST_SetSrcBlendBuffer(blend.bytes.data(), blend.pitch, blend.format);
                RAST_SetBufferViewPort(0, 0, kFrameW, kFrameH);
                // RAST_Blit takes the mask colour as 24-bit RGB for a 16-bit source.
                const int32_t key = static_cast<int32_t>(c.src == 1 ? 0xFF00FF : KeyOf(c.src));
                TimePlaces(state, job, dst, [&](int x, int y) {
                  if (c.mode >= 0) {
                    RAST_Blit(0, 0, job.w, job.h, x, y, key, c.mode);
                  } else {
                    RAST_BlitFX(0, 0, job.w, job.h, x, y, 0, 0, c.fxMode, 0x808080, 1, 0);
                  }
                });
              });
}

void RegisterMemcpy(const Case& c, bool sprites) {
  RegisterRow(c, sprites, "memcpy",
              [c](benchmark::State& state, const Job& job, Buffer& dst, Buffer& src) {
                const size_t rowBytes =
                    static_cast<size_t>(job.w) * static_cast<size_t>(ovr::BytesPerPixel(c.src));
                TimePlaces(state, job, dst, [&](int x, int y) {
                  for (int r = 0; r < job.h; ++r) {
                    std::memcpy(dst.bytes.data() + static_cast<ptrdiff_t>(y + r) * dst.pitch +
                                    static_cast<ptrdiff_t>(x) * ovr::BytesPerPixel(c.dst),
                                src.bytes.data() + static_cast<ptrdiff_t>(r) * src.pitch, rowBytes);
                  }
                });
                ov_bench::MarkCopyWork(state);
              });
}

#if defined(ORVANE_HAVE_SDL2)
uint32_t SdlFormat(int f) {
  switch (f) {
    case 1:
      return SDL_PIXELFORMAT_RGB565;
    case 3:
      return SDL_PIXELFORMAT_RGB24;
    case 4:
      return SDL_PIXELFORMAT_RGB888;
    default:
      return SDL_PIXELFORMAT_ARGB8888;
  }
}

SDL_Surface* SdlSurface(Buffer& b) {
  return SDL_CreateRGBSurfaceWithFormatFrom(
      b.bytes.data(), b.w, b.h, 8 * ovr::BytesPerPixel(b.format), b.pitch, SdlFormat(b.format));
}

void RegisterSdl(const Case& c, bool sprites) {
  RegisterRow(c, sprites, "sdl2",
              [c](benchmark::State& state, const Job& job, Buffer& dst, Buffer& src) {
                SDL_Surface* d = SdlSurface(dst);
                SDL_Surface* s = SdlSurface(src);
                if (!d || !s) {
                  state.SkipWithError("SDL surfaces not available");
                  return;
                }
                SDL_SetSurfaceBlendMode(s, c.alpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                if (c.keyed) SDL_SetColorKey(s, SDL_TRUE, KeyOf(c.src));
                TimePlaces(state, job, dst, [&](int x, int y) {
                  SDL_Rect to{x, y, job.w, job.h};
                  SDL_BlitSurface(s, nullptr, d, &to);
                });
                SDL_FreeSurface(s);
                SDL_FreeSurface(d);
              });
}
#endif

#if defined(ORVANE_HAVE_PIXMAN_1)
pixman_format_code_t PixmanFormat(int f) {
  switch (f) {
    case 1:
      return PIXMAN_r5g6b5;
    case 3:
      return PIXMAN_b8g8r8;  // bytes red, green, blue in memory
    case 4:
      return PIXMAN_x8r8g8b8;
    default:
      return PIXMAN_a8r8g8b8;
  }
}

pixman_image_t* PixmanImage(Buffer& b) {
  return pixman_image_create_bits(PixmanFormat(b.format), b.w, b.h,
                                  reinterpret_cast<uint32_t*>(b.bytes.data()), b.pitch);
}

void RegisterPixman(const Case& c, bool sprites) {
  RegisterRow(c, sprites, "pixman",
              [c](benchmark::State& state, const Job& job, Buffer& dst, Buffer& src) {
                pixman_image_t* d = PixmanImage(dst);
                pixman_image_t* s = PixmanImage(src);
                const pixman_op_t op = c.alpha ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;
                TimePlaces(state, job, dst, [&](int x, int y) {
                  pixman_image_composite32(op, s, nullptr, d, 0, 0, 0, 0, x, y, job.w, job.h);
                });
                pixman_image_unref(s);
                pixman_image_unref(d);
              });
}
#endif

struct Registrar {
  Registrar() {
    const Case cases[] = {
        {"blit copy 5->5", 5, 5, 0},
        {"blit copy 1->1", 1, 1, 0},
        {"blit convert 5->1", 1, 5, 0},
        {"blit convert 1->5", 5, 1, 0},
        {"blit convert 3->5", 5, 3, 0},
        {"blit masked 5->5", 5, 5, 1, 0, true},
        {"blit masked 1->1", 1, 1, 1, 0, true},
        {"blit alpha 5->4 mmx-on", 4, 5, 1, 0, false, true, 1},
        {"blit alpha 5->4 mmx-off", 4, 5, 1, 0, false, true, 0},
        {"blitfx half 32", 4, 4, -1, 0x20},
        {"blitfx add 32", 4, 4, -1, 0x40},
        {"blitfx mul 32", 4, 4, -1, 0x2000},
        {"blitfx half 16", 1, 1, -1, 0x20},
        {"blitfx add 16", 1, 1, -1, 0x40},
        {"blitfx mul 16", 1, 1, -1, 0x2000},
    };
    for (bool sprites : {false, true}) {
      for (Case c : cases) {
        c.name += sprites ? " sprites" : " frame";
        RegisterOurs(c, sprites);
        if (c.fxMode) continue;
        if (c.src == c.dst && c.mode == 0) RegisterMemcpy(c, sprites);
#if defined(ORVANE_HAVE_SDL2)
        RegisterSdl(c, sprites);
#endif
#if defined(ORVANE_HAVE_PIXMAN_1)
        if (!c.keyed) RegisterPixman(c, sprites);
#endif
      }
    }
  }
} gRegistrar;

}  // namespace

BENCHMARK_MAIN();
