// The header of a capture: the settings the driver's information block
// reports, the capture row mirrored without a lens, the time stamp less the
// capture's latency in milliseconds, demo headers and the sticky comment.
#include <cstring>

#include <gtest/gtest.h>

#include "morvane/capture/tests/capture_fixture.h"
#include "platform/win/system_time.h"
#include "platform/win/kernel/virtual_clock.h"

namespace capture_test {
namespace {

// Checks the header that MakeNewHeader fills in, by setting its sources and comparing single
// fields. Each test calls Build before its first Make; with the demo off it then writes the
// driver's block for the buffer, which sits at index buffer - 1, and makes the header from it.
// Making a header also moves the capture interval, so the number and order of Make calls matter
// wherever a test reads that interval. Clock times are compared as local time, through the same
// conversion on both sides.
class HeaderTest : public CaptureTest {
 protected:
  ZEVHeader Make(int buffer = 1) {
    ZEVHeader header;
    capture_->MakeNewHeader(buffer, &header);
    return header;
  }
  // 2021-06-15 12:34:10.000 UTC, as a file time.
  static std::uint64_t Noon() {
    SYSTEMTIME t{};
    t.wYear = 2021;
    t.wMonth = 6;
    t.wDay = 15;
    t.wHour = 12;
    t.wMinute = 34;
    t.wSecond = 10;
    FILETIME ft{};
    SystemTimeToFileTime(&t, &ft);
    // The high half is widened before the shift, because shifting a 32-bit value by 32 bits is
    // undefined.
    return std::uint64_t{ft.dwHighDateTime} << 32 | ft.dwLowDateTime;
  }
  // What the header's date and time fields hold for a UTC file time.
  static SYSTEMTIME Local(std::uint64_t utc) {
    // The first cast keeps the low 32 bits, the shift brings down the high ones: the reverse of
    // the joining in Noon.
    const FILETIME ft{static_cast<DWORD>(utc), static_cast<DWORD>(utc >> 32)};
    FILETIME local{};
    FileTimeToLocalFileTime(&ft, &local);
    SYSTEMTIME t{};
    FileTimeToSystemTime(&local, &t);
    return t;
  }
};

TEST_F(HeaderTest, TheDriversBlockGivesTheCaptureSettings) {
  Build(Rig{.demo = false});
  // Index 1 belongs to buffer 2, so Make(2) below must read this block and not the first one.
  tagCaptureInfo& info = vxd_->infos[1];
  info.CaptureFrames = 3;
  info.CameraInput = 2;
  info.CameraShutter = 5;
  info.CameraGain = 77;
  info.CameraGainEffect = 1.5;
  info.CameraBlack = 300;
  info.ZoomIndex = 0;
  info.CaptureLoc[0] = 40;
  info.CaptureLoc[1] = 64;
  info.CaptureSize[0] = 320;
  info.CaptureSize[1] = 240;
  info.CaptureResolution = 1;
  info.Lens = 1;
  info.Interlaced = 1;
  const ZEVHeader h = Make(2);
  EXPECT_STREQ(h.HeaderVersion, "m4.00");
  // The unary plus hands the macro a promoted copy of the value instead of a reference to the
  // header's field.
  EXPECT_EQ(+h.PixelBitsFraction, 3);  // a 12-bit camera
  EXPECT_EQ(+h.Flags, 0);
  EXPECT_EQ(+h.Capture.CameraInput, 2);
  EXPECT_EQ(+h.Capture.CameraShutter[2], 5);
  EXPECT_EQ(+h.Capture.CameraGain[2], 77);
  EXPECT_EQ(+h.Capture.CameraGainEffect[2], 1.5);
  EXPECT_EQ(+h.Capture.CameraBlack[2], 300);
  EXPECT_EQ(+h.Capture.CaptureLoc.x, 40);
  EXPECT_EQ(+h.Capture.CaptureLoc.y, 64);
  EXPECT_EQ(+h.Capture.CaptureSize.x, 320);
  EXPECT_EQ(+h.Capture.CaptureSize.y, 240);
  EXPECT_EQ(+h.Capture.CaptureResolution, 1);
  EXPECT_TRUE(h.Camera.Lens);
  EXPECT_EQ(+h.Interlaced, 1);
  EXPECT_EQ(capture_->capture_interval(), 3);
  Make(2);
  // The same block is read twice with CaptureFrames at 3, so the interval goes from 3 to 6 instead
  // of being replaced.
  EXPECT_EQ(capture_->capture_interval(), 6);  // camera frames add up until a result
}

TEST_F(HeaderTest, WithoutALensTheCaptureRowIsCountedFromTheOtherEnd) {
  // The expected row is 2 * start + size - full height - row, where the full height is the height
  // shifted left by the resolution. Third case: 64 + 480 - 240 - 264 = 40. An odd result drops by
  // one: 480 - 240 - 101 = 139 gives 138. In the last case 120 rows at resolution 1 count as 240,
  // so the row is 140 as in the first.
  const struct {
    int start, size, height, resolution, row, expected;
  } kCases[] = {
      {0, 480, 240, 0, 100, 140},
      {32, 480, 480, 0, 32, 32},
      {32, 480, 240, 0, 264, 40},
      // Made even by taking one off.
      {0, 480, 240, 0, 101, 138},
      // The height counts at the capture's resolution.
      {0, 480, 120, 1, 100, 140},
  };
  Build(Rig{.demo = false});
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.expected);
    CameraSpecialStruct special = config_->GetCameraSpecial();
    special.VerticalStart = c.start;
    special.VerticalSize = c.size;
    config_->CameraSpecial = special;
    tagCaptureInfo& info = vxd_->infos[0];
    // Without the lens the row is mirrored; with it, as in the first test, row 64 comes through
    // unchanged.
    info.Lens = 0;
    info.CaptureSize[0] = 64;
    info.CaptureSize[1] = static_cast<std::uint16_t>(c.height);
    info.CaptureResolution = static_cast<std::uint16_t>(c.resolution);
    info.CaptureLoc[1] = static_cast<std::uint16_t>(c.row);
    const ZEVHeader h = Make(1);
    EXPECT_FALSE(h.Camera.Lens);
    EXPECT_EQ(+h.Capture.CaptureLoc.y, c.expected);
  }
}

TEST_F(HeaderTest, ABlockOutsideTheBuffersIsHeldToThem) {
  Build(Rig{.demo = false});
  tagCaptureInfo& info = vxd_->infos[0];
  info.CameraInput = 9;
  info.CaptureSize[0] = 4000;
  info.CaptureSize[1] = 65535;
  // With the lens set, the oversized height does not enter into a mirrored row.
  info.Lens = 1;
  const ZEVHeader h = Make(1);
  // An input out of range falls back to 0, while the sizes are cut to the limit of 2048.
  EXPECT_EQ(+h.Capture.CameraInput, 0);
  EXPECT_EQ(+h.Capture.CaptureSize.x, 2048);
  EXPECT_EQ(+h.Capture.CaptureSize.y, 2048);
}

TEST_F(HeaderTest, TheTimeStampIsTheCapturesOwnInMilliseconds) {
  time_.clock().SetFileTime(Noon());
  const struct {
    const char* name;
    bool companion;
    bool has_ticks;
    std::uint32_t latency_ms;
  } kCases[] = {
      {"the driver's ticks", false, true, 1500},
      {"the system's ticks in companion mode", true, false, 250},
      // No reading of the driver's ticks: no correction.
      {"no tick count", false, false, 0},
  };
  Build(Rig{.demo = false});
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    morvane::SetHeliVex3(c.companion);
    tagCaptureInfo& info = vxd_->infos[0];
    info.Lens = 1;
    const std::uint32_t now = GetTickCount();
    // Unsigned subtraction wraps, so the difference between the two counts stays right even when
    // the tick count is smaller than the latency.
    info.Time = now - c.latency_ms;
    vxd_->has_ticks = c.has_ticks;
    vxd_->ticks = now;
    // The block claims a 1500 ms latency, but the expected one stays 0: without a tick reading the
    // header must show the plain wall clock.
    if (!c.has_ticks && !c.companion) info.Time = now - 1500;  // a latency that is not seen
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    const std::uint64_t wall = std::uint64_t{ft.dwHighDateTime} << 32 | ft.dwLowDateTime;
    // File times count units of 100 ns, 10000 to the millisecond, so 1500 ms takes off 15000000.
    const SYSTEMTIME expected = Local(wall - std::uint64_t{c.latency_ms} * 10000);
    const ZEVHeader h = Make(1);
    EXPECT_EQ(+h.Date.Year, expected.wYear);
    EXPECT_EQ(+h.Date.Month, expected.wMonth);
    EXPECT_EQ(+h.Date.Day, expected.wDay);
    EXPECT_EQ(+h.Time.ti_hour, expected.wHour);
    EXPECT_EQ(+h.Time.ti_min, expected.wMinute);
    EXPECT_EQ(+h.Time.ti_sec, expected.wSecond);
    EXPECT_EQ(+h.Time.ti_hund, expected.wMilliseconds / 10);
  }
  // Keeps companion mode off for what follows, whichever case the loop ends with.
  morvane::SetHeliVex3(false);
  // 1.5 s before the wall clock's 12:34:10.000 is 12:34:08.50 (seconds and
  // hundredths do not depend on the time zone).
  vxd_->has_ticks = true;
  vxd_->ticks = 5000;
  // 5000 - 3500 gives the latency of 1500 ms.
  vxd_->infos[0].Time = 3500;
  time_.clock().SetFileTime(Noon());
  const ZEVHeader h = Make(1);
  EXPECT_EQ(+h.Time.ti_sec, 8);
  EXPECT_EQ(+h.Time.ti_hund, 50);
}

TEST_F(HeaderTest, ADemoHeaderIsTheGenericOneWithItsIntervalInFrames) {
  Build();
  // The demo interval is measured from this tick count, so it has to be set before the clock
  // advances.
  capture_->set_demo_clock(GetTickCount());
  time_.Advance(100);
  const ZEVHeader h = Make(1);
  const ZEVHeader& generic = *store_->GetInfo(-999);
  EXPECT_EQ(+h.Flags, 1);
  EXPECT_EQ(+h.Capture.CaptureSize.x, +generic.Capture.CaptureSize.x);
  // The date comes from the generic header, not from the clock.
  EXPECT_EQ(+h.Date.Day, +generic.Date.Day);
  EXPECT_EQ(+h.Interlaced, 0);
  EXPECT_EQ(capture_->capture_interval(), 3);  // 100 ms at 30 frames a second
  Make(1);
  EXPECT_EQ(capture_->capture_interval(), 0);  // from the last header on
}

TEST_F(HeaderTest, AStickyCommentGoesIntoEveryHeader) {
  Build(Rig{.demo = false});
  vxd_->infos[0].Lens = 1;
  // Only the setting 2 with a text that is not empty fills the comment and raises flag 2; an empty
  // text leaves the flags at 0, and so does the setting 1.
  const struct {
    int sticky;
    const char* comment;
    const char* expected;
    int flags;
  } kCases[] = {
      {2, "beam after the lens", "beam after the lens", 2},
      {2, "", "", 0},
      {1, "once only", "", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.comment);
    config_->Misc.StickyComment = c.sticky;
    std::snprintf(config_->Misc.CommentLine, sizeof config_->Misc.CommentLine, "%s", c.comment);
    const ZEVHeader h = Make(1);
    EXPECT_STREQ(h.CommentLine, c.expected);
    EXPECT_EQ(+h.Flags, c.flags);
  }
}

}  // namespace
}  // namespace capture_test
