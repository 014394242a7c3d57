// A bar of controls for the controls' tests: a window of the class library
// that is no dialog (as a control bar is), made visible, with the controls
// its test adds as children, and a dialog of the same controls. Message boxes
// are scripted; what the controls post to their parent is recorded.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "morvane/controls/number_edits.h"
#include "morvane/controls/spins.h"
#include "morvane/controls/validators.h"
#include "morvane/records/messages.h"
#include "platform/owl/window.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"
#include "testing/message_recorder.h"
#include "testing/scripted_message_boxes.h"

namespace controls_test {

class Bar : public testing::Test {
 protected:
  Bar() : bar_(new TWindow(nullptr, "bar")) {
    bar_->Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    bar_->Attr.X = 20;
    bar_->Attr.Y = 20;
    bar_->Attr.W = 500;
    bar_->Attr.H = 120;
  }
  ~Bar() override { delete bar_; }

  void Make() {
    ASSERT_TRUE(bar_->Create());
    testing_kit::PumpWaiting();
  }

  // The field notices (kFieldEnter, kFieldTab) the bar was given, as [message, id].
  std::vector<std::pair<UINT, WPARAM>> Notices(const testing_kit::MessageRecorder& recorder) const {
    std::vector<std::pair<UINT, WPARAM>> notices;
    for (const auto& m : recorder.For(bar_->GetHandle()))
      if (m.message == morvane::kFieldEnter || m.message == morvane::kFieldTab)
        notices.emplace_back(m.message, m.wParam);
    return notices;
  }

  TWindow* bar_;
  testing_kit::ScriptedMessageBoxes boxes_;
};

}  // namespace controls_test
