// Vertex-list rotation, scaling, translation and projection, against
// double-precision matrices built from the axis rotations.
#include "rast/math/vertex_rotation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "orvane/ov_rast.h"
#include "rast/math/fast_math.h"

namespace {

using M3 = std::array<std::array<double, 3>, 3>;
using V3 = std::array<double, 3>;

// The product a * b. Vertices are column vectors (see Apply), so in a chain of products the
// rightmost matrix acts on the vertex first.
M3 Mul(const M3& a, const M3& b) {
  // The braces zero the matrix, which the inner loop needs because it adds into each element.
  M3 r{};
  for (size_t i = 0; i < 3; ++i) {
    for (size_t j = 0; j < 3; ++j) {
      for (size_t k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    }
  }
  return r;
}
V3 Apply(const M3& m, const V3& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
          m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// The axis rotations of an angle in degrees, with the library's factor.
M3 Rx(double deg) {
  // The shared factor matters at large angles: it is about 2.9e-11 smaller in proportion than true
  // pi / 180, which at 1e7 degrees (174533 radians) turns the vertex by 5e-6 radians, more than
  // ExpectNear allows.
  const double c = std::cos(deg * ovr::kDegToRad), s = std::sin(deg * ovr::kDegToRad);
  return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}
// Positive angles turn z toward x, so the minus sign sits in the bottom row, unlike in Rx and Rz:
// Ry(90) takes (0, 0, 1) to (1, 0, 0).
M3 Ry(double deg) {
  const double c = std::cos(deg * ovr::kDegToRad), s = std::sin(deg * ovr::kDegToRad);
  return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}
M3 Rz(double deg) {
  const double c = std::cos(deg * ovr::kDegToRad), s = std::sin(deg * ovr::kDegToRad);
  return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}
double D(float f) { return static_cast<double>(f); }

// The angle the ZYX form turns by: -(WrapAngle(360 - a)), where 360 - a is
// rounded to single precision (exact for moderate angles).
double ZyxAngle(float a) { return -D(WrapAngle(360.0f - a)); }

// Turns about z first, then y, then x, because the rightmost factor meets the vertex first. RefZYX
// below runs the other way round, x first.
M3 RefXYZ(float ax, float ay, float az) { return Mul(Mul(Rx(D(ax)), Ry(D(ay))), Rz(D(az))); }
M3 RefZYX(float ax, float ay, float az) {
  return Mul(Mul(Rz(ZyxAngle(az)), Ry(ZyxAngle(ay))), Rx(ZyxAngle(ax)));
}

// Single-precision sines and a few roundings per coefficient and per sum.
void ExpectNear(const float* got, const V3& want, double scale, const char* what, int i) {
  // The error follows the size of the terms summed, not of the result, which can cancel to almost
  // nothing. Callers therefore pass the summed magnitudes as scale: 1000 allows 4e-4. The tiny
  // constant keeps the tolerance above zero when scale is 0.
  const double tol = 4e-7 * scale + 1e-30;
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(D(got[k]), want[k], tol) << what << " vertex " << i << " component " << k;
  }
}

// A strided list: `floats` floats per record, the first three the vertex,
// the rest canaries.
struct Strided {
  // In bytes, as the rotation functions take it; At and CanariesHold divide by 4 to index floats.
  int32_t stride;
  std::vector<float> data;
  Strided(int32_t floatsPerRecord, int count) : stride(floatsPerRecord * 4) {
    // One spare record follows the last vertex, so a write past the end of the list hits canaries
    // and not foreign memory: Strided(3, 17) holds 54 floats, the last 3 spare.
    data.assign(static_cast<size_t>(floatsPerRecord * count + floatsPerRecord), 0.0f);
    for (size_t k = 0; k < data.size(); ++k) data[k] = Canary(k);
  }
  // The value depends on the index, so a canary copied from one slot to another is noticed too.
  static float Canary(size_t k) { return -1234.5f - static_cast<float>(k); }
  float* At(int i) { return &data[static_cast<size_t>(i * stride / 4)]; }
  // Every float outside the first `written` of each of the first `count`
  // records is a canary.
  bool CanariesHold(int count, int written) const {
    const size_t per = static_cast<size_t>(stride / 4);
    for (size_t k = 0; k < data.size(); ++k) {
      // k / per is the record and k % per the float within it. With 4 floats per record and 2
      // written, k = 5 is the second float of record 1 and may change, while k = 6 must still hold
      // its canary.
      const bool isOut =
          k / per < static_cast<size_t>(count) && k % per < static_cast<size_t>(written);
      const float canary = Canary(k);
      if (!isOut && std::memcmp(&data[k], &canary, 4) != 0) return false;
    }
    return true;
  }
};

TEST(Rotate2D, CardinalCasesAndItsLastVertexCount) {
  float v[2] = {1, 0}, out[6] = {9, 9, 9, 9, 9, 9};
  // The final argument is the index of the last vertex, not a count, unlike in the 3D functions.
  // The zero component is checked with a tolerance because the cosine of 90 degrees need not come
  // out as exactly 0.
  Rotate2DVertexList(v, 8, out, 8, 0, 0, 90, 1, 1, 0);
  EXPECT_NEAR(D(out[0]), 0.0, 1e-7);
  EXPECT_FLOAT_EQ(out[1], 1.0f);
  EXPECT_EQ(out[2], 9.0f) << "lastVertex 0 writes exactly one vertex";

  float origin[2] = {0, 0};
  // The offset is added before scaling: (0 + 1) * 2 = 2. Scaling first would give 0 * 2 + 1 = 1.
  Rotate2DVertexList(origin, 8, out, 8, 1, 0, 0, 2, 2, 0);
  EXPECT_EQ(out[0], 2.0f);
  EXPECT_EQ(out[1], 0.0f);

  const float before[6] = {9, 9, 9, 9, 9, 9};
  std::memcpy(out, before, sizeof out);
  // A last index of -1 means an empty list, and a null source or destination is refused; the
  // output keeps its nines in all three calls.
  Rotate2DVertexList(v, 8, out, 8, 0, 0, 90, 1, 1, -1);
  Rotate2DVertexList(nullptr, 8, out, 8, 0, 0, 90, 1, 1, 2);
  Rotate2DVertexList(v, 8, nullptr, 8, 0, 0, 90, 1, 1, 2);
  EXPECT_EQ(std::memcmp(out, before, sizeof out), 0);
}

TEST(Rotate2D, RandomAnglesAgainstTheDoubleRotationWithCanaries) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> coord(-1000, 1000), angle(-1e5f, 1e5f);
  for (int round = 0; round < 50; ++round) {
    const int n = 17;
    Strided src(3, n), dst(4, n);
    for (int i = 0; i < n; ++i) src.At(i)[0] = coord(rng), src.At(i)[1] = coord(rng);
    const float a = angle(rng), ox = coord(rng), oy = coord(rng), sx = 1.5f, sy = -0.25f;
    Rotate2DVertexList(src.data.data(), src.stride, dst.data.data(), dst.stride, ox, oy, a, sx, sy,
                       n - 1);
    const double c = std::cos(D(a) * ovr::kDegToRad), s = std::sin(D(a) * ovr::kDegToRad);
    for (int i = 0; i < n; ++i) {
      // The reference follows the same order as the function: offset, scale, then rotate. The
      // tolerance is taken from the scaled point, since that is what the sines and cosines
      // multiply.
      const double px = (D(src.At(i)[0]) + D(ox)) * D(sx), py = (D(src.At(i)[1]) + D(oy)) * D(sy);
      const double scale = std::abs(px) + std::abs(py);
      EXPECT_NEAR(D(dst.At(i)[0]), px * c - py * s, 4e-7 * scale) << "seed 11 round " << round;
      EXPECT_NEAR(D(dst.At(i)[1]), py * c + px * s, 4e-7 * scale) << "seed 11 round " << round;
    }
    // Two floats of each four-float record are written, so this covers the gaps between records as
    // well as the spare record at the end.
    EXPECT_TRUE(dst.CanariesHold(n, 2));
  }
}

TEST(Rotate3D, CardinalCases) {
  struct Case {
    bool xyz;
    float ax, ay, az;
    V3 in, out;
  };
  // The two (90, 90, 0) rows tell the orders apart. XYZ turns about y first, taking z to x, which
  // the x turn leaves alone. ZYX turns about x first, taking z to -y, which the y turn leaves
  // alone.
  const Case cases[] = {
      {true, 0, 0, 90, {1, 0, 0}, {0, 1, 0}},  {true, 90, 0, 0, {0, 1, 0}, {0, 0, 1}},
      {true, 90, 90, 0, {0, 0, 1}, {1, 0, 0}}, {false, 90, 90, 0, {0, 0, 1}, {0, -1, 0}},
      {false, 0, 0, 90, {1, 0, 0}, {0, 1, 0}}, {false, 90, 0, 0, {0, 1, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    const float in[3] = {static_cast<float>(c.in[0]), static_cast<float>(c.in[1]),
                         static_cast<float>(c.in[2])};
    float out[3];
    (c.xyz ? RotateVertexListXYZ : RotateVertexListZYX)(in, 12, out, 12, 0, 0, 0, c.ax, c.ay, c.az,
                                                        1);
    ExpectNear(out, c.out, 4, c.xyz ? "XYZ" : "ZYX", 0);
  }
}

// Random vertices, translations and angles, moderate (multiples of 1/64,
// where the ZYX form's 360 - a is exact, so it must be Rz * Ry * Rx of the
// angles themselves) and huge (up to 1e7 degrees), through strided lists
// with canaries.
TEST(Rotate3D, RandomAnglesAgainstDoubleMatrices) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> coord(-500, 500);
  std::uniform_real_distribution<float> moderate(-720, 720), huge(-1e7f, 1e7f);
  for (int round = 0; round < 200; ++round) {
    const bool big = round % 2 == 1;
    // 360 - a stays within 1080 in size, or 69120 steps of 1/64, well below the 2^24 that a float
    // holds exactly. Huge angles are not rounded this way, so their subtraction may round.
    auto angle = [&] { return big ? huge(rng) : std::round(moderate(rng) * 64) / 64; };
    const float ax = angle(), ay = angle(), az = angle();
    const float t[3] = {coord(rng), coord(rng), coord(rng)};
    const int n = 9;
    // The three lists have different strides, 20, 12 and 24 bytes, so mixing up the source and
    // destination stride would misplace vertices.
    Strided src(5, n), dxyz(3, n), dzyx(6, n);
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < 3; ++k) src.At(i)[k] = coord(rng);
    }
    RotateVertexListXYZ(src.data.data(), src.stride, dxyz.data.data(), dxyz.stride, t[0], t[1],
                        t[2], ax, ay, az, n);
    RotateVertexListZYX(src.data.data(), src.stride, dzyx.data.data(), dzyx.stride, t[0], t[1],
                        t[2], ax, ay, az, n);
    const M3 mx = RefXYZ(ax, ay, az);
    // For huge angles the reference must repeat the single-precision 360 - a, or it would turn by
    // a slightly different angle. Moderate rounds use the angles directly, which also checks that
    // ZyxAngle's detour changes nothing there.
    const M3 mz = big ? RefZYX(ax, ay, az) : Mul(Mul(Rz(D(az)), Ry(D(ay))), Rx(D(ax)));
    for (int i = 0; i < n; ++i) {
      const V3 v{D(src.At(i)[0]), D(src.At(i)[1]), D(src.At(i)[2])};
      V3 wx = Apply(mx, v), wz = Apply(mz, v);
      double scale = 0;
      for (size_t k = 0; k < 3; ++k) {
        // Translation is added after the rotation and is not itself rotated. Its size goes into
        // the scale because adding it rounds too.
        wx[k] += D(t[k]), wz[k] += D(t[k]);
        scale += std::abs(v[k]) + std::abs(D(t[k]));
      }
      ExpectNear(dxyz.At(i), wx, scale, "XYZ", i);
      ExpectNear(dzyx.At(i), wz, scale, "ZYX", i);
    }
    EXPECT_TRUE(dxyz.CanariesHold(n, 3)) << "round " << round;
    EXPECT_TRUE(dzyx.CanariesHold(n, 3)) << "round " << round;
  }
}

// The lists are computed four lanes at a time; each lane must round as the
// scalar row sum ((m0 x + m1 y) + m2 z) + t does, bit for bit.
TEST(Rotate3D, BitForBitWithTheScalarRowSums) {
  std::mt19937 rng(8);
  std::uniform_real_distribution<float> coord(-1e4f, 1e4f), angle(-720, 720);
  for (int round = 0; round < 100; ++round) {
    const float ax = angle(rng), ay = angle(rng), az = angle(rng);
    const float t[3] = {coord(rng), coord(rng), coord(rng)};
    const bool xyz = round % 2 == 0;
    // The matrix comes from the library, so this test pins down only the order and rounding of the
    // sums; the angles are checked against doubles above.
    const ovr::Mat3 m = xyz ? ovr::RotationXYZ(ax, ay, az) : ovr::RotationZYX(ax, ay, az);
    std::vector<float> in(30), out(30);
    for (float& f : in) f = coord(rng);
    (xyz ? RotateVertexListXYZ : RotateVertexListZYX)(in.data(), 12, out.data(), 12, t[0], t[1],
                                                      t[2], ax, ay, az, 10);
    for (size_t i = 0; i < 10; ++i) {
      const float* v = &in[3 * i];
      for (size_t r = 0; r < 3; ++r) {
        // Each volatile float makes the running sum be stored and read back in single precision,
        // so no wider intermediate is carried into the next term.
        volatile float a = m.m[r][0] * v[0];
        volatile float b = a + m.m[r][1] * v[1];
        volatile float c = b + m.m[r][2] * v[2];
        const float want = c + t[r];
        // Comparing bytes leaves no tolerance and even tells -0 from +0, which a float comparison
        // would treat as equal.
        EXPECT_EQ(std::memcmp(&out[3 * i + r], &want, 4), 0)
            << "seed 8 round " << round << " vertex " << i << " row " << r;
      }
    }
  }
}

TEST(Rotate3D, InPlaceWithEqualStridesMatchesASeparateOutput) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> coord(-50, 50);
  Strided list(4, 20), copy(4, 20);
  for (int i = 0; i < 20; ++i) {
    for (int k = 0; k < 3; ++k) list.At(i)[k] = coord(rng);
  }
  // An untouched copy of the input: it feeds the separate-output calls and refills list after the
  // first in-place call has overwritten it.
  const std::vector<float> src = list.data;
  VertexTransform tr{0, 1, 2, 3, 10, 20, 30, 2, 3, 4, 1, 1, 100, 100};
  // Projection would write five floats per vertex, but a 16-byte record holds four. The fifth
  // would land on the next vertex's x, which the in-place call has yet to read.
  tr.projection = 0;
  RotateVertexListXYZ(src.data(), 16, copy.data.data(), 16, 1, 2, 3, 10, 20, 30, 20);
  RotateVertexListXYZ(list.data.data(), 16, list.data.data(), 16, 1, 2, 3, 10, 20, 30, 20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(std::memcmp(list.At(i), copy.At(i), 12), 0) << i;
  RotateVertexList(&tr, src.data(), 16, copy.data.data(), 16, 20);
  // The in-place call above left rotated vertices in list, so both outputs must start again from
  // the same source.
  list.data = src;
  RotateVertexList(&tr, list.data.data(), 16, list.data.data(), 16, 20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(std::memcmp(list.At(i), copy.At(i), 12), 0) << i;
}

TEST(Rotate3D, RefusedArgumentsWriteNothing) {
  const float in[3] = {1, 2, 3};
  float out[5] = {7, 7, 7, 7, 7};
  const float before[5] = {7, 7, 7, 7, 7};
  VertexTransform tr{0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1};
  // Each copy has one field set to 2, outside the 0 and 1 that the transform tests use, so each
  // refusal has a single cause.
  VertexTransform order2 = tr, proj2 = tr;
  order2.order = 2;
  proj2.projection = 2;
  RotateVertexListXYZ(in, 12, out, 12, 0, 0, 0, 1, 2, 3, 0);
  RotateVertexListZYX(in, 12, out, 12, 0, 0, 0, 1, 2, 3, -5);
  RotateVertexListXYZ(nullptr, 12, out, 12, 0, 0, 0, 1, 2, 3, 1);
  RotateVertexListZYX(in, 12, nullptr, 12, 0, 0, 0, 1, 2, 3, 1);
  RotateVertexList(&order2, in, 12, out, 20, 1);
  RotateVertexList(&proj2, in, 12, out, 20, 1);
  RotateVertexList(nullptr, in, 12, out, 20, 1);
  RotateVertexList(&tr, in, 12, out, 20, 0);
  // The object's order is checked here as well. The camera's own order is not: the RotateToCamera
  // tests pass 5 and 99 and still get results.
  RotateVertexListToCamera(&tr, &order2, in, 12, out, 20, 1);
  RotateVertexListToCamera(nullptr, &tr, in, 12, out, 20, 1);
  RotateVertexListToCamera(&tr, nullptr, in, 12, out, 20, 1);
  RotateVertexListToCamera(&tr, &tr, in, 12, out, 20, -1);
  EXPECT_EQ(std::memcmp(out, before, sizeof out), 0);
}

// Scale, rotate, translate, in both orders, projected or not.
TEST(RotateVertexListTest, TransformsAgainstDoubleMatricesAndProjects) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> coord(-100, 100), angle(-400, 400), sc(-3, 3);
  for (int round = 0; round < 100; ++round) {
    VertexTransform tr{};
    // Moves the list to a depth of 900 to 1100. A scaled vertex is at most 300 * sqrt(3), about
    // 520, from its origin, so the depth stays above 380 however it is turned.
    tr.x = coord(rng), tr.y = coord(rng), tr.z = coord(rng) + 1000;
    tr.angleX = angle(rng), tr.angleY = angle(rng), tr.angleZ = angle(rng);
    tr.scaleX = sc(rng), tr.scaleY = sc(rng), tr.scaleZ = sc(rng);
    // Together with the next line this covers all four pairs of order and projection in every four
    // rounds: (0, 0), (1, 0), (0, 1), (1, 1).
    tr.order = round % 2;
    tr.projection = (round / 2) % 2;
    tr.projX = 256, tr.projY = 200;
    // A projected vertex takes five floats, x, y, z and the screen pair; without projection the
    // last two must keep their canaries.
    const int n = 8, written = tr.projection ? 5 : 3;
    Strided src(3, n), dst(7, n);
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < 3; ++k) src.At(i)[k] = coord(rng);
    }
    RotateVertexList(&tr, src.data.data(), src.stride, dst.data.data(), dst.stride, n);
    const M3 m = tr.order == 0 ? RefXYZ(tr.angleX, tr.angleY, tr.angleZ)
                               : Mul(Mul(Rz(D(tr.angleZ)), Ry(D(tr.angleY))), Rx(D(tr.angleX)));
    for (int i = 0; i < n; ++i) {
      // Scaling acts along the object's own axes, before the rotation; with unequal factors,
      // swapping the two would give a different shape.
      const V3 s{D(tr.scaleX) * D(src.At(i)[0]), D(tr.scaleY) * D(src.At(i)[1]),
                 D(tr.scaleZ) * D(src.At(i)[2])};
      V3 p = Apply(m, s);
      p[0] += D(tr.x), p[1] += D(tr.y), p[2] += D(tr.z);
      ExpectNear(dst.At(i), p, 1000, "RotateVertexList", i);
      if (tr.projection) {
        // Depth is 1000 +- 100 - |R s| >= 380: always projected.
        const double sx = p[0] * 256 / p[2], sy = p[1] * 200 / p[2];
        // The absolute part of the tolerance covers screen positions near 0, where a purely
        // relative one would shrink to nothing.
        EXPECT_NEAR(D(dst.At(i)[3]), sx, 1e-5 * std::abs(sx) + 1e-4) << i;
        EXPECT_NEAR(D(dst.At(i)[4]), sy, 1e-5 * std::abs(sy) + 1e-4) << i;
      }
    }
    EXPECT_TRUE(dst.CanariesHold(n, written)) << "round " << round;
  }
}

TEST(RotateVertexListTest, TheProjectionThresholdIsDepthOneAndFailsForNaN) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float z, sx, sy;
  };
  const Case cases[] = {
      {4, 64, 128},                        // (1, 2, 4) with factors 256
      {1, 256, 512},                       // exactly 1 projects
      {std::nextafter(1.0f, 0.0f), 0, 0},  // one ulp below does not
      {0.5f, 0, 0},
      {0, 0, 0},
      {-3, 0, 0},
      {nan, 0, 0},                           // NaN fails the test
      {inf, 0, 0},                           // 1 * 256 / inf
      {3e9f, 256.0f / 3e9f, 512.0f / 3e9f},  // beyond 2^31 still divides
  };
  // The depth comes from the translation: a rotated infinite z would be NaN.
  VertexTransform tr{0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 256, 256};
  for (const Case& c : cases) {
    tr.z = c.z;
    // With z at 0, no rotation and a scale of 1, the depth is exactly c.z, so the value one ulp
    // below 1 reaches the threshold test unrounded.
    const float in[3] = {1, 2, 0};
    float out[5];
    RotateVertexList(&tr, in, 12, out, 20, 1);
    EXPECT_FLOAT_EQ(out[3], c.sx) << "depth " << c.z;
    EXPECT_FLOAT_EQ(out[4], c.sy) << "depth " << c.z;
  }
}

TEST(RotateToCamera, CameraBehindTheOrigin) {
  // The camera stands at z = -10 and looks along +z, so the vertex (1, 1, 0) is 10 deep and its y
  // changes sign. On screen that gives 1 * 320 / 10 = 32 and -1 * 240 / 10 = -24.
  VertexTransform cam{0, 0, 0, -10, 0, 0, 0, 1, 1, 1, 5, 5, 320, 240};
  VertexTransform obj{0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 7, 0, 0};
  const float in[3] = {1, 1, 0};
  float out[5];
  RotateVertexListToCamera(&cam, &obj, in, 12, out, 20, 1);
  ExpectNear(out, {1, -1, 10}, 10, "camera", 0);
  EXPECT_FLOAT_EQ(out[3], 32.0f);
  EXPECT_FLOAT_EQ(out[4], -24.0f);
}

// A camera with the object's pose (order ZYX, the camera's orientation)
// sees the object's own vertices, scaled, with y flipped.
TEST(RotateToCamera, CameraAtTheObjectsPoseSeesObjectSpace) {
  std::mt19937 rng(21);
  std::uniform_real_distribution<float> coord(-100, 100), angle(-360, 360);
  for (int round = 0; round < 100; ++round) {
    VertexTransform obj{};
    obj.x = coord(rng), obj.y = coord(rng), obj.z = coord(rng);
    obj.angleX = angle(rng), obj.angleY = angle(rng), obj.angleZ = angle(rng);
    obj.scaleX = 2, obj.scaleY = 0.5f, obj.scaleZ = 1;
    obj.order = 1;
    // The camera also copies the object's scale, yet the expected vertices are scaled just once by
    // 2, 0.5 and 1: the camera's scale has no effect.
    VertexTransform cam = obj;
    cam.order = 99, cam.projection = 99;  // not read
    cam.projX = 100, cam.projY = 50;
    const int n = 6;
    Strided src(3, n), dst(6, n);
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < 3; ++k) src.At(i)[k] = coord(rng);
    }
    RotateVertexListToCamera(&cam, &obj, src.data.data(), src.stride, dst.data.data(), dst.stride,
                             n);
    for (int i = 0; i < n; ++i) {
      const float* v = src.At(i);
      const V3 want{2 * D(v[0]), -0.5 * D(v[1]), D(v[2])};
      ExpectNear(dst.At(i), want, 2000, "camera at the pose", i);
      const float z = dst.At(i)[2];
      // Depths from 0.5 up to 1.5 are left unchecked, to keep clear of the threshold at 1. Below
      // 0.5 the screen x must be exactly 0.
      if (z >= 1.5f) {
        EXPECT_NEAR(D(dst.At(i)[3]), D(dst.At(i)[0]) * 100 / D(z), 1e-3 * 100);
      } else if (z < 0.5f) {
        EXPECT_EQ(dst.At(i)[3], 0.0f);
      }
    }
    // Five floats per vertex are written whatever the projection fields say: here the camera's is
    // 99 and the object's 0.
    EXPECT_TRUE(dst.CanariesHold(n, 5)) << "round " << round;
  }
}

}  // namespace
