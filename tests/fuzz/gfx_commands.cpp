// Fuzz target: sequences of drawing and blitting commands with arbitrary
// arguments on a small screen and its images. The first byte picks the
// pixel format, the screen's kind and the first current surface; then each
// command is an opcode byte followed by its arguments. The host's own moves
// (locking a surface, changing a viewport, the current surface, the blend
// surface, an image's storage and mask colour) are commands too. After the
// sequence: no surface locked but those the input locked, no display blit
// refused, every red zone, FX row padding and bank spare byte intact, and
// once everything is deleted no bank or display surface left.
//
// OV_FastDot and OV_FastPoint are left out: they are specified without any
// check, for callers that have clipped already.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "orvane/ov_memdisplay.h"
#include "orvane/ov_rast.h"
#include "orvane/ov_vm.h"
#include "tests/gfx_support/linked_rasteriser.h"
#include "vm/gfx/gfx.h"

namespace {

// The input as arguments; reads past the end give 0.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool More() const { return p_ < end_; }
  uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }
  int32_t Word() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{Byte()} << (8 * i);
    return static_cast<int32_t>(v);
  }
  // Mostly near the surfaces (-32 .. 95), sometimes any word.
  int32_t Coord() {
    const uint8_t b = Byte();
    return (b & 0x80) != 0 ? Word() : static_cast<int32_t>(b) - 32;
  }
  float Real() {
    const uint8_t b = Byte();
    if ((b & 0x80) == 0) return static_cast<float>(static_cast<int32_t>(b) - 32) * 1.25f;
    const int32_t w = Word();
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
  }
  uint32_t Colour() { return static_cast<uint32_t>(Word()); }
  int32_t Mode() {
    static constexpr int32_t kModes[] = {0,  1,   2,   3,   7,    16,   32,  64,
                                         66, 128, 256, 512, 1024, 2048, 4096};
    const uint8_t b = Byte();
    return b < std::size(kModes) ? kModes[b] : (b == 255 ? Word() : b);
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

struct World {
  OV_DisplayDevice* device = nullptr;
  OV_DisplayDevice* otherDevice = nullptr;
  OV_TextureDevice* textures = nullptr;
  int32_t screen = 0, other = 0;
  std::vector<int32_t> surfaces;  // the screen first, then every image
  std::vector<int32_t> images;
};

[[noreturn]] void Fail() { std::abort(); }

int32_t MakeScreen(OV_DisplayDevice* device, OV_TextureDevice* textures, int32_t format,
                   int32_t width, int32_t height, int32_t kind) {
  const int32_t n = VM_TypedAlloc(static_cast<int32_t>(sizeof(ScreenRecord)), 8, 0);
  ScreenRecord* s = ovm::gfx::ScreenOf(n);
  if (!s) Fail();
  static constexpr int32_t kBytes[6] = {0, 2, 2, 3, 4, 4};
  s->size = {width, height, kBytes[format] * 8};
  s->viewport = {0, 0, width, height};
  s->lock.format = format;
  s->type.kind = kind;
  s->directDraw = device;
  s->backSurface = OVMD_CreateSurface(device, width, height, format);
  s->device3D = textures;
  return n;
}

World Build(int32_t format, int32_t kind) {
  World w;
  w.device = OVMD_CreateDevice(format);
  const int32_t otherFormat = format == 4 ? 1 : 4;
  w.otherDevice = OVMD_CreateDevice(otherFormat);
  OV_PixelFormatDesc desc{};
  OVMD_DescribeFormat(format, &desc);
  w.textures = OVMD_CreateTextureDevice(&desc, 1);
  w.screen = MakeScreen(w.device, w.textures, format, 48, 40, kind);
  w.other = MakeScreen(w.otherDevice, nullptr, otherFormat, 16, 16, OV_KIND_VIDEO);
  w.surfaces.push_back(w.screen);
  const int32_t depth = ovm::gfx::ScreenOf(w.screen)->size.depth;
  struct Made {
    int32_t screen, width, height, flags;
  };
  const Made made[] = {
      {w.screen, 13, 9, OV_IMAGE_FX},
      {w.screen, 1, 1, OV_IMAGE_FX},
      {w.screen, 60, 50, OV_IMAGE_FX},
      {w.screen, 40, 30, OV_IMAGE_FX},
      {w.screen, 9, 7, OV_IMAGE_VIDEO},
      {w.screen, 11, 7, OV_IMAGE_VIDEO | OV_IMAGE_FX},
      {w.screen, 8, 8, OV_IMAGE_TEXTURE | OV_IMAGE_FX},
      {w.other, 10, 6, OV_IMAGE_FX},
  };
  for (const Made& m : made) {
    const int32_t n = OV_ImageCreate(m.screen, m.width, m.height, depth, m.flags);
    if (n > 0) {
      w.images.push_back(n);
      w.surfaces.push_back(n);
    }
  }
  return w;
}

// Every display surface of a surface, with whether it is the one drawn to.
template <class F>
void ForDisplaySurfaces(int32_t n, F&& f) {
  if (const ScreenRecord* s = ovm::gfx::ScreenOf(n)) {
    f(s->backSurface, true);
    return;
  }
  const ImageRecord* img = ovm::gfx::ImageOf(n);
  if (!img) return;
  if (img->videoPresent == 1) f(img->videoSurface, img->type.kind == OV_KIND_VIDEO);
  if (img->texturePresent == 1) f(img->texture, img->type.kind == OV_KIND_TEXTURE);
}

// The FX buffer still fills its bank, and its row padding and the bank's
// spare bytes are zero.
void CheckFX(int32_t n) {
  const ImageRecord* img = ovm::gfx::ImageOf(n);
  if (!img || img->fx.fxPresent != 1) return;
  const auto* data = static_cast<const uint8_t*>(VM_BankPtr(img->fx.fxBank));
  const int64_t size = VM_BankSize(img->fx.fxBank);
  if (!data || data != img->fx.fxPixels || size != int64_t{img->size.height} * img->fx.fxPitch)
    Fail();
  for (int64_t i = size; i < size + 8; ++i)
    if (data[i] != 0) Fail();
  static constexpr int64_t kBytes[6] = {0, 2, 2, 3, 4, 4};
  const int64_t used = int64_t{img->size.width} * kBytes[img->fx.fxFormat];
  for (int64_t y = 0; y < img->size.height; ++y)
    for (int64_t i = used; i < img->fx.fxPitch; ++i)
      if (data[y * img->fx.fxPitch + i] != 0) Fail();
}

void Check(const World& w) {
  for (int32_t n : w.surfaces) {
    const OV_LockBlock* lock = OV_GetLockBufferPtr(n);
    if (!lock) Fail();
    ForDisplaySurfaces(n, [&](OV_DisplaySurface* d, bool drawn) {
      if (!OVMD_RedZonesIntact(d)) Fail();
      // A display surface is locked exactly while its record says so.
      if (OVMD_IsLocked(d) != ((drawn && lock->locked != 0) ? 1 : 0)) Fail();
    });
    CheckFX(n);
  }
  for (OV_DisplayDevice* d : {w.device, w.otherDevice}) {
    if (OVMD_RefusedCount(d, OVMD_CALL_BLT) != 0 || OVMD_RefusedCount(d, OVMD_CALL_BLTFAST) != 0)
      Fail();
  }
}

void TearDown(World& w, int32_t banksBefore) {
  OV_SetCurrentSurface(0);
  OV_SetCurrentBlitFXSurface(0);
  for (int32_t n : w.surfaces) {
    const OV_LockBlock* lock = OV_GetLockBufferPtr(n);
    if (lock && lock->locked != 0) OV_UnLockSurface(n);
  }
  Check(w);
  for (int32_t n : w.images)
    if (OV_ImageDelete(n) != 1) Fail();
  for (int32_t s : {w.screen, w.other}) {
    OV_DisplaySurface* back = ovm::gfx::ScreenOf(s)->backSurface;
    back->ops->Release(back);
    VM_Free(s);
  }
  if (VM_UsedBankQuantity() != banksBefore) Fail();
  if (OVMD_LiveSurfaces(w.device) != 0 || OVMD_LiveSurfaces(w.otherDevice) != 0) Fail();
  OVMD_DestroyDevice(w.device);
  OVMD_DestroyDevice(w.otherDevice);
  OVMD_DestroyTextureDevice(w.textures);
}

// Any surface of the world, or (rarely) a number that is none.
int32_t AnySurface(Input& in, const World& w) {
  const uint8_t b = in.Byte();
  if (b == 0xFF) return in.Word();
  return w.surfaces[b % w.surfaces.size()];
}
int32_t AnyImage(Input& in, const World& w) {
  const uint8_t b = in.Byte();
  if (b == 0xFF) return in.Word();
  return w.images[b % w.images.size()];
}

using Command = void (*)(Input&, const World&);

constexpr Command kCommands[] = {
    [](Input& in, const World&) { OV_Cls(in.Colour()); },
    [](Input& in, const World&) {
      const int32_t x = in.Coord(), y = in.Coord();
      OV_Dot(x, y, in.Colour(), in.Mode());
    },
    [](Input& in, const World&) {
      const int32_t x = in.Coord(), y = in.Coord();
      OV_Dot2(x, y, in.Colour(), in.Mode());
    },
    [](Input&, const World&) { OV_FastDot_SetCurrentBuffer(); },
    [](Input& in, const World&) {
      const int32_t x = in.Coord();
      OV_Point(x, in.Coord());
    },
    [](Input& in, const World&) {
      const int32_t x = in.Coord(), y = in.Coord(), dx = in.Coord(), dy = in.Coord();
      OV_PixelRunLength(x, y, dx, dy, in.Colour());
    },
    [](Input& in, const World&) {
      const int32_t x1 = in.Coord(), y1 = in.Coord(), x2 = in.Coord(), y2 = in.Coord();
      const uint32_t c = in.Colour();
      OV_Box(x1, y1, x2, y2, c, in.Mode());
    },
    [](Input& in, const World&) {
      const int32_t x1 = in.Coord(), y1 = in.Coord(), x2 = in.Coord(), y2 = in.Coord();
      const uint32_t c1 = in.Colour(), c2 = in.Colour(), c3 = in.Colour(), c4 = in.Colour();
      OV_ShadeBox(x1, y1, x2, y2, c1, c2, c3, c4, in.Mode(), 0);
    },
    [](Input& in, const World&) {
      const int32_t x = in.Coord(), y = in.Coord(), r = in.Coord();
      const uint32_t c = in.Colour();
      OV_Circle(x, y, r, c, in.Mode());
    },
    [](Input& in, const World&) {
      const int32_t x = in.Coord(), y = in.Coord(), rx = in.Coord(), ry = in.Coord();
      const uint32_t c = in.Colour();
      OV_Ellipse(x, y, rx, ry, c, in.Mode());
    },
    [](Input& in, const World&) {
      const float x1 = in.Real(), y1 = in.Real(), x2 = in.Real(), y2 = in.Real();
      const uint32_t c = in.Colour();
      OV_Line(x1, y1, x2, y2, c, in.Mode());
    },
    [](Input& in, const World& w) {
      const int32_t image = AnyImage(in, w), x = in.Coord(), y = in.Coord();
      OV_ImageBlt(image, x, y, in.Mode());
    },
    [](Input& in, const World& w) {
      const int32_t image = AnyImage(in, w);
      const int32_t rect[4] = {in.Coord(), in.Coord(), in.Coord(), in.Coord()};
      const int32_t x = in.Coord(), y = in.Coord();
      OV_ImageBltRect(image, in.Byte() == 0 ? nullptr : rect, x, y, in.Mode());
    },
    [](Input& in, const World& w) {
      const int32_t image = AnyImage(in, w), x = in.Coord(), y = in.Coord();
      const int32_t blitMode = in.Mode(), fxMode = in.Mode(), fxColour = in.Word();
      OV_ImageBltFX(image, x, y, blitMode, 0, fxMode, fxColour, in.Byte() % 3, 0);
    },
    [](Input& in, const World& w) {
      const int32_t image = AnyImage(in, w), x = in.Coord(), y = in.Coord();
      const int32_t across = in.Coord(), down = in.Coord();
      OV_ImageBltGrid(image, x, y, across, down, in.Mode());
    },
    [](Input& in, const World& w) {
      const int32_t image = AnyImage(in, w), x = in.Coord(), y = in.Coord();
      OV_ImageBltTile(image, x, y, in.Mode());
    },
    [](Input& in, const World& w) {
      const int32_t image = AnyImage(in, w);
      OV_ImageMaskColour(image, in.Colour());
    },
    [](Input& in, const World& w) {
      const int32_t image = AnyImage(in, w);
      OV_ImageRenderTo(image, in.Byte() % 6);
    },
    // The host's moves.
    [](Input& in, const World& w) { OV_SetCurrentSurface(AnySurface(in, w)); },
    [](Input& in, const World& w) { OV_SetCurrentBlitFXSurface(AnySurface(in, w)); },
    [](Input& in, const World& w) { OV_LockSurface(AnySurface(in, w)); },
    [](Input& in, const World& w) { OV_UnLockSurface(AnySurface(in, w)); },
    [](Input& in, const World& w) {
      const int32_t n = AnySurface(in, w);
      const int32_t x1 = in.Coord(), y1 = in.Coord(), x2 = in.Coord(), y2 = in.Coord();
      OV_SurfaceSetViewport(n, x1, y1, x2, y2);
    },
    [](Input& in, const World&) { RAST_SetInkAlpha(in.Byte()); },
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool opened = [] {
    VM_OpenMemoryManager(64);
    // Keeps the library the manager bound mapped: closing an instrumented
    // library would leave libFuzzer's counters pointing at unmapped memory.
    dlopen("libOV_RAST.so.0", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    ovm::gfx::BindRasteriserTable(gfx_test::LinkedRasteriser());
    RAST_Init_Lib();
    return true;
  }();
  (void)opened;
  if (size < 1) return 0;
  Input in(data, size);
  const uint8_t setup = in.Byte();
  const int32_t format = 1 + setup % 5;
  const int32_t kind = (setup & 0x08) != 0 ? OV_KIND_TEXTURE : OV_KIND_VIDEO;
  const int32_t banksBefore = VM_UsedBankQuantity();
  World w = Build(format, kind);
  OV_SetCurrentSurface(w.surfaces[(setup >> 4) % w.surfaces.size()]);
  for (int count = 0; in.More() && count < 256; ++count) {
    kCommands[in.Byte() % std::size(kCommands)](in, w);
    Check(w);
  }
  TearDown(w, banksBefore);
  RAST_SetInkAlpha(255);
  return 0;
}
