/*
 * Talks to a two-axis motor controller by formatting short text commands into one buffer and
 * polling a bound library's read functions for the replies. Create hands out an object only after
 * a known type reply; moves are then sent without waiting for an answer. Send and AskUntil share
 * buf, so a reply must be used before the next command overwrites it. ReadWith waits for a reply
 * of some kind, and AskUntil repeats it until the right one comes.
 */
#include "morvane/m2/motor/usb_controller.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "morvane/lib/run_exceptions.h"
#include "morvane/m2/motor/reply_parse.h"
#include "morvane/m2/motor/window_handle.h"
#include "platform/win/kernel/clock.h"
#include "platform/win/kernel/wait.h"
#include "platform/win/waiting_messages.h"

MotorInfo TMotorController1::Motor;
int TMotorController1::FirstRateX = 0;

std::unique_ptr<TMotorController1> TMotorController1::Create(TWindow* parent) {
  const Motor1Library* lib = BindMotor1Library();
  if (!lib) return nullptr;
  std::unique_ptr<TMotorController1> controller(new TMotorController1(parent, *lib));
  // The type query: the reply names the generation.
  lib->Flush();
  controller->Send("T?");
  const auto typed = [](const char* reply) {
    return morvane::m2::Contains(reply, 128, "9900") || morvane::m2::Contains(reply, 128, "9901");
  };
  if (!controller->AskUntil(lib->Read, typed)) return nullptr;
  // buf still holds the accepted reply, and typed lets only 9900 or 9901 through, so anything but
  // 9900 here means 9901.
  controller->MotorType =
      morvane::m2::Contains(controller->buf, sizeof controller->buf, "9900") ? MotorTypeNew : MotorTypeOld;
  Motor.isInstalled = true;
  return controller;
}

TMotorController1::TMotorController1(TWindow* parent, const Motor1Library& lib) : TMotorController(parent), lib_(lib) {
  MotorControllerType = MotorControllerType1;
}

TMotorController1::~TMotorController1() {
  WaitMoveThread.Stop();  // it asks this controller whether X still moves
}

bool TMotorController1::AskUntil(bool (*form)(char*), const std::function<bool(const char*)>& answered) {
  const DWORD start = GetTickCount();
  // Unsigned subtraction stays right when the tick count wraps. The limit is looked at between
  // rounds, so one begun just before 5000 ms may run about another second inside ReadWith.
  while (GetTickCount() - start < kAskLimitMs) {
    Sleep(kAskEveryMs);
    // Send left its command in buf; it is cleared so that none of it can pass for a reply.
    std::memset(buf, 0, sizeof buf);
    if (ReadWith(form, buf, false) && answered(buf)) return true;
  }
  return false;
}

bool TMotorController1::Open(int who) {
  if (who == 0) {
    Send("IX");
    Send("MX T");
    Send("BX 0");
  } else if (who == 1) {
    Send("IY");
    Send("MY R");
    Send("BY 0");
  }
  return true;
}

bool TMotorController1::ReadWith(bool (*form)(char*), char* str, bool fThrow) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (form(str)) return true;
    winlayer::PumpWaitingMessages();
    const DWORD waited = GetTickCount() - start;
    if (waited >= kReadLimitMs) break;
    // The pause is cut to the time left, so after 990 ms it is at most 10 ms and one last read
    // follows.
    Sleep(std::min<DWORD>(morvane::m2::kLookEveryMs, kReadLimitMs - waited));
  }
  if (fThrow) throw xCOMM("xCOMM");
  return false;
}

bool TMotorController1::Read(char* str, int, bool fThrow) { return ReadWith(lib_.Read, str, fThrow); }
bool TMotorController1::ReadX(char* str, int, bool fThrow) { return ReadWith(lib_.ReadX, str, fThrow); }
bool TMotorController1::ReadY(char* str, int, bool fThrow) { return ReadWith(lib_.ReadY, str, fThrow); }

bool TMotorController1::Write(const char* str, bool) {
  lib_.Write(str);
  return true;
}

void TMotorController1::Send(const char* format, int value) {
  std::snprintf(buf, sizeof buf, format, value);
  lib_.Write(buf);
}

void TMotorController1::SendSlope(const char* format, double slope) {
  // A NaN or infinity would be printed as a word, so it goes out as 0.00.
  std::snprintf(buf, sizeof buf, format, std::isfinite(slope) ? slope : 0.0);
  lib_.Write(buf);
}

// The first rate it holds differs from the last one sent: it lost its settings.
bool TMotorController1::wasPowerOff() {
  lib_.FlushX();
  Send("FX?");
  if (!AskUntil(lib_.ReadX, [](const char* reply) { return morvane::m2::Contains(reply, 128, "0009"); })) {
    return true;  // no answer: as good as off
  }
  // A reply without a readable rate counts as 0: after 400 was sent that means lost power, but
  // before any rate was sent it matches the initial 0.
  const int rate = morvane::m2::ScanNumber(buf, sizeof buf, "0009 X First rate:").value_or(0);
  return rate != FirstRateX;
}

void TMotorController1::SetFirstRateX(int firstrate) {
  FirstRateX = firstrate;
  Send("FX %d", firstrate);
}

int TMotorController1::SpotCheckPositionX() {
  if (!finGetPosition) Send("ATX?");
  return lib_.CurrentX();
}

void TMotorController1::StepCCW(int stepsize) {
  // The step command itself carries no size, so the size must go first.
  Send("STY %d", stepsize);
  Send("SYCC");
}

void TMotorController1::StepCW(int stepsize) {
  Send("STY %d", stepsize);
  Send("SYC");
}

void TMotorController1::WaitMovingX(TWindow* postto) {
  WaitMoveThreadParam.MotorController = this;
  WaitMoveThreadParam.PostTo = postto;
  WaitMoveThread.Start(WaitMoveThreadParam, morvane::m2::WindowHandle(postto), [this](HANDLE stop) {
    // Asked at once, then every kWatchEveryMs; a stop ends the watch.
    while (isMovingX()) {
      // A timeout means the interval passed without a stop; any other result, a failed wait
      // included, ends the watch with false.
      if (WaitForSingleObject(stop, kWatchEveryMs) != WAIT_TIMEOUT) return false;
    }
    return true;
  });
}
