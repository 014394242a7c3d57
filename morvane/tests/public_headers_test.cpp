// Every public header of Morvane included together (public_headers.h is made
// at configure time from the folders' headers), as the MDI client and the
// windows that relay messages will include them, and the message numbers they
// share checked once.
#include "public_headers.h"

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

namespace {

TEST(MorvaneMessages, EveryMessageHasItsOwnNumber) {
  const UINT messages[] = {
      morvane::kColorScaleChanged, morvane::kInitDone,
      morvane::kResultsReady,      morvane::kApertureChanged,
      morvane::kCameraChanged,     morvane::kCameraSpecialChanged,
      morvane::kCaptureChanged,    morvane::kComputationsChanged,
      morvane::kDisplayChanged,    morvane::kLoggingChanged,
      morvane::kM2Changed,         morvane::kMiscChanged,
      morvane::kPassFailChanged,
  };
  UINT sorted[std::size(messages)];
  std::copy(std::begin(messages), std::end(messages), sorted);
  std::sort(std::begin(sorted), std::end(sorted));
  EXPECT_EQ(std::adjacent_find(std::begin(sorted), std::end(sorted)), std::end(sorted));
}

// The stages ride in lParam of kResultsReady and lie between it and the
// first settings notification, which the relays tell apart by number.
TEST(MorvaneMessages, StagesLieBetweenTheirMessageAndTheNotifications) {
  for (const LPARAM stage :
       {morvane::kStageQuant, morvane::kStageRoundness, morvane::kStageWidths, morvane::kStageGauss,
        morvane::kStageTophat, morvane::kStageDivergence, morvane::kStageHistogram, morvane::kStageComplete}) {
    EXPECT_GT(stage, static_cast<LPARAM>(morvane::kResultsReady));
    EXPECT_LT(stage, static_cast<LPARAM>(morvane::kApertureChanged));
  }
}

}  // namespace
