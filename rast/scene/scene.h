// Scene items: the item codes, and the 64-bit arithmetic that writers and
// replays share (sums saturated to 32 bits where they are stored or passed).
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "rast/core/saturate.h"

#include "orvane/ov_rast.h"

namespace ovr {

// The item codes stored in SceneItem::itemType: name, code.
#define OVR_SCENE_ITEMS(X) \
  X(SpriteNC, 1)           \
  X(Dot, 2)                \
  X(Box, 3)                \
  X(ShadeBox, 4)           \
  X(Circle, 5)             \
  X(Ellipse, 6)            \
  X(Line, 7)               \
  X(Shape, 8)              \
  X(Image, 11)             \
  X(ImageBB, 12)           \
  X(ImageAlphaBlend, 15)   \
  X(Text, 20)              \
  X(Tri, 25)               \
  X(TriG, 26)              \
  X(Textured, 27)          \
  X(Quad, 30)              \
  X(QuadG, 31)             \
  X(GouraudStripH, 40)     \
  X(GouraudStripV, 41)     \
  X(TextureStripH, 42)     \
  X(TextureStripV, 43)     \
  X(Map, 50)

enum class SceneCode : int16_t {
#define OVR_SCENE_ENUM(name, code) name = code,
  OVR_SCENE_ITEMS(OVR_SCENE_ENUM)
#undef OVR_SCENE_ENUM
};

}  // namespace ovr
