// The M2 diagnostic log: lines appended as a text stream writes them, nothing
// when it is off, a dropped line when its file cannot be opened.
#include "morvane/caustic/m2_diag.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/temp_dir.h"

namespace {

// The log's state is global, so the destructor switches it off and clears its name; NothingWhenOff
// relies on starting with doDiag false.
class M2Diag : public ::testing::Test {
 protected:
  void Name(const std::string& path) {
    std::snprintf(morvane::mDiagName, sizeof morvane::mDiagName, "%s", path.c_str());
  }
  std::string Read() const {
    // Binary mode keeps each "\r\n" as written; a text-mode read on Windows would turn it into
    // "\n".
    std::ifstream in(dir_ / "mDiag.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  ~M2Diag() override {
    morvane::doDiag = false;
    morvane::mDiagName[0] = '\0';
  }
  testing_kit::TempDir dir_;
};

TEST_F(M2Diag, LinesAreAppendedWithTextLineEnds) {
  Name((dir_ / "mDiag.txt").string());
  morvane::doDiag = true;
  morvane::DiagLine("\n\tremove %d", -3);
  morvane::DiagLine("\n\tx delta %.3f", 0.25);
  EXPECT_EQ(Read(), "\r\n\tremove -3\r\n\tx delta 0.250");
}

TEST_F(M2Diag, NothingWhenOff) {
  Name((dir_ / "mDiag.txt").string());
  // The name is valid here, so only the switch can keep the file from appearing.
  morvane::DiagLine("\n\tremove %d", 3);
  EXPECT_FALSE(std::ifstream(dir_ / "mDiag.txt").good());
}

TEST_F(M2Diag, ALineWhoseFileCannotBeOpenedIsDropped) {
  Name((dir_ / "no such folder" / "mDiag.txt").string());
  morvane::doDiag = true;
  morvane::DiagLine("\n\tremove it");
  // The second call, with a usable path, shows that the failed one neither switched the log off
  // nor left its line to be written later: exactly one line is read.
  Name((dir_ / "mDiag.txt").string());
  morvane::DiagLine("\n\tremove it");
  EXPECT_EQ(Read(), "\r\n\tremove it");
}

}  // namespace
