/*
 * Names the temporary folder and makes file names in any folder the caller gives. GetTempFileName
 * resolves that folder, builds a name through TempFileName and, when it picks the number itself,
 * creates the file to claim the name. Its failures set the last error and return 0, and the output
 * buffer is written only on success.
 */
#include "platform/win/temp_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "platform/win/internal/native_path.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/layer_home.h"

namespace {

std::string TempFileName(const std::string& folder, std::string_view prefix, UINT number) {
  std::string name = folder;
  if (!name.empty() && name.back() != '/') name += '/';
  name += prefix.substr(0, 3);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%X.TMP", number);
  return name + digits;
}

}  // namespace

DWORD GetTempPath(DWORD buffer_length, LPSTR buffer) {
  const std::string folder = winlayer::LayerDir("tmp").string() + "/";
  // The NUL counts here but not in the result below: a folder of 20 characters asks for 21 bytes
  // and returns 20 once copied.
  if (!buffer || folder.size() + 1 > buffer_length) return static_cast<DWORD>(folder.size() + 1);
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return static_cast<DWORD>(folder.size());
}

UINT GetTempFileName(LPCSTR path_name, LPCSTR prefix_string, UINT unique, LPSTR temp_file_name) {
  if (!temp_file_name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto resolved = winlayer::internal::ResolveName(path_name ? path_name : "");
  if (resolved.error != ERROR_SUCCESS) {
    SetLastError(resolved.error);
    return 0;
  }
  const std::string_view prefix = prefix_string ? prefix_string : "";
  if (unique != 0) {
    const std::string name = TempFileName(resolved.path, prefix, unique);
    // MAX_PATH has to hold the NUL too.
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    std::memcpy(temp_file_name, name.c_str(), name.size() + 1);
    return unique;
  }
  std::random_device random;
  for (int attempt = 0; attempt < 64; ++attempt) {
    const UINT number = random() & 0xFFFFFF;
    // 0 is the failure result, so it cannot be a file's number.
    if (number == 0) continue;
    const std::string name = TempFileName(resolved.path, prefix, number);
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      std::memcpy(temp_file_name, name.c_str(), name.size() + 1);
      return number;
    }
    // Only a taken name is worth another try; a missing folder would fail for every number.
    if (errno != EEXIST) {
      SetLastError(winlayer::internal::ErrorForPath(name, errno));
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}
