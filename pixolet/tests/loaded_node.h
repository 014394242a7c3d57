// The node library loaded once per test suite into this test program, which
// exports the manager functions and so is the node's host; runs of the node
// with fresh output handles. Shared by the node's tests in this folder.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/lvhost/arrays.h"
#include "platform/lvhost/handle.h"
#include "platform/lvhost/node_library.h"

namespace pixolet_test {

class LoadedNodeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    lvhost::NodeOpenResult opened = lvhost::NodeLibrary::Open(PIXOLET_LIBRARY);
    ASSERT_NE(opened.node, nullptr) << opened.error;
    node_ = opened.node.release();
  }
  static void TearDownTestSuite() {
    delete node_;
    node_ = nullptr;
  }
  void SetUp() override { ASSERT_NE(node_, nullptr); }

  struct Outputs {
    lvhost::MgErr error;
    lvhost::OwnedHandle pixels;
    lvhost::OwnedHandle colours;
  };

  // Runs the node on `input` (a string handle, or anything the host may pass).
  static Outputs Run(lvhost::UHandle input) {
    Outputs outputs{0, lvhost::NewArrayHandle(2), lvhost::NewArrayHandle(1)};
    outputs.error = node_->Run(input, outputs.pixels.get(), outputs.colours.get());
    return outputs;
  }
  static Outputs Run(const std::vector<std::uint8_t>& bytes) {
    lvhost::OwnedHandle input = lvhost::NewStringHandle(bytes);
    return Run(input.get());
  }

  // Both outputs as the host made them: empty arrays.
  static void ExpectUntouched(const Outputs& outputs) {
    EXPECT_EQ(lvhost::HandleSize(outputs.pixels.get()), 8u);
    EXPECT_EQ(lvhost::HandleSize(outputs.colours.get()), 4u);
    const auto pixels = lvhost::ReadU8Array2D(outputs.pixels.get());
    const auto colours = lvhost::ReadU32Array1D(outputs.colours.get());
    ASSERT_TRUE(pixels && colours);
    EXPECT_EQ(pixels->rows, 0);
    EXPECT_EQ(pixels->columns, 0);
    EXPECT_TRUE(colours->empty());
  }

  static inline lvhost::NodeLibrary* node_ = nullptr;
};

}  // namespace pixolet_test
