// The MDI client fully built, with its beam, results and M2 plot windows:
// the hub's follow-ups on the windows and copies, the refused close, the
// "BeamWindow" placement, the timers and dropped files.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "commands_fixture.h"
#include "morvane/capture/capture.h"
#include "morvane/compute/compute.h"
#include "morvane/m2/plot/plot_window.h"
#include "morvane/records/messages.h"
#include "morvane/results/results_window.h"
#include "morvane/status/status_bar.h"
#include "morvane/views/beam2d.h"
#include "morvane/views/beam3d.h"
#include "morvane/views/tilt_rotate.h"
#include "platform/win/drop_files.h"
#include "platform/win/nonclient.h"
#include "platform/win/waiting_messages.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"
#include "testing/morvane/morvane_fakes.h"
#include "testing/scripted_message_boxes.h"

// The tests' view of the client's fields.
struct ClientTestPeer {
  static TBeam* Beam(ZEVPCMDIClient& c) { return c.Beam; }
  static TResults* Results(ZEVPCMDIClient& c) { return c.Results; }
  static M2PlotWindow* Plot(ZEVPCMDIClient& c) { return c.PlotWindow; }
  static TBottomStatusBar* StatusBar(ZEVPCMDIClient& c) { return c.StatusBar; }
  static TComputations* Computations(ZEVPCMDIClient& c) { return c.Computations.get(); }
  static const CameraStruct& Camera(ZEVPCMDIClient& c) { return c.Camera; }
  static DisplayStruct& Display(ZEVPCMDIClient& c) { return c.Display; }
  static TEventHandler* Logging(ZEVPCMDIClient& c) { return dynamic_cast<TEventHandler*>(c.Logging); }
  static TBeam* Beam2d(ZEVPCMDIClient& c) { return c.Beam2d; }
  static TBeam* Beam3d(ZEVPCMDIClient& c) { return c.Beam3d; }
  static TMDIChild* TiltRotate(ZEVPCMDIClient& c) { return c.TiltRotate; }
};

namespace {

using Peer = ClientTestPeer;

class WindowsTest : public client_test::ClientTest {
 protected:
  WindowsTest() {
    client_->BeamNew();
    client_->ResultsNew();
    Pump();
    beam_ = Peer::Beam(*client_);
  }

  // The window's rectangle in the client's coordinates.
  TRect Place(TWindow& window) const {
    const TRect outer = window.GetWindowRect();
    TPoint corner = outer.TopLeft();
    client_->ScreenToClient(corner);
    return TRect(corner, outer.Size());
  }

  static void SetBeamWindowValue(const char* value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Quorveld\\ZevM2", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, "BeamWindow", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), std::strlen(value) + 1);
    RegCloseKey(key);
  }

  TBeam* beam_ = nullptr;
};

TEST_F(WindowsTest, TheRelayOffersTheBuiltObjectsInItsOrder) {
  ASSERT_NE(beam_, nullptr);
  const std::array<TEventHandler*, ZEVPCMDIClient::kRelayReceivers> expected = {
      Peer::StatusBar(*client_),
      client_->GetFrameBuffer(),
      app_->GetMainWindow(),
      beam_,
      client_->GetCapture(),
      Peer::Computations(*client_),
      config_,
      Peer::Logging(*client_),
      Peer::Results(*client_),
      nullptr,  // no tilt/rotate window
      Peer::Plot(*client_),
  };
  EXPECT_EQ(client_->RelayReceivers(), expected);
  for (std::size_t i : {0, 1, 2, 4, 5, 6, 7, 8, 10}) EXPECT_NE(expected[i], nullptr) << i;
  // A notification nobody lists passes the whole graph without effect.
  EXPECT_EQ(client_->CcUpdateConfig(morvane::kSpareSettingsA, 0), 0);
  EXPECT_EQ(client_->CcUpdateConfig(morvane::kSpareSettingsB, 0), 0);
}

// kCameraChanged: only another camera file or camera window re-lays the beam window;
// the client's camera copy follows every time.
TEST_F(WindowsTest, ACameraNotificationReLaysTheBeamWindowOnlyForAnotherCamera) {
  ASSERT_NE(beam_, nullptr);
  struct Case {
    const char* what;
    void (*change)(CameraStruct&, CameraSpecialStruct&);
    bool relaid;
  };
  const Case cases[] = {
      {"gamma only", [](CameraStruct& c, CameraSpecialStruct&) { c.Gamma = c.Gamma + 0.5; }, false},
      {"nothing", [](CameraStruct&, CameraSpecialStruct&) {}, false},
      {"camera file", [](CameraStruct& c, CameraSpecialStruct&) { std::strcpy(c.CAMFile, "OTHER.CAM"); }, true},
      {"camera window", [](CameraStruct&, CameraSpecialStruct& s) { s.HorizontalSize -= 64; }, true},
  };
  for (const Case& c : cases) {
    beam_->ShowWindow(SW_SHOWNORMAL);
    beam_->MoveWindow(3, 5, 201, 151, true);
    Pump();
    const TRect before = Place(*beam_);  // the window keeps the frame's shape
    CameraStruct camera = config_->GetCamera();
    CameraSpecialStruct special = config_->GetCameraSpecial();
    c.change(camera, special);
    config_->SetCameraSpecial(special);
    config_->SetCamera(camera, true);
    Pump();
    const TWindowAttr laid = beam_->GetSizeAndPosition();
    const TRect expected = c.relaid ? TRect(laid.X, laid.Y, laid.X + laid.W, laid.Y + laid.H) : before;
    EXPECT_EQ(Place(*beam_), expected) << c.what;
    EXPECT_EQ(+Peer::Camera(*client_).Gamma, +config_->GetCamera().Gamma) << c.what;
    EXPECT_STREQ(Peer::Camera(*client_).CAMFile, config_->GetCamera().CAMFile) << c.what;
  }
}

// kCaptureChanged: live video needs the 2-D view; a posted kDisplayChanged switches to it.
TEST_F(WindowsTest, LiveVideoAsksForThe2DViewOnlyWhileItIsNotShown) {
  struct Case {
    bool shown_2d;
    int method;
    bool posted;
  };
  const Case cases[] = {{false, 3, true}, {true, 3, false}, {false, 0, false}, {false, 1, false}};
  for (const Case& c : cases) {
    Take(morvane::kDisplayChanged);
    DisplayStruct display = config_->GetDisplay();
    display.BeamView2D = false;
    config_->SetDisplay(display);
    Take(morvane::kDisplayChanged);
    Peer::Display(*client_).BeamView2D = c.shown_2d;
    CaptureStruct capture = config_->GetCapture();
    capture.CaptureMethod = c.method;
    config_->SetCapture(capture);
    Take(morvane::kCaptureChanged);
    client_->CcUpdateConfig(morvane::kCaptureChanged, 0);
    EXPECT_EQ(Take(morvane::kDisplayChanged).size(), c.posted ? 1u : 0u) << c.shown_2d << " " << c.method;
    EXPECT_EQ(config_->GetDisplay().BeamView2D, c.posted) << c.shown_2d << " " << c.method;
    Pump();
  }
}

// kDisplayChanged: the colour table is rebuilt for new colours and once more for new
// thresholds (the M2 plot takes it each time).
TEST_F(WindowsTest, NewColoursAndThresholdsEachRebuildTheColourTable) {
  testing_kit::FakeM2PlotWindow plot;
  struct Case {
    const char* what;
    void (*change)(DisplayStruct&);
    std::size_t rebuilt;
  };
  const Case cases[] = {
      {"nothing", [](DisplayStruct&) {}, 0},
      {"colours", [](DisplayStruct& d) { d.BeamColors = (d.BeamColors + 1) % 3; }, 1},
      {"lower threshold", [](DisplayStruct& d) { d.LowerThreshold += 5; }, 1},
      {"upper threshold", [](DisplayStruct& d) { d.UpperThreshold -= 5; }, 1},
      {"colours and threshold",
       [](DisplayStruct& d) {
         d.BeamColors = (d.BeamColors + 1) % 3;
         d.UpperThreshold -= 5;
       },
       2},
      {"grid only", [](DisplayStruct& d) { d.Grid = !d.Grid; }, 0},
  };
  // The configuration keeps its display settings; the client's copy, the
  // state before the notification, differs as each case says.
  for (const Case& c : cases) {
    Pump();
    config_->SetM2PlotWindow(&plot);
    plot.colour_tables.clear();
    Peer::Display(*client_) = config_->GetDisplay();
    c.change(Peer::Display(*client_));
    client_->CcUpdateConfig(morvane::kDisplayChanged, 0);
    EXPECT_EQ(plot.colour_tables.size(), c.rebuilt) << c.what;
    for (morvane::BeamServices* table : plot.colour_tables) EXPECT_EQ(table, beam_) << c.what;
    config_->SetM2PlotWindow(Peer::Plot(*client_));
  }
}

// kConfigLock: the lock state goes into the settings and onto "&Password...".
TEST_F(WindowsTest, TheLockNotificationMarksThePasswordItemAndStoresTheState) {
  ASSERT_NE(Menu(), nullptr);
  for (LPARAM state : {LPARAM{1}, LPARAM{0}, LPARAM{7}, LPARAM{0}}) {
    SendMessage(client_->GetHandle(), morvane::kConfigLock, morvane::kConfigLock, state);
    EXPECT_EQ((GetMenuState(Menu(), morvane::CM_OPTIONSPASSWORD, MF_BYCOMMAND) & MF_CHECKED) != 0, state != 0) << state;
    EXPECT_EQ(+config_->GetMisc().ConfigLockOut, state) << state;
    EXPECT_EQ(Take(morvane::kMiscChanged).size(), 1u) << state;
  }
}

TEST_F(WindowsTest, AClosingRefusedDuringARunSaysSoOnceOnTheNextIdlePass) {
  testing_kit::ScriptedMessageBoxes boxes;
  config_->SetRunning(true);
  for (std::size_t refusal = 1; refusal <= 2; ++refusal) {
    EXPECT_FALSE(client_->CanClose());
    EXPECT_EQ(boxes.shown().size(), refusal - 1) << "not before the idle pass";
    boxes.Answer(IDOK);
    client_->IdleAction(0);
    client_->IdleAction(1);
    ASSERT_EQ(boxes.shown().size(), refusal);
    EXPECT_EQ(boxes.shown().back().text, "You must stop running before exit.");
  }
  config_->SetRunning(false);
  EXPECT_TRUE(client_->CanClose());
  client_->IdleAction(0);
  EXPECT_EQ(boxes.shown().size(), 2u);
}

// A run waits for its frames and its motors in loops of its own that pump
// messages but never reach the program's idle pass: a close refused meanwhile
// is answered by the loop that pumps next, once, not when the run ends.
TEST_F(WindowsTest, AClosingRefusedDuringARunIsAnsweredByTheRunsOwnWaits) {
  testing_kit::ScriptedMessageBoxes boxes;
  config_->SetRunning(true);
  EXPECT_FALSE(client_->CanClose());
  EXPECT_FALSE(client_->CanClose());  // a second click before the answer
  boxes.Answer(IDOK);
  winlayer::PumpWaitingMessages();  // as a run's wait does
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "You must stop running before exit.");
  EXPECT_EQ(boxes.shown()[0].caption, "File|Exit");
  client_->IdleAction(0);  // the report is not given again
  EXPECT_EQ(boxes.shown().size(), 1u);
  config_->SetRunning(false);
}

// "BeamWindow": show state, minimised x, y, maximised x, y, normal left, top,
// right, bottom.
TEST_F(WindowsTest, TheBeamWindowValuePlacesTheActiveBeamWindow) {
  ASSERT_NE(beam_, nullptr);
  struct Case {
    const char* value;
    bool zoomed;
    TRect normal;  // the normal rectangle afterwards (its bottom as the value gives it)
    int x, y;      // creation X and Y afterwards
  };
  const Case cases[] = {
      {"0,0,0,0,0,10,10,330,250", false, TRect(10, 10, 330, 250), 10, 10},
      {"2,0,0,0,0,20,30,320,230", true, TRect(20, 30, 320, 230), 20, 30},
      // Fewer than nine numbers: the rest stays as the window has it.
      {"0,0,0", false, TRect(40, 50, 340, 270), 40, 50},
      {"0,0,0,0,0,15,25", false, TRect(15, 25, 340, 270), 15, 25},
  };
  for (const Case& c : cases) {
    beam_->ShowWindow(SW_SHOWNORMAL);
    beam_->MoveWindow(40, 50, 300, 220, true);
    beam_->Attr.X = beam_->Attr.Y = 77;
    SetBeamWindowValue(c.value);
    client_->BeamNew();
    Pump();
    EXPECT_EQ(beam_->IsZoomed(), c.zoomed) << c.value;
    if (c.zoomed) beam_->ShowWindow(SW_SHOWNORMAL);
    // The height follows the frame's aspect, as the window keeps it.
    const TRect place = Place(*beam_);
    EXPECT_EQ(place.left, c.normal.left) << c.value;
    EXPECT_EQ(place.top, c.normal.top) << c.value;
    EXPECT_EQ(place.right, c.normal.right) << c.value;
    EXPECT_EQ(beam_->Attr.X, c.x) << c.value;
    EXPECT_EQ(beam_->Attr.Y, c.y) << c.value;
    EXPECT_EQ(Peer::Beam(*client_), beam_) << "the same active window";
  }
}

// The default layout: the M2 plot square at the right, the beam window left
// of it (full height when there is room, else at the bottom left) and the
// results window's pane in what is left.
TEST_F(WindowsTest, TheBeamWindowStandsBesideThePlotAndTheResultsKeepAPane) {
  ASSERT_NE(beam_, nullptr);
  M2PlotWindow* plot = Peer::Plot(*client_);
  ASSERT_NE(plot, nullptr);
  for (const TSize frame : {TSize(1800, 640), TSize(960, 768)}) {
    app_->GetMainWindow()->MoveWindow(0, 0, frame.cx, frame.cy, true);
    Pump();
    const TRect area = client_->GetClientRect();
    const int plot_width = Place(*plot).Width();
    ASSERT_GT(plot_width, 0);
    const TWindowAttr beam = beam_->GetSizeAndPosition();
    EXPECT_EQ(Place(*beam_), TRect(beam.X, beam.Y, beam.X + beam.W, beam.Y + beam.H)) << "re-fitted";
    const TWindowAttr pane = Peer::Results(*client_)->GetMaxSizeAndPosition();
    if (area.Width() - plot_width > area.Height()) {
      EXPECT_EQ(beam.X + beam.W, area.Width() - plot_width - 4) << frame.cx;
      EXPECT_LE(pane.X + pane.W, beam.X + 1) << frame.cx;  // they share a border column
    } else {
      EXPECT_EQ(beam.X, 1) << frame.cx;
      EXPECT_EQ(beam.Y + beam.H, area.bottom) << frame.cx;
      EXPECT_EQ(beam.W, area.Width() - plot_width - 4) << frame.cx;
      EXPECT_LE(pane.Y + pane.H, beam.Y) << frame.cx;
    }
    EXPECT_GT(pane.W, 100) << frame.cx;
    EXPECT_GT(pane.H, 100) << frame.cx;
  }
}

TEST_F(WindowsTest, TheDisplaySettingsSwitchTo3DCarryingTheStateAndTheTiltRotateWindowGoesWithIt) {
  // Shown by its own style: the test's main window is never shown.
  const auto shown = [](TWindow* w) { return (w->GetStyle() & WS_VISIBLE) != 0; };
  client_->TiltRotateNew();
  Pump();
  TMDIChild* tilt = Peer::TiltRotate(*client_);
  ASSERT_NE(tilt, nullptr);
  ASSERT_NE(Peer::Beam3d(*client_), nullptr);
  ASSERT_TRUE(Peer::Display(*client_).BeamView2D);
  EXPECT_EQ(Peer::Beam(*client_), Peer::Beam2d(*client_));
  EXPECT_FALSE(shown(tilt));
  EXPECT_FALSE(shown(Peer::Beam3d(*client_)));

  beam_->SetZoom(1);
  const TRect zoom = beam_->GetSPZRect();
  const POINT cursor = beam_->GetBeamData().CursorPosition;
  DisplayStruct display = config_->GetDisplay();
  display.BeamView2D = false;
  display.Rotate = 135;
  config_->SetDisplay(display);
  Pump();
  TBeam* view3d = Peer::Beam3d(*client_);
  EXPECT_EQ(Peer::Beam(*client_), view3d);
  EXPECT_EQ(config_->GetBeam(), view3d);
  EXPECT_TRUE(shown(view3d));
  EXPECT_FALSE(shown(beam_));
  EXPECT_TRUE(shown(tilt));
  EXPECT_EQ(view3d->GetSPZ_Zoom(), 1);
  EXPECT_EQ(view3d->GetSPZRect(), zoom);
  EXPECT_EQ(view3d->GetBeamData().CursorPosition.x, cursor.x);
  EXPECT_EQ(view3d->GetBeamData().CursorPosition.y, cursor.y);
  EXPECT_EQ(view3d->GetDisplay().Rotate, 135);
  EXPECT_EQ(dynamic_cast<TTiltRotate*>(tilt)->GetRotation(), 135) << "the relay offers kDisplayChanged to it";
  // It lies above the 3-D view; a click on it (its activation) neither
  // maximises it beside the maximised results window nor moves it, and it
  // cannot be closed.
  const auto above = [&](HWND upper, HWND lower) {
    for (HWND w = ::GetWindow(client_->GetHandle(), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
      if (w == upper) return true;
      if (w == lower) return false;
    }
    return false;
  };
  EXPECT_TRUE(above(tilt->GetHandle(), view3d->GetHandle())) << "the tilt/rotate window lies under the 3-D view";
  TResults* results = Peer::Results(*client_);
  results->ShowWindow(SW_SHOWMAXIMIZED);
  client_->HandleMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(results->GetHandle()));
  Pump();
  const TRect place = tilt->GetWindowRect();
  client_->HandleMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(tilt->GetHandle()));
  Pump();
  EXPECT_FALSE(tilt->IsZoomed());
  EXPECT_EQ(tilt->GetWindowRect(), place);
  EXPECT_FALSE(tilt->GetStyle() & WS_MAXIMIZEBOX);
  EXPECT_TRUE(winlayer::CannotClose(tilt->GetHandle()));

  display = config_->GetDisplay();
  display.BeamView2D = true;
  config_->SetDisplay(display);
  Pump();
  EXPECT_EQ(Peer::Beam(*client_), beam_);
  EXPECT_FALSE(shown(tilt));
}

TEST_F(WindowsTest, AMinimisedBeamWindowIsPlacedUnderItsCreationColumnOnceAllWindowsExist) {
  const auto handle = [](TWindow* w) { return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(w->GetHandle())); };
  beam_->ShowWindow(SW_SHOWMINIMIZED);
  Pump();
  ASSERT_TRUE(beam_->IsIconic());
  const TRect icon = Place(*beam_);
  // Without the tilt/rotate window the rule does not run.
  client_->EvParentNotify(5, handle(beam_), 0);
  EXPECT_EQ(Place(*beam_), icon);
  client_->TiltRotateNew();
  Pump();
  beam_->Attr.X = icon.left + 37;
  client_->EvParentNotify(4, handle(beam_), 0);
  EXPECT_EQ(Place(*beam_), icon) << "only event code 5";
  client_->EvParentNotify(5, handle(beam_), 0);
  EXPECT_EQ(Place(*beam_).left, icon.left + 37);
  EXPECT_EQ(Place(*beam_).top, icon.top);
  // The results window, minimised, goes to the corner.
  TResults* results = Peer::Results(*client_);
  results->ShowWindow(SW_SHOWMINIMIZED);
  Pump();
  client_->EvParentNotify(5, handle(results), 0);
  EXPECT_EQ(Place(*results).TopLeft(), TPoint(10, 10));
}

TEST_F(WindowsTest, WindowTileBringsBackThePlotBeamAndResultsPanes) {
  ASSERT_NE(beam_, nullptr);
  M2PlotWindow* plot = Peer::Plot(*client_);
  TResults* results = Peer::Results(*client_);
  ASSERT_NE(plot, nullptr);
  ASSERT_NE(results, nullptr);
  const TRect pane_before = Place(*results);
  plot->ShowWindow(SW_MINIMIZE);
  results->ShowWindow(SW_MINIMIZE);
  beam_->ShowWindow(SW_MINIMIZE);
  Pump();
  ::SendMessage(app_->GetMainWindow()->GetHandle(), WM_COMMAND, CM_TILECHILDREN, 0);
  Pump();
  EXPECT_TRUE(plot->IsZoomed());
  EXPECT_FALSE(beam_->IsIconic());
  EXPECT_FALSE(beam_->IsZoomed());
  EXPECT_TRUE(results->IsZoomed());
  EXPECT_EQ(Place(*results), pane_before);
}

// A capture object and an M2 control bar that record the timers offered to
// them.
class TimerCapture : public TCapture {
 public:
  TimerCapture(const morvane::CaptureRequest& r, std::vector<std::string>& log)
      : TCapture(r.client, r.config, r.vxd, r.frame_buffer, r.computations, r.video_input), log_(log) {}
  LRESULT Timer(WPARAM id, LPARAM) {
    log_.push_back("capture:" + std::to_string(id));
    return 0;
  }

 private:
  std::vector<std::string>& log_;
  DECLARE_RESPONSE_TABLE(TimerCapture);
};
DEFINE_RESPONSE_TABLE1(TimerCapture, TCapture)
EV_MESSAGE(WM_TIMER, Timer), END_RESPONSE_TABLE;

class TimerBar : public testing_kit::FakeM2Toolbar, public TEventHandler {
 public:
  explicit TimerBar(std::vector<std::string>& log) : log_(log) {}
  LRESULT Timer(WPARAM id, LPARAM) {
    log_.push_back("bar:" + std::to_string(id));
    return 0;
  }

 private:
  std::vector<std::string>& log_;
  DECLARE_RESPONSE_TABLE(TimerBar);
};
DEFINE_RESPONSE_TABLE1(TimerBar, TEventHandler)
EV_MESSAGE(WM_TIMER, Timer), END_RESPONSE_TABLE;

TEST_F(WindowsTest, TimersReachTheirOwnersAndOtherIdsAreIgnored) {
  std::vector<std::string> log;
  testing_kit::ChangedNeighbours capture_maker([&log](morvane::Neighbours& n) {
    n.make_capture = [&log](morvane::CaptureKind, const morvane::CaptureRequest& request) {
      return std::make_unique<TimerCapture>(request, log);
    };
  });
  M2Struct m2 = config_->GetM2();
  m2.M2Mode = m2.M2Mode == 1 ? 0 : 1;  // another kind of capture object: the recording one
  config_->SetM2(m2);
  Pump();
  ASSERT_NE(dynamic_cast<TimerCapture*>(client_->GetCapture()), nullptr);
  TimerBar bar(log);
  config_->SetM2Toolbar(&bar);
  struct Case {
    UINT id;
    const char* reached;
  };
  const Case cases[] = {{morvane::kWatchDogTimer, ""},
                        {morvane::kCaptureTimer, "capture:2"},
                        {morvane::kM2ToolbarTimer, "bar:3"},
                        {morvane::kFrameTimeOutTimer, "capture:4"},
                        {0, ""},
                        {6, ""},
                        {0x7FFF, ""}};
  for (const Case& c : cases) {
    log.clear();
    SendMessage(client_->GetHandle(), WM_TIMER, c.id, 0);
    EXPECT_EQ(log, std::string(c.reached).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.reached})
        << c.id;
  }
  config_->SetM2Toolbar(nullptr);
}

// The frame grabber lost: the status bar says what the user can do, and the
// client's look-out asks the driver access each second; once the frame
// grabber answers the status says so and the look-out ends. Live video
// ends with the loss.
TEST_F(WindowsTest, WhileTheFrameGrabberIsLostTheStatusSaysWhatToDoUntilItAnswers) {
  testing_kit::VirtualTime time;
  auto* vxd = dynamic_cast<testing_kit::FakeVxDCall*>(config_->GetVxD());
  ASSERT_NE(vxd, nullptr);
  int asked = 0;
  bool back = false;
  vxd->reopen = [&] {
    ++asked;
    return back;
  };
  testing_kit::FakeM2Toolbar toolbar;
  config_->SetM2Toolbar(&toolbar);
  PostMessage(client_->GetHandle(), morvane::kDeviceLost, morvane::kDeviceLost, 0);
  Pump();
  const TBottomStatusBar& bar = *Peer::StatusBar(*client_);
  EXPECT_STREQ(bar.GetText(), "Off-Line: start the frame grabber (the bench)");
  EXPECT_EQ(toolbar.live_video_ends, 1) << "no live video over a lost frame grabber";
  time.Advance(morvane::kFrameGrabberBackMs);
  Pump();
  EXPECT_EQ(asked, 1);
  EXPECT_STREQ(bar.GetText(), "Off-Line: start the frame grabber (the bench)");
  back = true;
  time.Advance(morvane::kFrameGrabberBackMs);
  Pump();
  EXPECT_EQ(asked, 2);
  EXPECT_STREQ(bar.GetText(), "On-Line: the frame grabber answers again");
  time.Advance(5 * morvane::kFrameGrabberBackMs);
  Pump();
  EXPECT_EQ(asked, 2) << "the look-out ended";
  config_->SetM2Toolbar(nullptr);
}

// Files dropped on the client go on to the main frame, and from there to the
// application object as if dropped on the frame: a configuration is restored.
TEST_F(WindowsTest, FilesDroppedOnTheClientReachTheApplicationThroughTheFrame) {
  const std::string saved = Path("dropped.cfg");
  ASSERT_TRUE(config_->SaveConfig(saved.c_str()));
  ASSERT_TRUE(config_->SaveConfig(Path("other.cfg").c_str()));
  ASSERT_STRNE(config_->GetMisc().ConfigFileName, saved.c_str());
  const HDROP drop = winlayer::MakeDrop({saved}, POINT{5, 5}, true);
  SendMessage(client_->GetHandle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  Pump();
  EXPECT_STREQ(config_->GetMisc().ConfigFileName, saved.c_str());
}

}  // namespace
