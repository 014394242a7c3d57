// The engine behind the configuration sections: a section is a table of keys,
// each naming a text form and the byte offset of the record field it holds,
// read in table order as an overlay on the record and written in table order.
// Tables are written next to the records they describe (config_records_*.cpp,
// frame_header_text.cpp), one KEY_ENTRY per key, so that every entry is checked
// against its field when it is compiled: a form that does not suit the field's
// type does not compile, and texts and lists take their length from the field.
//
//   constexpr KeySpec kKeys[] = {
//       KEY_ENTRY(CameraStruct, "File", kText, CAMFile),
//       KEY_ENTRY(CameraStruct, "PixelBits", kInt, PixelBits, kRequired),
//       KEY_ENTRY_WITH(CaptureStruct, "MaxFrameSize", kIntPair, MaxHorizontal, MaxVertical),
//   };
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>

#include "morvane/lib/dblgeom.h"
#include "morvane/persist/config_store.h"
#include "morvane/records/frame_header.h"
#include "morvane/records/settings_passfail.h"
#include "platform/win/kernel/windef.h"

namespace morvane {

enum class KeyForm : std::uint8_t {
  kInt,            // int32
  kBool,           // one byte, 0 or 1
  kDouble,         // float64
  kText,           // char[extra], NUL-terminated
  kIntPair,        // int32 at offset and at extra, "%d,%d"
  kPoint,          // two int32, x then y
  kDoublePoint,    // two float64, x then y
  kIntList,        // extra int32 elements (at most kMaxListElements), split at commas
  kIntSequence,    // extra int32 elements (at most kMaxListElements), "%d,%d,..." from a
                   // 256-character text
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

// The longest list a kIntList or kIntSequence key holds.
inline constexpr std::size_t kMaxListElements = 64;

struct KeySpec {
  const char* key;
  KeyForm form;
  std::size_t offset;
  std::size_t extra = 0;
  std::uint8_t flags = 0;
};

namespace key_table_internal {

// Whether a field of type `Field` can hold a key of this form (for the forms
// with a companion field, the first field).
template <KeyForm form, class Field>
constexpr bool FieldFits() {
  using Element = std::remove_all_extents_t<Field>;
  switch (form) {
    case KeyForm::kInt:
    case KeyForm::kIntPair:
      return std::is_same_v<Field, std::int32_t>;
    case KeyForm::kBool:
      return std::is_same_v<Field, bool>;
    case KeyForm::kDouble:
      return std::is_same_v<Field, double>;
    case KeyForm::kText:
      return std::is_array_v<Field> && std::rank_v<Field> == 1 && std::is_same_v<Element, char>;
    case KeyForm::kPoint:
      return std::is_same_v<Field, POINT>;
    case KeyForm::kDoublePoint:
      return std::is_base_of_v<tagDBLPOINT, Field> && sizeof(Field) == sizeof(tagDBLPOINT);
    case KeyForm::kIntList:
    case KeyForm::kIntSequence:
      return std::is_array_v<Field> && std::is_same_v<Element, std::int32_t> &&
             sizeof(Field) / sizeof(std::int32_t) <= kMaxListElements;
    case KeyForm::kLimits:
      return std::is_same_v<Field, PassFailDbl>;
    case KeyForm::kShutterLabels:
      return std::is_same_v<Field, char[8][16]>;
    case KeyForm::kDate:
      return std::is_same_v<Field, tagDDate>;
    case KeyForm::kTime:
      return std::is_same_v<Field, tagTTime>;
    case KeyForm::kComment:
      return std::is_same_v<Field, char[256]>;
  }
  return false;
}

// The type the companion field of a form must have; void for none.
template <KeyForm form>
using CompanionOf = std::conditional_t<form == KeyForm::kIntPair || form == KeyForm::kComment, std::int32_t,
                                       std::conditional_t<form == KeyForm::kShutterLabels, bool, void>>;

}  // namespace key_table_internal

// One checked entry: `offset` is the field's, `companion_at` the companion
// field's (the second of a pair, the shutter flag of the labels, the flags of
// the comment). Texts and lists take their length from the field.
template <KeyForm form, class Field, class Companion = void>
consteval KeySpec MakeKey(const char* key, std::size_t offset, std::size_t companion_at = 0, std::uint8_t flags = 0) {
  static_assert(key_table_internal::FieldFits<form, Field>(), "this key form cannot hold this field");
  static_assert(std::is_same_v<Companion, key_table_internal::CompanionOf<form>>,
                "this key form needs another companion field");
  std::size_t extra = companion_at;
  if constexpr (form == KeyForm::kText) extra = sizeof(Field);
  if constexpr (form == KeyForm::kIntList || form == KeyForm::kIntSequence)
    extra = sizeof(Field) / sizeof(std::int32_t);
  return KeySpec{key, form, offset, extra, flags};
}

// Reads the keys in order, each as an overlay on its field. Returns false when
// a key marked kRequired was missing.
bool RestoreKeys(ConfigStore& store, const char* section, std::span<const KeySpec> keys, void* record);

// Writes the keys in order. With `stop_at_failure` the first key that cannot
// be written ends the save. Returns whether every key was written.
bool SaveKeys(ConfigStore& store, const char* section, std::span<const KeySpec> keys, const void* record,
              bool stop_at_failure);

}  // namespace morvane

// The type of `Record::field` as declared (an element of an array field when
// the field names one: "CameraGain[1]").
#define MORVANE_KEY_FIELD_TYPE(Record, field) std::remove_cvref_t<decltype(std::declval<Record&>().field)>

// A key of `Record::field`; optional flags (kRequired, kWriteOnly) follow.
#define KEY_ENTRY(Record, key, form, field, ...)                                                                    \
  ::morvane::MakeKey<::morvane::KeyForm::form, MORVANE_KEY_FIELD_TYPE(Record, field)>(key, offsetof(Record, field), \
                                                                                      0 __VA_OPT__(, __VA_ARGS__))

// A key that also uses a companion field of the record.
#define KEY_ENTRY_WITH(Record, key, form, field, companion, ...)                              \
  ::morvane::MakeKey<::morvane::KeyForm::form, MORVANE_KEY_FIELD_TYPE(Record, field),         \
                     MORVANE_KEY_FIELD_TYPE(Record, companion)>(key, offsetof(Record, field), \
                                                                offsetof(Record, companion) __VA_OPT__(, __VA_ARGS__))
