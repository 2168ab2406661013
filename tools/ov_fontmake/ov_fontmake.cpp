// ov_fontmake: renders the characters 32 to 126 and 160 to 255 of a TrueType
// font with FreeType into raw character images, compresses each with
// CRF_CompressChr and writes the font with CRF_Save.
//
//   ov_fontmake FONT.ttf PIXELS OUT.crf [DEPTH 8|32] [MODE 0|1|2]
//
// A depth-8 font holds the glyphs' coverage; a depth-32 one holds white
// with the coverage as alpha. Each character's cell is the line height
// tall, its width the pen advance (or the glyph's right edge when wider).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "orvane/ov_rast.h"
#include "orvane/ov_vm.h"

namespace {

void Put(std::vector<uint8_t>& raw, size_t at, uint32_t v) { std::memcpy(raw.data() + at, &v, 4); }

// One character: its raw image (width, height, depth, mask, rows) and advance.
struct Cell {
  std::vector<uint8_t> raw;
  int32_t width = 0, advance = 0;
};

Cell Render(FT_Face face, uint32_t code, int32_t ascender, int32_t height, int32_t depth) {
  Cell c;
  if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) return c;
  const FT_GlyphSlot g = face->glyph;
  const FT_Bitmap& bm = g->bitmap;
  const int32_t left = std::max(0, g->bitmap_left);
  c.advance = static_cast<int32_t>(g->advance.x >> 6);
  c.width = std::max(c.advance, left + static_cast<int32_t>(bm.width));
  const size_t bpp = depth == 8 ? 1 : 4;
  c.raw.assign(16 + static_cast<size_t>(c.width) * static_cast<size_t>(height) * bpp, 0);
  Put(c.raw, 0, static_cast<uint32_t>(c.width));
  Put(c.raw, 4, static_cast<uint32_t>(height));
  Put(c.raw, 8, static_cast<uint32_t>(depth));
  Put(c.raw, 12, 0);  // uncovered pixels are the mask value 0
  const int32_t top = ascender - g->bitmap_top;
  for (int32_t y = 0; y < static_cast<int32_t>(bm.rows); ++y) {
    const int32_t row = top + y;
    if (row < 0 || row >= height) continue;
    for (int32_t x = 0; x < static_cast<int32_t>(bm.width); ++x) {
      const uint8_t v = bm.buffer[y * bm.pitch + x];
      if (v == 0) continue;
      const size_t at = 16 + (static_cast<size_t>(row) * static_cast<size_t>(c.width) +
                              static_cast<size_t>(left + x)) * bpp;
      if (depth == 8) {
        c.raw[at] = v;
      } else {
        Put(c.raw, at, uint32_t{v} << 24 | 0xFFFFFFu);
      }
    }
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: ov_fontmake FONT.ttf PIXELS OUT.crf [DEPTH 8|32] [MODE]\n");
    return 2;
  }
  const int32_t pixels = std::atoi(argv[2]);
  const int32_t depth = argc > 4 ? std::atoi(argv[4]) : 8;
  const int32_t mode = argc > 5 ? std::atoi(argv[5]) : 1;
  if (pixels < 1 || pixels > 512 || (depth != 8 && depth != 32)) {
    std::fprintf(stderr, "ov_fontmake: bad size or depth\n");
    return 2;
  }
  FT_Library ft;
  FT_Face face;
  if (FT_Init_FreeType(&ft) != 0 || FT_New_Face(ft, argv[1], 0, &face) != 0 ||
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0) {
    std::fprintf(stderr, "ov_fontmake: cannot open %s\n", argv[1]);
    return 1;
  }
  VM_OpenMemoryManager(4096);
  GCF_Retrieve(GCF_INIT());
  const auto ascender = static_cast<int32_t>(face->size->metrics.ascender >> 6);
  const auto height = static_cast<int32_t>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);

  CRF_FontRecord* font = CRF_Alloc(256);
  CRF_SetChrDepth(font, depth);
  CRF_DrawMode(font, mode);
  int32_t maxWidth = 0;
  for (uint32_t code = 32; code < 256; ++code) {
    if (code > 126 && code < 160) continue;
    const Cell c = Render(face, code, ascender, height, depth);
    if (c.raw.empty()) continue;
    const int32_t idx = static_cast<int32_t>(code);
    RFCI_SetChrWidth(CRF_GetChrInfoPtr(font, 0), idx, c.advance);
    maxWidth = std::max(maxWidth, c.width);
    const int32_t bank = CRF_CompressChr(c.raw.data());
    if (bank > 0) CRF_SetChrBmp(font, idx, VM_BankPtr(bank));
  }
  CRF_SetMaxChrSize(font, maxWidth, height);

  const std::string out = argv[3];
  const int32_t name = VM_NewOVStr(0);
  VM_PeekMemToStr(name, out.c_str(), static_cast<int32_t>(out.size()));
  CRF_Save(font, name);
  CRF_FontRecord* check = CRF_Load(name);
  const bool ok = check != nullptr;
  CRF_Free(check);
  CRF_Free(font);
  VM_CloseMemoryManager();
  FT_Done_Face(face);
  FT_Done_FreeType(ft);
  if (!ok) {
    std::fprintf(stderr, "ov_fontmake: %s did not read back\n", out.c_str());
    return 1;
  }
  return 0;
}
