// What the commands keep between two calls: the current bank as it was made
// current, the clamped viewport and the FX buffer last found sound. The host
// may free, resize or swap banks and write any record field between two
// commands, and may point the rasteriser elsewhere itself: after any of it
// a command draws only inside the current surface's viewport, into the
// storage the record names now, or nothing at all.
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "rast/core/render_state.h"
#include "tests/vm_gfx_commands/commands_fixture.h"

namespace gfx_test {
namespace {

constexpr int32_t kFormat = 1;  // 2 bytes a pixel: a 32-pixel row is 64 bytes in a pitch of 72
constexpr int32_t kW = 32, kH = 16;

struct World {
  int32_t screen = 0, image = 0, other = 0, sprite = 0, spare = 0;
};

// One command on the current surface.
struct Command {
  const char* what;
  void (*run)(const World& w);
};

// Every drawing path: the bracket around each rasteriser command, the blits
// and their many-copy form, the effect blit.
const Command kCommands[] = {
    {"Cls", [](const World&) { OV_Cls(0x00ABCDEF); }},
    {"Dot", [](const World&) { OV_Dot(5, 3, 0x00FF0000, 1); }},
    {"Box", [](const World&) { OV_Box(-5, -5, 100, 100, 0x00123456, 2 | 64); }},
    {"ShadeBox", [](const World&) { OV_ShadeBox(-4, -4, 60, 60, 1, 2, 3, 4, 0, 0); }},
    {"Circle", [](const World&) { OV_Circle(10, 8, 30, 0x0000FF00, 0); }},
    {"Ellipse", [](const World&) { OV_Ellipse(10, 8, 30, 9, 0x000000FF, 1); }},
    {"Line", [](const World&) { OV_Line(-10.0f, -3.0f, 90.0f, 40.0f, 0x00FFFFFF, 1); }},
    {"ImageBlt", [](const World& w) { OV_ImageBlt(w.sprite, -3, -2, 0); }},
    {"ImageBltTile", [](const World& w) { OV_ImageBltTile(w.sprite, 1, 1, 0); }},
    {"ImageBltFX",
     [](const World& w) { OV_ImageBltFX(w.sprite, 2, 2, 0, 0, 0x40, 0x00010101, 0, 0); }},
};

// The dot strengths below OV_Dot, on a surface the host holds locked. The
// unchecked OV_FastDot draws wherever the rasteriser points: through the
// current surface's lock, or nowhere when that lock no longer names its
// storage (it is run only while the image is current).
const Command kLockedCommands[] = {
    {"Dot2", [](const World&) { OV_Dot2(6, 4, 0x00FF00FF, 1); }},
    {"FastDot",
     [](const World&) {
       OV_FastDot_SetCurrentBuffer();
       OV_FastDot(7, 5, 0x00FFFF00, 1);
     }},
};

class CachedState : public GfxTest {
 protected:
  // A fresh world: a screen, the current FX image and another of the same
  // size, a painted sprite and a spare plain bank as large as an FX buffer.
  World MakeWorld() {
    OV_SetCurrentSurface(0);
    while (VM_UsedBankQuantity() > 0) VM_FreeALLBanks();
    World w;
    w.screen = MakeScreen(kFormat, 64, 32);
    w.image = MakeFXImage(w.screen, kW, kH);
    w.other = MakeFXImage(w.screen, kW, kH);
    w.sprite = MakeFXImage(w.screen, 8, 6);
    Paint(w.sprite,
          [](int32_t x, int32_t y) { return static_cast<uint32_t>(0x1111 * (x + y + 1)); });
    w.spare = VM_Alloc(VM_BankSize(Image(w.image)->fx.fxBank));
    OV_SetCurrentSurface(w.image);
    return w;
  }

  // The bytes of every plain bank (the FX buffers and the spare one), their
  // spare bytes included. The records are left out: locking writes their
  // lock blocks.
  static std::map<int32_t, std::vector<uint8_t>> Banks() {
    std::map<int32_t, std::vector<uint8_t>> out;
    for (int32_t n = 1; n < VM_MMCacheSize(); ++n) {
      const auto* p = static_cast<const uint8_t*>(VM_BankPtr(n));
      if (p && VM_BankType(n) == 0) out[n].assign(p, p + VM_BankSize(n) + 8);
    }
    return out;
  }

  // Whether the banks differ from `before` only inside `allowed` (the
  // pixels of the viewport v in bank `bank`, rows of `pitch` bytes); sets
  // *changed when anything differs.
  static ::testing::AssertionResult ChangedOnlyInside(
      const std::map<int32_t, std::vector<uint8_t>>& before, int32_t bank, int32_t pitch,
      const OV_Viewport& v, bool* changed) {
    const auto after = Banks();
    for (const auto& [n, bytes] : before) {
      const auto it = after.find(n);
      if (it == after.end()) return ::testing::AssertionFailure() << "bank " << n << " went";
      for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == it->second[i]) continue;
        *changed = true;
        const int64_t row = pitch > 0 ? static_cast<int64_t>(i) / pitch : -1;
        const int64_t col =
            pitch > 0 ? static_cast<int64_t>(i) % pitch / BytesPerPixel(kFormat) : -1;
        const bool inside =
            n == bank && row >= v.top && row < v.bottom && col >= v.left && col < v.right;
        if (!inside) {
          return ::testing::AssertionFailure() << "bank " << n << " byte " << i << " (row " << row
                                               << ", pixel " << col << ") written";
        }
      }
    }
    return ::testing::AssertionSuccess();
  }
  static ::testing::AssertionResult Unchanged(
      const std::map<int32_t, std::vector<uint8_t>>& before) {
    bool changed = false;
    return ChangedOnlyInside(before, 0, 0, {}, &changed);
  }
};

ImageRecord* Img(int32_t n) { return ovm::gfx::ImageOf(n); }

// A change the host makes between two commands, and whether commands still
// draw afterwards (into the storage and viewport the record names then),
// with the image unlocked and with the host holding it locked.
struct Change {
  const char* what;
  void (*apply)(const World& w);
  bool drawsUnlocked, drawsLocked;
};

const Change kChanges[] = {
    {"nothing", [](const World&) {}, true, true},
    {"current bank freed", [](const World& w) { VM_Free(w.image); }, false, false},
    {"current bank resized", [](const World& w) { VM_Resize(w.image, 4096); }, false, false},
    {"current bank swapped with another image",
     [](const World& w) { VM_SwapBankPtrs(w.image, w.other); }, false, false},
    {"image no longer marked created", [](const World& w) { Img(w.image)->created = 0; }, false,
     false},
    {"kind written to video, which it does not own",
     [](const World& w) { Img(w.image)->type.kind = OV_KIND_VIDEO; }, false, false},
    {"FX bank freed", [](const World& w) { VM_Free(Img(w.image)->fx.fxBank); }, false, false},
    {"FX bank resized", [](const World& w) { VM_Resize(Img(w.image)->fx.fxBank, 100); }, false,
     false},
    {"FX bank swapped with a plain bank",
     [](const World& w) { VM_SwapBankPtrs(Img(w.image)->fx.fxBank, w.spare); }, false, false},
    {"FX pitch shorter than a row", [](const World& w) { Img(w.image)->fx.fxPitch = 40; }, false,
     false},
    {"FX pitch negative", [](const World& w) { Img(w.image)->fx.fxPitch = -72; }, false, false},
    {"FX pixels moved into the bank",
     [](const World& w) {
       OV_FXBlock& fx = Img(w.image)->fx;
       fx.fxPixels = static_cast<uint8_t*>(fx.fxPixels) + 8;
     },
     false, false},
    {"image taller than its FX bank", [](const World& w) { Img(w.image)->size.height = kH + 1; },
     false, false},
    {"lock format wider than the pitch", [](const World& w) { Img(w.image)->lock.format = 5; },
     false, false},
    {"FX format wider than the pitch", [](const World& w) { Img(w.image)->fx.fxFormat = 4; }, false,
     false},
    // Still drawable: the viewport and size are read afresh, and an FX
    // block pointed at another sound bank is drawn there (a lock taken on
    // the old buffer no longer names it).
    {"viewport written by the host",
     [](const World& w) {
       *OV_GetViewportPtr(w.image) = {4, 2, 12, 6};
     },
     true, true},
    {"viewport written beyond the surface",
     [](const World& w) {
       *OV_GetViewportPtr(w.image) = {-50, 3, 500, 500};
     },
     true, true},
    {"image made narrower", [](const World& w) { Img(w.image)->size.width = 8; }, true, true},
    {"FX block pointed at another bank",
     [](const World& w) {
       OV_FXBlock& fx = Img(w.image)->fx;
       fx.fxBank = w.spare;
       fx.fxPixels = VM_BankPtr(w.spare);
     },
     true, false},
};

TEST_F(CachedState, EveryChangeBetweenTwoCommandsIsSeen) {
  for (const Change& c : kChanges) {
    for (const bool locked : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (locked ? ", host-locked" : ""));
      const World w = MakeWorld();
      if (locked) {
        ASSERT_EQ(OV_LockSurface(w.image), 1);
      }
      // The first command fills the checks it keeps.
      OV_Box(0, 0, kW, kH, 0x00010101, 2);
      if (locked) OV_FastDot_SetCurrentBuffer();
      c.apply(w);
      // What a command may write now: the viewport of the FX buffer the
      // record names, clamped to its size.
      int32_t bank = 0, pitch = 0;
      OV_Viewport v{};
      if (const ImageRecord* img = Image(w.image)) {
        bank = img->fx.fxBank;
        pitch = img->fx.fxPitch;
        v = ovm::gfx::ClampViewport(img->viewport, img->size);
      }
      const auto before = Banks();
      bool changed = false;
      for (const Command& command : kCommands) {
        command.run(w);
        ASSERT_TRUE(ChangedOnlyInside(before, bank, pitch, v, &changed)) << command.what;
      }
      if (locked) {
        for (const Command& command : kLockedCommands) {
          if (command.run == kLockedCommands[1].run && OV_GetCurrentSurface() != w.image) continue;
          command.run(w);
          ASSERT_TRUE(ChangedOnlyInside(before, bank, pitch, v, &changed)) << command.what;
        }
      }
      EXPECT_EQ(changed, locked ? c.drawsLocked : c.drawsUnlocked);
      const OV_LockBlock* lock = OV_GetLockBufferPtr(w.image);
      if (lock && OV_GetCurrentSurface() == w.image) {
        EXPECT_EQ(lock->locked, locked ? 1 : 0);
      }
    }
  }
}

// The rasteriser's destination and viewport are the host's to set too:
// every command hands it the current surface's again.
TEST_F(CachedState, TheHostPointingTheRasteriserElsewhereMovesNoCommand) {
  std::vector<uint8_t> host(size_t{64} * 64 * 4, 0x5A);
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "host-locked" : "unlocked");
    const World w = MakeWorld();
    OV_SurfaceSetViewport(w.image, 4, 2, 20, 10);
    OV_SetCurrentSurface(w.image);
    if (locked) {
      ASSERT_EQ(OV_LockSurface(w.image), 1);
    }
    OV_Box(0, 0, kW, kH, 0x00010101, 2);
    const ImageRecord& img = *Image(w.image);
    const auto before = Banks();
    bool changed = false;
    std::vector<Command> commands(std::begin(kCommands), std::end(kCommands));
    if (locked)
      commands.insert(commands.end(), std::begin(kLockedCommands), std::end(kLockedCommands));
    for (const Command& command : commands) {
      // Between two commands: the host's own buffer and a viewport beyond
      // the surface.
      RAST_SetBuffer(host.data(), 256, 4);
      RAST_SetBufferViewPort(-1000, -1000, 1000, 1000);
      command.run(w);
      ASSERT_TRUE(
          ChangedOnlyInside(before, img.fx.fxBank, img.fx.fxPitch, {4, 2, 20, 10}, &changed))
          << command.what;
      ASSERT_EQ(std::count(host.begin(), host.end(), 0x5A), static_cast<ptrdiff_t>(host.size()))
          << command.what << " drew into the host's buffer";
    }
    EXPECT_TRUE(changed);
    if (locked) OV_UnLockSurface(w.image);
  }
}

// A blit source whose FX block no longer holds every row at its pitch is
// not read at all (a negative or short pitch would reach outside its bank).
TEST_F(CachedState, BlitsReadNoSpoiledSource) {
  struct Spoil {
    const char* what;
    void (*apply)(ImageRecord& sprite);
  } const spoils[] = {
      {"pitch negative", [](ImageRecord& s) { s.fx.fxPitch = -s.fx.fxPitch; }},
      {"pitch shorter than a row", [](ImageRecord& s) { s.fx.fxPitch = 8; }},
      {"taller than its bank", [](ImageRecord& s) { s.size.height += 1; }},
      {"bank freed", [](ImageRecord& s) { VM_Free(s.fx.fxBank); }},
  };
  for (const Spoil& spoil : spoils) {
    SCOPED_TRACE(spoil.what);
    const World w = MakeWorld();
    spoil.apply(*Image(w.sprite));
    const int32_t rect[4] = {0, 0, 8, 6};
    const auto before = Banks();
    EXPECT_EQ(OV_ImageBlt(w.sprite, 3, 3, 0), 1);
    EXPECT_EQ(OV_ImageBltRect(w.sprite, rect, 3, 3, 1), 1);
    OV_ImageBltGrid(w.sprite, 0, 0, 4, 3, 0);
    OV_ImageBltTile(w.sprite, 0, 0, 1);
    EXPECT_EQ(OV_ImageBltFX(w.sprite, 3, 3, 0, 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(Unchanged(before));
    EXPECT_EQ(OV_GetLockBufferPtr(w.sprite)->locked, 0);
  }
}

// OV_ImageBltFX uses a lock the host holds on the image or the blend
// surface only while it still names that surface's storage.
TEST_F(CachedState, EffectBlitTakesNoStaleLock) {
  World w = MakeWorld();
  const int32_t blend = MakeFXImage(w.screen, 8, 6);
  ASSERT_EQ(OV_LockSurface(w.sprite), 1);
  ASSERT_EQ(OV_LockSurface(blend), 1);
  OV_SetCurrentBlitFXSurface(blend);
  // The image's storage replaced under its lock: nothing drawn.
  OV_FXBlock& fx = Image(w.sprite)->fx;
  std::swap(fx.fxBank, Image(w.other)->fx.fxBank);
  std::swap(fx.fxPixels, Image(w.other)->fx.fxPixels);
  const auto before = Banks();
  EXPECT_EQ(OV_ImageBltFX(w.sprite, 3, 3, 0, 0, 0, 0, 0, 0), 1);
  EXPECT_TRUE(Unchanged(before));
  std::swap(fx.fxBank, Image(w.other)->fx.fxBank);
  std::swap(fx.fxPixels, Image(w.other)->fx.fxPixels);
  // The blend surface's under its lock: the blit runs with no blend target.
  Image(blend)->fx.fxPitch += 8;
  EXPECT_EQ(OV_ImageBltFX(w.sprite, 3, 3, 0, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(ovr::gState.srcBlend.pixels, nullptr);
  EXPECT_FALSE(Unchanged(before));
  Image(blend)->fx.fxPitch -= 8;
  EXPECT_EQ(OV_GetLockBufferPtr(w.sprite)->locked, 1);
  EXPECT_EQ(OV_GetLockBufferPtr(blend)->locked, 1);
  OV_UnLockSurface(w.sprite);
  OV_UnLockSurface(blend);
}

// Display fills and blits go through calls that check the surface's
// operations table: a surface without one refuses them like a busy one.
TEST_F(CachedState, DisplaySurfaceWithoutOperationsRefusesFillsAndBlits) {
  const int32_t screen = MakeScreen(4, 64, 32);
  const int32_t video = MakeVideoImage(screen, 8, 8);
  ASSERT_GT(video, 0);
  OV_DisplaySurface bare{nullptr};
  OV_DisplaySurface* back = Screen(screen)->backSurface;
  Screen(screen)->backSurface = &bare;
  OV_SetCurrentSurface(screen);
  const Census before = Count();
  OV_Cls(0x00FFFFFF);
  OV_Box(0, 0, 10, 10, 0x00FFFFFF, 2);
  OV_Box(0, 0, 10, 10, 0x00FFFFFF, 0);
  EXPECT_EQ(OV_ImageBlt(video, 2, 2, 0), 1);    // the fast display blit
  EXPECT_EQ(OV_ImageBlt(video, -2, -2, 1), 1);  // the clipped one
  EXPECT_EQ(OV_LockSurface(screen), 0);
  EXPECT_EQ(Count(), before);
  Screen(screen)->backSurface = back;
}

}  // namespace
}  // namespace gfx_test
