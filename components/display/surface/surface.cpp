// The panel's construction, its off-screen bitmap, the composition order,
// the display switches, the frame shown and the resize.
#include "components/display/surface/surface.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/palette.h"
#include "platform/win/kernel/layer_home.h"

namespace components::display {
namespace {

// The bitmap owns its palette: a copy of the map's.
HPALETTE CopyPalette(HPALETTE palette) {
  // LOGPALETTE already contains one entry, so 255 more make room for the 256 that
  // GetPaletteEntries may write.
  std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
  logical->palVersion = 0x300;
  // The call returns how many entries it copied, so a palette with fewer than 256 yields an
  // equally short copy.
  logical->palNumEntries = static_cast<WORD>(GetPaletteEntries(palette, 0, 256, logical->palPalEntry));
  return CreatePalette(logical);
}

}  // namespace

ShowWhichBeamResultsSet BeamResultLines(std::initializer_list<int> lines) {
  ShowWhichBeamResultsSet set;
  // Numbers outside 0 .. 16 are skipped, because bitset::set throws for a position past its size.
  for (int line : lines)
    if (line >= 0 && line < static_cast<int>(set.size())) set.set(static_cast<std::size_t>(line));
  return set;
}

TSurfaceII::TSurfaceII(vcl::TComponent* owner) : vcl::TPaintBox(owner) {
  if (Designing()) return;
  OnResize = [this](vcl::TObject* sender) { OnSurfaceResize(sender); };
  FShowWhichBeamResults = BeamResultLines({1, 2, 3, 5, 6});

  const std::filesystem::path program = winlayer::ProgramDir();
  FPaletteDir = program.string() + "/";
  if (std::filesystem::is_directory(program / "Palette")) FPaletteDir += "Palette/";
  // This needs FPaletteDir to be complete. The palette map does not exist yet, so the call only
  // records the file and the choice; Loaded makes the palette from them.
  SetPALFile("~Default.pal");

  // Both views live as long as the panel. FBeam points at the one in use, and SetShow3D moves it
  // between them.
  FBeam2D = new TBeam2D(this);
  FBeam3D = new TBeam3D(this);
  for (TBeam* view : {static_cast<TBeam*>(FBeam2D), static_cast<TBeam*>(FBeam3D)}) {
    view->FSurface = this;
    view->FActive = false;
  }
  FBeam = FBeam2D;
  FPlot = new TPlot(this);
  FPlot->FSurface = this;
  FPlot->FOnPointClick = [this](vcl::TObject* sender, int frame) { OnPlotClick(sender, frame); };
}

// Members such as FBitmap are destroyed before the base class destructor runs, so leaving the
// views to the base would let them outlive the bitmap they point to.
TSurfaceII::~TSurfaceII() {
  // The views draw into the bitmap: they go before it.
  DestroyComponents();
}

vcl::TColor TSurfaceII::PaletteColour(int entry) const {
  PALETTEENTRY e{};
  // Without a palette, or for an entry it does not have, the colour is 0, which is black.
  if (!FPalette || GetPaletteEntries(FPalette, static_cast<UINT>(entry), 1, &e) != 1) return 0;
  return static_cast<vcl::TColor>(RGB(e.peRed, e.peGreen, e.peBlue));
}

void TSurfaceII::FillBackground(const vcl::TRect& r) {
  // PaintSurface passes strips that can be empty, such as the one left of an image starting at x
  // 0; they are dropped here.
  if (!FCanvas || r.right <= r.left || r.bottom <= r.top) return;
  FCanvas->Brush = vcl::TBrush{FBackColor, vcl::bsSolid};
  FCanvas->FillRect(r);
}

// Makes the bitmap on the first call and afterwards only resizes it, so FCanvas stays valid. Each
// call also rereads the colours from the palette and hands them to the view in use, which is why
// palette changes and view switches both end up here. The contents are wiped, so a repaint has to
// follow.
void TSurfaceII::CreateBitmap() {
  if (Designing()) return;
  const bool first = !FBitmap;
  if (first) {
    FBitmap = std::make_unique<vcl::TBitmap>();
    FBitmap->SetPixelFormat(vcl::pf8bit);
    FCanvas = &FBitmap->Canvas();
  }
  FBackColor = PaletteColour(FShow3D ? kBackground3DEntry : kBackground2DEntry);
  FColor146 = PaletteColour(kFill3DEntry);
  FApertureColor = PaletteColour(kAperture2DEntry);
  FTextColor = PaletteColour(FShow3D ? kTextColor3DEntry : kTextColor2DEntry);
  FBeam->FBackColor = FBackColor;
  FBeam->FColor146 = FColor146;
  FBeam->FApertureColor = FApertureColor;
  FBeam->FColor145 = FTextColor;
  FBeam->FLineColor = vcl::clWhite;

  FBitmap->SetSize(ClientWidth(), ClientHeight());
  SetStretchBltMode(FCanvas->Handle(), COLORONCOLOR);
  if (FPalette) FBitmap->SetPalette(CopyPalette(FPalette));
  FBeam->FBitmap = FBitmap.get();
  FPlot->FBitmap = FBitmap.get();
  FPlot->FCanvas = FCanvas;
  if (first) FBeam->SetCanvas(FCanvas);
  FBeam->SetPalette(FPalette);
  FillBackground(ClientRect());
}

void TSurfaceII::Loaded() {
  vcl::TPaintBox::Loaded();
  if (Designing()) return;
  FPaletteMap = new TPaletteMap(this);
  FPaletteMap->SetVisible(false);
  FPaletteMap->SetParent(Parent());
  // Now that the map exists, this loads the file recorded by the constructor. It also composes the
  // panel once, before the scroll bar is made.
  SetSelectColor(FSelectColor);
  CreateBitmap();
  FResultsScrollBar = new vcl::TScrollBar(this);
  FResultsScrollBar->SetVisible(false);
  FResultsScrollBar->SetParent(Parent());
  FResultsScrollBar->SetKind(vcl::sbVertical);
  FResultsScrollBar->SetBounds(Left(), Top(), 8, Height());
  FResultsScrollBar->OnChange = [this](vcl::TObject* sender) { ResultsScrollBarChange(sender); };
}

void TSurfaceII::OnSurfaceResize(vcl::TObject*) {
  if (Designing()) return;
  // The bitmap takes its new size first, then the view and the plot adapt, and only then is
  // everything painted.
  CreateBitmap();
  FBeam->Resize();
  FPlot->Resize();
  PaintSurface();
  // A resize can arrive before Loaded has made the scroll bar.
  if (FResultsScrollBar) FResultsScrollBar->SetBounds(Left(), Top(), 8, Height());
}

void TSurfaceII::ResultsScrollBarChange(vcl::TObject*) { PaintSurface(); }

void TSurfaceII::PaintSurface() {
  if (Designing() || !FCanvas) return;
  const int width = ClientWidth(), height = ClientHeight();
  // With an active view only the strips left of and below its image are cleared. For an image with
  // left 40 and bottom 440 on a 640 by 480 panel, these are x 0 .. 40 over the full height and y
  // 440 .. 480 over the full width.
  if (FBeam->FActive) {
    const vcl::TRect& image = FBeam->FImageRect;
    FillBackground(vcl::Rect(0, 0, image.left, height));
    FillBackground(vcl::Rect(0, image.bottom, width, height));
  } else {
    FillBackground(vcl::Rect(0, 0, width, height));
  }
  FBeam->Paint();
  FPlot->Paint();
  DisplayBeamResults();
  DisplayBloom();
  DisplayCursorValue();
  if (!MonitorMode) DisplayM2Results();
  DisplayMonitorResults();
  DisplayRight();
  DisplayColorBar();
  // The host's handler runs after all the panels and before the copy to the screen, so whatever it
  // draws on FCanvas lies on top and is shown.
  vcl::Fire(OnPaint, this);
  // Invalidate marks the control and Update has it painted at once, which leads to Paint and its
  // copy of the bitmap.
  Invalidate();
  Update();
}

void TSurfaceII::Paint() {
  // Until the bitmap exists, and at design time, there is nothing composed to copy, so the paint
  // box draws itself.
  if (!FCanvas || Designing()) {
    vcl::TPaintBox::Paint();
    return;
  }
  Canvas.CopyRect(vcl::Rect(0, 0, Width(), Height()), *FCanvas, ClientRect());
}

bool TSurfaceII::GetShow(int index) {
  if (Designing()) return false;
  switch (index) {
    case 1:
      return FPlot->FShow;
    case 2:
      return FBeam->FActive;
    case 3:
      return FBeam->FShowCrosshair;
    case 8:
      return FBeam->FShowAperture;
    case 9:
      return FBeam->FShowCursor;
    case 10:
      return FBeam->FSolid3D;
    default:
      return false;
  }
}

void TSurfaceII::SetShow(int index, bool on) {
  if (Designing()) return;
  // Switches of the image go to the view in use, the others to the panel's own flags. Crosshair
  // and solid go through the view's setters instead of its fields.
  switch (index) {
    case 1:
      FPlot->FShow = on;
      break;
    case 2:
      FBeam->FActive = on;
      break;
    case 3:
      FBeam->SetShowCrosshair(on);
      break;
    case 4:
      FShowTexts = on;
      break;
    case 5:
      FShowBeamResults = on;
      break;
    case 7:
      FLargeText = on;
      break;
    case 8:
      FBeam->FShowAperture = on;
      break;
    case 9:
      FBeam->FShowCursor = on;
      break;
    case 10:
      FBeam->SetSolid3D(on);
      break;
    case 12:
      FShowColorBar = on;
      break;
    case 13:
      FPassFailColors = on;
      break;
    case 14:
      FShowM2 = on;
      break;
    case 15:
      FShowCursorValue = on;
      break;
    case 16:
      FShowBloom = on;
      break;
    default:
      break;
  }
  PaintSurface();
}

void TSurfaceII::SetShowWhichBeamResults(ShowWhichBeamResultsSet lines) {
  FShowWhichBeamResults = lines;
  PaintSurface();
}

void TSurfaceII::SetCurrentFrame(int number) {
  if (Designing()) return;
  CurrentFrame = number;
  FPlot->SetCurrentFrame(number);
  // The view takes its frame from the plot, so the plot must be moved to the new number first.
  FBeam->SetFrame(FPlot->FCurrentFrame);
  // Setting the zoom to its present value applies it again to the new frame.
  FBeam->SetZoom(FBeam->FZoom);
  // PaintSurface leaves the image area of an active view uncleared, so without a frame the old
  // picture has to be wiped here.
  if (!FBeam->GetFFrame()) FillBackground(ClientRect());
  PaintSurface();
}

void TSurfaceII::OnPlotClick(vcl::TObject*, int frame) { SetCurrentFrame(frame); }

// Nothing is repainted here; new results appear with the next PaintSurface.
void TSurfaceII::SetResults(TResults* r) {
  Results = r;
  if (FBeam) FBeam->FResults = r;
}

void TSurfaceII::SetZoomRect(vcl::TRect r) {
  FBeam->SetZoomRect(r);
  PaintSurface();
}

// At design time the constructor makes no views, so FBeam can be null.
TVCLFrame<int>* TSurfaceII::GetDisplayFrame() const { return FBeam ? FBeam->GetFFrame() : nullptr; }

vcl::TPoint TSurfaceII::GetFrameCursor() const { return FBeam ? FBeam->GetFrameCursor() : vcl::TPoint{}; }

namespace surface {
void Register() { vcl::RegisterComponents<TSurfaceII>("Falcory"); }
}  // namespace surface

}  // namespace components::display
