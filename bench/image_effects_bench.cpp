// The image effect commands on a 512 x 512 FX image of format 4 (32-bit),
// each as "ours" through the OV_Image command, beside "ours-rast", the
// rasteriser call it wraps made directly on the same pixels (a reference:
// the cost of the command layer), and the peers doing the same work:
//   blur 3x3       OpenCV cv::blur and pixman's 3 x 3 convolution filter
//                  (ours-rast: the rasteriser's own 3 x 3 blur)
//   scale          512 x 512 to 800 x 600 and back: SDL_BlitScaled
//                  (nearest) and SDL_SoftStretchLinear (bilinear)
//   scroll         by (100, 60) with wrap-around: four SDL_BlitSurface
//                  calls from a copy (ours also makes the copy)
// and fade, grey scale, mirror, colour mask, light and phong map against
// their rasteriser calls only. Rates in megapixels of output per second.
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_common.h"
#include "orvane/ov_memdisplay.h"
#include "orvane/ov_rast.h"
#include "orvane/ov_vm.h"
#include "tests/gfx_support/linked_rasteriser.h"
#include "vm/gfx/gfx.h"
#include "vm/gfx/image_effects.h"

#if defined(ORVANE_HAVE_SDL2)
#define SDL_MAIN_HANDLED
#include <SDL.h>
#endif
#if defined(ORVANE_HAVE_PIXMAN_1)
#include "pixman_peer.h"
#endif
#if defined(ORVANE_HAVE_OPENCV4)
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int32_t kW = 512, kH = 512, kBigW = 800, kBigH = 600, kDx = 100, kDy = 60;
constexpr double kArea = double{kW} * kH;

// OV_VM with the linked rasteriser, a format-4 screen on a memory display
// and on it the image, made once; the image's pixels random again for each
// row.
struct World {
  int32_t screen = 0, image = 0;
};

World& TheWorld() {
  static World w;
  if (w.screen) return w;
  VM_OpenMemoryManager(64);
  ovm::gfx::BindRasteriserTable(gfx_test::LinkedRasteriser());
  RAST_Init_Lib();
  w.screen = VM_TypedAlloc(static_cast<int32_t>(sizeof(ScreenRecord)), 8, 0);
  ScreenRecord* s = ovm::gfx::ScreenOf(w.screen);
  s->size = {kW, kH, 32};
  s->viewport = {0, 0, kW, kH};
  s->lock.format = 4;
  s->type.kind = OV_KIND_VIDEO;
  s->directDraw = OVMD_CreateDevice(4);
  w.image = OV_ImageCreate(w.screen, kW, kH, 32, OV_IMAGE_FX);
  return w;
}

// A peer row for a library this program was built without: a visible skip.
[[maybe_unused]] void Missing(const char* bench_case, const char* impl, const char* library) {
  ov_bench::Row(bench_case, impl, [library](benchmark::State& state) {
    state.SkipWithError((std::string("built without ") + library).c_str());
  });
}

// The image's FX buffer, made kW x kH again and filled with seeded words.
struct Pixels {
  uint32_t* px;
  int32_t pitch;
};
Pixels Fresh(const World& w) {
  if (OV_SurfaceWidth(w.image) != kW || OV_SurfaceHeight(w.image) != kH) {
    OV_ImageScale(w.image, static_cast<float>(kW), static_cast<float>(kH), 1);
  }
  const OV_FXBlock& fx = *OV_GetFXImagePtr(w.image);
  auto* px = static_cast<uint32_t*>(fx.fxPixels);
  std::mt19937 rng(7);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) px[y * (fx.fxPitch / 4) + x] = static_cast<uint32_t>(rng());
  return {px, fx.fxPitch};
}

// A description of the image's pixels, as the commands make one.
struct Desc {
  SurfaceDesc* d;
  explicit Desc(const Pixels& p) : d(RAST_AllocSurfaceDesc(4, p.px, p.pitch, kW, kH)) {
    RAST_SetSurfaceDescVP(d, 0, 0, kW, kH);
  }
  ~Desc() { RAST_FreeSurfaceDesc(d); }
  Desc(const Desc&) = delete;
  Desc& operator=(const Desc&) = delete;
};

// The command on the image, and the rasteriser call it makes on the same
// pixels (the image made current and its pixels the destination first).
template <class Command, class Direct>
void Pair(const char* bench_case, Command command, Direct direct) {
  ov_bench::Row(bench_case, "ours", [command](benchmark::State& state) {
    const World& w = TheWorld();
    Fresh(w);
    OV_SetCurrentSurface(w.screen);
    for (auto _ : state) command(w.image);
    ov_bench::SetRate(state, kArea, 1e6, "Mpix/s");
  });
  ov_bench::Row(bench_case, "ours-rast", [direct](benchmark::State& state) {
    const World& w = TheWorld();
    const Pixels p = Fresh(w);
    const Desc desc(p);
    RAST_SetBuffer(p.px, p.pitch, 4);
    RAST_SetBufferViewPort(0, 0, kW, kH);
    for (auto _ : state) direct(desc.d);
    ov_bench::SetRate(state, kArea, 1e6, "Mpix/s");
  });
}

void RegisterEffects() {
  Pair(
      "fade", [](int32_t n) { OV_ImageFade(n, 99.0f); },
      [](SurfaceDesc* d) { RAST_FillRect_Fade(d, 99.0f); });
  Pair(
      "grey scale", [](int32_t n) { OV_ImageGreyScale(n); },
      [](SurfaceDesc* d) { RAST_FillRect_GreyScale(d); });
  Pair(
      "mirror both", [](int32_t n) { OV_ImageMirror(n, 1, 1); },
      [](SurfaceDesc*) {
        const int32_t rect[4] = {0, 0, kW, kH};
        RAST_MirrorRect(rect, 1, 1);
      });
  Pair(
      "rgb mask", [](int32_t n) { OV_ImageRGBMask(n, 0xFF00FF, 256 | 2); },
      [](SurfaceDesc*) { RAST_Box(0, 0, kW, kH, 0xFF00FF, 256 | 2); });
  Pair(
      "light", [](int32_t n) { OV_ImageLight(n, 256, 256, 400.0f, 1.0f); },
      [](SurfaceDesc* d) { RAST_FillRect_Light(d, 256, 256, 400.0f, 1.0f, 0); });
  Pair(
      "phong map", [](int32_t n) { OV_ImagePhongMap(n, 256, 256, 0xFFC080, 400.0f, 1.0f); },
      [](SurfaceDesc* d) { RAST_FillRect_PhongMap(d, 256, 256, 0xFFC080, 400.0f, 1.0f, 0); });
  // The reference is the rasteriser's own blur (edge pixels repeated, all
  // four bytes), the same 3 x 3 box with a divisor.
  Pair(
      "blur 3x3", [](int32_t n) { OV_ImageBlur(n, 9.0f); },
      [](SurfaceDesc* d) { RAST_FillRect_Blur(d, 9.0f); });
}

// ---- Scale: 512 x 512 up to 800 x 600 and back down ------------------------------

constexpr double kScaled = double{kBigW} * kBigH + kArea;

void RegisterScale() {
  ov_bench::Row("scale up and back", "ours", [](benchmark::State& state) {
    const World& w = TheWorld();
    Fresh(w);
    for (auto _ : state) {
      OV_ImageScale(w.image, static_cast<float>(kBigW), static_cast<float>(kBigH), 1);
      OV_ImageScale(w.image, static_cast<float>(kW), static_cast<float>(kH), 1);
    }
    ov_bench::SetRate(state, kScaled, 1e6, "Mpix/s");
  });
  // The quads the command draws, between two buffers kept here.
  ov_bench::Row("scale up and back", "ours-rast", [](benchmark::State& state) {
    const Pixels p = Fresh(TheWorld());
    const int32_t bigPitch = static_cast<int32_t>(ovm::gfx::FXRowBytes(kBigW, 4));
    std::vector<uint8_t> big(static_cast<size_t>(bigPitch) * kBigH);
    SurfaceDesc* small = RAST_AllocSurfaceDesc(4, p.px, p.pitch, kW, kH);
    SurfaceDesc* large = RAST_AllocSurfaceDesc(4, big.data(), bigPitch, kBigW, kBigH);
    SpriteDrawMode* mode = TPD_Alloc();
    auto quad = [mode](SurfaceDesc* from, int32_t w, int32_t h, void* to, int32_t pitch, int32_t nw,
                       int32_t nh) {
      const ovm::gfx::ScaleQuad q = ovm::gfx::ScaleQuadFor(w, h, nw, nh);
      RAST_SetBufferViewPort(0, 0, nw, nh);
      RAST_SetBuffer(to, pitch, 4);
      RAST_QuadT(from, q.x[0], q.y[0], q.u[0], q.v[0], q.x[1], q.y[1], q.u[1], q.v[1], q.x[2],
                 q.y[2], q.u[2], q.v[2], q.x[3], q.y[3], q.u[3], q.v[3], mode);
    };
    for (auto _ : state) {
      quad(small, kW, kH, big.data(), bigPitch, kBigW, kBigH);
      quad(large, kBigW, kBigH, p.px, p.pitch, kW, kH);
    }
    TPD_Free(mode);
    RAST_FreeSurfaceDesc(small);
    RAST_FreeSurfaceDesc(large);
    ov_bench::SetRate(state, kScaled, 1e6, "Mpix/s");
  });
#if defined(ORVANE_HAVE_SDL2)
  const auto sdl = [](const char* impl, bool linear) {
    ov_bench::Row("scale up and back", impl, [linear](benchmark::State& state) {
      SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_XRGB8888);
      SDL_Surface* large =
          SDL_CreateRGBSurfaceWithFormat(0, kBigW, kBigH, 32, SDL_PIXELFORMAT_XRGB8888);
      std::mt19937 rng(7);
      auto* px = static_cast<uint32_t*>(small->pixels);
      for (int32_t i = 0; i < kW * kH; ++i) px[i] = static_cast<uint32_t>(rng());
      for (auto _ : state) {
        if (linear) {
          SDL_SoftStretchLinear(small, nullptr, large, nullptr);
          SDL_SoftStretchLinear(large, nullptr, small, nullptr);
        } else {
          SDL_BlitScaled(small, nullptr, large, nullptr);
          SDL_BlitScaled(large, nullptr, small, nullptr);
        }
      }
      SDL_FreeSurface(small);
      SDL_FreeSurface(large);
      ov_bench::SetRate(state, kScaled, 1e6, "Mpix/s");
    });
  };
  sdl("sdl2-blitscaled", false);
  sdl("sdl2-stretchlinear", true);
#else
  Missing("scale up and back", "sdl2-blitscaled", "SDL2");
  Missing("scale up and back", "sdl2-stretchlinear", "SDL2");
#endif
}

// ---- Scroll by (100, 60) -------------------------------------------------------------

void RegisterScroll() {
  ov_bench::Row("scroll", "ours", [](benchmark::State& state) {
    const World& w = TheWorld();
    Fresh(w);
    OV_SetCurrentSurface(w.screen);
    for (auto _ : state) OV_ImageScroll(w.image, kDx, kDy, 0);
    ov_bench::SetRate(state, kArea, 1e6, "Mpix/s");
  });
  // The copy the command takes and its four blits of it.
  ov_bench::Row("scroll", "ours-rast", [](benchmark::State& state) {
    const World& w = TheWorld();
    const Pixels p = Fresh(w);
    std::vector<uint8_t> copy(static_cast<size_t>(p.pitch) * kH);
    for (auto _ : state) {
      std::memcpy(copy.data(), p.px, copy.size());
      RAST_SetSrcBuffer(copy.data(), p.pitch, 4);
      RAST_SetBuffer(p.px, p.pitch, 4);
      RAST_SetBufferViewPort(0, 0, kW, kH);
      for (const int32_t y : {kDy - kH, kDy})
        for (const int32_t x : {kDx - kW, kDx}) RAST_Blit(0, 0, kW, kH, x, y, 0, 0);
    }
    ov_bench::SetRate(state, kArea, 1e6, "Mpix/s");
  });
#if defined(ORVANE_HAVE_SDL2)
  ov_bench::Row("scroll", "sdl2", [](benchmark::State& state) {
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_XRGB8888);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_XRGB8888);
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    for (auto _ : state) {
      for (const int32_t y : {kDy - kH, kDy})
        for (const int32_t x : {kDx - kW, kDx}) {
          SDL_Rect at{x, y, kW, kH};
          SDL_BlitSurface(src, nullptr, dst, &at);
        }
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    ov_bench::SetRate(state, kArea, 1e6, "Mpix/s");
  });
#else
  Missing("scroll", "sdl2", "SDL2");
#endif
}

// ---- Blur peers ------------------------------------------------------------------------

void RegisterBlurPeers() {
#if defined(ORVANE_HAVE_OPENCV4)
  ov_bench::Row("blur 3x3", "opencv", [](benchmark::State& state) {
    cv::Mat src(kH, kW, CV_8UC4), dst(kH, kW, CV_8UC4);
    cv::randu(src, cv::Scalar::all(0), cv::Scalar::all(255));
    cv::setNumThreads(1);
    // OpenCV's box filter has no wrap-around border; replicated edges are
    // the same work per pixel.
    for (auto _ : state)
      cv::blur(src, dst, cv::Size(3, 3), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    ov_bench::SetRate(state, kArea, 1e6, "Mpix/s");
  });
#else
  Missing("blur 3x3", "opencv", "OpenCV");
#endif
#if defined(ORVANE_HAVE_PIXMAN_1)
  ov_bench::Row("blur 3x3", "pixman", [](benchmark::State& state) {
    std::vector<uint32_t> a(static_cast<size_t>(kW) * kH), b(a.size());
    std::mt19937 rng(7);
    for (uint32_t& p : a) p = static_cast<uint32_t>(rng());
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, a.data(), kW * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, b.data(), kW * 4);
    ov_bench::SetPixmanBox3x3(s, PIXMAN_REPEAT_NORMAL);  // the command wraps around
    for (auto _ : state)
      pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH);
    pixman_image_unref(s);
    pixman_image_unref(d);
    ov_bench::SetRate(state, kArea, 1e6, "Mpix/s");
  });
#else
  Missing("blur 3x3", "pixman", "pixman");
#endif
}

const int kRegistered =
    (RegisterEffects(), RegisterScale(), RegisterScroll(), RegisterBlurPeers(), 0);

}  // namespace

BENCHMARK_MAIN();
