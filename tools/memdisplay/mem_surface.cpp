// Display surfaces in plain memory: pixels between two red zones, the lock
// rules, the colour key, reference counting, and the queries for hosts and
// tests.
#include <cstdlib>
#include <new>

#include "common/colour_word.h"
#include "mem_display.h"

namespace ovmd {
namespace {

// Implements surfaces as reference-counted records around one heap block, with guard bytes on both
// sides of the pixels. NewSurface builds the block and takes a reference on the device state; the
// operations in the ops table then find the record through AsSurface, decide a result and file it
// with Record. The last Release frees the pixels but normally keeps the record, so that a late
// call is still recognised and refused. The OVMD_ queries at the end read the same records without
// logging, and most treat a released surface like no surface.
int32_t Lock(OV_DisplaySurface* self, OV_LockedSurface* out);
int32_t Unlock(OV_DisplaySurface* self);
int32_t SetColourKey(OV_DisplaySurface* self, uint32_t low, uint32_t high);
int32_t Release(OV_DisplaySurface* self);

constexpr OV_DisplaySurfaceOps kSurfaceOps = {Lock,           Unlock,       SurfaceBlt,
                                              SurfaceBltFast, SetColourKey, Release};

// Reads through block, so it may be called only before the pixels are freed. The second zone
// starts at pixels + bytes, after the padding of the last row.
bool ZonesIntact(const MemSurface& s) {
  const uint8_t* after = s.pixels + s.bytes;
  for (size_t i = 0; i < kRedZoneBytes; ++i) {
    if (s.block[i] != GuardByte(i) || after[i] != GuardByte(i)) return false;
  }
  return true;
}

// A live surface of this library; null for a released one too.
MemSurface* LiveSurface(const OV_DisplaySurface* surface) {
  MemSurface* s = AsSurface(surface);
  return s && !s->released ? s : nullptr;
}

// A size or format word of a live surface; 0 for anything else.
int32_t LiveField(const OV_DisplaySurface* surface, int32_t MemSurface::*field) {
  const MemSurface* s = LiveSurface(surface);
  return s ? s->*field : 0;
}

int32_t Lock(OV_DisplaySurface* self, OV_LockedSurface* out) {
  MemSurface* s = AsSurface(self);
  if (!s) return OV_ERR_INVALID;
  OVMD_Call call = CallOn(OVMD_CALL_LOCK, self);
  // A released surface fails before the injected failure counts the call.
  if (s->released) {
    call.result = OV_ERR_INVALID;
    return Record(*s->device, call);
  }
  // The countdown is spent before the other checks, so a Lock that would be refused for a null out
  // or an existing lock counts too, and reports the injected error when its turn comes.
  if (FailsNow(s->device->failLockIn)) {
    call.result = OV_ERR_GENERIC;
  } else if (!out) {
    call.result = OV_ERR_INVALID;
  } else if (s->locked) {
    call.result = OV_ERR_LOCKED;
  } else {
    // Locks do not nest: one flag is set here, and both blits refuse the surface until Unlock
    // clears it.
    s->locked = true;
    out->pixels = s->pixels;
    out->pitch = s->pitch;
    out->width = s->width;
    out->height = s->height;
    // FindFormat cannot return null here, because NewSurface accepts only formats it finds.
    out->format = FindFormat(s->format)->desc;
    call.result = OV_OK;
  }
  return Record(*s->device, call);
}

int32_t Unlock(OV_DisplaySurface* self) {
  MemSurface* s = AsSurface(self);
  if (!s) return OV_ERR_INVALID;
  OVMD_Call call = CallOn(OVMD_CALL_UNLOCK, self);
  if (s->released) {
    call.result = OV_ERR_INVALID;
  } else if (!s->locked) {
    call.result = OV_ERR_NOT_LOCKED;
  } else {
    s->locked = false;
    call.result = OV_OK;
  }
  return Record(*s->device, call);
}

int32_t SetColourKey(OV_DisplaySurface* self, uint32_t low, uint32_t high) {
  MemSurface* s = AsSurface(self);
  if (!s) return OV_ERR_INVALID;
  OVMD_Call call = CallOn(OVMD_CALL_SETCOLOURKEY, self);
  call.colour = low;
  if (s->released) {
    call.result = OV_ERR_INVALID;
  } else if (low != high) {
    call.result = OV_ERR_UNSUPPORTED;
  } else {
    // Stored as a pixel value in the surface's own format, so the keyed row copy can compare it
    // directly with the pixels it loads. The key may be changed while the surface is locked.
    s->key = ov_colour::PixelForFormat(low, s->format);
    s->hasKey = true;
    call.result = OV_OK;
  }
  return Record(*s->device, call);
}

// Frees the pixels and keeps the record among the device's released ones.
void Retire(MemSurface* s) {
  DeviceState& state = *s->device;
  // Must come before the free, since OVMD_RedZonesIntact can answer for a released surface only
  // from this saved result.
  s->zonesAtRelease = ZonesIntact(*s);
  std::free(s->block);
  s->block = s->pixels = nullptr;
  s->released = true;
  s->locked = false;
  --state.live;
  try {
    state.released.push_back(s);
  } catch (const std::bad_alloc&) {
    delete s;  // not kept: a later call on it is the caller's fault alone
    return;
  }
  // At 4097 records the front one, released longest ago, is deleted. The record just added is at
  // the back and stays.
  if (state.released.size() > kKeptReleased) {
    delete state.released.front();
    state.released.pop_front();
  }
}

int32_t Release(OV_DisplaySurface* self) {
  MemSurface* s = AsSurface(self);
  if (!s) return OV_ERR_INVALID;
  // Taken now because Retire may delete s when it cannot keep the record.
  DeviceState* state = s->device;
  OVMD_Call call = CallOn(OVMD_CALL_RELEASE, self);
  if (s->released) {
    call.result = OV_ERR_INVALID;
    return Record(*state, call);
  }
  // The logged result is the number of references left, so it is positive until the last one goes.
  call.result = --s->refs;
  if (s->refs > 0) return Record(*state, call);
  Retire(s);
  // Logging has to precede DropDeviceRef, which may free the state. The entry carries the
  // surface's address only as a value, so it does not matter whether s still exists.
  Record(*state, call);
  DropDeviceRef(state);  // may free the state and s with it
  return OV_OK;
}

}  // namespace

// A released record keeps its ops pointer and still passes, so callers must test released
// themselves or go through LiveSurface.
MemSurface* AsSurface(const OV_DisplaySurface* surface) {
  if (!surface || surface->ops != &kSurfaceOps) return nullptr;
  return reinterpret_cast<MemSurface*>(const_cast<OV_DisplaySurface*>(surface));
}

int32_t NewSurface(DeviceState* state, int32_t width, int32_t height, int32_t format,
                   MemSurface** out) {
  *out = nullptr;
  const FormatInfo* f = FindFormat(format);
  if (!f) return OV_ERR_UNSUPPORTED;
  if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) return OV_ERR_INVALID;
  // pitch = width * bytes per pixel, rounded up to a multiple of 4
  const int64_t pitch = (int64_t{width} * f->bytesPerPixel + 3) / 4 * 4;
  // Computed in 64 bits: 32767 x 32767 pixels of 4 bytes give 4294705156, which would overflow
  // int32_t before the limit could refuse it. For the pitch, 5 pixels of 3 bytes make 15, rounded
  // up to 16.
  const int64_t bytes = pitch * height;
  if (bytes > kMaxSurfaceBytes) return OV_ERR_OUT_OF_MEMORY;
  auto* s = new (std::nothrow) MemSurface{};
  if (!s) return OV_ERR_OUT_OF_MEMORY;
  // calloc supplies the zeroed pixels, and Retire must release the block with std::free. The extra
  // 128 bytes are the two guard zones.
  s->block = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes) + 2 * kRedZoneBytes, 1));
  if (!s->block) {
    delete s;
    return OV_ERR_OUT_OF_MEMORY;
  }
  s->pixels = s->block + kRedZoneBytes;
  for (size_t i = 0; i < kRedZoneBytes; ++i) {
    s->block[i] = GuardByte(i);
    s->pixels[bytes + static_cast<int64_t>(i)] = GuardByte(i);
  }
  s->base.ops = &kSurfaceOps;
  s->device = state;
  s->bytes = bytes;
  s->width = width;
  s->height = height;
  s->format = format;
  s->pitch = static_cast<int32_t>(pitch);
  s->bytesPerPixel = f->bytesPerPixel;
  s->refs = 1;
  // Counted only after the last step that can fail, so a refused creation leaves the state
  // unchanged. DropDeviceRef in Release undoes the reference, and Retire the live count.
  ++state->refs;
  ++state->live;
  *out = s;
  return OV_OK;
}

OV_Rect WholeRect(const MemSurface& s) { return {0, 0, s.width, s.height}; }

}  // namespace ovmd

using namespace ovmd;

extern "C" {

// Returns the new count. A released surface gives 0 and cannot be revived.
OVMD_API int32_t OVMD_AddRef(OV_DisplaySurface* surface) {
  MemSurface* s = LiveSurface(surface);
  return s ? ++s->refs : 0;
}

// Gives direct access without a lock; the pointer is valid until the last Release.
OVMD_API void* OVMD_Pixels(const OV_DisplaySurface* surface, int32_t* pitch) {
  const MemSurface* s = LiveSurface(surface);
  if (pitch) *pitch = s ? s->pitch : 0;
  return s ? s->pixels : nullptr;
}

OVMD_API int32_t OVMD_Width(const OV_DisplaySurface* surface) {
  return LiveField(surface, &MemSurface::width);
}

OVMD_API int32_t OVMD_Height(const OV_DisplaySurface* surface) {
  return LiveField(surface, &MemSurface::height);
}

OVMD_API int32_t OVMD_Format(const OV_DisplaySurface* surface) {
  return LiveField(surface, &MemSurface::format);
}

OVMD_API int32_t OVMD_IsLocked(const OV_DisplaySurface* surface) {
  const MemSurface* s = LiveSurface(surface);
  return s && s->locked ? 1 : 0;
}

OVMD_API int32_t OVMD_IsReleased(const OV_DisplaySurface* surface) {
  // Uses AsSurface, because LiveSurface would hide the released records asked about here.
  const MemSurface* s = AsSurface(surface);
  return s && s->released ? 1 : 0;
}

OVMD_API int32_t OVMD_RedZonesIntact(const OV_DisplaySurface* surface) {
  const MemSurface* s = AsSurface(surface);
  if (!s) return 0;
  return (s->released ? s->zonesAtRelease : ZonesIntact(*s)) ? 1 : 0;
}

// The key comes back as a pixel value of the surface's format, not as the colour word that was
// set. Without a key, *key is left untouched.
OVMD_API int32_t OVMD_ColourKey(const OV_DisplaySurface* surface, uint32_t* key) {
  const MemSurface* s = LiveSurface(surface);
  if (!s || !s->hasKey) return 0;
  if (key) *key = s->key;
  return 1;
}

}  // extern "C"
