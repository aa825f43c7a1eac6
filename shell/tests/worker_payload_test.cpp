// What a worker message hands over is freed exactly once when the hidden window never handles
// it. The uploads here hold a document that is watched, so a leak shows in every build, not
// only under the sanitizers (and a double free under them).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include <iterator>
#include <utility>
#include <vector>

#include "hostaccess/plugin_app.h"
#include "hostaccess/tests/host_connection.h"
#include "hostaccess/worker_messages.h"
#include "platform/host/host.h"
#include "repository/cmis_object.h"
#include "shell/hide_wnd.h"
#include "shell/tests/module_globals.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/temp_dir.h"

namespace vesko {
namespace {

class WorkerPayloadTest : public ::testing::Test {
 protected:
  // First, so that they come back after everything else of the test has gone.
  vtest::SavedEnv savedKeyFile_{"VESKO_CONNECTOR_KEY_FILE"};

  WorkerPayloadTest() {
    setenv("VESKO_CONNECTOR_KEY_FILE", (keys_.path() + "/protection.key").c_str(), 1);
    vhost::ClearProblems();
    vtest::ForgetModuleGlobals();
    vtest::ConnectModuleToEditor();
    theApp.DpiScale = 1.0;
    CHideWnd::Instance();
  }
  ~WorkerPayloadTest() override {
    CHideWnd::DestroyInstance();
    vtest::ForgetModuleGlobals();
  }
  void TearDown() override { EXPECT_EQ(vhost::Problems(), std::vector<std::string>{}); }

  // A Save As upload that holds the new document; `held` sees whether it is still held.
  static LPARAM NewUpload(boost::weak_ptr<CmisObject>& held) {
    auto* upload = new NewDocumentUpload;
    upload->created = boost::make_shared<CmisObject>("http://h/atom", "-default-", "alice", "pw", 2, nullptr);
    held = upload->created;
    return reinterpret_cast<LPARAM>(upload);
  }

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
    c.before();
    // The download after an upload (done, failed) and the upload's own result.
    const std::pair<UINT, WPARAM> messages[] = {
        {WM_DOWNLOAD_DONE, kRedownloadDone}, {WM_DOWNLOAD_DONE, kRedownloadFailed}, {WM_NEW_DOCUMENT_UPLOADED, 0}};
    std::vector<boost::weak_ptr<CmisObject>> held(std::size(messages));
    for (std::size_t i = 0; i < std::size(messages); ++i)
      EXPECT_EQ(PostToHideWindow(messages[i].first, messages[i].second, NewUpload(held[i])), c.posted);
    c.after();
    platform::PumpMessages();
    for (std::size_t i = 0; i < held.size(); ++i) EXPECT_TRUE(held[i].expired()) << "message " << i;
  }
}

}  // namespace
}  // namespace vesko
