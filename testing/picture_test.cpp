/*
 * Runs a picture program or starts an X server for a display test, and turns the outcome into a
 * skip, a failure or leave to go on. A missing display takes the same skip-or-fail path from both
 * entry points.
 */
#include "testing/picture_test.h"

#include "testing/file_bytes.h"

namespace testing_kit {

void PictureTest::SkipOrFail(const std::string& why) {
  if (UnderCi()) {
    ADD_FAILURE() << why << " under CI";
    return;
  }
  // GTEST_SKIP returns from this function only, so the callers must still return by themselves.
  GTEST_SKIP() << why;
}

bool PictureTest::Photograph(const std::string& program, const std::filesystem::path& out,
                             const std::string& lsan_suppressions, const std::string& more_log) {
  run_ = RunPictureProgram(program, out, lsan_suppressions);
  if (!run_.skip.empty()) {
    SkipOrFail(run_.skip);
    return false;
  }
  if (!run_.status.has_value()) {
    ADD_FAILURE() << "the program did not end";
    return false;
  }
  // Expectations, not assertions: a wrong status fails the test but still returns true, so the
  // pictures get looked at.
  EXPECT_EQ(*run_.status, 0) << run_.log << (more_log.empty() ? std::string() : ReadBytes(out / more_log));
  EXPECT_EQ(ReadBytes(out / "ready"), "sdl\n") << run_.log;
  return true;
}

std::optional<XServer> PictureTest::StartXvfbOrSkip() {
  if (!HaveXvfb()) {
    SkipOrFail("no Xvfb");
    return std::nullopt;
  }
  std::optional<XServer> x = StartXvfb();
  if (!x) SkipOrFail("Xvfb did not start");
  return x;
}

}  // namespace testing_kit
