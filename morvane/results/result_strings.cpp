/*
 * Supplies the wording behind the numeric label ids of the row tables and the column titles, so
 * rows are chosen by number and worded here. The wording is also read by code: the window looks
 * for "Total" in a label before it puts separators into a raw count.
 */
#include "morvane/results/result_rows.h"

namespace morvane {

// A new entry needs the 42 raised here and in the header. A hex escape such as \xB2 runs on
// through hex digits, so the character after it must not be one.
const winlayer::StringResource kResultStrings[42] = {
    // Sections and their rows.
    {30000, "--Quantitative--"},
    {30003, "Total"},
    {30005, "Peak"},
    {30006, "Min"},
    {30011, "Width X"},
    {30012, "Width Y"},
    {30014, "Z Location"},
    {30500, "--Statistics------------"},
    {30501, "Samples"},
    {30760, "--Real Time M\xB2----------"},
    {30700, "--Laser------------"},
    {30701, "Number in Run"},
    {30702, "Waist Width X"},
    {30703, "Waist Width Y"},
    {30704, "Divergence X"},
    {30705, "Divergence Y"},
    {30706, "Divergence X*"},
    {30707, "Divergence Y*"},
    {30708, "Waist Loc X"},
    {30709, "Waist Loc Y"},
    {30710, "M\xB2 X"},
    {30711, "M\xB2 Y"},
    {30712, "K X"},
    {30713, "K Y"},
    {30714, "BPP X"},
    {30715, "BPP Y"},
    {30716, "Astigmatism"},
    {30717, "Asymmetry"},
    {30718, "Rayleigh X"},
    {30719, "Rayleigh Y"},
    {30750, "--After Lens------------"},
    // The sub-labels of the quantitative heading, by beam-width method.
    {15051, "4 Sigma"},
    {15075, "90/10 Knife Edge"},
    {15052, "Knife Edge"},
    {30001, "%.2f %% of Energy"},
    {30002, "%.2f %% of Peak"},
    // Column titles (the label column's, 30600, is empty).
    {30601, "Current"},
    {30602, "Mean"},
    {30603, "Deviation"},
    {30604, "Minimum"},
    {30605, "Maximum"},
    {30606, "Units"},
};

}  // namespace morvane
