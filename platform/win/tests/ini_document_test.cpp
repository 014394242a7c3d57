#include "platform/win/ini_document.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using winlayer::IniDocument;

TEST(IniDocument, FindsKeysLikeTheProfileFunctions) {
  const IniDocument document = IniDocument::Parse(
      "; comment line\r\n"
      "[Camera]\r\n"
      "  PixelBits = 12 \r\n"
      "Path=cameras\\\r\n"
      "Labels=a=b,c\r\n"
      "pixelbits=99\r\n"
      "[camera]\n"
      "Gamma=1.0\n"
      "[Empty]\r\n"
      "Blank=\r\n");
  const struct {
    const char* section;
    const char* key;
    const char* expected;  // null: not found
  } kCases[] = {
      {"Camera", "PixelBits", "12"},  // blanks around name and value trimmed
      {"CAMERA", "pixelBITS", "12"},  // case-insensitive, first match wins
      {"Camera", "Path", "cameras\\"},
      {"Camera", "Labels", "a=b,c"},  // everything after the first '='
      {"Camera", "Gamma", "1.0"},     // a second section of the same name, LF line ends
      {"Empty", "Blank", ""},         // present but empty
      {"Empty", "Missing", nullptr},
      {"Nowhere", "PixelBits", nullptr},
      {" Camera ", " Path ", "cameras\\"},  // the caller's names are trimmed too
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    const auto value = document.Find(c.section, c.key);
    if (!c.expected) {
      EXPECT_FALSE(value.has_value());
    } else {
      ASSERT_TRUE(value.has_value());
      EXPECT_EQ(*value, c.expected);
    }
  }
}

TEST(IniDocument, StopsAtTheFirstNulAndCopesWithPadding) {
  std::string block = "[Header]\r\nVersion=f3.00\r\nRows=124\r\n\r\n";
  block.resize(16384, ' ');  // a space-padded header block
  std::string zero_padded = "[Header]\r\nRows=7\r\n";
  zero_padded += std::string(100, '\0') + "[Header]\r\nRows=8\r\n\x01\xFF garbage";

  const IniDocument spaces = IniDocument::Parse(block);
  EXPECT_EQ(spaces.Find("Header", "Rows").value_or("?"), "124");
  EXPECT_EQ(spaces.SectionNames(), std::vector<std::string>{"Header"});
  const IniDocument zeros = IniDocument::Parse(zero_padded);
  EXPECT_EQ(zeros.Find("Header", "Rows").value_or("?"), "7");
}

TEST(IniDocument, SetKeepsEveryOtherLineAndEndsLinesWithCrLf) {
  IniDocument document = IniDocument::Parse(
      "; kept\r\n"
      "[A]\r\n"
      "one = 1\r\n"
      "odd line without equals\r\n"
      "\r\n"
      "[B]\r\n"
      "x=1\r\n");
  document.Set("a", "ONE", "uno");  // existing key: the file's spelling stays
  document.Set("A", "two", "2");    // new key: after the section's last non-blank line
  document.Set("M\xB2", "ZFix", "165");
  EXPECT_EQ(document.Format(),
            "; kept\r\n"
            "[A]\r\n"
            "one=uno\r\n"
            "odd line without equals\r\n"
            "two=2\r\n"
            "\r\n"
            "[B]\r\n"
            "x=1\r\n"
            "\r\n"
            "[M\xB2]\r\n"
            "ZFix=165\r\n"
            "\r\n");
}

TEST(IniDocument, AnEmptyDocumentFormatsLikeAFreshHeaderBlock) {
  IniDocument document;
  document.Set("Header", "Version", "f3.00");
  document.Set("Header", "Rows", "124");
  EXPECT_EQ(document.Format(), "[Header]\r\nVersion=f3.00\r\nRows=124\r\n\r\n");
}

TEST(IniDocument, RemovesKeysAndWholeSections) {
  IniDocument document = IniDocument::Parse("[A]\r\nk=1\r\nk=2\r\n[B]\r\nx=1\r\n; note\r\n[a]\r\nz=3\r\n");
  EXPECT_TRUE(document.RemoveKey("A", "K"));
  EXPECT_EQ(document.Find("A", "k").value_or("?"), "2");  // only the first one went
  EXPECT_FALSE(document.RemoveKey("A", "missing"));
  EXPECT_TRUE(document.RemoveSection("a"));  // both sections named A, with their lines
  EXPECT_EQ(document.Format(), "[B]\r\nx=1\r\n; note\r\n");
  EXPECT_FALSE(document.RemoveSection("A"));
}

TEST(IniDocument, ListsSectionsAndKeysInFileOrderOnce) {
  const IniDocument document =
      IniDocument::Parse("[Setup]\r\nb=1\r\na=2\r\n[Camera]\r\nx=1\r\n[SETUP]\r\nB=3\r\nc=4\r\n");
  EXPECT_EQ(document.SectionNames(), (std::vector<std::string>{"Setup", "Camera"}));
  EXPECT_EQ(document.KeyNames("setup"), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_TRUE(document.HasSection("CAMERA"));
  EXPECT_FALSE(document.HasSection("Cam"));
}

}  // namespace
