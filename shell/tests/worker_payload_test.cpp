// What a worker message hands over is freed exactly once when the hidden window never handles
// it. The payload here counts its deletions, so a leak or a double free shows in every build,
// not only under the sanitizers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "hostaccess/plugin_app.h"
#include "hostaccess/tests/host_connection.h"
#include "hostaccess/upcalls.h"
#include "hostaccess/worker_messages.h"
#include "platform/host/host.h"
#include "shell/hide_wnd.h"
#include "shell/tests/module_globals.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/temp_dir.h"

namespace vesko {
namespace {

// Stands in for the Check In dialog that WM_DOWNLOAD_DONE 1 and 2 hand over.
struct CountedPayload {
  static int deleted;
  ~CountedPayload() { ++deleted; }
};
int CountedPayload::deleted = 0;

class WorkerPayloadTest : public ::testing::Test {
 protected:
  // First, so that they come back after everything else of the test has gone.
  vtest::SavedEnv savedKeyFile_{"VESKO_CONNECTOR_KEY_FILE"};

  WorkerPayloadTest() {
    setenv("VESKO_CONNECTOR_KEY_FILE", (keys_.path() + "/protection.key").c_str(), 1);
    vhost::ClearProblems();
    vtest::ForgetModuleGlobals();
    vtest::ConnectModuleToEditor();
    Upcalls calls;
    calls.deleteVersioningDialog = [](LPARAM payload) { delete reinterpret_cast<CountedPayload*>(payload); };
    InstallUpcalls(calls);
    theApp.DpiScale = 1.0;
    CHideWnd::Instance();
    CountedPayload::deleted = 0;
  }
  ~WorkerPayloadTest() override {
    CHideWnd::DestroyInstance();
    InstallUpcalls(Upcalls());
    vtest::ForgetModuleGlobals();
  }
  void TearDown() override { EXPECT_EQ(vhost::Problems(), std::vector<std::string>{}); }

  static LPARAM NewPayload() { return reinterpret_cast<LPARAM>(new CountedPayload); }

  vtest::TempDir keys_;
  vhost::Host host_;
};

TEST_F(WorkerPayloadTest, AnUnhandledPayloadIsFreedOnce) {
  const struct {
    const char* name;
    void (*before)();  // what happens to the window before the post
    bool posted;
    void (*after)();  // what happens after it
  } cases[] = {
      {"posted after the window is gone", [] { CHideWnd::DestroyInstance(); }, false, [] {}},
      {"the window goes between reading its handle and posting", [] { ::DestroyWindow(CHideWnd::PostTarget()); }, false,
       [] {}},
      {"still queued when the window goes", [] {}, true, [] { CHideWnd::DestroyInstance(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CHideWnd::DestroyInstance();
    CHideWnd::Instance();
    CountedPayload::deleted = 0;
    c.before();
    for (WPARAM code : {kRedownloadDone, kRedownloadFailed})
      EXPECT_EQ(PostToHideWindow(WM_DOWNLOAD_DONE, code, NewPayload()), c.posted);
    c.after();
    platform::PumpMessages();
    EXPECT_EQ(CountedPayload::deleted, 2);
  }
}

}  // namespace
}  // namespace vesko
