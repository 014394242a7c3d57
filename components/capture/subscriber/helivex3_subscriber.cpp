/*
 * Links a host control to the camera console through window messages and named shared memories.
 * Open, or Timer1 after it, calls FindControl until the console answers with a serial number;
 * commands then go out through Request. The console's own messages arrive in Dispatch, where a
 * frame message copies the mapping into the arrays under DataMutex and raises its events once the
 * mutex is free. The Get functions hand out those arrays under the same mutex, and tab_ selects
 * which frame mapping is opened.
 */
#include "components/capture/subscriber/helivex3_subscriber.h"

#include <cstring>
#include <limits>
#include <memory>

#include "platform/vcl/exceptions.h"
#include "platform/win/kernel/wait.h"
#include "platform/win/mutex.h"
#include "platform/win/send.h"
#include "platform/win/shared_memory.h"
#include "platform/win/window.h"

namespace components::capture {
namespace {

constexpr unsigned kRetryMs = 10000;
constexpr unsigned kDeferMs = 1;

struct HandleCloser {
  void operator()(void* handle) const {
    if (handle) CloseHandle(handle);
  }
};
struct ViewUnmapper {
  void operator()(const void* view) const {
    if (view) UnmapViewOfFile(view);
  }
};
using Mapping = std::unique_ptr<void, HandleCloser>;
using View = std::unique_ptr<std::uint8_t, ViewUnmapper>;

// "HIIICommand", opened (or made) as the console would make it.
Mapping OpenCommand() {
  // If the name exists already, CreateFileMapping returns that mapping, whatever its size; MapView
  // does the size check.
  return Mapping(CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kCommandBytes, kHeliCommandName));
}

// A view of exactly `bytes`: a smaller mapping gives none, so nothing is
// read past its end.
View MapView(HANDLE mapping, DWORD access, std::size_t bytes) {
  return View(static_cast<std::uint8_t*>(MapViewOfFile(mapping, access, 0, 0, bytes)));
}

// Held while the arrays are replaced or copied; never while an event runs.
class DataLock {
 public:
  explicit DataLock(HANDLE mutex) : mutex_(mutex) { WaitForSingleObject(mutex_, INFINITE); }
  ~DataLock() { ReleaseMutex(mutex_); }
  DataLock(const DataLock&) = delete;
  DataLock& operator=(const DataLock&) = delete;

 private:
  HANDLE mutex_;
};

// On 64-bit Windows an LRESULT is wider than an int. A value that does not fit becomes 0, which
// callers treat as no serial number or no tab: 2^32 + 5 gives 0, not a truncated 5.
int AsInt(LRESULT value) {
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return 0;
  return static_cast<int>(value);
}

}  // namespace

std::string FrameMappingName(int tab) { return "Heli3_" + std::to_string(tab); }

THeliVex3Subscriber::THeliVex3Subscriber(vcl::TComponent* owner) : vcl::TCustomControl(owner) {
  DataMutex = CreateMutex(nullptr, FALSE, nullptr);
  // Until the first blocks arrive, the Get functions hand out these one-element arrays. Bounds are
  // inclusive, so {0, 0} twice means 1 x 1.
  DataArray = VariantArray::Doubles({0.0}, {{0, 0}, {0, 0}});
  ConsoleArray = VariantArray::Bytes({0});
  FactoryArray = VariantArray::Bytes({0});
  Timer1 = new vcl::TTimer(this);
  Timer1->SetEnabled(false);
  Timer1->SetInterval(kRetryMs);
  Timer1->SetOnTimer([this](vcl::TObject*) {
    FindControl();
    if (console_window_ && serial_ != 0) {
      // Stopped before the event, so that a handler which calls Open can start the search again.
      Timer1->SetEnabled(false);
      if (OnHeliOpen) OnHeliOpen(this);
    }
  });
  Timer2 = new vcl::TTimer(this);
  Timer2->SetEnabled(false);
  Timer2->SetInterval(kDeferMs);
  Timer2->SetOnTimer([this](vcl::TObject*) {
    // One shot. NewFrameMessage drops frames while this timer is enabled, so it is switched off
    // before the handler runs.
    Timer2->SetEnabled(false);
    if (OnNewFrame) OnNewFrame(this);
  });
  Timer3 = new vcl::TTimer(this);
  Timer3->SetEnabled(false);
  Timer3->SetInterval(kDeferMs);
  Timer3->SetOnTimer([this](vcl::TObject*) {
    Timer3->SetEnabled(false);
    if (OnHeliClose) OnHeliClose(this);
  });
}

THeliVex3Subscriber::~THeliVex3Subscriber() {
  // The timers' callbacks use this object, so they go before the mutex and the members.
  delete Timer1;
  delete Timer2;
  delete Timer3;
  if (DataMutex) CloseHandle(DataMutex);
}

// Blocks until the console has handled the message. Meanwhile Windows can deliver messages the
// console sends to this window, so Dispatch may change serial_, tab_ or calibrating_ before this
// returns.
LRESULT THeliVex3Subscriber::Request(unsigned message, LPARAM lParam) {
  return SendMessage(console_window_, message, reinterpret_cast<WPARAM>(Handle()), lParam);
}

// A window in the result does not mean the subscription worked: with serial number 0 the retry
// timer is started and OnHeliOpen comes later.
HWND THeliVex3Subscriber::Open() {
  FindControl();
  if (!console_window_ || serial_ == 0) {
    Timer1->SetEnabled(true);
  } else if (OnHeliOpen) {
    OnHeliOpen(this);
  }
  return console_window_;
}

void THeliVex3Subscriber::FindControl() {
  console_window_ = FindWindow(kHeliWindowClass, kHeliWindowTitle);
  HandleNeeded();
  // serial_ keeps its old value when no window is found, so callers test the window as well as the
  // number.
  if (!console_window_) return;
  serial_ = AsInt(Request(kHeliSubscribe, 0));
  if (serial_ == 0) return;
  ReadCommandCameraBlock();
}

// Call this right after a subscribe or select request, while the command mapping still holds a
// camera block; the serial list and setup file name use the same bytes. If mapping fails, the
// earlier values stay.
void THeliVex3Subscriber::ReadCommandCameraBlock() {
  DataLock lock(DataMutex);
  const Mapping mapping = OpenCommand();
  if (!mapping) return;
  const View view = MapView(mapping.get(), FILE_MAP_READ, kCommandBytes);
  if (!view) return;
  const std::span<const std::uint8_t, kConsoleBlockBytes> stored(view.get(), kConsoleBlockBytes);
  FactoryArray = VariantArray::Bytes({stored.begin(), stored.end()});
  TakeCameraBlock(stored);
}

// Both callers hold DataMutex. CameraBlock receives the swapped copy, while FactoryArray keeps the
// bytes as stored.
void THeliVex3Subscriber::TakeCameraBlock(std::span<const std::uint8_t, kConsoleBlockBytes> stored) {
  const CameraBlockValues values = ReadCameraBlock(stored);
  CameraBlock = values.swapped;
  ibp_ = values.IBP;
  hscale_ = values.HScale;
  vscale_ = values.VScale;
}

LRESULT THeliVex3Subscriber::FindSerial(int serial) {
  // A subscriber that never searched would ask nobody.
  if (!console_window_) console_window_ = FindWindow(kHeliWindowClass, kHeliWindowTitle);
  // The reply is only tested and returned; serial_ and tab_ change when the console sends its own
  // kHeliSelectSerial message to Dispatch.
  const LRESULT found = Request(kHeliSelectSerial, serial);
  if (found != 0) ReadCommandCameraBlock();
  if (OnHeliOpen) OnHeliOpen(this);
  return found;
}

void THeliVex3Subscriber::Close() { Request(kHeliUnsubscribe, tab_); }
void THeliVex3Subscriber::Start() { Request(kHeliStart, tab_); }
void THeliVex3Subscriber::Stop() { Request(kHeliStop, tab_); }

void THeliVex3Subscriber::RequireTab(const char* what) const {
  // Tab 0 means that none is known yet. Callers check this first, so a throw leaves their flags
  // unchanged and sends nothing.
  if (tab_ == 0) throw vcl::Exception(std::string(what) + " requested for tab 0");
}

void THeliVex3Subscriber::Calibrate() {
  RequireTab("Calibrate");
  // Set before the request, because the console's answer may reach Dispatch while the send is
  // still waiting and would be ignored with the flag down.
  calibrating_ = true;
  Request(kHeliCalibrate, tab_);
}

void THeliVex3Subscriber::SetPixelCorrection(bool on) {
  RequireTab("Pixel correction");
  pixel_correction_ = on;
  Request(kHeliPixelCorrection, on ? 1 : 0);
}

void THeliVex3Subscriber::SetGainCorrectionOnOff(bool on) {
  RequireTab("Gain correction");
  gain_correction_ = on;
  Request(kHeliGainCorrection, on ? 1 : 0);
}

void THeliVex3Subscriber::SetGainFactor(int factor) {
  RequireTab("SetGainFactor");
  Request(kHeliGainFactor, factor);
}

void THeliVex3Subscriber::SetMenuLockout(bool lock) {
  menu_lockout_ = lock;
  // The message's sense is inverted: 0 locks the menu and 1 frees it.
  Request(kHeliMenuLock, lock ? 0 : 1);
}

void THeliVex3Subscriber::SetSetupFilename(const std::string& name) {
  // Once tab 1 is assumed here, NewFrameMessage no longer adopts the tab of the first frame.
  if (tab_ == 0) tab_ = 1;
  setup_filename_ = name;
  const Mapping mapping = OpenCommand();
  const View view = mapping ? MapView(mapping.get(), FILE_MAP_WRITE, kCommandBytes) : View();
  if (!view) {
    setup_filename_.clear();
    return;
  }
  // A longer name is cut so that its zero still fits.
  const std::size_t length = std::min(name.size(), kCommandTextMax);
  // The name is in place before the request tells the console to read it. At most 1,023 characters
  // and the zero fill the 1,024 bytes exactly.
  std::memcpy(view.get(), name.data(), length);
  view.get()[length] = 0;
  Request(kHeliSetupFile, tab_);
}

std::string THeliVex3Subscriber::GetSerialList() {
  Request(kHeliSerialList, 0);
  const Mapping mapping = OpenCommand();
  const View view = mapping ? MapView(mapping.get(), FILE_MAP_READ, kCommandBytes) : View();
  if (!view) return {};
  return CommandText({view.get(), kCommandBytes});
}

// Unlike the string form, this hands out all 1,024 bytes, including whatever follows the text's
// zero. On failure the caller's array is left as it was.
void THeliVex3Subscriber::GetSerialList(VariantArray* out) {
  Request(kHeliSerialList, 0);
  const Mapping mapping = OpenCommand();
  const View view = mapping ? MapView(mapping.get(), FILE_MAP_READ, kCommandBytes) : View();
  if (!view || !out) return;
  VariantArray list = VariantArray::Bytes({view.get(), view.get() + kCommandBytes});
  DataLock lock(DataMutex);
  *out = std::move(list);
}

void THeliVex3Subscriber::GetData(VariantArray* out) {
  if (!out) return;
  DataLock lock(DataMutex);
  *out = DataArray;
}

void THeliVex3Subscriber::GetConsole(VariantArray* out) {
  if (!out) return;
  DataLock lock(DataMutex);
  *out = ConsoleArray;
}

void THeliVex3Subscriber::GetFactory(VariantArray* out) {
  if (!out) return;
  DataLock lock(DataMutex);
  *out = FactoryArray;
}

std::uint32_t THeliVex3Subscriber::bswap(std::uint32_t value) {
  // Example: 0x11223344 becomes 0x44332211.
  return value >> 24 | (value >> 8 & 0xFF00u) | (value << 8 & 0xFF0000u) | value << 24;
}
std::uint16_t THeliVex3Subscriber::bswap(std::uint16_t value) {
  return static_cast<std::uint16_t>(value >> 8 | value << 8);
}

void THeliVex3Subscriber::Dispatch(vcl::TMessage& Message) {
  switch (Message.Msg) {
    case kHeliSubscribe:
      NewFrameMessage(Message.LParam);
      break;
    case kHeliUnsubscribe:
      // Deferring the event lets the console's send return before the host's handler runs; called
      // directly, the console waits for the handler.
      if (isLabVIEW) {
        Timer3->SetEnabled(true);
      } else if (OnHeliClose) {
        OnHeliClose(this);
      }
      break;
    case kHeliSelectSerial:
      serial_ = AsInt(static_cast<LRESULT>(Message.WParam));
      tab_ = AsInt(Message.LParam);
      break;
    case kHeliCalibrationDone:
      // A new frame also ends a calibration, so the flag lets only the first of the two signals
      // raise the event.
      if (calibrating_) {
        calibrating_ = false;
        if (OnCalibrateDone) OnCalibrateDone(this);
      }
      break;
    default:
      // The base class sets its own result, so this path returns before Result is cleared.
      vcl::TCustomControl::Dispatch(Message);
      return;
  }
  Message.Result = 0;
}

void THeliVex3Subscriber::NewFrameMessage(LPARAM tab) {
  // Frames are dropped, not queued, while a deferred event is pending, or while the host holds
  // frames and has not yet cleared NewFrame. This class only ever sets NewFrame; clearing it is up
  // to the host.
  if (Timer2->Enabled() || (HoldNewFrame && NewFrame)) return;
  // Declared outside the locked block so that the view outlives the lock: FrameView points into it
  // during OnNewFrame. The view is unmapped before the handle closes.
  Mapping mapping;
  View view;
  {
    DataLock lock(DataMutex);
    NewFrame = true;
    if (tab_ == 0) tab_ = AsInt(tab);
    mapping.reset(OpenFileMapping(FILE_MAP_READ, FALSE, FrameMappingName(tab_).c_str()));
    if (mapping) view = MapView(mapping.get(), FILE_MAP_READ, kFrameMappingBytes);
    if (!view) return;
    const std::span<const std::uint8_t, kFrameMappingBytes> whole(view.get(), kFrameMappingBytes);
    const auto console = ConsoleBlockOf(whole);
    const auto camera = CameraBlockOf(whole);
    std::copy(console.begin(), console.end(), ConsoleBlockData.begin());
    TakeCameraBlock(camera);
    DataArray =
        VariantArray::Doubles(FramePixelsHalved(FrameOf(whole)), {{0, kConsoleSide - 1}, {0, kConsoleSide - 1}});
    ConsoleArray = VariantArray::Bytes({console.begin(), console.end()});
    FactoryArray = VariantArray::Bytes({camera.begin(), camera.end()});
  }
  // The mutex is free by now, so a slow handler does not hold up other threads that fetch the
  // arrays.
  if (calibrating_) {
    calibrating_ = false;
    if (OnCalibrateDone) OnCalibrateDone(this);
  }
  if (isLabVIEW) {
    // The view is gone once this returns, so a deferred handler finds FrameView null and works
    // from the arrays.
    Timer2->SetEnabled(true);
  } else {
    FrameView = view.get();
    // Clears FrameView even if the handler throws. Being declared after view, it is destroyed
    // first, so the pointer never outlasts the mapping.
    struct Forget {
      const std::uint8_t*& view;
      ~Forget() { view = nullptr; }
    } forget{FrameView};
    if (OnNewFrame) OnNewFrame(this);
  }
}

void THeliVex3Subscriber::Paint() {
  // The console's mark: a framed "HIII".
  Canvas.Rectangle(0, 0, ClientWidth(), ClientHeight());
  Canvas.TextOut(2, 2, "HIII");
}

void RegisterSubscriber() { vcl::RegisterComponents<THeliVex3Subscriber>("Quorveld"); }

}  // namespace components::capture
