// Display devices: surface creation from requests, the device state that
// outlives the device while its surfaces remain, fault injection and the
// call log.
#include <new>

#include "common/colour_word.h"
#include "mem_display.h"

namespace ovmd {
namespace {

// Hands out display devices as objects with an ops table and keeps their bookkeeping in a
// separately allocated DeviceState. A create call is checked, passed to NewSurface and then filed
// in the log through Record, whether it succeeded or not. The device holds one reference on the
// state and each live surface another, so OVMD_DestroyDevice frees the handle at once while the
// state goes with the last reference. Log, refusal counts and fault counters sit in that state
// without any locking, so calls on a device and its surfaces must not run at the same time.
struct MemDevice {
  OV_DisplayDevice base;  // first: the object is handed out as its base
  DeviceState* state;
};
static_assert(std::is_standard_layout_v<MemDevice> && offsetof(MemDevice, base) == 0,
              "a device is handed out as its first member");

constexpr uint32_t kKnownCaps = OV_CAPS_VIDEOMEMORY | OV_CAPS_SYSTEMMEMORY | OV_CAPS_TEXTURE;
constexpr uint32_t kKnownMembers = OV_REQ_CAPS | OV_REQ_WIDTH | OV_REQ_HEIGHT | OV_REQ_PIXELFORMAT |
                                   OV_REQ_TEXTURESTAGE | OV_REQ_SRCCOLOURKEY;

int32_t CreateSurfaceOp(OV_DisplayDevice* self, const OV_SurfaceRequest* request,
                        OV_DisplaySurface** out);

constexpr OV_DisplayDeviceOps kDeviceOps = {CreateSurfaceOp};

// The address of kDeviceOps serves as the type tag, and the cast back relies on base being the
// first member. The check reads device->ops, so a device must not be passed in after
// OVMD_DestroyDevice.
MemDevice* AsDevice(const OV_DisplayDevice* device) {
  if (!device || device->ops != &kDeviceOps) return nullptr;
  return reinterpret_cast<MemDevice*>(const_cast<OV_DisplayDevice*>(device));
}

// The surface a valid request asks for: OV_OK with its format and key, or
// the code that refuses it.
struct Wanted {
  int32_t format;
  bool hasKey;
  uint32_t keyColour;
};
// Width and height must be present, but their range is left to NewSurface. Caps and pixel format
// count only when their valid bit is set; without the latter the device's own format applies.
int32_t CheckRequest(const OV_SurfaceRequest& r, int32_t deviceFormat, Wanted* w) {
  if ((r.valid & ~kKnownMembers) != 0) return OV_ERR_INVALID;
  if ((r.valid & OV_REQ_WIDTH) == 0 || (r.valid & OV_REQ_HEIGHT) == 0) return OV_ERR_INVALID;
  if ((r.valid & OV_REQ_CAPS) != 0 && (r.caps & ~kKnownCaps) != 0) return OV_ERR_UNSUPPORTED;
  w->format = deviceFormat;
  if ((r.valid & OV_REQ_PIXELFORMAT) != 0) {
    w->format = OVMD_FormatCode(&r.pixelFormat);
    if (w->format == 0) return OV_ERR_UNSUPPORTED;
  }
  w->hasKey = (r.valid & OV_REQ_SRCCOLOURKEY) != 0;
  w->keyColour = r.colourKeyLow;
  // A key is one colour, not a range, so both ends must be equal.
  if (w->hasKey && r.colourKeyLow != r.colourKeyHigh) return OV_ERR_UNSUPPORTED;
  return OV_OK;
}

int32_t CreateSurfaceOp(OV_DisplayDevice* self, const OV_SurfaceRequest* request,
                        OV_DisplaySurface** out) {
  if (out) *out = nullptr;
  MemDevice* device = AsDevice(self);
  if (!device) return OV_ERR_INVALID;
  DeviceState& state = *device->state;
  OVMD_Call call = CallOn(OVMD_CALL_CREATE, nullptr);
  if (request) {
    call.flags = request->caps;
    call.dst = {0, 0, request->width, request->height};
  }
  Wanted w{};
  if (!out || !request) {
    call.result = OV_ERR_INVALID;
  } else if (FailsNow(state.failCreateIn)) {
    call.result = OV_ERR_OUT_OF_MEMORY;
  } else if ((call.result = CheckRequest(*request, state.format, &w)) == OV_OK) {
    MemSurface* s = nullptr;
    call.result = NewSurface(&state, request->width, request->height, w.format, &s);
    if (s) {
      s->hasKey = w.hasKey;
      // The key can be converted only now that the surface's format is settled. Without hasKey the
      // value is stored but not used.
      s->key = ov_colour::PixelForFormat(w.keyColour, s->format);
      *out = &s->base;
      call.surface = &s->base;
    }
  }
  return Record(state, call);
}

}  // namespace

void DropDeviceRef(DeviceState* state) {
  if (--state->refs > 0) return;
  // Released records hold no reference of their own, so they are deleted here. No live surface can
  // remain at this point, since each would still hold a reference.
  for (MemSurface* s : state->released) delete s;
  delete state;
}

int32_t Record(DeviceState& state, const OVMD_Call& call) {
  // Slot 0 is never counted, which leaves kind 0 free to mean the total in OVMD_RefusedCount.
  if (call.result < 0 && call.call > 0 && call.call < kCallKinds) ++state.refused[call.call];
  try {
    if (state.log.size() < kLogCapacity) {
      state.log.push_back(call);
    } else {
      // The full log is a ring: call 65537 overwrites slot 0 and moves logOldest to 1.
      state.log[state.logOldest] = call;
      state.logOldest = (state.logOldest + 1) % kLogCapacity;
    }
  } catch (const std::bad_alloc&) {
    // The call still happened; only its log entry is lost.
  }
  return call.result;
}

OVMD_Call CallOn(int32_t kind, const OV_DisplaySurface* surface) {
  OVMD_Call call{};
  call.call = kind;
  call.surface = surface;
  return call;
}

// With a countdown of 2 the first call leaves 1 and passes, the second reaches 0 and fails; at 0
// the counter is off until armed again.
bool FailsNow(int32_t& countdown) { return countdown > 0 && --countdown == 0; }

}  // namespace ovmd

using namespace ovmd;

extern "C" {

OVMD_API OV_DisplayDevice* OVMD_CreateDevice(int32_t format) {
  if (!FindFormat(format)) return nullptr;
  auto* state = new (std::nothrow) DeviceState;
  auto* device = new (std::nothrow) MemDevice{{&kDeviceOps}, state};
  // Either allocation may have failed alone; deleting the null one does nothing.
  if (!state || !device) {
    delete state;
    delete device;
    return nullptr;
  }
  state->format = format;
  return &device->base;
}

OVMD_API void OVMD_DestroyDevice(OV_DisplayDevice* device) {
  MemDevice* d = AsDevice(device);
  if (!d) return;
  // Drops only the device's own reference, so remaining surfaces can go on using the state.
  DropDeviceRef(d->state);
  delete d;
}

OVMD_API int32_t OVMD_LiveSurfaces(const OV_DisplayDevice* device) {
  const MemDevice* d = AsDevice(device);
  return d ? d->state->live : 0;
}

OVMD_API void OVMD_FailCreate(OV_DisplayDevice* device, int32_t n) {
  if (MemDevice* d = AsDevice(device)) d->state->failCreateIn = n > 0 ? n : 0;
}

OVMD_API void OVMD_FailLock(OV_DisplayDevice* device, int32_t n) {
  if (MemDevice* d = AsDevice(device)) d->state->failLockIn = n > 0 ? n : 0;
}

OVMD_API OV_DisplaySurface* OVMD_CreateSurface(OV_DisplayDevice* device, int32_t width,
                                               int32_t height, int32_t format) {
  MemDevice* d = AsDevice(device);
  if (!d) return nullptr;
  OVMD_Call call = CallOn(OVMD_CALL_CREATE, nullptr);
  call.dst = {0, 0, width, height};
  MemSurface* s = nullptr;
  // Does not consult failCreateIn, so this way of creating a surface neither fails by injection
  // nor advances the countdown. Format 0 selects the device's format.
  call.result = NewSurface(d->state, width, height, format == 0 ? d->state->format : format, &s);
  if (s) call.surface = &s->base;
  Record(*d->state, call);
  return s ? &s->base : nullptr;
}

OVMD_API int32_t OVMD_LogCount(const OV_DisplayDevice* device) {
  const MemDevice* d = AsDevice(device);
  return d ? static_cast<int32_t>(d->state->log.size()) : 0;
}

// Entry 0 is the oldest. Until the log is full logOldest is 0 and i is the slot itself; in a full
// log with logOldest 5, entry 65535 wraps to slot 4.
OVMD_API int32_t OVMD_LogEntry(const OV_DisplayDevice* device, int32_t i, OVMD_Call* out) {
  const MemDevice* d = AsDevice(device);
  if (!d || !out || i < 0) return 0;
  const std::vector<OVMD_Call>& log = d->state->log;
  if (static_cast<size_t>(i) >= log.size()) return 0;
  *out = log[(d->state->logOldest + static_cast<size_t>(i)) % log.size()];
  return 1;
}

OVMD_API void OVMD_LogClear(OV_DisplayDevice* device) {
  MemDevice* d = AsDevice(device);
  if (!d) return;
  d->state->log.clear();
  // Must be reset with the log: a leftover offset would shift the entries read from a log that is
  // filling again.
  d->state->logOldest = 0;
  for (int32_t& n : d->state->refused) n = 0;
}

OVMD_API int32_t OVMD_RefusedCount(const OV_DisplayDevice* device, int32_t call) {
  const MemDevice* d = AsDevice(device);
  if (!d || call < 0 || call >= kCallKinds) return 0;
  if (call > 0) return d->state->refused[call];
  int32_t total = 0;
  for (int32_t n : d->state->refused) total += n;
  return total;
}

}  // extern "C"
