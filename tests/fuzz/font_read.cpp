// Fuzz target: a font file read from arbitrary bytes. A font that reads is
// drawn with every byte value in every format into a small buffer, measured,
// written, read again and compared, and freed; every bank must come back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "orvane/ov_rast.h"
#include "orvane/ov_vm.h"
#include "rast/core/render_state.h"

namespace {

int32_t NameOf(const std::string& path) {
  const int32_t s = VM_NewOVStr(0);
  VM_PeekMemToStr(s, path.c_str(), static_cast<int32_t>(path.size()));
  return s;
}

bool SameFont(const CRF_FontRecord* a, const CRF_FontRecord* b) {
  if (a->count != b->count || a->depth != b->depth || a->drawMode != b->drawMode ||
      a->maxWidth != b->maxWidth || a->maxHeight != b->maxHeight ||
      a->backdropColour != b->backdropColour)
    return false;
  if (std::memcmp(a->info, b->info, static_cast<size_t>(a->count) * 32) != 0) return false;
  for (int32_t i = 0; i < a->count; ++i) {
    const uint8_t *x = a->bitmaps[i], *y = b->bitmaps[i];
    if (!x || !y) {
      if (x != y) return false;
      continue;
    }
    int32_t n;
    std::memcpy(&n, x, 4);
    if (std::memcmp(x, y, static_cast<size_t>(n)) != 0) return false;
  }
  return true;
}

// The two scratch files of this process, removed when it ends.
struct ScratchFiles {
  std::string in, out;
  ~ScratchFiles() {
    std::remove(in.c_str());
    std::remove(out.c_str());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool opened = VM_OpenMemoryManager(1 << 17) >= 0 && (GCF_Retrieve(GCF_INIT()), true);
  static const std::string base = "/tmp/ov_fuzz_font_" + std::to_string(getpid());
  static const ScratchFiles files{base + ".in", base + ".out"};
  const std::string& in = files.in;
  const std::string& out = files.out;
  (void)opened;
  if (FILE* f = std::fopen(in.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  const int32_t inName = NameOf(in), outName = NameOf(out);
  const int32_t before = VM_UsedBankQuantity();

  CRF_FontRecord* font = CRF_Load(inName);
  if (font) {
    uint8_t text[256];
    for (int i = 0; i < 256; ++i) text[i] = static_cast<uint8_t>(i);
    // 20 x 12 pixels, drawn into the viewport 4..16 x 3..9; nothing outside it changes.
    std::vector<uint8_t> buf(20 * 4 * 12);
    for (int32_t format = 1; format <= 5; ++format) {
      const int32_t bpp = ovr::BytesPerPixel(format);
      std::memset(buf.data(), 0xA5, buf.size());
      RAST_SetBuffer(buf.data(), 20 * bpp, format);
      RAST_SetBufferViewPort(4, 3, 16, 9);
      for (int32_t x : {-7, 0, 5, 15})
        for (int32_t y : {-5, 1, 4, 8})
          CRF_Draw(font, text + (x & 15), 256 - (x & 15), x, y, 0x80FF7F01u);
      for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 20 * bpp; ++x) {
          const bool inside = y >= 3 && y < 9 && x >= 4 * bpp && x < 16 * bpp;
          if (!inside && buf[static_cast<size_t>(y * 20 * bpp + x)] != 0xA5) std::abort();
        }
    }
    (void)CRF_TextWidth(font, text, 256);
    (void)CRF_TextHeight(font, text, 256, 0);
    (void)CRF_TextHeight(font, text, 256, 1);
    CRF_Save(font, outName);
    CRF_FontRecord* again = CRF_Load(outName);
    if (!again || !SameFont(font, again)) std::abort();
    CRF_Free(again);
    CRF_Free(font);
  }
  if (VM_UsedBankQuantity() != before) std::abort();  // a bank leaked
  VM_Free(inName);
  VM_Free(outName);
  return 0;
}
