/*
 * Reads the version block of a program file and serves its numbers, dates and strings. SetFileName
 * and SetEnabled lead to ReadVersionInfoFromFile, which fills resource_, fixed_ and translations_,
 * and then to DoChanged, which tells the attached labels before OnChange. String getters go
 * through QueryStringValue, which picks the translation by LanguageCharsetIndex and looks up the
 * path in resource_. The numeric getters use the copy in fixed_, which is zero when nothing is
 * loaded. A file without version data reads as empty, while other failures to read the block raise
 * EWin32Error.
 */
#include "components/shared/version_info/version_info.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/vcl/dialogs.h"
#include "platform/vcl/exceptions.h"
#include "platform/vcl/sys_utils.h"
#include "platform/win/error_text.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/module.h"
#include "platform/win/system_time.h"
#include "platform/win/version/version_blob.h"
#include "platform/win/version/version_file.h"

namespace components::shared {

namespace {

// The buffer starts as an empty string, so a code without a system message gives "".
std::string SystemText(DWORD code) {
  char text[512] = "";
  FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                nullptr);
  return text;
}

[[noreturn]] void RaiseWin32Error(DWORD code) {
  vcl::EWin32Error error(code);
  error.Message = vcl::Format("Win32 Error.  Code: %u.\n%s", code, SystemText(code).c_str());
  throw error;
}

}  // namespace

TVersionInfo::TVersionInfo(vcl::TComponent* AOwner) : vcl::TComponent(AOwner) {}

// The labels are dropped without a message. The virtual call runs this class's own
// FreeVersionInfoMemory, since a derived part is already gone by then.
TVersionInfo::~TVersionInfo() {
  labels_.clear();
  FreeVersionInfoMemory();
}

// Notifies even when the name is the same or the component is disabled. If the read throws, the
// new name stays stored and DoChanged is not reached.
void TVersionInfo::SetFileName(const std::string& name) {
  file_name_ = vcl::Trim(name);
  if (enabled_) ReadVersionInfoFromFile();
  DoChanged();
}

void TVersionInfo::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled_) {
    ReadVersionInfoFromFile();
  } else {
    ClearVersionInfoData();
  }
  DoChanged();
}

// Leaves resource_ as it is: QueryStringValue is shut off by has_info_, and the block is replaced
// only once a new one has been read.
void TVersionInfo::ClearVersionInfoData() {
  has_info_ = false;
  LanguageCharsetIndex = -1;
  translations_.Clear();
  fixed_ = VS_FIXEDFILEINFO{};
}

void TVersionInfo::FreeVersionInfoMemory() {
  resource_.clear();
  // clear() keeps the capacity, so this asks for the memory itself to be given back.
  resource_.shrink_to_fit();
}

// Starts by clearing, so every early return below means "no version information" and every throw
// leaves has_info_ false and the index at -1.
void TVersionInfo::ReadVersionInfoFromFile() {
  std::string file = file_name_;
  // An empty name stands for the running program; if its path cannot be found either, the module
  // holding this code is used.
  if (file.empty()) file = winlayer::ModulePath(nullptr).value_or(std::filesystem::path()).string();
  if (file.empty()) file = GetCurrentModuleFileName();
  has_info_ = false;
  ClearVersionInfoData();

  // With an error code exists() does not throw; a path that cannot be examined counts as absent.
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return;
  // Programs only: a library, a driver or any other file is not read.
  if (winlayer::ReadExecutableKind(std::filesystem::path(file)) != winlayer::ExecutableKind::kProgram) return;

  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSize(file.c_str(), &handle);
  if (size == 0) {
    const DWORD error = GetLastError();
    // These two codes mean the program simply has no version resource, which is a normal, empty
    // result. Any other code is raised.
    if (error == ERROR_RESOURCE_TYPE_NOT_FOUND || error == ERROR_RESOURCE_NAME_NOT_FOUND) return;
    RaiseWin32Error(error);
  }
  // Read into a local block first, so that a failing read does not disturb resource_.
  std::vector<std::uint8_t> block(size);
  if (!GetFileVersionInfo(file.c_str(), handle, size, block.data())) RaiseWin32Error(GetLastError());

  FreeVersionInfoMemory();
  // Must come before the queries below, because QueryValue looks in resource_.
  resource_ = std::move(block);
  const void* value = nullptr;
  unsigned length = 0;
  // The root path yields the fixed part. The length is checked before the copy so that memcpy
  // cannot read past a short value.
  if (!QueryValue("\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) RaiseWin32Error(ERROR_READ_FAULT);
  std::memcpy(&fixed_, value, sizeof fixed_);

  if (QueryValue("\\VarFileInfo\\Translation", &value, &length)) {
    // The division ignores an incomplete pair at the end. Pairs are copied out with memcpy because
    // the value's address need not be aligned for the struct.
    for (unsigned i = 0; i < length / sizeof(winlayer::VersionTranslation); ++i) {
      winlayer::VersionTranslation pair{};
      std::memcpy(&pair, static_cast<const char*>(value) + i * sizeof pair, sizeof pair);
      translations_.Add(winlayer::TranslationKey(pair));
    }
  }
  // Without a table the key becomes "000004B0", so strings stored under the neutral Unicode entry
  // can still be found.
  if (translations_.Count() == 0) translations_.Add(winlayer::TranslationKey({0, 0x04B0}));
  LanguageCharsetIndex = 0;
  has_info_ = true;
}

void TVersionInfo::DoChanged() {
  // A label may detach itself while told: walk a copy.
  const std::vector<vcl::TControl*> labels = labels_;
  for (vcl::TControl* label : labels) {
    label->Perform(CM_VERSIONINFOCHANGE, 0, reinterpret_cast<LPARAM>(this));
  }
  // Fired last, so a handler already sees the labels refreshed.
  vcl::Fire(OnChange, this);
}

// On success the pointer leads into resource_ and is valid only until the block is next replaced
// or freed. On false the outputs are untouched.
bool TVersionInfo::QueryValue(const std::string& path, const void** value, unsigned* length) const {
  if (resource_.empty()) return false;
  void* found = nullptr;
  UINT found_length = 0;
  if (!VerQueryValue(resource_.data(), path.c_str(), &found, &found_length)) return false;
  *value = found;
  *length = found_length;
  return true;
}

std::string TVersionInfo::QueryStringValue(const std::string& name) const {
  if (!enabled_ || !has_info_) return "";
  // LanguageCharsetIndex is a public field that callers may set to anything, so it is checked here
  // on each use.
  if (LanguageCharsetIndex < 0 || LanguageCharsetIndex >= translations_.Count()) return "";
  const void* value = nullptr;
  unsigned length = 0;
  // With key 040904E4 and name ProductName the path is \StringFileInfo\040904E4\ProductName.
  if (!QueryValue("\\StringFileInfo\\" + translations_[LanguageCharsetIndex] + "\\" + name, &value, &length)) {
    return "";
  }
  // Copied into a string, so the result outlives the block.
  return static_cast<const char*>(value);
}

vcl::TDateTime TVersionInfo::FileDate() const {
  const std::uint64_t raw = GetRawFileDate();
  // The 64-bit value is split into its low and high halves; a raw value of 0 comes out as 1
  // January 1601.
  FILETIME file_time{static_cast<DWORD>(raw), static_cast<DWORD>(raw >> 32)};
  SYSTEMTIME t{};
  if (!FileTimeToSystemTime(&file_time, &t)) vcl::RaiseLastWin32Error();
  return vcl::EncodeDate(t.wYear, t.wMonth, t.wDay) + vcl::EncodeTime(t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
}

std::string TVersionInfo::GetAboutBoxString() const {
  std::string text;
  // A separator is written only together with its entry, so absent entries leave no gap. Name
  // "Beam Probe" plus a comment gives just two lines.
  const auto add = [&](const char* before, const std::string& entry) {
    if (!entry.empty()) text += before + entry;
  };
  add("", ProductName());
  add("\nVersion: ", FileVersion());
  add("\n\n", LegalCopyright());
  add(", ", LegalTrademarks());
  add("\n\n", CompanyName());
  add("\n\n", FileDescription());
  add("\n", Comments());
  return text;
}

void TVersionInfo::ShowAboutBox() const { vcl::MessageDlg(GetAboutBoxString(), vcl::mtInformation, {vcl::mbOK}, 0); }

std::string TVersionInfo::GetCurrentModuleFileName() {
  Dl_info info{};
  // dladdr reports failure with 0. It is given this function's own address, so it names the shared
  // library or program that this code is linked into.
  if (dladdr(reinterpret_cast<void*>(&TVersionInfo::GetCurrentModuleFileName), &info) == 0 || !info.dli_fname) {
    return "";
  }
  std::error_code error;
  const std::filesystem::path path = std::filesystem::canonical(info.dli_fname, error);
  return error ? std::string(info.dli_fname) : path.string();
}

std::string TVersionInfo::TranslateVersionLanguageName(std::uint16_t language) {
  // The names of the languages the programs' translations use.
  struct Name {
    std::uint16_t language;
    const char* name;
  };
  static constexpr Name kNames[] = {
      {0x0000, "Language Neutral"},         {0x0407, "German (Germany)"}, {0x0409, "English (United States)"},
      {0x040C, "French (France)"},          {0x0410, "Italian (Italy)"},  {0x0411, "Japanese (Japan)"},
      {0x0809, "English (United Kingdom)"}, {0x0C0A, "Spanish (Spain)"},
  };
  for (const Name& n : kNames) {
    // The whole 16-bit identifier must match: 0x0409 and 0x0809 are both English but have separate
    // names.
    if (n.language == language) return n.name;
  }
  return "";
}

// Attaching twice keeps one entry, and detaching an unknown label does nothing, so each label is
// told once per change.
void TVersionInfo::Dispatch(vcl::TMessage& Message) {
  auto* label = reinterpret_cast<vcl::TControl*>(Message.LParam);
  Message.Result = 0;
  if (!label) return;
  const auto found = std::find(labels_.begin(), labels_.end(), label);
  // push_back may invalidate found, but the next test fails on Msg before it looks at the
  // iterator.
  if (Message.Msg == CM_VERSIONINFOUIATTACH && found == labels_.end()) labels_.push_back(label);
  if (Message.Msg == CM_VERSIONINFOUIDETACH && found != labels_.end()) labels_.erase(found);
}

}  // namespace components::shared
