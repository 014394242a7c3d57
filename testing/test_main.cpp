// Main of every test executable. Each test runs with WIN_LAYER_HOME pointing at a
// fresh private folder, so registry files, sockets and lock files of one test
// never meet another's, and nothing is left behind.
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace {

class FreshLayerHome : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    home_ = std::make_unique<testing_kit::TempDir>("winlayer");
    ::setenv("WIN_LAYER_HOME", home_->path().c_str(), 1);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    ::unsetenv("WIN_LAYER_HOME");
    home_.reset();
  }
  std::unique_ptr<testing_kit::TempDir> home_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshLayerHome);  // gtest takes ownership
  return RUN_ALL_TESTS();
}
