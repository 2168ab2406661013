// Text drawing: the glyphs of DejaVu Sans at 16 pixels, rendered by FreeType
// and compressed by CRF_CompressChr, drawn as many short strings over a
// full-HD frame of format 5 in each depth and draw mode, beside pixman's
// glyph compositing (the peer of depth-8 mode 1) and Allegro 4's textout_ex
// with solid glyphs of the same shapes (the peer of a solid depth-8 font);
// SDL2_ttf's glyph surfaces, rendered once (blended for the antialiased
// modes, solid for the solid font) and blitted with SDL_BlitSurface, and its
// TTF_SizeText beside CRF_TextWidth.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_common.h"
#include "rast_frame.h"

#if defined(ORVANE_HAVE_FREETYPE2)
#include "orvane/ov_vm.h"
#include "tools/ov_fontmake/glyph_render.h"
#if defined(ORVANE_HAVE_PIXMAN_1)
#include <pixman.h>
#endif
#if defined(ORVANE_HAVE_SDL2_TTF)
#include <SDL_ttf.h>
#endif
#if defined(ORVANE_HAVE_ALLEGRO)
#include "allegro_peer.h"
// The mono font record, after allegro.h.
#include <allegro/internal/aintern.h>
#endif

namespace {

// Path of the one font file that both the FreeType face and the SDL2_ttf font are opened from, so
// the libraries draw the same letter shapes. Where it is absent, the rows that need it report an
// error instead of a rate.
constexpr char kFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// One iteration of a drawing row handles 2000 * 12 = 24000 glyphs, and one of a width row measures
// 2000 strings; the rates below are computed from these products.
constexpr int kPixels = 16, kStrings = 2000, kLength = 12;

// The face, opened once; null when the font file is missing.
FT_Face Face() {
  // The static initialiser runs on the first call only, and a failure is kept too: after one null
  // result later calls return null without trying again.
  static FT_Face face = [] {
    FT_Library ft;
    FT_Face f = nullptr;
    // The order matters because || stops at the first failure: a face is opened only with a
    // working library, and sized only once it is open.
    if (FT_Init_FreeType(&ft) != 0 || FT_New_Face(ft, kFontFile, 0, &f) != 0 ||
        FT_Set_Pixel_Sizes(f, 0, kPixels) != 0)
      return static_cast<FT_Face>(nullptr);
    // Reached only when the face is ready, and once per process, since it sits in the static
    // initialiser. The rows that make a CRF font call Face() first, so this setup has run before
    // them; nothing here closes it again.
    VM_OpenMemoryManager(4096);
    GCF_Retrieve(GCF_INIT());
    return f;
  }();
  return face;
}

// The strings: kStrings of kLength printable characters, at spread positions.
struct Text {
  // All strings back to back with no terminators: string i starts at i * kLength, so string 2
  // starts at index 24. Callers that need a closing zero byte must make their own copy.
  std::vector<uint8_t> chars;
  std::vector<int32_t> x, y;
  Text() {
    // A fixed seed gives the same text in every run and for every library, which keeps their rows
    // comparable.
    uint32_t r = 12345;
    for (int i = 0; i < kStrings; ++i) {
      for (int k = 0; k < kLength; ++k) {
        // A linear congruential step in unsigned arithmetic, so overflow wraps by definition. The
        // low bits of such a generator repeat quickly, hence the shift by 16 below; the remainder
        // plus 33 gives codes 33 to 126, leaving out the space.
        r = r * 1103515245u + 12345u;
        chars.push_back(static_cast<uint8_t>(33 + (r >> 16) % 94));
      }
      // The multipliers scatter neighbouring strings: string 3 goes to x 291, y 159. The
      // remainders keep each start at least 200 pixels from the right edge and 20 from the bottom,
      // leaving room for the string.
      x.push_back(static_cast<int32_t>((i * 97) % (ov_bench::kFrameW - 200)));
      y.push_back(static_cast<int32_t>((i * 53) % (ov_bench::kFrameH - 20)));
    }
  }
};
const Text& Strings() {
  static const Text t;
  return t;
}

// Measures CRF_Draw alone: the font is made and the frame bound before the timed loop. The colour
// passed has the same red, green and blue (F0, D0, 80) as the rows of the other libraries.
void Ours(benchmark::State& state, int32_t depth, int32_t mode, bool solid) {
  if (!Face()) return state.SkipWithError("no DejaVu Sans");
  CRF_FontRecord* font = ov_fontmake::MakeFont(Face(), depth, mode, solid);
  ov_bench::Frame frame(5);
  frame.Bind();
  const Text& t = Strings();
  for (auto _ : state) {
    for (int i = 0; i < kStrings; ++i)
      CRF_Draw(font, &t.chars[size_t(i) * kLength], kLength, t.x[size_t(i)], t.y[size_t(i)],
               0xFFF0D080u);
    benchmark::DoNotOptimize(frame.bytes.data());
  }
  ov_bench::SetRate(state, kStrings * kLength, 1e6, "Mglyph/s");
  CRF_Free(font);
}

// The sum runs on across iterations and is handed to DoNotOptimize once at the end, so the width
// calls have a used result and can't be dropped as dead work.
void OursWidth(benchmark::State& state) {
  if (!Face()) return state.SkipWithError("no DejaVu Sans");
  CRF_FontRecord* font = ov_fontmake::MakeFont(Face(), 8, 1);
  const Text& t = Strings();
  int64_t sum = 0;
  for (auto _ : state)
    for (int i = 0; i < kStrings; ++i)
      sum += CRF_TextWidth(font, &t.chars[size_t(i) * kLength], kLength);
  benchmark::DoNotOptimize(sum);
  ov_bench::SetRate(state, kStrings, 1e6, "Mstring/s");
  CRF_Free(font);
}

#if defined(ORVANE_HAVE_PIXMAN_1)
// pixman: each glyph's coverage as an a8 image in a glyph cache, composited
// OVER a solid colour without an intermediate mask.
void Pixman(benchmark::State& state) {
  if (!Face()) return state.SkipWithError("no DejaVu Sans");
  FT_Face face = Face();
  // FreeType gives these metrics in 26.6 fixed point, so the shift by 6 yields whole pixels. The
  // descender is normally negative, so subtracting it adds the part below the baseline to the
  // height.
  const auto ascender = static_cast<int32_t>(face->size->metrics.ascender >> 6);
  const auto height =
      static_cast<int32_t>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
  pixman_glyph_cache_t* cache = pixman_glyph_cache_create();
  std::vector<int32_t> advance(256, 0);
  std::vector<const void*> glyph(256, nullptr);
  // pixman accepts insertions only while the cache is frozen. The thaw after the loop balances
  // this call, as the cache must not be frozen when it is destroyed.
  pixman_glyph_cache_freeze(cache);
  for (uint32_t code = 33; code < 127; ++code) {
    const ov_fontmake::Cell c = ov_fontmake::Render(face, code, ascender, height, 8);
    if (c.raw.empty()) continue;
    advance[code] = c.advance;
    // pixman wants the row stride as a multiple of four bytes, so the width is rounded up: 9
    // becomes 12. The cell's rows are packed at their own width after 16 leading bytes, so they
    // have to be copied one by one.
    const int stride = (c.width + 3) & ~3;
    std::vector<uint32_t> bits(size_t(stride * height / 4 + 1), 0);
    for (int y = 0; y < height; ++y)
      std::memcpy(reinterpret_cast<uint8_t*>(bits.data()) + y * stride,
                  c.raw.data() + 16 + size_t(y * c.width), size_t(c.width));
    pixman_image_t* im = pixman_image_create_bits(PIXMAN_a8, c.width, height, bits.data(), stride);
    // The insertion copies the pixels into the cache, which is why the image can be released and
    // bits can go out of scope right after. One face is used, so the font key is null and the
    // character code alone tells glyphs apart.
    glyph[code] = pixman_glyph_cache_insert(cache, nullptr,
                                            reinterpret_cast<void*>(uintptr_t{code}), 0, 0, im);
    pixman_image_unref(im);
  }
  pixman_glyph_cache_thaw(cache);
  const Text& t = Strings();
  // Pen positions are worked out here, before timing, so the loop below measures compositing only.
  // The list holds pointers into the cache, which therefore has to outlive it.
  std::vector<pixman_glyph_t> glyphs;
  for (int i = 0; i < kStrings; ++i) {
    int32_t pen = t.x[size_t(i)];
    for (int k = 0; k < kLength; ++k) {
      const uint8_t ch = t.chars[size_t(i * kLength + k)];
      glyphs.push_back({pen, t.y[size_t(i)], glyph[ch]});
      pen += advance[ch];
    }
  }
  ov_bench::Frame frame(5);
  pixman_image_t* dst =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, ov_bench::kFrameW, ov_bench::kFrameH,
                               reinterpret_cast<uint32_t*>(frame.bytes.data()), frame.pitch);
  // pixman colours have 16 bits per channel, so each byte is repeated: F0 becomes F0F0. With full
  // alpha the premultiplied values equal the plain ones.
  const pixman_color_t colour = {0xF0F0, 0xD0D0, 0x8080, 0xFFFF};
  pixman_image_t* src = pixman_image_create_solid_fill(&colour);
  for (auto _ : state) {
    pixman_composite_glyphs_no_mask(PIXMAN_OP_OVER, src, dst, 0, 0, 0, 0, cache,
                                    static_cast<int>(glyphs.size()), glyphs.data());
    benchmark::DoNotOptimize(frame.bytes.data());
  }
  ov_bench::SetRate(state, kStrings * kLength, 1e6, "Mglyph/s");
  pixman_image_unref(src);
  pixman_image_unref(dst);
  pixman_glyph_cache_destroy(cache);
}
#endif

#if defined(ORVANE_HAVE_SDL2_TTF)
// SDL2_ttf: the face at the same pixel size, opened once; null when missing.
TTF_Font* TtfFont() {
  // TTF_Init returns 0 on success. As with Face(), the first outcome is kept for the whole
  // process, a null font included.
  static TTF_Font* font = TTF_Init() == 0 ? TTF_OpenFont(kFontFile, kPixels) : nullptr;
  return font;
}

// Each character's glyph surface rendered once in the text colour (blended:
// ARGB with coverage as alpha; solid: 8-bit colour-keyed), blitted at the
// pen, which moves by the glyph's advance.
void SdlTtf(benchmark::State& state, bool solid) {
  TTF_Font* font = TtfFont();
  if (!font) return state.SkipWithError("no SDL2_ttf font");
  const SDL_Color colour = {0xF0, 0xD0, 0x80, 0xFF};
  // Indexed by character code; entries outside 33 to 126 stay null, which SDL_FreeSurface accepts
  // in the cleanup loop.
  std::vector<SDL_Surface*> glyph(256, nullptr);
  std::vector<int> advance(256, 0);
  for (uint16_t code = 33; code < 127; ++code) {
    int minx, maxx, miny, maxy;
    TTF_GlyphMetrics(font, code, &minx, &maxx, &miny, &maxy, &advance[code]);
    glyph[code] = solid ? TTF_RenderGlyph_Solid(font, code, colour)
                        : TTF_RenderGlyph_Blended(font, code, colour);
  }
  ov_bench::Frame frame(5);
  // The surface borrows the frame's memory, so freeing it later leaves the bytes to the Frame,
  // which must live longer.
  SDL_Surface* dst =
      SDL_CreateRGBSurfaceWithFormatFrom(frame.bytes.data(), ov_bench::kFrameW, ov_bench::kFrameH,
                                         32, frame.pitch, SDL_PIXELFORMAT_ARGB8888);
  const Text& t = Strings();
  for (auto _ : state) {
    for (int i = 0; i < kStrings; ++i) {
      int pen = t.x[size_t(i)];
      for (int k = 0; k < kLength; ++k) {
        const uint8_t ch = t.chars[size_t(i * kLength + k)];
        // Built afresh for each glyph because SDL_BlitSurface writes the clipped rectangle back
        // into it. Only x and y matter on input; the zero sizes are ignored.
        SDL_Rect at{pen, t.y[size_t(i)], 0, 0};
        SDL_BlitSurface(glyph[ch], nullptr, dst, &at);
        pen += advance[ch];
      }
    }
    benchmark::DoNotOptimize(frame.bytes.data());
  }
  ov_bench::SetRate(state, kStrings * kLength, 1e6, "Mglyph/s");
  SDL_FreeSurface(dst);
  for (SDL_Surface* g : glyph) SDL_FreeSurface(g);
}

void SdlTtfWidth(benchmark::State& state) {
  TTF_Font* font = TtfFont();
  if (!font) return state.SkipWithError("no SDL2_ttf font");
  const Text& t = Strings();
  // TTF_SizeText takes no length, so the copy is made before timing and string i starts at i * 13
  // rather than i * 12.
  std::vector<char> text;  // the strings, each closed by a zero byte
  for (int i = 0; i < kStrings; ++i) {
    text.insert(text.end(), t.chars.begin() + i * kLength, t.chars.begin() + (i + 1) * kLength);
    text.push_back(0);
  }
  int64_t sum = 0;
  for (auto _ : state)
    for (int i = 0; i < kStrings; ++i) {
      int w = 0, h = 0;
      TTF_SizeText(font, &text[size_t(i) * (kLength + 1)], &w, &h);
      sum += w;
    }
  benchmark::DoNotOptimize(sum);
  ov_bench::SetRate(state, kStrings, 1e6, "Mstring/s");
}
#endif

#if defined(ORVANE_HAVE_ALLEGRO)
// Allegro 4: a mono font of the same thresholded shapes, drawn with
// textout_ex in one colour on a transparent background.
void Allegro(benchmark::State& state) {
  if (!Face() || !ov_bench::AllegroReady()) return state.SkipWithError("no font or Allegro");
  FT_Face face = Face();
  const auto ascender = static_cast<int32_t>(face->size->metrics.ascender >> 6);
  const auto height =
      static_cast<int32_t>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
  // Slot code - 32 holds the glyph of a code; the range ends before 256, matching the limits given
  // in data below. A code without a cell takes the space's cell, so no slot is left null.
  std::vector<FONT_GLYPH*> glyphs(256 - 32, nullptr);
  for (uint32_t code = 32; code < 256; ++code) {
    ov_fontmake::Cell c = ov_fontmake::Render(face, code, ascender, height, 8, true);
    if (c.raw.empty()) c = ov_fontmake::Render(face, ' ', ascender, height, 8, true);
    // One bit per pixel, rounded up to whole bytes: a width of 9 takes 2. The storage follows the
    // record in the same block, and calloc matters since the loop only sets bits.
    const int rowBytes = (c.width + 7) / 8;
    auto* g =
        static_cast<FONT_GLYPH*>(std::calloc(1, sizeof(FONT_GLYPH) + size_t(rowBytes * height)));
    g->w = static_cast<short>(c.width);
    g->h = static_cast<short>(height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < c.width; ++x)
        if (c.raw[16 + size_t(y * c.width + x)])
          g->dat[y * rowBytes + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    glyphs[code - 32] = g;
  }
  FONT_MONO_DATA data = {32, 256, glyphs.data(), nullptr};
  // Both records live on the stack and point at the glyph blocks, so nothing is given to Allegro
  // to destroy and the blocks are freed by hand after the last draw.
  FONT font = {&data, height, font_vtable_mono};
  ov_bench::AllegroFrame frame(5, ov_bench::kFrameW, ov_bench::kFrameH);
  const int colour = frame.Colour(0xF0D080);
  const Text& t = Strings();
  // The extra byte stays zero because each copy overwrites only the first kLength bytes, which
  // keeps the text terminated for textout_ex.
  std::vector<char> s(kLength + 1, 0);
  for (auto _ : state) {
    for (int i = 0; i < kStrings; ++i) {
      std::memcpy(s.data(), &t.chars[size_t(i) * kLength], kLength);
      textout_ex(frame.bmp, &font, s.data(), t.x[size_t(i)], t.y[size_t(i)], colour, -1);
    }
    benchmark::DoNotOptimize(frame.bmp);
  }
  ov_bench::SetRate(state, kStrings * kLength, 1e6, "Mglyph/s");
  for (FONT_GLYPH* g : glyphs) std::free(g);
}
#endif

// Initialising this constant registers the rows before main runs. Rows with the same case name and
// different implementation names are the ones to be compared.
const bool kRegistered = [] {
  using ov_bench::Row;
  struct Case {
    const char* name;
    int32_t depth, mode;
    bool solid;
  } cases[] = {{"glyphs_d8_m0", 8, 0, false},   {"glyphs_d8_m1", 8, 1, false},
               {"glyphs_d8_m2", 8, 2, false},   {"glyphs_d32_m0", 32, 0, false},
               {"glyphs_d32_m1", 32, 1, false}, {"glyphs_d32_m2", 32, 2, false},
               {"glyphs_solid", 8, 0, true}};
  // Each case is captured by value, since the array is local and gone by the time the benchmark
  // runs.
  for (const Case& c : cases)
    Row(c.name, "ours", [c](benchmark::State& s) { Ours(s, c.depth, c.mode, c.solid); });
  Row("text_width", "ours", OursWidth);
#if defined(ORVANE_HAVE_PIXMAN_1)
  Row("glyphs_d8_m1", "pixman", Pixman);
#endif
#if defined(ORVANE_HAVE_ALLEGRO)
  Row("glyphs_solid", "allegro", Allegro);
#endif
#if defined(ORVANE_HAVE_SDL2_TTF)
  // One blended drawing stands beside both depths, as SDL2_ttf's surfaces don't depend on the CRF
  // depth.
  for (const char* name : {"glyphs_d8_m1", "glyphs_d32_m1"})
    Row(name, "sdl2_ttf", [](benchmark::State& s) { SdlTtf(s, false); });
  Row("glyphs_solid", "sdl2_ttf", [](benchmark::State& s) { SdlTtf(s, true); });
  Row("text_width", "sdl2_ttf", SdlTtfWidth);
#endif
  return true;
}();

}  // namespace
#endif

// Placed outside the FreeType condition, so a build without that library still has a main
// function, just with no rows registered.
BENCHMARK_MAIN();
