// Items of the host's recent-file lists opened with the whole module in the stand-in editor,
// against cmis-server: the download goes through the document tracking and its result through
// the hidden window (one at a time, two at once, a deleted document, an unreachable server,
// while a save of the same account goes up).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <set>
#include <string>
#include <vector>

#include "history/location_history.h"
#include "hostaccess/module_workers.h"
#include "hostaccess/server_kind.h"
#include "locations/recent_lists.h"
#include "platform/host/automation.h"
#include "platform/host/dialog_automation.h"
#include "platform/mfc/dialog.h"
#include "repository/cmis_object.h"
#include "repository/connector_session.h"
#include "repository/text.h"
#include "resources/resource_ids.h"
#include "shell/document_events.h"
#include "shell/tests/linked_module.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/temp_dir.h"

namespace vesko {
namespace {

// The two texts differ so that a document's content alone tells which file it was downloaded from;
// OpenContents relies on that.
constexpr const char* kQ1 = "%PDF-1.4 first quarter\n%%EOF\n";
constexpr const char* kQ2 = "%PDF-1.4 second quarter\n%%EOF\n";

// Each test gets its own directory, server, host and module. Members are built in declaration
// order and destroyed in reverse, so the saved environment variables, declared first, are restored
// last, once the module and the host that ran with the changed values are gone.
class RecentItemOpenTest : public ::testing::Test {
 protected:
  // First, so that they come back after everything else of the test has gone.
  vtest::SavedEnv savedTmpdir_{"TMPDIR"}, savedKeyFile_{"VESKO_CONNECTOR_KEY_FILE"};

  // Options() runs while host_ is being initialised, so both environment variables are set before
  // the host and the module are constructed. It uses dir_, which is why dir_ is declared ahead of
  // host_.
  RecentItemOpenTest() : host_(Options()), module_(host_), automation_(host_) {
    // Drops what earlier tests left behind, so that the check in TearDown speaks for this test
    // only.
    vhost::ClearProblems();
    server_.addDocument("/Reports/q1.pdf", kQ1);
    server_.addDocument("/Reports/q2.pdf", kQ2);
  }
  // Comparing with an empty list, instead of asking whether it is empty, makes a failure print the
  // problems themselves.
  void TearDown() override { EXPECT_EQ(vhost::Problems(), std::vector<std::string>{}); }
  vhost::HostOptions Options() {
    // Has a side effect besides building the options: the key file and the temporary files go to
    // this test's own directory.
    setenv("VESKO_CONNECTOR_KEY_FILE", (dir_.path() + "/protection.key").c_str(), 1);
    setenv("TMPDIR", dir_.path().c_str(), 1);
    vhost::HostOptions options;
    options.configDirectory = dir_.file("config");
    return options;
  }
  // A document of the test server as the module remembers it.
  LocationEntry ServerEntry(const std::string& path, std::uint32_t stamp) {
    LocationEntry entry;
    // The same path and stamp give an equal entry each time, so a test can rebuild one to get its
    // key instead of keeping the first around.
    entry.Assign(1, L"alice", Utf8ToWide(vtest::CmisServer::kAlicePassword), Utf8ToWide(server_.bindingUrl()),
                 Utf8ToWide(server_.repositoryId()), L"alice", Utf8ToWide(path), AlfrescoOpen, stamp);
    return entry;
  }
  void SetUp() override { ASSERT_EQ(module_.Start(), 1); }

  bool WaitForWorkers() {
    // Two steps, as the last worker can end before its progress dialog has closed. The second wait
    // is skipped when the first times out, so a failure takes at most 30 seconds and a success at
    // most 35.
    return automation_.WaitFor([] { return RunningModuleWorkers() == 0; }, 30000) &&
           automation_.WaitFor([&] { return !automation_.OpenProgressDialog(); }, 5000);
  }
  // q1 and q2 on the recent list, q1 opened from it and checked out: the document and the
  // id of its working copy.
  void OpenQ1AndCheckItOut(HostHandle& q1, std::string& copyId) {
    // The ASSERT macros only leave the function they stand in, and need it to return void. Hence
    // the out parameters, and the callers' ASSERT_NO_FATAL_FAILURE, which stops the test when this
    // helper fails.
    SaveFileEntry(ServerEntry("/Reports/q1.pdf", 10), false, false);
    SaveFileEntry(ServerEntry("/Reports/q2.pdf", 20), false, false);
    RebuildRecentFileList(AlfrescoOpen);
    // Rows run from the newest stamp to the oldest: q2 with 20 is row 0, q1 with 10 is row 1.
    ASSERT_TRUE(automation_.OpenRecentItem(kAlfrescoRecentListName, 1));  // the older one, q1
    ASSERT_TRUE(automation_.WaitFor([&] { return host_.documents().size() == 1; }, 30000));
    ASSERT_TRUE(WaitForWorkers());
    q1 = host_.activeDocument();
    // The answer has to be in place before the button is pressed, because the check-out shows its
    // message box during the press. That box stays in the host's record and is the one counted at
    // the end of the save tests.
    automation_.AnswerNextMessageBox(IDOK);
    ASSERT_TRUE(automation_.PressRibbonButton("VeskoArchive_Toolbar_ID_Check_Out"));
    copyId = server_.property("/Reports/q1.pdf", "cmis:versionSeriesCheckedOutId");
    ASSERT_FALSE(copyId.empty());
  }

  // The row of the entry on the recent list; the list's size when it is not there.
  std::size_t RecentItemOf(const LocationEntry& entry) {
    // Rows move when an opened item gets a new stamp, so the item is found by its key and not by a
    // fixed number. Callers must compare the result with the list's size before using it as a row.
    const std::wstring key = entry.ToKey().str();
    const auto& items = host_.FindRecentList(kAlfrescoRecentListName)->items;
    std::size_t row = 0;
    while (row < items.size() && items[row].key != key) ++row;
    return row;
  }

  std::set<std::string> OpenContents() {
    // Being a set, it folds equal contents into one: a file opened twice shows up once, so tests
    // check the number of documents separately.
    std::set<std::string> contents;
    for (HostHandle document : host_.documents())
      contents.insert(vtest::readFile(WideToUtf8(automation_.DocumentPath(document))));
    return contents;
  }

  vtest::TempDir dir_;
  vtest::CmisServer server_;
  vhost::Host host_;
  vtest::LinkedModule module_;
  vhost::Automation automation_;
};

TEST_F(RecentItemOpenTest, AnItemOpensItsDocumentWithTheAccountOfItsKey) {
  SaveFileEntry(ServerEntry("/Reports/q1.pdf", 10), false, false);
  RebuildRecentFileList(AlfrescoOpen);
  ASSERT_TRUE(automation_.OpenRecentItem(kAlfrescoRecentListName, 0));
  ASSERT_TRUE(automation_.WaitFor([&] { return host_.documents().size() == 1; }, 30000));
  ASSERT_TRUE(WaitForWorkers());
  EXPECT_EQ(OpenContents(), std::set<std::string>{kQ1});
  EXPECT_EQ(SessionInstance->userName, "alice");
  EXPECT_EQ(SessionInstance->password, vtest::CmisServer::kAlicePassword);
  ASSERT_TRUE(SessionInstance->currentObject);
  EXPECT_EQ(SessionInstance->currentObject->path, "/Reports/q1.pdf");
  EXPECT_TRUE(host_.messageBoxes().empty());
  // Opened again it is remembered with a new stamp, still once.
  const LocationList files = LoadFileEntries(AlfrescoOpen, false);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_GT(files[0].Stamp, 10u);
  EXPECT_EQ(host_.FindRecentList(kAlfrescoRecentListName)->items.size(), 1u);
}

TEST_F(RecentItemOpenTest, TwoItemsOpenedAtOnceEachOpenTheirOwnDocument) {
  SaveFileEntry(ServerEntry("/Reports/q1.pdf", 10), false, false);
  SaveFileEntry(ServerEntry("/Reports/q2.pdf", 20), false, false);
  RebuildRecentFileList(AlfrescoOpen);
  // Row 0 is q2 and row 1 is q1. Nothing waits between the two calls, so the second open is asked
  // for without knowing whether the first has ended.
  ASSERT_TRUE(automation_.OpenRecentItem(kAlfrescoRecentListName, 0));
  ASSERT_TRUE(automation_.OpenRecentItem(kAlfrescoRecentListName, 1));
  ASSERT_TRUE(automation_.WaitFor([&] { return host_.documents().size() == 2; }, 30000));
  ASSERT_TRUE(WaitForWorkers());
  // Together with the count of two documents this catches a mix-up: if both opens had delivered
  // q1, the set would hold kQ1 alone.
  EXPECT_EQ(OpenContents(), (std::set<std::string>{kQ1, kQ2}));
  EXPECT_TRUE(host_.messageBoxes().empty());
  for (const auto& [handle, progress] : host_.progressHistory) EXPECT_TRUE(progress->destroyed);
}

TEST_F(RecentItemOpenTest, AFailedOpenSaysDownloadFailedAndOnlyAMissingDocumentLeavesTheList) {
  LocationEntry deleted = ServerEntry("/Reports/q1.pdf", 10);
  LocationEntry unreachable = ServerEntry("/Reports/q2.pdf", 20);
  // Changed before the entry is saved, so the key on the list carries this address too; the last
  // check of the test compares against that key.
  unreachable.ServerUrl = L"http://127.0.0.1:9/alfresco/atom";
  SaveFileEntry(deleted, false, false);
  SaveFileEntry(unreachable, false, false);
  RebuildRecentFileList(AlfrescoOpen);
  // Removed only after the list was built, so the item is still there to be opened while its
  // document is gone.
  server_.remove("/Reports/q1.pdf");

  // With stamps 10 and 20, q1 is row 1 and q2 row 0. Losing q1 from the list leaves q2 at row 0
  // for the second round.
  for (std::size_t item : {std::size_t{1}, std::size_t{0}}) {  // q1 first, then q2
    // The count is taken before the open, so each round waits for its own box: from 0 to 1 for q1,
    // then from 1 to 2 for q2.
    const std::size_t boxes = host_.messageBoxes().size();
    ASSERT_TRUE(automation_.OpenRecentItem(kAlfrescoRecentListName, item));
    ASSERT_TRUE(automation_.WaitFor([&] { return host_.messageBoxes().size() == boxes + 1; }, 30000));
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(host_.messageBoxes().back().text, L"Download failed");
    EXPECT_EQ(host_.messageBoxes().back().caption, L"Alfresco");
  }
  EXPECT_TRUE(host_.documents().empty());
  const LocationList files = LoadFileEntries(AlfrescoOpen, false);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].Path, L"/Reports/q2.pdf");
  ASSERT_EQ(host_.FindRecentList(kAlfrescoRecentListName)->items.size(), 1u);
  EXPECT_EQ(host_.FindRecentList(kAlfrescoRecentListName)->items[0].key, unreachable.ToKey().str());
}

TEST_F(RecentItemOpenTest, AKeyFileThatCannotBeUsedIsSaidAndTheItemAsksForThePassword) {
  // Readable by others: refused, so no password is stored or read back.
  const std::string keyFile = dir_.file("open.key");
  dir_.write("open.key", std::string(32, 'k'));
  // Set explicitly, since the mode of a newly written file otherwise depends on the umask.
  ASSERT_EQ(chmod(keyFile.c_str(), 0644), 0);
  // SetUp has already started the module with the path from Options, so the test depends on the
  // variable being read after this point.
  setenv("VESKO_CONNECTOR_KEY_FILE", keyFile.c_str(), 1);
  SaveFileEntry(ServerEntry("/Reports/q1.pdf", 10), false, false);
  RebuildRecentFileList(AlfrescoOpen);

  vhost::DialogAutomation dialogs;
  std::atomic<bool> done{false};
  // The password starts with a text the dialog would not show, so the empty string expected below
  // proves that the field was found and read.
  std::wstring user, url, password = L"(not seen)";
  // The sign-in dialog is modal and holds up the test's own thread, so a second thread has to read
  // it and close it.
  std::thread driver([&] {
    if (automation_.WaitFor(
            [&] {
              auto login = dialogs.Dialog(res::kDlgSignIn);
              return login && login->visible;
            },
            20000)) {
      const auto login = dialogs.Dialog(res::kDlgSignIn);
      for (const auto& control : login->controls) {
        if (control.id == res::kIdcSignInUser) user = control.text;
        if (control.id == res::kIdcSignInServerUrl) url = control.text;
        if (control.id == res::kIdcSignInPassword) password = control.text;
      }
    }
    std::string error;
    // Runs even when the dialog was not seen in time, so that done is set in either case and the
    // wait below can end.
    dialogs.Close(&error, res::kDlgSignIn);
    done = true;
  });
  platform::SetModalTimeout(30000);
  ASSERT_TRUE(automation_.OpenRecentItem(kAlfrescoRecentListName, 0));
  EXPECT_TRUE(platform::PumpUntil([&] { return done.load(); }, 30000));
  // The strings are plain variables written by the driver; joining it first is what makes reading
  // them here well defined.
  driver.join();

  ASSERT_EQ(automation_.MessageBoxes().size(), 1u);
  EXPECT_EQ(automation_.MessageBoxes()[0].text, Utf8ToWide("The key file " + keyFile +
                                                           " cannot be used: other users may read or write it. "
                                                           "Passwords are not remembered until it can be."));
  EXPECT_EQ(user, L"alice");
  EXPECT_EQ(url, Utf8ToWide(server_.bindingUrl()));
  EXPECT_EQ(password, L"");
  EXPECT_TRUE(server_.requests("GET", "").empty());  // nothing was tried without the password
  EXPECT_TRUE(host_.documents().empty());
}

// The item's account is the one whose save is going up, and its connection serves one thread
// at a time: the open starts once the upload has ended, the editor taking input meanwhile.
TEST_F(RecentItemOpenTest, AnItemOpenedWhileASaveGoesUpWaitsForTheUpload) {
  HostHandle q1 = 0;
  std::string copyId;
  ASSERT_NO_FATAL_FAILURE(OpenQ1AndCheckItOut(q1, copyId));

  // Set after the check-out, so only the save's upload is held back; the three seconds are the
  // window in which q2 is opened.
  server_.stall("PUT", "/content", std::chrono::milliseconds(3000));
  ASSERT_TRUE(automation_.EditDocument("saved while q2 opens", q1));
  ASSERT_TRUE(automation_.SaveDocument(q1));
  // Without this wait q2 could be opened before the upload had begun, and the test would pass
  // without any overlap.
  ASSERT_TRUE(automation_.WaitFor(
      [&] {
        auto progress = automation_.OpenProgressDialog();
        return progress && progress->text == L"Uploading file into server";
      },
      10000));
  ASSERT_TRUE(SaveUploadRunning());
  const std::size_t q2Item = RecentItemOf(ServerEntry("/Reports/q2.pdf", 20));
  ASSERT_LT(q2Item, host_.FindRecentList(kAlfrescoRecentListName)->items.size());
  ASSERT_TRUE(automation_.OpenRecentItem(kAlfrescoRecentListName, q2Item));
  // Checked straight after the call, with no wait between: the copy already has the saved bytes,
  // so the call cannot have returned before the upload delivered them.
  EXPECT_EQ(server_.content(copyId), vtest::readFile(WideToUtf8(automation_.DocumentPath(q1))))
      << "the open started while the save's upload ran";

  ASSERT_TRUE(automation_.WaitFor([&] { return host_.documents().size() == 2; }, 30000));
  ASSERT_TRUE(WaitForWorkers());
  // Only q2 is looked for, because the edit has changed q1's content and it no longer equals kQ1.
  EXPECT_EQ(OpenContents().count(kQ2), 1u);
  EXPECT_EQ(server_.content(copyId), vtest::readFile(WideToUtf8(automation_.DocumentPath(q1))));
  EXPECT_EQ(host_.messageBoxes().size(), 1u);  // the check-out's
}

TEST_F(RecentItemOpenTest, ASaveMadeWhileAnItemDownloadsGoesUpOnceTheItemHasOpened) {
  HostHandle q1 = 0;
  std::string copyId;
  ASSERT_NO_FATAL_FAILURE(OpenQ1AndCheckItOut(q1, copyId));
  // Taken before the edit, as the reference that shows the working copy untouched while the
  // download runs.
  const auto before = server_.content(copyId);

  // Set once q1 is open, so the stalled download is q2's.
  server_.stall("GET", "/content", std::chrono::milliseconds(3000));
  const std::size_t q2Item = RecentItemOf(ServerEntry("/Reports/q2.pdf", 20));
  ASSERT_LT(q2Item, host_.FindRecentList(kAlfrescoRecentListName)->items.size());
  ASSERT_TRUE(automation_.OpenRecentItem(kAlfrescoRecentListName, q2Item));
  ASSERT_TRUE(automation_.WaitFor([&] { return static_cast<bool>(automation_.OpenProgressDialog()); }, 10000));
  ASSERT_TRUE(automation_.EditDocument("saved while q2 opens", q1));
  ASSERT_TRUE(automation_.SaveDocument(q1));
  // This wait is meant to run out. Half a second, well inside the three-second stall, gives an
  // upload that started too early time to show on the server.
  EXPECT_FALSE(automation_.WaitFor([&] { return host_.documents().size() == 2; }, 500));
  EXPECT_EQ(host_.documents().size(), 1u);
  EXPECT_EQ(server_.content(copyId), before) << "the save went up while the item downloaded";

  ASSERT_TRUE(automation_.WaitFor([&] { return host_.documents().size() == 2; }, 30000));
  ASSERT_TRUE(automation_.WaitFor([&] { return !SaveUploadRunning(); }, 30000));
  ASSERT_TRUE(WaitForWorkers());
  EXPECT_EQ(OpenContents().count(kQ2), 1u);
  // Compared only after the upload and the workers have ended, since until then the copy may still
  // hold its old bytes.
  EXPECT_EQ(server_.content(copyId), vtest::readFile(WideToUtf8(automation_.DocumentPath(q1))));
  EXPECT_EQ(host_.messageBoxes().size(), 1u);  // the check-out's
}

}  // namespace
}  // namespace vesko
