// TBeam: construction, set-up and destruction, the frame shown and the
// positions that follow it, the notifications.
#include "morvane/views/beam.h"

#include "morvane/lib/int_math.h"
#include "morvane/records/app_settings.h"
#include "morvane/records/messages.h"
#include "morvane/views/beam_geometry.h"
#include "morvane/views/beam_positions.h"
#include "platform/win/post.h"

// clang-format off
DEFINE_RESPONSE_TABLE1(TBeam, TMDIChild)
  EV_MESSAGE(morvane::kResultsReady, CcResults),
  EV_MESSAGE(morvane::kCameraChanged, CcUpdateConfig),
  EV_MESSAGE(morvane::kDisplayChanged, CcUpdateConfig),
  EV_MESSAGE(morvane::kZoomRect, SPZUpdateRect),
  EV_MESSAGE(morvane::kZoomPan, SPZUpdatePan),
  EV_MESSAGE(morvane::kZoomLevel, SPZUpdateZoom),
  EV_WM_LBUTTONDBLCLK,
  EV_WM_NCLBUTTONDBLCLK,
  EV_WM_PALETTECHANGED,
  EV_WM_RBUTTONDBLCLK,
  EV_WM_SIZE,
  EV_WM_VSCROLL,
  EV_WM_SETFOCUS,
  EV_WM_CLOSE,
END_RESPONSE_TABLE;
// clang-format on

TPoint MapRelative(TPoint p, TPoint from, TPoint to) { return morvane::views::MapRelative(p, from, to); }

namespace {

// A point of a packed record, copied out (a reference to it may be misaligned).
TPoint Unpacked(POINT p) { return TPoint(p.x, p.y); }

}  // namespace

// Reads the settings and the geometry of the current frame, then places the cursor. No window
// exists yet, so whatever needs a handle waits for SetupWindow.
TBeam::TBeam(TMDIClient& parent, TConfig* config, TFrameBuffer* frameBuffer, BeamDataStruct* beamData,
             const char* title, TWindow* clientWnd, bool shrinkToClient, TModule* module)
    : TMDIChild(parent, title, clientWnd, shrinkToClient, module),
      ClientParent(&parent),
      Config(config),
      Framebuffer(frameBuffer) {
  Attr.Style |= WS_THICKFRAME | WS_MAXIMIZEBOX;
  // With the simulated board the window cannot be minimised.
  if (morvane::GetDemoInterval() != 0) Attr.Style &= ~WS_MINIMIZEBOX;
  SetBkgndColor(TColor(CLR_INVALID));

  Display = Config->GetDisplay();
  // Header() looks up framenumber, so this has to come before it. Without a status bar the
  // member's initial value, 1, stays.
  if (morvane::BottomStatusBarServices* status = Config->GetStatusBar()) framenumber = status->GetCurrentFrame();
  const ZEVHeader* header = Header();
  framewidth = header->Capture.CaptureSize.x;
  frameheight = header->Capture.CaptureSize.y;
  captureloc = Unpacked(header->Capture.CaptureLoc);
  capturesize = Unpacked(header->Capture.CaptureSize);
  captureresolution = header->Capture.CaptureResolution;
  lens = header->Camera.Lens;

  // A re-created window passes in the state of its predecessor. CarryPositions must see the old
  // capture window in BeamData beside the new one in next, so the new geometry is stored only
  // after the call.
  if (beamData) {
    BeamData = *beamData;
    morvane::views::CaptureGeometry next{captureloc, capturesize, captureresolution, lens};
    const auto carried = morvane::views::CarryPositions(*Config, Display, BeamData, next, Header());
    BeamData.CursorPosition = carried.cursor;
    BeamData.CrossHairPosition = carried.crosshair;
    BeamData.CaptureLoc = captureloc;
    BeamData.CaptureSize = capturesize;
    BeamData.CaptureResolution = captureresolution;
    BeamData.Lens = lens;
  } else {
    // With nothing to carry over the cursor starts in the middle of the frame: (320, 240) for 640
    // x 480.
    BeamData.CursorPosition = TPoint(framewidth / 2, frameheight / 2);
    BeamData.CaptureLoc = captureloc;
    BeamData.CaptureSize = capturesize;
    BeamData.CaptureResolution = captureresolution;
    BeamData.Lens = lens;
  }
  BeamData.CrossHairPosition = Display.Crosshair == morvane::crosshair_mode::kOrigin
                                   ? CrossHairOrigin()
                                   : TPoint(framewidth * 3 / 4, frameheight / 4);
}

// The window is destroyed here, while the members its handlers use still exist; the base
// destructors would run too late for that. The palette is taken out of the client DC before it is
// deleted, because GDI does not delete a palette that is still selected. pClientDC is null if
// SetupWindow never ran.
TBeam::~TBeam() {
  Destroy(0);
  FreeBigWing();
  if (pClientDC) pClientDC->RestorePalette();
  pPal.reset();
}

// The base call comes first because the client DC needs the window handle. The surface header
// describes an uncompressed bitmap of one byte per pixel that indexes the colour table; its width
// and height are still 0 when NewScale and NewBigWing are called.
void TBeam::SetupWindow() {
  TMDIChild::SetupWindow();
  pClientDC = std::make_unique<TClientDC>(GetHandle());
  BigInfo.Header = BITMAPINFOHEADER{};
  BigInfo.Header.biSize = sizeof(BITMAPINFOHEADER);
  BigInfo.Header.biPlanes = 1;
  BigInfo.Header.biBitCount = 8;
  BigInfo.Header.biCompression = BI_RGB;
  NewScale();
  NewBigWing();
  NewColors();
  RefreshStatusFields();
  UpdateConfig(1);
  SetIcon(GetModule(), morvane::kBeamIcon);
  SetIconSm(GetModule(), morvane::kBeamIcon);
}

// Looked up on each call instead of being kept, so the header follows framenumber as soon as
// UpdateConfig changes it.
ZEVHeader* TBeam::Header() const { return Framebuffer->GetInfo(framenumber); }

bool TBeam::FrameValid() const { return Framebuffer->ValidFrame(framenumber); }

// 0 while there is no window, so callers can ask before creation and after destruction.
int TBeam::ClientWidth() const { return GetHandle() ? GetClientRect().Width() : 0; }

int TBeam::ClientHeight() const { return GetHandle() ? GetClientRect().Height() : 0; }

// Posted, not sent: the call returns before the parent handles the message. Without a parent
// window the message is dropped.
void TBeam::PostToParent(UINT msg, WPARAM wp, LPARAM lp) const {
  if (Parent && Parent->GetHandle()) ::PostMessage(Parent->GetHandle(), msg, wp, lp);
}

void TBeam::RefreshStatusFields() {
  if (morvane::BottomStatusBarServices* status = Config->GetStatusBar()) status->UpdateControlsXYVD();
}

// Does not renew the intensity scale. The next UpdateConfig compares the scale maximum under the
// new settings with BeamData.ScaleMax and calls NewScale if they differ.
void TBeam::SetDisplay(const DisplayStruct& display) {
  Display = display;
  if (GetHandle()) Invalidate(true);
}

// The frame number and this window's own capture members are not copied, although BeamData brings
// the other view's capture window along.
void TBeam::TakeOver(const TBeam& other) {
  Display = other.Display;
  BeamData = other.BeamData;
  SPZ_Zoom = other.SPZ_Zoom;
  FNumZooms = other.FNumZooms;
  SPZRect = other.SPZRect;
  if (GetHandle()) Invalidate(true);
}

// The flag is only raised here: a call with false leaves an earlier true standing until the
// drawing code uses it up, as TBeam2D::DrawFrameWing does.
void TBeam::UpdateConfig(int frame, bool bitmapLoaded) {
  if (bitmapLoaded) BitmapFlag = true;
  UpdateConfig(frame);
}

// The order matters: framenumber selects the header, SetBeamData stores that header's capture
// window, and only then can CrossHairOrigin work from it. NewScale runs only when the maximum
// changes, for example when the new frame has another largest pixel value.
void TBeam::UpdateConfig(int frame) {
  framenumber = frame;
  ZEVHeader* header = Header();
  FNumZooms = morvane::views::NumZooms(header->Capture.CaptureSize.y);
  SetBeamData(Unpacked(header->Capture.CaptureLoc), Unpacked(header->Capture.CaptureSize),
              header->Capture.CaptureResolution, header->Camera.Lens, header);
  if (Display.Crosshair == morvane::crosshair_mode::kOrigin) BeamData.CrossHairPosition = CrossHairOrigin();
  const int max_pixel = Config->GetMaxPixel(header);
  if (morvane::views::MakeIntensityScale(max_pixel, Display.Scale).max != BeamData.ScaleMax) NewScale();
}

// BeamData keeps the old capture window until CarryPositions has worked out where cursor and
// cross-hair go; writing the new one earlier would leave nothing to map from. CcResults also calls
// this with unchanged geometry to apply a moved position. It may run before the window exists,
// hence the handle test.
void TBeam::SetBeamData(TPoint captureLoc, TPoint captureSize, int resolution, bool newLens, ZEVHeader* header) {
  captureloc = captureLoc;
  capturesize = captureSize;
  captureresolution = resolution;
  lens = newLens;
  framewidth = captureSize.x;
  frameheight = captureSize.y;
  const morvane::views::CaptureGeometry next{captureLoc, captureSize, resolution, newLens};
  const auto carried = morvane::views::CarryPositions(*Config, Display, BeamData, next, header);
  BeamData.CursorPosition = carried.cursor;
  BeamData.CrossHairPosition = carried.crosshair;
  BeamData.CaptureLoc = captureLoc;
  BeamData.CaptureSize = captureSize;
  BeamData.CaptureResolution = resolution;
  BeamData.Lens = newLens;
  RefreshStatusFields();
  if (GetHandle()) Invalidate(true);
}

TPoint TBeam::CrossHairOrigin() {
  const CameraSpecialStruct special = Config->GetCameraSpecial();
  int x = 0;
  int y = 0;
  switch (Display.Origin) {
    case morvane::origin::kManual:
      x = Display.ManualOrigin.x;
      y = Display.ManualOrigin.y;
      break;
    case morvane::origin::kCameraFirstRow:
      x = special.HorizontalStart;
      y = special.VerticalStart + special.VerticalSize - 1;
      break;
    case morvane::origin::kCameraLastRow:
      x = special.HorizontalStart;
      y = special.VerticalStart;
      break;
    case morvane::origin::kCaptureFirstRow:
      x = BeamData.CaptureLoc.x;
      y = BeamData.CaptureLoc.y;
      break;
    case morvane::origin::kCaptureLastRow:
      x = BeamData.CaptureLoc.x;
      y = BeamData.CaptureLoc.y + morvane::ShiftLeft(BeamData.CaptureSize.y - 1, BeamData.CaptureResolution);
      break;
    default:
      break;
  }
  // The choices above, the manual point included, are physical coordinates and become frame pixels
  // only here. An origin that matches no case converts physical (0, 0).
  Config->PhysicalXYtoFrameXY(x, y);
  return TPoint(x, y);
}

void TBeam::UpdateXYValue() {
  if (morvane::BottomStatusBarServices* status = Config->GetStatusBar())
    BeamData.CursorPosition = status->GetCursorXY();
  RefreshStatusFields();
  Invalidate(true);
}

// Acts on two stages and ignores the rest. Roundness only repaints, and only if the cursor follows
// the beam axes; the complete stage moves the cursor or cross-hair to the centroid or peak.
LRESULT TBeam::CcResults(WPARAM, LPARAM stage) {
  if (stage != morvane::kStageComplete && stage != morvane::kStageRoundness) return 0;
  const ResultsStruct results = Config->GetResults(false);
  if (stage == morvane::kStageRoundness) {
    if (Display.CursorAxis == morvane::cursor_axis::kBeamAxes) Invalidate(true);
    return 0;
  }
  auto rounded = [](double x, double y) {
    return TPoint(morvane::views::RoundHalfUp(x), morvane::views::RoundHalfUp(y));
  };
  const TPoint centroid = rounded(results.Quant.Centroid.x, results.Quant.Centroid.y);
  const TPoint peak = rounded(results.Quant.PeakLoc.x, results.Quant.PeakLoc.y);
  const TPoint geometry_loc = captureloc;
  const TPoint geometry_size = capturesize;
  auto refresh = [&] {
    SetBeamData(geometry_loc, geometry_size, captureresolution, lens, Header());
    Invalidate(true);
  };
  // The position is written before refresh, because SetBeamData passes BeamData through
  // CarryPositions and stores what comes back.
  if (Display.Cursors == morvane::cursor_mode::kCentroid || Display.Cursors == morvane::cursor_mode::kPeak) {
    BeamData.CursorPosition = Display.Cursors == morvane::cursor_mode::kCentroid ? centroid : peak;
    refresh();
    RefreshStatusFields();
  }
  if (Display.Crosshair == morvane::crosshair_mode::kCentroid || Display.Crosshair == morvane::crosshair_mode::kPeak) {
    BeamData.CrossHairPosition = Display.Crosshair == morvane::crosshair_mode::kCentroid ? centroid : peak;
    refresh();
  }
  return 0;
}

// One handler serves both messages and tells them apart by wParam, so whoever posts them must
// repeat the message number there. With 0 in wParam nothing would happen.
LRESULT TBeam::CcUpdateConfig(WPARAM msg, LPARAM) {
  if (msg == morvane::kCameraChanged) {
    const int frame = Config->GetStatusBar() ? Config->GetStatusBar()->GetCurrentFrame() : framenumber;
    UpdateConfig(frame);
    NewColors();
  } else if (msg == morvane::kDisplayChanged) {
    Invalidate(true);
  }
  return 0;
}

// Tells the MDI client which beam window has the focus: the handle travels in lParam and the
// message number is repeated in wParam.
void TBeam::EvSetFocus(HWND lost) {
  TFrameWindow::EvSetFocus(lost);
  if (ClientParent && ClientParent->GetHandle())
    ::PostMessage(ClientParent->GetHandle(), morvane::kBeamFocus, morvane::kBeamFocus,
                  reinterpret_cast<LPARAM>(GetHandle()));
}

// The user cannot close a beam window; the MDI client deletes it.
void TBeam::EvClose() {}

// CS_NOCLOSE disables the close command for the whole window class, which is why GetClassName
// gives these windows a class of their own. With a class cursor Windows would put that shape back
// whenever the mouse moves.
void TBeam::GetWindowClass(WNDCLASS& windowClass) {
  TMDIChild::GetWindowClass(windowClass);
  windowClass.style |= CS_NOCLOSE;
  windowClass.hCursor = nullptr;  // the views set the pointer's shape on each move
}
