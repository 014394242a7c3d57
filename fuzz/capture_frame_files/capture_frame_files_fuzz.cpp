// The capture library's frame data files: a file made from the input is
// detected, counted and read frame by frame into a small frame, and the input
// is read as a stored header of every type.
//
// Input: where the bytes go (1 byte: 0 at the file's start, 1 after a
// 16,384-byte setup block, 2 after a 65,536-byte one), how many KiB of zero
// bytes follow them (1 byte), then the bytes. Beyond the sanitizers it checks
// that a loaded frame has the destination's size, and that an INI header read
// and written again reads back to the same text.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "components/capture/exceptions/capture_exceptions.h"
#include "components/capture/frame_files/frame_data_file.h"
#include "components/capture/frame_files/frame_header_ini.h"
#include "fuzz/kit/fuzz_kit.h"
#include "platform/vcl/exceptions.h"

namespace cap = components::capture;
using components::display::TVCLFrame;
using components::display::VCLHeader;

namespace {

std::string Layout(std::uint8_t where, std::uint8_t tail_kib, std::string_view bytes) {
  const std::size_t lead = where % 3 == 1 ? 16384 : where % 3 == 2 ? 65536 : 0;
  std::string file(lead, '\0');
  file.append(bytes);
  file.append(static_cast<std::size_t>(tail_kib) * 1024, '\0');
  return file;
}

std::string Record14(int w, int h, const char* notes) {
  VCLHeader header;
  std::copy_n("f3.00", 6, header.Version);
  header.Width = w;
  header.Height = h;
  header.Flags = 0x10;
  std::copy_n(notes, std::char_traits<char>::length(notes) + 1, header.Notes);
  TVCLFrame<int> frame(h, w);
  frame.SetHeader(header);
  for (int i = 0; i < w * h; ++i) frame.GetData()[i] = i * 3 - 7;
  std::ostringstream out;
  cap::WriteFrameRecord(out, frame);
  std::string record = out.str();
  // The header text and the pixels; the zero bytes between come from the tail.
  const std::string text = record.substr(0, record.find('\0'));
  return text + std::string(65536 - text.size(), '\0') + record.substr(65536);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string path = (fuzz_kit::ScratchHome() / "frames.dat").string();
  std::ofstream(path, std::ios::binary | std::ios::trunc) << Layout(data[0], data[1], bytes);

  try {
    cap::DetectFrameFileVersion(path);
    const int count = cap::CountFrames(path);
    for (int n = 1; n <= std::min(count, 3) + 1; ++n) {
      TVCLFrame<int> frame(4, 4);
      try {
        cap::LoadFrame(&frame, path, n);
        const auto& h = *frame.GetHeader();
        const bool empty = h.Width == 0 || h.Height == 0;  // a type-14 frame without pixels
        if (!empty && (h.Width != 4 || h.Height != 4)) fuzz_kit::Fail("frame of another size");
      } catch (const cap::EFrameError&) {
      }
    }
  } catch (const vcl::Exception&) {
  }

  for (std::uint8_t type = 0; type <= 15; ++type) {
    std::istringstream in(bytes);
    VCLHeader header;
    try {
      cap::ReadFrameHeader(in, type, header);
    } catch (const vcl::Exception&) {
    }
  }

  try {
    VCLHeader once;
    cap::ReadIniFrameHeader(once, bytes);
    const std::string text = cap::WriteFrameHeaderIni(once);
    VCLHeader twice;
    cap::ReadIniFrameHeader(twice, text);
    std::copy_n(once.Version, 8, twice.Version);
    if (cap::WriteFrameHeaderIni(twice) != text) fuzz_kit::Fail("header text does not read back to itself");
  } catch (const vcl::Exception&) {
  }
  return 0;
}

void BeamFuzzMakeSeeds(const std::filesystem::path& folder) {
  auto seed = [&](const char* name, std::uint8_t where, std::uint8_t tail, const std::string& bytes) {
    fuzz_kit::WriteSeed(folder, name, std::string{static_cast<char>(where), static_cast<char>(tail)} + bytes);
  };
  // Written by this library: two 4 x 4 frames after the setup block.
  seed("f300-two-frames", 2, 0, Record14(4, 4, "bench,\"a b\"") + Record14(4, 4, ""));
  seed("f300-width-4096", 2, 0, Record14(4, 4, "").replace(0, 0, "[Header]\r\nWidth=4096\r\n"));

  auto old = [](const char* version, std::size_t w_at, std::size_t h_at, std::size_t flags_at, bool narrow) {
    std::string block(2048, '\0');
    block.replace(0, std::char_traits<char>::length(version), version);
    const std::int32_t four = 4;
    block.replace(w_at, narrow ? 2 : 4, reinterpret_cast<const char*>(&four), narrow ? 2 : 4);
    block.replace(h_at, narrow ? 2 : 4, reinterpret_cast<const char*>(&four), narrow ? 2 : 4);
    block[flags_at] = 0x10;
    block[593] = 12;  // PixelBits of the m-records and the later v-records
    return block + std::string(32, '\x01');
  };
  seed("m290", 0, 0, old("m2.90", 1187, 1191, 1489, false));
  seed("m300", 0, 0, old("m3.00", 1187, 1191, 1542, false));
  seed("m301-two", 0, 0, old("m3.01", 1187, 1191, 1546, false) + old("m3.01", 1187, 1191, 1546, false));
  seed("v080", 0, 0, old("v0.80", 578, 580, 606, true));
  seed("v100", 0, 0, old("v1.00", 1218, 1222, 1258, false));
  seed("v200", 0, 0, old("v2.00", 1182, 1186, 1222, false));
  std::string v250 = old("v2.50", 1182, 1186, 1222, false);
  v250[8] = 99, v250[12] = 25, v250[16] = 12, v250[21] = 13;
  seed("v250", 0, 0, v250);
  seed("v400-ini", 0, 128,
       "[Header]\r\nVersion=v4.00\r\nDate=12/25/99\r\nTime=13:45:30.50\r\n[Capture]\r\nCaptureSize=4,4\r\n"
       "[Camera]\r\nPixelBits=12\r\n");
  std::string image(2096, '\0');
  image.replace(0, 5, "y2.90");
  image.replace(2084, 5, "Y2.90");
  image[16] = 4, image[20] = 4, image[2044] = 0x10;
  seed("y290-image", 1, 0, image + std::string(32, '\x02'));
  seed("h290-ini", 1, 17, "[Header]\r\nVersion=h2.90\r\nWidth=4\r\nHeight=4\r\nNotes0=a\r\nNotes2=b\r\n");
  seed("m400-morvane", 0, 128, "[Header]\r\nVersion=m4.00\r\n[Camera]\r\nPixelBits=12\r\n");
}
