// Reading one record header of any kind the reader knows.
#include <cstring>
#include <string>
#include <string_view>

#include "morvane/frame_files/frame_file.h"
#include "morvane/frame_files/frame_header_text.h"
#include "morvane/frame_files/old_frame_headers.h"
#include "morvane/persist/file_io.h"
#include "platform/win/files.h"

namespace morvane {
namespace {

// Turns the bytes in front of one record's pixels into a ZEVHeader. ReadRecordHeader asks
// RecordHeaderBytes how much to read and passes those bytes to RecordHeaderFromBytes, which picks
// the parser by version; the binary versions go through ReadOld to ConvertOldHeader. vFalcory
// takes nothing from the file's header: the target becomes a copy of the caller's own header, and
// the file position just moves past the block.
template <class Old>
bool ReadOld(const unsigned char* area, ZEVHeader* target) {
  static_assert(sizeof(Old) <= kOldHeaderArea);
  Old old;
  // Reads only the header's own bytes, such as 1,766 for 2.90; the caller has already checked that
  // the full area is there.
  std::memcpy(old.bytes, area, sizeof old.bytes);
  ConvertOldHeader(target, &old);
  return true;
}

}  // namespace

std::size_t RecordHeaderBytes(HEADER_VERSION version) {
  switch (version) {
    case v400:
    case vFalcory:
      return kHeaderBlockSize;
    case v290:
    case v300:
    case v301:
    case v302:
      return kOldHeaderArea;
    case VERSION_ERROR:
      return 0;
  }
  return 0;
}

bool RecordHeaderFromBytes(std::string_view bytes, HEADER_VERSION version, ZEVHeader* target, const ZEVHeader* own) {
  // `target` may be `own`: take the copy first.
  const ZEVHeader current = own ? *own : ZEVHeader{};
  // Cleared before the size checks, so a false return leaves a zeroed header rather than old
  // values.
  std::memset(target, 0, sizeof *target);
  switch (version) {
    case v400:
      if (bytes.size() < kHeaderBlockSize) return false;
      ParseHeaderBlock(bytes.substr(0, kHeaderBlockSize), *target);
      return true;
    case v290:
    case v300:
    case v301:
    case v302: {
      if (bytes.size() < kOldHeaderArea) return false;
      const auto* area = reinterpret_cast<const unsigned char*>(bytes.data());
      if (version == v290) return ReadOld<ZEVFileHeader290>(area, target);
      if (version == v300) return ReadOld<ZEVFileHeader300>(area, target);
      if (version == v301) return ReadOld<ZEVFileHeader301>(area, target);
      return ReadOld<ZEVFileHeader302>(area, target);
    }
    // Without an `own` header this gives a zeroed one.
    case vFalcory:
      *target = current;
      return true;
    case VERSION_ERROR:
      return true;
  }
  return true;
}

bool ReadRecordHeader(HANDLE handle, HEADER_VERSION version, ZEVHeader* target, const ZEVHeader* own) {
  if (version == vFalcory) {
    RecordHeaderFromBytes({}, version, target, own);
    return Seek(handle, static_cast<std::int64_t>(kHeaderBlockSize), FILE_CURRENT, nullptr);
  }
  std::string bytes(RecordHeaderBytes(version), '\0');
  std::size_t got = 0;
  // A short read counts as a failure, since a partial header must not reach the parsers.
  if (!ReadUpTo(handle, bytes.data(), bytes.size(), &got) || got < bytes.size()) {
    std::memset(target, 0, sizeof *target);
    return false;
  }
  return RecordHeaderFromBytes(bytes, version, target, own);
}

}  // namespace morvane
