#include <benchmark/benchmark.h>

#include <vector>

#include "platform/gdi/wingdi.h"

namespace {

// One memory DC holding an 8-bit top-down DIB section with a grey table.
struct Surface8Dc {
  Surface8Dc(int width, int height) {
    std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
    bmi->bmiHeader = BITMAPINFOHEADER{40, width, -height, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    auto* table = reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER));
    for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    dc = CreateCompatibleDC(nullptr);
    void* memory = nullptr;
    bitmap = CreateDIBSection(dc, bmi, DIB_RGB_COLORS, &memory, nullptr, 0);
    bits = static_cast<std::uint8_t*>(memory);
    old = SelectObject(dc, bitmap);
    SetStretchBltMode(dc, COLORONCOLOR);
  }
  ~Surface8Dc() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  std::uint8_t* bits;
};

// The 2-D beam view's picture: a camera frame of palette indices shrunk into
// the window's surface every frame.
void BM_StretchBlt8To8(benchmark::State& state) {
  const int source_side = static_cast<int>(state.range(0));
  Surface8Dc source(source_side, source_side);
  for (int i = 0; i < source_side * source_side; ++i) source.bits[i] = static_cast<std::uint8_t>(i * 7);
  Surface8Dc dest(800, 600);
  for (auto _ : state) {
    StretchBlt(dest.dc, 0, 0, 800, 600, source.dc, 0, 0, source_side, source_side, SRCCOPY);
    benchmark::DoNotOptimize(dest.bits[0]);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * 800 * 600);
}
BENCHMARK(BM_StretchBlt8To8)->Arg(2048)->Arg(640);

}  // namespace
