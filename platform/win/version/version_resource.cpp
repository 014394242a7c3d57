/*
 * Implements the version calls on top of the section reader and the blob functions. The size and
 * copy calls each read and check the file afresh, sharing one helper that sets the last error, and
 * a value query works on the caller's copy alone. No state is kept between calls.
 */
#include "platform/win/version/version_resource.h"

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/win/kernel/last_error.h"
#include "platform/win/version/version_blob.h"
#include "platform/win/version/version_file.h"

namespace {

// The blob of `fileName` when it holds a whole one; otherwise empty, with
// the last error set.
std::vector<std::uint8_t> ReadBlock(LPCSTR fileName) {
  std::vector<std::uint8_t> bytes;
  // A null or empty name is answered like a missing file, without trying to open anything.
  if (!fileName || !*fileName) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return bytes;
  }
  const DWORD result = winlayer::ReadVersionSection(std::filesystem::path(fileName), bytes);
  if (result != ERROR_SUCCESS) {
    SetLastError(result);
    // An empty result is the callers' sign of failure, so bytes that did not pass must not be
    // returned.
    bytes.clear();
  } else if (!winlayer::ReadVersionBlob(bytes)) {
    SetLastError(ERROR_READ_FAULT);
    bytes.clear();
  }
  return bytes;
}

}  // namespace

DWORD GetFileVersionInfoSize(LPCSTR fileName, LPDWORD handle) {
  // Cleared before the file is read, so it is zero on failure too.
  if (handle) *handle = 0;
  return static_cast<DWORD>(ReadBlock(fileName).size());
}

// The unnamed parameter is the handle, which plays no part here.
BOOL GetFileVersionInfo(LPCSTR fileName, DWORD, DWORD size, LPVOID data) {
  const std::vector<std::uint8_t> block = ReadBlock(fileName);
  // The helper has already set the last error, so it is left as it is.
  if (block.empty()) return FALSE;
  // The block is copied whole or not at all; a null buffer counts as too small.
  if (!data || size < block.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(data, block.data(), block.size());
  return TRUE;
}

BOOL VerQueryValue(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length) {
  if (!block || !subBlock || !buffer) return FALSE;
  // The block says how long it is: its magic, then its size.
  std::uint32_t size = 0;
  std::memcpy(&size, static_cast<const char*>(block) + 4, sizeof size);
  const void* value = nullptr;
  unsigned value_length = 0;
  if (!winlayer::QueryVersionValue({static_cast<const std::uint8_t*>(block), size}, subBlock, &value, &value_length)) {
    return FALSE;
  }
  *buffer = const_cast<void*>(value);
  // The length is optional, unlike the buffer. Both are left untouched when the query fails.
  if (length) *length = value_length;
  return TRUE;
}
