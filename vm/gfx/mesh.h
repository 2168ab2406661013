// Mesh projection: OV_VM's own angle wrap and degree factor (it does not
// call the rasteriser's), the camera's prepared sines and cosines, and the
// two module arrays that the projections fill.
#pragma once

#include <cmath>
#include <cstdint>

#include "orvane/ov_vm.h"

namespace ovm::gfx {

// pi to ten decimals over 180.
inline constexpr double kMeshDegToRad = 3.1415926535 / 180.0;
static_assert(kMeshDegToRad == 0.017453292519444445);

// fmod(t, 360) with the sign of t, plus 360 when negative: [0, 360).
inline float WrapDegrees(float t) {
  const float r = std::fmod(t, 360.0f);
  return r < 0.0f ? r + 360.0f : r;
}
inline float CosDegrees(float t) {
  return static_cast<float>(std::cos(static_cast<double>(t) * kMeshDegToRad));
}
inline float SinDegrees(float t) {
  return static_cast<float>(std::sin(static_cast<double>(t) * kMeshDegToRad));
}

// What a camera's projection reads, prepared once per call: a = wrap(pitch),
// b = wrap(180 - yaw), c = wrap(roll); cr, sr of the unwrapped roll (mode 0).
struct CameraTerms {
  float px = 0, py = 0, pz = 0;
  float ca = 0, sa = 0, cb = 0, sb = 0, cc = 0, sc = 0;
  float cr = 0, sr = 0;
  bool rollOff = false;  // mode 0 with noRoll: the offsets stay unrotated
  int32_t mode = 0;
  float scaleX = 0, scaleY = 0, centreX = 0, centreY = 0;
};
CameraTerms PrepareCamera(const OV_CameraRecord* camera);

extern OV_ProjectedVertex g_projectedVertices[OV_MESH_MAX_VERTICES];
extern OV_CacheVertex g_vertexCache[OV_MESH_CACHE_ENTRIES];

}  // namespace ovm::gfx
