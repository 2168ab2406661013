// What the reference host's end-to-end tests share: running ov_host and
// reading the PNG files it wrote, and a screen built in this process the
// way a host builds one, on which the tests draw the same pictures by
// calling the libraries' exports directly.
#pragma once

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "test_paths.h"
#include "tools/ov_host/imports.h"

namespace ov_e2e {

namespace fs = std::filesystem;

// Pixels as 0x00RRGGBB, rows top first.
struct Picture {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> rgb;
  uint32_t At(int32_t x, int32_t y) const {
    return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x)];
  }
};

// An 8-bit RGB PNG file, as ov_host writes them; empty when it is not one.
inline Picture ReadPng(const std::string& path) {
  Picture p;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return p;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_read_info(png, info);
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png, info) == 8) {
      const int32_t w = static_cast<int32_t>(png_get_image_width(png, info));
      const int32_t h = static_cast<int32_t>(png_get_image_height(png, info));
      std::vector<png_byte> row(static_cast<std::size_t>(w) * 3);
      p.rgb.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
      for (int32_t y = 0; y < h; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (int32_t x = 0; x < w; ++x) {
          const png_byte* px = &row[static_cast<std::size_t>(x) * 3];
          p.rgb.push_back(uint32_t{px[0]} << 16 | uint32_t{px[1]} << 8 | px[2]);
        }
      }
      p.width = w;
      p.height = h;
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return p;
}

// The first pixel where two pictures differ, as text; empty when equal.
inline std::string FirstDifference(const Picture& got, const Picture& want) {
  if (got.width != want.width || got.height != want.height)
    return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + " against " +
           std::to_string(want.width) + "x" + std::to_string(want.height);
  for (int32_t y = 0; y < want.height; ++y)
    for (int32_t x = 0; x < want.width; ++x)
      if (got.At(x, y) != want.At(x, y)) {
        char text[96];
        std::snprintf(text, sizeof text, "pixel (%d, %d): 0x%06X against 0x%06X", x, y,
                      got.At(x, y), want.At(x, y));
        return text;
      }
  return {};
}

struct HostRun {
  int status = -1;  // the exit code; -1 when ov_host did not exit (a signal)
  std::string out, err;
};

inline std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A fresh folder for one test's files, inside this run's own folder, which
// goes when the test program ends.
inline fs::path Scratch(const std::string& name) {
  struct Root {
    fs::path path = fs::temp_directory_path() / ("ov_host_e2e_" + std::to_string(getpid()));
    ~Root() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  };
  static const Root root;
  const fs::path dir = root.path / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Runs ov_host with the arguments (each quoted), its output kept in `dir`.
inline HostRun RunHost(const std::vector<std::string>& args, const fs::path& dir) {
  std::string command = "'" OV_HOST_EXE "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " >'" + (dir / "stdout").string() + "' 2>'" + (dir / "stderr").string() + "'";
  const int raw = std::system(command.c_str());
  HostRun r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = Slurp(dir / "stdout");
  r.err = Slurp(dir / "stderr");
  return r;
}

// The file ov_host writes for frame `index` in `dir`.
inline std::string FrameFileNameFor(const fs::path& dir, int32_t index) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%04d.png", index);
  return (dir / name).string();
}

inline std::string Example(const char* name) { return std::string(OV_HOST_EXAMPLES "/") + name; }

// The libraries of the build and a screen on them built as a host does:
// memory manager, rasteriser, core services, then a screen bank of kind 1
// with a memory display device and back surface.
class DirectScreen {
 public:
  DirectScreen() = default;
  DirectScreen(const DirectScreen&) = delete;
  DirectScreen& operator=(const DirectScreen&) = delete;

  // False with the reason in `error`.
  bool Open(int32_t width, int32_t height, int32_t format, std::string& error) {
    if (!lib.Load(ov_test::LibraryDir(), error)) return false;
    if (lib.VM_OpenMemoryManager(4096) != 1) {
      error = "VM_OpenMemoryManager did not bind the rasteriser";
      return false;
    }
    open_ = true;
    lib.RAST_Init_Lib();
    lib.GCF_Retrieve(reinterpret_cast<const void*>(lib.GCF_INIT()));
    device_ = lib.OVMD_CreateDevice(format);
    back_ = device_ ? lib.OVMD_CreateSurface(device_, width, height, format) : nullptr;
    screen = lib.VM_TypedAlloc(static_cast<int32_t>(sizeof(ScreenRecord)), 8, 0);
    auto* s = static_cast<ScreenRecord*>(screen > 0 ? lib.VM_BankPtr(screen) : nullptr);
    if (back_ == nullptr || s == nullptr) {
      error = "cannot make the screen";
      return false;
    }
    format_ = format;
    depth = format <= 2 ? 16 : format == 3 ? 24 : 32;
    s->size = {width, height, depth};
    s->viewport = {0, 0, width, height};
    s->lock.format = format;
    s->type = {0, OV_KIND_VIDEO};
    s->directDraw = device_;
    s->backSurface = back_;
    lib.OV_SetCurrentSurface(screen);
    return true;
  }

  ~DirectScreen() {
    if (back_) back_->ops->Release(back_);
    if (open_) {
      lib.VM_FreeALLBanks();
      lib.VM_CloseMemoryManager();
    }
    if (device_) lib.OVMD_DestroyDevice(device_);
  }

  // The back surface as 0x00RRGGBB, 16-bit channels widened by repeating
  // their top bits.
  Picture Shot() const {
    Picture p;
    int32_t pitch = 0;
    const auto* base = static_cast<const uint8_t*>(lib.OVMD_Pixels(back_, &pitch));
    const auto* s = static_cast<const ScreenRecord*>(lib.VM_BankPtr(screen));
    p.width = s->size.width;
    p.height = s->size.height;
    for (int32_t y = 0; y < p.height; ++y) {
      const uint8_t* row = base + static_cast<std::ptrdiff_t>(y) * pitch;
      for (int32_t x = 0; x < p.width; ++x) p.rgb.push_back(Colour(row, x));
    }
    return p;
  }

  // A PNG, BMP or TGA file loaded as an FX image of the screen's format.
  int32_t LoadImage(const std::string& path) {
    const int32_t name = lib.VM_NewStrFromPtr(path.c_str());
    const int32_t bank = lib.VM_Image_Load(name);
    lib.VM_Free(name);
    if (bank <= 0) return 0;
    const int32_t w = lib.VM_Image_QueryLastLoad(0), h = lib.VM_Image_QueryLastLoad(1);
    const int32_t loadedDepth = lib.VM_Image_QueryLastLoad(2);
    const int32_t srcFormat = loadedDepth == 32 ? 5 : loadedDepth == 24 ? 3 : 2;
    const int32_t bytes = loadedDepth == 32 ? 4 : loadedDepth == 24 ? 3 : 2;
    const int32_t image = lib.OV_ImageCreate(screen, w, h, depth, OV_IMAGE_FX);
    const OV_FXBlock* fx = lib.OV_GetFXImagePtr(image);
    lib.RAST_SetSrcBuffer(lib.VM_BankPtr(bank), w * bytes, srcFormat);
    lib.RAST_SetBuffer(fx->fxPixels, fx->fxPitch, fx->fxFormat);
    lib.RAST_SetBufferViewPort(0, 0, w, h);
    lib.RAST_Blit(0, 0, w, h, 0, 0, 0, 0);
    lib.OV_SetCurrentSurface(lib.OV_GetCurrentSurface());
    lib.VM_Free(bank);
    return image;
  }

  ov_host::Imports lib;
  int32_t screen = 0;
  int32_t depth = 0;

 private:
  static uint32_t Widen(uint32_t v, int bits) { return (v << (8 - bits)) | (v >> (2 * bits - 8)); }

  uint32_t Colour(const uint8_t* row, int32_t x) const {
    switch (format_) {
      case 1:
      case 2: {
        const uint8_t* p = row + 2 * x;
        const uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8;
        const int g = format_ == 1 ? 6 : 5;
        const uint32_t r5 = format_ == 1 ? v >> 11 : (v >> 10) & 31;
        return Widen(r5, 5) << 16 | Widen((v >> 5) & ((1u << g) - 1), g) << 8 | Widen(v & 31, 5);
      }
      case 3: {
        const uint8_t* p = row + 3 * x;
        return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
      }
      default: {
        const uint8_t* p = row + 4 * x;
        return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
      }
    }
  }

  bool open_ = false;
  int32_t format_ = 0;
  OV_DisplayDevice* device_ = nullptr;
  OV_DisplaySurface* back_ = nullptr;
};

}  // namespace ov_e2e
