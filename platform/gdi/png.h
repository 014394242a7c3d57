// PNG dumps of surfaces, for tests and screenshots. An 8-bit surface becomes a
// palette PNG with its colour table (its indices kept), a 32-bit one an RGB PNG.
#pragma once

#include <filesystem>

#include "platform/gdi/gdi_objects.h"
#include "platform/win/kernel/windef.h"

namespace gdi {

class Surface;

// Each returns false and sets the last-error code when the file cannot be
// written or there is nothing to dump.
[[nodiscard]] bool WritePng(const Surface& surface, const std::filesystem::path& path);
[[nodiscard]] bool WritePng(HBITMAP bitmap, const std::filesystem::path& path);
// The DC's surface (the selected bitmap of a memory DC).
[[nodiscard]] bool WritePng(HDC dc, const std::filesystem::path& path);

}  // namespace gdi
