// The product names of the frame-grabber boards, by string resource number
// (31000 + model / 100, and 31000 + the model's last digits in the 700
// series). They belong in the program's string table, which the start-up
// code registers; the driver access reads them by number.
#pragma once

#include "platform/win/string_resource.h"

namespace morvane::driver {

inline constexpr winlayer::StringResource kBoardNameStrings[] = {
    {31000, "Zentra"},     {31003, "Zentra-8"},   {31004, "Zentra-10"},  {31005, "Zentra-12"},  {31007, "Zentra-700"},
    {31008, "Zentra-708"}, {31010, "Zentra-710"}, {31012, "Zentra-712"}, {31014, "Zentra-714"},
};

}  // namespace morvane::driver
