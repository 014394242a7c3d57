/*
 * Keeps a serialised version block for each registered module and serves the version calls from
 * those blocks. Registration turns the language, code page and strings into one flat byte vector,
 * stored under the module handle. The size and copy calls go from a file name to a module by
 * comparing paths, and work on a copy taken under the lock. VerQueryValue needs no shared state:
 * it walks the caller's copy entry by entry, with the same alignment steps that wrote it.
 */
#include "platform/win/version_resource.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/kernel/last_error.h"
#include "platform/win/module.h"

namespace {

// The serial block: a header, then entries of a key (zero-terminated) and a
// value, each with its length, up to the block's size. Entries and values
// start on 4-byte bounds, so a caller may read a value as WORDs or a DWORD.
constexpr char kMagic[4] = {'V', 'S', 'L', '1'};
struct BlockHeader {
  char magic[4];
  std::uint32_t size;  // the whole block
};
// Both lengths are 16 bits wide and leave out the padding, so a reader has to round up after the
// key and again after the value.
struct EntryHeader {
  std::uint16_t key_length;    // with the terminator
  std::uint16_t value_length;  // bytes
};
static_assert(sizeof(BlockHeader) == 8);
static_assert(sizeof(EntryHeader) == 4);

struct Blocks {
  std::mutex mutex;
  std::map<HINSTANCE, std::vector<char>> by_module;
};

// Built on first use, so a module that registers during static initialisation finds the map
// already constructed.
Blocks& AllBlocks() {
  static Blocks blocks;
  return blocks;
}

// Registering and unregistering both go through here, so a null handle and the program's own
// handle reach the same map entry.
HINSTANCE ModuleOrProgram(HINSTANCE module) { return module ? module : GetModuleHandle(nullptr); }

// Rounds up to a multiple of 4: 37 becomes 40, and 40 stays 40.
constexpr std::size_t Aligned(std::size_t at) { return (at + 3) & ~std::size_t{3}; }

// Expects the block to end on a 4-byte bound and leaves it so. The translation entry starts at 8:
// its header ends at 12, the 25-byte key at 37, padding brings the value to 40, and its 4 bytes
// end at 44, where the next entry starts.
void AppendValue(std::vector<char>& block, const std::string& key, const void* value, std::size_t length) {
  const EntryHeader header{static_cast<std::uint16_t>(key.size() + 1), static_cast<std::uint16_t>(length)};
  const auto* h = reinterpret_cast<const char*>(&header);
  block.insert(block.end(), h, h + sizeof header);
  block.insert(block.end(), key.c_str(), key.c_str() + key.size() + 1);
  block.resize(Aligned(block.size()));
  const auto* v = static_cast<const char*>(value);
  block.insert(block.end(), v, v + length);
  block.resize(Aligned(block.size()));
}

// Copies the texts into the block, so nothing in the result points back at the resource.
std::vector<char> Serialise(const winlayer::VersionResource& resource) {
  std::vector<char> block(sizeof(BlockHeader));
  const WORD translation[2] = {resource.language, resource.code_page};
  AppendValue(block, "\\VarFileInfo\\Translation", translation, sizeof translation);
  char prefix[32];
  // Language 0x0409 with code page 1252 (0x04e4) gives \StringFileInfo\040904e4\, which is 25
  // characters and a terminator.
  std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04x%04x\\", resource.language, resource.code_page);
  for (const winlayer::VersionString& s : resource.strings) {
    if (!s.name || !s.value) continue;
    const std::size_t length = std::strlen(s.value) + 1;
    // A longer value would not fit the 16-bit length field: 65536 would be stored as 0. That
    // string is left out and the others are kept.
    if (length > 0xFFFF) continue;
    AppendValue(block, prefix + std::string(s.name), s.value, length);
  }
  // The header's room was reserved at the start; it is filled in last because the total size is
  // known only now.
  BlockHeader header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.size = static_cast<std::uint32_t>(block.size());
  std::memcpy(block.data(), &header, sizeof header);
  return block;
}

// Equal text matches without touching the disk. Otherwise the file system decides, so a relative
// path or a link can match too; an error, such as a missing file, counts as different.
bool SameFile(const std::string& a, const char* b) {
  if (a == b) return true;
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

// The block of the module loaded from `fileName`, copied; empty when none.
std::vector<char> FindBlock(LPCSTR fileName) {
  if (!fileName || !*fileName) return {};
  Blocks& blocks = AllBlocks();
  std::lock_guard lock(blocks.mutex);
  for (const auto& [module, block] : blocks.by_module) {
    char path[4096] = "";
    if (GetModuleFileName(module, path, sizeof path) == 0) continue;
    // The copy is made while the lock is held, so replacing or dropping the registration later
    // does not affect the caller.
    if (SameFile(path, fileName)) return block;
  }
  return {};
}

}  // namespace

namespace winlayer {

void RegisterVersionResource(HINSTANCE module, const VersionResource& resource) {
  // Serialised before the lock is taken, so other threads wait only for the map update.
  std::vector<char> block = Serialise(resource);
  Blocks& blocks = AllBlocks();
  std::lock_guard lock(blocks.mutex);
  blocks.by_module[ModuleOrProgram(module)] = std::move(block);
}

void UnregisterVersionResource(HINSTANCE module) {
  Blocks& blocks = AllBlocks();
  std::lock_guard lock(blocks.mutex);
  blocks.by_module.erase(ModuleOrProgram(module));
}

}  // namespace winlayer

DWORD GetFileVersionInfoSize(LPCSTR fileName, LPDWORD handle) {
  if (handle) *handle = 0;
  const std::vector<char> block = FindBlock(fileName);
  if (block.empty()) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
  }
  return static_cast<DWORD>(block.size());
}

BOOL GetFileVersionInfo(LPCSTR fileName, DWORD, DWORD size, LPVOID data) {
  const std::vector<char> block = FindBlock(fileName);
  if (block.empty()) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  // The size call and this one look the block up separately, so it is checked against the block
  // found now. A larger buffer is accepted and its tail left as it was.
  if (!data || size < block.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(data, block.data(), block.size());
  return TRUE;
}

// There is no size parameter: the length comes from the block's own header, so the caller's buffer
// must hold the complete block. FALSE is returned without setting an error code.
BOOL VerQueryValue(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length) {
  if (!block || !subBlock || !buffer) return FALSE;
  BlockHeader header{};
  std::memcpy(&header, block, sizeof header);
  if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) return FALSE;
  const char* base = static_cast<const char*>(block);
  std::size_t at = sizeof header;
  while (at + sizeof(EntryHeader) <= header.size) {
    EntryHeader entry{};
    std::memcpy(&entry, base + at, sizeof entry);
    const std::size_t key = at + sizeof entry;
    const std::size_t value = Aligned(key + entry.key_length);
    // A key length of 0 would put the terminator test below before the key, and a value reaching
    // past the block's end stops the search.
    if (entry.key_length == 0 || value + entry.value_length > header.size) return FALSE;
    // The terminator is checked first so that strcasecmp cannot run past the key.
    if (base[key + entry.key_length - 1] == '\0' && strcasecmp(base + key, subBlock) == 0) {
      *buffer = const_cast<char*>(base + value);
      if (length) *length = entry.value_length;
      return TRUE;
    }
    at = Aligned(value + entry.value_length);
  }
  return FALSE;
}
