// RAST_Blit: a clipped rectangle copy from the source target to the
// destination target, converting between the pixel formats, with a masked
// mode that leaves out the mask colour and blends format-5 sources.
#include <array>

#include "orvane/ov_rast.h"
#include "rast/blit/blit_kernels.h"
#include "rast/blit/blit_run.h"
#include "rast/core/colour.h"
#include "rast/core/render_state.h"

namespace ovr::blit {
namespace {

// How the mode-1 kernel compares with the mask colour: with the colour in
// the format named by the value (RGBForFormat).
enum class MaskTest : uint8_t {
  kNone = kFormatNone,  // no test
  k565 = kFormat565,    // the mask colour converted to 5-6-5
  k555 = kFormat555,    // the mask colour converted to 5-5-5
  kLow24 = kFormat888,  // maskColour & 0xFFFFFF
  kWord = kFormatA888,  // all 32 bits of maskColour
};

// What mode values other than 0 and 1 draw.
enum class Modes : uint8_t {
  kOnly01,     // nothing
  kEvenSolid,  // even: a solid copy, odd: nothing
  kBit0,       // bit 0 alone chooses masked (1) or solid (0)
  kSolid,      // always a solid copy, mode 1 too
};

struct BlitVariant {
  uint8_t dst, src;      // format codes
  BlitKernel solid;      // mode 0
  BlitKernel masked;     // mode 1, MMX switch off
  BlitKernel maskedMmx;  // mode 1, MMX switch on
  MaskTest mask;
  Modes modes;
};

constexpr BlitVariant kVariants[] = {
    // dst, src, solid copy, mode 1 switch off, mode 1 switch on, mask test, modes 2+
    {1, 1, kBlitCopy16, kBlitMask16, kBlitMask16, MaskTest::k565, Modes::kOnly01},
    {2, 2, kBlitCopy16, kBlitMask16, kBlitMask16, MaskTest::k555, Modes::kOnly01},
    {3, 3, kBlitCopy24, kBlitMask24, kBlitMask24, MaskTest::kLow24, Modes::kOnly01},
    {4, 4, kBlitCopy32, kBlitMask32, kBlitMask32, MaskTest::kWord, Modes::kOnly01},
    {5, 5, kBlitCopy32, kBlitMask32, kBlitMask32, MaskTest::kWord, Modes::kOnly01},
    {4, 5, kBlitCopy32, kBlitAlpha5To4, kBlitAlpha5To4Mmx, MaskTest::kWord, Modes::kOnly01},
    {3, 5, kBlitConv32To24, kBlitAlpha5To3, kBlitAlpha5To3, MaskTest::kNone, Modes::kEvenSolid},
    {1, 5, kBlitConv32To565, kBlitAlpha5To1, kBlitAlpha5To1, MaskTest::kNone, Modes::kEvenSolid},
    {2, 5, kBlitConv32To555, kBlitAlpha5To2, kBlitAlpha5To2, MaskTest::kNone, Modes::kEvenSolid},
    {4, 1, kBlitConv565To32, kBlitMask565To32, kBlitMask565To32, MaskTest::k565, Modes::kBit0},
    {4, 2, kBlitConv555To32, kBlitMask555To32, kBlitMask555To32, MaskTest::k555, Modes::kBit0},
    {3, 1, kBlitConv565To24, kBlitMask565To24, kBlitMask565To24, MaskTest::k565, Modes::kBit0},
    {3, 2, kBlitConv555To24, kBlitMask555To24, kBlitMask555To24, MaskTest::k555, Modes::kBit0},
    {1, 3, kBlitConv24To565, kBlitMask24To565, kBlitMask24To565, MaskTest::k565, Modes::kBit0},
    {2, 3, kBlitConv24To555, kBlitMask24To555, kBlitMask24To555, MaskTest::k555, Modes::kBit0},
    {4, 3, kBlitConv24To32, kBlitMask24To32, kBlitMask24To32, MaskTest::kWord, Modes::kBit0},
    {3, 4, kBlitConv32To24, kBlitMask32To24, kBlitMask32To24, MaskTest::kWord, Modes::kBit0},
    {2, 4, kBlitConv32To555, kBlitMask32To555, kBlitMask32To555, MaskTest::kWord, Modes::kBit0},
    {1, 4, kBlitConv32To565, kBlitMask32To565, kBlitMask32To565, MaskTest::kWord, Modes::kBit0},
    {1, 2, kBlitConv555To565, kBlitConv555To565, kBlitConv555To565, MaskTest::kNone, Modes::kSolid},
    {2, 1, kBlitConv565To555, kBlitConv565To555, kBlitConv565To555, MaskTest::kNone, Modes::kSolid},
    // A format-5 destination from the other formats is drawn as format 4.
    {5, 1, kBlitConv565To32, kBlitMask565To32, kBlitMask565To32, MaskTest::k565, Modes::kBit0},
    {5, 2, kBlitConv555To32, kBlitMask555To32, kBlitMask555To32, MaskTest::k555, Modes::kBit0},
    {5, 3, kBlitConv24To32, kBlitMask24To32, kBlitMask24To32, MaskTest::kWord, Modes::kBit0},
    {5, 4, kBlitCopy32, kBlitMask32, kBlitMask32, MaskTest::kWord, Modes::kOnly01},
};

// kVariants indexed by [destination format][source format]; -1: no variant.
constexpr auto kVariantIndex = [] {
  std::array<std::array<int8_t, 6>, 6> index{};
  for (auto& row : index) row.fill(-1);
  for (size_t i = 0; i < std::size(kVariants); ++i) {
    index[static_cast<size_t>(kVariants[i].dst)][static_cast<size_t>(kVariants[i].src)] =
        static_cast<int8_t>(i);
  }
  return index;
}();

const BlitVariant* FindVariant(int32_t dst, int32_t src) {
  if (!ValidFormat(dst) || !ValidFormat(src)) return nullptr;
  const int8_t i = kVariantIndex[static_cast<size_t>(dst)][static_cast<size_t>(src)];
  return i < 0 ? nullptr : &kVariants[i];
}

// The kernel a mode selects, or kBlitNone when the mode draws nothing.
BlitKernel KernelForMode(const BlitVariant& v, int32_t mode, bool mmx) {
  const BlitKernel masked = mmx ? v.maskedMmx : v.masked;
  if (mode == 0) return v.solid;
  if (mode == 1) return v.modes == Modes::kSolid ? v.solid : masked;
  switch (v.modes) {
    case Modes::kOnly01:
      return kBlitNone;
    case Modes::kEvenSolid:
      return (mode & 1) ? kBlitNone : v.solid;
    case Modes::kBit0:
      return (mode & 1) ? masked : v.solid;
    case Modes::kSolid:
      return v.solid;
  }
  return kBlitNone;
}

}  // namespace
}  // namespace ovr::blit

extern "C" OV_RAST_API void RAST_Blit(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dx,
                                      int32_t dy, int32_t maskColour, int32_t mode) {
  using namespace ovr;
  using namespace ovr::blit;
  const RenderTarget& dst = gState.dest;
  const RenderTarget& src = gState.src;
  const BlitVariant* v = FindVariant(dst.format, src.format);
  if (!v) return;
  const BlitKernel kernel = KernelForMode(*v, mode, gState.mmx != 0);
  if (kernel == kBlitNone) return;
  BlitRect r;
  if (!ClipBlit(x1, y1, x2, y2, dx, dy, gState.view, &r)) return;
  RunBlitRows(ActiveKernels(), kernel, dst, src, r,
              RGBForFormat(static_cast<uint32_t>(maskColour), static_cast<int32_t>(v->mask)));
}
