// ResultRows: the row model of the results window. From the display copies of
// the latest results it builds five aligned lists (label, current value,
// pass/fail flag, four statistics texts, unit) by the tables of
// result_tables.h, and joins the value rows into the lines of the clipboard,
// the results log and the printout. The results window derives from it;
// logging and printing read the lists of the window registered with the
// configuration object.
//
// A list ends at the first row whose label is empty. Heading rows begin with
// "--"; value rows are those whose label begins with a character at or above
// 'A' or with '%'.
//
//   rows.Copies.Results = config->GetResults(true);  // ... the other copies
//   rows.MakeLabelsList();
//   rows.MakeValuesList();
//   rows.GetValuesList()[1];                         // "1234567" (the total)
#pragma once

#include <cstddef>

#include "morvane/config/config_services.h"
#include "morvane/records/settings_records.h"
#include "morvane/results/result_tables.h"
#include "platform/win/string_resource.h"

class TConfig;
class TUnits;

namespace morvane {

inline constexpr int kMaxRows = 64;
inline constexpr int kRowText = 64;   // characters of a label or value text, with its terminator
inline constexpr int kUnitText = 16;  // of a unit text

class ResultRows {
 public:
  ResultRows(TConfig* config, FrameBufferServices* frameBuffer);
  virtual ~ResultRows() = default;

  // Rebuild the lists from the copies and the settings; the sections shown
  // follow the M2 settings: q always, s with run statistics, r in real time,
  // m always, n after the lens.
  void MakeLabelsList();
  void MakeValuesList();
  // Fill the lists from one table starting at `row`; return the row after the
  // last one written (`row` when the tag has no table).
  int AddLabelsList(int row, unsigned long tag);
  int AddUnitsList(int row, unsigned long tag);
  int AddValuesList(int row, unsigned long tag);
  // The value and unit texts of one row into `text` (kRowText characters);
  // return `text`.
  char* ValueString(const ItemDisplay* item, char* text);
  char* UnitsString(const ItemDisplay* item, char* text);

  const char (*GetLabelsList() const)[kRowText] { return LabelsList; }
  const char (*GetValuesList() const)[kRowText] { return ValuesList; }
  const char (*GetUnitsList() const)[kUnitText] { return UnitsList; }
  // Mean, Deviation, Minimum, Maximum of row i at i * 4 + 0..3.
  const char (*GetValuesStatList() const)[kRowText] { return ValuesStatList; }
  const int* GetValuesPassFail() const { return ValuesPassFail; }
  // The rows up to the first empty label.
  int RowCount() const;
  static bool IsValueRow(const char* label);

  // Append to the terminated text in `text` (room for `size` characters with
  // the terminator) the comma-separated value texts of the value rows (each
  // followed by its four statistics texts when the run statistics are on),
  // their labels (each followed by ",Mean,Deviation,Minimum,Maximum" then), or
  // their units. Whole fields only: a field that does not fit ends the line.
  void GetValues(char* text, std::size_t size);
  void GetLabels(char* text, std::size_t size);
  void GetUnits(char* text, std::size_t size);

  // The results the rows show; written only by the results window.
  DisplayCopies Copies{};
  // Settings copies, refreshed by the results window.
  CameraStruct Camera{};
  ComputationsStruct Computations{};
  // Labels chosen before each rebuild: "K" for "M2" rows, the starred laser
  // divergence when it comes from a computed focal beam width.
  bool KLabels = false;
  bool StarredDivergence = false;

 protected:
  TConfig* Config;
  FrameBufferServices* FrameBuffer;
  TUnits* Units;
  M2Struct M2{};  // the M2 settings of the latest rebuild

  char LabelsList[kMaxRows][kRowText] = {};
  char ValuesList[kMaxRows][kRowText] = {};
  int ValuesPassFail[kMaxRows] = {};
  char ValuesStatList[kMaxRows * 4][kRowText] = {};
  char UnitsList[kMaxRows][kUnitText] = {};

 private:
  // The tags of the sections shown, in order, ended by 0.
  void SectionTags(unsigned long (&tags)[6]);
  int LabelId(unsigned long tag, int label) const;
  // 2^CaptureResolution of the header of the frame shown.
  double FrameScale();
};

// Thousands separators in a text of digits with an optional leading '-'
// ("1234567" -> "1,234,567"), rewritten in place; at most the first 31
// characters are taken and at most `size` - 1 written.
void Commas(char* text, std::size_t size);

// The string resources of the rows' labels, sub-labels and column titles;
// the program registers them with its other texts.
extern const winlayer::StringResource kResultStrings[42];

}  // namespace morvane
