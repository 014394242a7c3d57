// What the attribute and search calls report about a file, from its stat.
#pragma once

#include <sys/stat.h>

#include <ctime>

#include "platform/win/kernel/windef.h"

namespace winlayer::internal {

// FILE_ATTRIBUTE_DIRECTORY or FILE_ATTRIBUTE_DEVICE (neither a file nor a
// folder) and/or FILE_ATTRIBUTE_READONLY (the owner may not write), else
// FILE_ATTRIBUTE_NORMAL.
DWORD AttributesOf(const struct stat& info);

// A time as 100-nanosecond ticks since 1601 (UTC).
FILETIME FileTimeOf(const struct timespec& time);

}  // namespace winlayer::internal
