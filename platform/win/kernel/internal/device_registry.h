// The device interfaces published under the layer home, one file per
// registration in its "devices" folder:
//
//   WLDEV1
//   class={F1751146-E162-4384-9941-8657EB74928A}
//   path=\\?\winlayer#framegrabber#123-1-9f0c2a4e#{f1751146-e162-4384-9941-8657eb74928a}
//   name=ZevPCDevice0
//   pid=123
//
// The registering process holds an exclusive flock on its file for as long as
// the interface is published. A reader that can take a shared lock on a file
// has found one whose process is gone and clears it away, so a crash leaves
// no device behind. The file is locked before it is renamed into place, so
// nobody ever sees a fresh registration unheld. The registration's server
// listens at run/dev-<id>.sock, <id> being the file's name without ".dev".
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/kernel/guid.h"

namespace winlayer::internal {

struct InterfaceRecord {
  std::string id;  // "<pid>-<n>-<random>": names the file and the socket
  GUID interface_class{};
  std::string path;                // "\\?\winlayer#<instance>#<id>#{class}"
  std::vector<std::string> names;  // device names for "\\.\<name>"
  pid_t pid = 0;                   // the registering process
};

// A fresh registration id of this process.
std::string NewRecordId();
// The socket a registration's server listens at.
std::filesystem::path SocketOfRecord(std::string_view id);

// The record text, and the record a text holds (none when it is not a
// well-formed record; the id comes from the file name).
std::string FormatRecord(const InterfaceRecord& record);
std::optional<InterfaceRecord> ParseRecord(std::string_view id, std::string_view text);

// A record on disk, held by this process while the object lives.
class PublishedRecord {
 public:
  // Null with the Win32 error in `*error` when the file cannot be written.
  static std::unique_ptr<PublishedRecord> Publish(const InterfaceRecord& record, DWORD* error);
  ~PublishedRecord();  // removes the file
  PublishedRecord(const PublishedRecord&) = delete;
  PublishedRecord& operator=(const PublishedRecord&) = delete;

 private:
  PublishedRecord(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::filesystem::path path_;
};

// The records of live registrations under the current layer home, in the
// order they were made (by id).
std::vector<InterfaceRecord> ListLiveRecords();

// The registration a CreateFile name reaches: "\\?\<path>[\<rest>]" or
// "\\.\<device name>[\<rest>]", compared without regard to case, and what
// follows the matched part ("" or "\<rest>").
struct DeviceMatch {
  InterfaceRecord record;
  std::string remainder;
};
std::optional<DeviceMatch> MatchDeviceName(std::string_view name);

}  // namespace winlayer::internal
