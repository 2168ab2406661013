// Allegro 4 as a benchmark peer: memory bitmaps only, no display.
#pragma once

#if defined(ORVANE_HAVE_ALLEGRO)
#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "drawn_pixels.h"

namespace ov_bench {

inline bool AllegroReady() {
  static const bool ready = install_allegro(SYSTEM_NONE, &errno, atexit) == 0;
  return ready;
}

// A width x height memory bitmap at 16 (format 1) or 32 bits, cleared to a
// mid grey, in the solid drawing mode again when it goes.
struct AllegroFrame {
  int depth;
  BITMAP* bmp;
  AllegroFrame(int format, int width, int height) : depth(format == 1 ? 16 : 32) {
    set_color_depth(depth);
    bmp = create_bitmap_ex(depth, width, height);
    if (bmp) clear_to_color(bmp, makecol_depth(depth, 0x40, 0x40, 0x40));
  }
  ~AllegroFrame() {
    drawing_mode(DRAW_MODE_SOLID, nullptr, 0, 0);
    if (bmp) destroy_bitmap(bmp);
  }
  AllegroFrame(const AllegroFrame&) = delete;
  AllegroFrame& operator=(const AllegroFrame&) = delete;
  // The bitmap's pixels: a memory bitmap's rows are one block, line[0] first.
  Canvas View() const {
    return {bmp->line[0], bmp->h > 1 ? bmp->line[1] - bmp->line[0] : 0, depth / 8, bmp->w, bmp->h};
  }
  int Colour(uint32_t rgb) const {
    return makecol_depth(depth, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
  }
};

}  // namespace ov_bench
#endif
