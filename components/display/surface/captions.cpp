/*
 * Turns a resource number into its caption by scanning a constant table from the top, so the
 * entries need no order, but a number entered twice would show only its first text.
 */
#include "components/display/surface/captions.h"

#include <utility>

namespace components::display {
namespace {

constexpr std::pair<int, const char*> kCaptions[] = {
    {9999, ""},
    {20000, "Total"},
    {20001, "Peak"},
    {20002, "Minimum"},
    {20003, "Peak X"},
    {20004, "Peak Y"},
    {20005, "Centroid X"},
    {20006, "Centroid Y"},
    {20007, "Width X"},
    {20008, "Width Y"},
    {20009, "Diameter"},
    {20010, "Widths by"},
    {20020, "Z Location"},
    {20021, "Filter"},
    {20030, "Azimuth"},
    {20031, "Ellipticity"},
    {20032, "Eccentricity"},
    {20040, "Eff. Power"},
    {20041, "Fract. Power"},
    {20042, "Cross Area"},
    {20043, "Irrad. Area"},
    {20044, "Avg. Power"},
    {20045, "Flatness"},
    {20046, "Beam Unif."},
    {20047, "Plateau Unif."},
    {20048, "Edge Steep."},
    {20050, "Maximum"},
    {20064, "Gauss Height"},
    {20065, "Correlation"},
    {20066, "Deviation"},
};

}  // namespace

// The text is copied into a new string, so the caller may change the result without touching the
// table.
std::string BeamResultCaption(int id) {
  for (const auto& [number, text] : kCaptions)
    if (number == id) return text;
  return {};
}

}  // namespace components::display
