// Transfers that the server holds (or trickles, a byte now and then) through the console editor
// with the real module: while the stall lasts the editor takes commands and shows the progress
// dialog of the step, and quitting ends the process at once. bench/quit_timing.cpp times the
// same steps.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "tests/e2e/scenario.h"
#include "tests/e2e/stalled_steps.h"
#include "tests/fixtures/cmis_server.h"

namespace vhost {
namespace {

using Clock = std::chrono::steady_clock;

TEST(StalledTransfers, TheEditorTakesInputAndQuitsAtOnceWhileAServerHoldsItsAnswer) {
  for (const StalledStep& step : StalledSteps()) {
    SCOPED_TRACE(step.name);
    ScenarioFolder folder;  // the editor takes TMPDIR and the key file from this process
    vtest::CmisServer server;
    AddStalledStepsDocument(server);
    RememberServerAddress(folder.options, server.bindingUrl());
    // The fault goes in when the console echoes "docs", just before the step.
    const std::string script =
        folder.dir.write("commands.txt", step.before + "docs\nwait 300\n" + step.trigger +
                                             "\nwait 300\nprogress\nexpect " + step.progress + "\nquit\n");
    vtest::ChildProcess editor = StartConsoleEditor(folder.options, script);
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
      if (*line == "> docs") server.addFault(step.Fault());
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
