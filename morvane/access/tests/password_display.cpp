// The password entry of the Options menu, photographed empty and with a
// typed entry.
//
//   password_display --out DIR   writes DIR/password.png, DIR/password_typed.png,
//                                then DIR/ready
#include <filesystem>
#include <memory>

#include "morvane/access/password_dialog.h"
#include "platform/owl/application.h"
#include "platform/present/tests/display_program.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"
#include "testing/picture_program.h"

namespace {

testing_kit::PictureProgram pictures;

// Builds a fresh dialog for each picture, so no text carries over from the one before. The entry
// buffer is declared first and so outlives the dialog made over it.
void Photograph(const char* typed, const char* name) {
  char entry[morvane::access::kPasswordBufferSize] = "";
  const std::unique_ptr<TInputDialog> dialog = morvane::access::MakePasswordDialog(nullptr, entry);
  pictures.Check(dialog->Create(), name);
  dialog->ShowWindow(SW_SHOW);
  HWND edit = GetDlgItem(dialog->GetHandle(), TInputDialog::ID_INPUT);
  SetFocus(edit);
  // Sent one character at a time, as typing would be, so the edit control does the masking itself;
  // the cast keeps a char above 127 from turning negative.
  for (const char* c = typed; *c; ++c) SendMessage(edit, WM_CHAR, static_cast<unsigned char>(*c), 0);
  pictures.Photograph(dialog->GetHandle(), name);
  dialog->Destroy(IDCANCEL);
  present_test::Drain();
}

}  // namespace

int main(int argc, char** argv) {
  if (!pictures.Begin(argc, argv, "password_display")) return 2;
  {
    // The inner block ends the application object before Finish gives the exit code.
    TApplication app("");
    Photograph("", "password.png");
    Photograph("qz7m2k9w4t", "password_typed.png");
  }
  return pictures.Finish();
}
