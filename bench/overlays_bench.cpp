// The overlays the 2-D view draws over every frame: an aperture outline, the
// cursor lines and the cursor profiles, each drawn keeping the pixels beneath
// and restored, on a 1000 x 1000 surface showing a 2048 x 2048 frame, as during
// a drag. Reported as draws per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_beam.h"
#include "morvane/config/config.h"
#include "morvane/frame_store/frame.h"
#include "morvane/overlays/bw_aperture.h"
#include "morvane/overlays/bw_cursor.h"
#include "morvane/overlays/bw_profile.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/wingdi.h"

namespace {

// Times overlay drawing on a bitmap in memory, with no window involved. Scene builds an 8-bit grey
// DIB section, a matching palette and one synthetic frame, and its View plays both the beam and
// the frame store that the overlays are given. Each benchmark builds its Scene before the timed
// loop, then draws and restores in every iteration, so that each draw starts from the same
// surface.
constexpr int kSide = 1000;
constexpr int kFrame = 2048;

class View : public bench_kit::BenchBeam, public morvane::FrameBufferServices {
 public:
  RECT GetSPZRect() const override { return RECT{0, 0, kFrame, kFrame}; }
  // Maps frame pixels to bitmap pixels in floating point: frame point (1000, 1100) lands at about
  // (488.3, 537.1).
  void ConvertPixeltoBW(double px, double py, double& bx, double& by) const override {
    bx = px * kSide / kFrame;
    by = py * kSide / kFrame;
  }
  HPALETTE GetPalette() const override { return palette; }
  bool ValidFrame(int frame) override { return frame == 1; }
  ZEVHeader* GetInfo(int frame) override { return frame == 1 ? current->header : nullptr; }
  TFrame<short>* GetFramePtr(int frame) override { return frame == 1 ? current.get() : nullptr; }
  unsigned char* GetWinGPtr() override { return nullptr; }
  HPALETTE palette = nullptr;
  std::unique_ptr<TFrame<short>> current;
};

struct Scene {
  Scene() : config(nullptr, nullptr, nullptr, "", true) {
    // BITMAPINFO declares a single colour entry, so room for all 256 is allocated as raw bytes
    // behind the header.
    std::vector<unsigned char> info_bytes(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* info = reinterpret_cast<BITMAPINFO*>(info_bytes.data());
    // The negative height makes the bitmap top-down, so bits points at the top row. A width of
    // 1000 is a multiple of 4, so rows carry no padding.
    info->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kSide, -kSide, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<unsigned char> palette_bytes(4 + 256 * sizeof(PALETTEENTRY));
    auto* palette = reinterpret_cast<LOGPALETTE*>(palette_bytes.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
      const auto v = static_cast<BYTE>(i);
      info->bmiColors[i] = view.colours[i] = RGBQUAD{v, v, v, 0};
      palette->palPalEntry[i] = PALETTEENTRY{v, v, v, 0};
    }
    view.palette = CreatePalette(palette);
    dc = CreateCompatibleDC(nullptr);
    void* pixels = nullptr;
    bitmap = CreateDIBSection(dc, info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    bits = static_cast<unsigned char*>(pixels);
    previous = SelectObject(dc, bitmap);
    config.Display.CursorAxis = 1;
    // Copied after CursorAxis is set, so that the view and the configuration agree.
    view.display = config.Display;
    view.current = std::make_unique<TFrame<short>>(kFrame, kFrame, &config);
    view.current->header->Capture.CaptureSize = POINT{kFrame, kFrame};
    view.current->header->Camera.PixelBits = 12;
    view.current->header->PixelBitsFraction = 3;
    for (int y = 0; y < kFrame; ++y)
      for (int x = 0; x < kFrame; ++x) view.current->p[y][x] = static_cast<short>(((x * 7 + y * 3) & 4095) << 3);
    config.SetActiveBeam(&view);
  }
  // The old bitmap is selected back first, because GDI does not delete a bitmap that is still
  // selected into a DC. Deleting the bitmap also frees the memory behind bits.
  ~Scene() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DeleteObject(view.palette);
  }
  RECT rect() const { return RECT{0, 0, kSide, kSide}; }
  TConfig config;
  View view;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  unsigned char* bits = nullptr;
};

void BM_ApertureDrag(benchmark::State& state) {
  // Declared before the overlay, so it is destroyed after it: the overlay was given pointers into
  // the scene.
  Scene scene;
  BWAperture aperture(scene.rect(), scene.bits, &scene.view, &scene.config, RGB(255, 255, 255));
  ApertureStruct aper{};
  aper.DrawShape = static_cast<int>(state.range(0));
  aper.CenterXLoc = 1000;
  aper.CenterYLoc = 1100;
  aper.Major = 1200;
  aper.Minor = 700;
  aper.Rotation = 25;
  for (auto _ : state) {
    aperture.Draw(scene.dc, true, aper, &scene.view, 1);
    aperture.Restore(scene.dc);
  }
  state.counters["draws/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ApertureDrag)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_CursorAndProfilesDrag(benchmark::State& state) {
  Scene scene;
  BWCursor cursor(scene.rect(), scene.bits, &scene.config);
  BWProfile profile(scene.rect(), scene.bits, &scene.config);
  for (auto _ : state) {
    profile.Draw(scene.dc, true, 1000, 1100, &scene.view, 1, scene.config.GetDisplay(), 0);
    // About where View puts the frame point (1000, 1100) that the profile is drawn for.
    cursor.Draw(scene.dc, true, 489, 537);
    // Undone in reverse order: the cursor was drawn last, so the pixels it kept may include parts
    // of the profile.
    cursor.Restore(scene.dc);
    profile.Restore(scene.dc);
  }
  state.counters["draws/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CursorAndProfilesDrag)->Unit(benchmark::kMicrosecond);

}  // namespace
