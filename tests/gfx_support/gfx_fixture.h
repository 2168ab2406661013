// A fixture for the gfx tests: a bank manager, the linked rasteriser bound
// into OV_VM's slots, memory display devices (one per pixel format), screens
// and images made on them, and one check of what must hold after every
// operation: counts as expected, nothing locked that should not be, red
// zones intact, the bytes after every FX row and bank still zero.
//
//   TEST_F(GfxTest, ...) {
//     const int32_t screen = MakeScreen(4, 320, 200);
//     const int32_t image = MakeFXImage(screen, 64, 32);
//     const Census before = Count();
//     ... an operation ...
//     EXPECT_TRUE(Sound(before));
//   }
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <ostream>
#include <vector>

#include "gfx_support/linked_rasteriser.h"
#include "orvane/ov_memdisplay.h"
#include "orvane/ov_platform.h"
#include "orvane/ov_rast.h"
#include "orvane/ov_vm.h"
#include "pixel_word.h"
#include "vm/gfx/gfx.h"

namespace gfx_test {

// Bytes per pixel and bits per pixel of a PixelFormat code; 0 for none.
inline int32_t BytesPerPixel(int32_t format) {
  static constexpr int32_t kBytes[6] = {0, 2, 2, 3, 4, 4};
  return format >= 1 && format <= 5 ? kBytes[format] : 0;
}
inline int32_t DepthOf(int32_t format) { return BytesPerPixel(format) * 8; }

// The description of one of the five formats (OVMD_DescribeFormat).
inline OV_PixelFormatDesc FormatDesc(int32_t format) {
  OV_PixelFormatDesc desc{};
  OVMD_DescribeFormat(format, &desc);
  return desc;
}

// What the tests count around an operation.
struct Census {
  int32_t banks = 0;         // VM_UsedBankQuantity()
  int32_t liveSurfaces = 0;  // display surfaces alive on the fixture's devices
  int32_t refusedBlits = 0;  // Blt and BltFast calls the display layer refused
  bool operator==(const Census&) const = default;
};
inline void PrintTo(const Census& c, std::ostream* os) {
  *os << "{banks " << c.banks << ", live surfaces " << c.liveSurfaces << ", refused blits "
      << c.refusedBlits << "}";
}

// Where a surface's drawing storage keeps its pixels, read without locking.
struct Storage {
  uint8_t* pixels = nullptr;
  int32_t pitch = 0;
  int32_t format = 0;
  int32_t width = 0;
  int32_t height = 0;
  explicit operator bool() const { return pixels != nullptr; }
};

// A number that names no usable screen or image, and why.
struct Hostile {
  const char* what;
  int32_t number;
};

class GfxTest : public ::testing::Test {
 public:
  static constexpr int32_t kBanks = 64;

  void SetUp() override {
    // Opening binds whatever libOV_RAST.so the search finds; the tests draw
    // through the linked objects instead.
    VM_OpenMemoryManager(kBanks);
    ovm::gfx::BindRasteriserTable(LinkedRasteriser());
    static const int32_t initialised = RAST_Init_Lib();
    ASSERT_EQ(initialised, 1);
  }

  void TearDown() override {
    OV_SetCurrentSurface(0);
    OV_SetCurrentBlitFXSurface(0);
    for (int32_t n = 1; n < VM_MMCacheSize(); ++n) {
      ImageRecord* image = Image(n);
      if (!image || OV_ImageDelete(n) == 1) continue;
      // An image whose screen has gone: give its display surfaces back here.
      if (image->videoPresent == 1 && image->videoSurface) Drop(image->videoSurface);
      if (image->texturePresent == 1 && image->texture) Drop(image->texture);
    }
    for (OV_DisplaySurface* s : backSurfaces_) Drop(s);
    while (VM_UsedBankQuantity() > 0) VM_FreeALLBanks();
    VM_CloseMemoryManager();
    for (auto& [format, device] : devices_) {
      EXPECT_EQ(OVMD_LiveSurfaces(device), 0) << "display surfaces leaked on format " << format;
      OVMD_DestroyDevice(device);
    }
    for (OV_TextureDevice* t : textureDevices_) OVMD_DestroyTextureDevice(t);
  }

  // The fixture's display device for a format, made on first use.
  OV_DisplayDevice* Device(int32_t format) {
    OV_DisplayDevice*& device = devices_[format];
    if (!device) device = OVMD_CreateDevice(format);
    return device;
  }

  // A texture device offering these formats in this order.
  OV_TextureDevice* MakeTextureDevice(const std::vector<OV_PixelFormatDesc>& formats) {
    OV_TextureDevice* t =
        OVMD_CreateTextureDevice(formats.data(), static_cast<int32_t>(formats.size()));
    textureDevices_.push_back(t);
    return t;
  }
  // The default one: the five formats, 1 to 5.
  OV_TextureDevice* TextureDevice() {
    if (!defaultTextures_) {
      defaultTextures_ = MakeTextureDevice(
          {FormatDesc(1), FormatDesc(2), FormatDesc(3), FormatDesc(4), FormatDesc(5)});
    }
    return defaultTextures_;
  }

  // A screen bank as a host fills it: size, full viewport, format, kind, the
  // format's display device, a back surface of that format and size, and
  // the default texture device.
  int32_t MakeScreen(int32_t format, int32_t width, int32_t height, int32_t kind = OV_KIND_VIDEO) {
    const int32_t n = VM_TypedAlloc(static_cast<int32_t>(sizeof(ScreenRecord)), 8, 0);
    ScreenRecord* s = Screen(n);
    if (!s) {
      ADD_FAILURE() << "no screen bank";
      return 0;
    }
    s->size = {width, height, DepthOf(format)};
    s->viewport = {0, 0, width, height};
    s->lock.format = format;
    s->type.kind = kind;
    s->directDraw = Device(format);
    s->backSurface = OVMD_CreateSurface(Device(format), width, height, format);
    s->device3D = TextureDevice();
    if (s->backSurface) backSurfaces_.push_back(s->backSurface);
    return n;
  }

  static int32_t MakeFXImage(int32_t screen, int32_t width, int32_t height) {
    return OV_ImageCreate(screen, width, height, ScreenDepth(screen), OV_IMAGE_FX);
  }
  static int32_t MakeVideoImage(int32_t screen, int32_t width, int32_t height,
                                int32_t flags = OV_IMAGE_VIDEO) {
    return OV_ImageCreate(screen, width, height, ScreenDepth(screen), flags);
  }

  // Numbers no surface operation may act on, made fresh: use them before
  // allocating again (the freed number is the next one handed out).
  // otherKind is a surface that the operation under test does not take.
  static std::vector<Hostile> HostileNumbers(int32_t otherKind) {
    const int32_t record = static_cast<int32_t>(sizeof(ScreenRecord));
    const int32_t plain = VM_Alloc(record);
    const int32_t shortScreen = VM_TypedAlloc(record - 1, 8, 0);
    const int32_t shortImage = VM_TypedAlloc(static_cast<int32_t>(sizeof(ImageRecord)) - 1, 9, 0);
    const int32_t uncreated = VM_TypedAlloc(static_cast<int32_t>(sizeof(ImageRecord)), 9, 0);
    const int32_t string = VM_TypedAlloc(record, 1, 0);
    const int32_t freed = VM_TypedAlloc(record, 8, 0);
    VM_Free(freed);
    return {{"zero", 0},
            {"negative", -5},
            {"beyond the table", VM_MMCacheSize() + 3},
            {"freed", freed},
            {"plain bank", plain},
            {"screen bank too short", shortScreen},
            {"image bank too short", shortImage},
            {"image never created", uncreated},
            {"string bank", string},
            {"a surface of the other kind", otherKind}};
  }

  // The records of a screen (type 8) or a created image (type 9), or null.
  static ScreenRecord* Screen(int32_t n) { return ovm::gfx::ScreenOf(n); }
  static ImageRecord* Image(int32_t n) { return ovm::gfx::ImageOf(n); }

  // The drawing storage of a surface: a screen's back surface, an image's
  // FX buffer, video surface or texture by its kind.
  static Storage StorageOf(int32_t surface) {
    if (const ScreenRecord* s = Screen(surface)) return DisplayStorage(s->backSurface);
    const ImageRecord* image = Image(surface);
    if (!image) return {};
    switch (image->type.kind) {
      case OV_KIND_VIDEO:
        return DisplayStorage(image->videoSurface);
      case OV_KIND_TEXTURE:
        return DisplayStorage(image->texture);
      case OV_KIND_FX:
        return {static_cast<uint8_t*>(image->fx.fxPixels), image->fx.fxPitch, image->fx.fxFormat,
                image->size.width, image->size.height};
      default:
        return {};
    }
  }
  // Every storage of a surface: the screen's back surface, an image's FX
  // buffer, video surface and texture.
  static std::vector<Storage> StoragesOf(int32_t n) {
    std::vector<Storage> out;
    if (const ScreenRecord* s = Screen(n)) {
      out.push_back(DisplayStorage(s->backSurface));
      return out;
    }
    const ImageRecord* img = Image(n);
    if (!img) return out;
    if (img->fx.fxPresent == 1) out.push_back(FXStorage(n));
    if (img->videoPresent == 1) out.push_back(DisplayStorage(img->videoSurface));
    if (img->texturePresent == 1) out.push_back(DisplayStorage(img->texture));
    return out;
  }
  static Storage FXStorage(int32_t n) {
    const ImageRecord* img = Image(n);
    if (!img || img->fx.fxPresent != 1) return {};
    return {static_cast<uint8_t*>(img->fx.fxPixels), img->fx.fxPitch, img->fx.fxFormat,
            img->size.width, img->size.height};
  }
  static Storage DisplayStorage(const OV_DisplaySurface* d) {
    if (!d) return {};
    Storage st;
    st.pixels = static_cast<uint8_t*>(OVMD_Pixels(d, &st.pitch));
    st.format = OVMD_Format(d);
    st.width = OVMD_Width(d);
    st.height = OVMD_Height(d);
    return st;
  }
  // One pixel of a storage as a word (3-byte pixels as 0xRRGGBB).
  static uint32_t PixelAt(int32_t surface, int32_t x, int32_t y) {
    const Storage st = StorageOf(surface);
    return st ? ov_test::ReadPixelWord(At(st, x, y), BytesPerPixel(st.format)) : 0;
  }
  static void PokePixel(int32_t surface, int32_t x, int32_t y, uint32_t value) {
    const Storage st = StorageOf(surface);
    if (st) ov_test::WritePixelWord(At(st, x, y), BytesPerPixel(st.format), value);
  }
  // Every pixel of a storage set from f(x, y).
  template <class F>
  static void Paint(int32_t surface, F&& f) {
    const Storage st = StorageOf(surface);
    for (int32_t y = 0; y < st.height; ++y) {
      for (int32_t x = 0; x < st.width; ++x) {
        ov_test::WritePixelWord(At(st, x, y), BytesPerPixel(st.format), f(x, y));
      }
    }
  }

  Census Count() const {
    Census c;
    c.banks = VM_UsedBankQuantity();
    for (const auto& [format, device] : devices_) {
      c.liveSurfaces += OVMD_LiveSurfaces(device);
      c.refusedBlits +=
          OVMD_RefusedCount(device, OVMD_CALL_BLT) + OVMD_RefusedCount(device, OVMD_CALL_BLTFAST);
    }
    return c;
  }

  // After an operation: the counts are `expected`; no record is locked, and
  // no display surface, except the surfaces listed in `locked` (each locked
  // in its record and, for a display kind, in its drawing surface); every
  // display surface's red zones are intact; every FX buffer still fills its
  // bank, and its row padding and the bank's spare bytes are zero.
  ::testing::AssertionResult Sound(const Census& expected,
                                   std::initializer_list<int32_t> locked = {}) const {
    const Census now = Count();
    if (!(now == expected)) {
      return ::testing::AssertionFailure() << "counts " << ::testing::PrintToString(now)
                                           << ", expected " << ::testing::PrintToString(expected);
    }
    for (int32_t n = 1; n < VM_MMCacheSize(); ++n) {
      const bool listed = std::find(locked.begin(), locked.end(), n) != locked.end();
      if (auto r = SoundRecord(n, listed); !r) return r;
    }
    return ::testing::AssertionSuccess();
  }

 private:
  static int32_t ScreenDepth(int32_t screen) {
    const ScreenRecord* s = Screen(screen);
    return s ? s->size.depth : 0;
  }
  static uint8_t* At(const Storage& st, int32_t x, int32_t y) {
    return st.pixels + static_cast<intptr_t>(y) * st.pitch +
           static_cast<intptr_t>(x) * BytesPerPixel(st.format);
  }
  static void Drop(OV_DisplaySurface* s) {
    if (OVMD_IsLocked(s)) s->ops->Unlock(s);
    s->ops->Release(s);
  }

  static ::testing::AssertionResult SoundDisplay(int32_t n, const char* what,
                                                 const OV_DisplaySurface* d, bool lockedOk) {
    if (!d) return ::testing::AssertionSuccess();
    if (!OVMD_RedZonesIntact(d)) {
      return ::testing::AssertionFailure() << "surface " << n << ": " << what << " red zone hit";
    }
    if (OVMD_IsLocked(d) != (lockedOk ? 1 : 0)) {
      return ::testing::AssertionFailure()
             << "surface " << n << ": " << what << (lockedOk ? " not locked" : " left locked");
    }
    return ::testing::AssertionSuccess();
  }

  static ::testing::AssertionResult SoundRecord(int32_t n, bool listed) {
    const OV_LockBlock* lock = OV_GetLockBufferPtr(n);
    if (!lock) return ::testing::AssertionSuccess();
    if (lock->locked != (listed ? 1 : 0)) {
      return ::testing::AssertionFailure()
             << "surface " << n << (listed ? " not locked" : " left locked");
    }
    const int32_t kind = OV_GetImageTypePtr(n)->kind;
    if (const ScreenRecord* s = Screen(n)) {
      const bool display = kind == OV_KIND_VIDEO || kind == OV_KIND_TEXTURE;
      return SoundDisplay(n, "back surface", s->backSurface, listed && display);
    }
    const ImageRecord* image = Image(n);
    if (image->videoPresent == 1) {
      if (auto r = SoundDisplay(n, "video surface", image->videoSurface,
                                listed && kind == OV_KIND_VIDEO);
          !r) {
        return r;
      }
    }
    if (image->texturePresent == 1) {
      if (auto r = SoundDisplay(n, "texture", image->texture, listed && kind == OV_KIND_TEXTURE);
          !r) {
        return r;
      }
    }
    return SoundFX(n, image->fx, image->size.width, image->size.height);
  }

  static ::testing::AssertionResult SoundFX(int32_t n, const OV_FXBlock& fx, int32_t width,
                                            int32_t height) {
    if (fx.fxPresent != 1) return ::testing::AssertionSuccess();
    const auto* data = static_cast<const uint8_t*>(VM_BankPtr(fx.fxBank));
    const int64_t size = VM_BankSize(fx.fxBank);
    if (!data || data != fx.fxPixels || size != int64_t{height} * fx.fxPitch) {
      return ::testing::AssertionFailure() << "image " << n << ": FX bank does not hold the buffer";
    }
    // The bank manager gives every bank 8 spare zero bytes after its size.
    for (int64_t i = size; i < size + 8; ++i) {
      if (data[i] != 0) return ::testing::AssertionFailure() << "image " << n << ": spare byte hit";
    }
    const int64_t used = int64_t{width} * BytesPerPixel(fx.fxFormat);
    for (int64_t y = 0; y < height; ++y) {
      for (int64_t i = used; i < fx.fxPitch; ++i) {
        if (data[y * fx.fxPitch + i] != 0) {
          return ::testing::AssertionFailure()
                 << "image " << n << ": row " << y << " padding hit at byte " << i;
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  std::map<int32_t, OV_DisplayDevice*> devices_;
  std::vector<OV_TextureDevice*> textureDevices_;
  OV_TextureDevice* defaultTextures_ = nullptr;
  std::vector<OV_DisplaySurface*> backSurfaces_;
};

}  // namespace gfx_test
