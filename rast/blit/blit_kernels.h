// The row kernels behind RAST_Blit and RAST_BlitFX, named once in two lists.
// Each list feeds the kernel enum, the plain table (blit_plain.cpp) and the
// wide overlays (blit_sse2.cpp, blit_avx2.cpp); the variant and effect
// tables refer to kernels by these names only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ovr {

// Copies n pixels of one row from src to dst. `mask` is the mask colour
// already in the form the kernel compares with (unused by solid kernels).
using BlitRowFn = void (*)(uint8_t* dst, const uint8_t* src, ptrdiff_t n, uint32_t mask);

// A whole clipped rectangle whose source and destination share no memory:
// h rows of w pixels, each row `pitch` bytes after the one before.
struct BlitRows {
  uint8_t* dst;
  const uint8_t* src;
  intptr_t dstPitch, srcPitch;
  ptrdiff_t w, h;
  size_t dstRowBytes, srcRowBytes;
  uint32_t mask;
};

// Copies a whole rectangle with one kernel: the row loop sits inside, so a
// blit of many short rows pays for one call and one set-up.
using BlitRectFn = void (*)(const BlitRows& r);

// dst[i] = op(src[i], blend ? blend[i] : colour) for n pixels of one row.
using FxRowFn = void (*)(uint8_t* dst, const uint8_t* src, const uint8_t* blend, uint32_t colour,
                         ptrdiff_t n);

// Blit kernels: name, source pixel, destination pixel, conversion; the
// masked forms compare the source word, or the converted word (MaskConv).
#define OVR_BLIT_KERNELS(X)                         \
  X(Copy16, Copy, Px16, Px16, Same)                 \
  X(Copy24, Copy, Px24, Px24, Same)                 \
  X(Copy32, Copy, Px32, Px32, Same)                 \
  X(Conv565To32, Conv, Px16, Px32, C565To32)        \
  X(Conv555To32, Conv, Px16, Px32, C555To32)        \
  X(Conv565To24, Conv, Px16, Px24, C565To32)        \
  X(Conv555To24, Conv, Px16, Px24, C555To32)        \
  X(Conv24To565, Conv, Px24, Px16, C32To565)        \
  X(Conv24To555, Conv, Px24, Px16, C32To555)        \
  X(Conv24To32, Conv, Px24, Px32, Same)             \
  X(Conv32To24, Conv, Px32, Px24, C32To24)          \
  X(Conv32To565, Conv, Px32, Px16, C32To565)        \
  X(Conv32To555, Conv, Px32, Px16, C32To555)        \
  X(Conv565To555, Conv, Px16, Px16, C565To555)      \
  X(Conv555To565, Conv, Px16, Px16, C555To565)      \
  X(Mask16, Mask, Px16, Px16, Same)                 \
  X(Mask24, Mask, Px24, Px24, Same)                 \
  X(Mask32, Mask, Px32, Px32, Same)                 \
  X(Mask565To32, Mask, Px16, Px32, C565To32)        \
  X(Mask555To32, Mask, Px16, Px32, C555To32)        \
  X(Mask565To24, Mask, Px16, Px24, C565To32)        \
  X(Mask555To24, Mask, Px16, Px24, C555To32)        \
  X(Mask24To565, MaskConv, Px24, Px16, C32To565)    \
  X(Mask24To555, MaskConv, Px24, Px16, C32To555)    \
  X(Mask24To32, Mask, Px24, Px32, Same)             \
  X(Mask32To24, Mask, Px32, Px24, C32To24)          \
  X(Mask32To565, Mask, Px32, Px16, C32To565)        \
  X(Mask32To555, Mask, Px32, Px16, C32To555)        \
  X(Alpha5To4, Alpha, Px32, Px32, AlphaOnto4)       \
  X(Alpha5To4Mmx, Alpha, Px32, Px32, AlphaOnto4Mmx) \
  X(Alpha5To3, Alpha, Px32, Px24, AlphaOnto3)       \
  X(Alpha5To1, Alpha, Px32, Px16, AlphaOnto565)     \
  X(Alpha5To2, Alpha, Px32, Px16, AlphaOnto555)

enum BlitKernel : uint8_t {
#define OVR_BLIT_ENUM(name, ...) kBlit##name,
  OVR_BLIT_KERNELS(OVR_BLIT_ENUM)
#undef OVR_BLIT_ENUM
      kBlitKernelCount,
  kBlitNone = kBlitKernelCount,
};

// Effect kernels: name, pixel, operation. Copy and Fill ignore the operand
// pixel or the colour respectively.
#define OVR_FX_KERNELS(X)               \
  X(Copy16, Px16, OpCopy)               \
  X(Copy32, Px32, OpCopy)               \
  X(Fill16, Px16, OpFill)               \
  X(Fill32, Px32, OpFill)               \
  X(Half565, Px16, OpHalf565)           \
  X(Half555, Px16, OpHalf555)           \
  X(Half555Exact, Px16, OpHalf555Exact) \
  X(Half32, Px32, OpHalf32)             \
  X(Add565, Px16, OpAdd16<Ch565>)       \
  X(Add555, Px16, OpAdd16<Ch555>)       \
  X(Add32, Px32, OpAdd32<false>)        \
  X(Add32Top, Px32, OpAdd32<true>)      \
  X(Sub565, Px16, OpSub16<Ch565>)       \
  X(Sub555, Px16, OpSub16<Ch555>)       \
  X(Sub32, Px32, OpSub32<false>)        \
  X(Sub32Top, Px32, OpSub32<true>)      \
  X(Mul565, Px16, OpMul16<Ch565>)       \
  X(Mul555, Px16, OpMul16<Ch555>)       \
  X(Mul24, Px24, OpMul32<false>)        \
  X(Mul32, Px32, OpMul32<false>)        \
  X(Mul32Top, Px32, OpMul32<true>)

enum FxKernel : uint8_t {
#define OVR_FX_ENUM(name, ...) kFx##name,
  OVR_FX_KERNELS(OVR_FX_ENUM)
#undef OVR_FX_ENUM
      kFxKernelCount,
  kFxNone = kFxKernelCount,
};

// The bytes of the lists' pixel columns (blit_pixels.h checks them against
// the pixel types), and of each effect kernel's pixel, for code that needs
// the size alone.
inline constexpr int kPx16Bytes = 2, kPx24Bytes = 3, kPx32Bytes = 4;
inline constexpr int kFxPixelBytes[kFxKernelCount] = {
#define OVR_FX_BYTES(name, P, ...) k##P##Bytes,
    OVR_FX_KERNELS(OVR_FX_BYTES)
#undef OVR_FX_BYTES
};

// A full set of kernels. The wide set starts as a copy of the plain one and
// the SSE2 and AVX2 forms replace the slots they implement.
struct KernelSet {
  BlitRowFn blit[kBlitKernelCount] = {};
  BlitRectFn rect[kBlitKernelCount] = {};  // rect[k] runs blit[k] over rows
  FxRowFn fx[kFxKernelCount] = {};
};

// The kernels of a feature word: the plain set with the SSE2 and then the
// AVX2 forms over the slots they implement, as far as the word and the
// processor have them. Built once per level.
const KernelSet& KernelsFor(uint32_t features);
// The plain set, constant-initialized: the wide kernels' row tails read it
// on every row, with no start-up check in the way.
extern const KernelSet gPlainKernels;
inline const KernelSet& PlainKernels() { return gPlainKernels; }
#if defined(__x86_64__)
// Replace the slots the SSE2 and AVX2 forms implement.
void AddSse2Kernels(KernelSet& set);
void AddAvx2Kernels(KernelSet& set);
#endif

// The kernel set a blit starting now uses: the one of Cpu().Features()
// (rast/core/cpu.h). The MMX switch does not choose kernels; it decides the
// pixel rules that differ (format-5 alpha onto format 4, the top byte of the
// 32-bit add, subtract and multiply), which are kernels of their own.
const KernelSet& ActiveKernels();

}  // namespace ovr
