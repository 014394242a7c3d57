#include "morvane/shell/owl_main.h"

#include <csignal>
#include <exception>
#include <memory>

#include "morvane/lib/number_text.h"
#include "morvane/records/app_settings.h"
#include "morvane/shell/application.h"
#include "morvane/shell/shell_values.h"
#include "morvane/shell/start_rules.h"
#include "platform/ui/message_box.h"
#include "platform/win/kernel/handle_table.h"
#include "platform/win/registered_message.h"

int OwlMain(int argc, char* argv[]) {
  morvane::shell::Values().MyMessageNumber = RegisterWindowMessage(morvane::shell::kBuffersMessageName);
  morvane::SetHeliVex3(false);
  const morvane::shell::CompanionChoice companion = morvane::shell::ParseCompanion(argc, argv);
  if (companion.companion) {
    morvane::SetHeliVex3(true);
    if (argc >= 3) morvane::SetHeliVex3Serial(companion.serial);
  }

  // Companion copies run side by side with each other and with one ordinary copy.
  HANDLE mutex = nullptr;
  if (!companion.companion && !morvane::shell::ClaimSingleInstance(mutex)) return 0;

  // Files named on the command line are loaded (or refused with the file
  // check's message) once the start sequence ends, as dropped ones are.
  if (!companion.companion) {
    for (int i = 1; i < argc; ++i) {
      if (argv[i] && argv[i][0] != '\0') morvane::shell::Files().Add(new TFileDroplet(argv[i], POINT{0, 0}, false));
    }
  }

  int result = -1;
  try {
    auto application = std::make_unique<DORUVAro>();
    // The layer's queues have no fixed size: the request for 32 entries needs
    // no retry.
    std::signal(SIGFPE, CatchMatherr);
    result = application->Run();
    if (mutex) CloseHandle(mutex);
    mutex = nullptr;
    application.reset();
  } catch (const std::exception& error) {
    MessageBox(nullptr, error.what(), "Exception", MB_OK);
    result = -1;
  }
  if (mutex) CloseHandle(mutex);
  return result;
}
