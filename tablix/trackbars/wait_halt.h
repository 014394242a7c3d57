// TWaitHalt: watches a table move that nobody waits for: polls the bar's
// moving flag until it falls, sleeps the pause and posts 0x2C01 to the bar.
// The bar owns it; destroying it ends the watch.
#pragma once

#include <functional>

#include "platform/vcl/thread.h"
#include "platform/win/windef.h"

namespace tablix {

class TWaitHalt : public vcl::TThread {
 public:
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
};

}  // namespace tablix
