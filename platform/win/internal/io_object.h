// The objects ReadFile, WriteFile and FlushFileBuffers act on: disk files,
// serial ports and, later, devices. Each call sets the last error itself when
// it fails.
#pragma once

#include "platform/win/files.h"
#include "platform/win/kernel/handle_table.h"

namespace winlayer::internal {

class IoObject : public KernelObject {
 public:
  virtual bool Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) = 0;
  virtual bool Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) = 0;
  virtual bool Flush() = 0;
  // Cancels the pending overlapped transfers `thread_id` started (objects
  // whose transfers never pend have none).
  virtual void CancelIo(DWORD thread_id) { (void)thread_id; }
};

// A regular file (or another node reached by a path) opened by CreateFile.
class DiskFile final : public IoObject {
 public:
  // Takes ownership of `fd`. A transfer with an OVERLAPPED runs at its offset;
  // on a handle opened without FILE_FLAG_OVERLAPPED it also moves the file
  // pointer past the bytes moved, as Windows does.
  DiskFile(int fd, bool overlapped_handle) : fd_(fd), overlapped_handle_(overlapped_handle) {}
  ~DiskFile() override;
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  int fd() const { return fd_; }

  bool Read(void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
  bool Write(const void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) override;
  bool Flush() override;

 private:
  int fd_;
  bool overlapped_handle_;
};

}  // namespace winlayer::internal
