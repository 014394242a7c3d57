// The simulated frame grabber as a program sees it through the driver's
// device: every control code, the buffers, and the notifications at the
// camera's frame rate on the virtual clock.
#include "sim/frame_grabber.h"

#include <cstring>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/device_io.h"
#include "platform/win/kernel/event.h"
#include "platform/win/files.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/wait.h"
#include "sim/bench.h"
#include "testing/message_pump.h"

namespace {

using Bytes = std::vector<std::byte>;

// Copies the bytes instead of casting a pointer, because the driver's records are packed: a 32-bit
// field sits at offset 2 and a double at offset 30. T decides how many bytes are written, so
// callers name it whenever the argument's own type has another width. The vector must already
// reach at + sizeof(T).
template <class T>
void Put(Bytes& bytes, std::size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}
// The counterpart of Put, for replies and for mapped device memory alike. T cannot be deduced
// here, so each call names the field's width.
template <class T>
T Get(const void* bytes, std::size_t at) {
  T value;
  std::memcpy(&value, static_cast<const std::byte*>(bytes) + at, sizeof value);
  return value;
}

// One request's OVERLAPPED with its own manual-reset event, which starts unsignalled. The event is
// closed at the end of the scope, so a pending request has to be completed or cancelled before
// then.
struct Overlapped : OVERLAPPED {
  Overlapped() : OVERLAPPED{} { hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr); }
  ~Overlapped() { CloseHandle(hEvent); }
};

// The program's side: requests by code, as the driver caller sends them.
class BoardTest : public ::testing::Test {
 protected:
  // Builds a bench and opens its device. The settings come by value, so they can be adjusted here
  // without touching the caller's. A test that starts a second bench first closes the handle and
  // resets the old bench.
  void Start(sim::BenchSettings settings = {}) {
    // Without read noise an unlit pixel has one exact value, which lets tests compare dark
    // pictures with 0.0 and take a single corner pixel as the dark level.
    settings.camera.read_noise = 0;
    bench_ = sim::Bench::Start(settings, {sim::FrameClock::Mode::kTimer, false});
    ASSERT_TRUE(bench_);
    // Overlapped mode lets a wait stay pending while the test goes on to send other requests
    // through the same handle.
    handle_ = CreateFile("\\\\.\\ZevPCDevice0", 0, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(handle_, INVALID_HANDLE_VALUE);
  }
  // The handle is closed in the body, so it is gone before the members, and with them the bench,
  // are destroyed.
  ~BoardTest() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  // The request's error (ERROR_SUCCESS when it succeeded) and its output.
  DWORD Call(DWORD code, Bytes in, Bytes* out = nullptr, DWORD out_size = 0) {
    // Meant for requests that finish at once: the reply and the Overlapped are locals that end
    // with this call. A wait that may stay pending goes through Wait, whose caller owns both.
    Bytes reply(out_size);
    Overlapped overlapped;
    DWORD returned = 0;
    const BOOL ok = DeviceIoControl(handle_, code, in.data(), static_cast<DWORD>(in.size()), reply.data(), out_size,
                                    &returned, &overlapped);
    // The error is read straight after the request, before another call can replace it.
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    // Cut to the bytes the driver reported, so a test that checks the size sees the driver's count
    // and not the size of the buffer offered.
    if (out) *out = Bytes(reply.begin(), reply.begin() + returned);
    return error;
  }
  DWORD Value(DWORD code, std::uint32_t value) {
    Bytes in(4);
    Put(in, 0, value);
    return Call(code, in);
  }
  // The request is three 32-bit fields: run, counted and the number of frames. Naming int32 makes
  // each bool fill its four bytes. A run starts without buffers; captures begin once kCaptureOk
  // hands one over.
  DWORD Run(bool run, bool counted = false, std::uint32_t frames = 7) {
    Bytes in(12);
    Put<std::int32_t>(in, 0, run);
    Put<std::int32_t>(in, 4, counted);
    Put(in, 8, frames);
    return Call(sim::code::kRunStop, in, nullptr, 12);
  }
  // A 12-bit camera without lens, and a capture window of w x h at (x, board row).
  void Configure(int w, int h, int x = 112, int board_row = 32, int resolution = 0, int shutter = 0, int gain = 0,
                 int black = 256) {
    // The pixel depth is a 16-bit field at offset 4 of this six-byte record. A depth of 17 is
    // refused.
    Bytes camera(6);
    Put<std::int16_t>(camera, 4, 12);
    ASSERT_EQ(Call(sim::code::kCamera, camera), ERROR_SUCCESS);
    ASSERT_EQ(Call(sim::code::kCameraSpecial, Bytes(24)), ERROR_SUCCESS);
    // Starts as zeros, so each field not written below is sent as 0. The offsets are those of the
    // packed record, and its length must be exactly 106, as 105 is refused.
    Bytes capture(106);
    Put<std::uint32_t>(capture, 2, 1);
    Put<std::uint16_t>(capture, 6, 1);
    Put<std::uint16_t>(capture, 14, static_cast<std::uint16_t>(shutter));
    Put<std::uint16_t>(capture, 22, static_cast<std::uint16_t>(gain));
    Put<std::uint16_t>(capture, 62, static_cast<std::uint16_t>(black));  // the bench's zero: the dark reads 0
    Put<double>(capture, 30, 1.0);
    Put<std::uint16_t>(capture, 96, static_cast<std::uint16_t>(x));
    Put<std::uint16_t>(capture, 98, static_cast<std::uint16_t>(board_row));
    Put<std::uint16_t>(capture, 100, static_cast<std::uint16_t>(w));
    Put<std::uint16_t>(capture, 102, static_cast<std::uint16_t>(h));
    Put<std::uint16_t>(capture, 104, static_cast<std::uint16_t>(resolution));
    ASSERT_EQ(Call(sim::code::kCapture, capture), ERROR_SUCCESS);
    // The content is just a fill of 100 bytes. The length is what counts here: 0 and 6001 bytes
    // are refused.
    ASSERT_EQ(Call(sim::code::kLoadFpga, Bytes(100, std::byte{0x5A})), ERROR_SUCCESS);
    // Lifts the shut-down, since a run is answered with ERROR_NOT_READY while it is on.
    ASSERT_EQ(Value(sim::code::kShutDown, 0), ERROR_SUCCESS);
  }
  // Issues a wait; true when it was answered at once (a notification was queued).
  bool Wait(Overlapped& overlapped, std::byte* out) {
    DWORD returned = 0;
    // On false the driver still holds the output and the OVERLAPPED, so both must outlive the
    // request. 28 bytes is the least it accepts; 27 gives ERROR_INSUFFICIENT_BUFFER.
    if (DeviceIoControl(handle_, sim::code::kWait, nullptr, 0, out, 28, &returned, &overlapped)) return true;
    // Pending is the only failure expected here, so a wait refused for another reason fails the
    // test instead of passing for a quiet driver.
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    return false;
  }
  // The notification a wait got: message, wParam, lParam, or message 0 when none came.
  struct Note {
    // In the order of the reply, four 32-bit values at offsets 0, 4, 8 and 12. The rest of the 28
    // bytes is not read.
    std::uint32_t window, message, wparam, lparam;
  };
  // Issues one wait and pumps until it completes or within_ms has passed. Notifications queue up,
  // so each call takes the oldest one, and a test has to consume them in order. Expecting message
  // 0 is how tests show that nothing happened in that time.
  Note NextNote(DWORD within_ms = 200) {
    Overlapped overlapped;
    std::byte out[28] = {};
    Wait(overlapped, out);
    testing_kit::PumpUntil([&] { return HasOverlappedIoCompleted(&overlapped); }, within_ms);
    if (!HasOverlappedIoCompleted(&overlapped)) {
      CancelIo(handle_);
      DWORD returned;
      // Blocks until the cancelled request has really ended. Returning earlier would leave the
      // driver with pointers to out and overlapped, which are on this stack frame.
      GetOverlappedResult(handle_, &overlapped, &returned, TRUE);
      return {};
    }
    return {Get<std::uint32_t>(out, 0), Get<std::uint32_t>(out, 4), Get<std::uint32_t>(out, 8),
            Get<std::uint32_t>(out, 12)};
  }
  // Maps the three capture buffers and their info headers from the table of 50-byte entries, with
  // the buffer's handle at offset 24 and the header's at 28. Buffer numbers in requests and
  // notifications start at 1, so buffer 2 is element 1 of both vectors. The fourth entry, the
  // bitmap, has no header and is left out.
  std::vector<const std::byte*> MapBuffers(std::vector<const std::byte*>* infos) {
    Bytes table;
    EXPECT_EQ(Call(sim::code::kBuffers, {}, &table, 200), ERROR_SUCCESS);
    std::vector<const std::byte*> buffers;
    for (int i = 0; i < 3; ++i) {
      buffers.push_back(static_cast<const std::byte*>(
          winlayer::MapDeviceBuffer(handle_, Get<std::uint32_t>(table.data(), i * 50 + 24))));
      infos->push_back(static_cast<const std::byte*>(
          winlayer::MapDeviceBuffer(handle_, Get<std::uint32_t>(table.data(), i * 50 + 28))));
    }
    return buffers;
  }

  // Declared first, so the virtual clock exists before the bench is made and is destroyed after
  // it.
  testing_kit::VirtualTime time_{1000};
  std::unique_ptr<sim::Bench> bench_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

TEST_F(BoardTest, IdentifyAnswersWithTheBoardOfItsSettings) {
  sim::BenchSettings settings;
  // The 16-bit numbers checked below all differ, so two fields exchanged in the reply would fail
  // the test.
  settings.board = {500, 9, 4321, 0x0406, 0x0001, 17, 371, 250, {1, 2, 3, 4, 5, 6, 7, 8}, true, false, true, false, 0};
  Start(settings);
  Bytes in(56);
  // The window that notifications are addressed to; the board keeps it, as the last check of this
  // test shows.
  Put<std::uint32_t>(in, 0, 0x12345678);
  Put<std::uint16_t>(in, 4, 0xBEEF);  // not the board's: comes back as it went
  Bytes out;
  ASSERT_EQ(Call(sim::code::kIdentify, in, &out, 56), ERROR_SUCCESS);
  ASSERT_EQ(out.size(), 56u);
  EXPECT_EQ(Get<std::uint16_t>(out.data(), 4), 0xBEEF);
  EXPECT_EQ(Get<std::uint16_t>(out.data(), 8), 0x0001);   // status
  EXPECT_EQ(Get<std::uint16_t>(out.data(), 10), 0x0406);  // driver version
  EXPECT_EQ(Get<std::uint16_t>(out.data(), 14), 500);     // model
  EXPECT_EQ(Get<std::uint16_t>(out.data(), 16), 9);
  EXPECT_EQ(Get<std::uint16_t>(out.data(), 18), 4321);
  EXPECT_EQ(Get<std::uint16_t>(out.data(), 20), 17);
  EXPECT_EQ(Get<std::uint16_t>(out.data(), 22), 371);
  EXPECT_EQ(Get<std::uint8_t>(out.data(), 24), 1);
  EXPECT_EQ(Get<std::uint8_t>(out.data(), 25), 0);
  EXPECT_EQ(Get<std::uint8_t>(out.data(), 26), 1);
  EXPECT_EQ(Get<std::uint16_t>(out.data(), 28), 250);
  // The last of eight 16-bit values that start at offset 30: 30 + 7 * 2 = 44.
  EXPECT_EQ(Get<std::uint16_t>(out.data(), 30 + 7 * 2), 8);
  EXPECT_EQ(bench_->frame_grabber().state().window, 0x12345678u);
}

TEST_F(BoardTest, RequestsAreCheckedAtTheDoor) {
  Start();
  // Sizes just off what each request takes. The error for a short output depends on the request:
  // kIdentify calls it an invalid parameter, while kBuffers and kWait report an insufficient
  // buffer. The last row is a code the driver does not know.
  const struct {
    DWORD code;
    std::size_t in;
    DWORD out;
    DWORD error;
  } kCases[] = {
      {sim::code::kIdentify, 55, 56, ERROR_INVALID_PARAMETER},
      {sim::code::kIdentify, 56, 55, ERROR_INVALID_PARAMETER},
      {sim::code::kCamera, 5, 0, ERROR_INVALID_PARAMETER},
      {sim::code::kCameraSpecial, 25, 0, ERROR_INVALID_PARAMETER},
      {sim::code::kCapture, 105, 0, ERROR_INVALID_PARAMETER},
      {sim::code::kRunStop, 11, 12, ERROR_INVALID_PARAMETER},
      {sim::code::kCaptureOk, 3, 4, ERROR_INVALID_PARAMETER},
      {sim::code::kShutDown, 2, 0, ERROR_INVALID_PARAMETER},  // 4 bytes, or the 1-byte form
      {sim::code::kLoadFpga, 0, 0, ERROR_INVALID_PARAMETER},
      {sim::code::kLoadFpga, 6001, 0, ERROR_INVALID_PARAMETER},
      {sim::code::kBuffers, 0, 199, ERROR_INSUFFICIENT_BUFFER},
      {sim::code::kWait, 0, 27, ERROR_INSUFFICIENT_BUFFER},
      {0x222000 + 0x3C0, 0, 0, ERROR_INVALID_FUNCTION},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.code << " in " << std::dec << c.in);
    EXPECT_EQ(Call(c.code, Bytes(c.in), nullptr, c.out), c.error);
  }
  // Values out of range: buffer numbers are 1..3, a capture window must fit a buffer.
  EXPECT_EQ(Value(sim::code::kCaptureOk, 0), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(Value(sim::code::kCaptureOk, 4), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  Bytes capture(106);
  // One row too many: 2048 * 2049 pixels at one byte each are 4,196,352 bytes, and a buffer holds
  // 4,194,304.
  Put<std::uint16_t>(capture, 100, 2048);
  Put<std::uint16_t>(capture, 102, 2049);
  EXPECT_EQ(Call(sim::code::kCapture, capture), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  Bytes camera(6);
  Put<std::int16_t>(camera, 4, 17);
  EXPECT_EQ(Call(sim::code::kCamera, camera), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DWORD done = 0;
  char byte;
  EXPECT_FALSE(ReadFile(handle_, &byte, 1, &done, nullptr));  // the driver reads nothing
}

TEST_F(BoardTest, ARunNeedsItsSettingsTheFpgaAndNoShutDown) {
  Start();
  EXPECT_EQ(Run(true), static_cast<DWORD>(ERROR_NOT_READY));  // nothing set yet
  // Configure ends by lifting the shut-down, so the one-byte request below is the only thing that
  // keeps the next run from starting.
  Configure(64, 48);
  Bytes shut(1, std::byte{1});  // the opening form: one byte
  ASSERT_EQ(Call(sim::code::kShutDown, shut), ERROR_SUCCESS);
  EXPECT_EQ(Run(true), static_cast<DWORD>(ERROR_NOT_READY));
  ASSERT_EQ(Value(sim::code::kShutDown, 0), ERROR_SUCCESS);
  EXPECT_EQ(Run(true), ERROR_SUCCESS);
  EXPECT_TRUE(bench_->frame_grabber().state().running);
  ASSERT_EQ(Value(sim::code::kShutDown, 1), ERROR_SUCCESS);  // shutting down stops the run
  EXPECT_FALSE(bench_->frame_grabber().state().running);

  sim::BenchSettings no_board;
  // Model 0 stands for a machine without a board: the device still opens, but loading the FPGA is
  // answered with ERROR_NOT_READY.
  no_board.board.model = 0;
  // Closes the old handle before its bench goes. Setting it to INVALID_HANDLE_VALUE in the same
  // step keeps the destructor from closing it twice should the next Start fail.
  handle_ = (CloseHandle(handle_), INVALID_HANDLE_VALUE);
  bench_.reset();
  Start(no_board);
  EXPECT_EQ(Call(sim::code::kLoadFpga, Bytes(10)), static_cast<DWORD>(ERROR_NOT_READY));
}

TEST_F(BoardTest, ItsBuffersAreSharedMemoryNamedByHandlesInTheBufferTable) {
  Start();
  Bytes table;
  ASSERT_EQ(Call(sim::code::kBuffers, {}, &table, 200), ERROR_SUCCESS);
  ASSERT_EQ(table.size(), 200u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const std::uint32_t buffer = Get<std::uint32_t>(table.data(), i * 50 + 24);
    const std::uint32_t header = Get<std::uint32_t>(table.data(), i * 50 + 28);
    std::size_t size = 0;
    ASSERT_NE(winlayer::MapDeviceBuffer(handle_, buffer, &size), nullptr);
    EXPECT_EQ(size, i < 3 ? 4u << 20 : 2048u * 2048u);  // board 300: bytes; the bitmap last
    // The table's own size field must agree with the mapping. This is checked before size is
    // reused for the header below.
    EXPECT_EQ(Get<std::uint32_t>(table.data(), i * 50 + 44), size);
    if (i < 3) {
      ASSERT_NE(winlayer::MapDeviceBuffer(handle_, header, &size), nullptr);
      // The last header field the tests read is 16 bits wide at offset 42, so it ends exactly at
      // 44.
      EXPECT_EQ(size, 44u);
    } else {
      // Handle 0 marks an entry without a header.
      EXPECT_EQ(header, 0u);
    }
  }
}

TEST_F(BoardTest, HandedBuffersAreFilledAtTheFrameRateAndAnnounced) {
  sim::BenchSettings settings;
  settings.board.model = 500;
  Start(settings);
  Bytes identify(56);
  Put<std::uint32_t>(identify, 0, 0x4242);
  ASSERT_EQ(Call(sim::code::kIdentify, identify, nullptr, 56), ERROR_SUCCESS);
  Configure(64, 48, 396, 248);  // image rows 295..248 across the beam's centre
  std::vector<const std::byte*> infos;
  const std::vector<const std::byte*> buffers = MapBuffers(&infos);

  // The first wait learns that video sync is there.
  Note note = NextNote();
  // This message reports video sync, with lParam 1 for present and 0 for lost. It is queued ahead
  // of any capture, so the tests take it first; otherwise it would be mistaken for the first
  // capture's notification.
  EXPECT_EQ(note.message, 0x3404u);
  EXPECT_EQ(note.lparam, 1u);

  ASSERT_EQ(Run(true), ERROR_SUCCESS);
  // Buffer 2 goes before buffer 1, so the notifications can only match if the board keeps the
  // order of handing over and not the order of the numbers.
  ASSERT_EQ(Value(sim::code::kCaptureOk, 2), ERROR_SUCCESS);
  ASSERT_EQ(Value(sim::code::kCaptureOk, 1), ERROR_SUCCESS);
  const std::uint64_t started = time_.Now();
  note = NextNote();
  EXPECT_EQ(note.window, 0x4242u);
  EXPECT_EQ(note.message, 0x3402u);
  EXPECT_EQ(note.wparam, 0x3402u);
  EXPECT_EQ(note.lparam, 2u);  // in the order they were handed over
  EXPECT_LE(time_.Now() - started, 34u);
  const std::byte* info = infos[1];
  // The count includes the captured frame itself, so 1 means that none was missed.
  EXPECT_EQ(Get<std::uint32_t>(info, 0), 1u);  // camera frames since the last capture
  EXPECT_EQ(Get<std::uint32_t>(info, 8), static_cast<std::uint32_t>(time_.Now()));  // the tick of the capture
  EXPECT_EQ(Get<double>(info, 18), 1.0);
  EXPECT_EQ(Get<std::uint16_t>(info, 26), 256);
  EXPECT_EQ(Get<std::uint16_t>(info, 30), 396);
  EXPECT_EQ(Get<std::uint16_t>(info, 32), 248);
  EXPECT_EQ(Get<std::uint16_t>(info, 34), 64);
  EXPECT_EQ(Get<std::uint16_t>(info, 36), 48);
  EXPECT_EQ(Get<std::uint16_t>(info, 42), 0);
  // The pixels of this board are 16 bits wide. The int sum cannot overflow: 3072 pixels of at most
  // 65535 stay near 201 million.
  EXPECT_GT(std::accumulate(reinterpret_cast<const std::uint16_t*>(buffers[1]),
                            reinterpret_cast<const std::uint16_t*>(buffers[1]) + 64 * 48, 0),
            0);

  note = NextNote();
  EXPECT_EQ(note.lparam, 1u);
  // No buffer left: frames pass uncaptured, and count into the next capture.
  EXPECT_EQ(NextNote(100).message, 0u);
  ASSERT_EQ(Value(sim::code::kCaptureOk, 3), ERROR_SUCCESS);
  note = NextNote();
  EXPECT_EQ(note.lparam, 3u);
  // The frames that passed during the idle 100 ms count here too, along with the one that was
  // captured.
  EXPECT_GE(Get<std::uint32_t>(infos[2], 0), 3u);

  // Ticks follow the platform clock.
  Bytes ticks;
  ASSERT_EQ(Call(sim::code::kTicks, {}, &ticks, 4), ERROR_SUCCESS);
  // Equality is exact because the virtual clock does not move between the request and this call.
  EXPECT_EQ(Get<std::uint32_t>(ticks.data(), 0), GetTickCount());

  ASSERT_EQ(Run(false), ERROR_SUCCESS);
  // A stopped board still accepts a buffer; it just does not fill it.
  ASSERT_EQ(Value(sim::code::kCaptureOk, 1), ERROR_SUCCESS);
  EXPECT_EQ(NextNote(100).message, 0u);  // stopped: nothing is captured
}

// The light of a capture: the settings' exposure of the shutter setting, the
// gain of the gain DAC (1 at Gain1, 4 at Gain4), the filters' transmission,
// and the dark level of the black DAC, counted the other way on the 700 series.
TEST_F(BoardTest, BrightnessFollowsShutterGainFiltersAndBlackLevel) {
  // The first row must stay the plain one, with full exposure, gain 1 and no filter, because its
  // light becomes the reference for the others. In the black level rows a DAC value 20 steps from
  // 256 gives 20 * 0.5 = 10 counts, above 256 on model 500 and below it on 714. A density of 1.0
  // passes 10^-1 = 0.1 of the light.
  const struct {
    int model, shutter, gain;
    double density;
    int black;
    double light;  // relative to full exposure at gain 1
    double dark;   // counts
  } kCases[] = {
      {500, 0, 0, 0.0, 256, 1.0, 0.0},  {500, 1, 0, 0.0, 256, 0.24, 0.0}, {500, 0, 383, 0.0, 256, 4.0, 0.0},
      {500, 0, 0, 1.0, 256, 0.1, 0.0},  {500, 0, 0, 0.0, 276, 1.0, 10.0},  // 20 DAC steps of 0.5 counts
      {714, 0, 0, 0.0, 236, 1.0, 10.0},  // the 700 series: a lower DAC value is brighter
  };
  double reference = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.model << " shutter " << c.shutter << " gain " << c.gain << " density "
                                      << c.density << " black " << c.black);
    sim::BenchSettings settings;
    settings.board.model = c.model;
    // The power has to leave room for the row with gain 4: pixels clipped at the 12-bit limit
    // would pull its ratio below 4.
    settings.beam.power = 2.0e5;
    settings.bench.attenuation = c.density;
    // Each row needs a fresh bench because the model is fixed at its start. In the first round
    // there is no handle to close and the reset does nothing.
    if (handle_ != INVALID_HANDLE_VALUE) handle_ = (CloseHandle(handle_), INVALID_HANDLE_VALUE);
    bench_.reset();
    Start(settings);
    // Centres the window on image row 272. Board rows count from the bottom, so 543 - 272 - 128 =
    // 143 is image row 400, and 256 rows from there reach up to image row 145.
    Configure(256, 256, 300, 543 - 272 - 128, 0, c.shutter, c.gain, c.black);
    std::vector<const std::byte*> infos;
    const std::vector<const std::byte*> buffers = MapBuffers(&infos);
    ASSERT_EQ(NextNote().message, 0x3404u);
    ASSERT_EQ(Run(true), ERROR_SUCCESS);
    ASSERT_EQ(Value(sim::code::kCaptureOk, 1), ERROR_SUCCESS);
    ASSERT_EQ(NextNote().message, 0x3402u);
    const auto* pixels = reinterpret_cast<const std::uint16_t*>(buffers[0]);
    const double corner = pixels[0];  // far from the beam: the dark level
    double light = 0;
    // Taking the dark level off each pixel leaves only the beam's light, so rows with different
    // black levels can share one reference.
    for (int i = 0; i < 256 * 256; ++i) light += pixels[i] - corner;
    if (reference == 0) reference = light;
    EXPECT_NEAR(corner, c.dark, 0.5);
    // The tolerance is relative, 1% of the expected value: 0.24 may be off by 0.0024 and 4.0 by
    // 0.04.
    EXPECT_NEAR(light / reference, c.light, 0.01 * c.light);
  }
}

// A card in the beam keeps the camera dark while the wheels turn and the
// table moves; taken out, the camera sees what the wheels now let through.
TEST_F(BoardTest, ABlockedBeamStaysDarkUntilFreedThenShowsTheWheelsLight) {
  sim::BenchSettings settings;
  settings.board.model = 500;
  settings.beam.power = 2.0e5;
  Start(settings);
  Configure(256, 256, 300, 543 - 272 - 128);
  std::vector<const std::byte*> infos;
  const std::vector<const std::byte*> buffers = MapBuffers(&infos);
  ASSERT_EQ(NextNote().message, 0x3404u);
  ASSERT_EQ(Run(true), ERROR_SUCCESS);
  // One capture's light above the dark corner, its buffer handed back.
  auto light = [&] {
    // Only buffer 1 is ever handed over, and only here, so the picture is always taken after the
    // test's latest change and no older capture can be waiting. EXPECT is used because ASSERT
    // returns void and this lambda returns a double.
    EXPECT_EQ(Value(sim::code::kCaptureOk, 1), ERROR_SUCCESS);
    const Note note = NextNote();
    EXPECT_EQ(note.message, 0x3402u);
    const auto* pixels = reinterpret_cast<const std::uint16_t*>(buffers[0]);
    double sum = 0;
    for (int i = 0; i < 256 * 256; ++i) sum += pixels[i] - pixels[0];
    return sum;
  };
  sim::MotorController& motor = bench_->motor();
  // Advances the clock in 50 ms steps until both axes rest. The board has no buffer meanwhile, so
  // the frames that pass leave no notifications behind.
  auto settle = [&] {
    while (motor.Moving(sim::MotorAxis::kX) || motor.Moving(sim::MotorAxis::kY)) time_.Advance(50);
  };
  const double open = light();  // the wheels as they start: ND 0
  // Ensures there is real light to compare with: open is the divisor of the ratio at the end, and
  // a dark start would make the blocked checks meaningless.
  ASSERT_GT(open, 1000.0);

  bench_->optical_bench().set_beam_blocked(true);
  // Exactly zero, since with no light and no read noise each pixel equals the corner.
  EXPECT_EQ(light(), 0.0);
  // 150 steps for six slots are 25 steps a slot.
  motor.UsbCommand("STY150");  // wheel A six slots on, from slot 1 to 7: ND 1.00
  motor.UsbCommand("SYC");
  // 5000 units for 50 mm are 100 units per millimetre.
  motor.UsbCommand("GX5000");  // the table 50 mm on
  settle();
  EXPECT_EQ(motor.WheelSlot(0), 7);
  EXPECT_EQ(motor.WheelSlot(1), 0);
  EXPECT_EQ(light(), 0.0);

  bench_->optical_bench().set_beam_blocked(false);
  EXPECT_DOUBLE_EQ(bench_->optical_bench().attenuation(), 1.0);
  // An attenuation of 1.0 is a density, so 10^-1 = 0.1 of the open light should arrive.
  EXPECT_NEAR(light() / open, 0.1, 0.002);
  ASSERT_EQ(Run(false), ERROR_SUCCESS);
}

TEST_F(BoardTest, ACountedRunStopsByItself) {
  Start();
  Configure(32, 32);
  EXPECT_EQ(NextNote().message, 0x3404u);
  ASSERT_EQ(Run(true, true, 2), ERROR_SUCCESS);
  ASSERT_EQ(Value(sim::code::kCaptureOk, 1), ERROR_SUCCESS);
  ASSERT_EQ(Value(sim::code::kCaptureOk, 2), ERROR_SUCCESS);
  // One buffer more than the two counted frames, so the third stays unfilled because the count ran
  // out and not for lack of a buffer.
  ASSERT_EQ(Value(sim::code::kCaptureOk, 3), ERROR_SUCCESS);
  EXPECT_EQ(NextNote().lparam, 1u);
  EXPECT_EQ(NextNote().lparam, 2u);
  EXPECT_EQ(NextNote(200).message, 0u);
  EXPECT_FALSE(bench_->frame_grabber().state().running);
}

TEST_F(BoardTest, LostSyncIsReportedAndStopsCapturing) {
  Start();
  Configure(32, 32);
  EXPECT_EQ(NextNote().message, 0x3404u);
  ASSERT_EQ(Run(true), ERROR_SUCCESS);
  // Sync goes before a buffer is handed over, so no capture can slip in ahead of the report of the
  // loss.
  bench_->frame_grabber().SetVideoSync(false);
  ASSERT_EQ(Value(sim::code::kCaptureOk, 1), ERROR_SUCCESS);
  Note note = NextNote();
  EXPECT_EQ(note.message, 0x3404u);
  EXPECT_EQ(note.lparam, 0u);
  EXPECT_EQ(NextNote(100).message, 0u);  // no sync, no frames
  bench_->frame_grabber().SetVideoSync(true);
  EXPECT_EQ(NextNote().lparam, 1u);
  // Neither the run nor the buffer had to be renewed: both outlast the loss, and buffer 1 is
  // filled once sync is back.
  EXPECT_EQ(NextNote().message, 0x3402u);
}

TEST_F(BoardTest, AWatchdogLeftAloneStopsTheRunWithACaptureError) {
  sim::BenchSettings settings;
  settings.board.watchdog_ms = 500;
  Start(settings);
  Configure(32, 32);
  EXPECT_EQ(NextNote().message, 0x3404u);
  ASSERT_EQ(Run(true), ERROR_SUCCESS);
  // Four rounds of 300 ms make 1200 ms, well past the 500 ms limit, so the run survives only if
  // each kick starts the time afresh.
  for (int i = 0; i < 4; ++i) {  // kicked in time, the run goes on
    testing_kit::PumpFor(300);
    ASSERT_EQ(Call(sim::code::kWatchdog, {}), ERROR_SUCCESS);
  }
  EXPECT_TRUE(bench_->frame_grabber().state().running);
  // No buffer was handed over, so no capture notification can come before the error. The 1000 ms
  // leave room for the 500 ms limit to pass.
  const Note note = NextNote(1000);
  EXPECT_EQ(note.message, 0x3401u);
  EXPECT_EQ(note.lparam, sim::kWatchdogError);
  EXPECT_FALSE(bench_->frame_grabber().state().running);
}

TEST_F(BoardTest, SmallerRequestsDoWhatTheySay) {
  Start();
  EXPECT_EQ(Call(sim::code::kTtl, {}), ERROR_SUCCESS);
  EXPECT_EQ(Call(sim::code::kTtl, {}), ERROR_SUCCESS);
  EXPECT_EQ(bench_->frame_grabber().state().ttl_pulses, 2);
  EXPECT_EQ(Value(sim::code::kTest, 3), ERROR_SUCCESS);
  EXPECT_EQ(bench_->frame_grabber().state().test_value, 3u);
  Configure(32, 32);
  ASSERT_EQ(Run(true), ERROR_SUCCESS);
  ASSERT_EQ(Value(sim::code::kCaptureOk, 1), ERROR_SUCCESS);
  // Sent while the run is on and a buffer is still with the board, so there is something to stop
  // and to take back.
  ASSERT_EQ(Call(sim::code::kRelease, {}), ERROR_SUCCESS);  // stops and takes the buffers back
  EXPECT_FALSE(bench_->frame_grabber().state().running);

  // A wait the program gives up on is cancelled.
  Overlapped overlapped;
  std::byte out[28];
  // After the release nothing is queued, so this wait stays pending and is counted in the board's
  // state until it is cancelled.
  EXPECT_FALSE(Wait(overlapped, out));
  EXPECT_EQ(bench_->frame_grabber().state().waits, 1u);
  ASSERT_TRUE(CancelIo(handle_));
  DWORD returned;
  // Waits for the cancelled request to end, which also has to happen before out and overlapped
  // leave scope.
  EXPECT_FALSE(GetOverlappedResult(handle_, &overlapped, &returned, TRUE));
  EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
  EXPECT_EQ(bench_->frame_grabber().state().waits, 0u);
}

TEST_F(BoardTest, TheTtlOutputTheFlashMemoryAndAReleaseThatEndsTheWaits) {
  Start();
  Bytes ttl(4);
  // The first 16-bit field is the output's level; 1 raises it, and the value 2 tried below is
  // refused.
  Put<std::uint16_t>(ttl, 0, 1);
  Put<std::uint16_t>(ttl, 2, 0x2008);
  EXPECT_EQ(Call(sim::code::kTtlOutput, ttl), ERROR_SUCCESS);
  EXPECT_TRUE(bench_->frame_grabber().state().ttl_level);
  Put<std::uint16_t>(ttl, 0, 2);
  EXPECT_EQ(Call(sim::code::kTtlOutput, ttl), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  EXPECT_EQ(Call(sim::code::kWriteFlash, Bytes{std::byte{0}, std::byte{0xFE}, std::byte{0xA5}, std::byte{0}}),
            ERROR_SUCCESS);
  Bytes read;
  // The first two bytes repeat those of the write and pick the same cell. The third, which carried
  // the value to write, is 0 here, so 0xA5 can only come from the memory.
  EXPECT_EQ(Call(sim::code::kReadFlash, Bytes{std::byte{0}, std::byte{0xFE}, std::byte{0}, std::byte{0}}, &read, 1),
            ERROR_SUCCESS);
  EXPECT_EQ(read, Bytes{std::byte{0xA5}});
  EXPECT_EQ(Call(sim::code::kReadFlash, Bytes(3), &read, 1), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  // Released with nothing waiting: no news left behind for a later wait.
  ASSERT_EQ(Call(sim::code::kRelease, {}), ERROR_SUCCESS);
  Overlapped overlapped;
  std::byte out[28];
  EXPECT_FALSE(Wait(overlapped, out));
  ASSERT_EQ(Call(sim::code::kRelease, {}), ERROR_SUCCESS);
  DWORD returned = 0;
  // A release completes the pending wait successfully with an end message, unlike CancelIo, which
  // makes it fail with ERROR_OPERATION_ABORTED.
  ASSERT_TRUE(GetOverlappedResult(handle_, &overlapped, &returned, TRUE));
  EXPECT_EQ(Get<std::uint32_t>(out, 4), sim::kMessageEndWait);
}

}  // namespace
