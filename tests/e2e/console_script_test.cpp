// The console editor runs a script on the real module: load, both handshake stages, the
// exported table, the hooked "login" table, and a clean unload.
#include <gtest/gtest.h>

#include "tests/fixtures/child_process.h"
#include "tests/fixtures/temp_dir.h"

namespace {

TEST(ConsoleScript, LoadsTheModuleAndUnloadsItClean) {
  vtest::TempDir dir;
  std::string script = dir.write("commands.txt",
                                 "plugins\n"
                                 "expect VeskoInnerPluginVeskoArchiveConnector \"Alfresco\", "
                                 "steps: main handshake register export import init, init 1\n"
                                 "expect login callback set, logout callback set\n"
                                 "tables\n"
                                 "expect \"Alfresco Extension HFT\" version 1: 2 of 2 entries set\n"
                                 "quit\n");
  vtest::ProcessResult run = vtest::runProcess(
      VESKO_EDITOR_EXE, {"--plugin", VESKO_PLUGIN_PATH, "--config", dir.file("config"), "--script", script},
      std::chrono::milliseconds(60000));
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 0) << run.standardOutput;
  EXPECT_NE(run.standardOutput.find("init returned 1"), std::string::npos) << run.standardOutput;
  EXPECT_NE(run.standardOutput.find("unloaded; no problems"), std::string::npos) << run.standardOutput;
}

TEST(ConsoleScript, InactiveModeLoadsTheModuleWithoutStartingIt) {
  vtest::TempDir dir;
  std::string script = dir.write("commands.txt", "ribbon\nquit\n");
  vtest::ProcessResult run = vtest::runProcess(
      VESKO_EDITOR_EXE,
      {"--plugin", VESKO_PLUGIN_PATH, "--config", dir.file("config"), "--script", script, "--inactive", "--quiet"},
      std::chrono::milliseconds(60000));
  EXPECT_EQ(run.exitStatus, 0) << run.standardOutput;
  EXPECT_NE(run.standardOutput.find("init returned 0"), std::string::npos) << run.standardOutput;
  EXPECT_EQ(run.standardOutput.find("Ribbon_Category_Vesko_Archive"), std::string::npos) << run.standardOutput;
  EXPECT_NE(run.standardOutput.find("unloaded; no problems"), std::string::npos) << run.standardOutput;
}

}  // namespace
