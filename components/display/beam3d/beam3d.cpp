/*
 * Samples the shown frame into a vertex grid, compiles the grid into GL display lists and replays
 * those lists on the panel's canvas. Changes of canvas, palette, drawing mode, frame or zoom
 * recompile the list of the current mode, while tilt and rotation are plain numbers read at the
 * next paint. The lists belong to the GL context, so whatever replaces the context must also
 * rebuild them. A canvas has to be set before a list can be compiled; until then frames and zooms
 * refresh only the grid. Painting alternates between GL and canvas drawing on one surface, which
 * makes its order matter.
 */
#include "components/display/beam3d/beam3d.h"

#include <algorithm>
#include <cmath>

#include "components/display/beam3d/surface_lists.h"
#include "components/display/beam3d/view_geometry.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/surface.h"
#include "platform/gl/gl.h"
#include "platform/vcl/exceptions.h"
#include "platform/vcl/sys_utils.h"
#include "components/shared/debug_log/debug_log.h"

namespace components::display {
namespace {

// Besides choosing the pointer shape, this value in FCursor tells MouseMove that the drag turns
// the view rather than pans it.
constexpr int kRotateCursor = 5;

std::string RectText(const vcl::TRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

}  // namespace

// Incremented before use, so the first view gets 1, 2 and 3 and the next one 4, 5 and 6; 0 is not
// a valid list name in GL.
std::int32_t TBeam3D::ListIndex = 0;

// No GL call is made here, as there is no canvas yet; InitializeGL creates the context later.
TBeam3D::TBeam3D(vcl::TComponent* AOwner) : TBeam(AOwner) {
  FTilt = 30;
  FRotate = 45;
  FWireList = ++ListIndex;
  FHiddenList = ++ListIndex;
  FSolidList = ++ListIndex;
}

TBeam3D::~TBeam3D() {
  if (FContext) wglDeleteContext(FContext);
}

void TBeam3D::Log(const std::string& text) {
  if (FDebugLog) FDebugLog->Log(text);
}

void TBeam3D::SetCanvas(vcl::TCanvas* canvas) {
  Log("sSetCanvas\n");
  TBeam::SetCanvas(canvas);
  InitializeGL();
  Log("eSetCanvas\n");
}

// Palette indices, not colours, go into the clear index and the wire-frame list, so a new palette
// makes both stale and everything is set up again.
void TBeam3D::SetPalette(HPALETTE palette) {
  Log("sSetPalette\n");
  TBeam::SetPalette(palette);
  InitializeGL();
  Log("eSetPalette\n");
}

// Needs no rebuild: Paint applies the angles outside the compiled lists.
void TBeam3D::SetTilt(int tilt) {
  Log("sSetTilt\n");
  FTilt = tilt;
  Log("eSetTilt\n");
}

void TBeam3D::SetRotate(int rotate) {
  Log("sSetRotate\n");
  FRotate = rotate;
  Log("eSetRotate\n");
}

// Rebuild compiles only the current mode's list, so a real change must go through InitializeGL,
// which also switches the lighting. An unchanged value skips that cost.
void TBeam3D::SetSolid3D(bool solid) {
  Log("sSetSolid3D\n");
  if (solid != FSolid3D) {
    FSolid3D = solid;
    InitializeGL();
  }
  Log("eSetSolid3D\n");
}

void TBeam3D::SetupPixelFormat() {
  Log("sSetupPixelFormat\n");
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
  pfd.nVersion = 1;
  // GDI support is requested because PaintReference fills a rectangle through the canvas on the
  // same surface that GL draws to.
  pfd.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL;
  pfd.iPixelType = PFD_TYPE_COLORINDEX;
  pfd.cColorBits = 8;
  pfd.cDepthBits = 8;
  pfd.iLayerType = PFD_MAIN_PLANE;
  HDC dc = FCanvas ? FCanvas->Handle() : nullptr;
  const int format = ChoosePixelFormat(dc, &pfd);
  if (format == 0) throw vcl::EInvalidGraphic("ChoosePixelFormat failed");
  if (!SetPixelFormat(dc, format, &pfd)) throw vcl::EInvalidGraphic("SetPixelFormat failed");
  Log("eSetupPixelFormat\n");
}

void TBeam3D::InitializeGL() {
  Log("sInitializeGL\n");
  if (!FCanvas) {
    Log("eInitializeGL\n");
    return;
  }
  // The format must be set before a context is created on the canvas. If this throws, the previous
  // context is still in place.
  SetupPixelFormat();
  if (FContext) {
    // The old context is released before it is deleted. Its lists and state go with it, hence the
    // full setup and the Rebuild below.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(FContext);
  }
  FContext = wglCreateContext(FCanvas->Handle());
  wglMakeCurrent(FCanvas->Handle(), FContext);
  glClearIndex(static_cast<GLfloat>(NearestIndex(FBackColor)));
  glClearDepth(1.0);
  if (FSolid3D) {
    ApplyViewLighting();
  } else {
    glDisable(GL_LIGHTING);
  }
  glEnable(GL_DEPTH_TEST);
  glShadeModel(GL_SMOOTH);
  glFrontFace(GL_CW);
  Rebuild();
  Log("eInitializeGL\n");
}

// A thread has one current context, and another view may have taken that place, so this is called
// before each compile and each paint.
bool TBeam3D::MakeCurrent() { return FContext && FCanvas && wglMakeCurrent(FCanvas->Handle(), FContext); }

// Yields 0 when there is neither a palette nor a surface behind the canvas.
int TBeam3D::NearestIndex(vcl::TColor colour) const {
  const COLORREF rgb = vcl::ColorToRGB(colour);
  if (FPalette) return static_cast<int>(GetNearestPaletteIndex(FPalette, rgb));
  auto surface = FCanvas ? gdi::SurfaceOfDC(FCanvas->Handle()) : nullptr;
  return surface ? static_cast<int>(surface->PixelOfColour(rgb)) : 0;
}

int TBeam3D::PanelWidth() const {
  if (FBitmap) return FBitmap->Width();
  auto surface = FCanvas ? gdi::SurfaceOfDC(FCanvas->Handle()) : nullptr;
  return surface ? surface->width() : 0;
}

int TBeam3D::PanelHeight() const {
  if (FBitmap) return FBitmap->Height();
  auto surface = FCanvas ? gdi::SurfaceOfDC(FCanvas->Handle()) : nullptr;
  return surface ? surface->height() : 0;
}

// Qualified, since the plain name would find this member instead of the free function. A frame
// must be set, as FFrame is dereferenced untested.
long double TBeam3D::PixelValue(int x, int y, int n) { return components::display::PixelValue(*FFrame, x, y, n); }

void TBeam3D::CreateVertex() {
  Log("CreateVertex\n");
  if (TVCLFrame<int>* frame = GetFFrame()) {
    // The table pointer is moved to the centre entry so that negative indices reach the lower
    // half.
    BuildVertexGrid(*this, *frame, {FZoomRect, FZoom, FScaleBase, FDisplayScale, FLUT.data() + kLUTCenter});
    Log("\tFSkip=" + std::to_string(FSkip) + "\n");
    Log("\tFPlotRect=" + RectText(FPlotRect) + "\n");
  }
  Log("CreateVertex\n");
}

void TBeam3D::CreateNormal() {
  Log("sCreateNormal\n");
  BuildNormals(*this);
  Log("eCreateNormal\n");
}

// Normals are derived from the vertices, so the order is fixed. Without a context the grid is
// still refreshed, and InitializeGL compiles the list later.
void TBeam3D::CreateSolid() {
  Log("sCreateSolid\n");
  CreateVertex();
  CreateNormal();
  if (MakeCurrent()) CompileSolid(static_cast<GLuint>(FSolidList), *this);
  Log("eCreateSolid\n");
}

// No normals are made for this unlit mode; CreateVertex has emptied FNormals, so they must not be
// read here.
void TBeam3D::CreateWireFrame() {
  Log("sCreateWireFrame\n");
  CreateVertex();
  Log("\tWIREFRAME=" + std::to_string(FWireList) + "\n");
  if (MakeCurrent()) {
    CompileWireFrame(static_cast<GLuint>(FWireList), static_cast<GLuint>(FHiddenList), *this, NearestIndex(FColor146));
  }
  Log("eCreateWireFrame\n");
}

void TBeam3D::Rebuild() {
  if (!GetFFrame()) return;
  if (FSolid3D) {
    CreateSolid();
  } else {
    CreateWireFrame();
  }
}

// Worked out afresh at every paint, so it follows changes of the zoom and image rectangles without
// being told of them.
void TBeam3D::SetBeamProjection() {
  Log("sSetBeamProjection\n");
  const BeamProjection projection = BeamProjectionFor(FImageRect, PanelHeight(), FZoomRect, FFrameWidth, FFrameHeight);
  Log("\tDiagonal=" + vcl::FloatToStr(projection.diagonal) + "\n");
  Log("\tFrameDiagonal=" + vcl::FloatToStr(projection.frame_diagonal) + "\n");
  ApplyBeamProjection(projection);
  Log("eSetBeamProjection\n");
}

void TBeam3D::SetFrame(TVCLFrame<int>* frame) {
  Log("sSetFrame\n");
  TBeam::SetFrame(frame);
  if (TVCLFrame<int>* shown = GetFFrame()) {
    const VCLHeader& header = *shown->GetHeader();
    const bool new_size = header.Width != FFrameWidth || header.Height != FFrameHeight;
    FFrameWidth = header.Width;
    FFrameHeight = header.Height;
    // The table comes before Rebuild, which looks up each vertex's colour in it.
    MakeLUT(shown);
    if (new_size) FZoomRect = vcl::Rect(0, 0, FFrameWidth, FFrameHeight);
    Resize();
    Rebuild();
    // The fresh context holds no lists, so InitializeGL compiles the surface again for the new
    // size.
    if (new_size) InitializeGL();
  }
  Log("eSetFrame\n");
}

void TBeam3D::SetZoom(int level) {
  Log("sSetZoom(" + std::to_string(level) + ")\n");
  // Zooming about the mouse is turned into zooming about the cursor before the base acts on it,
  // and the setting stays changed afterwards.
  if (FZoomTo == ztMouse) FZoomTo = ztCursor;
  TBeam::SetZoom(level);
  Rebuild();
  Log("eSetZoom\n");
}

void TBeam3D::SetZoomRect(vcl::TRect rect) {
  Log("bSetZoomRect\n");
  TBeam::SetZoomRect(rect);
  Log("\tFZoomRect=" + RectText(FZoomRect) + "\n");
  Rebuild();
  Log("eSetZoomRect\n");
}

// The base has first refusal of the press. The rectangle or angles at the press are saved so that
// MouseMove can work from the starting point instead of adding up small steps.
void TBeam3D::MouseDown(vcl::TMouseButton button, vcl::TShiftState, int x, int y) {
  Log("sMouseDown\n");
  if (!GetFFrame()) {
    FDragging = false;
  } else if (!TBeam::MouseDown(button, x, y)) {
    if (button == vcl::mbLeft) {
      if (FZoom >= 2) {
        FDragZoomRect = FZoomRect;
        FCursor = kCursorPan;
        FDragging = true;
      }
    } else if (button == vcl::mbRight) {
      FDragTilt = FTilt;
      FDragRotate = FRotate;
      FCursor = kRotateCursor;
      FDragging = true;
    }
  }
  Log("eMouseDown\n");
}

void TBeam3D::MouseMove(vcl::TShiftState, int x, int y) {
  Log("sMouseMove\n");
  const int image_width = FImageRect.right - FImageRect.left;
  const int image_height = FImageRect.bottom - FImageRect.top;
  if (TBeam::MouseMove(x, y)) {
    Rebuild();
  } else if (FDragging && FCursor == kCursorPan) {
    const vcl::TPoint offset = PanOffset(
        {FMouseDown, {x, y}, FFrameWidth, FFrameHeight, FDragZoomRect, image_width, image_height, FRotate}, FPanSign);
    // Both edges move by the same offset, so the size is kept: 100..300 moved by 20 becomes
    // 120..320. The check must precede Rebuild, which samples the frame inside this rectangle.
    FZoomRect = vcl::Rect(FDragZoomRect.left + offset.x, FDragZoomRect.top + offset.y, FDragZoomRect.right + offset.x,
                          FDragZoomRect.bottom + offset.y);
    CheckZoomRect(FZoomRect);
    Rebuild();
  } else if (FDragging && FCursor == kRotateCursor) {
    const ViewAngles angles = RotateDragAngles({FDragTilt, FDragRotate}, FMouseDown, {x, y}, image_width, image_height);
    // Only the angles change, so the lists stay valid; the new view appears at the next Paint.
    FRotate = angles.rotate;
    FTilt = angles.tilt;
  }
  Log("eMouseMove\n");
}

void TBeam3D::Paint() {
  Log("sPaint\n");
  if (GetFFrame() && FActive && MakeCurrent()) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Switched on at each paint because the previous one left it off for the axis cross.
    glEnable(GL_DEPTH_TEST);
    SetBeamProjection();
    ApplyViewRotation(FTilt, FRotate);
    if (FSolid3D) {
      glCallList(static_cast<GLuint>(FSolidList));
    } else {
      glCallList(static_cast<GLuint>(FWireList));
      glCallList(static_cast<GLuint>(FHiddenList));
    }
    // GL must be done before PaintReference draws through the canvas, and again before the base
    // paints over the result.
    glFinish();
    glDisable(GL_DEPTH_TEST);
    PaintReference();
    glFinish();
    TBeam::Paint();
  }
  Log("ePaint\n");
}

// Relies on Paint having checked the canvas and made the context current. The canvas blanks the
// square first, then GL draws the cross on it.
void TBeam3D::PaintReference() {
  Log("sPaintReference\n");
  const AxisCrossPlace place = AxisCrossPlaceFor(FImageRect, PanelHeight());
  FCanvas->Pen.Color = FBackColor;
  FCanvas->Pen.Style = vcl::psSolid;
  FCanvas->Brush.Color = FBackColor;
  FCanvas->Brush.Style = vcl::bsSolid;
  FCanvas->Rectangle(place.square);
  DrawAxisCross(place, FTilt, FRotate);
  // Solid mode needs lighting for the next paint, and Paint does not switch it on itself.
  if (FSolid3D) glEnable(GL_LIGHTING);
  Log("ePaintReference\n");
}

void TBeam3D::Resize() {
  Log("sResize\n");
  // The base finds the highest zoom level and keeps the level within it.
  TBeam::Resize();
  // The edges are inclusive: a 640 x 480 panel gives 0, 0, 639, 479. Without a frame the rectangle
  // is left alone.
  if (GetFFrame()) FImageRect = vcl::Rect(0, 0, PanelWidth() - 1, PanelHeight() - 1);
  Log("eResize\n");
}

// The list names and the context are not copied; each view keeps its own.
TBeam& TBeam3D::operator=(const TBeam& other) { return TBeam::operator=(other); }

}  // namespace components::display
