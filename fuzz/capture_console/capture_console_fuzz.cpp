// Input: byte 0 picks the memory the rest becomes (even: the frame mapping
// "Heli3_1", odd: "HIIICommand"), of exactly the rest's size.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "components/capture/subscriber/console_blocks.h"
#include "components/capture/subscriber/helivex3_subscriber.h"
#include "fuzz/kit/fuzz_kit.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "platform/win/send.h"
#include "platform/win/shared_memory.h"

namespace {

namespace cap = components::capture;

// The block readers on the bytes as they are, padded where a whole block is needed.
void ReadBlocks(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> mapping(cap::kFrameMappingBytes, 0);
  std::copy_n(bytes.begin(), std::min(bytes.size(), mapping.size()), mapping.begin());
  const std::span<const std::uint8_t, cap::kFrameMappingBytes> whole(mapping.data(), mapping.size());
  const cap::CameraBlockValues camera = cap::ReadCameraBlock(cap::CameraBlockOf(whole));
  if (camera.HScale < 0 || camera.VScale < 0) fuzz_kit::Fail("a negative pitch from an unsigned word");
  // 124 x 124 pixels, the console's frame, make 15376.
  if (cap::FramePixelsHalved(cap::FrameOf(whole)).size() != 15376u) fuzz_kit::Fail("a frame of another size");
  // CommandText gets the unpadded bytes, so a text with no zero in it must stop at the input's
  // end.
  const std::string text = cap::CommandText(bytes);
  if (text.size() > cap::kCommandTextMax || text.find('\0') != std::string::npos) fuzz_kit::Fail("a text past its end");
  cap::ParseSerialList(text);
}

// The application owns the form and the form owns the subscriber, so app must stay the first
// member: members are initialised in order of declaration.
struct Host {
  vcl::TApplication app;
  vcl::TForm* form = new vcl::TForm(&app);
  cap::THeliVex3Subscriber* subscriber = new cap::THeliVex3Subscriber(form);
  Host() { subscriber->SetParent(form); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz_kit::ScratchHome();
  static Host* host = new Host;  // lives for the run
  const std::vector<std::uint8_t> bytes(data + 1, data + size);
  ReadBlocks(bytes);

  const bool command = data[0] & 1;
  // A mapping backed by the paging file cannot have size zero, so an input of the selector byte
  // alone gets one byte.
  const DWORD length = static_cast<DWORD>(std::max<std::size_t>(bytes.size(), 1));
  HANDLE mapping = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, length,
                                     command ? cap::kHeliCommandName : "Heli3_1");
  if (!mapping) return 0;
  if (void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, length)) {
    std::copy(bytes.begin(), bytes.end(), static_cast<std::uint8_t*>(view));
    UnmapViewOfFile(view);
  }
  cap::THeliVex3Subscriber& s = *host->subscriber;
  // The subscriber outlives the input, so the flag of an earlier frame is cleared before the next
  // is announced.
  s.NewFrame = false;
  // SendMessage returns after the window has handled the message, so the reads below follow the
  // frame event.
  SendMessage(s.Handle(), cap::kHeliSubscribe, 1, 1);  // a frame announced on tab 1
  const std::string list = s.GetSerialList();
  if (list.size() > cap::kCommandTextMax) fuzz_kit::Fail("a serial list past the memory");
  cap::VariantArray out;
  s.GetSerialList(&out);
  s.GetData(&out);
  // The handle stays open until the reads are done, since it keeps the named memory alive. Left
  // open any longer, it would make a later CreateFileMapping of the same name return this mapping
  // with its old size.
  CloseHandle(mapping);
  return 0;
}

void BeamFuzzMakeSeeds(const std::filesystem::path& folder) {
  // Byte 0 is the selector, so each offset into the mapping is shifted by one.
  std::string frame(1 + cap::kFrameMappingBytes, '\0');
  frame[0] = 0;
  const std::int16_t minus_three = -3;
  std::memcpy(&frame[1], &minus_three, 2);
  frame[1 + cap::kConsoleBlockOffset + 15] = 6;  // state 2 | 4
  frame[1 + cap::kCameraBlockOffset + 226] = 10;
  frame[1 + cap::kCameraBlockOffset + 238] = '1';
  fuzz_kit::WriteSeed(folder, "frame_mapping", frame);
  fuzz_kit::WriteSeed(folder, "frame_mapping_short", frame.substr(0, 1 + 30000));
  // After the selector come 6 characters and 1017 zeros, 1023 bytes; the next seed has 1024 digits
  // and no zero to end them.
  fuzz_kit::WriteSeed(folder, "serial_list", std::string("\x01") + "12,7,x" + std::string(1017, '\0'));
  fuzz_kit::WriteSeed(folder, "serial_list_no_end", "\x01" + std::string(1024, '5'));
  fuzz_kit::WriteSeed(folder, "serial_list_long", "\x01" + std::string("1,2,3,4,5,6,7,8,9,10,11,12") + '\0');
  fuzz_kit::WriteSeed(folder, "command_short", std::string("\x01") + "1234");
}
