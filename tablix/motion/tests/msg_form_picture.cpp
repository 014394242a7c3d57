// The progress window on a display, photographed:
//
//   tablix_msg_form_picture --out DIR   writes DIR/msg_form.png (as the
//                                        search shows it, Cancel hidden),
//                                        DIR/msg_form_cancel.png (with Cancel)
//                                        and then DIR/ready
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/vcl/application.h"
#include "tablix/motion/msg_form.h"

namespace {

std::unique_ptr<present::Presenter> presenter;
bool failed = false;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "tablix_msg_form_picture: %s failed\n", what);
    failed = true;
  }
}

void Settle() { present_test::Settle(presenter->kind() == present::PresenterKind::kSdl); }

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path out = present_test::StartPhotographing(argc, argv, "tablix_msg_form_picture");
  if (out.empty()) return 2;
  presenter = present::StartPresenter(present::KindFromEnvironment());
  {
    vcl::TApplication app;
    app.Title = "Tablix";
    {
      tablix::TMsgForm search(nullptr);
      search.CancelButton->SetVisible(false);
      search.SetCaption("Search Vorn UsbMotor1...");
      Settle();
      Check(present::Screenshot(search.Handle(), out / "msg_form.png"), "the search's screenshot");
    }
    {
      tablix::TMsgForm wheel(nullptr);
      wheel.SetCaption("Initializing Filter Wheel...");
      wheel.SetMsg(0, "Initializing Filter Wheel.");
      Settle();
      Check(present::Screenshot(wheel.Handle(), out / "msg_form_cancel.png"), "the wheel's screenshot");
    }
    present_test::Drain();
  }
  std::ofstream(out / "ready") << (presenter->kind() == present::PresenterKind::kSdl ? "sdl" : "headless") << '\n';
  presenter.reset();
  return failed ? 1 : 0;
}
