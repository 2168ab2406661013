// Every command against the rasteriser called directly: seeded random
// sequences of commands on a screen (drawn through its display surface,
// also while the host holds it locked) and on an FX image, in each of the
// five formats. Each storage a command may write has a twin buffer; the
// oracle calls the rasteriser on the twins with the same viewport, and
// after every command the storages and twins must match byte for byte and
// the fixture's census must hold (no lock left, no refused display blit,
// red zones intact, counts unchanged).
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "common/colour_word.h"
#include "tests/vm_gfx_commands/commands_fixture.h"

namespace gfx_test {
namespace {

enum class Current { kScreen, kLockedScreen, kFXImage };

const char* Name(Current c) {
  switch (c) {
    case Current::kScreen:
      return "screen";
    case Current::kLockedScreen:
      return "host-locked screen";
    case Current::kFXImage:
      return "FX image";
  }
  return "?";
}

struct Config {
  int32_t format;
  Current current;
};

class CommandOracle : public GfxTest, public ::testing::WithParamInterface<Config> {
 protected:
  static constexpr int32_t kW = 64, kH = 48;

  struct Img {
    int32_t n, w, h;
  };

  void Build() {
    format_ = GetParam().format;
    const int32_t screen = MakeScreen(format_, kW, kH);
    // Textures in the screen's own format, so display blits between them fit.
    if (format_ != 5) Screen(screen)->device3D = MakeTextureDevice({FormatDesc(format_)});
    const int32_t other = MakeScreen(format_ == 4 ? 1 : 4, 16, 16);
    const int32_t depth = DepthOf(format_);
    auto add = [&](int32_t n) {
      ASSERT_GT(n, 0);
      images_.push_back({n, Image(n)->size.width, Image(n)->size.height});
    };
    add(MakeFXImage(screen, 13, 9));
    add(MakeFXImage(screen, 1, 1));
    add(MakeFXImage(screen, 70, 50));  // larger than the screen
    add(MakeFXImage(other, 10, 6));    // another format: the blits convert
    add(MakeVideoImage(screen, 9, 12));
    // Video and FX: drawn to its video surface, blitted from its FX buffer
    // by the rasteriser.
    const int32_t dual = OV_ImageCreate(screen, 11, 7, depth, OV_IMAGE_VIDEO | OV_IMAGE_FX);
    OV_ImageRenderTo(dual, OV_KIND_VIDEO);
    add(dual);
    if (format_ != 5) add(OV_ImageCreate(screen, 8, 8, depth, OV_IMAGE_TEXTURE));
    blends_ = {0, images_[0].n, MakeFXImage(screen, 24, 20), MakeFXImage(screen, 6, 4)};

    switch (GetParam().current) {
      case Current::kScreen:
      case Current::kLockedScreen:
        current_ = screen;
        break;
      case Current::kFXImage:
        current_ = MakeFXImage(screen, 48, 40);
        break;
    }
    const OV_SizeBlock size = *OV_GetSurfaceSizePtr(current_);
    ASSERT_NE(OV_SurfaceSetViewport(current_, 5, 3, size.width - 7, size.height - 4), nullptr);
    OV_SetCurrentSurface(current_);
    view_ = *OV_GetViewportPtr(current_);
    kind_ = OV_GetImageTypePtr(current_)->kind;

    // Random pixels, a quarter of each image's the mask colour.
    key_ = args_.Colour();
    for (int32_t n = 1; n < VM_MMCacheSize(); ++n) {
      if (!OV_ValidSurface(n)) continue;
      const bool image = Image(n) != nullptr;
      for (const Storage& st : StoragesOf(n)) {
        PaintStorage(st, image);
        twins_.push_back({st, Twin(st)});
      }
      if (image) OV_ImageMaskColour(n, key_);
    }
    if (GetParam().current == Current::kLockedScreen) {
      ASSERT_EQ(OV_LockSurface(current_), 1);
    }
  }

  void PaintStorage(const Storage& st, bool withKey) {
    const uint32_t keyValue = ov_colour::PixelForFormat(key_, st.format);
    const int32_t bpp = BytesPerPixel(st.format);
    for (int32_t y = 0; y < st.height; ++y) {
      for (int32_t x = 0; x < st.width; ++x) {
        const uint32_t v = withKey && args_.OneIn(4) ? keyValue : args_.Word();
        ov_test::WritePixelWord(st.pixels + static_cast<ptrdiff_t>(y) * st.pitch + x * bpp, bpp, v);
      }
    }
  }

  Twin& TwinOf(const Storage& st) {
    for (auto& [s, twin] : twins_) {
      if (s.pixels == st.pixels) return twin;
    }
    ADD_FAILURE() << "no twin";
    return twins_.front().second;
  }
  Twin& Dest() {
    Twin& d = TwinOf(StorageOf(current_));
    d.BindDest(view_);
    return d;
  }

  ::testing::AssertionResult AllMatch() {
    std::string where;
    for (auto& [st, twin] : twins_) {
      if (!twin.Matches(st, &where)) {
        return ::testing::AssertionFailure() << "storage of format " << st.format << " " << st.width
                                             << " x " << st.height << ": " << where;
      }
    }
    return ::testing::AssertionSuccess();
  }

  bool Rejected(int64_t x, int64_t y, int64_t w, int64_t h) const {
    return x > view_.right || y > view_.bottom || x + w < view_.left || y + h < view_.top;
  }
  bool DisplayPath(const Img& img) const {
    const int32_t k = Image(img.n)->type.kind;
    return kind_ == OV_KIND_VIDEO && (k == OV_KIND_VIDEO || k == OV_KIND_TEXTURE);
  }
  // The source twin of a blit and the mode the rasteriser copies it with:
  // the display source is copied keyed for mode 1 and solid otherwise; the
  // rasteriser path copies the FX buffer with the mode as given.
  bool BindBlitSource(const Img& img, int32_t mode, int32_t* rastMode) {
    if (DisplayPath(img)) {
      TwinOf(StorageOf(img.n)).BindSrc();
      *rastMode = mode == 1 ? 1 : 0;
      return true;
    }
    const Storage fx = FXStorage(img.n);
    if (!fx) return false;
    TwinOf(fx).BindSrc();
    *rastMode = mode;
    return true;
  }
  void RefBlit(const Img& img, int64_t sx1, int64_t sy1, int64_t sx2, int64_t sy2, int64_t x,
               int64_t y, int32_t mode) {
    if (Rejected(x, y, sx2 - sx1, sy2 - sy1)) return;
    int32_t m = 0;
    Dest();
    if (!BindBlitSource(img, mode, &m)) return;
    RAST_Blit(static_cast<int32_t>(sx1), static_cast<int32_t>(sy1), static_cast<int32_t>(sx2),
              static_cast<int32_t>(sy2), static_cast<int32_t>(x), static_cast<int32_t>(y),
              static_cast<int32_t>(Image(img.n)->maskColour), m);
  }

  const Img& AnyImage() {
    return images_[static_cast<size_t>(args_.Int(0, static_cast<int32_t>(images_.size()) - 1))];
  }
  int32_t BlitMode() { return args_.OneIn(8) ? args_.Int(2, 5) : args_.Int(0, 1); }

  // The commands, each run through OV_VM and on the twins; the result is
  // the call's description, with the results when they differ.
  std::vector<std::function<std::string()>> Commands();

  int32_t format_ = 0, current_ = 0, kind_ = 0;
  OV_Viewport view_{};
  uint32_t key_ = 0;
  std::vector<Img> images_;
  std::vector<int32_t> blends_;
  std::vector<std::pair<Storage, Twin>> twins_;
  Args args_{BaseSeed()};
};

std::vector<std::function<std::string()>> CommandOracle::Commands() {
  Args& a = args_;
  std::vector<std::function<std::string()>> c;
  c.push_back([&] {
    const uint32_t colour = a.Colour();
    OV_Cls(colour);
    Dest();
    RAST_Box(view_.left, view_.top, view_.right, view_.bottom, colour, 2);
    return Call("OV_Cls", colour);
  });
  c.push_back([&] {
    const int32_t x = a.Coord(kW), y = a.Coord(kH), mode = a.Mode();
    const uint32_t colour = a.Colour();
    OV_Dot(x, y, colour, mode);
    Dest();
    RAST_Dot(x, y, colour, (mode & 0xFFF0) != 0 ? mode & 0xFFF0 : 1);
    return Call("OV_Dot", x, y, colour, mode);
  });
  c.push_back([&] {
    const int32_t x = a.Coord(kW), y = a.Coord(kH);
    const uint32_t got = OV_Point(x, y);
    Dest();
    const uint32_t want = RAST_Point(x, y);
    return got == want ? Call("OV_Point", x, y) : Call("OV_Point differs", x, y, got, want);
  });
  c.push_back([&] {
    const int32_t x = a.Coord(kW), y = a.Coord(kH), dx = a.Int(-2, 2), dy = a.Int(-2, 2);
    Dest();
    const uint32_t colour = a.OneIn(2) ? RAST_Point(x, y) : a.Colour();
    const int32_t got = OV_PixelRunLength(x, y, dx, dy, colour);
    Dest();
    const int32_t want = RAST_PixelRunLength(x, y, dx, dy, colour);
    return got == want ? Call("OV_PixelRunLength", x, y, dx, dy, colour)
                       : Call("OV_PixelRunLength differs", x, y, dx, dy, colour, got, want);
  });
  c.push_back([&] {
    const int32_t x1 = a.Coord(kW), y1 = a.Coord(kH), x2 = a.Coord(kW), y2 = a.Coord(kH);
    const int32_t mode = a.OneIn(3) ? 2 : a.Mode();
    const uint32_t colour = a.Colour();
    OV_Box(x1, y1, x2, y2, colour, mode);
    Dest();
    if ((mode & 1) == 0) {
      RAST_Box(x1, y1, x2, y2, colour, mode);
    } else {
      // An outline is clamped to the viewport before it is drawn (kept
      // behaviour, pinned in the edge cases).
      const int32_t l = std::min(x1, x2), r = std::max(x1, x2);
      const int32_t t = std::min(y1, y2), b = std::max(y1, y2);
      if (!(r < view_.left || l >= view_.right || b < view_.top || t >= view_.bottom)) {
        RAST_Box(std::max(l, view_.left), std::max(t, view_.top), std::min(r, view_.right),
                 std::min(b, view_.bottom), colour, mode);
      }
    }
    return Call("OV_Box", x1, y1, x2, y2, colour, mode);
  });
  c.push_back([&] {
    const int32_t x1 = a.Coord(kW), y1 = a.Coord(kH), x2 = a.Coord(kW), y2 = a.Coord(kH);
    const uint32_t c1 = a.Colour(), c2 = a.Colour(), c3 = a.Colour(), c4 = a.Colour();
    const int32_t mode = a.Mode();
    OV_ShadeBox(x1, y1, x2, y2, c1, c2, c3, c4, mode, a.Int(0, 255));
    Dest();
    RAST_ShadeBox(x1, y1, x2, y2, c1, c2, c3, c4, mode);
    return Call("OV_ShadeBox", x1, y1, x2, y2, c1, c2, c3, c4, mode);
  });
  c.push_back([&] {
    const int32_t x = a.Coord(kW), y = a.Coord(kH), r = a.Size(kW), mode = a.Mode();
    const uint32_t colour = a.Colour();
    OV_Circle(x, y, r, colour, mode);
    Dest();
    RAST_Circle(x, y, r, colour, mode);
    return Call("OV_Circle", x, y, r, colour, mode);
  });
  c.push_back([&] {
    const int32_t x = a.Coord(kW), y = a.Coord(kH), rx = a.Size(kW), ry = a.Size(kH),
                  mode = a.Mode();
    const uint32_t colour = a.Colour();
    OV_Ellipse(x, y, rx, ry, colour, mode);
    Dest();
    RAST_Ellipse(x, y, rx, ry, colour, mode);
    return Call("OV_Ellipse", x, y, rx, ry, colour, mode);
  });
  // Lines inside the viewport are the rasteriser's line between the
  // truncated end points; clipped lines have their own tests.
  c.push_back([&] {
    auto inside = [&](int32_t lo, int32_t hi) {
      return static_cast<float>(a.Int(lo * 16, (hi - 1) * 16)) / 16.0f;
    };
    const float x1 = inside(view_.left, view_.right), y1 = inside(view_.top, view_.bottom);
    const float x2 = inside(view_.left, view_.right), y2 = inside(view_.top, view_.bottom);
    const uint32_t colour = a.Colour();
    const int32_t mode = a.Mode();
    OV_Line(x1, y1, x2, y2, colour, mode);
    Dest();
    RAST_WriteLine(static_cast<int32_t>(x1), static_cast<int32_t>(y1), static_cast<int32_t>(x2),
                   static_cast<int32_t>(y2), colour, mode);
    return Call("OV_Line", x1, y1, x2, y2, colour, mode);
  });
  c.push_back([&] {
    const Img& img = AnyImage();
    const int32_t x = a.Coord(kW), y = a.Coord(kH), mode = BlitMode();
    const int32_t got = OV_ImageBlt(img.n, x, y, mode);
    RefBlit(img, 0, 0, img.w, img.h, x, y, mode);
    const int32_t want = Rejected(x, y, img.w, img.h) ? 0 : 1;
    return got == want ? Call("OV_ImageBlt", img.n, x, y, mode)
                       : Call("OV_ImageBlt result differs", img.n, x, y, mode, got, want);
  });
  // A rectangle that may reach outside its image: each source pixel inside
  // the image lands at (x, y) plus its offset from the rectangle's corner.
  c.push_back([&] {
    const Img& img = AnyImage();
    int32_t rect[4] = {a.Int(-4, img.w + 2), a.Int(-4, img.h + 2), a.Int(-4, img.w + 4),
                       a.Int(-4, img.h + 4)};
    if (a.OneIn(10)) rect[a.Int(0, 3)] = a.OneIn(2) ? INT_MIN : INT_MAX;
    const int32_t x = a.Coord(kW), y = a.Coord(kH), mode = BlitMode();
    OV_ImageBltRect(img.n, rect, x, y, mode);
    for (int64_t sy = std::max(rect[1], 0); sy < std::min(rect[3], img.h); ++sy)
      for (int64_t sx = std::max(rect[0], 0); sx < std::min(rect[2], img.w); ++sx)
        RefBlit(img, sx, sy, sx + 1, sy + 1, int64_t{x} + sx - rect[0], int64_t{y} + sy - rect[1],
                mode);
    return Call("OV_ImageBltRect", img.n, rect[0], rect[1], rect[2], rect[3], x, y, mode);
  });
  c.push_back([&] {
    const Img& img = AnyImage();
    const int32_t x = a.Coord(kW), y = a.Coord(kH), blitMode = BlitMode();
    static constexpr int32_t kFx[] = {0, 1, 0x20, 0x21, 0x40, 0x80, 0x400, 0x2000, 0x41};
    const int32_t fxMode = a.OneIn(10) ? static_cast<int32_t>(a.Word())
                                       : kFx[a.Int(0, static_cast<int32_t>(std::size(kFx)) - 1)];
    const int32_t fxColour = static_cast<int32_t>(a.Colour()), fxSource = a.Int(0, 2);
    const int32_t blend =
        blends_[static_cast<size_t>(a.Int(0, static_cast<int32_t>(blends_.size()) - 1))];
    OV_SetCurrentBlitFXSurface(blend);
    const int32_t got = OV_ImageBltFX(img.n, x, y, blitMode, 0, fxMode, fxColour, fxSource, 0);
    const int32_t want = Rejected(x, y, img.w, img.h) ? 0 : 1;
    if (want == 1) {
      Dest();
      TwinOf(StorageOf(img.n)).BindSrc();
      int64_t w = img.w, h = img.h;
      if (blend != 0) {
        TwinOf(FXStorage(blend)).BindBlend();
        // The blend surface is read at the source's coordinates, never
        // beyond its own size.
        if (fxSource == 1 && fxMode != 0 && fxMode != 1) {
          w = std::min<int64_t>(w, Image(blend)->size.width);
          h = std::min<int64_t>(h, Image(blend)->size.height);
        }
      } else {
        RAST_SetSrcBlendBuffer(nullptr, 0, 0);
      }
      for (int64_t sy = 0; sy < h; ++sy)
        for (int64_t sx = 0; sx < w; ++sx)
          RAST_BlitFX(static_cast<int32_t>(sx), static_cast<int32_t>(sy),
                      static_cast<int32_t>(sx + 1), static_cast<int32_t>(sy + 1),
                      static_cast<int32_t>(x + sx), static_cast<int32_t>(y + sy), blitMode,
                      static_cast<int32_t>(Image(img.n)->maskColour), fxMode, fxColour, fxSource,
                      0);
    }
    return got == want
               ? Call("OV_ImageBltFX", img.n, x, y, blitMode, fxMode, fxColour, fxSource, blend)
               : Call("OV_ImageBltFX result differs", img.n, x, y, got, want);
  });
  c.push_back([&] {
    const Img& img = AnyImage();
    const bool huge = a.OneIn(4);
    const int32_t across = huge ? (1 << 30) : a.Int(-1, 4), down = huge ? (1 << 29) : a.Int(-1, 4);
    // Starting no further left or above than 50 copies, so the oracle's
    // plain loop stays short.
    const int32_t x = std::max(a.Coord(kW), -50 * img.w), y = std::max(a.Coord(kH), -50 * img.h);
    const int32_t mode = BlitMode();
    OV_ImageBltGrid(img.n, x, y, across, down, mode);
    for (int64_t j = 0; j < down && y + j * img.h <= view_.bottom; ++j)
      for (int64_t i = 0; i < across && x + i * img.w <= view_.right; ++i)
        RefBlit(img, 0, 0, img.w, img.h, x + i * img.w, y + j * img.h, mode);
    return Call("OV_ImageBltGrid", img.n, x, y, across, down, mode);
  });
  // The tiles lie on the lattice of (viewport corner + (x, y)) in steps of
  // the image's size; every lattice copy that reaches the viewport.
  c.push_back([&] {
    const Img& img = AnyImage();
    const int32_t x = a.Coord(kW), y = a.Coord(kH), mode = BlitMode();
    OV_ImageBltTile(img.n, x, y, mode);
    auto first = [](int64_t origin, int64_t lo, int64_t size) {
      const int64_t start = lo - size + 1;  // the first position that reaches lo
      const int64_t m = ((origin - start) % size + size) % size;
      return start + m;
    };
    for (int64_t row = first(int64_t{view_.top} + y, view_.top, img.h); row < view_.bottom;
         row += img.h)
      for (int64_t col = first(int64_t{view_.left} + x, view_.left, img.w); col < view_.right;
           col += img.w)
        RefBlit(img, 0, 0, img.w, img.h, col, row, mode);
    return Call("OV_ImageBltTile", img.n, x, y, mode);
  });
  c.push_back([&] {
    const Img& img = AnyImage();
    const uint32_t key = a.OneIn(2) ? key_ : a.Colour();
    EXPECT_EQ(OV_ImageMaskColour(img.n, key), 1);
    EXPECT_EQ(OV_ImageGetMaskColour(img.n), key);
    return Call("OV_ImageMaskColour", img.n, key);
  });
  return c;
}

TEST_P(CommandOracle, RandomSequencesMatchTheRasteriser) {
  Build();
  const uint32_t seed =
      BaseSeed() ^ static_cast<uint32_t>(format_ * 31 + static_cast<int>(GetParam().current));
  args_ = Args(seed);
  SCOPED_TRACE(testing::Message() << "seed " << seed << " (ORVANE_SEED=" << BaseSeed() << ")");
  ASSERT_TRUE(AllMatch());
  const bool hostLocked = GetParam().current == Current::kLockedScreen;
  const auto commands = Commands();
  for (int step = 0; step < 1500; ++step) {
    const Census before = Count();
    const size_t which =
        static_cast<size_t>(args_.Int(0, static_cast<int32_t>(commands.size()) - 1));
    const std::string call = commands[which]();
    SCOPED_TRACE(testing::Message() << "step " << step << ": " << call);
    ASSERT_EQ(call.find("differs"), std::string::npos);
    if (hostLocked) {
      ASSERT_TRUE(Sound(before, {current_}));
    } else {
      ASSERT_TRUE(Sound(before));
    }
    ASSERT_TRUE(AllMatch());
  }
}

std::vector<Config> AllConfigs() {
  std::vector<Config> out;
  for (int32_t f = 1; f <= 5; ++f)
    for (Current c : {Current::kScreen, Current::kLockedScreen, Current::kFXImage})
      out.push_back({f, c});
  return out;
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, CommandOracle, ::testing::ValuesIn(AllConfigs()),
                         [](const ::testing::TestParamInfo<Config>& p) {
                           std::string name = std::string("Format") +
                                              std::to_string(p.param.format) + "_" +
                                              Name(p.param.current);
                           for (char& ch : name)
                             if (ch == ' ' || ch == '-') ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace gfx_test
