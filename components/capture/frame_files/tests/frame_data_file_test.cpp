// The family on real files: detection by its rules, counting, the int16
// widening, the size refusals.
#include "components/capture/frame_files/frame_data_file.h"

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/capture/exceptions/capture_exceptions.h"
#include "platform/vcl/exceptions.h"
#include "testing/temp_dir.h"

namespace {

namespace cap = components::capture;
using components::display::TVCLFrame;
using components::display::VCLHeader;

// Gives each test its own directory and builds the files in it from a size and a few placed texts,
// so a case needs to state only the bytes that matter to it.
class FrameFiles : public ::testing::Test {
 protected:
  FrameFiles() : dir_("frame_files") {}
  // A file of `size` zero bytes with `text` placed at each offset.
  std::string Make(const char* name, std::size_t size, std::vector<std::pair<std::size_t, std::string>> parts) {
    // A text that runs past `size` lengthens the file, which is why some tests pass size 0 and one
    // complete record at offset 0. An offset beyond the current end would throw std::out_of_range.
    std::string bytes(size, '\0');
    for (const auto& [at, text] : parts) bytes.replace(at, text.size(), text);
    const std::string path = (dir_ / name).string();
    // Binary mode keeps the bytes as they are, and the temporary stream closes at the end of this
    // statement, so the file is complete before its path is handed out.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  testing_kit::TempDir dir_;
};

// The value's bytes in host order, ready to be placed in a record; T has to be trivially copyable.
template <class T>
std::string Bytes(T v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// Near misses matter as much as hits here: f3.01, q2.90, m2.9 and v4.01 must give 0, not the
// closest known type. The rows also pin what is tolerated, such as "m03.000" for m3.00 and
// lower-case section and key names.
TEST_F(FrameFiles, DetectionFollowsItsRulesInOrder) {
  const std::string ini14 = "[Header]\r\nVersion=f3.00\r\n";
  // The header text stands at 65536, 16384 or 0 depending on the family. The image rows carry a
  // second version text 2,084 bytes after the first, and it has to agree: "Y02.090" passes for
  // y2.90, while "h2.91" against h2.90 turns the file down.
  const struct {
    const char* name;
    std::size_t size;
    std::vector<std::pair<std::size_t, std::string>> parts;
    int type;
  } cases[] = {
      {"f300", 131072, {{65536, ini14}}, 14},
      {"m400_64k", 131072, {{65536, "[Header]\r\nVersion=m4.00\r\n"}}, 4},
      {"f_other", 131072, {{65536, "[Header]\r\nVersion=f3.01\r\n"}}, 0},
      {"h290_ini", 32768, {{16384, "[Header]\r\nVersion=h2.90\r\n"}}, 13},
      {"y290_ini", 32768, {{16384, "[header]\r\nversion=y2.90\r\n"}}, 11},
      {"other_ini", 32768, {{16384, "[Header]\r\nVersion=q2.90\r\n"}}, 0},
      {"y290_image", 20000, {{16384, std::string("y2.90")}, {16384 + 2084, "Y02.090"}}, 10},
      {"h290_image", 20000, {{16384, std::string("h2.90")}, {16384 + 2084, "h2.90"}}, 12},
      {"h290_badcopy", 20000, {{16384, std::string("h2.90")}, {16384 + 2084, "h2.91"}}, 0},
      {"m290", 4096, {{0, "m2.90"}}, 1},
      {"m300", 4096, {{0, "m03.000"}}, 2},
      {"m301", 4096, {{0, "m3.01"}}, 3},
      {"m29", 4096, {{0, "m2.9"}}, 0},
      {"v080", 4096, {{0, "v0.80"}}, 5},
      {"v100", 4096, {{0, "v1.00"}}, 6},
      {"v200", 4096, {{0, "v2.00"}}, 7},
      {"v250", 4096, {{0, "v2.50"}}, 8},
      {"v400", 140000, {{0, "[Header]\r\nVersion=v4.00\r\n"}}, 9},
      {"v401", 140000, {{0, "[Header]\r\nVersion=v4.01\r\n"}}, 0},
      {"m400_file", 140000, {{0, "[Header]\r\nVersion=m4.00\r\n"}}, 4},
      {"empty", 0, {}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cap::DetectFrameFileVersion(Make(c.name, c.size, c.parts)), c.type) << c.name;
  }
  // A file that cannot be opened is type 0 with no frames, not an exception.
  EXPECT_EQ(cap::DetectFrameFileVersion((dir_ / "missing").string()), 0);
  EXPECT_EQ(cap::CountFrames((dir_ / "missing").string()), 0);
}

TEST_F(FrameFiles, TypeFourteenCountsWholeStepsOfTheFirstFrame) {
  const std::string header = "[Header]\r\nVersion=f3.00\r\nWidth=10\r\nHeight=4\r\n";
  // A header block of 65,536 bytes and 10 x 4 pixels of 4 bytes each, 160 in all. The first record
  // starts after a setup block of 65,536 bytes.
  const std::size_t record = 65536 + 160;
  EXPECT_EQ(cap::CountFrames(Make("setup_only", 131072, {{65536, header}})), 0);  // its "frame" is cut
  // One byte short of two whole records, so the second is not counted.
  EXPECT_EQ(cap::CountFrames(Make("one", 65536 + 2 * record - 1, {{65536, header}})), 1);
  // The constructor takes the height first, then the width.
  TVCLFrame<int> frame(4, 10);
  const std::string two = Make("two", 65536 + 2 * record, {{65536, header}, {65536 + record, header}});
  EXPECT_NO_THROW(cap::LoadFrame(&frame, two, 2));
  try {
    cap::LoadFrame(&frame, two, 3);
    // Reached only when the load past the last frame did not throw.
    ADD_FAILURE();
  } catch (const cap::EFrameError& e) {
    EXPECT_EQ(e.Code, 162);
  }
}

// The 12-bit frame is shifted left by 4, so 100 becomes 1600 and -1 becomes -16, which shows that
// the sign survives.
TEST_F(FrameFiles, Int16PixelsAreWidenedByTheirBitDepth) {
  // One m2.90 frame of 2 x 1 pixels, 12 bits.
  std::string rec(2048, '\0');
  rec.replace(0, 5, "m2.90");
  // The offsets of the bit depth, width and height that the m-record converter reads.
  rec.replace(593, 4, Bytes<std::int32_t>(12));
  rec.replace(1187, 4, Bytes<std::int32_t>(2));
  rec.replace(1191, 4, Bytes<std::int32_t>(1));
  const std::string file = Make("widen", 0, {{0, rec + Bytes<std::int16_t>(100) + Bytes<std::int16_t>(-1)}});
  EXPECT_EQ(cap::CountFrames(file), 1);
  TVCLFrame<int> frame(1, 2);
  cap::LoadFrame(&frame, file, 1);
  EXPECT_EQ(frame.GetData()[0], 1600);
  EXPECT_EQ(frame.GetData()[1], -16);
  // A loaded frame carries the current version text, not the m2.90 of its file.
  EXPECT_STREQ(frame.GetHeader()->Version, "f3.00");
  // The record stores no flags, so this is the complete bit alone.
  EXPECT_EQ(frame.GetHeader()->Flags, 0x10);

  // The rows fit the magnitude of the depth less 8, held between 0 and 16: 12 gives 4, 4 gives 0
  // and 24 gives 16. The sign is ignored, and INT32_MIN is listed because its magnitude does not
  // fit an int32.
  const struct {
    std::int32_t bits;
    int shift;
  } shifts[] = {{12, 4}, {-12, 4}, {8, 0}, {4, 0}, {24, 16}, {INT32_MIN, 16}};
  for (const auto& s : shifts) EXPECT_EQ(cap::WideningShift(s.bits), s.shift) << s.bits;

  TVCLFrame<int> small(1, 1);
  try {
    cap::LoadFrame(&small, file, 1);
    ADD_FAILURE();
  } catch (const cap::EFrameError& e) {
    EXPECT_EQ(e.Code, 160);
    // The message gives width before height, the reverse of the constructor's order.
    EXPECT_STREQ(e.what(), "File frame size (2x1) does not match the current camera (1x1)");
  }
}

// Turns a call into the code of the frame error it throws, or 0 when it returns normally.
// Exceptions of other types pass through and fail the test.
int FrameErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const cap::EFrameError& e) {
    return e.Code;
  }
  return 0;
}

// A type-14 frame of width or height 0 is its header block alone: such
// frames count and load, and the frame after one follows its block.
TEST_F(FrameFiles, TypeFourteenFramesWithoutPixelsCountAndLoad) {
  const std::string setup = "[Header]\r\nVersion=f3.00\r\n";
  // The flags number the frames, so a load that picked the wrong header block would show.
  const auto header = [](int width, int height, int flags) {
    return "[Header]\r\nVersion=f3.00\r\nWidth=" + std::to_string(width) + "\r\nHeight=" + std::to_string(height) +
           "\r\nFlags=" + std::to_string(flags) + "\r\n";
  };
  const struct {
    const char* name;
    int width, height;
  } cases[] = {{"no_width", 0, 4}, {"no_height", 10, 0}, {"no_size", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With no pixels a record is just its 65,536-byte block, so the three headers stand at 65536,
    // 131072 and 196608.
    const std::string file = Make(c.name, 65536 + 3 * 65536,
                                  {{0, setup},
                                   {65536, header(c.width, c.height, 1)},
                                   {131072, header(c.width, c.height, 2)},
                                   {196608, header(c.width, c.height, 3)}});
    EXPECT_EQ(cap::CountFrames(file), 3);
    for (int n = 1; n <= 3; ++n) {
      // A fresh destination for each load, so nothing left by the previous frame can satisfy the
      // checks.
      TVCLFrame<int> frame(4, 10);
      cap::LoadFrame(&frame, file, n);
      EXPECT_EQ(frame.GetHeader()->Width, c.width);
      EXPECT_EQ(frame.GetHeader()->Height, c.height);
      EXPECT_EQ(frame.GetHeader()->Flags, n);  // each frame's own header
    }
    TVCLFrame<int> frame(4, 10);
    EXPECT_EQ(FrameErrorOf([&] { cap::LoadFrame(&frame, file, 4); }), 162);
  }
  // An empty frame that claims more rows than the destination could hold in a line is not taken.
  const std::string tall = Make("tall", 65536 * 2, {{0, setup}, {65536, header(0, 2147483647, 1)}});
  // Width 0 times a huge height is still no pixel bytes, so the frame is whole and counts; only
  // loading it is refused, on its size.
  EXPECT_EQ(cap::CountFrames(tall), 1);
  TVCLFrame<int> frame(4, 10);
  EXPECT_EQ(FrameErrorOf([&] { cap::LoadFrame(&frame, tall, 1); }), 160);
}

// A negative width or height ends counting and loading with a frame error,
// where the first frame's and where a later one's; never a quiet count.
TEST_F(FrameFiles, ANegativeSizeEndsCountingAndLoadingWithAFrameError) {
  std::string rec(2048, '\0');
  rec.replace(0, 5, "m3.01");
  rec.replace(1187, 4, Bytes<std::int32_t>(1));
  rec.replace(1191, 4, Bytes<std::int32_t>(1));
  std::string negative_rec = rec;
  negative_rec.replace(1187, 4, Bytes<std::int32_t>(-1));
  const std::string two_px = std::string(2, '\0');
  // Frame 1 takes 2,048 + 2 bytes, so the negative header begins at 2050. A good record follows
  // it, to show that nothing beyond the bad header is reached.
  const std::string older = Make("negative_m", 0, {{0, rec + two_px + negative_rec + rec + two_px}});
  // Counting this type goes from header to header, so it meets the second one.
  EXPECT_EQ(FrameErrorOf([&] { cap::CountFrames(older); }), 162);
  TVCLFrame<int> one(1, 1);
  EXPECT_EQ(FrameErrorOf([&] { cap::LoadFrame(&one, older, 1); }), 0);
  EXPECT_EQ(FrameErrorOf([&] { cap::LoadFrame(&one, older, 2); }), 162);
  // Frame 3 is sound itself, but its position depends on the size in frame 2's header.
  EXPECT_EQ(FrameErrorOf([&] { cap::LoadFrame(&one, older, 3); }), 162);

  const std::string first_negative =
      Make("negative", 65536 + 2 * 65536,
           {{0, "[Header]\r\nVersion=f3.00\r\n"}, {65536, "[Header]\r\nVersion=f3.00\r\nWidth=-10\r\nHeight=4\r\n"}});
  // For type 14 the first frame's size sets the step for the whole file, so a negative one there
  // already stops the count.
  EXPECT_EQ(FrameErrorOf([&] { cap::CountFrames(first_negative); }), 162);
  TVCLFrame<int> frame(4, 10);
  EXPECT_EQ(FrameErrorOf([&] { cap::LoadFrame(&frame, first_negative, 1); }), 162);

  // Three type-14 frames of 10 x 4, the second claiming -4 rows.
  const std::size_t record = 65536 + 160;
  const std::string good = "[Header]\r\nVersion=f3.00\r\nWidth=10\r\nHeight=4\r\n";
  // Here the bad header is the second, and the count does not look at it, in contrast to the
  // m-record file above.
  const std::string second_negative = Make("second_negative", 65536 + 3 * record,
                                           {{0, "[Header]\r\nVersion=f3.00\r\n"},
                                            {65536, good},
                                            {65536 + record, "[Header]\r\nVersion=f3.00\r\nWidth=10\r\nHeight=-4\r\n"},
                                            {65536 + 2 * record, good}});
  EXPECT_EQ(cap::CountFrames(second_negative), 3);  // counted by the first frame's size
  EXPECT_EQ(FrameErrorOf([&] { cap::LoadFrame(&frame, second_negative, 1); }), 0);
  EXPECT_EQ(FrameErrorOf([&] { cap::LoadFrame(&frame, second_negative, 2); }), 162);
  // Frame 3 is found by the first frame's size, past the second's header unread.
  EXPECT_EQ(FrameErrorOf([&] { cap::LoadFrame(&frame, second_negative, 3); }), 0);
}

TEST_F(FrameFiles, CutIniHeadersAreAStreamReadError) {
  // The first header names no size, so no pixels follow its 16,384-byte block and the next header
  // is expected at 32768, where only 100 bytes remain. Detection reads the version at 16384 and is
  // not disturbed by the cut.
  const std::string file = Make("cut", 32768 + 100, {{16384, "[Header]\r\nVersion=y2.90\r\n"}, {32768, "[Header]"}});
  EXPECT_EQ(cap::DetectFrameFileVersion(file), 11);
  EXPECT_THROW(cap::CountFrames(file), vcl::EReadError);  // the second header block is cut
}

}  // namespace
