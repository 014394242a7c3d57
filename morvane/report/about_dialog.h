// AboutDialog ("About Zentra", resource 22000): the program's version and
// legal notice from its version resource, the Windows family, and the serial
// number of the frame grabber (of the console camera in companion mode).
//
//   AboutDialog about(frame, config->GetMisc().FrameGrabberSerialNumber, kAboutResource);
//   about.Execute();
#pragma once

#include <cstdint>

#include "platform/owl/dialog.h"
#include "platform/owl/module.h"

inline constexpr int kAboutResource = 22000;
inline constexpr int kAboutPicture = 21000;
inline constexpr int kAboutVersion = 22001;
inline constexpr int kAboutSystem = 22002;
inline constexpr int kAboutCopyright = 22003;
inline constexpr int kAboutSerial = 22004;
inline constexpr int kAboutSpecialBuild = 22005;

class AboutDialog : public TDialog {
 public:
  AboutDialog(TWindow* parent, int serialNumber, TResId resId = kAboutResource, TModule* module = nullptr);

  void SetupWindow() override;

 protected:
  std::int32_t SerialNumber;
};
