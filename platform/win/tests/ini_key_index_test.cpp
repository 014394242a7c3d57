#include "platform/win/ini_key_index.h"

#include <cstring>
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

// Names of eight bytes and more are folded a word at a time when they are
// plain ASCII: every case of them, and the bytes just outside the letters
// (which do not fold), must find what the document finds.
TEST(IniKeyIndex, FindsLongNamesInAnyCase) {
  const std::string text =
      "[CameraSettings]\r\nPixelHScale=1\r\nPIXEL@SCALE=2\r\nPixel[Scale=3\r\npixel`scale=4\r\n"
      "Gain{Effect}2=5\r\n\xC0\xC9longname\xDE=6\r\nABCDEFGH=7\r\nAZazAZazAZ=9\r\n[abcdefghijklmnopq]"
      "\r\nAbCdEfGhIjKlMnOpQ=8\r\n";
  const IniDocument document = IniDocument::Parse(text);
  IniKeyIndex index(text);
  for (const char* section : {"CameraSettings", "CAMERASETTINGS", "camerasettings", "Camera`ettings",
                              "ABCDEFGHIJKLMNOPQ", "abcdefghijklmnopq"}) {
    for (const char* key :
         {"PixelHScale", "PIXELHSCALE", "pixelhscale", "PIXEL@SCALE", "pixel@scale", "Pixel[Scale", "pixel{scale",
          "Pixel`Scale", "GAIN{EFFECT}2", "gain[effect]2", "\xE0\xE9LONGNAME\xFE", "\xC0\xC9LONGNAME\xDE", "abcdefgh",
          "ABCDEFGH", "abcdefghijklmnopq", "azazazazaz", "AZAZAZAZAZ"}) {
      EXPECT_EQ(index.Find(section, key), document.Find(section, key)) << "[" << section << "] " << key;
    }
  }
}

// The section is remembered between look-ups by its text, not by where the
// caller keeps it: a buffer that changes between two look-ups asks anew.
TEST(IniKeyIndex, AsksAnewWhenTheSectionsTextChanges) {
  const std::string text = "[A]\r\nk=1\r\nm=2\r\n[B]\r\nk=3\r\nm=4\r\n[ a ]\r\nn=5\r\nk=6\r\n";
  const IniDocument document = IniDocument::Parse(text);
  IniKeyIndex index(text);
  char section[8] = "";
  const struct {
    const char* section;
    const char* key;
  } kAsks[] = {{"A", "k"}, {"B", "k"}, {"B", "m"}, {"A", "m"},  {" a", "n"}, {"A", "n"},
               {"b", "k"}, {"A", "k"}, {"C", "k"}, {"a ", "k"}, {"B", "n"}};
  EXPECT_EQ(index.Find(section, "k"), document.Find("", "k"));
  for (const auto& ask : kAsks) {
    std::strcpy(section, ask.section);
    EXPECT_EQ(index.Find(section, ask.key), document.Find(ask.section, ask.key)) << ask.section << " " << ask.key;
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
