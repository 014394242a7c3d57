/*
 * Publishes device interfaces as small text files and finds them again by name. PublishedRecord
 * writes a record to a temporary file, locks it and renames it into place, then keeps the
 * descriptor open so that the lock marks the record as live. On the reading side MatchDeviceName
 * goes through ListLiveRecords, which uses ReadLiveRecord to skip and clear away unheld files and
 * ParseRecord to reject malformed ones. Nothing is cached: each lookup reads the folder again, so
 * the lock state on disk decides what exists.
 */
#include "platform/win/kernel/internal/device_registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <random>

#include "platform/win/kernel/internal/text_case.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/layer_home.h"

namespace winlayer::internal {
namespace {

constexpr std::string_view kMagic = "WLDEV1";
constexpr std::string_view kSuffix = ".dev";
constexpr std::size_t kMaxRecordBytes = 8192;
constexpr std::size_t kMaxNames = 16;
constexpr std::size_t kMaxText = 512;

std::filesystem::path RecordFolder() { return LayerDir("devices"); }

bool IsIdChar(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-'; }

// Ids become part of file and socket names; the narrow alphabet leaves out slashes and dots, so an
// id cannot lead out of its folder.
bool ValidId(std::string_view id) {
  return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), IsIdChar);
}

// A value of a record line: printable, no separators that would let it run
// into the next line.
bool ValidText(std::string_view text) {
  // Control characters, newline among them, are refused, while bytes from 0x80 up pass because the
  // comparison is unsigned.
  if (text.empty() || text.size() > kMaxText) return false;
  return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// Whether `name` starts with `prefix` (without regard to case) at a component
// boundary; the rest goes to `*rest`.
bool PrefixMatch(std::string_view name, std::string_view prefix, std::string* rest) {
  if (name.size() < prefix.size() || !EqualsIgnoreCase(name.substr(0, prefix.size()), prefix)) return false;
  // The match must end at the end of the name or at a backslash: for the prefix "ZevPCDevice0",
  // "zevpcdevice0\a" leaves "\a", but "ZevPCDevice01" does not match.
  if (name.size() > prefix.size() && name[prefix.size()] != '\\') return false;
  *rest = std::string(name.substr(prefix.size()));
  return true;
}

// The contents of a held (live) record file, or none for a file nobody holds
// (then removed) or one that cannot be read.
std::optional<std::string> ReadLiveRecord(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  // The publisher's exclusive lock makes this shared request fail with EWOULDBLOCK, so failure is
  // the sign of a live record and success that of an abandoned one.
  if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
    // Nobody holds it: its process is gone. Remove it unless a new file took
    // its name meanwhile.
    struct stat held {
    }, named{};
    // The lock is on the opened file, while unlink works on the name. Equal inode and device
    // numbers show that the name still refers to the file found abandoned.
    if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev) {
      ::unlink(path.c_str());
    }
  } else if (errno == EWOULDBLOCK) {
    // One byte more than the limit is asked for, so an oversized file shows itself: 8193 bytes
    // read means it is dropped rather than cut short.
    std::string bytes(kMaxRecordBytes + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      // A read error ends the loop like the end of the file. A record cut off this way lacks its
      // final pid line or that line's newline, and ParseRecord turns it down.
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got <= kMaxRecordBytes) {
      bytes.resize(got);
      text = std::move(bytes);
    }
  }
  ::close(fd);
  return text;
}

}  // namespace

// The pid separates processes, the atomic counter separates registrations within one, and the
// random part guards against a pid being used again. The result, such as "123-1-9f0c2a4e", uses
// only characters ValidId accepts, and ListLiveRecords relies on its first two fields for sorting.
std::string NewRecordId() {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  char id[48];
  std::snprintf(id, sizeof id, "%ld-%u-%08x", static_cast<long>(::getpid()), ++counter,
                static_cast<unsigned>(random()));
  return id;
}

std::filesystem::path SocketOfRecord(std::string_view id) {
  return LayerDir("run") / ("dev-" + std::string(id) + ".sock");
}

std::string FormatRecord(const InterfaceRecord& record) {
  std::string text(kMagic);
  text += "\nclass=" + FormatGuid(record.interface_class) + "\npath=" + record.path + "\n";
  for (const std::string& name : record.names) text += "name=" + name + "\n";
  text += "pid=" + std::to_string(record.pid) + "\n";
  return text;
}

// Strict by design of the checks: the magic line must come first, the other lines may follow in
// any order, and class, path and pid must each appear exactly once. A repeated one fails its "not
// yet seen" condition and falls through to the final else, as an unknown key does. Names are
// optional and may repeat up to kMaxNames.
std::optional<InterfaceRecord> ParseRecord(std::string_view id, std::string_view text) {
  if (!ValidId(id) || text.size() > kMaxRecordBytes) return std::nullopt;
  InterfaceRecord record;
  record.id = std::string(id);
  bool magic = false, has_class = false, has_path = false, has_pid = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // every line ends
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (!magic) {
      if (line != kMagic) return std::nullopt;
      magic = true;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, equals);
    // The split is at the first equals sign, so a value may contain further ones.
    const std::string_view value = line.substr(equals + 1);
    if (key == "class" && !has_class) {
      const std::optional<GUID> guid = ParseGuid(value);
      if (!guid) return std::nullopt;
      record.interface_class = *guid;
      has_class = true;
    } else if (key == "path" && !has_path) {
      if (!ValidText(value) || !value.starts_with("\\\\?\\")) return std::nullopt;
      record.path = std::string(value);
      has_path = true;
    } else if (key == "name") {
      if (!ValidText(value) || record.names.size() >= kMaxNames) return std::nullopt;
      record.names.emplace_back(value);
    } else if (key == "pid" && !has_pid) {
      long pid = 0;
      const auto [end_ptr, error] = std::from_chars(value.data(), value.data() + value.size(), pid);
      // Requires the number to use up the whole value, so "12x" is refused, as are zero and
      // negative pids.
      if (error != std::errc() || end_ptr != value.data() + value.size() || pid <= 0) return std::nullopt;
      record.pid = static_cast<pid_t>(pid);
      has_pid = true;
    } else {
      return std::nullopt;
    }
  }
  if (!magic || !has_class || !has_path || !has_pid) return std::nullopt;
  return record;
}

std::unique_ptr<PublishedRecord> PublishedRecord::Publish(const InterfaceRecord& record, DWORD* error) {
  const std::filesystem::path folder = RecordFolder();
  const std::filesystem::path final_path = folder / (record.id + std::string(kSuffix));
  // This suffix is not the one ListLiveRecords looks for, so a half-written record is passed over.
  const std::filesystem::path temporary = folder / (record.id + ".tmp");
  const std::string text = FormatRecord(record);
  const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    *error = ErrorFromErrno(errno);
    return nullptr;
  }
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // Held before it can be seen under its real name.
  if (written != text.size() || ::flock(fd, LOCK_EX) != 0 || ::rename(temporary.c_str(), final_path.c_str()) != 0) {
    *error = ErrorFromErrno(errno ? errno : EIO);
    ::unlink(temporary.c_str());
    ::close(fd);
    return nullptr;
  }
  // The open descriptor moves into the object; closing it earlier would release the lock and make
  // the record look abandoned.
  return std::unique_ptr<PublishedRecord>(new PublishedRecord(fd, final_path));
}

// The name goes before the descriptor is closed, so no reader finds the file under its name with
// the lock already released.
PublishedRecord::~PublishedRecord() {
  ::unlink(path_.c_str());
  ::close(fd_);
}

std::vector<InterfaceRecord> ListLiveRecords() {
  std::vector<InterfaceRecord> records;
  std::error_code error;
  // With the error argument, a folder that cannot be opened gives an empty range, and so an empty
  // list.
  for (const auto& entry : std::filesystem::directory_iterator(RecordFolder(), error)) {
    const std::string file = entry.path().filename().string();
    if (!file.ends_with(kSuffix)) continue;
    const std::string id = file.substr(0, file.size() - kSuffix.size());
    if (!ValidId(id)) continue;
    const std::optional<std::string> text = ReadLiveRecord(entry.path());
    if (!text) continue;
    if (std::optional<InterfaceRecord> record = ParseRecord(id, *text)) records.push_back(std::move(*record));
  }
  // Registration order: pid, then the process's counter.
  auto key = [](const InterfaceRecord& r) {
    long pid = 0;
    unsigned n = 0;
    // The fields are compared as numbers, so 123-10 sorts after 123-2, which a text comparison
    // would reverse.
    std::sscanf(r.id.c_str(), "%ld-%u", &pid, &n);
    return std::pair(pid, n);
  };
  std::sort(records.begin(), records.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
  return records;
}

std::optional<DeviceMatch> MatchDeviceName(std::string_view name) {
  const bool by_path = name.starts_with("\\\\?\\");
  const bool by_name = name.starts_with("\\\\.\\");
  if (!by_path && !by_name) return std::nullopt;
  for (InterfaceRecord& record : ListLiveRecords()) {
    std::string rest;
    // Record paths include their own "\\?\" prefix, so the whole name is compared; device names
    // are stored bare, so the by-name branch first drops the four characters of "\\.\".
    if (by_path && PrefixMatch(name, record.path, &rest)) return DeviceMatch{std::move(record), std::move(rest)};
    if (by_name) {
      for (const std::string& device : record.names) {
        if (PrefixMatch(name.substr(4), device, &rest)) return DeviceMatch{std::move(record), std::move(rest)};
      }
    }
  }
  return std::nullopt;
}

}  // namespace winlayer::internal
