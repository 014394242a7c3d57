#include "platform/owl/event_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kCmRun = 10400;
constexpr UINT kCmSave = 10401;
constexpr UINT kCmAbout = 10402;
constexpr UINT kSettingsChanged = 0x1450;
constexpr UINT kFrameDone = 0x1402;
constexpr UINT kOnlyInDerived = 0x1459;

// Every handler writes what it was called with into `log`.
class TCaptureLike : public TEventHandler {
 public:
  std::vector<std::string>* log = nullptr;

  virtual void CmRun() { log->push_back("base CmRun"); }
  void CmSave() { log->push_back("base CmSave"); }
  void CmAboutFirst() { log->push_back("first About"); }
  void CmAboutSecond() { log->push_back("second About"); }
  virtual LRESULT CcFrameDone(WPARAM wParam, LPARAM lParam) {
    log->push_back("base CcFrameDone " + std::to_string(wParam) + " " + std::to_string(lParam));
    return 7;
  }
  // The notification form of the non-window objects: (uint, long) -> 0.
  long CcSettings(unsigned int wParam, long lParam) {
    log->push_back("base CcSettings " + std::to_string(wParam) + " " + std::to_string(lParam));
    return 0;
  }
  void CeRun(TCommandEnabler& enabler) {
    enabler.Enable(false);
    enabler.SetText("S&top!");
  }

  DECLARE_RESPONSE_TABLE(TCaptureLike);
};

// clang-format off
DEFINE_RESPONSE_TABLE1(TCaptureLike, TEventHandler)
  EV_COMMAND(kCmRun, CmRun),
  EV_COMMAND(kCmSave, CmSave),
  EV_COMMAND(kCmAbout, CmAboutFirst),
  EV_COMMAND(kCmAbout, CmAboutSecond),  // never reached: the first match wins
  EV_MESSAGE(kFrameDone, CcFrameDone),
  EV_MESSAGE(kSettingsChanged, CcSettings),
  EV_COMMAND_ENABLE(kCmRun, CeRun),
END_RESPONSE_TABLE;
// clang-format on

// A run mode: overrides two virtual handlers, lists one message and one
// command of its own, and takes a command with its id.
class TRunMode : public TCaptureLike {
 public:
  void CmRun() override { log->push_back("mode CmRun"); }
  LRESULT CcFrameDone(WPARAM wParam, LPARAM lParam) override {
    log->push_back("mode CcFrameDone " + std::to_string(wParam) + " " + std::to_string(lParam));
    return 9;
  }
  void CmSaveHere(UINT id) { log->push_back("mode CmSaveHere " + std::to_string(id)); }
  LRESULT CcOnlyHere(WPARAM, LPARAM) {
    log->push_back("mode CcOnlyHere");
    return 0;
  }

  DECLARE_RESPONSE_TABLE(TRunMode);
};

// clang-format off
DEFINE_RESPONSE_TABLE1(TRunMode, TCaptureLike)
  EV_COMMAND(kCmSave, CmSaveHere),
  EV_MESSAGE(kOnlyInDerived, CcOnlyHere),
END_RESPONSE_TABLE;
// clang-format on

// Offers (msg, id) the way a relay does; returns whether it was found.
bool Offer(TEventHandler& receiver, UINT msg, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* result = nullptr) {
  TEventHandler::TEventInfo info(msg, id);
  if (!receiver.Find(info)) return false;
  const LRESULT r = receiver.Dispatch(info, wParam, lParam);
  if (result) *result = r;
  return true;
}

TEST(ResponseTable, LooksUpByMessageAndIdAndFallsThroughToTheBase) {
  const struct {
    UINT msg;
    UINT id;
    WPARAM wParam;
    LPARAM lParam;
    bool found;
    const char* handled_by;  // log line, "" when not found
    LRESULT result;
  } kCases[] = {
      // Own entry of the derived class.
      {0, kCmSave, kCmSave, 0, true, "mode CmSaveHere 10401", 0},
      {kOnlyInDerived, 0, kOnlyInDerived, 0, true, "mode CcOnlyHere", 0},
      // Base entries, calling the derived overrides of virtual handlers.
      {0, kCmRun, kCmRun, 0, true, "mode CmRun", 0},
      {kFrameDone, 0, kFrameDone, 42, true, "mode CcFrameDone 5122 42", 9},
      // Base entry with a non-virtual handler; a negative lParam arrives whole.
      {kSettingsChanged, 0, kSettingsChanged, -4, true, "base CcSettings 5200 -4", 0},
      // Within one table the first matching entry wins.
      {0, kCmAbout, kCmAbout, 0, true, "first About", 0},
      // A command id offered as a message (id 0) matches no command entry.
      {kCmRun, 0, kCmRun, 0, false, "", 0},
      // Message and id must both match.
      {kFrameDone, 1, kFrameDone, 0, false, "", 0},
      {0x9999, 0, 0, 0, false, "", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "msg " << c.msg << " id " << c.id);
    std::vector<std::string> log;
    TRunMode mode;
    mode.log = &log;
    LRESULT result = -1;
    EXPECT_EQ(Offer(mode, c.msg, c.id, c.wParam, c.lParam, &result), c.found);
    if (c.found) {
      EXPECT_EQ(log, std::vector<std::string>{c.handled_by});
      EXPECT_EQ(result, c.result);
    } else {
      EXPECT_TRUE(log.empty());
    }
  }
}

TEST(ResponseTable, TheBaseClassSeesOnlyItsOwnTable) {
  std::vector<std::string> log;
  TCaptureLike capture;
  capture.log = &log;
  EXPECT_FALSE(Offer(capture, kOnlyInDerived, 0, 0, 0));
  EXPECT_TRUE(Offer(capture, 0, kCmSave, kCmSave, 0));
  EXPECT_TRUE(Offer(capture, 0, kCmRun, kCmRun, 0));
  EXPECT_EQ(log, (std::vector<std::string>{"base CmSave", "base CmRun"}));
}

TEST(ResponseTable, CommandEnablerGetsTheAnswerThroughItsEntry) {
  std::vector<std::string> log;
  TRunMode mode;
  mode.log = &log;
  TCommandEnabler enabler(kCmRun);
  EXPECT_TRUE(enabler.IsEnabled());
  EXPECT_FALSE(enabler.GetHandled());
  EXPECT_TRUE(Offer(mode, WM_COMMAND_ENABLE, kCmRun, 0, reinterpret_cast<LPARAM>(&enabler)));
  EXPECT_TRUE(enabler.GetHandled());
  EXPECT_FALSE(enabler.IsEnabled());
  EXPECT_EQ(enabler.GetText(), "S&top!");
  EXPECT_FALSE(enabler.GetCheck().has_value());

  TCommandEnabler unknown(kCmSave);
  EXPECT_FALSE(Offer(mode, WM_COMMAND_ENABLE, kCmSave, 0, reinterpret_cast<LPARAM>(&unknown)));
  EXPECT_FALSE(unknown.GetHandled());
}

// A handler object reached through a virtual base and a second base, as the
// configuration object is: each table's members must see their own object.
class TConfigLike : public virtual TEventHandler {
 public:
  int settings = 0;
  LRESULT CcUpdate(WPARAM wParam, LPARAM) {
    settings = static_cast<int>(wParam);
    return 1;
  }
  DECLARE_RESPONSE_TABLE(TConfigLike);
};
// clang-format off
DEFINE_RESPONSE_TABLE1(TConfigLike, TEventHandler)
  EV_MESSAGE(kSettingsChanged, CcUpdate),
END_RESPONSE_TABLE;
// clang-format on

class TLinkLike : public virtual TEventHandler {
 public:
  std::string state = "idle";
  void CmConnect() { state = "connected"; }
  DECLARE_RESPONSE_TABLE(TLinkLike);
};
// clang-format off
DEFINE_RESPONSE_TABLE1(TLinkLike, TEventHandler)
  EV_COMMAND(kCmAbout, CmConnect),
END_RESPONSE_TABLE;
// clang-format on

class TRemoteLike : public TLinkLike, public virtual TConfigLike {
 public:
  double padding[4] = {};  // keeps the virtual base well away from offset 0
  UINT last_done = 0;
  void CmDone(UINT id) { last_done = id; }
  DECLARE_RESPONSE_TABLE(TRemoteLike);
};
// clang-format off
DEFINE_RESPONSE_TABLE2(TRemoteLike, TConfigLike, TLinkLike)
  EV_COMMAND(kCmRun, CmDone),
  EV_MESSAGE(kSettingsChanged + 1, CcUpdate),  // a base member listed in the derived table
END_RESPONSE_TABLE;
// clang-format on

TEST(ResponseTable, MembersSeeTheirOwnObjectThroughVirtualAndSecondBases) {
  TRemoteLike remote;
  EXPECT_TRUE(Offer(remote, 0, kCmRun, kCmRun, 0));
  EXPECT_EQ(remote.last_done, kCmRun);
  EXPECT_TRUE(Offer(remote, kSettingsChanged, 0, 0x1451, 0));
  EXPECT_EQ(remote.settings, 0x1451);
  EXPECT_TRUE(Offer(remote, kSettingsChanged + 1, 0, 0x1452, 0));
  EXPECT_EQ(remote.settings, 0x1452);
  EXPECT_TRUE(Offer(remote, 0, kCmAbout, kCmAbout, 0));
  EXPECT_EQ(remote.state, "connected");
}

// The relay of the MDI client: one offer to several objects in a fixed order;
// each acts only when its table lists the message, none stops the others.
TEST(ResponseTable, ARelayOffersToEveryReceiverThatListsTheMessage) {
  std::vector<std::string> log;
  TCaptureLike capture;
  capture.log = &log;
  TRunMode mode;
  mode.log = &log;
  TConfigLike config;
  std::vector<TEventHandler*> receivers = {&config, &mode, &capture};
  for (UINT msg : {kSettingsChanged, kOnlyInDerived, kFrameDone}) {
    for (TEventHandler* receiver : receivers) Offer(*receiver, msg, 0, msg, 3);
  }
  EXPECT_EQ(config.settings, static_cast<int>(kSettingsChanged));
  EXPECT_EQ(log, (std::vector<std::string>{"base CcSettings 5200 3", "base CcSettings 5200 3", "mode CcOnlyHere",
                                           "mode CcFrameDone 5122 3", "base CcFrameDone 5122 3"}));
}

TEST(ResponseTable, DispatchWithoutAMatchDoesNothing) {
  TConfigLike config;
  TEventHandler::TEventInfo info(0x1234);
  EXPECT_FALSE(config.Find(info));
  EXPECT_EQ(config.Dispatch(info, 1, 2), 0);
  EXPECT_EQ(config.settings, 0);
}

}  // namespace
