// The mouse of a screen: acquiring, the update with its clamping and its
// recovery from a lost device, the button bits, the wheel total and the
// movement words, and the numbers and devices that must be left alone.
#include <climits>
#include <functional>

#include "tests/vm_gfx_window/window_fixture.h"

namespace window_test {
namespace {

// ScreenBank sets inputPresent to 1 for a non-null mouse, so the flag is cleared by hand to show
// that the refusal reaches no device. With the flag back, the first call answers 1 and the second
// 0, and the device's own count staying at 1 proves that the second never got through to it.
TEST_F(WindowTest, AcquireOnlyOnceAndOnlyWithAnInputDevice) {
  OV_MouseDevice* mouse = MakeMouse();
  const int32_t screen = ScreenBank(320, 200, mouse);
  Screen(screen)->inputPresent = 0;
  EXPECT_EQ(OV_MouseAquire(screen), 0);
  EXPECT_EQ(OVMD_MouseAcquireCount(mouse), 0);

  Screen(screen)->inputPresent = 1;
  EXPECT_EQ(OV_MouseAquire(screen), 1);
  EXPECT_EQ(Screen(screen)->acquired, 1);
  EXPECT_EQ(OVMD_MouseAcquired(mouse), 1);
  EXPECT_EQ(OV_MouseAquire(screen), 0);
  EXPECT_EQ(OVMD_MouseAcquireCount(mouse), 1);
}

// The expected end is position plus movement, limited to 0..width - 1 and 0..height - 1.
struct ClampCase {
  int32_t width, height;
  int32_t x, y;    // where the mouse is
  int32_t dx, dy;  // the movement read
  int32_t endX, endY;
};

TEST_F(WindowTest, UpdatesKeepThePositionOnTheScreen) {
  // The second and third rows straddle the edge: 5 + 314 = 319 is the last column and is reached
  // exactly, while 5 + 315 = 320 is one too far and comes back to 319.
  const ClampCase cases[] = {
      {320, 200, 5, 5, -10, 300, 0, 199},
      {320, 200, 5, 5, 314, 194, 319, 199},
      {320, 200, 5, 5, 315, 195, 319, 199},
      {320, 200, 100, 50, -100, -50, 0, 0},
      {320, 200, 100, 50, 7, -8, 107, 42},
      // Sums beyond 32 bits.
      {320, 200, 10, 10, INT_MAX, INT_MIN, 319, 0},
      {320, 200, INT_MAX, INT_MIN, INT_MAX, INT_MIN, 319, 0},
      // A position the host left outside the screen comes back onto it.
      {320, 200, 1000, -1000, 0, 0, 319, 0},
      // A screen with no size, or a negative one, pins the mouse to 0.
      {0, 0, 5, 5, 3, 3, 0, 0},
      {-5, 1, 5, 5, 3, 3, 0, 0},
      {1, 1, 5, 5, 3, 3, 0, 0},
  };
  for (const ClampCase& c : cases) {
    // A new mouse and screen for each case keep queued movements and positions from leaking into
    // the next one.
    OV_MouseDevice* mouse = MakeMouse();
    const int32_t screen = ScreenBank(c.width, c.height, mouse);
    OV_MouseAquire(screen);
    Screen(screen)->mouseX = c.x;
    Screen(screen)->mouseY = c.y;
    OVMD_MousePush(mouse, c.dx, c.dy, 0, 0);
    const std::string at =
        ::testing::PrintToString(std::vector<int32_t>{c.width, c.height, c.x, c.y, c.dx, c.dy});
    EXPECT_EQ(OV_MouseUpdateInputState(screen), 1) << at;
    EXPECT_EQ(OV_MouseX(screen), c.endX) << at;
    EXPECT_EQ(OV_MouseY(screen), c.endY) << at;
    // The movement words keep the movement as read, not the distance travelled: in the first case
    // x only goes from 5 to 0, yet moveX is -10.
    EXPECT_EQ(Screen(screen)->moveX, c.dx) << at;
    EXPECT_EQ(Screen(screen)->moveY, c.dy) << at;
  }
}

TEST_F(WindowTest, HoldPositionFreezesTheMouseButNotTheWheelOrTheButtons) {
  OV_MouseDevice* mouse = MakeMouse();
  const int32_t screen = ScreenBank(320, 200, mouse);
  OV_MouseAquire(screen);
  Screen(screen)->mouseX = 5;
  Screen(screen)->mouseY = 5;
  // Values unlike the pushed movement, so that overwriting or clearing these words would show.
  Screen(screen)->moveX = 11;
  Screen(screen)->moveY = 12;
  Screen(screen)->holdPosition = 1;
  // Without the hold this movement would end at (0, 199), so a position still at (5, 5) cannot
  // come from clamping.
  OVMD_MousePush(mouse, -10, 300, -2, 0b0010);
  EXPECT_EQ(OV_MouseUpdateInputState(screen), 1);
  EXPECT_EQ(OV_MouseX(screen), 5);
  EXPECT_EQ(OV_MouseY(screen), 5);
  EXPECT_EQ(Screen(screen)->moveX, 11);
  EXPECT_EQ(Screen(screen)->moveY, 12);
  EXPECT_EQ(Screen(screen)->moveZ, -2);
  EXPECT_EQ(OV_MouseButton(screen), 2);
}

TEST_F(WindowTest, MovementWordsAreReadOnceThenCleared) {
  const struct {
    const char* name;
    int32_t (*take)(int32_t);
    int32_t expected;
  } words[] = {
      {"MoveX", OV_MouseMoveX, -4}, {"MoveY", OV_MouseMoveY, 9}, {"MoveZ", OV_MouseMoveZ, 120}};
  OV_MouseDevice* mouse = MakeMouse();
  const int32_t screen = ScreenBank(320, 200, mouse);
  OV_MouseAquire(screen);
  Screen(screen)->mouseX = 100;
  Screen(screen)->mouseY = 100;
  OVMD_MousePush(mouse, -4, 9, 120, 0);
  ASSERT_EQ(OV_MouseUpdateInputState(screen), 1);
  // Each word is taken twice, and the later words still hold their values after the earlier ones
  // were taken, so a read clears its own word alone.
  for (const auto& w : words) {
    EXPECT_EQ(w.take(screen), w.expected) << w.name;
    EXPECT_EQ(w.take(screen), 0) << w.name;
  }
  // The position is not a movement word.
  EXPECT_EQ(OV_MouseX(screen), 96);
  // A word cleared by reading would give 0 this second time; the position stays at 100 - 4 = 96.
  EXPECT_EQ(OV_MouseX(screen), 96);
}

TEST_F(WindowTest, ButtonBitsFollowTheHeldButtons) {
  OV_MouseDevice* mouse = MakeMouse();
  const int32_t screen = ScreenBank(320, 200, mouse);
  OV_MouseAquire(screen);
  const struct {
    uint32_t held;  // bit i: button i + 1
    int32_t bits;
  } cases[] = {{0b0101, 5}, {0b1111, 15}, {0b1000, 8}, {0, 0}};
  // One screen serves all cases, so the bits must be replaced and not gathered: 8 after 15 shows
  // buttons released, and the closing 0 shows all of them released.
  for (const auto& c : cases) {
    OVMD_MousePush(mouse, 0, 0, 0, c.held);
    ASSERT_EQ(OV_MouseUpdateInputState(screen), 1);
    EXPECT_EQ(OV_MouseButton(screen), c.bits) << c.held;
  }
  // With nothing queued the buttons stay as they were last reported.
  OVMD_MousePush(mouse, 0, 0, 0, 0b0100);
  // This update uses up the queued state, which leaves the queue empty for the next one.
  OV_MouseUpdateInputState(screen);
  EXPECT_EQ(OV_MouseUpdateInputState(screen), 1);
  EXPECT_EQ(OV_MouseButton(screen), 4);
  // A word the host left negative reads as no button.
  Screen(screen)->buttons = -1;
  EXPECT_EQ(OV_MouseButton(screen), 0);
}

// A device that hands out one fixed state and remembers the size it was asked for.
struct RawMouse {
  OV_MouseDevice base;
  OV_MouseState state;
  int32_t askedSize;
};
// The entries go by position, acquire first and then the state read. The read succeeds without any
// acquire, so a test can update at once.
const OV_MouseDeviceOps kRawOps = {[](OV_MouseDevice*) { return int32_t{OV_OK}; },
                                   [](OV_MouseDevice* self, int32_t size, void* out) {
                                     // The cast holds only while base is the first member of
                                     // RawMouse.
                                     auto* raw = reinterpret_cast<RawMouse*>(self);
                                     raw->askedSize = size;
                                     std::memcpy(out, &raw->state, sizeof raw->state);
                                     return int32_t{OV_OK};
                                   }};

TEST_F(WindowTest, OnlyBit7OfAButtonByteMeansHeld) {
  // 0x7F has every bit but bit 7 and 0x01 only bit 0, so neither counts; 0x80 and 0xFF do, which
  // makes buttons 2 and 3, or 2 + 4 = 6.
  RawMouse raw{{&kRawOps}, {0, 0, 0, {0x7F, 0x80, 0xFF, 0x01}}, 0};
  const int32_t screen = ScreenBank(320, 200, &raw.base);
  EXPECT_EQ(OV_MouseUpdateInputState(screen), 1);
  EXPECT_EQ(raw.askedSize, 16);
  EXPECT_EQ(OV_MouseButton(screen), 0b0110);
}

TEST_F(WindowTest, TheWheelTotalAddsTheLastMovementAtEveryCall) {
  OV_MouseDevice* mouse = MakeMouse();
  const int32_t screen = ScreenBank(320, 200, mouse);
  OV_MouseAquire(screen);
  OVMD_MousePush(mouse, 0, 0, 3, 0);
  ASSERT_EQ(OV_MouseUpdateInputState(screen), 1);
  // No update runs between these calls: each adds the same moveZ of 3 again, since this read,
  // unlike OV_MouseMoveZ, does not clear the word.
  EXPECT_EQ(OV_MouseZ(screen), 3);
  EXPECT_EQ(OV_MouseZ(screen), 6);
  EXPECT_EQ(OV_MouseZ(screen), 9);
  // The total wraps at 32 bits.
  Screen(screen)->mouseZ = INT_MAX - 1;
  // INT_MAX - 1 + 3 is 2^31 + 1, which wraps to INT_MIN + 1.
  EXPECT_EQ(OV_MouseZ(screen), INT_MIN + 1);
  Screen(screen)->moveZ = INT_MIN;
  Screen(screen)->mouseZ = INT_MIN;
  EXPECT_EQ(OV_MouseZ(screen), 0);
}

TEST_F(WindowTest, ALostOrUnacquiredDeviceIsAcquiredAgainAndReadNextTime) {
  OV_MouseDevice* mouse = MakeMouse();
  const int32_t screen = ScreenBank(320, 200, mouse);
  Screen(screen)->mouseX = 10;
  Screen(screen)->mouseY = 10;

  // Never acquired: the refused read acquires, the next one reads.
  OVMD_MousePush(mouse, 5, 6, 0, 1);
  // The refused read leaves the pushed movement in the queue, so the next update still gets it and
  // moves the mouse from 10 to 15 and 16.
  EXPECT_EQ(OV_MouseUpdateInputState(screen), 0);
  EXPECT_EQ(OVMD_MouseAcquireCount(mouse), 1);
  EXPECT_EQ(Screen(screen)->acquired, 1);
  EXPECT_EQ(OV_MouseX(screen), 10);
  EXPECT_EQ(OV_MouseUpdateInputState(screen), 1);
  EXPECT_EQ(OV_MouseX(screen), 15);
  EXPECT_EQ(OV_MouseY(screen), 16);

  const struct {
    const char* name;
    int32_t error;
    int32_t acquires;  // acquire calls the error leads to
  } errors[] = {{"lost", OV_ERR_INPUT_LOST, 1},
                {"not acquired", OV_ERR_INPUT_NOT_ACQUIRED, 1},
                {"other", OV_ERR_GENERIC, 0},
                {"other", INT_MIN, 0}};
  for (const auto& e : errors) {
    const int32_t acquiresBefore = OVMD_MouseAcquireCount(mouse);
    // Taken while acquired is already 1, so the whole record can be compared even for the errors
    // that lead to a new acquire.
    const std::vector<uint8_t> before = Bytes(screen);
    // The error goes in ahead of the movement: the first update meets the error, and the second
    // reads the movement and empties the queue for the next round.
    OVMD_MousePushError(mouse, e.error);
    OVMD_MousePush(mouse, 1, 1, 0, 0);
    EXPECT_EQ(OV_MouseUpdateInputState(screen), 0) << e.name;
    EXPECT_EQ(OVMD_MouseAcquireCount(mouse), acquiresBefore + e.acquires) << e.name;
    EXPECT_EQ(Screen(screen)->acquired, 1) << e.name;
    EXPECT_EQ(Bytes(screen), before) << e.name << ": a failed read changes no mouse word";
    EXPECT_EQ(OV_MouseUpdateInputState(screen), 1) << e.name;
  }
  // 15 plus one step for each of the four errors: no queued movement was lost or applied twice.
  EXPECT_EQ(OV_MouseX(screen), 19);
}

// Every mouse operation on one screen number.
const struct {
  const char* name;
  int32_t (*call)(int32_t);
} kMouseOps[] = {{"Aquire", OV_MouseAquire}, {"Update", OV_MouseUpdateInputState},
                 {"Button", OV_MouseButton}, {"X", OV_MouseX},
                 {"Y", OV_MouseY},           {"Z", OV_MouseZ},
                 {"MoveX", OV_MouseMoveX},   {"MoveY", OV_MouseMoveY},
                 {"MoveZ", OV_MouseMoveZ}};

TEST_F(WindowTest, NumbersThatAreNoScreenDoNothing) {
  OV_MouseDevice* mouse = MakeMouse();
  OVMD_MousePush(mouse, 1, 1, 1, 1);
  // Screens with their mouse words set, in banks that are no screen.
  const auto filled = [&](int32_t bytes, int32_t type) {
    const int32_t bank = ScreenBank(320, 200, mouse, bytes, type);
    auto* s = static_cast<uint8_t*>(VM_BankPtr(bank));
    // Every whole word from mouseX on becomes 3, so an operation that accepted the bank would have
    // something other than 0 to return or clear. The bound keeps the writes inside the short bank.
    for (size_t at = offsetof(ScreenRecord, mouseX); at + 4 <= static_cast<size_t>(bytes);
         at += 4) {
      const int32_t word = 3;
      std::memcpy(s + at, &word, sizeof word);
    }
    return bank;
  };
  // One byte short with the right type; the next three have the full size but a type other than 8.
  const int32_t small = filled(kScreenBytes - 1, 8);
  const int32_t image = filled(kScreenBytes, 9);
  const int32_t plain = filled(kScreenBytes, 0);
  const int32_t string = filled(kScreenBytes, 1);
  // Freed after the last allocation, so no later bank can take over its number.
  const int32_t freed = ScreenBank(320, 200, mouse);
  VM_Free(freed);
  for (const auto& op : kMouseOps) {
    for (const int32_t bank : {0, -1, INT_MIN, 9999, small, image, plain, string, freed}) {
      // Bytes is empty where VM_BankPtr gives null; for such numbers only the returned 0 tells
      // anything.
      const std::vector<uint8_t> before = Bytes(bank);
      EXPECT_EQ(op.call(bank), 0) << op.name << " on " << bank;
      EXPECT_EQ(Bytes(bank), before) << op.name << " on " << bank;
    }
  }
  EXPECT_EQ(OVMD_MouseAcquireCount(mouse), 0);
}

// A device handle of another kind with an empty operations table.
OV_MouseDeviceOps g_noMouseOps{};

TEST_F(WindowTest, ScreensWithoutAUsableDeviceDoNotPoll) {
  OV_MouseDevice noTable{nullptr};
  OV_MouseDevice empty{&g_noMouseOps};
  // Three stages of unusable: no device, a device without a table, and a table whose entries are
  // null.
  for (OV_MouseDevice* device : {static_cast<OV_MouseDevice*>(nullptr), &noTable, &empty}) {
    const int32_t screen = ScreenBank(320, 200, device);
    // ScreenBank leaves the flag at 0 for a null device; forcing it to 1 makes the refusal depend
    // on the device alone.
    Screen(screen)->inputPresent = 1;
    const std::vector<uint8_t> before = Bytes(screen);
    EXPECT_EQ(OV_MouseAquire(screen), 0);
    EXPECT_EQ(OV_MouseUpdateInputState(screen), 0);
    EXPECT_EQ(Bytes(screen), before);
  }
  // A device the host has not announced is not polled.
  OV_MouseDevice* mouse = MakeMouse();
  const int32_t screen = ScreenBank(320, 200, mouse);
  Screen(screen)->inputPresent = 0;
  OVMD_MousePush(mouse, 1, 1, 1, 1);
  EXPECT_EQ(OV_MouseUpdateInputState(screen), 0);
  // A read of this never acquired mouse would have been refused and led to an acquire, so a count
  // of 0 shows that no read was tried.
  EXPECT_EQ(OVMD_MouseAcquireCount(mouse), 0);
}

}  // namespace
}  // namespace window_test
