// Runs blocking work against a virtual clock: the work runs on a thread of
// its own while the calling thread (the clock's owner) moves time forward to
// each deadline a blocked thread waits for, one deadline at a time, until the
// work has returned. A driver waiting 5 seconds for a device that never
// answers thus takes exactly 5 seconds of virtual time and no real time.
//
//   testing_kit::VirtualTime time;                      // or any installed VirtualClock
//   NTSTATUS status;
//   wdm::RunInVirtualTime(time.clock(), [&] { status = request->Wait().Status; });
//
// Time moves only while some thread waits with a deadline; work that blocks
// for ever without one never returns.
#pragma once

#include <functional>

#include "platform/win/kernel/virtual_clock.h"

namespace wdm {

void RunInVirtualTime(winlayer::VirtualClock& clock, const std::function<void()>& work);

}  // namespace wdm
