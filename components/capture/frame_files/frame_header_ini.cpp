/*
 * Converts a frame header to INI text and back. Both directions run over the same tables of key
 * names and member pointers, so a field listed there is written and read under one name; the
 * remaining fields are spelled out in each function and must be kept in step by hand. Key order
 * matters only for the written text, because reading looks up every key by name through IniText.
 */
#include "components/capture/frame_files/frame_header_ini.h"

#include <cmath>
#include <cstring>

#include "components/capture/frame_files/ini_text.h"
#include "platform/vcl/date_time.h"
#include "platform/vcl/string_list.h"
#include "platform/vcl/sys_utils.h"

namespace components::capture {
namespace {

using display::doubleStruct;
using display::ResultsStruct;
using display::VCLHeader;

// Used for reading only; the Writer constructor spells the same name out in its first line, so the
// two must change together.
constexpr char kSection[] = "Header";

// Result entries written as decimals, in key order, before and after the
// truncated ones; the truncated ones are handled where they stand.
struct DecimalKey {
  const char* key;
  // Points at the result entry as a whole; reading and writing use its Value and leave its other
  // contents alone.
  doubleStruct ResultsStruct::*member;
};

// The results are split into three tables because truncated and integer entries stand between them
// in the text. An entry added to a table is written at that place and read back without further
// code.
constexpr DecimalKey kFirstResults[] = {
    {"FrameTotal", &ResultsStruct::FrameTotal},
    {"ApertureTotal", &ResultsStruct::ApertureTotal},
    {"ApertureFrac", &ResultsStruct::ApertureFrac},
    {"Peak", &ResultsStruct::Peak},
    {"Valley", &ResultsStruct::Valley},
};
constexpr DecimalKey kMiddleResults[] = {
    {"CentroidX", &ResultsStruct::CentroidX},   {"CentroidY", &ResultsStruct::CentroidY},
    {"BeamWidthX", &ResultsStruct::BeamWidthX}, {"BeamWidthY", &ResultsStruct::BeamWidthY},
    {"Diameter", &ResultsStruct::Diameter},
};
constexpr DecimalKey kLastResults[] = {
    {"DivergenceX", &ResultsStruct::DivergenceX},
    {"DivergenceY", &ResultsStruct::DivergenceY},
    {"EffectivePower", &ResultsStruct::EffectivePower},
    {"FractionalPower", &ResultsStruct::FractionalPower},
    {"CrossSectionalArea", &ResultsStruct::CrossSectionalArea},
    {"EffectiveIrradiationArea", &ResultsStruct::EffectiveIrradiationArea},
    {"EffectiveAveragePower", &ResultsStruct::EffectiveAveragePower},
    {"FlatnessFactor", &ResultsStruct::FlatnessFactor},
    {"BeamUniformity", &ResultsStruct::BeamUniformity},
    {"PlateauUniformity", &ResultsStruct::PlateauUniformity},
    {"EdgeSteepness", &ResultsStruct::EdgeSteepness},
    {"Min", &ResultsStruct::Min},
    {"Max", &ResultsStruct::Max},
};

// The same scheme for int32 members that sit directly in the header.
struct IntField {
  const char* key;
  std::int32_t VCLHeader::*member;
};
constexpr IntField kMonitorFlags[] = {
    {"FlagPass", &VCLHeader::FlagPass},
    {"FlagFail", &VCLHeader::FlagFail},
    {"FlagFrameTotal", &VCLHeader::FlagFrameTotal},
    {"FlagBeamWidthX", &VCLHeader::FlagBeamWidthX},
    {"FlagBeamWidthY", &VCLHeader::FlagBeamWidthY},
    {"FlagDivergenceX", &VCLHeader::FlagDivergenceX},
    {"FlagDivergenceY", &VCLHeader::FlagDivergenceY},
    {"FlagEffectiveArea", &VCLHeader::FlagEffectiveArea},
};

// Truncated toward zero, kept inside int32 so a wild value cannot overflow.
std::string Truncated(double v) {
  // NaN and infinity have no integer value and converting them would be undefined, so they become
  // "0". Otherwise 12.9 gives "12", -12.9 gives "-12" and 3e9 gives "2147483647".
  if (!std::isfinite(v)) return "0";
  v = std::trunc(v);
  if (v > 2147483647.0) v = 2147483647.0;
  if (v < -2147483648.0) v = -2147483648.0;
  return vcl::IntToStr(static_cast<std::int64_t>(v));
}

// Collects the text one "key=value" line at a time, in call order, so the order of calls is the
// order in the file: Int("Width", 640) appends "Width=640" and CR LF.
class Writer {
 public:
  Writer() { text_ = "[Header]\r\n"; }
  void Text(const char* key, const std::string& value) { text_ += std::string(key) + "=" + value + "\r\n"; }
  void Int(const char* key, std::int64_t v) { Text(key, vcl::IntToStr(v)); }
  void Dec(const char* key, double v) { Text(key, vcl::FloatToStr(v)); }
  std::string Done() { return text_ + "\r\n"; }

 private:
  std::string text_;
};

// A fixed-size field that is completely full has no terminating zero, hence the bound.
std::string Bounded(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

std::string WriteFrameHeaderIni(const VCLHeader& h) {
  Writer w;
  const ResultsStruct& r = h.Results;
  w.Text("Version", Bounded(h.Version, sizeof h.Version));
  w.Text("DateTime", vcl::FormatDateTime("m/d/yyyy hh:nn:ss.zzz", h.DateTime));
  w.Int("Height", h.Height);
  w.Int("Width", h.Width);
  w.Int("PixelBits", h.PixelBits);
  w.Int("CaptureResolution", h.CaptureResolution);
  w.Dec("PixelHScale", h.PixelHScale);
  w.Dec("PixelVScale", h.PixelVScale);
  w.Int("Interlaced", h.Interlaced);
  for (const DecimalKey& k : kFirstResults) w.Dec(k.key, (r.*k.member).Value);
  // Written as whole numbers, since the reader fetches these two and ZLocation with Integer, which
  // gives 0 for text with a fraction.
  w.Text("PeakLocX", Truncated(r.PeakLocX.Value));
  w.Text("PeakLocY", Truncated(r.PeakLocY.Value));
  for (const DecimalKey& k : kMiddleResults) w.Dec(k.key, (r.*k.member).Value);
  w.Text("ZLocation", Truncated(r.ZLocation.Value));
  w.Int("WheelA", r.WheelA.Value);
  // The filter values lose their fraction here although they are read back as decimals: 2.7 is
  // stored as "2" and returns as 2.0.
  w.Text("FilterA", Truncated(r.FilterA.Value));
  w.Int("WheelB", r.WheelB.Value);
  w.Text("FilterB", Truncated(r.FilterB.Value));
  w.Text("Filter", Truncated(r.Filter.Value));
  for (const DecimalKey& k : kLastResults) w.Dec(k.key, (r.*k.member).Value);
  for (const IntField& f : kMonitorFlags) w.Int(f.key, h.*f.member);
  w.Dec("CenterXLoc", h.Aperture.CenterXLoc);
  w.Dec("CenterYLoc", h.Aperture.CenterYLoc);
  w.Dec("Major", h.Aperture.Major);
  w.Dec("Minor", h.Aperture.Minor);
  vcl::TStringList notes;
  // The notes are held as one comma text and stored one item to a key: "a,b" becomes Notes0=a and
  // Notes1=b. The numbering must start at 0 without gaps, as the reader counts up until a key is
  // missing.
  notes.SetCommaText(Bounded(h.Notes, sizeof h.Notes));
  for (int i = 0; i < notes.Count(); ++i) w.Text(("Notes" + std::to_string(i)).c_str(), notes[i]);
  w.Int("Flags", h.Flags);
  w.Int("AC", h.AC);
  w.Int("RS", h.RS);
  w.Dec("Mean", h.Mean);
  w.Dec("Deviation", h.Deviation);
  w.Int("Exclude", h.Exclude ? 1 : 0);
  return w.Done();
}

void ReadIniFrameHeader(VCLHeader& h, std::string_view text) {
  const IniText ini(text);
  ResultsStruct& r = h.Results;
  // Get is used here instead of String to tell a missing key from an empty one: only a missing key
  // gives the current time, while "DateTime=" still goes to the conversion. As this comes first, a
  // date that does not convert throws before any field of `h` has changed.
  const std::optional<std::string> date = ini.Get(kSection, "DateTime");
  h.DateTime = date ? vcl::StrToDateTime(*date) : vcl::Now();
  h.Height = ini.Integer(kSection, "Height");
  h.Width = ini.Integer(kSection, "Width");
  h.PixelBits = ini.Integer(kSection, "PixelBits");
  h.CaptureResolution = ini.Integer(kSection, "CaptureResolution");
  h.Interlaced = ini.Integer(kSection, "Interlaced");
  r.PeakLocX.Value = ini.Integer(kSection, "PeakLocX");
  r.PeakLocY.Value = ini.Integer(kSection, "PeakLocY");
  r.ZLocation.Value = ini.Integer(kSection, "ZLocation");
  r.WheelA.Value = ini.Integer(kSection, "WheelA");
  r.WheelB.Value = ini.Integer(kSection, "WheelB");
  for (const IntField& f : kMonitorFlags) h.*f.member = ini.Integer(kSection, f.key);
  h.Flags = ini.Integer(kSection, "Flags");
  h.AC = ini.Integer(kSection, "AC");
  h.RS = ini.Integer(kSection, "RS");
  h.PixelHScale = ini.Decimal(kSection, "PixelHScale");
  h.PixelVScale = ini.Decimal(kSection, "PixelVScale");
  for (const DecimalKey& k : kFirstResults) (r.*k.member).Value = ini.Decimal(kSection, k.key);
  for (const DecimalKey& k : kMiddleResults) (r.*k.member).Value = ini.Decimal(kSection, k.key);
  for (const DecimalKey& k : kLastResults) (r.*k.member).Value = ini.Decimal(kSection, k.key);
  r.FilterA.Value = ini.Decimal(kSection, "FilterA");
  r.FilterB.Value = ini.Decimal(kSection, "FilterB");
  r.Filter.Value = ini.Decimal(kSection, "Filter");
  h.Aperture.CenterXLoc = ini.Decimal(kSection, "CenterXLoc");
  h.Aperture.CenterYLoc = ini.Decimal(kSection, "CenterYLoc");
  h.Aperture.Major = ini.Decimal(kSection, "Major");
  h.Aperture.Minor = ini.Decimal(kSection, "Minor");
  h.Mean = ini.Decimal(kSection, "Mean");
  h.Deviation = ini.Decimal(kSection, "Deviation");
  // Written as 1 or 0, but any nonzero integer reads as true.
  h.Exclude = ini.Integer(kSection, "Exclude") != 0;

  vcl::TStringList notes;
  for (int i = 0;; ++i) {
    const std::string item = ini.String(kSection, "Notes" + std::to_string(i));
    // A missing key and an empty value look alike here, and either ends the list: with Notes0=a,
    // Notes1 empty and Notes2=c only "a" is kept.
    if (item.empty()) break;
    notes.Add(item);
  }
  // The limit applies to the rejoined text, so separators and quotes count towards it and the cut
  // may fall inside an item. It is also the only bound on the memcpy below, so kNotesReadLimit
  // must not exceed the size of h.Notes.
  const std::string joined = notes.CommaText().substr(0, kNotesReadLimit);
  // Clears what an earlier, longer text may have left behind the copied characters.
  std::memset(h.Notes, 0, sizeof h.Notes);
  std::memcpy(h.Notes, joined.data(), joined.size());
}

}  // namespace components::capture
