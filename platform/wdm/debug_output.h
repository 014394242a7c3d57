// What drivers print to the kernel debugger (DbgPrint) and the debug checks
// that failed (RtlAssert), captured for tests and hosts to read.
//
// Output is kept as text, one trace line per '\n'. The capture holds the last
// kMaxDebugOutputBytes bytes; older text is dropped. Set WDM_DEBUG_ECHO in
// the environment to see it on stderr as it is printed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace wdm {

inline constexpr std::size_t kMaxDebugOutputBytes = 4u << 20;

// The text printed since the last clear.
std::string DebugOutput();
// The same, split into lines (without their '\n'); an unfinished last line
// is included.
std::vector<std::string> DebugLines();
void ClearDebugOutput();

// Failed debug checks since the last clear, as "<expression> (<file>:<line>)".
std::vector<std::string> AssertionFailures();
void ClearAssertionFailures();

}  // namespace wdm
