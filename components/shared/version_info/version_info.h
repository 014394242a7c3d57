// TVersionInfo: the version information of a program file (the version
// resource the build puts into it, platform/win/version): version numbers,
// flags, date and the string entries of one translation, an about-box text,
// and the labels it keeps up to date (version_labels/).
//
//   TVersionInfo info(form);
//   info.SetEnabled(true);                    // reads the running program
//   caption += " " + info.FileVersion();
//
// Only programs are read (not libraries or other files); a program without
// a blob reads as empty. Every change of content tells the attached labels
// (CM_VERSIONINFOCHANGE) and then OnChange.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/component.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/date_time.h"
#include "platform/vcl/string_list.h"
#include "platform/win/version/version_resource.h"

namespace components::shared {

// Between the component and its labels; LParam is the other side.
inline constexpr UINT CM_VERSIONINFOCHANGE = 0xF000;
inline constexpr UINT CM_VERSIONINFOUIATTACH = 0xF001;
inline constexpr UINT CM_VERSIONINFOUIDETACH = 0xF002;

class TVersionInfo : public vcl::TComponent {
 public:
  explicit TVersionInfo(vcl::TComponent* AOwner);
  ~TVersionInfo() override;

  std::string ClassName() const override { return "TVersionInfo"; }

  const std::string& FileName() const { return file_name_; }
  virtual void SetFileName(const std::string& name);
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);
  int LanguageCharsetIndex = -1;
  vcl::TNotifyEvent OnChange;

  bool HasVersionInfo() const { return has_info_; }
  std::uint32_t FileVersionMajor() const { return fixed_.dwFileVersionMS >> 16; }
  std::uint32_t FileVersionMinor() const { return fixed_.dwFileVersionMS & 0xFFFF; }
  std::uint32_t FileVersionRelease() const { return fixed_.dwFileVersionLS >> 16; }
  std::uint32_t FileVersionBuild() const { return fixed_.dwFileVersionLS & 0xFFFF; }
  std::uint32_t ProductVersionMajor() const { return fixed_.dwProductVersionMS >> 16; }
  std::uint32_t ProductVersionMinor() const { return fixed_.dwProductVersionMS & 0xFFFF; }
  std::uint32_t ProductVersionRelease() const { return fixed_.dwProductVersionLS >> 16; }
  std::uint32_t ProductVersionBuild() const { return fixed_.dwProductVersionLS & 0xFFFF; }
  bool IsDebugBuild() const { return (fixed_.dwFileFlags & VS_FF_DEBUG) != 0; }
  bool IsPreRelease() const { return (fixed_.dwFileFlags & VS_FF_PRERELEASE) != 0; }
  bool IsPatched() const { return (fixed_.dwFileFlags & VS_FF_PATCHED) != 0; }
  bool IsPrivateBuild() const { return (fixed_.dwFileFlags & VS_FF_PRIVATEBUILD) != 0; }
  bool IsSpecialBuild() const { return (fixed_.dwFileFlags & VS_FF_SPECIALBUILD) != 0; }
  bool IsDll() const { return fixed_.dwFileType == VFT_DLL; }
  // The blob's date as a file time, without time-zone conversion.
  vcl::TDateTime FileDate() const;

  std::string CompanyName() const { return QueryStringValue("CompanyName"); }
  std::string FileDescription() const { return QueryStringValue("FileDescription"); }
  std::string FileVersion() const { return QueryStringValue("FileVersion"); }
  std::string InternalName() const { return QueryStringValue("InternalName"); }
  std::string LegalCopyright() const { return QueryStringValue("LegalCopyright"); }
  std::string OriginalFileName() const { return QueryStringValue("OriginalFileName"); }
  std::string ProductName() const { return QueryStringValue("ProductName"); }
  std::string ProductVersion() const { return QueryStringValue("ProductVersion"); }
  std::string LegalTrademarks() const { return QueryStringValue("LegalTrademarks"); }
  std::string Comments() const { return QueryStringValue("Comments"); }

  // A value of the stored version block by its path (VerQueryValue).
  bool QueryValue(const std::string& path, const void** value, unsigned* length) const;
  // The entry of the current translation; empty when disabled, unread or absent.
  std::string QueryStringValue(const std::string& name) const;
  // The translation table: "%.4X%.4X" of language and code page.
  const vcl::TStringList& Translations() const { return translations_; }

  std::uint64_t GetRawFileVersion() const {
    return std::uint64_t{fixed_.dwFileVersionMS} << 32 | fixed_.dwFileVersionLS;
  }
  std::uint64_t GetRawProductVersion() const {
    return std::uint64_t{fixed_.dwProductVersionMS} << 32 | fixed_.dwProductVersionLS;
  }
  std::uint64_t GetRawFileDate() const { return std::uint64_t{fixed_.dwFileDateMS} << 32 | fixed_.dwFileDateLS; }

  virtual std::string GetAboutBoxString() const;
  virtual void ShowAboutBox() const;
  // The file of the module this component's code is in.
  static std::string GetCurrentModuleFileName();
  // The language's name; empty for one the system does not know.
  static std::string TranslateVersionLanguageName(std::uint16_t language);

  // Labels attach and detach themselves (CM_VERSIONINFOUIATTACH/DETACH,
  // LParam the label).
  void Dispatch(vcl::TMessage& Message);
  int LabelCount() const { return static_cast<int>(labels_.size()); }

 protected:
  virtual void ClearVersionInfoData();
  virtual void FreeVersionInfoMemory();
  virtual void ReadVersionInfoFromFile();
  virtual void DoChanged();

 private:
  std::string file_name_;
  bool enabled_ = false;
  std::vector<std::uint8_t> resource_;  // the file's version block as read
  std::vector<vcl::TControl*> labels_;  // not owned
  bool has_info_ = false;
  vcl::TStringList translations_;
  VS_FIXEDFILEINFO fixed_{};
};

}  // namespace components::shared
