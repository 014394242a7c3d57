/*
 * Makes, shows and places the client's child windows: the plot, the 2-D and 3-D beam views, the
 * results and the tilt/rotate window. BeamNew makes both views and settles which one is Beam, the
 * active view; SwitchBeam later moves that role, with the old view's place and state, to the
 * other. The window pointers are shared by these methods and may still be null, so the event
 * handlers test them first. PlaceChild keeps a window's creation attributes in step with its
 * rectangle, because later code reads its place from them.
 */
#include <cstdio>

#include "morvane/capture/capture.h"
#include "morvane/client/mdi_client.h"
#include "morvane/driver/vxd_call.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/m2/plot/plot_window.h"
#include "morvane/records/messages.h"
#include "morvane/remote/remote.h"
#include "morvane/results/results_window.h"
#include "morvane/views/beam2d.h"
#include "morvane/views/beam3d.h"
#include "morvane/views/tilt_rotate.h"
#include "platform/owl/mdi_child.h"
#include "platform/win/drop_files.h"
#include "platform/win/post.h"
#include "platform/win/send.h"
#include "platform/win/windows.h"

namespace {

constexpr UINT kParentNotifyIconic = 5;
// "BeamWindow": show state, minimised x, y, maximised x, y, normal left, top,
// right, bottom. Read bounded: a value that fills the buffer keeps its end.
constexpr std::size_t kBeamWindowValue = 64;

}  // namespace

namespace morvane::client {

// Attr is written as well as the window moved: EvParentNotify, for one, takes Attr.X as the column
// for a minimised child.
void PlaceChild(TWindow& window, int x, int y, int w, int h, bool repaint) {
  window.Attr.X = x;
  window.Attr.Y = y;
  window.Attr.W = w;
  window.Attr.H = h;
  window.MoveWindow(x, y, w, h, repaint);
}

void PlaceChild(TWindow& window, const TWindowAttr& place, bool repaint) {
  PlaceChild(window, place.X, place.Y, place.W, place.H, repaint);
}

}  // namespace morvane::client

using morvane::client::PlaceChild;

namespace {

// Cut to the width of the handle that EvParentNotify receives, so the two can be compared. Windows
// handles carry no more than 32 significant bits, so nothing is lost.
UINT HandleValue(const TWindow* window) {
  return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(window->GetHandle()));
}

}  // namespace

// The attributes must be in place before Create, which builds the window from them.
void ZEVPCMDIClient::MakeChildWindow(TWindow* child, const TWindowAttr& placement, int show) {
  child->Attr = placement;
  child->Create();
  child->ShowWindow(show);
}

// A further call makes only what is still missing. It switches the view if Display.BeamView2D no
// longer agrees with Beam, and applies the saved placement again.
void ZEVPCMDIClient::BeamNew() {
  if (!Config) return;
  if (!PlotWindow) {
    PlotWindow = new M2PlotWindow(*this, Config.get(), FrameBuffer.get());
    MakeChildWindow(PlotWindow, PlotWindow->GetMaxSizeAndPosition(), SW_SHOWMAXIMIZED);
    Config->SetM2PlotWindow(PlotWindow);
  }
  char placement[kBeamWindowValue] = {};
  // A failed read empties the text, which skips the placement step at the end and leaves the view
  // where it is.
  if (!Config->GetKey("BeamWindow", placement, sizeof placement - 1)) placement[0] = '\0';
  placement[kBeamWindowValue - 1] = '\0';
  // The view the settings name is made last: a window made takes the focus
  // and announces itself (kBeamFocus) as the active beam window.
  const auto make2d = [&] {
    if (Beam2d) return;
    Beam2d = new TBeam2D(*this, Config.get(), FrameBuffer.get(), nullptr);
    MakeChildWindow(Beam2d, Beam2d->GetSizeAndPosition(), SW_SHOWNORMAL);
  };
  const auto make3d = [&] {
    if (Beam3d) return;
    auto* view = new TBeam3D(*this, Config.get(), FrameBuffer.get(), nullptr);
    Beam3d = view;
    MakeChildWindow(view, view->GetSizeAndPosition(), SW_SHOWNORMAL);
    // Null if the tilt/rotate window has not been made yet; TiltRotateNew then makes the link from
    // its side.
    view->SetTiltRotateWindow(dynamic_cast<TTiltRotate*>(TiltRotate));
  };
  if (Display.BeamView2D) {
    make3d();
    make2d();
  } else {
    make2d();
    make3d();
  }
  TBeam* const wanted = Display.BeamView2D ? static_cast<TBeam*>(Beam2d) : Beam3d;
  TBeam* const other = wanted == Beam2d ? Beam3d : static_cast<TBeam*>(Beam2d);
  // With no active view there is no place or state to take over, so the other view is simply
  // hidden.
  if (!Beam) {
    other->ShowWindow(SW_HIDE);
    Beam = wanted;
    Config->SetActiveBeam(Beam);
  } else if (wanted != Beam) {
    SwitchBeam(wanted, Beam);
  }
  // Both remaining steps act on Beam, so they must follow the choice above.
  ShowTiltRotate();
  if (placement[0] != '\0') ApplyBeamWindowPlacement(placement);
}

void ZEVPCMDIClient::ShowTiltRotate() {
  // The tilt/rotate window goes with the 3-D view, on top of it, without
  // taking the activation from it.
  if (!TiltRotate || !TiltRotate->GetHandle()) return;
  // Beam is tested by itself because two null pointers would also compare equal.
  if (Beam && Beam == Beam3d) {
    TiltRotate->SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  } else {
    TiltRotate->ShowWindow(SW_HIDE);
  }
}

// Both views must exist. The previous one is only hidden, so its rectangle, frame number and state
// can still be read afterwards.
void ZEVPCMDIClient::SwitchBeam(TBeam* next, TBeam* previous) {
  next->ShowWindow(SW_SHOWMAXIMIZED);
  previous->ShowWindow(SW_HIDE);
  const bool maximised = previous->IsZoomed();
  if (!maximised) {
    next->ShowWindow(SW_SHOWNORMAL);
    const TRect place = previous->GetWindowRect();
    TPoint corner = place.TopLeft();
    // GetWindowRect gives screen coordinates, while a child is placed relative to the client area.
    // With the client's origin at (100, 80), a view at (130, 120) gets the corner (30, 40); its
    // width and height need no change.
    ScreenToClient(corner);
    PlaceChild(*next, corner.x, corner.y, place.Width(), place.Height(), false);
  }
  // The new view takes over the old one's display, positions, zoom and
  // capture geometry.
  next->TakeOver(*previous);
  const int frame = previous->GetFrameNumber();
  ZEVHeader* header = FrameBuffer ? FrameBuffer->GetInfo(frame) : nullptr;
  // Without a header for that frame the capture geometry is not set, but the switch still goes on.
  if (header) {
    // Member by member: the header is packed.
    const TPoint loc(header->Capture.CaptureLoc.x, header->Capture.CaptureLoc.y);
    const TPoint size(header->Capture.CaptureSize.x, header->Capture.CaptureSize.y);
    next->SetBeamData(loc, size, header->Capture.CaptureResolution, header->Camera.Lens, header);
  }
  // Beam must point to the new view before the calls below, which go through it. It is given the
  // frame the old view was showing.
  Beam = next;
  Config->SetActiveBeam(Beam);
  Beam->NewColors();
  Beam->UpdateConfig(frame);
  if (maximised) Beam->ShowWindow(SW_SHOWMAXIMIZED);
}

void ZEVPCMDIClient::ApplyBeamWindowPlacement(const char* value) {
  if (!Beam || !Beam->GetHandle()) return;
  // Missing numbers keep what the window has.
  const TRect outer = Beam->GetWindowRect();
  TPoint corner = outer.TopLeft();
  ScreenToClient(corner);
  // The state uses the codes of the saved value: 0 normal, 1 minimised, 2 maximised. This one
  // stands if the text gives none.
  int state = Beam->IsZoomed() ? 2 : Beam->IsIconic() ? 1 : 0;
  int minX = 0, minY = 0, maxX = 0, maxY = 0;
  int left = corner.x, top = corner.y, right = corner.x + outer.Width(), bottom = corner.y + outer.Height();
  // Reading stops at the first number that is missing or malformed, and the later variables keep
  // their presets. "2" alone maximises the window around its present rectangle;
  // "0,0,0,0,0,10,20,410,320" puts a normal window of 400 by 300 at (10, 20).
  std::sscanf(value, "%d,%d,%d,%d,%d,%d,%d,%d,%d", &state, &minX, &minY, &maxX, &maxY, &left, &top, &right, &bottom);
  // The layer keeps no separate minimised and maximised positions: the normal
  // rectangle is set, then the show state.
  // The creation attributes follow: the window's own restored sizing and the
  // results window's pane take them for its place.
  if (right > left && bottom > top) PlaceChild(*Beam, left, top, right - left, bottom - top, false);
  // The state is applied even if the rectangle was empty or inverted and so passed over. A state
  // outside 0 to 2 leaves the show state alone.
  switch (state) {
    case 0:
      Beam->Attr.X = left;
      Beam->Attr.Y = top;
      Beam->ShowWindow(SW_SHOWNORMAL);
      break;
    case 1:
      Beam->ShowWindow(SW_SHOWMINIMIZED);
      break;
    case 2:
      Beam->ShowWindow(SW_SHOWMAXIMIZED);
      break;
    default:
      break;
  }
}

void ZEVPCMDIClient::ResultsNew() {
  if (!Config) return;
  if (!Results) {
    Results = new TResults(*this, Config.get(), FrameBuffer.get());
  } else {
    // Only the window goes. The object stays and is given a new window below, so pointers to it
    // remain valid.
    Results->Destroy();
    if (Beam && !Beam->IsWindowVisible()) {
      Beam->ShowWindow(SW_SHOW);
      Beam->Invalidate(true);
    }
  }
  MakeChildWindow(Results, Results->GetMaxSizeAndPosition(), SW_SHOWMAXIMIZED);
  Config->SetResultsWin(Results);
}

void ZEVPCMDIClient::TiltRotateNew() {
  if (!Config) return;
  auto* window = dynamic_cast<TTiltRotate*>(TiltRotate);
  if (!window) {
    window = new TTiltRotate(*this, Config.get());
    TiltRotate = window;
  } else {
    window->Destroy();
    if (Beam && !Beam->IsWindowVisible()) {
      Beam->ShowWindow(SW_SHOW);
      Beam->Invalidate(true);
    }
  }
  // Made hidden and shown without the activation: a child made or activated
  // while another one is maximised is maximised too.
  TWindowAttr place = window->GetSizeAndPosition();
  // With WS_VISIBLE left in the style, Create itself would show the window, before SW_HIDE could
  // take effect.
  place.Style &= ~static_cast<DWORD>(WS_VISIBLE);
  MakeChildWindow(window, place, SW_HIDE);
  if (!Display.BeamView2D)
    window->SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // Completes the link for a 3-D view made before this window; BeamNew covers the opposite order.
  if (auto* view = dynamic_cast<TBeam3D*>(Beam3d)) view->SetTiltRotateWindow(window);
}

void ZEVPCMDIClient::SetupWindow() {
  TMDIClient::SetupWindow();
  // Registration needs the window handle, so the base class sets up first. The drops then arrive
  // at EvDropFiles.
  DragAcceptFiles(GetHandle(), TRUE);
}

// The argument is ignored and nothing is tiled side by side: the plot and results end up
// maximised, the beam view normal, and the tilt/rotate window at its own stored place.
void ZEVPCMDIClient::TileChildren(int) {
  if (PlotWindow) PlotWindow->ShowWindow(SW_SHOWMAXIMIZED);
  if (Beam) Beam->ShowWindow(SW_SHOWNORMAL);
  if (auto* window = dynamic_cast<TTiltRotate*>(TiltRotate); window && window->GetHandle())
    PlaceChild(*window, window->GetSizeAndPosition(), window->IsWindowVisible());
  if (Results) {
    Results->ShowWindow(SW_SHOWNORMAL);
    Results->ShowWindow(SW_SHOWMAXIMIZED);
  }
}

void ZEVPCMDIClient::ArrangeIcons() { TMDIClient::ArrangeIcons(); }

void ZEVPCMDIClient::EvSize(UINT sizeType, TSize& size) {
  TMDIClient::EvSize(sizeType, size);
  if (PlotWindow && PlotWindow->GetHandle() && PlotWindow->IsZoomed()) {
    // Passing through the normal state makes the plot take its maximised size afresh from the
    // resized client area.
    PlotWindow->ShowWindow(SW_SHOWNORMAL);
    PlotWindow->ShowWindow(SW_SHOWMAXIMIZED);
  }
  if (Beam && Beam->GetHandle()) {
    // Read before the window is restored, since IsZoomed would be false afterwards. Unlike the
    // plot and results, the beam view is placed again even if it was not maximised.
    const bool maximised = Beam->IsZoomed();
    Beam->ShowWindow(SW_SHOWNORMAL);
    PlaceChild(*Beam, Beam->GetSizeAndPosition(), false);
    if (maximised) Beam->ShowWindow(SW_SHOWMAXIMIZED);
  }
  if (Results && Results->GetHandle() && Results->IsZoomed()) {
    Results->ShowWindow(SW_SHOWNORMAL);
    PlaceChild(*Results, Results->GetMaxSizeAndPosition(), false);
    Results->ShowWindow(SW_SHOWMAXIMIZED);
  }
}

void ZEVPCMDIClient::EvParentNotify(UINT event, UINT childHandleOrX, UINT childIdOrY) {
  TMDIClient::EvParentNotify(event, childHandleOrX, childIdOrY);
  // The beam, results and tilt/rotate windows must all exist before an icon is moved. The plot is
  // optional and is tested separately below.
  if (event != kParentNotifyIconic || !Beam || !Results || !TiltRotate) return;
  TWindow* child = nullptr;
  bool beside_creation = true;
  if (childHandleOrX == HandleValue(Beam)) {
    child = Beam;
  } else if (childHandleOrX == HandleValue(Results)) {
    child = Results;
    beside_creation = false;
  } else if (PlotWindow && childHandleOrX == HandleValue(PlotWindow)) {
    child = PlotWindow;
  }
  if (!child || !child->IsIconic()) return;
  // The minimised position: under its creation column, or the corner.
  const TRect icon = child->GetWindowRect();
  TPoint at = icon.TopLeft();
  ScreenToClient(at);
  // A beam view with Attr.X 40 whose icon lies at client y 500 goes to (40, 500), so only its
  // column changes. The results icon goes to (10, 10).
  const int x = beside_creation ? child->Attr.X : 10;
  const int y = beside_creation ? at.y : 10;
  child->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ZEVPCMDIClient::OfferTimer(TEventHandler* handler, UINT id) {
  morvane::client::OfferMessage(handler, WM_TIMER, id, 0);
}

// These timers report to the client window, which passes each one on to the object that it
// concerns.
void ZEVPCMDIClient::EvTimer(UINT id) {
  switch (id) {
    case morvane::kWatchDogTimer:
      // The cast gives null without a Config or with a driver of another type, and the tick is
      // then dropped.
      if (auto* driver = dynamic_cast<TVxDCall*>(Config ? Config->GetVxD() : nullptr)) driver->SetWatchDog();
      break;
    case morvane::kCaptureTimer:
    case morvane::kFrameTimeOutTimer:
      OfferTimer(Capture.get(), id);
      break;
    case morvane::kFrameGrabberBackTimer:
      if (Capture) {
        Capture->RetryFrameGrabber();
      } else {
        // With no capture left to retry, the timer is stopped, or it would go on firing.
        KillTimer(id);
      }
      break;
    case morvane::kM2ToolbarTimer:
      if (Config) OfferTimer(dynamic_cast<TEventHandler*>(Config->GetM2Toolbar()), id);
      break;
    default:
      break;
  }
}

void ZEVPCMDIClient::EvPaletteChanged(HWND hwnd) {
  // Posted, not sent, so this handler does not wait for the view to deal with it.
  if (Beam && Beam->GetHandle()) ::PostMessage(Beam->GetHandle(), WM_PALETTECHANGED, reinterpret_cast<WPARAM>(hwnd), 0);
}

// Sent, not posted, because the frame's answer is returned as this handler's own.
LRESULT ZEVPCMDIClient::EvDropFiles(WPARAM drop, LPARAM lParam) {
  // The frame takes dropped files; it sees them as if dropped on itself.
  return ::SendMessage(GetParentH(), WM_DROPFILES, drop, lParam);
}

namespace {

morvane::shell::SurfacePicture PictureOf(const WinGInfo& info, const unsigned char* bits) {
  // No surface bits gives an empty picture, the same result the callers return when the window
  // itself is missing.
  if (!bits) return {};
  return {info.Header.biWidth, info.Header.biHeight, info.ColorTable, bits};
}

}  // namespace

morvane::shell::SurfacePicture ZEVPCMDIClient::BeamPicture() const {
  return Beam ? PictureOf(Beam->GetBigInfo(), Beam->GetSurfaceBits()) : morvane::shell::SurfacePicture{};
}

morvane::shell::SurfacePicture ZEVPCMDIClient::PlotPicture() const {
  return PlotWindow ? PictureOf(PlotWindow->GetBigInfo(), PlotWindow->GetSurfaceBits())
                    : morvane::shell::SurfacePicture{};
}
