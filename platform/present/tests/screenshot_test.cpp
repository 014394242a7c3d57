// Choosing the presenter, and screenshots of windows without a display.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gdi/wingdi.h"
#include "platform/present/presenter.h"
#include "platform/present/tests/png_reader.h"
#include "testing/test_window.h"
#include "platform/win/windows.h"
#include "testing/message_pump.h"
#include "testing/temp_dir.h"

namespace {

using win_test::TestWindow;
using win_test::WindowOptions;

// Sets or clears an environment variable for the test's span.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string before anything changes, because setenv or unsetenv
    // may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    // A null value removes the variable, while "" leaves it set but empty; the cases below rely on
    // that difference.
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // had_ rather than an empty old_ decides here, so a variable that was set to "" comes back as ""
  // and is not removed.
  ~ScopedEnv() {
    if (had_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; string literals do.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(Presenter, TheEnvironmentChoosesTheBackEnd) {
  const struct {
    const char* display;
    const char* wayland;
    const char* choice;
    present::PresenterKind kind;
  } kCases[] = {
      {nullptr, nullptr, nullptr, present::PresenterKind::kHeadless},
      {":0", nullptr, nullptr, present::PresenterKind::kSdl},
      {nullptr, "wayland-0", nullptr, present::PresenterKind::kSdl},
      {"", nullptr, nullptr, present::PresenterKind::kHeadless},  // set but empty
      {":0", nullptr, "headless", present::PresenterKind::kHeadless},
      {nullptr, nullptr, "sdl", present::PresenterKind::kSdl},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << (c.display ? c.display : "-") << " " << (c.choice ? c.choice : "-"));
    // All three variables are set or cleared for each case, so the machine's own display can't
    // sway the result, and they are restored at the end of each pass.
    ScopedEnv display("DISPLAY", c.display);
    ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
    ScopedEnv choice("WIN_LAYER_PRESENTER", c.choice);
    EXPECT_EQ(present::KindFromEnvironment(), c.kind);
  }
}

TEST(Presenter, WithoutADisplaySdlFallsBackToHeadless) {
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  // A driver named here, such as SDL's dummy one, could let SDL start without a display, and then
  // there would be no fallback to see.
  ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
  std::unique_ptr<present::Presenter> presenter = present::StartPresenter(present::PresenterKind::kSdl);
  ASSERT_NE(presenter, nullptr);
  EXPECT_EQ(presenter->kind(), present::PresenterKind::kHeadless);
}

TEST(Presenter, AScreenshotIsTheWholeWindowFrameIncluded) {
  std::unique_ptr<present::Presenter> presenter = present::StartPresenter(present::PresenterKind::kHeadless);
  ASSERT_EQ(presenter->kind(), present::PresenterKind::kHeadless);
  TestWindow window({}, WindowOptions{WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, nullptr, {0, 0, 200, 120}, "Shot"});
  TestWindow child({}, WindowOptions{WS_CHILD | WS_VISIBLE, 0, window, {10, 10, 30, 30}});
  // Waiting messages are handled before the direct drawing below, so that a pending paint doesn't
  // later cover the red.
  testing_kit::PumpWaiting();
  HDC dc = GetDC(child);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const RECT all{0, 0, 20, 20};
  FillRect(dc, &all, red);
  // The brush was passed to FillRect and never selected into the DC, so it can be deleted before
  // the DC is released.
  DeleteObject(red);
  ReleaseDC(child, dc);

  testing_kit::TempDir dir("shot");
  ASSERT_TRUE(present::Screenshot(child, dir.path() / "window.png"));  // a child gives its top-level window
  present_test::Image image;
  ASSERT_TRUE(present_test::ReadPng(dir.path() / "window.png", image));
  EXPECT_EQ(image.width, 200);
  EXPECT_EQ(image.height, 120);
  // The client area starts at (4, 23) in the frame and the child at (10, 10) in it, so its first
  // pixel is (14, 33). Pixels read as 0xRRGGBB, unlike a COLORREF, where this red is 0x0000FF.
  EXPECT_EQ(image.At(4 + 10, 23 + 10), 0xFF0000u);
  EXPECT_EQ(image.At(4 + 29, 23 + 29), 0xFF0000u);
  // The child is 20 pixels wide and high, from 10 to 29; its right and bottom edges at 30 are
  // exclusive, so (34, 53) lies just outside.
  EXPECT_NE(image.At(4 + 30, 23 + 30), 0xFF0000u);
  EXPECT_EQ(image.At(100, 6), 0x000080u);  // the caption
  std::shared_ptr<gdi::Surface32> shown = presenter->ReadBack(window);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->PixelAt(4 + 10, 23 + 10), 0xFF0000u);

  EXPECT_FALSE(present::Screenshot(nullptr, dir.path() / "none.png"));
}

}  // namespace
