// The captions of the beam-results panel by their resource number; a
// number without a text gives an empty caption.
#pragma once

#include <string>

namespace components::display {

inline constexpr int kCaptionSeparator = 9999;

std::string BeamResultCaption(int id);

}  // namespace components::display
