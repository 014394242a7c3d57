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

}  // namespace morvane
