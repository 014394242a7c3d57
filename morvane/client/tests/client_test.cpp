// The MDI client's rules: the relay's offers, the capture object kinds and
// their re-creation, and the shared instance table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "morvane/client/instance_table.h"
#include "morvane/client/mdi_client.h"
#include "morvane/records/messages.h"
#include "platform/win/shared_memory.h"
#include "platform/win/windows.h"

namespace {

using morvane::CaptureKind;

// A receiver that lists one message and records the order of what reached it.
class Recorder : public TEventHandler {
 public:
  // Both recorders of a test hold a reference to the same log, so its entries also show the order
  // between receivers; the log must outlive them.
  Recorder(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
  LRESULT Take(WPARAM wParam, LPARAM lParam) {
    log_.push_back(name_ + ":" + std::to_string(wParam) + "/" + std::to_string(lParam));
    return 0;
  }

 private:
  std::vector<std::string>& log_;
  std::string name_;
  DECLARE_RESPONSE_TABLE(Recorder);
};
// The table lists a single message for Take, so an offer of any other id finds no entry and leaves
// the log untouched.
DEFINE_RESPONSE_TABLE1(Recorder, TEventHandler)
EV_MESSAGE(morvane::kCameraChanged, Take), END_RESPONSE_TABLE;

TEST(Relay, OffersReachOnlyReceiversThatListTheMessageAndSkipNullOnes) {
  std::vector<std::string> log;
  Recorder first(log, "first"), second(log, "second");
  const std::vector<TEventHandler*> receivers = {nullptr, &first, nullptr, &second};
  // The id goes in twice, as the message to look up and as wParam, which Take writes before the
  // slash; the 7 arrives as lParam.
  for (TEventHandler* receiver : receivers)
    morvane::client::OfferMessage(receiver, morvane::kCameraChanged, morvane::kCameraChanged, 7);
  EXPECT_EQ(log, (std::vector<std::string>{"first:5201/7", "second:5201/7"}));
  log.clear();
  // A notification nobody lists passes without effect.
  for (TEventHandler* receiver : receivers)
    EXPECT_FALSE(morvane::client::OfferMessage(receiver, morvane::kSpareSettingsA, morvane::kSpareSettingsA, 0));
  EXPECT_TRUE(log.empty());
  // An offer as a command does not match a message entry.
  EXPECT_FALSE(morvane::client::OfferCommand(&first, morvane::kCameraChanged, 0, 0));
}

TEST(Relay, ABareClientOffersOnlyToTheMainWindowWhichDoesNotExistHere) {
  ZEVPCMDIClient client;
  // Nothing has been built around this client, so every slot is null, and the update below has to
  // pass over them all and still return 0.
  for (TEventHandler* receiver : client.RelayReceivers()) EXPECT_EQ(receiver, nullptr);
  EXPECT_EQ(client.CcUpdateConfig(morvane::kCameraChanged, 0), 0);  // no object: nothing happens
}

TEST(CaptureKinds, FirstAndRecreatedKindsFollowTheM2Settings) {
  struct Case {
    int mode;
    bool real_time, live_video;
    CaptureKind first, recreated;
  };
  // The first kind depends on the mode alone: 1 gives kAuto, other values kManual. A re-created
  // object looks at real time first, then live video, then the mode, so mode 1 with real time
  // starts as kAuto and comes back as kAutoRealTime.
  const Case cases[] = {
      {1, false, false, CaptureKind::kAuto, CaptureKind::kAuto},
      {0, false, false, CaptureKind::kManual, CaptureKind::kManual},
      {2, false, false, CaptureKind::kManual, CaptureKind::kManual},
      {1, true, false, CaptureKind::kAuto, CaptureKind::kAutoRealTime},
      {0, true, true, CaptureKind::kManual, CaptureKind::kManualRealTime},  // real time wins
      {1, false, true, CaptureKind::kAuto, CaptureKind::kPlain},
      {5, false, true, CaptureKind::kManual, CaptureKind::kPlain},
  };
  for (const Case& c : cases) {
    M2Struct m2{};
    m2.M2Mode = c.mode;
    m2.RealTime = c.real_time;
    m2.LiveVideo = c.live_video;
    EXPECT_EQ(morvane::client::FirstCaptureKind(m2), c.first) << c.mode;
    EXPECT_EQ(morvane::client::CaptureKindFor(m2), c.recreated) << c.mode << c.real_time << c.live_video;
  }
  M2Struct before{}, after{};
  after.NumberOfRuns = before.NumberOfRuns + 3;  // another field only: the object stays
  EXPECT_FALSE(morvane::client::CaptureKindChanges(before, after));
  // The unary plus turns each captureless lambda into a plain function pointer; without it the
  // three would have different types and the braced list would not compile.
  for (auto change : {+[](M2Struct& m) { m.M2Mode = 1; }, +[](M2Struct& m) { m.RealTime = true; },
                      +[](M2Struct& m) { m.LiveVideo = true; }}) {
    // Each pass starts from a fresh copy of before, so exactly one field differs.
    M2Struct changed = before;
    change(changed);
    EXPECT_TRUE(morvane::client::CaptureKindChanges(before, changed));
  }
}

// The table's words, as another process sees them.
std::uint32_t* Table() {
  HANDLE mapping = OpenFileMapping(FILE_MAP_WRITE, FALSE, morvane::client::kInstanceTableName);
  // A size of 0 maps the whole table. The view stays mapped, so the pointer remains valid for the
  // caller.
  return mapping ? static_cast<std::uint32_t*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
}

// Expects a table without earlier claims, since the first number must be 1.
TEST(InstanceTable, NumbersAreClaimedInOrderAndNeverReused) {
  const HWND frame = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234));
  for (std::uint32_t expected = 1; expected <= 3; ++expected) {
    const morvane::client::InstanceClaim claim = morvane::client::ClaimInstance(frame, 500, 40 + expected);
    EXPECT_EQ(claim.number, expected);
    EXPECT_EQ(claim.bit, 1u << expected);
  }
  std::uint32_t* table = Table();
  ASSERT_NE(table, nullptr);
  // Bit n stands for number n and bit 0 stays clear: claims 1, 2 and 3 give 2 + 4 + 8 = 0xE.
  EXPECT_EQ(table[0], 0xEu);
  // The entry of number n starts at word 4 * n, so number 2 has words 8 to 11; its last word is 40
  // + 2 = 42.
  EXPECT_EQ(table[4 * 2 + 0], 0x1234u);
  EXPECT_EQ(table[4 * 2 + 1], 21u);
  EXPECT_EQ(table[4 * 2 + 2], 500u);
  EXPECT_EQ(table[4 * 2 + 3], 42u);
  EXPECT_EQ(table[1], 0u) << "bytes 4..15 are never written";
}

TEST(InstanceTable, AFullTableGivesNumber32AndWritesNothing) {
  morvane::client::ClaimInstance(nullptr, 1, 1);  // makes the table
  std::uint32_t* table = Table();
  ASSERT_NE(table, nullptr);
  table[0] = 0xFFFFFFFEu;  // numbers 1..31 taken
  // Copied after the mask is set, so the mask is compared too. 256 words reach past words 128 to
  // 131, where an entry for number 32 would fall.
  const std::vector<std::uint32_t> before(table, table + 256);
  const morvane::client::InstanceClaim claim = morvane::client::ClaimInstance(nullptr, 500, 7);
  EXPECT_EQ(claim.number, morvane::client::kInstanceTableFull);
  EXPECT_EQ(claim.bit, 0u);
  EXPECT_EQ(std::vector<std::uint32_t>(table, table + 256), before);
}

}  // namespace
