// The report's part of Morvane's neighbours: the print dialog and the about
// box that the MDI client and the application object ask for through
// morvane::MakeDialog, and the printout of a frame or of the M2 page.
//
//   neighbours.make_dialog = morvane::report::TReportDialogMaker(std::move(otherDialogs));
//   neighbours.make_printout = morvane::report::TPrintoutMaker();
#pragma once

#include "morvane/config/neighbours.h"

namespace morvane::report {

// A dialog maker that builds PrintDialog for kPrintDialogResource and
// AboutDialog (with the frame grabber's serial number) for 22000, and hands
// every other request to `others` (empty: the unavailable dialog). Registers
// the report's templates.
DialogMaker TReportDialogMaker(DialogMaker others = {});
// APXPrintOut for every request.
PrintoutMaker TPrintoutMaker();

}  // namespace morvane::report
