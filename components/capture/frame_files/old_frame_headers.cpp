/*
 * Moves older stored headers into a VCLHeader by reading single fields at fixed byte offsets. The
 * m-records go through one shared converter that is handed the offset of the flags, the v-records
 * through another that is handed a table of offsets, and the public functions do little more than
 * pick those. The older INI text takes a detour: it is first written into the v2.50 record at the
 * offsets the v-record converter reads, so both sides have to change together. The converters
 * leave each field they do not assign as the caller had it.
 */
#include "components/capture/frame_files/old_frame_headers.h"

#include <cstdio>
#include <cstring>

#include "components/capture/frame_files/ini_text.h"
#include "platform/vcl/date_time.h"

namespace components::capture {
namespace {

using display::VCLHeader;

// Copies bytes instead of casting the pointer, because offsets such as 593 and 597 are not aligned
// for their types. The offset is not checked: offset plus the size of T must stay inside the span.
template <class T>
T At(std::span<const std::uint8_t> bytes, std::size_t offset) {
  T v{};
  std::memcpy(&v, bytes.data() + offset, sizeof v);  // the files are little-endian, as this host
  return v;
}

template <class T>
void Put(std::span<std::uint8_t> bytes, std::size_t offset, T v) {
  std::memcpy(bytes.data() + offset, &v, sizeof v);
}

// The m-records share their layout up to the results' end.
void ConvertM(VCLHeader& h, OldHeaderBlock b, std::size_t flags_at) {
  auto& r = h.Results;
  h.PixelBits = At<std::int32_t>(b, 593);
  h.PixelHScale = At<double>(b, 597);
  h.PixelVScale = At<double>(b, 605);
  h.Width = At<std::int32_t>(b, 1187);
  h.Height = At<std::int32_t>(b, 1191);
  r.FrameTotal.Value = At<double>(b, 1389);
  r.ApertureTotal.Value = At<double>(b, 1397);
  r.ApertureFrac.Value = At<double>(b, 1405);
  r.Peak.Value = At<double>(b, 1413);
  r.Valley.Value = At<double>(b, 1421);
  r.PeakLocX.Value = At<std::int32_t>(b, 1429);
  r.PeakLocY.Value = At<std::int32_t>(b, 1433);
  r.CentroidX.Value = At<double>(b, 1437);
  r.CentroidY.Value = At<double>(b, 1445);
  r.BeamWidthX.Value = At<double>(b, 1453);
  r.BeamWidthY.Value = At<double>(b, 1461);
  r.Diameter.Value = At<double>(b, 1469);
  r.ZLocation.Value = At<std::int32_t>(b, 1477);
  r.WheelA.Value = At<std::int32_t>(b, 1481);
  r.WheelB.Value = At<std::int32_t>(b, 1485);
  // The complete bit is added to whatever was stored, so 0x100 comes out as 0x110. AC is the int32
  // directly after the flags.
  h.Flags = At<std::int32_t>(b, flags_at) | display::kFlagComplete;
  h.AC = At<std::int32_t>(b, flags_at + 4);
}

// Offsets of one v-record column.
struct VLayout {
  // The two scales are doubles in either case; only the integer fields change width.
  bool narrow;  // int16 fields
  std::size_t height, width, bits, resolution, hscale, vscale, flags, ac;
};

// Height stands first in the initializer although the width comes first in the record.
constexpr VLayout kV080{true, 580, 578, 222, 582, 224, 232, 606, 608};
constexpr VLayout kV100{false, 1222, 1218, 590, 1226, 594, 602, 1258, 1262};
// Serves v2.50 too, and ReadOldIniHeader writes to these same offsets.
constexpr VLayout kV200{false, 1186, 1182, 593, 1190, 597, 605, 1222, 1226};

void ConvertV(VCLHeader& h, std::span<const std::uint8_t> b, const VLayout& l) {
  // Widening from int16 keeps the sign: stored bytes 0xFFFE give -2, not 65534.
  auto integer = [&](std::size_t at) -> std::int32_t {
    return l.narrow ? At<std::int16_t>(b, at) : At<std::int32_t>(b, at);
  };
  h.Height = integer(l.height);
  h.Width = integer(l.width);
  h.PixelBits = integer(l.bits);
  h.CaptureResolution = integer(l.resolution);
  h.PixelHScale = At<double>(b, l.hscale);
  h.PixelVScale = At<double>(b, l.vscale);
  h.Flags = integer(l.flags) | display::kFlagComplete;
  h.AC = integer(l.ac);
}

}  // namespace

// Here the flags follow WheelB (1485 + 4) directly; the next two records hold them 53 and 57 bytes
// further on.
void ConvertHeaderM290(VCLHeader& h, OldHeaderBlock b) { ConvertM(h, b, 1489); }
void ConvertHeaderM300(VCLHeader& h, OldHeaderBlock b) { ConvertM(h, b, 1542); }
void ConvertHeaderM301(VCLHeader& h, OldHeaderBlock b) { ConvertM(h, b, 1546); }

void ConvertHeaderV080(VCLHeader& h, OldHeaderBlock b) { ConvertV(h, b, kV080); }
void ConvertHeaderV100(VCLHeader& h, OldHeaderBlock b) { ConvertV(h, b, kV100); }
void ConvertHeaderV200(VCLHeader& h, OldHeaderBlock b) { ConvertV(h, b, kV200); }

void ConvertHeaderV250(VCLHeader& h, std::span<const std::uint8_t, 1499> b) {
  ConvertV(h, b, kV200);
  // Only the low 16 bits count: 0x10000 + 2001 gives 2001.
  const int year = At<std::uint32_t>(b, 8) & 0xFFFF;
  const int day = At<std::uint32_t>(b, 12) & 0xFFFF;
  const int month = At<std::uint32_t>(b, 16) & 0xFFFF;
  const vcl::TDateTime date = vcl::EncodeDate(year, month, day);
  // The bytes are stored as minute, hour, hundredths, second from offset 20, hence the crossed
  // indices; 50 hundredths become 500 ms.
  const vcl::TDateTime time = vcl::EncodeTime(b[21], b[20], b[23], b[22] * 10);
  h.DateTime = date + time;
}

void ReadOldIniHeader(VFileHeader250& record, std::string_view text) {
  record.bytes.fill(0);
  const std::span<std::uint8_t> r(record.bytes);
  const IniText ini(text);
  int month = 0, day = 0, year = 0;
  // At most two digits are taken per number, so "12/25/1999" yields year 19. Numbers that are not
  // read stay 0, and a zero date makes ConvertHeaderV250 throw later, not this function.
  std::sscanf(ini.String("Header", "Date").c_str(), "%2d/%2d/%2d", &month, &day, &year);
  Put<std::uint32_t>(r, 8, static_cast<std::uint32_t>(year));
  Put<std::uint32_t>(r, 12, static_cast<std::uint32_t>(day));
  Put<std::uint32_t>(r, 16, static_cast<std::uint32_t>(month));
  int hour = 0, minute = 0, second = 0, hund = 0;
  std::sscanf(ini.String("Header", "Time").c_str(), "%d:%d:%d.%d", &hour, &minute, &second, &hund);
  r[20] = static_cast<std::uint8_t>(minute);
  r[21] = static_cast<std::uint8_t>(hour);
  r[22] = static_cast<std::uint8_t>(hund);
  r[23] = static_cast<std::uint8_t>(second);
  int width = 0, height = 0;
  std::sscanf(ini.String("Capture", "CaptureSize").c_str(), "%d,%d", &width, &height);
  Put<std::int32_t>(r, 1182, width);
  Put<std::int32_t>(r, 1186, height);
  Put<std::int32_t>(r, 1190, ini.Integer("Capture", "CaptureResolution"));
  Put<std::int32_t>(r, 593, ini.Integer("Camera", "PixelBits"));
  Put<double>(r, 597, ini.Decimal("Camera", "PixelHScale"));
  Put<double>(r, 605, ini.Decimal("Camera", "PixelVScale"));
  Put<std::int32_t>(r, 1222, ini.Integer("Header", "Flags"));
  Put<std::int32_t>(r, 1226, ini.Integer("Header", "AC"));
}

// Replaces the whole header, unlike the converters above, which keep the fields they do not name.
void CopyFileHeader(VCLHeader& header, std::span<const std::uint8_t, display::kVCLHeaderSize> image) {
  header = display::LoadHeaderImage(image);
}

}  // namespace components::capture
