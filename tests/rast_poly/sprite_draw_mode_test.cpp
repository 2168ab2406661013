// Sprite draw-mode descriptors: defaults, entries, the output effect rules
// and the builder from sprite draw-mode flags, driven by the flag list.
#include "rast/poly/sprite_draw_mode.h"

#include <gtest/gtest.h>

#include <vector>

#include "orvane/ov_rast.h"

namespace {

// The fields that differ from one effect to the next; the defaulted equality lets whole effect
// lists be compared in one EXPECT_EQ, so a missing, extra or misplaced entry fails.
struct Entry {
  int32_t id, source, p0, p1, p2;
  bool operator==(const Entry&) const = default;
};

// Copies the first effectCount entries in stored order. It also expects TPD_ROW_TEXELS and a zero
// p3 in each entry, so it suits descriptors filled by the builder or the update, not ones with
// hand-made entries such as those of the 33-effect test.
std::vector<Entry> EntriesOf(const SpriteDrawMode* m) {
  std::vector<Entry> out;
  for (int32_t i = 0; i < m->effectCount; ++i) {
    const TPD_EffectEntry& e = m->effects[i];
    EXPECT_EQ(e.destination, TPD_ROW_TEXELS);
    EXPECT_EQ(e.p3, 0);
    out.push_back({e.id, e.source, e.p0, e.p1, e.p2});
  }
  return out;
}

TEST(SpriteDrawMode, FreshDescriptorDefaults) {
  SpriteDrawMode* m = TPD_Alloc();
  // Fatal on purpose: the lines below dereference the descriptor.
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->transparent, 0);
  EXPECT_EQ(m->filtered, 0);
  EXPECT_EQ(TPD_GetMaskCompression(m), 1);
  EXPECT_EQ(m->effectCount, 0);
  EXPECT_EQ(m->outputEffect, 1);
  EXPECT_EQ(m->outputParameter, 0);
  EXPECT_EQ(m->outputAlpha, 0);
  EXPECT_EQ(TPD_GetGouruaudState(m), 0);
  // The setter returns the state now stored, not a success code or the previous value. Both inputs
  // here end up as their lowest bit: 6 gives 0 and 3 gives 1.
  EXPECT_EQ(TPD_SetMaskCompression(m, 6), 0);
  EXPECT_EQ(TPD_GetMaskCompression(m), 0);
  EXPECT_EQ(TPD_SetMaskCompression(m, 3), 1);
  EXPECT_EQ(TPD_Free(m), 0);
  // null descriptors
  EXPECT_EQ(TPD_Free(nullptr), 0);
  EXPECT_EQ(TPD_GetMaskCompression(nullptr), 0);
  EXPECT_EQ(TPD_GetGouruaudState(nullptr), 0);
  EXPECT_EQ(TPD_SetMaskCompression(nullptr, 1), 0);
  EXPECT_EQ(TPD_SetOutputEffect(nullptr, 1, 0, 0), 0);
  EXPECT_EQ(TPD_UpdateSpriteDrawMode(nullptr, 0, 0, 0, 0), 0);
  EXPECT_EQ(TPD_AddTexelEffect(nullptr, 1, 0, 0, 0, 0, 0, 0), 0);
}

TEST(SpriteDrawMode, ThirtyThirdEffectIsIgnored) {
  SpriteDrawMode* m = TPD_Alloc();
  // i runs from 0 to 32, and the call that finds the list full returns 0 just like the others, so
  // only effectCount shows that an entry was dropped.
  for (int32_t i = 0; i < 33; ++i) EXPECT_EQ(TPD_AddTexelEffect(m, 2, 0, 1, i, 0, 0, 7), 0);
  EXPECT_EQ(m->effectCount, 32);
  // p0 holds the loop index, so 31 in the last slot proves that the extra call did not overwrite
  // it.
  EXPECT_EQ(m->effects[31].p0, 31);
  EXPECT_EQ(m->effects[31].destination, 1);
  EXPECT_EQ(m->effects[31].p3, 7);
  TPD_Free(m);
}

// Alpha matters to effect 2 alone: 0 stores effect 0, 1 to 253 are kept, and 254 and up turn into
// effect 1 with alpha 0. Ids outside 1..5 return 0 and store effect 0, while effect 2 at alpha 0
// stores the same but returns 1.
TEST(SpriteDrawMode, OutputEffectRules) {
  struct Case {
    int32_t effect, alpha, result, stored, storedAlpha;
  } cases[] = {
      {1, 99, 1, 1, 0},  {2, 0, 1, 0, 0},   {2, 1, 1, 2, 1},  {2, 253, 1, 2, 253},
      {2, 254, 1, 1, 0}, {2, 255, 1, 1, 0}, {3, 50, 1, 3, 0}, {4, 50, 1, 4, 0},
      {5, 50, 1, 5, 0},  {0, 50, 0, 0, 0},  {6, 50, 0, 0, 0}, {-1, 50, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // A fresh descriptor starts with output effect 1, so a stored 0 must have been written by the
    // call.
    SpriteDrawMode* m = TPD_Alloc();
    EXPECT_EQ(TPD_SetOutputEffect(m, c.effect, 77, c.alpha), c.result)
        << c.effect << "/" << c.alpha;
    EXPECT_EQ(m->outputEffect, c.stored) << c.effect << "/" << c.alpha;
    EXPECT_EQ(m->outputAlpha, c.storedAlpha) << c.effect << "/" << c.alpha;
    // The parameter is stored even when the effect id is refused.
    EXPECT_EQ(m->outputParameter, 77);
    TPD_Free(m);
  }
}

// Every flag of the list alone, then all of them together in list order.
TEST(SpriteDrawMode, FlagsAddTheirEffectsInListOrder) {
  using namespace ovr;
  // Colour and level are different and non-zero, so swapped or dropped arguments show up in the
  // entries.
  const uint32_t colour = 0x11223344;
  const int32_t level = 100;
  std::vector<Entry> all;
  uint32_t allFlags = 0;
  bool anyGouraud = false;
// Expands once per row of the flag list. The row's symbolic arguments become the colour, the level
// or 0 to form the expected entry, and a descriptor built from that flag alone must hold exactly
// this entry. The white tint adds none of its own.
#define OVR_X(flag, rule, id, source, a0, a1, a2, sets)                         \
  {                                                                             \
    auto arg = [&](ovr::SpriteArg a) {                                          \
      return a == ovr::kArgColour  ? static_cast<int32_t>(colour)               \
             : a == ovr::kArgLevel ? level                                      \
                                   : 0;                                         \
    };                                                                          \
    const Entry e{id, source, arg(a0), arg(a1), arg(a2)};                       \
    SpriteDrawMode* m = TPD_BuildSpriteDrawMode(flag, 0xFFFFFF, colour, level); \
    EXPECT_EQ(EntriesOf(m), std::vector<Entry>{e}) << "flag " << (flag);        \
    EXPECT_EQ(TPD_GetGouruaudState(m), sets) << "flag " << (flag);              \
    TPD_Free(m);                                                                \
    all.push_back(e);                                                           \
    allFlags |= (flag);                                                         \
    anyGouraud = anyGouraud || (sets);                                          \
  }
  OVR_SPRITE_FLAG_EFFECTS(OVR_X)
#undef OVR_X
  SpriteDrawMode* m = TPD_BuildSpriteDrawMode(allFlags, 0xFFFFFF, colour, level);
  // The expected entries were collected in list order, so this checks the order in which the
  // builder applies the flags as well as their presence.
  EXPECT_EQ(EntriesOf(m), all);
  EXPECT_EQ(TPD_GetGouruaudState(m), anyGouraud ? 1 : 0);
  TPD_Free(m);
}

// The tint's top byte is ignored: 0xFFFFFFFF adds nothing, just like 0xFFFFFF. Bit 0 of the flags
// sets transparent and bit 31 sets filtered, which is why the 0x801 rows expect transparent even
// when level 255 leaves the list empty.
TEST(SpriteDrawMode, TintLevelAndSwitches) {
  struct Case {
    uint32_t flags, tint;
    int32_t level;
    std::vector<Entry> entries;
    int32_t transparent, filtered;
  } cases[] = {
      {0, 0xFFFFFF, 0, {}, 0, 0},
      {0, 0xFFFFFFFF, 0, {}, 0, 0},
      // every colour bit of the tint counts
      {0, 0x0FFFFF, 0, {{1, 0, 0x0FFFFF, 0, 0}}, 0, 0},
      {0, 0x808080, 0, {{1, 0, 0x808080, 0, 0}}, 0, 0},
      // silhouette: a fill at level 0, nothing at 255, a blend between
      {0x801, 0xFFFFFF, 0, {{10, 0, 0x55, 0, 0}}, 1, 0},
      {0x801, 0xFFFFFF, -3, {{10, 0, 0x55, 0, 0}}, 1, 0},
      {0x801, 0xFFFFFF, 255, {}, 1, 0},
      {0x801, 0xFFFFFF, 90, {{4, 0, 0x55, 90, 0}}, 1, 0},
      // the tint comes first
      {0x1000, 0x7F7F7F, 3, {{1, 0, 0x7F7F7F, 0, 0}, {2, 0, 0x55, 0, 0}}, 0, 0},
      {0x80000001u, 0xFFFFFF, 0, {}, 1, 1},
      {0x80000000u, 0xFFFFFF, 0, {}, 0, 1},
  };
  for (const Case& c : cases) {
    SpriteDrawMode* m = TPD_Alloc();
    // Effect 4, parameter 9 and mask compression 0 all differ from the fresh defaults of 1, 0 and
    // 1, so an update that reset them would be caught below.
    TPD_SetOutputEffect(m, 4, 9, 0);
    TPD_SetMaskCompression(m, 0);
    TPD_AddTexelEffect(m, 7, 1, 0, 0, 0, 0, 0);  // replaced by the update
    EXPECT_EQ(TPD_UpdateSpriteDrawMode(m, c.flags, c.tint, 0x55, c.level), 1);
    EXPECT_EQ(EntriesOf(m), c.entries) << std::hex << c.flags << " " << c.tint;
    EXPECT_EQ(m->transparent, c.transparent);
    EXPECT_EQ(m->filtered, c.filtered);
    // kept: output effect and mask compression
    EXPECT_EQ(m->outputEffect, 4);
    EXPECT_EQ(m->outputParameter, 9);
    EXPECT_EQ(m->maskCompression, 0);
    TPD_Free(m);
  }
}

}  // namespace
