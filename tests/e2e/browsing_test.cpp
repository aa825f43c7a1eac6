// Sign In and the file browser of the Alfresco edition through the real module in the stand-in
// editor, against cmis-server on loopback: the editor's UI thread runs the exported table's
// entry (and with it the modal dialogs) while a driver thread acts as the user.
#include <gtest/gtest.h>

#include <functional>

#include "platform/win/messages.h"
#include "tests/e2e/scenario.h"
#include "tests/fixtures/cmis_server.h"

namespace vhost {
namespace {

std::vector<std::wstring> Names(const DialogAutomation& dialogs) {
  auto list = Control(dialogs, res::kDlgFileBrowser, res::kIdcBrowserFileList);
  return list ? list->items : std::vector<std::wstring>{};
}

class Browsing : public ::testing::Test {
 protected:
  Browsing() {
    vtest::CmisServerOptions options;
    options.repositories = {{"r1", "Main"}, {"r2", "Archive"}};
    server_ = std::make_unique<vtest::CmisServer>(options);
    server_->addFolder("/Reports");
    server_->addDocument("/Reports/q1.pdf", "%PDF-1.4 q1\n");
    server_->addFolder("/Empty");
    server_->addDocument("/b.pdf", std::string(2048, 'b'));
    server_->addDocument("/A.ppdf", "%PDF-1.4 a\n");
    server_->addDocument("/readme.txt", "text", "text/plain");
    server_->addDocument("/other.pdf", "%PDF-1.4 other\n", "application/pdf", vtest::CmisServer::kAlice, "r2");
    ClearProblems();
    // A dialog left running by a fault ends the test instead of hanging it.
    platform::SetModalTimeout(60000);
  }
  void TearDown() override { EXPECT_EQ(Problems(), std::vector<std::string>{}); }

  // Runs entry 0 of the exported table (Alfresco open) on this, the UI thread, while `user`
  // acts on a thread of its own; returns when both are done.
  void RunOpenEntry(const std::function<void(Automation&, DialogAutomation&)>& user) {
    RunAlfrescoOpenEntry(folder_.options, user);
  }

  // The Sign In dialog filled in and sent; then the browser's first listing.
  void SignIn(DialogAutomation& dialogs) {
    std::string error;
    ASSERT_TRUE(SignInFromDriver(dialogs, server_->bindingUrl(), L"  alice\t", Widen(vtest::CmisServer::kAlicePassword),
                                 &error))
        << error;
    ASSERT_TRUE(Eventually([&] {
      auto browser = dialogs.Dialog(res::kDlgFileBrowser);
      return browser && browser->visible && !Names(dialogs).empty();
    })) << "the browser showed no listing";
  }

  ScenarioFolder folder_;
  std::unique_ptr<vtest::CmisServer> server_;
};

TEST_F(Browsing, SignInListsBrowsesSortsFiltersAndRefreshes) {
  RunOpenEntry([&](Automation& automation, DialogAutomation& dialogs) {
    ASSERT_TRUE(Eventually([&] {
      auto login = dialogs.Dialog(res::kDlgSignIn);
      return login && login->visible;
    }));
    auto url = Control(dialogs, res::kDlgSignIn, res::kIdcSignInServerUrl);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->text, L"http://<host>/alfresco/api/-default-/public/cmis/versions/1.1/atom");
    EXPECT_TRUE(url->visible);
    EXPECT_TRUE(url->focused);
    EXPECT_EQ(dialogs.Dialog(res::kDlgSignIn)->caption, L"Alfresco Login");
    SignIn(dialogs);
    std::string error;

    // Both repositories, the first connected; the root without its parent row, folders first.
    auto combo = Control(dialogs, res::kDlgFileBrowser, res::kIdcBrowserRepositoryCombo);
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->items, (std::vector<std::wstring>{L"Main", L"Archive"}));
    EXPECT_EQ(combo->selection, 0);
    auto list = Control(dialogs, res::kDlgFileBrowser, res::kIdcBrowserFileList);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->items, (std::vector<std::wstring>{L"Empty", L"Reports", L"A.ppdf", L"b.pdf"}));
    EXPECT_EQ(list->columns, (std::vector<std::wstring>{L"Name", L"Date Modified", L"Size", L"type"}));
    ASSERT_EQ(list->cells.size(), 4u);
    EXPECT_EQ(list->cells[0][2], L"");
    EXPECT_EQ(list->cells[0][3], L"1");
    EXPECT_EQ(list->cells[3][2], L"2 KB");
    EXPECT_EQ(list->rowImages, (std::vector<int>{0, 0, 6, 6}));
    EXPECT_EQ(list->selectedRows, (std::vector<int>{0}));
    EXPECT_EQ(Control(dialogs, res::kDlgFileBrowser, res::kIdcBrowserPath)->text, L"/");

    // A click on the name column sorts descending, folders last; the next ascending again.
    ASSERT_TRUE(dialogs.ClickColumn(res::kIdcBrowserFileList, 0, &error, res::kDlgFileBrowser)) << error;
    EXPECT_TRUE(BrowserShowsRows(dialogs, {L"b.pdf", L"A.ppdf", L"Reports", L"Empty"}));
    ASSERT_TRUE(dialogs.ClickColumn(res::kIdcBrowserFileList, 0, &error, res::kDlgFileBrowser)) << error;
    EXPECT_TRUE(BrowserShowsRows(dialogs, {L"Empty", L"Reports", L"A.ppdf", L"b.pdf"}));

    // Each type filter; folders always stay.
    const struct {
      int item;
      std::vector<std::wstring> rows;
    } filters[] = {
        {1, {L"Empty", L"Reports", L"b.pdf"}},
        {2, {L"Empty", L"Reports", L"A.ppdf"}},
        {3, {L"Empty", L"Reports", L"A.ppdf", L"b.pdf", L"readme.txt"}},
        {0, {L"Empty", L"Reports", L"A.ppdf", L"b.pdf"}},
    };
    for (const auto& f : filters) {
      ASSERT_TRUE(dialogs.Select(res::kIdcBrowserTypeCombo, f.item, &error, res::kDlgFileBrowser)) << error;
      EXPECT_TRUE(BrowserShowsRows(dialogs, f.rows)) << f.item;
    }

    // Into a folder and back up through the parent row.
    ASSERT_TRUE(dialogs.DoubleClick(res::kIdcBrowserFileList, 1, &error, res::kDlgFileBrowser)) << error;
    EXPECT_TRUE(BrowserShowsRows(dialogs, {kParentFolderRow, L"q1.pdf"}));
    EXPECT_EQ(Control(dialogs, res::kDlgFileBrowser, res::kIdcBrowserPath)->text, L"/Reports");
    ASSERT_TRUE(dialogs.DoubleClick(res::kIdcBrowserFileList, 0, &error, res::kDlgFileBrowser)) << error;
    EXPECT_TRUE(BrowserShowsRows(dialogs, {L"Empty", L"Reports", L"A.ppdf", L"b.pdf"}));

    // Refresh after the server changed the folder.
    server_->addDocument("/c.pdf", "%PDF-1.4 c\n");
    ASSERT_TRUE(dialogs.Click(res::kIdcBrowserRefresh, &error, res::kDlgFileBrowser)) << error;
    EXPECT_TRUE(BrowserShowsRows(dialogs, {L"Empty", L"Reports", L"A.ppdf", L"b.pdf", L"c.pdf"}));

    // Escape is swallowed; the browser stays.
    ASSERT_TRUE(dialogs.PressKey(res::kIdcBrowserFileList, VK_ESCAPE, &error, res::kDlgFileBrowser)) << error;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(dialogs.Dialog(res::kDlgFileBrowser).has_value());

    // A folder removed on the server: said once, then the root.
    server_->remove("/Reports");
    ASSERT_TRUE(dialogs.DoubleClick(res::kIdcBrowserFileList, 1, &error, res::kDlgFileBrowser)) << error;
    EXPECT_TRUE(BrowserShowsRows(dialogs, {L"Empty", L"A.ppdf", L"b.pdf", L"c.pdf"}));
    int missing = 0;
    for (const auto& box : automation.MessageBoxes())
      if (box.text == L"The folder '/Reports' doesn't exist.") ++missing;
    EXPECT_EQ(missing, 1);

    ASSERT_TRUE(dialogs.Close(&error, res::kDlgFileBrowser)) << error;
  });
}

TEST_F(Browsing, SwitchingRepositoriesAndAFailedSwitch) {
  RunOpenEntry([&](Automation& automation, DialogAutomation& dialogs) {
    SignIn(dialogs);
    std::string error;
    ASSERT_TRUE(dialogs.Select(res::kIdcBrowserRepositoryCombo, 1, &error, res::kDlgFileBrowser)) << error;
    EXPECT_TRUE(BrowserShowsRows(dialogs, {L"other.pdf"}));

    // The repositories cannot be read: 12117, the combo goes back, the listing stays.
    server_->failAlways("GET", "/atom$", 500);
    automation.AnswerNextMessageBox(1);
    ASSERT_TRUE(dialogs.Select(res::kIdcBrowserRepositoryCombo, 0, &error, res::kDlgFileBrowser)) << error;
    ASSERT_TRUE(Eventually([&] { return !automation.MessageBoxes().empty(); }));
    EXPECT_EQ(automation.MessageBoxes().back().text,
              L"Failed to connect to the service, please check the network status and try again later.");
    EXPECT_TRUE(BrowserShowsRows(dialogs, {L"other.pdf"}));
    EXPECT_TRUE(Eventually([&] {
      auto combo = Control(dialogs, res::kDlgFileBrowser, res::kIdcBrowserRepositoryCombo);
      return combo && combo->selection == 1 && combo->enabled;
    }));
    server_->clearFaults();
    ASSERT_TRUE(dialogs.Close(&error, res::kDlgFileBrowser)) << error;
  });
}

TEST_F(Browsing, CancellingTheFirstListingEndsTheBrowserThatWasNeverShown) {
  // The first listing of the root waits at the server far longer than the test.
  server_->stall("GET", "/children\\?", std::chrono::milliseconds(60000), 0);
  RunOpenEntry([&](Automation& automation, DialogAutomation& dialogs) {
    ASSERT_TRUE(Eventually([&] {
      auto login = dialogs.Dialog(res::kDlgSignIn);
      return login && login->visible;
    }));
    std::string error;
    ASSERT_TRUE(dialogs.Type(res::kIdcSignInServerUrl, Widen(server_->bindingUrl()), &error, res::kDlgSignIn));
    ASSERT_TRUE(dialogs.Type(res::kIdcSignInUser, L"alice", &error, res::kDlgSignIn));
    ASSERT_TRUE(
        dialogs.Type(res::kIdcSignInPassword, Widen(vtest::CmisServer::kAlicePassword), &error, res::kDlgSignIn));
    ASSERT_TRUE(dialogs.Click(res::kIdcSignInButton, &error, res::kDlgSignIn)) << error;
    ASSERT_TRUE(Eventually([&] {
      auto progress = automation.OpenProgressDialog();
      return progress && progress->text == L"Enumerating root directory...";
    }));
    const auto cancelled = std::chrono::steady_clock::now();
    ASSERT_TRUE(automation.CancelProgress());
    // The cancel stops the listing, and the browser ends without ever showing.
    EXPECT_TRUE(Eventually([&] { return !dialogs.Dialog(res::kDlgFileBrowser).has_value(); }, 10000));
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(5));
  });
}

// Cancel on the progress dialog stops the work it cancels: a folder listed page by page stops
// paging, a download stops, and the browser stays as it was before the step, ready for the next.
TEST_F(Browsing, CancelStopsAListingOrADownloadAndTheBrowserStaysAsItWas) {
  vtest::CmisServerOptions options;
  options.extraArguments = {"--page-size", "5"};
  server_ = std::make_unique<vtest::CmisServer>(options);
  server_->addFolder("/Reports");
  server_->addDocument("/Reports/q1.pdf", "%PDF-1.4 q1\n");
  const std::string big = server_->addFolder("/Big");
  for (int i = 0; i < 100; ++i) server_->addDocument("/Big/d" + std::to_string(i) + ".pdf", "%PDF-1.4\n");
  server_->addDocument("/b.pdf", std::string(2048, 'b'));
  RunOpenEntry([&](Automation& automation, DialogAutomation& dialogs) {
    SignIn(dialogs);
    std::string error;
    const std::vector<std::wstring> root = {L"Big", L"Reports", L"b.pdf"};
    ASSERT_TRUE(BrowserShowsRows(dialogs, root));
    auto cancelWhenShown = [&](const std::wstring& text) {
      EXPECT_TRUE(Eventually([&] {
        auto progress = automation.OpenProgressDialog();
        return progress && progress->text == text;
      }));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_TRUE(automation.CancelProgress());
    };

    // Each page of the big folder comes slowly; the cancel ends the paging.
    server_->stall("GET", "/children\\?id=" + big, std::chrono::milliseconds(200), 0);
    const auto pages = [&] { return server_->countRequests("GET", "/children\\?id=" + big); };
    ASSERT_TRUE(dialogs.DoubleClick(res::kIdcBrowserFileList, 0, &error, res::kDlgFileBrowser)) << error;
    cancelWhenShown(L"Fetching folders and files...");
    EXPECT_TRUE(BrowserShowsRows(dialogs, root));
    EXPECT_EQ(Control(dialogs, res::kDlgFileBrowser, res::kIdcBrowserPath)->text, L"/");
    const std::size_t pagesAtCancel = pages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_LE(pages(), pagesAtCancel + 1) << "the listing went on paging after its cancel";
    EXPECT_LT(pages(), 20u);

    // A download the server holds: the cancel ends it without a box, the browser comes back.
    server_->clearFaults();
    server_->stall("GET", "/content\\?id=", std::chrono::milliseconds(60000), 0);
    const std::size_t boxes = automation.MessageBoxes().size();
    ASSERT_TRUE(dialogs.DoubleClick(res::kIdcBrowserFileList, 2, &error, res::kDlgFileBrowser)) << error;
    cancelWhenShown(L"Downloading file...");
    EXPECT_TRUE(Eventually(
        [&] {
          auto browser = dialogs.Dialog(res::kDlgFileBrowser);
          return browser && browser->visible;
        },
        5000));
    EXPECT_TRUE(BrowserShowsRows(dialogs, root));
    EXPECT_EQ(automation.MessageBoxes().size(), boxes);
    EXPECT_TRUE(automation.host().documents().empty());

    // The browser goes on from the folder it shows.
    server_->clearFaults();
    ASSERT_TRUE(dialogs.DoubleClick(res::kIdcBrowserFileList, 1, &error, res::kDlgFileBrowser)) << error;
    EXPECT_TRUE(BrowserShowsRows(dialogs, {kParentFolderRow, L"q1.pdf"}));
    ASSERT_TRUE(dialogs.Close(&error, res::kDlgFileBrowser)) << error;
  });
}

// The editor's stop request stops the work running then; an Alfresco sign-in started after it
// reaches the server and lists the root as ever.
TEST_F(Browsing, WorkStartedAfterTheEditorsStopRequestProceeds) {
  RunOpenEntry([&](Automation& automation, DialogAutomation& dialogs) {
    platform::RunOnUiThread([&] { automation.RequestCancel(); });
    SignIn(dialogs);
    EXPECT_TRUE(BrowserShowsRows(dialogs, {L"Empty", L"Reports", L"A.ppdf", L"b.pdf"}));
    std::string error;
    ASSERT_TRUE(dialogs.Close(&error, res::kDlgFileBrowser)) << error;
  });
  EXPECT_FALSE(server_->requests("GET", "/children\\?").empty());
}

TEST_F(Browsing, AFailingListingEndsTheBrowserAtOnce) {
  RunOpenEntry([&](Automation& automation, DialogAutomation& dialogs) {
    SignIn(dialogs);
    std::string error;
    server_->failAlways("GET", "/children\\?", 500);
    ASSERT_TRUE(dialogs.DoubleClick(res::kIdcBrowserFileList, 1, &error, res::kDlgFileBrowser)) << error;
    // 12117, and the browser ends while its worker may still be winding down.
    EXPECT_TRUE(Eventually([&] { return !dialogs.Dialog(res::kDlgFileBrowser).has_value(); }));
    ASSERT_FALSE(automation.MessageBoxes().empty());
    EXPECT_EQ(automation.MessageBoxes().back().text,
              L"Failed to connect to the service, please check the network status and try again later.");
  });
}

}  // namespace
}  // namespace vhost
