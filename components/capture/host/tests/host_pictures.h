// What the capture host's two picture programs share: their start (the
// program folder the build writes, the presenter, the capture strings) and
// the run of the host's form, scripted by a timer.
#pragma once

#include <cstdlib>
#include <functional>

#include "components/capture/driver/capture_strings.h"
#include "components/capture/host/host_form.h"
#include "platform/present/tests/display_program.h"
#include "platform/vcl/application.h"
#include "platform/vcl/timer.h"
#include "platform/win/string_resource.h"
#include "testing/picture_program.h"

namespace host_pictures {

// Reads `--out DIR` and starts `pictures` with the program folder (FPGA
// images, palettes, the bench camera's file: HOST_PROGRAM_DIR) and the
// capture strings; false without DIR.
inline bool Begin(testing_kit::PictureProgram& pictures, int argc, char** argv, const char* program) {
  if (!pictures.ReadOut(argc, argv, program)) return false;
  setenv("WIN_LAYER_PROGRAM_DIR", HOST_PROGRAM_DIR, 0);
  pictures.StartPresenter();
  winlayer::RegisterStringTable(nullptr, components::capture::kCaptureStrings);
  return true;
}

// Shows `form` and runs `app` until the form closes, with `step` every
// 50 ms; then the form and the other components go.
inline void Run(vcl::TApplication& app, components::capture_host::TCaptureHostForm& form,
                const std::function<void()>& step) {
  bool busy = false;
  vcl::TTimer timer(nullptr);
  timer.SetInterval(50);
  timer.SetOnTimer([&](vcl::TObject*) {
    if (busy) return;  // settling pumps messages, this timer's among them
    busy = true;
    step();
    busy = false;
  });
  timer.SetEnabled(true);
  form.Show();
  app.Run();
  timer.SetEnabled(false);
  app.DestroyComponents();
  present_test::Drain();
}

}  // namespace host_pictures
