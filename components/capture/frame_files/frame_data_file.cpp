/*
 * Recognises, counts, loads and writes camera frames kept in data files of several layouts.
 * Detection turns a file into a type code; FrameStart then gives the first record's offset, and
 * CountFrames and LoadFrame go on from there, reading headers with ReadFrameHeader because Width
 * and Height decide where a record ends. For type 14 the first frame's size is used to reach a
 * later one without reading those between. The helpers share one stream, so its error state is
 * cleared before a seek: a failbit left by a short read would block the next one.
 */
#include "components/capture/frame_files/frame_data_file.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

#include "components/capture/exceptions/capture_exceptions.h"
#include "components/capture/frame_files/frame_header_ini.h"
#include "components/capture/frame_files/ini_text.h"
#include "components/capture/frame_files/old_frame_headers.h"
#include "platform/vcl/sys_utils.h"

namespace components::capture {
namespace {

using display::VCLHeader;

// A quarter of the int64 range, so two values up to this limit can be added without overflow. An
// offset that saturates here is past the end of the file and stops the walks, which go on only
// while p is below the file size.
constexpr std::int64_t kHuge = INT64_MAX / 4;  // beyond any file

// Both operands must lie within 0 to kHuge. Comparing against kHuge - b forms the sum only when it
// fits.
std::int64_t SaturatedAdd(std::int64_t a, std::int64_t b) { return a > kHuge - b ? kHuge : a + b; }

// `size` bytes at `offset`; bytes beyond the end read as zero.
std::vector<std::uint8_t> ReadPadded(std::istream& in, std::int64_t offset, std::size_t size) {
  std::vector<std::uint8_t> bytes(size, 0);
  in.clear();
  in.seekg(offset);
  // After a failed seek the read is skipped and the buffer stays zero; after a short read only its
  // tail does. The second clear() leaves the stream usable for the next caller.
  if (in) in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  in.clear();
  return bytes;
}

// Exactly `size` bytes, or "Stream read error".
std::string ReadWhole(std::istream& in, std::size_t size) {
  std::string bytes(size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  // Unlike ReadPadded, this reads from the current position and treats a short block as an error,
  // so the caller must have placed the stream.
  if (static_cast<std::size_t>(in.gcount()) != size) {
    in.clear();
    throw vcl::EReadError("Stream read error");
  }
  return bytes;
}

// Leaves the position at the end of the file, so callers must seek before they read. A failed
// tellg gives -1, which is reported as size 0.
std::int64_t FileSize(std::istream& in) {
  in.clear();
  in.seekg(0, std::ios::end);
  const std::int64_t size = in.tellg();
  in.clear();
  return size < 0 ? 0 : size;
}

// Stops at the first zero byte or after `size` bytes, since a stored field that is full has no
// terminator.
std::string CText(const std::uint8_t* bytes, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(bytes);
  return std::string(text, strnlen(text, size));
}

// Consumes the leading digits of `s` and returns their value; without any digit it returns nothing
// and leaves `s` alone. The cap of 1000000 keeps value * 10 + 9 within a 32-bit long however many
// digits follow.
std::optional<long> Digits(std::string_view& s) {
  std::size_t n = 0;
  long value = 0;
  while (n < s.size() && std::isdigit(static_cast<unsigned char>(s[n]))) {
    value = std::min(value * 10 + (s[n] - '0'), 1000000L);
    ++n;
  }
  if (n == 0) return std::nullopt;
  s.remove_prefix(n);
  return value;
}

// "integer.integer" at the start of the text, equal to major.minor.
bool HasNumber(std::string_view s, long major, long minor) {
  // Both parts are compared as integers and text after them is ignored: "3.01" and "3.1" both
  // equal 3, 1, while "2.5" is not 2, 50.
  const std::optional<long> a = Digits(s);
  if (!a || s.empty() || s.front() != '.') return false;
  s.remove_prefix(1);
  const std::optional<long> b = Digits(s);
  return b && *a == major && *b == minor;
}

bool HasVersion(std::string_view s, char letter, long major, long minor) {
  return !s.empty() && s.front() == letter && HasNumber(s.substr(1), major, minor);
}

std::string IniVersion(std::string_view text) { return IniText(text).String("Header", "Version"); }

// The file read as INI text: everything up to its first zero byte.
std::string TextUpToZero(std::istream& in) {
  in.clear();
  in.seekg(0);
  std::string text;
  char chunk[65536];
  while (in) {
    in.read(chunk, sizeof chunk);
    // The last chunk is usually short and sets failbit, yet its bytes count, so gcount() decides
    // how much to append and the loop condition ends the reading afterwards.
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    const char* zero = static_cast<const char*>(std::memchr(chunk, 0, got));
    text.append(chunk, zero ? static_cast<std::size_t>(zero - chunk) : got);
    if (zero) break;
  }
  in.clear();
  return text;
}

// Must run before RecordSize is used: two negative sizes would multiply to a plausible positive
// pixel count, and one negative size would give a record of negative length.
void CheckSize(std::int32_t width, std::int32_t height) {
  if (width < 0 || height < 0) throw EFrameError("", 162);
}

}  // namespace

std::int64_t FrameStart(std::uint8_t type) {
  if (type == kTypeF300) return kSetupBlock;
  // The range test relies on codes 10 to 13 being consecutive.
  if (type >= kTypeY290Image && type <= kTypeH290Ini) return kOldSetupBlock;
  return 0;
}

std::int64_t HeaderBlockSize(std::uint8_t type) {
  switch (type) {
    case kTypeM290:
    case kTypeM300:
    case kTypeM301:
    case kTypeV080:
    case kTypeV100:
    case kTypeV200:
    case kTypeV250:
      return kOldHeaderBlock;
    case kTypeY290Image:
    case kTypeH290Image:
      return display::kVCLHeaderSize;
    case kTypeF300:
      return kSetupBlock;
    case kTypeM400:
    case kTypeV400:
    case kTypeY290Ini:
    case kTypeH290Ini:
      return kOldSetupBlock;
    default:
      return 0;
  }
}

int PixelBytes(std::uint8_t type) { return type == kTypeF300 ? 4 : 2; }

std::int64_t RecordSize(std::uint8_t type, std::int32_t width, std::int32_t height) {
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;  // below 2^62
  // The limit is kHuge / 4 because 4 is the largest PixelBytes, so the product never exceeds
  // kHuge. A 640 x 480 frame of type 14 has 307200 pixels, hence 1228800 bytes, and with its
  // 65536-byte block a record of 1294336.
  const std::int64_t bytes = pixels > kHuge / 4 ? kHuge : pixels * PixelBytes(type);
  return SaturatedAdd(HeaderBlockSize(type), bytes);
}

std::uint8_t DetectFrameFileVersion(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return 0;
  const std::int64_t size = FileSize(in);
  const std::vector<std::uint8_t> start = ReadPadded(in, 0, 1770);
  const std::vector<std::uint8_t> image = ReadPadded(in, kOldSetupBlock, display::kVCLHeaderSize);
  std::string v16, v64, v0;
  // Version texts found at offsets 16384, 65536 and 0. Each stays empty when the file is too short
  // for its test: below 32768 bytes none is read, below 131072 only the one at 16384. The size
  // tests also keep ReadWhole from throwing here.
  if (size >= 2 * kOldSetupBlock) {
    in.seekg(kOldSetupBlock);
    v16 = IniVersion(ReadWhole(in, kOldSetupBlock));
    if (size >= 2 * kSetupBlock) {
      in.seekg(kSetupBlock);
      v64 = IniVersion(ReadWhole(in, kSetupBlock));
      v0 = IniVersion(TextUpToZero(in));
    }
  }

  // The order of the tests matters, because the first version text found decides: an unknown one
  // gives 0 at once instead of falling through to the older layouts.
  if (!v64.empty()) return v64 == "f3.00" ? kTypeF300 : v64 == "m4.00" ? kTypeM400 : 0;
  if (!v16.empty()) return v16 == "y2.90" ? kTypeY290Ini : v16 == "h2.90" ? kTypeH290Ini : 0;
  const std::string version = CText(image.data(), 8);
  // Binary headers of types 10 and 12 carry a second version text at byte 2084. Its first
  // character is skipped and only the number has to be 2.90, so a chance match of the first text
  // alone is rejected.
  const std::string copy = CText(image.data() + 2084, 8);
  for (const auto& [letter, type] : {std::pair{'y', kTypeY290Image}, std::pair{'h', kTypeH290Image}}) {
    if (HasVersion(version, letter, 2, 90)) {
      return !copy.empty() && HasNumber(std::string_view(copy).substr(1), 2, 90) ? type : 0;
    }
  }
  if (!v0.empty() && v0.front() == 'm') return v0 == "m4.00" ? kTypeM400 : 0;
  const std::string head = CText(start.data(), 1770);
  if (HasVersion(head, 'm', 2, 90)) return kTypeM290;
  if (HasVersion(head, 'm', 3, 0)) return kTypeM300;
  if (HasVersion(head, 'm', 3, 1)) return kTypeM301;
  // An INI version at the start that begins with 'v' skips the binary tests and is settled by the
  // last return.
  if (v0.empty() || v0.front() != 'v') {
    const std::string v = CText(start.data(), 1499);
    if (HasVersion(v, 'v', 0, 80)) return kTypeV080;
    if (HasVersion(v, 'v', 1, 0)) return kTypeV100;
    if (HasVersion(v, 'v', 2, 0)) return kTypeV200;
    if (HasVersion(v, 'v', 2, 50)) return kTypeV250;
    return 0;
  }
  return v0 == "v4.00" ? kTypeV400 : 0;
}

void ReadFrameHeader(std::istream& in, std::uint8_t type, VCLHeader& header) {
  // Fields that a layout does not supply stay zero; the INI reader, for one, never sets Version.
  header = VCLHeader{};
  // Reads at the current position and fills a block cut short by the end of the file with zeros,
  // so the binary layouts do not throw where the INI ones do.
  auto padded = [&](std::size_t size) {
    std::vector<std::uint8_t> bytes(size, 0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    in.clear();
    return bytes;
  };
  switch (type) {
    case kTypeM290:
    case kTypeM300:
    case kTypeM301:
    case kTypeV080:
    case kTypeV100:
    case kTypeV200:
    case kTypeV250: {
      const std::vector<std::uint8_t> b = padded(kOldHeaderBlock);
      const OldHeaderBlock block(b.data(), kOldHeaderBlock);
      if (type == kTypeM290) ConvertHeaderM290(header, block);
      if (type == kTypeM300) ConvertHeaderM300(header, block);
      if (type == kTypeM301) ConvertHeaderM301(header, block);
      if (type == kTypeV080) ConvertHeaderV080(header, block);
      if (type == kTypeV100) ConvertHeaderV100(header, block);
      if (type == kTypeV200) ConvertHeaderV200(header, block);
      if (type == kTypeV250) ConvertHeaderV250(header, block);
      break;
    }
    case kTypeV400: {
      VFileHeader250 record;
      // Type 9 stores as INI text what type 8 stores as bytes: the text is first turned into the
      // old binary record, which then takes the type 8 conversion.
      ReadOldIniHeader(record, ReadWhole(in, kOldSetupBlock));
      ConvertHeaderV250(header, std::span<const std::uint8_t, 1499>(record.bytes));
      break;
    }
    case kTypeY290Image:
    case kTypeH290Image: {
      const std::vector<std::uint8_t> b = padded(display::kVCLHeaderSize);
      CopyFileHeader(header, std::span<const std::uint8_t, display::kVCLHeaderSize>(b.data(), b.size()));
      break;
    }
    case kTypeY290Ini:
    case kTypeH290Ini:
      ReadIniFrameHeader(header, ReadWhole(in, kOldSetupBlock));
      break;
    case kTypeF300:
      ReadIniFrameHeader(header, ReadWhole(in, kSetupBlock));
      break;
    default:
      break;  // type 4's header is Morvane's own and is not converted
  }
}

int CountFrames(const std::string& file) {
  const std::uint8_t type = DetectFrameFileVersion(file);
  if (type == 0) return 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) return 0;
  const std::int64_t size = FileSize(in);
  std::int64_t p = FrameStart(type);
  VCLHeader header;
  // One header is enough here, as the rest of the file is divided by the first frame's record
  // size. With records of 1294336 bytes, a file of 65536 + 3 * 1294336 gives 3; a partial record
  // at the end is not counted.
  if (type == kTypeF300) {
    if (p >= size) return 0;
    in.seekg(p);
    ReadFrameHeader(in, type, header);
    CheckSize(header.Width, header.Height);
    // An empty frame is its header block alone.
    const std::int64_t count = (size - kSetupBlock) / RecordSize(type, header.Width, header.Height);
    return static_cast<int>(std::min<std::int64_t>(count, INT_MAX));
  }
  int count = 0;
  while (p < size && count < INT_MAX) {
    in.clear();
    in.seekg(p);
    ReadFrameHeader(in, type, header);
    CheckSize(header.Width, header.Height);  // a step backwards would never end
    // These layouts may change size from frame to frame, so each header is read to find the next.
    // A frame counts as soon as its record starts before the end of the file, even if its pixels
    // are cut short.
    p = SaturatedAdd(p, RecordSize(type, header.Width, header.Height));
    ++count;
  }
  return count;
}

int WideningShift(std::int32_t pixel_bits) {
  // Widened to 64 bits before the sign is dropped, since negating the smallest int32 would
  // overflow. 12 bits give a shift of 4, -14 give 6, and 8 or fewer give 0.
  const std::int64_t s = (pixel_bits < 0 ? -static_cast<std::int64_t>(pixel_bits) : pixel_bits) - 8;
  return static_cast<int>(std::clamp<std::int64_t>(s, 0, 16));
}

void WidenPixels(std::span<const std::uint8_t> stored, std::span<int> out, int shift) {
  const std::size_t n = std::min(stored.size() / 2, out.size());
  for (std::size_t c = 0; c < n; ++c) {
    std::int16_t v;
    // memcpy because the stored bytes need not be aligned for int16; they are taken in the
    // machine's byte order. Multiplying instead of shifting keeps negative pixels well defined: -3
    // with shift 4 becomes -48.
    std::memcpy(&v, stored.data() + 2 * c, 2);
    out[c] = static_cast<int>(v) * (1 << shift);  // within int32 for shifts up to 16
  }
}

std::string FrameSizeMessage(std::int32_t width, std::int32_t height, std::int32_t x, std::int32_t y) {
  return "File frame size (" + std::to_string(width) + "x" + std::to_string(height) +
         ") does not match the current camera (" + std::to_string(x) + "x" + std::to_string(y) + ")";
}

void LoadFrame(display::TVCLFrame<int>* destination, const std::string& file, int n) {
  const std::uint8_t type = DetectFrameFileVersion(file);
  if (type == 0) throw EFrameError("", 161);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw vcl::EFOpenError("Cannot open file " + file);
  const std::int64_t size = FileSize(in);
  std::int64_t p = FrameStart(type);
  VCLHeader scratch;
  if (n < 1) throw EFrameError("", 162);
  // On leaving the loop, scratch holds the header of frame n and p is the end of its record; the
  // pixel offsets below are computed back from that end.
  for (int i = 0; i < n; ++i) {
    if (p >= size) throw EFrameError("", 162);
    in.clear();
    in.seekg(p);
    ReadFrameHeader(in, type, scratch);
    CheckSize(scratch.Width, scratch.Height);
    if (type == kTypeF300) {
      const std::int64_t record = RecordSize(type, scratch.Width, scratch.Height);  // the block alone when empty
      // Jumps over the frames between the first and the wanted one, taking them to be as large as
      // the first. For n = 5, i becomes 3 and p becomes 65536 + 3 records; the addition below
      // makes it 4 records, where frame 5 starts, and the next pass reads its own header.
      if (i < n - 2) {
        i = n - 2;
        p = SaturatedAdd(kSetupBlock, (n - 2) > kHuge / record ? kHuge : (n - 2) * record);
      }
      p = SaturatedAdd(p, record);
    } else {
      p = SaturatedAdd(p, RecordSize(type, scratch.Width, scratch.Height));
    }
  }
  // Checked only after the walk, so a wrong type or a missing frame is reported before an unusable
  // destination.
  if (!destination || !destination->GetHeader()) throw EFrameError("", 165);
  // A type-14 frame without pixels loads its header into any frame that can
  // take it; every other frame only into one of its own size.
  const bool empty = type == kTypeF300 && (scratch.Width == 0 || scratch.Height == 0);
  const bool same = scratch.Width == destination->GetCols() && scratch.Height == destination->GetRows();
  // The loaded frame carries the current version text whatever layout it came from. It has to be
  // set before SetHeader takes the header over.
  std::memcpy(scratch.Version, display::kFrameVersion, sizeof display::kFrameVersion);
  if ((!empty && !same) || !destination->SetHeader(scratch)) {
    throw EFrameError(FrameSizeMessage(scratch.Width, scratch.Height, destination->GetCols(), destination->GetRows()),
                      160);
  }

  const std::int64_t w = scratch.Width, h = scratch.Height;
  int* pixels = destination->GetData();
  if (type == kTypeF300) {
    const std::int64_t bytes = 4 * w * h;
    if (bytes == 0) return;
    in.clear();
    in.seekg(p - bytes);
    in.read(reinterpret_cast<char*>(pixels), static_cast<std::streamsize>(bytes));
    const std::int64_t got = in.gcount();
    // A frame cut short by the end of the file: what is missing reads as zero.
    std::memset(reinterpret_cast<char*>(pixels) + got, 0, static_cast<std::size_t>(bytes - got));
    return;
  }
  in.clear();
  in.seekg(p - 2 * w * h);
  const int shift = WideningShift(scratch.PixelBits);
  // Older layouts are read row by row through a small buffer, since int16 pixels cannot go
  // straight into the int destination. The row is zeroed each time, so a file that ends early
  // leaves zeros and not the previous row.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(2 * w));
  for (std::int64_t r = 0; r < h; ++r) {
    std::fill(row.begin(), row.end(), 0);
    in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(row.size()));
    in.clear();
    WidenPixels(row, std::span<int>(pixels + r * w, static_cast<std::size_t>(w)), shift);
  }
}

// Writes at the stream's current position and adds no setup block: the caller must have the first
// record begin at 65536, where FrameStart sends the readers.
void WriteFrameRecord(std::ostream& out, const display::TVCLFrame<int>& frame) {
  const VCLHeader* header = frame.GetHeader();
  if (!header) throw EFrameError("", 165);
  std::string block = WriteFrameHeaderIni(*header);
  block.resize(kSetupBlock, '\0');  // the text is a few kilobytes at most
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
  // A negative Height counts as 0, so two negative sizes cannot yield a positive count; in that
  // case only the header block is written.
  const std::int64_t pixels = static_cast<std::int64_t>(header->Width) * std::max(header->Height, 0);
  if (pixels > 0) {
    out.write(reinterpret_cast<const char*>(frame.GetData()), static_cast<std::streamsize>(4 * pixels));
  }
}

}  // namespace components::capture
