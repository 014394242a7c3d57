// Which kind of frame file a file is, from its first record.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "morvane/frame_files/frame_file.h"
#include "morvane/frame_files/frame_header_text.h"
#include "morvane/persist/file_io.h"
#include "platform/win/files.h"
#include "platform/win/ini_key_index.h"

namespace {

struct VersionPair {
  int major = 0;
  int minor = 0;
  bool operator==(const VersionPair&) const = default;
};

std::string VersionKey(winlayer::IniKeyIndex& keys, const char* section) {
  const std::optional<std::string_view> value = keys.Find(section, "Version");
  return value ? std::string(value->substr(0, 15)) : std::string();
}

}  // namespace

HEADER_VERSION FileHeaderVersion(const char* file) {
  morvane::FileHandle handle(CreateFile(file, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) return VERSION_ERROR;
  std::string block(morvane::kHeaderBlockSize, '\0');
  std::size_t got = 0;
  if (!morvane::ReadUpTo(handle.get(), block.data(), block.size(), &got)) return VERSION_ERROR;
  block.resize(got);  // bytes the file does not have are absent, never left-over data
  return HeaderVersionOfBlock(block);
}

HEADER_VERSION HeaderVersionOfBlock(std::string_view block) {
  block = block.substr(0, std::min(block.size(), morvane::kHeaderBlockSize));
  const std::size_t got = block.size();
  // The current format and the foreign one carry an INI header.
  winlayer::IniKeyIndex keys(block);
  std::string version = VersionKey(keys, morvane::kHeaderSection);
  if (version.empty()) version = VersionKey(keys, "FST");
  VersionPair pair;
  std::sscanf(version.c_str(), "m%d.%d", &pair.major, &pair.minor);
  if (pair == VersionPair{4, 0}) return v400;

  // The binary headers begin with their version text ("m3.02"). A failed
  // parse leaves the pair as the INI text set it.
  char start[17] = {};
  std::memcpy(start, block.data(), std::min<std::size_t>(got, 16));
  std::sscanf(start, "%*c%d.%d", &pair.major, &pair.minor);
  if (pair == VersionPair{3, 2}) return v302;
  if (pair == VersionPair{3, 1}) return v301;
  if (pair == VersionPair{3, 0}) return v300;
  if (pair == VersionPair{2, 90}) return v290;
  if (got > 0 && block[0] == '[') return vFalcory;
  return VERSION_ERROR;
}
