// The runs' offers to an outside M2 client: each kept frame (kOfferFrame) and the
// end of a run (kOfferRun) go to the main frame, which hands them to the client
// registered there; the run offers again while the client holds its block.
#include "morvane/config/config.h"
#include "morvane/m2/runs/run_mode.h"
#include "morvane/records/commands.h"
#include "morvane/records/outside_client.h"
#include "platform/owl/window.h"
#include "platform/win/send.h"

bool TMode::OutsideClientConnected() { return morvane::OutsideClientRegistered(); }

LRESULT TMode::OfferOutsideClient(UINT message) {
  TWindow* main = Config->GetWindow();
  if (main == nullptr || main->GetHandle() == nullptr) return 0;
  return SendMessage(main->GetHandle(), message, message, CurrentFrame);
}

void TMode::ThrowRequest() {
  RunStop(morvane::CM_RUNSTOPPED);
  ThrowPendingRequest();
}

void TMode::OutsideClientExchange(UINT message, bool honourRequests) {
  if (!OutsideClientConnected()) return;
  bool wait = OfferOutsideClient(message) != 0;
  while (wait && OutsideClientConnected()) {
    PumpWaitingMessages();
    if (honourRequests && doException != 0) ThrowRequest();
    wait = OfferOutsideClient(message) != 0;
  }
}
