// Which controls the file browser shows in its open and save modes, in the stand-in editor, as
// its dialog is set up and before any listing has arrived (while its first listing runs, the
// controls that start work are disabled, so only the hidden ones say how the mode left them).
#include <gtest/gtest.h>

#include <vector>

#include "browsing/file_browser.h"
#include "hostaccess/module_workers.h"
#include "hostaccess/plugin_app.h"
#include "hostaccess/server_kind.h"
#include "hostaccess/tests/host_connection.h"
#include "platform/host/diagnostics.h"
#include "platform/host/host.h"
#include "repository/connector_session.h"
#include "resources/resource_ids.h"

namespace vesko {
namespace {

class BrowserModesTest : public ::testing::Test {
 protected:
  BrowserModesTest() {
    vhost::ClearProblems();
    vtest::ConnectModuleToEditor();
    theApp.DpiScale = 1.0;
  }
  ~BrowserModesTest() override {
    // The browsers' first listings have ended (each browser waits for its worker): reaped here.
    StopModuleWorkers();
    ConnectorSession::Destroy();
    CurrentTypeFilter = savedTypeFilter_;
    theApp.DpiScale = savedDpiScale_;
  }
  void TearDown() override { EXPECT_EQ(vhost::Problems(), std::vector<std::string>{}); }

  const CString savedTypeFilter_ = CurrentTypeFilter;
  const double savedDpiScale_ = theApp.DpiScale;
  vhost::Host host_;
};

TEST_F(BrowserModesTest, EachModeShowsOnlyItsOwnControls) {
  const std::vector<int> openControls = {res::kIdcBrowserOpen, res::kIdcBrowserOpenCancel, res::kIdcBrowserTypeCombo,
                                         res::kIdcBrowserTypeLabel};
  const std::vector<int> saveControls = {res::kIdcBrowserFileNameLabel, res::kIdcBrowserFileName, res::kIdcBrowserSave,
                                         res::kIdcBrowserSaveCancel};
  struct Case {
    const char* mode;
    int kind;
    bool save;
    std::vector<int> shown;
    std::vector<int> hidden;
  };
  const Case cases[] = {
      {"archive open", ArchiveOpen, false, {res::kIdcBrowserWebsiteLink}, {res::kIdcBrowserNewFolder}},
      {"Alfresco open", AlfrescoOpen, false, {}, {res::kIdcBrowserNewFolder, res::kIdcBrowserWebsiteLink}},
      {"Alfresco save",
       AlfrescoSaveAs,
       true,
       {res::kIdcBrowserNewFolder},
       {res::kIdcBrowserCheckOutAndOpen, res::kIdcBrowserWebsiteLink}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    std::vector<int> shown = c.save ? saveControls : openControls;
    std::vector<int> hidden = c.save ? openControls : saveControls;
    shown.insert(shown.end(), c.shown.begin(), c.shown.end());
    hidden.insert(hidden.end(), c.hidden.begin(), c.hidden.end());

    DlgEcmFileBrowser browser(c.kind, nullptr);
    browser.saveMode = c.save;
    ASSERT_TRUE(browser.Create(res::kDlgFileBrowser, nullptr));
    for (int id : shown) {
      CWnd* item = browser.GetDlgItem(id);
      ASSERT_NE(item, nullptr) << id;
      EXPECT_TRUE(item->GetStyle() & WS_VISIBLE) << id;
    }
    for (int id : hidden) {
      CWnd* item = browser.GetDlgItem(id);
      ASSERT_NE(item, nullptr) << id;
      EXPECT_FALSE(item->GetStyle() & WS_VISIBLE) << id;
      EXPECT_FALSE(item->IsWindowEnabled()) << id;
    }
    browser.DestroyWindow();
  }
}

}  // namespace
}  // namespace vesko
