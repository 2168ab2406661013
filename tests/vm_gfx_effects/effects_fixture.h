// What the image effect tests add to the gfx fixture: a set of surfaces of
// one pixel format (a screen, FX, video and texture images, an image with a
// video surface and an FX buffer), random pixels in every storage with a
// twin of each, the pixels of every storage snapped and compared, and the
// rasteriser state an effect must give back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rast/core/render_state.h"
#include "tests/vm_gfx_commands/commands_fixture.h"

namespace gfx_test {

// A surface under test and what it is.
struct Subject {
  const char* what;
  int32_t n;
};

class EffectsTest : public GfxTest {
 public:
  // The surfaces of one format: a screen drawn through its back surface,
  // images of each storage (the texture where the texture device offers the
  // format) and one with a video surface and an FX buffer drawing on the
  // video surface; each with a viewport inset from its edges unless full.
  std::vector<Subject> MakeSubjects(int32_t format, bool full = false) {
    const int32_t screen = MakeScreen(format, 40, 30);
    // Textures in the screen's own format.
    Screen(screen)->device3D = MakeTextureDevice({FormatDesc(format)});
    const int32_t depth = DepthOf(format);
    std::vector<Subject> out = {{"screen", screen},
                                {"FX image", MakeFXImage(screen, 23, 17)},
                                {"video image", MakeVideoImage(screen, 19, 14)}};
    if (const int32_t t = OV_ImageCreate(screen, 16, 12, depth, OV_IMAGE_TEXTURE); t > 0) {
      out.push_back({"texture image", t});
    }
    const int32_t dual = OV_ImageCreate(screen, 21, 9, depth, OV_IMAGE_VIDEO | OV_IMAGE_FX);
    OV_ImageRenderTo(dual, OV_KIND_VIDEO);
    out.push_back({"video and FX image, drawing on video", dual});
    for (const Subject& s : out) {
      EXPECT_GT(s.n, 0) << s.what;
      const OV_SizeBlock size = *OV_GetSurfaceSizePtr(s.n);
      if (!full) OV_SurfaceSetViewport(s.n, 3, 2, size.width - 4, size.height - 3);
    }
    return out;
  }

  // Random words into every storage of every surface.
  void PaintAll(uint32_t seed) {
    Args args(seed);
    for (int32_t n = 1; n < VM_MMCacheSize(); ++n) {
      for (const Storage& st : StoragesOf(n))
        PaintStorage(st, [&](int32_t, int32_t) { return args.Word(); });
    }
  }
  template <class F>
  static void PaintStorage(const Storage& st, F&& f) {
    const int32_t bpp = BytesPerPixel(st.format);
    for (int32_t y = 0; y < st.height; ++y) {
      for (int32_t x = 0; x < st.width; ++x) {
        ov_test::WritePixelWord(st.pixels + static_cast<ptrdiff_t>(y) * st.pitch + x * bpp, bpp,
                                f(x, y));
      }
    }
  }
  static uint32_t Word(const Storage& st, int32_t x, int32_t y) {
    const int32_t bpp = BytesPerPixel(st.format);
    return ov_test::ReadPixelWord(st.pixels + static_cast<ptrdiff_t>(y) * st.pitch + x * bpp, bpp);
  }

  // A twin of every storage of every surface, as it is now.
  struct Twins {
    std::vector<std::pair<Storage, Twin>> all;
    Twin& Of(const Storage& st) {
      for (auto& [s, twin] : all) {
        if (s.pixels == st.pixels) return twin;
      }
      ADD_FAILURE() << "no twin";
      return all.front().second;
    }
    ::testing::AssertionResult Match() const {
      std::string where;
      for (const auto& [st, twin] : all) {
        if (!twin.Matches(st, &where)) {
          return ::testing::AssertionFailure() << "storage of format " << st.format << ", "
                                               << st.width << " x " << st.height << ": " << where;
        }
      }
      return ::testing::AssertionSuccess();
    }
  };
  static Twins TwinAll() {
    Twins t;
    for (int32_t n = 1; n < VM_MMCacheSize(); ++n) {
      for (const Storage& st : StoragesOf(n)) t.all.push_back({st, Twin(st)});
    }
    return t;
  }

  // A description of a twin with a viewport, as the rasteriser is called
  // directly; free it with RAST_FreeSurfaceDesc.
  static SurfaceDesc* DescribeTwin(Twin& twin, const OV_Viewport& v) {
    SurfaceDesc* d = RAST_AllocSurfaceDesc(twin.format(), twin.pixels(), twin.pitch(), twin.width(),
                                           twin.height());
    RAST_SetSurfaceDescVP(d, v.left, v.top, v.right, v.bottom);
    return d;
  }

  // The rasteriser's viewport is the current surface's (clamped), or as it
  // was when there is no current surface.
  static ::testing::AssertionResult RasteriserViewportIs(const OV_Viewport& want) {
    const ovr::Viewport& v = ovr::gState.view;
    if (v.left == want.left && v.top == want.top && v.right == want.right &&
        v.bottom == want.bottom) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "rasteriser viewport (" << v.left << ", " << v.top << ", " << v.right << ", "
           << v.bottom << "), expected (" << want.left << ", " << want.top << ", " << want.right
           << ", " << want.bottom << ")";
  }
};

}  // namespace gfx_test
