// The module's steps whose transfer cmis-server holds (or trickles, a byte now and then), as the
// console editor walks to them: tests/e2e/stalled_transfers_test.cpp shows that the editor takes
// input and quits at once during each, bench/quit_timing.cpp times the quit. Header only.
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/console_steps.h"
#include "tests/fixtures/cmis_server.h"

namespace vhost {

struct StalledStep {
  const char* name;
  vtest::Fault::Action action;
  const char* method;
  const char* pattern;   // of the requests held
  std::string before;    // the script up to the step
  std::string trigger;   // the command that starts the step
  std::string progress;  // what the progress dialog says meanwhile

  // The fault that holds the step: a stall longer than any run, or a trickle of a byte every
  // half second, of every request that matches.
  vtest::Fault Fault() const {
    vtest::Fault fault;
    fault.method = method;
    fault.pattern = pattern;
    fault.action = action;
    fault.milliseconds = action == vtest::Fault::Action::Trickle ? 500 : 60000;
    fault.times = 0;
    return fault;
  }
};

// The document the steps open: /Reports/q1.pdf, large enough that its trickled download lasts.
inline void AddStalledStepsDocument(vtest::CmisServer& server) {
  server.addDocument("/Reports/q1.pdf", "%PDF-1.4 q1\n" + std::string(4000, 'x') + "\n%%EOF\n");
}

inline std::vector<StalledStep> StalledSteps() {
  using A = vtest::Fault::Action;
  const std::string typed = kConsoleOpenEntry + ConsoleTypeSignIn();
  const std::string browsed = typed + kConsoleSendSignIn;
  const std::string inReports = browsed + kConsoleEnterFirstRow;
  const std::string opened = inReports + "dblclick 12040 1\nwaitfor document q1.pdf\nwaitfor idle\n";
  return {
      {"listing", A::Stall, "GET", "/children\\?id=", browsed, "dblclick 12040 0", "Fetching folders and files..."},
      {"download", A::Stall, "GET", "/content\\?id=", inReports, "dblclick 12040 1", "Downloading file..."},
      {"upload on save", A::Stall, "PUT", "/content\\?id=", opened + "edit changed\n", "save",
       "Uploading file into server"},
      {"check-in", A::Stall, "PUT", "checkin=true",
       opened + "answer ok\npress VeskoArchive_Toolbar_ID_Check_Out\nedit changed\nsave\nwaitfor idle\n"
                "press VeskoArchive_Toolbar_ID_Check_In\n",
       "click 1", "Checking file in to server..."},
      {"sign-in", A::Stall, "GET", "/atom$", typed, "click 12014", "Connecting to server..."},
      {"download, trickled", A::Trickle, "GET", "/content\\?id=", inReports, "dblclick 12040 1", "Downloading file..."},
  };
}

}  // namespace vhost
