/*
 * Runs the small MDI child window whose scroll bars set the tilt and rotation of the 3-D beam
 * view, and paints an axis triad turned to those angles. A scroll message changes Tilt or Rotation
 * at once and refreshes this window; the configuration and the beam window follow only when the
 * scroll ends or the thumb is released. In the other direction, kDisplayChanged makes
 * CcUpdateConfig replace both members with the configured angles.
 */
#include "morvane/views/tilt_rotate.h"

#include <algorithm>
#include <cstdio>

#include "morvane/views/beam.h"
#include "morvane/views/point3d.h"
#include "platform/ui/scroll_bar.h"
#include "platform/win/paint.h"
#include "platform/win/post.h"
#include "platform/win/window_position.h"

namespace {

// Scroll codes.
constexpr UINT kLineLeft = 0;
constexpr UINT kLineRight = 1;
constexpr UINT kPageLeft = 2;
constexpr UINT kPageRight = 3;
constexpr UINT kThumbPosition = 4;
constexpr UINT kThumbTrack = 5;
constexpr UINT kEndScroll = 8;

constexpr int kClientWidth = 132;
constexpr int kClientHeight = 146;

// The vertical bar sends the same code numbers for up and down as the horizontal one for left and
// right. Thumb position and end of scroll leave the value alone, since the tracking messages
// before them have already set it. The sum is made in long long so that a step cannot overflow
// int.
long long Stepped(long long value, unsigned code, int position, int line, int page) {
  switch (code) {
    case kLineLeft:
      return value - line;
    case kLineRight:
      return value + line;
    case kPageLeft:
      return value - page;
    case kPageRight:
      return value + page;
    case kThumbTrack:
      return position;
    default:
      return value;
  }
}

}  // namespace

namespace morvane::views {

// Rotation wraps by one turn: 358 plus a step of 5 gives 363, then 3. The clamp catches a step of
// more than a turn: 0 - 400 + 360 = -40 becomes 0.
int ScrollRotation(int rotation, unsigned code, int position, int line, int page) {
  long long r = Stepped(rotation, code, position, line, page);
  if (r < 0) r += 360;
  if (r > 359) r -= 360;
  return static_cast<int>(std::clamp(r, 0LL, 359LL));
}

// Tilt stops at its ends instead of wrapping: 88 plus a step of 5 gives 90.
int ScrollTilt(int tilt, unsigned code, int position, int line, int page) {
  return static_cast<int>(std::clamp(Stepped(tilt, code, position, line, page), 0LL, 90LL));
}

}  // namespace morvane::views

// clang-format off
DEFINE_RESPONSE_TABLE1(TTiltRotate, TMDIChild)
  EV_MESSAGE(morvane::kDisplayChanged, CcUpdateConfig),
  EV_WM_HSCROLL,
  EV_WM_LBUTTONDOWN,
  EV_WM_CLOSE,
  EV_WM_VSCROLL,
END_RESPONSE_TABLE;
// clang-format on

TTiltRotate::TTiltRotate(TMDIClient& parent, TConfig* config, const char* title, TWindow* clientWnd,
                         bool shrinkToClient, TModule* module)
    : TMDIChild(parent, title, clientWnd, shrinkToClient, module), Config(config) {
  // No client window of its own: the triad is painted on this window's
  // client area, which a covering child would hide.
  Attr.Style |= WS_VSCROLL | WS_HSCROLL;
  Attr.Style &= ~static_cast<DWORD>(WS_THICKFRAME | WS_MAXIMIZEBOX);
}

// Destroy runs here while the members still exist and virtual calls still reach this class's
// overrides.
TTiltRotate::~TTiltRotate() { Destroy(0); }

void TTiltRotate::SetupWindow() {
  TMDIChild::SetupWindow();
  // Fixed size: the MDI client gives every child a sizing frame and a
  // maximise box.
  ModifyStyle(WS_THICKFRAME | WS_MAXIMIZEBOX, 0, SWP_FRAMECHANGED);
  // Loads the configured angles without waiting for a first change message. It comes after the
  // base call, because Update touches the scroll bars only once there is a handle.
  CcUpdateConfig(morvane::kDisplayChanged, 0);
  SetIcon(GetModule(), morvane::kTiltRotateIcon);
  SetIconSm(GetModule(), morvane::kTiltRotateIcon);
}

// The user cannot close the window; the MDI client keeps it while the program
// runs.
void TTiltRotate::EvClose() {}

// Without a close command: its close box is greyed and does nothing.
void TTiltRotate::GetWindowClass(WNDCLASS& windowClass) {
  TMDIChild::GetWindowClass(windowClass);
  windowClass.style |= CS_NOCLOSE;
}

// Puts the window at the bottom of the MDI client, its right edge where the beam window starts at
// its largest placement, or at the client's right edge if there is no TBeam. Works on a copy and
// leaves Attr unchanged.
TWindowAttr TTiltRotate::GetSizeAndPosition() {
  TWindowAttr attr = Attr;
  RECT r{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRect(
      &r, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VSCROLL | WS_HSCROLL, FALSE);
  attr.W = r.right - r.left;
  attr.H = r.bottom - r.top;
  TMDIClient* client = GetMDIClient();
  const TRect area = client && client->GetHandle() ? client->GetClientRect() : TRect(0, 0, 0, 0);
  int beam_x = area.right;
  if (auto* beam = dynamic_cast<TBeam*>(Config->GetBeam())) beam_x = beam->GetMaxSizeAndPosition().X;
  // Held inside the client: a small main window leaves no room left of the
  // beam window's largest placement.
  attr.X = std::max(beam_x - attr.W, 0);
  attr.Y = area.bottom - attr.H;
  return attr;
}

LRESULT TTiltRotate::CcUpdateConfig(WPARAM, LPARAM) {
  const DisplayStruct display = Config->GetDisplay();
  if (display.Tilt != Tilt || display.Rotate != Rotation) {
    Tilt = display.Tilt;
    Rotation = display.Rotate;
  }
  // Also runs when the angles are unchanged, because Paint depends on the Origin setting too.
  Update();
  return 0;
}

// Shows the members Tilt and Rotation in the caption, the scroll bars and, through the repaint,
// the triad. Without a handle only the caption is set.
void TTiltRotate::Update() {
  char caption[48];
  std::snprintf(caption, sizeof caption, "T:%d R:%d", Tilt, Rotation);
  SetCaption(caption);
  if (!GetHandle()) return;
  EnableScrollBar(SB_BOTH, ESB_ENABLE_BOTH);
  SetScrollRange(SB_HORZ, 0, 355, true);
  SetScrollRange(SB_VERT, 0, 90, true);
  SetScrollPos(SB_HORZ, Rotation, true);
  SetScrollPos(SB_VERT, Tilt, true);
  Invalidate(false);
}

void TTiltRotate::EvHScroll(UINT code, UINT position, HWND) {
  Rotation = morvane::views::ScrollRotation(Rotation, code, static_cast<int>(position), Line, Page);
  SetScrollPos(SB_HORZ, Rotation, true);
  SetTiltRotate(Tilt, Rotation, code);
}

void TTiltRotate::EvVScroll(UINT code, UINT position, HWND) {
  Tilt = morvane::views::ScrollTilt(Tilt, code, static_cast<int>(position), Line, Page);
  SetScrollPos(SB_VERT, Tilt, true);
  SetTiltRotate(Tilt, Rotation, code);
}

// Update reads the members, not the arguments, so a caller must store the new angles in Tilt and
// Rotation first.
void TTiltRotate::SetTiltRotate(int tilt, int rotation, UINT code) {
  Update();
  // A drag sends many tracking codes; they stop here, so the configuration is written and the beam
  // window redrawn at the end rather than at each step.
  if (code != kEndScroll && code != kThumbPosition) return;
  // Read afresh so that the other display settings are written back with their current values.
  DisplayStruct display = Config->GetDisplay();
  display.Tilt = tilt;
  display.Rotate = rotation;
  Config->SetDisplay(display);
  if (morvane::BeamServices* beam = Config->GetBeam(); beam && beam->GetHandle())
    ::InvalidateRect(beam->GetHandle(), nullptr, TRUE);
}

void TTiltRotate::EvLButtonDown(UINT, TPoint&) {
  if (!Config->GetContextHelp()) return;
  // Posted rather than sent, so this handler returns before the client acts on the help command.
  if (TMDIClient* client = GetMDIClient(); client && client->GetHandle())
    ::PostMessage(client->GetHandle(), WM_COMMAND, morvane::kTiltRotateHelpTopic, 0);
}

void TTiltRotate::Paint(TDC& dc, bool erase, TRect& rect) {
  if (IsIconic()) {
    TMDIChild::Paint(dc, erase, rect);
    return;
  }
  const TRect client = GetClientRect();
  const int w = client.Width();
  const int h = client.Height();
  TBrush window(TColor::SysWindow);
  // Update invalidates without erasing, so the previous triad has to be wiped here.
  dc.FillRect(client, window);
  const bool first_row = Config->GetDisplay().Origin == morvane::origin::kCameraFirstRow ||
                         Config->GetDisplay().Origin == morvane::origin::kCaptureFirstRow;
  // Centres the depth axis on the turning point whichever way it runs: from -0.5 to 0.5 with a
  // first-row origin, otherwise from 0.5 to -0.5.
  const double shift_z = first_row ? -0.5 : 0.5;
  // Half the shorter side less 20 pixels: 132 gives 46, and 40 or less gives 0, which shrinks the
  // triad to a point.
  const int s = std::max(std::min(w, h) / 2 - 20, 0);
  const auto place = [&](Point3D p) {
    // The order matters: the shift puts the turning point at zero before the rotations, and the
    // move to the window's middle must follow them.
    return p.Translate(-0.5, 0.0, shift_z).RotateY(Rotation).RotateX(Tilt).Scale(s, s, s).Translate(w / 2, h / 2, 0.0);
  };
  const Point3D origin = place(Point3D(0.0, 0.0, 0.0));
  const struct {
    Point3D end;
    TPen* pen;
    const char* label;
  } axes[] = {
      {place(Point3D(1.0, 0.0, 0.0)), &redpen, "X"},
      {place(Point3D(0.0, 0.0, first_row ? 1.0 : -1.0)), &greenpen, "Y"},
      {place(Point3D(0.0, 1.0, 0.0)), &bluepen, "Z"},
  };
  const int old_mode = dc.SetBkMode(TRANSPARENT);
  for (const auto& axis : axes) {
    dc.SelectObject(*axis.pen);
    // Heights grow upwards in Point3D but downwards on the device, hence h minus Y; adding 0.5
    // rounds to the nearest pixel.
    dc.MoveTo(static_cast<int>(axis.end.X + 0.5), static_cast<int>(h + 0.5 - axis.end.Y));
    dc.LineTo(static_cast<int>(origin.X + 0.5), static_cast<int>(h + 0.5 - origin.Y));
    dc.TextOut(static_cast<int>(axis.end.X), static_cast<int>(h - axis.end.Y), axis.label);
    dc.RestorePen();
  }
  dc.SetBkMode(old_mode);
  Validate();
}
