// TConfig: keeps camera settings and a form's control values in INI text
// files. It keeps nothing between calls; every operation opens the file it is
// given and lets it go. Failures are thrown as vcl::Exception with the text of
// message 10000 (no such file), 10001 (no matching section) or 10003 (the
// camera settings could not be read or written), filled with the file name.
//
//   components::display::TConfig config(form);
//   config.SaveCAMFile("cam.ini", camera, special);
#pragma once

#include <string>

#include "components/shared/capture_records/capture_records.h"
#include "platform/vcl/component.h"

namespace vcl {
class TControl;
}

namespace components::display {

class TConfig : public vcl::TComponent {
 public:
  explicit TConfig(vcl::TComponent* AOwner) : vcl::TComponent(AOwner) {}
  std::string ClassName() const override { return "TConfig"; }

  // The section "Camera" of a camera file.
  void RestoreCAMFile(const std::string& FileName, capture::CameraStruct& Camera,
                      capture::CameraSpecialStruct& Special);
  void SaveCAMFile(const std::string& FileName, capture::CameraStruct& Camera, capture::CameraSpecialStruct& Special);
  // The "S" keys in the file's first section (no name key).
  void RestoreCAMSetup(const std::string& FileName, capture::CameraStruct& Camera,
                       capture::CameraSpecialStruct& Special);
  void SaveCAMSetup(const std::string& FileName, capture::CameraStruct& Camera, capture::CameraSpecialStruct& Special);

  // Writes the values of the owner's controls that lie inside `Parent` into
  // the section named after `Parent`; the second form uses the owner itself,
  // which must be a control.
  void SaveSetup(vcl::TComponent* Owner, vcl::TControl* Parent, const std::string& FileName);
  void SaveSetup(vcl::TComponent* Owner, const std::string& FileName);
  // Reads the first 65,536 bytes of the file back into the owner's controls;
  // the section is found by the owner's name or by `SectionName`.
  void RestoreSetup(vcl::TComponent* Owner, const std::string& FileName, const std::string& SectionName);
};

// The setup block's size: only this much of a settings file is read.
inline constexpr std::size_t kSetupBlockSize = 65536;

// The component's texts by number; a host may put its own under the same
// numbers into its string table.
std::string ConfigMessage(unsigned id, const std::string& file_name);

void Register();

}  // namespace components::display
