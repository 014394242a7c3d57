// The please-wait dialog on a display, photographed for the display test
// (please_wait_display_test.cpp): the search dialog as the motors open it on
// the GUI thread, then the dialog in its own thread as an initialisation
// shows it, which is then cancelled as a user would, by a click on the
// display. Writes into --out search.png, search_shown.png (what the display
// shows of it), please_wait.png (the dialog's surface, taken by its own
// thread) and please_wait_shown.png; then "dialog-up" with the dialog's
// screen rectangle, and waits (30 s at most) for a file "go" while the test
// grabs the X server's screen; last a file "ready" naming the presenter and
// what Cancel did.
#include <SDL2/SDL.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "morvane/m2/motor/message_dialog.h"
#include "morvane/m2/motor/please_wait.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/display_program.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/win/pump_hook.h"
#include "platform/win/send.h"
#include "platform/win/kernel/thread.h"
#include "platform/win/window.h"
#include "platform/win/window_position.h"
#include "testing/picture_program.h"

namespace {

testing_kit::PictureProgram pictures;

// Presses and releases the left button over the dialog's Cancel button, on
// the dialog's window on the display.
void ClickCancel(HWND dialog) {
  SDL_Window* shown = present_test::SdlWindowTitled("Move To Calibration Point...");
  pictures.Check(shown != nullptr, "finding the dialog on the display");
  if (!shown) return;
  RECT window{}, button{};
  GetWindowRect(dialog, &window);
  GetWindowRect(GetDlgItem(dialog, IDCANCEL), &button);
  const int x = (button.left + button.right) / 2 - window.left;
  const int y = (button.top + button.bottom) / 2 - window.top;
  const Uint32 id = SDL_GetWindowID(shown);
  for (const bool down : {true, false}) {
    SDL_Event event{};
    event.button = SDL_MouseButtonEvent{down ? Uint32{SDL_MOUSEBUTTONDOWN} : Uint32{SDL_MOUSEBUTTONUP},
                                        0,
                                        id,
                                        0,
                                        SDL_BUTTON_LEFT,
                                        down ? Uint8{SDL_PRESSED} : Uint8{SDL_RELEASED},
                                        1,
                                        0,
                                        x,
                                        y};
    SDL_PushEvent(&event);
    winlayer::RequestPump(GetCurrentThreadId());
    present_test::Drain();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!pictures.Begin(argc, argv, "please_wait_gallery")) return 2;
  const std::filesystem::path& out = pictures.Out();
  const bool sdl = pictures.Sdl();

  {
    TMessageDialog search(nullptr, nullptr);
    pictures.Check(search.Create(), "making the search dialog");
    pictures.Photograph(search.GetHandle(), "search.png", "the search dialog's screenshot");
    if (sdl) {
      pictures.Check(present::ScreenshotShown(pictures.presenter(), search.GetHandle(), out / "search_shown.png"),
                     "the search dialog as shown");
    }
    search.CmOk();
  }

  MessageDialogThreadParamStruct param;
  param.CanCancel = true;
  std::unique_ptr<PleaseWaitThread> wait = PleaseWaitThread::Start(param);
  pictures.Check(wait != nullptr, "starting the please-wait thread");
  bool cancelled = false;
  if (wait) {
    wait->SetCaption("Move To Calibration Point...");
    wait->SetMessage("Initializing Translation Table.\n\nPlease Wait.");
    pictures.Settle();
    const HWND dialog = wait->dialog();
    pictures.Check(
        present_test::OnWindowThread(dialog, [&] { return present::Screenshot(dialog, out / "please_wait.png"); }),
        "the please-wait dialog's screenshot");
    if (sdl) {
      pictures.Check(present::ScreenshotShown(pictures.presenter(), dialog, out / "please_wait_shown.png"),
                     "the please-wait dialog as shown");
      RECT rect{};
      GetWindowRect(dialog, &rect);
      present_test::WriteWhole(out / "dialog-up", std::to_string(rect.left) + ' ' + std::to_string(rect.top) + ' ' +
                                                      std::to_string(rect.right) + ' ' + std::to_string(rect.bottom) +
                                                      '\n');
      for (int i = 0; i < 3000 && !std::filesystem::exists(out / "go"); ++i) {
        present_test::Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      ClickCancel(dialog);
    } else {
      SendMessage(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    }
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (wait->dialog() && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
    cancelled = param.CancelFlag && !wait->dialog();
    wait.reset();
  }
  present_test::Drain();
  return pictures.Finish(cancelled ? "cancelled\n" : "not cancelled\n");
}
