/*
 * Runs the status operation maker against a real MDI frame, once with a client window and once
 * without. The fixture installs the maker among the neighbours, so each test gets its object from
 * MakeStatusOp and drives it through StatusOpServices. A dynamic_cast to TStatusOp tells which
 * kind of object came back.
 */
#include "morvane/status/status_op.h"

#include <gtest/gtest.h>

#include "morvane/status/install.h"
#include "platform/owl/gauge.h"
#include "platform/ui/ui.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"
#include "testing/morvane/mdi_frame.h"
#include "testing/morvane/morvane_fakes.h"

namespace {

class StatusOpTest : public testing::Test {
 protected:
  StatusOpTest()
      : frame_(640, 480),
        client_(frame_.client()->GetHandle()),
        maker_([](morvane::Neighbours& n) { n.make_status_op = morvane::status::TStatusOpMaker(); }) {}

  // client_ is built from frame_'s window handle, so frame_ has to stay declared before it.
  testing_kit::MdiFrame frame_;
  testing_kit::FakeMDIClient client_;
  testing_kit::ChangedNeighbours maker_;
};

TEST_F(StatusOpTest, TheMakerShowsAGaugeOverTheShadeFrameUntilTheWindowIsDeleted) {
  std::unique_ptr<morvane::StatusOpServices> status =
      morvane::MakeStatusOp({&client_, morvane::kStatusOpResource, "File | Load Status"});
  auto* window = dynamic_cast<TStatusOp*>(status.get());
  ASSERT_NE(window, nullptr);
  testing_kit::PumpWaiting();
  // Copied now because window dangles once status is reset, while the last check still needs the
  // handle.
  const HWND hwnd = window->GetHandle();
  ASSERT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(window->GetWindowText(), "File | Load Status");
  EXPECT_EQ(GetParent(hwnd), frame_.client()->GetHandle());

  // The gauge lies on the shade frame, not at its first 64 x 16.
  const HWND dialog = window->GetClientWindow()->GetHandle();
  RECT shade, gauge;
  GetWindowRect(GetDlgItem(dialog, morvane::kStatusOpShade), &shade);
  GetWindowRect(window->Gauge()->GetHandle(), &gauge);
  EXPECT_EQ(gauge.left, shade.left);
  EXPECT_EQ(gauge.top, shade.top);
  EXPECT_EQ(gauge.right - gauge.left, shade.right - shade.left);
  EXPECT_EQ(gauge.bottom - gauge.top, shade.bottom - shade.top);
  // Without this the equalities above would also hold for a shade frame that was itself 64 wide.
  EXPECT_NE(gauge.right - gauge.left, 64);

  for (int percent : {0, 55, 100}) {
    status->SetValue(percent);
    EXPECT_EQ(window->Gauge()->GetValue(), percent);
  }
  // Starting at -1 shows that GetRange writes both ends.
  int low = -1, high = -1;
  window->Gauge()->GetRange(low, high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 100);
  window->SetText("ignored");
  EXPECT_EQ(window->GetWindowText(), "File | Load Status");

  status.reset();
  testing_kit::PumpWaiting();
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(StatusOpTest, WithoutAClientWindowTheOperationGetsAHiddenWindow) {
  testing_kit::FakeMDIClient nowhere(nullptr);
  std::unique_ptr<morvane::StatusOpServices> status =
      morvane::MakeStatusOp({&nowhere, morvane::kStatusOpResource, "File | Save Status"});
  ASSERT_NE(status, nullptr);
  // Not null, yet no TStatusOp: callers can go on reporting progress without testing for a window.
  EXPECT_EQ(dynamic_cast<TStatusOp*>(status.get()), nullptr);
  status->SetValue(50);
}

}  // namespace
