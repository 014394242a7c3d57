// Handling what waits in the calling thread's queue, as a long operation on a
// GUI thread does between its steps so that its windows, timers and commands
// stay alive:
//
//   for (const Record& record : records) {
//     Load(record);
//     if (!winlayer::PumpWaitingMessages()) break;  // the program is quitting
//   }
#pragma once

namespace winlayer {

// Translates and dispatches every message now waiting for the calling thread
// and returns true. Messages posted meanwhile wait for the next pump: a
// stream of them cannot keep the operation from its next step. A WM_QUIT met
// is posted again, so that the loop further out still sees it, and ends the
// pumping: false then.
bool PumpWaitingMessages();

}  // namespace winlayer
