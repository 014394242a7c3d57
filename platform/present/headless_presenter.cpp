/*
 * Answers read-back from the window's own surface with no display involved: CopyOfWindowSurface
 * climbs to the top-level window, paints its frames and copies the pixels.
 */
#include "platform/present/internal/headless_presenter.h"

#include <cstring>

#include "platform/gdi/window_dc.h"
#include "platform/present/internal/window_tree.h"

namespace present::internal {
namespace {

class HeadlessPresenter final : public Presenter {
 public:
  HeadlessPresenter() { gdi::InstallWindowDrawing(); }
  PresenterKind kind() const override { return PresenterKind::kHeadless; }
  std::shared_ptr<gdi::Surface32> ReadBack(HWND hwnd) override { return CopyOfWindowSurface(hwnd); }
};

}  // namespace

std::unique_ptr<Presenter> MakeHeadlessPresenter() { return std::make_unique<HeadlessPresenter>(); }

std::shared_ptr<gdi::Surface32> CopyOfWindowSurface(HWND hwnd) {
  const HWND top = TopLevelWindowOf(hwnd);
  if (!top) return nullptr;
  // Comes before the copy, which would otherwise lack frames still waiting to be painted.
  gdi::PaintFrames(top);
  std::shared_ptr<gdi::Surface32> surface = gdi::WindowSurface(top);
  if (!surface) return nullptr;
  auto copy = gdi::Surface32::Create(surface->width(), surface->height(), gdi::RowOrder::kTopDown);
  const auto bytes = static_cast<std::size_t>(surface->width()) * 4;
  // The copy is made top-down whatever the source's order, so rows are matched by index; a width
  // of 100 pixels gives 400 bytes a row.
  for (int y = 0; y < surface->height(); ++y) std::memcpy(copy->Row(y), surface->Row(y), bytes);
  return copy;
}

}  // namespace present::internal
