/*
 * Builds whole-buffer transfers, size and copying on three primitives, Read, Write and Seek, and
 * supplies these for files. The primitives report trouble by a short count or -1, and ReadBuffer
 * and WriteBuffer turn a short count into an exception. A file stream owns its handle from
 * construction to destruction.
 */
#include "platform/vcl/streams.h"

#include <vector>

#include "platform/win/files.h"
#include "platform/win/kernel/handle_table.h"

namespace vcl {

// Finds the size by seeking to the end, then returns to the saved position, so callers see no
// movement.
std::int64_t TStream::Size() {
  const std::int64_t position = Seek(0, soFromCurrent);
  const std::int64_t size = Seek(0, soFromEnd);
  Seek(position, soFromBeginning);
  return size;
}

void TStream::ReadBuffer(void* Buffer, long Count) {
  // A partial read also throws; by then the stream has moved on and Buffer may be partly filled.
  if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, long Count) {
  if (Count != 0 && Write(Buffer, Count) != Count) throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream& Source, std::int64_t Count) {
  // Count is replaced by the real size here, so the result is the number of bytes copied and not
  // 0.
  if (Count == 0) {
    Source.SetPosition(0);
    Count = Source.Size();
  }
  std::vector<char> buffer(65536);
  std::int64_t left = Count;
  while (left > 0) {
    // Memory use stays at 64 KB whatever the size: 150000 bytes go as 65536, 65536 and 18928.
    const long chunk = static_cast<long>(std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size())));
    // If Source ends early this throws, and the chunks before it have already been written.
    Source.ReadBuffer(buffer.data(), chunk);
    WriteBuffer(buffer.data(), chunk);
    left -= chunk;
  }
  return Count;
}

TFileStream::TFileStream(const std::string& FileName, unsigned Mode) : file_name_(FileName) {
  DWORD access = 0, share = 0, disposition = OPEN_EXISTING;
  // fmCreate has every mode bit set, so it is compared whole, before the masks below could misread
  // it. Share flags combined with it change nothing. CREATE_ALWAYS empties an existing file.
  if (Mode == fmCreate) {
    access = GENERIC_READ | GENERIC_WRITE;
    disposition = CREATE_ALWAYS;
    share = FILE_SHARE_READ;
  } else {
    switch (Mode & 0x3) {
      case fmOpenWrite:
        access = GENERIC_WRITE;
        break;
      case fmOpenReadWrite:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
      default:
        access = GENERIC_READ;
        break;
    }
    // Modes name what others are denied, Windows flags what they are allowed, so deny-write
    // becomes FILE_SHARE_READ. For example, fmOpenRead | fmShareDenyWrite is 0x20: read access,
    // with other readers let in. fmShareCompat and fmShareDenyNone reach the default.
    switch (Mode & 0xF0) {
      case fmShareExclusive:
        share = 0;
        break;
      case fmShareDenyWrite:
        share = FILE_SHARE_READ;
        break;
      case fmShareDenyRead:
        share = FILE_SHARE_WRITE;
        break;
      default:
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        break;
    }
  }
  handle_ = CreateFile(FileName.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A throwing constructor means the destructor will not run, and there is no handle to close at
  // this point.
  if (handle_ == INVALID_HANDLE_VALUE) {
    if (Mode == fmCreate) throw EFCreateError("Cannot create file " + FileName);
    throw EFOpenError("Cannot open file " + FileName);
  }
}

TFileStream::~TFileStream() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

long TFileStream::Read(void* Buffer, long Count) {
  DWORD done = 0;
  // A failed read and the end of the file both give 0, so callers cannot tell them apart here.
  if (Count <= 0 || !ReadFile(handle_, Buffer, static_cast<DWORD>(Count), &done, nullptr)) return 0;
  return static_cast<long>(done);
}

long TFileStream::Write(const void* Buffer, long Count) {
  DWORD done = 0;
  if (Count <= 0 || !WriteFile(handle_, Buffer, static_cast<DWORD>(Count), &done, nullptr)) return 0;
  return static_cast<long>(done);
}

std::int64_t TFileStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  LARGE_INTEGER distance{};
  distance.QuadPart = Offset;
  LARGE_INTEGER position{};
  const DWORD method = Origin == soFromBeginning ? FILE_BEGIN : Origin == soFromCurrent ? FILE_CURRENT : FILE_END;
  if (!SetFilePointerEx(handle_, distance, &position, method)) return -1;
  return position.QuadPart;
}

bool FileExists(const std::string& FileName) {
  const DWORD attributes = GetFileAttributes(FileName.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, including the directory bit, so it needs its own
  // test; in DirectoryExists a missing path would otherwise pass as a directory.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& Directory) {
  const DWORD attributes = GetFileAttributes(Directory.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The :: is needed: without it the name would find this function again and recurse.
bool DeleteFile(const std::string& FileName) { return ::DeleteFile(FileName.c_str()) != 0; }

}  // namespace vcl
