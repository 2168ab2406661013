// Scene writers byte for byte: each writer runs on a record pre-filled with
// a pattern, and the record must equal the pattern with exactly the listed
// fields changed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "orvane/ov_rast.h"

namespace {

// A field by byte offset and its expected value (16-bit fields have size 2).
struct Field {
  // Counted from the start of the record, not from a vertex; V() turns a vertex slot into such an
  // offset.
  size_t offset;
  // Held in 64 bits so that unsigned colours such as 0x80FF2040 and negative coordinates both fit
  // without narrowing; Check keeps only the low 32 bits.
  int64_t value;
  // Number of low bytes of the value that Check compares. Leaving it at 4 for a 16-bit field would
  // also claim the two bytes after it.
  size_t size = 4;
};

// Vertices start at byte 60 and are 40 bytes apart, so the colour of vertex 1 is at 60 + 40 + 24 =
// 124. The last slot used here is kV of vertex 3, at bytes 216 to 219, and the record must reach
// that far.
constexpr size_t V(int i, size_t field) { return 60 + 40 * static_cast<size_t>(i) + field; }
// Vertex field offsets.
constexpr size_t kX = 0, kY = 4, kRX = 12, kRY = 16, kCol = 24, kU = 32, kV = 36;

// The part shared by nearly all writers: a 16-bit 1 at offset 0, the item's code at offset 2 and
// the draw mode at offset 16. Cases add their own fields to the returned list.
std::vector<Field> Head(int16_t code, int64_t drawMode) {
  return {{0, 1, 2}, {2, code, 2}, {16, drawMode}};
}
// A position is stored twice in a vertex, in kX/kY and again in kRX/kRY. The bytes between and
// after these pairs stay unlisted, so a writer that touches them fails the case.
void Pos(std::vector<Field>& f, int i, int64_t x, int64_t y) {
  f.push_back({V(i, kX), x});
  f.push_back({V(i, kY), y});
  f.push_back({V(i, kRX), x});
  f.push_back({V(i, kRY), y});
}
// Corners go in as left, top, right, bottom at offsets 36 to 48. Cases without this call thereby
// demand that the writer leaves all sixteen box bytes alone.
void Box(std::vector<Field>& f, int64_t l, int64_t t, int64_t r, int64_t b) {
  f.push_back({36, l});
  f.push_back({40, t});
  f.push_back({44, r});
  f.push_back({48, b});
}

// One writer call and the full list of what it may change. A field missing from the list is not
// ignored: it is a claim that its bytes keep the pattern.
struct Case {
  std::string name;
  std::function<void(SceneItem*)> write;
  std::vector<Field> fields;
};

// The factor 37 is odd, so the low bytes of i * 37 do not repeat within 256 bytes and neighbours
// differ: byte 0 is 0x5A, byte 1 is 0x7F. Cleared, shifted or copied stretches of the record
// therefore show up.
std::vector<uint8_t> Pattern() {
  std::vector<uint8_t> p(sizeof(SceneItem));
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(0x5A ^ (i * 37));
  return p;
}

// Builds the expected record from the same pattern the writer starts with, lays the listed fields
// over it and compares every byte. Offsets are used as they come, so each field must end within
// sizeof(SceneItem).
void Check(const Case& c) {
  SCOPED_TRACE(c.name);
  const std::vector<uint8_t> pat = Pattern();
  SceneItem item;
  std::memcpy(&item, pat.data(), sizeof item);
  c.write(&item);
  std::vector<uint8_t> want = pat;
  // Fields are applied in list order, so a later entry for the same offset replaces an earlier
  // one.
  for (const Field& f : c.fields) {
    const uint32_t v = static_cast<uint32_t>(f.value);
    // Low byte first, so the comparison assumes a little-endian target: -6 becomes FA FF FF FF.
    for (size_t k = 0; k < f.size; ++k) want[f.offset + k] = static_cast<uint8_t>(v >> (8 * k));
  }
  std::vector<uint8_t> got(sizeof item);
  std::memcpy(got.data(), &item, sizeof item);
  // Uses EXPECT so that one run reports all wrong bytes, which shows the extent of a stray write.
  // The "(unlisted)" note is derived from the expected byte equalling the pattern, so a listed
  // byte that happens to match it gets the note too.
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i], want[i]) << "byte " << i << (want[i] == pat[i] ? " (unlisted)" : "");
}

constexpr uint32_t kC = 0x80FF2040u;
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(SceneWriters, EveryWriterChangesExactlyItsFields) {
  std::vector<Case> cases;
  {
    // Spelled out instead of using Head, because this writer must leave the draw mode at offset 16
    // untouched, and the box as well.
    std::vector<Field> f = {{0, 1, 2}, {2, 1, 2}, {12, 77}, {4, 9}, {52, 1}};
    Pos(f, 0, 5, -6);
    cases.push_back(
        {"SpriteNC", [](SceneItem* s) { Scene_Write_Capture_SpriteNC(s, 77, 5, -6, 9); }, f});
  }
  // Takes the expected corners, while the writers take a position and a size: x 10 with width 30
  // gives right 40, and y 20 with height 40 gives bottom 60. Vertex 0 repeats the left top corner.
  auto image = [](int16_t code, int64_t l, int64_t t, int64_t r, int64_t b) {
    std::vector<Field> f = Head(code, 17);
    f.push_back({12, 88});
    f.push_back({4, 3});
    f.push_back({52, 1});
    Box(f, l, t, r, b);
    Pos(f, 0, l, t);
    return f;
  };
  cases.push_back({"Image",
                   [](SceneItem* s) { Scene_Write_Capture_Image(s, 17, 88, 10, 20, 3, 30, 40); },
                   image(11, 10, 20, 40, 60)});
  // x + w saturates instead of wrapping.
  cases.push_back(
      {"Image saturated",
       [](SceneItem* s) { Scene_Write_Capture_Image(s, 17, 88, kMax - 5, kMin + 1, 3, 30, -40); },
       image(11, kMax - 5, kMin + 1, kMax, kMin)});
  {
    // The box is 1 + 3 = 4 and 2 + 4 = 6. Compared with Image there is one more argument, 66,
    // which must land at offset 8 while 88 stays at 12.
    std::vector<Field> f = image(12, 1, 2, 4, 6);
    f.push_back({8, 66});
    cases.push_back(
        {"ImageBB", [](SceneItem* s) { Scene_Write_Capture_ImageBB(s, 17, 66, 88, 1, 2, 3, 3, 4); },
         f});
    // Same layout as ImageBB; only the code at offset 2 differs.
    std::vector<Field> m = image(50, 1, 2, 4, 6);
    m.push_back({8, 66});
    cases.push_back(
        {"Map", [](SceneItem* s) { Scene_Write_Capture_Map(s, 17, 66, 88, 1, 2, 3, 3, 4); }, m});
    // The extra argument 128 goes to offset 56, and offset 8 must keep the pattern here.
    std::vector<Field> a = image(15, 1, 2, 4, 6);
    a.push_back({56, 128});
    cases.push_back(
        {"AlphaBlend",
         [](SceneItem* s) { Scene_Write_Capture_Image_AlphaBlend(s, 17, 88, 1, 2, 3, 128, 3, 4); },
         a});
  }
  {
    std::vector<Field> f = Head(8, 17);
    // The three values 100, 200 and 300 fill offsets 24 to 32. There is no Box call, so the writer
    // must not compute one.
    f.insert(f.end(), {{12, 88}, {4, 3}, {24, 100}, {28, 200}, {32, 300}, {52, 1}});
    Pos(f, 0, 7, 8);
    f.push_back({V(0, kCol), kC});
    cases.push_back(
        {"Shape",
         [](SceneItem* s) { Scene_Write_Capture_Shape(s, 17, 88, 7, 8, 3, 100, 200, 300, kC); },
         f});
  }
  {
    std::vector<Field> f = Head(20, 17);
    // Here 88 belongs at offset 8, not at 12 as in the image cases. The arguments 111 and 222 are
    // in no field, so storing either of them anywhere would fail the case.
    f.insert(f.end(), {{8, 88}, {4, 3}, {52, 1}});
    // Position 7, 8 plus size 10, 20.
    Box(f, 7, 8, 17, 28);
    Pos(f, 0, 7, 8);
    f.push_back({V(0, kCol), kC});
    cases.push_back(
        {"Text",
         [](SceneItem* s) { Scene_Write_Capture_Text(s, 17, 88, 111, 222, 7, 8, 3, 10, 20, kC); },
         f});
  }
  // The box is one unit wide and high, from the converted position to that position plus one.
  auto dot = [](int64_t x, int64_t y, int64_t r, int64_t b) {
    std::vector<Field> f = Head(2, 17);
    f.push_back({52, 1});
    Box(f, x, y, r, b);
    Pos(f, 0, x, y);
    f.push_back({V(0, kCol), kC});
    return f;
  };
  // Coordinates are rounded down, not toward zero: 3.7 becomes 3 and -1.2 becomes -2, so the box
  // ends at 4 and -1. The 9.f argument is not stored.
  cases.push_back({"Dot",
                   [](SceneItem* s) { Scene_Write_Capture_Dot(s, 17, 3.7f, -1.2f, 9.f, kC); },
                   dot(3, -2, 4, -1)});
  // NaN stores 0; huge values saturate, and so does X + 1.
  cases.push_back(
      {"Dot NaN and huge",
       [](SceneItem* s) { Scene_Write_Capture_Dot(s, 17, std::nanf(""), 1e30f, 0.f, kC); },
       dot(0, kMax, 1, kMax)});
  // Both a huge negative value and minus infinity stop at the smallest int32. Adding one there
  // does not saturate, so the far corner is kMin + 1.
  cases.push_back({"Dot negative huge",
                   [](SceneItem* s) { Scene_Write_Capture_Dot(s, 17, -1e30f, -INFINITY, 0.f, kC); },
                   dot(kMin, kMin, int64_t{kMin} + 1, int64_t{kMin} + 1)});
  {
    // The corners are passed in reverse, 50, 40 before 10, 20, and must come out sorted in the box
    // and in the two vertices alike. Only vertex 0 receives the colour.
    std::vector<Field> f = Head(3, 1);
    f.push_back({52, 2});
    Box(f, 10, 20, 50, 40);
    Pos(f, 0, 10, 20);
    f.push_back({V(0, kCol), kC});
    Pos(f, 1, 50, 40);
    cases.push_back(
        {"Box", [](SceneItem* s) { Scene_Write_Capture_Box(s, 1, 50, 40, 10, 20, 0, kC); }, f});
  }
  {
    // Also passed in reverse. The vertices go round the sorted rectangle, (1,2), (9,2), (9,8),
    // (1,8), and the colours follow that order as passed, without being swapped along with the
    // corners.
    std::vector<Field> f = Head(4, 2);
    f.push_back({52, 4});
    Box(f, 1, 2, 9, 8);
    Pos(f, 0, 1, 2);
    Pos(f, 1, 9, 2);
    Pos(f, 2, 9, 8);
    Pos(f, 3, 1, 8);
    for (int i = 0; i < 4; ++i) f.push_back({V(i, kCol), 0x100 + i});
    cases.push_back({"ShadeBox",
                     [](SceneItem* s) {
                       Scene_Write_Capture_ShadeBox(s, 2, 9, 8, 1, 2, 0, 0x100, 0x101, 0x102,
                                                    0x103);
                     },
                     f});
  }
  {
    // Unlike the boxes, a line keeps its end points in the order given, (9,8) then (1,2), and
    // stores no box. The 5 goes to offset 4, and only vertex 0 gets the colour.
    std::vector<Field> f = Head(7, 2);
    f.insert(f.end(), {{4, 5}, {52, 2}});
    Pos(f, 0, 9, 8);
    f.push_back({V(0, kCol), kC});
    Pos(f, 1, 1, 2);
    cases.push_back(
        {"Line", [](SceneItem* s) { Scene_Write_Capture_Line(s, 2, 9, 8, 1, 2, 5, kC); }, f});
  }
  auto round = [](int16_t code, int64_t x, int64_t y, int64_t rx, int64_t ry, int64_t v1x,
                  int64_t v1y, int64_t l, int64_t t, int64_t r, int64_t b) {
    std::vector<Field> f = Head(code, 2);
    f.insert(f.end(), {{4, 5}, {52, 2}});
    (void)rx;
    (void)ry;
    // Vertex 0 is the centre and vertex 1 the centre plus the radii. For centre 20, 30 and radius
    // 4 that is (24,34), with the box running from 16, 26 to 24, 34.
    Box(f, l, t, r, b);
    Pos(f, 0, x, y);
    f.push_back({V(0, kCol), kC});
    Pos(f, 1, v1x, v1y);
    return f;
  };
  cases.push_back({"Circle",
                   [](SceneItem* s) { Scene_Write_Capture_Circle(s, 2, 20, 30, 5, 4, kC); },
                   round(5, 20, 30, 4, 4, 24, 34, 16, 26, 24, 34)});
  // Each sum is clamped on its own: kMax + kMax stays kMax and kMin - kMax stays kMin, while kMin
  // + kMax is an ordinary -1 and kMax - kMax is 0.
  cases.push_back({"Circle saturated",
                   [](SceneItem* s) { Scene_Write_Capture_Circle(s, 2, kMax, kMin, 5, kMax, kC); },
                   round(5, kMax, kMin, 0, 0, kMax, -1, 0, kMin, kMax, -1)});
  // A negative radius is used as it is: the top is 30 + 3 = 33 and the bottom 30 - 3 = 27, so the
  // box is stored unsorted.
  cases.push_back({"Ellipse",
                   [](SceneItem* s) { Scene_Write_Capture_Ellipse(s, 2, 20, 30, 5, 4, -3, kC); },
                   round(6, 20, 30, 4, -3, 24, 27, 16, 33, 24, 27)});
  // Polygons: boxFlag 2 stores the corner extremes, any other leaves the box.
  auto poly = [](int16_t code, int n, const int32_t* xy, bool box) {
    std::vector<Field> f = Head(code, 2);
    f.push_back({52, n});
    // Starts from the first vertex rather than from 0, which would be wrong for shapes lying
    // wholly on one side of an axis.
    int32_t l = xy[0], t = xy[1], r = xy[0], b = xy[1];
    for (int i = 0; i < n; ++i) {
      const int32_t x = xy[static_cast<size_t>(2 * i)], y = xy[static_cast<size_t>(2 * i + 1)];
      Pos(f, i, x, y);
      l = std::min(l, x);
      r = std::max(r, x);
      t = std::min(t, y);
      b = std::max(b, y);
    }
    if (box) Box(f, l, t, r, b);
    return f;
  };
  // Triangles use the first three points, with extremes -3, 2, 11, 40. The fourth point lowers the
  // top to -8, so a quad that skips its last vertex in the box is noticed.
  static const int32_t kXY[8] = {5, 9, -3, 2, 11, 40, 7, -8};
  for (int flag : {1, 2}) {
    const bool box = flag == 2;
    const std::string sfx = box ? " boxFlag 2" : " boxFlag 1";
    std::vector<Field> f = poly(25, 3, kXY, box);
    for (int i = 0; i < 3; ++i) f.push_back({V(i, kCol), kC});
    // The flag is captured by value because the case runs at the end of the test, after this loop
    // variable is gone.
    cases.push_back(
        {"Tri" + sfx,
         [flag](SceneItem* s) { Scene_Write_Capture_Tri(s, 2, 5, 9, -3, 2, 11, 40, 0, kC, flag); },
         f});
    f = poly(26, 3, kXY, box);
    for (int i = 0; i < 3; ++i) f.push_back({V(i, kCol), 0x10 + i});
    cases.push_back({"TriG" + sfx,
                     [flag](SceneItem* s) {
                       Scene_Write_Capture_TriG(s, 2, 5, 9, 0x10, -3, 2, 0x11, 11, 40, 0x12, 0,
                                                flag);
                     },
                     f});
    f = poly(27, 3, kXY, box);
    // Textured shapes list no colour, so the kCol slot of each vertex must keep the pattern.
    f.push_back({12, 88});
    for (int i = 0; i < 3; ++i) {
      f.push_back({V(i, kU), 100 + i});
      f.push_back({V(i, kV), 200 + i});
    }
    cases.push_back({"TriT" + sfx,
                     [flag](SceneItem* s) {
                       Scene_Write_Capture_TriT(s, 2, 5, 9, 100, 200, -3, 2, 101, 201, 11, 40, 102,
                                                202, 0, 88, flag);
                     },
                     f});
    f = poly(30, 4, kXY, box);
    for (int i = 0; i < 4; ++i) f.push_back({V(i, kCol), kC});
    cases.push_back({"Quad" + sfx,
                     [flag](SceneItem* s) {
                       Scene_Write_Capture_Quad(s, 2, 5, 9, -3, 2, 11, 40, 7, -8, 0, kC, flag);
                     },
                     f});
    f = poly(31, 4, kXY, box);
    for (int i = 0; i < 4; ++i) f.push_back({V(i, kCol), 0x10 + i});
    cases.push_back({"QuadG" + sfx,
                     [flag](SceneItem* s) {
                       Scene_Write_Capture_QuadG(s, 2, 5, 9, 0x10, -3, 2, 0x11, 11, 40, 0x12, 7, -8,
                                                 0x13, 0, flag);
                     },
                     f});
    // Shares code 27 with the triangle; only the vertex count at offset 52, 4 instead of 3, tells
    // the two apart.
    f = poly(27, 4, kXY, box);
    f.push_back({12, 88});
    for (int i = 0; i < 4; ++i) {
      f.push_back({V(i, kU), 100 + i});
      f.push_back({V(i, kV), 200 + i});
    }
    cases.push_back({"QuadT" + sfx,
                     [flag](SceneItem* s) {
                       Scene_Write_Capture_QuadT(s, 2, 5, 9, 100, 200, -3, 2, 101, 201, 11, 40, 102,
                                                 202, 7, -8, 103, 203, 0, 88, flag);
                     },
                     f});
  }
  {
    std::vector<Field> f = Head(40, 2);
    f.push_back({52, 2});
    // The box sorts the two x values and is one unit high, from y 7 to 8. The vertices keep the
    // argument order, 20 first, each with its own colour.
    Box(f, 3, 7, 20, 8);
    Pos(f, 0, 20, 7);
    f.push_back({V(0, kCol), 0x11});
    Pos(f, 1, 3, 7);
    f.push_back({V(1, kCol), 0x22});
    cases.push_back(
        {"GouraudStripH",
         [](SceneItem* s) { Scene_Write_Capture_GouraudStripH(s, 2, 20, 0x11, 3, 0x22, 7, 0); },
         f});
    f = Head(41, 2);
    f.push_back({52, 2});
    Box(f, 7, 3, 8, 20);
    Pos(f, 0, 7, 20);
    f.push_back({V(0, kCol), 0x11});
    // The second vertex is expected at x 8, the right edge of the box, whereas TextureStripV below
    // expects both vertices at x 7.
    Pos(f, 1, 8, 3);
    f.push_back({V(1, kCol), 0x22});
    cases.push_back(
        {"GouraudStripV",
         [](SceneItem* s) { Scene_Write_Capture_GouraudStripV(s, 2, 20, 0x11, 3, 0x22, 7, 0); },
         f});
    f = Head(42, 2);
    f.insert(f.end(), {{52, 2}, {12, 88}});
    Box(f, 3, 7, 20, 8);
    Pos(f, 0, 20, 7);
    Pos(f, 1, 3, 7);
    f.insert(f.end(), {{V(0, kU), 1}, {V(0, kV), 2}, {V(1, kU), 3}, {V(1, kV), 4}});
    cases.push_back(
        {"TextureStripH",
         [](SceneItem* s) { Scene_Write_Capture_TextureStripH(s, 2, 20, 1, 2, 3, 3, 4, 7, 0, 88); },
         f});
    f = Head(43, 2);
    f.insert(f.end(), {{52, 2}, {12, 88}});
    Box(f, 7, 3, 8, 20);
    Pos(f, 0, 7, 20);
    Pos(f, 1, 7, 3);
    f.insert(f.end(), {{V(0, kU), 1}, {V(0, kV), 2}, {V(1, kU), 3}, {V(1, kV), 4}});
    cases.push_back(
        {"TextureStripV",
         [](SceneItem* s) { Scene_Write_Capture_TextureStripV(s, 2, 20, 1, 2, 3, 3, 4, 7, 0, 88); },
         f});
  }
  {
    std::vector<Field> f;
    // The corners 9, 30 and -4, 2 arrive unsorted. The call also has to return the record it was
    // given, which is checked inside the lambda.
    Box(f, -4, 2, 9, 30);
    cases.push_back({"Poke_Bounding_Box",
                     [](SceneItem* s) { EXPECT_EQ(Scene_Poke_Bounding_Box(s, 9, 30, -4, 2), s); },
                     f});
    std::vector<Field> v;
    Pos(v, 2, -7, 12);
    cases.push_back({"SceneVert_iXYcombined",
                     [](SceneItem* s) { SceneVert_iXYcombined(&s->vertices[2], -7, 12); }, v});
    // The empty field list means that both calls must leave the whole record as it was.
    cases.push_back({"SceneVert_iXYZ and iXYZUV",
                     [](SceneItem* s) {
                       SceneVert_iXYZ(&s->vertices[1], 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
                       SceneVert_iXYZUV(&s->vertices[1], 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                                        14);
                     },
                     {}});
  }
  // The cases run only now, so everything their lambdas use must outlive the blocks above.
  for (const Case& c : cases) Check(c);
}

// Null records and vertices are ignored by every writer.
TEST(SceneWriters, NullRecordsAreIgnored) {
  Scene_Write_Capture_SpriteNC(nullptr, 1, 2, 3, 4);
  Scene_Write_Capture_Image(nullptr, 1, 2, 3, 4, 5, 6, 7);
  Scene_Write_Capture_ImageBB(nullptr, 1, 2, 3, 4, 5, 6, 7, 8);
  Scene_Write_Capture_Image_AlphaBlend(nullptr, 1, 2, 3, 4, 5, 6, 7, 8);
  Scene_Write_Capture_Map(nullptr, 1, 2, 3, 4, 5, 6, 7, 8);
  Scene_Write_Capture_Shape(nullptr, 1, 2, 3, 4, 5, 6, 7, 8, 9);
  Scene_Write_Capture_Text(nullptr, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
  Scene_Write_Capture_Dot(nullptr, 1, 2.f, 3.f, 4.f, 5);
  Scene_Write_Capture_Box(nullptr, 1, 2, 3, 4, 5, 6, 7);
  Scene_Write_Capture_ShadeBox(nullptr, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
  Scene_Write_Capture_Line(nullptr, 1, 2, 3, 4, 5, 6, 7);
  Scene_Write_Capture_Circle(nullptr, 1, 2, 3, 4, 5, 6);
  Scene_Write_Capture_Ellipse(nullptr, 1, 2, 3, 4, 5, 6, 7);
  Scene_Write_Capture_Tri(nullptr, 1, 2, 3, 4, 5, 6, 7, 8, 9, 2);
  Scene_Write_Capture_TriG(nullptr, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 2);
  Scene_Write_Capture_TriT(nullptr, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 2);
  Scene_Write_Capture_Quad(nullptr, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 2);
  Scene_Write_Capture_QuadG(nullptr, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 2);
  Scene_Write_Capture_QuadT(nullptr, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                            19, 2);
  Scene_Write_Capture_GouraudStripH(nullptr, 1, 2, 3, 4, 5, 6, 7);
  Scene_Write_Capture_GouraudStripV(nullptr, 1, 2, 3, 4, 5, 6, 7);
  Scene_Write_Capture_TextureStripH(nullptr, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
  Scene_Write_Capture_TextureStripV(nullptr, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
  // The calls that return something have a defined result for null: a null record here, and 0 from
  // the visibility check below.
  EXPECT_EQ(Scene_Poke_Bounding_Box(nullptr, 1, 2, 3, 4), nullptr);
  Scene_Poke_Edge_Vectors(nullptr, 1.f, 2.f, 3.f, 4.f);
  SceneVert_iXYcombined(nullptr, 1, 2);
  EXPECT_EQ(Scene_Render_Check_Object_Visible(nullptr, 0, 0), 0);
}

// The six outputs are the edge (dx, dy), then (-dy, dx) and (dy, -dx), each divided by the length.
// For 3, 4 the length is 5, which gives -0.8, 0.6 and 0.8, -0.6. An edge of length zero must give
// six zeros, not the NaN of 0 / 0.
TEST(SceneWriters, EdgeVectorsAreTheEdgeAndItsUnitNormals) {
  struct Row {
    float x1, y1, x2, y2;
    float want[6];
  } rows[] = {
      {0, 0, 3, 4, {3, 4, -0.8f, 0.6f, 0.8f, -0.6f}},
      {2, 5, 2, 5, {0, 0, 0, 0, 0, 0}},
      {1, 1, -4, 1, {-5, 0, 0, -1, 0, 1}},
  };
  for (const Row& r : rows) {
    // The 9s show a slot that was never written, which matters for the zero-length row, and the 42
    // is a guard behind the six values.
    float out[7] = {9, 9, 9, 9, 9, 9, 42};
    Scene_Poke_Edge_Vectors(out, r.x1, r.y1, r.x2, r.y2);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(out[i], r.want[i]) << i;
    EXPECT_EQ(out[6], 42.f);  // nothing past the record
  }
}

}  // namespace
