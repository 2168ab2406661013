// Blt and BltFast on memory surfaces: colour fills, rectangle copies with or
// without the source colour key, and nearest-neighbour stretches, with the
// refusal rules of the display layer.
#include <cstring>
#include <new>
#include <vector>

#include "common/colour_word.h"
#include "mem_display.h"

namespace ovmd {
namespace {

constexpr uint32_t kBltFlags = OV_BLT_COLOURFILL | OV_BLT_KEYSRC | OV_BLT_WAIT | OV_BLT_ASYNC;
constexpr uint32_t kBltFastFlags = OV_BLTFAST_SRCCOLOURKEY | OV_BLTFAST_WAIT;

// ---- Row kernels, one set per pixel size -----------------------------------

// A pixel as a word: 16- and 32-bit pixels little-endian, a 24-bit pixel as
// 0xRRGGBB from its bytes red, green, blue.
template <int Bpp>
uint32_t Load(const uint8_t* p) {
  if constexpr (Bpp == 3) {
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  } else {
    uint32_t v = 0;
    std::memcpy(&v, p, Bpp);
    return v;
  }
}

template <int Bpp>
void Store(uint8_t* p, uint32_t v) {
  if constexpr (Bpp == 3) {
    p[0] = static_cast<uint8_t>(v >> 16);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v);
  } else {
    std::memcpy(p, &v, Bpp);
  }
}

template <int Bpp>
void FillRow(uint8_t* row, int32_t n, uint32_t value) {
  for (int32_t i = 0; i < n; ++i) Store<Bpp>(row + static_cast<ptrdiff_t>(i) * Bpp, value);
}

// Destination pixel i takes source pixel i * sw / dw; with Keyed, source
// pixels equal to key are left out.
template <int Bpp, bool Keyed>
void CopyRow(uint8_t* dst, const uint8_t* src, int32_t dw, int32_t sw, uint32_t key) {
  for (int32_t i = 0; i < dw; ++i) {
    const int64_t sx = dw == sw ? i : int64_t{i} * sw / dw;
    const uint32_t v = Load<Bpp>(src + sx * Bpp);
    if (Keyed && v == key) continue;
    Store<Bpp>(dst + static_cast<ptrdiff_t>(i) * Bpp, v);
  }
}

using FillRowFn = void (*)(uint8_t* row, int32_t n, uint32_t value);
using CopyRowFn = void (*)(uint8_t* dst, const uint8_t* src, int32_t dw, int32_t sw, uint32_t key);

struct RowKernels {
  FillRowFn fill;
  CopyRowFn copy;  // stretches; unkeyed same-width rows go through memcpy
  CopyRowFn keyed;
};

template <int Bpp>
constexpr RowKernels kKernelsFor = {FillRow<Bpp>, CopyRow<Bpp, false>, CopyRow<Bpp, true>};

// Indexed by PixelFormat code.
constexpr RowKernels kKernels[] = {
    {}, kKernelsFor<2>, kKernelsFor<2>, kKernelsFor<3>, kKernelsFor<4>, kKernelsFor<4>,
};

// ---- Rectangles ------------------------------------------------------------

// Non-empty, not inverted and within the surface.
bool Inside(const OV_Rect& r, const MemSurface& s) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= s.width &&
         r.bottom <= s.height;
}

bool Overlap(const OV_Rect& a, const OV_Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

uint8_t* PixelAt(const MemSurface& s, int32_t x, int32_t y) {
  return s.pixels + int64_t{y} * s.pitch + int64_t{x} * s.bytesPerPixel;
}

// ---- The operations --------------------------------------------------------

void Fill(const MemSurface& d, const OV_Rect& r, uint32_t value) {
  const FillRowFn fill = kKernels[d.format].fill;
  for (int32_t y = r.top; y < r.bottom; ++y) fill(PixelAt(d, r.left, y), r.right - r.left, value);
}

// Copies sr of s into dr of d (both already checked), stretching when the
// sizes differ: destination row y takes source row y * sh / dh. A copy
// within one surface reads from a copy of the source rectangle when the two
// overlap.
int32_t Copy(const MemSurface& d, const OV_Rect& dr, const MemSurface& s, const OV_Rect& sr,
             bool keyed) {
  const int32_t dw = dr.right - dr.left, dh = dr.bottom - dr.top;
  const int32_t sw = sr.right - sr.left, sh = sr.bottom - sr.top;
  const int32_t bpp = s.bytesPerPixel;
  const uint8_t* src = PixelAt(s, sr.left, sr.top);
  int64_t srcPitch = s.pitch;
  std::vector<uint8_t> temp;
  if (&d == &s && Overlap(dr, sr)) {
    srcPitch = int64_t{sw} * bpp;
    try {
      temp.resize(static_cast<size_t>(srcPitch * sh));
    } catch (const std::bad_alloc&) {
      return OV_ERR_OUT_OF_MEMORY;
    }
    for (int32_t y = 0; y < sh; ++y) {
      std::memcpy(temp.data() + y * srcPitch, src + int64_t{y} * s.pitch,
                  static_cast<size_t>(srcPitch));
    }
    src = temp.data();
  }
  const RowKernels& k = kKernels[d.format];
  const CopyRowFn row = keyed ? k.keyed : k.copy;
  for (int32_t y = 0; y < dh; ++y) {
    const int64_t sy = dh == sh ? y : int64_t{y} * sh / dh;
    uint8_t* to = PixelAt(d, dr.left, dr.top + y);
    const uint8_t* from = src + sy * srcPitch;
    if (!keyed && dw == sw) {
      std::memcpy(to, from, static_cast<size_t>(dw) * static_cast<size_t>(bpp));
    } else {
      row(to, from, dw, sw, s.key);
    }
  }
  return OV_OK;
}

// The rules both blits apply to the pair of surfaces.
int32_t CheckPair(const MemSurface& d, const MemSurface* s) {
  if (!s || s->released) return OV_ERR_INVALID;
  if (d.locked || s->locked) return OV_ERR_LOCKED;
  if (s->format != d.format) return OV_ERR_UNSUPPORTED;
  return OV_OK;
}

int32_t DoBlt(MemSurface& d, const OV_Rect& dr, const MemSurface* s, const OV_Rect& sr,
              uint32_t flags, uint32_t fillColour) {
  if (d.released || (flags & ~kBltFlags) != 0) return OV_ERR_INVALID;
  if ((flags & OV_BLT_COLOURFILL) != 0) {
    if (d.locked) return OV_ERR_LOCKED;
    if (!Inside(dr, d)) return OV_ERR_INVALID;
    Fill(d, dr, ov_colour::PixelForFormat(fillColour, d.format));
    return OV_OK;
  }
  if (const int32_t refused = CheckPair(d, s)) return refused;
  if (!Inside(dr, d) || !Inside(sr, *s)) return OV_ERR_INVALID;
  return Copy(d, dr, *s, sr, (flags & OV_BLT_KEYSRC) != 0 && s->hasKey);
}

int32_t DoBltFast(MemSurface& d, const OV_Rect& dr, const MemSurface* s, const OV_Rect& sr,
                  uint32_t flags) {
  if (d.released || (flags & ~kBltFastFlags) != 0) return OV_ERR_INVALID;
  if (const int32_t refused = CheckPair(d, s)) return refused;
  if (!Inside(sr, *s) || !Inside(dr, d)) return OV_ERR_INVALID;
  return Copy(d, dr, *s, sr, (flags & OV_BLTFAST_SRCCOLOURKEY) != 0 && s->hasKey);
}

int32_t Saturate(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

}  // namespace

int32_t SurfaceBlt(OV_DisplaySurface* self, const OV_Rect* dstRect, OV_DisplaySurface* src,
                   const OV_Rect* srcRect, uint32_t flags, uint32_t fillColour) {
  MemSurface* d = AsSurface(self);
  if (!d) return OV_ERR_INVALID;
  const MemSurface* s = AsSurface(src);
  OVMD_Call call = CallOn(OVMD_CALL_BLT, self);
  call.flags = flags;
  call.dst = dstRect ? *dstRect : WholeRect(*d);
  if ((flags & OV_BLT_COLOURFILL) != 0) {
    call.colour = fillColour;
  } else {
    call.source = src;
    call.src = srcRect ? *srcRect : (s ? WholeRect(*s) : OV_Rect{});
  }
  call.result = DoBlt(*d, call.dst, s, call.src, flags, fillColour);
  return Record(*d->device, call);
}

int32_t SurfaceBltFast(OV_DisplaySurface* self, int32_t x, int32_t y, OV_DisplaySurface* src,
                       const OV_Rect* srcRect, uint32_t flags) {
  MemSurface* d = AsSurface(self);
  if (!d) return OV_ERR_INVALID;
  const MemSurface* s = AsSurface(src);
  OVMD_Call call = CallOn(OVMD_CALL_BLTFAST, self);
  call.source = src;
  call.flags = flags;
  call.src = srcRect ? *srcRect : (s ? WholeRect(*s) : OV_Rect{});
  // The destination is the source's size at (x, y); a far corner beyond
  // the int32 range saturates, which no surface contains.
  call.dst = {x, y, Saturate(int64_t{x} + call.src.right - call.src.left),
              Saturate(int64_t{y} + call.src.bottom - call.src.top)};
  call.result = DoBltFast(*d, call.dst, s, call.src, flags);
  return Record(*d->device, call);
}

}  // namespace ovmd
