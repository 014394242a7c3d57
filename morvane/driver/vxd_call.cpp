/*
 * Carries the program's settings and run commands to the frame-grabber driver through one caller
 * object. The constructor opens the device, identifies the board and writes the outcome into the
 * configuration; if the driver or board is refused it clears API, and Request then stops anything
 * from being sent. The settings functions store each record before sending it, so that Reopen can
 * repeat them on a new caller after a loss. The capture packet is built from the stored camera and
 * special records, so those have to be set first. Loss is tracked apart from API, and a run start
 * is what triggers reopening.
 */
#include "morvane/driver/vxd_call.h"

#include <cstdio>
#include <optional>
#include <string>

#include "morvane/records/app_settings.h"
#include "morvane/config/config.h"
#include "morvane/driver/board_names.h"
#include "morvane/driver/vxd_packets.h"
#include "morvane/persist/file_io.h"
#include "platform/grabber_wire/srecord.h"
#include "platform/ui/message_box.h"
#include "platform/win/kernel/clock.h"
#include "platform/win/device_io.h"

namespace {

namespace driver = morvane::driver;

// The high byte is the major version and the low byte the minor, so 0x0407 is shown as 4.07. The
// comparisons are for equality: a newer driver is refused just like an older one.
constexpr std::uint16_t kRequiredDriverVersion = 0x0407;
// Off-line messages: no owner, exclamation icon, topmost.
constexpr UINT kOffLineFlags = MB_ICONEXCLAMATION | MB_TOPMOST;
constexpr char kNoDriver[] = "Zentra device driver not found.  Zentra set to Off-Line mode.";
constexpr char kNoDriverCaption[] = "No Device Driver";

// Any nonzero setting means demo mode; AnswerAsDemoBoard also reads a board model from it.
bool Demo() { return morvane::GetDemoInterval() != 0; }

// The FPGA file of a board model, or null for a model that has none.
const char* FpgaFile(std::int32_t model) {
  // LoadLCA fails on a null name and the board is then refused, so a new model needs a case here
  // before it can be used.
  switch (model) {
    case 300:
      return "lca1a.exo";
    case 400:
    case 500:
      return "lca1b.exo";
    case 700:
    case 708:
    case 710:
    case 712:
    case 714:
      return "lca2003B.exo";
    default:
      return nullptr;
  }
}

// In demo mode the program answers as a board would.
void AnswerAsDemoBoard(const MiscStruct& misc, driver::IdentifyRecord& record) {
  const std::int32_t demo = morvane::GetDemoInterval();
  // Starts from the record's present contents, so the fields not assigned below, the status among
  // them, keep what it already holds.
  driver::Identity board = driver::ReadIdentity(record);
  board.options = {misc.Option4Camera, misc.OptionDigitalCamera, misc.Option3, misc.Option4};
  board.gain1 = static_cast<std::uint16_t>(misc.CameraGain1);
  board.gain4 = static_cast<std::uint16_t>(misc.CameraGain4);
  const std::int32_t configured = misc.FrameGrabberModel;
  // A demo setting of 300 or more is itself the model: 714 answers as model 714. A smaller one,
  // such as 1, keeps the configured model.
  board.model = static_cast<std::uint16_t>(demo >= 300 ? demo : configured);
  board.serial_number = static_cast<std::uint16_t>(misc.FrameGrabberSerialNumber);
  board.driver_version = kRequiredDriverVersion;
  driver::WriteIdentity(board, record);
}

// The board's options and camera gains into the settings.
void TakeBoardSettings(const driver::Identity& board, MiscStruct& misc) {
  // The order of the options has to match the list in AnswerAsDemoBoard; that way demo mode gives
  // the configured options back unchanged.
  misc.Option4Camera = board.options[0];
  misc.OptionDigitalCamera = board.options[1];
  misc.Option3 = board.options[2];
  misc.Option4 = board.options[3];
  misc.CameraGain1 = board.gain1;
  misc.CameraGain4 = board.gain4;
  misc.CameraBlack = board.black;
  for (int i = 0; i < 8; ++i) misc.CameraGain[i] = board.gains[i];
}

}  // namespace

TVxDCall::TVxDCall(TConfig* config, HWND window)
    : Config(config),
      Window(window),
      Camera(config->GetCamera()),
      CameraSpecial(config->GetCameraSpecial()),
      Capture(config->GetCapture()),
      VxDCaller(std::make_unique<TVxDCaller>()) {
  // A working copy: the configuration sees none of the changes until SetMisc at the end, which is
  // reached whether or not a board was accepted.
  MiscStruct misc = Config->GetMisc();
  VxDCaller->LostWindow = window;
  API = VxDCaller->VxDAPIInit(Demo());
  if (!API) {
    ShowOffLine(kNoDriver, kNoDriverCaption);
    FrameGrabberModel = morvane::grabber_model::kNone;
    misc.Offline = true;
  }
  // Needs no test of its own, since SetShutDown returns at once when API is false. With a driver
  // present, capturing is shut down before the board is identified and loaded.
  SetShutDown(1);

  if (API) {
    driver::IdentifyRecord record =
        driver::MakeIdentify(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window)));
    // The demo answer is put into the record beforehand. The call uses that record for both input
    // and output, so the code below reads a real and a demo board alike.
    if (Demo()) AnswerAsDemoBoard(misc, record);
    if (VxDCaller->VxDAPICall(driver::kIdentify, record.data(), driver::kIdentifySize, record.data(),
                              driver::kIdentifySize)) {
      const driver::Identity board = driver::ReadIdentity(record);
      // These members must be set before BoardUsable runs: it tests the model and the driver
      // version, and LoadLCA picks the FPGA file by the model.
      DriverVersion = board.driver_version;
      FrameGrabberModel = board.model;
      FrameGrabberVersion = board.board_version;
      FrameGrabberSerialNumber = board.serial_number;
      TakeBoardSettings(board, misc);
      if (!BoardUsable(board.status)) {
        API = false;
        // Only the model is taken back for a refused board; its version and serial number stay as
        // read and still go into the settings.
        FrameGrabberModel = morvane::grabber_model::kNone;
        misc.Offline = true;
      }
    }
  }
  // If the driver was not found, these are the members' initial values: no model, version 0 and
  // serial number 0xFFFF.
  misc.FrameGrabberModel = FrameGrabberModel;
  misc.FrameGrabberVersion = FrameGrabberVersion;
  misc.FrameGrabberSerialNumber = FrameGrabberSerialNumber;
  Config->SetMisc(misc);
}

bool TVxDCall::BoardUsable(std::uint16_t status) {
  // The status bits are consulted only when no model was reported, to choose the text. The lowest
  // set bit wins: 0x000C has both 0x4 and 0x8 set and is reported as the interrupt error.
  if (FrameGrabberModel == morvane::grabber_model::kNone) {
    const char* text = "Frame Grabber not found.  \nZentra set to Off-Line mode.";
    if (status & 0x1) {
      text = "Frame Grabber not found.  \nZentra set to Off-Line mode.";
    } else if (status & 0x2) {
      text = "Frame Grabber EPROM Check Sum Error.  \nZentra set to Off-Line mode.";
    } else if (status & 0x4) {
      text = "Virtualize Device Interrupt Error.  \nZentra set to Off-Line mode.";
    } else if (status & 0x8) {
      text = "Not Enough Memory for Frame Capture.  \nZentra set to Off-Line mode.";
    }
    ShowOffLine(text, "Off-Line");
    return false;
  }
  if (DriverVersion != kRequiredDriverVersion) {
    char name[32];
    ProductName(morvane::driver::BoardSeriesNameId(FrameGrabberModel), name, sizeof name);
    char text[256];
    std::snprintf(text, sizeof text,
                  "Device Driver v%d.%.2d detected.  %s requires v%d.%.2d.  %s set to Off-Line mode.",
                  DriverVersion >> 8, DriverVersion & 0xFF, name, kRequiredDriverVersion >> 8,
                  kRequiredDriverVersion & 0xFF, name);
    ShowOffLine(text, "Version Mismatch");
    return false;
  }
  // Comes last because it sends data to the board, which should happen only with a known model and
  // the right driver version. API is still true at this point, so the request gets through. If the
  // file cannot be read, LoadLCA shows its own message before the one below.
  if (!LoadLCA()) {
    char name[32];
    // An unknown model is named by no text here.
    ProductName(morvane::driver::BoardNameId(FrameGrabberModel, 0), name, sizeof name);
    char text[256];
    std::snprintf(text, sizeof text, "%s detected but cannot be initialized.  %s set to Off-Line mode.", name, name);
    ShowOffLine(text, "Off-Line");
    return false;
  }
  return true;
}

TVxDCall::~TVxDCall() {
  SetShutDown(1);
  Sleep(0);
  // Goes straight to the caller instead of through Request, so the release is also attempted after
  // the constructor has refused the board and cleared API.
  VxDCaller->VxDAPICall(driver::kRelease, nullptr, 0, nullptr, 0);
  // Members are destroyed in reverse order of declaration, which would free the demo buffers
  // before the caller. The explicit reset makes the caller go first.
  VxDCaller.reset();
}

void TVxDCall::ShowOffLine(const char* text, const char* caption) { MessageBox(nullptr, text, caption, kOffLineFlags); }

const char* TVxDCall::ProductName(UINT id, char* buffer, int size) {
  // Emptied first so that id 0 yields an empty string; the buffer must therefore hold at least one
  // character.
  buffer[0] = '\0';
  if (id != 0) Config->LoadStringA(id, buffer, size);
  return buffer;
}

bool TVxDCall::ReopenIfLost() {
  // Lost stays set until Reopen has succeeded completely. Suppose a new caller opens but loading
  // the FPGA file fails: DeviceGone is then asked of the new caller, and only Lost still makes the
  // next start try again.
  if (VxDCaller->DeviceGone()) Lost = true;
  if (Lost && Reopen()) {
    Lost = false;
    LossTold = false;
  }
  return !Lost;
}

bool TVxDCall::NoticeLoss() {
  if (VxDCaller->DeviceGone()) Lost = true;
  if (!Lost) return false;  // sent by a device that has been opened again since
  // A start that met the loss before its notice came has told of it already.
  if (!LossTold) {
    // Set before the message is shown, because a message box dispatches window messages while it
    // is open and a second notice could arrive during that time.
    LossTold = true;
    ShowOffLine(kNoDriver, kNoDriverCaption);
  }
  return true;
}

bool TVxDCall::Reopen() {
  // Destroying the old caller first matters: a plain assignment would construct the new one while
  // the old one still existed. From here on, a failing step returns false and leaves the new
  // caller in place, and the next attempt starts over from this line.
  VxDCaller.reset();  // ends the old notification thread
  VxDCaller = std::make_unique<TVxDCaller>();
  VxDCaller->LostWindow = Window;
  if (!VxDCaller->VxDAPIInit(false)) return false;
  driver::IdentifyRecord record =
      driver::MakeIdentify(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(Window)));
  if (!VxDCaller->VxDAPICall(driver::kIdentify, record.data(), driver::kIdentifySize, record.data(),
                             driver::kIdentifySize)) {
    return false;
  }
  // Only the board that was there before is taken back.
  const driver::Identity board = driver::ReadIdentity(record);
  if (board.model != FrameGrabberModel || board.driver_version != kRequiredDriverVersion) return false;
  if (!LoadLCA()) return false;
  // Copies are passed because the setters assign to these same members. The capture record goes
  // last, since its packet depends on the camera's lens flag and the special record's window.
  const CameraStruct camera = Camera;
  const CameraSpecialStruct special = CameraSpecial;
  const CaptureStruct capture_settings = Capture;
  if (!SetPublicCamera(camera) || !SetPublicSpecial(special) || !SetPublicCapture(capture_settings)) return false;
  unsigned char* capture[3] = {};
  tagCaptureInfo* info[3] = {};
  unsigned char* bitmap = nullptr;
  // The earlier pointers were mapped through the previous device, so the buffers are fetched again
  // and handed to the configuration. Capturing is enabled only after that, as the final step.
  if (!GetBuffers(capture, info, &bitmap)) return false;
  for (int i = 0; i < 3; ++i) Config->SetCaptureBuffer(i, capture[i], info[i]);
  return SetShutDown(0);
}

bool TVxDCall::Request(ULONG code, void* in, ULONG in_length, void* out, ULONG out_length) {
  // API is not cleared when a device is lost, so between the loss and the next successful start
  // requests still go to the caller, and its result is what is returned.
  if (!API) return false;
  return VxDCaller->VxDAPICall(code, in, in_length, out, out_length);
}

bool TVxDCall::GetBuffers(unsigned char** capture, tagCaptureInfo** info, unsigned char** bitmap) {
  // Demo frames are written into these buffers whether or not the stand-in
  // board was found, so demo mode always has them.
  if (Demo()) {
    // 4 MiB for each buffer with this model and 8 MiB otherwise. The size is fixed when a buffer
    // is first allocated; later calls hand out the same zero-initialized memory, so earlier
    // pointers stay valid.
    const std::size_t bytes = FrameGrabberModel == morvane::grabber_model::kZentra8 ? 4u << 20 : 8u << 20;
    for (int i = 0; i < 3; ++i) {
      if (!demo_capture_[i]) {
        demo_capture_[i].reset(new unsigned char[bytes]());
        demo_info_[i] = std::make_unique<tagCaptureInfo>();
      }
      capture[i] = VxDCapture[i] = demo_capture_[i].get();
      info[i] = VxDHeader[i] = demo_info_[i].get();
    }
    *bitmap = VxDBitmap = nullptr;
    return true;
  }
  if (!API) return false;
  std::array<std::byte, sizeof(tagBufferMemory)> table{};
  if (!Request(driver::kGetBuffers, nullptr, 0, table.data(), static_cast<ULONG>(table.size()))) return false;
  Mem = driver::ReadBufferMemory(table);
  // The driver names its buffers by handles; the layer maps them here.
  const HANDLE device = VxDCaller->API;
  for (int i = 0; i < 3; ++i) {
    VxDCapture[i] = static_cast<unsigned char*>(winlayer::MapDeviceBuffer(device, Mem.Capture[i].BufferAddress));
    VxDHeader[i] = static_cast<tagCaptureInfo*>(winlayer::MapDeviceBuffer(device, Mem.Capture[i].HeaderAddress));
  }
  VxDBitmap = Mem.Bitmap.BufferAddress
                  ? static_cast<unsigned char*>(winlayer::MapDeviceBuffer(device, Mem.Bitmap.BufferAddress))
                  : nullptr;
  for (int i = 0; i < 3; ++i) {
    capture[i] = VxDCapture[i];
    info[i] = VxDHeader[i];
  }
  *bitmap = VxDBitmap;
  // The outputs are already filled when this check runs, so after a false result some of them may
  // be null. A missing bitmap buffer is accepted; the three capture buffers and their headers are
  // required.
  for (int i = 0; i < 3; ++i) {
    if (!VxDCapture[i] || !VxDHeader[i]) return false;
  }
  return true;
}

bool TVxDCall::SetPublicCamera(const CameraStruct& camera) {
  // Stored before any check, so the record is kept even when the send fails and is the one Reopen
  // sends.
  Camera = camera;
  if (!API) return false;
  if (Demo()) return true;
  auto packet = driver::CameraPacket(camera);
  return Request(driver::kSetPublicCamera, packet.data(), driver::kCameraPacketSize, nullptr, 0);
}

bool TVxDCall::SetPublicSpecial(const CameraSpecialStruct& special) {
  CameraSpecial = special;
  if (!API) return false;
  if (Demo()) return true;
  auto packet = driver::SpecialPacket(special);
  return Request(driver::kSetPublicSpecial, packet.data(), driver::kSpecialPacketSize, nullptr, 0);
}

bool TVxDCall::SetPublicCapture(const CaptureStruct& capture) {
  Capture = capture;
  if (!API) return false;
  if (Demo()) return true;
  // The lens flag and the camera window come from the records stored by the other two setters and
  // affect the row in this packet. After either of them changes, the capture record has to be sent
  // again to take effect.
  auto packet = driver::CapturePacket(capture, CameraSpecial, Camera.Lens, TConfig::isHelivex(Config->GetCamera()));
  return Request(driver::kSetPublicCapture, packet.data(), driver::kCapturePacketSize, nullptr, 0);
}

bool TVxDCall::SetRunStop(bool run, bool flag, ULONG count) {
  if (!API) return false;
  if (Demo()) return true;
  // Only a start tries to reopen; a stop is sent to whatever caller there is. Demo mode has
  // returned by now and never gets here.
  if (run && !ReopenIfLost()) {
    // Each start that finds no device says so, whether or not the loss was told.
    LossTold = true;
    ShowOffLine(kNoDriver, kNoDriverCaption);
    return false;
  }
  auto packet = driver::RunPacket(run, flag, count);
  std::array<std::byte, driver::kRunPacketSize> reply{};
  return Request(driver::kSetRunStop, packet.data(), driver::kRunPacketSize, reply.data(), driver::kRunPacketSize);
}

bool TVxDCall::IncrCaptureOk(ULONG buffer, ULONG* result) {
  // Demo mode fails here, where the settings functions succeed, because there is no driver to
  // supply a value. The result is written only on success, so the caller's variable is otherwise
  // untouched.
  if (!API || Demo()) return false;
  auto packet = driver::ValuePacket(buffer);
  std::array<std::byte, 4> reply{};
  if (!Request(driver::kIncrCaptureOk, packet.data(), 4, reply.data(), 4)) return false;
  if (result) *result = driver::ReadValue(reply);
  return true;
}

bool TVxDCall::GetTicks(ULONG* ticks) {
  // Reports failure in demo mode too, so ticks must not be used unless this returns true.
  if (!API || Demo()) return false;
  std::array<std::byte, 4> reply{};
  if (!Request(driver::kGetTicks, nullptr, 0, reply.data(), 4)) return false;
  if (ticks) *ticks = driver::ReadValue(reply);
  return true;
}

bool TVxDCall::DoTest(int value) {
  auto packet = driver::ValuePacket(static_cast<std::uint32_t>(value));
  return Request(driver::kDoTest, packet.data(), 4, nullptr, 0);
}

bool TVxDCall::SetShutDown(ULONG value) {
  if (!API) return false;
  if (Demo()) return true;
  auto packet = driver::ValuePacket(value);
  return Request(driver::kSetShutDown, packet.data(), 4, nullptr, 0);
}

bool TVxDCall::SetWatchDog() {
  if (!API) return false;
  if (Demo()) return true;  // nothing to keep alive
  return Request(driver::kSetWatchDog, nullptr, 0, nullptr, 0);
}

bool TVxDCall::TTL() {
  if (!API) return false;
  if (Demo()) return true;  // no output to pulse
  return Request(driver::kTTL, nullptr, 0, nullptr, 0);
}

bool TVxDCall::LoadLCA() {
  // Tested before API, so demo mode succeeds even when the driver was not opened.
  if (Demo()) return true;
  if (!API) return false;
  const char* name = FpgaFile(FrameGrabberModel);
  if (!name) return false;
  // The name is appended without a separator, so the program path has to end in one.
  const std::string path = std::string(Config->GetEXEPath()) + name;
  unsigned char buffer[grabber_wire::kLcaBufferSize];
  const std::uint16_t bytes = ReadSRecord(path.c_str(), buffer);
  // Zero stands for every kind of failure, and also for a file without data bytes. Otherwise it is
  // the number of bytes decoded, and only that many are sent, not the whole buffer.
  if (bytes == 0) {
    char text[400];
    std::snprintf(text, sizeof text, "Unable to load LCA program file (%s).", path.c_str());
    MessageBox(nullptr, text, "File Not Found", MB_ICONHAND);
    return false;
  }
  return Request(driver::kLoadLCA, buffer, bytes, nullptr, 0);
}

std::uint16_t TVxDCall::ReadSRecord(const char* file, unsigned char* buffer) {
  // The size limit keeps an oversized file from being parsed. The span below takes the buffer's
  // length on trust, so the caller must provide kLcaBufferSize bytes.
  const std::optional<std::string> text = morvane::ReadWholeFile(file, grabber_wire::kMaxSRecordFile);
  if (!text) return 0;
  // A line the reader does not know spoils the file: the board gets no
  // configuration it was not meant to have.
  return grabber_wire::ParseSRecords(
      *text, std::span<std::uint8_t, grabber_wire::kLcaBufferSize>(buffer, grabber_wire::kLcaBufferSize),
      grabber_wire::OtherLines::kRefuse);
}
