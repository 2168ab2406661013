// The memory window and the scripted mouse themselves, where the tests of
// OV_VM lean on a behaviour of theirs: the placement read's rules, the title
// copy's bounds, the call log, the mouse's queue and acquire state.
#include <climits>

#include "tests/vm_gfx_window/window_fixture.h"

namespace window_test {
namespace {

OV_WindowPlacement Read(OV_Window* w, int32_t length = 44, int32_t* result = nullptr) {
  OV_WindowPlacement p{};
  p.length = length;
  const int32_t r = w->ops->GetPlacement(w, &p);
  if (result) *result = r;
  return p;
}

TEST(MemWindowTest, PlacementReadsNeedTheLengthWordAndCanBeMadeToFail) {
  OV_Window* w = OVMD_CreateWindow(10, 20, 30, 40, 800, 600);
  int32_t result = 0;
  const OV_WindowPlacement p = Read(w, 44, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ((OV_Rect{p.left, p.top, p.right, p.bottom}), (OV_Rect{10, 20, 40, 60}));
  EXPECT_EQ(p.length, 44);

  // A wrong length, and the second read from now, fail and scribble.
  const OV_WindowPlacement wrong = Read(w, 0, &result);
  EXPECT_EQ(result, 0);
  EXPECT_NE(wrong.left, 10);
  OVMD_WindowFailPlacement(w, 2);
  Read(w, 44, &result);
  EXPECT_EQ(result, 1);
  Read(w, 44, &result);
  EXPECT_EQ(result, 0);
  Read(w, 44, &result);
  EXPECT_EQ(result, 1);
  // Cancelled before it comes.
  OVMD_WindowFailPlacement(w, 1);
  OVMD_WindowFailPlacement(w, 0);
  Read(w, 44, &result);
  EXPECT_EQ(result, 1);

  OV_WindowPlacement bad = p;
  bad.length = 40;
  bad.left = 0;
  EXPECT_EQ(w->ops->SetPlacement(w, &bad), 0);
  EXPECT_EQ(RectOf(w).left, 10);
  OVMD_DestroyWindow(w);
}

TEST(MemWindowTest, TitleCopiesStopAtTheCapacity) {
  OV_Window* w = OVMD_CreateWindow(0, 0, 1, 1, 1, 1);
  ASSERT_EQ(w->ops->SetTitle(w, "abcdef", 6), OV_OK);
  const struct {
    int32_t capacity;
    int32_t copied;
    const char* buffer;  // the 8 bytes afterwards, from "########"
  } cases[] = {{3, 3, "abc#####"},
               {6, 6, "abcdef##"},
               {7, 6, "abcdef\0#"},
               {0, 0, "########"},
               {-5, 0, "########"}};
  for (const auto& c : cases) {
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(w->ops->GetTitle(w, buffer, c.capacity), c.copied) << c.capacity;
    EXPECT_EQ(std::memcmp(buffer, c.buffer, sizeof buffer), 0) << c.capacity;
  }
  EXPECT_EQ(w->ops->SetTitle(w, "x", -1), OV_ERR_INVALID);
  EXPECT_EQ(w->ops->SetTitle(w, nullptr, 2), OV_ERR_INVALID);
  EXPECT_STREQ(OVMD_WindowTitle(w), "abcdef");
  EXPECT_EQ(w->ops->SetTitle(w, nullptr, 0), OV_OK);
  EXPECT_STREQ(OVMD_WindowTitle(w), "");
  OVMD_DestroyWindow(w);
}

TEST(MemWindowTest, CallsAreCountedWithTheLastKind) {
  OV_Window* w = OVMD_CreateWindow(0, 0, 1, 1, 640, 480);
  int32_t last = -1;
  EXPECT_EQ(OVMD_WindowCalls(w, &last), 0);
  EXPECT_EQ(last, 0);
  int32_t fw = 0, fh = 0;
  w->ops->SetPosition(w, 1, 2, 3, 4, 0);
  EXPECT_EQ(OVMD_WindowCalls(w, &last), 1);
  EXPECT_EQ(last, 1);
  EXPECT_EQ(w->ops->GetFullScreenSize(w, &fw, &fh), OV_OK);
  EXPECT_EQ(fw, 640);
  EXPECT_EQ(fh, 480);
  EXPECT_EQ(OVMD_WindowCalls(w, &last), 2);
  EXPECT_EQ(last, 4);
  // Moves and sizes as flagged; a negative size is refused.
  EXPECT_EQ(RectOf(w), (OV_Rect{1, 2, 4, 6}));
  w->ops->SetPosition(w, 9, 9, 100, 100, OV_SWP_NOMOVE);
  EXPECT_EQ(RectOf(w), (OV_Rect{1, 2, 101, 102}));
  w->ops->SetPosition(w, 5, 5, 0, 0, OV_SWP_NOSIZE);
  EXPECT_EQ(RectOf(w), (OV_Rect{5, 5, 105, 105}));
  EXPECT_EQ(w->ops->SetPosition(w, 0, 0, -1, 5, 0), OV_ERR_INVALID);
  EXPECT_EQ(RectOf(w), (OV_Rect{5, 5, 105, 105}));
  // Objects that are not memory windows are answered with nothing.
  const OV_WindowOps foreign{};
  OV_Window other{&foreign};
  EXPECT_EQ(OVMD_WindowCalls(&other, &last), 0);
  EXPECT_EQ(OVMD_WindowCalls(nullptr, nullptr), 0);
  EXPECT_STREQ(OVMD_WindowTitle(nullptr), "");
  OVMD_DestroyWindow(w);
  OVMD_DestroyWindow(nullptr);
}

TEST(MemMouseTest, ReadsNeedTheDeviceAcquiredAndTakeTheQueueInOrder) {
  OV_MouseDevice* m = OVMD_CreateMouse();
  OV_MouseState s{};
  OVMD_MousePush(m, 1, 2, 3, 0b1001);
  // Not acquired: refused, and the queue is kept.
  EXPECT_EQ(m->ops->GetDeviceState(m, 16, &s), OV_ERR_INPUT_NOT_ACQUIRED);
  EXPECT_EQ(OVMD_MouseAcquired(m), 0);
  EXPECT_EQ(m->ops->Acquire(m), OV_OK);
  EXPECT_EQ(OVMD_MouseAcquireCount(m), 1);
  EXPECT_EQ(m->ops->GetDeviceState(m, 15, &s), OV_ERR_INVALID);
  ASSERT_EQ(m->ops->GetDeviceState(m, 16, &s), OV_OK);
  EXPECT_EQ(s.dx, 1);
  EXPECT_EQ(s.dy, 2);
  EXPECT_EQ(s.dz, 3);
  EXPECT_EQ(s.buttons[0], 0x80);
  EXPECT_EQ(s.buttons[1], 0);
  EXPECT_EQ(s.buttons[3], 0x80);

  // Errors come in their turn; a lost device is no longer acquired, and a
  // non-negative "error" is queued as a failure all the same.
  OVMD_MousePushError(m, OV_ERR_GENERIC);
  OVMD_MousePushError(m, 5);
  OVMD_MousePushError(m, OV_ERR_INPUT_LOST);
  EXPECT_EQ(m->ops->GetDeviceState(m, 16, &s), OV_ERR_GENERIC);
  EXPECT_EQ(m->ops->GetDeviceState(m, 16, &s), OV_ERR_GENERIC);
  EXPECT_EQ(OVMD_MouseAcquired(m), 1);
  EXPECT_EQ(m->ops->GetDeviceState(m, 16, &s), OV_ERR_INPUT_LOST);
  EXPECT_EQ(OVMD_MouseAcquired(m), 0);
  EXPECT_EQ(m->ops->GetDeviceState(m, 16, &s), OV_ERR_INPUT_NOT_ACQUIRED);

  // Nothing queued: no movement, the buttons last queued.
  m->ops->Acquire(m);
  s = OV_MouseState{9, 9, 9, {}};
  ASSERT_EQ(m->ops->GetDeviceState(m, 16, &s), OV_OK);
  EXPECT_EQ(s.dx, 0);
  EXPECT_EQ(s.dz, 0);
  EXPECT_EQ(s.buttons[3], 0x80);
  EXPECT_EQ(OVMD_MouseAcquireCount(m), 2);
  EXPECT_EQ(OVMD_MouseAcquireCount(nullptr), 0);
  OVMD_DestroyMouse(m);
}

}  // namespace
}  // namespace window_test
