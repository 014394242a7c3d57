// The texts of the capture library's string resources. A host program puts
// them into its own string table (winlayer::RegisterStringTable), as the
// library's messages are loaded from the program's module. 10015 takes the
// driver's version and the one required, 10017 the FPGA file's path.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/string_resource.h"

namespace components::capture {

inline constexpr winlayer::StringResource kCaptureStrings[] = {
    {10010, "The frame grabber driver does not answer for this board."},
    {10011, "No frame grabber board was found."},
    {10012, "The frame grabber's EPROM checksum is wrong."},
    {10013, "The frame grabber's interrupt does not work."},
    {10014, "The frame grabber's memory does not work."},
    {10015, "Frame grabber driver version %.2f found; version %.2f is needed."},
    {10016, "The frame grabber's FPGA could not be loaded."},
    {10017, "No FPGA configuration in '%s'."},
};

// The text of string resource `id` of the program; empty when there is none.
std::string LoadText(unsigned id);

// `text` with its conversions ("%.2f", "%s", "%%") filled from the
// arguments in order; any other '%' stays as it stands. Resource texts are
// data, so they are never handed to printf as a format.
std::string FillNumbers(std::string_view text, double first, double second);
std::string FillText(std::string_view text, std::string_view argument);

}  // namespace components::capture
