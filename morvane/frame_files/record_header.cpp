// Reading one record header of any kind the reader knows.
#include <cstring>
#include <string>

#include "morvane/frame_files/frame_file.h"
#include "morvane/frame_files/frame_header_text.h"
#include "morvane/frame_files/old_frame_headers.h"
#include "morvane/persist/file_io.h"
#include "platform/win/files.h"

namespace morvane {
namespace {

template <class Old>
bool ReadOld(const unsigned char* area, ZEVHeader* target) {
  static_assert(sizeof(Old) <= kOldHeaderArea);
  Old old;
  std::memcpy(old.bytes, area, sizeof old.bytes);
  ConvertOldHeader(target, &old);
  return true;
}

}  // namespace

bool ReadRecordHeader(HANDLE handle, HEADER_VERSION version, ZEVHeader* target, const ZEVHeader* own) {
  // `target` may be `own`: take the copy first.
  const ZEVHeader current = own ? *own : ZEVHeader{};
  std::memset(target, 0, sizeof *target);
  std::size_t got = 0;
  switch (version) {
    case v400: {
      std::string block(kHeaderBlockSize, '\0');
      if (!ReadUpTo(handle, block.data(), block.size(), &got) || got < block.size()) return false;
      ParseHeaderBlock(block, *target);
      return true;
    }
    case v290:
    case v300:
    case v301:
    case v302: {
      unsigned char area[kOldHeaderArea];
      if (!ReadUpTo(handle, area, sizeof area, &got) || got < sizeof area) return false;
      if (version == v290) return ReadOld<ZEVFileHeader290>(area, target);
      if (version == v300) return ReadOld<ZEVFileHeader300>(area, target);
      if (version == v301) return ReadOld<ZEVFileHeader301>(area, target);
      return ReadOld<ZEVFileHeader302>(area, target);
    }
    case vFalcory:
      *target = current;
      return Seek(handle, static_cast<std::int64_t>(kHeaderBlockSize), FILE_CURRENT, nullptr);
    case VERSION_ERROR:
      return true;
  }
  return true;
}

}  // namespace morvane
