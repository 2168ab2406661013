// Sprite draw-mode descriptors: allocation, effect entries, the output
// effect and the builder from sprite draw-mode flags.
#include "rast/poly/sprite_draw_mode.h"

#include <new>

namespace ovr {
namespace {

// Keeps a sprite draw mode as a few switches plus a list of effect entries with a fixed capacity.
// An update resets the list and refills it, the tint entry first and then one entry per matching
// flag in table order, all appended through TPD_AddTexelEffect. It leaves mask compression and the
// output effect alone, so values given to their setters survive it.
void Reset(SpriteDrawMode* m) {
  *m = SpriteDrawMode{};
  m->maskCompression = 1;
  m->outputEffect = 1;
}

int32_t ArgValue(SpriteArg arg, uint32_t colour, int32_t level) {
  switch (arg) {
    case kArgColour:
      return static_cast<int32_t>(colour);
    case kArgLevel:
      return level;
    default:
      return 0;
  }
}

void AddEntry(SpriteDrawMode* m, int32_t id, int32_t source, int32_t p0, int32_t p1, int32_t p2) {
  TPD_AddTexelEffect(m, id, source, TPD_ROW_TEXELS, p0, p1, p2, 0);
}

// The entry of one flag. The blend towards the colour adds nothing at a full
// level and becomes a fill with the colour (a silhouette) at level 0 or less.
void AddFlagEntry(SpriteDrawMode* m, SpriteRule rule, int32_t id, int32_t source, SpriteArg a0,
                  SpriteArg a1, SpriteArg a2, uint32_t colour, int32_t level) {
  if (rule == kRuleBlendBelowFull) {
    if (level >= 255) return;
    if (level <= 0) {
      AddEntry(m, 10, source, static_cast<int32_t>(colour), 0, 0);
      return;
    }
  }
  // With flag 0x800 and level 128 this adds id 4 with the colour in p0 and 128 in p1.
  AddEntry(m, id, source, ArgValue(a0, colour, level), ArgValue(a1, colour, level),
           ArgValue(a2, colour, level));
}

}  // namespace
}  // namespace ovr

extern "C" {

OV_RAST_API SpriteDrawMode* TPD_Alloc(void) {
  auto* m = new (std::nothrow) SpriteDrawMode;
  // A failed allocation gives null, which Reset would dereference.
  if (m) ovr::Reset(m);
  return m;
}

OV_RAST_API int32_t TPD_Free(SpriteDrawMode* mode) {
  delete mode;
  return 0;
}

OV_RAST_API int32_t TPD_AddTexelEffect(SpriteDrawMode* mode, int32_t id, int32_t source,
                                       int32_t destination, int32_t p0, int32_t p1, int32_t p2,
                                       int32_t p3) {
  // An entry that finds the list full is dropped. The result is 0 either way, so only effectCount
  // shows whether it was added.
  if (!mode || mode->effectCount < 0 || mode->effectCount >= TPD_MAX_EFFECTS) return 0;
  mode->effects[mode->effectCount++] = TPD_EffectEntry{id, source, destination, p0, p1, p2, p3};
  return 0;
}

OV_RAST_API int32_t TPD_SetMaskCompression(SpriteDrawMode* mode, int32_t value) {
  if (!mode) return 0;
  // Only the lowest bit counts: 2 stores 0 and 3 stores 1.
  mode->maskCompression = value & 1;
  return mode->maskCompression;
}

OV_RAST_API int32_t TPD_GetMaskCompression(const SpriteDrawMode* mode) {
  return mode ? mode->maskCompression : 0;
}

OV_RAST_API int32_t TPD_GetGouruaudState(const SpriteDrawMode* mode) {
  return mode ? mode->gouraud : 0;
}

OV_RAST_API int32_t TPD_SetOutputEffect(SpriteDrawMode* mode, int32_t effect, int32_t parameter,
                                        int32_t alpha) {
  if (!mode) return 0;
  mode->outputParameter = parameter;
  // Stays 0 unless effect 2 keeps an alpha of 1 to 253.
  mode->outputAlpha = 0;
  if (effect < 1 || effect > 5) {
    mode->outputEffect = 0;
    return 0;
  }
  mode->outputEffect = effect;
  if (effect == 2) {
    // The ends of the alpha range need no blending: 0 turns effect 2 into 0, which draws nothing,
    // and 254 turns it into 1. The function still returns 1 in both cases.
    if (alpha <= 0)
      mode->outputEffect = 0;
    else if (alpha >= 254)
      mode->outputEffect = 1;
    else
      mode->outputAlpha = alpha;
  }
  return 1;
}

OV_RAST_API int32_t TPD_UpdateSpriteDrawMode(SpriteDrawMode* mode, uint32_t flags, uint32_t tint,
                                             uint32_t colour, int32_t level) {
  using namespace ovr;
  if (!mode) return 0;
  mode->transparent = (flags & kSpriteTransparent) ? 1 : 0;
  mode->filtered = (flags & kSpriteFiltered) ? 1 : 0;
  mode->gouraud = 0;
  // Restarting the count lets new entries overwrite the old ones, so repeated updates do not pile
  // up.
  mode->effectCount = 0;
  // Every colour bit counts: only a white tint leaves the texels alone.
  if ((tint & 0xFFFFFF) != 0xFFFFFF)
    AddEntry(mode, 1, TPD_ROW_TEXELS, static_cast<int32_t>(tint), 0, 0);
  if ((flags & kSpriteEffectBits) == 0) return 1;
// Each flag is tested on its own, so several can add entries in one update. Flags 0x80, 0x100 and
// 0x200 also switch Gouraud on.
#define OVR_X(flag, rule, id, source, a0, a1, a2, sets)              \
  if (flags & (flag)) {                                              \
    AddFlagEntry(mode, rule, id, source, a0, a1, a2, colour, level); \
    if (sets) mode->gouraud = 1;                                     \
  }
  OVR_SPRITE_FLAG_EFFECTS(OVR_X)
#undef OVR_X
  return 1;
}

OV_RAST_API SpriteDrawMode* TPD_BuildSpriteDrawMode(uint32_t flags, uint32_t tint, uint32_t colour,
                                                    int32_t level) {
  SpriteDrawMode* mode = TPD_Alloc();
  // When the allocation failed, the update returns at once on null and the caller receives null.
  // Otherwise the caller owns the mode and releases it with TPD_Free.
  TPD_UpdateSpriteDrawMode(mode, flags, tint, colour, level);
  return mode;
}

}  // extern "C"
