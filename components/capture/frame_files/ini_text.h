// INI text held in memory: sections in square brackets, "key=value" lines,
// read up to the first zero byte. Section and key names match without regard
// to case; the value is everything after the first equals sign.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace components::capture {

class IniText {
 public:
  explicit IniText(std::string_view text);
  // The value of the first such key, none when absent.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  std::string String(std::string_view section, std::string_view key) const;
  int Integer(std::string_view section, std::string_view key) const;  // 0 when absent or not a number
  double Decimal(std::string_view section, std::string_view key) const;

 private:
  struct Entry {
    std::string section, key, value;
  };
  std::vector<Entry> entries_;
};

}  // namespace components::capture
