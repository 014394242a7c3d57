// INI text and the profile functions: the in-memory parser and its edits, and
// GetPrivateProfileString/Int and WritePrivateProfileString on a file holding
// the text, also as a block in front of other data.
//
// Input: an operation count (1 byte, up to 8), then per operation a code
// (1 byte), the section, key and value (texts) and a buffer size (1 byte);
// the rest is the file's content. Beyond the sanitizers it checks that the
// text formats to a fixed point, that edits change only what they name, that
// reads are cut and terminated inside their buffer, that a write reads back
// and that a failed write or the data behind a block stay byte for byte; and
// that the key index of the text finds what the document finds.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/kit/fuzz_input.h"
#include "fuzz/kit/fuzz_kit.h"
#include "platform/win/ini_document.h"
#include "platform/win/ini_key_index.h"
#include "platform/win/ini_profile.h"

namespace {

using winlayer::IniDocument;

enum class OpCode : std::uint8_t { kRead, kReadInt, kList, kSet, kRemoveKey, kRemoveSection, kCount };

struct Op {
  OpCode code;
  std::string section;
  std::string key;
  std::string value;
  std::uint8_t size;  // buffer size for reads
};

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// What WritePrivateProfileString accepts (it refuses what would add lines).
bool Writable(const Op& op) {
  if (HasLineBreak(op.section) || op.section.find(']') != std::string::npos) return false;
  const std::string_view key = Trim(op.key);
  if (key.empty() || key.front() == '[' || HasLineBreak(op.key) || op.key.find('=') != std::string::npos) {
    return false;
  }
  return !HasLineBreak(op.value);
}

// Every key of every section with the value a lookup finds.
struct Entry {
  std::string section;
  std::string key;
  std::string value;
};

std::vector<Entry> Values(const IniDocument& document) {
  std::vector<Entry> values;
  for (const std::string& section : document.SectionNames()) {
    for (const std::string& key : document.KeyNames(section)) {
      const std::optional<std::string_view> value = document.Find(section, key);
      if (!value) fuzz_kit::Fail("a listed key is not found");
      values.push_back({section, key, std::string(*value)});
    }
  }
  return values;
}

// Names compared as the document compares them (code page 1252 letters
// without regard to case), asked of the document itself.
bool SameSection(const std::string& a, const std::string& b) { return IniDocument::Parse("[" + a + "]").HasSection(b); }
bool SameKey(const std::string& a, const std::string& b) {
  return IniDocument::Parse("[s]\n" + a + "=1").Find("s", b).has_value();
}

void CheckFixedPoint(const IniDocument& document) {
  const std::string text = document.Format();
  if (IniDocument::Parse(text).Format() != text) fuzz_kit::Fail("formatted text does not parse back to itself");
}

// The index of a text finds what the document finds: for every key in the
// text's order (as a header restore asks), and for the names the ops give.
void CheckKeyIndex(const std::string& content, const std::vector<Op>& ops) {
  const IniDocument document = IniDocument::Parse(content);
  winlayer::IniKeyIndex index(content);
  for (const Entry& entry : Values(document)) {
    const std::optional<std::string_view> found = index.Find(entry.section, entry.key);
    if (!found || *found != entry.value) fuzz_kit::Fail("the key index finds another value");
  }
  for (const Op& op : ops) {
    if (index.Find(op.section, op.key) != document.Find(op.section, op.key)) {
      fuzz_kit::Fail("the key index answers otherwise than the document");
    }
  }
}

// The parser and its edits in memory.
void CheckDocument(const std::string& content, const std::vector<Op>& ops) {
  IniDocument document = IniDocument::Parse(content);
  CheckFixedPoint(document);
  for (const Op& op : ops) {
    if (op.code < OpCode::kSet || !Writable(op)) continue;
    const std::vector<Entry> before = Values(document);
    const std::string section(Trim(op.section)), key(Trim(op.key));
    if (op.code == OpCode::kSet) {
      document.Set(section, key, op.value);
      const std::optional<std::string_view> found = document.Find(section, key);
      if (!found || *found != Trim(op.value)) fuzz_kit::Fail("a set key does not read back");
    } else if (op.code == OpCode::kRemoveKey) {
      document.RemoveKey(section, key);
    } else {
      document.RemoveSection(section);
      if (document.HasSection(section)) fuzz_kit::Fail("a removed section is still there");
    }
    // Nothing else changes: every other key keeps its value.
    for (const Entry& entry : before) {
      if (SameSection(entry.section, section) && (op.code == OpCode::kRemoveSection || SameKey(entry.key, key))) {
        continue;
      }
      const std::optional<std::string_view> value = document.Find(entry.section, entry.key);
      if (!value || *value != entry.value) fuzz_kit::Fail("an edit changed another key");
    }
    CheckFixedPoint(document);
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Where the data behind a block starts (npos when the text has no NUL or its
// padding runs to the end).
std::size_t DataAfterBlock(const std::string& file) {
  const std::size_t nul = file.find('\0');
  if (nul == std::string::npos) return std::string::npos;
  return file.find_first_not_of('\0', nul);
}

// Reads into a buffer of `size` bytes with guard bytes behind it.
DWORD GuardedRead(LPCSTR section, LPCSTR key, DWORD size, const std::string& path, std::string* result) {
  std::vector<char> buffer(size + 16, '\x5A');
  const DWORD length = GetPrivateProfileString(section, key, "fallback", buffer.data(), size, path.c_str());
  if (std::any_of(buffer.begin() + size, buffer.end(), [](char c) { return c != '\x5A'; })) {
    fuzz_kit::Fail("a read wrote past its buffer");
  }
  if (size > 0 && (length >= size || buffer[length] != '\0')) fuzz_kit::Fail("a read is not cut and terminated");
  result->assign(buffer.data(), size > 0 ? length : 0);
  return length;
}

void RunProfile(const std::string& path, const std::string& content, const std::vector<Op>& ops) {
  WriteFile(path, content);
  for (const Op& op : ops) {
    const std::string before = ReadFile(path);
    std::string result;
    switch (op.code) {
      case OpCode::kRead:
        GuardedRead(op.section.c_str(), op.key.c_str(), op.size, path, &result);
        break;
      case OpCode::kReadInt:
        GetPrivateProfileInt(op.section.c_str(), op.key.c_str(), -7, path.c_str());
        break;
      case OpCode::kList:
        GuardedRead(op.size & 1 ? nullptr : op.section.c_str(), nullptr, op.size, path, &result);
        break;
      case OpCode::kSet:
      case OpCode::kRemoveKey:
      case OpCode::kRemoveSection: {
        const char* key = op.code == OpCode::kRemoveSection ? nullptr : op.key.c_str();
        const char* value = op.code == OpCode::kSet ? op.value.c_str() : nullptr;
        const BOOL written = WritePrivateProfileString(op.section.c_str(), key, value, path.c_str());
        const std::string after = ReadFile(path);
        if (!written && after != before) fuzz_kit::Fail("a refused write changed the file");
        if (!written) break;
        // The data behind a block stays where it was, and still behind a NUL.
        const std::size_t data = DataAfterBlock(before);
        if (data != std::string::npos) {
          if (after.size() != before.size() || after.compare(data, std::string::npos, before, data) != 0) {
            fuzz_kit::Fail("a block rewrite moved or changed the data behind it");
          }
          if (after.find('\0') >= data) fuzz_kit::Fail("a block rewrite lost the NUL that ends its text");
        }
        if (op.code == OpCode::kSet) {
          GuardedRead(op.section.c_str(), op.key.c_str(), 255, path, &result);
          if (result != std::string(Trim(op.value)).substr(0, 254)) fuzz_kit::Fail("a written key does not read back");
        }
        break;
      }
      case OpCode::kCount:
        break;
    }
  }
}

std::vector<Op> TakeOps(fuzz_kit::FuzzInput& in) {
  std::vector<Op> ops(in.Take<std::uint8_t>() % 9);
  for (Op& op : ops) {
    op.code = static_cast<OpCode>(in.Take<std::uint8_t>() % static_cast<std::uint8_t>(OpCode::kCount));
    op.section = in.TakeText(64);
    op.key = in.TakeText(64);
    op.value = in.TakeText(300);
    op.size = in.Take<std::uint8_t>();
  }
  return ops;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = (fuzz_kit::ScratchHome() / "profile.ini").string();
  fuzz_kit::FuzzInput in(data, size);
  const std::vector<Op> ops = TakeOps(in);
  const std::string content = in.TakeRest();
  CheckDocument(content, ops);
  CheckKeyIndex(content, ops);
  RunProfile(path, content, ops);
  return 0;
}

void BeamFuzzMakeSeeds(const std::filesystem::path& folder) {
  struct Seed {
    const char* name;
    std::vector<Op> ops;
    std::string content;
  };
  std::string block = "[MainForm]\r\nSpeed=1\r\n";
  block.resize(64, '\0');
  const std::string frames = "[Header]\r\nVersion=f3.00\r\n" + std::string(16, '\x7F');
  const Seed kSeeds[] = {
      {"config",
       {{OpCode::kRead, "Camera", "PixelBits", "", 32}, {OpCode::kSet, "M\xB2", "ZFix", " 170 ", 0}},
       "[Camera]\r\nPixelBits=12\r\nEmpty=\r\n[M\xB2]\r\nZFix=165\r\n"},
      {"lists",
       {{OpCode::kList, "", "", "", 7}, {OpCode::kList, "A", "", "", 6}},
       "[A]\r\nx=1\r\ny = 2\r\n[b]\r\nz=3\r\n[a]\r\nx=9\r\n"},
      {"numbers", {{OpCode::kReadInt, "A", "n", "", 0}, {OpCode::kReadInt, "A", "m", "", 0}}, "[A]\nn=123abc\nm=-4\n"},
      {"removals",
       {{OpCode::kRemoveKey, "A", "x", "", 0}, {OpCode::kRemoveSection, "b", "", "", 0}},
       "; comment\r\n[A]\r\nx=1\r\n\r\n[B]\r\nz=3\r\n"},
      {"block",
       {{OpCode::kSet, "MainForm", "Gain", "12", 0}, {OpCode::kRead, "Header", "Version", "", 16}},
       block + frames},
      {"block-full", {{OpCode::kSet, "A", "x", "1234", 0}}, std::string("[A]\r\nx=1\r\n\0\0\0", 13) + frames},
      {"new-file", {{OpCode::kSet, "New", "key", "value", 0}, {OpCode::kSet, "New", "other", "", 0}}, ""},
  };
  for (const Seed& seed : kSeeds) {
    fuzz_kit::FuzzScript script;
    script.Put<std::uint8_t>(static_cast<std::uint8_t>(seed.ops.size()));
    for (const Op& op : seed.ops) {
      script.Put(static_cast<std::uint8_t>(op.code)).PutText(op.section).PutText(op.key).PutText(op.value).Put(op.size);
    }
    fuzz_kit::WriteSeed(folder, seed.name, script.PutRest(seed.content).bytes());
  }
}
