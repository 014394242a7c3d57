/*
 * Chooses and starts a back-end, and writes windows as PNG, where the two screenshot functions
 * differ only in the source of their pixels and share WritePngOf.
 */
#include "platform/present/presenter.h"

#include <cstdlib>
#include <string_view>

#include "platform/gdi/png.h"
#include "platform/present/internal/headless_presenter.h"
#include "platform/present/internal/sdl_presenter.h"
#include "platform/win/kernel/last_error.h"

namespace present {
namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  // A variable that is set but empty counts as not set.
  return value && *value;
}

bool WritePngOf(const std::shared_ptr<gdi::Surface32>& surface, const std::filesystem::path& path) {
  if (!surface) {
    // A null surface is the only failure given a code here; WritePng answers for its own.
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  return gdi::WritePng(*surface, path);
}

}  // namespace

PresenterKind KindFromEnvironment() {
  if (const char* choice = std::getenv("WIN_LAYER_PRESENTER")) {
    if (std::string_view(choice) == "headless") return PresenterKind::kHeadless;
    // Any other value, such as "SDL" in capitals, is ignored and the display variables decide.
    if (std::string_view(choice) == "sdl") return PresenterKind::kSdl;
  }
  return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") ? PresenterKind::kSdl : PresenterKind::kHeadless;
}

std::unique_ptr<Presenter> StartPresenter(PresenterKind kind) {
  if (kind == PresenterKind::kSdl) {
    // A null falls through to headless, so kind() of the result may differ from the kind asked
    // for.
    if (std::unique_ptr<Presenter> sdl = internal::MakeSdlPresenter()) return sdl;
  }
  return internal::MakeHeadlessPresenter();
}

bool Screenshot(HWND hwnd, const std::filesystem::path& path) {
  return WritePngOf(internal::CopyOfWindowSurface(hwnd), path);
}

bool ScreenshotShown(Presenter& presenter, HWND hwnd, const std::filesystem::path& path) {
  return WritePngOf(presenter.ReadBack(hwnd), path);
}

}  // namespace present
