#include "platform/win/ini_key_index.h"

#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/win/ini_document.h"

namespace {

using winlayer::IniDocument;
using winlayer::IniKeyIndex;

// Every look-up of the index against the document's walk over the same text.
void ExpectSameLookUps(const std::string& text) {
  static const char* const kSections[] = {"A", "a", " a\t", "b", "", "\xC0", "\xE0", "Header", "x y"};
  static const char* const kKeys[] = {"k", "K", " k ", "a", "\xC0", "\xE0", "", "Version", "x y"};
  const IniDocument document = IniDocument::Parse(text);
  IniKeyIndex index(text);
  for (const char* section : kSections) {
    for (const char* key : kKeys) {
      const std::optional<std::string_view> expected = document.Find(section, key);
      const std::optional<std::string_view> found = index.Find(section, key);
      ASSERT_EQ(found.has_value(), expected.has_value()) << "[" << section << "] " << key << " in\n" << text;
      if (expected) {
        ASSERT_EQ(*found, *expected) << "[" << section << "] " << key << " in\n" << text;
      }
    }
  }
}

// The same in the order the text lists its keys (the order a restore asks
// in), each asked twice, so that the look-ups that start after the last key
// found meet keys written twice.
void ExpectSameLookUpsInTextOrder(const std::string& text) {
  const IniDocument document = IniDocument::Parse(text);
  IniKeyIndex index(text);
  for (const std::string& section : document.SectionNames()) {
    for (const std::string& key : document.KeyNames(section)) {
      for (int twice = 0; twice < 2; ++twice) {
        const std::optional<std::string_view> found = index.Find(section, key);
        ASSERT_TRUE(found.has_value()) << "[" << section << "] " << key << " in\n" << text;
        ASSERT_EQ(*found, *document.Find(section, key)) << "[" << section << "] " << key << " in\n" << text;
      }
    }
  }
}

TEST(IniKeyIndex, FindsWhatTheDocumentFindsInRandomTexts) {
  // Pieces that make every kind of line and every way a line can end.
  static const std::string kPieces[] = {
      "[A]",
      "[ a ]",
      "[b",
      "[]",
      "[x y] tail",
      "[\xC0]",
      "k=v",
      " K = V2 ",
      "=x",
      "k",
      "a=b=c",
      "\xE0=1",
      "x y = 2",
      "Version=m4.00",
      "[Header]",
      "\r\n",
      "\n",
      "\r",
      " ",
      "\t",
      std::string(1, '\0'),
      std::string(40, ' '),
      ";k=c",
  };
  std::mt19937 random(5);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int pieces = static_cast<int>(random() % 24);
    for (int i = 0; i < pieces; ++i) text += kPieces[random() % std::size(kPieces)];
    ASSERT_NO_FATAL_FAILURE(ExpectSameLookUps(text));
    ASSERT_NO_FATAL_FAILURE(ExpectSameLookUpsInTextOrder(text));
  }
}

TEST(IniKeyIndex, ReadsAPaddedHeaderBlock) {
  std::string block = "[Header]\r\nVersion=m4.00\r\nFlags= 3 \r\n\r\n[Camera]\r\nk=12\r\n\r\n";
  block.resize(16384, ' ');
  IniKeyIndex index(block);
  EXPECT_EQ(index.Find("header", "VERSION"), std::optional<std::string_view>("m4.00"));
  EXPECT_EQ(index.Find("Header", "Flags"), std::optional<std::string_view>("3"));
  EXPECT_EQ(index.Find("Camera", "k"), std::optional<std::string_view>("12"));
  EXPECT_EQ(index.Find("Camera", "Flags"), std::nullopt);
  // A last line that is more than blanks keeps its CR, as the document keeps it.
  for (const std::string& tail :
       {"k=v\r" + std::string(20, ' '), "k=v \t" + std::string(9, ' '), std::string("\t  ")}) {
    ExpectSameLookUps("[A]\r\n" + tail);
  }
  // Padding longer than the blocks the blank tail is skipped in, ending just
  // before, at and after a block's edge.
  for (std::size_t blanks : {255u, 256u, 257u, 511u, 512u, 513u, 1000u}) {
    SCOPED_TRACE(blanks);
    for (const char* last : {"k=v\r", "k=v\r\n\t", "k=v\r\nx", "k=v\r\n"}) {
      ExpectSameLookUps("[A]\r\n" + std::string(last) + std::string(blanks, ' '));
    }
  }
}

}  // namespace
