// The image blits onto the current surface: whole images, parts of images,
// effect blits, grids and tiles. Between two display surfaces they are
// display blits (the fast one when nothing is clipped); otherwise the
// rasteriser copies from the image's FX buffer.
#include <algorithm>

#include "orvane/ov_vm.h"
#include "vm/gfx/commands.h"
#include "vm/gfx/display.h"
#include "vm/gfx/surface_checks.h"

using namespace ovm;
using namespace ovm::gfx;

namespace {

// How a blit is done, by (current kind, image kind).
enum class BlitPath : uint8_t { kNone, kDisplay, kRaster };

constexpr BlitPath kPaths[5][5] = {
    // image kind:  0       1 video            2 FX             3       4 texture
    /* none    */ {BlitPath::kNone, BlitPath::kNone, BlitPath::kNone, BlitPath::kNone,
                   BlitPath::kNone},
    /* video   */
    {BlitPath::kNone, BlitPath::kDisplay, BlitPath::kRaster, BlitPath::kNone, BlitPath::kDisplay},
    /* FX      */
    {BlitPath::kNone, BlitPath::kRaster, BlitPath::kRaster, BlitPath::kNone, BlitPath::kRaster},
    /* 3       */
    {BlitPath::kNone, BlitPath::kNone, BlitPath::kNone, BlitPath::kNone, BlitPath::kNone},
    /* texture */
    {BlitPath::kNone, BlitPath::kNone, BlitPath::kNone, BlitPath::kNone, BlitPath::kNone},
};

BlitPath PathFor(int32_t currentKind, int32_t imageKind) {
  if (currentKind < 0 || currentKind > 4 || imageKind < 0 || imageKind > 4) return BlitPath::kNone;
  return kPaths[currentKind][imageKind];
}

// The image's FX buffer when it is still its own and holds every row at
// its pitch (a negative or short pitch would read outside the bank); null
// otherwise.
const OV_FXBlock* FXSource(const ImageRecord& img) {
  return FXBufferSound(img) ? &img.fx : nullptr;
}

// The display blit of s (inside the image) to d (inside the current
// surface): the general blit when clipped, else the fast one to d's corner.
void DisplayBlit(int32_t image, const ImageRecord& img, const Rect64& s, const Rect64& d,
                 bool clipped, int32_t mode) {
  if (s.Empty() || d.Empty()) return;
  OV_DisplaySurface* dst = OV_GetGfxSurface(g_surface.current);
  OV_DisplaySurface* src = DrawSurfaceOf(img);
  if (!dst || !src) return;
  const OV_Rect sr = s.Narrow(), dr = d.Narrow();
  const bool keyed = mode == 1;
  WithDisplayUnlocked(g_surface.current, image, [&] {
    if (clipped) {
      const uint32_t flags = OV_BLT_WAIT | OV_BLT_ASYNC | (keyed ? OV_BLT_KEYSRC : 0u);
      DisplayBlt(dst, &dr, src, &sr, flags, 0);
      return;
    }
    // A video source waits unless keyed; a texture always waits.
    uint32_t flags = keyed ? OV_BLTFAST_SRCCOLOURKEY : 0u;
    if (!keyed || img.type.kind == OV_KIND_TEXTURE) flags |= OV_BLTFAST_WAIT;
    DisplayBltFast(dst, dr.left, dr.top, src, &sr, flags);
  });
}

// Blits the part src of the image (inside it) with its top-left corner at
// (x, y). 0 when the part lies beyond the viewport, else 1.
int32_t BlitPart(const Target& t, int32_t image, const ImageRecord& img, const Rect64& src,
                 int64_t x, int64_t y, int32_t mode) {
  const OV_Viewport& v = t.v;
  const int64_t w = src.Width(), h = src.Height();
  if (x > v.right || y > v.bottom || x + w < v.left || y + h < v.top) return 0;
  if (src.Empty()) return 1;
  switch (PathFor(t.kind, img.type.kind)) {
    case BlitPath::kDisplay: {
      Rect64 s = src, d{x, y, x + w, y + h};
      const bool clipped = BlitClip(v, s, d);
      DisplayBlit(image, img, s, d, clipped, mode);
      return 1;
    }
    case BlitPath::kRaster: {
      const OV_FXBlock* fx = FXSource(img);
      if (!fx || !g_rast.RAST_SetSrcBuffer || !g_rast.RAST_Blit) return 1;
      // The rasteriser clips to the viewport, which the bracket has set.
      const OV_Rect s = src.Narrow();
      const int32_t dx = static_cast<int32_t>(x), dy = static_cast<int32_t>(y);
      LockBracket(t, [&] {
        g_rast.RAST_SetSrcBuffer(fx->fxPixels, fx->fxPitch, fx->fxFormat);
        g_rast.RAST_Blit(s.left, s.top, s.right, s.bottom, dx, dy,
                         static_cast<int32_t>(img.maskColour), mode);
      });
      return 1;
    }
    case BlitPath::kNone:
      return 1;
  }
  return 1;
}

Rect64 WholeImage(const ImageRecord& img) { return {0, 0, img.size.width, img.size.height}; }

// floor(a / b) for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b) < 0 ? 1 : 0); }

// The copies first .. last (inclusive) of a row of count copies of size
// `size` from `origin` that reach into [lo, hi): copy i covers
// origin + i * size .. origin + (i + 1) * size.
struct CopyRange {
  int64_t first, last;
};
CopyRange CopiesReaching(int64_t origin, int64_t size, int64_t count, int64_t lo, int64_t hi) {
  return {std::max<int64_t>(0, FloorDiv(lo - origin - size, size) + 1),
          std::min<int64_t>(count - 1, FloorDiv(hi - 1 - origin, size))};
}

// Runs blits of one image over many positions: on the rasteriser path the
// current surface stays locked across them instead of once per copy.
template <class Blits>
void ManyBlits(const Target& t, const ImageRecord& img, Blits&& blits) {
  if (PathFor(t.kind, img.type.kind) != BlitPath::kRaster) {
    blits();
    return;
  }
  const BracketState held = BeginBracket(t);
  if (!held.ok) return;
  blits();
  EndBracket(held);
}

}  // namespace

extern "C" {

int32_t OV_ImageBlt(int32_t image, int32_t x, int32_t y, int32_t mode) {
  const Target t = CurrentTarget();
  const ImageRecord* img = ImageOf(image);
  if (!t.valid || !img) return 0;
  return BlitPart(t, image, *img, WholeImage(*img), x, y, mode);
}

// The rectangle is clamped to the image (the rasteriser does not clip
// against its source): a part cut off at the left or top moves the
// destination with it, so every pixel lands where it would have.
int32_t OV_ImageBltRect(int32_t image, const int32_t* rect, int32_t x, int32_t y, int32_t mode) {
  const Target t = CurrentTarget();
  const ImageRecord* img = ImageOf(image);
  if (!t.valid || !img || !rect) return 0;
  Rect64 s{rect[0], rect[1], rect[2], rect[3]};
  int64_t dx = x, dy = y;
  if (s.x1 < 0) dx -= s.x1, s.x1 = 0;
  if (s.y1 < 0) dy -= s.y1, s.y1 = 0;
  s.x2 = std::min<int64_t>(s.x2, img->size.width);
  s.y2 = std::min<int64_t>(s.y2, img->size.height);
  return BlitPart(t, image, *img, s, dx, dy, mode);
}

int32_t OV_ImageBltFX(int32_t image, int32_t x, int32_t y, int32_t blitMode, int32_t /*spare*/,
                      int32_t fxMode, int32_t fxColour, int32_t fxSource, int32_t reserved) {
  const Target t = CurrentTarget();
  const ImageRecord* img = ImageOf(image);
  if (!t.valid || !img) return 0;
  const OV_Viewport& v = t.v;
  const int64_t w = img->size.width, h = img->size.height;
  if (x > v.right || y > v.bottom || x + w < v.left || y + h < v.top) return 0;
  if ((t.kind != OV_KIND_VIDEO && t.kind != OV_KIND_FX) || !DrawableKind(img->type.kind)) return 1;
  if (!g_rast.RAST_SetSrcBuffer || !g_rast.RAST_SetSrcBlendBuffer || !g_rast.RAST_BlitFX) return 1;

  const BracketState bracket = BeginBracket(t);
  if (!bracket.ok) return 1;
  // The image: locked for the blit unless it is already (it may be the
  // current surface); nothing is drawn when it cannot be, or when a lock
  // the host holds no longer names its storage.
  const SurfaceView iv = ViewOf(image);
  const bool imageLockedHere = iv && iv.lock->locked == 0 && LockView(iv) == 1;
  const int32_t blend = g_surface.blitFXSurface;
  bool blendLockedHere = false;
  if (LockStillHeld(iv)) {
    g_rast.RAST_SetSrcBuffer(iv.lock->pixels, iv.lock->pitch, iv.lock->format);
    // The blend surface, or no blend target at all rather than a stale one.
    Rect64 s = WholeImage(*img);
    const SurfaceView bv = ViewOf(blend);
    blendLockedHere = bv && bv.lock->locked == 0 && LockView(bv) == 1;
    if (LockStillHeld(bv)) {
      g_rast.RAST_SetSrcBlendBuffer(bv.lock->pixels, bv.lock->pitch, bv.lock->format);
      // The blend target is read at the source's coordinates: no further
      // than the blend surface reaches.
      const bool readsBlend = fxSource == 1 && fxMode != 0 && fxMode != 1;
      if (readsBlend) {
        s.x2 = std::min<int64_t>(s.x2, bv.size->width);
        s.y2 = std::min<int64_t>(s.y2, bv.size->height);
      }
    } else {
      g_rast.RAST_SetSrcBlendBuffer(nullptr, 0, 0);
    }
    if (!s.Empty()) {
      const OV_Rect r = s.Narrow();
      g_rast.RAST_BlitFX(r.left, r.top, r.right, r.bottom, x, y, blitMode,
                         static_cast<int32_t>(img->maskColour), fxMode, fxColour, fxSource,
                         reserved);
    }
  }
  // Unlocked in this order: the current surface, the blend surface, the image.
  EndBracket(bracket);
  if (blendLockedHere) OV_UnLockSurface(blend);
  if (imageLockedHere) OV_UnLockSurface(image);
  return 1;
}

// The copies that can touch the viewport, row by row: the same pixels as
// every copy of the grid, without visiting the ones beyond it.
void OV_ImageBltGrid(int32_t image, int32_t x, int32_t y, int32_t across, int32_t down,
                     int32_t mode) {
  const Target t = CurrentTarget();
  const ImageRecord* img = ImageOf(image);
  if (!t.valid || !img || across <= 0 || down <= 0) return;
  const OV_Viewport& v = t.v;
  const int64_t w = img->size.width, h = img->size.height;
  if (x >= v.right || y >= v.bottom || x + across * w <= v.left || y + down * h <= v.top) return;
  if (w <= 0 || h <= 0) return;  // copies without pixels draw nothing
  const CopyRange cols = CopiesReaching(x, w, across, v.left, v.right);
  const CopyRange rows = CopiesReaching(y, h, down, v.top, v.bottom);
  const Rect64 whole = WholeImage(*img);
  ManyBlits(t, *img, [&] {
    for (int64_t j = rows.first; j <= rows.last; ++j)
      for (int64_t i = cols.first; i <= cols.last; ++i)
        BlitPart(t, image, *img, whole, x + i * w, y + j * h, mode);
  });
}

// Copies on a grid anchored at the viewport's corner: rows from
// (y rem h) + top - h in steps of h while below bottom + 1, columns from
// (x rem w) + left - w in steps of w while below right + 1.
void OV_ImageBltTile(int32_t image, int32_t x, int32_t y, int32_t mode) {
  const Target t = CurrentTarget();
  const ImageRecord* img = ImageOf(image);
  if (!t.valid || !img) return;
  const int64_t w = img->size.width, h = img->size.height;
  if (w <= 0 || h <= 0) return;
  const OV_Viewport& v = t.v;
  const int64_t x0 = x % w + v.left - w, y0 = y % h + v.top - h;
  const Rect64 whole = WholeImage(*img);
  ManyBlits(t, *img, [&] {
    for (int64_t row = y0; row < int64_t{v.bottom} + 1; row += h)
      for (int64_t col = x0; col < int64_t{v.right} + 1; col += w)
        BlitPart(t, image, *img, whole, col, row, mode);
  });
}

}  // extern "C"
