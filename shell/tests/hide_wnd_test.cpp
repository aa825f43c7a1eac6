#include "shell/hide_wnd.h"
#include "documents/open_documents.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <boost/make_shared.hpp>

#include <atomic>
#include <thread>

#include "browsing/file_browser.h"
#include "browsing/login_dialog.h"
#include "browsing/service_endpoints.h"
#include "history/location_history.h"
#include "hostaccess/message_box.h"
#include "hostaccess/module_workers.h"
#include "hostaccess/plugin_app.h"
#include "hostaccess/server_kind.h"
#include "hostaccess/tests/host_connection.h"
#include "hostaccess/unfinished_calls.h"
#include "hostaccess/worker_messages.h"
#include "locations/backstage_places.h"
#include "locations/recent_lists.h"
#include "platform/host/host.h"
#include "platform/win/shell.h"
#include "repository/cmis_object.h"
#include "repository/connector_session.h"
#include "repository/protection.h"
#include "repository/text.h"
#include "resources/resource_ids.h"
#include "shell/document_events.h"
#include "shell/plugin_entry.h"
#include "shell/tests/module_globals.h"
#include "shell/versioning_dialog.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/temp_dir.h"

namespace vesko {
namespace {

// Save As's upload as the hidden window receives it from its worker.
NewDocumentUpload* NewUpload(int serverKind, bool ok = false) {
  // Allocated on the heap because the receiver of the message takes it over; a test that posts it
  // must not delete it.
  auto* upload = new NewDocumentUpload;
  upload->serverKind = serverKind;
  upload->ok = ok;
  return upload;
}

class HideWndTest : public ::testing::Test {
 protected:
  // First, so that they come back after everything else of the test has gone.
  vtest::SavedEnv savedKeyFile_{"VESKO_CONNECTOR_KEY_FILE"};

  HideWndTest() {
    // keys_ is already built here although it is declared further down, since members come before
    // the constructor body. The last argument replaces a value that is already set.
    setenv("VESKO_CONNECTOR_KEY_FILE", (keys_.path() + "/protection.key").c_str(), 1);
    vhost::ClearProblems();
    vtest::ForgetModuleGlobals();
    vtest::ConnectModuleToEditor();
    InstallShellUpcalls();
    // A fixed scale keeps the dialogs independent of whatever dpi an earlier test left.
    theApp.DpiScale = 1.0;
    // Creates the window on this thread, which thereby becomes the one that has to pump its
    // messages.
    CHideWnd::Instance();
  }
  ~HideWndTest() override {
    // Runs while host_ still exists. The window goes before the module's globals are forgotten,
    // because its clean-up may still need them.
    ReleaseBackstagePlaces();
    CHideWnd::DestroyInstance();
    vtest::ForgetModuleGlobals();
  }
  std::vector<std::string> OpenPagePlaceNames() {
    std::vector<std::string> names;
    // Looks only at the first frame's ribbon; at(0) throws when the host has no frame.
    auto page = host_.backstagePages.Get(
        host_.FindBackstagePage(host_.frames.Get(host_.frameOrder.at(0))->ribbonBar, "File_Main_FilePageOpen"));
    for (const auto& place : page->places) names.push_back(place.name);
    return names;
  }
  void TearDown() override { EXPECT_EQ(vhost::Problems(), std::vector<std::string>{}); }

  // Joins a worker, taking what it sends to this thread meanwhile (the host serves a worker's
  // progress pump here).
  static void JoinWhilePumping(std::thread& worker) {
    // A plain join here could deadlock: the worker may be blocked in a send that only this thread
    // can answer. The watcher does the blocking join instead and sets the flag once the worker has
    // ended, leaving this thread free to pump.
    std::atomic<bool> ended{false};
    std::thread watcher([&] {
      worker.join();
      ended = true;
    });
    EXPECT_TRUE(platform::PumpUntil([&] { return ended.load(); }, 10000));
    watcher.join();
  }
  // Polls for up to 500 * 10 ms = 5 seconds and deliberately pumps nothing, so a worker's send
  // stays pending while the test waits for it.
  static bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 500 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
  }

  // The pump runs the handler on this thread, so its effects are visible once Post returns. A
  // failed ASSERT leaves only Post, and the calling test goes on.
  void Post(UINT message, WPARAM wParam, LPARAM lParam) {
    ASSERT_TRUE(PostToHideWindow(message, wParam, lParam));
    platform::PumpMessages();
  }
  std::vector<vhost::MessageBoxRecord> Boxes() const { return host_.messageBoxes(); }
  size_t CallCount(HostFunctionId id) { return host_.registry().CallsTo(id).size(); }
  // A handle of 0 means no dialog is open and gives null. The shared pointer keeps the record
  // readable after the dialog itself has been destroyed.
  std::shared_ptr<vhost::ProgressDialog> OpenProgress() {
    HostHandle open = HideWindowInstance->progressDialog();
    return open ? host_.progressDialogs.Get(open) : nullptr;
  }

  // Declared before host_, so the directory with the key file outlives the host.
  vtest::TempDir keys_;
  vhost::Host host_;
};

TEST_F(HideWndTest, ProgressDialogFollowsTheStatusAndPositionMessages) {
  Post(WM_PROGRESS_TEXT, res::kStrDownloadingFile, 0);
  // A second text message does not reuse the open dialog: it closes that one and creates another,
  // hence two entries in the history.
  Post(WM_PROGRESS_TEXT, res::kStrFetchingFolders, 1);
  ASSERT_EQ(host_.progressHistory.size(), 2u);
  EXPECT_TRUE(host_.progressHistory[0].second->destroyed);  // the first one is gone
  auto open = OpenProgress();
  ASSERT_TRUE(open);
  EXPECT_EQ(open->text, L"Fetching folders and files...");
  EXPECT_EQ(open->low, 0);
  EXPECT_EQ(open->high, 100);

  // WPARAM names the status text and LPARAM is the position. Below 100 the same dialog stays and
  // is only updated.
  Post(WM_PROGRESS_POS, res::kStrConnectingToServer, 99);
  ASSERT_EQ(OpenProgress(), open);
  EXPECT_EQ(open->position, 99);
  EXPECT_EQ(open->text, L"Connecting to server...");

  // Position 100 is still set on the dialog, which is then closed.
  Post(WM_PROGRESS_POS, 0, 100);
  EXPECT_EQ(HideWindowInstance->progressDialog(), 0u);
  EXPECT_TRUE(host_.progressHistory[1].second->destroyed);
  EXPECT_EQ(host_.progressHistory[1].second->position, 100);

  // Taken before the message so that the comparison shows no position call reached the host,
  // rather than relying on a total.
  const size_t positions = CallCount(hostfn::ProgressSetPos);
  Post(WM_PROGRESS_POS, 0, 100);  // no dialog open: nothing happens
  EXPECT_EQ(CallCount(hostfn::ProgressSetPos), positions);
  EXPECT_EQ(host_.progressHistory.size(), 2u);
}

TEST_F(HideWndTest, AFailingHandlerDoesNotReachTheMessageLoop) {
  // Replaces the host's create function with one that throws. The plus sign turns the lambda into
  // a plain function pointer, which the cast needs.
  host_.registry().Add(hostfn::ProgressCreate, "ProgressCreate",
                       reinterpret_cast<HostFunction>(
                           +[](HostWindow, int) -> HostHandle { throw std::runtime_error("no progress dialog"); }),
                       vhost::Threads::Any);
  // The exception has to be caught between the handler and the pump; otherwise it would leave Post
  // and end the test here.
  Post(WM_PROGRESS_TEXT, res::kStrDownloadingFile, 0);
  EXPECT_EQ(HideWindowInstance->progressDialog(), 0u);
  Post(WM_SHOW_MESSAGE, res::kStrDownloadFailed, AlfrescoOpen);  // the window still works
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(HideWndTest, ClosingTheWindowClosesItsProgressDialog) {
  Post(WM_PROGRESS_TEXT, 0, 0);
  HostHandle open = HideWindowInstance->progressDialog();
  ASSERT_NE(open, 0u);
  // Destroying the window has to take the dialog along, since no later message could reach a
  // handler to close it.
  CHideWnd::DestroyInstance();
  EXPECT_EQ(host_.progressDialogs.Peek(open), nullptr);
  EXPECT_FALSE(PostToHideWindow(WM_PROGRESS_TEXT, 0, 0));
}

TEST_F(HideWndTest, ACancelPressedBeforeTheLastPositionIsStillSeenByTheResult) {
  Post(WM_PROGRESS_TEXT, res::kStrEnumeratingRoot, 0);
  auto open = OpenProgress();
  ASSERT_TRUE(open);
  // Stands for the user's press on Cancel. The next message closes the dialog, so the window must
  // note the cancel before the dialog is gone.
  open->cancelled = true;
  Post(WM_PROGRESS_POS, 0, 100);
  EXPECT_TRUE(HideWindowInstance->WorkWasCancelled());
  // Reading the flag clears it, so one cancel cannot spoil the work that follows.
  EXPECT_FALSE(HideWindowInstance->WorkWasCancelled());  // consumed by the first result
}

TEST_F(HideWndTest, WorkersAskForCancelWhileTheUiThreadOpensAndClosesDialogs) {
  // The worker asks without pause while the loop below opens and closes 200 dialogs, so its
  // questions fall before, during and after a dialog's life.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    while (!done) HideWindowInstance->IsProgressCancelled();
  });
  for (int i = 0; i < 200; ++i) {
    Post(WM_PROGRESS_TEXT, 0, 0);
    Post(WM_PROGRESS_POS, 0, 100);
  }
  // Must be set before the join, as the worker's loop has no other way to end.
  done = true;
  // The worker's last pump may still wait for this thread.
  JoinWhilePumping(worker);
  EXPECT_FALSE(HideWindowInstance->IsProgressCancelled());
}

TEST_F(HideWndTest, TheUiThreadClosesADialogWhileAWorkersPumpWaitsForIt) {
  // The host serves a worker's pump on the UI thread; closing the dialog meanwhile must not
  // wait for that worker.
  platform::SetSendTimeout(1000);
  // Both ways of closing a dialog are tried: position 100 ends it, and a new status text replaces
  // it with another.
  for (const UINT closing : {UINT{WM_PROGRESS_POS}, UINT{WM_PROGRESS_TEXT}}) {
    SCOPED_TRACE(closing);
    Post(WM_PROGRESS_TEXT, res::kStrDownloadingFile, 0);
    const HostHandle first = HideWindowInstance->progressDialog();
    ASSERT_NE(first, 0u);
    std::atomic<bool> asked{false};
    // Asking for cancel sends a pump request to the UI thread and blocks until that thread serves
    // it.
    std::thread worker([&] {
      HideWindowInstance->IsProgressCancelled();
      asked = true;
    });
    // One pending send proves that the worker is now blocked on this thread. WaitFor does not
    // pump, so the request cannot be served by accident.
    ASSERT_TRUE(WaitFor([] { return platform::PendingSendCount() == 1; }));
    // Handled here and now, in front of the worker's waiting pump.
    HideWindowInstance->SendMessage(closing, 0, 100);
    EXPECT_EQ(platform::PendingSendCount(), 1u) << "the handler returned without serving the worker";
    // The worker is still blocked although the closing message has been handled, so the handler
    // did not wait for it.
    EXPECT_FALSE(asked);
    JoinWhilePumping(worker);
    EXPECT_TRUE(asked);
    // Destruction is put off while the worker still uses the dialog, so the handle may remain
    // known for a moment after the join.
    EXPECT_TRUE(platform::PumpUntil([&] { return host_.progressDialogs.Peek(first) == nullptr; }, 5000))
        << "the dialog is destroyed once the worker has let go";
    // In the second round the text message left a new dialog open, which is closed here; in the
    // first round there is none and nothing happens.
    Post(WM_PROGRESS_POS, 0, 100);
    host_.progressHistory.clear();
  }
  // The short limit applies beyond this test, so the longer one is set again.
  platform::SetSendTimeout(60000);
}

TEST_F(HideWndTest, FailedSignInShowsItsMessageAndTheDialogAgain) {
  // Codes 111 and -1 share one text. 7 and -42 have no text of their own and fall through to the
  // general one, which carries the number, sign included.
  const struct {
    int code;
    const wchar_t* text;
  } cases[] = {
      {111, L"Your account or password is incorrect."},
      {-1, L"Your account or password is incorrect."},
      {-2, L"Cannot connect to the server. Please check your network connection."},
      {-3, L"Incorrect server URL"},
      {-60,
       L"Please check the SSL certificate path in the plugins folder. The path is inaccessible or the SSL "
       L"certificate cannot be verified against the CA certificate file"},
      {-77, L"Please check the SSL certificate in the plugins folder "},
      {7, L"Login failed 7"},
      {-42, L"Login failed -42"},
  };
  // Each of the eight codes is tried for both kinds of server, 16 rounds in all, because the
  // caption depends on the kind and the text does not.
  for (int kind : {AlfrescoOpen, ArchiveSaveAs}) {
    for (const auto& c : cases) {
      DlgLogin login(kind, nullptr);
      ASSERT_TRUE(login.Create(res::kDlgSignIn, nullptr));
      // The dialog is created hidden. That makes its visibility further down the work of
      // ReportSignInFailure alone.
      ASSERT_FALSE(login.IsWindowVisible());
      ReportSignInFailure(login, c.code);
      ASSERT_FALSE(Boxes().empty());
      // Boxes pile up over the rounds, so the newest one is the one to examine.
      const auto box = Boxes().back();
      EXPECT_EQ(box.text, c.text) << c.code;
      EXPECT_EQ(box.style, 0x10u);
      EXPECT_EQ(box.caption, kind == AlfrescoOpen ? L"Alfresco" : L"Vesko Archive Connector");
      EXPECT_EQ(box.owner, reinterpret_cast<HostWindow>(login.GetSafeHwnd()));
      EXPECT_EQ(login.mayShow, 1);
      EXPECT_TRUE(login.IsWindowVisible()) << c.code;
      login.DestroyWindow();
    }
  }
}

TEST_F(HideWndTest, SuccessfulSignInKeysTheAccount) {
  // The last part of the key depends on the server, not on the command: both Alfresco kinds end in
  // 2 and the archive in 0.
  const struct {
    int kind;
    const wchar_t* ending;
  } cases[] = {{AlfrescoOpen, L"#{SMX}2"}, {AlfrescoSaveAs, L"#{SMX}2"}, {ArchiveOpen, L"#{SMX}0"}};
  for (const auto& c : cases) {
    DlgLogin login(c.kind, nullptr);
    login.serverUrl = L"http://127.0.0.1:8080/alfresco/atom";
    login.userName = L"Bob";
    login.password = L"s3cret";
    // Changes the dialog's fields as well as returning the key: Bob becomes bob and the password
    // is replaced by its protected form.
    const CString key = FinishSignIn(login);
    EXPECT_EQ(login.userName, L"bob");
    EXPECT_NE(login.password, L"s3cret");
    EXPECT_EQ(UnprotectValue(login.password.str()), L"s3cret");
    // The parts are server URL, user name, password and server number, joined by #{SMX}. The
    // password in the key is the protected one, which is why it is taken from the dialog after the
    // call.
    EXPECT_EQ(key, L"http://127.0.0.1:8080/alfresco/atom#{SMX}bob#{SMX}" + login.password + c.ending);
  }
}

TEST_F(HideWndTest, ASignInResultReachesOnlyADialogThatIsSigningIn) {
  {
    // Alive, but no sign-in of its own outstanding.
    DlgLogin login(AlfrescoOpen, nullptr);
    ASSERT_TRUE(login.Create(res::kDlgSignIn, nullptr));
    // Code 7 would produce a Login failed box and show the dialog if the result were accepted.
    Post(WM_SIGNIN_RESULT, 7, reinterpret_cast<LPARAM>(&login));
    EXPECT_FALSE(login.IsWindowVisible());
    login.DestroyWindow();
  }
  // Gone: whatever lies at its address now is not touched.
  alignas(DlgLogin) static unsigned char gone[sizeof(DlgLogin)];
  // The buffer has a dialog's size and alignment but never held one. The window therefore has to
  // compare the address with the dialogs it knows before reading anything through it.
  Post(WM_SIGNIN_RESULT, 7, reinterpret_cast<LPARAM>(&gone));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(HideWndTest, DownloadResultsOfUnknownCodesOrWithoutADialogDoNothing) {
  // Lives on the stack on purpose: a handler that took ownership under an unknown code would free
  // memory that was never allocated.
  NewDocumentUpload upload;
  Post(WM_DOWNLOAD_DONE, 3, reinterpret_cast<LPARAM>(&upload));
  Post(WM_DOWNLOAD_DONE, 0, 0);
  Post(WM_DOWNLOAD_DONE, 2, 0);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(UnfinishedCallsReached().empty());
}

TEST_F(HideWndTest, FailedRedownloadReportsAndFreesTheCheckInDialog) {
  // The handler owns the upload from here on; its serverKind also picks the caption of the box.
  Post(WM_DOWNLOAD_DONE, kRedownloadFailed, reinterpret_cast<LPARAM>(NewUpload(ArchiveOpen)));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, L"Download failed");
  EXPECT_EQ(Boxes()[0].style, 0x30u);
  EXPECT_EQ(Boxes()[0].caption, L"Vesko Archive Connector");

  // After an upload the new document's copy opens in the editor and is tracked.
  const std::wstring copy = Utf8ToWide(keys_.write("new.pdf", "%PDF-1.4 new"));
  auto object = boost::make_shared<CmisObject>("http://h/atom", "-default-", "alice", "pw", ArchiveOpen, nullptr);
  object->kind = CmisKindPdf;
  object->setLocalFilePath(copy);
  // The message does not carry the document. The handler opens the local copy of the session's
  // current object, so that has to be in place before the post.
  ConnectorSession::Instance()->currentObject = object;
  Post(WM_DOWNLOAD_DONE, kRedownloadDone, reinterpret_cast<LPARAM>(NewUpload(ArchiveOpen)));
  ASSERT_EQ(host_.documents().size(), 1u);
  EXPECT_EQ(host_.documentTable.Get(host_.documents()[0])->path, copy);
  // Open documents are tracked under the path of their local copy.
  EXPECT_EQ(theApp.OpenDocuments.count(copy), 1u);
  // The table of open documents and the session are global, so the test takes out what it put in.
  ForgetOpenDocument(copy);
  ConnectorSession::Destroy();
}

TEST_F(HideWndTest, AMissingLocationIsForgottenAndItsKeyFreed) {
  // Without a key there is nothing to forget, and the message is ignored.
  Post(WM_LOCATION_MISSING, 0, 1);
  EXPECT_TRUE(UnfinishedCallsReached().empty());

  LocationEntry entry;
  entry.Assign(1, L"alice", L"pw", L"http://h/atom", L"-default-", L"alice", L"/Reports/q1.pdf", AlfrescoOpen, 5);
  // Stored twice, in the two lists that the last argument of LoadFileEntries selects below,
  // because a missing location has to vanish from both.
  SaveFileEntry(entry, false, false);
  SaveFileEntry(entry, true, false);
  CreateRecentFileLists();
  // Confirms that the entry is on show first; otherwise the empty list at the end would prove
  // nothing.
  ASSERT_EQ(host_.FindRecentList(kAlfrescoRecentListName)->items.size(), 1u);
  // The heap string is the entry's key and becomes the window's to delete once posted.
  Post(WM_LOCATION_MISSING, reinterpret_cast<WPARAM>(new CString(entry.ToKey())), 1);
  EXPECT_TRUE(LoadFileEntries(AlfrescoOpen, false).empty());
  EXPECT_TRUE(LoadFileEntries(AlfrescoOpen, true).empty());
  EXPECT_TRUE(host_.FindRecentList(kAlfrescoRecentListName)->items.empty());
  EXPECT_TRUE(UnfinishedCallsReached().empty());
}

TEST_F(HideWndTest, PostsAfterTheWindowIsGoneAreDroppedWithTheirPayload) {
  CHideWnd::DestroyInstance();
  // Leak checkers see these freed.
  EXPECT_FALSE(PostToHideWindow(WM_LOCATION_MISSING, reinterpret_cast<WPARAM>(new CString(L"key")), 1));
  // A refused post has still taken the payload: PostToHideWindow frees it, so callers never delete
  // it, whatever the result.
  EXPECT_FALSE(PostToHideWindow(WM_DOWNLOAD_DONE, kRedownloadDone, reinterpret_cast<LPARAM>(NewUpload(AlfrescoOpen))));
  platform::PumpMessages();
  EXPECT_TRUE(UnfinishedCallsReached().empty());
}

TEST_F(HideWndTest, APostThatMeetsTheWindowGoingFreesItsPayloadOnce) {
  // The window goes between a worker reading its handle and posting to it.
  ::DestroyWindow(CHideWnd::PostTarget());
  // Here the CHideWnd object still exists and only its window is gone, so the failure shows up at
  // the post itself. The payload must be freed on that path and not a second time elsewhere.
  EXPECT_FALSE(PostToHideWindow(WM_LOCATION_MISSING, reinterpret_cast<WPARAM>(new CString(L"key")), 1));
  EXPECT_TRUE(UnfinishedCallsReached().empty());
}

TEST_F(HideWndTest, AWorkerNeverBringsTheWindowBack) {
  CHideWnd::DestroyInstance();
  // A pointer that is neither null nor valid, so the null checked later must have been written by
  // the worker.
  CHideWnd* seenByWorker = reinterpret_cast<CHideWnd*>(1);
  std::thread worker([&] { seenByWorker = CHideWnd::Instance(); });
  worker.join();
  EXPECT_EQ(seenByWorker, nullptr);
  // The call from the worker has not created the object on the side either.
  EXPECT_EQ(HideWindowInstance, nullptr);
}

TEST_F(HideWndTest, QueuedPayloadsAreFreedWhenTheWindowGoes) {
  // Queued but not pumped, so the message is still waiting when the window is destroyed and no
  // handler will ever receive its string.
  ASSERT_TRUE(PostToHideWindow(WM_LOCATION_MISSING, reinterpret_cast<WPARAM>(new CString(L"key")), 1));
  CHideWnd::DestroyInstance();
  platform::PumpMessages();
  EXPECT_TRUE(UnfinishedCallsReached().empty());
}

TEST_F(HideWndTest, SingleSignOnPlaceIsAddedOnlyForTheAccountLoggedInNow) {
  // Same layout as a sign-in key: URL, user name, password and server number, the 0 marking the
  // archive service.
  const std::wstring key = L"https://archive#{SMX}bob@example.com#{SMX}p#{SMX}0";
  // Makes a new result for each post, since each one is consumed by its message even when it is
  // dropped.
  auto result = [&](const std::wstring& signInKey) {
    return reinterpret_cast<LPARAM>(new SingleSignOnResult{signInKey, L"{\"S1:Contracts\": \"Acme\"}"});
  };
  Post(WM_SSO_PLACE_READY, 0, result(key));  // logged out since: no account key
  Post(WM_SSO_PLACE_READY, 0, 0);            // no result at all
  theApp.SingleSignOnKey = key.c_str();
  // Somebody is signed in now, but the result belongs to another account, so it must not add a
  // place.
  Post(WM_SSO_PLACE_READY, 0, result(L"https://archive#{SMX}carol@example.com#{SMX}q#{SMX}0"));
  ConnectorSession::Instance()->stopRequested = true;
  // The account matches this time, and only the session's stop request keeps the result out.
  Post(WM_SSO_PLACE_READY, 0, result(key));
  EXPECT_TRUE(UnfinishedCallsReached().empty());
  EXPECT_TRUE(theApp.SingleSignOnRepositories.IsEmpty());

  EXPECT_TRUE(OpenPagePlaceNames().empty());

  ConnectorSession::Destroy();
  // Destroying the session took the stop request with it. With a matching key and no stop, the
  // result is finally accepted.
  Post(WM_SSO_PLACE_READY, 0, result(key));
  EXPECT_EQ(LoadLastEnterLocations(ArchiveOpen), std::vector<CString>{theApp.SingleSignOnKey});
  EXPECT_EQ(ReadLastEnterLocationValue(theApp.SingleSignOnKey, ArchiveOpen), L"{\"S1:Contracts\": \"Acme\"}");
  ASSERT_EQ(OpenPagePlaceNames().size(), 1u);
  // rfind with position 0 tests for a prefix; what follows the account in the name is left open.
  EXPECT_EQ(OpenPagePlaceNames()[0].rfind("VARuzevez_bob@example.com_", 0), 0u);
  EXPECT_EQ(theApp.SingleSignOnRepositories, L"{\"S1:Contracts\": \"Acme\"}");
  // theApp is global, so the account and its repositories are cleared again.
  theApp.SingleSignOnKey.Empty();
  theApp.SingleSignOnRepositories.Empty();
}

TEST_F(HideWndTest, WorkerMessagesAreShownWithTheKindsCaption) {
  // WPARAM is the text's resource id and LPARAM the server kind, which decides the caption.
  Post(WM_SHOW_MESSAGE, res::kStrDownloadFailed, AlfrescoSaveAs);
  Post(WM_SHOW_MESSAGE, res::kStrDownloadFailed, ArchiveOpen);
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[0].caption, L"Alfresco");
  EXPECT_EQ(Boxes()[1].caption, L"Vesko Archive Connector");
  for (const auto& box : Boxes()) {
    EXPECT_EQ(box.text, L"Download failed");
    EXPECT_EQ(box.style, 0x30u);
    EXPECT_EQ(box.owner, reinterpret_cast<HostWindow>(CHideWnd::PostTarget()));
  }
}

// A worker that ends at once. Starting it is enough to make a browser count as having work
// outstanding, and the tests then post the result themselves.
UINT NoWork(LPVOID) { return 0; }

TEST_F(HideWndTest, BrowserDownloadResultsOpenTheCopyOrGiveTheBrowserBack) {
  DlgEcmFileBrowser failed(AlfrescoOpen, nullptr);
  // A result for a browser with no download outstanding is dropped.
  Post(WM_DOWNLOAD_DONE, kDownloadFailed, reinterpret_cast<LPARAM>(&failed));
  EXPECT_TRUE(Boxes().empty());
  // From here on the browser has a download outstanding, so the same message that was dropped
  // above is accepted.
  ASSERT_TRUE(failed.StartBrowserWorker(&NoWork));
  Post(WM_DOWNLOAD_DONE, kDownloadFailed, reinterpret_cast<LPARAM>(&failed));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, L"Download failed");
  EXPECT_EQ(Boxes()[0].caption, L"Alfresco");
  EXPECT_EQ(failed.mayShow, 1);
  // The same result once more, with no download outstanding: nothing happens.
  Post(WM_DOWNLOAD_DONE, kDownloadFailed, reinterpret_cast<LPARAM>(&failed));
  // The first result used up the outstanding download, so a repeated one cannot show a second box.
  EXPECT_EQ(Boxes().size(), 1u);

  // The document could not be opened (the session holds none): the browser comes back.
  DlgEcmFileBrowser downloaded(AlfrescoOpen, nullptr);
  ASSERT_TRUE(downloaded.StartBrowserWorker(&NoWork));
  Post(WM_DOWNLOAD_DONE, kDownloadOpened, reinterpret_cast<LPARAM>(&downloaded));
  EXPECT_TRUE(host_.documents().empty());
  // Still the one box from the failed download: an unopened document brings the browser back
  // without a further message.
  EXPECT_EQ(Boxes().size(), 1u);
  // Waits for the workers so that none outlives the test.
  StopModuleWorkers();  // the two finished workers are reaped
}

TEST_F(HideWndTest, SelectionMovesAndUploadResultsReachTheirDialogs) {
  DlgEcmFileBrowser browser(AlfrescoOpen, nullptr);
  Post(WM_LIST_KEY_MOVED, 0, reinterpret_cast<LPARAM>(&browser));
  // A null browser has to be ignored just like one with nothing selected to move.
  Post(WM_LIST_KEY_MOVED, 0, 0);
  // An upload's result: the question to open the new document; No frees the dialog.
  host_.QueueMessageBoxAnswer(IDNO);
  // With ok set the upload counts as a success and leads to the question. Its dialog is unset, so
  // the answer No has only the payload to clean up.
  Post(WM_NEW_DOCUMENT_UPLOADED, 0, reinterpret_cast<LPARAM>(NewUpload(AlfrescoOpen, true)));
  Post(WM_VERSIONING_DONE, 1, 0);
  EXPECT_TRUE(UnfinishedCallsReached().empty());
  ASSERT_EQ(Boxes().size(), 1u);
  // The quotes are empty because NewUpload sets no document name.
  EXPECT_EQ(Boxes()[0].text, L"The document '' has been saved successfully. Would you like to open it now?");
}

// The first listing failed before a repository was chosen: the box says why and the browser
// ends. For the archive service that is its organisation information; for an Alfresco server,
// that the service could not be reached.
TEST_F(HideWndTest, AFailedFirstListingSaysWhyAndEndsTheBrowser) {
  const struct {
    int kind;
    std::wstring text;
  } cases[] = {
      {ArchiveOpen, L"Could not retrieve organization information. Check your account info and network connection."},
      {AlfrescoSaveAs, L"Failed to connect to the service, please check the network status and try again later."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    DlgEcmFileBrowser browser(c.kind, nullptr);
    ASSERT_TRUE(browser.StartBrowserWorker(&NoWork));
    // Boxes accumulate over both rounds, so the check is for one more than before.
    const std::size_t boxes = Boxes().size();
    Post(WM_ROOT_LISTED, kOrganizationInfoFailed, reinterpret_cast<LPARAM>(&browser));
    ASSERT_EQ(Boxes().size(), boxes + 1);
    EXPECT_EQ(Boxes().back().text, c.text);
    EXPECT_EQ(Boxes().back().style, 0x30u);
    EXPECT_EQ(browser.Result(), IDCANCEL);
  }
  EXPECT_TRUE(platform::ShellRequests().empty());
  StopModuleWorkers();
}

// No organisation: "Create an Organization" opens the app-store page with the account's token,
// Cancel opens nothing; either way the browser ends.
TEST_F(HideWndTest, WithoutAnOrganisationCreateOpensTheAppStorePage) {
  // Must be set before the URL is asked for, because the URL carries the token.
  ConnectorSession::Instance()->accessToken = "token-123";
  const std::wstring appStore = ServiceEndpoints::Instance()->GetAppStoreUrl();
  ASSERT_NE(appStore.find(L"access_token=token-123"), std::wstring::npos);
  // Requests are recorded outside the fixture, so earlier ones would upset the count at the end.
  platform::ClearShellRequests();
  // Both rounds share one record of requests. Cancel adds none and Create adds one, so exactly one
  // is expected after the loop.
  for (int answer : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(answer);
    DlgEcmFileBrowser browser(ArchiveOpen, nullptr);
    ASSERT_TRUE(browser.StartBrowserWorker(&NoWork));
    // Queued before the post, because the box is answered while the handler is still running.
    host_.QueueMessageBoxAnswer(answer);
    Post(WM_ROOT_LISTED, kNoOrganization, reinterpret_cast<LPARAM>(&browser));
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().style, 0x2041u);
    ASSERT_EQ(Boxes().back().buttons.size(), 2u);
    EXPECT_EQ(Boxes().back().buttons[0].text, L"Create an Organization");
    EXPECT_EQ(browser.Result(), IDCANCEL);
  }
  const auto requests = platform::ShellRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].verb, L"open");
  EXPECT_EQ(requests[0].file, appStore);
  EXPECT_EQ(requests[0].showCommand, SW_SHOWNORMAL);
  platform::ClearShellRequests();
  StopModuleWorkers();
}

}  // namespace
}  // namespace vesko
