/*
 * Checks that the layer's home folder follows WIN_LAYER_HOME, and its program folder
 * WIN_LAYER_PROGRAM_DIR while that is set.
 */
#include "platform/win/kernel/layer_home.h"

#include <sys/stat.h>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

TEST(LayerHome, EachTestHasItsOwnPrivateRoot) {
  const char* home = std::getenv("WIN_LAYER_HOME");
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(winlayer::LayerHome(), std::filesystem::path(home));
  std::filesystem::path run = winlayer::LayerDir("run");
  struct stat info {};
  ASSERT_EQ(::stat(run.c_str(), &info), 0);
  // The mask keeps the permission bits alone: 0700 lets the owner in and nobody else.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(LayerHome, ProgramDirFollowsTheOverride) {
  ::setenv("WIN_LAYER_PROGRAM_DIR", "/opt/beam", 1);
  EXPECT_EQ(winlayer::ProgramDir(), std::filesystem::path("/opt/beam"));
  ::unsetenv("WIN_LAYER_PROGRAM_DIR");
  EXPECT_TRUE(std::filesystem::exists(winlayer::ProgramDir() / "win_tests"));
}

}  // namespace
