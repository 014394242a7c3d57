// Camera-file text and setup sections through TConfig.
//
// Input: the bytes of one file. It is read as a camera file and as a camera
// setup; a camera file that reads is saved again and must read back alike;
// then the file is restored as a setup into a form of one control of each
// kind, and the form is saved into a second file that must restore again.
#include <cstring>
#include <fstream>

#include "components/display/config/config.h"
#include "fuzz/kit/fuzz_kit.h"
#include "platform/vcl/application.h"
#include "platform/vcl/bars.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/edits.h"
#include "platform/vcl/exceptions.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/ini_file.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/panels.h"
#include "platform/vcl/spin_group.h"

using namespace components::display;
namespace cap = components::capture;

namespace {

struct Form {
  Form() {
    form->Name = "MainForm";
    Add<vcl::TPanel>("Panel1");
    Add<vcl::TEdit>("Edit1");
    Add<vcl::TMemo>("Memo1");
    Add<vcl::TComboBox>("Combo1")->Items().Add("a");
    Add<vcl::TCheckBox>("Check1");
    Add<vcl::TRadioGroup>("Radio1")->Items().Add("a");
    Add<vcl::TTrackBar>("Track1");
  }
  template <class T>
  T* Add(const char* name) {
    auto* control = new T(form);
    control->Name = name;
    control->SetParent(form);
    return control;
  }
  vcl::TApplication app;
  vcl::TForm* form = new vcl::TForm(&app);
  TConfig* config = new TConfig(form);
};

void Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

bool Read(TConfig& config, const std::string& path, bool setup, cap::CameraStruct& camera,
          cap::CameraSpecialStruct& special) {
  try {
    if (setup) {
      config.RestoreCAMSetup(path, camera, special);
    } else {
      config.RestoreCAMFile(path, camera, special);
    }
    return true;
  } catch (const vcl::Exception&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& dir = fuzz_kit::ScratchHome();
  static Form form;
  TConfig& config = *form.config;
  const std::string in = (dir / "in.ini").string();
  const std::string again = (dir / "again.ini").string();
  Write(in, data, size);

  for (const bool setup : {false, true}) {
    cap::CameraStruct camera{};
    cap::CameraSpecialStruct special{};
    if (!Read(config, in, setup, camera, special)) continue;
    if (std::memchr(camera.CameraName, 0, sizeof camera.CameraName) == nullptr)
      fuzz_kit::Fail("a camera name without its NUL");
    std::filesystem::remove(again);
    try {
      config.SaveCAMFile(again, camera, special);
    } catch (const vcl::Exception&) {
      continue;  // a text with a lone line-break character cannot be written as INI
    }
    cap::CameraStruct camera2 = camera;
    cap::CameraSpecialStruct special2 = special;
    if (!Read(config, again, false, camera2, special2)) fuzz_kit::Fail("a saved camera file does not read back");
    if (camera2.SyncSource != camera.SyncSource || special2.VerticalSize != special.VerticalSize ||
        std::memcmp(special2.PLL, special.PLL, sizeof special.PLL) != 0)
      fuzz_kit::Fail("a saved camera file reads back different");
  }

  try {
    config.RestoreSetup(form.form, in, "Panel1");
  } catch (const vcl::Exception&) {
    return 0;
  }
  std::filesystem::remove(again);
  try {
    config.SaveSetup(form.form, again);
  } catch (const vcl::EIniFileException&) {
    return 0;  // as above
  }
  config.RestoreSetup(form.form, again, "");
  return 0;
}
