// The product names of the frame-grabber boards, by string resource number,
// and the one rule from a board model to its name's number. They belong in
// the program's string table, which the start-up code registers; the driver
// access and the caption read them by number.
//
//   LoadString(nullptr, morvane::driver::BoardNameId(708), name, sizeof name);  // "Zentra-708"
#pragma once

#include <cstdint>

#include "platform/win/string_resource.h"

namespace morvane::driver {

// The name of a board of no known model.
inline constexpr UINT kBoardNameBase = 31000;

inline constexpr winlayer::StringResource kBoardNameStrings[] = {
    {31000, "Zentra"},     {31003, "Zentra-8"},   {31004, "Zentra-10"},  {31005, "Zentra-12"},  {31007, "Zentra-700"},
    {31008, "Zentra-708"}, {31010, "Zentra-710"}, {31012, "Zentra-712"}, {31014, "Zentra-714"},
};

// The name of a board model: kBoardNameBase + model / 100 for 300, 400 and
// 500, + 7 for 700, + the last digits for the other 700 series boards;
// `unknown` for any other model.
constexpr UINT BoardNameId(std::int32_t model, UINT unknown = kBoardNameBase) {
  switch (model) {
    case 300:
    case 400:
    case 500:
      return kBoardNameBase + static_cast<UINT>(model / 100);
    case 700:
      return kBoardNameBase + 7;
    case 708:
    case 710:
    case 712:
    case 714:
      return kBoardNameBase + static_cast<UINT>(model - 700);
    default:
      return unknown;
  }
}

// The name of a board's series, by the hundreds of its model alone (the
// driver's version check names the board so).
constexpr UINT BoardSeriesNameId(std::int32_t model) { return kBoardNameBase + static_cast<UINT>(model / 100); }

}  // namespace morvane::driver
