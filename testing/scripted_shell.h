// Records ShellExecute, WinHelp and HtmlHelp calls for tests instead of
// opening anything; each call succeeds unless `Fail` was asked.
//
//   testing_kit::RecordedShell shell;
//   ... code that opens the manual ...
//   ASSERT_EQ(shell.calls().size(), 1u);
//   EXPECT_EQ(shell.calls()[0].operation, "open");
#pragma once

#include <mutex>
#include <vector>

#include "platform/win/shell.h"

namespace testing_kit {

class RecordedShell {
 public:
  RecordedShell() : scope_([this](const winlayer::ShellRequest& request) { return Record(request); }) {}
  RecordedShell(const RecordedShell&) = delete;
  RecordedShell& operator=(const RecordedShell&) = delete;

  std::vector<winlayer::ShellRequest> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // The calls from now on fail, as when nothing can show the document.
  void Fail() {
    std::lock_guard lock(mutex_);
    succeed_ = false;
  }

 private:
  bool Record(const winlayer::ShellRequest& request) {
    std::lock_guard lock(mutex_);
    calls_.push_back(request);
    return succeed_;
  }

  mutable std::mutex mutex_;
  std::vector<winlayer::ShellRequest> calls_;
  bool succeed_ = true;
  winlayer::ScopedShellHandler scope_;  // last
};

}  // namespace testing_kit
