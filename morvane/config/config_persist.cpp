// TConfig: the configuration file and the registry. The key tables and text
// forms are in config_records.h and config_keys.h; these members choose the
// store (the named file, or the registry when no file is named), show the
// messages, and hold the whole-file save and restore together.
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>

#include "morvane/records/app_settings.h"
#include "morvane/config/config.h"
#include "morvane/persist/config_file.h"
#include "morvane/persist/config_ini_store.h"
#include "morvane/persist/config_keys.h"
#include "morvane/persist/config_records.h"
#include "morvane/persist/config_registry.h"
#include "morvane/persist/config_set.h"
#include "morvane/frame_files/frame_header_text.h"
#include "morvane/config/main_window_title.h"
#include "platform/ui/message_box.h"
#include "platform/win/string_resource.h"

namespace {

// The registry store; in camera-companion mode root values belong to the
// console camera whose serial number the misc record holds.
morvane::RegistryStore Registry(const MiscStruct& misc) {
  // The store is built anew for each read or write from the misc record as it stands then, so a
  // changed serial number counts from the next call on.
  if (morvane::GetHeliVex3()) return morvane::RegistryStore(misc.FrameGrabberSerialNumber);
  return morvane::RegistryStore();
}

// Reads one key into one or more values, whose types choose the morvane::GetKey overload: two ints
// are read as a pair, a POINT as a point. A null file means the registry. A failed read shows no
// message, unlike a failed write in WriteTypedKey; the caller gets false and decides.
template <class... Value>
bool GetTypedKey(TConfig& config, const char* file, const char* section, const char* key, Value&... value) {
  if (file) {
    morvane::ProfileFileStore store(file);
    return morvane::GetKey(store, section, key, value...);
  }
  morvane::RegistryStore store = Registry(config.Misc);
  return morvane::GetKey(store, section, key, value...);
}

// A file that cannot be written is reported in a box that names it; the
// registry fails silently.
template <class... Value>
bool WriteTypedKey(TConfig& config, const char* file, const char* section, const char* key, const Value&... value) {
  if (!file) {
    morvane::RegistryStore store = Registry(config.Misc);
    return morvane::WriteKey(store, section, key, value...);
  }
  // A single key goes straight through the profile store, with no separate write step. Whole
  // records use ConfigFile instead, which changes the file only at Write.
  morvane::ProfileFileStore store(file);
  if (morvane::WriteKey(store, section, key, value...)) return true;
  config.QuorveldMessageBox(morvane::kWriteErrorText, file, MB_ICONHAND);
  return false;
}

// The return type is auto because the record overloads of morvane::RestoreConfig need not all
// return the same type, and the camera members pass a bool on. Both return statements must deduce
// one type, so for a given record the overloads for the file store and the registry store have to
// agree.
template <class Record>
auto RestoreRecord(TConfig& config, const char* file, Record& record) {
  if (file) {
    morvane::ConfigFile config_file(file);
    // Nothing here calls Write, so restoring a record leaves the file alone.
    return morvane::RestoreConfig(config_file.store(), record);
  }
  morvane::RegistryStore store = Registry(config.Misc);
  return morvane::RestoreConfig(store, record);
}

// A file is read whole and written back whole, so that a record that cannot
// be saved leaves the file as it was.
template <class Record>
bool SaveRecord(TConfig& config, const char* file, const Record& record) {
  if (!file) {
    morvane::RegistryStore store = Registry(config.Misc);
    // The test is on the return type of the overload for this record. One that returns bool has
    // its result passed on; for any other the save counts as done. The branch must be if
    // constexpr, since a void result could not be returned as bool and the unused branch would not
    // compile.
    if constexpr (std::is_same_v<decltype(morvane::SaveConfig(store, record)), bool>) {
      return morvane::SaveConfig(store, record);
    } else {
      morvane::SaveConfig(store, record);
      return true;
    }
  }
  morvane::ConfigFile config_file(file);
  // A camera record that stopped at a key it could not store is not written.
  bool recorded = true;
  if constexpr (std::is_same_v<decltype(morvane::SaveConfig(config_file.store(), record)), bool>) {
    recorded = morvane::SaveConfig(config_file.store(), record);
  } else {
    morvane::SaveConfig(config_file.store(), record);
  }
  // The order matters: when recorded is false, Write is not called and the file keeps its old
  // text. Both kinds of failure show the same box.
  if (recorded && config_file.Write()) return true;
  config.QuorveldMessageBox(morvane::kWriteErrorText, file, MB_ICONHAND);
  return false;
}

// The records as the configuration holds them; the display settings of the
// active beam window when there is one.
morvane::ConfigRecords CurrentRecords(TConfig& config) {
  // The values are matched by position, so a record added here must stand where ConfigRecords
  // expects it. SaveConfig writes this set out, and RestoreConfig uses it as its starting point.
  return morvane::ConfigRecords{
      config.Aperture,     config.Camera, config.CameraSpecial, config.Capture,  config.Computations,
      config.GetDisplay(), config.Export, config.FROG,          config.LoadSave, config.Logging,
      config.M2,           config.Misc,   config.PassFail,      config.PrintData};
}

}  // namespace

// --- Single values.

bool TConfig::GetKey(const char* file, const char* section, const char* key, char* buffer, ULONG size, bool remove) {
  // The remove flag is handed on unchanged to whichever store is used. The short form that takes
  // only a key, a buffer and a size passes false.
  if (file) {
    morvane::ProfileFileStore store(file);
    return morvane::GetKey(store, section, key, buffer, size, remove);
  }
  morvane::RegistryStore store = Registry(Misc);
  return morvane::GetKey(store, section, key, buffer, size, remove);
}

bool TConfig::GetKey(const char* file, const char* section, const char* key, double& value) {
  return GetTypedKey(*this, file, section, key, value);
}

bool TConfig::GetKey(const char* file, const char* section, const char* key, int& value) {
  return GetTypedKey(*this, file, section, key, value);
}

bool TConfig::GetKey(const char* file, const char* section, const char* key, unsigned short& value) {
  return GetTypedKey(*this, file, section, key, value);
}

bool TConfig::GetKey(const char* file, const char* section, const char* key, bool& value) {
  return GetTypedKey(*this, file, section, key, value);
}

bool TConfig::GetKey(const char* file, const char* section, const char* key, int& first, int& second) {
  return GetTypedKey(*this, file, section, key, first, second);
}

bool TConfig::GetKey(const char* file, const char* section, const char* key, bool& first, bool& second) {
  return GetTypedKey(*this, file, section, key, first, second);
}

bool TConfig::GetKey(const char* file, const char* section, const char* key, POINT& value) {
  return GetTypedKey(*this, file, section, key, value);
}

bool TConfig::GetKey(const char* file, const char* section, const char* key, TDblPoint& value) {
  // The reference makes the template deduce tagDBLPOINT instead of TDblPoint. It refers to the
  // caller's value and is no copy, so what is read lands there.
  tagDBLPOINT& point = value;
  return GetTypedKey(*this, file, section, key, point);
}

// The list must have room for n ints; the length is handed on as given.
bool TConfig::GetKey(const char* file, const char* section, const char* key, int* list, int n) {
  if (file) {
    morvane::ProfileFileStore store(file);
    return morvane::GetKey(store, section, key, list, n);
  }
  morvane::RegistryStore store = Registry(Misc);
  return morvane::GetKey(store, section, key, list, n);
}

// Without a file and a section this form goes to the registry alone, with a null section for a
// root value. It is the counterpart of the two-argument WriteKey.
bool TConfig::GetKey(const char* key, char* buffer, ULONG size) {
  morvane::RegistryStore store = Registry(Misc);
  return morvane::GetKey(store, nullptr, key, buffer, size, false);
}

bool TConfig::WriteKey(const char* file, const char* section, const char* key, const char* value) {
  return WriteTypedKey(*this, file, section, key, value);
}

bool TConfig::WriteKey(const char* file, const char* section, const char* key, int value) {
  return WriteTypedKey(*this, file, section, key, value);
}

bool TConfig::WriteKey(const char* file, const char* section, const char* key, bool value) {
  return WriteTypedKey(*this, file, section, key, value);
}

bool TConfig::WriteKey(const char* file, const char* section, const char* key, double value) {
  return WriteTypedKey(*this, file, section, key, value);
}

bool TConfig::WriteKey(const char* file, const char* section, const char* key, int first, int second) {
  return WriteTypedKey(*this, file, section, key, first, second);
}

bool TConfig::WriteKey(const char* file, const char* section, const char* key, bool first, bool second) {
  return WriteTypedKey(*this, file, section, key, first, second);
}

bool TConfig::WriteKey(const char* file, const char* section, const char* key, POINT value) {
  return WriteTypedKey(*this, file, section, key, value);
}

bool TConfig::WriteKey(const char* file, const char* section, const char* key, TDblPoint value) {
  const tagDBLPOINT& point = value;
  return WriteTypedKey(*this, file, section, key, point);
}

bool TConfig::WriteKey(const char* file, const char* section, const char* key, int* list, int n) {
  // The pointer to const makes the template deduce a list that is only read, although the member
  // takes a plain int pointer.
  const int* values = list;
  return WriteTypedKey(*this, file, section, key, values, n);
}

// This goes to the store directly and not through WriteTypedKey. The result is the only sign of
// failure; the whole-file save and restore ignore it, so they still succeed when the registry
// cannot be written.
bool TConfig::WriteKey(const char* key, const char* value) {
  morvane::RegistryStore store = Registry(Misc);
  return morvane::WriteKey(store, nullptr, key, value);
}

// --- Records.

void TConfig::RestoreConfig(const char* file, ApertureStruct& record) { RestoreRecord(*this, file, record); }
// CheckFile depends on the results of the two camera overloads: if either returns false, it takes
// the built-in camera of the letter format instead.
bool TConfig::RestoreConfig(const char* file, CameraStruct& record) { return RestoreRecord(*this, file, record); }
bool TConfig::RestoreConfig(const char* file, CameraSpecialStruct& record) {
  return RestoreRecord(*this, file, record);
}
void TConfig::RestoreConfig(const char* file, CaptureStruct& record) { RestoreRecord(*this, file, record); }
void TConfig::RestoreConfig(const char* file, ComputationsStruct& record) { RestoreRecord(*this, file, record); }
void TConfig::RestoreConfig(const char* file, DisplayStruct& record) { RestoreRecord(*this, file, record); }
void TConfig::RestoreConfig(const char* file, ExportStruct& record) { RestoreRecord(*this, file, record); }
void TConfig::RestoreConfig(const char* file, FROGStruct& record) { RestoreRecord(*this, file, record); }
void TConfig::RestoreConfig(const char* file, LoadSaveStruct& record) { RestoreRecord(*this, file, record); }
void TConfig::RestoreConfig(const char* file, LoggingStruct& record) { RestoreRecord(*this, file, record); }
void TConfig::RestoreConfig(const char* file, M2Struct& record) { RestoreRecord(*this, file, record); }
void TConfig::RestoreConfig(const char* file, MiscStruct& record) { RestoreRecord(*this, file, record); }
void TConfig::RestoreConfig(const char* file, PassFailStruct& record) { RestoreRecord(*this, file, record); }
void TConfig::RestoreConfig(const char* file, PrintStruct& record) { RestoreRecord(*this, file, record); }
// The header is dereferenced at once, so it must not be null; a null file still means the
// registry.
void TConfig::RestoreConfig(const char* file, ZEVHeader* header) { RestoreRecord(*this, file, *header); }
void TConfig::RestoreConfig(const char* file, M2Header& record) { RestoreRecord(*this, file, record); }
void TConfig::RestoreConfig(const char* file, ResultsStruct::QuantStruct& record) {
  RestoreRecord(*this, file, record);
}

// Outside the two camera overloads the result of SaveRecord is dropped. The caller then learns of
// a failed file save only through the message box, and of a failed registry save not at all.
void TConfig::SaveConfig(const char* file, ApertureStruct& record) { SaveRecord(*this, file, record); }
bool TConfig::SaveConfig(const char* file, CameraStruct& record) { return SaveRecord(*this, file, record); }
bool TConfig::SaveConfig(const char* file, CameraSpecialStruct& record) { return SaveRecord(*this, file, record); }
void TConfig::SaveConfig(const char* file, CaptureStruct& record) { SaveRecord(*this, file, record); }
void TConfig::SaveConfig(const char* file, ComputationsStruct& record) { SaveRecord(*this, file, record); }
void TConfig::SaveConfig(const char* file, DisplayStruct& record) { SaveRecord(*this, file, record); }
void TConfig::SaveConfig(const char* file, ExportStruct& record) { SaveRecord(*this, file, record); }
void TConfig::SaveConfig(const char* file, FROGStruct& record) { SaveRecord(*this, file, record); }
void TConfig::SaveConfig(const char* file, LoadSaveStruct& record) { SaveRecord(*this, file, record); }
void TConfig::SaveConfig(const char* file, LoggingStruct& record) { SaveRecord(*this, file, record); }
void TConfig::SaveConfig(const char* file, M2Struct& record) { SaveRecord(*this, file, record); }
void TConfig::SaveConfig(const char* file, MiscStruct& record) { SaveRecord(*this, file, record); }
void TConfig::SaveConfig(const char* file, PassFailStruct& record) { SaveRecord(*this, file, record); }
void TConfig::SaveConfig(const char* file, PrintStruct& record) { SaveRecord(*this, file, record); }
void TConfig::SaveConfig(const char* file, ZEVHeader* header) { SaveRecord(*this, file, *header); }
void TConfig::SaveConfig(const char* file, M2Header& record) { SaveRecord(*this, file, record); }
void TConfig::SaveConfig(const char* file, ResultsStruct::QuantStruct& record) { SaveRecord(*this, file, record); }

// --- The whole configuration.

bool TConfig::SaveConfig(const char* file) {
  // Here a null file is refused. It does not select the registry, as it does for single keys and
  // records.
  if (!file) return false;
  // The whole text is made in memory and replaces the file at once: a save
  // that fails leaves the old file whole.
  morvane::ConfigFile config_file(file);
  // This uses the store of config_file, not the member WriteKey, so the key and the records reach
  // the disk together in the one Write below.
  morvane::WriteKey(config_file.store(), morvane::kMiscSection, morvane::kFileTestKey, 1);
  morvane::SaveConfigRecords(config_file.store(), CurrentRecords(*this));
  // Leaving here keeps the misc record, the registry and the title on the file that was in use
  // before.
  if (!config_file.Write()) {
    QuorveldMessageBox(morvane::kWriteErrorText, file, MB_ICONHAND);
    QuorveldMessageBox(morvane::kBadPathText, file, MB_ICONHAND);
    return false;
  }
  // The file now in use: named in the misc record, in the registry for the
  // next start, and in the main window's title.
  std::snprintf(Misc.ConfigFileName, sizeof Misc.ConfigFileName, "%s", file);
  // The registry gets the full name, even where snprintf had to cut the copy in the misc record to
  // fit its field.
  WriteKey(morvane::kConfigRootValue, file);
  morvane::RetitleMainWindow(MainWindow, file);
  return true;
}

bool TConfig::RestoreConfig(const char* file) {
  if (!file) return false;
  morvane::ConfigFile config_file(file);
  std::int32_t lock_out = 0;
  // Only the presence of the key counts, as the number read is not used afterwards: a file with 0
  // there passes like one with 1. The test comes before any setter, so a file that fails it leaves
  // the configuration as it was.
  if (!morvane::GetKey(config_file.store(), morvane::kMiscSection, morvane::kLockOutKey, lock_out)) {
    char text[400];
    // A name too long for the 400 characters is cut, and the text still ends in a null.
    std::snprintf(text, sizeof text, morvane::kNotConfigText, file);
    QuorveldMessageBox(text, morvane::kNotConfigCaption, MB_ICONHAND);
    return false;
  }
  // Starting from the current records means that whatever RestoreConfigRecords does not fill in
  // keeps its present value when the setters run.
  morvane::ConfigRecords records = CurrentRecords(*this);
  morvane::RestoreConfigRecords(config_file.store(), records, morvane::GetHeliVex3());
  // The check takes the camera, its special record and the capture record together, before any of
  // them is applied.
  CheckConfig(records.Camera, records.CameraSpecial, records.Capture);
  SetAperture(records.Aperture);
  // ChangeCamera passes true here and sets the special record first; this path passes false and
  // sets it afterwards.
  SetCamera(records.Camera, false);
  SetCameraSpecial(records.CameraSpecial);
  SetCapture(records.Capture);
  SetComputations(records.Computations);
  SetDisplay(records.Display);
  SetExport(records.Export);
  SetFROG(records.FROG);
  SetLoadSave(records.LoadSave);
  SetLogging(records.Logging);
  // The qualified name calls TConfig's own SetM2 even if a derived class overrides it.
  TConfig::SetM2(records.M2);
  // The restored record brings its own ConfigFileName, so the name of the file in use has to be
  // put in after this call, not before.
  SetMisc(records.Misc);
  SetPassFail(records.PassFail);
  SetPrintData(records.PrintData);
  // The file now in use: named in the misc record, in the registry for the
  // next start, and in the main window's title.
  std::snprintf(Misc.ConfigFileName, sizeof Misc.ConfigFileName, "%s", file);
  // Registry takes the serial number from Misc at this moment. In camera-companion mode the name
  // is therefore stored under the number Misc holds after the restore, not the one it held before.
  WriteKey(morvane::kConfigRootValue, file);
  morvane::RetitleMainWindow(MainWindow, file);
  return true;
}

// Returns the caller's own buffer, so that a call can stand directly as an argument. The buffer
// must hold size characters. The leading :: selects the platform's function and not a member of
// this class.
char* TConfig::LoadStringA(UINT id, char* buffer, int size) {
  // The main window belongs to the program's own module.
  ::LoadString(nullptr, id, buffer, size);
  return buffer;
}
