// A check-out the user already holds, through the real module in the stand-in editor against
// cmis-server: opened again from the browser (Open and Check Out and Open), from the recent
// list, from a place page and after a restart of the editor on the same configuration, it is the private working
// copy that is downloaded, saved and checked in; after the check-in the document takes the
// working copy's place; a download that fails right after the check-out says that the
// document is checked out to the user, and the browser's listing shows the server's children.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "platform/mfc/thread.h"
#include "platform/win/messages.h"
#include "tests/e2e/scenario.h"
#include "tests/fixtures/cmis_server.h"

namespace vhost {
namespace {

constexpr int kWaitMs = 20000;
const char kQ1[] = "%PDF-1.4 first quarter\n%%EOF\n";
const char kDoc[] = "/Reports/q1.pdf";
const std::wstring kCheckInQuestion =
    L"Do you want to check the file in before closing to make changes available for other users?";
const std::wstring kDownloadFailed = L"Download failed";
const std::wstring kCheckedOut =
    L"File checked out successfully. Remember to check this file in once you are done editing it.";

std::vector<std::wstring> Rows(const DialogAutomation& dialogs) {
  auto list = ShownControl(dialogs, res::kDlgFileBrowser, res::kIdcBrowserFileList);
  return list && list->enabled ? list->items : std::vector<std::wstring>{};
}

int RowOf(const DialogAutomation& dialogs, const std::wstring& name) {
  const std::vector<std::wstring> rows = Rows(dialogs);
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == name) return static_cast<int>(i);
  return -1;
}

// Clicks `button` of the browser and waits for the browser to close.
void ClickAndWaitForTheBrowserToClose(DialogAutomation& dialogs, int button) {
  std::string error;
  ASSERT_TRUE(dialogs.Click(button, &error, res::kDlgFileBrowser)) << error;
  EXPECT_TRUE(Eventually([&] { return !dialogs.Dialog(res::kDlgFileBrowser).has_value(); }));
}

// One run of the editor with the module loaded; the check-in question on closing is answered
// with `checkInOnClose`, every other box with its only button.
struct Editor : ScenarioEditor {
  explicit Editor(const HostOptions& options) : ScenarioEditor(options) {
    host.SetMessageBoxAnswerer([this](const MessageBoxRecord& box) {
      if (box.text == kCheckInQuestion) return checkInOnClose;
      return IDOK;
    });
  }

  // Runs `ui` on this, the UI thread, while `user` acts on a thread of its own, as the user
  // in the dialogs that `ui` shows; returns when both are done.
  void WithUser(const std::function<void()>& ui, const std::function<void(DialogAutomation&)>& user) {
    std::atomic<bool> done{false};
    std::thread driver([&] {
      user(dialogs);
      done = true;
    });
    ui();
    EXPECT_TRUE(platform::PumpUntil([&] { return done.load(); }, 60000));
    driver.join();
  }

  // The same with the Alfresco open entry as `ui`.
  void OpenEntryWithUser(const std::function<void(DialogAutomation&)>& user) {
    WithUser(
        [&] {
          std::string error;
          EXPECT_TRUE(automation.CallTableEntry(kAlfrescoTable, 1, kOpenEntry, &error)) << error;
        },
        user);
  }

  std::wstring ActivePath() { return automation.DocumentPath(host.activeDocument()); }
  bool Enabled(const char* button) {
    auto view = automation.RibbonButton(std::string("VeskoArchive_Toolbar_ID_") + button);
    return view && view->enabled;
  }
  std::size_t BoxesSaying(const std::wstring& text) {
    std::size_t count = 0;
    for (const MessageBoxRecord& box : automation.MessageBoxes()) count += box.text == text ? 1 : 0;
    return count;
  }

  int checkInOnClose = IDNO;
};

class HeldCheckOut : public ::testing::Test {
 protected:
  // First, so that TMPDIR and the key file's setting come back after everything else of the
  // test has gone.
  ScenarioFolder folder_;

  explicit HeldCheckOut(vtest::CmisServerOptions options = vtest::CmisServerOptions()) : server_(std::move(options)) {
    ClearProblems();
    server_.addDocument(kDoc, kQ1);
    server_.addDocument("/Reports/q2.pdf", "%PDF-1.4 second quarter\n%%EOF\n");
    platform::SetModalTimeout(60000);
  }
  void TearDown() override {
    EXPECT_TRUE(Eventually([] { return platform::LiveWorkerCount() == 0; }));
    EXPECT_EQ(Problems(), std::vector<std::string>{});
  }

  // The user signs in and enters /Reports in the browser that `ui` opened.
  void SignInAndEnterReports(DialogAutomation& dialogs) {
    std::string error;
    ASSERT_TRUE(SignInAsAliceFromDriver(dialogs, server_.bindingUrl(), &error)) << error;
    ASSERT_TRUE(Eventually([&] { return RowOf(dialogs, L"Reports") >= 0; })) << "no root listing";
    ASSERT_TRUE(dialogs.DoubleClick(res::kIdcBrowserFileList, RowOf(dialogs, L"Reports"), &error, res::kDlgFileBrowser))
        << error;
    ASSERT_TRUE(Eventually([&] { return RowOf(dialogs, L"q1.pdf") >= 0; })) << "no listing of /Reports";
  }

  // Selects q1.pdf; whether Check Out and Open is offered for it.
  bool SelectQ1(DialogAutomation& dialogs) {
    std::string error;
    EXPECT_TRUE(dialogs.Select(res::kIdcBrowserFileList, RowOf(dialogs, L"q1.pdf"), &error, res::kDlgFileBrowser))
        << error;
    auto button = ShownControl(dialogs, res::kDlgFileBrowser, res::kIdcBrowserCheckOutAndOpen);
    return button && button->enabled;
  }

  // Opens q1.pdf from the browser with `button` (Open or Check Out and Open) and waits until
  // the editor shows it; `offered` receives whether Check Out and Open was enabled for the row.
  void OpenQ1FromBrowser(Editor& editor, int button, bool* offered = nullptr) {
    const std::size_t before = editor.host.documents().size();
    editor.OpenEntryWithUser([&](DialogAutomation& dialogs) {
      SignInAndEnterReports(dialogs);
      const bool enabled = SelectQ1(dialogs);
      if (offered) *offered = enabled;
      ClickAndWaitForTheBrowserToClose(dialogs, button);
    });
    EXPECT_TRUE(editor.automation.WaitFor([&] { return editor.host.documents().size() == before + 1; }, kWaitMs));
  }

  void OpenRecentQ1(Editor& editor) {
    const std::size_t before = editor.host.documents().size();
    std::string error;
    ASSERT_TRUE(editor.automation.OpenRecentItem(kAlfrescoRecentList, 0, &error)) << error;
    EXPECT_TRUE(editor.automation.WaitFor([&] { return editor.host.documents().size() == before + 1; }, kWaitMs));
    EXPECT_TRUE(editor.automation.WaitFor([] { return platform::LiveWorkerCount() == 0; }, kWaitMs));
  }

  void CheckIn(Editor& editor, int version) {
    editor.WithUser(
        [&] {
          std::string error;
          EXPECT_TRUE(editor.automation.PressRibbonButton(kCheckInButton, &error)) << error;
        },
        [&](DialogAutomation& dialogs) {
          std::string error;
          ASSERT_TRUE(Eventually([&] { return ShownControl(dialogs, res::kDlgCheckIn, version).has_value(); }));
          dialogs.Click(version, &error, res::kDlgCheckIn);
          ASSERT_TRUE(dialogs.Click(IDOK, &error, res::kDlgCheckIn)) << error;
          EXPECT_TRUE(Eventually([&] { return !dialogs.Dialog(res::kDlgCheckIn).has_value(); }));
        });
  }

  std::string WorkingCopyOnServer() {
    return server_.content(server_.property(kDoc, "cmis:versionSeriesCheckedOutId")).value_or("");
  }

  vtest::CmisServer server_;
  const HostOptions& options_ = folder_.options;
};

TEST_F(HeldCheckOut, TheBrowserReopensTheCheckOutAndAfterTheCheckInTheDocumentTakesItsPlace) {
  std::string saved;
  std::wstring path;
  {
    Editor editor(options_);
    ASSERT_TRUE(editor.loaded);
    OpenQ1FromBrowser(editor, res::kIdcBrowserCheckOutAndOpen);
    ASSERT_EQ(editor.host.documents().size(), 1u);
    path = editor.ActivePath();
    saved = EditAndSave(editor.automation, "first edit");
    EXPECT_EQ(WorkingCopyOnServer(), saved);
    ASSERT_TRUE(editor.automation.CloseDocument());  // no check-in
    EXPECT_EQ(server_.property(kDoc, "cmis:versionSeriesCheckedOutBy"), "alice");

    // Open, as the greyed Check Out and Open used to leave the user no other road: the edit
    // comes back, and the next save and the check-in act on the working copy.
    bool offered = false;
    OpenQ1FromBrowser(editor, res::kIdcBrowserOpen, &offered);
    EXPECT_TRUE(offered) << "Check Out and Open is greyed for the user's own check-out";
    ASSERT_EQ(editor.host.documents().size(), 1u);
    EXPECT_EQ(editor.ActivePath(), path);
    EXPECT_EQ(vtest::readFile(Narrow(path)), saved);
    EXPECT_TRUE(editor.Enabled("Check_In"));
    EXPECT_TRUE(editor.Enabled("Discard_CheckOut"));
    saved = EditAndSave(editor.automation, "second edit");
    EXPECT_NE(saved.find("first edit"), std::string::npos);
    EXPECT_EQ(WorkingCopyOnServer(), saved);
    CheckIn(editor, res::kIdcCheckInMajor);
    EXPECT_EQ(server_.property(kDoc, "cmis:versionLabel"), "2.0");
    EXPECT_EQ(server_.content(kDoc), saved);
    EXPECT_EQ(server_.property(kDoc, "cmis:isVersionSeriesCheckedOut"), "false");

    // The document in the working copy's place: the ribbon, the close and the next open.
    EXPECT_FALSE(editor.Enabled("Check_In"));
    EXPECT_FALSE(editor.Enabled("Discard_CheckOut"));
    EXPECT_TRUE(editor.Enabled("Check_Out"));
    ASSERT_TRUE(editor.automation.CloseDocument());
    EXPECT_EQ(editor.BoxesSaying(kCheckInQuestion), 1u);  // only the first close asked
    OpenQ1FromBrowser(editor, res::kIdcBrowserOpen);
    ASSERT_EQ(editor.host.documents().size(), 1u);
    EXPECT_EQ(vtest::readFile(Narrow(editor.ActivePath())), saved);
    EXPECT_EQ(editor.BoxesSaying(kDownloadFailed), 0u);
    EXPECT_FALSE(editor.Enabled("Check_In"));
    ASSERT_TRUE(editor.automation.CloseDocument());
  }
  // The editor again on the same configuration: the document is remembered and opens as the
  // server holds it.
  Editor editor(options_);
  ASSERT_TRUE(editor.loaded);
  ASSERT_EQ(editor.automation.RecentLists().size(), 2u);
  OpenRecentQ1(editor);
  ASSERT_EQ(editor.host.documents().size(), 1u);
  EXPECT_EQ(vtest::readFile(Narrow(editor.ActivePath())), saved);
  EXPECT_TRUE(editor.Enabled("Check_Out"));
  EXPECT_FALSE(editor.Enabled("Check_In"));
  EXPECT_EQ(editor.BoxesSaying(kDownloadFailed), 0u);
}

TEST_F(HeldCheckOut, AfterARestartTheRecentListAndThePlacePageOpenTheCheckOut) {
  std::string saved;
  {
    Editor editor(options_);
    ASSERT_TRUE(editor.loaded);
    OpenQ1FromBrowser(editor, res::kIdcBrowserCheckOutAndOpen);
    saved = EditAndSave(editor.automation, "edit before the restart");
    ASSERT_TRUE(editor.automation.CloseDocument());  // no check-in
  }
  {
    Editor editor(options_);
    ASSERT_TRUE(editor.loaded);
    OpenRecentQ1(editor);
    ASSERT_EQ(editor.host.documents().size(), 1u);
    EXPECT_EQ(vtest::readFile(Narrow(editor.ActivePath())), saved);
    EXPECT_TRUE(editor.Enabled("Check_In"));
    saved = EditAndSave(editor.automation, "edit after the restart");
    EXPECT_EQ(WorkingCopyOnServer(), saved);
    ASSERT_TRUE(editor.automation.CloseDocument());  // no check-in
  }
  Editor editor(options_);
  ASSERT_TRUE(editor.loaded);
  server_.clearLog();
  // The account's place on the File > Open page: its folder opens the browser there.
  const std::vector<PlaceView> places = editor.automation.Places(kOpenPage);
  ASSERT_EQ(places.size(), 1u);
  ASSERT_TRUE(editor.automation.ShowPlace(kOpenPage, places[0].name));
  const std::optional<HostHandle> folders = editor.automation.HostList(res::kIdcPlaceRecentList);
  ASSERT_TRUE(folders);
  bool offered = false;
  editor.WithUser(
      [&] {
        std::string error;
        EXPECT_TRUE(editor.automation.ActOnHostListRow(*folders, 0, false, &error)) << error;
      },
      [&](DialogAutomation& dialogs) {
        ASSERT_TRUE(Eventually([&] { return RowOf(dialogs, L"q1.pdf") >= 0; })) << "no listing of /Reports";
        offered = SelectQ1(dialogs);
        ClickAndWaitForTheBrowserToClose(dialogs, res::kIdcBrowserCheckOutAndOpen);
      });
  EXPECT_TRUE(editor.automation.WaitFor([&] { return editor.host.documents().size() == 1; }, kWaitMs));
  EXPECT_TRUE(offered);
  EXPECT_EQ(server_.countRequests("POST", "/checkedout"), 0u);  // no second check-out
  ASSERT_EQ(editor.host.documents().size(), 1u);
  EXPECT_EQ(vtest::readFile(Narrow(editor.ActivePath())), saved);
  EXPECT_EQ(editor.BoxesSaying(L"Check out failed, do you still want to open the document?"), 0u);
  CheckIn(editor, res::kIdcCheckInMinor);
  EXPECT_EQ(server_.property(kDoc, "cmis:versionLabel"), "1.1");
  EXPECT_EQ(server_.content(kDoc), saved);
}

TEST_F(HeldCheckOut, ADownloadFailedAfterTheCheckOutSaysSoAndTheListingKeepsTheServersChildren) {
  Editor editor(options_);
  ASSERT_TRUE(editor.loaded);
  server_.failOnce("GET", "/content\\?", 500);
  const std::vector<std::wstring> rows = {kParentFolderRow, L"q1.pdf", L"q2.pdf"};
  std::size_t failedBoxes = 0, checkedOutBoxes = 0;
  std::vector<std::wstring> rowsAfterFailure, rowsAfterReentering;
  editor.OpenEntryWithUser([&](DialogAutomation& dialogs) {
    SignInAndEnterReports(dialogs);
    SelectQ1(dialogs);
    std::string error;
    ASSERT_TRUE(dialogs.Click(res::kIdcBrowserCheckOutAndOpen, &error, res::kDlgFileBrowser)) << error;
    // The browser comes back once the boxes are answered.
    ASSERT_TRUE(Eventually([&] { return editor.BoxesSaying(kDownloadFailed) == 1 && RowOf(dialogs, L"q1.pdf") >= 0; }));
    failedBoxes = editor.BoxesSaying(kDownloadFailed);
    checkedOutBoxes = editor.BoxesSaying(kCheckedOut);
    rowsAfterFailure = Rows(dialogs);
    // Up and into the folder again: its cached listing.
    ASSERT_TRUE(dialogs.DoubleClick(res::kIdcBrowserFileList, 0, &error, res::kDlgFileBrowser)) << error;
    ASSERT_TRUE(Eventually([&] { return RowOf(dialogs, L"Reports") >= 0; }));
    ASSERT_TRUE(dialogs.DoubleClick(res::kIdcBrowserFileList, RowOf(dialogs, L"Reports"), &error, res::kDlgFileBrowser))
        << error;
    ASSERT_TRUE(Eventually([&] { return RowOf(dialogs, L"q2.pdf") >= 0; }));
    rowsAfterReentering = Rows(dialogs);
    // Opening it again opens the check-out.
    SelectQ1(dialogs);
    ClickAndWaitForTheBrowserToClose(dialogs, res::kIdcBrowserOpen);
  });
  EXPECT_EQ(failedBoxes, 1u);
  EXPECT_EQ(checkedOutBoxes, 1u) << "the user is not told that the document stays checked out";
  EXPECT_EQ(rowsAfterFailure, rows);
  EXPECT_EQ(rowsAfterReentering, rows);
  ASSERT_TRUE(editor.automation.WaitFor([&] { return editor.host.documents().size() == 1; }, kWaitMs));
  EXPECT_EQ(server_.countRequests("POST", "/checkedout"), 1u);
  EXPECT_TRUE(editor.Enabled("Check_In"));
  const std::string saved = EditAndSave(editor.automation, "edit after the failed download");
  EXPECT_EQ(WorkingCopyOnServer(), saved);

  // After the discard the listing is the server's again.
  ASSERT_TRUE(editor.automation.PressRibbonButton(kDiscardCheckOutButton));
  EXPECT_EQ(server_.property(kDoc, "cmis:isVersionSeriesCheckedOut"), "false");
  ASSERT_TRUE(editor.automation.CloseDocument());
  std::vector<std::wstring> rowsAfterDiscard;
  editor.OpenEntryWithUser([&](DialogAutomation& dialogs) {
    SignInAndEnterReports(dialogs);
    rowsAfterDiscard = Rows(dialogs);
    ClickAndWaitForTheBrowserToClose(dialogs, res::kIdcBrowserOpenCancel);
  });
  EXPECT_EQ(rowsAfterDiscard, rows);
}

// A server that names no working copy of a checked-out document: a check-out the user holds
// cannot be reached, and the document is not downloaded in its place.
class HeldCheckOutWithoutItsId : public HeldCheckOut {
 protected:
  static vtest::CmisServerOptions Options() {
    vtest::CmisServerOptions options;
    options.extraArguments = {"--no-working-copy-link", "--omit-property", "cmis:versionSeriesCheckedOutId"};
    return options;
  }
  HeldCheckOutWithoutItsId() : HeldCheckOut(Options()) {}
};

TEST_F(HeldCheckOutWithoutItsId, OpeningItSaysDownloadFailedAndDownloadsNothing) {
  server_.checkOutAs(kDoc, vtest::CmisServer::kAlice);
  Editor editor(options_);
  ASSERT_TRUE(editor.loaded);
  server_.clearLog();
  editor.OpenEntryWithUser([&](DialogAutomation& dialogs) {
    SignInAndEnterReports(dialogs);
    SelectQ1(dialogs);
    std::string error;
    ASSERT_TRUE(dialogs.Click(res::kIdcBrowserOpen, &error, res::kDlgFileBrowser)) << error;
    EXPECT_TRUE(Eventually([&] { return editor.BoxesSaying(kDownloadFailed) == 1 && RowOf(dialogs, L"q1.pdf") >= 0; }));
    ClickAndWaitForTheBrowserToClose(dialogs, res::kIdcBrowserOpenCancel);
  });
  EXPECT_EQ(editor.BoxesSaying(kDownloadFailed), 1u);
  EXPECT_TRUE(editor.host.documents().empty());
  EXPECT_EQ(server_.countRequests("GET", "/content\\?"), 0u);
}

}  // namespace
}  // namespace vhost
