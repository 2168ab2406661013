// The host window's services: moving, sizing, centring and titling the
// window of a window bank or of a bare handle, and its close requests. Every
// read of the placement goes through one helper, which keeps a failed read
// from leaving anything behind; positions and sizes are those of the normal
// rectangle.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "orvane/ov_platform.h"
#include "orvane/ov_vm.h"
#include "vm/gfx/gfx.h"
#include "vm/strings/str_bank.h"

using ovm::gfx::WindowOf;

namespace {

// The most title characters a read copies.
constexpr int32_t kTitleCapacity = 1024;

constexpr int32_t kPlacementLength = static_cast<int32_t>(sizeof(OV_WindowPlacement));

// A 64-bit sum or difference of window coordinates, kept inside 32 bits.
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// The operations of a handle; null for a null handle or a handle without a table.
const OV_WindowOps* OpsOf(const OV_Window* hwnd) { return hwnd ? hwnd->ops : nullptr; }

// Reads hwnd's placement into *out with the length word set first. Returns
// the platform's result (0: failed); *out changes only on success, so a
// block the platform left half written is never used.
int32_t ReadPlacement(OV_Window* hwnd, OV_WindowPlacement* out) {
  const OV_WindowOps* ops = OpsOf(hwnd);
  if (!ops || !ops->GetPlacement) return 0;
  OV_WindowPlacement p{};
  p.length = kPlacementLength;
  const int32_t result = ops->GetPlacement(hwnd, &p);
  if (result != 0) *out = p;
  return result;
}

// Applies the normal rectangle of p; the platform's result, 0 when it cannot.
int32_t ApplyPlacement(OV_Window* hwnd, const OV_WindowPlacement& p) {
  const OV_WindowOps* ops = OpsOf(hwnd);
  return ops && ops->SetPlacement ? ops->SetPlacement(hwnd, &p) : 0;
}

// Moves or resizes hwnd without changing its z-order.
void SetPosition(OV_Window* hwnd, int32_t x, int32_t y, int32_t width, int32_t height,
                 uint32_t keep) {
  const OV_WindowOps* ops = OpsOf(hwnd);
  if (ops && ops->SetPosition) ops->SetPosition(hwnd, x, y, width, height, keep | OV_SWP_NOZORDER);
}

// The full-screen area; false when the platform cannot tell.
bool FullScreenSize(OV_Window* hwnd, int32_t* width, int32_t* height) {
  const OV_WindowOps* ops = OpsOf(hwnd);
  *width = 0;
  *height = 0;
  return ops && ops->GetFullScreenSize && ops->GetFullScreenSize(hwnd, width, height) >= 0;
}

// The handle of window bank n when it has an operations table, else null.
OV_Window* HandleOf(int32_t window) {
  const WindowRecord* record = WindowOf(window);
  return record && OpsOf(record->hwnd) ? record->hwnd : nullptr;
}

// Reads the placement of window bank n into its record. The platform's code
// runs in between, so the record is looked up again before it is written.
int32_t RefreshPlacement(int32_t window) {
  OV_Window* hwnd = HandleOf(window);
  OV_WindowPlacement p{};
  const int32_t result = hwnd ? ReadPlacement(hwnd, &p) : 0;
  WindowRecord* record = result != 0 ? WindowOf(window) : nullptr;
  if (record) record->placement = p;
  return record ? result : 0;
}

// The record's normal rectangle after a refresh: the last placement read
// that succeeded. A zero rectangle for a number that is not a window.
OV_WindowPlacement CurrentPlacement(int32_t window) {
  RefreshPlacement(window);
  const WindowRecord* record = HandleOf(window) ? WindowOf(window) : nullptr;
  return record ? record->placement : OV_WindowPlacement{};
}

// Reads the placement, lets edit change it with the full-screen size at
// hand, stores it in the record and applies it. 0 when any step cannot run.
template <class Edit>
int32_t EditPlacement(int32_t window, Edit&& edit) {
  OV_Window* hwnd = HandleOf(window);
  int32_t fw = 0, fh = 0;
  if (!hwnd || !FullScreenSize(hwnd, &fw, &fh) || RefreshPlacement(window) == 0) return 0;
  WindowRecord* record = WindowOf(window);
  edit(record->placement, fw, fh);
  const OV_WindowPlacement p = record->placement;
  return ApplyPlacement(hwnd, p);
}

}  // namespace

extern "C" {

// ---- Window banks -----------------------------------------------------------

// The result of the placement read that follows the move.
OV_VM_API int32_t OV_PositionWindow(int32_t window, int32_t x, int32_t y) {
  OV_Window* hwnd = HandleOf(window);
  if (!hwnd) return 0;
  SetPosition(hwnd, x, y, 0, 0, OV_SWP_NOSIZE);
  return RefreshPlacement(window);
}

// The result of the placement read that follows the resize.
OV_VM_API int32_t OV_SizeWindow(int32_t window, int32_t width, int32_t height) {
  OV_Window* hwnd = HandleOf(window);
  if (!hwnd) return 0;
  SetPosition(hwnd, 0, 0, width, height, OV_SWP_NOMOVE);
  return RefreshPlacement(window);
}

// left = fw / 2 - w / 2, top = fh / 2 - h / 2, the size kept; the result of
// applying it.
OV_VM_API int32_t OV_CenterWindow(int32_t window) {
  return EditPlacement(window, [](OV_WindowPlacement& p, int32_t fw, int32_t fh) {
    const int64_t w = int64_t{p.right} - p.left;
    const int64_t h = int64_t{p.bottom} - p.top;
    const int64_t left = fw / 2 - w / 2;
    const int64_t top = fh / 2 - h / 2;
    p.left = Saturate(left);
    p.top = Saturate(top);
    p.right = Saturate(left + w);
    p.bottom = Saturate(top + h);
  });
}

// The normal rectangle becomes (0, 0, fw, fh); the result of applying it.
OV_VM_API int32_t OV_FullScreenWindow(int32_t window) {
  return EditPlacement(window, [](OV_WindowPlacement& p, int32_t fw, int32_t fh) {
    p.left = 0;
    p.top = 0;
    p.right = fw;
    p.bottom = fh;
  });
}

OV_VM_API int32_t OV_GetWindowX(int32_t window) { return CurrentPlacement(window).left; }

OV_VM_API int32_t OV_GetWindowY(int32_t window) { return CurrentPlacement(window).top; }

OV_VM_API int32_t OV_GetWindowWidth(int32_t window) {
  const OV_WindowPlacement p = CurrentPlacement(window);
  return Saturate(int64_t{p.right} - p.left);
}

OV_VM_API int32_t OV_GetWindowHeight(int32_t window) {
  const OV_WindowPlacement p = CurrentPlacement(window);
  return Saturate(int64_t{p.bottom} - p.top);
}

OV_VM_API OV_Window* OV_GetWindowHandle(int32_t window) {
  const WindowRecord* record = WindowOf(window);
  return record ? record->hwnd : nullptr;
}

OV_VM_API int32_t OV_GetWindowClose(int32_t window) {
  WindowRecord* record = WindowOf(window);
  if (!record || record->closeRequests <= 0) return 0;
  --record->closeRequests;
  return 1;
}

// The title, cut to 1024 characters, becomes the string's text; the string
// first grows to hold 1024 characters. Returns the length stored, 0 when
// nothing was (window or string not usable, or no room).
OV_VM_API int32_t OV_GetWindowTitle(int32_t window, int32_t string) {
  OV_Window* hwnd = HandleOf(window);
  if (!hwnd || !hwnd->ops->GetTitle || !ovm::ViewStr(string).IsStr()) return 0;
  char title[kTitleCapacity];
  const int32_t copied =
      std::clamp(hwnd->ops->GetTitle(hwnd, title, kTitleCapacity), 0, kTitleCapacity);
  return ovm::StrWriteText(string, title, copied, kTitleCapacity);
}

// The string's characters, by its own length, become the title. 1 when the
// title was handed to the window, else 0.
OV_VM_API int32_t OV_SetWindowTitle(int32_t window, int32_t string) {
  OV_Window* hwnd = HandleOf(window);
  const ovm::StrView text = ovm::ViewStr(string);
  if (!hwnd || !hwnd->ops->SetTitle || !text.IsStr()) return 0;
  hwnd->ops->SetTitle(hwnd, reinterpret_cast<const char*>(text.chars), text.len);
  return 1;
}

// ---- Bare handles -------------------------------------------------------------

OV_VM_API int32_t OV_PositionHWND(OV_Window* hwnd, int32_t x, int32_t y) {
  if (!OpsOf(hwnd)) return 0;
  SetPosition(hwnd, x, y, 0, 0, OV_SWP_NOSIZE);
  OV_WindowPlacement p{};
  return ReadPlacement(hwnd, &p);
}

OV_VM_API int32_t OV_GetHWNDX(OV_Window* hwnd) {
  OV_WindowPlacement p{};
  return ReadPlacement(hwnd, &p) != 0 ? p.left : 0;
}

OV_VM_API int32_t OV_GetHWNDY(OV_Window* hwnd) {
  OV_WindowPlacement p{};
  return ReadPlacement(hwnd, &p) != 0 ? p.top : 0;
}

// The normal rectangle becomes (x, y, x + width, y + height); the result of
// applying it, 0 when the placement cannot be read.
OV_VM_API int32_t OV_ShapeHWND(OV_Window* hwnd, int32_t x, int32_t y, int32_t width,
                               int32_t height) {
  OV_WindowPlacement p{};
  if (ReadPlacement(hwnd, &p) == 0) return 0;
  p.left = x;
  p.top = y;
  p.right = Saturate(int64_t{x} + width);
  p.bottom = Saturate(int64_t{y} + height);
  return ApplyPlacement(hwnd, p);
}

}  // extern "C"
