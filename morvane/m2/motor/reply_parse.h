// Reading the motor controller's replies, which come from outside: each
// parser takes a NUL-terminated buffer of at most `size` bytes (it never
// reads past it) and answers nothing when the reply is not what it looks for.
// A blank in a form stands for any run of white space (none included), and
// the number may start with white space and a sign, as scanf reads them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace morvane::m2 {

// The number after `form` at the start of the reply ("P=%d", "B=%d",
// "0009 X First rate: %d"); none when the text differs or no number follows
// or it does not fit in 32 bits.
std::optional<int> ScanNumber(const char* reply, std::size_t size, std::string_view form);

// Whether the reply holds `word` anywhere before its end.
bool Contains(const char* reply, std::size_t size, std::string_view word);

}  // namespace morvane::m2
