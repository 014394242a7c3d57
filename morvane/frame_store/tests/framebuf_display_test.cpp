// The frame store's display bitmap, look-up table, automatic magnification and
// rendering.
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "morvane/frame_store/framebuf.h"
#include "testing/morvane/framebuf_fixture.h"
#include "testing/morvane/vector_levels.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/gdi_objects.h"

namespace morvane_test {
namespace {

TEST_F(FrameBufferTest, BitmapRowsAreRoundedToFourBytes) {
  const struct {
    int width;
    int stride;
  } kCases[] = {{637, 640}, {638, 640}, {639, 640}, {640, 640}, {1, 4}, {2048, 2048}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.width);
    TFrameBuffer& store = Build(c.width, 10);
    EXPECT_EQ(store.GetGenericWidth(), c.stride);
    BITMAP bitmap{};
    ASSERT_NE(GetObject(store.GetDisplayBitmap(), sizeof bitmap, &bitmap), 0);
    EXPECT_EQ(bitmap.bmWidthBytes, c.stride);  // the section's own rows agree
    EXPECT_EQ(bitmap.bmBitsPixel, 8);
    EXPECT_EQ(bitmap.bmBits, store.GetWinGPtr());
  }
}

TEST_F(FrameBufferTest, BitmapTakesTheBeamWindowsColours) {
  for (int i = 0; i < 256; ++i) beam_.colors[i] = RGBQUAD{static_cast<BYTE>(i), 7, static_cast<BYTE>(255 - i), 0};
  TFrameBuffer& store = Build();
  RGBQUAD colours[256];
  ASSERT_EQ(GetDIBColorTable(store.GetWinGDC(), 0, 256, colours), 256u);
  EXPECT_EQ(std::memcmp(colours, beam_.colors, sizeof colours), 0);
}

TEST_F(FrameBufferTest, NoBitmapMeansNothingIsRendered) {
  TFrameBuffer& store = Build(0, 120);
  UseFrames(1);
  Fill(1, 10, 10, [](int, int) { return 100; });
  EXPECT_EQ(store.GetWinGDC(), nullptr);
  EXPECT_EQ(store.LoadBitmapBuffer(1), nullptr);
  EXPECT_EQ(store.LoadBitmapBuffer(1, 5), nullptr);
}

// The table as the rules give it, for checking every entry.
struct LUTCase {
  const char* name;
  int config_bits;  // the configuration camera's pixel depth
  int frame_bits;   // the header's pixel depth
  int scale;
  int scale_base;  // camera counts
  int ac;          // of the frame header
  int color;
  // Expected entries, as offsets from the palette base (or the colour).
  int below_until;  // indices < this: 129
  int ramp_until;   // indices < this: ramp from the base (two per colour)
  int above_until;  // indices < this: 128; from here: 130
};

class LUTTest : public FrameBufferTest, public testing::WithParamInterface<LUTCase> {};

TEST_P(LUTTest, EntriesFollowTheRules) {
  const LUTCase& c = GetParam();
  TFrameBuffer& store = Build(128, 120, c.config_bits);
  UseFrames(1);
  TFrame<short>& frame = Fill(
      1, 4, 4, [](int, int) { return 0; }, c.frame_bits);
  frame.header->AC = c.ac;
  beam_.scale_base = c.scale_base;
  std::vector<unsigned char> table(2 * morvane::kLUTHalf + 2, 0xEE);
  unsigned char* centre = table.data() + 1 + morvane::kLUTHalf;
  store.MakeLUT(centre, c.scale, c.color, 1);

  const int b = config_->GetPaletteBase();
  const int max = 256 << c.scale;
  for (int i = -max; i < max; ++i) {
    int expected;
    if (i < c.below_until) {
      expected = b + 129;
    } else if (i < c.ramp_until) {
      expected = c.color ? c.color : b + (i - c.below_until + (c.below_until & 1)) / 2;
    } else if (i < c.above_until) {
      expected = b + 128;
    } else {
      expected = b + 130;
    }
    ASSERT_EQ(centre[i], expected) << "index " << i;
  }
  // Nothing outside the table's own range is written.
  EXPECT_EQ(centre[-max - 1], 0xEE);
  if (max < morvane::kLUTHalf) {
    EXPECT_EQ(centre[max], 0xEE);
  }
  EXPECT_EQ(table.front(), 0xEE);
  EXPECT_EQ(table.back(), 0xEE);
}

// The render gives every 16-bit pixel value its entry of the table.
TEST_P(LUTTest, RenderLooksEveryValueUpInTheTable) {
  const LUTCase& c = GetParam();
  TFrameBuffer& store = Build(256, 256, c.config_bits);
  UseFrames(1);
  TFrame<short>& frame = Fill(
      1, 256, 256, [](int x, int y) { return y * 256 + x - 32768; }, c.frame_bits);
  frame.header->AC = c.ac;
  beam_.scale_base = c.scale_base;
  DisplayStruct display = config_->GetDisplay();
  display.ScaleType = 0;
  display.Scale = c.scale;
  config_->SetDisplay(display);
  const unsigned char* bits = store.LoadBitmapBuffer(1);
  std::vector<unsigned char> table(2 * morvane::kLUTHalf);
  const unsigned char* centre = table.data() + morvane::kLUTHalf;
  store.MakeLUT(table.data() + morvane::kLUTHalf, c.scale, 0, 1);
  const int shift = 7 - c.scale;
  for (int v = -32768; v < 32768; ++v) {
    const int i = v + 32768;
    ASSERT_EQ(bits[(i / 256) * store.GetGenericWidth() + i % 256], centre[v >> shift]) << "value " << v;
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, LUTTest,
                         testing::Values(
                             // 8 bits at x1: value v is entry v; 252 and up saturate.
                             LUTCase{"bits8_x1", 8, 8, 0, 0, 0, 0, 0, 252, 252},
                             // At x4 the ramp covers 0..63.75 counts, then above-range until the
                             // saturation level 252 << 2.
                             LUTCase{"bits8_x4", 8, 8, 2, 0, 0, 0, 0, 256, 1008},
                             LUTCase{"bits8_x16", 8, 8, 4, 0, 0, 0, 0, 256, 4032},
                             // A scale base of 100 counts on a 12-bit camera is 6.25 8-bit counts,
                             // index 6 at x1; the baseline of 160 counts lowers the saturation to
                             // (4032 - 160) >> 4 = 242.
                             LUTCase{"bits12_base_ac", 12, 12, 0, 100, 160, 0, 6, 242, 242},
                             LUTCase{"bits12_x2_base_ac", 12, 12, 1, 100, 160, 0, 12, 268, 484},
                             // An odd start of the ramp pairs entries from the start.
                             LUTCase{"odd_base", 8, 8, 0, 3, 0, 0, 3, 252, 252},
                             LUTCase{"x2_base", 8, 8, 1, 3, 0, 0, 6, 262, 504},
                             // A wire-frame colour for every in-range entry.
                             LUTCase{"colour", 8, 8, 0, 10, 0, 77, 10, 252, 252},
                             // A 14-bit frame header on an 8-bit configuration.
                             LUTCase{"bits14_frame", 8, 14, 0, 0, 0, 0, 0, 252, 252}),
                         [](const testing::TestParamInfo<LUTCase>& info) { return std::string(info.param.name); });

TEST_F(FrameBufferTest, LUTIsLeftAloneWithoutBeamWindowOrForOtherScales) {
  TFrameBuffer& store = Build();
  std::vector<unsigned char> table(2 * morvane::kLUTHalf, 0xEE);
  unsigned char* centre = table.data() + morvane::kLUTHalf;
  for (int scale : {-1, 5, 6, 7}) store.MakeLUT(centre, scale, 0, 0);
  config_->SetActiveBeam(nullptr);
  store.MakeLUT(centre, 0, 0, 0);
  for (unsigned char entry : table) ASSERT_EQ(entry, 0xEE);
}

TEST_F(FrameBufferTest, AutomaticMagnificationKeepsItsBand) {
  TFrameBuffer& store = Build(128, 120, 12);
  UseFrames(1);
  const struct {
    int bits;
    int peak;  // camera counts
    int scale_before;
    int scale_after;
    bool changed;
  } kCases[] = {
      {12, 300, 0, 3, true},                         // below 2048: smallest s with 2^(11-s) < 300
      {12, 1000, 2, 2, false},                       // inside 512..1536
      {12, 512, 2, 2, false},                        // the band's lower end
      {12, 1536, 2, 2, false},                       // and its upper end
      {12, 1537, 2, 1, true},                        // above it
      {12, 511, 2, 3, true},   {12, 0, 0, 4, true},  // a dark frame takes the largest magnification
      {12, 4095, 4, 0, true},  {8, 200, 0, 0, false}, {8, 20, 0, 3, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, peak " << c.peak << ", scale " << c.scale_before);
    const int fraction = 15 - c.bits;
    Fill(
        1, 50, 40, [&](int x, int y) { return x == 30 && y == 20 ? c.peak << fraction : -5000; }, c.bits);
    int scale = c.scale_before;
    EXPECT_EQ(store.GetScale(1, &scale), c.changed);
    EXPECT_EQ(scale, c.scale_after);
  }
  int scale = 3;
  EXPECT_TRUE(store.GetScale(7, &scale));  // not a valid frame
  EXPECT_EQ(scale, 0);
}

TEST_F(FrameBufferTest, RenderingWithAutomaticMagnificationStoresTheScale) {
  TFrameBuffer& store = Build(128, 120, 12);
  UseFrames(1);
  Fill(
      1, 50, 40, [](int x, int y) { return x == 3 && y == 3 ? 300 << 3 : 0; }, 12);
  beam_.display.ScaleType = 5;
  beam_.display.Scale = 0;
  store.LoadBitmapBuffer(1);
  EXPECT_EQ(beam_.set_calls, 1);
  EXPECT_EQ(+beam_.display.Scale, 3);
  beam_.display.ScaleType = 5;  // the setters store 0
  store.LoadBitmapBuffer(1);    // the peak stays in scale 3's band: not stored again
  EXPECT_EQ(beam_.set_calls, 1);
}

class RenderTest : public FrameBufferTest {
 protected:
  // A store whose bitmap is w x h, frame 1 valid, the table built at x1 from
  // scale base 0, and the bitmap filled with a marker.
  TFrameBuffer& MakeStore(int w, int h) {
    TFrameBuffer& store = Build(w, h, 8);
    UseFrames(1);
    store.MakeLUT();
    Mark();
    return store;
  }
  void Mark() {
    std::memset(store_->GetWinGPtr(), kMark,
                static_cast<std::size_t>(store_->GetGenericWidth()) * store_->GetBitmapHeight());
  }
  unsigned char At(int x, int y) const { return store_->GetWinGPtr()[y * store_->GetGenericWidth() + x]; }
  // The palette index of 8-bit camera value v at x1.
  int Colour(int v) const {
    const int b = config_->GetPaletteBase();
    if (v < 0) return b + 129;
    if (v >= 252) return b + 130;
    return b + v / 2;
  }
  static constexpr unsigned char kMark = 0xEE;
};

TEST_F(RenderTest, FrameFillsOnlyItsOwnSize) {
  TFrameBuffer& store = MakeStore(130, 100);  // stride 132
  Fill(1, 60, 50, [](int x, int y) { return ((x + 2 * y) % 300 - 20) << 7; });
  EXPECT_EQ(store.LoadBitmapBuffer(1), store.GetWinGPtr());
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 132; ++x) {
      const int expected = x < 60 && y < 50 ? Colour((x + 2 * y) % 300 - 20) : kMark;
      ASSERT_EQ(At(x, y), expected) << x << "," << y;
    }
  }
}

TEST_F(RenderTest, FrameLargerThanTheBitmapIsCut) {
  TFrameBuffer& store = MakeStore(130, 100);
  Fill(1, 2048, 2048, [](int x, int y) { return ((x + y) % 256) << 7; });
  for (int form : {0, 5, 6}) {
    SCOPED_TRACE(form);
    if (form != 0) Fill(0, 2048, 2048, [](int, int) { return 1 << 7; });
    store.LoadBitmapBuffer(1, form);
    const int shift = form == 5 ? -1 : form == 6 ? 1 : 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 130; ++x) ASSERT_EQ(At(x, y), Colour((x + y) % 256 + shift)) << x << "," << y;
      ASSERT_EQ(At(130, y), kMark);  // the row's padding
    }
  }
}

TEST_F(RenderTest, DifferenceAndSumAreHeldToSixteenBits) {
  TFrameBuffer& store = MakeStore(64, 64);
  Fill(1, 4, 1, [](int x, int) { return x == 0 ? -32768 : x == 1 ? 32767 : x == 2 ? 640 : 0; });
  Fill(0, 4, 1, [](int x, int) { return x == 0 ? 32767 : x == 1 ? -32768 : x == 2 ? 128 : 0; });
  store.LoadBitmapBuffer(1, 5);
  EXPECT_EQ(At(0, 0), Colour(-1));   // -65535: below the range, not wrapped to +1
  EXPECT_EQ(At(1, 0), Colour(255));  // 65535: saturated
  EXPECT_EQ(At(2, 0), Colour(4));
  store.LoadBitmapBuffer(1, 6);
  EXPECT_EQ(At(0, 0), Colour(-1));  // -1
  EXPECT_EQ(At(1, 0), Colour(-1));
  EXPECT_EQ(At(2, 0), Colour(6));
  Fill(1, 1, 1, [](int, int) { return 32767; });
  Fill(0, 1, 1, [](int, int) { return 32767; });
  store.LoadBitmapBuffer(1, 6);
  EXPECT_EQ(At(0, 0), Colour(255));
}

TEST_F(RenderTest, DisplayFormsFallBackToTheEmptyPicture) {
  TFrameBuffer& store = MakeStore(64, 48);
  const int b = config_->GetPaletteBase();
  config_->Capture.CaptureSize = POINT{40, 30};  // the generic header's size
  Notify(morvane::kCaptureChanged);
  Fill(1, 20, 10, [](int, int) { return 10 << 7; });

  const auto empty_picture = [&] {
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        const int expected = x < 40 && y < 30 ? b : kMark;
        if (At(x, y) != expected) return false;
      }
    }
    return true;
  };

  // No reference: "Reference Alone" shows nothing, not frame 1.
  Mark();
  store.LoadBitmapBuffer(1, 4);
  EXPECT_TRUE(empty_picture());
  // An invalid frame.
  Mark();
  store.LoadBitmapBuffer(2, 0);
  EXPECT_TRUE(empty_picture());

  // A reference taken with another capture window.
  Fill(0, 20, 10, [](int, int) { return 2 << 7; });
  store.GetInfo(0)->Capture.CaptureLoc = POINT{8, 0};
  for (int form : {5, 6, 7}) {
    Mark();
    store.LoadBitmapBuffer(1, form);
    EXPECT_TRUE(empty_picture()) << form;
  }
  // The same window: the reference alone, then the difference.
  const POINT location = store.GetInfo(1)->Capture.CaptureLoc;
  store.GetInfo(0)->Capture.CaptureLoc = location;
  Mark();
  store.LoadBitmapBuffer(1, 4);
  EXPECT_EQ(At(0, 0), Colour(2));
  EXPECT_EQ(At(20, 0), kMark);
  store.LoadBitmapBuffer(1, 5);
  EXPECT_EQ(At(19, 9), Colour(8));
  store.LoadBitmapBuffer(1, 2);
  EXPECT_EQ(At(19, 9), Colour(10));
}

// Every render against the table itself: a frame and a reference of random
// values over the whole 16-bit range at an odd size, each form and scale, at
// every vector level.
TEST_F(RenderTest, EveryFormAndScaleLooksUpTheTable) {
  constexpr int kWidth = 77, kHeight = 45, kHalf = 8192;
  TFrameBuffer& store = MakeStore(kWidth, kHeight);
  std::mt19937 random(5);
  std::uniform_int_distribution<int> value(-32768, 32767);
  std::vector<int> a(kWidth * kHeight), b(kWidth * kHeight);
  for (int& v : a) v = value(random);
  for (int& v : b) v = random() % 8 == 0 ? value(random) : value(random) / 64;
  Fill(1, kWidth, kHeight, [&](int x, int y) { return a[y * kWidth + x]; });
  Fill(0, kWidth, kHeight, [&](int x, int y) { return b[y * kWidth + x]; });
  std::vector<unsigned char> table(2 * kHalf);
  for (const morvane::VectorLevel level : morvane::AvailableVectorLevels()) {
    const testing_kit::ScopedVectorLevel scoped(level);
    for (int scale = 0; scale <= 4; ++scale) {
      beam_.display.Scale = scale;
      store.MakeLUT(table.data() + kHalf, scale, 0, 1);
      for (const int form : {0, 5, 6}) {
        SCOPED_TRACE(testing::Message() << morvane::VectorLevelName(level) << ", scale " << scale << ", form " << form);
        store.LoadBitmapBuffer(1, form);
        for (int i = 0; i < kWidth * kHeight; ++i) {
          const int v = form == 0 ? a[i] : std::clamp(form == 5 ? a[i] - b[i] : a[i] + b[i], -32768, 32767);
          ASSERT_EQ(At(i % kWidth, i / kWidth), table[kHalf + (v >> (7 - scale))]) << i;
        }
      }
    }
  }
}

// A scale outside 0..4 renders as the nearest scale of the table, never from
// outside it (the sanitizers also check the table reads).
TEST_F(RenderTest, ScalesOutsideTheTableRenderInsideIt) {
  TFrameBuffer& store = MakeStore(64, 48);
  Fill(1, 4, 4, [](int x, int y) { return x == 0 ? -32768 : (y + 1) * 8191; });
  const auto picture = [&](int scale, int form) {
    beam_.display.Scale = scale;
    store.LoadBitmapBuffer(1, form);
    std::vector<int> pixels;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) pixels.push_back(At(x, y));
    }
    return pixels;
  };
  for (const int form : {0, 5}) {
    for (const int scale : {-3, 5, 6, 9}) {
      SCOPED_TRACE(testing::Message() << "form " << form << ", scale " << scale);
      const std::vector<int> outside = picture(scale, form);  // first: after another scale's picture
      EXPECT_EQ(outside, picture(std::clamp(scale, 0, 4), form));
    }
  }
}

}  // namespace
}  // namespace morvane_test
