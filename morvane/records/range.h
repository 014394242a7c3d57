// Value limits of the settings fields, and tables of them per settings record.
//
// `Range<T>` holds the lower and upper limit (`MIN`, `MAX`) of one field. The
// dialogs bound their edits and spins with them, the remote-control layer
// rewrites some of them when the settings they depend on change, and the
// configuration object clamps the converted video gain to one of them. The
// setters themselves never check a record against its table.
//
// A range table (ranges_*.h) is a plain struct with one `Range` member per
// governed field, named like the field, plus a list of `RRange` entries that
// tie each member to its field in the record. `StructRange::Compare` walks that
// list to check a whole record. Fields a table does not list are not checked.
//
//   CameraRange.PixelBits.MAX            // the limit a dialog reads
//   CameraRange.Compare(camera, &index, &text)  // a whole record
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "morvane/records/settings_passfail.h"
#include "platform/win/kernel/windef.h"

// Limits of a number field: MIN <= value <= MAX. Used with `int` (text
// "(%d,%d)"), `double` ("(%.3le,%.3le)") and `char` ("(%c,%c)").
template <class T>
struct Range {
  T MIN;
  T MAX;

  bool Compare(T value) const { return MIN <= value && value <= MAX; }
  std::string RangeString() const;
};

template <>
std::string Range<int>::RangeString() const;
template <>
std::string Range<double>::RangeString() const;
template <>
std::string Range<char>::RangeString() const;

// Limits of a one-byte flag. The byte itself is compared, so a stored byte
// other than 0 or 1 fails false .. true.
template <>
struct Range<bool> {
  bool MIN;
  bool MAX;

  bool Compare(std::uint8_t byte) const { return byte >= std::uint8_t{MIN} && byte <= std::uint8_t{MAX}; }
  std::string RangeString() const;  // "(%d,%d)"
};

// Limits of a 32-bit count of seconds; the text shows them as clock texts,
// "(%s,%s)".
template <>
struct Range<long> {
  std::int32_t MIN;
  std::int32_t MAX;

  bool Compare(std::int32_t value) const { return MIN <= value && value <= MAX; }
  std::string RangeString() const;
};

// Limits of a text: MIN is the shortest length, MAX the room of the field
// including its terminator (the array size). A text must fit that room, so its
// length may be at most MAX - 1. Text "(%d,%d)" of the two limits.
template <>
struct Range<char*> {
  std::int32_t MIN;
  std::int32_t MAX;

  bool Compare(std::string_view text) const;
  std::string RangeString() const;
};

// Limits of a point, per coordinate. Text "(%d,%d)-(%d,%d)".
template <>
struct Range<POINT> {
  POINT MIN;
  POINT MAX;

  bool Compare(POINT p) const { return MIN.x <= p.x && p.x <= MAX.x && MIN.y <= p.y && p.y <= MAX.y; }
  std::string RangeString() const;
};

// Limits that a pass/fail pair's `Min` and `Max` must each keep, whether or not
// the pair is switched on. A pair counts three places in a table's index: on a
// failure, `Compare` adds 1 to *index when `Min` is outside (checked first)
// and 2 when `Max` is. Text "(%.3le,%.3le)".
template <>
struct Range<PassFailDbl> {
  double MIN;
  double MAX;

  bool Compare(const PassFailDbl& pair, int* index) const;
  std::string RangeString() const;
};

// The kind of limits an entry holds, and the type of the field it governs.
enum class RangeKind : std::uint8_t { kInt, kLong, kDouble, kBool, kChar, kText, kPoint, kPassFailDbl };
enum class FieldType : std::uint8_t { kInt32, kDouble, kBool, kChar, kText, kPoint, kPassFailDbl };

// One entry of a range table: which `Range` member of the table governs which
// field of the record. An array field of numbers governed by one entry is
// checked at its first element (the current camera input).
struct RRange {
  const char* field;         // name of the governed field, e.g. "PLL[3]"
  RangeKind kind;            // type of the limits
  FieldType type;            // type of the field in the record
  std::uint16_t limits_at;   // offset of the `Range` member in its table
  std::uint16_t field_at;    // offset of the field in its record
  std::uint16_t field_size;  // bytes checked: a text's whole array, else one value

  // Whether the field of `record` is inside the limits of `table`. Reads the
  // field's bytes as its own type, so a bad flag byte or an unterminated text
  // fails instead of being misread.
  bool Compare(const void* table, const void* record, int* index) const;
  // Adds the number of values this entry counts (3 for a limit pair, else 1) to
  // *index and returns the field's size.
  int NextValue(int* index) const;
  std::string RangeString(const void* table) const;
};

namespace morvane {

// Checks `record` against `entries` in order. Clears `text` and starts *index
// at 0; each passed entry advances it by its count. Stops at the first failure
// with *index at the failing value and its limits in `text`. Either may be null.
bool CompareRecord(const void* table, std::span<const RRange> entries, const void* record, int* index,
                   std::string* text);

namespace internal {

template <class Limits>
constexpr RangeKind KindOf() {
  if constexpr (std::is_same_v<Limits, Range<int>>)
    return RangeKind::kInt;
  else if constexpr (std::is_same_v<Limits, Range<long>>)
    return RangeKind::kLong;
  else if constexpr (std::is_same_v<Limits, Range<double>>)
    return RangeKind::kDouble;
  else if constexpr (std::is_same_v<Limits, Range<bool>>)
    return RangeKind::kBool;
  else if constexpr (std::is_same_v<Limits, Range<char>>)
    return RangeKind::kChar;
  else if constexpr (std::is_same_v<Limits, Range<char*>>)
    return RangeKind::kText;
  else if constexpr (std::is_same_v<Limits, Range<POINT>>)
    return RangeKind::kPoint;
  else {
    static_assert(std::is_same_v<Limits, Range<PassFailDbl>>, "not a range entry");
    return RangeKind::kPassFailDbl;
  }
}

// The field type of a record member; arrays of numbers are checked at their
// first element, arrays of char are texts.
template <class Field>
constexpr FieldType TypeOf() {
  using Element = std::remove_all_extents_t<Field>;
  if constexpr (std::is_same_v<Element, char>) {
    return std::is_array_v<Field> ? FieldType::kText : FieldType::kChar;
  } else if constexpr (std::is_same_v<Element, std::int32_t>) {
    return FieldType::kInt32;
  } else if constexpr (std::is_same_v<Element, double>) {
    return FieldType::kDouble;
  } else if constexpr (std::is_same_v<Element, bool>) {
    return FieldType::kBool;
  } else if constexpr (std::is_same_v<Element, POINT>) {
    return FieldType::kPoint;
  } else {
    static_assert(std::is_same_v<Element, PassFailDbl>, "no range for this field type");
    return FieldType::kPassFailDbl;
  }
}

// Whether limits of `kind` can govern a field of `type`. Integer positions may
// carry double limits.
constexpr bool Fits(RangeKind kind, FieldType type) {
  switch (kind) {
    case RangeKind::kInt:
    case RangeKind::kLong:
      return type == FieldType::kInt32;
    case RangeKind::kDouble:
      return type == FieldType::kDouble || type == FieldType::kInt32;
    case RangeKind::kBool:
      return type == FieldType::kBool;
    case RangeKind::kChar:
      return type == FieldType::kChar;
    case RangeKind::kText:
      return type == FieldType::kText;
    case RangeKind::kPoint:
      return type == FieldType::kPoint;
    case RangeKind::kPassFailDbl:
      return type == FieldType::kPassFailDbl;
  }
  return false;
}

}  // namespace internal

// Builds a table entry at compile time; a kind of limits that cannot govern the
// field does not compile.
template <class Limits, class Field>
consteval RRange MakeRangeEntry(const char* field, std::size_t limits_at, std::size_t field_at) {
  constexpr RangeKind kind = internal::KindOf<Limits>();
  constexpr FieldType type = internal::TypeOf<Field>();
  static_assert(internal::Fits(kind, type), "these limits cannot govern this field");
  constexpr std::size_t size = type == FieldType::kText ? sizeof(Field) : sizeof(std::remove_all_extents_t<Field>);
  if (limits_at > 0xFFFF || field_at > 0xFFFF) throw "offset too large for a range entry";
  return RRange{field,
                kind,
                type,
                static_cast<std::uint16_t>(limits_at),
                static_cast<std::uint16_t>(field_at),
                static_cast<std::uint16_t>(size)};
}

}  // namespace morvane

// Base of every range table: `Table` lists its entries in a static
// `Entries()`; `Record` is the settings record it governs.
template <class Table, class Record>
struct StructRange {
  using RecordType = Record;

  // Checks a whole record (see morvane::CompareRecord).
  bool Compare(const Record& record, int* index, std::string* text = nullptr) const {
    return morvane::CompareRecord(static_cast<const Table*>(this), Table::Entries(), &record, index, text);
  }
};

// One entry of a table's Entries(), where `Table` and `Record` name the table
// and its record: the table member and the record field of the same name.
//
//   using Table = CameraStructRange;
//   using Record = CameraStruct;
//   static constexpr RRange kEntries[] = {RANGE_ENTRY(PixelBits), ...};
#define RANGE_ENTRY(field)                                                                 \
  ::morvane::MakeRangeEntry<std::remove_cvref_t<decltype(std::declval<Table&>().field)>,   \
                            std::remove_cvref_t<decltype(std::declval<Record&>().field)>>( \
      #field, offsetof(Table, field), offsetof(Record, field))
