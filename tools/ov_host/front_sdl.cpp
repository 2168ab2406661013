// The windowed front end: an SDL window that shows each frame, its mouse
// fed into the host's mouse device, its close requests counted, and an
// OV_Window whose operations move, size and title the SDL window itself.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tools/ov_host/host.h"

namespace ov_host {
namespace {

// Sizes the window operations may ask for.
constexpr int32_t kMaxWindowSide = 16384;
// Windows' show commands, as the placement block carries them.
constexpr int32_t kShowNormal = 1, kShowMinimised = 2, kShowMaximised = 3;

// The window record's window: every operation reads or changes the SDL
// window, so the record's placement and title follow what is on screen.
class SdlWindowObject : public OV_Window {
 public:
  // Only borrows the SDL window, which WindowedFrontend destroys.
  explicit SdlWindowObject(SDL_Window* window) : OV_Window{&kOps}, window_(window) {}

 private:
  // The downcast holds because kOps is private to this class, so only its own objects carry these
  // functions.
  static SDL_Window* Of(OV_Window* self) { return static_cast<SdlWindowObject*>(self)->window_; }

  // The flags name what to leave alone: with OV_SWP_NOMOVE x and y are ignored, and with
  // OV_SWP_NOSIZE the width and height are not even checked.
  static int32_t SetPosition(OV_Window* self, int32_t x, int32_t y, int32_t width, int32_t height,
                             uint32_t flags) {
    if (!(flags & OV_SWP_NOMOVE)) SDL_SetWindowPosition(Of(self), x, y);
    if (!(flags & OV_SWP_NOSIZE)) {
      if (width < 1 || height < 1 || width > kMaxWindowSide || height > kMaxWindowSide)
        return OV_ERR_INVALID;
      SDL_SetWindowSize(Of(self), width, height);
    }
    return OV_OK;
  }

  // Answers 1 for success and 0 for failure, as SetPlacement does, unlike the operations that
  // return OV_ codes.
  static int32_t GetPlacement(OV_Window* self, OV_WindowPlacement* p) {
    if (p == nullptr) return 0;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(Of(self), &x, &y);
    SDL_GetWindowSize(Of(self), &w, &h);
    const Uint32 state = SDL_GetWindowFlags(Of(self));
    *p = OV_WindowPlacement{};
    p->length = static_cast<int32_t>(sizeof *p);
    // Minimised is tested first, so it wins if SDL reports both states.
    p->showCommand = (state & SDL_WINDOW_MINIMIZED)   ? kShowMinimised
                     : (state & SDL_WINDOW_MAXIMIZED) ? kShowMaximised
                                                      : kShowNormal;
    p->minX = p->minY = p->maxX = p->maxY = -1;
    p->left = x;
    p->top = y;
    // Right and bottom are excluded: a window at x = 100 that is 640 wide has right = 740.
    // SetPlacement subtracts the same way, so a placement read here can be handed back unchanged.
    p->right = x + w;
    p->bottom = y + h;
    return 1;
  }

  // Applies only the rectangle; the show command is not used. The size is checked before either
  // SDL call, so a refused placement changes nothing.
  static int32_t SetPlacement(OV_Window* self, const OV_WindowPlacement* p) {
    if (p == nullptr) return 0;
    // The subtraction is done in 64 bits because the edges can be any 32-bit values.
    const int64_t w = int64_t{p->right} - p->left, h = int64_t{p->bottom} - p->top;
    if (w < 1 || h < 1 || w > kMaxWindowSide || h > kMaxWindowSide) return 0;
    SDL_SetWindowPosition(Of(self), p->left, p->top);
    SDL_SetWindowSize(Of(self), static_cast<int>(w), static_cast<int>(h));
    return 1;
  }

  static int32_t GetFullScreenSize(OV_Window* self, int32_t* width, int32_t* height) {
    SDL_Rect area{};
    // SDL answers a negative index on failure; display 0 is used then.
    const int display = std::max(SDL_GetWindowDisplayIndex(Of(self)), 0);
    // The usable bounds leave out areas that the desktop reserves, such as a task bar, so they can
    // be smaller than the display. Either output pointer may be null.
    if (SDL_GetDisplayUsableBounds(display, &area) != 0) return OV_ERR_GENERIC;
    if (width) *width = area.w;
    if (height) *height = area.h;
    return OV_OK;
  }

  // Copies at most `capacity` bytes, adds no terminating zero and returns the number copied:
  // "ov_host" with a capacity of 5 gives "ov_ho" and 5. The caller must go by the count.
  static int32_t GetTitle(OV_Window* self, char* text, int32_t capacity) {
    const char* title = SDL_GetWindowTitle(Of(self));
    if (text == nullptr || capacity <= 0 || title == nullptr) return 0;
    const int32_t n = static_cast<int32_t>(
        std::min<std::size_t>(std::strlen(title), static_cast<std::size_t>(capacity)));
    std::memcpy(text, title, static_cast<std::size_t>(n));
    return n;
  }

  static int32_t SetTitle(OV_Window* self, const char* text, int32_t length) {
    if (text == nullptr || length < 0) return OV_ERR_INVALID;
    // The text comes with a length and need not end in a zero; the copy supplies the one that SDL
    // needs.
    const std::string title(text, static_cast<std::size_t>(length));
    SDL_SetWindowTitle(Of(self), title.c_str());
    return OV_OK;
  }

  static void* GetInstance(OV_Window*) { return nullptr; }

  static constexpr OV_WindowOps kOps = {&SetPosition,       &GetPlacement, &SetPlacement,
                                        &GetFullScreenSize, &GetTitle,     &SetTitle,
                                        &GetInstance};
  SDL_Window* window_;
};

// SDL's button numbers to the mouse's button bits.
uint32_t ButtonBit(Uint8 button) {
  // The bits are those that FollowMouse::SetButtons keeps, with SDL's first extra button as button
  // 4.
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 1u;
    case SDL_BUTTON_RIGHT:
      return 2u;
    case SDL_BUTTON_MIDDLE:
      return 4u;
    case SDL_BUTTON_X1:
      return 8u;
    default:
      // No bit, so pressing or releasing another button leaves the mask as it was.
      return 0u;
  }
}

// Owns the SDL window, renderer and texture. Open must succeed before Window, Pump or Present is
// used, which MakeWindowedFrontend sees to.
class WindowedFrontend : public Frontend {
 public:
  WindowedFrontend(const Options& options) : options_(options) {}
  WindowedFrontend(const WindowedFrontend&) = delete;
  WindowedFrontend& operator=(const WindowedFrontend&) = delete;

  // Releases in the reverse order of creation, since the texture belongs to the renderer and the
  // renderer to the window. The null tests matter because this also runs after an Open that
  // stopped partway.
  ~WindowedFrontend() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Creates things in the order they depend on each other and returns at the first failure,
  // leaving what was already made to the destructor.
  bool Open(std::string& error) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as unset. One usable display of either kind is
    // enough.
    if ((x11 == nullptr || !*x11) && (wayland == nullptr || !*wayland)) {
      error = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
      return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
#ifdef SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE
    // Closing the window is one close request, not also a quit event.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Failed("SDL cannot start its video", error);
    window_ = SDL_CreateWindow("ov_host", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options_.width, options_.height, SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) return Failed("SDL cannot open a window", error);
    // Tries a renderer that waits for the display's refresh, then whichever SDL picks, then the
    // software one; only when all three fail is there an error.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) return Failed("SDL cannot make a renderer", error);
    // Mouse events arrive in screen pixels whatever the window's size.
    SDL_RenderSetLogicalSize(renderer_, options_.width, options_.height);
    // The texture has the screen's size, not the window's, and SDL scales it when drawing. RGB888
    // here is a 32-bit word with an unused top byte, the layout of Frame's words, so rows can be
    // uploaded without conversion.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 options_.width, options_.height);
    if (texture_ == nullptr) return Failed("SDL cannot make the frame's texture", error);
    // The dump folder is made here so that a bad path fails at the start and not at the first
    // frame.
    if (!options_.dumpDir.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(options_.dumpDir, ec);
      if (ec || !std::filesystem::is_directory(options_.dumpDir, ec)) {
        error = "cannot make the folder " + options_.dumpDir;
        return false;
      }
    }
    object_ = std::make_unique<SdlWindowObject>(window_);
    return true;
  }

  OV_Window* Window() override { return object_.get(); }

  // Empties the event queue and returns how many closes were asked for. Without followInput the
  // mouse events are still taken off the queue but change nothing, so a scripted path is not
  // disturbed while closing still works.
  int32_t Pump(FollowMouse& mouse, bool followInput) override {
    int32_t closes = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          ++closes;
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) ++closes;
          break;
        case SDL_MOUSEMOTION:
          // The logical size set in Open has already turned these into screen coordinates, and
          // SetTarget clamps them.
          if (followInput) mouse.SetTarget(e.motion.x, e.motion.y);
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          if (!followInput) break;
          // Events tell only of changes, so the held buttons are kept from one Pump to the next:
          // left down gives 1, right down then 3, left up then 2.
          buttons_ = e.type == SDL_MOUSEBUTTONDOWN ? buttons_ | ButtonBit(e.button.button)
                                                   : buttons_ & ~ButtonBit(e.button.button);
          // The position comes with the click, so a press is reported where it happened even if no
          // motion event came before it.
          mouse.SetTarget(e.button.x, e.button.y);
          mouse.SetButtons(buttons_);
          break;
        // A flipped wheel reports the opposite sign, which is turned back so that a step counts
        // the same on every system.
        case SDL_MOUSEWHEEL:
          if (followInput)
            mouse.AddWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
          break;
        default:
          break;
      }
    }
    return closes;
  }

  // The frame must have the size given in the options: SDL reads as many rows as the texture has,
  // each frame.width * 4 bytes apart.
  bool Present(const Frame& frame, int64_t index, std::string& error) override {
    if (SDL_UpdateTexture(texture_, nullptr, frame.xrgb.data(), frame.width * 4) != 0 ||
        SDL_RenderClear(renderer_) != 0 ||
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0)
      return Failed("SDL cannot show the frame", error);
    // What was drawn, read back before it is shown (the back buffer is
    // undefined after the swap).
    if (!options_.dumpDir.empty() && !Dump(index, error)) return false;
    // With the first choice of renderer this call can wait for the display's refresh, which paces
    // the program.
    SDL_RenderPresent(renderer_);
    return true;
  }

 private:
  // Returns false so that callers can report and leave in one statement. Call it straight after
  // the SDL call that failed, before another can replace the message.
  bool Failed(const char* what, std::string& error) {
    error = std::string(what) + ": " + SDL_GetError();
    return false;
  }

  // Saves what the renderer drew, at the size of its output and not of the frame: with a window
  // enlarged to 1280 x 960, the PNG has that size too.
  bool Dump(int64_t index, std::string& error) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w < 1 || h < 1)
      return Failed("SDL cannot tell the window's size", error);
    Frame shown;
    shown.width = w;
    shown.height = h;
    shown.xrgb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, shown.xrgb.data(),
                             w * 4) != 0)
      return Failed("SDL cannot read the window's pixels back", error);
    // The top byte of an RGB888 pixel is unused and may hold anything, while a Frame word has 0
    // there.
    for (uint32_t& p : shown.xrgb) p &= 0xFFFFFFu;
    return WritePng(FrameFileName(options_.dumpDir, index), shown, error);
  }

  // A reference, so the options must outlive the front end.
  const Options& options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::unique_ptr<SdlWindowObject> object_;
  uint32_t buttons_ = 0;
};

}  // namespace

// If Open fails, the unique_ptr destroys the front end and with it whatever was already created.
std::unique_ptr<Frontend> MakeWindowedFrontend(const Options& options, std::string& error) {
  auto front = std::make_unique<WindowedFrontend>(options);
  if (!front->Open(error)) return nullptr;
  return front;
}

// The build without SDL2 defines the same two functions with other answers, so a program links
// just one of the two sources.
bool WindowedFrontendBuilt() { return true; }

}  // namespace ov_host
