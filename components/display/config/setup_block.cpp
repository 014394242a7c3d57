// SaveSetup and RestoreSetup of TConfig: a form's controls, walked by class
// name, in one section of an INI file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "components/display/config/config.h"
#include "components/display/surface/surface.h"
#include "platform/vcl/application.h"
#include "platform/vcl/bars.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/edits.h"
#include "platform/vcl/exceptions.h"
#include "platform/vcl/ini_file.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/panels.h"
#include "platform/vcl/spin_group.h"
#include "platform/vcl/sys_utils.h"
#include "platform/win/ini_document.h"
#include "platform/win/temp_files.h"
#include "components/display/palette_selector/palette_selector.h"

namespace components::display {

namespace {

// A leading underscore in the name keeps a control out of both saving and restoring. A control
// without a name is not hidden.
bool Hidden(const vcl::TComponent* component) { return !component->Name.empty() && component->Name[0] == '_'; }

// Climbs the chain of parents, so nesting depth does not matter. The search starts at the
// control's parent, so a container is not inside itself.
bool Inside(const vcl::TControl* control, const vcl::TControl* container) {
  for (const vcl::TControl* parent = control->Parent(); parent != nullptr; parent = parent->Parent()) {
    if (parent == container) return true;
  }
  return false;
}

// The order of the tests matters: exact class names are compared first, then the wider type tests,
// which also take in derived classes. A control that matches no branch writes nothing. Keys begin
// with the control's name, and a suffix is added where one control stores several values or a
// named property.
void SaveControl(vcl::TIniFile& ini, const std::string& section, vcl::TControl* control) {
  const std::string cls = control->ClassName();
  const std::string& name = control->Name;
  if (cls == "TPaletteSelector") {
    ini.WriteString(section, name + "PaletteName", static_cast<TPaletteSelector*>(control)->PaletteName());
  } else if (cls == "TSurfaceII") {
    ini.WriteInteger(section, name + "Show3D", static_cast<TSurfaceII*>(control)->Show3D() ? 1 : 0);
  } else if (cls == "TPanel") {
    // A panel named "Side" is stored under SideLeft, SideTop, SideWidth and SideHeight.
    ini.WriteInteger(section, name + "Left", control->Left());
    ini.WriteInteger(section, name + "Top", control->Top());
    ini.WriteInteger(section, name + "Width", control->Width());
    ini.WriteInteger(section, name + "Height", control->Height());
  } else if (cls == "TISpinEdit" || cls == "TDSpinEdit" || cls == "TTSpinEdit") {
    ini.WriteString(section, name, control->Text());
  } else if (cls == "TRadioGroup") {
    ini.WriteInteger(section, name, static_cast<vcl::TRadioGroup*>(control)->ItemIndex());
  } else if (control->InheritsFrom<vcl::TEdit>()) {
    ini.WriteString(section, name, control->Text());
  } else if (auto* combo = dynamic_cast<vcl::TComboBox*>(control)) {
    ini.WriteInteger(section, name, combo->ItemIndex());
  } else if (auto* check = dynamic_cast<vcl::TCheckBox*>(control)) {
    ini.WriteInteger(section, name, check->Checked() ? 1 : 0);
  } else if (auto* memo = dynamic_cast<vcl::TMemo*>(control)) {
    const vcl::TStringList& lines = memo->Lines();
    // One key per line, numbered from 0: a memo named "Notes" with two lines writes Notes0 and
    // Notes1.
    for (int i = 0; i < lines.Count(); ++i) ini.WriteString(section, name + std::to_string(i), lines[i]);
  } else if (auto* track = dynamic_cast<vcl::TTrackBar*>(control)) {
    ini.WriteInteger(section, name, track->Position());
  }
}

// The section as read back: values cut at 2,047 characters, as the profile
// reader returns them.
class SetupSection {
 public:
  // Keeps a reference to the document, not a copy, so the document must outlive this object.
  // RestoreSetup declares the document first for that reason.
  SetupSection(const winlayer::IniDocument& ini, std::string section) : ini_(ini), section_(std::move(section)) {}
  std::string String(const std::string& key, const std::string& fallback) const {
    const auto value = ini_.Find(section_, key);
    // A key that is present but empty gives an empty text; the fallback is for absent keys only.
    if (!value || value->empty()) return value ? std::string() : fallback;
    return std::string(value->substr(0, 2047));
  }
  // An absent key arrives here as an empty text, so absent, empty and non-numeric values all end
  // in the fallback.
  int Integer(const std::string& key, int fallback) const { return vcl::StrToIntDef(String(key, ""), fallback); }

 private:
  const winlayer::IniDocument& ini_;
  std::string section_;
};

// Counterpart of SaveControl, using the same keys but choosing by exact class name throughout.
// Most branches pass the control's present value as the fallback, so a key missing from the file
// leaves the control as it is.
void RestoreControl(const SetupSection& s, vcl::TControl* control) {
  const std::string cls = control->ClassName();
  const std::string& name = control->Name;
  if (cls == "TPaletteSelector") {
    auto* selector = static_cast<TPaletteSelector*>(control);
    selector->SetPaletteName(s.String(name + "PaletteName", selector->PaletteName()));
  } else if (cls == "TSurfaceII") {
    auto* surface = static_cast<TSurfaceII*>(control);
    surface->SetShow3D(s.Integer(name + "Show3D", surface->Show3D() ? 1 : 0) != 0);
  } else if (cls == "TPanel") {
    control->SetLeft(s.Integer(name + "Left", control->Left()));
    control->SetTop(s.Integer(name + "Top", control->Top()));
    control->SetWidth(s.Integer(name + "Width", control->Width()));
    control->SetHeight(s.Integer(name + "Height", control->Height()));
  } else if (cls == "TISpinEdit" || cls == "TDSpinEdit" || cls == "TTSpinEdit" || cls == "TEdit") {
    control->SetText(s.String(name, control->Text()));
  } else if (cls == "TRadioGroup") {
    auto* group = static_cast<vcl::TRadioGroup*>(control);
    // Here the fallback is 0 and not the current index, so a missing key selects the first button.
    const int index = s.Integer(name, 0);
    if (index != group->ItemIndex()) group->SetItemIndex(index);
  } else if (cls == "TComboBox") {
    auto* combo = static_cast<vcl::TComboBox*>(control);
    // Negative indexes are raised to 0, so a combo box saved with nothing selected (-1) comes back
    // showing its first item.
    combo->SetItemIndex(std::max(s.Integer(name, combo->ItemIndex()), 0));
  } else if (cls == "TCheckBox") {
    auto* check = static_cast<vcl::TCheckBox*>(control);
    check->SetChecked(s.Integer(name, check->Checked() ? 1 : 0) != 0);
  } else if (cls == "TMemo") {
    auto* memo = static_cast<vcl::TMemo*>(control);
    // The number of lines is not stored; reading stops at the first key that is absent or empty.
    for (int i = 0;; ++i) {
      const std::string line = s.String(name + std::to_string(i), "");
      if (line.empty()) break;
      // Clearing waits until a first line has been found, so a memo with no saved lines keeps its
      // text.
      if (i == 0) memo->Lines().Clear();
      memo->Lines().Add(line);
    }
  } else if (cls == "TTrackBar") {
    auto* track = static_cast<vcl::TTrackBar*>(control);
    track->SetPosition(s.Integer(name, track->Position()));
  }
}

// The first bytes of the file, at most one setup block.
std::string ReadBlock(const std::string& file_name) {
  std::ifstream in(file_name, std::ios::binary);
  if (!in) throw vcl::EInOutError("Cannot open " + file_name, errno);
  std::string block(kSetupBlockSize, '\0');
  in.read(block.data(), static_cast<std::streamsize>(block.size()));
  // A file shorter than the block ends the read early; gcount tells how many bytes really arrived,
  // and the unused rest is cut off.
  block.resize(static_cast<std::size_t>(in.gcount()));
  return block;
}

// The observable "SetupHeader" copy goes into the user's private temporary
// folder: written to a fresh file made with O_EXCL, then renamed over the old
// copy, so a link planted under that name is replaced, never followed.
void KeepCopy(const std::string& block) {
  char folder[MAX_PATH + 1];
  const DWORD length = GetTempPath(sizeof folder, folder);
  // GetTempPath returns 0 on failure and the size it needs when the buffer is too small, so both
  // ends are checked.
  if (length == 0 || length >= sizeof folder) throw vcl::Exception("No folder for temporary files");
  char temp[MAX_PATH];
  // Passing 0 as the number makes the call choose an unused name and create the file. It lies in
  // the same folder as the target, which lets the rename below replace the target in one step.
  if (GetTempFileName(folder, "Set", 0, temp) == 0) throw vcl::Exception("Cannot create a temporary file");
  // The file already exists at this point, so there is no O_CREAT; O_NOFOLLOW makes the open fail
  // if the name has become a link.
  const int fd = ::open(temp, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  bool written = fd >= 0;
  // write may take only part of the data, so the loop goes on from the bytes already done. An
  // interrupted call is repeated, while a result of 0 counts as failure and so cannot loop
  // forever.
  for (std::size_t done = 0; written && done < block.size();) {
    const ssize_t n = ::write(fd, block.data() + done, block.size() - done);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) done += static_cast<std::size_t>(n);
  }
  // Some write errors are reported only on close, so a failing close also stops the rename.
  if (fd >= 0 && ::close(fd) != 0) written = false;
  const std::string target = std::string(folder) + "SetupHeader";
  // The rename is tried only after a complete write. On either failure the temporary file is
  // removed and the previous copy stays in place.
  if (!written || std::rename(temp, target.c_str()) != 0) {
    std::remove(temp);
    throw vcl::Exception("Cannot write " + target);
  }
}

}  // namespace

void TConfig::SaveSetup(vcl::TComponent* Owner, vcl::TControl* Parent, const std::string& FileName) {
  vcl::TIniFile ini(FileName);
  const std::string& section = Parent->Name;
  // Goes through the components the owner owns, not the parent's children, then filters by
  // container. Components that are not controls fail the cast and are skipped before the other
  // tests use the pointer.
  for (int i = 0; i < Owner->ComponentCount(); ++i) {
    auto* control = dynamic_cast<vcl::TControl*>(Owner->Components(i));
    if (control == nullptr || Hidden(control) || !Inside(control, Parent)) continue;
    SaveControl(ini, section, control);
  }
  // Writes out pending changes while errors can still reach the caller.
  ini.UpdateFile();
}

void TConfig::SaveSetup(vcl::TComponent* Owner, const std::string& FileName) {
  auto* form = dynamic_cast<vcl::TControl*>(Owner);
  if (form == nullptr) throw vcl::EInvalidOperation("The owner of the setup is not a control");
  // The form serves as its own container. Inside never accepts the container itself, so only the
  // controls on the form are written.
  SaveSetup(Owner, form, FileName);
}

void TConfig::RestoreSetup(vcl::TComponent* Owner, const std::string& FileName, const std::string& SectionName) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(FileName, error)) throw vcl::Exception(ConfigMessage(10000, FileName));
  const std::string block = ReadBlock(FileName);
  // Done before parsing, so if the copy cannot be written the exception leaves every control
  // unchanged.
  KeepCopy(block);
  // Parsed in memory; the parser stops at the block's zero padding.
  const winlayer::IniDocument ini = winlayer::IniDocument::Parse(block);

  // An empty section name would match every section and then name none.
  std::optional<std::string> section;
  // File order decides: the first section whose name contains either sought name ends the search.
  // SectionName takes precedence only when both match that same section.
  for (const std::string& name : ini.SectionNames()) {
    const bool by_section = !SectionName.empty() && name.find(SectionName) != std::string::npos;
    if (by_section || name.find(Owner->Name) != std::string::npos) {
      section = by_section ? SectionName : Owner->Name;
      break;
    }
  }
  if (!section) throw vcl::Exception(ConfigMessage(10001, FileName));

  const SetupSection values(ini, *section);
  // The count is read again on each pass, because ProcessMessages can run event handlers between
  // two controls.
  for (int i = 0; i < Owner->ComponentCount(); ++i) {
    if (vcl::Application != nullptr) vcl::Application->ProcessMessages();
    auto* control = dynamic_cast<vcl::TControl*>(Owner->Components(i));
    // There is no container test here, unlike in SaveSetup: all of the owner's controls that are
    // not hidden are offered the section's values.
    if (control == nullptr || Hidden(control)) continue;
    RestoreControl(values, control);
  }
}

}  // namespace components::display
