// How long the console editor takes from "quit" to its process exit while a transfer of the
// module stalls: cmis-server holds its answer (or trickles it, one byte now and then) to a
// folder listing, a document download, the upload of a save, a check-in or the sign-in's
// first request. Each row runs the console editor with a script that walks up to the step,
// starts it, lets the stall last one second and quits. Run by hand:
//
//   build/bin/quit_timing [ROW ...]
//
// The time is taken from the moment the console echoes the command just before the step (the
// fault goes in then) to the process's exit, less the 1.3 s the script waits: a step that
// holds the editor up itself counts in full.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "tests/e2e/scenario.h"
#include "tests/e2e/stalled_steps.h"
#include "tests/fixtures/child_process.h"
#include "tests/fixtures/cmis_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using vhost::StalledStep;

// Milliseconds from the trigger's echo to the exit, less the script's wait; -1 on failure.
long Measure(const StalledStep& step) {
  vhost::ScenarioFolder folder;  // the editor takes TMPDIR and the key file from this process
  vtest::CmisServer server;
  vhost::AddStalledStepsDocument(server);
  vhost::RememberServerAddress(folder.options, server.bindingUrl());
  const std::string script =
      folder.dir.write("commands.txt", step.before + "progress\nwait 300\n" + step.trigger + "\nwait 1000\nquit\n");
  // The fault goes in when the console echoes the "progress" just before the step.
  vtest::ChildProcess editor = vhost::StartConsoleEditor(folder.options, script);
  Clock::time_point triggered{};
  const auto deadline = Clock::now() + std::chrono::seconds(120);
  while (Clock::now() < deadline) {
    std::optional<std::string> line = editor.readLine(std::chrono::milliseconds(200));
    if (!line) {
      if (!editor.running()) break;
      continue;
    }
    if (std::getenv("QUIT_TIMING_VERBOSE"))
      std::cerr << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count() %
                       100000
                << " " << *line << "\n";
    if (*line == "> progress") {
      triggered = Clock::now();
      server.addFault(step.Fault());
    }
  }
  if (editor.wait(std::chrono::milliseconds(0)) == std::nullopt) editor.stop();
  const auto ended = Clock::now();
  if (std::getenv("QUIT_TIMING_VERBOSE"))
    for (const vtest::LogRecord& r : server.log()) std::cerr << r.method << " " << r.target << " " << r.status << "\n";
  if (triggered == Clock::time_point{}) return -1;
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(ended - triggered).count()) - 1300;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> wanted(argv + 1, argv + argc);
  for (const StalledStep& step : vhost::StalledSteps()) {
    bool chosen = wanted.empty();
    for (const std::string& name : wanted) chosen = chosen || name == step.name;
    if (!chosen) continue;
    const long ms = Measure(step);
    std::printf("%-20s %s\n", step.name, ms < 0 ? "failed" : (std::to_string(ms) + " ms").c_str());
    std::fflush(stdout);
  }
  return 0;
}
