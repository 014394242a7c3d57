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

// The process's working folder is `folder` while the object lives, so that a
// relative path the code under test writes lands where the test looks.
class InWorkingFolder {
 public:
  explicit InWorkingFolder(const std::filesystem::path& folder) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InWorkingFolder() {
    std::error_code ignored;
    std::filesystem::current_path(before_, ignored);
  }
  InWorkingFolder(const InWorkingFolder&) = delete;
  InWorkingFolder& operator=(const InWorkingFolder&) = delete;

 private:
  std::filesystem::path before_;
};

}  // namespace testing_kit
