// The header block's own reader and writer against the INI text store over a
// document of the same text, which they stand in for.
#include "morvane/frame_files/header_block_stores.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

#include "morvane/frame_files/frame_header_text.h"
#include "morvane/persist/config_ini_store.h"
#include "morvane/persist/config_keys.h"
#include "platform/win/ini_document.h"

namespace {

using morvane::HeaderBlockWriter;
using morvane::IniTextStore;

// Random writes of names the writer's model covers and names it hands to a
// document (blanks around them, a ']' or '=' in them, a key that reads as a
// section), in every case, with values that replace earlier ones and values
// that are refused.
TEST(HeaderBlockWriter, WritesWhatTheTextStoreWrites) {
  static const char* const kSections[] = {"Header", "header", "M\xB2", "\xC0x", "\xE0X", "Camera"};
  static const char* const kOddSections[] = {" Camera", "A]b", "Header\t"};
  static const char* const kKeys[] = {"AC", "RS", "ac", "Flags", "FLAGS", "\xC0", "\xE0", "Version"};
  static const char* const kOddKeys[] = {" AC", "a=b", "[k", "k "};
  static const char* const kValues[] = {"1", "", " spaced ", "a=b", "m4.00", "line\r\nbreak", "longer value text"};
  std::mt19937 random(9);
  for (int round = 0; round < 400; ++round) {
    HeaderBlockWriter writer;
    winlayer::IniDocument document;
    IniTextStore store(document, nullptr);
    const bool odd = round % 4 == 3;
    const int writes = static_cast<int>(random() % 40);
    for (int i = 0; i < writes; ++i) {
      const char* section = odd && random() % 8 == 0 ? kOddSections[random() % std::size(kOddSections)]
                                                     : kSections[random() % std::size(kSections)];
      const char* key =
          odd && random() % 8 == 0 ? kOddKeys[random() % std::size(kOddKeys)] : kKeys[random() % std::size(kKeys)];
      const char* value = kValues[random() % std::size(kValues)];
      ASSERT_EQ(writer.Write(section, key, value), store.Write(section, key, value));
    }
    std::string expected = document.Format();
    expected.resize(morvane::kHeaderBlockSize, ' ');
    ASSERT_EQ(writer.Format(morvane::kHeaderBlockSize), expected) << "round " << round;
    char read[32] = "default", expected_read[32] = "default";
    ASSERT_EQ(writer.Read("header", "flags", read, sizeof read, false),
              store.Read("header", "flags", expected_read, sizeof expected_read, false));
    ASSERT_STREQ(read, expected_read);
  }
}

TEST(HeaderBlockReader, ReadsAsTheTextStoreReads) {
  std::string block = "[Header]\r\nFlags= 3 \r\nEmpty=\r\nLong=0123456789\r\n\r\n[header]\r\nAC=7\r\n";
  block.resize(morvane::kHeaderBlockSize, ' ');
  morvane::HeaderBlockReader reader(block);
  winlayer::IniDocument document = winlayer::IniDocument::Parse(block);
  IniTextStore store(document, nullptr);
  for (const char* key : {"Flags", "Empty", "Long", "AC", "Missing"}) {
    for (std::size_t size : {std::size_t{1}, std::size_t{4}, std::size_t{32}}) {
      std::string got(size, 'd'), expected(size, 'd');
      got[0] = expected[0] = 'x';
      ASSERT_EQ(reader.Read("HEADER", key, got.data(), size, false),
                store.Read("HEADER", key, expected.data(), size, false))
          << key;
      EXPECT_STREQ(got.c_str(), expected.c_str()) << key << " into " << size;
    }
  }
  EXPECT_FALSE(reader.Write("Header", "Flags", "1"));
}

// Typed reads take the reader's values without a copy: they must still read
// what they read through the text store's copy, cut to the same length, with
// an empty or missing value leaving the variable as it was.
TEST(HeaderBlockReader, TypedReadsReadAsThroughTheTextStore) {
  std::string block =
      "[Header]\r\nInt= 42 \r\nCut=1234567890123456789012345678901234567890\r\nEmpty=\r\nText=12abc\r\n"
      "Pair=320,240\r\nHalf=320\r\nPoint=1.5,-2.25\r\nFraction=-7.9\r\n";
  block.resize(morvane::kHeaderBlockSize, ' ');
  morvane::HeaderBlockReader reader(block);
  winlayer::IniDocument document = winlayer::IniDocument::Parse(block);
  IniTextStore store(document, nullptr);
  for (const char* key : {"Int", "Cut", "Empty", "Text", "Pair", "Half", "Point", "Fraction", "Missing"}) {
    SCOPED_TRACE(key);
    double got_double = -1, expected_double = -1;
    EXPECT_EQ(morvane::GetKey(reader, "header", key, got_double),
              morvane::GetKey(store, "header", key, expected_double));
    EXPECT_EQ(got_double, expected_double);
    std::int32_t got_int = -1, expected_int = -1;
    EXPECT_EQ(morvane::GetKey(reader, "header", key, got_int), morvane::GetKey(store, "header", key, expected_int));
    EXPECT_EQ(got_int, expected_int);
    std::int32_t got_pair[2] = {-1, -1}, expected_pair[2] = {-1, -1};
    EXPECT_EQ(morvane::GetKey(reader, "header", key, got_pair[0], got_pair[1]),
              morvane::GetKey(store, "header", key, expected_pair[0], expected_pair[1]));
    EXPECT_EQ(got_pair[0], expected_pair[0]);
    EXPECT_EQ(got_pair[1], expected_pair[1]);
    tagDBLPOINT got_point{-1, -1}, expected_point{-1, -1};
    EXPECT_EQ(morvane::GetKey(reader, "header", key, got_point), morvane::GetKey(store, "header", key, expected_point));
    EXPECT_EQ(got_point.x, expected_point.x);
    EXPECT_EQ(got_point.y, expected_point.y);
  }
  double untouched = 5;
  EXPECT_FALSE(morvane::GetKey(reader, nullptr, "Int", untouched));
  EXPECT_EQ(untouched, 5);
}

}  // namespace
