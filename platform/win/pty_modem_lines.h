// Modem lines for pseudo-terminals. A pty has no RTS, DTR, CTS, DSR, RI or
// DCD, so a program that reads the state of a device from its lines (a motor
// controller holding CTS off while it moves) cannot talk to a simulator at the
// pty's far end. The simulator that makes such a pty gives it lines here:
//
//   auto lines = winlayer::PseudoTerminalLines::Create(::ptsname(master));
//   lines->SetModemStatus(MS_CTS_ON | MS_DSR_ON);    // what the port will read
//   ... the program raises RTS: lines->rts() is true, rts_raised() counts it ...
//
// A port that a program of the same layer home opens on that device path
// (CreateFile("COMn") through SERIALCOMM) then reads CTS, DSR, RING and RLSD
// from here (GetCommModemStatus, ClearCommError's holds, WaitCommEvent's line
// events) and drives RTS and DTR into here (EscapeCommFunction, SetCommState).
// The lines live in a small shared block in the layer's run folder, so the
// simulator may run in another process. They last while the object lives
// (and its process runs); afterwards the port has no lines again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/win/kernel/windef.h"

namespace winlayer {

namespace internal {
struct PtyLineBlock;
}

class PseudoTerminalLines {
 public:
  // Lines for the pty whose near end is `device_path` (all off at first).
  // Null with the last error set when the block cannot be made.
  static std::unique_ptr<PseudoTerminalLines> Create(const std::string& device_path);
  ~PseudoTerminalLines();
  PseudoTerminalLines(const PseudoTerminalLines&) = delete;
  PseudoTerminalLines& operator=(const PseudoTerminalLines&) = delete;

  // The lines the far end drives, as GetCommModemStatus gives them:
  // MS_CTS_ON, MS_DSR_ON, MS_RING_ON, MS_RLSD_ON.
  void SetModemStatus(DWORD status);
  DWORD modem_status() const;

  // The lines the port drives.
  bool rts() const;
  bool dtr() const;
  // How often the port has raised RTS, or DTR, since the lines were made, so
  // that a pulse is never missed however short it was.
  std::uint32_t rts_raised() const;
  std::uint32_t dtr_raised() const;

 private:
  PseudoTerminalLines(int fd, internal::PtyLineBlock* block, std::string file);
  const int fd_;  // holds a shared lock: the lines are live while it is held
  internal::PtyLineBlock* const block_;
  const std::string file_;
};

}  // namespace winlayer
