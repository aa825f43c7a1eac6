// Transfers that the server holds (or trickles, a byte now and then) through the console editor
// with the real module: while the stall lasts the editor takes commands and shows the progress
// dialog of the step, and quitting ends the process at once. bench/quit_timing.cpp measures
// the same rows.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/scenario.h"
#include "tests/fixtures/cmis_server.h"

namespace vhost {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kSignIn =
    "call \"Alfresco Extension HFT\" 1 0\n"
    "waitfor dialog 12005\n"
    "type 12018 alice\n"
    "type 12009 alice-test-password\n";
constexpr const char* kBrowse = "click 12014\nwaitfor dialog 12008\nwaitfor idle\n";
constexpr const char* kIntoReports = "dblclick 12040 0\nwaitfor idle\n";
constexpr const char* kOpenQ1 = "dblclick 12040 1\nwaitfor document q1.pdf\nwaitfor idle\n";

struct Row {
  const char* name;
  vtest::Fault::Action action;
  const char* method;
  const char* pattern;
  std::string before;    // the script up to the step
  std::string trigger;   // the command that starts the stalled step
  std::string progress;  // what the progress dialog says meanwhile
};

TEST(StalledTransfers, TheEditorTakesInputAndQuitsAtOnceWhileAServerHoldsItsAnswer) {
  using A = vtest::Fault::Action;
  const std::string browsed = std::string(kSignIn) + kBrowse;
  const std::string opened = browsed + kIntoReports + kOpenQ1;
  const Row rows[] = {
      {"listing", A::Stall, "GET", "/children\\?id=", browsed, "dblclick 12040 0", "Fetching folders and files..."},
      {"download", A::Stall, "GET", "/content\\?id=", browsed + kIntoReports, "dblclick 12040 1",
       "Downloading file..."},
      {"upload on save", A::Stall, "PUT", "/content\\?id=", opened + "edit changed\n", "save",
       "Uploading file into server"},
      {"check-in", A::Stall, "PUT", "checkin=true",
       opened + "answer ok\npress VeskoArchive_Toolbar_ID_Check_Out\nedit changed\nsave\nwaitfor idle\n"
                "press VeskoArchive_Toolbar_ID_Check_In\n",
       "click 1", "Checking file in to server..."},
      {"sign-in", A::Stall, "GET", "/atom$", kSignIn, "click 12014", "Connecting to server..."},
      {"download, trickled", A::Trickle, "GET", "/content\\?id=", browsed + kIntoReports, "dblclick 12040 1",
       "Downloading file..."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScenarioFolder folder;  // the editor takes TMPDIR and the key file from this process
    vtest::CmisServer server;
    server.addDocument("/Reports/q1.pdf", "%PDF-1.4 q1\n" + std::string(4000, 'x') + "\n%%EOF\n");
    RememberServerAddress(folder.options, server.bindingUrl());
    // The fault goes in when the console echoes "docs", just before the step.
    const std::string script =
        folder.dir.write("commands.txt", row.before + "docs\nwait 300\n" + row.trigger +
                                             "\nwait 300\nprogress\nexpect " + row.progress + "\nquit\n");
    vtest::Fault fault;
    fault.method = row.method;
    fault.pattern = row.pattern;
    fault.action = row.action;
    fault.milliseconds = row.action == A::Trickle ? 500 : 60000;
    fault.times = 0;
    vtest::ChildProcess editor(VESKO_EDITOR_EXE, {"--plugin", VESKO_PLUGIN_PATH, "--config",
                                                  folder.options.configDirectory, "--script", script});
    std::string output;
    std::optional<Clock::time_point> quit;
    const auto deadline = Clock::now() + std::chrono::seconds(40);
    while (Clock::now() < deadline) {
      std::optional<std::string> line = editor.readLine(std::chrono::milliseconds(100));
      // The last lines may still be on their way when the editor has ended: they are read
      // before the loop ends.
      if (!line && !editor.running()) line = editor.readLine(std::chrono::milliseconds(2000));
      if (!line) {
        if (!editor.running()) break;
        continue;
      }
      output += *line + "\n";
      if (*line == "> docs") server.addFault(fault);
      if (*line == "> quit") quit = Clock::now();
    }
    output += editor.readAll(std::chrono::milliseconds(2000));
    // Quitting in the middle of a step cancels its dialogs, which the console counts as a
    // failed script; what matters is that it ends, and cleanly.
    ASSERT_TRUE(editor.wait(std::chrono::milliseconds(0)).has_value()) << "the editor did not end\n" << output;
    ASSERT_TRUE(quit.has_value()) << output;
    EXPECT_LT(Clock::now() - *quit, std::chrono::seconds(5)) << output;
    EXPECT_NE(output.find("unloaded; no problems"), std::string::npos) << output;
  }
}

}  // namespace
}  // namespace vhost
