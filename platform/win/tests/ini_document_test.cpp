/*
 * Checks how IniDocument parses, looks up, edits and formats INI text. The first tests use small
 * fixed texts and compare the exact bytes that Format returns, so blank lines, spelling and line
 * ends count as much as values. The last one makes random edits and compares each look-up with
 * WalkFor, a plain scan of the formatted text that shares no code with the document's own look-up.
 */
#include "platform/win/ini_document.h"

#include <cctype>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>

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
      // Stops the test on a missing value, because the next line dereferences the optional.
      ASSERT_TRUE(value.has_value());
      EXPECT_EQ(*value, c.expected);
    }
  }
}

TEST(IniDocument, StopsAtTheFirstNulAndCopesWithPadding) {
  std::string block = "[Header]\r\nVersion=f3.00\r\nRows=124\r\n\r\n";
  // The padding follows the last line end, so it forms one long blank line that must add neither a
  // section nor a key.
  block.resize(16384, ' ');  // a space-padded header block
  std::string zero_padded = "[Header]\r\nRows=7\r\n";
  // The zeros come from a counted string because a literal appended as a C string would end at its
  // first NUL.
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
  // The whole line is rewritten as name=value: "one = 1" becomes "one=uno", without the blanks
  // around the equals sign.
  document.Set("a", "ONE", "uno");  // existing key: the file's spelling stays
  document.Set("A", "two", "2");    // new key: after the section's last non-blank line
  // No such section exists yet, so it is appended at the end, with a blank line before its header
  // and another after its key.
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
  // The second key goes in before the blank line that closes the new section, so the block still
  // ends with exactly one.
  document.Set("Header", "Rows", "124");
  EXPECT_EQ(document.Format(), "[Header]\r\nVersion=f3.00\r\nRows=124\r\n\r\n");
}

TEST(IniDocument, RemovesKeysAndWholeSections) {
  IniDocument document = IniDocument::Parse("[A]\r\nk=1\r\nk=2\r\n[B]\r\nx=1\r\n; note\r\n[a]\r\nz=3\r\n");
  EXPECT_TRUE(document.RemoveKey("A", "K"));
  EXPECT_EQ(document.Find("A", "k").value_or("?"), "2");  // only the first one went
  EXPECT_FALSE(document.RemoveKey("A", "missing"));
  // The comment "; note" stands after [B] and before [a], so it belongs to B and stays, although a
  // removed section follows it.
  EXPECT_TRUE(document.RemoveSection("a"));  // both sections named A, with their lines
  EXPECT_EQ(document.Format(), "[B]\r\nx=1\r\n; note\r\n");
  EXPECT_FALSE(document.RemoveSection("A"));
}

TEST(IniDocument, ListsSectionsAndKeysInFileOrderOnce) {
  const IniDocument document =
      IniDocument::Parse("[Setup]\r\nb=1\r\na=2\r\n[Camera]\r\nx=1\r\n[SETUP]\r\nB=3\r\nc=4\r\n");
  // [SETUP] folds into the earlier [Setup], and the first spelling is the one reported. In the
  // same way B=3 adds no key to b, while c joins the list after a.
  EXPECT_EQ(document.SectionNames(), (std::vector<std::string>{"Setup", "Camera"}));
  EXPECT_EQ(document.KeyNames("setup"), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_TRUE(document.HasSection("CAMERA"));
  // A section name must match in full; the beginning of one is not enough.
  EXPECT_FALSE(document.HasSection("Cam"));
}

// Look-ups go through an index of key lines that edits keep or forget: after
// every edit of a random sequence, each look-up answers as a walk over the
// formatted text does.
std::optional<std::string> WalkFor(const std::string& text, const std::string& section, const std::string& key) {
  const auto fold = [](std::string s) {
    // The cast to unsigned char is required: tolower is undefined for negative values, which bytes
    // above 0x7F have where char is signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const auto trim = [](std::string s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
  };
  bool in_section = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    // A last line without a line end runs to the end of the text; start then lands past the size
    // and the loop ends.
    if (end == std::string::npos) end = text.size();
    const std::string line = trim(text.substr(start, end - start));
    start = end + 2;
    if (!line.empty() && line[0] == '[') {
      // For "[Camera]" the bracket is at 7, so substr(1, 6) gives "Camera". Without a closing
      // bracket the count is huge and substr takes the rest of the line.
      in_section = fold(trim(line.substr(1, line.find(']') - 1))) == fold(section);
      continue;
    }
    const std::size_t equals = line.find('=');
    // The scan goes on through later sections of the same name and returns at the first match,
    // which gives the first-match rule across repeated sections. A line that starts with the
    // equals sign has no key and is passed over.
    if (in_section && equals != std::string::npos && equals > 0 && fold(trim(line.substr(0, equals))) == fold(key)) {
      return trim(line.substr(equals + 1));
    }
  }
  return std::nullopt;
}

TEST(IniDocument, LookUpsFollowEveryEdit) {
  // Header and Version appear in two spellings, so an edit made through one must show in look-ups
  // through the other.
  const char* const sections[] = {"Header", "header", "Camera", "Quant"};
  const char* const keys[] = {"Version", "version", "PixelBits", "Zero", "Gain"};
  // The fixed seed gives the same sequence on every run, so the step number in a failure message
  // leads back to the same edit.
  std::mt19937 random(23);
  // Two Camera sections both hold Gain: once the first Gain is removed, the look-up must move on
  // to the 2 in the second.
  IniDocument document = IniDocument::Parse("[Camera]\r\nGain=1\r\n[Header]\r\nVersion=a\r\n[camera]\r\nGain=2\r\n");
  for (int step = 0; step < 600; ++step) {
    const std::string section = sections[random() % std::size(sections)];
    const std::string key = keys[random() % std::size(keys)];
    switch (random() % 8) {
      case 0:
        document.RemoveKey(section, key);
        break;
      case 1:
        // A whole section goes in about one step of 32 (1/8 times 1/4), so that the document has
        // time to fill up between removals.
        if (random() % 4 == 0) document.RemoveSection(section);
        break;
      case 2:
        // A round trip through text must change no answer, and it makes the following edits start
        // from a freshly parsed document.
        document = IniDocument::Parse(document.Format());
        break;
      default:
        // Five of the eight draws land here. The step number makes each written value unique, so a
        // look-up that still answers with an older value cannot match by chance.
        document.Set(section, key, std::to_string(step));
        break;
    }
    const std::string text = document.Format();
    for (const char* s : sections) {
      for (const char* k : keys) {
        const std::optional<std::string_view> found = document.Find(s, k);
        const std::optional<std::string> walked = WalkFor(text, s, k);
        // Presence is compared first, so when found holds a value, walked does too and both can be
        // dereferenced below.
        ASSERT_EQ(found.has_value(), walked.has_value()) << step << " " << s << " " << k;
        if (found) {
          ASSERT_EQ(std::string(*found), *walked) << step << " " << s << " " << k;
        }
      }
    }
  }
}

}  // namespace
