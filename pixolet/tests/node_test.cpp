// The node loaded into this test program, which exports the manager functions
// and so is the node's host.
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "pixolet/tests/loaded_node.h"
#include "pixolet/tests/packed_dib_builder.h"
#include "platform/lvhost/arrays.h"
#include "platform/lvhost/handle.h"
#include "platform/lvhost/node_library.h"
#include "platform/win/module.h"

namespace {

using pixolet_test::DibShape;
using pixolet_test::MakePackedDib;

class NodeTest : public pixolet_test::LoadedNodeTest {};

TEST_F(NodeTest, HeaderRecordHoldsItsFiveWordsAndTheEntryTable) {
  std::uint8_t bytes[sizeof(lvhost::NodeHeader)];
  std::memcpy(bytes, &node_->header(), sizeof bytes);
  const std::uint8_t kWords[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0x43, 0x49, 0x4E, 0x20, 4, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes, kWords, sizeof kWords), 0);
  const void* table = nullptr;
  // The table pointer follows the sixteen bytes compared above. It is copied out because a byte
  // buffer need not be aligned for a pointer.
  std::memcpy(&table, bytes + 16, sizeof table);
  EXPECT_EQ(table, node_->header().entry_table);

  auto get_header = winlayer::ProcAs<lvhost::GetNodeHeaderRoutine>(GetProcAddress(node_->module(), "GetLVSBHeader"));
  ASSERT_NE(get_header, nullptr);
  // Comparing addresses shows that the exported routine returns the very record the host holds,
  // not an equal copy.
  EXPECT_EQ(get_header(), &node_->header());
  EXPECT_EQ(GetProcAddress(node_->module(), "NodeRun"), nullptr);  // reached only through the table
}

TEST_F(NodeTest, SmallRoutinesAndProperties) {
  for (int slot : {0, 1, 2, 6}) EXPECT_EQ(node_->CallEmptySlot(slot), 0) << slot;
  EXPECT_EQ(node_->CallSlot5(nullptr), 0);
  EXPECT_EQ(node_->Load(nullptr), 0);

  const struct {
    std::int32_t code;
    lvhost::MgErr error;
    std::int32_t value;  // -7: left as it was
  } kCases[] = {
      {0, 0, 1},  // reentrant
      {1, 53, -7},
      {-1, 53, -7},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    // Set again for each case, so a refused code that still wrote a value would show up.
    std::int32_t value = -7;
    EXPECT_EQ(node_->Properties(c.code, &value), c.error);
    EXPECT_EQ(value, c.value);
  }
}

TEST_F(NodeTest, PixelsKeepTheirStoredOrder) {
  const struct {
    std::int32_t width;
    std::int32_t height;
    std::int32_t rows;
  } kCases[] = {
      {4, -3, 3},  // top-down bitmap
      {3, 2, 2},   // bottom-up: the bottom row stays first
      {1, 1, 1},
      {0, 5, 5},  // no columns: an empty but well-formed array
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    // The values count up from 0x20, so swapped rows cannot go unnoticed: the 3 x 2 case starts
    // with 0x20 and would start with 0x23 if the rows were flipped. With no columns the list is
    // empty, yet the sizes and all 256 colours are still expected.
    const auto stored = pixolet_test::CountingPixels(static_cast<std::size_t>(c.width) * c.rows, 0x20);
    Outputs outputs = Run(MakePackedDib({.width = c.width, .height = c.height}, stored));
    ASSERT_EQ(outputs.error, 0);
    const auto pixels = lvhost::ReadU8Array2D(outputs.pixels.get());
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->rows, c.rows);
    EXPECT_EQ(pixels->columns, c.width);
    EXPECT_EQ(pixels->elements, stored);
    const auto colours = lvhost::ReadU32Array1D(outputs.colours.get());
    ASSERT_TRUE(colours);
    EXPECT_EQ(colours->size(), 256u);
  }
}

TEST_F(NodeTest, PaletteEntriesBecomeLittleEndianWords) {
  auto bytes = MakePackedDib({.width = 4, .height = -3}, pixolet_test::CountingPixels(12));
  pixolet_test::SetPaletteEntry(bytes, 0, {0x10, 0x20, 0x30, 0x00});
  pixolet_test::SetPaletteEntry(bytes, 1, {0x01, 0x02, 0x03, 0x80});  // the reserved byte is the top byte
  pixolet_test::SetPaletteEntry(bytes, 255, {0xff, 0x00, 0x00, 0x00});
  Outputs outputs = Run(bytes);
  ASSERT_EQ(outputs.error, 0);
  const auto colours = lvhost::ReadU32Array1D(outputs.colours.get());
  ASSERT_TRUE(colours);
  ASSERT_EQ(colours->size(), 256u);
  // The first byte stored becomes the lowest: 0x10 | 0x20 << 8 | 0x30 << 16 gives 0x00302010.
  EXPECT_EQ((*colours)[0], 0x00302010u);
  EXPECT_EQ((*colours)[1], 0x80030201u);
  EXPECT_EQ((*colours)[2], 0x0001fd02u);  // the builder's entry 2: blue 2, green 253, red 1
  EXPECT_EQ((*colours)[255], 0x000000ffu);
}

TEST_F(NodeTest, AnotherHeaderSizeGivesNoErrorAndNoOutput) {
  // Only the size field says 108; the bytes are still laid out for a 40-byte header. The string is
  // long enough to pass the count check, so it is the size field that makes the node return before
  // it resizes either output.
  Outputs outputs =
      Run(MakePackedDib({.width = 4, .height = -3, .header_size = 108}, pixolet_test::CountingPixels(12)));
  EXPECT_EQ(outputs.error, 0);
  ExpectUntouched(outputs);
}

TEST_F(NodeTest, AFailedResizeIsTheNodesError) {
  const auto bytes = MakePackedDib({.width = 4, .height = -3}, pixolet_test::CountingPixels(12));
  {
    // The node resizes the pixel array first, so a fault there must stop it before it writes to
    // either output. The inner block destroys this fault before the next one is made.
    lvhost::ScopedResizeFault fault(1, lvhost::kFullErr);
    Outputs outputs = Run(bytes);
    EXPECT_EQ(outputs.error, lvhost::kFullErr);
    ExpectUntouched(outputs);
  }
  // The second resize is the colour table's. The node hands back the resize error unchanged, so 42
  // has to come out as 42.
  lvhost::ScopedResizeFault fault(2, 42);
  Outputs outputs = Run(bytes);
  EXPECT_EQ(outputs.error, 42);
  // The pixel array was filled before the colour table's resize failed.
  const auto pixels = lvhost::ReadU8Array2D(outputs.pixels.get());
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->rows, 3);
  EXPECT_EQ(pixels->elements, pixolet_test::CountingPixels(12));
  // Four bytes are the element count alone, so the colour array is still the empty one the host
  // made.
  EXPECT_EQ(lvhost::HandleSize(outputs.colours.get()), 4u);
}

// Each thread uses its own bitmap size and first pixel value, so results mixed up between threads
// would not match. Thread 2, for example, expects 3 rows of 7 pixels with the values 2 to 22.
TEST_F(NodeTest, RunsOnSeveralThreadsAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kRuns = 20;
  std::vector<std::thread> threads;
  // Sized before the threads start and never resized, with each thread adding only to its own
  // element, so the counters need no lock.
  std::vector<int> good(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &good] {
      const auto stored =
          pixolet_test::CountingPixels(static_cast<std::size_t>(t + 1) * 7, static_cast<std::uint8_t>(t));
      const auto bytes = MakePackedDib({.width = 7, .height = t + 1}, stored);
      for (int run = 0; run < kRuns; ++run) {
        Outputs outputs = Run(bytes);
        const auto pixels = lvhost::ReadU8Array2D(outputs.pixels.get());
        if (outputs.error == 0 && pixels && pixels->rows == t + 1 && pixels->elements == stored) ++good[t];
      }
    });
  }
  // All threads must be joined before the counters are read, and before the locals they refer to
  // go out of scope.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(good[t], kRuns) << "thread " << t;
}

}  // namespace
