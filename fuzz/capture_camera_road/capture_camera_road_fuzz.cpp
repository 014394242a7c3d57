// A camera file into the pixel road.
//
// Input: the bytes of one camera file. Read by TConfig as the host reads it,
// its camera and window are set on a capture component whose frame grabber
// has the buffers of the first-generation 8-bit board (4 MB of bytes), then
// of the others (8 MB of 16-bit samples). A window the buffers cannot hold
// must be refused with EFrameError 160 and leave the old window; a window
// taken is captured from buffer 1 into frame 0, row order and all. Beyond
// the sanitizers it checks that a window taken fits its buffers.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "components/capture/component/capture.h"
#include "components/capture/exceptions/capture_exceptions.h"
#include "components/capture/processing/pixel_processing.h"
#include "components/display/config/config.h"
#include "fuzz/kit/fuzz_kit.h"
#include "platform/vcl/application.h"
#include "platform/vcl/exceptions.h"
#include "platform/vcl/forms.h"

namespace {

namespace cap = components::capture;

// The gamma table is built once for every depth: a camera file's gamma
// changes values, never which entries are read.
class RoadCapture : public cap::TCapture {
 public:
  using TCapture::TCapture;
  void MakeGammaLUT(int) override {
    if (built_) return;
    cap::BuildGammaLUT(GammaLUT, 15, 1.0);
    built_ = true;
  }

 private:
  bool built_ = false;
};

struct Board {
  int model;
  std::size_t bytes;
};
constexpr Board kBoards[] = {{cap::bmGen1Bits8, 4u << 20}, {cap::bmGen2Bits14, 8u << 20}};

struct Host {
  vcl::TApplication app;
  vcl::TForm* form = new vcl::TForm(&app);
  components::display::TConfig* config = new components::display::TConfig(form);
  RoadCapture* capture = new RoadCapture(nullptr);
  // The board's three buffers and their information blocks, as the driver shares them.
  std::vector<std::uint8_t> buffers[3];
  tagCaptureInfo info[3]{};
  Host() {
    capture->VxD = new cap::TVxDCall(nullptr, false);
    capture->SetCapture(cap::DefaultCapture());
    for (int i = 0; i < 3; ++i) {
      buffers[i].assign(8u << 20, 0);
      for (std::size_t k = 0; k < buffers[i].size(); ++k) buffers[i][k] = static_cast<std::uint8_t>(k * 7 + i);
    }
  }
  void Attach(const Board& board) {
    cap::TVxDCall& vxd = *capture->VxD;
    vxd.FrameGrabberModel = board.model;
    for (std::size_t i = 0; i < 3; ++i) {
      vxd.VxDCapture[i] = buffers[i].data();
      vxd.VxDCaptureBytes[i] = board.bytes;
      vxd.VxDHeader[i] = &info[i];
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& dir = fuzz_kit::ScratchHome();
  static Host* host = new Host;  // lives for the run
  const std::string file = (dir / "camera.cam").string();
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  cap::CameraStruct camera = host->capture->Camera;
  cap::CameraSpecialStruct special = host->capture->CameraSpecial;
  try {
    host->config->RestoreCAMFile(file, camera, special);
  } catch (const vcl::Exception&) {
    return 0;
  }
  cap::TCapture& capture = *host->capture;
  for (const Board& board : kBoards) {
    host->Attach(board);
    const cap::Point before = capture.Capture.CaptureSize;
    const cap::CameraSpecialStruct special_before = capture.CameraSpecial;
    try {
      capture.SetCameraSpecial(special);
      capture.SetCamera(camera);
      capture.SetCapture(capture.Capture);
    } catch (const cap::EFrameError& e) {
      if (e.Code == 160 && (!(capture.Capture.CaptureSize == before) ||
                            std::memcmp(&capture.CameraSpecial, &special_before, sizeof special_before) != 0)) {
        fuzz_kit::Fail("a refused window was kept");
      }
      continue;
    } catch (const vcl::Exception&) {
      continue;
    }
    const cap::Point w = capture.Capture.CaptureSize;
    const long long walked = (static_cast<long long>(w.y) + 1) / 2 * 2;
    const int sample = board.model == cap::bmGen1Bits8 ? 1 : 2;
    if (w.x < 0 || w.y < 0 || static_cast<long long>(w.x) * walked * sample > static_cast<long long>(board.bytes)) {
      fuzz_kit::Fail("a window taken that its buffers cannot hold");
    }
    // The board's block for the capture: its row order as the camera's transfer mode.
    host->info[0].Interlaced = static_cast<std::uint16_t>(special.TransferMode);
    capture.CurrentFrame = 0;
    int left = 1;
    bool first = true;
    capture.MakeNewHeader(1, capture.GetFrame(0)->GetHeader());
    capture.DoProcess(1, 0, left, first);
  }
  return 0;
}

void BeamFuzzMakeSeeds(const std::filesystem::path& folder) {
  // The bench camera's file with another window: large ones and odd ones,
  // which the fuzzer rarely makes of text numbers.
  const auto camera = [](const char* sync, const char* transfer, const char* width, const char* height) {
    return std::string("[Camera]\r\nName=Seed\r\nSyncSource=") + sync +
           "\r\nPixelBits=12\r\nPixelHScale=13\r\nPixelVScale=13\r\nPixelUnits=1\r\nGamma=1\r\n"
           "SyncPolarity=0\r\nERCPolarity=0\r\nScanMode=0\r\nPLL=776,3,6,0,1909,1489,1024\r\nTransferMode=" +
           transfer + "\r\nHorizontalStart=0\r\nHorizontalSize=" + width +
           "\r\nVerticalStart=0\r\nVerticalSize=" + height + "\r\n";
  };
  const struct {
    const char* name;
    const char* sync;
    const char* transfer;
    const char* width;
    const char* height;
  } seeds[] = {
      {"bench-window", "1", "0", "632", "480"},
      {"wider-than-the-buffer", "1", "0", "4096", "2048"},
      {"whole-buffer", "1", "0", "2048", "2048"},
      {"odd-height-just-fitting", "1", "0", "4100", "1023"},
      {"odd-height-interlaced", "0", "1", "631", "479"},
      {"negative-width", "1", "0", "-632", "480"},
      {"huge", "1", "0", "100000", "100000"},
      {"largest-numbers", "1", "2", "2147483647", "2147483647"},
      {"no-rows", "1", "0", "632", "0"},
      {"one-pixel", "0", "1", "1", "1"},
  };
  for (const auto& s : seeds) fuzz_kit::WriteSeed(folder, s.name, camera(s.sync, s.transfer, s.width, s.height));
}
