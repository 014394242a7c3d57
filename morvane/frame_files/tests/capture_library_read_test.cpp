// Morvane's current frame files as the capture library reads them: known by
// their header block, refused as frames of another layout.
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "components/capture/exceptions/capture_exceptions.h"
#include "components/capture/frame_files/frame_data_file.h"
#include "morvane/frame_files/frame_header_text.h"
#include "testing/temp_dir.h"

namespace {

namespace cap = components::capture;

// Writes a current-format file, a 16,384-byte header block and 640x480 two-byte pixels, then
// checks that the capture library detects it as version 4 yet throws EFrameError with code 160
// when asked to load it.
TEST(CaptureLibraryRead, MorvanesCurrentFilesAreRecognisedButNotConverted) {
  testing_kit::TempDir dir("capture_read");
  ZEVHeader header{};
  std::strcpy(header.HeaderVersion, "m4.00");
  header.Capture.CaptureSize = {640, 480};
  const std::string block = morvane::FormatHeaderBlock(header);
  ASSERT_EQ(block.size(), 16384u);
  const std::string file = (dir / "morvane").string();
  std::ofstream(file, std::ios::binary) << block + std::string(2 * 640 * 480, '\0');
  EXPECT_EQ(cap::DetectFrameFileVersion(file), 4);
  // The frame has the size stored in the file, so a real size mismatch cannot be the cause of the
  // refusal.
  components::display::TVCLFrame<int> frame(480, 640);
  try {
    cap::LoadFrame(&frame, file, 1);
    // Without this the test would pass if LoadFrame returned normally.
    ADD_FAILURE();
  } catch (const cap::EFrameError& e) {
    EXPECT_EQ(e.Code, 160);
    EXPECT_STREQ(e.what(), "File frame size (0x0) does not match the current camera (640x480)");
  }
}

}  // namespace
