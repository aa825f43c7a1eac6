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

#include "platform/host/host.h"
#include "tests/fixtures/child_process.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/temp_dir.h"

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
constexpr int kStallMs = 60000;

struct Row {
  const char* name;
  vtest::Fault::Action action;
  const char* method;
  const char* pattern;
  std::string before;   // the script up to the step
  std::string trigger;  // the command that starts the stalled step
};

std::vector<Row> Rows() {
  using A = vtest::Fault::Action;
  const std::string opened = std::string(kSignIn) + kBrowse + kIntoReports + kOpenQ1;
  return {
      {"listing", A::Stall, "GET", "/children\\?id=", std::string(kSignIn) + kBrowse, "dblclick 12040 0"},
      {"download", A::Stall, "GET", "/content\\?id=", std::string(kSignIn) + kBrowse + kIntoReports,
       "dblclick 12040 1"},
      {"upload on save", A::Stall, "PUT", "/content\\?id=", opened + "edit changed\n", "save"},
      {"check-in", A::Stall, "PUT", "checkin=true",
       opened + "answer ok\npress VeskoArchive_Toolbar_ID_Check_Out\nedit changed\nsave\nwaitfor idle\n"
                "press VeskoArchive_Toolbar_ID_Check_In\n",
       "click 1"},
      {"sign-in", A::Stall, "GET", "/atom$", kSignIn, "click 12014"},
      {"download, trickled", A::Trickle, "GET", "/content\\?id=", std::string(kSignIn) + kBrowse + kIntoReports,
       "dblclick 12040 1"},
  };
}

// Milliseconds from the trigger's echo to the exit, less the script's wait; -1 on failure.
long Measure(const Row& row) {
  vtest::TempDir dir("vesko-bench-quit");
  vtest::CmisServer server;
  server.addDocument("/Reports/q1.pdf", "%PDF-1.4 q1\n" + std::string(4000, 'x') + "\n%%EOF\n");
  {
    vhost::HostOptions options;
    options.configDirectory = dir.file("config");
    vhost::Host host(options);
    host.preferences().Set(L"Plugins\\ECMServerAlfresco\\Preferences", L"ECMServerAlfresco",
                           std::wstring(server.bindingUrl().begin(), server.bindingUrl().end()));
  }
  const std::string script =
      dir.write("commands.txt", row.before + "progress\nwait 300\n" + row.trigger + "\nwait 1000\nquit\n");
  vtest::Fault fault;
  fault.method = row.method;
  fault.pattern = row.pattern;
  fault.action = row.action;
  fault.milliseconds = row.action == vtest::Fault::Action::Trickle ? 500 : kStallMs;
  fault.times = 0;
  // The fault goes in when the console echoes the "progress" just before the step.
  vtest::ChildProcessOptions child;
  child.environment = {{"TMPDIR", dir.path()}, {"VESKO_CONNECTOR_KEY_FILE", dir.file("protection.key")}};
  vtest::ChildProcess editor(
      VESKO_EDITOR_EXE, {"--plugin", VESKO_PLUGIN_PATH, "--config", dir.file("config"), "--script", script}, child);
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
      server.addFault(fault);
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
  for (const Row& row : Rows()) {
    bool chosen = wanted.empty();
    for (const std::string& name : wanted) chosen = chosen || name == row.name;
    if (!chosen) continue;
    const long ms = Measure(row);
    std::printf("%-20s %s\n", row.name, ms < 0 ? "failed" : (std::to_string(ms) + " ms").c_str());
    std::fflush(stdout);
  }
  return 0;
}
