// Tablix's forms on a real X server with the bench: the picture program
// starts Tablix's forms as the program does, photographs the main form with
// both sliders, the splash and the settings form into
// <build>/screenshots/tablix_forms to be looked at, clicks and types into
// the settings form's disabled fields, which take neither, pages the table's
// slider on, which moves the bench's table, and types Right on the wheels'
// slider through the display, quickly and held, after which the bench's
// wheels stand where the slider and its boxes say; types a density a slot
// pair gives exactly, and takes new steps per mm by the settings' OK.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/picture_test.h"
#include "testing/x_server.h"

namespace {

using Display = testing_kit::PictureTest;

TEST_F(Display, TheFormsAreShownAndTheSlidersMoveTheStages) {
  const std::filesystem::path out = TABLIX_FORMS_SCREENSHOTS;
  if (!Photograph(TABLIX_FORMS_PICTURE, out, TABLIX_LSAN_SUPPRESSIONS)) return;
  const struct {
    const char* file;
    std::uint32_t width, height;
  } pictures[] = {{"home.png", 800, 200},    {"main.png", 0, 0},       {"main-moved.png", 0, 0},
                  {"main-wheels.png", 0, 0}, {"main-steps.png", 0, 0}, {"setup.png", 0, 0}};
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.file);
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(testing_kit::PngSize(out / picture.file, w, h));
    if (picture.width) {
      EXPECT_EQ(w, picture.width);
      EXPECT_EQ(h, picture.height);
    }
  }
  // The disabled groups' fields took neither the click nor the typing.
  std::ifstream clicked(out / "setup-clicked.txt");
  std::vector<std::string> fields;
  for (std::string name, before, after; clicked >> name;) {
    int focused = -1;
    clicked >> focused >> before >> after;
    SCOPED_TRACE(name);
    EXPECT_EQ(focused, 0);
    EXPECT_EQ(after, before);
    fields.push_back(name);
  }
  EXPECT_EQ(fields, (std::vector<std::string>{"SStepsMM", "SZFix"}));

  // A page of 50 mm from the 200 mm the start takes without a stored place.
  std::int64_t before = 0, after = 0;
  double shown = 0;
  std::ifstream(out / "table.txt") >> before >> after >> shown;
  EXPECT_EQ(before, 2500);
  EXPECT_EQ(after, 5000);
  EXPECT_DOUBLE_EQ(shown, 250.0);

  // Before the keys, after three quick ones, after the held one (to the
  // clearest), after 2.45 typed.
  struct Wheels {
    int position = -1, bench_a = -1, bench_b = -1, bar_a = -1, bar_b = -1, box_a = -1, box_b = -1;
    double shown = -1, density = -2;
  };
  std::ifstream file(out / "wheels.txt");
  std::vector<Wheels> lines;
  for (Wheels w; file >> w.position >> w.bench_a >> w.bench_b >> w.bar_a >> w.bar_b >> w.box_a >> w.box_b >> w.shown >>
                 w.density;) {
    lines.push_back(w);
  }
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].position, lines[0].position + 3);
  EXPECT_EQ(lines[2].position, 36);
  EXPECT_DOUBLE_EQ(lines[3].density, 2.45);
  for (const Wheels& w : lines) {
    SCOPED_TRACE(w.position);
    EXPECT_EQ(w.bench_a, w.bar_a);
    EXPECT_EQ(w.bench_b, w.bar_b);
    EXPECT_EQ(w.box_a, w.bar_a);
    EXPECT_EQ(w.box_b, w.bar_b);
    EXPECT_DOUBLE_EQ(w.shown, w.density);
  }

  // 100 steps per mm taken by OK: nothing moved, the edit shows the steps on the new scale.
  std::int64_t table_before = -1, table_after = -2;
  std::int32_t position = 0, min = 0, max = 0;
  double value = 0, min_value = 0, max_value = 0;
  std::ifstream(out / "steps.txt") >> table_before >> table_after >> position >> min >> max >> value >> min_value >>
      max_value;
  EXPECT_EQ(table_after, table_before);
  EXPECT_DOUBLE_EQ(value, position / 100.0);
  EXPECT_DOUBLE_EQ(min_value, min / 100.0);
  EXPECT_DOUBLE_EQ(max_value, max / 100.0);
}

}  // namespace
