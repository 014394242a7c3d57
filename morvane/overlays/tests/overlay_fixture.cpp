/*
 * Builds the drawing surface and beam window state the overlay tests share. A Surface selects a
 * DIB section into a memory DC and keeps the raw pointer, so GDI calls and direct byte access
 * reach the same memory. OverlayTest points the beam window at that surface's palette and
 * rectangle and loads a frame of zeros; ShowRegion and FollowEllipse then adjust that state.
 */
#include "morvane/overlays/tests/overlay_fixture.h"

#include <random>

#include "platform/gdi/wingdi.h"

namespace overlay_test {

namespace {

// RGBQUAD lists blue first, so {0, 0, 255, 0} is red and {0, 255, 255, 0} is yellow.
RGBQUAD ColourOf(int i) {
  if (i == kLightRed) return RGBQUAD{0, 0, 255, 0};
  if (i == kYellow) return RGBQUAD{0, 255, 255, 0};
  const auto v = static_cast<BYTE>(i);
  return RGBQUAD{v, v, v, 0};
}

}  // namespace

// Rows of an 8-bit DIB are padded to four bytes: a width of 13 gives a stride of 16.
Surface::Surface(int width, int height) : width_(width), height_(height), stride_((width + 3) & ~3) {
  std::vector<unsigned char> info_bytes(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* info = reinterpret_cast<BITMAPINFO*>(info_bytes.data());
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = width;
  // The negative height puts row 0 at the start of the bits, as the y * stride_ + x indexing
  // expects.
  info->bmiHeader.biHeight = -height;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = 8;
  info->bmiHeader.biCompression = BI_RGB;
  for (int i = 0; i < 256; ++i) info->bmiColors[i] = ColourOf(i);
  dc_ = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(dc_, info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bits_ = static_cast<unsigned char*>(bits);
  previous_ = SelectObject(dc_, bitmap_);

  // LOGPALETTE declares a single entry after its 4-byte head, so room for 256 is allocated by
  // hand.
  std::vector<unsigned char> palette_bytes(4 + 256 * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(palette_bytes.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = 256;
  for (int i = 0; i < 256; ++i) {
    const RGBQUAD c = ColourOf(i);
    palette->palPalEntry[i] = PALETTEENTRY{c.rgbRed, c.rgbGreen, c.rgbBlue, 0};
  }
  palette_ = CreatePalette(palette);
}

Surface::~Surface() {
  // The bitmap has to leave the DC first, since GDI does not delete a bitmap that is still
  // selected.
  SelectObject(dc_, previous_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
  DeleteObject(palette_);
}

void Surface::Fill(unsigned char value) { std::fill_n(bits_, stride_ * height_, value); }

void Surface::FillRandom(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> value(1, 249);
  for (int i = 0; i < stride_ * height_; ++i) bits_[i] = static_cast<unsigned char>(value(rng));
}

std::vector<POINT> Surface::PointsOf(unsigned char value) const {
  std::vector<POINT> points;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (At(x, y) == value) points.push_back(POINT{x, y});
  return points;
}

OverlayTest::OverlayTest(int width, int height) : surface_(width, height) {
  config_ = MakeConfig();
  beam_.display = config_->GetDisplay();
  beam_.display.CursorAxis = 0;
  config_->SetActiveBeam(&beam_);
  config_->SetComputations(&computations_);
  frames_ = std::make_unique<testing_kit::FakeFrameStore>(config_.get());
  beam_.palette = surface_.palette();
  beam_.client_rect = surface_.rect();
  beam_.zoom_rect = surface_.rect();
  // Comes after frames_ is made, since LoadFrame goes through it.
  LoadFrame(1, width, height, [](int, int) { return 0; });
}

TFrame<short>& OverlayTest::LoadFrame(int number, int cols, int rows, int (*pixel)(int x, int y)) {
  testing_kit::TestFrame source(cols, rows);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) source.SetCounts(x, y, pixel(x, y));
  TFrame<short>& frame = frames_->Load(number, source);
  frame.header->Camera.PixelBits = 12;
  return frame;
}

void OverlayTest::ShowRegion(RECT region, int zoom) {
  beam_.zoom_rect = region;
  beam_.zoom = zoom;
}

void OverlayTest::FollowEllipse(double rotation) {
  // Needed besides the rotation, because the constructor sets CursorAxis to 0.
  beam_.display.CursorAxis = 1;
  computations_.done_results.Ellip.Rotation = rotation;
}

}  // namespace overlay_test
