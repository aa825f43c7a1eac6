// The Alfresco file browser through the real module in the stand-in editor, against
// cmis-server replies that fail or are broken: each says what happened, and the browser stays
// on what it shows and goes on working.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include "tests/e2e/scenario.h"
#include "tests/fixtures/cmis_server.h"

namespace vhost {
namespace {

// libcurl hands the body over in pieces, so each call adds to the string behind the pointer.
// Returning the full byte count tells libcurl that the piece was taken; any smaller number would
// abort the transfer.
size_t Append(char* data, size_t size, size_t count, void* text) {
  static_cast<std::string*>(text)->append(data, size * count);
  return size * count;
}

// A reply of the server as alice gets it.
std::string Fetch(const std::string& url) {
  std::string body;
  CURL* handle = curl_easy_init();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_USERNAME, vtest::CmisServer::kAlice);
  curl_easy_setopt(handle, CURLOPT_PASSWORD, vtest::CmisServer::kAlicePassword);
  // The write function and its data belong together: libcurl passes the address of body to Append
  // as its last argument, so the string has to live until the transfer is done.
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Append);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
  curl_easy_perform(handle);
  curl_easy_cleanup(handle);
  return body;
}

const std::wstring kUnreachable =
    L"Failed to connect to the service, please check the network status and try again later.";
const std::wstring kUnreadable = L"The server's reply could not be read as CMIS; what could not be read is not shown.";

// Each test gets its own server with two repositories and drives the browser through RunOpenEntry.
// Documents added without a repository id show up in Main, the one connected at sign-in; those
// given r2 show up in Archive.
class BrowserFailures : public ::testing::Test {
 protected:
  ScenarioFolder folder_;  // first: TMPDIR comes back after everything else has gone

  BrowserFailures() {
    vtest::CmisServerOptions options;
    options.repositories = {{"r1", "Main"}, {"r2", "Archive"}};
    server_ = std::make_unique<vtest::CmisServer>(options);
    server_->addFolder("/Reports");
    server_->addDocument("/Reports/q1.pdf", "%PDF-1.4 q1\n");
    server_->addDocument("/b.pdf", "%PDF-1.4 b\n");
    server_->addDocument("/c.pdf", "%PDF-1.4 c\n");
    server_->addDocument("/Docs/d.pdf", "%PDF-1.4 d\n", "application/pdf", vtest::CmisServer::kAlice, "r2");
    server_->addDocument("/other.pdf", "%PDF-1.4 other\n", "application/pdf", vtest::CmisServer::kAlice, "r2");
    // Problems left by an earlier test are dropped here, so that the check in TearDown counts only
    // those of this test.
    ClearProblems();
    platform::SetModalTimeout(60000);
  }
  void TearDown() override { EXPECT_EQ(Problems(), std::vector<std::string>{}); }

  void RunOpenEntry(const std::function<void(Automation&, DialogAutomation&)>& user,
                    const std::function<void(Host&, Automation&)>& after = nullptr) {
    RunAlfrescoOpenEntry(folder_.options, user, after);
  }

  void SignIn(DialogAutomation& dialogs) {
    std::string error;
    ASSERT_TRUE(SignInAsAliceFromDriver(dialogs, server_->bindingUrl(), &error)) << error;
    ASSERT_TRUE(BrowserShowsRows(dialogs, kRoot)) << "the browser showed no listing";
  }

  // The text of the next message box after the `seen` ones.
  std::wstring NextBox(const Automation& automation, std::size_t& seen) {
    // `seen` is both input and output: with 0 seen, the first box makes the count 1 and `seen`
    // becomes 1, so the next call waits for a second one. If several came meanwhile, the last is
    // returned and the others count as seen. On a timeout `seen` stays as it was.
    if (!Eventually([&] { return automation.MessageBoxes().size() > seen; })) return L"(no box)";
    seen = automation.MessageBoxes().size();
    return automation.MessageBoxes().back().text;
  }

  // The rows of Main's root in the order the browser shows them, the folder first; tests that
  // double-click by row number rely on this order.
  const std::vector<std::wstring> kRoot{L"Reports", L"b.pdf", L"c.pdf"};
  std::unique_ptr<vtest::CmisServer> server_;
};

TEST_F(BrowserFailures, EachFailedListingSaysItsCauseAndTheBrowserKeepsItsRows) {
  vtest::CmisServer elsewhere;
  // Each fault is a function, so it is set up only when its turn comes. The flood is just over 64
  // MiB: 67108864 + 4096 = 67112960 bytes.
  const struct {
    const char* name;
    std::function<void()> fault;
    std::wstring box;
  } cases[] = {
      {"a web page for a listing",
       [&] {
         vtest::Fault page;
         page.method = "GET";
         page.pattern = "/children\\?";
         // With a status of success, only the body can give the page away as no listing.
         page.status = 200;
         page.body = "<!DOCTYPE html><html><head><meta charset=utf-8><title>Sign in</title></head></html>";
         server_->addFault(page);
       },
       kUnreadable},
      {"a cut listing", [&] { server_->truncateOnce("GET", "/children\\?", 300); }, kUnreadable},
      {"a listing too large to hold", [&] { server_->flood("GET", "/children\\?", (std::size_t(64) << 20) + 4096); },
       L"The server's reply is too large to be read."},
      {"a refusal in mid-session", [&] { server_->failOnce("GET", "/children\\?", 401); },
       L"Your account or password is incorrect."},
      {"a redirect to another origin", [&] { server_->redirect("GET", "/children\\?", elsewhere.origin()); },
       L"The server referred the request to another address, which is not followed."},
  };
  RunOpenEntry([&](Automation& automation, DialogAutomation& dialogs) {
    SignIn(dialogs);
    std::string error;
    // Counted after signing in, so that only boxes raised by the refreshes below are compared.
    std::size_t seen = automation.MessageBoxes().size();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      c.fault();
      ASSERT_TRUE(dialogs.Click(res::kIdcBrowserRefresh, &error, res::kDlgFileBrowser)) << error;
      EXPECT_EQ(NextBox(automation, seen), c.box);
      EXPECT_TRUE(BrowserShowsRows(dialogs, kRoot));
      // Without this a lasting fault would also meet the next case's refresh, and the folder
      // opened after the loop.
      server_->clearFaults();
    }
    // Still working: into a folder.
    ASSERT_TRUE(dialogs.DoubleClick(res::kIdcBrowserFileList, 0, &error, res::kDlgFileBrowser)) << error;
    EXPECT_TRUE(BrowserShowsRows(dialogs, {kParentFolderRow, L"q1.pdf"}));
    ASSERT_TRUE(dialogs.Close(&error, res::kDlgFileBrowser)) << error;
  });
  // The emptiness test comes first because the index is valid only when a request was made.
  EXPECT_TRUE(elsewhere.requests("GET", "").empty() ||
              elsewhere.requests("GET", "")[0].user.empty());  // the account never went there
}

TEST_F(BrowserFailures, AnEntryThatCannotBeReadIsLeftOutAndTheRestShown) {
  RunOpenEntry([&](Automation& automation, DialogAutomation& dialogs) {
    SignIn(dialogs);
    std::string error;
    // The root's listing as the server gives it, with a character reference that XML does
    // not allow in one name.
    const auto listings = server_->requests("GET", "/children\\?");
    ASSERT_FALSE(listings.empty());
    // The target already holds the path and query, so this repeats the browser's latest listing
    // request. It has to run before the fault is added, or it would fetch the fault's own reply.
    std::string feed = Fetch(server_->origin() + listings.back().target);
    const std::size_t name = feed.find(">c.pdf<");
    ASSERT_NE(name, std::string::npos);
    // The 7 characters are those of ">c.pdf<". Only this first match changes, which leaves the
    // rest of the feed well-formed as it came.
    feed.replace(name, 7, ">c&#1;.pdf<");
    vtest::Fault broken;
    broken.method = "GET";
    broken.pattern = "/children\\?";
    broken.status = 200;
    broken.body = feed;
    server_->addFault(broken);
    std::size_t seen = automation.MessageBoxes().size();
    ASSERT_TRUE(dialogs.Click(res::kIdcBrowserRefresh, &error, res::kDlgFileBrowser)) << error;
    EXPECT_TRUE(BrowserShowsRows(dialogs, {L"Reports", L"b.pdf"}));
    EXPECT_EQ(NextBox(automation, seen), kUnreadable);
    ASSERT_TRUE(dialogs.Close(&error, res::kDlgFileBrowser)) << error;
  });
}

TEST_F(BrowserFailures, AFailedSwitchLeavesThePreviousRepositoryWorking) {
  RunOpenEntry(
      [&](Automation& automation, DialogAutomation& dialogs) {
        SignIn(dialogs);
        std::string error;
        ASSERT_TRUE(dialogs.Select(res::kIdcBrowserRepositoryCombo, 1, &error, res::kDlgFileBrowser)) << error;
        ASSERT_TRUE(BrowserShowsRows(dialogs, {L"Docs", L"other.pdf"}));
        ASSERT_TRUE(dialogs.DoubleClick(res::kIdcBrowserFileList, 0, &error, res::kDlgFileBrowser)) << error;
        ASSERT_TRUE(BrowserShowsRows(dialogs, {kParentFolderRow, L"d.pdf"}));

        // Main cannot be reached: said, and the browser stays on Archive's folder.
        std::size_t seen = automation.MessageBoxes().size();
        // The dollar sign ties the pattern to the end of the address, so only the request that
        // reads the repositories fails and the /children listings do not.
        server_->failAlways("GET", "/atom$", 500);
        ASSERT_TRUE(dialogs.Select(res::kIdcBrowserRepositoryCombo, 0, &error, res::kDlgFileBrowser)) << error;
        EXPECT_EQ(NextBox(automation, seen), kUnreachable);
        EXPECT_TRUE(BrowserShowsRows(dialogs, {kParentFolderRow, L"d.pdf"}));
        // The user picked 0, so a selection of 1 shows that the combo was put back to Archive.
        EXPECT_EQ(Control(dialogs, res::kDlgFileBrowser, res::kIdcBrowserRepositoryCombo)->selection, 1);
        server_->clearFaults();

        // Refresh asks the server again, a folder opens, and a document opens in the editor.
        server_->addDocument("/Docs/e.pdf", "%PDF-1.4 e\n", "application/pdf", vtest::CmisServer::kAlice, "r2");
        ASSERT_TRUE(dialogs.Click(res::kIdcBrowserRefresh, &error, res::kDlgFileBrowser)) << error;
        EXPECT_TRUE(BrowserShowsRows(dialogs, {kParentFolderRow, L"d.pdf", L"e.pdf"}));
        // Row 0 is now the parent row, which leads back to Archive's root; there row 1 is
        // other.pdf.
        ASSERT_TRUE(dialogs.DoubleClick(res::kIdcBrowserFileList, 0, &error, res::kDlgFileBrowser)) << error;
        EXPECT_TRUE(BrowserShowsRows(dialogs, {L"Docs", L"other.pdf"}));
        ASSERT_TRUE(dialogs.DoubleClick(res::kIdcBrowserFileList, 1, &error, res::kDlgFileBrowser)) << error;
        EXPECT_TRUE(Eventually([&] { return !dialogs.Dialog(res::kDlgFileBrowser).has_value(); }));
        // NextBox left `seen` at the count after the failed switch, so equality means that no
        // later step raised a box.
        EXPECT_EQ(automation.MessageBoxes().size(), seen);
      },
      [](Host& host, Automation& automation) {
        EXPECT_NE(automation.DocumentPath(host.activeDocument()).find(L"other.pdf"), std::wstring::npos);
      });
}

}  // namespace
}  // namespace vhost
