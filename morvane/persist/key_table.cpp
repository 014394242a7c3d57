/*
 * Copies packed records to and from a configuration store, driven by tables of KeySpec entries.
 * RestoreKeys and SaveKeys walk a table in order and hand each entry to RestoreKey or SaveKey,
 * which pick the conversion by the entry's form. What extra means depends on that form: a field
 * size for text, a second offset for pairs, an element count for lists, the offset of a deciding
 * flag for shutter labels and comments. Offsets and sizes are taken from the table as given, so a
 * table must match its record's layout, and a change to one switch usually needs its counterpart
 * in the other.
 */
#include "morvane/persist/key_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "morvane/persist/config_keys.h"
#include "morvane/persist/config_text.h"
#include "morvane/lib/dblgeom.h"
#include "platform/win/kernel/windef.h"

namespace morvane {
namespace {

// Fields of packed records are reached by byte offset and copied, never
// referenced, so no access is misaligned.
template <class T>
T Get(const void* record, std::size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
  return value;
}

template <class T>
void Put(void* record, std::size_t offset, T value) {
  std::memcpy(static_cast<char*>(record) + offset, &value, sizeof value);
}

// Any nonzero byte counts as true, while PutBool stores 0 or 1. The byte is read as an integer
// because a bool object holding another bit pattern would be undefined behaviour.
bool GetBool(const void* record, std::size_t offset) { return Get<std::uint8_t>(record, offset) != 0; }
void PutBool(void* record, std::size_t offset, bool value) { Put<std::uint8_t>(record, offset, value ? 1 : 0); }

char* FieldText(void* record, std::size_t offset) { return static_cast<char*>(record) + offset; }

// The text of a field that may lack its terminator (a record converted from
// file bytes): never more than the field holds.
std::string TextOf(const void* record, std::size_t offset, std::size_t size) {
  const char* text = static_cast<const char*>(record) + offset;
  return std::string(text, strnlen(text, size));
}

constexpr int kShutterCount = 8;
constexpr std::size_t kShutterLabelSize = 16;

// Labels are 16-byte slots, each cut to 15 characters so that its cleared last byte ends the text.
// An empty piece still uses up its slot: "A,,C" fills slots 0 and 2 and leaves slot 1 empty.
// Pieces after the eighth are ignored, and slots without a piece end up empty.
void SplitShutterLabels(const char* text, char* labels) {
  std::memset(labels, 0, kShutterCount * kShutterLabelSize);
  const char* rest = text;
  for (int k = 0; k < kShutterCount && *rest != '\0'; ++k) {
    const char* comma = std::strchr(rest, ',');
    const std::size_t length = comma ? static_cast<std::size_t>(comma - rest) : std::strlen(rest);
    std::memcpy(labels + k * kShutterLabelSize, rest, std::min(length, kShutterLabelSize - 1));
    // Steps over the comma as well, but after the last piece stops on the terminator, which ends
    // the loop.
    rest += comma ? length + 1 : length;
  }
}

// A comma follows each label, the last one too, so the text has eight commas even when all labels
// are empty, and a label keeps its slot number when SplitShutterLabels reads it back.
std::string JoinShutterLabels(const void* record, std::size_t offset) {
  std::string text;
  for (int k = 0; k < kShutterCount; ++k) {
    text += TextOf(record, offset + k * kShutterLabelSize, kShutterLabelSize);
    text += ',';
  }
  return text;
}

// Offsets inside the date and time records of a frame header.
constexpr std::size_t kYear = 0, kDay = 4, kMonth = 8;
// The bytes do not follow clock order: 12:34:56.78 is stored as 34, 12, 78, 56.
constexpr std::size_t kMinute = 0, kHour = 1, kHundredths = 2, kSecond = 3;

// Pads with blanks to two places and leaves longer numbers whole: month 3, day 7, year 1999 give "
// 3/ 7/1999". ScanDate can read this back because %d skips leading blanks.
std::string FormatDate(const void* record, std::size_t at) {
  char text[48];
  std::snprintf(text, sizeof text, "%2d/%2d/%2d", static_cast<int>(Get<std::uint32_t>(record, at + kMonth)),
                static_cast<int>(Get<std::uint32_t>(record, at + kDay)),
                static_cast<int>(Get<std::uint32_t>(record, at + kYear)));
  return text;
}

// "%2d/%2d/%d" into month, day and year: the fields up to the first that does
// not parse are set.
void ScanDate(const char* text, void* record, std::size_t at) {
  int month = 0, day = 0, year = 0;
  // The count is negative for empty text, so none of the tests below passes; "3/7" gives 2 and
  // keeps the record's year.
  const int count = std::sscanf(text, "%2d/%2d/%d", &month, &day, &year);
  if (count >= 1) Put(record, at + kMonth, static_cast<std::uint32_t>(month));
  if (count >= 2) Put(record, at + kDay, static_cast<std::uint32_t>(day));
  if (count >= 3) Put(record, at + kYear, static_cast<std::uint32_t>(year));
}

// The precision pads with zeros, not blanks: hour 9, minute 5, second 3 and hundredths 7 give
// "09:05:03.07".
std::string FormatTime(const void* record, std::size_t at) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d.%.2d", Get<std::uint8_t>(record, at + kHour),
                Get<std::uint8_t>(record, at + kMinute), Get<std::uint8_t>(record, at + kSecond),
                Get<std::uint8_t>(record, at + kHundredths));
  return text;
}

// Four numbers of at most two digits: hour, minute, second, hundredths.
void ScanTime(const char* text, void* record, std::size_t at) {
  int values[4] = {};
  const int count = std::sscanf(text, "%2d:%2d:%2d.%2d", &values[0], &values[1], &values[2], &values[3]);
  const std::size_t fields[4] = {kHour, kMinute, kSecond, kHundredths};
  // The fields array maps reading order to byte offsets. "9:5" sets hour and minute and leaves the
  // other two bytes alone; a negative count skips the loop.
  for (int i = 0; i < count && i < 4; ++i) Put(record, at + fields[i], static_cast<std::uint8_t>(values[i]));
}

// A field read, looked up under its key (a missing key leaves the value as
// it was) and put back.
template <class T>
bool RestoreValue(ConfigStore& store, const char* section, const char* key, void* record, std::size_t at) {
  T value = Get<T>(record, at);
  const bool found = GetKey(store, section, key, value);
  Put(record, at, value);
  return found;
}

// The two numbers share one key but need not be adjacent: offset places the first and extra the
// second. Both are loaded beforehand because both are put back whether or not the key was found.
bool RestoreIntPair(ConfigStore& store, const char* section, const KeySpec& entry, void* record) {
  std::int32_t first = Get<std::int32_t>(record, entry.offset);
  std::int32_t second = Get<std::int32_t>(record, entry.extra);
  const bool found = GetKey(store, section, entry.key, first, second);
  Put(record, entry.offset, first);
  Put(record, entry.extra, second);
  return found;
}

// A list of `extra` numbers, comma-separated or as a sequence.
bool RestoreIntList(ConfigStore& store, const char* section, const KeySpec& entry, void* record) {
  // The table's element count must not exceed kMaxListElements, the room in this aligned copy.
  std::int32_t list[kMaxListElements];
  const int count = static_cast<int>(entry.extra);
  // The current elements are loaded first because the whole list is copied back, including
  // elements the text does not reach.
  std::memcpy(list, FieldText(record, entry.offset), count * sizeof(std::int32_t));
  bool found;
  if (entry.form == KeyForm::kIntList) {
    found = GetKey(store, section, entry.key, list, count);
  } else {
    char text[256] = "";
    found = store.Read(section, entry.key, text, sizeof text, true) && text[0] != '\0';
    // Stops at the first piece that is no number: "1,2,x,4" sets two elements and keeps the rest,
    // yet the key counts as found.
    if (found) ScanIntSequence(text, list, count);
  }
  std::memcpy(FieldText(record, entry.offset), list, count * sizeof(std::int32_t));
  return found;
}

// The two switches under the key, the bounds under the key with "Min" and
// "Max" appended.
bool RestoreLimits(ConfigStore& store, const char* section, const KeySpec& entry, void* record) {
  // The packed layout takes 18 bytes: one-byte switches at 0 and 1, then eight-byte doubles at 2
  // and 10. SaveKey relies on the same offsets.
  const std::size_t at = entry.offset;
  bool min_on = GetBool(record, at);
  bool max_on = GetBool(record, at + 1);
  double min = Get<double>(record, at + 2);
  double max = Get<double>(record, at + 10);
  const std::string key = entry.key;
  bool found = GetKey(store, section, entry.key, min_on, max_on);
  // The call stands left of && so that a bound is read even when an earlier key was missing; the
  // result is true only when all three were found.
  found = GetKey(store, section, (key + "Min").c_str(), min) && found;
  found = GetKey(store, section, (key + "Max").c_str(), max) && found;
  PutBool(record, at, min_on);
  PutBool(record, at + 1, max_on);
  Put(record, at + 2, min);
  Put(record, at + 10, max);
  return found;
}

bool RestoreDateOrTime(ConfigStore& store, const char* section, const KeySpec& entry, void* record) {
  char text[32] = "";
  // Empty text counts as missing, and the record then keeps its date or time.
  if (!store.Read(section, entry.key, text, sizeof text, true) || text[0] == '\0') return false;
  if (entry.form == KeyForm::kDate) {
    ScanDate(text, record, entry.offset);
  } else {
    ScanTime(text, record, entry.offset);
  }
  // Text that does not parse still counts as found, since the scans report nothing back.
  return true;
}

bool RestoreShutterLabels(ConfigStore& store, const char* section, const KeySpec& entry, void* record) {
  char* labels = FieldText(record, entry.offset);
  // The flag is taken from the record, so if the same table restores it, its entry must stand
  // before the labels.
  if (!GetBool(record, entry.extra)) {
    // Without a shutter there are no labels, and none to miss.
    std::memset(labels, 0, kShutterCount * kShutterLabelSize);
    return true;
  }
  // A store without the key (a file of other sections) keeps the labels.
  char text[64] = "";
  if (!store.Read(section, entry.key, text, sizeof text, true) || text[0] == '\0') return false;
  SplitShutterLabels(text, labels);
  return true;
}

bool RestoreKey(ConfigStore& store, const char* section, const KeySpec& entry, void* record) {
  const std::size_t at = entry.offset;
  switch (entry.form) {
    case KeyForm::kInt:
      return RestoreValue<std::int32_t>(store, section, entry.key, record, at);
    case KeyForm::kBool: {
      bool value = GetBool(record, at);
      const bool found = GetKey(store, section, entry.key, value);
      // Put back only when found, so a missing key leaves the byte exactly as it was, even one
      // other than 0 or 1.
      if (found) PutBool(record, at, value);
      return found;
    }
    case KeyForm::kDouble:
      return RestoreValue<double>(store, section, entry.key, record, at);
    case KeyForm::kText:
      // Text is read straight into the record, since characters have no alignment to keep; extra
      // is the field's size.
      return GetKey(store, section, entry.key, FieldText(record, at), entry.extra, true);
    case KeyForm::kIntPair:
      return RestoreIntPair(store, section, entry, record);
    case KeyForm::kPoint:
      return RestoreValue<POINT>(store, section, entry.key, record, at);
    case KeyForm::kDoublePoint:
      return RestoreValue<tagDBLPOINT>(store, section, entry.key, record, at);
    case KeyForm::kIntList:
    case KeyForm::kIntSequence:
      return RestoreIntList(store, section, entry, record);
    case KeyForm::kLimits:
      return RestoreLimits(store, section, entry, record);
    case KeyForm::kDate:
    case KeyForm::kTime:
      return RestoreDateOrTime(store, section, entry, record);
    case KeyForm::kComment:
      return GetKey(store, section, entry.key, FieldText(record, at), 256, true);
    case KeyForm::kShutterLabels:
      return RestoreShutterLabels(store, section, entry, record);
  }
  // Reached for a form that no case handles; the key then counts as missing.
  return false;
}

bool SaveKey(ConfigStore& store, const char* section, const KeySpec& entry, const void* record) {
  const std::size_t at = entry.offset;
  switch (entry.form) {
    case KeyForm::kInt:
      return WriteKey(store, section, entry.key, Get<std::int32_t>(record, at));
    case KeyForm::kBool:
      return WriteKey(store, section, entry.key, GetBool(record, at));
    case KeyForm::kDouble:
      return WriteKey(store, section, entry.key, Get<double>(record, at));
    case KeyForm::kText:
      return WriteKey(store, section, entry.key, TextOf(record, at, entry.extra).c_str());
    case KeyForm::kIntPair:
      return WriteKey(store, section, entry.key, Get<std::int32_t>(record, at), Get<std::int32_t>(record, entry.extra));
    case KeyForm::kPoint:
      return WriteKey(store, section, entry.key, Get<POINT>(record, at));
    case KeyForm::kDoublePoint:
      return WriteKey(store, section, entry.key, Get<tagDBLPOINT>(record, at));
    case KeyForm::kIntList:
    case KeyForm::kIntSequence: {
      std::int32_t list[kMaxListElements];
      const int count = static_cast<int>(entry.extra);
      std::memcpy(list, static_cast<const char*>(record) + at, count * sizeof(std::int32_t));
      // Both list forms are written alike; they differ in how RestoreIntList reads them.
      return WriteKey(store, section, entry.key, list, count);
    }
    case KeyForm::kLimits: {
      const std::string key = entry.key;
      bool written = WriteKey(store, section, entry.key, GetBool(record, at), GetBool(record, at + 1));
      // The write stands left of && so that a failure does not skip the remaining keys of the
      // group.
      written = WriteKey(store, section, (key + "Min").c_str(), Get<double>(record, at + 2)) && written;
      written = WriteKey(store, section, (key + "Max").c_str(), Get<double>(record, at + 10)) && written;
      return written;
    }
    case KeyForm::kShutterLabels:
      return WriteKey(store, section, entry.key, JoinShutterLabels(record, at).c_str());
    case KeyForm::kDate:
      return WriteKey(store, section, entry.key, FormatDate(record, at).c_str());
    case KeyForm::kTime:
      return WriteKey(store, section, entry.key, FormatTime(record, at).c_str());
    case KeyForm::kComment:
      // Bit value 2 of the 32-bit number at extra decides. Skipping counts as written, so a record
      // without a comment neither fails nor stops SaveKeys. RestoreKey reads the comment without
      // looking at this bit.
      if ((Get<std::int32_t>(record, entry.extra) & 2) == 0) return true;  // no comment to store
      return WriteKey(store, section, entry.key, TextOf(record, at, 256).c_str());
  }
  return false;
}

}  // namespace

bool RestoreKeys(ConfigStore& store, const char* section, std::span<const KeySpec> keys, void* record) {
  bool complete = true;
  for (const KeySpec& entry : keys) {
    // SaveKeys still writes these entries; skipped here, they cannot make a restore incomplete.
    if (entry.flags & kWriteOnly) continue;
    const bool found = RestoreKey(store, section, entry, record);
    // A missing optional key does not count, and a missing required one does not end the loop, so
    // the remaining keys are still restored.
    if ((entry.flags & kRequired) && !found) complete = false;
  }
  return complete;
}

bool SaveKeys(ConfigStore& store, const char* section, std::span<const KeySpec> keys, const void* record,
              bool stop_at_failure) {
  bool all_written = true;
  for (const KeySpec& entry : keys) {
    if (SaveKey(store, section, entry, record)) continue;
    all_written = false;
    // Keys written before the failure stay in the store. Without stop_at_failure the rest are
    // still tried, and the result is false either way.
    if (stop_at_failure) break;
  }
  return all_written;
}

}  // namespace morvane
