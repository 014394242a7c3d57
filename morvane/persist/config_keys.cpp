/*
 * Turns the keys of a ConfigStore into typed values and back. The scalar reads form a chain:
 * 16-bit and bool reads go through the int32 read, that one through the double read, which gets
 * its text from ReadText. Bool and POINT pairs pass through the int pair in the same way. A typed
 * read that finds no text returns false and leaves the caller's value alone, so defaults can be
 * set beforehand. Writes format the value and hand the store one string.
 */
#include "morvane/persist/config_keys.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/persist/config_text.h"

namespace morvane {
namespace {

// A typed read's text: lent by the store when it can, else read from an
// empty text, consuming the registry value; never more than N - 1 characters.
// The text is usable only when it is not empty.
template <std::size_t N>
std::string_view ReadText(ConfigStore& store, const char* section, const char* key, char (&text)[N]) {
  // Lent text is cut to the same limit as read text, 31 characters for a char[32]. Read text is
  // returned as a view into `text`, so the caller's array must outlive it.
  std::string_view lent;
  if (store.Lend(section, key, &lent)) return lent.substr(0, N - 1);
  // A store takes the buffer's text as the default, so uninitialised bytes here could pass for a
  // found value.
  text[0] = '\0';
  if (!store.Read(section, key, text, N, true)) return {};
  return text;
}

}  // namespace

// The null test comes first because strpbrk needs a real string. A line break would split a value
// in an INI text: "a\nb=1" would read back as a second key, b.
bool StorableValue(const char* value) { return value && std::strpbrk(value, "\r\n") == nullptr; }

bool ConfigStore::Lend(const char*, const char*, std::string_view*) { return false; }

bool GetKey(ConfigStore& store, const char* section, const char* key, char* buffer, std::size_t size, bool remove) {
  // A store ends the text at buffer[size - 1], an index that wraps around when the size is 0.
  if (!buffer || size == 0) return false;
  return store.Read(section, key, buffer, size, remove);
}

bool GetKey(ConfigStore& store, const char* section, const char* key, double& value) {
  char text[32];
  const std::string_view read = ReadText(store, section, key, text);
  if (read.empty()) return false;
  value = ParseDouble(read);
  return true;
}

bool GetKey(ConfigStore& store, const char* section, const char* key, std::int32_t& value) {
  double number = 0.0;
  if (!GetKey(store, section, key, number)) return false;
  value = TruncateToInt(number);
  return true;
}

bool GetKey(ConfigStore& store, const char* section, const char* key, std::uint16_t& value) {
  std::int32_t number = 0;
  if (!GetKey(store, section, key, number)) return false;
  // Keeps the low 16 bits: 65537 becomes 1 and -1 becomes 65535.
  value = static_cast<std::uint16_t>(number);
  return true;
}

bool GetKey(ConfigStore& store, const char* section, const char* key, bool& value) {
  std::int32_t number = 0;
  if (!GetKey(store, section, key, number)) return false;
  value = number != 0;
  return true;
}

bool GetKey(ConfigStore& store, const char* section, const char* key, std::int32_t& first, std::int32_t& second) {
  char text[32];
  const std::string_view read = ReadText(store, section, key, text);
  if (read.empty()) return false;
  ScanIntPair(read, first, second);
  return true;
}

bool GetKey(ConfigStore& store, const char* section, const char* key, bool& first, bool& second) {
  // Seeded with the current flags, so a half that the scan leaves unset keeps its value.
  std::int32_t a = first ? 1 : 0;
  std::int32_t b = second ? 1 : 0;
  if (!GetKey(store, section, key, a, b)) return false;
  first = a != 0;
  second = b != 0;
  return true;
}

bool GetKey(ConfigStore& store, const char* section, const char* key, POINT& value) {
  std::int32_t x = value.x;
  std::int32_t y = value.y;
  if (!GetKey(store, section, key, x, y)) return false;
  value.x = x;
  value.y = y;
  return true;
}

bool GetKey(ConfigStore& store, const char* section, const char* key, tagDBLPOINT& value) {
  char text[32];
  const std::string_view read = ReadText(store, section, key, text);
  if (read.empty()) return false;
  double x = value.x;
  double y = value.y;
  ScanDoublePair(read, x, y);
  value.x = x;
  value.y = y;
  return true;
}

bool GetKey(ConfigStore& store, const char* section, const char* key, std::int32_t* list, int count) {
  // Room for as many numbers as the list holds, each of up to 11 characters
  // and a comma: a shorter buffer cut the last number of a long list short.
  std::vector<char> text(12 * static_cast<std::size_t>(count > 0 ? count : 0) + 1, '\0');
  // Three numbers get 37 bytes. A count of 0 or less gets one, enough for the terminator alone, so
  // the read reports false.
  if (!store.Read(section, key, text.data(), text.size(), true) || text[0] == '\0') return false;
  ScanIntList(text.data(), list, count);
  return true;
}

bool WriteKey(ConfigStore& store, const char* section, const char* key, const char* value) {
  // This overload takes arbitrary text; the ones below pass on text they have formatted
  // themselves.
  if (!StorableValue(value)) return false;
  return store.Write(section, key, value);
}

bool WriteKey(ConfigStore& store, const char* section, const char* key, std::int32_t value) {
  return store.Write(section, key, FormatInt(value).c_str());
}

bool WriteKey(ConfigStore& store, const char* section, const char* key, bool value) {
  return store.Write(section, key, FormatBool(value).c_str());
}

bool WriteKey(ConfigStore& store, const char* section, const char* key, double value) {
  return store.Write(section, key, FormatDouble(value).c_str());
}

bool WriteKey(ConfigStore& store, const char* section, const char* key, std::int32_t first, std::int32_t second) {
  return store.Write(section, key, FormatIntPair(first, second).c_str());
}

bool WriteKey(ConfigStore& store, const char* section, const char* key, bool first, bool second) {
  // Flags go out as integers because the pair read scans integers: (true, false) is written as the
  // pair 1 and 0.
  return store.Write(section, key, FormatIntPair(first ? 1 : 0, second ? 1 : 0).c_str());
}

bool WriteKey(ConfigStore& store, const char* section, const char* key, POINT value) {
  return store.Write(section, key, FormatIntPair(value.x, value.y).c_str());
}

bool WriteKey(ConfigStore& store, const char* section, const char* key, const tagDBLPOINT& value) {
  return store.Write(section, key, FormatDoublePair(value.x, value.y).c_str());
}

bool WriteKey(ConfigStore& store, const char* section, const char* key, const std::int32_t* list, int count) {
  return store.Write(section, key, FormatIntList(list, count).c_str());
}

}  // namespace morvane
