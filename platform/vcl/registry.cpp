/*
 * Keeps at most one registry key open and reads, writes and deletes values in it. Opening works
 * out a path below root_, gets the new handle and only then replaces the handle and path held
 * before. Value calls work on that open handle, while key tests and deletions start from root_
 * with a full path and leave the open key as it is. Reads share Query and writes share Write, both
 * of which throw when no key is open; the tests and deletions report failure by their result
 * instead.
 */
#include "platform/vcl/registry.h"

#include <cstring>
#include <vector>

#include "platform/win/kernel/last_error.h"

namespace vcl {

namespace {

std::string Quoted(const char* what, const std::string& name) { return std::string(what) + " '" + name + "'"; }

}  // namespace

void TRegistry::SetRootKey(HKEY root) {
  // path_ is relative to the old root, so the key is closed before root_ changes.
  CloseKey();
  root_ = root;
}

// With "Software\A" open, "B" gives "Software\A\B", "\B" gives "B", and an empty key gives
// "Software\A" itself. Trailing backslashes are trimmed in every case, so "B\" and "B" name the
// same key and path_ never ends in one.
std::string TRegistry::FullPath(const std::string& key) const {
  std::string path;
  if (!key.empty() && key[0] == '\\') {
    path = key.substr(1);
  } else if (current_ && !path_.empty()) {
    path = key.empty() ? path_ : path_ + "\\" + key;
  } else {
    path = key;
  }
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
  const std::string path = FullPath(Key);
  HKEY key = nullptr;
  LONG result;
  if (CanCreate) {
    result = RegCreateKeyEx(root_, path.c_str(), 0, nullptr, 0, Access, nullptr, &key, nullptr);
  } else {
    result = RegOpenKeyEx(root_, path.c_str(), 0, Access, &key);
  }
  if (result != ERROR_SUCCESS) return false;
  // The old key is given up only after the new one has opened, so a failed call leaves the
  // previous key and path in use. The path had to be worked out earlier, because CloseKey clears
  // path_.
  CloseKey();
  current_ = key;
  path_ = path;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& Key) {
  const std::string path = FullPath(Key);
  HKEY key = nullptr;
  if (RegOpenKeyEx(root_, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  CloseKey();
  current_ = key;
  path_ = path;
  return true;
}

// May be called repeatedly or with nothing open, as the destructor and SetRootKey do.
void TRegistry::CloseKey() {
  if (current_) RegCloseKey(current_);
  current_ = nullptr;
  path_.clear();
}

// Uses a handle of its own and closes it at once, so current_ and path_ stay untouched.
bool TRegistry::KeyExists(const std::string& Key) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(root_, FullPath(Key).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

bool TRegistry::DeleteKey(const std::string& Key) { return RegDeleteKey(root_, FullPath(Key).c_str()) == 0; }

bool TRegistry::ValueExists(const std::string& Name) const {
  return current_ && RegQueryValueEx(current_, Name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool TRegistry::DeleteValue(const std::string& Name) {
  return current_ && RegDeleteValue(current_, Name.c_str()) == ERROR_SUCCESS;
}

TRegDataType TRegistry::GetDataType(const std::string& Name) const {
  DWORD type = REG_NONE;
  // No open key, a missing value and a type outside the switch all give rdUnknown, so that result
  // does not prove the value is absent.
  if (!current_ || RegQueryValueEx(current_, Name.c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) {
    return rdUnknown;
  }
  switch (type) {
    case REG_SZ:
      return rdString;
    case REG_EXPAND_SZ:
      return rdExpandString;
    case REG_DWORD:
      return rdInteger;
    case REG_BINARY:
      return rdBinary;
    default:
      return rdUnknown;
  }
}

namespace {

// Asks twice: first with no buffer, for the type and size, then for the bytes. An empty value
// skips the second call and comes back as an empty vector, with its type still set for the caller
// to check.
std::vector<BYTE> Query(HKEY key, const std::string& name, DWORD& type) {
  DWORD size = 0;
  if (!key || RegQueryValueEx(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
    throw ERegistryException(Quoted("Failed to get data for", name));
  }
  std::vector<BYTE> data(size);
  if (size > 0 && RegQueryValueEx(key, name.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS) {
    throw ERegistryException(Quoted("Failed to get data for", name));
  }
  data.resize(size);
  return data;
}

}  // namespace

std::string TRegistry::ReadString(const std::string& Name) const {
  DWORD type = 0;
  const std::vector<BYTE> data = Query(current_, Name, type);
  if (type != REG_SZ && type != REG_EXPAND_SZ) throw ERegistryException(Quoted("Invalid data type for", Name));
  std::string text(data.begin(), data.end());
  // The stored bytes usually include the terminating zero: 'a', 'b', 0 is three bytes but must
  // read as "ab". Text stored without a zero is taken whole.
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

int TRegistry::ReadInteger(const std::string& Name) const {
  DWORD type = 0;
  const std::vector<BYTE> data = Query(current_, Name, type);
  // The size test also guards the memcpy below, which takes exactly four bytes.
  if (type != REG_DWORD || data.size() != 4) throw ERegistryException(Quoted("Invalid data type for", Name));
  std::int32_t value = 0;
  std::memcpy(&value, data.data(), 4);
  return value;
}

bool TRegistry::ReadBool(const std::string& Name) const { return ReadInteger(Name) != 0; }

double TRegistry::ReadFloat(const std::string& Name) const {
  DWORD type = 0;
  const std::vector<BYTE> data = Query(current_, Name, type);
  if (type != REG_BINARY || data.size() != sizeof(double)) {
    throw ERegistryException(Quoted("Invalid data type for", Name));
  }
  double value = 0;
  std::memcpy(&value, data.data(), sizeof value);
  return value;
}

void TRegistry::Write(const std::string& name, DWORD type, const void* data, DWORD size) {
  if (!current_ ||
      RegSetValueEx(current_, name.c_str(), 0, type, static_cast<const BYTE*>(data), size) != ERROR_SUCCESS) {
    throw ERegistryException(Quoted("Failed to set data for", name));
  }
}

void TRegistry::WriteString(const std::string& Name, const std::string& Value) {
  // The extra byte is the terminating zero, so "ab" is stored as three bytes.
  Write(Name, REG_SZ, Value.c_str(), static_cast<DWORD>(Value.size() + 1));
}

void TRegistry::WriteInteger(const std::string& Name, int Value) {
  const std::int32_t value = Value;
  Write(Name, REG_DWORD, &value, 4);
}

void TRegistry::WriteBool(const std::string& Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }

// ReadFloat accepts only REG_BINARY data of exactly this size, so the two must change together.
void TRegistry::WriteFloat(const std::string& Name, double Value) { Write(Name, REG_BINARY, &Value, sizeof Value); }

}  // namespace vcl
