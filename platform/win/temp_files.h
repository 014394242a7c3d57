// The folder for temporary files and unique temporary file names.
//
// GetTempPath names a private folder of the user (mode 0700, under the layer's
// home), never a shared one like /tmp: a program that keeps a fixed-name file
// there ("FrameHeader") cannot meet another user's planted file or link.
#pragma once

#include "platform/win/kernel/windef.h"

// The folder with a trailing separator. Returns its length, or the size needed
// (with the NUL) when the buffer is too small; 0 with the last error on failure.
DWORD GetTempPath(DWORD buffer_length, LPSTR buffer);

// With `unique` 0: creates a new empty file "<prefix><hex>.TMP" in `path_name`
// (the first three characters of the prefix; the name is random and made with
// O_EXCL, so a shared folder is safe too), copies its path into `temp_file_name`
// (MAX_PATH bytes) and returns the number used. With `unique` non-zero only the
// name is built, nothing is created, and `unique` is returned; 0 on failure.
UINT GetTempFileName(LPCSTR path_name, LPCSTR prefix_string, UINT unique, LPSTR temp_file_name);
