// scripts/demo as a newcomer runs it: the tour it prints runs as a script as it stands, on a
// folder the demo keeps, and a demo started again on that folder finds its places and recent
// items there. Script paths are taken from the caller's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fixtures/child_process.h"
#include "tests/fixtures/temp_dir.h"

namespace {

constexpr const char* kToken = "at-demo-tour-token";

// The demo of this build, started in `folder`.
vtest::ProcessResult RunDemo(const std::string& folder, const std::vector<std::string>& arguments) {
  vtest::ChildProcessOptions options;
  options.workingDirectory = folder;
  options.captureStderr = true;
  const std::string bin = VESKO_BIN_DIR;
  options.environment.push_back({"VESKO_BUILD_DIR", bin.substr(0, bin.rfind('/'))});
  return vtest::runProcess(std::string(VESKO_SOURCE_DIR) + "/scripts/demo", arguments,
                           std::chrono::milliseconds(120000), options);
}

// The tour's lines as the demo printed them: indented, after the line that says they run.
std::string PrintedTour(const std::string& output) {
  std::istringstream lines(output);
  std::string line, tour;
  bool inTour = false;
  while (std::getline(lines, line)) {
    if (inTour && line.rfind("  ", 0) != 0) break;
    if (inTour) tour += line + "\n";
    if (line.find("run as a script as they stand") != std::string::npos) inTour = true;
  }
  return tour;
}

TEST(DemoTour, ThePrintedTourRunsAsAScriptAndTheKeptFolderFindsItsPlacesAgain) {
  vtest::TempDir dir;
  dir.write("quit.txt", "quit\n");
  vtest::ProcessResult first =
      RunDemo(dir.path(), {"--state", "kept", "--archive-token", kToken, "--script", "quit.txt"});
  ASSERT_EQ(first.exitStatus, 0) << first.standardOutput << first.standardError;
  EXPECT_NE(first.standardOutput.find(std::string("its editor account token: ") + kToken), std::string::npos);
  const std::string tour = PrintedTour(first.standardOutput);
  ASSERT_NE(tour.find("login demo@example.org demo-password " + std::string(kToken)), std::string::npos) << tour;

  // The kept folder keeps the token too.
  dir.write("tour.txt", tour);
  vtest::ProcessResult toured = RunDemo(dir.path(), {"--state", "kept", "--script", "tour.txt"});
  EXPECT_EQ(toured.exitStatus, 0) << toured.standardOutput << toured.standardError;
  EXPECT_NE(toured.standardOutput.find("place added: File_Main_FilePageOpen VARuzevez_demo@example.org_0"),
            std::string::npos)
      << toured.standardOutput;
  EXPECT_NE(toured.standardOutput.find("document opened: "), std::string::npos)
      << toured.standardOutput << toured.standardError;
  EXPECT_NE(toured.standardOutput.find("unloaded; no problems"), std::string::npos);

  // Started again on the kept folder: the same addresses, its places and its recent item.
  dir.write("again.txt",
            "places\n"
            "expect place VARuzevez_demo@example.org_0 \"demo@example.org\"\n"
            "expect place Alfresco_demo_1 \"demo\"\n"
            "recent\n"
            "expect 0 \"Welcome.pdf\n"
            "quit\n");
  vtest::ProcessResult again = RunDemo(dir.path(), {"--state", "kept", "--script", "again.txt"});
  EXPECT_EQ(again.exitStatus, 0) << again.standardOutput << again.standardError;
}

TEST(DemoTour, AScriptThatCannotBeReadStopsTheDemoBeforeAnythingStarts) {
  vtest::TempDir dir;
  vtest::ProcessResult run = RunDemo(dir.path(), {"--state", "kept", "--script", "missing.txt"});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.standardError.find("scripts/demo: cannot read the script " + dir.path() + "/missing.txt"),
            std::string::npos)
      << run.standardError;
  EXPECT_EQ(run.standardOutput.find("Alfresco edition"), std::string::npos) << "no server was started";
  EXPECT_FALSE(std::filesystem::exists(dir.file("kept"))) << "nothing was made";
}

}  // namespace
