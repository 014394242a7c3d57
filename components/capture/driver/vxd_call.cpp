/*
 * Turns board selection and settings records into driver requests and keeps what the board
 * reports. SetSelectFrameGrabber does the set-up in a fixed order: open, identify, check the
 * driver version, load the FPGA, map the buffers, send the defaults. Two members gate the later
 * calls: API alone for the settings, API with a known model (Ready) for running and acknowledging.
 * The capture packet is built from all three stored settings records, so a change to either camera
 * record sends it again.
 */
#include "components/capture/driver/vxd_call.h"

#include <fstream>
#include <thread>

#include "components/capture/driver/capture_packets.h"
#include "components/capture/driver/capture_strings.h"
#include "platform/grabber_wire/grabber_wire.h"
#include "platform/vcl/controls.h"
#include "platform/win/device_io.h"
#include "platform/win/kernel/layer_home.h"

namespace components::capture {
namespace {

constexpr std::uint16_t kRequiredDriver = 0x0407;

// The high byte is the whole part and the low byte the hundredths: 0x0407 gives 4 + 7 * 0.01 =
// 4.07.
double VersionNumber(std::uint16_t version) { return (version >> 8) + (version & 0xFF) * 0.01; }

}  // namespace

const char* LcaFileName(int model) {
  if (model == bmGen1Bits8) return "lca1a.exo";
  if (model == bmGen1Bits10 || model == bmGen1Bits12) return "lca1b.exo";
  return "lca2x.exo";
}

TVxDCall::TVxDCall(vcl::TComponent* Owner, bool IgnoreLoadFailure)
    : vcl::TComponent(Owner), IgnoreLoadFailure(IgnoreLoadFailure) {
  // At design time there is no caller, so Request returns false and a selection just stores its
  // number.
  if (!Designing()) VxDCaller = std::make_unique<TVxDCaller>(this);
}

TVxDCall::~TVxDCall() {
  // Both requests need the caller, so they go out before it is reset; its destructor closes the
  // handle and ends the notification thread.
  if (API) {
    SetShutDown(1);
    std::this_thread::yield();
    Request(grabber_wire::kRelease, nullptr, 0, nullptr, 0);
  }
  VxDCaller.reset();
}

// True does not prove that the driver did the work: on the WDM and NT families an open handle is
// enough.
bool TVxDCall::Request(std::uint32_t code, void* in, std::uint32_t in_length, void* out, std::uint32_t out_length) {
  return VxDCaller && VxDCaller->VxDAPICall(code, in, in_length, out, out_length);
}

void TVxDCall::Message(int id) { LastMessage = LoadText(static_cast<unsigned>(id)); }

void TVxDCall::SetSelectFrameGrabber(int n) {
  // Selecting the open board again changes nothing; once API is false the same number runs the
  // whole set-up.
  if (API && n == SelectedBoard) return;
  SelectedBoard = n;
  if (!VxDCaller) return;
  HWND owner = nullptr;
  if (auto* control = dynamic_cast<vcl::TWinControl*>(Owner())) owner = control->Handle();
  // Set before VxDAPIInit, which hands the window to the thread it starts. An owner that is not a
  // window control leaves it null, and then no loss is posted.
  VxDCaller->LostWindow = owner;
  // The result can go unread: without an open handle the request inside VxDAPIInit fails, and API
  // becomes false.
  VxDCaller->SelectBoard(n);
  API = VxDCaller->VxDAPIInit(false);
  if (!API) Message(10010);
  // Value 1 goes out before the set-up and 0 as its last step, so an early return in between does
  // not send the 0.
  SetShutDown(1);
  if (!API) return;

  const auto window = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(owner));
  grabber_wire::IdentifyRecord record = grabber_wire::MakeIdentify(window);
  if (!Request(grabber_wire::kIdentify, record.data(), grabber_wire::kIdentifySize, record.data(),
               grabber_wire::kIdentifySize)) {
    return;
  }
  const grabber_wire::Identity id = grabber_wire::ReadIdentity(record);
  DriverVersion = id.driver_version;
  FrameGrabberModel = id.model;
  FrameGrabberVersion = id.board_version;
  FrameGrabberSerialNumber = id.serial_number;
  Option4Camera = id.options[0];
  OptionDigitalCamera = id.options[1];
  Option3 = id.options[2];
  Option4 = id.options[3];
  CameraGain1 = id.gain1;
  CameraGain4 = id.gain4;
  CameraBlack = id.black;
  for (std::size_t i = 0; i < 8; ++i) CameraGain[i] = id.gains[i];

  // The lowest set status bit picks the message: status 0x0C has bit 2 lowest and gives 10013.
  // With none of the four bits set it stays 10011, the same as for bit 0.
  if (FrameGrabberModel == bmNone) {
    int message = 10011;
    for (int bit = 0; bit < 4; ++bit) {
      if (id.status & (1 << bit)) {
        message = 10011 + bit;
        break;
      }
    }
    Message(message);
    return;
  }
  if (DriverVersion != kRequiredDriver) {
    Message(10015);
    // Message has just put the template into LastMessage; the version found and the version
    // required are filled into it, so this must come second.
    LastMessage = FillNumbers(LastMessage, VersionNumber(DriverVersion), VersionNumber(kRequiredDriver));
    API = false;
    FrameGrabberModel = bmNone;
    return;
  }
  if (!LoadLCA()) {
    Message(10016);
    if (!IgnoreLoadFailure) {
      API = false;
      FrameGrabberModel = bmNone;
      return;
    }
  }
  // Zeroed because Request can return true with nothing written; a zero handle then maps no
  // buffer.
  std::array<std::byte, sizeof(tagBufferMemory)> table{};
  if (Request(grabber_wire::kGetBuffers, nullptr, 0, table.data(), static_cast<std::uint32_t>(table.size()))) {
    const tagBufferMemory memory = grabber_wire::ReadBufferMemory(table);
    for (std::size_t i = 0; i < 3; ++i) {
      // The driver names its shared buffers by handle; 0 names none.
      const std::uint32_t buffer = memory.Capture[i].BufferAddress;
      const std::uint32_t header = memory.Capture[i].HeaderAddress;
      std::size_t bytes = 0;
      VxDCapture[i] =
          buffer ? static_cast<std::uint8_t*>(winlayer::MapDeviceBuffer(VxDCaller->API, buffer, &bytes)) : nullptr;
      // The size is kept only with a pointer, so a failed mapping leaves both null and 0.
      VxDCaptureBytes[i] = VxDCapture[i] ? bytes : 0;
      VxDHeader[i] = header ? static_cast<tagCaptureInfo*>(winlayer::MapDeviceBuffer(VxDCaller->API, header)) : nullptr;
    }
  }
  // SetCapture goes first because it stores the record that the next two calls send again. The
  // third capture packet is thus the first one built from all three defaults.
  CaptureStruct capture = DefaultCapture();
  capture.CaptureMethod = capture_method::kSingleShot;
  SetCapture(capture);
  SetCameraSpecial(DefaultCameraSpecial());
  SetCamera(DefaultCamera());
  SetShutDown(0);
}

bool TVxDCall::LoadLCA() {
  if (!API) return false;
  const std::filesystem::path file = winlayer::ProgramDir() / LcaFileName(FrameGrabberModel);
  auto buffer = std::make_unique<std::array<std::uint8_t, grabber_wire::kLcaBufferSize>>();
  const std::uint16_t count = ReadSRecord(file, *buffer);
  // Only the bytes the file yielded are sent, not the whole buffer; a count of 0 means there is
  // nothing to load.
  if (count > 0) return Request(grabber_wire::kLoadLCA, buffer->data(), count, nullptr, 0);
  LastMessage = FillText(LoadText(10017), file.string());
  return false;
}

std::uint16_t TVxDCall::ReadSRecord(const std::filesystem::path& file,
                                    std::span<std::uint8_t, grabber_wire::kLcaBufferSize> buffer) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return 0;
  std::string text;
  char chunk[4096];
  // The last, short read sets the fail state but still has bytes, hence the gcount test: 5,000
  // bytes come as 4,096 and then 904.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
    // Checked after each chunk, so an oversized file is refused with at most one chunk read beyond
    // the limit.
    if (text.size() > grabber_wire::kMaxSRecordFile) return 0;
  }
  return grabber_wire::ParseSRecords(text, buffer, grabber_wire::OtherLines::kSkip);
}

void TVxDCall::SetCamera(const CameraStruct& camera) {
  if (!API) return;
  Camera = camera;
  auto packet = grabber_wire::CameraPacket(Camera.SyncSource, Camera.Lens, Camera.PixelBits);
  Request(grabber_wire::kSetCamera, packet.data(), grabber_wire::kCameraPacketSize, nullptr, 0);
  // Capture is passed to its own setter: the gain is recomputed in place, and the packet goes out
  // with the new camera values.
  SetCapture(Capture);
}

void TVxDCall::SetCameraSpecial(const CameraSpecialStruct& special) {
  if (!API) return;
  CameraSpecial = special;
  auto packet = SpecialPacket(CameraSpecial);
  Request(grabber_wire::kSetCameraSpecial, packet.data(), grabber_wire::kSpecialPacketSize, nullptr, 0);
  SetCapture(Capture);
}

void TVxDCall::SetCapture(CaptureStruct& capture) {
  if (!API) return;
  // An input outside the four has no gain entry to write.
  const int input = capture.CameraInput;
  // Only the selected input's gain is computed: input 2 takes CameraGainEffect[2] and writes
  // CameraGain[2], leaving the other three as the caller set them.
  if (input >= 0 && input < 4) {
    const GainTable board{FrameGrabberModel, CameraGain1, CameraGain4, CameraGain};
    capture.CameraGain[input] = GainFor(board, capture.CameraGainEffect[input]);
  }
  Capture = capture;
  auto packet = CapturePacket(Capture, Camera, CameraSpecial);
  Request(grabber_wire::kSetCapture, packet.data(), grabber_wire::kCapturePacketSize, nullptr, 0);
}

void TVxDCall::SetCaptureOk(std::uint32_t n) {
  if (!Ready()) return;
  auto packet = grabber_wire::ValuePacket(n);
  Request(grabber_wire::kCaptureOk, packet.data(), 4, nullptr, 0);
}

void TVxDCall::SetRunStop(bool run) {
  if (!Ready()) return;
  // RunOption and RunFrameCount are read at this moment, so they must be set before the call. The
  // packet also receives the reply, which is not kept.
  auto packet = grabber_wire::RunPacket(run, RunOption, static_cast<std::uint32_t>(RunFrameCount));
  Request(grabber_wire::kSetRunStop, packet.data(), grabber_wire::kRunPacketSize, packet.data(),
          grabber_wire::kRunPacketSize);
}

bool TVxDCall::SetShutDown(std::uint32_t value) {
  if (!API) return false;
  auto packet = grabber_wire::ValuePacket(value);
  return Request(grabber_wire::kSetShutDown, packet.data(), 4, nullptr, 0);
}

void TVxDCall::SetTTL(bool level) {
  if (!API) return;
  auto packet = TTLPacket(level);
  Request(kTTLCode, packet.data(), 4, nullptr, 0);
}

// Returns 0 without a board and when the request fails; the zeroed reply gives 0 too if nothing
// was written.
std::uint32_t TVxDCall::GetTicks() {
  if (!API) return 0;
  std::array<std::byte, 4> reply{};
  if (!Request(grabber_wire::kGetTicks, nullptr, 0, reply.data(), 4)) return 0;
  return grabber_wire::ReadValue(reply);
}

std::uint8_t TVxDCall::ReadFlashByte(int address) {
  if (!API) return 0;
  auto packet = FlashPacket(address, 0);
  std::uint8_t value = 0;
  // A request reported as failed gives 0x80, while having no board gives 0.
  if (!Request(kReadFlashCode, packet.data(), 4, &value, 1)) return 0x80;
  return value;
}

void TVxDCall::WriteFlashByte(int address, std::uint8_t value) {
  if (!API) return;
  auto packet = FlashPacket(address, value);
  Request(kWriteFlashCode, packet.data(), 4, nullptr, 0);
}

std::uint8_t* TVxDCall::GetVxDCapture(int n) const {
  return n >= 1 && n <= 3 ? VxDCapture[static_cast<std::size_t>(n - 1)] : nullptr;
}

std::size_t TVxDCall::GetVxDCaptureBytes(int n) const {
  return n >= 1 && n <= 3 && VxDCapture[static_cast<std::size_t>(n - 1)]
             ? VxDCaptureBytes[static_cast<std::size_t>(n - 1)]
             : 0;
}

std::size_t TVxDCall::CaptureBufferBytes() const {
  std::size_t smallest = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    // Unmapped buffers are passed over: sizes 600 and 400 with the third unmapped give 400. A
    // smallest of 0 means none has been taken yet.
    if (VxDCapture[i] && (smallest == 0 || VxDCaptureBytes[i] < smallest)) smallest = VxDCaptureBytes[i];
  }
  return smallest;
}

tagCaptureInfo* TVxDCall::GetVxDHeader(int n) const {
  return n >= 1 && n <= 3 ? VxDHeader[static_cast<std::size_t>(n - 1)] : nullptr;
}

int TVxDCall::GetCameraGain(int i) const { return i >= 0 && i <= 3 ? CameraGain[static_cast<std::size_t>(i)] : -1; }

// SelectedBoard and the caller are left alone: Reopen needs the number and replaces the caller
// itself.
void TVxDCall::BoardLost() {
  Lost = true;
  API = false;
  FrameGrabberModel = bmNone;
  // The buffers were the old board's.
  VxDCapture.fill(nullptr);
  VxDCaptureBytes.fill(0);
  VxDHeader.fill(nullptr);
  Message(10010);
}

bool TVxDCall::Reopen() {
  if (Designing()) return false;
  // A board that came back may have another path: a new caller lists them
  // again (the old one closes its handle and its ended thread).
  VxDCaller.reset();
  VxDCaller = std::make_unique<TVxDCaller>(this);
  // SetSelectFrameGrabber would return at once if API were still true, and it can return before it
  // sets the model. Clearing both first keeps an old model from making Ready true.
  API = false;
  FrameGrabberModel = bmNone;
  SetSelectFrameGrabber(SelectedBoard);
  Lost = !Ready();
  if (Lost) {
    API = false;  // no request goes to a half-open board
    FrameGrabberModel = bmNone;
  }
  return !Lost;
}

vcl::TNotifyEvent TVxDCall::GetOnCapture() const { return VxDCaller ? VxDCaller->GetOnCapture() : vcl::TNotifyEvent{}; }

}  // namespace components::capture
