// The rasteriser binding: slots filled by name from the library file, the
// names not built yet left empty, everything emptied on close, and commands
// whose slots are empty doing nothing.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx_support/gfx_fixture.h"
#include "test_paths.h"

namespace gfx_test {
namespace {

using BindingTest = GfxTest;
using ovm::gfx::g_rast;
using ovm::gfx::RasteriserBinding;

// Every slot by name, whether its part is built, and its address.
struct Slot {
  const char* name;
  bool declared;
  void* (*get)(const RasteriserBinding&);
  void (*clear)(RasteriserBinding&);
};
#define BINDING_TEST_DECLARED true
#define BINDING_TEST_PENDING false
#define BINDING_TEST_SLOT(name, declared, ret, params)                         \
  {#name, BINDING_TEST_##declared,                                             \
   [](const RasteriserBinding& b) { return reinterpret_cast<void*>(b.name); }, \
   [](RasteriserBinding& b) { b.name = nullptr; }},
const Slot kSlots[] = {OV_RAST_BINDING(BINDING_TEST_SLOT)};
#undef BINDING_TEST_SLOT

std::string LibraryFile() { return std::string(ov_test::LibraryDir()) + "/libOV_RAST.so"; }

TEST_F(BindingTest, TheLibraryFillsEveryDeclaredSlotByName) {
  ASSERT_EQ(ovm::gfx::BindRasteriserPath(LibraryFile().c_str()), 1);
  void* library = dlopen(LibraryFile().c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  int32_t pending = 0;
  for (const Slot& s : kSlots) {
    if (s.declared) {
      EXPECT_EQ(s.get(g_rast), dlsym(library, s.name)) << s.name;
      EXPECT_NE(s.get(g_rast), nullptr) << s.name;
    } else {
      EXPECT_EQ(s.get(g_rast), nullptr) << s.name;
      ++pending;
    }
  }
  EXPECT_EQ(std::size(kSlots), 28u);
  EXPECT_EQ(pending, 0);
  dlclose(library);
}

TEST_F(BindingTest, NoFileBindsNothing) {
  for (const char* path : {"/nonexistent/libOV_RAST.so", "", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(ovm::gfx::BindRasteriserPath(path), 0) << (path ? path : "null");
    for (const Slot& s : kSlots) EXPECT_EQ(s.get(g_rast), nullptr) << s.name;
  }
}

TEST_F(BindingTest, ClosingTheManagerEmptiesEverySlot) {
  ASSERT_NE(g_rast.RAST_Blit, nullptr);
  VM_CloseMemoryManager();
  for (const Slot& s : kSlots) EXPECT_EQ(s.get(g_rast), nullptr) << s.name;
  ASSERT_EQ(ovm::gfx::BindRasteriserPath(LibraryFile().c_str()), 1);
  VM_CloseMemoryManager();
  for (const Slot& s : kSlots) EXPECT_EQ(s.get(g_rast), nullptr) << s.name;
}

// With one slot emptied at a time, the copies run exactly when none of the
// slots they call is the empty one.
TEST_F(BindingTest, ACommandWithAnEmptySlotDoesNothing) {
  const int32_t screen = MakeScreen(4, 32, 32);
  const int32_t from = MakeVideoImage(screen, 8, 8, OV_IMAGE_VIDEO | OV_IMAGE_FX);
  const int32_t to = MakeFXImage(screen, 8, 8);
  const std::vector<std::string> copyNeeds = {"RAST_SetSrcBuffer", "RAST_SetBuffer",
                                              "RAST_SetBufferViewPort", "RAST_Blit"};
  for (const Slot& s : kSlots) {
    RasteriserBinding table = LinkedRasteriser();
    s.clear(table);
    ovm::gfx::BindRasteriserTable(table);
    Image(from)->type.kind = OV_KIND_VIDEO;
    Paint(from, [](int32_t x, int32_t y) { return static_cast<uint32_t>(x + y + 1); });
    Image(from)->type.kind = OV_KIND_FX;
    Paint(from, [](int32_t, int32_t) { return 0u; });
    Paint(to, [](int32_t, int32_t) { return 0u; });
    const bool runs = std::find(copyNeeds.begin(), copyNeeds.end(), s.name) == copyNeeds.end();
    const Census before = Count();
    OV_ImageSync(from, OV_IMAGE_VIDEO, OV_IMAGE_FX);
    EXPECT_EQ(PixelAt(from, 3, 2), runs ? 6u : 0u) << "sync without " << s.name;
    PokePixel(from, 3, 2, 6);
    OV_SurfaceCopyRect(from, 0, 0, 8, 8, to, 0, 0, 0);
    EXPECT_EQ(PixelAt(to, 3, 2), runs ? 6u : 0u) << "copy without " << s.name;
    EXPECT_TRUE(Sound(before)) << s.name;
  }
}

TEST_F(BindingTest, DescriptionsNeedAllThreeOfTheirSlots) {
  const int32_t screen = MakeScreen(4, 32, 32);
  ASSERT_EQ(OV_LockSurface(screen), 1);
  for (const char* name :
       {"RAST_AllocSurfaceDesc", "RAST_SetSurfaceDescVP", "RAST_FreeSurfaceDesc"}) {
    RasteriserBinding table = LinkedRasteriser();
    for (const Slot& s : kSlots) {
      if (std::string(s.name) == name) s.clear(table);
    }
    ovm::gfx::BindRasteriserTable(table);
    EXPECT_EQ(ovm::gfx::DescribeSurface(screen), nullptr) << name;
  }
  OV_UnLockSurface(screen);
}

// With nothing bound, the drawing commands draw nothing, read 0 and leave
// every surface as it was. (A filled copy box or a clear on a display
// surface is the display's own fill, so the screen gets the alpha ink.)
TEST_F(BindingTest, AnEmptyBindingLeavesEveryCommandInert) {
  ovm::gfx::BindRasteriserTable(RasteriserBinding{});
  const int32_t screen = MakeScreen(4, 32, 32);
  const int32_t image = MakeFXImage(screen, 16, 16);
  Paint(image, [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 16 + y); });
  for (const int32_t n : {screen, image}) {
    OV_SetCurrentSurface(n);
    const Census before = Count();
    std::vector<uint32_t> pixels;
    for (int32_t i = 0; i < 16 * 16; ++i) pixels.push_back(PixelAt(n, i % 16, i / 16));
    if (n == image) OV_Cls(0xFFFFFF);
    OV_Dot(1, 1, 0xFFFFFF, 0);
    OV_Box(0, 0, 10, 10, 0xFFFFFF, n == image ? 2 : 16 | 2);
    OV_Circle(8, 8, 5, 0xFFFFFF, 2);
    OV_Ellipse(8, 8, 5, 3, 0xFFFFFF, 2);
    OV_Line(0.0f, 0.0f, 15.0f, 15.0f, 0xFFFFFF, 0);
    OV_ShadeBox(0, 0, 9, 9, 1, 2, 3, 4, 0, 255);
    EXPECT_EQ(OV_Point(1, 1), 0u);
    EXPECT_EQ(OV_PixelRunLength(0, 0, 1, 0, 0), 0);
    OV_ImageBlt(image, 2, 2, 0);
    OV_SurfaceCopyRect(image, 0, 0, 8, 8, screen, 0, 0, 0);
    for (int32_t i = 0; i < 16 * 16; ++i) {
      ASSERT_EQ(PixelAt(n, i % 16, i / 16), pixels[static_cast<size_t>(i)]) << "surface " << n;
    }
    EXPECT_TRUE(Sound(before)) << "surface " << n;
  }
}

}  // namespace
}  // namespace gfx_test
