// Windows in memory: a placement block, a full-screen size and a title, with
// a count of the calls made and a placement read that can be told to fail.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <type_traits>

#include "orvane/ov_memdisplay.h"
#include "orvane/ov_platform.h"
#include "tools/memdisplay/mem_display.h"

namespace ovmd {
namespace {

// The call kinds of OVMD_WindowCalls.
enum WindowCall : int32_t {
  kSetPosition = 1,
  kGetPlacement,
  kSetPlacement,
  kGetFullScreenSize,
  kGetTitle,
  kSetTitle,
  kGetInstance,
};

constexpr int32_t kPlacementLength = static_cast<int32_t>(sizeof(OV_WindowPlacement));

// What a failed placement read leaves in the caller's block, as a platform
// may: every byte this value, so a caller that uses the block anyway shows.
constexpr uint8_t kFailedReadByte = 0x5A;

// Show command of a window in its normal state.
constexpr int32_t kShowNormal = 1;

// The module every window of this library belongs to.
const char g_module = 0;

struct MemWindow {
  OV_Window base;  // first: the object is handed out as its base
  OV_WindowPlacement placement;
  int32_t fullWidth, fullHeight;
  std::string title;
  int32_t calls = 0;
  int32_t lastCall = 0;
  int32_t failPlacementIn = 0;
};
static_assert(std::is_standard_layout_v<MemWindow> && offsetof(MemWindow, base) == 0,
              "a window is handed out as its first member");

int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

MemWindow* AsWindow(const OV_Window* window);

// The window behind self with the call counted.
MemWindow& Called(OV_Window* self, WindowCall kind) {
  MemWindow& w = *AsWindow(self);
  ++w.calls;
  w.lastCall = kind;
  return w;
}

int32_t SetPosition(OV_Window* self, int32_t x, int32_t y, int32_t width, int32_t height,
                    uint32_t flags) {
  MemWindow& w = Called(self, kSetPosition);
  OV_WindowPlacement& p = w.placement;
  if (!(flags & OV_SWP_NOSIZE) && (width < 0 || height < 0)) return OV_ERR_INVALID;
  const int64_t oldWidth = int64_t{p.right} - p.left;
  const int64_t oldHeight = int64_t{p.bottom} - p.top;
  if (!(flags & OV_SWP_NOMOVE)) {
    p.left = x;
    p.top = y;
  }
  p.right = Saturate(p.left + ((flags & OV_SWP_NOSIZE) ? oldWidth : width));
  p.bottom = Saturate(p.top + ((flags & OV_SWP_NOSIZE) ? oldHeight : height));
  return OV_OK;
}

// A block whose length word is not 44 is refused, as the platform does.
int32_t GetPlacement(OV_Window* self, OV_WindowPlacement* placement) {
  MemWindow& w = Called(self, kGetPlacement);
  if (!placement) return 0;
  if (FailsNow(w.failPlacementIn) || placement->length != kPlacementLength) {
    std::memset(placement, kFailedReadByte, sizeof *placement);
    return 0;
  }
  *placement = w.placement;
  return 1;
}

int32_t SetPlacement(OV_Window* self, const OV_WindowPlacement* placement) {
  MemWindow& w = Called(self, kSetPlacement);
  if (!placement || placement->length != kPlacementLength) return 0;
  w.placement = *placement;
  return 1;
}

int32_t GetFullScreenSize(OV_Window* self, int32_t* width, int32_t* height) {
  const MemWindow& w = Called(self, kGetFullScreenSize);
  if (!width || !height) return OV_ERR_INVALID;
  *width = w.fullWidth;
  *height = w.fullHeight;
  return OV_OK;
}

int32_t GetTitle(OV_Window* self, char* text, int32_t capacity) {
  const MemWindow& w = Called(self, kGetTitle);
  if (!text || capacity <= 0) return 0;
  const auto count =
      static_cast<int32_t>(std::min<size_t>(w.title.size(), static_cast<size_t>(capacity)));
  std::memcpy(text, w.title.data(), static_cast<size_t>(count));
  if (count < capacity) text[count] = '\0';
  return count;
}

int32_t SetTitle(OV_Window* self, const char* text, int32_t length) {
  MemWindow& w = Called(self, kSetTitle);
  if (length < 0 || (!text && length > 0)) return OV_ERR_INVALID;
  w.title.assign(text ? text : "", static_cast<size_t>(length));
  return OV_OK;
}

void* GetInstance(OV_Window* self) {
  Called(self, kGetInstance);
  return const_cast<char*>(&g_module);
}

constexpr OV_WindowOps kWindowOps = {SetPosition, GetPlacement, SetPlacement, GetFullScreenSize,
                                     GetTitle,    SetTitle,     GetInstance};

// The window behind an object of this library; null for null or for an
// object of another implementation.
MemWindow* AsWindow(const OV_Window* window) {
  if (!window || window->ops != &kWindowOps) return nullptr;
  return reinterpret_cast<MemWindow*>(const_cast<OV_Window*>(window));
}

}  // namespace
}  // namespace ovmd

using namespace ovmd;

extern "C" {

OVMD_API OV_Window* OVMD_CreateWindow(int32_t x, int32_t y, int32_t width, int32_t height,
                                      int32_t fullWidth, int32_t fullHeight) {
  auto* w = new (std::nothrow) MemWindow{};
  if (!w) return nullptr;
  w->base.ops = &kWindowOps;
  w->placement.length = kPlacementLength;
  w->placement.showCommand = kShowNormal;
  w->placement.left = x;
  w->placement.top = y;
  w->placement.right = Saturate(int64_t{x} + width);
  w->placement.bottom = Saturate(int64_t{y} + height);
  w->fullWidth = fullWidth;
  w->fullHeight = fullHeight;
  return &w->base;
}

OVMD_API void OVMD_DestroyWindow(OV_Window* window) { delete AsWindow(window); }

OVMD_API const char* OVMD_WindowTitle(const OV_Window* window) {
  const MemWindow* w = AsWindow(window);
  return w ? w->title.c_str() : "";
}

OVMD_API void OVMD_WindowRect(const OV_Window* window, OV_Rect* normal) {
  const MemWindow* w = AsWindow(window);
  if (!normal) return;
  *normal =
      w ? OV_Rect{w->placement.left, w->placement.top, w->placement.right, w->placement.bottom}
        : OV_Rect{};
}

OVMD_API int32_t OVMD_WindowCalls(const OV_Window* window, int32_t* lastCall) {
  const MemWindow* w = AsWindow(window);
  if (lastCall) *lastCall = w ? w->lastCall : 0;
  return w ? w->calls : 0;
}

OVMD_API void OVMD_WindowFailPlacement(OV_Window* window, int32_t n) {
  if (MemWindow* w = AsWindow(window)) w->failPlacementIn = std::max(n, 0);
}

}  // extern "C"
