// The mouse of a screen: acquiring its device, folding each device state
// into the screen record's mouse words, and reading those words back.
#include <algorithm>
#include <cstdint>

#include "orvane/ov_platform.h"
#include "orvane/ov_vm.h"
#include "vm/gfx/gfx.h"

using ovm::gfx::ScreenOf;

namespace {

// The device of a screen that says it has one, when the device has an
// operations table; null otherwise.
OV_MouseDevice* DeviceOf(const ScreenRecord* s) {
  if (!s || s->inputPresent == 0 || !s->mouseDevice || !s->mouseDevice->ops) return nullptr;
  return s->mouseDevice;
}

// position + move kept inside 0 .. size - 1, summed in 64 bits; 0 on a
// screen with no size.
int32_t ClampToScreen(int32_t position, int32_t move, int32_t size) {
  if (size <= 0) return 0;
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{position} + move, 0, size - 1));
}

// Bit 7 of button byte i becomes bit i.
int32_t ButtonBits(const OV_MouseState& state) {
  int32_t bits = 0;
  for (int32_t i = 0; i < 4; ++i) {
    if (state.buttons[i] & 0x80u) bits |= 1 << i;
  }
  return bits;
}

// A mouse word of screen n; 0 for a number that is not a screen.
int32_t ReadWord(int32_t screen, int32_t ScreenRecord::*word) {
  const ScreenRecord* s = ScreenOf(screen);
  return s ? s->*word : 0;
}

// Returns a mouse word of screen n and clears it; 0 for a number that is
// not a screen.
int32_t TakeWord(int32_t screen, int32_t ScreenRecord::*word) {
  ScreenRecord* s = ScreenOf(screen);
  if (!s) return 0;
  const int32_t value = s->*word;
  s->*word = 0;
  return value;
}

}  // namespace

extern "C" {

OV_VM_API int32_t OV_MouseAquire(int32_t screen) {
  ScreenRecord* s = ScreenOf(screen);
  OV_MouseDevice* device = DeviceOf(s);
  if (!device || s->acquired != 0 || !device->ops->Acquire) return 0;
  // Whether the device agreed is seen at the next read.
  device->ops->Acquire(device);
  s = ScreenOf(screen);
  if (!s) return 0;
  s->acquired = 1;
  return 1;
}

OV_VM_API int32_t OV_MouseUpdateInputState(int32_t screen) {
  OV_MouseDevice* device = DeviceOf(ScreenOf(screen));
  if (!device || !device->ops->GetDeviceState) return 0;
  OV_MouseState state{};
  const int32_t result =
      device->ops->GetDeviceState(device, static_cast<int32_t>(sizeof state), &state);
  // The device's code ran in between: look the screen up again.
  ScreenRecord* s = ScreenOf(screen);
  if (!s) return 0;
  if (result == OV_ERR_INPUT_NOT_ACQUIRED || result == OV_ERR_INPUT_LOST) {
    // Acquire again now; the next update reads again.
    s->acquired = 0;
    OV_MouseAquire(screen);
    return 0;
  }
  if (result < 0) return 0;
  if (s->holdPosition == 0) {
    s->moveX = state.dx;
    s->moveY = state.dy;
    s->mouseX = ClampToScreen(s->mouseX, state.dx, s->size.width);
    s->mouseY = ClampToScreen(s->mouseY, state.dy, s->size.height);
  }
  s->moveZ = state.dz;
  s->buttons = ButtonBits(state);
  return 1;
}

OV_VM_API int32_t OV_MouseButton(int32_t screen) {
  return std::max(ReadWord(screen, &ScreenRecord::buttons), 0);
}

OV_VM_API int32_t OV_MouseX(int32_t screen) { return ReadWord(screen, &ScreenRecord::mouseX); }

OV_VM_API int32_t OV_MouseY(int32_t screen) { return ReadWord(screen, &ScreenRecord::mouseY); }

// mouseZ += moveZ, wrapping at 32 bits. moveZ stays: every call adds the
// last update's wheel movement again, so a caller reads it once per update.
OV_VM_API int32_t OV_MouseZ(int32_t screen) {
  ScreenRecord* s = ScreenOf(screen);
  if (!s) return 0;
  s->mouseZ =
      static_cast<int32_t>(static_cast<uint32_t>(s->mouseZ) + static_cast<uint32_t>(s->moveZ));
  return s->mouseZ;
}

OV_VM_API int32_t OV_MouseMoveX(int32_t screen) { return TakeWord(screen, &ScreenRecord::moveX); }

OV_VM_API int32_t OV_MouseMoveY(int32_t screen) { return TakeWord(screen, &ScreenRecord::moveY); }

OV_VM_API int32_t OV_MouseMoveZ(int32_t screen) { return TakeWord(screen, &ScreenRecord::moveZ); }

}  // extern "C"
