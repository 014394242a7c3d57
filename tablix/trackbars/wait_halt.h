// TWaitHalt: watches a table move that nobody waits for: polls the bar's
// moving flag every 25 ms until it falls, waits the pause and
// posts 0x2C01 to the bar. The bar owns it; destroying it ends the watch at
// once, also during the pause, and nothing is posted then.
#pragma once

#include <functional>

#include "platform/vcl/thread.h"
#include "platform/win/kernel/windef.h"

namespace tablix {

class TWaitHalt : public vcl::TThread {
 public:
  static constexpr DWORD kPollMs = 25;

  TWaitHalt(std::function<bool()> moving, HWND window, DWORD pause_ms, std::function<void(const char*)> log);
  // Ends the watch before the members it reads go.
  ~TWaitHalt() override;
  std::string ClassName() const override { return "TWaitHalt"; }

 protected:
  void Execute() override;

 private:
  std::function<bool()> moving_;
  HWND window_;
  DWORD pause_ms_;
  std::function<void(const char*)> log_;
  HANDLE stop_ = nullptr;  // set when the watch is ended
};

}  // namespace tablix
