// One connection to a local (Unix) stream socket, as a user's program makes it.
#pragma once

#include <filesystem>
#include <string>

namespace testing_kit {

// Connects to `socket_path`, writes `requests` and reads until `lines`
// answer lines came or the peer closed; "no connection" when it could not
// connect.
std::string ExchangeLines(const std::filesystem::path& socket_path, const std::string& requests, long lines);

}  // namespace testing_kit
