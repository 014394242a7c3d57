// A private temporary folder (mode 0700, made with mkdtemp) that is removed with
// everything in it when the object goes away.
#pragma once

#include <filesystem>
#include <string_view>

namespace testing_kit {

class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "beam");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace testing_kit
