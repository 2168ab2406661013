// Span fillers and ink modes: the inner loops behind every filled shape.
// Callers clip first; these routines write exactly the pixels they are given.
#pragma once

#include <cstdint>

#include "rast/core/render_state.h"

namespace ovr {

// Flat fill of `count` spans of the destination target with a pixel value
// already converted to the destination format (RGBForBuffer), in ink `mode`.
void FillSpans(const SpanRecord* spans, int32_t count, uint32_t value, int32_t mode);

// Gouraud fill: each span's colour is interpolated from leftColour to
// rightColour (colour words). The third argument is not read.
void FillGouraudSpans(const SpanRecord* spans, int32_t count, uint32_t ignored, int32_t mode);

// One pixel of the destination target, value in the destination format.
void DrawPixel(int32_t x, int32_t y, uint32_t value, int32_t mode);

// A texel effect over `count` 32-bit pixels (see TexelEffect).
using TexelEffectFn = void (*)(const TexelEffect* effect, int32_t count);
extern TexelEffectFn gTexelEffects[16];

// Fills the texel-effect table and picks the wide fillers for this
// processor; called by RAST_Init_Lib.
void InitSpanTables();

// Selects the plain fillers (false) or the wide ones (true, the default where
// the processor has them). The wide forms write the same bytes; this exists
// for testing and comparison and is independent of the MMX switch, which
// chooses the top-byte rules of the 32-bit fillers.
void SetWideForms(bool wide);
bool WideForms();

}  // namespace ovr
