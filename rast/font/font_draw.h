// Switches of the text drawer that tests reach.
#pragma once

namespace ovr {

// Whether characters wholly inside the viewport skip the per-run clipping
// (on by default; off draws every character through the clipped path).
extern bool gFontFastPath;

}  // namespace ovr
