// CRF_Draw against an independent per-pixel model over every format, depth
// and draw mode, with clipping viewports, far positions, negative advances
// and bytes beyond the count; the fast path against the clipped one; and
// the measures.
#include <algorithm>
#include <climits>

#include "rast/font/font_draw.h"
#include "tests/rast_font/font_fixture.h"

namespace font_test {
namespace {

// Compares CRF_Draw with a slow model that works out each pixel separately. ModelDraw walks the
// string and clips, ModelPixel picks the blend for depth and mode, and Load, Mix and Store do the
// arithmetic on separate colour fields so that no packed-pixel shortcut is shared with the code
// under test. FontDraw::MakeScene builds a font together with the uncompressed images the model
// needs. The drawing call takes its target and viewport from global state, so a test sets
// RAST_SetBuffer and RAST_SetBufferViewPort before it draws. The remaining tests cover reuse of
// the intensity tables, string lengths, unusable input and text measures.
constexpr int kW = 48, kH = 28;

int Bpp(int format) { return format <= 2 ? 2 : format == 3 ? 3 : 4; }

// A pixel as fields, most significant first: 16-bit formats as red, green,
// blue; format 3 as red, green, blue bytes; 32-bit formats as alpha, red,
// green, blue bytes.
struct Fields {
  int n;
  int32_t v[4];
};

// Channels are cut down by dropping low bits, without rounding. For 0xFF80C040, format 1 gives 16,
// 48, 8 and format 2 gives 16, 24, 8; both lose the alpha byte.
Fields FromColour(uint32_t c, int format) {
  const int32_t a = int32_t(c >> 24), r = int32_t(c >> 16 & 255), g = int32_t(c >> 8 & 255),
                b = int32_t(c & 255);
  if (format == 1) return {3, {r >> 3, g >> 2, b >> 3, 0}};
  if (format == 2) return {3, {r >> 3, g >> 3, b >> 3, 0}};
  if (format == 3) return {3, {r, g, b, 0}};
  return {4, {a, r, g, b}};
}

Fields Load(const uint8_t* p, int format) {
  if (format <= 2) {
    const int v = p[0] | p[1] << 8;
    if (format == 1) return {3, {v >> 11 & 31, v >> 5 & 63, v & 31, 0}};
    return {3, {v >> 10 & 31, v >> 5 & 31, v & 31, 0}};
  }
  // Format 3 keeps red at the lowest address, whereas the 32-bit formats keep blue there and alpha
  // at the highest.
  if (format == 3) return {3, {p[0], p[1], p[2], 0}};
  return {4, {p[3], p[2], p[1], p[0]}};
}

void Store(uint8_t* p, const Fields& f, int format) {
  if (format <= 2) {
    const int v =
        format == 1 ? f.v[0] << 11 | f.v[1] << 5 | f.v[2] : f.v[0] << 10 | f.v[1] << 5 | f.v[2];
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
  } else if (format == 3) {
    for (int i = 0; i < 3; ++i) p[i] = uint8_t(f.v[i]);
  } else {
    for (int i = 0; i < 4; ++i) p[3 - i] = uint8_t(f.v[i]);
  }
}

// under + ((over - under) * a >> 8), field by field.
Fields Mix(Fields under, const Fields& over, int32_t a) {
  // The difference is signed and the shift rounds towards minus infinity, so direction matters:
  // with a = 128, going from 5 to 10 adds 2, but going from 10 to 5 subtracts 3, and both end at
  // 7. A weight of 255 stops just short of the target: 0 mixed towards 255 gives 254.
  for (int i = 0; i < under.n; ++i) under.v[i] += ((over.v[i] - under.v[i]) * a) >> 8;
  return under;
}

// Each byte of c times the matching byte of m: (m_b * (c_b + 1)) >> 8.
uint32_t Modulate(uint32_t v, uint32_t c) {
  uint32_t out = 0;
  // Adding 1 to the colour byte makes 255 neutral, since v * 256 >> 8 is v again. A byte of 0x80
  // with a colour byte of 0x7F gives 128 * 128 >> 8 = 64.
  for (int s = 0; s < 32; s += 8) out |= (((v >> s & 255) * ((c >> s & 255) + 1)) >> 8) << s;
  return out;
}

// One covered pixel: value v of a depth-8 or depth-32 character.
void ModelPixel(uint8_t* p, int format, int depth, int mode, uint32_t v, uint32_t colour,
                uint32_t backdrop) {
  const int32_t alpha = int32_t(colour >> 24);
  if (depth == 8) {
    // At depth 8 the pixel value is a coverage, scaled here by the colour's alpha: 128 with alpha
    // 127 becomes 64, and alpha 255 leaves it unchanged.
    const int32_t a = int32_t(v * uint32_t(alpha + 1)) >> 8;
    if (mode == 0) {
      // Mode 0 ignores what is in the buffer and darkens all four colour bytes by the coverage.
      // There is no + 1 here, so full coverage turns 255 into 254.
      uint32_t scaled = 0;
      for (int s = 0; s < 32; s += 8) scaled |= ((colour >> s & 255) * v >> 8) << s;
      Store(p, FromColour(scaled, format), format);
    } else {
      const Fields under = mode == 1 ? Load(p, format) : FromColour(backdrop, format);
      Store(p, Mix(under, FromColour(colour, format), a), format);
    }
    return;
  }
  const uint32_t m = Modulate(v, colour);
  // At depth 32, modes other than 1 and 2 store the modulated pixel without blending. This differs
  // from depth 8, where mode 3 draws nothing.
  if (mode != 1 && mode != 2) {
    Store(p, FromColour(m, format), format);
    return;
  }
  const Fields under = mode == 1 ? Load(p, format) : FromColour(backdrop, format);
  // The blend weight is the alpha of the modulated pixel, so the character's own alpha and the
  // colour's alpha both count.
  Store(p, Mix(under, FromColour(m, format), int32_t(m >> 24)), format);
}

struct Glyph {
  RawImage image;
  // Marks a character compressed at the depth the font does not use. It must not be drawn, yet it
  // still moves the cursor.
  bool otherDepth = false;
};

struct Scene {
  std::vector<Glyph> glyphs;  // per character; an empty image for none
  CRF_FontRecord* font = nullptr;
};

// The model of a whole CRF_Draw.
void ModelDraw(const Scene& s, std::vector<uint8_t>& buf, int pitch, int format, const uint8_t* str,
               int n, int64_t x, int64_t y, uint32_t colour, const int32_t (&view)[4]) {
  const CRF_FontRecord* f = s.font;
  const int depth = f->depth;
  // The early exit relies on the font's declared maximum height, not on the real images. If that
  // maximum is set too small, a string just above the viewport is dropped even though its pixels
  // would reach inside.
  if (y > view[3] || y + f->maxHeight < view[1]) return;
  if (depth != 8 && depth != 32) return;
  if (depth == 8 && (f->drawMode < 0 || f->drawMode > 2)) return;
  // A 64-bit cursor lets a start near INT32_MAX or INT32_MIN advance without wrapping round into
  // the viewport.
  int64_t cursor = x;
  for (int i = 0; i < n; ++i) {
    const int c = str[i];
    // The count check comes first because it guards the table lookups after it. The left-hand test
    // uses the declared maximum width: with the left edge at 10, cursor 5 and maximum 4, the
    // character is skipped however wide its image is.
    if (c < f->count && cursor + f->maxWidth > view[0] && f->bitmaps[c] &&
        !s.glyphs[size_t(c)].otherDepth) {
      const RawImage& im = s.glyphs[size_t(c)].image;
      // At depth 8 only the low byte of the mask takes part in the comparison, as the pixels are
      // single bytes.
      const uint32_t key = im.depth == 8 ? (im.mask & 255) : im.mask;
      for (int r = 0; r < im.height; ++r)
        for (int k = 0; k < im.width; ++k) {
          const uint32_t v = im.px[size_t(r * im.width + k)];
          const int64_t px = cursor + k, py = y + r;
          if (v == key || px < view[0] || px >= view[2] || py < view[1] || py >= view[3]) continue;
          ModelPixel(buf.data() + py * pitch + px * Bpp(format), format, depth, f->drawMode, v,
                     colour, f->backdropColour);
        }
    }
    // Characters without a usable bitmap still advance the cursor, but codes beyond the font's
    // count do not move it.
    if (c < f->count) {
      const CRF_ChrInfo& in = f->info[c];
      cursor += int64_t{in.underHang} + in.width + in.overHang;
    }
    // Drawing ends for good once the cursor reaches the right edge, even if a later negative
    // advance would have brought it back into view.
    if (cursor >= view[2]) break;
  }
}

// Overwrites the header word at byte 16, the block's top row, to produce a value that compressing
// an ordinary image would not give.
void SetTop(uint8_t* block, int32_t top) { std::memcpy(block + 16, &top, 4); }

class FontDraw : public FontTest {
 protected:
  Scene MakeScene(std::mt19937& rng, int depth, int mode) {
    Scene s;
    // Between 100 and 249 characters are allocated, while the random strings use codes up to 219,
    // so some strings hold codes beyond the count.
    const auto count = static_cast<int32_t>(100 + rng() % 150);
    s.font = CRF_Alloc(count);
    CRF_SetChrDepth(s.font, depth);
    CRF_DrawMode(s.font, mode);
    CRF_BackdropColour(s.font, static_cast<uint32_t>(rng()));
    // Mostly the true maximum; sometimes less, which skips characters.
    const bool small = rng() % 4 == 0;
    CRF_SetMaxChrSize(s.font, small ? static_cast<int32_t>(rng() % 14) : 14,
                      small ? static_cast<int32_t>(rng() % 14) : 14);
    s.glyphs.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
      // The three parts can add up to anything from -7 to 18, so the cursor sometimes moves left
      // and characters overlap. The metrics are set before the skip below so that characters
      // without a bitmap have an advance as well.
      s.font->info[i] = {static_cast<int32_t>(rng() % 7) - 3,
                         static_cast<int32_t>(rng() % 14),
                         static_cast<int32_t>(rng() % 7) - 4,
                         {}};
      if (rng() % 6 == 0) continue;
      Glyph& g = s.glyphs[size_t(i)];
      g.otherDepth = rng() % 15 == 0;
      // Subtracting from 40 swaps the two depths: 8 becomes 32 and 32 becomes 8.
      g.image = RandomImage(rng, g.otherDepth ? 40 - depth : depth, 14, 14);
      CRF_SetChrBmp(s.font, i, Compress(g.image));
    }
    return s;
  }
};

TEST_F(FontDraw, MatchesThePerPixelModelEverywhere) {
  int cases = 0, drawn = 0;
  for (int format = 1; format <= 5; ++format)
    for (int depth : {8, 32})
      for (int mode : {0, 1, 2, 3})
        for (uint32_t seed = 1; seed <= 30; ++seed) {
          std::mt19937 rng(seed * 977 + uint32_t(format * 31 + depth + mode));
          Scene s = MakeScene(rng, depth, mode);
          // The three extra bytes at the end of each row are compared as well, so writing past the
          // row's last pixel is noticed.
          const int pitch = kW * Bpp(format) + 3;
          std::vector<uint8_t> buf(size_t(pitch * kH));
          for (uint8_t& b : buf) b = static_cast<uint8_t>(rng());
          std::vector<uint8_t> model = buf;
          const std::vector<uint8_t> clean = buf;
          int32_t view[4] = {int32_t(rng() % 12), int32_t(rng() % 8), kW - int32_t(rng() % 12),
                             kH - int32_t(rng() % 8)};
          if (seed % 7 == 0) view[0] = view[1] = 0, view[2] = kW, view[3] = kH;
          std::vector<uint8_t> str(1 + rng() % 12);
          for (uint8_t& c : str) c = static_cast<uint8_t>(rng() % 220);
          int64_t x = int64_t(rng() % 50) - 10, y = int64_t(rng() % 34) - 10;
          if (seed % 10 == 3) x = INT32_MAX - int64_t(rng() % 8);
          if (seed % 10 == 4) x = INT32_MIN + int64_t(rng() % 8);
          if (seed % 10 == 5) y = seed % 2 ? INT32_MIN : INT32_MAX;
          const uint32_t colour = static_cast<uint32_t>(rng());

          RAST_SetBuffer(buf.data(), pitch, format);
          RAST_SetBufferViewPort(view[0], view[1], view[2], view[3]);
          // This copy must be taken before the first draw, because mode 1 blends with the existing
          // pixels and both paths need the same starting bytes.
          std::vector<uint8_t> slow = buf;
          ovr::gFontFastPath = true;
          CRF_Draw(s.font, str.data(), int32_t(str.size()), int32_t(x), int32_t(y), colour);
          RAST_SetBuffer(slow.data(), pitch, format);
          ovr::gFontFastPath = false;
          CRF_Draw(s.font, str.data(), int32_t(str.size()), int32_t(x), int32_t(y), colour);
          // The switch is global, so it goes back on before the assertions, which leave the test
          // at once when they fail and would otherwise pass the setting on to later tests.
          ovr::gFontFastPath = true;
          ModelDraw(s, model, pitch, format, str.data(), int(str.size()), x, y, colour, view);
          ASSERT_EQ(buf, model) << "format " << format << " depth " << depth << " mode " << mode
                                << " seed " << seed;
          ASSERT_EQ(slow, buf) << "fast path, format " << format << " seed " << seed;
          if (buf != clean) ++drawn;
          CRF_Free(s.font);
          ++cases;
        }
  EXPECT_EQ(cases, 5 * 2 * 4 * 30);
  // Depth 8 mode 3 and the far positions draw nothing; most other cases draw.
  EXPECT_GT(drawn, cases / 3);
}

TEST_F(FontDraw, IntensityTablesFollowColourFormatAndBackdrop) {
  // Depth-8 modes 0 and 2 keep their per-intensity table between calls;
  // each change of colour, format, mode or backdrop must rebuild it.
  std::mt19937 rng(11);
  Scene s = MakeScene(rng, 8, 0);
  const uint8_t str[] = {40, 41, 42, 43, 44, 45};
  const int32_t view[4] = {0, 0, kW, kH};
  struct Step {
    int format, mode;
    uint32_t colour, backdrop;
  } steps[] = {{5, 0, 0xFF80C040, 0},          {3, 0, 0xFF80C040, 0},
               {1, 0, 0xFF80C040, 0},          {2, 0, 0xFF80C040, 0},
               {2, 2, 0xFF80C040, 0x11223344}, {2, 2, 0xFF80C040, 0x55667788},
               {4, 2, 0xFF80C040, 0x55667788}, {4, 2, 0x7F80C040, 0x55667788},
               {4, 0, 0x7F80C040, 0}};
  // Consecutive steps mostly change one input at a time: the format in the first four, then the
  // mode together with the backdrop, then the backdrop, the format and the colour's alpha alone. A
  // table kept by mistake therefore shows up as a mismatch at the step that should have rebuilt
  // it.
  for (const Step& st : steps) {
    CRF_DrawMode(s.font, st.mode);
    CRF_BackdropColour(s.font, st.backdrop);
    const int pitch = kW * Bpp(st.format);
    std::vector<uint8_t> buf(size_t(pitch * kH), 0x33), model = buf;
    RAST_SetBuffer(buf.data(), pitch, st.format);
    RAST_SetBufferViewPort(0, 0, kW, kH);
    CRF_Draw(s.font, str, 6, 1, 2, st.colour);
    ModelDraw(s, model, pitch, st.format, str, 6, 1, 2, st.colour, view);
    EXPECT_EQ(buf, model) << "format " << st.format << " mode " << st.mode;
  }
  CRF_Free(s.font);
}

TEST_F(FontDraw, ZeroTerminatedStringsAndUnusableInput) {
  std::mt19937 rng(3);
  Scene s = MakeScene(rng, 8, 1);
  std::vector<uint8_t> buf(size_t(kW * 4 * kH), 0x5A);
  RAST_SetBuffer(buf.data(), kW * 4, 5);
  RAST_SetBufferViewPort(0, 0, kW, kH);
  const std::vector<uint8_t> clean = buf;
  // A count of 0 asks for a search for the terminating zero. The vector has none, so the search
  // has to stop at 32000 bytes, and the string then counts as empty.
  std::vector<uint8_t> none(32000, 1);  // no zero byte within 32000
  CRF_Draw(s.font, none.data(), 0, 2, 2, 0xFFFFFFFF);
  EXPECT_EQ(buf, clean);
  EXPECT_EQ(CRF_TextWidth(s.font, none.data(), 0), 0);
  CRF_Draw(nullptr, "\1\1", 2, 2, 2, 0xFFFFFFFF);
  CRF_Draw(s.font, nullptr, 2, 2, 2, 0xFFFFFFFF);
  RAST_SetBuffer(buf.data(), kW * 4, 6);
  CRF_Draw(s.font, "\1\1", 2, 2, 2, 0xFFFFFFFF);
  EXPECT_EQ(buf, clean);
  RAST_SetBuffer(buf.data(), kW * 4, 5);

  // Zero-terminated: the same pixels as the explicit length.
  const uint8_t text[] = {5, 9, 17, 0, 21};
  std::vector<uint8_t> a = buf, b = buf;
  RAST_SetBuffer(a.data(), kW * 4, 5);
  // A negative count works like 0: the text ends before the zero at index 3, and the 21 after it
  // is not drawn.
  CRF_Draw(s.font, text, -1, 3, 4, 0xC0FF8040);
  RAST_SetBuffer(b.data(), kW * 4, 5);
  CRF_Draw(s.font, text, 3, 3, 4, 0xC0FF8040);
  EXPECT_EQ(a, b);
  EXPECT_EQ(CRF_TextWidth(s.font, text, 0), CRF_TextWidth(s.font, text, 3));
  CRF_Free(s.font);
}

TEST_F(FontDraw, WidthAndHeightMeasures) {
  CRF_FontRecord* f = CRF_Alloc(4);
  CRF_SetChrDepth(f, 8);
  CRF_SetMaxChrSize(f, 8, 5);
  // Character 1 advances by 1 + 6 + 2 = 9 and character 2 by -3 + 4 + 0 = 1, which gives the width
  // of 10 in either order. Character 3 overflows 32 bits on its own, so its sum has to be clamped.
  f->info[1] = {1, 6, 2, {}};
  f->info[2] = {-3, 4, 0, {}};
  f->info[3] = {INT32_MAX, INT32_MAX, INT32_MAX, {}};
  // Character 1: rows 2 to 6 of 7; character 2: rows 0 to 2 of 3.
  RawImage tall{1, 7, 8, 0, {0, 0, 9, 9, 9, 9, 9}};
  RawImage low{1, 3, 8, 0, {9, 9, 9}};
  CRF_SetChrBmp(f, 1, Compress(tall));
  CRF_SetChrBmp(f, 2, Compress(low));
  struct Case {
    std::vector<uint8_t> s;
    int32_t width, which1, which0;
  } cases[] = {
      {{1, 2}, 10, 7, 0},  // both advances; bottoms 7 and 3; tops not below 0
      {{2, 1}, 10, 7, 0},
      {{0, 200, 0}, 0, 5, 0},        // no bitmaps, bytes beyond the count
      {{3, 3, 3}, INT32_MAX, 5, 0},  // saturated
  };
  for (const Case& c : cases) {
    const auto n = int32_t(c.s.size());
    EXPECT_EQ(CRF_TextWidth(f, c.s.data(), n), c.width);
    // With selector 1 the result is the lowest bottom edge among the bitmaps, 7 here. Strings
    // without any bitmap give the font's maximum height, 5.
    EXPECT_EQ(CRF_TextHeight(f, c.s.data(), n, 1), c.which1);
    EXPECT_EQ(CRF_TextHeight(f, c.s.data(), n, 0), c.which0);
    EXPECT_EQ(CRF_TextHeight(f, c.s.data(), n, 2), 0);
  }
  // which 0 takes the bottom of a character whose top lies above the running value.
  uint8_t* raised = Compress(low);
  SetTop(raised, -1);
  CRF_SetChrBmp(f, 0, raised);
  EXPECT_EQ(CRF_TextHeight(f, "\0\2", 2, 0), 3);
  // The running value starts at 0. Character 0 has top -1, so its bottom 3 is taken; character 2
  // has top 0 and gives 3 again; character 1 has top 2, which is now above 3, and gives 7. The
  // explicit count is needed because the string begins with a zero byte.
  EXPECT_EQ(CRF_TextHeight(f, "\0\2\1", 3, 0), 7);
  // The clamp must also hold at the negative end, where two INT32_MIN parts are added.
  f->info[3] = {INT32_MIN, INT32_MIN, 0, {}};
  EXPECT_EQ(CRF_TextWidth(f, "\3", 1), INT32_MIN);
  EXPECT_EQ(CRF_TextWidth(nullptr, "\1", 1), 0);
  EXPECT_EQ(CRF_TextWidth(f, nullptr, 1), 0);
  EXPECT_EQ(CRF_TextHeight(f, nullptr, 1, 1), 5);
  EXPECT_EQ(CRF_TextHeight(nullptr, "\1", 1, 1), 0);
  CRF_Free(f);
}

}  // namespace
}  // namespace font_test
