// Dots, point reads, descriptor peeks and pokes, pixel strips, run lengths.
#include <climits>

#include "tests/rast_prims/canvas.h"

namespace prims_test {
namespace {

// A raw pixel as a colour word, written from the format's layout.
uint32_t Decode(uint32_t raw, int format) {
  // Format 1 keeps 5, 6 and 5 bits. Each field moves to the top of its byte and the low bits stay
  // zero, so white, raw 0xFFFF, becomes 0xF8FCF8, not 0xFFFFFF.
  if (format == 1) return ((raw >> 11) << 19) | (((raw >> 5) & 63) << 10) | ((raw & 31) << 3);
  // Red is masked here because bit 15 lies outside the three 5-bit fields, and FillRandom can set
  // it.
  if (format == 2)
    return (((raw >> 10) & 31) << 19) | (((raw >> 5) & 31) << 11) | ((raw & 31) << 3);
  return raw;
}

using Dots = PrimsTest;

TEST_F(Dots, ReadBackOfACopiedDotPerFormat) {
  struct Case {
    int format;
    uint32_t colour, expected;
  };
  // White loses the low bits of its fields in formats 1 and 2. Format 3 drops the top byte, while
  // formats 4 and 5 hand it back unchanged.
  const Case cases[] = {
      {1, 0xFFFFFF, 0xF8FCF8}, {2, 0xFFFFFF, 0xF8F8F8},     {3, 0x12345678, 0x345678},
      {4, 0xFFFFFF, 0xFFFFFF}, {5, 0x80FFFFFF, 0x80FFFFFF}, {4, 0x80123456, 0x80123456},
  };
  for (const Case& c : cases) {
    Canvas canvas(c.format, 8, 8);
    RAST_Dot(3, 4, c.colour, 1);
    EXPECT_EQ(RAST_Point(3, 4), c.expected) << "format " << c.format;
    EXPECT_EQ(canvas.Changed().size(), 1u);
  }
}

TEST_F(Dots, EveryReaderAgreesWithTheLayout) {
  std::mt19937 rng(7);
  for (int format : kFormats) {
    Canvas canvas(format, 13, 5);
    canvas.FillRandom(rng);
    // The descriptor wraps the memory that the Canvas constructor has just bound, so the global
    // readers and the descriptor readers look at the same pixels.
    SurfaceDesc* desc = RAST_AllocSurfaceDesc(format, canvas.pixels(), canvas.pitch(), 13, 5);
    std::vector<uint32_t> row(13);
    for (int y = 0; y < 5; ++y) {
      // The end column is exclusive: 0 to 13 writes 13 words, exactly the size of the row vector.
      RAST_PeekPixelStrip(desc, 0, 13, y, row.data());
      for (int x = 0; x < 13; ++x) {
        const uint32_t want = Decode(canvas.Raw(x, y), format);
        EXPECT_EQ(RAST_Point(x, y), want);
        EXPECT_EQ(RAST_FastPoint(x, y), want);
        EXPECT_EQ(RAST_FastPoint_JT(x, y), want);
        EXPECT_EQ(RAST_PeekSurface(desc, x, y), want);
        EXPECT_EQ(row[size_t(x)], want) << "format " << format << " at " << x << "," << y;
      }
    }
    RAST_FreeSurfaceDesc(desc);
  }
}

TEST_F(Dots, Format3BytesReadInMemoryOrder) {
  Canvas canvas(3, 4, 1);
  // The bytes are stored directly rather than through SetRaw, so the expected order does not rest
  // on the canvas helpers. The first byte in memory is the top one of the 24-bit value.
  uint8_t* p = canvas.At(1, 0);
  p[0] = 0x80, p[1] = 0x90, p[2] = 0xA0;
  EXPECT_EQ(RAST_Point(1, 0), 0x8090A0u);
  EXPECT_EQ(RAST_FastPoint_JT(1, 0), 0x8090A0u);
}

TEST_F(Dots, ClippingAtEachViewportEdge) {
  struct Case {
    int x, y;
    bool drawn;
  };
  // Viewport (4, 3) .. (12, 9) inside a 16 x 12 canvas.
  const Case cases[] = {
      {4, 3, true},  {11, 8, true}, {12, 5, false}, {3, 5, false},
      {6, 2, false}, {6, 9, false}, {11, 3, true},  {4, 8, true},
  };
  for (int format : kFormats) {
    for (const Case& c : cases) {
      Canvas canvas(format, 16, 12);
      // This must follow the Canvas constructor, which resets the viewport to the whole image.
      // Left and top are inclusive, right and bottom exclusive: (11, 8) is drawn, (12, 5) is not.
      RAST_SetBufferViewPort(4, 3, 12, 9);
      RAST_Dot(c.x, c.y, 0xFFFFFF, 1);
      EXPECT_EQ(canvas.Changed().size(), c.drawn ? 1u : 0u) << c.x << "," << c.y;
      EXPECT_EQ(RAST_Point(c.x, c.y), c.drawn ? Decode(ValueOf(0xFFFFFF, format), format) : 0u);
      // The unclipped forms reach the pixel either way.
      RAST_FastDot(c.x, c.y, 0x102030, 1);
      // Each byte of 0x102030 is a multiple of 8, so the colour survives 5-bit fields and reads
      // back whole in each format.
      EXPECT_EQ(RAST_FastPoint(c.x, c.y), Decode(ValueOf(0x102030, format), format));
    }
  }
}

TEST_F(Dots, DotCombinesLikeDrawPixel) {
  const int modes[] = {16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 3, 0};
  std::mt19937 rng(11);
  // An alpha between the extremes makes mode 16 blend instead of copying. SetUp restores 255
  // before the next test.
  RAST_SetInkAlpha(77);
  for (int format : kFormats)
    for (int mode : modes) {
      Canvas a(format, 2, 1), b(format, 2, 1);
      a.FillRandom(rng);
      b.SetRaw(0, 0, a.Raw(0, 0));
      b.SetRaw(1, 0, a.Raw(1, 0));
      // Constructing b left it as the destination, so a has to be bound again before the dot.
      a.Bind();
      RAST_Dot(1, 0, 0x5A6B7C, mode);
      b.Bind();
      // RAST_DrawPixel takes a value already in the buffer's format, whereas RAST_Dot takes a
      // colour word, hence the conversion while b is bound.
      RAST_DrawPixel(1, 0, static_cast<int32_t>(RGBForBuffer(0x5A6B7C, 0)), mode);
      EXPECT_EQ(a.Raw(1, 0), b.Raw(1, 0)) << "format " << format << " mode " << mode;
      EXPECT_EQ(a.Raw(0, 0), b.Raw(0, 0));
    }
}

TEST_F(Dots, PointReaderTableCodes) {
  // No buffer: nothing is read.
  RAST_SetBuffer(nullptr, 0, 0);
  EXPECT_EQ(RAST_FastPoint_JT(0, 0), 0u);
  EXPECT_EQ(RAST_FastPoint(0, 0), 0u);
  uint32_t words[2] = {0x11223344, 0xAABBCCDD};
  RAST_SetBuffer(words, 8, 6);  // code 6 reads 32-bit words
  EXPECT_EQ(RAST_FastPoint_JT(1, 0), 0xAABBCCDDu);
  EXPECT_EQ(RAST_FastPoint(1, 0), 0u);  // not a format for the plain reader
  for (int code : {0, 7, -1}) {
    RAST_SetBuffer(words, 8, code);
    EXPECT_EQ(RAST_FastPoint_JT(1, 0), 0u) << code;
  }
}

TEST_F(Dots, DescriptorPeekAndPokeUseTheirOwnViewport) {
  for (int format : kFormats) {
    Canvas canvas(format, 10, 10);  // global viewport: the whole canvas
    SurfaceDesc* desc = RAST_AllocSurfaceDesc(format, canvas.pixels(), canvas.pitch(), 10, 10);
    // The far edges are exclusive, so x = 6 is the first column beyond the right edge and x = 1
    // the last before the left one.
    RAST_SetSurfaceDescVP(desc, 2, 2, 6, 6);
    const uint32_t colour = 0x7F405060;
    RAST_PokeSurface(desc, 6, 3, colour);  // outside the descriptor's viewport
    RAST_PokeSurface(desc, 1, 3, colour);
    EXPECT_TRUE(canvas.Changed().empty());
    RAST_PokeSurface(desc, 5, 5, colour);
    EXPECT_EQ(canvas.Raw(5, 5), ValueOf(colour, format));
    RAST_PokeSurfaceNC(desc, 8, 8, colour);
    EXPECT_EQ(canvas.Raw(8, 8), ValueOf(colour, format));
    EXPECT_EQ(RAST_PeekSurface(desc, 8, 8), 0u);  // global viewport holds it, the descriptor's not
    EXPECT_NE(RAST_Point(8, 8), 0u);
    EXPECT_EQ(RAST_PeekSurface(desc, 5, 5), Decode(ValueOf(colour, format), format));
    EXPECT_EQ(canvas.Changed().size(), 2u);
    RAST_FreeSurfaceDesc(desc);
  }
}

TEST_F(Dots, PixelStripRejectsWhatItCannotRead) {
  Canvas canvas(4, 4, 1);
  canvas.Clear(0x123456);
  SurfaceDesc* desc = RAST_AllocSurfaceDesc(4, canvas.pixels(), canvas.pitch(), 4, 1);
  // The fill value 1 differs from the canvas colour, so a rejected call that wrote anything would
  // show up.
  uint32_t out[4] = {1, 1, 1, 1};
  RAST_PeekPixelStrip(nullptr, 0, 4, 0, out);
  RAST_PeekPixelStrip(desc, 0, 4, 0, nullptr);
  RAST_PeekPixelStrip(desc, 2, 2, 0, out);
  RAST_PeekPixelStrip(desc, 3, 1, 0, out);
  desc->format = 0;
  RAST_PeekPixelStrip(desc, 0, 4, 0, out);
  for (uint32_t v : out) EXPECT_EQ(v, 1u);
  desc->format = 4;
  // Output starts at out[0] whatever the first column is: columns 1 and 2 land in out[0] and
  // out[1].
  RAST_PeekPixelStrip(desc, 1, 3, 0, out);
  EXPECT_EQ(out[0], 0x123456u);
  EXPECT_EQ(out[1], 0x123456u);
  EXPECT_EQ(out[2], 1u);  // exactly x2 - x1 words
  RAST_FreeSurfaceDesc(desc);
}

TEST_F(Dots, RunLengths) {
  // Viewport (0, 0) .. (10, 4); row 1 white, the other rows black.
  struct Case {
    int format;
    int x, y, dx, dy;
    uint32_t colour;
    int32_t expected;
  };
  // The count includes the starting pixel. In format 1 the red of 0xF0FCF8 reduces to 30 against
  // 31 for white, so that run is 0, while 0xF8FCF8 reduces to the same word as white.
  const Case cases[] = {
      {4, 0, 1, 0, 0, 0xFFFFFF, 0},        // no step
      {4, 0, 0, 1, 0, 0xFFFFFF, 0},        // starts on another colour
      {4, 0, 1, 1, 0, 0xFFFFFF, 10},       // to the right edge
      {4, 9, 1, -1, 0, 0xFFFFFF, 10},      // backwards to the left edge
      {4, 0, 1, INT_MAX, 0, 0xFFFFFF, 1},  // a huge step leaves the viewport
      {4, 4, 0, 0, 1, 0, 1},               // column: black at (4, 0), white below
      {4, 3, 3, 1, -1, 0, 2},              // diagonal: (3, 3), (4, 2), then white
      {1, 0, 1, 1, 0, 0xFFFFFF, 10},       // compared at 5-6-5 precision
      {1, 0, 1, 1, 0, 0xF8FCF8, 10},
      {1, 0, 1, 1, 0, 0xF0FCF8, 0},
  };
  for (const Case& c : cases) {
    Canvas canvas(c.format, 10, 4);
    for (int x = 0; x < 10; ++x) canvas.SetRaw(x, 1, ValueOf(0xFFFFFF, c.format));
    EXPECT_EQ(RAST_PixelRunLength(c.x, c.y, c.dx, c.dy, c.colour), c.expected)
        << "from " << c.x << "," << c.y << " step " << c.dx << "," << c.dy;
  }
}

TEST_F(Dots, RunLengthComparesTheTopByteOnlyOnFormat5) {
  for (int format : {4, 5}) {
    Canvas canvas(format, 2, 1);
    canvas.SetRaw(0, 0, 0xFF000000);
    canvas.SetRaw(1, 0, 0x00000000);
    // Format 4 ignores the 0xFF top byte, so both pixels match colour 0. On format 5 the first
    // pixel already differs and the run is 0.
    EXPECT_EQ(RAST_PixelRunLength(0, 0, 1, 0, 0), format == 4 ? 2 : 0);
    EXPECT_EQ(RAST_PixelRunLength(1, 0, 1, 0, 0), 1);
  }
}

}  // namespace
}  // namespace prims_test
