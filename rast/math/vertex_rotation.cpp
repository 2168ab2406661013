// Rotation, scaling, translation and projection of strided vertex lists.
// Every float operation is rounded in the order written, with no fused
// multiply-add, so any other form of the loop can be held to the same bits.
#include "rast/math/vertex_rotation.h"

#include <cstddef>
#include <cstring>

#include "orvane/ov_rast.h"

// No fused multiply-add: the x86-64 baseline has none for GCC to form, and
// clang is told not to.
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace ovr {
namespace {

// Rx(x) * Ry(y) * Rz(z) from the six sines and cosines.
Mat3 ProductXYZ(float cx, float sx, float cy, float sy, float cz, float sz) {
  Mat3 r;
  r.m[0][0] = cy * cz;
  r.m[0][1] = -(cy * sz);
  r.m[0][2] = sy;
  r.m[1][0] = cx * sz + sx * sy * cz;
  r.m[1][1] = cx * cz - sx * sy * sz;
  r.m[1][2] = -(sx * cy);
  r.m[2][0] = sx * sz - cx * sy * cz;
  r.m[2][1] = sx * cz + cx * sy * sz;
  r.m[2][2] = cx * cy;
  return r;
}

Mat3 Transposed(const Mat3& a) {
  Mat3 t;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) t.m[r][c] = a.m[c][r];
  }
  return t;
}

// A vertex list's element k: its address as bytes, k * stride from the start.
inline const unsigned char* At(const void* list, int64_t k, int32_t stride) {
  return static_cast<const unsigned char*>(list) + static_cast<ptrdiff_t>(k * stride);
}
inline unsigned char* At(void* list, int64_t k, int32_t stride) {
  return static_cast<unsigned char*>(list) + static_cast<ptrdiff_t>(k * stride);
}

// One float at any byte address.
inline float Load(const unsigned char* p) {
  float f;
  std::memcpy(&f, p, sizeof f);
  return f;
}
inline void Store(unsigned char* p, float f) { std::memcpy(p, &f, sizeof f); }

// p = R * v + t, each row summed left to right: computed as the columns
// ((c0 x + c1 y) + c2 z) + t, four lanes at once, which rounds every lane in
// that same order.
struct Vec3 {
  float x, y, z;
};
typedef float Lanes __attribute__((vector_size(16)));
struct Columns {
  Lanes c0, c1, c2;
};
inline Columns ColumnsOf(const Mat3& r) {
  return {Lanes{r.m[0][0], r.m[1][0], r.m[2][0], 0.0f},
          Lanes{r.m[0][1], r.m[1][1], r.m[2][1], 0.0f},
          Lanes{r.m[0][2], r.m[1][2], r.m[2][2], 0.0f}};
}
inline Vec3 Apply(const Columns& c, Vec3 v, Vec3 t) {
  const Lanes p = c.c0 * v.x + c.c1 * v.y + c.c2 * v.z + Lanes{t.x, t.y, t.z, 0.0f};
  return {p[0], p[1], p[2]};
}

// Reads every input float before writing, so src == dst with equal strides
// works. OutFloats is fixed per loop.
template <size_t OutFloats, typename Fn>
void ForEachVertex(const void* src, int32_t srcStride, void* dst, int32_t dstStride, int64_t count,
                   Fn&& fn) {
  if (!src || !dst) return;
  const auto* in = static_cast<const unsigned char*>(src);
  auto* out = static_cast<unsigned char*>(dst);
  ptrdiff_t i = 0, o = 0;  // byte offsets of vertex k
  // A local copy of fn and its captures: nothing the stores write can alias it.
  const auto f = fn;
  for (int64_t k = 0; k < count; ++k, i += srcStride, o += dstStride) {
    const Vec3 v{Load(in + i), Load(in + i + 4), Load(in + i + 8)};
    float r[OutFloats];
    f(v, r);
    for (size_t j = 0; j < OutFloats; ++j) Store(out + o + static_cast<ptrdiff_t>(4 * j), r[j]);
  }
}

// out = R * v + t for count vertices.
void RotateAndMove(const Mat3& rotation, Vec3 t, const void* src, int32_t srcStride, void* dst,
                   int32_t dstStride, int64_t count) {
  const Columns r = ColumnsOf(rotation);
  ForEachVertex<3>(src, srcStride, dst, dstStride, count, [=](Vec3 v, float* out) {
    const Vec3 p = Apply(r, v, t);
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
  });
}

bool ValidOrder(int32_t order) { return order == 0 || order == 1; }

Mat3 RotationOf(const VertexTransform& t) {
  return t.order == 0 ? RotationXYZ(t.angleX, t.angleY, t.angleZ)
                      : RotationZYX(t.angleX, t.angleY, t.angleZ);
}

}  // namespace

Mat3 RotationXYZ(float angleX, float angleY, float angleZ) {
  return ProductXYZ(OV_Cos(angleX), OV_Sin(angleX), OV_Cos(angleY), OV_Sin(angleY), OV_Cos(angleZ),
                    OV_Sin(angleZ));
}

// (Rx(-ax) * Ry(-ay) * Rz(-az))^T = Rz(az) * Ry(ay) * Rx(ax)
Mat3 RotationZYX(float angleX, float angleY, float angleZ) {
  return Transposed(RotationXYZ(WrapAngle(360.0f - angleX), WrapAngle(360.0f - angleY),
                                WrapAngle(360.0f - angleZ)));
}

// cos(-a) = cos a, sin(-a) = -sin a; for y, cos(-a) = -cos(180 - a) and
// sin(-a) = -sin(180 - a).
Mat3 CameraInverse(float angleX, float angleY, float angleZ) {
  const float ax = WrapAngle(angleX);
  const float ay = WrapAngle(180.0f - angleY);
  const float az = WrapAngle(angleZ);
  return ProductXYZ(OV_Cos(ax), -OV_Sin(ax), -OV_Cos(ay), -OV_Sin(ay), OV_Cos(az), -OV_Sin(az));
}

}  // namespace ovr

using ovr::Mat3;
using ovr::Vec3;

extern "C" {

OV_RAST_API void Rotate2DVertexList(const void* src, int32_t srcStride, void* dst,
                                    int32_t dstStride, float offsetX, float offsetY, float angle,
                                    float scaleX, float scaleY, int32_t lastVertex) {
  if (!src || !dst) return;
  const float c = OV_Cos(angle);
  const float s = OV_Sin(angle);
  const int64_t count = static_cast<int64_t>(lastVertex) + 1;
  for (int64_t k = 0; k < count; ++k) {
    const unsigned char* in = ovr::At(src, k, srcStride);
    const float px = (ovr::Load(in) + offsetX) * scaleX;
    const float py = (ovr::Load(in + 4) + offsetY) * scaleY;
    unsigned char* out = ovr::At(dst, k, dstStride);
    ovr::Store(out, px * c - py * s);
    ovr::Store(out + 4, py * c + px * s);
  }
}

OV_RAST_API void RotateVertexListXYZ(const void* src, int32_t srcStride, void* dst,
                                     int32_t dstStride, float tx, float ty, float tz, float angleX,
                                     float angleY, float angleZ, int32_t count) {
  if (!src || !dst || count <= 0) return;
  ovr::RotateAndMove(ovr::RotationXYZ(angleX, angleY, angleZ), {tx, ty, tz}, src, srcStride, dst,
                     dstStride, count);
}

OV_RAST_API void RotateVertexListZYX(const void* src, int32_t srcStride, void* dst,
                                     int32_t dstStride, float tx, float ty, float tz, float angleX,
                                     float angleY, float angleZ, int32_t count) {
  if (!src || !dst || count <= 0) return;
  ovr::RotateAndMove(ovr::RotationZYX(angleX, angleY, angleZ), {tx, ty, tz}, src, srcStride, dst,
                     dstStride, count);
}

OV_RAST_API void RotateVertexList(const VertexTransform* transform, const void* src,
                                  int32_t srcStride, void* dst, int32_t dstStride, int32_t count) {
  if (!transform || count <= 0 || !ovr::ValidOrder(transform->order)) return;
  const VertexTransform tr = *transform;
  if (tr.projection != 0 && tr.projection != 1) return;
  const ovr::Columns r = ovr::ColumnsOf(ovr::RotationOf(tr));
  const Vec3 pos{tr.x, tr.y, tr.z};
  auto place = [=](Vec3 v) {
    return ovr::Apply(r, {tr.scaleX * v.x, tr.scaleY * v.y, tr.scaleZ * v.z}, pos);
  };
  if (tr.projection == 0) {
    ovr::ForEachVertex<3>(src, srcStride, dst, dstStride, count, [=](Vec3 v, float* out) {
      const Vec3 p = place(v);
      out[0] = p.x, out[1] = p.y, out[2] = p.z;
    });
  } else {
    ovr::ForEachVertex<5>(src, srcStride, dst, dstStride, count, [=](Vec3 v, float* out) {
      const Vec3 p = place(v);
      out[0] = p.x, out[1] = p.y, out[2] = p.z;
      ovr::Project(p.x, p.y, p.z, tr.projX, tr.projY, &out[3], &out[4]);
    });
  }
}

OV_RAST_API void RotateVertexListToCamera(const VertexTransform* camera,
                                          const VertexTransform* object, const void* src,
                                          int32_t srcStride, void* dst, int32_t dstStride,
                                          int32_t count) {
  if (!camera || !object || count <= 0 || !ovr::ValidOrder(object->order)) return;
  const VertexTransform cam = *camera;
  const VertexTransform obj = *object;
  const ovr::Columns r = ovr::ColumnsOf(ovr::RotationOf(obj));
  const ovr::Columns c = ovr::ColumnsOf(ovr::CameraInverse(cam.angleX, cam.angleY, cam.angleZ));
  const Vec3 pos{obj.x, obj.y, obj.z};
  const Vec3 zero{0.0f, 0.0f, 0.0f};
  ovr::ForEachVertex<5>(src, srcStride, dst, dstStride, count, [=](Vec3 v, float* out) {
    const Vec3 s{obj.scaleX * v.x, obj.scaleY * v.y, obj.scaleZ * v.z};
    const Vec3 w = ovr::Apply(r, s, pos);
    const Vec3 d{w.x - cam.x, w.y - cam.y, w.z - cam.z};
    const Vec3 e = ovr::Apply(c, d, zero);
    out[0] = e.x, out[1] = -e.y, out[2] = e.z;
    ovr::Project(out[0], out[1], out[2], cam.projX, cam.projY, &out[3], &out[4]);
  });
}

}  // extern "C"
