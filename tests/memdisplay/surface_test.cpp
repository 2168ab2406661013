// Memory display devices and surfaces: formats, creation from requests,
// lock rules, fault injection, reference counting and the live count, red
// zones, the call log, and texture-format enumeration.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "memdisplay/fixture.h"

namespace memdisplay_test {
namespace {

using Surfaces = MemDisplay;

// The byte comparison takes in the whole struct, fourCC included, so a difference in any member
// counts. Padding bytes would count as well, should the struct ever gain any.
bool SameDesc(const OV_PixelFormatDesc& a, const OV_PixelFormatDesc& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Runs without the fixture, since describing a format needs no device. Each code goes to a
// description and back, so the two functions must agree with each other as well as with the table.
TEST(MemFormats, DescriptionsRoundTripAndNothingElseHasACode) {
  struct Want {
    uint32_t bits, red, green, blue, alpha, flags;
  };
  // Indexed by format code: the empty first entry stands for code 0, which keeps want[1] on format
  // 1. Format 3 has red in its lowest mask because its bytes lie in memory as red, green, blue.
  const Want want[] = {
      {},
      {16, 0xF800, 0x07E0, 0x001F, 0, OV_PF_RGB},
      {16, 0x7C00, 0x03E0, 0x001F, 0, OV_PF_RGB},
      {24, 0x0000FF, 0x00FF00, 0xFF0000, 0, OV_PF_RGB},
      {32, 0xFF0000, 0x00FF00, 0x0000FF, 0, OV_PF_RGB},
      {32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000, OV_PF_RGB | OV_PF_ALPHAPIXELS}};
  for (int32_t format : kFormats) {
    OV_PixelFormatDesc d{};
    ASSERT_EQ(OVMD_DescribeFormat(format, &d), format);
    const Want& w = want[format];
    EXPECT_EQ(d.rgbBitCount, w.bits);
    EXPECT_EQ(d.redMask, w.red);
    EXPECT_EQ(d.greenMask, w.green);
    EXPECT_EQ(d.blueMask, w.blue);
    EXPECT_EQ(d.alphaMask, w.alpha);
    EXPECT_EQ(d.flags, w.flags);
    EXPECT_EQ(d.fourCC, 0u);
    EXPECT_EQ(OVMD_FormatCode(&d), format);
  }
  OV_PixelFormatDesc d{};
  // The codes just outside the range 1 to 5 on both sides, and a negative one.
  for (int32_t bad : {0, 6, -1}) EXPECT_EQ(OVMD_DescribeFormat(bad, &d), 0);
  EXPECT_EQ(OVMD_FormatCode(nullptr), 0);
  // Near misses of a real layout have no code.
  const auto variant = [](int32_t format, void (*change)(OV_PixelFormatDesc&)) {
    // Starts from a description known to be good and changes one thing, so a result of 0 can only
    // come from that change.
    OV_PixelFormatDesc v{};
    OVMD_DescribeFormat(format, &v);
    change(v);
    return OVMD_FormatCode(&v);
  };
  EXPECT_EQ(variant(3, [](OV_PixelFormatDesc& v) { std::swap(v.redMask, v.blueMask); }), 0);
  // This case and the next reach the same description from two sides: 32 bits flagged as having
  // alpha pixels, but with an alpha mask of 0. It must match neither format 4 nor format 5.
  EXPECT_EQ(variant(4, [](OV_PixelFormatDesc& v) { v.flags |= OV_PF_ALPHAPIXELS; }), 0);
  EXPECT_EQ(variant(5, [](OV_PixelFormatDesc& v) { v.alphaMask = 0; }), 0);
  EXPECT_EQ(variant(1, [](OV_PixelFormatDesc& v) { v.flags |= OV_PF_FOURCC; }), 0);
  EXPECT_EQ(variant(1, [](OV_PixelFormatDesc& v) { v.flags = OV_PF_LUMINANCE; }), 0);
  // The masks of format 2 cover 15 bits, but the pixel takes 16, and the bit count has to say so.
  EXPECT_EQ(variant(2, [](OV_PixelFormatDesc& v) { v.rgbBitCount = 15; }), 0);
}

TEST_F(Surfaces, CreateFromRequests) {
  constexpr uint32_t kWH = OV_REQ_WIDTH | OV_REQ_HEIGHT;
  // Format 5 differs from the device's format 1, so the texture case shows that a format in the
  // request wins over the device's own.
  OV_PixelFormatDesc argb{};
  OVMD_DescribeFormat(5, &argb);
  // Four bits per colour in a 16-bit pixel matches none of the five formats. A request for it is
  // well formed, so the result is unsupported and not invalid.
  const OV_PixelFormatDesc a4444{OV_PF_RGB, 0, 16, 0xF00, 0xF0, 0xF, 0};
  struct Case {
    const char* name;
    OV_SurfaceRequest r;
    int32_t result, format, pitch;
  };
  // Requests without a pixel format get format 1, which SetUp gave the device. Pitches are the row
  // bytes rounded up to a multiple of 4: width 7 at 2 bytes is 14, so 16; width 5 is 10, so 12;
  // width 1 is 2, so 4; width 3 at 4 bytes is already 12. The last two numbers of a request are
  // the ends of its colour key, which must be equal.
  const Case cases[] = {
      {"device format", {kWH, 0, 7, 3, {}, 0, 0, 0}, OV_OK, 1, 16},
      {"video memory", {kWH | OV_REQ_CAPS, OV_CAPS_VIDEOMEMORY, 5, 2, {}, 0, 0, 0}, OV_OK, 1, 12},
      {"system memory", {kWH | OV_REQ_CAPS, OV_CAPS_SYSTEMMEMORY, 1, 1, {}, 0, 0, 0}, OV_OK, 1, 4},
      {"texture with format",
       {kWH | OV_REQ_CAPS | OV_REQ_PIXELFORMAT | OV_REQ_TEXTURESTAGE | OV_REQ_SRCCOLOURKEY,
        OV_CAPS_TEXTURE | OV_CAPS_VIDEOMEMORY, 3, 3, argb, 0, 0, 0},
       OV_OK,
       5,
       12},
      {"no width", {OV_REQ_HEIGHT, 0, 7, 3, {}, 0, 0, 0}, OV_ERR_INVALID, 0, 0},
      {"no height", {OV_REQ_WIDTH, 0, 7, 3, {}, 0, 0, 0}, OV_ERR_INVALID, 0, 0},
      {"width 0", {kWH, 0, 0, 3, {}, 0, 0, 0}, OV_ERR_INVALID, 0, 0},
      {"height -1", {kWH, 0, 3, -1, {}, 0, 0, 0}, OV_ERR_INVALID, 0, 0},
      {"width 32768", {kWH, 0, 32768, 1, {}, 0, 0, 0}, OV_ERR_INVALID, 0, 0},
      {"unknown member", {kWH | 0x1000, 0, 3, 3, {}, 0, 0, 0}, OV_ERR_INVALID, 0, 0},
      {"unknown caps", {kWH | OV_REQ_CAPS, 0x80, 3, 3, {}, 0, 0, 0}, OV_ERR_UNSUPPORTED, 0, 0},
      {"4-4-4-4", {kWH | OV_REQ_PIXELFORMAT, 0, 3, 3, a4444, 0, 0, 0}, OV_ERR_UNSUPPORTED, 0, 0},
      {"key range", {kWH | OV_REQ_SRCCOLOURKEY, 0, 3, 3, {}, 0, 1, 2}, OV_ERR_UNSUPPORTED, 0, 0},
  };
  for (const Case& c : cases) {
    // A non-null start value exposes a refusal that leaves the output pointer untouched.
    OV_DisplaySurface* s = reinterpret_cast<OV_DisplaySurface*>(&device_);  // must become null
    EXPECT_EQ(device_->ops->CreateSurface(device_, &c.r, &s), c.result) << c.name;
    if (c.result != OV_OK) {
      EXPECT_EQ(s, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(s, nullptr);
    // These surfaces do not come from Make, so they are handed to TearDown here for the red zone
    // check and the release.
    held_.push_back(s);
    int32_t pitch = 0;
    EXPECT_EQ(OVMD_Format(s), c.format) << c.name;
    EXPECT_NE(OVMD_Pixels(s, &pitch), nullptr);
    EXPECT_EQ(pitch, c.pitch) << c.name;
    EXPECT_EQ(OVMD_Width(s), c.r.width);
    EXPECT_EQ(OVMD_Height(s), c.r.height);
    // Pixels start as 0, the padding too.
    const auto* p = static_cast<const uint8_t*>(OVMD_Pixels(s, &pitch));
    // Runs over pitch times height, not width, to reach the padding. The assertion stops at the
    // first bad byte instead of reporting thousands.
    for (int32_t i = 0; i < pitch * c.r.height; ++i) ASSERT_EQ(p[i], 0) << c.name;
    uint32_t key = 1;
    // A key exists only when the request marks it valid. The texture case does so with both ends
    // 0, so a key of 0 still counts as a key.
    EXPECT_EQ(OVMD_ColourKey(s, &key), (c.r.valid & OV_REQ_SRCCOLOURKEY) ? 1 : 0) << c.name;
  }
  // One for each accepted request; the refused ones must leave nothing alive.
  EXPECT_EQ(OVMD_LiveSurfaces(device_), 4);
  EXPECT_EQ(device_->ops->CreateSurface(device_, nullptr, nullptr), OV_ERR_INVALID);
}

// Both sides are at 32767, the largest the size check lets through (32768 is invalid in the test
// above), so it is the byte total that refuses these.
TEST_F(Surfaces, BuffersBeyondTwoGigabytesAreRefusedUnallocated) {
  const OV_SurfaceRequest r{
      OV_REQ_WIDTH | OV_REQ_HEIGHT | OV_REQ_PIXELFORMAT, 0, 32767, 32767, {}, 0, 0, 0};
  OV_SurfaceRequest rgb = r;
  // A row is 32767 * 3 = 98301 bytes, rounded up to 98304. The total of 3221127168 bytes is over
  // 2^31 and would turn negative in a signed 32-bit size.
  OVMD_DescribeFormat(3, &rgb.pixelFormat);  // 98304 * 32767 bytes
  OV_DisplaySurface* s = nullptr;
  EXPECT_EQ(device_->ops->CreateSurface(device_, &rgb, &s), OV_ERR_OUT_OF_MEMORY);
  EXPECT_EQ(s, nullptr);
  // At 4 bytes a pixel the total is 131068 * 32767 = 4294705156, just under 2^32, so a 32-bit
  // unsigned product would not wrap and only the limit itself catches it.
  EXPECT_EQ(OVMD_CreateSurface(device_, 32767, 32767, 5), nullptr);
  EXPECT_EQ(OVMD_CreateSurface(device_, 4, 4, 9), nullptr);
  EXPECT_EQ(OVMD_LiveSurfaces(device_), 0);
  // A device needs a format from 1 to 5, and these are the codes on either side.
  EXPECT_EQ(OVMD_CreateDevice(0), nullptr);
  EXPECT_EQ(OVMD_CreateDevice(6), nullptr);
}

TEST_F(Surfaces, LockRules) {
  OV_DisplaySurface* s = Make(5, 3, 3);
  OV_LockedSurface l{};
  ASSERT_EQ(s->ops->Lock(s, &l), OV_OK);
  int32_t pitch = 0;
  // The lock hands out the surface's own memory, not a copy, so writes need no step to bring them
  // back.
  EXPECT_EQ(l.pixels, OVMD_Pixels(s, &pitch));
  EXPECT_EQ(l.pitch, pitch);
  EXPECT_EQ(l.pitch, 16);  // 15 bytes rounded up to a multiple of 4
  EXPECT_EQ(l.width, 5);
  EXPECT_EQ(l.height, 3);
  OV_PixelFormatDesc d{};
  OVMD_DescribeFormat(3, &d);
  EXPECT_TRUE(SameDesc(l.format, d));
  EXPECT_EQ(OVMD_IsLocked(s), 1);
  // Locks do not nest: the refused second lock leaves the first in place, one unlock ends it, and
  // a further unlock has nothing to undo.
  EXPECT_EQ(s->ops->Lock(s, &l), OV_ERR_LOCKED);
  EXPECT_EQ(s->ops->Unlock(s), OV_OK);
  EXPECT_EQ(OVMD_IsLocked(s), 0);
  EXPECT_EQ(s->ops->Unlock(s), OV_ERR_NOT_LOCKED);
  // A lock with nowhere to put its result must fail before it marks the surface locked, or nobody
  // would know to unlock it.
  EXPECT_EQ(s->ops->Lock(s, nullptr), OV_ERR_INVALID);
  EXPECT_EQ(OVMD_IsLocked(s), 0);
}

// The n-th call from now fails, counted over all of the device's surfaces;
// then calls succeed again.
TEST_F(Surfaces, FaultInjection) {
  OV_DisplaySurface* a = Make(2, 2, 1);
  OV_DisplaySurface* b = Make(2, 2, 1);
  OV_LockedSurface l{};
  // With a count of 2, the lock on a uses up the first call and the lock on b is the one that
  // fails, which shows that the count belongs to the device and not to a surface.
  OVMD_FailLock(device_, 2);
  EXPECT_EQ(a->ops->Lock(a, &l), OV_OK);
  EXPECT_EQ(b->ops->Lock(b, &l), OV_ERR_GENERIC);
  // An injected failure leaves the surface unlocked, so the retry below succeeds instead of
  // reporting it locked.
  EXPECT_EQ(OVMD_IsLocked(b), 0);
  EXPECT_EQ(b->ops->Lock(b, &l), OV_OK);
  EXPECT_EQ(a->ops->Unlock(a), OV_OK);
  EXPECT_EQ(b->ops->Unlock(b), OV_OK);
  OVMD_FailLock(device_, 1);
  OVMD_FailLock(device_, 0);  // cancelled
  EXPECT_EQ(a->ops->Lock(a, &l), OV_OK);
  EXPECT_EQ(a->ops->Unlock(a), OV_OK);

  const OV_SurfaceRequest r{OV_REQ_WIDTH | OV_REQ_HEIGHT, 0, 4, 4, {}, 0, 0, 0};
  OV_DisplaySurface* s = nullptr;
  OVMD_FailCreate(device_, 1);
  EXPECT_EQ(device_->ops->CreateSurface(device_, &r, &s), OV_ERR_OUT_OF_MEMORY);
  EXPECT_EQ(s, nullptr);
  // Still only a and b: the failed creation adds nothing to the live count.
  EXPECT_EQ(OVMD_LiveSurfaces(device_), 2);
  ASSERT_EQ(device_->ops->CreateSurface(device_, &r, &s), OV_OK);
  held_.push_back(s);
  EXPECT_EQ(OVMD_LiveSurfaces(device_), 3);
  // Injected failures count as refusals like real ones. The cancelled one adds nothing, so each
  // kind stands at 1.
  EXPECT_EQ(OVMD_RefusedCount(device_, OVMD_CALL_CREATE), 1);
  EXPECT_EQ(OVMD_RefusedCount(device_, OVMD_CALL_LOCK), 1);
}

TEST_F(Surfaces, ReleaseCountsReferencesAndRefusesASecondRelease) {
  OV_DisplaySurface* a = Make(3, 3, 4);
  OV_DisplaySurface* b = Make(3, 3, 4);
  // The test takes this surface down to its last reference itself, so TearDown must not release it
  // again.
  Forget(a);
  EXPECT_EQ(OVMD_LiveSurfaces(device_), 2);
  // AddRef returns the new count and Release the count that remains. The surface stays live until
  // that reaches 0.
  EXPECT_EQ(OVMD_AddRef(a), 2);
  EXPECT_EQ(a->ops->Release(a), 1);
  EXPECT_EQ(OVMD_LiveSurfaces(device_), 2);
  EXPECT_EQ(OVMD_IsReleased(a), 0);
  EXPECT_EQ(a->ops->Release(a), 0);
  EXPECT_EQ(OVMD_LiveSurfaces(device_), 1);
  EXPECT_EQ(OVMD_IsReleased(a), 1);
  // Every call on a released surface is refused and counted.
  OVMD_LogClear(device_);
  OV_LockedSurface l{};
  // The released object can still be asked and answers with an error, so a double release shows up
  // as a result and in the log.
  EXPECT_EQ(a->ops->Release(a), OV_ERR_INVALID);
  EXPECT_EQ(a->ops->Lock(a, &l), OV_ERR_INVALID);
  EXPECT_EQ(a->ops->Blt(a, nullptr, nullptr, nullptr, OV_BLT_COLOURFILL, 0), OV_ERR_INVALID);
  // A released surface is refused as a source too, although the destination b is in order.
  EXPECT_EQ(b->ops->Blt(b, nullptr, a, nullptr, 0, 0), OV_ERR_INVALID);
  EXPECT_EQ(OVMD_RefusedCount(device_, OVMD_CALL_RELEASE), 1);
  // Kind 0 adds up all kinds: the release, the lock and the fill on a, and the copy from a to b.
  EXPECT_EQ(OVMD_RefusedCount(device_, 0), 4);
  EXPECT_EQ(OVMD_Pixels(a, nullptr), nullptr);
  // A released surface cannot be revived by taking a new reference.
  EXPECT_EQ(OVMD_AddRef(a), 0);
  EXPECT_EQ(OVMD_LiveSurfaces(device_), 1);
}

// Surfaces outlive their device and still work; the last release frees
// the device's bookkeeping (leaks and use after free show under the
// sanitizer build).
TEST_F(Surfaces, SurfacesOutliveTheirDevice) {
  OV_DisplaySurface* a = Make(4, 4, 2);
  OV_DisplaySurface* b = Make(4, 4, 2);
  // The pointer is cleared so that TearDown does not destroy the device a second time. Both
  // surfaces stay in held_, so TearDown makes the last releases, after the device is gone.
  OVMD_DestroyDevice(device_);
  device_ = nullptr;
  ASSERT_EQ(a->ops->Blt(a, nullptr, nullptr, nullptr, OV_BLT_COLOURFILL, 0xFFFFFF), OV_OK);
  ASSERT_EQ(b->ops->Blt(b, nullptr, a, nullptr, 0, 0), OV_OK);
  // White in format 2 fills the three 5-bit channels and leaves the top bit 0.
  EXPECT_EQ(Get(b, 3, 3), 0x7FFFu);
  OV_LockedSurface l{};
  EXPECT_EQ(b->ops->Lock(b, &l), OV_OK);
  EXPECT_EQ(b->ops->Unlock(b), OV_OK);
}

TEST_F(Surfaces, RedZonesCatchWritesJustOutside) {
  for (int32_t format : kFormats) {
    OV_DisplaySurface* s = Make(7, 3, format);
    int32_t pitch = 0;
    auto* p = static_cast<uint8_t*>(OVMD_Pixels(s, &pitch));
    // A whole-surface fill reaches neither zone.
    ASSERT_EQ(s->ops->Blt(s, nullptr, nullptr, nullptr, OV_BLT_COLOURFILL, 0xFFFFFFFF), OV_OK);
    EXPECT_EQ(OVMD_RedZonesIntact(s), 1);
    // The nearest and the 64th byte on each side, so both zones must reach at least 64 bytes. The
    // upper one starts after the padding of the last row, at pitch * 3, not after its last pixel.
    for (uint8_t* at : {p - 1, p - 64, p + pitch * 3, p + pitch * 3 + 63}) {
      // Adding 1 modulo 256 changes the byte whatever it held; 255 becomes 0.
      const uint8_t keep = *at;
      *at = static_cast<uint8_t>(keep + 1);
      EXPECT_EQ(OVMD_RedZonesIntact(s), 0) << format << " " << (at - p);
      *at = keep;
      // Putting the byte back makes the zones intact again, so the check looks at the bytes afresh
      // while the surface lives. TearDown relies on this repair as well.
      EXPECT_EQ(OVMD_RedZonesIntact(s), 1);
    }
  }
  // The check made at release stays readable afterwards.
  OV_DisplaySurface* s = Make(2, 2, 1);
  // The damage below is deliberate and would fail TearDown's own check.
  Forget(s);
  static_cast<uint8_t*>(OVMD_Pixels(s, nullptr))[-3] ^= 1;
  EXPECT_EQ(s->ops->Release(s), 0);
  EXPECT_EQ(OVMD_RedZonesIntact(s), 0);
}

TEST_F(Surfaces, LogRecordsEveryCallWithItsResult) {
  OV_DisplaySurface* a = Make(8, 8, 1);
  OV_DisplaySurface* b = Make(4, 4, 1);
  Forget(b);
  // Drops the two creations made by Make, so that the entries below start at index 0.
  OVMD_LogClear(device_);
  OV_LockedSurface l{};
  const OV_Rect r{1, 2, 5, 6};
  const OV_SurfaceRequest req{
      OV_REQ_WIDTH | OV_REQ_HEIGHT | OV_REQ_CAPS, OV_CAPS_TEXTURE, 3, 2, {}, 0, 0, 0};
  OV_DisplaySurface* c = nullptr;
  ASSERT_EQ(device_->ops->CreateSurface(device_, &req, &c), OV_OK);
  held_.push_back(c);
  a->ops->Lock(a, &l);
  // Locked again on purpose, to put one refused call among the accepted ones.
  a->ops->Lock(a, &l);
  a->ops->Unlock(a);
  a->ops->Blt(a, &r, nullptr, nullptr, OV_BLT_COLOURFILL, 0xABCDEF);
  a->ops->Blt(a, nullptr, b, nullptr, OV_BLT_KEYSRC, 0);
  a->ops->BltFast(a, 2, 3, b, nullptr, OV_BLTFAST_WAIT);
  b->ops->SetColourKey(b, 0x123, 0x123);
  // Later checks compare b only as an address and do not use the surface.
  b->ops->Release(b);
  struct Want {
    int32_t call, result;
    const OV_DisplaySurface *surface, *source;
    uint32_t flags, colour;
    OV_Rect dst, src;
  };
  // Null rectangles are logged as the areas they stand for: the whole 8x8 destination and 4x4
  // source. BltFast logs a full destination too, where (2, 3) plus 4x4 gives {2, 3, 6, 7}. A
  // creation logs its caps as the flags and its size as the destination.
  const Want want[] = {
      {OVMD_CALL_CREATE, OV_OK, c, nullptr, OV_CAPS_TEXTURE, 0, {0, 0, 3, 2}, {}},
      {OVMD_CALL_LOCK, OV_OK, a, nullptr, 0, 0, {}, {}},
      {OVMD_CALL_LOCK, OV_ERR_LOCKED, a, nullptr, 0, 0, {}, {}},
      {OVMD_CALL_UNLOCK, OV_OK, a, nullptr, 0, 0, {}, {}},
      {OVMD_CALL_BLT, OV_OK, a, nullptr, OV_BLT_COLOURFILL, 0xABCDEF, r, {}},
      {OVMD_CALL_BLT, OV_OK, a, b, OV_BLT_KEYSRC, 0, {0, 0, 8, 8}, {0, 0, 4, 4}},
      {OVMD_CALL_BLTFAST, OV_OK, a, b, OV_BLTFAST_WAIT, 0, {2, 3, 6, 7}, {0, 0, 4, 4}},
      {OVMD_CALL_SETCOLOURKEY, OV_OK, b, nullptr, 0, 0x123, {}, {}},
      {OVMD_CALL_RELEASE, OV_OK, b, nullptr, 0, 0, {}, {}},
  };
  // Asserted, not expected, because the loop below indexes want by the log's count.
  ASSERT_EQ(OVMD_LogCount(device_), static_cast<int32_t>(std::size(want)));
  const auto same = [](const OV_Rect& x, const OV_Rect& y) {
    return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
  };
  for (int32_t i = 0; i < OVMD_LogCount(device_); ++i) {
    OVMD_Call e{};
    ASSERT_EQ(OVMD_LogEntry(device_, i, &e), 1);
    const Want& w = want[i];
    EXPECT_EQ(e.call, w.call) << i;
    EXPECT_EQ(e.result, w.result) << i;
    EXPECT_EQ(e.surface, w.surface) << i;
    EXPECT_EQ(e.source, w.source) << i;
    EXPECT_EQ(e.flags, w.flags) << i;
    EXPECT_EQ(e.colour, w.colour) << i;
    EXPECT_TRUE(same(e.dst, w.dst)) << i;
    EXPECT_TRUE(same(e.src, w.src)) << i;
  }
  OVMD_Call e{};
  EXPECT_EQ(OVMD_LogEntry(device_, -1, &e), 0);
  EXPECT_EQ(OVMD_LogEntry(device_, static_cast<int32_t>(std::size(want)), &e), 0);
  EXPECT_EQ(OVMD_RefusedCount(device_, OVMD_CALL_LOCK), 1);
  EXPECT_EQ(OVMD_RefusedCount(device_, 0), 1);
  // A kind that does not exist counts as 0 and does not fall back to the total.
  EXPECT_EQ(OVMD_RefusedCount(device_, 99), 0);
  OVMD_LogClear(device_);
  EXPECT_EQ(OVMD_LogCount(device_), 0);
  // Clearing resets the refusal counts together with the entries.
  EXPECT_EQ(OVMD_RefusedCount(device_, OVMD_CALL_LOCK), 0);
}

// A full log keeps the latest calls, oldest first, and still counts refusals.
TEST_F(Surfaces, LogKeepsTheLatestCalls) {
  OV_DisplaySurface* s = Make(1, 1, 1);
  OVMD_LogClear(device_);
  constexpr int32_t kCapacity = 65536, kExtra = 10;
  // Every unlock is refused, as the surface is not locked. With the key call after them, 65547
  // calls meet 65536 places, so the 11 oldest drop out.
  for (int32_t i = 0; i < kCapacity + kExtra; ++i) s->ops->Unlock(s);
  s->ops->SetColourKey(s, 5, 5);
  EXPECT_EQ(OVMD_LogCount(device_), kCapacity);
  // More refusals than the log has entries: they are counted apart from the entries, so dropping
  // an entry does not lower the count.
  EXPECT_EQ(OVMD_RefusedCount(device_, OVMD_CALL_UNLOCK), kCapacity + kExtra);
  OVMD_Call e{};
  ASSERT_EQ(OVMD_LogEntry(device_, kCapacity - 1, &e), 1);
  EXPECT_EQ(e.call, OVMD_CALL_SETCOLOURKEY);
  ASSERT_EQ(OVMD_LogEntry(device_, 0, &e), 1);
  EXPECT_EQ(e.call, OVMD_CALL_UNLOCK);
}

// Objects of another implementation (or null) are never taken for ours.
TEST_F(Surfaces, ForeignObjectsAreRefused) {
  OV_DisplaySurface* s = Make(2, 2, 1);
  const OV_DisplaySurfaceOps foreignOps{};
  // Its table holds only null entries, so a call through it would crash. The functions must
  // recognise their own objects before they use one.
  OV_DisplaySurface foreign{&foreignOps};
  EXPECT_EQ(s->ops->Blt(s, nullptr, &foreign, nullptr, 0, 0), OV_ERR_INVALID);
  EXPECT_EQ(OVMD_Pixels(&foreign, nullptr), nullptr);
  EXPECT_EQ(OVMD_Width(nullptr), 0);
  EXPECT_EQ(OVMD_RedZonesIntact(&foreign), 0);
  const OV_DisplayDeviceOps foreignDeviceOps{};
  OV_DisplayDevice foreignDevice{&foreignDeviceOps};
  EXPECT_EQ(OVMD_LiveSurfaces(&foreignDevice), 0);
  EXPECT_EQ(OVMD_CreateSurface(&foreignDevice, 2, 2, 1), nullptr);
  // This device lives on the stack, so trying to free it would corrupt memory.
  OVMD_DestroyDevice(&foreignDevice);  // ignored
}

// ---- Texture devices --------------------------------------------------------

struct Seen {
  std::vector<OV_PixelFormatDesc> formats;
  size_t stopAt;  // stop after this many
};

// Copies each description and does not keep the pointer, which need not stay valid after the call.
// The check comes after the copy, so the format that reaches stopAt is still collected.
int32_t Collect(const OV_PixelFormatDesc* f, void* context) {
  auto* seen = static_cast<Seen*>(context);
  seen->formats.push_back(*f);
  return seen->formats.size() >= seen->stopAt ? OV_ENUM_STOP : OV_ENUM_CONTINUE;
}

TEST(MemTextures, OffersFormatsInOrderUntilStopped) {
  OV_PixelFormatDesc list[4]{};
  for (int32_t i = 0; i < 3; ++i) OVMD_DescribeFormat(i + 1, &list[i]);
  // A layout outside the five display formats: the texture device offers its list as given and
  // does not filter it.
  list[3] = {OV_PF_LUMINANCE, 0, 8, 0xFF, 0, 0, 0};
  OV_TextureDevice* t = OVMD_CreateTextureDevice(list, 4);
  ASSERT_NE(t, nullptr);
  list[0].rgbBitCount = 99;  // the device keeps its own copy
  // 1 and 3 stop early, 4 stops on the very last format, and 100 is never reached, so the list
  // simply ends. All four must return OV_OK.
  for (size_t stopAt : {size_t{1}, size_t{3}, size_t{4}, size_t{100}}) {
    Seen seen{{}, stopAt};
    ASSERT_EQ(t->ops->EnumTextureFormats(t, Collect, &seen), OV_OK);
    const size_t n = std::min<size_t>(stopAt, 4);
    ASSERT_EQ(seen.formats.size(), n);
    // The number belongs to the latest enumeration only. It goes 1, 3, 4, 4 and does not add up.
    EXPECT_EQ(OVMD_TextureFormatsOffered(t), static_cast<int32_t>(n));
    EXPECT_EQ(seen.formats[0].rgbBitCount, 16u);
    // Starts at 1 because list[0] was spoiled above; the line before checks that the device's copy
    // of it still has 16 bits.
    for (size_t i = 1; i < n; ++i) EXPECT_TRUE(SameDesc(seen.formats[i], list[i])) << i;
  }
  // Any value other than OV_ENUM_CONTINUE stops.
  const auto odd = [](const OV_PixelFormatDesc*, void*) -> int32_t { return 7; };
  EXPECT_EQ(t->ops->EnumTextureFormats(t, odd, nullptr), OV_OK);
  EXPECT_EQ(OVMD_TextureFormatsOffered(t), 1);
  EXPECT_EQ(t->ops->EnumTextureFormats(t, nullptr, nullptr), OV_ERR_INVALID);
  // Four from the loop and one with the odd callback. The call without a callback is refused and
  // not counted.
  EXPECT_EQ(OVMD_TextureEnumerations(t), 5);
  OVMD_DestroyTextureDevice(t);

  OV_TextureDevice* none = OVMD_CreateTextureDevice(nullptr, 0);
  ASSERT_NE(none, nullptr);
  // A stopAt of 1 would stop at the first format, but with an empty list the callback is not
  // called at all.
  Seen seen{{}, 1};
  EXPECT_EQ(none->ops->EnumTextureFormats(none, Collect, &seen), OV_OK);
  EXPECT_TRUE(seen.formats.empty());
  EXPECT_EQ(OVMD_TextureFormatsOffered(none), 0);
  OVMD_DestroyTextureDevice(none);
  // A null list is accepted only with a count of 0.
  EXPECT_EQ(OVMD_CreateTextureDevice(nullptr, 2), nullptr);
  EXPECT_EQ(OVMD_CreateTextureDevice(list, -1), nullptr);
}

}  // namespace
}  // namespace memdisplay_test
