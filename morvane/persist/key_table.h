// The engine behind the configuration sections: a section is a table of keys,
// each naming a text form and the byte offset of the record field it holds,
// read in table order as an overlay on the record and written in table order.
// Tables are written next to the records they describe (config_records_*.cpp,
// frame_header_text.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "morvane/persist/config_store.h"

namespace morvane {

enum class KeyForm : std::uint8_t {
  kInt,            // int32
  kBool,           // one byte, 0 or 1
  kDouble,         // float64
  kText,           // char[extra], NUL-terminated
  kIntPair,        // int32 at offset and at extra, "%d,%d"
  kPoint,          // two int32, x then y
  kDoublePoint,    // two float64, x then y
  kIntList,        // extra int32 elements, split at commas
  kIntSequence,    // extra int32 elements, "%d,%d,..." from a 256-character text
  kLimits,         // a pass/fail limit pair: "<key>" the two enables as a pair of
                   // 0/1, "<key>Min" and "<key>Max" the limits as doubles
  kShutterLabels,  // 8 x char[16]; extra is the offset of the bool that enables them
  kDate,           // uint32 Year, Day, Month: "%2d/%2d/%2d" of month, day and year
  kTime,           // uint8 ti_min, ti_hour, ti_hund, ti_sec: "%.2d:%.2d:%.2d.%.2d" of hour,
                   // minute, second and hundredths
  kComment,        // char[256], written only while the int32 at extra has bit 2 set
};

// Key flags.
inline constexpr std::uint8_t kRequired = 1;   // the record is incomplete without this key
inline constexpr std::uint8_t kWriteOnly = 2;  // written but never read back

struct KeySpec {
  const char* key;
  KeyForm form;
  std::size_t offset;
  std::size_t extra = 0;
  std::uint8_t flags = 0;
};

// Reads the keys in order, each as an overlay on its field. Returns false when
// a key marked kRequired was missing.
bool RestoreKeys(ConfigStore& store, const char* section, std::span<const KeySpec> keys, void* record);

// Writes the keys in order. With `stop_at_failure` the first key that cannot
// be written ends the save. Returns whether every key was written.
bool SaveKeys(ConfigStore& store, const char* section, std::span<const KeySpec> keys, const void* record,
              bool stop_at_failure);

}  // namespace morvane
