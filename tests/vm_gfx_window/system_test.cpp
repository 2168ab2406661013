// The system services against what the kernel reports on its own, the
// function-key query, the instance behind a window and the debug entry.
#include <chrono>
#include <climits>
#include <fstream>
#include <optional>
#include <thread>

#include "tests/vm_gfx_window/window_fixture.h"

namespace window_test {
namespace {

// a - b on the 32-bit wrapping clock, as a signed distance.
int64_t TickDistance(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

// Milliseconds since boot from /proc/uptime, taken modulo 2^32.
std::optional<uint32_t> UptimeTicks() {
  std::ifstream in("/proc/uptime");
  double seconds = 0;
  if (!(in >> seconds)) return std::nullopt;
  return static_cast<uint32_t>(static_cast<uint64_t>(seconds * 1000.0));
}

TEST(SystemTest, TimerCountsMillisecondsSinceBoot) {
  const std::optional<uint32_t> uptime = UptimeTicks();
  const uint32_t t0 = Timer();
  if (uptime) {
    // /proc/uptime has hundredths of a second; allow for a slow machine.
    EXPECT_LE(std::abs(TickDistance(t0, *uptime)), 2000) << t0 << " against " << *uptime;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const int64_t elapsed = TickDistance(Timer(), t0);
  EXPECT_GE(elapsed, 20);
  EXPECT_LT(elapsed, 60000);
}

// MemAvailable from /proc/meminfo in bytes, when the kernel gives it.
std::optional<int64_t> MemAvailable() {
  std::ifstream in("/proc/meminfo");
  std::string key, unit;
  int64_t kb = 0;
  while (in >> key >> kb >> unit) {
    if (key == "MemAvailable:") return kb * 1024;
  }
  return std::nullopt;
}

TEST(SystemTest, AvailableMemoryIsTheKernelsEstimateSaturatedAt31Bits) {
  const int32_t avail = OV_AvailSysMem();
  EXPECT_GT(avail, 0);
  const std::optional<int64_t> kernel = MemAvailable();
  if (!kernel) GTEST_SKIP() << "no MemAvailable in /proc/meminfo";
  // Memory moves between the two reads; far above 2^31 it cannot matter.
  constexpr int64_t kSlack = int64_t{256} << 20;
  if (*kernel > int64_t{INT32_MAX} + kSlack) {
    EXPECT_EQ(avail, INT32_MAX);
  } else {
    EXPECT_NEAR(static_cast<double>(avail),
                static_cast<double>(std::min<int64_t>(*kernel, INT32_MAX)),
                static_cast<double>(kSlack));
  }
}

TEST(SystemTest, NoKeyStateIsEverFilledSoTheFirstFunctionKeyAnswers) {
  EXPECT_EQ(OV_KeyStateFKEYS(), 1);
  EXPECT_EQ(OV_KeyStateFKEYS(), 1);
}

TEST(SystemTest, WindowDebugAnswersZeroUnderBothNames) {
  for (const int32_t index : {7, 0, -1, INT_MIN, INT_MAX}) {
    EXPECT_EQ(OV_WindowDebug(index), 0) << index;
    EXPECT_EQ(OV_WindowDebug2(index), 0) << index;
  }
}

TEST_F(WindowTest, TheInstanceComesFromTheWindowUnderBothNames) {
  OV_Window* w = MakeWindow(0, 0, 10, 10);
  void* instance = VM_GethInstance(w);
  EXPECT_NE(instance, nullptr);
  EXPECT_EQ(OV_GetHinstance(w), instance);
  int32_t last = 0;
  EXPECT_EQ(OVMD_WindowCalls(w, &last), 2);
  EXPECT_EQ(last, 7);
  // Null handles are covered with the other window operations.
}

}  // namespace
}  // namespace window_test
