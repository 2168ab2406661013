// The wide row kernels of the blits, written once over a vector type V and
// included by blit_sse2.cpp (16-byte vectors) and blit_avx2.cpp (32-byte
// vectors, compiled for AVX2). Everything here has internal linkage, so each
// file keeps its own copy built for its own instruction set. The pixels left
// over at the end of a row go through the plain kernel of the same slot.
//
// Add() fills a kernel set from the two kernel lists: each blit slot that
// Row<K>() names a wide form for, and each effect slot of 16- or 32-bit
// pixels (Op<K>), gets its wide kernel.
//
// V provides: T, kBytes, Load, Store, Zero, Set16, Set32, And, Or, Xor,
// Select(m, a, b), Add16, Sub16, Add32, AddU8Sat, SubU8Sat, AddU16Sat,
// SubU16Sat, Mul16, Madd16, Srl16/Sll16/Srl32/Sll32<n>, CmpEq16, CmpEq32,
// CmpGt32, Unpack8Lo/Hi (with zero), PackU16, Widen16 (16-bit lanes to two
// vectors of 32-bit lanes, in pixel order) and Narrow32 (the reverse, values
// below 0x10000).
#pragma once

#include <cstring>

#include "rast/blit/blit_kernels.h"
#include "rast/blit/blit_rows.h"

namespace ovr {
namespace {

template <class V>
struct BlitWide {
  using T = typename V::T;
  static constexpr ptrdiff_t k16 = V::kBytes / 2;  // 16-bit pixels per vector
  static constexpr ptrdiff_t k32 = V::kBytes / 4;  // 32-bit pixels per vector

  static void BlitTail(BlitKernel k, uint8_t* d, const uint8_t* s, ptrdiff_t i, ptrdiff_t n, int db,
                       int sb, uint32_t mask) {
    if (i < n) PlainKernels().blit[k](d + i * db, s + i * sb, n - i, mask);
  }
  static void FxTail(FxKernel k, uint8_t* d, const uint8_t* s, const uint8_t* b, uint32_t c,
                     ptrdiff_t i, ptrdiff_t n, int bytes) {
    if (i < n)
      PlainKernels().fx[k](d + i * bytes, s + i * bytes, b ? b + i * bytes : nullptr, c, n - i);
  }

  // ---- Conversions --------------------------------------------------------

  // 5-6-5 or 5-5-5 in 32-bit lanes -> 0x00RRGGBB.
  template <bool k565>
  static T To32(T w) {
    if constexpr (k565) {
      return V::Or(V::Or(V::template Sll32<8>(V::And(w, V::Set32(0xF800))),
                         V::template Sll32<5>(V::And(w, V::Set32(0x07E0)))),
                   V::template Sll32<3>(V::And(w, V::Set32(0x001F))));
    } else {
      return V::Or(V::Or(V::template Sll32<9>(V::And(w, V::Set32(0x7C00))),
                         V::template Sll32<6>(V::And(w, V::Set32(0x03E0)))),
                   V::template Sll32<3>(V::And(w, V::Set32(0x001F))));
    }
  }
  // 0x..RRGGBB -> 5-6-5 or 5-5-5 in 32-bit lanes. The red and blue fields,
  // masked in place, meet at eight times their final position in one
  // multiply-add (blue * 1 + red * 2^11 or 2^10); green is moved there beside
  // them, and one shift brings the word down.
  template <bool k565>
  static T From32(T c) {
    const T rb =
        V::Madd16(V::And(c, V::Set32(0x00F800F8)), V::Set32(k565 ? 0x08000001 : 0x04000001));
    const T g = k565 ? V::template Srl32<2>(V::And(c, V::Set32(0xFC00)))
                     : V::template Srl32<3>(V::And(c, V::Set32(0xF800)));
    return V::template Srl32<3>(V::Or(rb, g));
  }

  template <bool k565, BlitKernel K>
  static void Conv16To32(uint8_t* d, const uint8_t* s, ptrdiff_t n, uint32_t mask) {
    ptrdiff_t i = 0;
    for (; i + k16 <= n; i += k16) {
      T lo, hi;
      V::Widen16(V::Load(s + i * 2), lo, hi);
      V::Store(d + i * 4, To32<k565>(lo));
      V::Store(d + i * 4 + V::kBytes, To32<k565>(hi));
    }
    BlitTail(K, d, s, i, n, 4, 2, mask);
  }

  template <bool k565, BlitKernel K>
  static void Conv32To16(uint8_t* d, const uint8_t* s, ptrdiff_t n, uint32_t mask) {
    ptrdiff_t i = 0;
    for (; i + k16 <= n; i += k16) {
      const T lo = From32<k565>(V::Load(s + i * 4));
      const T hi = From32<k565>(V::Load(s + i * 4 + V::kBytes));
      V::Store(d + i * 2, V::Narrow32(lo, hi));
    }
    BlitTail(K, d, s, i, n, 2, 4, mask);
  }

  // 5-6-5 -> 5-5-5 (k565) or 5-5-5 -> 5-6-5.
  template <bool k565, BlitKernel K>
  static void Conv16To16(uint8_t* d, const uint8_t* s, ptrdiff_t n, uint32_t mask) {
    ptrdiff_t i = 0;
    for (; i + k16 <= n; i += k16) {
      const T v = V::Load(s + i * 2);
      const T fields = k565 ? V::And(V::template Srl16<1>(v), V::Set16(0x7FE0))
                            : V::And(V::template Sll16<1>(v), V::Set16(0xFFC0));
      V::Store(d + i * 2, V::Or(fields, V::And(v, V::Set16(0x001F))));
    }
    BlitTail(K, d, s, i, n, 2, 2, mask);
  }

  // ---- Masked copies ------------------------------------------------------

  static void Mask16(uint8_t* d, const uint8_t* s, ptrdiff_t n, uint32_t mask) {
    const T m = V::Set16(static_cast<uint16_t>(mask));
    ptrdiff_t i = 0;
    for (; i + k16 <= n; i += k16) {
      const T v = V::Load(s + i * 2);
      V::Store(d + i * 2, V::Select(V::CmpEq16(v, m), V::Load(d + i * 2), v));
    }
    BlitTail(kBlitMask16, d, s, i, n, 2, 2, mask);
  }

  static void Mask32(uint8_t* d, const uint8_t* s, ptrdiff_t n, uint32_t mask) {
    const T m = V::Set32(mask);
    ptrdiff_t i = 0;
    for (; i + k32 <= n; i += k32) {
      const T v = V::Load(s + i * 4);
      V::Store(d + i * 4, V::Select(V::CmpEq32(v, m), V::Load(d + i * 4), v));
    }
    BlitTail(kBlitMask32, d, s, i, n, 4, 4, mask);
  }

  // ---- Format-5 alpha onto format 4 ---------------------------------------

  // (d * (256 - a) + s * a) >> 8 on every byte; with the switch off this is
  // d + floor((s - d) * a / 256) for the colour bytes. The even and odd
  // bytes are worked in 16-bit lanes as 256 * d + (s - d) * a, which is below
  // 2^16 and so exact in wrapping 16-bit arithmetic; no byte shuffles.
  static T Lerp(T s, T d) {
    const T a32 = V::template Srl32<24>(s);
    const T a = V::Or(a32, V::template Sll32<16>(a32));
    const T even = V::Set16(0x00FF), odd = V::Set16(0xFF00);
    const T de = V::And(d, even), se = V::And(s, even);
    const T dodd = V::template Srl16<8>(d), sodd = V::template Srl16<8>(s);
    const T re = V::Add16(V::template Sll16<8>(d), V::Mul16(V::Sub16(se, de), a));
    const T ro = V::Add16(V::And(d, odd), V::Mul16(V::Sub16(sodd, dodd), a));
    return V::Or(V::template Srl16<8>(re), V::And(ro, odd));
  }

  template <bool kMmx>
  static void Alpha5To4(uint8_t* d, const uint8_t* s, ptrdiff_t n, uint32_t mask) {
    const T m = V::Set32(mask), low24 = V::Set32(0xFFFFFF), k253 = V::Set32(253), z = V::Zero();
    ptrdiff_t i = 0;
    for (; i + k32 <= n; i += k32) {
      const T sv = V::Load(s + i * 4), dv = V::Load(d + i * 4);
      T r = Lerp(sv, dv);
      if constexpr (!kMmx) {
        const T a = V::template Srl32<24>(sv);
        r = V::Select(V::CmpGt32(a, k253), sv, V::And(r, low24));
        r = V::Select(V::Or(V::CmpEq32(a, z), V::CmpEq32(sv, m)), dv, r);
      }
      V::Store(d + i * 4, r);
    }
    BlitTail(kMmx ? kBlitAlpha5To4Mmx : kBlitAlpha5To4, d, s, i, n, 4, 4, mask);
  }

  // ---- Effect operations --------------------------------------------------

  static T MulBytes(T x, T y) {
    const T z = V::Zero();
    const T lo = V::template Srl16<8>(V::Mul16(V::Unpack8Lo(x, z), V::Unpack8Lo(y, z)));
    const T hi = V::template Srl16<8>(V::Mul16(V::Unpack8Hi(x, z), V::Unpack8Hi(y, z)));
    return V::PackU16(lo, hi);
  }

  // One 16-bit field moved to the top of the lane (shift left by `up`,
  // keeping `keep`), combined with saturation, and moved back.
  template <int kUp, bool kAdd>
  static T SatField(T x, T y, uint16_t keep) {
    const T k = V::Set16(keep);
    const T a = V::And(V::template Sll16<kUp>(x), k), b = V::And(V::template Sll16<kUp>(y), k);
    return V::template Srl16<kUp>(V::And(kAdd ? V::AddU16Sat(a, b) : V::SubU16Sat(a, b), k));
  }

  // One field at `shift` of `bits` bits: (x * y) >> bits, put back.
  template <int kShift, int kBits>
  static T MulField(T x, T y) {
    const T max = V::Set16((1 << kBits) - 1);
    const T a = V::And(V::template Srl16<kShift>(x), max),
            b = V::And(V::template Srl16<kShift>(y), max);
    return V::template Sll16<kShift>(V::template Srl16<kBits>(V::Mul16(a, b)));
  }

  template <FxKernel K>
  static T Op(T x, T y) {
    if constexpr (K == kFxCopy16 || K == kFxCopy32) {
      return x;
    } else if constexpr (K == kFxFill16 || K == kFxFill32) {
      return y;
    } else if constexpr (K == kFxHalf565 || K == kFxHalf555) {
      const T k = V::Set16(K == kFxHalf565 ? 0x7BEF : 0x3DEF);
      return V::Add16(V::And(V::template Srl16<1>(x), k), V::And(V::template Srl16<1>(y), k));
    } else if constexpr (K == kFxHalf555Exact) {  // (x & y) + ((x ^ y) >> 1) per field
      return V::Add16(V::And(V::And(x, y), V::Set16(0x7FFF)),
                      V::And(V::template Srl16<1>(V::Xor(x, y)), V::Set16(0x3DEF)));
    } else if constexpr (K == kFxHalf32) {
      const T k = V::Set32(0xFEFEFE);
      return V::template Srl32<1>(V::Add32(V::And(x, k), V::And(y, k)));
    } else if constexpr (K == kFxAdd565 || K == kFxSub565) {
      constexpr bool add = K == kFxAdd565;
      return V::Or(V::Or(SatField<0, add>(x, y, 0xF800), SatField<5, add>(x, y, 0xFC00)),
                   SatField<11, add>(x, y, 0xF800));
    } else if constexpr (K == kFxAdd555 || K == kFxSub555) {
      constexpr bool add = K == kFxAdd555;
      return V::Or(V::Or(SatField<1, add>(x, y, 0xF800), SatField<6, add>(x, y, 0xF800)),
                   SatField<11, add>(x, y, 0xF800));
    } else if constexpr (K == kFxAdd32) {
      return V::And(V::AddU8Sat(x, y), V::Set32(0xFFFFFF));
    } else if constexpr (K == kFxAdd32Top) {
      return V::AddU8Sat(x, y);
    } else if constexpr (K == kFxSub32) {
      return V::And(V::SubU8Sat(x, y), V::Set32(0xFFFFFF));
    } else if constexpr (K == kFxSub32Top) {
      return V::SubU8Sat(x, y);
    } else if constexpr (K == kFxMul565) {
      return V::Or(V::Or(MulField<11, 5>(x, y), MulField<5, 6>(x, y)), MulField<0, 5>(x, y));
    } else if constexpr (K == kFxMul555) {
      return V::Or(V::Or(MulField<10, 5>(x, y), MulField<5, 5>(x, y)), MulField<0, 5>(x, y));
    } else if constexpr (K == kFxMul32) {
      return V::And(MulBytes(x, y), V::Set32(0xFFFFFF));
    } else {
      static_assert(K == kFxMul32Top);
      return MulBytes(x, y);
    }
  }

  template <FxKernel K, int kPixelBytes>
  static void Fx(uint8_t* d, const uint8_t* s, const uint8_t* b, uint32_t c, ptrdiff_t n) {
    constexpr ptrdiff_t step = V::kBytes / kPixelBytes;
    ptrdiff_t i = 0;
    if (b) {
      for (; i + step <= n; i += step) {
        const ptrdiff_t o = i * kPixelBytes;
        V::Store(d + o, Op<K>(V::Load(s + o), V::Load(b + o)));
      }
    } else {
      const T cv = kPixelBytes == 2 ? V::Set16(static_cast<uint16_t>(c)) : V::Set32(c);
      for (; i + step <= n; i += step) {
        const ptrdiff_t o = i * kPixelBytes;
        V::Store(d + o, Op<K>(V::Load(s + o), cv));
      }
    }
    FxTail(K, d, s, b, c, i, n, kPixelBytes);
  }

  template <int kPixelBytes>
  static void FxCopy(uint8_t* d, const uint8_t* s, const uint8_t*, uint32_t, ptrdiff_t n) {
    std::memcpy(d, s, static_cast<size_t>(n) * kPixelBytes);
  }

  // The wide row kernel of effect slot K, whose pixels are 2 or 4 bytes.
  template <FxKernel K, int kPixelBytes>
  static constexpr FxRowFn FxRow() {
    if constexpr (K == kFxCopy16 || K == kFxCopy32)
      return FxCopy<kPixelBytes>;
    else
      return Fx<K, kPixelBytes>;
  }

  // A row kernel and its rectangle form into slot K.
  template <BlitKernel K, BlitRowFn F>
  static void Put(KernelSet& set) {
    set.blit[K] = F;
    set.rect[K] = RowsOf<F>;
  }

  // The wide row kernel of blit slot K, or null where the plain one stays.
  template <BlitKernel K>
  static constexpr BlitRowFn Row() {
    if constexpr (K == kBlitConv565To32 || K == kBlitConv555To32) {
      return Conv16To32<K == kBlitConv565To32, K>;
    } else if constexpr (K == kBlitConv32To565 || K == kBlitConv32To555) {
      return Conv32To16<K == kBlitConv32To565, K>;
    } else if constexpr (K == kBlitConv565To555 || K == kBlitConv555To565) {
      return Conv16To16<K == kBlitConv565To555, K>;
    } else if constexpr (K == kBlitMask16) {
      return Mask16;
    } else if constexpr (K == kBlitMask32) {
      return Mask32;
    } else if constexpr (K == kBlitAlpha5To4 || K == kBlitAlpha5To4Mmx) {
      return Alpha5To4<K == kBlitAlpha5To4Mmx>;
    } else {
      return nullptr;
    }
  }

  static void Add(KernelSet& set) {
#define OVR_WIDE_BLIT(name, ...) \
  if constexpr (Row<kBlit##name>() != nullptr) Put<kBlit##name, Row<kBlit##name>()>(set);
    OVR_BLIT_KERNELS(OVR_WIDE_BLIT)
#undef OVR_WIDE_BLIT
    // Every effect on 16- and 32-bit pixels; format 3 keeps the plain row.
#define OVR_WIDE_FX(name, ...)                 \
  if constexpr (kFxPixelBytes[kFx##name] != 3) \
    set.fx[kFx##name] = FxRow<kFx##name, kFxPixelBytes[kFx##name]>();
    OVR_FX_KERNELS(OVR_WIDE_FX)
#undef OVR_WIDE_FX
  }
};

}  // namespace
}  // namespace ovr
