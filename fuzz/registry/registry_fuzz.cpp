// The registry store: a root's file as another program (or a crash, or a
// hand edit) may have left it, read and changed through the Reg* functions.
//
// Input: an operation count (1 byte, up to 8), then per operation a code
// (1 byte), a key path, a value name (texts), a type (4 bytes), the data
// (a text) and a buffer size (1 byte); the rest is the HKCU store file.
// Beyond the sanitizers it checks that a store which reads stays readable
// after every change (no change may write a file the reader refuses), that a
// set value reads back as set, that enumeration and queries keep to their
// buffers, and that the store's text form round-trips.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/kit/fuzz_input.h"
#include "fuzz/kit/fuzz_kit.h"
#include "platform/win/kernel/internal/registry_tree.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/kernel/registry.h"

namespace {

namespace tree = winlayer::internal;

enum class OpCode : std::uint8_t { kWalk, kQuery, kSet, kSetOnRoot, kDeleteValue, kDeleteKey, kCount };

struct Op {
  OpCode code;
  std::string path;
  std::string name;
  DWORD type;
  std::string data;
  std::uint8_t size;
};

// The text form: what the reader accepts formats to a text that reads back
// to the same text.
void CheckRoundTrip(const std::string& text) {
  const std::unique_ptr<tree::RegistryKey> root = tree::ParseRegistryText(text);
  if (!root) return;
  const std::string formatted = tree::FormatRegistryText(*root, "HKEY_CURRENT_USER");
  const std::unique_ptr<tree::RegistryKey> again = tree::ParseRegistryText(formatted);
  if (!again) fuzz_kit::Fail("the store's own text is refused by its reader");
  if (tree::FormatRegistryText(*again, "HKEY_CURRENT_USER") != formatted)
    fuzz_kit::Fail("the text does not round-trip");
}

bool Readable() {
  DWORD size = 0;
  return RegQueryValueEx(HKEY_CURRENT_USER, "", nullptr, nullptr, nullptr, &size) != ERROR_BADDB;
}

// Enumerates keys and values breadth first (a few: each call reads the store), with buffers
// of `size` bytes and guard bytes behind them.
void Walk(std::uint8_t size) {
  std::vector<HKEY> keys{HKEY_CURRENT_USER};
  for (std::size_t at = 0; at < keys.size() && at < 8; ++at) {
    for (DWORD index = 0; index < 16; ++index) {
      std::vector<char> name(size + 8u, '\x5A');
      DWORD name_size = size;
      const LONG status = RegEnumKeyEx(keys[at], index, name.data(), &name_size, nullptr, nullptr, nullptr, nullptr);
      for (std::size_t i = size; i < name.size(); ++i) {
        if (name[i] != '\x5A') fuzz_kit::Fail("a key name ran past its buffer");
      }
      if (status != ERROR_SUCCESS) break;
      HKEY subkey = nullptr;
      // Names holding '\' cannot be opened by name; that is all right.
      if (RegOpenKeyEx(keys[at], name.data(), 0, KEY_READ, &subkey) == ERROR_SUCCESS) keys.push_back(subkey);
    }
    for (DWORD index = 0; index < 16; ++index) {
      std::vector<char> name(size + 8u, '\x5A');
      std::vector<BYTE> data(size + 8u, 0x5A);
      DWORD name_size = size, data_size = size, type = 0;
      const LONG status =
          RegEnumValue(keys[at], index, name.data(), &name_size, nullptr, &type, data.data(), &data_size);
      for (std::size_t i = size; i < size + 8u; ++i) {
        if (name[i] != '\x5A' || data[i] != 0x5A) fuzz_kit::Fail("a value ran past its buffer");
      }
      if (status == ERROR_NO_MORE_ITEMS) break;
    }
  }
  for (std::size_t i = 1; i < keys.size(); ++i) RegCloseKey(keys[i]);
}

void Run(const Op& op, bool readable) {
  HKEY key = HKEY_CURRENT_USER;
  if (op.code != OpCode::kSetOnRoot && op.code != OpCode::kWalk &&
      RegCreateKeyEx(HKEY_CURRENT_USER, op.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
          ERROR_SUCCESS) {
    return;
  }
  switch (op.code) {
    case OpCode::kWalk:
      Walk(op.size);
      break;
    case OpCode::kQuery: {
      std::vector<BYTE> data(op.size + 8u, 0x5A);
      DWORD size = op.size;
      RegQueryValueEx(key, op.name.c_str(), nullptr, nullptr, data.data(), &size);
      for (std::size_t i = op.size; i < data.size(); ++i) {
        if (data[i] != 0x5A) fuzz_kit::Fail("a query ran past its buffer");
      }
      break;
    }
    case OpCode::kSet:
    case OpCode::kSetOnRoot: {
      const auto* bytes = reinterpret_cast<const BYTE*>(op.data.data());
      const LONG status = RegSetValueEx(key, op.name.c_str(), 0, op.type, bytes, static_cast<DWORD>(op.data.size()));
      if (!readable) break;
      if (status != ERROR_SUCCESS) fuzz_kit::Fail("a value could not be set in a readable store");
      std::string back(op.data.size() + 1, '\0');
      DWORD size = static_cast<DWORD>(back.size());
      DWORD type = 0;
      if (RegQueryValueEx(key, op.name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(back.data()), &size) !=
              ERROR_SUCCESS ||
          type != op.type || back.substr(0, size) != op.data) {
        fuzz_kit::Fail("a set value does not read back as set");
      }
      break;
    }
    case OpCode::kDeleteValue:
      RegDeleteValue(key, op.name.c_str());
      break;
    case OpCode::kDeleteKey:
      RegDeleteKey(key, op.name.c_str());
      break;
    case OpCode::kCount:
      break;
  }
  if (key != HKEY_CURRENT_USER) RegCloseKey(key);
}

std::vector<Op> TakeOps(fuzz_kit::FuzzInput& in) {
  std::vector<Op> ops(in.Take<std::uint8_t>() % 9);
  for (Op& op : ops) {
    op.code = static_cast<OpCode>(in.Take<std::uint8_t>() % static_cast<std::uint8_t>(OpCode::kCount));
    op.path = in.TakeText(128);
    op.name = in.TakeText(64);
    op.type = in.Take<std::uint32_t>();
    op.data = in.TakeText(256);
    op.size = in.Take<std::uint8_t>();
  }
  return ops;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path store = [] {
    std::filesystem::create_directories(fuzz_kit::ScratchHome() / "registry");
    return fuzz_kit::ScratchHome() / "registry" / "HKCU.txt";
  }();
  fuzz_kit::FuzzInput in(data, size);
  const std::vector<Op> ops = TakeOps(in);
  const std::string text = in.TakeRest();
  CheckRoundTrip(text);
  std::ofstream(store, std::ios::binary | std::ios::trunc)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
  const bool readable = Readable();
  for (const Op& op : ops) {
    Run(op, readable);
    if (readable && !Readable()) fuzz_kit::Fail("a change left a store its reader refuses");
  }
  return 0;
}

void BeamFuzzMakeSeeds(const std::filesystem::path& folder) {
  struct Seed {
    const char* name;
    std::vector<Op> ops;
    std::string store;
  };
  const std::string kStore =
      "; winlayer registry HKEY_CURRENT_USER\n"
      "[SOFTWARE]\n"
      "[SOFTWARE\\Quorveld\\ZevM2]\n"
      "\"Demo\"=dword:00000001\n"
      "\"Config\"=sz:\"/home/me/zevm2.cfg\\x00\"\n"
      "\"Blob\"=hex(3):01,ff,00\n"
      "\"\"=hex(7):61,00,62,00,00\n"
      "[SOFTWARE\\Quorveld\\ZevM2\\0042]\n";
  const Seed kSeeds[] = {
      {"walk", {{OpCode::kWalk, "", "", 0, "", 40}, {OpCode::kWalk, "", "", 0, "", 3}}, kStore},
      {"set",
       {{OpCode::kSet, "SOFTWARE\\Quorveld\\ZevM2", "Demo", REG_DWORD, "\x02\0\0\0", 0},
        {OpCode::kQuery, "SOFTWARE\\Quorveld\\ZevM2", "Config", 0, "", 4}},
       kStore},
      {"odd-types",
       {{OpCode::kSet, "A", "t", 0xA0000000, "ab", 0}, {OpCode::kSet, "A", "u", REG_SZ, "x\"\\%]", 0}},
       ""},
      {"root-values",
       {{OpCode::kSetOnRoot, "", "OnTheRoot", REG_DWORD, "\x09\0\0\0", 0},
        {OpCode::kSetOnRoot, "", "", REG_SZ, "default", 0}},
       "[A]\n\"w\"=sz:\"\"\n"},
      {"escaped-names",
       {{OpCode::kSet, "x", "y", REG_BINARY, "z", 0}, {OpCode::kWalk, "", "", 0, "", 64}},
       "[Soft%5cware%25%5d]\n\"n\\\\\\\"\\x01\"=sz:\"\"\n[%5c]\n"},
      {"deletes",
       {{OpCode::kDeleteValue, "SOFTWARE\\Quorveld\\ZevM2", "Blob", 0, "", 0},
        {OpCode::kDeleteKey, "SOFTWARE\\Quorveld\\ZevM2", "0042", 0, "", 0}},
       kStore},
      {"corrupt", {{OpCode::kSet, "A", "b", REG_DWORD, "1234", 0}}, "[SOFTWARE]\ngarbage line\n"},
  };
  for (const Seed& seed : kSeeds) {
    fuzz_kit::FuzzScript script;
    script.Put<std::uint8_t>(static_cast<std::uint8_t>(seed.ops.size()));
    for (const Op& op : seed.ops) {
      script.Put(static_cast<std::uint8_t>(op.code)).PutText(op.path).PutText(op.name).Put(op.type).PutText(op.data);
      script.Put(op.size);
    }
    fuzz_kit::WriteSeed(folder, seed.name, script.PutRest(seed.store).bytes());
  }
}
