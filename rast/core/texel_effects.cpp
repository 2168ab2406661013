// The texel effects: per-row operations on 32-bit pixels that the sprite
// draw modes chain. Byte effects work on all four bytes, alpha included.
#include <cstddef>

#include "rast/core/span_fill.h"

namespace ovr {
namespace {

// Applies op(s, t, k, a) to each of the four bytes of every pixel; s is the
// source byte, t the destination byte, k the colour byte, a the alpha byte.
template <class ByteOp>
inline void ByteEffect(const TexelEffect* e, int32_t count, ByteOp op) {
  const uint32_t k = static_cast<uint32_t>(e->colour);
  const uint32_t a = static_cast<uint32_t>(e->alpha) & 0xFF;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t s = e->src[i], t = e->dst[i];
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
      out |= (op((s >> shift) & 0xFF, (t >> shift) & 0xFF, (k >> shift) & 0xFF, a) & 0xFF) << shift;
    e->dst[i] = out;
  }
}

template <class WordOp>
inline void WordEffect(const TexelEffect* e, int32_t count, WordOp op) {
  const uint32_t c = static_cast<uint32_t>(e->colour), c2 = static_cast<uint32_t>(e->colour2);
  for (int32_t i = 0; i < count; ++i) e->dst[i] = op(e->src[i], c, c2);
}

// (s * k) >> 8
void EffectTint(const TexelEffect* e, int32_t n) {
  ByteEffect(e, n, [](uint32_t s, uint32_t, uint32_t k, uint32_t) { return (s * k) >> 8; });
}
// min(255, s + k)
void EffectAddColour(const TexelEffect* e, int32_t n) {
  ByteEffect(e, n,
             [](uint32_t s, uint32_t, uint32_t k, uint32_t) { return s + k > 255 ? 255 : s + k; });
}
// max(0, s - k)
void EffectSubColour(const TexelEffect* e, int32_t n) {
  ByteEffect(e, n, [](uint32_t s, uint32_t, uint32_t k, uint32_t) { return s > k ? s - k : 0; });
}
// (s * a + k * (256 - a)) >> 8
void EffectBlendColour(const TexelEffect* e, int32_t n) {
  ByteEffect(e, n, [](uint32_t s, uint32_t, uint32_t k, uint32_t a) {
    return (s * a + k * (256 - a)) >> 8;
  });
}
// (t >> 1) + (s >> 1)
void EffectAverageDest(const TexelEffect* e, int32_t n) {
  ByteEffect(e, n, [](uint32_t s, uint32_t t, uint32_t, uint32_t) { return (t >> 1) + (s >> 1); });
}
// min(255, t + s)
void EffectAddDest(const TexelEffect* e, int32_t n) {
  ByteEffect(e, n,
             [](uint32_t s, uint32_t t, uint32_t, uint32_t) { return t + s > 255 ? 255 : t + s; });
}
// (t * s) >> 8
void EffectMulDest(const TexelEffect* e, int32_t n) {
  ByteEffect(e, n, [](uint32_t s, uint32_t t, uint32_t, uint32_t) { return (t * s) >> 8; });
}
// whole word: colour
void EffectFill(const TexelEffect* e, int32_t n) {
  WordEffect(e, n, [](uint32_t, uint32_t c, uint32_t) { return c; });
}
// whole word: source AND colour
void EffectAndColour(const TexelEffect* e, int32_t n) {
  WordEffect(e, n, [](uint32_t s, uint32_t c, uint32_t) { return s & c; });
}
// whole word: source OR colour
void EffectOrColour(const TexelEffect* e, int32_t n) {
  WordEffect(e, n, [](uint32_t s, uint32_t c, uint32_t) { return s | c; });
}
// whole word: colour2 where source == colour, else source
void EffectReplaceKey(const TexelEffect* e, int32_t n) {
  WordEffect(e, n, [](uint32_t s, uint32_t c, uint32_t c2) { return s == c ? c2 : s; });
}

}  // namespace

// The effect codes; codes not listed (0 ends a chain, 8, 9, 13, 14) are empty.
#define OVR_TEXEL_EFFECTS(X) \
  X(1, EffectTint)           \
  X(2, EffectAddColour)      \
  X(3, EffectSubColour)      \
  X(4, EffectBlendColour)    \
  X(5, EffectAverageDest)    \
  X(6, EffectAddDest)        \
  X(7, EffectMulDest)        \
  X(10, EffectFill)          \
  X(11, EffectAndColour)     \
  X(12, EffectOrColour)      \
  X(15, EffectReplaceKey)

namespace {

constexpr TexelEffectFn EffectFor(int32_t code) {
  switch (code) {
#define OVR_X(code_, fn) \
  case code_:            \
    return &fn;
    OVR_TEXEL_EFFECTS(OVR_X)
#undef OVR_X
    default:
      return nullptr;
  }
}

}  // namespace

constinit const TexelEffectFn gTexelEffects[16] = {
    EffectFor(0),  EffectFor(1),  EffectFor(2),  EffectFor(3),  EffectFor(4),  EffectFor(5),
    EffectFor(6),  EffectFor(7),  EffectFor(8),  EffectFor(9),  EffectFor(10), EffectFor(11),
    EffectFor(12), EffectFor(13), EffectFor(14), EffectFor(15),
};

}  // namespace ovr
