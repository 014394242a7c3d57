/*
 * Builds the result table as text and joins it into comma-separated lines. SectionTags turns the
 * M2 settings into a list of sections, and the label, unit and value builders walk the same list
 * and the same item tables, so one row number means the same item in each list. MakeLabelsList has
 * to run before GetLabels, GetUnits or GetValues, because the labels decide how many rows there
 * are and which of them hold values. M2 is a copy taken by the Make methods, so settings changed
 * between them can put the lists out of step.
 */
#include "morvane/results/result_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "morvane/config/config.h"
#include "morvane/results/units.h"

namespace morvane {
namespace {

// The statistics columns' letters, Mean to Maximum.
constexpr char kStatColumns[4] = {'m', 'v', 'n', 'x'};

// Copies `source` into `target`, cut to size - 1 characters.
void CopyCut(char* target, std::size_t size, const char* source) {
  // size must be at least 1, since size - 1 would otherwise wrap around to a huge number.
  const std::size_t length = std::min(std::strlen(source), size - 1);
  std::memcpy(target, source, length);
  target[length] = '\0';
}

// Appends ",field" (or "field" to an empty text) when it fits whole.
bool AppendField(char* text, std::size_t size, const char* field) {
  const std::size_t used = std::strlen(text);
  const std::size_t comma = used != 0 ? 1 : 0;
  const std::size_t length = std::strlen(field);
  // Checked before anything is written, so a field that does not fit leaves the text unchanged.
  // With size 8, "12.5" and "300" need 4 + 1 + 3 + 1 = 9 bytes, and the result is false.
  if (used + comma + length + 1 > size) return false;
  if (comma != 0) text[used] = ',';
  std::memcpy(text + used + comma, field, length + 1);
  return true;
}

}  // namespace

// Units becomes null if the configuration's units object is not a TUnits.
ResultRows::ResultRows(TConfig* config, FrameBufferServices* frameBuffer)
    : Config(config), FrameBuffer(frameBuffer), Units(dynamic_cast<TUnits*>(config->GetUnits())) {}

bool ResultRows::IsValueRow(const char* label) {
  // Compared as unsigned, so labels that begin with a character above 127 count as values too; a
  // signed char would be negative there. An empty label, or one that begins with a space or a
  // digit, is not a value row.
  const auto first = static_cast<unsigned char>(label[0]);
  return first >= 'A' || first == '%';
}

// The first empty label ends the table, so an item whose label text is empty would hide all rows
// after it. A full table has no empty row and ends at kMaxRows.
int ResultRows::RowCount() const {
  int n = 0;
  while (n < kMaxRows && LabelsList[n][0] != '\0') ++n;
  return n;
}

// Callers refresh M2 first. With all three options on, five tags and the closing 0 fill the array
// exactly, so another section needs a larger array here and in both callers.
void ResultRows::SectionTags(unsigned long (&tags)[6]) {
  int n = 0;
  tags[n++] = Tag('q');
  if (M2.Statistics) tags[n++] = Tag('s');
  if (M2.RealTime) tags[n++] = Tag('r');
  tags[n++] = Tag('m');
  if (M2.AfterLens) tags[n++] = Tag('n');
  tags[n] = 0;
}

void ResultRows::MakeLabelsList() {
  M2 = Config->GetM2();
  std::memset(LabelsList, 0, sizeof LabelsList);
  std::memset(UnitsList, 0, sizeof UnitsList);
  unsigned long tags[6];
  SectionTags(tags);
  int row = 0;
  for (int i = 0; tags[i] != 0; ++i) {
    // The returned row is dropped on purpose: the units of this section must start at the same row
    // as its labels, and AddUnitsList then moves row on by the same number of items.
    AddLabelsList(row, tags[i]);
    row = AddUnitsList(row, tags[i]);
  }
}

void ResultRows::MakeValuesList() {
  M2 = Config->GetM2();
  std::memset(ValuesList, 0, sizeof ValuesList);
  std::memset(ValuesPassFail, 0, sizeof ValuesPassFail);
  std::memset(ValuesStatList, 0, sizeof ValuesStatList);
  unsigned long tags[6];
  SectionTags(tags);
  int row = 0;
  for (int i = 0; tags[i] != 0; ++i) row = AddValuesList(row, tags[i]);
}

int ResultRows::LabelId(unsigned long tag, int label) const {
  // The same item tables serve both namings; only the text number is swapped. The K labels apply
  // to sections 'm' and 'r', the starred divergence to 'm' alone.
  if (KLabels && (tag == Tag('m') || tag == Tag('r'))) {
    if (label == kLabelM2X) return kLabelKX;
    if (label == kLabelM2Y) return kLabelKY;
  }
  if (StarredDivergence && tag == Tag('m')) {
    if (label == kLabelDivergenceX) return kLabelDivergenceStarX;
    if (label == kLabelDivergenceY) return kLabelDivergenceStarY;
  }
  return label;
}

int ResultRows::AddLabelsList(int row, unsigned long tag) {
  const GroupDisplay& group = FindGroup(tag);
  if (group.Items == nullptr) return row;
  for (const ItemDisplay* item = group.Items; item->ValueType != kKindEnd && row < kMaxRows; ++item, ++row) {
    char label[kRowText] = {};
    Config->LoadStringA(LabelId(tag, item->Label), label, sizeof label);
    const int method = Computations.BeamWidthMethod;
    // A method outside the table (a file's value) gets no sub-label.
    if (item->QuantTitles && std::strstr(label, "Quant") != nullptr && method >= 0 && method < 5) {
      char sub[kRowText] = {};
      Config->LoadStringA(kQuantTitles[method], sub, sizeof sub);
      char shown[kRowText] = {};
      // A sub-label with a percent sign is itself the format for ClipHigh, so such a text must
      // hold exactly one conversion that fits it. Others are copied as plain text.
      if (std::strchr(sub, '%') != nullptr)
        std::snprintf(shown, sizeof shown, sub, Computations.ClipHigh);
      else
        std::snprintf(shown, sizeof shown, "%s", sub);
      const std::size_t used = std::strlen(label);
      std::snprintf(label + used, sizeof label - used, "%s", shown);
    }
    std::memcpy(LabelsList[row], label, sizeof label);
  }
  return row;
}

int ResultRows::AddUnitsList(int row, unsigned long tag) {
  const GroupDisplay& group = FindGroup(tag);
  if (group.Items == nullptr) return row;
  for (const ItemDisplay* item = group.Items; item->ValueType != kKindEnd && row < kMaxRows; ++item, ++row) {
    char unit[kRowText];
    UnitsString(item, unit);
    // The unit is written at full row length first and then cut, because the table's unit column
    // has its own size, kUnitText.
    CopyCut(UnitsList[row], kUnitText, unit);
  }
  return row;
}

int ResultRows::AddValuesList(int row, unsigned long tag) {
  const GroupDisplay& group = FindGroup(tag);
  if (group.Items == nullptr) return row;
  const ItemDisplay* stats[4];
  // Each statistics column has its own item table, found by adding the column's letter to the
  // section's tag; a section may lack some of them.
  for (int c = 0; c < 4; ++c) stats[c] = FindGroup(tag | Tag(0, kStatColumns[c])).Items;
  // index counts within this section, while row runs on through the whole table; the column tables
  // are matched by index.
  int index = 0;
  for (const ItemDisplay* item = group.Items; item->ValueType != kKindEnd && row < kMaxRows; ++item, ++row, ++index) {
    ValueString(item, ValuesList[row]);
    ValuesPassFail[row] = item->PassFail != nullptr ? item->PassFail(Copies.PassFailFlags) : 0;
    // Without statistics the four texts stay empty, as MakeValuesList cleared them.
    if (!M2.Statistics) continue;
    for (int c = 0; c < 4; ++c) {
      char* text = ValuesStatList[row * 4 + c];
      const ItemDisplay* stat = stats[c];
      // Walk to this row of the column's table, if the table has one.
      for (int i = 0; stat != nullptr && i < index; ++i)
        if ((++stat)->ValueType == kKindEnd) stat = nullptr;
      // The end marker is tested again because at index 0 the walk above does not run, and the
      // table may be empty.
      if (stat != nullptr && stat->ValueType != kKindEnd)
        ValueString(stat, text);
      else if (c > 0)
        std::memcpy(text, ValuesStatList[row * 4 + c - 1], kRowText);  // repeats the column before
      else
        text[0] = '\0';
    }
  }
  return row;
}

// Appends to what text already holds, so it must be a terminated string on entry. The first field
// that does not fit ends the line, so no later value slips into its place.
void ResultRows::GetValues(char* text, std::size_t size) {
  const int n = RowCount();
  for (int row = 0; row < n; ++row) {
    if (!IsValueRow(LabelsList[row])) continue;
    if (!AppendField(text, size, ValuesList[row])) return;
    if (!M2.Statistics) continue;
    for (int c = 0; c < 4; ++c) {
      // A statistics text that is empty still takes its place after a comma.
      const std::size_t used = std::strlen(text);
      const char* field = ValuesStatList[row * 4 + c];
      if (used + 1 + std::strlen(field) + 1 > size) return;
      text[used] = ',';
      std::memcpy(text + used + 1, field, std::strlen(field) + 1);
    }
  }
}

void ResultRows::GetLabels(char* text, std::size_t size) {
  const int n = RowCount();
  for (int row = 0; row < n; ++row) {
    if (!IsValueRow(LabelsList[row])) continue;
    if (!AppendField(text, size, LabelsList[row])) return;
    // The four headings go in as one field, all or none, and match the four statistics that
    // GetValues writes after each value.
    if (M2.Statistics && !AppendField(text, size, "Mean,Deviation,Minimum,Maximum")) return;
  }
}

void ResultRows::GetUnits(char* text, std::size_t size) {
  const int n = RowCount();
  bool first = true;
  for (int row = 0; row < n; ++row) {
    if (!IsValueRow(LabelsList[row])) continue;
    // Units may be empty, so the separator goes by position, not by text.
    const std::size_t used = std::strlen(text);
    // Units "mm", "" and "%" give "mm,,%". An empty first unit still gets its place: "" and "mm"
    // give ",mm", because first is false by then.
    const std::size_t comma = first && used == 0 ? 0 : 1;
    const std::size_t length = std::strlen(UnitsList[row]);
    if (used + comma + length + 1 > size) return;
    if (comma != 0) text[used] = ',';
    std::memcpy(text + used + comma, UnitsList[row], length + 1);
    first = false;
  }
}

void Commas(char* text, std::size_t size) {
  char copy[32];
  // text is both input and output, so the digits are read from a copy, which holds at most 31
  // characters. With ten commas added these still fit in out.
  std::snprintf(copy, sizeof copy, "%s", text);
  const std::size_t length = std::strlen(copy);
  char out[48];
  std::size_t n = 0;
  std::size_t i = 0;
  // The characters left over from groups of three go first: "1234567" starts with "1" and becomes
  // "1,234,567". A sign counts as a character, so "-123456" starts with "-" alone and becomes
  // "-123,456".
  for (; i < length % 3; ++i) out[n++] = copy[i];
  for (; i < length; i += 3) {
    // No comma before the first group, nor right after a lone sign.
    if (n != 0 && !(n == 1 && out[0] == '-')) out[n++] = ',';
    out[n++] = copy[i];
    out[n++] = copy[i + 1];
    out[n++] = copy[i + 2];
  }
  out[n] = '\0';
  if (size != 0) std::snprintf(text, size, "%s", out);
}

}  // namespace morvane
