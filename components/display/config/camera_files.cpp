// The four camera-file operations of TConfig.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "components/display/config/config.h"
#include "platform/vcl/exceptions.h"
#include "platform/vcl/ini_file.h"
#include "platform/vcl/string_list.h"
#include "platform/vcl/sys_utils.h"

namespace components::display {

namespace {

using capture::CameraSpecialStruct;
using capture::CameraStruct;

// Thrown inside the guard; turned into message 10003.
struct ReadFailed {};

// The error_code overload turns a failed lookup into false instead of an exception; a directory
// also counts as not there.
bool FileThere(const std::string& name) {
  std::error_code error;
  return std::filesystem::is_regular_file(name, error);
}

// Fixed-width text fields: longer texts are cut at the field's bound.
template <std::size_t N>
void CopyText(char (&field)[N], std::string_view text) {
  // Clearing the whole field first removes remnants of a longer old text and supplies the
  // terminator, since at most N - 1 bytes are copied. A 40-character text in a 32-byte field keeps
  // 31.
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  // The bounded length keeps the read inside the field even when its last byte is not a
  // terminator.
  return std::string(field, strnlen(field, N));
}

// Uses -1 as the mark for a missing key, so a stored -1 is refused as well. No key read through
// here can legitimately hold -1.
int RequiredInt(const vcl::TIniFile& ini, const std::string& section, const std::string& key) {
  const int value = ini.ReadInteger(section, key, -1);
  if (value == -1) throw ReadFailed{};
  return value;
}

double RequiredFloat(const vcl::TIniFile& ini, const std::string& section, const std::string& key) {
  const double value = ini.ReadFloat(section, key, -1.0);
  // The exact comparison works because the default comes back unchanged when the key gives no
  // number.
  if (value == -1.0) throw ReadFailed{};
  return value;
}

// Refuses text that is not an integer, and also -1, which is the filler in the default PLL list.
int PllPiece(const std::string& text) {
  int value = 0;
  if (!vcl::TryStrToInt(text, value) || value == -1) throw ReadFailed{};
  return value;
}

// Steps from "SyncSource" on; `p` is "" for a camera file, "S" for a setup.
void ReadSettings(const vcl::TIniFile& ini, const std::string& section, const std::string& p, CameraStruct& camera,
                  CameraSpecialStruct& special) {
  // SyncSource has to come first because it decides whether PixelBits is required. For other
  // sources PixelBits is not read and the caller's value stays. Fields are filled as they are
  // read, so a failure further down leaves the earlier ones already changed.
  camera.SyncSource = RequiredInt(ini, section, p + "SyncSource");
  if (camera.SyncSource == capture::sync_source::kDigital)
    camera.PixelBits = RequiredInt(ini, section, p + "PixelBits");
  camera.PixelHScale = RequiredFloat(ini, section, p + "PixelHScale");
  camera.PixelVScale = RequiredFloat(ini, section, p + "PixelVScale");
  camera.PixelUnits = RequiredInt(ini, section, p + "PixelUnits");
  camera.Gamma = RequiredFloat(ini, section, p + "Gamma");
  special.SyncPolarity = RequiredInt(ini, section, p + "SyncPolarity") != 0;
  special.ERCPolarity = RequiredInt(ini, section, p + "ERCPolarity") != 0;
  special.TransferMode = RequiredInt(ini, section, p + "TransferMode");
  special.ScanMode = RequiredInt(ini, section, p + "ScanMode");
  // Unlike the other switches, a missing Shutter is no failure; it reads as true.
  special.Shutter = ini.ReadBool(section, p + "Shutter", true);

  std::memset(special.ShutterLabels, 0, sizeof special.ShutterLabels);
  std::string labels = ini.ReadString(section, p + "ShutterLabels", "");
  // Each pass cuts off the text before the next comma, and whatever remains after the loop goes
  // into the last field. So "a,b,c" fills labels 0, 1 and 7, and the memset above leaves 2 to 6
  // empty.
  for (int k = 0; k < 8; ++k) {
    const auto comma = labels.find(',');
    if (comma == std::string::npos) break;
    CopyText(special.ShutterLabels[k], std::string_view(labels).substr(0, comma));
    labels.erase(0, comma + 1);
  }
  CopyText(special.ShutterLabels[7], labels);

  // A missing key yields this default, whose first piece makes PllPiece throw, so PLL is in effect
  // required.
  std::string pll = ini.ReadString(section, p + "PLL", "-1,-1,-1,-1,-1,-1,-1");
  for (int k = 0; k < 6; ++k) {
    const auto comma = pll.find(',');
    if (comma == std::string::npos) break;
    special.PLL[k] = PllPiece(pll.substr(0, comma));
    pll.erase(0, comma + 1);
  }
  // The remainder belongs to the last element even when pieces are short: "1,2,3" sets elements 0,
  // 1 and 6. Elements 2 to 5 keep the caller's values, as the array is not cleared first.
  special.PLL[6] = PllPiece(pll);

  special.HorizontalStart = RequiredInt(ini, section, p + "HorizontalStart");
  special.HorizontalSize = RequiredInt(ini, section, p + "HorizontalSize");
  special.VerticalStart = RequiredInt(ini, section, p + "VerticalStart");
  special.VerticalSize = RequiredInt(ini, section, p + "VerticalSize");
}

void WriteSettings(vcl::TIniFile& ini, const std::string& section, const std::string& p, const CameraStruct& camera,
                   const CameraSpecialStruct& special) {
  ini.WriteInteger(section, p + "SyncSource", camera.SyncSource);
  // Written whatever the sync source is, although ReadSettings asks for it only with the digital
  // one.
  ini.WriteInteger(section, p + "PixelBits", camera.PixelBits);
  ini.WriteFloat(section, p + "PixelHScale", camera.PixelHScale);
  ini.WriteFloat(section, p + "PixelVScale", camera.PixelVScale);
  ini.WriteInteger(section, p + "PixelUnits", camera.PixelUnits);
  ini.WriteFloat(section, p + "Gamma", camera.Gamma);
  ini.WriteInteger(section, p + "SyncPolarity", special.SyncPolarity ? 1 : 0);
  ini.WriteInteger(section, p + "ERCPolarity", special.ERCPolarity ? 1 : 0);
  ini.WriteInteger(section, p + "TransferMode", special.TransferMode);
  ini.WriteInteger(section, p + "ScanMode", special.ScanMode);
  ini.WriteInteger(section, p + "Shutter", special.Shutter ? 1 : 0);
  std::string labels;
  // Empty labels still get their comma, so eight fields give seven commas and ReadSettings can put
  // each text back at its own index.
  for (int k = 0; k < 8; ++k) {
    if (k > 0) labels += ',';
    labels += FieldText(special.ShutterLabels[k]);
  }
  ini.WriteString(section, p + "ShutterLabels", labels);
  std::string pll;
  for (int k = 0; k < 7; ++k) {
    if (k > 0) pll += ',';
    pll += std::to_string(special.PLL[k]);
  }
  ini.WriteString(section, p + "PLL", pll);
  ini.WriteInteger(section, p + "HorizontalStart", special.HorizontalStart);
  ini.WriteInteger(section, p + "HorizontalSize", special.HorizontalSize);
  ini.WriteInteger(section, p + "VerticalStart", special.VerticalStart);
  ini.WriteInteger(section, p + "VerticalSize", special.VerticalSize);
}

// Setups have no fixed section name, so the file's first section is taken. A file without one
// fails, on saving too: SaveCAMSetup adds to an existing settings file and does not start a new
// one.
std::string FirstSection(const vcl::TIniFile& ini) {
  vcl::TStringList sections;
  ini.ReadSections(sections);
  if (sections.Count() == 0) throw ReadFailed{};
  return sections[0];
}

// Every failure once the file is opened becomes message 10003.
template <class Work>
void Guarded(const std::string& file_name, Work work) {
  // The INI object lives inside the try block, so it is already destroyed when a handler throws
  // the message. ReadFailed has no base class and therefore needs a handler of its own beside
  // std::exception.
  try {
    vcl::TIniFile ini(file_name);
    work(ini);
  } catch (const ReadFailed&) {
    throw vcl::Exception(ConfigMessage(10003, file_name));
  } catch (const std::exception&) {
    throw vcl::Exception(ConfigMessage(10003, file_name));
  }
}

}  // namespace

void TConfig::RestoreCAMFile(const std::string& FileName, CameraStruct& Camera, CameraSpecialStruct& Special) {
  // Tested outside Guarded, which would otherwise turn message 10000 into 10003.
  if (!FileThere(FileName)) throw vcl::Exception(ConfigMessage(10000, FileName));
  Guarded(FileName, [&](vcl::TIniFile& ini) {
    // The name is optional: a missing key empties the field and the read goes on.
    CopyText(Camera.CameraName, ini.ReadString("Camera", "Name", ""));
    ReadSettings(ini, "Camera", "", Camera, Special);
  });
}

void TConfig::SaveCAMFile(const std::string& FileName, CameraStruct& Camera, CameraSpecialStruct& Special) {
  Guarded(FileName, [&](vcl::TIniFile& ini) {
    const std::string name = FieldText(Camera.CameraName);
    if (!name.empty()) ini.WriteString("Camera", "Name", name);
    WriteSettings(ini, "Camera", "", Camera, Special);
  });
}

void TConfig::RestoreCAMSetup(const std::string& FileName, CameraStruct& Camera, CameraSpecialStruct& Special) {
  if (!FileThere(FileName)) throw vcl::Exception(ConfigMessage(10000, FileName));
  // The prefix gives keys such as "SPixelUnits", which can share a section with a form's control
  // values. CameraName is not touched.
  Guarded(FileName, [&](vcl::TIniFile& ini) { ReadSettings(ini, FirstSection(ini), "S", Camera, Special); });
}

void TConfig::SaveCAMSetup(const std::string& FileName, CameraStruct& Camera, CameraSpecialStruct& Special) {
  Guarded(FileName, [&](vcl::TIniFile& ini) { WriteSettings(ini, FirstSection(ini), "S", Camera, Special); });
}

}  // namespace components::display
