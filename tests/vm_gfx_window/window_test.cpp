// Window banks and bare handles: placement, size, centre, full screen, the
// reads of the normal rectangle, close requests and the title, and every
// kind of number or handle that must leave the window alone.
#include <climits>
#include <functional>

#include "tests/vm_gfx_window/window_fixture.h"

namespace window_test {
namespace {

struct CentreCase {
  OV_Rect start;    // the window before
  int32_t fw, fh;   // full-screen area
  OV_Rect centred;  // the normal rectangle after OV_CenterWindow
};

TEST_F(WindowTest, CentreKeepsTheSizeAndTruncatesEachHalfTowardZero) {
  const CentreCase cases[] = {
      {{10, 20, 311, 220}, 1024, 740, {362, 270, 663, 470}},
      // Odd sizes on an odd screen: 1023 / 2 = 511, 101 / 2 = 50.
      {{0, 0, 101, 51}, 1023, 767, {461, 358, 562, 409}},
      // Bigger than the screen: the corner goes negative.
      {{0, 0, 2000, 1000}, 1024, 740, {-488, -130, 1512, 870}},
      // A rectangle given right to left: -301 / 2 = -150.
      {{400, 300, 99, 100}, 1024, 740, {662, 470, 361, 270}},
  };
  for (const CentreCase& c : cases) {
    OV_Window* w = MakeWindow(c.start.left, c.start.top, c.start.right - c.start.left,
                              c.start.bottom - c.start.top, c.fw, c.fh);
    const int32_t bank = WindowBank(w);
    EXPECT_NE(OV_CenterWindow(bank), 0);
    EXPECT_EQ(RectOf(w), c.centred) << "from " << ::testing::PrintToString(c.start);
    const OV_WindowPlacement& p = Record(bank)->placement;
    EXPECT_EQ((OV_Rect{p.left, p.top, p.right, p.bottom}), c.centred);
    EXPECT_EQ(p.length, 44);
  }
}

TEST_F(WindowTest, FullScreenTakesTheWholeAreaAndTheReadsFollow) {
  OV_Window* w = MakeWindow(50, 60, 320, 200, 1280, 1024);
  const int32_t bank = WindowBank(w);
  EXPECT_NE(OV_FullScreenWindow(bank), 0);
  EXPECT_EQ(RectOf(w), (OV_Rect{0, 0, 1280, 1024}));
  EXPECT_EQ(OV_GetWindowX(bank), 0);
  EXPECT_EQ(OV_GetWindowY(bank), 0);
  EXPECT_EQ(OV_GetWindowWidth(bank), 1280);
  EXPECT_EQ(OV_GetWindowHeight(bank), 1024);
}

TEST_F(WindowTest, PositionKeepsTheSizeAndSizeKeepsThePosition) {
  OV_Window* w = MakeWindow(50, 60, 320, 200);
  const int32_t bank = WindowBank(w);
  EXPECT_EQ(OV_PositionWindow(bank, -7, 900), 1);
  EXPECT_EQ(RectOf(w), (OV_Rect{-7, 900, 313, 1100}));
  // The record's placement is refreshed by the operation itself.
  EXPECT_EQ(Record(bank)->placement.left, -7);
  EXPECT_EQ(Record(bank)->placement.bottom, 1100);

  EXPECT_EQ(OV_SizeWindow(bank, 640, 480), 1);
  EXPECT_EQ(RectOf(w), (OV_Rect{-7, 900, 633, 1380}));
  EXPECT_EQ(Record(bank)->placement.right, 633);

  // A window given by handle moves the same way; the result is the read's.
  EXPECT_EQ(OV_PositionHWND(w, 3, 4), 1);
  EXPECT_EQ(RectOf(w), (OV_Rect{3, 4, 643, 484}));
}

TEST_F(WindowTest, EveryReadFetchesAFreshPlacementWithItsLengthSet) {
  OV_Window* w = MakeWindow(50, 60, 320, 200);
  const int32_t bank = WindowBank(w);
  // The window moves behind OV_VM's back (the user drags it), and the host
  // scribbles over the length word: each read still sees the window as it is.
  const struct {
    const char* name;
    int32_t (*read)(int32_t);
    int32_t expected;
  } reads[] = {{"X", OV_GetWindowX, 100},
               {"Y", OV_GetWindowY, 200},
               {"Width", OV_GetWindowWidth, 300},
               {"Height", OV_GetWindowHeight, 400}};
  for (const auto& r : reads) {
    w->ops->SetPosition(w, 0, 0, 1, 1, 0);
    w->ops->SetPosition(w, 100, 200, 300, 400, 0);
    Record(bank)->placement.length = 0;
    EXPECT_EQ(r.read(bank), r.expected) << r.name;
    int32_t last = 0;
    OVMD_WindowCalls(w, &last);
    EXPECT_EQ(last, 2) << r.name << ": the last call is the placement read";
  }
  EXPECT_EQ(OV_GetHWNDX(w), 100);
  EXPECT_EQ(OV_GetHWNDY(w), 200);
}

TEST_F(WindowTest, AFailedPlacementReadLeavesNothingBehind) {
  OV_Window* w = MakeWindow(50, 60, 320, 200);
  const int32_t bank = WindowBank(w);
  ASSERT_EQ(OV_GetWindowX(bank), 50);
  const OV_WindowPlacement good = Record(bank)->placement;
  const OV_Rect before = RectOf(w);

  // A failed read scribbles over the block it is given; the record keeps
  // the last placement that was read.
  OVMD_WindowFailPlacement(w, 1);
  EXPECT_EQ(OV_GetWindowX(bank), 50);
  EXPECT_EQ(std::memcmp(&Record(bank)->placement, &good, sizeof good), 0);

  // Handle reads answer 0, not the scribbled block.
  OVMD_WindowFailPlacement(w, 1);
  EXPECT_EQ(OV_GetHWNDX(w), 0);
  OVMD_WindowFailPlacement(w, 1);
  EXPECT_EQ(OV_GetHWNDY(w), 0);

  // Operations that would apply a rectangle built on the read apply none.
  const struct {
    const char* name;
    std::function<int32_t()> op;
  } applying[] = {{"Center", [&] { return OV_CenterWindow(bank); }},
                  {"FullScreen", [&] { return OV_FullScreenWindow(bank); }},
                  {"ShapeHWND", [&] { return OV_ShapeHWND(w, 1, 2, 3, 4); }},
                  {"PositionHWND read", [&] { return OV_PositionHWND(w, 50, 60); }}};
  for (const auto& a : applying) {
    OVMD_WindowFailPlacement(w, 1);
    EXPECT_EQ(a.op(), 0) << a.name;
    EXPECT_EQ(RectOf(w), before) << a.name;
  }
  // The failure was one read only.
  EXPECT_NE(OV_CenterWindow(bank), 0);
}

TEST_F(WindowTest, ShapeSetsTheNormalRectangleAndKeepsItsSumsInside32Bits) {
  OV_Window* w = MakeWindow(50, 60, 320, 200);
  EXPECT_EQ(OV_ShapeHWND(w, 10, 20, 30, 40), 1);
  EXPECT_EQ(RectOf(w), (OV_Rect{10, 20, 40, 60}));
  EXPECT_EQ(OV_ShapeHWND(w, INT_MAX - 5, INT_MIN + 5, 100, -100), 1);
  EXPECT_EQ(RectOf(w), (OV_Rect{INT_MAX - 5, INT_MIN + 5, INT_MAX, INT_MIN}));
  // A rectangle spanning the whole range: its width and height, and the
  // centred rectangle, are worked out in 64 bits and kept inside 32.
  const int32_t bank = WindowBank(w);
  OV_WindowPlacement p{};
  p.length = 44;
  ASSERT_NE(w->ops->GetPlacement(w, &p), 0);
  p.left = INT_MIN;
  p.right = INT_MAX;
  p.top = INT_MAX;
  p.bottom = INT_MIN;
  ASSERT_NE(w->ops->SetPlacement(w, &p), 0);
  EXPECT_EQ(OV_GetWindowWidth(bank), INT_MAX);
  EXPECT_EQ(OV_GetWindowHeight(bank), INT_MIN);
  // left = 512 - (2^32 - 1) / 2, top = 370 + (2^32 - 1) / 2, right = left + w
  // and bottom = top + h, each edge worked out whole and then kept inside 32 bits.
  EXPECT_NE(OV_CenterWindow(bank), 0);
  EXPECT_EQ(RectOf(w), (OV_Rect{-2147483135, INT_MAX, INT_MAX, -2147483278}));
}

TEST_F(WindowTest, EachCloseRequestIsReportedOnce) {
  const int32_t bank = WindowBank(MakeWindow(0, 0, 10, 10));
  Record(bank)->closeRequests = 2;
  EXPECT_EQ(OV_GetWindowClose(bank), 1);
  EXPECT_EQ(OV_GetWindowClose(bank), 1);
  EXPECT_EQ(OV_GetWindowClose(bank), 0);
  EXPECT_EQ(Record(bank)->closeRequests, 0);
  // A count the host left negative is no request, and stays as it is.
  Record(bank)->closeRequests = -3;
  EXPECT_EQ(OV_GetWindowClose(bank), 0);
  EXPECT_EQ(Record(bank)->closeRequests, -3);
}

TEST_F(WindowTest, TitleReadsAreCutAt1024AndGrowTheStringTo1024) {
  const struct {
    size_t titleLength;
    int32_t startCapacity;
    int32_t stored;    // length of the string afterwards
    int32_t capacity;  // its buffer afterwards
  } cases[] = {
      {11, 0, 11, 1024},                                // a small string grows to 1024
      {0, 16, 0, 1024},                                 // an empty title still grows it
      {1024, 1023, 1024, 1024}, {1500, 0, 1024, 1024},  // cut to 1024
      {1500, 4000, 1024, 4000},                         // a big string keeps its buffer
  };
  for (const auto& c : cases) {
    std::string title(c.titleLength, 'a');
    for (size_t i = 0; i < title.size(); ++i) title[i] = static_cast<char>('a' + i % 26);
    OV_Window* w = MakeWindow(0, 0, 10, 10);
    w->ops->SetTitle(w, title.data(), static_cast<int32_t>(title.size()));
    const int32_t bank = WindowBank(w);
    const int32_t s = VM_NewOVStr(c.startCapacity);
    EXPECT_EQ(OV_GetWindowTitle(bank, s), c.stored) << c.titleLength;
    EXPECT_EQ(Text(s), title.substr(0, static_cast<size_t>(c.stored))) << c.titleLength;
    EXPECT_EQ(VM_StrBufferSize(s), c.capacity) << c.titleLength;
  }
}

TEST_F(WindowTest, TitleSetsUseTheStringsOwnLength) {
  OV_Window* w = MakeWindow(0, 0, 10, 10);
  const int32_t bank = WindowBank(w);
  // "abc" in a bigger buffer that holds more characters after its length.
  const int32_t s = Str("abcdefgh");
  VM_StrRefreshLen(s, 3);
  const int32_t back = VM_NewOVStr(0);
  EXPECT_EQ(OV_SetWindowTitle(bank, s), 1);
  EXPECT_EQ(OV_GetWindowTitle(bank, back), 3);
  EXPECT_EQ(Text(back), "abc");

  // A zero byte inside the string is part of the title.
  const int32_t zero = Str(std::string("Orv\0ane", 7));
  EXPECT_EQ(OV_SetWindowTitle(bank, zero), 1);
  EXPECT_EQ(OV_GetWindowTitle(bank, back), 7);
  EXPECT_EQ(Text(back), std::string("Orv\0ane", 7));

  // A terminated string (bank type 3) ends at its first zero byte.
  const int32_t terminated = VM_TypedAlloc(16, 3, 0);
  std::memcpy(VM_BankPtr(terminated), "demo", 5);
  EXPECT_EQ(OV_SetWindowTitle(bank, terminated), 1);
  EXPECT_STREQ(OVMD_WindowTitle(w), "demo");

  EXPECT_EQ(OV_SetWindowTitle(bank, Str("")), 1);
  EXPECT_STREQ(OVMD_WindowTitle(w), "");
}

TEST_F(WindowTest, TitlesGoOnlyIntoStringBanksAndComeOnlyFromThem) {
  OV_Window* w = MakeWindow(0, 0, 10, 10);
  w->ops->SetTitle(w, "kept", 4);
  const int32_t bank = WindowBank(w);
  const int32_t plain = VM_TypedAlloc(2000, 0, 0);
  const int32_t freed = Str("gone");
  VM_Free(freed);
  // Too small for a counted string's length word and zero byte.
  const int32_t stub = VM_TypedAlloc(3, 1, 0);
  for (const int32_t string : {0, -1, 9999, plain, bank, freed, stub}) {
    const std::vector<uint8_t> before = Bytes(string);
    EXPECT_EQ(OV_GetWindowTitle(bank, string), 0) << string;
    EXPECT_EQ(Bytes(string), before) << string;
    EXPECT_EQ(OV_SetWindowTitle(bank, string), 0) << string;
    EXPECT_STREQ(OVMD_WindowTitle(w), "kept") << string;
  }
}

// Every window operation on one window bank.
struct WindowOp {
  const char* name;
  std::function<int32_t(int32_t)> call;
};
std::vector<WindowOp> WindowOps(int32_t string) {
  return {
      {"PositionWindow", [](int32_t b) { return OV_PositionWindow(b, 1, 2); }},
      {"SizeWindow", [](int32_t b) { return OV_SizeWindow(b, 3, 4); }},
      {"CenterWindow", OV_CenterWindow},
      {"FullScreenWindow", OV_FullScreenWindow},
      {"GetWindowX", OV_GetWindowX},
      {"GetWindowY", OV_GetWindowY},
      {"GetWindowWidth", OV_GetWindowWidth},
      {"GetWindowHeight", OV_GetWindowHeight},
      {"GetWindowClose", OV_GetWindowClose},
      {"GetWindowHandle", [](int32_t b) { return OV_GetWindowHandle(b) ? 1 : 0; }},
      {"GetWindowTitle", [string](int32_t b) { return OV_GetWindowTitle(b, string); }},
      {"SetWindowTitle", [string](int32_t b) { return OV_SetWindowTitle(b, string); }},
  };
}

TEST_F(WindowTest, NumbersThatAreNoWindowDoNothing) {
  OV_Window* w = MakeWindow(50, 60, 320, 200);
  w->ops->SetTitle(w, "kept", 4);
  const int32_t string = Str("title");
  const OV_Rect rect = RectOf(w);
  // Banks that point at the window but are too small, or have gone.
  const int32_t small = WindowBank(w, kWindowBytes - 1);
  Record(small)->placement.left = 77;
  const int32_t requests = 5;
  std::memcpy(static_cast<uint8_t*>(VM_BankPtr(small)) + offsetof(WindowRecord, closeRequests),
              &requests, sizeof requests);
  const int32_t freed = WindowBank(w);
  VM_Free(freed);
  for (const auto& op : WindowOps(string)) {
    for (const int32_t bank : {0, -1, INT_MIN, 9999, small, freed}) {
      const std::vector<uint8_t> before = Bytes(bank);
      const int32_t calls = CallsOn(w);
      EXPECT_EQ(op.call(bank), 0) << op.name << " on " << bank;
      EXPECT_EQ(CallsOn(w), calls) << op.name << " on " << bank;
      EXPECT_EQ(Bytes(bank), before) << op.name << " on " << bank;
    }
  }
  EXPECT_EQ(RectOf(w), rect);
  EXPECT_STREQ(OVMD_WindowTitle(w), "kept");
}

TEST_F(WindowTest, WindowBanksOfAnyTypeWork) {
  // The bank type of a window is not checked: a string-typed bank of the
  // record's size is a window like any other.
  OV_Window* w = MakeWindow(10, 20, 30, 40);
  const int32_t typed = WindowBank(w, kWindowBytes, 1);
  EXPECT_EQ(OV_GetWindowWidth(typed), 30);
  EXPECT_EQ(OV_GetWindowHandle(typed), w);
}

// A handle this library did not make, with an empty operations table.
OV_WindowOps g_noOps{};

TEST_F(WindowTest, NullHandlesAndEmptyTablesDoNothing) {
  OV_Window noTable{nullptr};
  OV_Window empty{&g_noOps};
  const int32_t string = Str("title");
  for (OV_Window* hwnd : {static_cast<OV_Window*>(nullptr), &noTable, &empty}) {
    const int32_t bank = WindowBank(hwnd);
    Record(bank)->placement.left = 77;
    const std::vector<uint8_t> before = Bytes(bank);
    for (const auto& op : WindowOps(string)) {
      const std::string name = op.name;
      if (name == "GetWindowHandle") continue;
      // A window that cannot read its placement answers from the record's
      // last one; without a window there is nothing to answer for.
      const bool fromRecord = hwnd == &empty && (name == "GetWindowX" || name == "GetWindowWidth");
      EXPECT_EQ(op.call(bank), fromRecord ? (name == "GetWindowX" ? 77 : -77) : 0) << name;
    }
    EXPECT_EQ(Bytes(bank), before);
    EXPECT_EQ(Text(string), "title");
    EXPECT_EQ(OV_PositionHWND(hwnd, 1, 2), 0);
    EXPECT_EQ(OV_GetHWNDX(hwnd), 0);
    EXPECT_EQ(OV_GetHWNDY(hwnd), 0);
    EXPECT_EQ(OV_ShapeHWND(hwnd, 1, 2, 3, 4), 0);
    EXPECT_EQ(VM_GethInstance(hwnd), nullptr);
    EXPECT_EQ(OV_GetHinstance(hwnd), nullptr);
    // The handle word itself is still answered, and close requests counted.
    EXPECT_EQ(OV_GetWindowHandle(bank), hwnd);
    Record(bank)->closeRequests = 1;
    EXPECT_EQ(OV_GetWindowClose(bank), 1);
  }
}

}  // namespace
}  // namespace window_test
