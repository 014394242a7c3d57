// Streams: TStream with its whole-buffer reads and writes, and TFileStream
// over the layer's files (both separators, Windows error codes).
//
//   TFileStream file(name, fmOpenRead | fmShareDenyWrite);   // EFOpenError
//   file.ReadBuffer(&header, sizeof header);                 // EReadError
//
// Texts: "Cannot open file %s", "Cannot create file %s", "Stream read error",
// "Stream write error".
#pragma once

#include <cstdint>
#include <string>

#include "platform/vcl/exceptions.h"
#include "platform/vcl/object.h"
#include "platform/win/kernel/windef.h"

namespace vcl {

inline constexpr unsigned fmCreate = 0xFFFF;
inline constexpr unsigned fmOpenRead = 0x0000;
inline constexpr unsigned fmOpenWrite = 0x0001;
inline constexpr unsigned fmOpenReadWrite = 0x0002;
inline constexpr unsigned fmShareCompat = 0x0000;
inline constexpr unsigned fmShareExclusive = 0x0010;
inline constexpr unsigned fmShareDenyWrite = 0x0020;
inline constexpr unsigned fmShareDenyRead = 0x0030;
inline constexpr unsigned fmShareDenyNone = 0x0040;

enum TSeekOrigin { soFromBeginning, soFromCurrent, soFromEnd };

class TStream : public TObject {
 public:
  std::string ClassName() const override { return "TStream"; }
  // Bytes read or written; may be fewer than asked.
  virtual long Read(void* Buffer, long Count) = 0;
  virtual long Write(const void* Buffer, long Count) = 0;
  virtual std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) = 0;

  std::int64_t Position() { return Seek(0, soFromCurrent); }
  void SetPosition(std::int64_t position) { Seek(position, soFromBeginning); }
  std::int64_t Size();
  void ReadBuffer(void* Buffer, long Count);
  void WriteBuffer(const void* Buffer, long Count);
  // Copies Count bytes from Source's position; 0 copies all of Source from
  // its start. Returns the bytes copied.
  std::int64_t CopyFrom(TStream& Source, std::int64_t Count);
};

class TFileStream : public TStream {
 public:
  TFileStream(const std::string& FileName, unsigned Mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  std::string ClassName() const override { return "TFileStream"; }
  long Read(void* Buffer, long Count) override;
  long Write(const void* Buffer, long Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  HANDLE Handle() const { return handle_; }
  const std::string& FileName() const { return file_name_; }

 private:
  HANDLE handle_;
  std::string file_name_;
};

bool FileExists(const std::string& FileName);
bool DirectoryExists(const std::string& Directory);
bool DeleteFile(const std::string& FileName);

}  // namespace vcl
