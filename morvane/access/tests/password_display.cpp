// The password entry of the Options menu, photographed empty and with a
// typed entry.
//
//   password_display --out DIR   writes DIR/password.png, DIR/password_typed.png,
//                                then DIR/ready
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "morvane/access/password_dialog.h"
#include "platform/owl/application.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"

namespace {

std::filesystem::path out;
std::unique_ptr<present::Presenter> presenter;
bool failed = false;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "password_display: %s failed\n", what);
    failed = true;
  }
}

void Settle() { present_test::Settle(presenter->kind() == present::PresenterKind::kSdl); }

void Photograph(const char* typed, const char* name) {
  char entry[morvane::access::kPasswordBufferSize] = "";
  const std::unique_ptr<TInputDialog> dialog = morvane::access::MakePasswordDialog(nullptr, entry);
  Check(dialog->Create(), name);
  dialog->ShowWindow(SW_SHOW);
  HWND edit = GetDlgItem(dialog->GetHandle(), TInputDialog::ID_INPUT);
  SetFocus(edit);
  for (const char* c = typed; *c; ++c) SendMessage(edit, WM_CHAR, static_cast<unsigned char>(*c), 0);
  Settle();
  Check(present::Screenshot(dialog->GetHandle(), out / name), name);
  dialog->Destroy(IDCANCEL);
  present_test::Drain();
}

}  // namespace

int main(int argc, char** argv) {
  out = present_test::StartPhotographing(argc, argv, "password_display");
  if (out.empty()) return 2;
  presenter = present::StartPresenter(present::KindFromEnvironment());
  {
    TApplication app("");
    Photograph("", "password.png");
    Photograph("qz7m2k9w4t", "password_typed.png");
  }
  std::ofstream(out / "ready") << (presenter->kind() == present::PresenterKind::kSdl ? "sdl" : "headless") << '\n';
  presenter.reset();
  return failed ? 1 : 0;
}
