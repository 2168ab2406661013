// A fixture for the window, mouse and system services: a bank manager,
// memory windows and mice, window banks and screen banks that point at
// them, and a snapshot of a bank's bytes to show that a refused call left
// it alone.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "orvane/ov_memdisplay.h"
#include "orvane/ov_platform.h"
#include "orvane/ov_vm.h"

// Rectangles compare and print as (left, top, right, bottom); beside the
// type, so that the test macros find them.
inline bool operator==(const OV_Rect& a, const OV_Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline void PrintTo(const OV_Rect& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace window_test {

inline constexpr int32_t kWindowBytes = static_cast<int32_t>(sizeof(WindowRecord));
inline constexpr int32_t kScreenBytes = static_cast<int32_t>(sizeof(ScreenRecord));

// The normal rectangle of a memory window.
inline OV_Rect RectOf(const OV_Window* w) {
  OV_Rect r{};
  OVMD_WindowRect(w, &r);
  return r;
}

// Calls made on a memory window so far.
inline int32_t CallsOn(const OV_Window* w) { return OVMD_WindowCalls(w, nullptr); }

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { VM_OpenMemoryManager(64); }

  void TearDown() override {
    // Closing the manager leaves the banks' blocks to their owner.
    while (VM_UsedBankQuantity() > 0) VM_FreeALLBanks();
    VM_CloseMemoryManager();
    for (OV_Window* w : windows_) OVMD_DestroyWindow(w);
    for (OV_MouseDevice* m : mice_) OVMD_DestroyMouse(m);
  }

  // A memory window with the normal rectangle (x, y, x + w, y + h) on a
  // full-screen area of fw x fh; freed by the fixture.
  OV_Window* MakeWindow(int32_t x, int32_t y, int32_t w, int32_t h, int32_t fw = 1024,
                        int32_t fh = 740) {
    OV_Window* window = OVMD_CreateWindow(x, y, w, h, fw, fh);
    windows_.push_back(window);
    return window;
  }

  // A bank of `bytes` bytes and the given type whose hwnd word (when it has
  // room for one) is hwnd.
  static int32_t WindowBank(OV_Window* hwnd, int32_t bytes = kWindowBytes, int32_t type = 0) {
    const int32_t bank = VM_TypedAlloc(bytes, type, 0);
    EXPECT_GT(bank, 0);
    if (bytes >= static_cast<int32_t>(offsetof(WindowRecord, hwnd) + sizeof(OV_Window*))) {
      auto* base = static_cast<uint8_t*>(VM_BankPtr(bank));
      std::memcpy(base + offsetof(WindowRecord, hwnd), &hwnd, sizeof hwnd);
    }
    return bank;
  }
  static WindowRecord* Record(int32_t bank) { return static_cast<WindowRecord*>(VM_BankPtr(bank)); }

  // A scripted mouse, freed by the fixture.
  OV_MouseDevice* MakeMouse() {
    OV_MouseDevice* mouse = OVMD_CreateMouse();
    mice_.push_back(mouse);
    return mouse;
  }

  // A screen bank of width x height whose input device is mouse (none when
  // null); its bank may be made too small or of another type.
  static int32_t ScreenBank(int32_t width, int32_t height, OV_MouseDevice* mouse,
                            int32_t bytes = kScreenBytes, int32_t type = 8) {
    const int32_t bank = VM_TypedAlloc(bytes, type, 0);
    EXPECT_GT(bank, 0);
    // The record is filled in a full-sized copy, then as much as fits is kept.
    ScreenRecord s{};
    s.size.width = width;
    s.size.height = height;
    s.inputPresent = mouse ? 1 : 0;
    s.mouseDevice = mouse;
    std::memcpy(VM_BankPtr(bank), &s, static_cast<size_t>(std::min(bytes, kScreenBytes)));
    return bank;
  }
  static ScreenRecord* Screen(int32_t bank) { return static_cast<ScreenRecord*>(VM_BankPtr(bank)); }

  // A counted string bank holding text.
  static int32_t Str(const std::string& text) {
    const int32_t s = VM_NewOVStr(static_cast<int32_t>(text.size()));
    std::memcpy(VM_StrFirstChrPtr(s), text.data(), text.size());
    VM_StrRefreshLen(s, static_cast<int32_t>(text.size()));
    return s;
  }
  static std::string Text(int32_t string) {
    return std::string(VM_StrFirstChrPtr(string), static_cast<size_t>(VM_StrLen(string)));
  }

  // The bytes of a bank, to show that a call did not write it.
  static std::vector<uint8_t> Bytes(int32_t bank) {
    const auto* p = static_cast<const uint8_t*>(VM_BankPtr(bank));
    return p ? std::vector<uint8_t>(p, p + VM_BankSize(bank)) : std::vector<uint8_t>{};
  }

 private:
  std::vector<OV_Window*> windows_;
  std::vector<OV_MouseDevice*> mice_;
};

}  // namespace window_test
