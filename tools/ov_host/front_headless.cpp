// The headless front end: each frame a PNG file, the window in memory.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/ov_host/host.h"

namespace ov_host {
namespace {

// The full-screen area the memory window reports.
constexpr int32_t kFullWidth = 1920;
constexpr int32_t kFullHeight = 1080;

// Owns the window passed to it and destroys it through the same library. It keeps only a reference
// to the imports, so they must outlive it. Copying is disabled because two copies would destroy
// one window twice.
class HeadlessFrontend : public Frontend {
 public:
  HeadlessFrontend(const Imports& lib, std::string dir, OV_Window* window)
      : lib_(lib), dir_(std::move(dir)), window_(window) {}
  HeadlessFrontend(const HeadlessFrontend&) = delete;
  HeadlessFrontend& operator=(const HeadlessFrontend&) = delete;
  ~HeadlessFrontend() override { lib_.OVMD_DestroyWindow(window_); }

  OV_Window* Window() override { return window_; }
  // There are no events to read, so the mouse is left alone and no close request is ever reported.
  int32_t Pump(FollowMouse&, bool) override { return 0; }

  // The path is printed only once its file is complete, and flushed at once so that a program
  // reading the output can open each frame as it arrives.
  bool Present(const Frame& frame, int64_t index, std::string& error) override {
    const std::string path = FrameFileName(dir_, index);
    if (!WritePng(path, frame, error)) return false;
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
    return true;
  }

 private:
  const Imports& lib_;
  std::string dir_;
  OV_Window* window_;
};

}  // namespace

// The folder is made before the window, so a failure there has nothing to release.
std::unique_ptr<Frontend> MakeHeadlessFrontend(const Imports& lib, const Options& options,
                                               std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(options.outDir, ec);
  // A folder that already exists is no error; the second test catches a path that is something
  // else.
  if (ec || !std::filesystem::is_directory(options.outDir, ec)) {
    error = "cannot make the output folder " + options.outDir;
    return nullptr;
  }
  OV_Window* window =
      lib.OVMD_CreateWindow(0, 0, options.width, options.height, kFullWidth, kFullHeight);
  if (window == nullptr) {
    error = "cannot create the memory window";
    return nullptr;
  }
  // From here on the front end owns the window.
  return std::make_unique<HeadlessFrontend>(lib, options.outDir, window);
}

}  // namespace ov_host
