// Blt and BltFast on memory surfaces: fills against the rasteriser's box,
// copies with and without the colour key, stretches, copies within one
// surface, and every refusal rule.
#include <climits>
#include <cstring>
#include <functional>

#include "memdisplay/fixture.h"
#include "orvane/ov_rast.h"

namespace memdisplay_test {
namespace {

using Blts = MemDisplay;

constexpr uint32_t kColours[] = {0x00000000, 0xFFFFFFFF, 0x80FF8040,
                                 0x12345678, 0x00070307, 0xFFF8FCF8};

// A display fill and a rasteriser box of the same colour word give the same
// bytes, on every format, including the row padding left alone by both.
TEST_F(Blts, FillGivesTheRasteriserBoxPixels) {
  RAST_Init_Lib();
  RAST_SetInkAlpha(255);
  for (int32_t format : kFormats)
    for (uint32_t colour : kColours) {
      OV_DisplaySurface* s = Make(13, 7, format);
      Scramble(s, colour ^ static_cast<uint32_t>(format));
      int32_t pitch = 0;
      auto* pixels = static_cast<uint8_t*>(OVMD_Pixels(s, &pitch));
      std::vector<uint8_t> box(pixels, pixels + pitch * 7);
      const OV_Rect r{2, 1, 11, 6};
      ASSERT_EQ(s->ops->Blt(s, &r, nullptr, nullptr, OV_BLT_COLOURFILL | OV_BLT_WAIT, colour),
                OV_OK);
      RAST_SetBuffer(box.data(), pitch, format);
      RAST_SetBufferViewPort(0, 0, 13, 7);
      RAST_Box(r.left, r.top, r.right, r.bottom, colour, 2);
      EXPECT_EQ(std::memcmp(pixels, box.data(), box.size()), 0)
          << "format " << format << " colour " << std::hex << colour;
    }
  RAST_SetBuffer(nullptr, 0, 0);
}

// The stored value of one colour word in each format, written out.
TEST_F(Blts, FillValuesPerFormat) {
  const uint32_t want[] = {0, 0xFC08, 0x7E08, 0xFF8040, 0x80FF8040, 0x80FF8040};
  for (int32_t format : kFormats) {
    OV_DisplaySurface* s = Make(3, 2, format);
    ASSERT_EQ(s->ops->Blt(s, nullptr, nullptr, nullptr, OV_BLT_COLOURFILL, 0x80FF8040), OV_OK);
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(Get(s, x, y), want[format]) << format;
    if (format == 3) {
      EXPECT_EQ(At(s, 0, 0)[0], 0xFF);  // bytes red, green, blue
    }
  }
}

// The reference copy: destination pixel (x, y) of dr takes source pixel
// (sr.left + (x - dr.left) * sw / dw, sr.top + (y - dr.top) * sh / dh) of the
// source as it was, unless it equals key.
Snapshot Expected(Snapshot dst, const Snapshot& src, const OV_Rect& dr, const OV_Rect& sr,
                  const uint32_t* key) {
  const int64_t dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  const int64_t sw = sr.right - sr.left, sh = sr.bottom - sr.top;
  for (int32_t y = dr.top; y < dr.bottom; ++y)
    for (int32_t x = dr.left; x < dr.right; ++x) {
      const auto sx = static_cast<int32_t>(sr.left + (x - dr.left) * sw / dw);
      const auto sy = static_cast<int32_t>(sr.top + (y - dr.top) * sh / dh);
      const uint32_t v = src.At(sx, sy);
      if (!key || v != *key) dst.px[static_cast<size_t>(y * dst.width + x)] = v;
    }
  return dst;
}

struct CopyCase {
  OV_Rect dst, src;
};
// Same sizes, a 2x enlargement, shrinks, mixed stretches, whole surfaces.
constexpr CopyCase kCopies[] = {
    {{3, 2, 13, 9}, {0, 0, 10, 7}},   {{0, 0, 8, 6}, {5, 1, 9, 4}},
    {{1, 1, 4, 3}, {0, 0, 17, 11}},   {{2, 0, 19, 3}, {4, 2, 9, 10}},
    {{0, 0, 19, 13}, {0, 0, 17, 11}}, {{18, 12, 19, 13}, {16, 10, 17, 11}},
};

TEST_F(Blts, CopiesAndStretchesWithAndWithoutKey) {
  for (int32_t format : kFormats)
    for (const CopyCase& c : kCopies)
      for (bool keyed : {false, true}) {
        OV_DisplaySurface* dst = Make(19, 13, format);
        OV_DisplaySurface* src = Make(17, 11, format);
        Scramble(dst, 1);
        // Few distinct values, so that the key matches often.
        for (int32_t y = 0; y < 11; ++y)
          for (int32_t x = 0; x < 17; ++x)
            Put(src, x, y, static_cast<uint32_t>((x * 7 + y * 3) % 4) * 0x1F);
        uint32_t key = 0;
        if (keyed) {
          // Colour 0x0000FF is 0x1F in the 16-bit formats; in formats 3 to 5 the
          // key 0x1F is colour 0x1F.
          ASSERT_EQ(
              src->ops->SetColourKey(src, format <= 2 ? 0xFF : 0x1F, format <= 2 ? 0xFF : 0x1F),
              OV_OK);
          ASSERT_EQ(OVMD_ColourKey(src, &key), 1);
          EXPECT_EQ(key, 0x1Fu);
        }
        const Snapshot want = Expected(Take(dst), Take(src), c.dst, c.src, keyed ? &key : nullptr);
        const Snapshot srcBefore = Take(src);
        ASSERT_EQ(dst->ops->Blt(dst, &c.dst, src, &c.src, keyed ? OV_BLT_KEYSRC : 0, 0), OV_OK);
        EXPECT_EQ(Take(dst), want) << "format " << format << " dst (" << c.dst.left << ","
                                   << c.dst.top << ") keyed " << keyed;
        EXPECT_EQ(Take(src), srcBefore);
      }
}

// Keys compare the converted pixel exactly: alpha counts in the 32-bit
// formats, only the top bits of each channel in the 16-bit ones.
TEST_F(Blts, KeyComparesTheConvertedPixel) {
  struct Case {
    int32_t format;
    uint32_t key;    // colour word given to SetColourKey
    uint32_t pixel;  // a source pixel value
    bool leftOut;
  };
  const Case cases[] = {
      {1, 0xFFFFFF, 0xFFFF, true},        {1, 0xFEFCFE, 0xFFFF, true},
      {1, 0xF7FFFF, 0xFFFF, false},       {2, 0xFFFFFF, 0x7FFF, true},
      {2, 0xFFFFFF, 0xFFFF, false},       {3, 0xFF123456, 0x123456, true},
      {4, 0x12345678, 0x00345678, false}, {4, 0x12345678, 0x12345678, true},
      {5, 0xFF000000, 0x00000000, false}, {5, 0, 0, true},
  };
  for (const Case& c : cases) {
    OV_DisplaySurface* src = Make(1, 1, c.format);
    OV_DisplaySurface* dst = Make(1, 1, c.format);
    Put(src, 0, 0, c.pixel);
    Put(dst, 0, 0, 0x1234);
    ASSERT_EQ(src->ops->SetColourKey(src, c.key, c.key), OV_OK);
    ASSERT_EQ(dst->ops->BltFast(dst, 0, 0, src, nullptr, OV_BLTFAST_SRCCOLOURKEY), OV_OK);
    EXPECT_EQ(Get(dst, 0, 0), c.leftOut ? 0x1234u : c.pixel)
        << c.format << " " << std::hex << c.key;
  }
}

// A source with no colour key leaves nothing out; a key range is refused.
TEST_F(Blts, KeyRangeRefusedAndNoKeyCopiesAll) {
  OV_DisplaySurface* src = Make(2, 1, 4);
  OV_DisplaySurface* dst = Make(2, 1, 4);
  Put(src, 0, 0, 0);
  Put(src, 1, 0, 7);
  Put(dst, 0, 0, 9);
  EXPECT_EQ(OVMD_ColourKey(src, nullptr), 0);
  ASSERT_EQ(dst->ops->Blt(dst, nullptr, src, nullptr, OV_BLT_KEYSRC, 0), OV_OK);
  EXPECT_EQ(Get(dst, 0, 0), 0u);
  EXPECT_EQ(src->ops->SetColourKey(src, 1, 2), OV_ERR_UNSUPPORTED);
  EXPECT_EQ(OVMD_ColourKey(src, nullptr), 0);
}

// Overlapping copies within one surface read the source as it was before.
TEST_F(Blts, SameSurfaceCopiesBehaveAsThroughATemporary) {
  const CopyCase cases[] = {
      {{3, 2, 13, 9}, {0, 0, 10, 7}},   {{0, 0, 10, 7}, {3, 2, 13, 9}},
      {{1, 0, 16, 11}, {0, 0, 15, 11}}, {{0, 0, 16, 11}, {2, 1, 10, 6}},
      {{9, 0, 16, 5}, {0, 6, 7, 11}},
  };
  for (int32_t format : kFormats)
    for (const CopyCase& c : cases) {
      OV_DisplaySurface* s = Make(16, 11, format);
      Scramble(s, static_cast<uint32_t>(format * 31 + c.dst.left));
      const Snapshot before = Take(s);
      const Snapshot want = Expected(before, before, c.dst, c.src, nullptr);
      ASSERT_EQ(s->ops->Blt(s, &c.dst, s, &c.src, 0, 0), OV_OK);
      EXPECT_EQ(Take(s), want) << format << " " << c.dst.left << "," << c.dst.top;
    }
}

TEST_F(Blts, BltFastCopiesAtAPosition) {
  OV_DisplaySurface* dst = Make(10, 8, 3);
  OV_DisplaySurface* src = Make(5, 4, 3);
  Scramble(dst, 5);
  Scramble(src, 6);
  const OV_Rect sr{1, 1, 5, 4};
  const Snapshot want = Expected(Take(dst), Take(src), {6, 5, 10, 8}, sr, nullptr);
  ASSERT_EQ(dst->ops->BltFast(dst, 6, 5, src, &sr, OV_BLTFAST_WAIT), OV_OK);
  EXPECT_EQ(Take(dst), want);
  const Snapshot whole = Expected(Take(dst), Take(src), {0, 0, 5, 4}, {0, 0, 5, 4}, nullptr);
  ASSERT_EQ(dst->ops->BltFast(dst, 0, 0, src, nullptr, 0), OV_OK);
  EXPECT_EQ(Take(dst), whole);
}

// Every refusal: a negative result, nothing drawn on either surface, and
// the call counted as refused.
TEST_F(Blts, RefusalsDrawNothing) {
  struct Surfaces {
    OV_DisplaySurface *dst, *src, *other;  // other: 16x8 in format 2
  };
  using Call = std::function<int32_t(const Surfaces&)>;
  const OV_Rect whole{0, 0, 16, 8};
  struct Case {
    const char* name;
    int32_t kind;  // OVMD_CALL_BLT or OVMD_CALL_BLTFAST
    int32_t want;
    Call call;
  };
  const auto blt = [](OV_Rect d, OV_Rect s, uint32_t flags = 0) {
    return [d, s, flags](const Surfaces& x) {
      return x.dst->ops->Blt(x.dst, &d, x.src, &s, flags, 0);
    };
  };
  const auto fill = [](OV_Rect d) {
    return [d](const Surfaces& x) {
      return x.dst->ops->Blt(x.dst, &d, nullptr, nullptr, OV_BLT_COLOURFILL, 0xFFFFFF);
    };
  };
  const auto fast = [](int32_t x0, int32_t y0, OV_Rect s) {
    return
        [x0, y0, s](const Surfaces& x) { return x.dst->ops->BltFast(x.dst, x0, y0, x.src, &s, 0); };
  };
  const auto locked = [](bool dst, Call c) {
    return [dst, c](const Surfaces& x) {
      OV_DisplaySurface* s = dst ? x.dst : x.src;
      OV_LockedSurface l{};
      EXPECT_EQ(s->ops->Lock(s, &l), OV_OK);
      const int32_t r = c(x);
      EXPECT_EQ(s->ops->Unlock(s), OV_OK);
      return r;
    };
  };
  const OV_Rect small{0, 0, 4, 4};
  const Case cases[] = {
      {"dst locked", OVMD_CALL_BLT, OV_ERR_LOCKED, locked(true, blt(small, small))},
      {"src locked", OVMD_CALL_BLT, OV_ERR_LOCKED, locked(false, blt(small, small))},
      {"fill on locked", OVMD_CALL_BLT, OV_ERR_LOCKED, locked(true, fill(small))},
      {"empty dst", OVMD_CALL_BLT, OV_ERR_INVALID, blt({2, 2, 2, 6}, small)},
      {"inverted dst", OVMD_CALL_BLT, OV_ERR_INVALID, blt({6, 2, 2, 6}, small)},
      {"dst past right", OVMD_CALL_BLT, OV_ERR_INVALID, blt({13, 0, 17, 4}, small)},
      {"dst above top", OVMD_CALL_BLT, OV_ERR_INVALID, blt({0, -1, 4, 3}, small)},
      {"src past bottom", OVMD_CALL_BLT, OV_ERR_INVALID, blt(small, {0, 5, 4, 9})},
      {"inverted src", OVMD_CALL_BLT, OV_ERR_INVALID, blt(small, {4, 0, 0, 4})},
      {"empty src", OVMD_CALL_BLT, OV_ERR_INVALID, blt(small, {1, 1, 1, 1})},
      {"unknown flag", OVMD_CALL_BLT, OV_ERR_INVALID, blt(small, small, 0x100)},
      {"fill past edge", OVMD_CALL_BLT, OV_ERR_INVALID, fill({0, 0, 16, 9})},
      {"fill inverted", OVMD_CALL_BLT, OV_ERR_INVALID, fill({5, 5, 4, 6})},
      {"no source", OVMD_CALL_BLT, OV_ERR_INVALID,
       [&](const Surfaces& x) { return x.dst->ops->Blt(x.dst, &whole, nullptr, &whole, 0, 0); }},
      {"formats differ", OVMD_CALL_BLT, OV_ERR_UNSUPPORTED,
       [&](const Surfaces& x) { return x.dst->ops->Blt(x.dst, &whole, x.other, &whole, 0, 0); }},
      {"fast: does not fit", OVMD_CALL_BLTFAST, OV_ERR_INVALID, fast(13, 0, small)},
      {"fast: negative", OVMD_CALL_BLTFAST, OV_ERR_INVALID, fast(-1, 0, small)},
      {"fast: far corner overflows", OVMD_CALL_BLTFAST, OV_ERR_INVALID,
       fast(INT_MAX - 1, 0, small)},
      {"fast: src outside", OVMD_CALL_BLTFAST, OV_ERR_INVALID, fast(0, 0, {10, 0, 17, 4})},
      {"fast: dst locked", OVMD_CALL_BLTFAST, OV_ERR_LOCKED, locked(true, fast(0, 0, small))},
      {"fast: unknown flag", OVMD_CALL_BLTFAST, OV_ERR_INVALID,
       [&](const Surfaces& x) {
         return x.dst->ops->BltFast(x.dst, 0, 0, x.src, &small, OV_BLT_KEYSRC);
       }},
      {"fast: formats differ", OVMD_CALL_BLTFAST, OV_ERR_UNSUPPORTED,
       [&](const Surfaces& x) { return x.dst->ops->BltFast(x.dst, 0, 0, x.other, &small, 0); }},
  };
  const Surfaces x{Make(16, 8, 1), Make(16, 8, 1), Make(16, 8, 2)};
  Scramble(x.dst, 1);
  Scramble(x.src, 2);
  Scramble(x.other, 3);
  for (const Case& c : cases) {
    const Snapshot dst = Take(x.dst), src = Take(x.src);
    OVMD_LogClear(device_);
    EXPECT_EQ(c.call(x), c.want) << c.name;
    EXPECT_EQ(Take(x.dst), dst) << c.name;
    EXPECT_EQ(Take(x.src), src) << c.name;
    EXPECT_EQ(OVMD_RefusedCount(device_, c.kind), 1) << c.name;
    EXPECT_EQ(OVMD_RefusedCount(device_, 0), 1) << c.name;
  }
}

// A null rectangle is the whole surface, for the destination and the source.
TEST_F(Blts, NullRectanglesAreWholeSurfaces) {
  OV_DisplaySurface* dst = Make(6, 4, 5);
  OV_DisplaySurface* src = Make(3, 2, 5);
  Scramble(src, 9);
  const Snapshot want = Expected(Take(dst), Take(src), {0, 0, 6, 4}, {0, 0, 3, 2}, nullptr);
  ASSERT_EQ(dst->ops->Blt(dst, nullptr, src, nullptr, OV_BLT_ASYNC, 0), OV_OK);
  EXPECT_EQ(Take(dst), want);
}

}  // namespace
}  // namespace memdisplay_test
