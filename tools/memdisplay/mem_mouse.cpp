// Scripted mice: device states and errors queued by the test or the host
// and handed out one per read, with the acquire calls counted.
#include <cstdint>
#include <cstring>
#include <deque>
#include <new>
#include <type_traits>

#include "orvane/ov_memdisplay.h"
#include "orvane/ov_platform.h"

namespace ovmd {
namespace {

// One scripted read: an error result, or OV_OK with a state.
struct MouseRead {
  int32_t result;
  OV_MouseState state;
};

struct MemMouse {
  OV_MouseDevice base;  // first: the object is handed out as its base
  std::deque<MouseRead> queue;
  uint8_t lastButtons[4] = {};  // of the state queued last
  int32_t acquireCount = 0;
  bool acquired = false;
};
static_assert(std::is_standard_layout_v<MemMouse> && offsetof(MemMouse, base) == 0,
              "a mouse is handed out as its first member");

MemMouse* AsMouse(const OV_MouseDevice* mouse);

int32_t Acquire(OV_MouseDevice* self) {
  MemMouse& m = *AsMouse(self);
  ++m.acquireCount;
  m.acquired = true;
  return OV_OK;
}

// A read while not acquired is refused and leaves the queue alone; a lost
// device must be acquired again.
int32_t GetDeviceState(OV_MouseDevice* self, int32_t size, void* state) {
  MemMouse& m = *AsMouse(self);
  if (!state || size != static_cast<int32_t>(sizeof(OV_MouseState))) return OV_ERR_INVALID;
  if (!m.acquired) return OV_ERR_INPUT_NOT_ACQUIRED;
  MouseRead read{OV_OK, {}};
  std::memcpy(read.state.buttons, m.lastButtons, sizeof m.lastButtons);
  if (!m.queue.empty()) {
    read = m.queue.front();
    m.queue.pop_front();
  }
  if (read.result == OV_ERR_INPUT_LOST || read.result == OV_ERR_INPUT_NOT_ACQUIRED)
    m.acquired = false;
  if (read.result == OV_OK) std::memcpy(state, &read.state, sizeof read.state);
  return read.result;
}

constexpr OV_MouseDeviceOps kMouseOps = {Acquire, GetDeviceState};

// The mouse behind an object of this library; null for null or for an
// object of another implementation.
MemMouse* AsMouse(const OV_MouseDevice* mouse) {
  if (!mouse || mouse->ops != &kMouseOps) return nullptr;
  return reinterpret_cast<MemMouse*>(const_cast<OV_MouseDevice*>(mouse));
}

}  // namespace
}  // namespace ovmd

using namespace ovmd;

extern "C" {

OVMD_API OV_MouseDevice* OVMD_CreateMouse(void) {
  auto* m = new (std::nothrow) MemMouse{};
  if (!m) return nullptr;
  m->base.ops = &kMouseOps;
  return &m->base;
}

OVMD_API void OVMD_DestroyMouse(OV_MouseDevice* mouse) { delete AsMouse(mouse); }

// Bit i of buttonBits holds button i + 1 (bit 7 of its byte).
OVMD_API void OVMD_MousePush(OV_MouseDevice* mouse, int32_t dx, int32_t dy, int32_t dz,
                             uint32_t buttonBits) {
  MemMouse* m = AsMouse(mouse);
  if (!m) return;
  MouseRead read{OV_OK, {dx, dy, dz, {}}};
  for (int32_t i = 0; i < 4; ++i) {
    read.state.buttons[i] = (buttonBits >> i) & 1u ? uint8_t{0x80} : uint8_t{0};
  }
  std::memcpy(m->lastButtons, read.state.buttons, sizeof m->lastButtons);
  m->queue.push_back(read);
}

// A non-negative value would read as success, so it queues the generic error.
OVMD_API void OVMD_MousePushError(OV_MouseDevice* mouse, int32_t error) {
  MemMouse* m = AsMouse(mouse);
  if (!m) return;
  m->queue.push_back(MouseRead{error < 0 ? error : OV_ERR_GENERIC, {}});
}

OVMD_API int32_t OVMD_MouseAcquireCount(const OV_MouseDevice* mouse) {
  const MemMouse* m = AsMouse(mouse);
  return m ? m->acquireCount : 0;
}

OVMD_API int32_t OVMD_MouseAcquired(const OV_MouseDevice* mouse) {
  const MemMouse* m = AsMouse(mouse);
  return m && m->acquired ? 1 : 0;
}

}  // extern "C"
