// RAST_BlitFX: the blit with per-pixel effects against the source blend
// target or a constant colour, some of which write back into the source.
#include <array>

#include "orvane/ov_rast.h"
#include "rast/blit/blit_kernels.h"
#include "rast/blit/blit_run.h"
#include "rast/core/colour.h"
#include "rast/core/render_state.h"

namespace ovr::blit {
namespace {

// The effects by code (bit 0 cleared, except for the move).
#define OVR_FX_EFFECTS(X) \
  X(Move, 0x1)            \
  X(Half, 0x20)           \
  X(Add, 0x40)            \
  X(Sub, 0x80)            \
  X(Mul, 0x2000)          \
  X(MulBlend, 0x400)

enum Effect : uint8_t {
#define OVR_FX_EFFECT_ENUM(name, code) kEffect##name,
  OVR_FX_EFFECTS(OVR_FX_EFFECT_ENUM)
#undef OVR_FX_EFFECT_ENUM
      kEffectCount,
};

constexpr int32_t kEffectCodes[kEffectCount] = {
#define OVR_FX_EFFECT_CODE(name, code) code,
    OVR_FX_EFFECTS(OVR_FX_EFFECT_CODE)
#undef OVR_FX_EFFECT_CODE
};

// A kernel with the MMX switch off and on (the same one unless the switch
// changes the top-byte rule).
struct Switched {
  FxKernel off = kFxNone, on = kFxNone;
};
constexpr Switched K(FxKernel k) { return {k, k}; }
constexpr Switched K(FxKernel off, FxKernel on) { return {off, on}; }
constexpr Switched kNone{};

struct FxVariant {
  Effect effect;
  int8_t format;        // source format
  Switched blendDest;   // fxSource 1: destination = op(s, b)
  Switched blendSrc;    // fxSource 1: then source = op(s, c)
  Switched colourDest;  // fxSource other: destination = op(s, c)
  Switched colourSrc;   // fxSource other: then source = op(s, c)
};

constexpr Switched kAdd32 = K(kFxAdd32, kFxAdd32Top), kSub32 = K(kFxSub32, kFxSub32Top),
                   kMul32 = K(kFxMul32, kFxMul32Top);

constexpr FxVariant kFxVariants[] = {
    // effect, format, fxSource 1: dest, source, fxSource other: dest, source
    // move: destination = s; then source = c.
    {kEffectMove, 1, K(kFxCopy16), K(kFxFill16), K(kFxCopy16), K(kFxFill16)},
    {kEffectMove, 2, K(kFxCopy16), K(kFxFill16), K(kFxCopy16), K(kFxFill16)},
    {kEffectMove, 4, K(kFxCopy32), K(kFxFill32), K(kFxCopy32), K(kFxFill32)},
    // half: destination = half(s, b); or destination = s, then source = half(s, c).
    {kEffectHalf, 1, K(kFxHalf565), kNone, K(kFxCopy16), K(kFxHalf565)},
    {kEffectHalf, 2, K(kFxHalf555Exact), kNone, K(kFxCopy16), K(kFxHalf555)},
    {kEffectHalf, 4, K(kFxHalf32), kNone, K(kFxCopy32), K(kFxHalf32)},
    // add: destination = add(s, b); or source = destination = add(s, c).
    {kEffectAdd, 1, K(kFxAdd565), kNone, K(kFxAdd565), K(kFxAdd565)},
    {kEffectAdd, 2, K(kFxAdd555), kNone, K(kFxAdd555), K(kFxAdd555)},
    {kEffectAdd, 4, kAdd32, kNone, kAdd32, kAdd32},
    // sub: destination = sub(s, b); or source = destination = sub(s, c).
    {kEffectSub, 1, K(kFxSub565), kNone, K(kFxSub565), K(kFxSub565)},
    {kEffectSub, 2, K(kFxSub555), kNone, K(kFxSub555), K(kFxSub555)},
    {kEffectSub, 4, kSub32, kNone, kSub32, kSub32},
    // mul: destination = mul(s, b) or mul(s, c); the source is unchanged.
    {kEffectMul, 1, K(kFxMul565), kNone, K(kFxMul565), kNone},
    {kEffectMul, 2, K(kFxMul555), kNone, K(kFxMul555), kNone},
    {kEffectMul, 3, K(kFxMul24), kNone, K(kFxMul24), kNone},
    {kEffectMul, 4, kMul32, kNone, kMul32, kNone},
    {kEffectMul, 5, kMul32, kNone, kMul32, kNone},
    // 0x400: destination = mul(s, b); nothing with the colour.
    {kEffectMulBlend, 1, K(kFxMul565), kNone, kNone, kNone},
    {kEffectMulBlend, 2, K(kFxMul555), kNone, kNone, kNone},
    {kEffectMulBlend, 4, kMul32, kNone, kNone, kNone},
};

// kFxVariants indexed by [effect][source format]; -1: does nothing.
constexpr auto kFxIndex = [] {
  std::array<std::array<int8_t, 6>, kEffectCount> index{};
  for (auto& row : index) row.fill(-1);
  for (size_t i = 0; i < std::size(kFxVariants); ++i) {
    index[kFxVariants[i].effect][static_cast<size_t>(kFxVariants[i].format)] =
        static_cast<int8_t>(i);
  }
  return index;
}();

const FxVariant* FindFx(int32_t fxMode, int32_t format) {
  if (!ValidFormat(format)) return nullptr;
  const int32_t code = fxMode == 1 ? 1 : (fxMode & ~1);
  for (size_t e = 0; e < kEffectCount; ++e) {
    if (kEffectCodes[e] != code) continue;
    const int8_t i = kFxIndex[e][static_cast<size_t>(format)];
    return i < 0 ? nullptr : &kFxVariants[i];
  }
  return nullptr;
}

// The effects write pixels in the source's format: a target of another
// pixel size or layout is not drawn into (formats 4 and 5 share a layout).
bool SameLayout(int32_t a, int32_t b) {
  return a == b || (a >= kFormatX888 && b >= kFormatX888 && ValidFormat(a) && ValidFormat(b));
}

FxRowFn Pick(const KernelSet& set, Switched k, bool mmx) {
  const FxKernel kernel = mmx ? k.on : k.off;
  return kernel == kFxNone ? nullptr : set.fx[kernel];
}

}  // namespace
}  // namespace ovr::blit

extern "C" OV_RAST_API void RAST_BlitFX(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dx,
                                        int32_t dy, int32_t blitMode, int32_t maskColour,
                                        int32_t fxMode, int32_t fxColour, int32_t fxSource,
                                        int32_t /*reserved*/) {
  using namespace ovr;
  using namespace ovr::blit;
  if (fxMode == 0) return RAST_Blit(x1, y1, x2, y2, dx, dy, maskColour, blitMode);
  const RenderTarget& src = gState.src;
  const FxVariant* v = FindFx(fxMode, src.format);
  if (!v || !SameLayout(gState.dest.format, src.format)) return;
  const bool withBlend = fxSource == 1;
  const bool mmx = gState.mmx != 0;
  const KernelSet& set = ActiveKernels();
  FxPass pass;
  pass.toDest = Pick(set, withBlend ? v->blendDest : v->colourDest, mmx);
  pass.toSource = Pick(set, withBlend ? v->blendSrc : v->colourSrc, mmx);
  if (!pass.toDest) return;
  // The move writes the colour word as it stands into 32-bit pixels; every
  // other colour is converted to the source's format.
  const uint32_t colour = static_cast<uint32_t>(fxColour);
  pass.colour = (v->effect == kEffectMove && BytesPerPixel(src.format) == 4)
                    ? colour
                    : RGBForFormat(colour, src.format);
  if (withBlend && v->effect != kEffectMove) {
    if (!SameLayout(gState.srcBlend.format, src.format)) return;
    pass.blend = &gState.srcBlend;
  }
  BlitRect r;
  if (!ClipBlit(x1, y1, x2, y2, dx, dy, gState.view, &r)) return;
  RunFxRows(pass, gState.dest, src, r);
}
