// The following mouse device and the scripted path.
#include "tools/ov_host/follow_mouse.h"

#include <algorithm>
#include <cstring>

#include "tools/asm/asm.h"

namespace ov_host {

// One table serves every FollowMouse. The entries are positional, so they must stay in the order
// of OV_MouseDeviceOps' fields.
const OV_MouseDeviceOps FollowMouse::kOps = {&FollowMouse::Acquire, &FollowMouse::GetDeviceState};

// Sizes below 1 become 1, which keeps the range in SetTarget valid. Each member is built from ones
// declared before it, so the declaration order in the header matters. On a 640 x 480 screen both
// positions start at (320, 240), and a read before any SetTarget reports no move.
FollowMouse::FollowMouse(int32_t width, int32_t height)
    : OV_MouseDevice{&kOps},
      width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      targetX_(width_ / 2),
      targetY_(height_ / 2),
      reportedX_(targetX_),
      reportedY_(targetY_) {}

void FollowMouse::SetTarget(int32_t x, int32_t y) {
  // The last column is width - 1: on a 640 wide screen x = 700 becomes 639 and x = -5 becomes 0.
  targetX_ = std::clamp(x, 0, width_ - 1);
  targetY_ = std::clamp(y, 0, height_ - 1);
}

// Wheel steps add up until the next read; the sum saturates.
void FollowMouse::AddWheel(int32_t steps) {
  // The sum is made in 64 bits, so it cannot overflow before it is clamped.
  wheel_ = static_cast<int32_t>(std::clamp<int64_t>(int64_t{wheel_} + steps, INT32_MIN, INT32_MAX));
}

int32_t FollowMouse::Acquire(OV_MouseDevice* self) {
  static_cast<FollowMouse*>(self)->acquired_ = true;
  return OV_OK;
}

// Reports target minus reported position, then makes the two equal. With 320 reported and a target
// of 350, the first read gives dx = 30 and a second one gives 0. The refusals come before any
// change, so a failed read loses no movement or wheel steps.
int32_t FollowMouse::GetDeviceState(OV_MouseDevice* self, int32_t size, void* state) {
  FollowMouse& m = *static_cast<FollowMouse*>(self);
  if (!m.acquired_) return OV_ERR_INPUT_NOT_ACQUIRED;
  if (size != static_cast<int32_t>(sizeof(OV_MouseState)) || state == nullptr)
    return OV_ERR_INVALID;
  OV_MouseState s{};
  // Both positions lie on the screen, so the moves cannot overflow.
  s.dx = m.targetX_ - m.reportedX_;
  s.dy = m.targetY_ - m.reportedY_;
  s.dz = m.wheel_;
  // Bit b of the mask becomes 0x80 in byte b: a mask of 5 gives 0x80, 0, 0x80, 0.
  for (int b = 0; b < 4; ++b) s.buttons[b] = static_cast<uint8_t>((m.buttons_ >> b & 1u) << 7);
  // Only after the differences are taken may the reported position catch up.
  m.reportedX_ = m.targetX_;
  m.reportedY_ = m.targetY_;
  m.wheel_ = 0;
  std::memcpy(state, &s, sizeof s);
  return OV_OK;
}

// Replaces the path held so far. Separators may repeat or stand at either end. Parsing stops at
// the first bad point, so the path is to be used only after a true result.
bool MousePath::Parse(const std::string& text, std::string& error) {
  points_.clear();
  std::size_t k = 0;
  while (k < text.size()) {
    if (text[k] == ' ' || text[k] == ';') {
      ++k;
      continue;
    }
    // With no separator left, find_first_of returns npos, which min turns into the end of the
    // text.
    const std::size_t end = std::min(text.find_first_of(" ;", k), text.size());
    const std::string point = text.substr(k, end - k);
    k = end;
    // Starting with one field means that n commas give n + 1 fields, empty ones included.
    std::vector<std::string> fields(1);
    for (const char c : point) {
      if (c == ',')
        fields.emplace_back();
      else
        fields.back() += c;
    }
    // A point without a third field keeps 0 here, which is no button held.
    int32_t v[3] = {0, 0, 0};
    bool good = fields.size() == 2 || fields.size() == 3;
    for (std::size_t f = 0; good && f < fields.size(); ++f)
      good = ov_asm::ParseNumber(fields[f], v[f]);
    if (!good) {
      error = "mouse point '" + point + "' is not x,y or x,y,buttons";
      return false;
    }
    points_.push_back({v[0], v[1], static_cast<uint32_t>(v[2])});
  }
  if (points_.empty()) {
    error = "the mouse path has no point";
    return false;
  }
  return true;
}

// Needs at least one point, which a successful Parse ensures. With three points, frames 0, 1 and 2
// take them in turn, frame 10 gets the third, and a negative frame gets the first.
const MousePoint& MousePath::At(int64_t frame) const {
  const int64_t last = static_cast<int64_t>(points_.size()) - 1;
  return points_[static_cast<std::size_t>(std::clamp<int64_t>(frame, 0, last))];
}

}  // namespace ov_host
