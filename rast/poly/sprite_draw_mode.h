// Sprite draw modes: the flag list that turns sprite draw-mode flags into
// texel effect entries, shared by the builder and its tests.
#pragma once

#include <cstdint>

#include "orvane/ov_rast.h"

namespace ovr {

// Where an effect entry's parameter comes from.
enum SpriteArg : int32_t { kArgZero, kArgColour, kArgLevel };

// How a flag's entry is added: always, or (the blend towards the colour)
// only below level 255, as a fill with the colour at level 0 or less.
enum SpriteRule : int32_t { kRuleAlways, kRuleBlendBelowFull };

// The flag bits with their effect entries, in the order they are appended:
// flag, rule, effect id, source row, p0, p1, p2, Gouraud switch. Every entry
// writes the texel row.
#define OVR_SPRITE_FLAG_EFFECTS(X)                                                     \
  X(0x40, kRuleAlways, 1, TPD_ROW_TEXELS, kArgLevel, kArgZero, kArgZero, 0)            \
  X(0x400, kRuleAlways, 10, TPD_ROW_TEXELS, kArgColour, kArgZero, kArgZero, 0)         \
  X(0x800, kRuleBlendBelowFull, 4, TPD_ROW_TEXELS, kArgColour, kArgLevel, kArgZero, 0) \
  X(0x1000, kRuleAlways, 2, TPD_ROW_TEXELS, kArgColour, kArgZero, kArgZero, 0)         \
  X(0x2000, kRuleAlways, 3, TPD_ROW_TEXELS, kArgColour, kArgZero, kArgZero, 0)         \
  X(0x10000, kRuleAlways, 11, TPD_ROW_TEXELS, kArgColour, kArgZero, kArgZero, 0)       \
  X(0x20000, kRuleAlways, 12, TPD_ROW_TEXELS, kArgColour, kArgZero, kArgZero, 0)       \
  X(0x4000, kRuleAlways, 15, TPD_ROW_TEXELS, kArgColour, kArgZero, kArgLevel, 0)       \
  X(0x80, kRuleAlways, 7, TPD_ROW_GOURAUD, kArgColour, kArgZero, kArgLevel, 1)         \
  X(0x100, kRuleAlways, 5, TPD_ROW_GOURAUD, kArgColour, kArgZero, kArgLevel, 1)        \
  X(0x200, kRuleAlways, 6, TPD_ROW_GOURAUD, kArgColour, kArgZero, kArgLevel, 1)

// Flags bit 0: transparent; bit 31: filtered.
inline constexpr uint32_t kSpriteTransparent = 0x1;
inline constexpr uint32_t kSpriteFiltered = 0x80000000u;
// Bits besides those two: without any, no flag effect is added.
inline constexpr uint32_t kSpriteEffectBits = 0x7FFFFFFEu;

}  // namespace ovr
