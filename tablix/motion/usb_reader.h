// The reader thread of a USB transport: reads 64-byte packets until told to
// stop, cuts them into lines (line_cutter.h) and hands every line to the GUI
// thread. A failed read is stored and ends the thread; the owner hears the
// end on the GUI thread and reports it there, so no handler or message box
// ever runs on the reader. A read in progress waits for its data or for
// Stop, whichever comes first, so stopping never depends on the controller.
#pragma once

#include <functional>
#include <string>

#include "platform/vcl/thread.h"
#include "platform/win/files.h"
#include "tablix/motion/line_cutter.h"

namespace tablix {

class TUsbReader : public vcl::TThread {
 public:
  using Deliver = std::function<void(const std::string& line)>;  // on the GUI thread
  using Ended = std::function<void(TUsbReader* reader)>;         // on the GUI thread

  ~TUsbReader() override;

  // Tells the reader to stop and wakes a read in progress.
  void Stop();
  // After the end: the error that ended it, 0 when it was told to stop.
  DWORD Error() const { return error_; }
  const std::string& ErrorText() const { return error_text_; }
  // What was received of a line not yet ended.
  const std::string& pending() const { return cutter_.pending(); }

 protected:
  TUsbReader(Deliver deliver, Ended ended);
  void Execute() override;
  // One read of up to 64 bytes into `buffer`; false with the error.
  virtual bool ReadPacket(char* buffer, DWORD* count, DWORD* error) = 0;
  // Waits for a started overlapped read on `file`: true with its result
  // when it completed, false when it failed or Stop came (then cancelled).
  bool AwaitRead(HANDLE file, OVERLAPPED& overlapped, DWORD* count, DWORD* error);

 private:
  const Deliver deliver_;
  const Ended ended_;
  HANDLE stop_ = nullptr;
  LineCutter cutter_;
  DWORD error_ = 0;
  std::string error_text_;
};

}  // namespace tablix
