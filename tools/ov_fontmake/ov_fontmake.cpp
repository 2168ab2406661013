// ov_fontmake: renders the characters 32 to 126 and 160 to 255 of a TrueType
// font with FreeType into raw character images, compresses each with
// CRF_CompressChr and writes the font with CRF_Save.
//
//   ov_fontmake FONT.ttf PIXELS OUT.crf [DEPTH 8|32] [MODE 0|1|2]
//
// A depth-8 font holds the glyphs' coverage; a depth-32 one holds white
// with the coverage as alpha. Each character's cell is the line height
// tall, its width the pen advance (or the glyph's right edge when wider).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "orvane/ov_rast.h"
#include "orvane/ov_vm.h"
#include "tools/ov_fontmake/glyph_render.h"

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
  CRF_FontRecord* font = ov_fontmake::MakeFont(face, depth, mode);

  const std::string out = argv[3];
  const int32_t name = VM_NewOVStr(0);
  VM_PeekMemToStr(name, out.c_str(), static_cast<int32_t>(out.size()));
  if (font) CRF_Save(font, name);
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
