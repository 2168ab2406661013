// The image table: images made for a screen with up to three storages (a
// video surface, an FX buffer in a bank, a texture), their deletion, the two
// clones, the copy from the video surface into the FX buffer, the change to
// an FX-only image, and the texture-caching switch.
#include <algorithm>
#include <cstdint>

#include "orvane/ov_vm.h"
#include "vm/gfx/display.h"
#include "vm/gfx/gfx.h"
#include "vm/gfx/surface_checks.h"

namespace ovm::gfx {
namespace {

constexpr int32_t kStorageBits = OV_IMAGE_VIDEO | OV_IMAGE_FX | OV_IMAGE_TEXTURE;
constexpr int32_t kMaxSide = 32767;

int32_t g_cacheTextures = 0;
// Held while OV_ImageSync has a video surface locked for its copy.
bool g_syncLocked = false;

ImageRecord* RecordAt(int32_t bank) { return reinterpret_cast<ImageRecord*>(BankData(bank)); }

// An image with its screen, as delete, clone and sync require them.
ImageRecord* ImageWithScreen(int32_t n) {
  ImageRecord* image = ImageOf(n);
  return image && ScreenOf(image->screen) ? image : nullptr;
}

// ---- Making and releasing storages -----------------------------------------------

OV_DisplaySurface* MakeVideoSurface(const ScreenRecord& screen, int32_t width, int32_t height,
                                    bool systemMemory) {
  OV_SurfaceRequest request{};
  request.valid = OV_REQ_CAPS | OV_REQ_WIDTH | OV_REQ_HEIGHT;
  request.caps = systemMemory ? OV_CAPS_SYSTEMMEMORY : OV_CAPS_VIDEOMEMORY;
  request.width = width;
  request.height = height;
  return DisplayCreate(screen.directDraw, request);
}

// The texture format search: the first plain RGB format of the screen's
// depth, or better the first whose code is the screen's PixelFormat.
struct TextureChoice {
  uint32_t depth = 0;
  int32_t format = 0;
  OV_PixelFormatDesc chosen{};
  bool found = false;
};

int32_t OfferTextureFormat(const OV_PixelFormatDesc* offered, void* context) {
  auto& choice = *static_cast<TextureChoice*>(context);
  constexpr uint32_t kRefused =
      OV_PF_LUMINANCE | OV_PF_BUMPLUMINANCE | OV_PF_BUMPDUDV | OV_PF_FOURCC | OV_PF_ALPHAPIXELS;
  if (!offered || (offered->flags & kRefused) != 0 || offered->fourCC != 0 ||
      offered->rgbBitCount != choice.depth) {
    return OV_ENUM_CONTINUE;
  }
  const bool exact = SurfaceFormatCode(*offered) == choice.format;
  if (exact || !choice.found) {
    choice.chosen = *offered;
    choice.found = true;
  }
  return exact ? OV_ENUM_STOP : OV_ENUM_CONTINUE;
}

OV_DisplaySurface* MakeTexture(const ScreenRecord& screen, int32_t width, int32_t height) {
  TextureChoice choice;
  choice.depth = static_cast<uint32_t>(std::max(screen.size.depth, 0));
  choice.format = screen.lock.format;
  EnumTextureFormats(screen.device3D, &OfferTextureFormat, &choice);
  if (!choice.found) return nullptr;
  OV_SurfaceRequest request{};
  request.valid = OV_REQ_CAPS | OV_REQ_WIDTH | OV_REQ_HEIGHT | OV_REQ_PIXELFORMAT |
                  OV_REQ_TEXTURESTAGE | OV_REQ_SRCCOLOURKEY;
  request.caps = OV_CAPS_TEXTURE | OV_CAPS_VIDEOMEMORY;
  request.width = width;
  request.height = height;
  request.pixelFormat = choice.chosen;
  return DisplayCreate(screen.directDraw, request);
}

// A zeroed FX buffer of height rows of FXRowBytes(width, format) bytes.
bool MakeFXBuffer(ImageRecord& image, int32_t format, int32_t width, int32_t height) {
  const int64_t pitch = FXRowBytes(width, format);
  const int64_t bytes = pitch * height;
  if (pitch < 0 || bytes > INT32_MAX) return false;
  const int32_t bank = VM_Alloc(static_cast<int32_t>(bytes));
  if (bank <= 0) return false;
  image.fx = {1, bank, 0, BankData(bank), static_cast<int32_t>(pitch), format};
  return true;
}

// Releases the storages in mask that the image owns, unlocking it first;
// every released storage's pointers are cleared. The FX bank is freed only
// while it still holds the buffer, never a bank that has taken its number.
void ReleaseStorages(int32_t n, ImageRecord& image, int32_t mask) {
  if (image.lock.locked != 0) OV_UnLockSurface(n);
  if ((mask & OV_IMAGE_VIDEO) && image.videoPresent == 1) {
    DisplayRelease(image.videoSurface);
    image.videoSurface = nullptr;
    image.videoPresent = 0;
  }
  if (mask & OV_IMAGE_FX) {
    if (image.fx.fxPresent == 1 && image.fx.fxPixels &&
        BankData(image.fx.fxBank) == image.fx.fxPixels) {
      VM_Free(image.fx.fxBank);
    }
    image.fx.fxBank = 0;
    image.fx.fxPixels = nullptr;
    image.fx.fxPresent = 0;
  }
  if ((mask & OV_IMAGE_TEXTURE) && image.texturePresent == 1) {
    DisplayRelease(image.texture);
    image.texture = nullptr;
    image.texturePresent = 0;
  }
  // A lock the display would not end goes with the storage it was on, so
  // its address is never handed out again.
  if (image.lock.locked != 0 && !StoragePresent(image, image.type.kind)) image.lock.locked = 0;
}

// The storages flags asks for, in the order video, FX, texture; the kind is
// the last one made. false at the first that cannot be made.
bool MakeStorages(ImageRecord& image, const ScreenRecord& screen, int32_t width, int32_t height,
                  int32_t flags) {
  if (flags & OV_IMAGE_VIDEO) {
    image.videoSurface =
        MakeVideoSurface(screen, width, height, (flags & OV_IMAGE_SYSTEMMEMORY) != 0);
    if (!image.videoSurface) return false;
    image.videoPresent = 1;
    image.type.kind = OV_KIND_VIDEO;
  }
  if (flags & OV_IMAGE_FX) {
    if (!MakeFXBuffer(image, screen.lock.format, width, height)) return false;
    image.type.kind = OV_KIND_FX;
  }
  if (flags & OV_IMAGE_TEXTURE) {
    image.texture = MakeTexture(screen, width, height);
    if (!image.texture) return false;
    image.texturePresent = 1;
    image.type.kind = OV_KIND_TEXTURE;
  }
  return true;
}

// ---- Copies between images ---------------------------------------------------------

// The pixels of every storage in flags copied from one image into another of
// the same size: display storages by a display blit, the FX buffer byte for
// byte when both buffers have one layout.
void CopyStorages(const ImageRecord& from, ImageRecord& to, int32_t flags) {
  const OV_Rect whole{0, 0, from.size.width, from.size.height};
  if ((flags & OV_IMAGE_VIDEO) && from.videoPresent == 1 && to.videoPresent == 1) {
    DisplayBlt(to.videoSurface, &whole, from.videoSurface, &whole, OV_BLT_ASYNC, 0);
  }
  if ((flags & OV_IMAGE_FX) && FXBufferSound(from) && FXBufferSound(to) &&
      from.fx.fxPitch == to.fx.fxPitch && from.fx.fxFormat == to.fx.fxFormat) {
    const int32_t bytes = std::min(BankSizeOf(from.fx.fxBank), BankSizeOf(to.fx.fxBank));
    VM_CopyBankBytes(from.fx.fxBank, 0, bytes, to.fx.fxBank, 0);
  }
  if ((flags & OV_IMAGE_TEXTURE) && from.texturePresent == 1 && to.texturePresent == 1) {
    DisplayBlt(to.texture, &whole, from.texture, &whole, OV_BLT_ASYNC, 0);
  }
}

// A new image with the storages of flags holding the pixels of image n, or
// the failed creation's result.
int32_t CreateCopy(int32_t n, int32_t flags) {
  const ImageRecord& image = *ImageOf(n);
  const int32_t made =
      OV_ImageCreate(image.screen, image.size.width, image.size.height, image.size.depth, flags);
  if (made >= 1) CopyStorages(*ImageOf(n), *ImageOf(made), flags);
  return made;
}

}  // namespace
}  // namespace ovm::gfx

using namespace ovm;
using namespace ovm::gfx;

extern "C" {

OV_VM_API int32_t OV_ImageCreate(int32_t screen, int32_t width, int32_t height, int32_t depth,
                                 int32_t flags) {
  const ScreenRecord* s = ScreenOf(screen);
  if (!s || (flags & kStorageBits) == 0 || width < 0 || height < 0 || width > kMaxSide ||
      height > kMaxSide) {
    return 0;
  }
  const int32_t n = VM_TypedAlloc(static_cast<int32_t>(sizeof(ImageRecord)), kImageBankType, 0);
  if (n <= 0) return 0;
  ImageRecord& image = *RecordAt(n);
  if (!MakeStorages(image, *s, width, height, flags)) {
    ReleaseStorages(n, image, kStorageBits);
    VM_Free(n);
    return 0;
  }
  image.created = 1;
  image.type.flags = flags;
  image.size = {width, height, depth};
  image.screen = screen;
  image.directDraw = s->directDraw;
  OV_ImageMaskColour(n, 0);
  OV_SurfaceSetViewport(n, 0, 0, width, height);
  image.lock.format = s->lock.format;
  // Display storages start cleared to colour 0 over the viewport.
  if (width > 0 && height > 0) {
    const OV_Rect whole{0, 0, width, height};
    constexpr uint32_t kFill = OV_BLT_COLOURFILL | OV_BLT_WAIT;
    if (image.videoPresent == 1) DisplayBlt(image.videoSurface, &whole, nullptr, nullptr, kFill, 0);
    if (image.texturePresent == 1) DisplayBlt(image.texture, &whole, nullptr, nullptr, kFill, 0);
  }
  return n;
}

OV_VM_API int32_t OV_ImageDelete(int32_t image) {
  ImageRecord* record = ImageWithScreen(image);
  if (!record) return 0;
  if (OV_GetCurrentSurface() == image) OV_SetCurrentSurface(record->screen);
  if (g_surface.blitFXSurface == image) g_surface.blitFXSurface = 0;
  ReleaseStorages(image, *record, kStorageBits);
  // A bank whose count the host raised outlives this call, but not as an image.
  record->created = 0;
  VM_Free(image);
  return 1;
}

OV_VM_API int32_t OV_ImageClone(int32_t image) {
  const ImageRecord* record = ImageWithScreen(image);
  if (!record) return -1;
  const int32_t made = CreateCopy(image, record->type.flags);
  if (made < 1) return made;
  const ImageRecord& from = *ImageOf(image);
  ImageRecord& copy = *ImageOf(made);
  OV_ImageMaskColour(made, from.maskColour);
  copy.type.kind = from.type.kind;
  return made;
}

OV_VM_API int32_t OV_ImageClone_ORIGINAL(int32_t image) {
  const ImageRecord* record = ImageWithScreen(image);
  if (!record) return 0;
  // The storages come from a temporary image made and filled as
  // OV_ImageClone makes them; the copy takes them over with the record.
  const int32_t tmp = CreateCopy(image, record->type.flags);
  if (tmp < 1) return 0;
  const int32_t copy = VM_TypedAlloc(static_cast<int32_t>(sizeof(ImageRecord)), kImageBankType, 0);
  ImageRecord& made = *ImageOf(tmp);
  if (copy <= 0) {
    OV_ImageDelete(tmp);
    return 0;
  }
  ImageRecord& target = *RecordAt(copy);
  target = *ImageOf(image);
  target.lock = {0, nullptr, 0, target.lock.format};
  target.videoPresent = made.videoPresent;
  target.videoSurface = made.videoSurface;
  target.fx = made.fx;
  target.texturePresent = made.texturePresent;
  target.texture = made.texture;
  made.videoPresent = 0;
  made.videoSurface = nullptr;
  made.fx = OV_FXBlock{};
  made.texturePresent = 0;
  made.texture = nullptr;
  VM_Free(tmp);
  OV_ImageMaskColour(copy, target.maskColour);
  return copy;
}

OV_VM_API int32_t OV_ImageSync(int32_t image, int32_t from, int32_t to) {
  ImageRecord* record = ImageWithScreen(image);
  if (!record || !(from & OV_IMAGE_VIDEO) || record->videoPresent != 1 || !(to & OV_IMAGE_FX) ||
      !FXBufferSound(*record) || !g_rast.RAST_SetSrcBuffer || !g_rast.RAST_SetBuffer ||
      !g_rast.RAST_SetBufferViewPort || !g_rast.RAST_Blit || g_syncLocked) {
    return 0;
  }
  OV_DisplaySurface* video = record->videoSurface;
  OV_LockedSurface got{};
  if (DisplayLock(video, &got) < 0) return 0;
  g_syncLocked = true;
  const int32_t format = SurfaceFormatCode(got.format);
  if (LockedFits(got, record->size, format)) {
    const int32_t w = std::max(record->size.width, 0), h = std::max(record->size.height, 0);
    g_rast.RAST_SetSrcBuffer(got.pixels, got.pitch, format);
    g_rast.RAST_SetBuffer(record->fx.fxPixels, record->fx.fxPitch, record->fx.fxFormat);
    g_rast.RAST_SetBufferViewPort(0, 0, w, h);
    g_rast.RAST_Blit(0, 0, w, h, 0, 0, static_cast<int32_t>(record->maskColour), 0);
  }
  if (DisplayUnlock(video) >= 0) g_syncLocked = false;
  return 0;
}

OV_VM_API int32_t OV_ImagePrepareFX(int32_t image) {
  ImageRecord* record = ImageOf(image);
  if (!record) return 0;
  const ScreenRecord* screen = ScreenOf(record->screen);
  if (!screen) {
    OV_SetCurrentSurface(OV_GetCurrentSurface());
    return 0;
  }
  if (OV_GetCurrentSurface() == image) OV_SetCurrentSurface(record->screen);
  // A host lock would keep the video surface from the copy below.
  if (record->lock.locked != 0) OV_UnLockSurface(image);
  if (record->fx.fxPresent == 0 &&
      !MakeFXBuffer(*record, screen->lock.format, record->size.width, record->size.height)) {
    return 0;
  }
  if (record->type.kind & OV_KIND_VIDEO) OV_ImageSync(image, OV_IMAGE_VIDEO, OV_IMAGE_FX);
  if (record->type.kind & OV_KIND_TEXTURE) OV_ImageSync(image, OV_IMAGE_TEXTURE, OV_IMAGE_FX);
  ReleaseStorages(image, *record, OV_IMAGE_VIDEO | OV_IMAGE_TEXTURE);
  record->type.flags = OV_IMAGE_FX;
  record->type.kind = OV_KIND_FX;
  OV_SetCurrentSurface(OV_GetCurrentSurface());
  return 1;
}

OV_VM_API int32_t OV_CacheTexturesChanges(int32_t on) {
  g_cacheTextures = on != 0 ? 1 : 0;
  return g_cacheTextures != 0 ? on : 0;
}

}  // extern "C"
