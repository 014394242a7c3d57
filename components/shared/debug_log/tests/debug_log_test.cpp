/*
 * Checks TDebugLog through its properties, the files it leaves and, for the default file name, a
 * child process. The tests set the properties by hand and then call FinishLoading, the step that
 * deletes the old log and consults the registry switch; Log comes after it. Files live in a
 * TempDir, while the switch is written through TRegUtil under a program's name, so the table test
 * sets or deletes it before it loads a log.
 */
#include "components/shared/debug_log/debug_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/vcl/registry.h"
#include "platform/win/module.h"
#include "components/shared/registry/reg_util.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace components::shared {
namespace {

// A file that cannot be opened reads as an empty string, so a comparison with expected text fails
// on it.
std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Put(const std::filesystem::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The registry switch of a program: HKCU "SOFTWARE\Quorveld\<name>\Debug".
void SetSwitch(const std::string& program, int value) {
  TRegUtil reg(nullptr);
  reg.BaseKey = "SOFTWARE\\Quorveld\\" + program + "\\Debug";
  reg.WriteInteger("DebugLog", value);
}

std::string ThisProgram() { return winlayer::ModulePath(nullptr)->stem().string(); }

TEST(DebugLog, TextsAreAppendedAsTheyStand) {
  testing_kit::TempDir dir;
  TDebugLog log(nullptr);
  log.DebugLogFileName = (dir / "debug.log").string();
  log.FinishLoading();
  EXPECT_FALSE(log.Log("off\n"));
  EXPECT_FALSE(std::filesystem::exists(dir / "debug.log"));

  log.Enabled = true;
  EXPECT_TRUE(log.Log("a"));
  EXPECT_TRUE(log.Log("b\n"));
  EXPECT_TRUE(log.Log("%d %s %n\n"));
  EXPECT_EQ(Contents(dir / "debug.log"), "ab\n%d %s %n\n");

  // The log is still enabled here, so the false comes from the folders that do not exist: Log
  // neither creates them nor throws.
  log.DebugLogFileName = (dir / "no" / "such" / "debug.log").string();
  EXPECT_FALSE(log.Log("lost\n"));
}

TEST(DebugLog, LoadingDeletesTheOldLogEvenWhenDisabled) {
  testing_kit::TempDir dir;
  Put(dir / "debug.log", "earlier run\n");
  {
    TDebugLog log(nullptr);
    log.DebugLogFileName = (dir / "debug.log").string();
    log.FinishLoading();
    EXPECT_FALSE(std::filesystem::exists(dir / "debug.log"));
  }
  // A relative name is taken from the current folder; a missing file is no error.
  const std::filesystem::path before = std::filesystem::current_path();
  // The current folder belongs to the whole process, so it is put back below before the TempDir is
  // destroyed.
  std::filesystem::current_path(dir.path());
  Put(dir / "rel.log", "x");
  TDebugLog log(nullptr);
  log.DebugLogFileName = "rel.log";
  log.FinishLoading();
  EXPECT_FALSE(std::filesystem::exists(dir / "rel.log"));
  log.Enabled = true;
  EXPECT_TRUE(log.Log("y"));
  std::filesystem::current_path(before);
  EXPECT_EQ(Contents(dir / "rel.log"), "y");
}

TEST(DebugLog, TheRegistrySwitchesOnButNeverOff) {
  testing_kit::TempDir dir;
  struct Case {
    int stored;        // the "DebugLog" value; -1: none
    bool on_the_form;  // Enabled as streamed
    bool enabled;      // after loading
  };
  const Case cases[] = {
      {-1, false, false}, {-1, true, true}, {1, false, true}, {0, true, true}, {0, false, false}, {5, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stored " << c.stored << ", on the form " << c.on_the_form);
    if (c.stored >= 0) {
      SetSwitch(ThisProgram(), c.stored);
    } else {
      vcl::TRegistry().DeleteKey("SOFTWARE\\Quorveld\\" + ThisProgram() + "\\Debug");
    }
    // Loading may change Enabled, so each case starts from a new log. A stored 0 leaves a true
    // from the form alone; a stored 5 turns a false on, so the value need not be 1.
    TDebugLog log(nullptr);
    log.Enabled = c.on_the_form;
    log.DebugLogFileName = (dir / "debug.log").string();
    log.FinishLoading();
    EXPECT_EQ(log.Enabled, c.enabled);
    EXPECT_EQ(log.Log("t"), c.enabled);
  }
}

TEST(DebugLog, AnEmptyNameIsTheExecutablesFullNameWithLogAppended) {
  testing_kit::TempDir dir;
  const std::filesystem::path program = dir / "debug_log_probe.exe";
  // The probe runs as a copy because the default log lands beside the executable, here inside the
  // TempDir.
  std::filesystem::copy_file(DEBUG_LOG_PROBE, program);
  std::filesystem::permissions(program, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  Put(dir / "debug_log_probe.exe.log", "earlier run\n");

  testing_kit::ChildResult off = testing_kit::RunChild({program.string(), "first\n"});
  ASSERT_EQ(off.exit_code, 0) << off.err;
  EXPECT_EQ(off.out, program.string() + ".log\n0\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "debug_log_probe.exe.log"));

  SetSwitch("debug_log_probe", 1);  // the program name without its extension
  testing_kit::ChildResult on = testing_kit::RunChild({program.string(), "second\n"});
  ASSERT_EQ(on.exit_code, 0) << on.err;
  EXPECT_EQ(on.out, program.string() + ".log\n1\n");
  // The first run deleted "earlier run" and, being switched off, logged nothing, so one line is
  // left.
  EXPECT_EQ(Contents(dir / "debug_log_probe.exe.log"), "second\n");
}

}  // namespace
}  // namespace components::shared
