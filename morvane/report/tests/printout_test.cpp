// The printed page as drawn: a recording page stands for the printer's DC
// and keeps every call with its logical coordinates and the font selected.
#include "morvane/report/printout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "morvane/results/result_rows.h"
#include "platform/gdi/device_context.h"
#include "testing/morvane/framebuf_fixture.h"

namespace {

// One TextOut call: the position in logical units and the font that was selected at that moment.
struct Text {
  int x, y;
  std::string text;
  PageFont font;
};

// Everything a printout does to its page. Mapping mode and extents start at 1, which gives the
// test a known state to find again afterwards and keeps the conversions from dividing by zero.
struct Recording {
  std::vector<Text> texts;
  std::vector<TRect> pictures;
  std::vector<std::vector<int>> lines;
  int mode = 1;
  TSize viewport{1, 1}, window{1, 1};
  std::vector<TSize> window_extents;  // as set, in order
  int selected_fonts = 0;

  // Gives the first text that matches exactly, or null. The pointer leads into this recording and
  // ends with it.
  const Text* Find(const std::string& text) const {
    for (const Text& t : texts)
      if (t.text == text) return &t;
    return nullptr;
  }
};

// 300 pixels per inch; text 6 units a character and 12 high whatever the font.
class RecordingPage : public PageDC {
 public:
  // Only a reference is kept, so the recording must outlive the page. Several pages can write to
  // the same one.
  explicit RecordingPage(Recording& r) : r_(r) {}
  // Like the GDI calls, the mapping setters return the previous value, which the printout needs to
  // put the mapping back.
  int SetMapMode(int mode) override { return std::exchange(r_.mode, mode); }
  TSize SetViewportExt(TSize e) override { return std::exchange(r_.viewport, e); }
  TSize SetWindowExt(TSize e) override {
    // Kept as a list because the current value is back at 1 x 1 when printing ends.
    r_.window_extents.push_back(e);
    return std::exchange(r_.window, e);
  }
  void DPtoLP(TRect& rect) override {
    // Logical is device times window over viewport, in whole numbers that drop the fraction, with
    // both origins at 0. A window of 816 over a viewport of 2550 turns device 2550 into logical
    // 816; LPtoDP goes the other way.
    rect = TRect(rect.left * r_.window.cx / r_.viewport.cx, rect.top * r_.window.cy / r_.viewport.cy,
                 rect.right * r_.window.cx / r_.viewport.cx, rect.bottom * r_.window.cy / r_.viewport.cy);
  }
  void LPtoDP(TRect& rect) override {
    rect = TRect(rect.left * r_.viewport.cx / r_.window.cx, rect.top * r_.viewport.cy / r_.window.cy,
                 rect.right * r_.viewport.cx / r_.window.cx, rect.bottom * r_.viewport.cy / r_.window.cy);
  }
  int GetDeviceCaps(int index) override { return index == LOGPIXELSX || index == LOGPIXELSY ? 300 : 0; }
  // The fixed widths let the tests work out the columns by hand: 20 characters are 120 units, 15
  // are 90.
  TSize GetTextExtent(const char* text) override { return TSize(6 * static_cast<int>(std::strlen(text)), 12); }
  void SelectFont(const PageFont& font) override {
    font_ = font;
    ++r_.selected_fonts;
  }
  void TextOut(int x, int y, const char* text) override { r_.texts.push_back({x, y, text, font_}); }
  void Line(int x1, int y1, int x2, int y2) override { r_.lines.push_back({x1, y1, x2, y2}); }
  void StretchPicture(const TRect& target, const PagePicture&) override { r_.pictures.push_back(target); }

 private:
  Recording& r_;
  PageFont font_{0, 0, false, false};
};

// The rows of a results window, filled by the test.
class Rows : public morvane::ResultRows {
 public:
  explicit Rows(TConfig* config) : ResultRows(config, nullptr) {}
  // Appends a row at the index RowCount gives. Nothing is counted here, so the next Add moves on
  // only because RowCount takes in the row just written.
  void Add(const char* label, const char* value, const char* unit, int state = 0) {
    const int i = RowCount();
    std::snprintf(LabelsList[i], morvane::kRowText, "%s", label);
    std::snprintf(ValuesList[i], morvane::kRowText, "%s", value);
    std::snprintf(UnitsList[i], morvane::kUnitText, "%s", unit);
    ValuesPassFail[i] = state;
    // The four statistics of row i lie at i * 4 to i * 4 + 3. They are the value with .0 to .3
    // added, so "100" gives "100.0" for the mean and "100.3" for the maximum.
    for (int s = 0; s < 4; ++s) std::snprintf(ValuesStatList[i * 4 + s], morvane::kRowText, "%s.%d", value, s);
  }
};

// Runs the real page layout, with everything it would take from the printer, the screen and the
// program's windows replaced through the virtual methods.
class RecordedPrintout : public APXPrintOut {
 public:
  RecordedPrintout(const char* title, bool printFrame, TConfig* config, TFrameBuffer* frames, Recording& r,
                   int fontHeight, PagePicture picture, const morvane::ResultRows* rows)
      : APXPrintOut(nullptr, title, true, printFrame, config, frames),
        r_(r),
        font_height_(fontHeight),
        picture_(picture),
        rows_(rows) {}

 protected:
  // Each call makes a new page on the same recording, so the scratch page of BeginPrinting and the
  // printed page both leave their calls there.
  std::unique_ptr<PageDC> MakePage() override { return std::make_unique<RecordingPage>(r_); }
  ScreenMetrics Screen() override { return {96, 96, font_height_}; }
  PagePicture BeamPicture() override { return picture_; }
  PagePicture PlotPicture() override { return picture_; }
  const morvane::ResultRows* Rows() override { return rows_; }

 private:
  Recording& r_;
  int font_height_;
  PagePicture picture_;
  const morvane::ResultRows* rows_;
};

class Page : public morvane_test::FrameBufferTest {
 protected:
  Page() {
    // Of the frames in the store only frame 3 is filled here, and it becomes the current one. The
    // notifications have to be pumped before the change is complete.
    Build(64, 48);
    UseFrames(4);
    Fill(3, 64, 48, [](int x, int y) { return x + y; });
    ZEVHeader& header = *store_->GetInfo(3);
    // The date is given as year, day, month and the time as minute, hour, hundredths, second, so
    // these values must print as 12/15/2026,14:05:09.07.
    header.Date = tagDDate{2026, 15, 12};
    header.Time = tagTTime{5, 14, 7, 9};
    config_->SetCurrentFrame(3);
    PumpNotifications();
    M2Struct m2 = config_->GetM2();
    std::snprintf(m2.LaserModel, sizeof m2.LaserModel, "HeNe");
    std::snprintf(m2.SerialNumber, sizeof m2.SerialNumber, "S-17");
    // The heading is model, blank, serial number, blank, comment; with no comment it ends in a
    // blank, which is why the tests look for "HeNe S-17 ".
    m2.Comment[0] = '\0';
    m2.LaserLocation = 123.456;
    config_->SetM2(m2);
    rows_ = std::make_unique<Rows>(config_.get());
  }

  // Prints one page of a Letter sheet at 300 dpi (2550 x 3300 printer pixels).
  Recording Print(PrintStruct print, bool frame = true, int fontHeight = 16, int w = 640, int h = 480) {
    config_->SetPrintData(print);
    Recording r;
    // The picture's height is passed negative, as a top-down bitmap states it; the expected
    // rectangles still use the positive height.
    RecordedPrintout page("Frame 3", frame, config_.get(), store_.get(), r, fontHeight,
                          PagePicture{nullptr, nullptr, nullptr, w, -h}, rows_.get());
    page.SetPrintParams(nullptr, TSize(2550, 3300));
    // Starts at 9 so that the zeros can only have come from GetDialogInfo.
    int min = 9, max = 9, from = 9, to = 9;
    page.GetDialogInfo(min, max, from, to);
    EXPECT_EQ(min + max + from + to, 0);
    // Comes before the page is printed, as in a real print job, and opens a scratch page of its
    // own.
    page.BeginPrinting();
    EXPECT_TRUE(page.HasPage(1));
    EXPECT_FALSE(page.HasPage(2));
    TRect rect(0, 0, 2550, 3300);
    page.PrintPage(1, rect, 0);
    EXPECT_EQ(rect, TRect(0, 0, 2550, 3300));
    // The DC's mapping is back as it was.
    EXPECT_EQ(r.mode, 1);
    EXPECT_EQ(r.window, TSize(1, 1));
    EXPECT_EQ(r.viewport, TSize(1, 1));
    return r;
  }

  // Every other switch is off, since the braces set the structure to zero.
  static PrintStruct Frames(bool image, bool results) {
    PrintStruct print{};
    print.PrintBeamImage = image;
    print.PrintResults = results;
    return print;
  }

  std::unique_ptr<Rows> rows_;
};

// The extent is printer pixels * 96 / 300 * 16 / font height, with the fraction dropped. For font
// 20 the width is 816 * 16 / 20 = 652.8, so 652, and the height 1056 * 16 / 20 = 844.8, so 844.
TEST_F(Page, TheWindowExtentIsTheScreensPageScaledBy16OverTheFontHeight) {
  // 2550 x 3300 printer pixels at 300 dpi are 816 x 1056 pixels of a 96-dpi screen.
  const struct {
    int font;
    TSize extent;
  } kCases[] = {{16, TSize(816, 1056)}, {20, TSize(652, 844)}, {8, TSize(1632, 2112)}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.font);
    const Recording r = Print(Frames(true, false), true, c.font);
    // Once for the scratch page of BeginPrinting, once for the page.
    ASSERT_EQ(r.window_extents.size(), 4u);
    // Each of the two pages sets the extent and restores it, so entries 0 and 1 belong to the
    // scratch page, 2 is the printed page's extent and 3 its restoring.
    EXPECT_EQ(r.window_extents[2], c.extent);
    EXPECT_EQ(r.window_extents[3], TSize(1, 1));
  }
}

// All four rectangles follow from scaling the picture until it is at least 512 wide and 480 high,
// then centring it on the 816 units of the page. 480 x 640 grows to 512 x 682, with its left edge
// at (816 - 512) / 2 = 152. 2000 x 100 grows to 9600 x 480, where centring would give a negative
// edge, so it starts at 0.
TEST_F(Page, TheBeamImageKeepsItsShapeCentredBelowTheHeading) {
  const struct {
    int w, h;
    TRect at;
  } kCases[] = {
      {640, 480, TRect(88, 50, 728, 530)},
      {512, 512, TRect(152, 50, 664, 562)},
      {480, 640, TRect(152, 50, 664, 732)},
      {2000, 100, TRect(0, 50, 9600, 530)},  // wider than the page: at the left edge
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.w);
    const Recording r = Print(Frames(true, true), true, 16, c.w, c.h);
    ASSERT_EQ(r.pictures.size(), 1u);
    EXPECT_EQ(r.pictures[0], c.at);
    // The table's captions stay at 590 whatever the picture's height.
    ASSERT_NE(r.Find("Current"), nullptr);
    EXPECT_EQ(r.Find("Current")->y, 590);
  }
}

// The captions start at 590 with the image and at 40 without, and the rows 20 below them. Rows are
// 12 apart, and the group title takes one like any other, which puts "Peak" two rows below
// "Total".
TEST_F(Page, HeadingAndCaptionsSitAt590With_TheImageAnd40Without) {
  rows_->Add("Total", "1,234", "counts");
  rows_->Add("--Quantitative--", "", "-");
  rows_->Add("Peak", "255", "");
  Recording r = Print(Frames(true, true));
  ASSERT_NE(r.Find("HeNe S-17 "), nullptr);
  EXPECT_EQ(r.Find("HeNe S-17 ")->x, 80);
  EXPECT_EQ(r.Find("HeNe S-17 ")->y, 0);
  ASSERT_NE(r.Find("12/15/2026,14:05:09.07"), nullptr);
  EXPECT_EQ(r.Find("12/15/2026,14:05:09.07")->x, 550);
  EXPECT_EQ(r.Find("12/15/2026,14:05:09.07")->y, 16);
  EXPECT_EQ(r.Find("Current")->y, 590);
  EXPECT_EQ(r.Find("Total")->y, 610);
  EXPECT_EQ(r.Find("Peak")->y, 610 + 2 * 12);

  r = Print(Frames(false, true));
  EXPECT_TRUE(r.pictures.empty());
  EXPECT_EQ(r.Find("Current")->y, 40);
  EXPECT_EQ(r.Find("Total")->y, 60);
  // The heading with its two rules.
  EXPECT_EQ(r.lines, (std::vector<std::vector<int>>{{80, 15, 704, 15}, {80, 35, 704, 35}}));
}

// The labels start at 80, so the values stand at 80 + 120 = 200 and the units at 200 + 90 = 290.
// With statistics on, four columns of 90 come between: 290, 380, 470 and 560, which moves the
// units to 650. A unit that is empty or starts with a hyphen is not printed.
TEST_F(Page, ColumnsFollowTheStatisticsSwitchAndUnitsSkipHyphensAndBlanks) {
  rows_->Add("Total", "100", "counts");
  rows_->Add("Peak", "9", "-x");
  rows_->Add("Valley", "1", "");
  // label 20 letters = 120 units, value 15 digits = 90 units
  Recording r = Print(Frames(false, true));
  EXPECT_EQ(r.Find("Current")->x, 200);
  EXPECT_EQ(r.Find("Units")->x, 290);
  EXPECT_EQ(r.Find("counts")->x, 290);
  EXPECT_EQ(r.Find("-x"), nullptr);
  EXPECT_EQ(r.Find("Mean"), nullptr);
  EXPECT_EQ(r.Find("100.0"), nullptr);
  int units = 0;
  for (const Text& t : r.texts) units += t.x == 290 ? 1 : 0;
  EXPECT_EQ(units, 2);  // "Units" and "counts"

  config_->Computations.Statistics = true;  // the setter stores it off
  r = Print(Frames(false, true));
  EXPECT_EQ(r.Find("Mean")->x, 290);
  EXPECT_EQ(r.Find("Maximum")->x, 560);
  EXPECT_EQ(r.Find("Units")->x, 650);
  EXPECT_EQ(r.Find("100.0")->x, 290);
  EXPECT_EQ(r.Find("100.3")->x, 560);
  EXPECT_EQ(r.Find("100.3")->y, 60);
}

// State -1 gives weight 700 with both flags, 1 weight 700 with the first flag, and 0 weight 400
// with neither. The 7 matches no state and selects nothing, so this row must follow one whose font
// is known.
TEST_F(Page, ValuesArePrintedInTheFontOfTheirVerdict) {
  rows_->Add("Total", "100", "", -1);
  rows_->Add("Peak", "9", "", 1);
  rows_->Add("Valley", "1", "", 0);
  rows_->Add("Centroid", "5", "", 7);  // keeps the font of the row before
  const Recording r = Print(Frames(false, true));
  EXPECT_EQ(r.Find("100")->font, (PageFont{-10, 700, true, true}));
  EXPECT_EQ(r.Find("9")->font, (PageFont{-10, 700, true, false}));
  EXPECT_EQ(r.Find("1")->font, (PageFont{-10, 400, false, false}));
  EXPECT_EQ(r.Find("5")->font, (PageFont{-10, 400, false, false}));
  EXPECT_EQ(r.Find("Total")->font, (PageFont{-10, 700, false, false}));
  EXPECT_EQ(r.Find("Current")->font, (PageFont{-10, 700, false, false}));
}

// The "--Laser" row divides the table: the frame page prints the rows before it, the M2 page those
// from it on. The M2 page puts the laser location at 60, leaves 72 empty and starts the group at
// 84, counting from the group's first row and not from the table's.
TEST_F(Page, TheFramePageStopsAtTheLaserGroupWhereTheM2PageBegins) {
  rows_->Add("--Quantitative--", "", "");
  rows_->Add("Total", "100", "counts");
  rows_->Add("--Laser------------", "", "");
  rows_->Add("M2 X", "1.05", "");
  rows_->Add("--Real Time M\xB2----------", "", "");
  rows_->Add("Divergence X", "0.8", "mrad");
  Recording r = Print(Frames(false, true));
  EXPECT_NE(r.Find("Total"), nullptr);
  EXPECT_EQ(r.Find("--Laser------------"), nullptr);
  EXPECT_EQ(r.Find("1.05"), nullptr);

  PrintStruct print{};
  print.PrintM2Results = true;
  r = Print(print, false);
  EXPECT_EQ(r.Find("Total"), nullptr);
  EXPECT_EQ(r.Find("Laser Location")->y, 60);
  EXPECT_EQ(r.Find("mm")->x, 290);
  EXPECT_EQ(r.Find("123.46")->font, (PageFont{-10, 400, false, false}));
  EXPECT_EQ(r.Find("123.46")->x, 200);
  // One empty row after the laser location; rows before the group take no room.
  EXPECT_EQ(r.Find("--Laser------------")->y, 60 + 2 * 12);
  EXPECT_EQ(r.Find("M2 X")->y, 60 + 3 * 12);
  EXPECT_EQ(r.Find("1.05")->y, 60 + 3 * 12);
  EXPECT_EQ(r.Find("0.8")->y, 60 + 5 * 12);
  EXPECT_EQ(r.Find("mrad")->x, 290);
  // The M2 heading: the date of frame 1 (no valid frame there: none) and one rule.
  EXPECT_EQ(r.lines, (std::vector<std::vector<int>>{{80, 15, 704, 15}}));
}

// Unlike the beam image, the plot does not keep its shape: a 300 x 200 picture still fills 512 x
// 480, from 120 to 632 and from 50 to 530.
TEST_F(Page, TheM2PlotIsStretchedInto512By480At120) {
  PrintStruct print{};
  print.PrintM2Plot = true;
  print.PrintM2Results = true;
  const Recording r = Print(print, false, 16, 300, 200);
  ASSERT_EQ(r.pictures.size(), 1u);
  EXPECT_EQ(r.pictures[0], TRect(120, 50, 632, 530));
  EXPECT_EQ(r.Find("Current")->y, 590);
  EXPECT_EQ(r.Find("Laser Location")->y, 610);
}

// The table's place depends on the print switch and not on whether a picture was drawn, so the
// captions stay at 590 above an empty space. The M2 heading takes its names from the M2 settings
// and therefore appears even without a valid frame.
TEST_F(Page, WithoutAValidCurrentFrameThePicturesAndTheFrameHeadingAreLeftOut) {
  config_->SetCurrentFrame(0);  // the reference frame, never filled here
  PumpNotifications();
  ASSERT_FALSE(store_->ValidFrame(config_->GetCurrentFrame()));
  Recording r = Print(Frames(true, true));
  EXPECT_TRUE(r.pictures.empty());
  EXPECT_EQ(r.Find("HeNe S-17 "), nullptr);
  EXPECT_EQ(r.Find("Current")->y, 590);
  PrintStruct print{};
  print.PrintM2Plot = true;
  print.PrintM2Results = true;
  r = Print(print, false);
  EXPECT_TRUE(r.pictures.empty());
  EXPECT_NE(r.Find("HeNe S-17 "), nullptr);  // the table's M2 heading
}

}  // namespace
