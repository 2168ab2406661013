// The host's mouse device: it follows a position that the host sets (from
// SDL's mouse, or from a scripted path) and reports, at each read, the move
// from the position it reported last. Reading it once a frame, twice or not
// at all leaves the screen's mouse position equal to the target, which a
// queue of relative moves would not.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orvane/ov_platform.h"

namespace ov_host {

class FollowMouse : public OV_MouseDevice {
 public:
  // A mouse on a width x height screen, resting at its centre.
  FollowMouse(int32_t width, int32_t height);

  int32_t StartX() const { return width_ / 2; }
  int32_t StartY() const { return height_ / 2; }

  // The position to report next, clamped to the screen; buttons: bit 0
  // button 1 (left), bit 1 button 2 (right), bit 2 button 3 (middle), bit 3
  // button 4.
  void SetTarget(int32_t x, int32_t y);
  void SetButtons(uint32_t bits) { buttons_ = bits & 15u; }
  void AddWheel(int32_t steps);

 private:
  static int32_t Acquire(OV_MouseDevice* self);
  static int32_t GetDeviceState(OV_MouseDevice* self, int32_t size, void* state);
  static const OV_MouseDeviceOps kOps;

  int32_t width_, height_;
  int32_t targetX_, targetY_;
  int32_t reportedX_, reportedY_;
  int32_t wheel_ = 0;
  uint32_t buttons_ = 0;
  bool acquired_ = false;
};

// A scripted mouse path: one point a frame, the last one held.
struct MousePoint {
  int32_t x, y;
  uint32_t buttons;
};
class MousePath {
 public:
  // "x,y[,buttons]" points separated by spaces or ';'; false with a message.
  bool Parse(const std::string& text, std::string& error);
  bool empty() const { return points_.empty(); }
  const MousePoint& At(int64_t frame) const;

 private:
  std::vector<MousePoint> points_;
};

}  // namespace ov_host
