// Morvane, the simulated bench and the outside programs that drive it, each a
// process of its own: m2-client registers, sets an M2 run by WM_COPYDATA,
// has the baseline checked, starts the automatic run and reads M2, the waist
// and the pictures from the shared block, which match the bench's beam; the
// remote-control library's commands reach the program with mappings that it
// maps and closes.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <png.h>

#include "morvane/records/messages.h"
#include "morvane/records/outside_client.h"
#include "morvane/shell/main_frame.h"
#include "morvane/shell/tests/outside_programs.h"
#include "platform/win/kernel/layer_home.h"
#include "platform/gdi/bitmap.h"
#include "platform/win/shared_memory.h"
#include "platform/win/windows.h"
#include "testing/file_bytes.h"
#include "testing/message_pump.h"
#include "testing/morvane/bench_process.h"
#include "testing/socket_exchange.h"
#include "testing/temp_dir.h"
#include "testing/x_server.h"

namespace {

namespace fs = std::filesystem;

// The bench's beam: round enough to fit on the image axes as it is (no
// rotation), waists of 200 and 160 um diameter at 250 and 260 mm of the
// bench, where the table, started fast, reads 50 mm less.
constexpr double kM2[2] = {1.3, 1.1};
constexpr double kWaistDiameterUm[2] = {200.0, 160.0};
constexpr char kBench[] =
    "[Beam]\nWavelength=632.8\nM2X=1.3\nM2Y=1.1\nWaistX=100\nWaistY=80\nWaistPositionX=250\n"
    "WaistPositionY=260\nRotation=0\nPower=1100000\n"
    "[Camera]\nReadNoise=0\nBlackStep=1\n";
// Whole black steps: with no read noise a dark level of half a count reads
// half a count high where no light falls, while the faintest light's shot
// noise reads it true, so the calibration frame would take half a count too
// much from the spot's surroundings and narrow every width by some 3.5 %.
constexpr double kTolerance = 0.05;

// The numbers on the line of `out` that starts with `key` and a blank (words
// between them skipped).
std::vector<double> Line(const std::string& out, const std::string& key) {
  std::vector<double> values;
  const std::string text = "\n" + out;
  const std::size_t at = text.find("\n" + key + " ");
  if (at == std::string::npos) return values;
  std::istringstream line(text.substr(at + key.size() + 2, text.find('\n', at + 1) - at - key.size() - 2));
  for (std::string word; line >> word;) {
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (end != word.c_str() && *end == '\0') values.push_back(value);
  }
  return values;
}

// Descriptors and views of unnamed mappings that process `pid` holds.
std::pair<int, int> MappingsOf(pid_t pid) {
  const fs::path proc = fs::path("/proc") / std::to_string(pid);
  int descriptors = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(proc / "fd", error)) {
    std::error_code ignored;
    if (fs::read_symlink(entry.path(), ignored).string().find("winlayer-mapping") != std::string::npos) {
      ++descriptors;
    }
  }
  int views = 0;
  std::ifstream maps(proc / "maps");
  for (std::string line; std::getline(maps, line);) views += line.find("winlayer-mapping") != std::string::npos;
  return {descriptors, views};
}

// Photographs the block's pictures into MORVANE_SCREENSHOTS/<prefix>_beam.png
// and _plot.png, for a look.
void PhotographBlockPictures(const std::string& prefix) {
  HANDLE mapping = nullptr;
  for (int n = 1; n <= 31 && !mapping; ++n) {
    char name[24];
    std::snprintf(name, sizeof name, morvane::kClientBlockNameFormat, n);
    mapping = OpenFileMapping(FILE_MAP_READ, FALSE, name);
  }
  ASSERT_TRUE(mapping);
  const auto* block = static_cast<const unsigned char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  ASSERT_TRUE(block);
  morvane::FrameInfoStruct info;
  std::memcpy(&info, block + morvane::kBlockFrameInfo, sizeof info);
  std::size_t at = morvane::kBlockPixels + static_cast<std::size_t>(info.width) * info.height * 2;
  fs::create_directories(MORVANE_SCREENSHOTS);
  for (const char* picture : {"beam", "plot"}) {
    BITMAPINFOHEADER header;
    std::memcpy(&header, block + at, sizeof header);
    const int width = header.biWidth, rows = std::abs(header.biHeight);
    ASSERT_TRUE(width > 0 && rows > 0 && at + 1064 + std::size_t(width) * rows <= morvane::kClientBlockSize);
    const unsigned char* colours = block + at + 40;
    const unsigned char* bits = colours + 1024;
    std::vector<unsigned char> bgra(std::size_t(width) * rows * 4);
    for (int y = 0; y < rows; ++y) {
      const unsigned char* row = bits + std::size_t(header.biHeight < 0 ? y : rows - 1 - y) * width;
      for (int x = 0; x < width; ++x) {
        std::memcpy(&bgra[(std::size_t(y) * width + x) * 4], colours + row[x] * 4, 3);
        bgra[(std::size_t(y) * width + x) * 4 + 3] = 255;
      }
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(rows);
    png.format = PNG_FORMAT_BGRA;
    const std::string path = std::string(MORVANE_SCREENSHOTS) + "/" + prefix + "_" + picture + ".png";
    EXPECT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, bgra.data(), width * 4, nullptr)) << path;
    at += 1064 + std::size_t(width) * rows;
  }
  UnmapViewOfFile(block);
  CloseHandle(mapping);
}

class OutsideClientRun : public testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(dir_ / "beam-sim.ini") << kBench << testing_kit::kFastMotors;
    std::optional<testing_kit::Process> bench =
        testing_kit::StartBenchProcess(MORVANE_PROGRAM_DIR, dir_ / "beam-sim.ini", dir_ / "bench.log");
    ASSERT_TRUE(bench) << testing_kit::ReadBytes(dir_ / "bench.log");
    bench_.emplace(std::move(*bench));
    testing_kit::SetMorvaneFastStart();
    std::optional<testing_kit::Process> morvane = shell_test::StartMorvane(dir_ / "morvane");
    ASSERT_TRUE(morvane);
    morvane_.emplace(std::move(*morvane));
    frame_ = shell_test::AwaitMainFrame();
    ASSERT_TRUE(frame_ && morvane_->Running()) << testing_kit::ReadBytes(dir_ / "morvane");
  }
  void TearDown() override {
    if (!frame_) return;
    // What the programs said, for a run that went wrong.
    if (HasFailure()) {
      std::fprintf(stderr, "morvane:\n%s\nbeam-sim:\n%s\n", testing_kit::ReadBytes(dir_ / "morvane").c_str(),
                   testing_kit::ReadBytes(dir_ / "bench.log").c_str());
    }
    // A run's end takes the motors back first; the program does not close
    // while they go.
    testing_kit::PollUntil(
        [&] { return SendMessage(frame_, morvane::kClientRunning, morvane::kClientRunning, 0) != 1; }, 600000);
    shell_test::CloseMorvane(*morvane_, frame_, dir_ / "morvane");
  }

  testing_kit::TempDir dir_{"outside-run"};
  std::optional<testing_kit::Process> bench_;
  std::optional<testing_kit::Process> morvane_;
  HWND frame_ = nullptr;
};

TEST_F(OutsideClientRun, TheClientRunsTheM2MeasurementAndReadsTheBenchsBeam) {
  // An automatic run from 150 to 320 mm in 10 mm steps, across both waists,
  // at the bench's wavelength, the lens well outside the scan; two runs are
  // refused (the least is 2), which counts only with statistics on. The scan
  // is set while the motors may still be starting, before the baseline check
  // waits for them: their start keeps it.
  const std::string out = shell_test::RunClient(dir_, "client",
                                                {"1552=1", "1543=632.8", "1542=50", "1553=1", "1541=150", "1540=320",
                                                 "1539=10", "baseline", "start", "await-run", "results"},
                                                std::chrono::seconds(3000));
  EXPECT_NE(out.find("copy 1552 1\n"), std::string::npos) << out;
  for (const char* kind : {"1553", "1543", "1542", "1541", "1540", "1539"}) {
    EXPECT_NE(out.find(std::string("copy ") + kind + " 0\n"), std::string::npos) << kind << "\n" << out;
  }
  // The baseline check ran and said so; during the run it is refused.
  EXPECT_EQ(Line(out, "baseline"), (std::vector<double>{0, 1})) << out;
  EXPECT_EQ(Line(out, "start"), std::vector<double>{0}) << out;
  const std::vector<double> run = Line(out, "run");
  ASSERT_EQ(run.size(), 4u) << out;
  EXPECT_GE(run[0], 10) << "a new frame at each position\n" << out;
  EXPECT_EQ(run[1], 1) << "the run's end\n" << out;
  EXPECT_EQ(run[2], 1) << "the baseline check refused while the run goes on\n" << out;
  EXPECT_EQ(run[3], 1) << "a measurement runs\n" << out;

  const std::vector<double> m2 = Line(out, "m2");
  const std::vector<double> waist = Line(out, "waist");
  ASSERT_EQ(m2.size(), 2u) << out;
  ASSERT_EQ(waist.size(), 2u) << out;
  for (int axis = 0; axis < 2; ++axis) {
    SCOPED_TRACE(axis == 0 ? "x" : "y");
    EXPECT_NEAR(m2[axis], kM2[axis], kTolerance * kM2[axis]) << out;
    EXPECT_NEAR(waist[axis], kWaistDiameterUm[axis], kTolerance * kWaistDiameterUm[axis]) << out;
  }
  PhotographBlockPictures("client_block");
  // The frame, then the beam window's picture and the M2 plot's behind it.
  const std::vector<double> frame = Line(out, "frame");
  ASSERT_EQ(frame.size(), 2u) << out;
  EXPECT_GT(frame[0], 0);
  EXPECT_GT(frame[1], 0);
  for (const char* picture : {"beam", "plot"}) {
    SCOPED_TRACE(picture);
    const std::vector<double> p = Line(out, picture);
    ASSERT_EQ(p.size(), 7u) << out;
    EXPECT_EQ(p[0], 40);                              // header size
    EXPECT_EQ(static_cast<int>(p[1]) % 4, 0) << out;  // whole rows
    EXPECT_NE(p[2], 0);                               // rows
    EXPECT_EQ(p[3], 1);                               // planes
    EXPECT_EQ(p[4], 8);                               // bits
    EXPECT_EQ(p[5], p[1] * std::abs(p[2]));           // image size
    EXPECT_GT(p[6], 3) << "a drawn picture, not a blank\n" << out;
  }
}

// Commands through the library's socket reach the MDI client, which maps and
// closes each command's mapping: none stays open in the program, however many
// came.
TEST_F(OutsideClientRun, RemoteCommandsLeaveNoMappingBehind) {
  const fs::path socket = winlayer::LayerDir("run") / "remote.sock";
  ASSERT_TRUE(testing_kit::PollUntil([&] { return fs::exists(socket); }, 300000));
  const std::pair<int, int> before = MappingsOf(morvane_->Pid());
  std::string requests, expected;
  for (int i = 0; i < 40; ++i) {
    requests +=
        "command " + std::to_string(0x2501 + i % 9) + " " + std::to_string(i) + " data" + std::to_string(i) + "\n";
    expected += "ok\n";
  }
  requests += "command 0x250A 1\n";  // between the commands: no command
  expected += "refused\n";
  ASSERT_EQ(testing_kit::ExchangeLines(socket, requests, 41), expected);
  std::string pending;
  testing_kit::PollUntil([&] { return (pending = testing_kit::ExchangeLines(socket, "pending\n", 1)) == "0\n"; },
                         300000);
  EXPECT_EQ(pending, "0\n") << "mappings the program has not closed";
  EXPECT_EQ(MappingsOf(morvane_->Pid()), before);
}

}  // namespace
