// pixman as a peer of the rectangle effects.
#pragma once

#include <pixman.h>

namespace ov_bench {

// Makes src a 3 x 3 box blur source: a convolution filter of nine weights of
// 1/9 in 16.16 (after its width and height), read beyond its edges as
// `repeat` says: PIXMAN_REPEAT_PAD repeats the edge pixels as the
// rasteriser's blur does, PIXMAN_REPEAT_NORMAL wraps around as the image
// blur command does.
inline void SetPixmanBox3x3(pixman_image_t* src, pixman_repeat_t repeat) {
  pixman_fixed_t kernel[11] = {pixman_int_to_fixed(3), pixman_int_to_fixed(3)};
  for (int i = 2; i < 11; ++i) kernel[i] = pixman_double_to_fixed(1.0 / 9.0);
  pixman_image_set_filter(src, PIXMAN_FILTER_CONVOLUTION, kernel, 11);
  pixman_image_set_repeat(src, repeat);
}

}  // namespace ov_bench
