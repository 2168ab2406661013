// Mesh projection and face filtering: against a plain model over random
// meshes, the cases at every limit, and hostile banks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "gfx_support/gfx_fixture.h"
#include "orvane/ov_vm.h"

namespace {

using gfx_test::GfxTest;

// The array belongs to the VM and is shared by all meshes: each projection that runs writes from
// entry 0, so a test reads its results before projecting the next mesh. A refused mesh leaves the
// earlier entries in place.
OV_ProjectedVertex* Projected() {
  return static_cast<OV_ProjectedVertex*>(VM_MeshProjectedVertices().entries);
}
// Also one shared array, filled from entry 0 by each translation; only the entries below the
// returned count belong to the latest mesh.
OV_CacheVertex* Cache() { return static_cast<OV_CacheVertex*>(VM_MeshVertexCache().entries); }

// One face as the tests write it. All four indices are stored in the bank, but a face of 3 corners
// uses only the first three, so its fourth is a filler.
struct Face {
  int32_t corners;
  int32_t index[4];
};

// ---- The plain model ------------------------------------------------------

float Wrap(float t) {
  // fmod keeps the sign of its first argument: -30 stays -30 and is lifted to 330, while 400 gives
  // 40.
  const float r = std::fmod(t, 360.0f);
  return r < 0 ? r + 360.0f : r;
}
// Takes degrees. The cosine is worked out in double and rounded to float once; ExpectModel
// compares bits, so a change to the factor or to the rounding can break the match.
float Cos(float d) {
  return static_cast<float>(std::cos(static_cast<double>(d) * 0.017453292519444445));
}
float Sin(float d) {
  return static_cast<float>(std::sin(static_cast<double>(d) * 0.017453292519444445));
}

// A projected corner: its screen position and the depth that the near and far limits are tested
// on.
struct Proj {
  float sx, sy, depth;
};

// Projects each vertex in float, one result per vertex in the same order, so that face indices
// also index the result. Without a camera the vertex passes through unchanged. The order of the
// operations matters, because ExpectModel compares the results bit by bit.
std::vector<Proj> ModelProject(const std::vector<OV_MeshVertex>& v, const OV_CameraRecord* cam) {
  std::vector<Proj> out;
  for (const OV_MeshVertex& p : v) {
    if (!cam) {
      out.push_back({p.x, p.y, p.z});
      continue;
    }
    const OV_CameraRecord& c = *cam;
    // These zeros are the result for a mode other than 0 and 1: each vertex lands on the centre at
    // depth 0, which ModelFaces then refuses as nearer than 1.
    float X = 0, Y = 0, Z = 0;
    if (c.mode == 0) {
      const float dx = p.x - c.x, dy = p.y - c.y;
      if (c.noRoll != 0) {
        X = dx, Y = dy;
      } else {
        const float cr = Cos(c.roll), sr = Sin(c.roll);
        X = dx * cr - dy * sr;
        Y = dy * cr + dx * sr;
      }
      Z = p.z - c.z;
    } else if (c.mode == 1) {
      const float ca = Cos(Wrap(c.pitch)), sa = Sin(Wrap(c.pitch));
      const float cb = Cos(Wrap(180.0f - c.yaw)), sb = Sin(Wrap(180.0f - c.yaw));
      const float cc = Cos(Wrap(c.roll)), sc = Sin(Wrap(c.roll));
      // x is taken from the camera to the point, y and z from the point to the camera. With all
      // angles 0, cb is -1 and sb about 0, so X = dx, Y = c.y - p.y and Z = p.z - c.z: y is
      // flipped and z is not.
      const float dx = p.x - c.x, ny = c.y - p.y, nz = c.z - p.z;
      const float x1 = cc * dx - sc * ny, y1 = cc * ny + sc * dx;
      const float z2 = cb * nz + sb * x1;
      X = sb * nz - cb * x1;
      Y = ca * y1 - sa * z2;
      Z = ca * z2 + sa * y1;
    }
    // A depth of exactly 0 skips the divide, so a vertex level with the camera still gets a finite
    // position. Negative depths are divided as usual, and their faces fall to the near limit
    // later.
    if (Z == 0) {
      out.push_back({c.scaleX * X + c.centreX, c.scaleY * Y + c.centreY, Z});
    } else {
      out.push_back({c.scaleX * X / Z + c.centreX, c.scaleY * Y / Z + c.centreY, Z});
    }
  }
  return out;
}

// The edges of the viewport: left, top, right, bottom.
struct View {
  float l, t, r, b;
};
// True only when all three corners lie beyond the same edge. A triangle with corners past
// different edges is kept even if it misses the viewport, and the strict comparisons keep a corner
// that lies exactly on an edge.
bool Beside(const View& w, const Proj& a, const Proj& b, const Proj& c) {
  return (a.sx > w.r && b.sx > w.r && c.sx > w.r) || (a.sx < w.l && b.sx < w.l && c.sx < w.l) ||
         (a.sy > w.b && b.sy > w.b && c.sy > w.b) || (a.sy < w.t && b.sy < w.t && c.sy < w.t);
}
// The sign of the cross product of the edges a-b and a-c. Swapping two corners flips it: (0,0)
// (0,10) (10,0) gives 0 * 0 - 10 * 10 = -100. A turn of 0, and a NaN, count as not clockwise.
bool Clockwise(const Proj& a, const Proj& b, const Proj& c) {
  return (b.sx - a.sx) * (c.sy - a.sy) - (c.sx - a.sx) * (b.sy - a.sy) > 0;
}

// The (face, corner) pairs the cache must hold, in order.
std::vector<std::pair<int, int>> ModelFaces(const std::vector<Proj>& p,
                                            const std::vector<Face>& faces, bool cull,
                                            const View& w) {
  std::vector<std::pair<int, int>> out;
  const int n = static_cast<int>(p.size());
  for (int f = 0; f < static_cast<int>(faces.size()); ++f) {
    const Face& face = faces[static_cast<size_t>(f)];
    if (face.corners != 3 && face.corners != 4) continue;
    bool ok = true;
    Proj c[4];
    for (int k = 0; k < face.corners; ++k) {
      const int i = face.index[k];
      // The index is checked before p is read. The break leaves later entries of c unset, which is
      // harmless because !ok ends the condition below before Beside or Clockwise looks at them.
      if (i < 0 || i >= n) {
        ok = false;
        break;
      }
      c[k] = p[static_cast<size_t>(i)];
      // Written as a negated >= so that a NaN depth fails as well; depth < 1 would let it through.
      if (!std::isfinite(c[k].sx) || !std::isfinite(c[k].sy) || !(c[k].depth >= 1.0f)) ok = false;
      // The far limit holds for triangles only: a quad may have a corner at 70000 or beyond.
      if (face.corners == 3 && !(c[k].depth < 70000.0f)) ok = false;
    }
    // The first triangle decides for the whole face: if 0 1 2 is beside the viewport or culled,
    // the quad's second triangle is not tried.
    if (!ok || Beside(w, c[0], c[1], c[2]) || (cull && Clockwise(c[0], c[1], c[2]))) continue;
    for (int k : {0, 1, 2}) out.push_back({f, k});
    // The second triangle gets its own viewport test but no culling test of its own. A quad
    // therefore gives 0, 3 or 6 entries.
    if (face.corners == 4 && !Beside(w, c[0], c[2], c[3])) {
      for (int k : {0, 2, 3}) out.push_back({f, k});
    }
  }
  return out;
}

// ---- The fixture ----------------------------------------------------------

class MeshTest : public GfxTest {
 protected:
  // The viewport is set smaller than the 320 x 200 screen, so a test against the screen's edges
  // instead of the viewport's would give different faces. It has to agree with view_.
  void SetUp() override {
    GfxTest::SetUp();
    screen_ = MakeScreen(4, 320, 200);
    OV_SetCurrentSurface(screen_);
    OV_SurfaceSetViewport(screen_, 20, 10, 300, 190);
  }

  // A mesh in three banks; u, v and colour of corner k of face f are
  // f * 16 + k, f * 16 + k + 4, f * 16 + k + 8.
  int32_t MakeMesh(const std::vector<OV_MeshVertex>& v, const std::vector<Face>& faces, bool cull) {
    const int32_t mesh = VM_Alloc(static_cast<int32_t>(sizeof(OV_MeshRecord)));
    const int32_t vb = VM_Alloc(static_cast<int32_t>(v.size() * sizeof(OV_MeshVertex)));
    const int32_t fb = VM_Alloc(static_cast<int32_t>(faces.size() * sizeof(OV_MeshFace)));
    std::memcpy(VM_BankPtr(vb), v.data(), v.size() * sizeof(OV_MeshVertex));
    auto* out = static_cast<OV_MeshFace*>(VM_BankPtr(fb));
    for (size_t f = 0; f < faces.size(); ++f) {
      out[f].corners = faces[f].corners;
      for (int32_t k = 0; k < 4; ++k) {
        // The tags of one face reach from f * 16 to f * 16 + 11, so no two faces share one. Corner
        // 1 of face 2 gets 33, 37 and 41.
        const int32_t tag = static_cast<int32_t>(f) * 16 + k;
        out[f].corner[k] = {faces[f].index[k], tag, tag + 4, tag + 8, -1};
      }
    }
    OV_MeshRecord* r = Record(mesh);
    r->numVertices = static_cast<int32_t>(v.size());
    r->vertexBank = vb;
    r->numFaces = static_cast<int32_t>(faces.size());
    r->faceBank = fb;
    r->cullBackFaces = cull ? 1 : 0;
    return mesh;
  }
  static OV_MeshRecord* Record(int32_t mesh) {
    return static_cast<OV_MeshRecord*>(VM_BankPtr(mesh));
  }

  // Runs the cache translation and checks every entry against the model.
  // The number of entries written, -1 after a mismatch.
  int32_t ExpectModel(const std::vector<OV_MeshVertex>& v, const std::vector<Face>& faces,
                      bool cull, const OV_CameraRecord* cam, const View& w, const char* what) {
    // The model and the VM work from the same vertices and faces, and the VM reads its viewport
    // from the current surface, so w must be the viewport set there.
    const int32_t mesh = MakeMesh(v, faces, cull);
    const std::vector<Proj> p = ModelProject(v, cam);
    const std::vector<std::pair<int, int>> want = ModelFaces(p, faces, cull, w);
    const int32_t count = VM_MeshTranslateToVertexCache(mesh, cam);
    EXPECT_EQ(count, static_cast<int32_t>(want.size())) << what;
    if (count != static_cast<int32_t>(want.size())) return -1;
    for (size_t e = 0; e < want.size(); ++e) {
      const auto [f, k] = want[e];
      const Face& face = faces[static_cast<size_t>(f)];
      const Proj& q = p[static_cast<size_t>(face.index[k])];
      const OV_CacheVertex& c = Cache()[e];
      // The floats are compared as bits, with no tolerance, so even 0 and -0 differ. The tags tell
      // which face and corner an entry came from, where positions alone could coincide.
      const bool same = std::memcmp(&c.screenX, &q.sx, 4) == 0 &&
                        std::memcmp(&c.screenY, &q.sy, 4) == 0 &&
                        std::memcmp(&c.depth, &q.depth, 4) == 0 && c.u == f * 16 + k &&
                        c.v == f * 16 + k + 4 && c.colour == f * 16 + k + 8;
      EXPECT_TRUE(same) << what << " entry " << e;
      if (!same) return -1;
    }
    // The three attribute words must come through the projection for each vertex, including those
    // that no face uses.
    for (size_t i = 0; i < v.size(); ++i) {
      EXPECT_EQ(std::memcmp(Projected()[i].attrib, v[i].attrib, 12), 0) << what << " vertex " << i;
    }
    // The record goes last, because the numbers of the other two banks are read from it.
    VM_Free(Record(mesh)->vertexBank);
    VM_Free(Record(mesh)->faceBank);
    VM_Free(mesh);
    return count;
  }

  int32_t screen_ = 0;
  const View view_{20, 10, 300, 190};
};

// The angles come in the order roll, pitch, yaw. The camera stands at (1.5, -2, -10), so a vertex
// at (4.5, 1, 10) has the offset (3, 3, 20).
OV_CameraRecord Camera(int32_t mode, float roll = 0, float pitch = 0, float yaw = 0) {
  OV_CameraRecord c{};
  c.x = 1.5f, c.y = -2, c.z = -10;
  c.pitch = pitch, c.yaw = yaw, c.roll = roll;
  c.mode = mode;
  c.scaleX = 200, c.scaleY = 180;
  c.centreX = 160, c.centreY = 100;
  return c;
}

// Random meshes whose faces straddle the near plane, the far limit and
// every viewport edge, with quads, odd corner counts and bad indices, seen
// flat and through each camera mode, culling on and off.
TEST_F(MeshTest, RandomMeshesMatchThePlainModel) {
  // A fixed seed, so that a failing round can be repeated.
  std::mt19937 rng(2024);
  std::uniform_real_distribution<float> unit(-1, 1);
  int64_t written[5] = {};
  for (int round = 0; round < 60; ++round) {
    const int flavour = round % 5;  // flat, mode 0, mode 0 noRoll, mode 1, mode 7
    OV_CameraRecord cam = Camera(flavour == 3   ? 1
                                 : flavour == 4 ? 7
                                                : 0,
                                 unit(rng) * 400, unit(rng) * 400, unit(rng) * 400);
    cam.noRoll = flavour == 2 ? 1 : 0;
    const OV_CameraRecord* camera = flavour == 0 ? nullptr : &cam;
    std::vector<OV_MeshVertex> v(200);
    for (size_t i = 0; i < v.size(); ++i) {
      OV_MeshVertex& p = v[i];
      if (flavour == 0) {
        // Screen positions directly: around and across the viewport.
        p.x = 160 + unit(rng) * 220, p.y = 100 + unit(rng) * 150;
        // Index multiples of 7 sit exactly on the far limit, which drops a triangle but not a
        // quad; other multiples of 11 sit exactly on the near limit, which is kept. The rest
        // spread from about -3 to 57, across the near limit.
        p.z = i % 7 == 0 ? 70000 : i % 11 == 0 ? 1 : 30 * (unit(rng) + 0.9f);
      } else {
        // Index multiples of 13 are level with the camera, which in mode 0 means depth 0 and no
        // divide. The rest lie from about 1 behind the camera to 39 in front of it along z.
        p.z = i % 13 == 0 ? cam.z : cam.z + 20 * (unit(rng) + 0.95f);
        p.x = cam.x + unit(rng) * 30, p.y = cam.y + unit(rng) * 30;
      }
      p.attrib[0] = static_cast<int32_t>(i), p.attrib[1] = -static_cast<int32_t>(i);
      p.attrib[2] = 7;
    }
    std::vector<Face> faces(300);
    std::uniform_int_distribution<int32_t> index(0, 199);
    for (size_t f = 0; f < faces.size(); ++f) {
      // The test for 17 comes first, so face 51, also a multiple of 3, has 5 corners and must be
      // skipped.
      faces[f].corners = f % 17 == 0 ? 5 : f % 3 == 0 ? 4 : 3;
      for (int32_t& k : faces[f].index) k = index(rng);
      // The bad index is just outside the 200 vertices on either side. f % 3 puts it in one of the
      // first three corners, which triangles and quads both read: face 23 gets 200 in corner 2,
      // face 46 gets -1 in corner 1.
      if (f % 23 == 0) faces[f].index[f % 3] = f % 2 ? 200 : -1;
    }
    for (bool cull : {false, true}) {
      const int32_t n = ExpectModel(v, faces, cull, camera, view_, "random");
      ASSERT_GE(n, 0) << "seed 2024 round " << round << (cull ? " culled" : "");
      written[flavour] += n;
    }
  }
  // Every flavour but the collapsing mode wrote faces, and dropped some.
  for (int flavour = 0; flavour < 4; ++flavour) {
    EXPECT_GT(written[flavour], 500) << "flavour " << flavour;
    EXPECT_LT(written[flavour], 12 * 2 * 300 * 3 * 2) << "flavour " << flavour;
  }
  // Mode 7 puts all vertices at depth 0, below the near limit of 1.
  EXPECT_EQ(written[4], 0);
}

TEST_F(MeshTest, DepthLimitsAndTheQuadsMissingFarLimit) {
  // Flat: screen positions and depths directly.
  auto tri = [](float z0, float z1, float z2) {
    // All three positions lie inside the viewport and culling is off, so the depths alone decide
    // the count.
    return std::vector<OV_MeshVertex>{{100, 50, z0, {}}, {150, 50, z1, {}}, {100, 90, z2, {}}};
  };
  const std::vector<Face> one{{3, {0, 1, 2, 0}}};
  struct Case {
    float z0, z1, z2;
    int32_t count;
  };
  const float below = std::nextafter(1.0f, 0.0f), nan = std::numeric_limits<float>::quiet_NaN();
  // The near limit is inclusive and the far one exclusive: 1 is kept and the float just below it
  // is not; 70000 is refused and the float just below it is kept. One bad corner drops the
  // triangle.
  const Case cases[] = {{1, 1, 1, 3},
                        {below, 5, 5, 0},
                        {5, 70000, 5, 0},
                        {5, std::nextafter(70000.0f, 0.0f), 5, 3},
                        {nan, 5, 5, 0},
                        {5, 5, -3, 0},
                        {5, 5, std::numeric_limits<float>::infinity(), 0}};
  for (const Case& c : cases) {
    const int32_t mesh = MakeMesh(tri(c.z0, c.z1, c.z2), one, false);
    EXPECT_EQ(VM_MeshTranslateToVertexCache(mesh, nullptr), c.count)
        << c.z0 << " " << c.z1 << " " << c.z2;
  }
  // A quad with a corner at 70000 (and far beyond) survives.
  const std::vector<OV_MeshVertex> quad{
      {100, 50, 5, {}}, {150, 50, 70000, {}}, {150, 90, 1e30f, {}}, {100, 90, 5, {}}};
  // Corner 2, at 1e30, belongs to both triangles of the quad, and both are written: 6 entries.
  const int32_t mesh = MakeMesh(quad, {{4, {0, 1, 2, 3}}}, false);
  EXPECT_EQ(VM_MeshTranslateToVertexCache(mesh, nullptr), 6);
}

TEST_F(MeshTest, QuadsSplitOnTheDiagonalAndTheFirstTriangleDecides) {
  // The viewport is 20..300 x 10..190. P0 P1 P2 beside on the right, P0 P2 P3 inside.
  const std::vector<OV_MeshVertex> v{{310, 20, 5, {}}, {350, 20, 5, {}}, {310, 60, 5, {}},
                                     {200, 60, 5, {}}, {250, 20, 5, {}}, {250, 60, 5, {}}};
  // P0, P1 and P2 are at x 310, 350 and 310, all past 300. P3 at 200 would save the second
  // triangle, but the face is already dropped.
  EXPECT_EQ(VM_MeshTranslateToVertexCache(MakeMesh(v, {{4, {0, 1, 2, 3}}}, false), nullptr), 0);
  // P0 inside the viewport: both triangles are kept.
  const std::vector<OV_MeshVertex> w{
      {290, 20, 5, {}}, {400, 20, 5, {}}, {400, 60, 5, {}}, {400, 100, 5, {}}};
  EXPECT_EQ(VM_MeshTranslateToVertexCache(MakeMesh(w, {{4, {0, 1, 2, 3}}}, false), nullptr), 6)
      << "P0 inside keeps both";
  const std::vector<OV_MeshVertex> x{
      {310, 20, 5, {}}, {200, 20, 5, {}}, {310, 60, 5, {}}, {320, 100, 5, {}}};
  // P1 at x 200 keeps the first triangle; the second has x 310, 310 and 320, all past 300, and is
  // dropped.
  EXPECT_EQ(VM_MeshTranslateToVertexCache(MakeMesh(x, {{4, {0, 1, 2, 3}}}, false), nullptr), 3);
  // The third entry is P2, still at 310: a kept triangle is written with its own positions, not
  // clipped to the viewport.
  EXPECT_EQ(Cache()[2].screenX, 310.0f);
  // A corner exactly on an edge is not beside it.
  const std::vector<OV_MeshVertex> edge{{300, 20, 5, {}}, {350, 20, 5, {}}, {350, 60, 5, {}}};
  EXPECT_EQ(VM_MeshTranslateToVertexCache(MakeMesh(edge, {{3, {0, 1, 2, 0}}}, false), nullptr), 3);
}

TEST_F(MeshTest, CullingDropsClockwiseFacesOnly) {
  // On a y-down screen (0,0) (10,0) (0,10) turns clockwise: turn = 100 > 0.
  const std::vector<OV_MeshVertex> v{
      {100, 100, 5, {}}, {110, 100, 5, {}}, {100, 110, 5, {}}, {120, 100, 5, {}}};
  // The first face is clockwise, the second is the same triangle with two corners swapped, and the
  // third has its corners on one line, so its turn is 0.
  const std::vector<Face> faces{{3, {0, 1, 2, 0}}, {3, {0, 2, 1, 0}}, {3, {0, 1, 3, 0}}};
  EXPECT_EQ(VM_MeshTranslateToVertexCache(MakeMesh(v, faces, true), nullptr), 6)
      << "the mirror image and the zero-turn face survive";
  // Face 0 was dropped, so the cache begins with corner 0 of face 1.
  EXPECT_EQ(Cache()[0].u, 16 + 0);
  EXPECT_EQ(VM_MeshTranslateToVertexCache(MakeMesh(v, faces, false), nullptr), 9);
}

TEST_F(MeshTest, CameraModesPlaceTheVertices) {
  const std::vector<OV_MeshVertex> v{{4.5f, 1, 10, {1, 2, 3}}, {1.5f, -2, -10, {}}};
  // A mesh without faces is not projected at all, as HostileBanksAreRefused checks, so this one
  // has a single face; its 5 corners mean that it would not be drawn.
  const std::vector<Face> none{{5, {0, 0, 0, 0}}};
  const int32_t mesh = MakeMesh(v, none, false);
  OV_CameraRecord cam = Camera(0, 90);
  // Mode 0, roll 90: (dx, dy) = (3, 3) turns to (-3, 3); depth 20.
  VM_MeshProjectVertex(mesh, &cam, 1);
  // That is x 130 and y 127. A tolerance is needed because the cosine of 90 degrees does not come
  // out as exactly 0.
  EXPECT_NEAR(static_cast<double>(Projected()[0].screenX), 160 + 200 * -3.0 / 20, 1e-4);
  EXPECT_NEAR(static_cast<double>(Projected()[0].screenY), 100 + 180 * 3.0 / 20, 1e-4);
  EXPECT_EQ(Projected()[0].depth, 20.0f);
  EXPECT_EQ(Projected()[0].attrib[2], 3);
  // Depth 0: no divide.
  EXPECT_EQ(Projected()[1].depth, 0.0f);
  EXPECT_EQ(Projected()[1].screenX, 160.0f);
  // noRoll: the offsets unrotated.
  cam.noRoll = 1;
  VM_MeshProjectVertex(mesh, &cam, 1);
  // With noRoll no sine or cosine is involved, so the results, 190 and 127, are compared exactly.
  EXPECT_EQ(Projected()[0].screenX, 160 + 200 * 3.0f / 20);
  EXPECT_EQ(Projected()[0].screenY, 100 + 180 * 3.0f / 20);
  // Mode 1 at zero angles looks along +z with y up: (dx, -dy, dz).
  cam = Camera(1);
  VM_MeshProjectVertex(mesh, &cam, 1);
  EXPECT_NEAR(static_cast<double>(Projected()[0].screenX), 160 + 200 * 3.0 / 20, 1e-4);
  EXPECT_NEAR(static_cast<double>(Projected()[0].screenY), 100 - 180 * 3.0 / 20, 1e-4);
  EXPECT_NEAR(static_cast<double>(Projected()[0].depth), 20, 1e-4);
  // Any other mode: the centre at depth 0, and nothing in the cache.
  cam = Camera(2);
  VM_MeshProjectVertex(mesh, &cam, 1);
  EXPECT_EQ(Projected()[0].screenX, 160.0f);
  EXPECT_EQ(Projected()[0].depth, 0.0f);
  // Flat: the offsets from the camera in the view fields too.
  Projected()[0].viewX = -1;
  // The camera still has mode 2, yet the flat projection gives the plain offset (3, 3, 20): it
  // uses the camera's position and not its mode, scale or centre.
  VM_MeshProjectVertex(mesh, &cam, 0);
  EXPECT_EQ(Projected()[0].screenX, 3.0f);
  EXPECT_EQ(Projected()[0].viewX, 3.0f);
  EXPECT_EQ(Projected()[0].viewY, 3.0f);
  EXPECT_EQ(Projected()[0].depth, 20.0f);
  // Perspective without a camera: flat, from the origin.
  VM_MeshProjectVertex(mesh, nullptr, 1);
  EXPECT_EQ(Projected()[0].screenX, 4.5f);
  EXPECT_EQ(Projected()[0].depth, 10.0f);
}

TEST_F(MeshTest, NonFiniteScreenPositionsDropTheirFaces) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<OV_MeshVertex> v{{100, 100, 5, {}},
                                     {110, 100, 5, {}},
                                     {100, 110, 5, {}},
                                     {inf, 100, 5, {}},
                                     {std::nanf(""), 100, 5, {}}};
  const std::vector<Face> faces{
      {3, {0, 1, 3, 0}}, {3, {0, 4, 2, 0}}, {4, {0, 1, 2, 3}}, {3, {0, 1, 2, 0}}};
  // Only the last face is left. The quad's first triangle has the same three good corners, but its
  // infinite fourth corner drops the whole face.
  EXPECT_EQ(VM_MeshTranslateToVertexCache(MakeMesh(v, faces, false), nullptr), 3);
  EXPECT_EQ(Cache()[0].u, 3 * 16);
}

TEST_F(MeshTest, WithoutACurrentSurfaceNoViewportTest) {
  OV_SetCurrentSurface(0);
  const std::vector<OV_MeshVertex> v{{1000, 1000, 5, {}}, {1010, 1000, 5, {}}, {1000, 1010, 5, {}}};
  // The triangle is far outside the 320 x 200 screen and would be beside any viewport on it; with
  // no current surface it is kept.
  EXPECT_EQ(VM_MeshTranslateToVertexCache(MakeMesh(v, {{3, {0, 1, 2, 0}}}, false), nullptr), 3);
}

// Banks that do not hold what the record claims: nothing is projected and
// the cache translation gives 0, never the previous mesh's vertices.
TEST_F(MeshTest, HostileBanksAreRefused) {
  const std::vector<OV_MeshVertex> v{{100, 100, 5, {}}, {110, 100, 5, {}}, {100, 110, 5, {}}};
  const std::vector<Face> faces{{3, {0, 2, 1, 0}}, {3, {0, 1, 2, 0}}};
  const int32_t good = MakeMesh(v, faces, false);
  ASSERT_EQ(VM_MeshTranslateToVertexCache(good, nullptr), 6);
  const int32_t shortRecord = VM_Alloc(36);
  // This bank really holds 100001 vertices, so the only limit its case breaks is the 100000
  // entries of the projected array.
  const int32_t tooBig = VM_Alloc(sizeof(OV_MeshVertex) * 100001);
  struct Case {
    const char* what;
    void (*poke)(OV_MeshRecord*, int32_t tooBig);
    bool faceFault = false;  // the vertex projection alone, reading no faces, still runs
  };
  const Case cases[] = {
      {"more vertices than the bank", [](OV_MeshRecord* r, int32_t) { r->numVertices = 4; }},
      {"negative vertex count", [](OV_MeshRecord* r, int32_t) { r->numVertices = -1; }},
      {"beyond the projected array",
       [](OV_MeshRecord* r, int32_t b) { r->vertexBank = b, r->numVertices = 100001; }},
      {"vertex count overflowing 32 bits",
       [](OV_MeshRecord* r, int32_t) { r->numVertices = 0x7FFFFFFF; }},
      {"more faces than the bank", [](OV_MeshRecord* r, int32_t) { r->numFaces = 3; }, true},
      {"face count overflowing 32 bits",
       [](OV_MeshRecord* r, int32_t) { r->numFaces = 0x7FFFFFFF; }, true},
      {"no vertex bank", [](OV_MeshRecord* r, int32_t) { r->vertexBank = 0; }},
      {"freed face bank", [](OV_MeshRecord* r, int32_t) { r->faceBank = 999; }, true},
      {"no faces", [](OV_MeshRecord* r, int32_t) { r->numFaces = 0; }},
  };
  for (const Case& c : cases) {
    const int32_t mesh = MakeMesh({{7, 7, 7, {}}, {8, 8, 8, {}}, {9, 9, 9, {}}}, faces, false);
    c.poke(Record(mesh), tooBig);
    // Refills both arrays from the good mesh, whose first vertex has x 100. The poked mesh starts
    // at x 7, so a write that should not happen shows up as a changed value.
    ASSERT_EQ(VM_MeshTranslateToVertexCache(good, nullptr), 6);
    EXPECT_EQ(VM_MeshTranslateToVertexCache(mesh, nullptr), 0) << c.what;
    // This holds for the face faults too: the faces must be checked before any vertex is
    // projected.
    EXPECT_EQ(Projected()[0].screenX, 100.0f) << c.what << ": projected anyway";
    EXPECT_EQ(Cache()[0].screenX, 100.0f) << c.what << ": the cache was rewritten";
    // The return value is 1 whether or not the mesh was refused, so only the array shows what
    // happened.
    EXPECT_EQ(VM_MeshProjectVertex(mesh, nullptr, 0), 1) << c.what;
    EXPECT_EQ(Projected()[0].screenX, c.faceFault ? 7.0f : 100.0f) << c.what;
    VM_MeshProjectVertex(good, nullptr, 0);
  }
  // None of these numbers leads to a usable mesh record. The arrays must still hold the good mesh
  // from the end of the loop above.
  for (int32_t mesh : {shortRecord, 0, -3, 999, VM_MMCacheSize()}) {
    EXPECT_EQ(VM_MeshProjectVertex(mesh, nullptr, 0), 1);
    EXPECT_EQ(VM_MeshTranslateToVertexCache(mesh, nullptr), 0);
  }
  EXPECT_EQ(Projected()[0].screenX, 100.0f);
}

TEST_F(MeshTest, TheCacheHoldsWholeTrianglesUpToItsCapacity) {
  const std::vector<OV_MeshVertex> v{
      {100, 100, 5, {}}, {110, 100, 5, {}}, {110, 110, 5, {}}, {100, 110, 5, {}}};
  // One triangle, then quads: 3 + 6 k entries pass 300000 in the middle of
  // a quad, whose first triangle still fits.
  std::vector<Face> faces(50001, Face{4, {0, 1, 2, 3}});
  faces[0] = {3, {0, 1, 2, 0}};
  // The full list would need 3 + 6 * 50000 = 300003 entries. Before the last quad 299997 are used;
  // its first triangle fills the cache and its second is left out.
  EXPECT_EQ(VM_MeshTranslateToVertexCache(MakeMesh(v, faces, false), nullptr), 300000);
  faces[0] = {4, {0, 1, 2, 3}};
  // A marker in the last slot. 50000 quads fill the cache exactly, so the last entry must be
  // overwritten with the final quad's corner 3, at x 100.
  Cache()[299999].screenX = -5;
  faces.pop_back();
  EXPECT_EQ(VM_MeshTranslateToVertexCache(MakeMesh(v, faces, false), nullptr), 300000);
  EXPECT_EQ(Cache()[299999].screenX, 100.0f);
  EXPECT_EQ(VM_MeshVertexCache().capacity, 300000);
  EXPECT_EQ(VM_MeshProjectedVertices().capacity, 100000);
}

}  // namespace
