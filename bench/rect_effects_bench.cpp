// Rectangle effects on a 512 x 512 format-5 image: the 3 x 3 blur beside
// pixman's 3 x 3 convolution filter, scaling 512 x 512 to 800 x 600 (nearest
// and bilinear) beside SDL2's SDL_SoftStretch / SDL_SoftStretchLinear and a
// pixman scale transform, and fade, grey scale and mirror (ours only). Rates
// in megapixels of output per second.
#include <cstdint>
#include <random>
#include <vector>

#include "bench_common.h"
#include "orvane/ov_rast.h"

#if defined(ORVANE_HAVE_SDL2)
#define SDL_MAIN_HANDLED
#include <SDL.h>
#endif
#if defined(ORVANE_HAVE_PIXMAN_1)
#include <pixman.h>
#endif

namespace {

constexpr int kW = 512, kH = 512, kDW = 800, kDH = 600;

struct Image {
  int w, h;
  std::vector<uint32_t> px;
  SurfaceDesc* desc;
  Image(int width, int height)
      : w(width), h(height), px(static_cast<size_t>(width) * static_cast<size_t>(height)) {
    std::mt19937 rng(1);
    for (uint32_t& p : px) p = static_cast<uint32_t>(rng());
    desc = RAST_AllocSurfaceDesc(5, px.data(), w * 4, w, h);
  }
  ~Image() { RAST_FreeSurfaceDesc(desc); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
};

template <class Fn>
void Ours(const char* bench_case, double pixels, Fn fn) {
  ov_bench::Row(bench_case, "ours", [pixels, fn](benchmark::State& state) {
    Image src(kW, kH), dst(kDW, kDH);
    for (auto _ : state) fn(src, dst);
    ov_bench::SetRate(state, pixels, 1e6, "Mpix/s");
  });
}

#if defined(ORVANE_HAVE_PIXMAN_1)
pixman_image_t* Pixman(Image& i) {
  return pixman_image_create_bits(PIXMAN_a8r8g8b8, i.w, i.h, i.px.data(), i.w * 4);
}
#endif

void RegisterAll() {
  RAST_Init_Lib();
  const double area = double{kW} * kH, scaled = double{kDW} * kDH;
  Ours("blur 3x3", area, [](Image& s, Image&) { RAST_FillRect_Blur(s.desc, 9.0f); });
  Ours("fade", area, [](Image& s, Image&) { RAST_FillRect_Fade(s.desc, 99.0f); });
  Ours("grey scale", area, [](Image& s, Image&) { RAST_FillRect_GreyScale(s.desc); });
  Ours("mirror both", area, [](Image& s, Image&) {
    RAST_SetBuffer(s.px.data(), s.w * 4, 5);
    RAST_SetBufferViewPort(0, 0, s.w, s.h);
    const int32_t rect[4] = {0, 0, s.w, s.h};
    RAST_MirrorRect(rect, 1, 1);
  });
  Ours("scale nearest", scaled, [](Image& s, Image& d) { RAST_ScaleSurface(s.desc, d.desc, 0); });
  Ours("scale linear", scaled, [](Image& s, Image& d) { RAST_ScaleSurface(s.desc, d.desc, 1); });
#if defined(ORVANE_HAVE_SDL2)
  const auto sdl = [](const char* bench_case, bool linear, double pixels) {
    ov_bench::Row(bench_case, "sdl2", [linear, pixels](benchmark::State& state) {
      Image src(kW, kH), dst(kDW, kDH);
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(src.px.data(), kW, kH, 32, kW * 4,
                                                          SDL_PIXELFORMAT_ARGB8888);
      SDL_Surface* d = SDL_CreateRGBSurfaceWithFormatFrom(dst.px.data(), kDW, kDH, 32, kDW * 4,
                                                          SDL_PIXELFORMAT_ARGB8888);
      for (auto _ : state) {
        if (linear)
          SDL_SoftStretchLinear(s, nullptr, d, nullptr);
        else
          SDL_SoftStretch(s, nullptr, d, nullptr);
      }
      SDL_FreeSurface(s);
      SDL_FreeSurface(d);
      ov_bench::SetRate(state, pixels, 1e6, "Mpix/s");
    });
  };
  sdl("scale nearest", false, scaled);
  sdl("scale linear", true, scaled);
#endif
#if defined(ORVANE_HAVE_PIXMAN_1)
  ov_bench::Row("blur 3x3", "pixman", [area](benchmark::State& state) {
    Image src(kW, kH), dst(kW, kH);
    pixman_image_t* s = Pixman(src);
    pixman_image_t* d = Pixman(dst);
    // 3 x 3 box kernel in 16.16: width, height, then nine weights of 1/9
    pixman_fixed_t kernel[11] = {pixman_int_to_fixed(3), pixman_int_to_fixed(3)};
    for (int i = 2; i < 11; ++i) kernel[i] = pixman_double_to_fixed(1.0 / 9.0);
    pixman_image_set_filter(s, PIXMAN_FILTER_CONVOLUTION, kernel, 11);
    pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
    for (auto _ : state)
      pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, kW, kH);
    pixman_image_unref(s);
    pixman_image_unref(d);
    ov_bench::SetRate(state, area, 1e6, "Mpix/s");
  });
  const auto pix = [](const char* bench_case, pixman_filter_t filter, double pixels) {
    ov_bench::Row(bench_case, "pixman", [filter, pixels](benchmark::State& state) {
      Image src(kW, kH), dst(kDW, kDH);
      pixman_image_t* s = Pixman(src);
      pixman_image_t* d = Pixman(dst);
      pixman_transform_t t;
      pixman_transform_init_scale(&t, pixman_double_to_fixed(double{kW} / kDW),
                                  pixman_double_to_fixed(double{kH} / kDH));
      pixman_image_set_transform(s, &t);
      pixman_image_set_filter(s, filter, nullptr, 0);
      pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
      for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, kDW, kDH);
      pixman_image_unref(s);
      pixman_image_unref(d);
      ov_bench::SetRate(state, pixels, 1e6, "Mpix/s");
    });
  };
  pix("scale nearest", PIXMAN_FILTER_NEAREST, scaled);
  pix("scale linear", PIXMAN_FILTER_BILINEAR, scaled);
#endif
}

const int kRegistered = (RegisterAll(), 0);

}  // namespace

BENCHMARK_MAIN();
