// What the memory display's devices, surfaces and blits share: the format
// table, the device state that outlives its device while surfaces remain,
// the surface record and the call log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <type_traits>
#include <vector>

#include "orvane/ov_memdisplay.h"
#include "orvane/ov_platform.h"

namespace ovmd {

// ---- Pixel formats --------------------------------------------------------

struct FormatInfo {
  int32_t bytesPerPixel;
  OV_PixelFormatDesc desc;
};

// The layout of PixelFormat 1 to 5; null for any other code.
const FormatInfo* FindFormat(int32_t format);

// ---- Device state ---------------------------------------------------------

struct MemSurface;

// The log keeps this many of the latest calls; older ones drop out.
inline constexpr size_t kLogCapacity = 65536;
// Released surfaces keep their record (not their pixels) so that a call on
// one is refused instead of reaching freed memory; the oldest go beyond this.
inline constexpr size_t kKeptReleased = 4096;
inline constexpr int32_t kCallKinds = OVMD_CALL_RELEASE + 1;

// The bookkeeping of one device. The device holds one reference and every
// live surface one, so surfaces stay usable after OVMD_DestroyDevice.
struct DeviceState {
  int32_t refs = 1;
  int32_t format = 0;
  int32_t live = 0;
  int32_t failCreateIn = 0;  // the n-th CreateSurface from now fails; 0: none
  int32_t failLockIn = 0;    // likewise for Lock
  std::vector<OVMD_Call> log;
  size_t logOldest = 0;  // index of the oldest entry once the log is full
  int32_t refused[kCallKinds] = {};
  std::deque<MemSurface*> released;
};

// Drops one reference; the last frees the state and the released records.
void DropDeviceRef(DeviceState* state);

// Appends a call to the log (the oldest drops out when full) and counts a
// negative result as refused. Returns call.result.
int32_t Record(DeviceState& state, const OVMD_Call& call);

// A log entry for a call on `surface`.
OVMD_Call CallOn(int32_t kind, const OV_DisplaySurface* surface);

// Counts one call against a fault-injection counter: true when it is the
// one that must fail.
bool FailsNow(int32_t& countdown);

// ---- Surfaces -------------------------------------------------------------

// Guard bytes before and after each surface's pixels.
inline constexpr size_t kRedZoneBytes = 64;
// The largest pixel buffer a surface may have.
inline constexpr int64_t kMaxSurfaceBytes = INT32_MAX;
inline constexpr int32_t kMaxSide = 32767;

// Guard byte i of a red zone: a pattern that changes along the zone, so a
// stray write of any one value is caught.
constexpr uint8_t GuardByte(size_t i) { return static_cast<uint8_t>(0xA5u ^ (i * 0x1Du)); }

struct MemSurface {
  OV_DisplaySurface base;  // first: the object is handed out as its base
  DeviceState* device;
  uint8_t* block;   // red zone, pixels, red zone; null once released
  uint8_t* pixels;  // block + kRedZoneBytes
  int64_t bytes;    // pitch * height
  int32_t width, height, format, pitch, bytesPerPixel;
  int32_t refs;
  uint32_t key;  // the colour key as a pixel value, while hasKey
  bool hasKey;
  bool locked;
  bool released;
  bool zonesAtRelease;  // the red-zone check made when the pixels were freed
};
static_assert(std::is_standard_layout_v<MemSurface> && offsetof(MemSurface, base) == 0,
              "a surface is handed out as its first member");

// The surface behind an object of this library; null for null or for an
// object of another implementation.
MemSurface* AsSurface(const OV_DisplaySurface* surface);

// A new surface on the device's state: OV_OK and *out, or a negative code.
// Pixels start as 0.
int32_t NewSurface(DeviceState* state, int32_t width, int32_t height, int32_t format,
                   MemSurface** out);

// (0, 0, width, height) of a surface.
OV_Rect WholeRect(const MemSurface& s);

// The two blit operations of the surface ops table.
int32_t SurfaceBlt(OV_DisplaySurface* self, const OV_Rect* dstRect, OV_DisplaySurface* src,
                   const OV_Rect* srcRect, uint32_t flags, uint32_t fillColour);
int32_t SurfaceBltFast(OV_DisplaySurface* self, int32_t x, int32_t y, OV_DisplaySurface* src,
                       const OV_Rect* srcRect, uint32_t flags);

}  // namespace ovmd
