/*
 * Finds the motor controller on one of its transports and keeps a picture of its state from the
 * lines that pass. Open probes device after device until one identifies itself, and
 * FActiveTransport then decides where WriteSome and Close go and whose data MyNewData reads.
 * Outgoing move commands set the moving flags, and parsed replies clear them and update positions
 * and limits. Replies are handled on the thread that pumps messages, so waiting code here has to
 * keep pumping.
 */
#include "tablix/motion/motor1.h"

#include <algorithm>
#include <memory>

#include "platform/vcl/application.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/synchronize.h"
#include "platform/win/kernel/clock.h"
#include "tablix/motion/motor_commands.h"
#include "tablix/motion/motor_reply.h"
#include "tablix/motion/msg_form.h"
#include "tablix/motion/vantrel_library.h"

namespace tablix {
namespace {

// The name a vantrel device shows: the table has four; later numbers go on
// in the same form.
std::string UsbName(int number) { return "UsbMotor" + std::to_string(number); }

void SetCursor(vcl::TCursor cursor) {
  if (vcl::Screen) vcl::Screen->Cursor = cursor;
}

// Only A to Z are changed, whatever the locale.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return text;
}

}  // namespace

TMotor1::TMotor1(vcl::TComponent* AOwner)
    : vcl::TWinControl(AOwner),
      com_port_(new TComPort(this)),
      usb_motor_a_(new TUsbMotorA(this)),
      usb_motor_(new TUsbMotor(this)) {
  com_port_->Init = TComPort::kDefaultInit;
  // All three transports share one handler; MyNewData picks the source by FActiveTransport, not by
  // the sender.
  const vcl::TNotifyEvent parse = [this](vcl::TObject* sender) { MyNewData(sender); };
  com_port_->OnNewData = parse;
  usb_motor_a_->OnNewData = parse;
  usb_motor_->OnNewData = parse;
  usb_motor_a_->Silent = true;
  usb_motor_->Silent = true;
}

TMotor1::~TMotor1() {
  // The transports go after this part of the object: lines they still hand
  // over while stopping must not reach it.
  for (vcl::TNotifyEvent* event : {&com_port_->OnNewData, &usb_motor_a_->OnNewData, &usb_motor_->OnNewData,
                                   &usb_motor_a_->OnError, &usb_motor_a_->OnOpen}) {
    *event = nullptr;
  }
}

bool TMotor1::GetSilent() const { return usb_motor_->Silent; }
void TMotor1::SetSilent(bool silent) { usb_motor_->Silent = silent; }

bool TMotor1::AwaitIdentified() {
  const std::uint64_t start = winlayer::CurrentClock().NowMs();
  for (;;) {
    // The reply is delivered on this very thread, so sleeping without pumping would never see
    // FIdentified change. The flag is tested before the clock, so a reply handled in the last pass
    // still counts.
    if (vcl::Application) vcl::Application->ProcessMessages();
    vcl::CheckSynchronize();
    if (FIdentified) return true;
    if (winlayer::CurrentClock().NowMs() - start >= kIdentifyWaitMs) return false;
    Sleep(kIdentifyPollMs);
  }
}

int TMotor1::Open() {
  FIdentified = false;
  std::unique_ptr<TMsgForm> form;
  // Without an OnOpen handler the search shows its own message form and an hourglass; with one,
  // showing progress is left to the handler, which can read Device.
  if (!OnOpen) {
    SetCursor(vcl::crHourGlass);
    form = std::make_unique<TMsgForm>(nullptr);
    form->CancelButton->SetVisible(false);
  }
  const VantrelLibrary& library = Vantrel();
  // Set before the first probe, because MyNewData drops replies while no transport is active.
  FActiveTransport = Transport::kVantrel;
  // If the library offers no count function, the count is 0 and the search goes straight to the
  // device names.
  const int count = library.CountDevices ? library.CountDevices(kMotorInterfaceClass) : 0;
  for (int n = 1; n <= count; ++n) {
    Device = UsbName(n);
    if (form) form->SetCaption("Search Vorn " + Device + "...");
    vcl::Fire(OnOpen, this);
    usb_motor_a_->USB = Device;
    usb_motor_a_->Device = n;
    if (usb_motor_a_->Open() == 1) {
      // The probe goes directly to the transport, so WriteData and the moving flags stay as they
      // were.
      usb_motor_a_->WriteSome(kIdentify);
      AwaitIdentified();
    }
    if (FIdentified) {
      Device = UsbName(n);
      // Hooked once the device has answered, so that a later loss and return of the link reach
      // MyError and MyRestore.
      usb_motor_a_->OnError = [this](vcl::TObject* sender) { MyError(sender); };
      usb_motor_a_->OnOpen = [this](vcl::TObject* sender) { MyRestore(sender); };
      SetCursor(vcl::crDefault);
      return 1;
    }
    // A device that did not answer is left: its reader and watch end here.
    usb_motor_a_->Close();
  }
  FActiveTransport = Transport::kDeviceName;
  // These names count from 0 to 3, while the library's devices above count from 1. OnOpen fires
  // here only after a device has identified itself.
  for (int n = 0; n < 4; ++n) {
    const std::string name = "\\\\.\\UsbMotor" + std::to_string(n);
    usb_motor_->USB = name;
    Device = name;
    if (usb_motor_->Open() == 1) {
      usb_motor_->WriteSome(kIdentify);
      AwaitIdentified();
    }
    if (FIdentified) {
      Device = name;
      vcl::Fire(OnOpen, this);
      SetCursor(vcl::crDefault);
      return 1;
    }
    usb_motor_->Close();
  }
  SetCursor(vcl::crDefault);
  // A failed search leaves no device name and no active transport, so later writes go nowhere.
  Device.clear();
  FActiveTransport = Transport::kNone;
  return 0;
}

void TMotor1::Close() {
  switch (FActiveTransport) {
    case Transport::kVantrel:
      usb_motor_a_->Close();
      break;
    case Transport::kSerial:
      com_port_->Close();
      break;
    case Transport::kDeviceName:
      usb_motor_->Close();
      break;
    case Transport::kNone:
      break;
  }
}

void TMotor1::WriteSome(const std::string& text) {
  write_data_ = text;
  // The last character, normally the carriage return, is cut off before the search, and case does
  // not matter: "GX1200\r" is matched as "gx1200".
  const std::string command = Lower(text.empty() ? text : text.substr(0, text.size() - 1));
  // The flags are set before the write, so the stop reply that follows can clear them. They stay
  // false when no controller is identified, since nothing would report the stop.
  if (command.find("gy") != std::string::npos || command.find("sty") != std::string::npos) moving_y_ = FIdentified;
  if (command.find("gx") != std::string::npos || command.find("stx") != std::string::npos) {
    moving_x_.store(FIdentified, std::memory_order_release);
    // A new X move forgets the limits met by the previous one.
    ccw_x_ = false;
    cw_x_ = false;
  }
  switch (FActiveTransport) {
    case Transport::kVantrel:
      usb_motor_a_->WriteSome(text);
      break;
    case Transport::kSerial:
      com_port_->WriteSome(text);
      break;
    case Transport::kDeviceName:
      usb_motor_->WriteSome(text);
      break;
    case Transport::kNone:
      break;
  }
}

void TMotor1::MyNewData(vcl::TObject*) {
  switch (FActiveTransport) {
    case Transport::kVantrel:
      NewData = usb_motor_a_->NewData();
      break;
    case Transport::kSerial:
      NewData = com_port_->NewData();
      break;
    case Transport::kDeviceName:
      NewData = usb_motor_->NewData();
      break;
    case Transport::kNone:
      return;
  }
  // A reply carries only some of the fields; those it lacks leave the stored values alone.
  const MotorReply reply = ParseMotorReply(NewData);
  if (reply.x) CurrentX = *reply.x;
  if (reply.y) CurrentY = *reply.y;
  if (reply.identified) FIdentified = true;
  if (reply.x_stopped) moving_x_.store(false, std::memory_order_release);
  if (reply.x_near_limit) ccw_x_ = true;
  if (reply.x_far_limit) cw_x_ = true;
  if (reply.y_stopped) moving_y_ = false;
  // Fired after the state is updated, so handlers see the new positions and flags. The general
  // event comes before the X and Y ones.
  vcl::Fire(OnNewData, this);
  if (reply.x_group) {
    new_x_data_ = NewData;
    vcl::Fire(OnNewXData, this);
  }
  if (reply.y_group) {
    new_y_data_ = NewData;
    vcl::Fire(OnNewYData, this);
  }
}

void TMotor1::MyError(vcl::TObject* Sender) {
  FIdentified = false;
  moving_y_ = false;
  // No stop reply can be expected over a lost link, so the flag is dropped here; otherwise a
  // thread waiting on MovingX would go on waiting.
  moving_x_.store(false, std::memory_order_release);
  vcl::Fire(OnError, Sender);
}

void TMotor1::MyRestore(vcl::TObject* Sender) {
  // The controller counts as identified again without a new query, so the next move command sets
  // the moving flags.
  FIdentified = true;
  vcl::Fire(OnRestore, Sender);
}

}  // namespace tablix
