#include "platform/ui/icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/colour.h"
#include "platform/gdi/pen_brush.h"
#include "platform/gdi/shapes.h"
#include "platform/win/kernel/last_error.h"

namespace {

// A program's own icon: found by number with any module, drawn where the
// drawing reached and transparent elsewhere; the first drawing of a number
// stays, so handles given out keep their picture.
TEST(Icon, AProgramsIconLoadsByNumberWithItsPicture) {
  ui::RegisterIcon(22103, [](HDC dc) {
    const RECT left{0, 0, 16, 32};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &left, red);
    DeleteObject(red);
  });
  const HICON icon = LoadIcon(reinterpret_cast<HINSTANCE>(std::uintptr_t{0x400000}), MAKEINTRESOURCE(22103));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCE(22103)), icon);
  EXPECT_EQ(ui::IconResource(icon), 22103);
  EXPECT_EQ(ui::IconSize(icon).cx, 32);
  std::vector<std::uint32_t> pixels;
  int size = 0;
  ASSERT_TRUE(ui::IconPixels(icon, pixels, size));
  ASSERT_EQ(size, 32);
  EXPECT_EQ(pixels[5 * 32 + 3], 0xFFFF0000u);  // red, opaque
  EXPECT_EQ(pixels[5 * 32 + 20], 0u);          // untouched: transparent

  ui::RegisterIcon(22103, [](HDC) {});
  ASSERT_TRUE(ui::IconPixels(icon, pixels, size));
  EXPECT_EQ(pixels[5 * 32 + 3], 0xFFFF0000u);

  EXPECT_EQ(ui::IconResource(LoadIcon(nullptr, IDI_HAND)), 32513);
  EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCE(22105)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_FALSE(ui::IconPixels(nullptr, pixels, size));
}

}  // namespace
