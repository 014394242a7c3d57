// The diagnostic log of the M2 measurement: a text file, off by default, into
// which the run code and the caustic fit write one line per decision, for
// service work. The run base switches it (registry value "Diag") and names the
// file; every writer appends its line through DiagLine.
//
// The file is opened, appended to and closed for every line, so it survives a
// crash and can be read during a run. Lines are written as a text-mode stream
// writes them: each "\n" becomes "\r\n".
#pragma once

namespace morvane {

// The log is on (false at start) and the path of its file.
extern bool doDiag;
extern char mDiagName[260];

// With the log on, formats one line and appends it to the file; a line whose
// file cannot be opened is dropped.
void DiagLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Rereads the registry value "Diag" (a 32-bit number under the program key):
// non-zero switches the log on, zero off, a missing value leaves it as it
// was. With the log on the file is "mDiag.txt" in `program_folder` (given with
// its trailing separator), otherwise the null device.
void SwitchDiag(const char* program_folder);

// With the log on, empties its file (an automatic run starts a fresh log).
void EmptyDiag();

}  // namespace morvane
