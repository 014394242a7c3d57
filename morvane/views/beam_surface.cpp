// TBeam: the drawing surface, the palette and its hand-off, the colour bar,
// the navigator and the common part of painting.
#include <cstdio>
#include <cstring>

#include "morvane/lib/int_math.h"
#include "morvane/views/beam.h"
#include "morvane/views/beam_geometry.h"
#include "morvane/views/beam_palette.h"
#include "morvane/views/color_bar.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/palette.h"

// Returns at once without a DC, and clears every handle at the end, so it can be called
// repeatedly. The bits belong to the bitmap, so their pointer is dropped with it.
void TBeam::FreeBigWing() {
  if (!hBigWinGDC) return;
  // GDI batches its calls; pending drawing has to finish before the bitmap's memory goes.
  GdiFlush();
  // A bitmap cannot be deleted while it is selected into a DC, so the one the DC came with goes
  // back in first.
  if (ghBitmapMonochrome) SelectObject(hBigWinGDC, ghBitmapMonochrome);
  if (hBigBitmap) DeleteObject(hBigBitmap);
  DeleteDC(hBigWinGDC);
  hBigWinGDC = nullptr;
  hBigBitmap = nullptr;
  ghBitmapMonochrome = nullptr;
  pBigSurfaceBits = nullptr;
}

// Remakes the drawing surface at the current client size. If either the DC or the bitmap cannot be
// made, all the handles stay null, which is what the other methods test for.
void TBeam::NewBigWing() {
  const int width = ClientWidth();
  const int height = ClientHeight();
  // Rows of a DIB are padded to four bytes, so at one byte per pixel the rounded width is also the
  // row stride: 637 becomes 640.
  BigInfo.Header.biWidth = morvane::views::RoundUp4(width);
  // A negative height makes the DIB top-down, with row 0 first in memory.
  BigInfo.Header.biHeight = -height;
  FreeBigWing();
  hBigWinGDC = CreateCompatibleDC(nullptr);
  if (!hBigWinGDC) return;
  SetStretchBltMode(hBigWinGDC, COLORONCOLOR);
  void* bits = nullptr;
  hBigBitmap =
      CreateDIBSection(hBigWinGDC, reinterpret_cast<const BITMAPINFO*>(&BigInfo), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!hBigBitmap) {
    DeleteDC(hBigWinGDC);
    hBigWinGDC = nullptr;
    return;
  }
  // The DC's initial bitmap is kept for FreeBigWing to select back.
  ghBitmapMonochrome = SelectObject(hBigWinGDC, hBigBitmap);
  pBigSurfaceBits = bits;
}

// Fills `logpal` and `table` from the same entries, so the logical palette and the bitmaps' colour
// tables agree index by index.
void TBeam::ChoosePalette(RGBQUAD* table) {
  const ZEVHeader* header = Header();
  // Stays all zero when there is no client DC to ask.
  PALETTEENTRY system[256] = {};
  if (pClientDC) GetSystemPaletteEntries(*pClientDC, 0, 256, system);

  morvane::views::PaletteRequest request;
  request.scheme = Display.BeamColors;
  request.pixel_bits = morvane::Magnitude(header->Camera.PixelBits);
  request.max_pixel = Config->GetMaxPixel(header);
  request.scale = Display.Scale;
  request.lower = Display.LowerThreshold;
  request.upper = Display.UpperThreshold;
  request.scale_base = GetScaleBase();
  request.light_background = Display.LightBackground;
  request.view_2d = Display.BeamView2D;
  request.palette_base = Config->GetPaletteBase();
  request.system = system;

  // LOGPALETTE declares a single entry, so the buffer is sized by hand: 4 bytes of version and
  // count plus 256 entries of 4 bytes, 1028 in all.
  logpal = std::make_unique<unsigned char[]>(4 + 256 * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(logpal.get());
  palette->palVersion = 0x300;
  palette->palNumEntries = 256;
  morvane::views::BuildBeamPalette(morvane::views::SharedBeamColorTables(), request, palette->palPalEntry);
  morvane::views::PaletteToColorTable(palette->palPalEntry, table);
}

void TBeam::NewColors() {
  ChoosePalette(BigInfo.ColorTable);
  // The old palette must leave the DC before it is destroyed below.
  if (pPal && pClientDC) pClientDC->RestorePalette();
  pPal.reset();
  pPal = std::make_unique<TPalette>(reinterpret_cast<const LOGPALETTE*>(logpal.get()));
  if (pClientDC) {
    pClientDC->SelectObject(*pPal, false);
    pClientDC->RealizePalette();
  }
  // The surfaces store palette indices, so replacing the colour tables recolours the pixels
  // already there without redrawing them.
  if (HDC store = Framebuffer->GetWinGDC()) SetDIBColorTable(store, 0, 256, BigInfo.ColorTable);
  if (hBigWinGDC) SetDIBColorTable(hBigWinGDC, 0, 256, BigInfo.ColorTable);
  // The M2 plot draws with the beam window's colour table.
  if (morvane::M2PlotWindowServices* plot = Config ? Config->GetM2PlotWindow() : nullptr) plot->NewColors(this);
}

void TBeam::EvPaletteChanged(HWND changer) {
  // Realizing a palette can itself send this message; answering our own change would start an
  // endless round.
  if (changer != GetHandle()) NewColors();
}

void TBeam::DrawColorBarWing(HDC& surface) {
  if (!Display.ColorBar || !surface) return;
  const ZEVHeader* header = Header();
  const ComputationsStruct computations = Config->GetComputations();
  morvane::views::ColorBarRequest request;
  request.max_pixel = Config->GetMaxPixel(header);
  request.ac = header->AC;
  request.scale_base = GetScaleBase();
  request.scale = Display.Scale;
  request.energy_of_beam = computations.EnergyOfBeam;
  request.density_conv = computations.DensityConv;
  request.palette_base = Config->GetPaletteBase();
  const auto labels = morvane::views::ColorBarLabels(request);

  TDC dc(surface);
  TFont font("MS Sans Serif", -13, 0, 0, 0, FW_BOLD, DEFAULT_PITCH | FF_DONTCARE, false, false, false, DEFAULT_CHARSET);
  dc.SelectObject(font);
  const int old_mode = dc.SetBkMode(TRANSPARENT);
  const UINT old_align = dc.SetTextAlign(TA_LEFT | TA_TOP);
  // Needs at least one label. The first one's width sets the left edge of the whole column, and
  // its height the line spacing.
  const TSize first = dc.GetTextExtent(labels.front().text.c_str());
  const int x = ClientWidth() - first.cx;
  int y = 0;
  for (const auto& label : labels) {
    // Selects the colour by its index in the realized palette rather than by an RGB value.
    dc.SetTextColor(TColor(PALETTEINDEX(static_cast<WORD>(label.palette_index))));
    dc.TextOut(x, y, label.text.c_str());
    y += first.cy;
  }
  dc.SetBkMode(old_mode);
  dc.SetTextAlign(old_align);
  // `font` is destroyed before `dc`, so it has to be deselected here.
  dc.RestoreFont();
}

void TBeam::PaintPanZoom(HDC surface) {
  if (SPZ_Zoom == 0 || ClientWidth() <= 100 || !surface) return;
  const morvane::views::Navigator n =
      morvane::views::MakeNavigator(ClientWidth(), ClientHeight(), GetSPZRect(), framewidth, frameheight);
  TDC dc(surface);
  dc.SelectObject(whitepen);
  // LineTo leaves out its end point; each side starts on the pixel the previous one left out, and
  // closing the loop fills the last corner.
  auto outline = [&](const RECT& r) {
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.right, r.top);
    dc.LineTo(r.right, r.bottom);
    dc.LineTo(r.left, r.bottom);
    dc.LineTo(r.left, r.top);
  };
  outline(n.frame);
  outline(n.zoom);
  dc.RestorePen();
}

void TBeam::Paint(TDC&, bool, TRect&) {
  BitmapWidth = morvane::views::RoundUp4(BigInfo.Header.biWidth);
  char caption[64];
  switch (framenumber) {
    case 0:
      std::snprintf(caption, sizeof caption, "Real Time Frame");
      break;
    case -1:
      std::snprintf(caption, sizeof caption, "Gain Frame");
      break;
    case -2:
      std::snprintf(caption, sizeof caption, "Calibration Frame");
      break;
    case -3:
      std::snprintf(caption, sizeof caption, "Live Frame");
      break;
    case -4:
      std::snprintf(caption, sizeof caption, "PostProcess Frame");
      break;
    default:
      std::snprintf(caption, sizeof caption, "<Frame %d>", framenumber);
      break;
  }
  const bool valid = FrameValid();
  // The count given to strncat excludes the terminator, hence the extra 1: after "Gain Frame" 53
  // characters are free. The live frame is never marked invalid.
  if (!valid && framenumber != -3) std::strncat(caption, " - INVALID", sizeof caption - std::strlen(caption) - 1);
  const ZEVHeader* header = Header();
  // Either of the two flag bits is enough to show the frame's own comment as the caption.
  if (valid && (header->Flags & 6) != 0) {
    // One zeroed byte more than the field, so a comment that fills it completely is still
    // terminated.
    char comment[sizeof header->CommentLine + 1] = {};
    std::memcpy(comment, header->CommentLine, sizeof header->CommentLine);
    SetCaption(comment);
  } else {
    SetCaption(caption);
  }
  if (morvane::BottomStatusBarServices* status = Config->GetStatusBar())
    status->UpdateStatus(header->AC, header->RS, header->GC);
  Validate();
  // Posted for invalid frames too, because the capture can be held back until the display reports
  // that it is done.
  PostToParent(morvane::kDisplayDone, morvane::kDisplayDone, framenumber);
}
