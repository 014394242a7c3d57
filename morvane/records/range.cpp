/*
 * Checks the fields of a raw record against limits stored in a table object, and prints those
 * limits as text. CompareRecord walks the entries in order; each RRange uses its kind to pick the
 * Range type, finds the limits and the field by byte offset, and hands the value to that type's
 * Compare. On the first failure the same entry supplies the limits text. Nothing is kept between
 * calls, so limits changed in the table count from the next check.
 */
#include "morvane/records/range.h"

#include <cstdio>
#include <cstring>

#include "morvane/lib/number_text.h"

namespace {

// The 96 bytes hold the longest number text, a point's four 11-character integers plus 7 signs, 51
// in all; snprintf would cut anything longer.
template <class... Args>
std::string Format(const char* format, Args... args) {
  char text[96];
  std::snprintf(text, sizeof(text), format, args...);
  return text;
}

// The `Range` member at byte `at` of a table object.
template <class Limits>
const Limits& LimitsAt(const void* table, std::size_t at) {
  // The cast trusts the entry: `at` must be the offset of a member of exactly this Limits type,
  // which is why callers choose Limits from `kind`.
  return *reinterpret_cast<const Limits*>(static_cast<const std::byte*>(table) + at);
}

// A field's bytes as a value of its type, from any alignment.
template <class T>
T Load(const void* record, std::size_t at) {
  T value;
  std::memcpy(&value, static_cast<const std::byte*>(record) + at, sizeof(T));
  return value;
}

}  // namespace

template <>
std::string Range<int>::RangeString() const {
  return Format("(%d,%d)", MIN, MAX);
}

template <>
std::string Range<double>::RangeString() const {
  return Format("(%.3le,%.3le)", MIN, MAX);
}

template <>
std::string Range<char>::RangeString() const {
  return Format("(%c,%c)", MIN, MAX);
}

std::string Range<bool>::RangeString() const { return Format("(%d,%d)", int{MIN}, int{MAX}); }

std::string Range<long>::RangeString() const {
  char low[16];
  char high[16];
  // Each limit needs its own buffer, because both texts must exist when they are joined.
  return Format("(%s,%s)", ttoa(MIN, low), ttoa(MAX, high));
}

bool Range<char*>::Compare(std::string_view text) const {
  const auto length = static_cast<std::int64_t>(text.size());
  // With MAX 32 a text of 31 characters passes and one of 32 fails. Widening MAX first keeps the
  // subtraction from overflowing.
  return MIN <= length && length <= std::int64_t{MAX} - 1;
}

std::string Range<char*>::RangeString() const { return Format("(%d,%d)", MIN, MAX); }

std::string Range<POINT>::RangeString() const { return Format("(%d,%d)-(%d,%d)", MIN.x, MIN.y, MAX.x, MAX.y); }

bool Range<PassFailDbl>::Compare(const PassFailDbl& pair, int* index) const {
  const double low = pair.Min;
  const double high = pair.Max;
  // Written as a negated range test so that a NaN, which fails every comparison, is rejected; `low
  // < MIN || low > MAX` would let it through.
  if (!(MIN <= low && low <= MAX)) {
    if (index) *index += 1;
    return false;
  }
  if (!(MIN <= high && high <= MAX)) {
    if (index) *index += 2;
    return false;
  }
  return true;
}

std::string Range<PassFailDbl>::RangeString() const { return Format("(%.3le,%.3le)", MIN, MAX); }

bool RRange::Compare(const void* table, const void* record, int* index) const {
  switch (kind) {
    case RangeKind::kInt:
      return LimitsAt<Range<int>>(table, limits_at).Compare(Load<std::int32_t>(record, field_at));
    case RangeKind::kLong:
      return LimitsAt<Range<long>>(table, limits_at).Compare(Load<std::int32_t>(record, field_at));
    case RangeKind::kDouble: {
      // An integer field must be loaded as four bytes and then widened; loading it as a double
      // would take in the bytes after it. The conversion is exact for every 32-bit value.
      const double value =
          type == FieldType::kInt32 ? Load<std::int32_t>(record, field_at) : Load<double>(record, field_at);
      return LimitsAt<Range<double>>(table, limits_at).Compare(value);
    }
    case RangeKind::kBool:
      return LimitsAt<Range<bool>>(table, limits_at).Compare(Load<std::uint8_t>(record, field_at));
    case RangeKind::kChar:
      return LimitsAt<Range<char>>(table, limits_at).Compare(Load<char>(record, field_at));
    case RangeKind::kText: {
      const char* text = reinterpret_cast<const char*>(record) + field_at;
      // The search stops at the field's end, so a full array never leads to reading the next
      // field.
      const std::size_t length = strnlen(text, field_size);
      if (length == field_size) return false;  // no terminator inside the field
      return LimitsAt<Range<char*>>(table, limits_at).Compare(std::string_view(text, length));
    }
    case RangeKind::kPoint:
      return LimitsAt<Range<POINT>>(table, limits_at).Compare(Load<POINT>(record, field_at));
    case RangeKind::kPassFailDbl: {
      // Only the two limits are read: the pair's flags are not checked.
      PassFailDbl pair{};
      pair.Min = Load<double>(record, field_at + offsetof(PassFailDbl, Min));
      pair.Max = Load<double>(record, field_at + offsetof(PassFailDbl, Max));
      // The one kind that moves *index itself, since a single entry covers several places; the
      // others leave it at the entry's position.
      return LimitsAt<Range<PassFailDbl>>(table, limits_at).Compare(pair, index);
    }
  }
  return false;
}

int RRange::NextValue(int* index) const {
  if (index) *index += kind == RangeKind::kPassFailDbl ? 3 : 1;
  return field_size;
}

std::string RRange::RangeString(const void* table) const {
  switch (kind) {
    case RangeKind::kInt:
      return LimitsAt<Range<int>>(table, limits_at).RangeString();
    case RangeKind::kLong:
      return LimitsAt<Range<long>>(table, limits_at).RangeString();
    case RangeKind::kDouble:
      return LimitsAt<Range<double>>(table, limits_at).RangeString();
    case RangeKind::kBool:
      return LimitsAt<Range<bool>>(table, limits_at).RangeString();
    case RangeKind::kChar:
      return LimitsAt<Range<char>>(table, limits_at).RangeString();
    case RangeKind::kText:
      return LimitsAt<Range<char*>>(table, limits_at).RangeString();
    case RangeKind::kPoint:
      return LimitsAt<Range<POINT>>(table, limits_at).RangeString();
    case RangeKind::kPassFailDbl:
      return LimitsAt<Range<PassFailDbl>>(table, limits_at).RangeString();
  }
  return {};
}

namespace morvane {

bool CompareRecord(const void* table, std::span<const RRange> entries, const void* record, int* index,
                   std::string* text) {
  if (text) text->clear();
  int position = 0;
  for (const RRange& entry : entries) {
    // Compare gets a copy, so the offset it adds for a failing limit never disturbs the running
    // position.
    int at = position;
    if (!entry.Compare(table, record, &at)) {
      if (index) *index = at;
      if (text) *text = entry.RangeString(table);
      return false;
    }
    // Advances only after a pass. For an int, a pair and an int the entries start at 0, 1 and 4; a
    // pair whose Max is outside reports 1 + 2 = 3.
    entry.NextValue(&position);
  }
  // After a full pass this is the total count, 5 in that example, and 0 for an empty list, which
  // also passes.
  if (index) *index = position;
  return true;
}

}  // namespace morvane
