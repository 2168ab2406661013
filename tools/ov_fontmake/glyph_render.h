// A TrueType glyph rendered with FreeType into a raw character image of the
// rasteriser (width, height, depth, mask value 0, then the rows), shared by
// ov_fontmake and the font benchmark.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "orvane/ov_rast.h"
#include "orvane/ov_vm.h"

namespace ov_fontmake {

inline void Put(std::vector<uint8_t>& raw, size_t at, uint32_t v) {
  std::memcpy(raw.data() + at, &v, 4);
}

// One character: its raw image and its pen advance; an empty image when the
// font has no glyph for the code. A depth-8 image holds the coverage; a
// depth-32 one white with the coverage as alpha. The cell is height rows
// tall with the baseline ascender rows down, as wide as the advance or the
// glyph's right edge.
struct Cell {
  std::vector<uint8_t> raw;
  int32_t width = 0, advance = 0;
};

inline Cell Render(FT_Face face, uint32_t code, int32_t ascender, int32_t height, int32_t depth,
                   bool solid = false) {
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
      if (v == 0 || (solid && v < 128)) continue;
      const size_t at = 16 + (static_cast<size_t>(row) * static_cast<size_t>(c.width) +
                              static_cast<size_t>(left + x)) *
                                 bpp;
      if (depth == 8) {
        c.raw[at] = solid ? 255 : v;
      } else {
        Put(c.raw, at, uint32_t{v} << 24 | 0xFFFFFFu);
      }
    }
  }
  return c;
}

// A font of the codes 32 to 126 and 160 to 255 of the face at its set pixel
// size, compressed with CRF_CompressChr; solid glyphs are the coverage
// thresholded at 128 into 255 (depth 8: no pixel tables). Null on failure.
inline CRF_FontRecord* MakeFont(FT_Face face, int32_t depth, int32_t mode, bool solid = false) {
  const auto ascender = static_cast<int32_t>(face->size->metrics.ascender >> 6);
  const auto height =
      static_cast<int32_t>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
  CRF_FontRecord* font = CRF_Alloc(256);
  if (!font) return nullptr;
  CRF_SetChrDepth(font, depth);
  CRF_DrawMode(font, mode);
  int32_t maxWidth = 0;
  for (uint32_t code = 32; code < 256; ++code) {
    if (code > 126 && code < 160) continue;
    const Cell c = Render(face, code, ascender, height, depth, solid);
    if (c.raw.empty()) continue;
    const auto idx = static_cast<int32_t>(code);
    RFCI_SetChrWidth(CRF_GetChrInfoPtr(font, 0), idx, c.advance);
    maxWidth = std::max(maxWidth, c.width);
    const int32_t bank = CRF_CompressChr(c.raw.data());
    if (bank > 0) CRF_SetChrBmp(font, idx, VM_BankPtr(bank));
  }
  CRF_SetMaxChrSize(font, maxWidth, height);
  return font;
}

}  // namespace ov_fontmake
