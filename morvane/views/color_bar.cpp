/*
 * Builds the labels from the top down: pixel values are shifted right by the clamped scale and
 * raised by the base, then written as counts or, when the beam energy is not zero, multiplied by
 * the density factor.
 */
#include "morvane/views/color_bar.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "morvane/lib/number_text.h"

namespace morvane::views {

namespace {

// The top labels take the palette's entry 130 itself, whatever the base.
constexpr int kTopLabelEntry = 130;

std::string Text(std::int64_t value, const ColorBarRequest& request) {
  char text[32];
  if (request.energy_of_beam == 0.0) {
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  } else {
    EngNotation(static_cast<double>(value) * request.density_conv, text);
  }
  return text;
}

}  // namespace

std::vector<ColorBarLabel> ColorBarLabels(const ColorBarRequest& request) {
  const int shift = std::clamp(request.scale, 0, 30);
  const std::int64_t max_pixel = request.max_pixel;
  const std::int64_t ac = request.ac > 0 ? request.ac : 0;
  const std::int64_t base = request.scale_base;
  const std::int64_t span = max_pixel >> shift;

  std::vector<ColorBarLabel> labels;
  labels.push_back({Text(base + ((max_pixel - ac) >> shift) - 1, request), kTopLabelEntry});
  labels.push_back({Text(base + ((max_pixel - max_pixel / 64 - ac) >> shift), request), kTopLabelEntry});
  for (int b = 0; b < 16; ++b) {
    // With max_pixel 4096 and scale 2, span is 1024, so the values fall from base + 960 in steps
    // of 64 to base itself. A span below 16 makes the step 0 and all sixteen values equal.
    labels.push_back({Text(base + (15 * span) / 16 - b * (span / 16), request), request.palette_base + 120 - 8 * b});
  }
  return labels;
}

}  // namespace morvane::views
