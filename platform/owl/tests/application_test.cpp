// The application's loop: idle calls with a growing count, message
// pre-processing, nested pumping and modal runs.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/owl/owl.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"

namespace {

constexpr UINT kPing = WM_USER + 10;
constexpr UINT kSwallowed = WM_USER + 11;
constexpr UINT kRewritten = WM_USER + 12;
constexpr UINT kRewrittenTo = WM_USER + 13;
constexpr UINT kEnd = WM_USER + 14;

class TRecordingApp : public TApplication {
 public:
  TRecordingApp() : TApplication("Recorder") {}
  void InitMainWindow() override {
    auto* frame = new TFrameWindow(nullptr, "Recorder");
    frame->Attr.Style &= ~WS_VISIBLE;
    SetMainWindow(frame);
  }
  bool IdleAction(long idleCount) override {
    counts.push_back(idleCount);
    TApplication::IdleAction(idleCount);
    // After two full idle runs, one message and then the end.
    if (counts.size() == 4) ::PostMessage(GetMainWindow()->GetHandle(), kPing, 0, 0);
    if (counts.size() == 7) GetMainWindow()->PostMessage(WM_CLOSE);
    return counts.size() < 9;  // then the loop waits: WM_CLOSE is already there
  }
  bool ProcessAppMsg(MSG& msg) override {
    if (msg.message == kSwallowed) {
      ++swallowed;
      return true;
    }
    if (msg.message == kRewritten) msg.message = kRewrittenTo;
    return TApplication::ProcessAppMsg(msg);
  }
  std::vector<long> counts;
  int swallowed = 0;
};

class TListener : public TWindow {
 public:
  TListener() : TWindow(nullptr, "Listener") { Attr.Style = WS_OVERLAPPED; }
  std::vector<UINT> seen;
  std::function<void()> on_end;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg >= WM_USER) seen.push_back(msg);
    if (msg == kEnd && on_end) on_end();
    return TWindow::WindowProc(msg, wParam, lParam);
  }
};

TEST(Application, IdleCountGrowsWhileIdleAndStartsAgainAfterMessages) {
  TRecordingApp app;
  EXPECT_EQ(app.Run(), 0);  // WM_CLOSE destroys the main window, which quits
  // Each idle run counts up from 0; messages (the new window's own, kPing
  // after the fourth call, WM_CLOSE after the seventh) start it again.
  ASSERT_EQ(app.counts.size(), 7u);
  EXPECT_EQ(app.counts.front(), 0);
  for (std::size_t i = 1; i < app.counts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(app.counts[i] == app.counts[i - 1] + 1 || app.counts[i] == 0);
  }
  EXPECT_EQ(app.counts[4], 0) << "kPing was pumped";
  EXPECT_GT(app.counts[3], 0);
  ASSERT_NE(app.GetMainWindow(), nullptr) << "the application keeps its main window's object";
  EXPECT_EQ(app.GetMainWindow()->GetHandle(), nullptr) << "its window is gone";
}

TEST(Application, ProcessAppMsgConsumesOrRewritesBeforeDispatch) {
  TRecordingApp app;
  TListener listener;
  ASSERT_TRUE(listener.Create());
  listener.PostMessage(kSwallowed);
  listener.PostMessage(kRewritten);
  listener.PostMessage(kPing);
  EXPECT_TRUE(app.PumpWaitingMessages());
  EXPECT_EQ(app.swallowed, 1);
  EXPECT_EQ(listener.seen, (std::vector<UINT>{kRewrittenTo, kPing}));
  EXPECT_FALSE(app.PumpWaitingMessages()) << "nothing left to pump";
}

// What the layer's own loops hand to the program (a menu's idle message)
// reaches the application's message processing while the application lives.
TEST(Application, TheThreadsMessageFilterIsTheApplicationsMessageProcessing) {
  MSG swallowed{nullptr, kSwallowed, 0, 0, 0, POINT{}};
  MSG passed{nullptr, kPing, 0, 0, 0, POINT{}};
  {
    TRecordingApp app;
    EXPECT_TRUE(CallMsgFilter(&swallowed, MSGF_MENU));
    EXPECT_FALSE(CallMsgFilter(&passed, MSGF_MENU));
    EXPECT_EQ(app.swallowed, 1);
  }
  EXPECT_FALSE(CallMsgFilter(&swallowed, MSGF_MENU)) << "the application is gone";
}

TEST(Application, BeginModalRunsUntilEndModalAndKeepsDispatching) {
  class TQuietApp : public TRecordingApp {
    bool IdleAction(long idleCount) override { return TApplication::IdleAction(idleCount); }
  } app;
  app.InitInstance();
  TFrameWindow* main = app.GetMainWindow();
  ASSERT_TRUE(main && main->GetHandle());
  // Messages keep flowing inside the modal loop; the second one's handler ends it.
  TListener listener;
  listener.on_end = [&app] { app.EndModal(7); };
  ASSERT_TRUE(listener.Create());
  listener.PostMessage(kPing);
  listener.PostMessage(kEnd);
  EXPECT_TRUE(main->IsWindowEnabled());
  TWindow modal(nullptr, "Modal");
  modal.Attr.Style = WS_POPUP;
  ASSERT_TRUE(modal.Create());
  EXPECT_EQ(app.BeginModal(&modal), 7);
  EXPECT_EQ(listener.seen, (std::vector<UINT>{kPing, kEnd}));
  EXPECT_TRUE(main->IsWindowEnabled()) << "the main window takes input again";
}

TEST(Application, CanCloseAsksTheMainWindowAndItsChildren) {
  class TStubborn : public TWindow {
   public:
    explicit TStubborn(TWindow* parent) : TWindow(parent) {}
    bool CanClose() override { return allowed; }
    bool allowed = false;
  };
  TRecordingApp app;
  app.InitMainWindow();
  auto* child = new TStubborn(app.GetMainWindow());
  app.GetMainWindow()->Create();
  EXPECT_FALSE(app.CanClose());
  app.GetMainWindow()->CloseWindow();
  EXPECT_TRUE(app.GetMainWindow()->GetHandle()) << "a refused close leaves the window";
  child->allowed = true;
  EXPECT_TRUE(app.CanClose());
}

}  // namespace
