// The text drawer's wide forms against its plain ones: the same strings of
// wide random characters (runs of every length, solid ones among them)
// drawn through each, with clipping, on every format, depth and mode; the
// frames must match byte for byte.
#include "rast/core/cpu.h"
#include "tests/cpu_level.h"
#include "tests/rast_font/font_fixture.h"

namespace font_test {
namespace {

using FontWide = FontTest;

TEST_F(FontWide, WideDrawersMatchThePlainOnes) {
  constexpr int kW = 150, kH = 48;
  int differs = 0;
  for (int format = 1; format <= 5; ++format)
    for (int depth : {8, 32})
      for (int mode : {0, 1, 2})
        for (uint32_t seed = 1; seed <= 12; ++seed) {
          std::mt19937 rng(seed * 7919 + uint32_t(format * 131 + depth * 3 + mode));
          CRF_FontRecord* font = CRF_Alloc(40);
          ASSERT_NE(font, nullptr);
          CRF_SetChrDepth(font, depth);
          CRF_DrawMode(font, mode);
          CRF_BackdropColour(font, static_cast<uint32_t>(rng()));
          CRF_SetMaxChrSize(font, 60, 30);
          for (int32_t i = 0; i < 40; ++i) {
            font->info[i] = {0, static_cast<int32_t>(rng() % 40), 0, {}};
            RawImage im = RandomImage(rng, depth, 60, 30);
            // long runs too: clear most mask pixels of some characters
            if (rng() % 2)
              for (uint32_t& v : im.px)
                if (v == im.mask && rng() % 8) v = depth == 8 ? rng() % 256 : uint32_t(rng());
            if (uint8_t* b = Compress(im)) CRF_SetChrBmp(font, i, b);
          }
          const int pitch = kW * (format == 1 || format == 2 ? 2 : format == 3 ? 3 : 4) + 5;
          std::vector<uint8_t> start(size_t(pitch * kH));
          for (uint8_t& b : start) b = static_cast<uint8_t>(rng());
          std::vector<uint8_t> str(1 + rng() % 10);
          for (uint8_t& c : str) c = static_cast<uint8_t>(rng() % 40);
          // colour alphas at the ends of the range as well as between
          const uint32_t alphas[] = {0, 255, static_cast<uint32_t>(rng() % 256)};
          const uint32_t colour = (static_cast<uint32_t>(rng()) & 0xFFFFFF) | alphas[seed % 3]
                                                                                  << 24;
          const int32_t view[4] = {int32_t(rng() % 20), int32_t(rng() % 10),
                                   kW - int32_t(rng() % 20), kH - int32_t(rng() % 10)};
          const int32_t x = int32_t(rng() % 60) - 20, y = int32_t(rng() % 30) - 10;
          std::vector<uint8_t> frames[2] = {start, start};
          for (bool wide : {false, true}) {
            const ov_test::CpuScope level(ovr::Cpu(), ov_test::LevelMask(wide));
            RAST_SetBuffer(frames[wide].data(), pitch, format);
            RAST_SetBufferViewPort(view[0], view[1], view[2], view[3]);
            CRF_Draw(font, str.data(), int32_t(str.size()), x, y, colour);
          }
          ASSERT_EQ(frames[0], frames[1])
              << "format " << format << " depth " << depth << " mode " << mode << " seed " << seed;
          if (frames[0] != start) ++differs;
          CRF_Free(font);
        }
  // The draws are not empty: most of them change the frame.
  EXPECT_GT(differs, 5 * 2 * 3 * 12 / 2);
}

}  // namespace
}  // namespace font_test
