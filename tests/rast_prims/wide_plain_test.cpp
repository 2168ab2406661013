// Seeded random differential test: every primitive that reaches the core's
// fillers draws the same bytes with the wide fillers and the plain ones, in
// every format and ink, with the MMX top-byte rule on and off.
#include "tests/ink_modes.h"
#include "tests/rast_prims/canvas.h"

namespace prims_test {
namespace {

constexpr int kW = 70, kH = 40;
const std::vector<int32_t> kModes = ov_test::InkModes({0, 3, 48});
constexpr int kAlphas[] = {0, 1, 14, 15, 16, 17, 100, 239, 240, 254, 255};

int Coord(std::mt19937& rng, int extent) { return int(rng() % uint32_t(extent + 40)) - 20; }

// One random operation, drawn identically from the same generator state.
void RandomOp(std::mt19937& rng, int op, int format) {
  const int mode = kModes[rng() % kModes.size()];
  const uint32_t colour = static_cast<uint32_t>(rng());
  const int x1 = Coord(rng, kW), y1 = Coord(rng, kH), x2 = Coord(rng, kW), y2 = Coord(rng, kH);
  const int32_t value = static_cast<int32_t>(ValueOf(colour, format));
  auto in = [&](int v, int extent) { return ((v % extent) + extent) % extent; };
  switch (op) {
    case 0:
      RAST_DrawStrip(in(y1, kH), std::min(in(x1, kW), in(x2, kW)), std::max(in(x1, kW), in(x2, kW)),
                     value, mode);
      break;
    case 1:
      RAST_Box(x1, y1, x2, y2, colour, (rng() % 2 ? 2 : 1) | (mode & 0xFFF0));
      break;
    case 2:
      RAST_ShadeBox(x1, y1, x2, y2, colour, uint32_t(rng()), uint32_t(rng()), uint32_t(rng()),
                    mode);
      break;
    case 3:
      RAST_HoriGouraudStrip(x1, colour, x2, uint32_t(rng()), y1);
      RAST_VertGouraudStrip(y1, colour, y2, uint32_t(rng()), x1);
      break;
    case 4:  // lines stay inside the buffer: they are not clipped
      RAST_WriteLine(in(x1, kW), in(y1, kH), in(x2, kW), rng() % 3 ? in(y1, kH) : in(y2, kH),
                     colour, mode);
      break;
    case 5:
      RAST_Ellipse(x1, y1, int(rng() % 40), int(rng() % 30), colour, (rng() % 3 == 0) | mode);
      break;
    default:
      RAST_Circle(x1, y1, int(rng() % 30), colour, (rng() % 3 == 0) | mode);
      break;
  }
}

using WidePlain = PrimsTest;

TEST_F(WidePlain, PrimitivesDrawTheSameBytes) {
  for (uint32_t seed = 1; seed <= 1500; ++seed) {
    std::mt19937 setup(seed);
    const int format = kFormats[setup() % 5];
    const int op = int(setup() % 7);
    RAST_SetInkAlpha(kAlphas[setup() % std::size(kAlphas)]);
    ovr::gState.mmx = int(setup() % 2);
    Canvas wide(format, kW, kH), plain(format, kW, kH);
    std::mt19937 fill(seed * 7919u);
    wide.FillRandom(fill);
    std::memcpy(plain.pixels(), wide.pixels(), size_t(wide.pitch()) * kH);
    const uint32_t opSeed = uint32_t(setup());
    for (bool w : {true, false}) {
      Canvas& canvas = w ? wide : plain;
      canvas.Bind();
      RAST_SetBufferViewPort(3, 2, kW - 3, kH - 2);
      const ov_test::CpuScope level(ovr::Cpu(), ov_test::LevelMask(w));
      std::mt19937 ops(opSeed);
      for (int k = 0; k < 6; ++k) RandomOp(ops, op, format);
    }
    ASSERT_EQ(wide.Memory(), plain.Memory())
        << "seed " << seed << " format " << format << " op " << op;
    ASSERT_TRUE(wide.GuardsIntact()) << "seed " << seed;
  }
}

}  // namespace
}  // namespace prims_test
