// The plain row kernels: loops over the per-pixel forms of blit_pixels.h,
// and the choice between them and the wide kernels.
#include <cstring>

#include "rast/blit/blit_kernels.h"
#include "rast/blit/blit_pixels.h"
#include "rast/blit/blit_rows.h"
#include "rast/core/cpu.h"

namespace ovr {
namespace blit {
namespace {

// Same format, no mask: the row is copied byte for byte.
template <class S, class D, uint32_t (*)(uint32_t)>
void RowCopy(uint8_t* dst, const uint8_t* src, ptrdiff_t n, uint32_t) {
  std::memcpy(dst, src, static_cast<size_t>(n) * S::kBytes);
}

// Converted copy: dst = conv(src).
template <class S, class D, uint32_t (*Conv)(uint32_t)>
void RowConv(uint8_t* dst, const uint8_t* src, ptrdiff_t n, uint32_t) {
  for (ptrdiff_t i = 0; i < n; ++i)
    D::Store(dst + i * D::kBytes, Conv(S::Load(src + i * S::kBytes)));
}

// Masked copy testing the source word: src == mask leaves dst.
template <class S, class D, uint32_t (*Conv)(uint32_t)>
void RowMask(uint8_t* dst, const uint8_t* src, ptrdiff_t n, uint32_t mask) {
  for (ptrdiff_t i = 0; i < n; ++i) {
    const uint32_t s = S::Load(src + i * S::kBytes);
    if (s != mask) D::Store(dst + i * D::kBytes, Conv(s));
  }
}

// Masked copy testing the converted word: conv(src) == mask leaves dst.
template <class S, class D, uint32_t (*Conv)(uint32_t)>
void RowMaskConv(uint8_t* dst, const uint8_t* src, ptrdiff_t n, uint32_t mask) {
  for (ptrdiff_t i = 0; i < n; ++i) {
    const uint32_t c = Conv(S::Load(src + i * S::kBytes));
    if (c != mask) D::Store(dst + i * D::kBytes, c);
  }
}

// Format-5 source onto format 4, switch off: skipped when s == mask or a = 0,
// the source word when a >= 254, else d + floor((s - d) * a / 256) per
// channel with a top byte of 0.
struct AlphaOnto4 {
  static void Apply(uint32_t s, uint8_t* d, uint32_t mask) {
    const uint32_t a = s >> 24;
    if (s == mask || a == 0) return;
    Px32::Store(d, a >= 254 ? s : Lerp888(s, Px32::Load(d), a));
  }
};

// Format-5 source onto format 4, switch on: every byte, the top one too,
// becomes (d * (256 - a) + s * a) >> 8; nothing is skipped.
struct AlphaOnto4Mmx {
  static void Apply(uint32_t s, uint8_t* d, uint32_t) {
    const uint32_t a = s >> 24;
    Px32::Store(d, MapBytes<true>(s, Px32::Load(d), [a](uint32_t x, uint32_t y, int) {
                  return (y * (256 - a) + x * a) >> 8;
                }));
  }
};

// Format-5 source onto format 3: a = 0 skipped, a >= 254 the source's red,
// green and blue, else d + floor((s - d) * a / 256) per channel.
struct AlphaOnto3 {
  static void Apply(uint32_t s, uint8_t* d, uint32_t) {
    const uint32_t a = s >> 24;
    if (a == 0) return;
    Px24::Store(d, a >= 254 ? s : Lerp888(s, Px24::Load(d), a));
  }
};

// Format-5 source onto a 16-bit format with an alpha of its green width
// (bits 31-26 for 5-6-5, 31-27 for 5-5-5): a = 0 skipped, a at its maximum
// the converted source, else per channel at 8 bits
// (d + floor((s - d) * a / 2^bits)) cut to the channel's width.
template <class Ch, int kAlphaBits, uint32_t (*To16)(uint32_t)>
struct AlphaOnto16 {
  static void Apply(uint32_t s, uint8_t* d, uint32_t) {
    const uint32_t a = s >> (32 - kAlphaBits);
    if (a == 0) return;
    const uint32_t c = To16(s);
    if (a >= (1u << kAlphaBits) - 1) return Px16::Store(d, c);
    Px16::Store(d, Ch::Map(c, Px16::Load(d), [a](uint32_t x, uint32_t y, int bits) {
                  return LerpChannel(x << (8 - bits), y << (8 - bits), a, kAlphaBits) >> (8 - bits);
                }));
  }
};
using AlphaOnto565 = AlphaOnto16<Ch565, 6, C32To565>;
using AlphaOnto555 = AlphaOnto16<Ch555, 5, C32To555>;

template <class S, class D, class A>
void RowAlpha(uint8_t* dst, const uint8_t* src, ptrdiff_t n, uint32_t mask) {
  for (ptrdiff_t i = 0; i < n; ++i)
    A::Apply(S::Load(src + i * S::kBytes), dst + i * D::kBytes, mask);
}

template <class P, class Op>
void FxRow(uint8_t* dst, const uint8_t* src, const uint8_t* blend, uint32_t colour, ptrdiff_t n) {
  if (blend) {
    for (ptrdiff_t i = 0; i < n; ++i) {
      P::Store(dst + i * P::kBytes,
               Op::Px(P::Load(src + i * P::kBytes), P::Load(blend + i * P::kBytes)));
    }
  } else {
    for (ptrdiff_t i = 0; i < n; ++i) {
      P::Store(dst + i * P::kBytes, Op::Px(P::Load(src + i * P::kBytes), colour));
    }
  }
}

constexpr KernelSet BuildPlain() {
  KernelSet set;
#define OVR_PLAIN_BLIT(name, kind, S, D, fn)   \
  set.blit[kBlit##name] = Row##kind<S, D, fn>; \
  set.rect[kBlit##name] = RowsOf<Row##kind<S, D, fn>>;
  OVR_BLIT_KERNELS(OVR_PLAIN_BLIT)
#undef OVR_PLAIN_BLIT
#define OVR_PLAIN_FX(name, P, ...) set.fx[kFx##name] = FxRow<P, __VA_ARGS__>;
  OVR_FX_KERNELS(OVR_PLAIN_FX)
#undef OVR_PLAIN_FX
  return set;
}

// The set of a vector level (VectorLevel): bit 0 the SSE2 forms, bit 1 the
// AVX2 forms.
KernelSet BuildLevel(int level) {
  KernelSet set = BuildPlain();
#if defined(__x86_64__)
  if (level & 1) AddSse2Kernels(set);
  if (level & 2) AddAvx2Kernels(set);
#else
  (void)level;
#endif
  return set;
}

}  // namespace
}  // namespace blit

constinit const KernelSet gPlainKernels = blit::BuildPlain();

const KernelSet& KernelsFor(uint32_t features) {
  static const KernelSet wide[kVectorLevels - 1] = {blit::BuildLevel(1), blit::BuildLevel(2),
                                                    blit::BuildLevel(3)};
  const int level = VectorLevel(features);
  return level == 0 ? gPlainKernels : wide[level - 1];
}

const KernelSet& ActiveKernels() { return KernelsFor(Cpu().Features()); }

}  // namespace ovr
