// Frames saved to and loaded from frame files: the record layout, the header
// block, the record cache, and what happens with files that are short,
// foreign, rewritten or that lie about their sizes. Also the rows' layout in
// memory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "morvane/records/app_settings.h"
#include "morvane/frame_store/frame.h"
#include "morvane/frame_files/frame_header_text.h"
#include "testing/file_bytes.h"
#include "testing/morvane/config_fixture.h"
#include "platform/win/ini_document.h"
#include "platform/win/kernel/last_error.h"
#include "testing/temp_dir.h"

namespace {

using testing_kit::ReadBytes;
using testing_kit::WriteBytes;

namespace fs = std::filesystem;

// Overwrites bytes in place, keeping the file's size and modification time,
// so that only the record cache can tell the old file from the new one.
void PatchInPlace(const fs::path& path, std::size_t at, const std::string& bytes) {
  const fs::file_time_type time = fs::last_write_time(path);
  std::fstream io(path, std::ios::binary | std::ios::in | std::ios::out);
  io.seekp(static_cast<std::streamoff>(at));
  io.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  io.close();
  fs::last_write_time(path, time);
}

short PixelAt(int x, int y, int seed) { return static_cast<short>((x * 7 + y * 13 + seed * 101) % 65536 - 32768); }

class FrameFileTest : public ::testing::Test {
 protected:
  void TearDown() override {
    TFrame<short>::ForgetRecordCache();
    morvane::SetDemoInterval(0);
  }

  std::string Path(const char* name) const { return (dir_ / name).string(); }

  // Gives the frame a capture size and pixels that tell records apart.
  static void Fill(TFrame<short>& frame, int w, int h, int seed) {
    frame.header->Capture.CaptureSize = POINT{w, h};
    frame.header->Camera.PixelBits = 12;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) frame.p[y][x] = PixelAt(x, y, seed);
    }
  }

  static void ExpectPixels(const TFrame<short>& frame, int w, int h, int seed) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (frame.p[y][x] != PixelAt(x, y, seed)) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") of seed " << seed;
          return;
        }
      }
    }
  }

  // Saves records of the given sizes, seeds 1, 2, ...
  void SaveRecords(const std::string& file, const std::vector<POINT>& sizes) {
    TFrame<short> frame(480, 640, nullptr);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      Fill(frame, sizes[i].x, sizes[i].y, static_cast<int>(i + 1));
      ASSERT_EQ(frame.Save(file.c_str(), i > 0), 0u);
    }
  }

  testing_kit::TempDir dir_;
};

TEST_F(FrameFileTest, ARecordIsTheHeaderBlockAndThePixels) {
  TFrame<short> frame(480, 640, nullptr);
  Fill(frame, 320, 240, 1);
  const std::string file = Path("one.dat");
  ASSERT_EQ(frame.Save(file.c_str(), false), 0u);
  EXPECT_EQ(fs::file_size(file), 16384u + 153600u);
  ASSERT_EQ(frame.Save(file.c_str(), true), 0u);
  EXPECT_EQ(fs::file_size(file), 2u * (16384u + 153600u));
  ASSERT_EQ(frame.Save(file.c_str(), false), 0u);  // without append the file is replaced
  EXPECT_EQ(fs::file_size(file), 16384u + 153600u);

  // The pixels follow the block as little-endian 16-bit values, row by row.
  const std::string bytes = ReadBytes(file);
  const auto pixel = [&](int x, int y) {
    const std::size_t at = 16384 + 2 * (static_cast<std::size_t>(y) * 320 + x);
    return static_cast<short>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
  };
  EXPECT_EQ(pixel(0, 0), PixelAt(0, 0, 1));
  EXPECT_EQ(pixel(319, 0), PixelAt(319, 0, 1));
  EXPECT_EQ(pixel(5, 239), PixelAt(5, 239, 1));
}

TEST_F(FrameFileTest, TheHeaderBlockIsIniTextPaddedWithSpaces) {
  TFrame<short> frame(480, 640, nullptr);
  Fill(frame, 64, 48, 1);
  std::strcpy(frame.header->CommentLine, "not flagged");
  frame.header->Flags = 4 | 8;
  const std::string file = Path("block.dat");
  ASSERT_EQ(frame.Save(file.c_str(), false), 0u);
  EXPECT_EQ(+frame.header->Flags, 8);  // a generated comment is never saved

  const std::string block = ReadBytes(file).substr(0, 16384);
  EXPECT_EQ(block.rfind("[Header]\r\nVersion=m4.00\r\n", 0), 0u);
  const std::size_t text_end = block.find_last_not_of(' ') + 1;
  EXPECT_EQ(block.substr(text_end - 2, 2), "\r\n");
  EXPECT_LT(text_end, 16384u);
  const winlayer::IniDocument document = winlayer::IniDocument::Parse(block);
  EXPECT_EQ(document.SectionNames(),
            (std::vector<std::string>{"Header", "Camera", "Capture", "M\xB2", "ResultsQuant", "Aperture"}));
  EXPECT_EQ(document.Find("Header", "Flags"), "8");
  EXPECT_FALSE(document.Find("Header", "CommentLine").has_value());
  EXPECT_EQ(document.Find("Header", "PixelBitsFraction"), "0");

  frame.header->Flags = 2;
  ASSERT_EQ(frame.Save(file.c_str(), false), 0u);
  EXPECT_EQ(winlayer::IniDocument::Parse(ReadBytes(file).substr(0, 16384)).Find("Header", "CommentLine"),
            "not flagged");
}

TEST_F(FrameFileTest, DateAndTimeTextsReadBackExactly) {
  TFrame<short> frame(480, 640, nullptr);
  Fill(frame, 16, 16, 1);
  frame.header->Date = tagDDate{2028, 24, 5};
  frame.header->Time = tagTTime{5, 9, 7, 3};  // 9 h 5 min 3.07 s
  const std::string file = Path("time.dat");
  ASSERT_EQ(frame.Save(file.c_str(), false), 0u);
  const std::string block = ReadBytes(file).substr(0, 16384);
  EXPECT_NE(block.find("\r\nDate= 5/24/2028\r\n"), std::string::npos);
  EXPECT_NE(block.find("\r\nTime=09:05:03.07\r\n"), std::string::npos);

  TFrame<short> loaded(480, 640, nullptr);
  ASSERT_EQ(loaded.Load345(file.c_str(), 1), OKAY);
  EXPECT_EQ(+loaded.header->Date.Year, 2028u);
  EXPECT_EQ(+loaded.header->Date.Day, 24u);
  EXPECT_EQ(+loaded.header->Date.Month, 5u);
  EXPECT_EQ(+loaded.header->Time.ti_hour, 9);
  EXPECT_EQ(+loaded.header->Time.ti_min, 5);
  EXPECT_EQ(+loaded.header->Time.ti_sec, 3);
  EXPECT_EQ(+loaded.header->Time.ti_hund, 7);
}

TEST_F(FrameFileTest, AHeaderReadsBackAsItWasSaved) {
  TFrame<short> frame(480, 640, nullptr);
  Fill(frame, 100, 80, 3);
  ZEVHeader& h = *frame.header;
  h.Date = tagDDate{2031, 1, 12};
  h.Time = tagTTime{59, 23, 99, 58};
  std::strcpy(h.Camera.CAMPath, "C:\\Zentra\\cameras\\");
  std::strcpy(h.Camera.CAMFile, "PULNIX.CAM");
  h.Camera.Resolution = 1;
  h.Camera.PixelHScale = 6.45;
  h.Camera.PixelVScale = 6.5;
  h.CameraSpecial.Shutter = true;
  std::strcpy(h.CameraSpecial.ShutterLabels[3], "1/500");
  h.CameraSpecial.PLL[6] = 1024;
  h.Capture.CaptureLoc = POINT{112, 32};
  h.Capture.CameraGainEffect[2] = 1.25;
  h.Interlaced = 1;
  h.EnergyOfBeam = 0.5;
  h.EnergyOfFrame = 123456.75;
  h.EnergyUnits = 3;
  std::strcpy(h.M2.LaserModel, "HeNe 632");
  h.M2.FocalLength = 500.0;
  h.M2.ZLens = -12.5;
  h.Quant.PeakLoc = TDblPoint(12.0, 40.0);
  h.Quant.Centroid = TDblPoint(50.015625, 39.5);
  h.Quant.ZLocation = -150.0;
  h.Quant.Zone = 2;
  h.Aperture.DrawShape = 3;
  h.Aperture.AutoApertureMult = 2.5;
  h.Flags = 2 | 8;
  h.AC = 512, h.RS = -1, h.GC = 7;
  std::strcpy(h.CommentLine, "waist, 2nd run");
  h.Exclude = true;
  h.FrameNumber = 9;  // the frame store's own number is not stored
  const std::string file = Path("header.dat");
  ASSERT_EQ(frame.Save(file.c_str(), false), 0u);

  TFrame<short> loaded(480, 640, nullptr);
  ASSERT_EQ(loaded.Load345(file.c_str(), 1), OKAY);
  ZEVHeader expected = h;
  expected.FrameNumber = 0;
  expected.PixelBitsFraction = 3;  // 15 - 12 bits
  EXPECT_EQ(std::memcmp(loaded.header, &expected, sizeof expected), 0);
  ExpectPixels(loaded, 100, 80, 3);
}

TEST_F(FrameFileTest, PixelBitsFractionComesFromPixelBits) {
  const struct {
    std::int32_t bits;
    std::int32_t fraction;
  } kCases[] = {{14, 1}, {-8, 7}, {12, 3}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bits);
    TFrame<short> frame(16, 16, nullptr);
    Fill(frame, 16, 16, 1);
    frame.header->Camera.PixelBits = c.bits;
    frame.header->PixelBitsFraction = 99;  // whatever the block says
    const std::string file = Path("bits.dat");
    ASSERT_EQ(frame.Save(file.c_str(), false), 0u);
    ASSERT_EQ(frame.Load345(file.c_str(), 1), OKAY);
    EXPECT_EQ(+frame.header->PixelBitsFraction, c.fraction);
  }
}

// Every row starts on a cache line, and rows never lie a multiple of 4 KB
// apart, where they would all share a few cache sets.
template <class T>
void ExpectRowsOnLinesNotPagesApart(int cols) {
  SCOPED_TRACE(testing::Message() << cols << " columns of " << sizeof(T) << " bytes");
  TFrame<T> frame(3, cols, nullptr);
  ASSERT_NE(frame.p, nullptr);
  EXPECT_GE(frame.Stride, cols);
  for (int y = 0; y < frame.Rows; ++y) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(frame.p[y]) % 64, 0u) << "row " << y;
    if (y > 0) {
      EXPECT_EQ(frame.p[y] - frame.p[y - 1], frame.Stride);
    }
  }
  EXPECT_NE(static_cast<std::size_t>(frame.Stride) * sizeof(T) % 4096, 0u);
}

TEST(FrameLayout, RowsStartOnCacheLinesAndDoNotLieWholePagesApart) {
  for (int cols : {1, 33, 640, 1024, 2048, 4096}) {
    ExpectRowsOnLinesNotPagesApart<short>(cols);
    ExpectRowsOnLinesNotPagesApart<int>(cols);
  }
}

TEST_F(FrameFileTest, PixelsRoundTripWhateverTheRowLength) {
  const struct {
    int rows, cols, w, h;
  } kCases[] = {
      {240, 320, 320, 240},     // rows as long as the frame's: one block
      {480, 640, 320, 240},     // shorter rows, copied into one piece
      {2048, 2048, 2048, 300},  // rows the frame's width, more than a MB
      {2048, 2048, 1000, 700},  // shorter rows over more than one piece
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.cols);
    TFrame<short> frame(c.rows, c.cols, nullptr);
    Fill(frame, c.w, c.h, 5);
    const std::string file = Path("pixels.dat");
    ASSERT_EQ(frame.Save(file.c_str(), false), 0u);
    TFrame<short> loaded(c.rows, c.cols, nullptr);
    ASSERT_EQ(loaded.Load345(file.c_str(), 1), OKAY);
    ExpectPixels(loaded, c.w, c.h, 5);
  }
}

// Records of odd, narrow and full widths appended from a frame of the frame
// store's size: each record's pixels in the file are its rows packed one
// after the other, as a plain copy would write them, and each loads back in
// order with the columns and rows past it as the loading frame held them.
TEST_F(FrameFileTest, AppendedRecordsOfAnyWidthAreTheirRowsPacked) {
  const std::vector<POINT> kSizes = {{641, 479}, {2048, 3}, {1, 5}, {33, 17}, {640, 480}, {2047, 2}};
  const std::string file = Path("widths.dat");
  TFrame<short> frame(2048, 2048, nullptr);
  for (std::size_t i = 0; i < kSizes.size(); ++i) {
    Fill(frame, kSizes[i].x, kSizes[i].y, static_cast<int>(i + 1));
    ASSERT_EQ(frame.Save(file.c_str(), i > 0), 0u);
  }
  const std::string bytes = ReadBytes(file);
  std::size_t at = 0;
  for (std::size_t i = 0; i < kSizes.size(); ++i) {
    SCOPED_TRACE(i);
    const int w = kSizes[i].x, h = kSizes[i].y;
    std::string packed;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const auto pixel = static_cast<unsigned short>(PixelAt(x, y, static_cast<int>(i + 1)));
        packed += static_cast<char>(pixel & 0xFF);
        packed += static_cast<char>(pixel >> 8);
      }
    }
    at += morvane::kHeaderBlockSize;
    ASSERT_LE(at + packed.size(), bytes.size());
    ASSERT_TRUE(bytes.compare(at, packed.size(), packed) == 0);
    at += packed.size();
  }
  EXPECT_EQ(at, bytes.size());

  TFrame<short> loaded(2048, 2048, nullptr);
  for (int y = 0; y < 2048; ++y) std::fill_n(loaded.p[y], 2048, short{-7});
  for (std::size_t i = 0; i < kSizes.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(loaded.Load345(file.c_str(), static_cast<int>(i + 1)), OKAY);
    ExpectPixels(loaded, kSizes[i].x, kSizes[i].y, static_cast<int>(i + 1));
  }
  // The last record is a column short: that column holds what the full-width
  // record put there, and nothing reached past the widest and tallest records.
  EXPECT_EQ(loaded.p[0][2047], PixelAt(2047, 0, 2));
  EXPECT_EQ(loaded.p[479][641], -7);
  EXPECT_EQ(loaded.p[480][0], -7);
  EXPECT_EQ(loaded.p[2047][2047], -7);
}

TEST_F(FrameFileTest, LoadReportsMissingRecordsAndFilesThatAreNoFrameFiles) {
  const std::string two = Path("two.dat");
  SaveRecords(two, {{32, 24}, {32, 24}});
  WriteBytes(Path("empty.dat"), "");
  WriteBytes(Path("letter.dat"), "B 1.0 a data file of the letter format");
  WriteBytes(Path("text.txt"), "just some text, no frame\r\n");
  const struct {
    std::string file;
    int record;
    FILE_ERROR expected;
  } kCases[] = {
      {two, 1, OKAY},
      {two, 2, OKAY},
      {two, 3, RECORD_ERROR},
      {two, 0, RECORD_ERROR},
      {Path("missing.dat"), 1, OPEN_ERROR},
      {Path("empty.dat"), 1, TYPE_ERROR},   // absent bytes are no header
      {Path("letter.dat"), 1, TYPE_ERROR},  // refused before any header is read
      {Path("text.txt"), 1, TYPE_ERROR},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file + " " + std::to_string(c.record));
    TFrame<short> frame(480, 640, nullptr);
    EXPECT_EQ(frame.Load(c.file.c_str(), c.record), c.expected);
  }
  EXPECT_EQ(FileHeaderVersion(two.c_str()), v400);
  EXPECT_EQ(FileHeaderVersion(Path("empty.dat").c_str()), VERSION_ERROR);
  EXPECT_EQ(FileHeaderVersion(Path("missing.dat").c_str()), VERSION_ERROR);
}

TEST_F(FrameFileTest, SequentialLoadsUseTheRecordCache) {
  const std::string file = Path("five.dat");
  SaveRecords(file, {{64, 48}, {32, 24}, {64, 48}, {16, 12}, {64, 48}});
  TFrame<short> frame(480, 640, nullptr);
  ASSERT_EQ(frame.Load345(file.c_str(), 1), OKAY);
  ASSERT_EQ(frame.Load345(file.c_str(), 2), OKAY);
  ASSERT_EQ(frame.Load345(file.c_str(), 3), OKAY);
  ExpectPixels(frame, 64, 48, 3);

  // Spoil record 1's size without the file looking changed: only a load that
  // walks the file from its start meets it.
  const std::string block = ReadBytes(file).substr(0, 16384);
  const std::size_t at = block.find("CaptureSize=64,48");
  ASSERT_NE(at, std::string::npos);
  PatchInPlace(file, at, "CaptureSize=-1,48");

  ASSERT_EQ(frame.Load345(file.c_str(), 4), OKAY);  // continues after record 3
  ExpectPixels(frame, 16, 12, 4);
  ASSERT_EQ(frame.Load345(file.c_str(), 5), OKAY);
  ExpectPixels(frame, 64, 48, 5);
  // Record 4 after record 5 walks from the start, and a negative size ends
  // the walk instead of moving it backwards.
  EXPECT_EQ(frame.Load345(file.c_str(), 4), READ_ERROR);
}

TEST_F(FrameFileTest, ARewrittenFileIsWalkedAgain) {
  const std::string file = Path("rewritten.dat");
  SaveRecords(file, {{64, 48}, {64, 48}});
  TFrame<short> frame(480, 640, nullptr);
  ASSERT_EQ(frame.Load345(file.c_str(), 1), OKAY);

  // Replaced by a save of this program: records of another size.
  SaveRecords(file, {{320, 240}, {16, 12}});
  ASSERT_EQ(frame.Load345(file.c_str(), 2), OKAY);
  ExpectPixels(frame, 16, 12, 2);

  // Replaced behind the program's back by a file of another size.
  const std::string other = Path("other.dat");
  SaveRecords(other, {{100, 10}, {200, 20}, {30, 3}});
  ASSERT_EQ(frame.Load345(file.c_str(), 1), OKAY);
  fs::copy_file(other, file, fs::copy_options::overwrite_existing);
  ASSERT_EQ(frame.Load345(file.c_str(), 2), OKAY);
  ExpectPixels(frame, 200, 20, 2);
}

TEST_F(FrameFileTest, SizesThatDoNotFitTheFrameAreRefused) {
  const struct {
    const char* size;
    FILE_ERROR expected;
  } kCases[] = {
      {"CaptureSize=641,10", READ_ERROR},  // wider than the frame
      {"CaptureSize=10,481", READ_ERROR},  // taller
      {"CaptureSize=-5,10 ", READ_ERROR}, {"CaptureSize=0,10  ", READ_ERROR}, {"CaptureSize=640,10", OKAY},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.size);
    const std::string file = Path("lying.dat");
    SaveRecords(file, {{320, 10}});
    const std::string block = ReadBytes(file).substr(0, 16384);
    PatchInPlace(file, block.find("CaptureSize=320,10"), c.size);
    TFrame<short>::ForgetRecordCache();

    TFrame<short> frame(480, 640, nullptr);
    Fill(frame, 8, 8, 9);
    EXPECT_EQ(frame.Load345(file.c_str(), 1), c.expected);
    if (c.expected != OKAY) {
      EXPECT_EQ(+frame.header->Capture.CaptureSize.x, 8);  // the frame is left as it was
      ExpectPixels(frame, 8, 8, 9);
    }
  }
  // A frame whose own size does not fit is not saved.
  TFrame<short> frame(16, 16, nullptr);
  Fill(frame, 16, 16, 1);
  frame.header->Capture.CaptureSize = POINT{17, 16};
  EXPECT_EQ(frame.Save(Path("never.dat").c_str(), false), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(fs::exists(Path("never.dat")));
}

TEST_F(FrameFileTest, PixelsAFileLacksReadAsZero) {
  const std::string file = Path("short.dat");
  SaveRecords(file, {{64, 48}});
  fs::resize_file(file, 16384 + 64 * 2 * 10 + 6);  // ten rows and three pixels
  TFrame<short> frame(480, 640, nullptr);
  Fill(frame, 64, 48, 7);
  ASSERT_EQ(frame.Load345(file.c_str(), 1), OKAY);
  EXPECT_EQ(+frame.p[9][63], PixelAt(63, 9, 1));
  EXPECT_EQ(+frame.p[10][2], PixelAt(2, 10, 1));
  EXPECT_EQ(+frame.p[10][3], 0);
  EXPECT_EQ(+frame.p[47][63], 0);
}

TEST_F(FrameFileTest, DemoFramesAndRealFramesAreToldApart) {
  const std::string file = Path("real.dat");
  SaveRecords(file, {{32, 24}});
  morvane::SetDemoInterval(1);
  TFrame<short> demo_frame(480, 640, nullptr);
  EXPECT_EQ(+demo_frame.header->Flags, kFrameDemo);
  EXPECT_EQ(demo_frame.Load(file.c_str(), 1), SIMULATION_ERROR);
  morvane::SetDemoInterval(2);
  EXPECT_EQ(demo_frame.Load(file.c_str(), 1), OKAY);
}

// An append that fails part way, in the record's first write or in a later
// one, takes the file back to the records it had.
TEST_F(FrameFileTest, AFailedSaveLeavesTheRecordsBefore) {
  const struct {
    int w, h;
    std::uintmax_t room;  // how far the file may grow
    bool append;
  } kCases[] = {
      {320, 240, 16384 + 1000, true},   // narrow rows copied into one write
      {2048, 300, 16384 + 1000, true},  // rows the frame's width, gathered
      {2047, 1000, 2500 * 1024, true},  // a record written in MB pieces: in the third
      {320, 240, 16384 + 1000, false},  // a new file keeps no half record either
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.w << (c.append ? " appended" : " new"));
    const std::string file = Path("full.dat");
    SaveRecords(file, {{320, 240}});
    const std::uintmax_t before = fs::file_size(file);

    struct sigaction ignore {
    }, old_action{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old_action);
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit limit = old_limit;
    limit.rlim_cur = (c.append ? before : 0) + c.room;
    setrlimit(RLIMIT_FSIZE, &limit);
    TFrame<short> frame(2048, 2048, nullptr);
    Fill(frame, c.w, c.h, 2);
    const DWORD error = frame.Save(file.c_str(), c.append);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    sigaction(SIGXFSZ, &old_action, nullptr);

    EXPECT_NE(error, 0u);
    TFrame<short> loaded(480, 640, nullptr);
    if (c.append) {
      EXPECT_EQ(fs::file_size(file), before);
      ASSERT_EQ(loaded.Load345(file.c_str(), 1), OKAY);
      ExpectPixels(loaded, 320, 240, 1);
      EXPECT_EQ(loaded.Load345(file.c_str(), 2), RECORD_ERROR);
    } else {
      EXPECT_EQ(fs::file_size(file), 0u);
      EXPECT_NE(loaded.Load345(file.c_str(), 1), OKAY);
    }
  }
}

// Records of the older binary headers: a 2,048-byte area, then the pixels.
TEST_F(FrameFileTest, OlderFilesLoadThroughTheirHeaders) {
  const auto old_record = [](const char* version, int w, int h, int seed) {
    std::string area(2048, '\0');
    std::memcpy(area.data(), version, std::strlen(version));
    const auto put32 = [&](std::size_t at, std::int32_t v) { std::memcpy(&area[at], &v, 4); };
    put32(24 + 569, 10);                       // PixelBits
    put32(813 + 374, w), put32(813 + 378, h);  // CaptureSize of the 3.01 capture record
    std::strcpy(&area[1562], "old comment");   // CommentLine of 3.01
    std::string pixels(static_cast<std::size_t>(w) * h * 2, '\0');
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const short v = PixelAt(x, y, seed);
        std::memcpy(&pixels[2 * (static_cast<std::size_t>(y) * w + x)], &v, 2);
      }
    }
    return area + pixels;
  };
  const std::string file = Path("old301.dat");
  WriteBytes(file, old_record("m3.01", 40, 30, 1) + old_record("m3.01", 20, 10, 2));
  EXPECT_EQ(FileHeaderVersion(file.c_str()), v301);

  TFrame<short> frame(480, 640, nullptr);
  ASSERT_EQ(frame.Load345(file.c_str(), 2), OKAY);
  EXPECT_STREQ(frame.header->HeaderVersion, "m4.00");
  EXPECT_EQ(+frame.header->Capture.CaptureSize.x, 20);
  EXPECT_STREQ(frame.header->CommentLine, "old comment");
  EXPECT_EQ(+frame.header->Flags, kFrameComment);
  ExpectPixels(frame, 20, 10, 2);
  EXPECT_EQ(frame.Load345(file.c_str(), 3), RECORD_ERROR);

  for (const auto& [text, version] : {std::pair{"m2.90", v290}, {"m3.00", v300}, {"m3.02", v302}}) {
    SCOPED_TRACE(text);
    WriteBytes(Path("old.dat"), old_record(text, 4, 4, 1));
    EXPECT_EQ(FileHeaderVersion(Path("old.dat").c_str()), version);
  }
}

// Foreign records carry an INI header of their own that is not read: the
// frame keeps its header and takes the pixels after the 16,384-byte block.
TEST_F(FrameFileTest, ForeignRecordsKeepTheFramesHeader) {
  std::string block = "[FST]\r\nVersion=f2.10\r\n";
  block.resize(16384, ' ');
  std::string pixels(8 * 4 * 2, '\0');
  for (int i = 0; i < 32; ++i) {
    const short v = static_cast<short>(i - 7);
    std::memcpy(&pixels[2 * i], &v, 2);
  }
  const std::string file = Path("foreign.fst");
  WriteBytes(file, block + pixels);
  EXPECT_EQ(FileHeaderVersion(file.c_str()), vFalcory);

  TFrame<short> frame(480, 640, nullptr);
  Fill(frame, 8, 4, 1);
  ASSERT_EQ(frame.Load345(file.c_str(), 1), OKAY);
  EXPECT_EQ(+frame.header->Capture.CaptureSize.x, 8);
  EXPECT_EQ(+frame.p[0][0], -7);
  EXPECT_EQ(+frame.p[3][7], 24);
}

}  // namespace

namespace {

// Loading checks the file's first record against the configuration in force.
class FrameLoadChecksTest : public morvane_test::ConfigTest {};

TEST_F(FrameLoadChecksTest, TheFirstRecordMustMatchTheCameraInUse) {
  std::unique_ptr<morvane_test::TestConfig> config = MakeConfig();
  const CameraStruct camera = config->GetCamera();
  const struct {
    const char* first_file;  // camera file of record 1
    std::int32_t resolution_change;
    FILE_ERROR expected;
  } kCases[] = {
      {camera.CAMFile, 0, OKAY},
      {"~none.cam", 0, OKAY},  // camera files compare without regard to case
      {"OTHER.CAM", 0, CAMERACODE_ERROR},
      {camera.CAMFile, 1, RESOLUTION_ERROR},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.first_file);
    const std::string file = (folder_ / "checked.dat").string();
    TFrame<short> frame(64, 64, config.get());
    frame.header->Capture.CaptureSize = POINT{8, 8};
    frame.header->Camera = camera;
    std::snprintf(frame.header->Camera.CAMFile, sizeof frame.header->Camera.CAMFile, "%s", c.first_file);
    frame.header->Camera.Resolution = camera.Resolution + c.resolution_change;
    ASSERT_EQ(frame.Save(file.c_str(), false), 0u);
    frame.header->Camera = camera;  // record 2 matches, but the checks look at record 1
    ASSERT_EQ(frame.Save(file.c_str(), true), 0u);
    EXPECT_EQ(frame.Load(file.c_str(), 2), c.expected);
  }
}

}  // namespace

namespace {

// The header block holds exactly the text that a save of the header into a
// new configuration-style file writes.
TEST_F(FrameLoadChecksTest, TheHeaderBlockIsWhatASaveOfTheHeaderWrites) {
  std::unique_ptr<morvane_test::TestConfig> config = MakeConfig();
  TFrame<short> frame(64, 64, config.get());
  frame.header->Camera = config->GetCamera();
  frame.header->Capture = config->GetCapture();
  frame.header->Flags = kFrameComment;
  std::strcpy(frame.header->CommentLine, "beam at waist");
  frame.header->Quant.Centroid = TDblPoint(31.5, 12.25);
  const std::string file = (folder_ / "header.txt").string();
  config->SaveConfig(file.c_str(), frame.header);

  const std::string text = ReadBytes(file);
  const std::string block = morvane::FormatHeaderBlock(*frame.header);
  ASSERT_EQ(block.size(), 16384u);
  EXPECT_EQ(block.substr(0, text.size()), text);
  EXPECT_EQ(block.find_first_not_of(' ', text.size()), std::string::npos);

  ZEVHeader read{};
  config->RestoreConfig(file.c_str(), &read);
  EXPECT_STREQ(read.CommentLine, "beam at waist");
  EXPECT_EQ(+read.Quant.Centroid.x, 31.5);
  EXPECT_EQ(+read.PixelBitsFraction, 15 - 8);
}

}  // namespace

namespace {

// A load keeps what it read of a file's first record while the file keeps its
// size and time; a save to the file forgets it even when the new file has both.
TEST_F(FrameLoadChecksTest, ASaveOverTheFileIsCheckedAgain) {
  std::unique_ptr<morvane_test::TestConfig> config = MakeConfig();
  const std::string file = (folder_ / "saved_over.dat").string();
  TFrame<short> frame(64, 64, config.get());
  frame.header->Capture.CaptureSize = POINT{8, 8};
  frame.header->Camera = config->GetCamera();
  const auto save_two = [&](const char* camera_file) {
    std::snprintf(frame.header->Camera.CAMFile, sizeof frame.header->Camera.CAMFile, "%s", camera_file);
    ASSERT_EQ(frame.Save(file.c_str(), false), 0u);
    ASSERT_EQ(frame.Save(file.c_str(), true), 0u);
  };
  save_two("OTHER.CAM");
  ASSERT_EQ(frame.Load(file.c_str(), 2), CAMERACODE_ERROR);
  const fs::file_time_type time = fs::last_write_time(file);
  const std::uintmax_t size = fs::file_size(file);

  save_two(config->GetCamera().CAMFile);
  fs::last_write_time(file, time);
  ASSERT_EQ(fs::file_size(file), size);
  EXPECT_EQ(frame.Load(file.c_str(), 2), OKAY);
}

}  // namespace
