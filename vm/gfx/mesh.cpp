// Mesh projection: every vertex of a mesh once through a camera (or a plain
// offset) into the projected-vertex array, then the faces that survive the
// depth, viewport and facing tests as triangles into the vertex cache.
#include "vm/gfx/mesh.h"

#include <cstring>

#include "vm/gfx/gfx.h"
#include "vm/memory/banks.h"

#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace ovm::gfx {

OV_ProjectedVertex g_projectedVertices[OV_MESH_MAX_VERTICES];
OV_CacheVertex g_vertexCache[OV_MESH_CACHE_ENTRIES];

namespace {

// Triangles are dropped from this depth on; quads have no far limit.
constexpr float kFarDepth = 70000.0f;
constexpr float kNearDepth = 1.0f;

// A mesh whose record and vertex bank hold what they claim.
struct MeshView {
  OV_MeshRecord record;
  const OV_MeshVertex* vertices;
};

// The data of bank n when it holds at least bytes bytes.
const uint8_t* DataHolding(int32_t n, int64_t bytes) {
  const BankEntry* e = BankGet(n);
  return e && bytes >= 0 && e->size >= bytes ? e->data : nullptr;
}

// The mesh when its record fits its bank, it has faces, and its vertex count
// fits both the vertex bank and the projected-vertex array.
bool OpenMesh(int32_t mesh, MeshView* view) {
  const uint8_t* data = DataHolding(mesh, sizeof(OV_MeshRecord));
  if (!data) return false;
  std::memcpy(&view->record, data, sizeof view->record);
  const OV_MeshRecord& r = view->record;
  if (r.numFaces <= 0 || r.numVertices < 0 || r.numVertices > OV_MESH_MAX_VERTICES) return false;
  const int64_t bytes = static_cast<int64_t>(r.numVertices) * int64_t{sizeof(OV_MeshVertex)};
  view->vertices = reinterpret_cast<const OV_MeshVertex*>(DataHolding(r.vertexBank, bytes));
  return view->vertices != nullptr;
}

// (x, y, z) seen from the camera, before the divide.
struct ViewPoint {
  float x, y, z;
};

// Mode 0 rolls the offsets (or leaves them, rollOff); mode 1 rolls, turns
// by the yaw and tilts by the pitch; any other mode gives the origin.
template <int Mode>
ViewPoint CameraView(const CameraTerms& c, const OV_MeshVertex& v) {
  if constexpr (Mode == 0) {
    const float dx = v.x - c.px, dy = v.y - c.py;
    if (c.rollOff) return {dx, dy, v.z - c.pz};
    return {dx * c.cr - dy * c.sr, dy * c.cr + dx * c.sr, v.z - c.pz};
  } else if constexpr (Mode == 1) {
    // The y and z offsets are taken the other way round.
    const float dx = v.x - c.px, ny = c.py - v.y, nz = c.pz - v.z;
    const float x1 = c.cc * dx - c.sc * ny;
    const float y1 = c.cc * ny + c.sc * dx;
    const float z2 = c.cb * nz + c.sb * x1;
    const float x = c.sb * nz - c.cb * x1;
    return {x, c.ca * y1 - c.sa * z2, c.ca * z2 + c.sa * y1};
  } else {
    return {0.0f, 0.0f, 0.0f};
  }
}

void ProjectFlat(const MeshView& m, const CameraTerms& c) {
  for (int32_t i = 0; i < m.record.numVertices; ++i) {
    const OV_MeshVertex& v = m.vertices[i];
    OV_ProjectedVertex& p = g_projectedVertices[i];
    p.screenX = p.viewX = v.x - c.px;
    p.screenY = p.viewY = v.y - c.py;
    p.depth = v.z - c.pz;
    std::memcpy(p.attrib, v.attrib, sizeof p.attrib);
  }
}

// screen = scale * X / Z + centre (no divide when Z is 0)
template <int Mode>
void ProjectCamera(const MeshView& m, const CameraTerms& c) {
  for (int32_t i = 0; i < m.record.numVertices; ++i) {
    const OV_MeshVertex& v = m.vertices[i];
    OV_ProjectedVertex& p = g_projectedVertices[i];
    const ViewPoint q = CameraView<Mode>(c, v);
    if (q.z == 0.0f) {
      p.screenX = c.scaleX * q.x + c.centreX;
      p.screenY = c.scaleY * q.y + c.centreY;
    } else {
      p.screenX = c.scaleX * q.x / q.z + c.centreX;
      p.screenY = c.scaleY * q.y / q.z + c.centreY;
    }
    p.depth = q.z;
    std::memcpy(p.attrib, v.attrib, sizeof p.attrib);
  }
}

// Projects an opened mesh; the camera projection needs a camera.
void Project(const MeshView& m, const OV_CameraRecord* camera, bool perspective) {
  const CameraTerms c = PrepareCamera(camera);
  if (perspective && camera) {
    switch (c.mode) {
      case 0:
        return ProjectCamera<0>(m, c);
      case 1:
        return ProjectCamera<1>(m, c);
      default:
        return ProjectCamera<-1>(m, c);
    }
  } else {
    ProjectFlat(m, c);
  }
}

// The viewport as floats, or no test at all without a current surface.
struct Bounds {
  bool test;
  float left, top, right, bottom;
};

Bounds CurrentBounds() {
  if (!CurrentSurfaceValid()) return {false, 0, 0, 0, 0};
  const OV_Viewport v = CurrentClampedViewport();
  return {true, static_cast<float>(v.left), static_cast<float>(v.top), static_cast<float>(v.right),
          static_cast<float>(v.bottom)};
}

// True when all three lie beyond one edge; a corner on an edge is not beyond
// it.
bool Beside(const Bounds& b, const OV_ProjectedVertex& p0, const OV_ProjectedVertex& p1,
            const OV_ProjectedVertex& p2) {
  if (!b.test) return false;
  return (p0.screenX > b.right && p1.screenX > b.right && p2.screenX > b.right) ||
         (p0.screenX < b.left && p1.screenX < b.left && p2.screenX < b.left) ||
         (p0.screenY > b.bottom && p1.screenY > b.bottom && p2.screenY > b.bottom) ||
         (p0.screenY < b.top && p1.screenY < b.top && p2.screenY < b.top);
}

// (P1 - P0) x (P2 - P0) over the screen positions; above 0 turns clockwise
// on a screen whose y grows downwards.
bool Clockwise(const OV_ProjectedVertex& p0, const OV_ProjectedVertex& p1,
               const OV_ProjectedVertex& p2) {
  const float turn = (p1.screenX - p0.screenX) * (p2.screenY - p0.screenY) -
                     (p2.screenX - p0.screenX) * (p1.screenY - p0.screenY);
  return turn > 0.0f;
}

// The face's N corners' projected vertices, when every index lies in the
// mesh, every screen position is finite (x - x is 0 only for a finite x) and
// every depth passes the near limit and, for a triangle, the far limit, the
// tests written so that NaN fails them. One branch for all the float tests.
template <int N>
bool Corners(const OV_MeshFace& f, int32_t numVertices, const OV_ProjectedVertex** p) {
  unsigned kept = 1;
  for (int k = 0; k < N; ++k) {
    const int32_t index = f.corner[k].index;
    if (index < 0 || index >= numVertices) return false;
    const OV_ProjectedVertex& q = g_projectedVertices[index];
    p[k] = &q;
    kept &= static_cast<unsigned>(q.screenX - q.screenX == 0.0f) &
            static_cast<unsigned>(q.screenY - q.screenY == 0.0f) &
            static_cast<unsigned>(q.depth >= kNearDepth);
    if constexpr (N == 3) kept &= static_cast<unsigned>(q.depth < kFarDepth);
  }
  return kept != 0;
}

// The vertex cache as it fills: whole triangles only, up to its capacity.
class CacheWriter {
 public:
  bool Room() const { return count_ + 3 <= OV_MESH_CACHE_ENTRIES; }
  void Triangle(const OV_MeshFace& f, const OV_ProjectedVertex* const* p, int a, int b, int c) {
    Put(f.corner[a], *p[a]);
    Put(f.corner[b], *p[b]);
    Put(f.corner[c], *p[c]);
  }
  int32_t count() const { return count_; }

 private:
  void Put(const OV_MeshCorner& corner, const OV_ProjectedVertex& p) {
    OV_CacheVertex& e = g_vertexCache[count_++];
    e.screenX = p.screenX;
    e.screenY = p.screenY;
    e.depth = p.depth;
    e.colour = corner.colour;
    e.u = corner.u;
    e.v = corner.v;
  }
  int32_t count_ = 0;
};

// Writes the face's visible triangles; false once the cache is full.
bool WriteFace(const OV_MeshFace& f, int32_t numVertices, bool cull, const Bounds& b,
               CacheWriter* out) {
  const OV_ProjectedVertex* p[4];
  if (f.corners == 3) {
    if (!Corners<3>(f, numVertices, p)) return true;
    if (Beside(b, *p[0], *p[1], *p[2]) || (cull && Clockwise(*p[0], *p[1], *p[2]))) return true;
    if (!out->Room()) return false;
    out->Triangle(f, p, 0, 1, 2);
  } else if (f.corners == 4) {
    if (!Corners<4>(f, numVertices, p)) return true;
    if ((cull && Clockwise(*p[0], *p[1], *p[2])) || Beside(b, *p[0], *p[1], *p[2])) return true;
    if (!out->Room()) return false;
    out->Triangle(f, p, 0, 1, 2);
    if (Beside(b, *p[0], *p[2], *p[3])) return true;
    if (!out->Room()) return false;
    out->Triangle(f, p, 0, 2, 3);
  }
  return true;
}

}  // namespace

CameraTerms PrepareCamera(const OV_CameraRecord* camera) {
  CameraTerms t;
  if (!camera) return t;
  const OV_CameraRecord c = *camera;
  t.px = c.x, t.py = c.y, t.pz = c.z;
  const float a = WrapDegrees(c.pitch);
  const float b = WrapDegrees(180.0f - c.yaw);
  const float r = WrapDegrees(c.roll);
  t.ca = CosDegrees(a), t.sa = SinDegrees(a);
  t.cb = CosDegrees(b), t.sb = SinDegrees(b);
  t.cc = CosDegrees(r), t.sc = SinDegrees(r);
  t.rollOff = c.mode == 0 && c.noRoll != 0;
  if (!t.rollOff) t.cr = CosDegrees(c.roll), t.sr = SinDegrees(c.roll);
  t.mode = c.mode;
  t.scaleX = c.scaleX, t.scaleY = c.scaleY;
  t.centreX = c.centreX, t.centreY = c.centreY;
  return t;
}

}  // namespace ovm::gfx

using namespace ovm::gfx;

extern "C" {

OV_VM_API int32_t VM_MeshProjectVertex(int32_t mesh, const OV_CameraRecord* camera,
                                       int32_t perspective) {
  MeshView m;
  if (OpenMesh(mesh, &m)) Project(m, camera, perspective != 0);
  return 1;
}

OV_VM_API int32_t VM_MeshTranslateToVertexCache(int32_t mesh, const OV_CameraRecord* camera) {
  MeshView m;
  if (!OpenMesh(mesh, &m)) return 0;
  const int64_t faceBytes = static_cast<int64_t>(m.record.numFaces) * int64_t{sizeof(OV_MeshFace)};
  const auto* faces =
      reinterpret_cast<const OV_MeshFace*>(ovm::gfx::DataHolding(m.record.faceBank, faceBytes));
  if (!faces) return 0;
  Project(m, camera, camera != nullptr);
  const Bounds b = CurrentBounds();
  const bool cull = m.record.cullBackFaces != 0;
  CacheWriter out;
  for (int32_t f = 0; f < m.record.numFaces; ++f) {
    if (!WriteFace(faces[f], m.record.numVertices, cull, b, &out)) break;
  }
  return out.count();
}

OV_VM_API OV_MeshArray VM_MeshProjectedVertices(void) {
  return {g_projectedVertices, OV_MESH_MAX_VERTICES};
}

OV_VM_API OV_MeshArray VM_MeshVertexCache(void) { return {g_vertexCache, OV_MESH_CACHE_ENTRIES}; }

}  // extern "C"
