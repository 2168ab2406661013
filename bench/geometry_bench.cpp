// Geometry: vertex-list rotation, mesh projection and segment crossing tests.
//
//   rotate N: 100 000 vertices in 32-byte records, rotated (XYZ) and moved,
//     in Mvertices/s: ours beside a plain float 3 x 3 + translate loop, Eigen
//     (a strided Map, (R * M).colwise() + t) and glm (eulerAngleXYZ, mat4 *
//     vec4).
//   mesh N: 100 000 vertices and 100 000 triangles through a rotating camera
//     into the vertex cache, in Mvertices/s: ours beside the plain loop of
//     the same formulas and glm::project with the same face filter.
//   segments: 4096 random segment pairs, in Mtests/s: ours beside the plain
//     formula and Boost.Geometry's intersects.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench_common.h"
#include "orvane/ov_rast.h"
#include "orvane/ov_vm.h"

#if defined(ORVANE_HAVE_EIGEN3)
#include <Eigen/Dense>
#endif
#if defined(ORVANE_HAVE_GLM)
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>
#endif
#if __has_include(<boost/geometry.hpp>)
#include <boost/geometry.hpp>
// Set here from the header's presence, while the Eigen and glm macros are not defined in this
// file. It guards both SegmentsBoost and its row.
#define ORVANE_HAVE_BOOST_GEOMETRY 1
#endif

namespace {

// Also the number of faces in MakeMesh, so Faces can emit at most 3 * kVertices entries, the size
// the peers give their output.
constexpr int32_t kVertices = 100000;
constexpr int32_t kRecordFloats = 8;  // x, y, z and five other floats per record

// The same seed gives the same floats, so the rotation rows that pass 1 all work on identical
// input.
std::vector<float> Records(uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> c(-100, 100);
  std::vector<float> r(static_cast<size_t>(kVertices) * kRecordFloats);
  for (float& f : r) f = c(rng);
  return r;
}

// The record size as the loops see it: known only at run time, as a
// library's stride argument is.
int32_t RunTimeStride() {
  int32_t floats = kRecordFloats;
  // Taken as a mutable lvalue, the value may have changed as far as the compiler knows, so it
  // cannot fold 8 into the loops.
  benchmark::DoNotOptimize(floats);
  return floats;
}

// Angles in degrees: RotateGlm has to scale them to radians, Matrix passes them to OV_Cos and
// OV_Sin as they are.
constexpr float kAx = 31, kAy = -47, kAz = 12, kTx = 1, kTy = 2, kTz = 300;

// ---- Rotation -------------------------------------------------------------

void RotateOurs(benchmark::State& state) {
  const std::vector<float> src = Records(1);
  std::vector<float> dst(src.size());
  // This call takes its stride in bytes, 8 * 4 = 32. The peer loops step float pointers and use
  // the 8 directly.
  const int32_t stride = RunTimeStride() * 4;
  for (auto _ : state) {
    RotateVertexListXYZ(src.data(), stride, dst.data(), stride, kTx, kTy, kTz, kAx, kAy, kAz,
                        kVertices);
    // Letting the pointer escape makes the written vertices observable, so the work of a pass
    // cannot be dropped as dead.
    benchmark::DoNotOptimize(dst.data());
  }
  ov_bench::SetRate(state, kVertices, 1e6, "Mvertices/s");
}

// Rx * Ry * Rz in floats.
void Matrix(float m[9]) {
  const float cx = OV_Cos(kAx), sx = OV_Sin(kAx), cy = OV_Cos(kAy), sy = OV_Sin(kAy);
  const float cz = OV_Cos(kAz), sz = OV_Sin(kAz);
  // Row-major: m[0..2] gives the new x, m[3..5] the new y and m[6..8] the new z. RotatePlain and
  // RotateEigen both depend on this layout.
  const float r[9] = {cy * cz,
                      -(cy * sz),
                      sy,
                      cx * sz + sx * sy * cz,
                      cx * cz - sx * sy * sz,
                      -(sx * cy),
                      sx * sz - cx * sy * cz,
                      sx * cz + cx * sy * sz,
                      cx * cy};
  // sizeof must name r, a real array of 36 bytes; the parameter m is only a pointer.
  std::memcpy(m, r, sizeof r);
}

void RotatePlain(benchmark::State& state) {
  const std::vector<float> src = Records(1);
  std::vector<float> dst(src.size());
  float m[9];
  Matrix(m);
  const int32_t step = RunTimeStride();
  for (auto _ : state) {
    const float* s = src.data();
    float* d = dst.data();
    // Only the first three floats of each record are written; the other five stay zero in dst.
    // After the last step both pointers stand exactly one past the end, 100 000 * 8 floats on.
    for (int32_t i = 0; i < kVertices; ++i, s += step, d += step) {
      const float x = s[0], y = s[1], z = s[2];
      d[0] = m[0] * x + m[1] * y + m[2] * z + kTx;
      d[1] = m[3] * x + m[4] * y + m[5] * z + kTy;
      d[2] = m[6] * x + m[7] * y + m[8] * z + kTz;
    }
    benchmark::DoNotOptimize(dst.data());
  }
  ov_bench::SetRate(state, kVertices, 1e6, "Mvertices/s");
}

#if defined(ORVANE_HAVE_EIGEN3)
void RotateEigen(benchmark::State& state) {
  const std::vector<float> src = Records(1);
  std::vector<float> dst(src.size());
  float m[9];
  Matrix(m);
  // The map must say RowMajor, as Eigen's default is column-major and would read the transpose,
  // which is the opposite rotation. The copy into r then uses Eigen's own order.
  const Eigen::Matrix3f r = Eigen::Map<const Eigen::Matrix<float, 3, 3, Eigen::RowMajor>>(m);
  const Eigen::Vector3f t(kTx, kTy, kTz);
  using Strided = Eigen::Map<Eigen::Matrix<float, 3, Eigen::Dynamic>, 0, Eigen::OuterStride<>>;
  using ConstStrided =
      Eigen::Map<const Eigen::Matrix<float, 3, Eigen::Dynamic>, 0, Eigen::OuterStride<>>;
  const int32_t step = RunTimeStride();
  for (auto _ : state) {
    // Each record is seen as one column of three floats. The outer stride, counted in floats, is
    // the distance between columns, so the five other floats are stepped over.
    ConstStrided in(src.data(), 3, kVertices, Eigen::OuterStride<>(step));
    Strided out(dst.data(), 3, kVertices, Eigen::OuterStride<>(step));
    out = (r * in).colwise() + t;
    benchmark::DoNotOptimize(dst.data());
  }
  ov_bench::SetRate(state, kVertices, 1e6, "Mvertices/s");
}
#endif

#if defined(ORVANE_HAVE_GLM)
void RotateGlm(benchmark::State& state) {
  const std::vector<float> src = Records(1);
  std::vector<float> dst(src.size());
  constexpr float k = 0.017453292519444445f;
  glm::mat4 m = glm::eulerAngleXYZ(kAx * k, kAy * k, kAz * k);
  // glm stores columns, so m[3] is the translation. It takes effect because each vertex is
  // extended with w = 1.
  m[3] = glm::vec4(kTx, kTy, kTz, 1);
  const int32_t step = RunTimeStride();
  for (auto _ : state) {
    const float* s = src.data();
    float* d = dst.data();
    for (int32_t i = 0; i < kVertices; ++i, s += step, d += step) {
      const glm::vec4 p = m * glm::vec4(s[0], s[1], s[2], 1);
      d[0] = p.x, d[1] = p.y, d[2] = p.z;
    }
    benchmark::DoNotOptimize(dst.data());
  }
  ov_bench::SetRate(state, kVertices, 1e6, "Mvertices/s");
}
#endif

// ---- Mesh projection ------------------------------------------------------

struct MeshBanks {
  // The bank number of the mesh record, which MeshOurs passes on. The two vectors hold the same
  // vertices and faces for the peers, which read no banks.
  int32_t mesh = 0;
  std::vector<OV_MeshVertex> vertices;
  std::vector<OV_MeshFace> faces;
};

// Vertices on a shell around the camera's view axis, faces of neighbours.
MeshBanks MakeMesh() {
  MeshBanks m;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> c(-200, 200);
  m.vertices.resize(kVertices);
  // x and y fall in -200 to 200 and z in 300 to 700, well ahead of the camera that BenchCamera
  // puts at z = -100.
  for (OV_MeshVertex& v : m.vertices) v = {c(rng), c(rng), c(rng) + 500, {1, 2, 3}};
  m.faces.resize(kVertices);
  for (int32_t f = 0; f < kVertices; ++f) {
    OV_MeshFace& face = m.faces[static_cast<size_t>(f)];
    face.corners = 3;
    // The corners lie 7 vertices apart and wrap at the end of the list: face 99 990 uses 99 990,
    // 99 997 and 4.
    for (int32_t k = 0; k < 3; ++k) face.corner[k] = {(f + k * 7) % kVertices, k, k, 0xFF00FF, 0};
  }
  // Has to come before the first VM_Alloc. FinishMesh closes the manager again, so each MakeMesh
  // is paired with one FinishMesh.
  VM_OpenMemoryManager(16);
  m.mesh = VM_Alloc(static_cast<int32_t>(sizeof(OV_MeshRecord)));
  const int32_t vb = VM_Alloc(static_cast<int32_t>(m.vertices.size() * sizeof(OV_MeshVertex)));
  const int32_t fb = VM_Alloc(static_cast<int32_t>(m.faces.size() * sizeof(OV_MeshFace)));
  // Bank pointers are fetched only after the last VM_Alloc, so none is held across an allocation.
  std::memcpy(VM_BankPtr(vb), m.vertices.data(), m.vertices.size() * sizeof(OV_MeshVertex));
  std::memcpy(VM_BankPtr(fb), m.faces.data(), m.faces.size() * sizeof(OV_MeshFace));
  auto* r = static_cast<OV_MeshRecord*>(VM_BankPtr(m.mesh));
  r->numVertices = kVertices, r->vertexBank = vb;
  r->numFaces = kVertices, r->faceBank = fb;
  // Matches Faces, which applies its back-face test unconditionally.
  r->cullBackFaces = 1;
  return m;
}

OV_CameraRecord BenchCamera() {
  // Zeroed first, so x, y and whatever is not set below stay 0.
  OV_CameraRecord c{};
  c.z = -100, c.pitch = 10, c.yaw = 20, c.roll = 5;
  c.mode = 1;
  c.scaleX = c.scaleY = 400, c.centreX = 320, c.centreY = 240;
  return c;
}

// The entries of the last pass, the bank manager closed, the rate.
void FinishMesh(benchmark::State& state, int32_t entries) {
  // For the peers this is three per face kept, not a face count.
  state.counters["entries"] = entries;
  VM_FreeALLBanks();
  VM_CloseMemoryManager();
  ov_bench::SetRate(state, kVertices, 1e6, "Mvertices/s");
}

void MeshOurs(benchmark::State& state) {
  const MeshBanks m = MakeMesh();
  const OV_CameraRecord cam = BenchCamera();
  int32_t n = 0;
  // Mesh and camera are built before this loop, so only the projection is timed.
  for (auto _ : state) {
    n = VM_MeshTranslateToVertexCache(m.mesh, &cam);
    benchmark::DoNotOptimize(n);
  }
  FinishMesh(state, n);
}

// A projected vertex as ours holds it: 32 bytes with the vertex's words.
struct Screen {
  // The peers never write viewX and viewY; they are here to bring the record to 5 * 4 + 3 * 4 = 32
  // bytes, so memory traffic is comparable.
  float x, y, viewX, viewY, depth;
  int32_t attrib[3];
};
struct CacheEntry {
  float x, y, z, rhw;
  int32_t colour, specular, u, v;
};

// The face filter both peers share: near and far limits, back faces.
int32_t Faces(const std::vector<OV_MeshFace>& faces, const std::vector<Screen>& p,
              std::vector<CacheEntry>& out) {
  int32_t n = 0;
  for (const OV_MeshFace& f : faces) {
    const Screen& a = p[static_cast<size_t>(f.corner[0].index)];
    const Screen& b = p[static_cast<size_t>(f.corner[1].index)];
    const Screen& c = p[static_cast<size_t>(f.corner[2].index)];
    // Written as a negated >= so that a NaN depth drops the face too.
    if (!(a.depth >= 1 && b.depth >= 1 && c.depth >= 1)) continue;
    // Twice the signed area on screen. Corners (0,0), (10,0), (0,10) give 100 and are dropped;
    // with the last two swapped the result is -100 and the face stays. A zero area also stays.
    if ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y) > 0) continue;
    for (int k = 0; k < 3; ++k) {
      const Screen& s = p[static_cast<size_t>(f.corner[k].index)];
      out[static_cast<size_t>(n++)] = {s.x, s.y,           s.depth,      0, f.corner[k].colour,
                                       0,   f.corner[k].u, f.corner[k].v};
    }
  }
  return n;
}

// The angle is in degrees; the work is done in double and only the result is narrowed.
float C(float d) {
  return static_cast<float>(std::cos(static_cast<double>(d) * 0.017453292519444445));
}
float S(float d) {
  return static_cast<float>(std::sin(static_cast<double>(d) * 0.017453292519444445));
}

void MeshPlain(benchmark::State& state) {
  const MeshBanks m = MakeMesh();
  const OV_CameraRecord cam = BenchCamera();
  std::vector<Screen> p(kVertices);
  std::vector<CacheEntry> out(static_cast<size_t>(kVertices) * 3);
  int32_t n = 0;
  for (auto _ : state) {
    // Computed inside the timed loop, so each pass pays for its camera set-up as well as its
    // vertices.
    const float ca = C(cam.pitch), sa = S(cam.pitch), cb = C(180 - cam.yaw), sb = S(180 - cam.yaw);
    const float cc = C(cam.roll), sc = S(cam.roll);
    for (int32_t i = 0; i < kVertices; ++i) {
      const OV_MeshVertex& v = m.vertices[static_cast<size_t>(i)];
      // y and z are taken as camera minus vertex, x the other way round. With all angles 0, cb is
      // -1 and sb about 0, which leaves x = dx, y = cam.y - v.y and z = v.z - cam.z, a positive
      // depth ahead.
      const float dx = v.x - cam.x, ny = cam.y - v.y, nz = cam.z - v.z;
      const float x1 = cc * dx - sc * ny, y1 = cc * ny + sc * dx;
      const float z2 = cb * nz + sb * x1, x = sb * nz - cb * x1;
      const float y = ca * y1 - sa * z2, z = ca * z2 + sa * y1;
      Screen& s = p[static_cast<size_t>(i)];
      // Vertex (0, 0, 500) with the bench camera gives x about -205, y about -98 and z about 555,
      // so it lands near (172, 169). A z of 0 would spoil the coordinates, but Faces then drops
      // the face for its depth below 1.
      s.x = cam.scaleX * x / z + cam.centreX;
      s.y = cam.scaleY * y / z + cam.centreY;
      s.depth = z;
      std::memcpy(s.attrib, v.attrib, sizeof s.attrib);
    }
    n = Faces(m.faces, p, out);
    benchmark::DoNotOptimize(out.data());
  }
  FinishMesh(state, n);
}

#if defined(ORVANE_HAVE_GLM)
void MeshGlm(benchmark::State& state) {
  const MeshBanks m = MakeMesh();
  std::vector<Screen> p(kVertices);
  std::vector<CacheEntry> out(static_cast<size_t>(kVertices) * 3);
  // Radians, close to the 10, 20 and 5 degrees of BenchCamera but without its position or sign
  // conventions, so the entries counter need not agree with the other rows.
  const glm::mat4 view = glm::eulerAngleXYZ(0.17f, 0.35f, 0.09f);
  const glm::mat4 proj = glm::perspective(1.2f, 640.0f / 480.0f, 1.0f, 70000.0f);
  const glm::vec4 viewport(0, 0, 640, 480);
  int32_t n = 0;
  for (auto _ : state) {
    for (int32_t i = 0; i < kVertices; ++i) {
      const OV_MeshVertex& v = m.vertices[static_cast<size_t>(i)];
      const glm::vec3 w = glm::project(glm::vec3(v.x, v.y, v.z), view, proj, viewport);
      Screen& s = p[static_cast<size_t>(i)];
      // glm::project returns a window depth, 0 to 1 between the near and far planes, not a
      // distance. Scaled by 1000, a depth of 0.001 already meets the limit of 1 in Faces.
      s.x = w.x, s.y = w.y, s.depth = w.z * 1000;
      std::memcpy(s.attrib, v.attrib, sizeof s.attrib);
    }
    n = Faces(m.faces, p, out);
    benchmark::DoNotOptimize(out.data());
  }
  FinishMesh(state, n);
}
#endif

// ---- Segments ---------------------------------------------------------------

constexpr int32_t kPairs = 4096;

std::vector<float> Segments() {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> c(-100, 100);
  // Eight floats per pair: x and y of both ends of the first segment, then the same for the
  // second.
  std::vector<float> s(static_cast<size_t>(kPairs) * 8);
  for (float& f : s) f = c(rng);
  return s;
}

void SegmentsOurs(benchmark::State& state) {
  const std::vector<float> s = Segments();
  int32_t hits = 0;
  for (auto _ : state) {
    // Reset in each pass, so the counter reports the hits of one pass however many are run.
    hits = 0;
    for (size_t k = 0; k < s.size(); k += 8) hits += Math_LinesHit(&s[k], &s[k + 4]);
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = hits;
  ov_bench::SetRate(state, kPairs, 1e6, "Mtests/s");
}

void SegmentsPlain(benchmark::State& state) {
  const std::vector<float> s = Segments();
  int32_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (size_t k = 0; k < s.size(); k += 8) {
      const float* p = &s[k];
      const float* q = &s[k + 4];
      const float d1x = p[2] - p[0], d1y = p[3] - p[1], d2x = q[2] - q[0], d2y = q[3] - q[1];
      const float ax = p[0] - q[0], ay = p[1] - q[1];
      // Solves p + t * d1 = q + u * d2. For (0,0)-(2,2) and (0,2)-(2,0), den is -8 and t = u = -4
      // / -8 = 0.5, a hit.
      const float den = d1x * d2y - d2x * d1y;
      // Parallel segments count as a miss here, even when they lie on one line and overlap. It
      // also avoids the division by zero.
      if (den == 0) continue;
      const float t = (ay * d2x - ax * d2y) / den, u = (ay * d1x - ax * d1y) / den;
      // Both limits are inclusive, so segments that just touch at an end count as crossing.
      hits += t >= 0 && t <= 1 && u >= 0 && u <= 1;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = hits;
  ov_bench::SetRate(state, kPairs, 1e6, "Mtests/s");
}

#if defined(ORVANE_HAVE_BOOST_GEOMETRY)
void SegmentsBoost(benchmark::State& state) {
  namespace bg = boost::geometry;
  using Point = bg::model::d2::point_xy<float>;
  using Segment = bg::model::segment<Point>;
  const std::vector<float> s = Segments();
  // Converted to Boost's types before the timed loop, so the row measures the tests alone.
  std::vector<Segment> a, b;
  for (size_t k = 0; k < s.size(); k += 8) {
    a.emplace_back(Point(s[k], s[k + 1]), Point(s[k + 2], s[k + 3]));
    b.emplace_back(Point(s[k + 4], s[k + 5]), Point(s[k + 6], s[k + 7]));
  }
  int32_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (size_t k = 0; k < a.size(); ++k) hits += bg::intersects(a[k], b[k]) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = hits;
  ov_bench::SetRate(state, kPairs, 1e6, "Mtests/s");
}
#endif

// The initialiser runs for its side effect, adding the rows before main starts the benchmarks.
// Rows sharing a case name are the ones to compare; a peer whose library is absent simply has no
// row.
const bool kRegistered = [] {
  ov_bench::Row("rotate 100k", "ours", RotateOurs);
  ov_bench::Row("rotate 100k", "plain", RotatePlain);
#if defined(ORVANE_HAVE_EIGEN3)
  ov_bench::Row("rotate 100k", "eigen", RotateEigen);
#endif
#if defined(ORVANE_HAVE_GLM)
  ov_bench::Row("rotate 100k", "glm", RotateGlm);
#endif
  ov_bench::Row("mesh 100k", "ours", MeshOurs);
  ov_bench::Row("mesh 100k", "plain", MeshPlain);
#if defined(ORVANE_HAVE_GLM)
  ov_bench::Row("mesh 100k", "glm", MeshGlm);
#endif
  ov_bench::Row("segments", "ours", SegmentsOurs);
  ov_bench::Row("segments", "plain", SegmentsPlain);
#if defined(ORVANE_HAVE_BOOST_GEOMETRY)
  ov_bench::Row("segments", "boost", SegmentsBoost);
#endif
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
