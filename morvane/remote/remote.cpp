/*
 * Extends the configuration object with remote control. The constructor loads an optional library
 * and gives it the client window; afterwards window messages funnel into CcRQS, which reports
 * codes through the ErrorMsg callback, posts the signals that a frame's data or results are
 * logged, or offers a live frame to an outside client. Most setters hand their record to TConfig
 * first and then derive the permitted ranges from the stored copy, while SetLogging rewrites its
 * record beforehand. The inRemote flag decides whether message boxes appear and whether logs may
 * go to the remote channel.
 */
#include "morvane/remote/remote.h"

#include <cctype>

#include "morvane/records/app_settings.h"
#include "morvane/records/outside_client.h"
#include "morvane/records/ranges.h"
#include "platform/owl/window.h"
#include "platform/win/memory.h"
#include "platform/win/post.h"
#include "platform/win/send.h"
#include "platform/win/waiting_messages.h"

namespace {

// The machine's physical memory in bytes.
std::uint64_t TotalPhysicalMemory() {
  // GlobalMemoryStatusEx requires dwLength to be filled in before the call. A failure yields 0,
  // which SetCamera turns into memory limits of 0.
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

// Only name is lowered, so expected must be given in lower case. Both strings must end together:
// "FRM" matches "frm", but "frm.dat" does not. The cast keeps negative char values out of tolower,
// where they would be undefined.
bool NameIs(const char* name, const char* expected) {
  for (; *name && *expected; ++name, ++expected) {
    if (std::tolower(static_cast<unsigned char>(*name)) != *expected) return false;
  }
  return *name == '\0' && *expected == '\0';
}

// Saturates instead of wrapping: 4 TiB counted in KiB is 2^32, which becomes INT32_MAX.
std::int32_t ToInt(std::uint64_t value) {
  return value > std::uint64_t{INT32_MAX} ? INT32_MAX : static_cast<std::int32_t>(value);
}

}  // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(TRemote, TConfig)
  EV_MESSAGE(morvane::kInitDone, CcInitDone),
  EV_MESSAGE(morvane::kDisplayDone, CcDisplayDone),
  EV_MESSAGE(morvane::kLogFrameData, CcLogFrameData),
  EV_MESSAGE(morvane::kLogResults, CcLogResults),
  EV_MESSAGE(morvane::kRemoteAcknowledge, CcRemoteAcknowledge),
  EV_MESSAGE(morvane::kConsoleFrame, CcConsoleFrame),
  EV_MESSAGE(morvane::kGainGenerated, CcGainGenerated),
  EV_MESSAGE(morvane::kLoggingRunEnded, CcLoggingRunEnded),
  EV_MESSAGE(morvane::kCaptureStateReport, CcCaptureStateReport),
  EV_MESSAGE(morvane::kPrintingDone, CcPrintingDone),
  EV_MESSAGE(morvane::kStatisticsRunEnded, CcStatisticsRunEnded),
  EV_MESSAGE(morvane::kBaselineCalibrated, CcBaselineCalibrated),
END_RESPONSE_TABLE;
// clang-format on

#define MORVANE_RQS_HANDLER(name, number)             \
  LRESULT TRemote::name(WPARAM, LPARAM lParam) {      \
    CcRQS(number, static_cast<std::int32_t>(lParam)); \
    return 0;                                         \
  }
// Each generated handler passes its own message number and lParam, cut to 32 bits, to CcRQS and
// returns 0. CcInitDone is written out separately because it updates ranges and reports nothing.
MORVANE_RQS_HANDLER(CcDisplayDone, morvane::kDisplayDone)
MORVANE_RQS_HANDLER(CcLogFrameData, morvane::kLogFrameData)
MORVANE_RQS_HANDLER(CcLogResults, morvane::kLogResults)
MORVANE_RQS_HANDLER(CcRemoteAcknowledge, morvane::kRemoteAcknowledge)
MORVANE_RQS_HANDLER(CcConsoleFrame, morvane::kConsoleFrame)
MORVANE_RQS_HANDLER(CcGainGenerated, morvane::kGainGenerated)
MORVANE_RQS_HANDLER(CcLoggingRunEnded, morvane::kLoggingRunEnded)
MORVANE_RQS_HANDLER(CcCaptureStateReport, morvane::kCaptureStateReport)
MORVANE_RQS_HANDLER(CcPrintingDone, morvane::kPrintingDone)
MORVANE_RQS_HANDLER(CcStatisticsRunEnded, morvane::kStatisticsRunEnded)
MORVANE_RQS_HANDLER(CcBaselineCalibrated, morvane::kBaselineCalibrated)
#undef MORVANE_RQS_HANDLER

TRemote::TRemote(morvane::MDIClientServices* client, TWindow* mainWindow, morvane::BottomStatusBarServices* statusBar,
                 const char* exePath)
    : TConfig(client, mainWindow, statusBar, exePath, true) {
  // Must come before LoadRemoteLibrary, which calls into the library, so that InitRemote runs only
  // after the configuration has been set up.
  InitConfig();
  LoadRemoteLibrary();
}

TRemote::~TRemote() {
  if (hinstRemote) FreeLibrary(hinstRemote);
}

// A missing library, or one without "InitRemote", is no error: the program
// runs without remote control and says nothing.
void TRemote::LoadRemoteLibrary() {
  hinstRemote = LoadLibrary(kRemoteLibrary);
  if (!hinstRemote) return;
  const FARPROC init = GetProcAddress(hinstRemote, kInitRemote);
  // The handle is kept even without the entry point, and the destructor releases it.
  if (!init) return;
  const HWND client = Client ? Client->ClientHandle() : nullptr;
  winlayer::ProcAs<InitRemoteFunction>(init)(client, morvane::GetDemoInterval() != 0 ? 1 : 0);
}

void TRemote::CcRQS(UINT notification, std::int32_t param) {
  const HWND client = Client ? Client->ClientHandle() : nullptr;
  // Posts rather than sends, so CcRQS returns before the client window handles the signal. The
  // message number is repeated as wParam.
  const auto signal = [client](UINT message) { ::PostMessage(client, message, message, 0); };
  switch (notification) {
    case morvane::kConsoleFrame:
    case morvane::kGainGenerated:
    case morvane::kLoggingRunEnded:
    case morvane::kCaptureStateReport:
    case morvane::kPrintingDone:
    case morvane::kStatisticsRunEnded:
    case morvane::kBaselineCalibrated:
      ErrorMessage(0x20000001, nullptr);
      break;
    case morvane::kRemoteAcknowledge:
      // The bits are tested independently, so one acknowledgement can release the data, the
      // results or both.
      if (param & morvane::sync_bits::kData) signal(morvane::kFrameDataLogged);
      if (param & morvane::sync_bits::kResults) signal(morvane::kResultsLogged);
      break;
    case morvane::kLogFrameData:
      ErrorMessage(0x80000004, nullptr);
      // Nobody else will signal this frame's data.
      if (!(Logging.SyncRemote & morvane::sync_bits::kData) && Logging.DataLogging == morvane::logging_mode::kOff &&
          Logging.ExportLogging == morvane::logging_mode::kOff) {
        signal(morvane::kFrameDataLogged);
      }
      break;
    case morvane::kLogResults: {
      ErrorMessage(0x80000002, nullptr);
      if (isRunning) {
        // A verdict of 1 is a pass and -1 a fail; with other values no extra code follows. The
        // extra code comes after the general results code, and only while running.
        const std::int32_t verdict = GetPassFailFlag().PassFail;
        if ((verdict == 1 && PassFail.WhenResults == morvane::when_results::kOnPass) ||
            (verdict == -1 && PassFail.WhenResults == morvane::when_results::kOnFail)) {
          ErrorMessage(0x80000001, nullptr);
        }
      }
      if (!(Logging.SyncRemote & morvane::sync_bits::kResults) && Logging.ResultsLogging == morvane::logging_mode::kOff)
        signal(morvane::kResultsLogged);
      break;
    }
    case morvane::kDisplayDone:
      OfferLiveFrame();
      break;
    default:
      break;
  }
}

// The repeat is the client's way to hold the frame while it reads; it is
// bounded and not nested, so a client that never lets go cannot hold the
// program, and the frames that arrive while it pumps are not offered twice over.
void TRemote::OfferLiveFrame() {
  // The flag turns away a kDisplayDone that is dispatched by the pumping below and leads back
  // here.
  if (OfferingFrame || !morvane::OutsideClient().TrigLiveFrames || !morvane::OutsideClientRegistered()) return;
  const HWND main = MainWindow ? MainWindow->GetHandle() : nullptr;
  if (!main) return;
  OfferingFrame = true;
  LRESULT answer = ::SendMessage(main, morvane::kOfferFrame, morvane::kOfferFrame, 0);
  // Counting starts at 1 because the first offer has already been sent, so a limit of 3 means
  // three offers in all. Registration is checked again on every round, since the pumped messages
  // may have changed it.
  for (int offers = 1; answer != 0 && offers < FrameOfferLimit && morvane::OutsideClientRegistered(); ++offers) {
    if (!winlayer::PumpWaitingMessages()) break;
    answer = ::SendMessage(main, morvane::kOfferFrame, morvane::kOfferFrame, 0);
  }
  // Each way out of the loop reaches this line. A return added above it would leave the flag set
  // and block later offers.
  OfferingFrame = false;
}

int TRemote::QuorveldMessageBox(const char* text, const char* caption, UINT flags) {
  // Checked before inRemote, so this special flags value reports its own code in either state and
  // never opens a box.
  if (flags == 0xFFFFFFFFu) {
    ErrorMessage(0x80000, text);
    return 1;
  }
  // During a remote command the text goes to the callback and the caller gets 1, the value of
  // IDOK, without waiting for a user.
  if (inRemote) {
    ErrorMessage(0x20000010, text);
    return 1;
  }
  return TConfig::QuorveldMessageBox(text, caption, flags);
}

void TRemote::ErrorMessage(std::int32_t code, const char* text) {
  // With no callback set, the report is dropped silently.
  if (ErrorMsg) ErrorMsg(code, text);
}

void TRemote::UpdateWorldCoordinates() {
  TDblRect world = GetWorldCoordinates();
  // Origins with a flipped vertical axis can give a top greater than the bottom. Ordering the
  // sides first keeps each MIN at or below its MAX.
  world.Normalize();
  ApertureRange.CenterXLoc = Range<double>{world.left, world.right};
  ApertureRange.CenterYLoc = Range<double>{world.top, world.bottom};
  // The resolution number itself, so 0 at full resolution.
  const double resolution = Capture.CaptureResolution;
  // At a pitch of 13 and resolution 2 the smallest major axis is 12 * 13 * 2 = 312. The largest is
  // the full width of the frame.
  ApertureRange.Major = Range<double>{12 * Camera.PixelHScale * resolution, world.Width()};
  ApertureRange.Minor = Range<double>{12 * Camera.PixelVScale * resolution, world.Height()};
}

LRESULT TRemote::CcInitDone(WPARAM, LPARAM) {
  UpdateWorldCoordinates();
  return 0;
}

void TRemote::SetCamera(const CameraStruct& camera, bool send) {
  const CameraStruct old = Camera;
  TConfig::SetCamera(camera, send);
  // Compares the stored Camera, not the argument, so what TConfig actually kept decides.
  if (Camera.PixelHScale != old.PixelHScale || Camera.PixelVScale != old.PixelVScale) UpdateWorldCoordinates();
  const std::uint64_t memory = TotalPhysicalMemory();
  CameraRange.FrameBufferSize.MAX = ToInt(memory / 1024);
  // Widened to 64 bits before adding, so a large frame cannot overflow the sum. With 16 GiB and a
  // total of 1 MiB per frame the limit is 16384 frames; the check for a positive total also
  // prevents division by zero.
  const std::int64_t per_frame = std::int64_t{GetMemPerFrame()} + 16384;
  CameraRange.NumberFrames.MAX = per_frame > 0 ? ToInt(memory / static_cast<std::uint64_t>(per_frame)) : 0;
}

void TRemote::SetCameraSpecial(const CameraSpecialStruct& special) {
  TConfig::SetCameraSpecial(special);
  CameraRange.Resolution.MAX = CameraSpecial.HorizontalSize >= 1024 ? 5 : 4;
  DisplayRange.ManualOrigin.MIN = POINT{CameraSpecial.HorizontalStart, CameraSpecial.VerticalStart};
  // The limits are inclusive, hence the - 1: a window starting at row 32 with 480 rows ends at
  // 511.
  DisplayRange.ManualOrigin.MAX = POINT{CameraSpecial.HorizontalStart + CameraSpecial.HorizontalSize - 1,
                                        CameraSpecial.VerticalStart + CameraSpecial.VerticalSize - 1};
}

void TRemote::SetCapture(const CaptureStruct& capture) {
  const CaptureStruct old = Capture;
  TConfig::SetCapture(capture);
  if (Capture.CaptureLoc.x != old.CaptureLoc.x || Capture.CaptureLoc.y != old.CaptureLoc.y ||
      Capture.CaptureSize.x != old.CaptureSize.x || Capture.CaptureSize.y != old.CaptureSize.y ||
      Capture.CaptureResolution != old.CaptureResolution) {
    UpdateWorldCoordinates();
  }
  // The 3-D view thins its wire frame by halving the capture width while it
  // is 16 or more.
  int halvings = 0;
  // A width of 128 is halved at 128, 64, 32 and 16, so halvings is 4 and the largest slice 3.
  for (std::int32_t width = Capture.CaptureSize.x; width >= 16; width /= 2) ++halvings;
  DisplayRange.Slice.MAX = halvings - 1;
  const std::int32_t frames = Capture.MaxNumberFrames;
  ExportRange.StartFrame.MAX = frames;
  ExportRange.NumberFrames.MAX = frames;
  LoadSaveRange.NumberRecords.MAX = frames;
  LoadSaveRange.StartFrame.MAX = frames;
  PrintRange.StartFrame.MAX = frames;
  PrintRange.NumberFrames.MAX = frames;
}

void TRemote::SetComputations(const ComputationsStruct& computations) {
  TConfig::SetComputations(computations);
  double threshold = GetMaxPixel() - 1;
  double factor = 0.0;
  // The null check must come first. Without units or an energy density factor the limit stays in
  // raw pixel values; a maximum pixel of 4096 and a factor of 0.5 give 2047.5.
  if (GetUnits() && GetUnits()->GetEnergyDensity(factor)) threshold *= factor;
  DisplayRange.LowerThreshold.MAX = threshold;
  DisplayRange.UpperThreshold.MAX = threshold;
}

void TRemote::SetDisplay(const DisplayStruct& display) {
  TConfig::SetDisplay(display);
  UpdateWorldCoordinates();  // the origin may have moved
}

// The names "frm" and "rdd" (data log) and "rdr" (results log) ask for the
// remote-control channel: inside a remote command that log goes there, outside
// one it is switched off.
void TRemote::SetLogging(const LoggingStruct& logging) {
  LoggingStruct copy = logging;
  // Forces termination, so that NameIs cannot run past the end of a completely filled name.
  copy.DataFileName[sizeof copy.DataFileName - 1] = '\0';
  copy.ResultsFileName[sizeof copy.ResultsFileName - 1] = '\0';
  // Rebuilt from nothing: only the branches below set its bits, and only inside a remote command,
  // so the caller's value never gets through.
  copy.SyncLogging = 0;
  if (!inRemote) copy.SyncRemote = 0;
  if (copy.DataLogging != morvane::logging_mode::kOff) {
    if (NameIs(copy.DataFileName, "frm") || NameIs(copy.DataFileName, "rdd")) {
      copy.DataLogging = inRemote ? morvane::logging_mode::kToRemote : morvane::logging_mode::kOff;
      if (inRemote) copy.SyncLogging |= morvane::sync_bits::kData;
    } else {
      // An ordinary file name turns every mode other than off into kOn, including a kToRemote
      // passed in by the caller.
      copy.DataLogging = morvane::logging_mode::kOn;
    }
  }
  if (copy.ResultsLogging != morvane::logging_mode::kOff) {
    if (NameIs(copy.ResultsFileName, "rdr")) {
      copy.ResultsLogging = inRemote ? morvane::logging_mode::kToRemote : morvane::logging_mode::kOff;
      if (inRemote) copy.SyncLogging |= morvane::sync_bits::kResults;
    } else {
      copy.ResultsLogging = morvane::logging_mode::kOn;
    }
  }
  TConfig::SetLogging(copy);
}

void TRemote::SetMisc(const MiscStruct& misc) {
  TConfig::SetMisc(misc);
  // Tests the stored model after TConfig has taken the record. For other models these three ranges
  // are left as they were.
  if (morvane::Is700Series(Misc.FrameGrabberModel)) {
    CaptureRange.CameraGain.MAX = 16383;
    CaptureRange.CameraGainEffect.MAX = 2.0;
    CaptureRange.CameraBlack = Range<int>{512, 16383};
  }
}

void TRemote::SetM2(const M2Struct& m2) {
  TConfig::SetM2(m2);
  // Reads the stored M2, so the range and the value passed on below both reflect what TConfig
  // kept.
  M2Range.ZLocation = Range<double>{double(M2.ZMin), double(M2.ZCal)};
  if (inRemote) morvane::SetRemoteZMin(M2.ZMin);
}
