// Rectangle effects on a 512 x 512 format-5 image: the 3 x 3 blur beside
// pixman's 3 x 3 convolution filter, OpenCV's cv::blur (replicated borders)
// and libgd's gdImageConvolution; scaling 512 x 512 to 800 x 600 (nearest and
// bilinear) beside SDL2's SDL_SoftStretch / SDL_SoftStretchLinear, a pixman
// scale transform and cv::resize; the fade beside cv::Mat::convertTo with a
// scale, the grey scale beside cv::transform with the grey weights on every
// colour channel (and cv::cvtColor to one grey channel) and libgd's
// gdImageGrayScale; the half-turn mirror beside cv::flip and gdImageFlipBoth.
// OpenCV runs on one thread. Rows "ours-noavx2" and "ours-plain" are our
// effects without the AVX2 kernels and with the plain ones only. Rates in
// megapixels of output per second.
#include <cstdint>
#include <random>
#include <vector>

#include "bench_common.h"
#include "levels.h"
#include "orvane/ov_rast.h"
#include "rast/core/cpu.h"
#include "tests/cpu_level.h"

#if defined(ORVANE_HAVE_SDL2)
#define SDL_MAIN_HANDLED
#include <SDL.h>
#endif
#if defined(ORVANE_HAVE_PIXMAN_1)
#include "pixman_peer.h"
#endif
#if defined(ORVANE_HAVE_OPENCV4)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif
#if defined(ORVANE_HAVE_GDLIB)
#include <gd.h>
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

// Our effect at the native level, without its AVX2 kernels, and with the
// plain kernels only (references).
template <class Fn>
void Ours(const char* bench_case, double pixels, Fn fn) {
  for (const ov_bench::Level& level : ov_bench::kLevels) {
    const uint32_t disabled = level.disabled;
    ov_bench::Row(bench_case, level.impl, [pixels, fn, disabled](benchmark::State& state) {
      const ov_test::CpuScope scope(ovr::Cpu(), disabled);
      Image src(kW, kH), dst(kDW, kDH);
      for (auto _ : state) fn(src, dst);
      ov_bench::SetRate(state, pixels, 1e6, "Mpix/s");
    });
  }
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
  // The weighted bilinear quality rounds its own way: no peer does that work.
  Ours("scale weighted", scaled,
       [](Image& s, Image& d) { RAST_ScaleSurface(s.desc, d.desc, 1111); });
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
    ov_bench::SetPixmanBox3x3(s, PIXMAN_REPEAT_PAD);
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
#if defined(ORVANE_HAVE_OPENCV4)
  cv::setNumThreads(1);
  // The rows share one shape: a source matrix over the image's pixels, a
  // destination matrix of the output size, and the work on both.
  const auto cv = [](const char* bench_case, const char* impl, double pixels, int dw, int dh,
                     void (*work)(const cv::Mat&, cv::Mat&)) {
    ov_bench::Row(bench_case, impl, [pixels, dw, dh, work](benchmark::State& state) {
      Image src(kW, kH), dst(dw, dh);
      const cv::Mat s(kH, kW, CV_8UC4, src.px.data());
      cv::Mat d(dh, dw, CV_8UC4, dst.px.data());
      for (auto _ : state) work(s, d);
      ov_bench::SetRate(state, pixels, 1e6, "Mpix/s");
    });
  };
  cv("blur 3x3", "opencv", area, kW, kH, [](const cv::Mat& s, cv::Mat& d) {
    cv::blur(s, d, cv::Size(3, 3), cv::Point(-1, -1), cv::BORDER_REPLICATE);
  });
  cv("scale nearest", "opencv", scaled, kDW, kDH,
     [](const cv::Mat& s, cv::Mat& d) { cv::resize(s, d, d.size(), 0, 0, cv::INTER_NEAREST); });
  cv("scale linear", "opencv", scaled, kDW, kDH,
     [](const cv::Mat& s, cv::Mat& d) { cv::resize(s, d, d.size(), 0, 0, cv::INTER_LINEAR); });
  cv("fade", "opencv", area, kW, kH,
     [](const cv::Mat& s, cv::Mat& d) { s.convertTo(d, -1, 0.99); });
  cv("grey scale", "opencv", area, kW, kH, [](const cv::Mat& s, cv::Mat& d) {
    // Bytes B, G, R, A: each colour byte becomes the weighted grey, alpha kept.
    const float b = 76.0f / 1024, g = 723.0f / 1024, r = 225.0f / 1024;
    const cv::Matx44f m(b, g, r, 0, b, g, r, 0, b, g, r, 0, 0, 0, 0, 1);
    cv::transform(s, d, m);
  });
  ov_bench::Row("grey scale", "opencv-cvtColor", [area](benchmark::State& state) {
    Image src(kW, kH);
    const cv::Mat s(kH, kW, CV_8UC4, src.px.data());
    cv::Mat grey(kH, kW, CV_8UC1);
    for (auto _ : state) cv::cvtColor(s, grey, cv::COLOR_BGRA2GRAY);
    ov_bench::SetRate(state, area, 1e6, "Mpix/s");
  });
  cv("mirror both", "opencv", area, kW, kH,
     [](const cv::Mat& s, cv::Mat& d) { cv::flip(s, d, -1); });
#endif
#if defined(ORVANE_HAVE_GDLIB)
  // A true-colour libgd image of random pixels, worked on in place.
  const auto gd = [](const char* bench_case, double pixels, void (*work)(gdImagePtr)) {
    ov_bench::Row(bench_case, "libgd", [pixels, work](benchmark::State& state) {
      gdImagePtr im = gdImageCreateTrueColor(kW, kH);
      std::mt19937 rng(1);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) im->tpixels[y][x] = static_cast<int>(rng() & 0x7FFFFFFFu);
      for (auto _ : state) work(im);
      gdImageDestroy(im);
      ov_bench::SetRate(state, pixels, 1e6, "Mpix/s");
    });
  };
  gd("blur 3x3", area, [](gdImagePtr im) {
    float box[3][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    gdImageConvolution(im, box, 9.0f, 0.0f);
  });
  gd("grey scale", area, [](gdImagePtr im) { gdImageGrayScale(im); });
  gd("mirror both", area, [](gdImagePtr im) { gdImageFlipBoth(im); });
#endif
}

const int kRegistered = (RegisterAll(), 0);

}  // namespace

BENCHMARK_MAIN();
