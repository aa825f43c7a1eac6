// The New Folder dialog's checks of the typed name, in the stand-in editor, against the cached
// listing of a cmis-server folder.
#include "browsing/new_folder_dialog.h"

#include <gtest/gtest.h>

#include <functional>

#include "hostaccess/tests/host_connection.h"
#include "platform/host/automation.h"
#include "platform/host/diagnostics.h"
#include "platform/host/dialog_automation.h"
#include "platform/host/host.h"
#include "repository/cmis_client_factory.h"
#include "repository/connector_session.h"
#include "resources/resource_ids.h"
#include "tests/fixtures/cmis_server.h"

namespace vesko {
namespace {

using vtest::CmisServer;

class NewFolderDialogTest : public ::testing::Test {
 protected:
  NewFolderDialogTest() {
    vhost::ClearProblems();
    vtest::ConnectModuleToEditor();
    platform::SetModalTimeout(20000);
    server_.addFolder("/Reports/Existing");
    server_.addFolder("/Archive");
    ConnectorSession::Instance()->client = CCmisClientFactory::Instance()->getClient(
        server_.bindingUrl(), CmisServer::kAlice, CmisServer::kAlicePassword, server_.repositoryId(), 3);
    SessionInstance->client->getChildren("/Reports");
    SessionInstance->client->getChildren("/");
    server_.clearLog();
  }
  ~NewFolderDialogTest() override {
    platform::SetModalTimeout(INFINITE);
    SessionInstance->client.reset();
    CCmisClientFactory::Instance()->removeClients(server_.bindingUrl(), "", "", 3);
    ConnectorSession::Destroy();
  }
  void TearDown() override { EXPECT_EQ(vhost::Problems(), std::vector<std::string>{}); }

  std::optional<vhost::ControlView> Control(int id) {
    auto d = dialogs_.Dialog(res::kDlgNewFolder);
    if (d)
      for (const vhost::ControlView& c : d->controls)
        if (c.id == id) return c;
    return std::nullopt;
  }

  vhost::Host host_;
  vhost::Automation automation_{host_};
  vhost::DialogAutomation dialogs_;
  CmisServer server_;
};

TEST_F(NewFolderDialogTest, CreateIsOfferedOnlyForTypedText) {
  CNewFolderDlg dialog(res::kDlgNewFolder);
  dialog.parentPath = "/Reports";
  platform::PostToUiThread([&] {
    EXPECT_FALSE(Control(IDOK)->enabled);
    dialogs_.Type(res::kIdcNewFolderName, L" ");
    EXPECT_TRUE(Control(IDOK)->enabled);  // blanks count as text
    dialogs_.Type(res::kIdcNewFolderName, L"");
    EXPECT_FALSE(Control(IDOK)->enabled);
    dialogs_.Click(IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(NewFolderDialogTest, NamesAreCheckedBeforeTheDialogCloses) {
  struct Case {
    const char* what;
    std::string parent;
    std::wstring typed;
    const wchar_t* box;  // nullptr: none
    unsigned style;
    bool closes;
    std::wstring shown;  // the edit's text afterwards (and the name on IDOK)
  };
  const Case cases[] = {
      {"blanks only", "/Reports", L"   ", nullptr, 0, false, L""},
      {"a folder in the cached listing", "/Reports", L"Existing", L"This folder already exists", 0x30, false,
       L"Existing"},
      {"a cached folder at the root", "/", L"Archive", L"This folder already exists", 0x30, false, L"Archive"},
      {"the cache keeps case", "/Reports", L"existing", nullptr, 0, true, L"existing"},
      {"a colon", "/Reports", L"Q1:2024",
       L"The name can't contain any of the following characters: / \\ : * ? \" < > |", 0x10, false, L"Q1:2024"},
      {"a backslash", "/Reports", L"a\\b",
       L"The name can't contain any of the following characters: / \\ : * ? \" < > |", 0x10, false, L"a\\b"},
      {"a slash", "/Reports", L"a/b", L"The name can't contain any of the following characters: / \\ : * ? \" < > |",
       0x10, false, L"a/b"},
      {"blanks around the name", "/Reports", L"  Drafts ", nullptr, 0, true, L"Drafts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t boxesBefore = automation_.MessageBoxes().size();
    CNewFolderDlg dialog(res::kDlgNewFolder);
    dialog.parentPath = c.parent;
    bool stayedOpen = false;
    platform::PostToUiThread([&] {
      dialogs_.Type(res::kIdcNewFolderName, c.typed);
      dialogs_.Click(IDOK);
      stayedOpen = dialog.Result() == -1;
      if (!stayedOpen) return;
      auto edit = Control(res::kIdcNewFolderName);
      ASSERT_TRUE(edit);
      EXPECT_EQ(edit->text, c.shown);
      // Back in the edit for another try (a duplicate only says so).
      if (c.style != 0x30) {
        EXPECT_TRUE(edit->focused);
      }
      auto* control =
          static_cast<CEdit*>(CWnd::FromHandle(reinterpret_cast<HWND>(dialogs_.Dialog(res::kDlgNewFolder)->window))
                                  ->GetDlgItem(res::kIdcNewFolderName));
      int start = -1, end = -1;
      control->GetSel(start, end);
      if (c.box && c.style == 0x10) {  // the caret waits at the end of the name
        EXPECT_EQ(start, static_cast<int>(c.shown.size()));
        EXPECT_EQ(end, static_cast<int>(c.shown.size()));
      }
      dialogs_.Click(IDCANCEL);
    });
    INT_PTR result = dialog.DoModal();
    EXPECT_EQ(stayedOpen, !c.closes);
    EXPECT_EQ(result, c.closes ? IDOK : IDCANCEL);
    if (c.closes) {
      EXPECT_EQ(std::wstring(dialog.folderName.GetString()), c.shown);
    }
    auto boxes = automation_.MessageBoxes();
    ASSERT_EQ(boxes.size(), boxesBefore + (c.box ? 1 : 0));
    if (c.box) {
      EXPECT_EQ(boxes.back().text, c.box);
      EXPECT_EQ(boxes.back().style, c.style);
      EXPECT_EQ(boxes.back().caption, L"Alfresco");
    }
  }
  // Every check is made on the cache: nothing reached the server.
  EXPECT_EQ(server_.log().size(), 0u);
}

}  // namespace
}  // namespace vesko
