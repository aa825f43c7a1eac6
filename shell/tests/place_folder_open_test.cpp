// A folder of an account's place page, opened with the whole module in the stand-in editor:
// the Sign In dialog signs in with the stored account at once, and the hidden window hands its
// result to the file browser, which lists that folder of cmis-server.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "history/location_history.h"
#include "hostaccess/module_workers.h"
#include "hostaccess/plugin_app.h"
#include "hostaccess/server_kind.h"
#include "locations/backstage_places.h"
#include "locations/place_page.h"
#include "locations/recent_lists.h"
#include "platform/host/automation.h"
#include "platform/host/dialog_automation.h"
#include "platform/mfc/dialog.h"
#include "repository/protection.h"
#include "repository/text.h"
#include "resources/resource_ids.h"
#include "shell/document_events.h"
#include "shell/tests/linked_module.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/temp_dir.h"

namespace vesko {
namespace {

class PlaceFolderOpenTest : public ::testing::Test {
 protected:
  // First, so that they come back after everything else of the test has gone.
  vtest::SavedEnv savedTmpdir_{"TMPDIR"}, savedKeyFile_{"VESKO_CONNECTOR_KEY_FILE"};

  PlaceFolderOpenTest() : host_(Options()), module_(host_), automation_(host_) {
    vhost::ClearProblems();
    server_.addDocument("/Reports/q1.pdf", "%PDF-1.4 q1\n%%EOF\n");
  }
  void SetUp() override { ASSERT_EQ(module_.Start(), 1); }
  void TearDown() override {
    theApp.OpenDocuments.clear();
    EXPECT_EQ(vhost::Problems(), std::vector<std::string>{});
  }
  vhost::HostOptions Options() {
    setenv("VESKO_CONNECTOR_KEY_FILE", (dir_.path() + "/protection.key").c_str(), 1);
    setenv("TMPDIR", dir_.path().c_str(), 1);
    vhost::HostOptions options;
    options.configDirectory = dir_.file("config");
    return options;
  }
  CString Url() const { return Utf8ToWide(server_.bindingUrl()); }
  CString AccountKey(const std::wstring& user = L"alice", const std::wstring& password = L"alice-test-password") {
    return Url() + kKeySeparator + CString(user) + kKeySeparator + CString(ProtectValue(password)) + kKeySeparator +
           L"2";
  }
  LocationEntry Folder(const std::wstring& path, std::uint32_t stamp, const std::wstring& user) {
    LocationEntry entry;
    // The CMIS user is the name the server took, which it knows in lower case.
    entry.Assign(0, user, L"alice-test-password", Url(), Utf8ToWide(server_.repositoryId()), L"alice", path,
                 AlfrescoOpen, stamp);
    entry.User = user;  // as stored, capitals included
    return entry;
  }
  void SignedIn(const CString& key) {
    SaveLastEnterLocation(key, AlfrescoOpen, L"");
    AddBackstagePlace(AlfrescoOpen, key);
  }
  std::string FirstPlaceName() { return automation_.Places("File_Main_FilePageOpen").at(0).name; }
  DlgLastLocation* Page(const CString& key) {
    auto found = OpenPagePlaces.find(PlaceAccountId(key));
    return found == OpenPagePlaces.end() ? nullptr : found->second;
  }
  // q1.pdf opened from the recent list and checked out, its account signed in and the account's
  // place shown on the Open page: the document, and the page.
  void OpenCheckedOutQ1BesideItsPlace(HostHandle& document, DlgLastLocation*& page) {
    SaveFolderEntry(Folder(L"/Reports", 10, L"alice"), false, false);
    LocationEntry file;
    file.Assign(1, L"alice", L"alice-test-password", Url(), Utf8ToWide(server_.repositoryId()), L"alice",
                L"/Reports/q1.pdf", AlfrescoOpen, 10);
    SaveFileEntry(file, false, false);
    RebuildRecentFileList(AlfrescoOpen);
    ASSERT_TRUE(automation_.OpenRecentItem(kAlfrescoRecentListName, 0));
    ASSERT_TRUE(
        automation_.WaitFor([&] { return host_.documents().size() == 1 && RunningModuleWorkers() == 0; }, 30000));
    document = host_.activeDocument();
    automation_.AnswerNextMessageBox(IDOK);
    ASSERT_TRUE(automation_.PressRibbonButton("VeskoArchive_Toolbar_ID_Check_Out"));
    SignedIn(AccountKey());
    ASSERT_TRUE(automation_.ShowPlace("File_Main_FilePageOpen", FirstPlaceName()));
    page = Page(AccountKey());
    ASSERT_NE(page, nullptr);
  }

  vtest::TempDir dir_;
  vtest::CmisServer server_;
  vhost::Host host_;
  vtest::LinkedModule module_;
  vhost::Automation automation_;
};

// The user in front of the browser the page's folder opened: notes what it lists, then leaves.
struct BrowserUser {
  vhost::DialogAutomation* dialogs = nullptr;
  std::vector<std::wstring> listed;
  bool signInShown = false;
  bool shownWhileSaveWentUp = false;
  std::string error;
};
BrowserUser browserUser;

void CALLBACK WatchBrowser(HWND, UINT, UINT_PTR, DWORD) {
  vhost::DialogAutomation& d = *browserUser.dialogs;
  if (auto signIn = d.Dialog(res::kDlgSignIn); signIn && signIn->visible) browserUser.signInShown = true;
  auto browser = d.Dialog(res::kDlgFileBrowser);
  if (!browser || !browser->visible || !browserUser.listed.empty()) return;
  if (SaveUploadRunning()) browserUser.shownWhileSaveWentUp = true;
  for (const vhost::ControlView& c : browser->controls)
    if (c.id == 12040) browserUser.listed = c.items;
  if (!browserUser.listed.empty()) d.Close(&browserUser.error, res::kDlgFileBrowser);
}

// Opens the page's first recent folder while browserUser watches what follows.
void OpenFirstFolder(vhost::Automation& automation, DlgLastLocation& page) {
  vhost::DialogAutomation dialogs;
  browserUser = BrowserUser();
  browserUser.dialogs = &dialogs;
  platform::SetModalTimeout(30000);
  UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &WatchBrowser);
  std::string error;
  EXPECT_TRUE(automation.ActOnHostListRow(page.recentList, 0, false, &error)) << error;
  ::KillTimer(nullptr, timer);
}

TEST_F(PlaceFolderOpenTest, AFolderSignsInWithTheAccountAndOpensTheBrowserThere) {
  // The account's key had a capital: at the first display its folder is stored again under the
  // lower-case user, and the stored password still signs in.
  SaveFolderEntry(Folder(L"/Reports", 10, L"Alice"), false, false);
  const CString capitalKey = AccountKey(L"Alice");
  SignedIn(capitalKey);
  EXPECT_EQ(LoadLastEnterLocations(AlfrescoOpen), std::vector<CString>{AccountKey()});
  ASSERT_TRUE(automation_.ShowPlace("File_Main_FilePageOpen", FirstPlaceName()));
  DlgLastLocation* page = Page(AccountKey());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->userName, L"alice");
  ASSERT_EQ(LoadFolderEntries(AlfrescoOpen, false).size(), 1u);
  EXPECT_EQ(LoadFolderEntries(AlfrescoOpen, false)[0].User, L"alice");
  EXPECT_EQ(LoadFolderEntries(AlfrescoOpen, false)[0].Stamp, 10u);

  OpenFirstFolder(automation_, *page);
  EXPECT_EQ(browserUser.error, "");
  EXPECT_FALSE(browserUser.signInShown);  // signed in at once
  EXPECT_NE(std::find(browserUser.listed.begin(), browserUser.listed.end(), L"q1.pdf"), browserUser.listed.end());
}

TEST_F(PlaceFolderOpenTest, AFolderSignsInWithTheUserNameInTheCaseTheServerWasGiven) {
  // The server tells "Bob" from "bob"; the account is stored under the lower-case name, and
  // its folder entry holds the name as typed.
  vtest::CmisServerOptions options;
  options.users = {{"Bob", "bob-case-password"}};
  vtest::CmisServer strict(options);
  strict.addDocument("/Plans/p1.pdf", "%PDF-1.4 p1\n%%EOF\n", "application/pdf", "Bob");
  const CString url = Utf8ToWide(strict.bindingUrl());
  const CString key =
      url + kKeySeparator + L"bob" + kKeySeparator + CString(ProtectValue(L"bob-case-password")) + kKeySeparator + L"2";
  LocationEntry folder;
  folder.Assign(0, L"Bob", L"bob-case-password", url, Utf8ToWide(strict.repositoryId()), L"Bob", L"/Plans",
                AlfrescoOpen, 10);
  SaveFolderEntry(folder, false, false);
  SignedIn(key);
  ASSERT_TRUE(automation_.ShowPlace("File_Main_FilePageOpen", FirstPlaceName()));
  DlgLastLocation* page = Page(key);
  ASSERT_NE(page, nullptr);

  OpenFirstFolder(automation_, *page);
  EXPECT_FALSE(browserUser.signInShown);
  EXPECT_NE(std::find(browserUser.listed.begin(), browserUser.listed.end(), L"p1.pdf"), browserUser.listed.end());
  EXPECT_FALSE(strict.requests("GET", "").empty());
  for (const auto& request : strict.requests("GET", "")) EXPECT_NE(request.user, "bob");
}

// A user who acts in the dialogs a page opens, one step after the other, from a timer on the
// UI thread while they run modally. A step returns true once it has done its part; a step
// that waits longer than ten seconds is noted and ends the dialogs, so that the test goes on.
struct SteppedUser {
  vhost::DialogAutomation* dialogs = nullptr;
  std::vector<std::function<bool(vhost::DialogAutomation&)>> steps;
  std::size_t done = 0;
  std::chrono::steady_clock::time_point stepStarted;
  std::string error;
};
SteppedUser steppedUser;

void CALLBACK ActNextStep(HWND, UINT, UINT_PTR, DWORD) {
  SteppedUser& u = steppedUser;
  if (u.done == u.steps.size()) return;
  if (u.steps[u.done](*u.dialogs)) {
    ++u.done;
    u.stepStarted = std::chrono::steady_clock::now();
  } else if (std::chrono::steady_clock::now() - u.stepStarted > std::chrono::seconds(10)) {
    u.error += "step " + std::to_string(u.done + 1) + " waited in vain; ";
    u.done = u.steps.size();
    std::string ignored;
    u.dialogs->Close(&ignored, res::kDlgFileBrowser);
    u.dialogs->Close(&ignored, res::kDlgSignIn);
  }
}

// Runs `act` (which opens the page's dialogs modally) while `steps` act in them.
void WithSteps(std::vector<std::function<bool(vhost::DialogAutomation&)>> steps, const std::function<void()>& act) {
  vhost::DialogAutomation dialogs;
  steppedUser = SteppedUser();
  steppedUser.dialogs = &dialogs;
  steppedUser.steps = std::move(steps);
  steppedUser.stepStarted = std::chrono::steady_clock::now();
  platform::SetModalTimeout(30000);
  UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &ActNextStep);
  act();
  ::KillTimer(nullptr, timer);
  EXPECT_EQ(steppedUser.error, "");
  EXPECT_EQ(steppedUser.done, steppedUser.steps.size());
}

std::optional<vhost::ControlView> BrowserControl(const vhost::DialogAutomation& d, int id) {
  auto browser = d.Dialog(res::kDlgFileBrowser);
  if (!browser || !browser->visible) return std::nullopt;
  for (const vhost::ControlView& c : browser->controls)
    if (c.id == id) return c;
  return std::nullopt;
}

// The browser shows `folder` with these rows, ready for the next click.
bool BrowserShows(const vhost::DialogAutomation& d, const std::wstring& folder, const std::vector<std::wstring>& rows) {
  auto list = BrowserControl(d, res::kIdcBrowserFileList);
  auto path = BrowserControl(d, res::kIdcBrowserPath);
  return list && path && list->enabled && list->items == rows && path->text == folder;
}

const std::wstring kParentRow = L"...parent folder...";

TEST_F(PlaceFolderOpenTest, AFolderOpensAtItselfAndItsParentRowLeadsOneLevelUp) {
  server_.addDocument("/Reports/2024/q2.pdf", "%PDF-1.4 q2\n%%EOF\n");
  SaveFolderEntry(Folder(L"/Reports/2024", 10, L"alice"), false, false);
  SignedIn(AccountKey());
  ASSERT_TRUE(automation_.ShowPlace("File_Main_FilePageOpen", FirstPlaceName()));
  DlgLastLocation* page = Page(AccountKey());
  ASSERT_NE(page, nullptr);

  std::string error;
  WithSteps({
                [](vhost::DialogAutomation& d) {
                  if (!BrowserShows(d, L"/Reports/2024", {kParentRow, L"q2.pdf"})) return false;
                  std::string ignored;
                  return d.DoubleClick(res::kIdcBrowserFileList, 0, &ignored, res::kDlgFileBrowser);
                },
                [](vhost::DialogAutomation& d) {
                  if (!BrowserShows(d, L"/Reports", {kParentRow, L"2024", L"q1.pdf"})) return false;
                  std::string ignored;
                  return d.DoubleClick(res::kIdcBrowserFileList, 0, &ignored, res::kDlgFileBrowser);
                },
                [](vhost::DialogAutomation& d) {
                  if (!BrowserShows(d, L"/", {L"Reports"})) return false;  // the top: no parent row
                  std::string ignored;
                  return d.Close(&ignored, res::kDlgFileBrowser);
                },
            },
            [&] { EXPECT_TRUE(automation_.ActOnHostListRow(page->recentList, 0, false, &error)) << error; });
}

TEST_F(PlaceFolderOpenTest, BrowseForAnAccountWithoutAPasswordShowsTheFilledDialogAndWaitsForSignIn) {
  const CString key = AccountKey(L"alice", L"");
  vhost::DialogAutomation pages;  // from before the page opens, so that it knows the page
  SignedIn(key);
  ASSERT_TRUE(automation_.ShowPlace("File_Main_FilePageOpen", FirstPlaceName()));
  ASSERT_NE(Page(key), nullptr);

  std::vector<std::wstring> fields;
  std::chrono::steady_clock::time_point shown;
  std::size_t requestsBeforeSignIn = 0, boxesBeforeSignIn = 0;
  std::string error;
  WithSteps({
                [&](vhost::DialogAutomation& d) {
                  auto login = d.Dialog(res::kDlgSignIn);
                  if (!login || !login->visible) return false;
                  for (const int id : {res::kIdcSignInServerUrl, res::kIdcSignInUser, res::kIdcSignInPassword})
                    for (const vhost::ControlView& c : login->controls)
                      if (c.id == id) fields.push_back(c.text);
                  shown = std::chrono::steady_clock::now();
                  return true;
                },
                [&](vhost::DialogAutomation& d) {
                  // Left alone for a while, the dialog waits for the user.
                  if (std::chrono::steady_clock::now() - shown < std::chrono::milliseconds(500)) return false;
                  requestsBeforeSignIn = server_.log().size();
                  boxesBeforeSignIn = automation_.MessageBoxes().size();
                  std::string ignored;
                  return d.Type(res::kIdcSignInPassword, L"alice-test-password", &ignored, res::kDlgSignIn) &&
                         d.Click(res::kIdcSignInButton, &ignored, res::kDlgSignIn);
                },
                [](vhost::DialogAutomation& d) {
                  if (!BrowserShows(d, L"/", {L"Reports"})) return false;
                  std::string ignored;
                  return d.Close(&ignored, res::kDlgFileBrowser);
                },
            },
            [&] {
              vhost::DialogAutomation pages;
              EXPECT_TRUE(pages.Click(res::kIdcPlaceBrowse, &error, res::kDlgPlacePage)) << error;
            });
  EXPECT_EQ(fields, (std::vector<std::wstring>{Url().str(), L"alice", L""}));
  EXPECT_EQ(requestsBeforeSignIn, 0u);
  EXPECT_EQ(boxesBeforeSignIn, 0u);
}

// A save of an open document of the account goes up on its worker through the connection the
// browser lists with: the browser opens once the upload has ended.
TEST_F(PlaceFolderOpenTest, TheBrowserOpensOnceTheSaveOfTheAccountsDocumentHasGoneUp) {
  HostHandle document = 0;
  DlgLastLocation* page = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenCheckedOutQ1BesideItsPlace(document, page));
  const std::string copyId = server_.property("/Reports/q1.pdf", "cmis:versionSeriesCheckedOutId");
  ASSERT_FALSE(copyId.empty());

  server_.stall("PUT", "/content", std::chrono::milliseconds(3000));
  ASSERT_TRUE(automation_.EditDocument("saved before the browser lists", document));
  ASSERT_TRUE(automation_.SaveDocument(document));
  ASSERT_TRUE(SaveUploadRunning());
  OpenFirstFolder(automation_, *page);
  EXPECT_EQ(browserUser.error, "");
  EXPECT_FALSE(browserUser.shownWhileSaveWentUp);
  EXPECT_NE(std::find(browserUser.listed.begin(), browserUser.listed.end(), L"q1.pdf"), browserUser.listed.end());
  ASSERT_TRUE(automation_.WaitFor([] { return !SaveUploadRunning() && RunningModuleWorkers() == 0; }, 20000));
  EXPECT_EQ(server_.content(copyId), vtest::readFile(WideToUtf8(automation_.DocumentPath(document))));
}

// The user watching the progress dialogs while a page's folder signs in during a save's upload.
struct ProgressWatcher {
  vhost::Automation* automation = nullptr;
  std::chrono::steady_clock::time_point signInAsked;
  bool cancelledUpload = false;
  std::vector<std::wstring> shownDuringUpload;  // other dialogs that showed while it ran
};
ProgressWatcher progressWatcher;

void CALLBACK WatchProgress(HWND, UINT, UINT_PTR, DWORD) {
  ProgressWatcher& w = progressWatcher;
  auto progress = w.automation->OpenProgressDialog();
  if (!progress || !SaveUploadRunning()) return;
  if (progress->text != L"Uploading file into server") {
    w.shownDuringUpload.push_back(progress->text);
    return;
  }
  // The upload's Cancel is still there once the sign-in has had time to open its own dialog.
  if (!w.cancelledUpload && std::chrono::steady_clock::now() - w.signInAsked > std::chrono::milliseconds(500))
    w.cancelledUpload = w.automation->CancelProgress();
}

// A folder signs in while a save goes up: the sign-in waits for the upload and its dialog, whose
// Cancel stays on screen; cancelled, the upload is reported failed and the browser then opens.
TEST_F(PlaceFolderOpenTest, ASignInDuringASavesUploadLeavesTheUploadsCancelOnScreen) {
  HostHandle document = 0;
  DlgLastLocation* page = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenCheckedOutQ1BesideItsPlace(document, page));

  server_.stall("PUT", "/content", std::chrono::milliseconds(30000));
  ASSERT_TRUE(automation_.EditDocument("saved while a folder signs in", document));
  ASSERT_TRUE(automation_.SaveDocument(document));
  ASSERT_TRUE(automation_.WaitFor([&] { return automation_.OpenProgressDialog().has_value(); }, 10000));
  const std::size_t boxes = host_.messageBoxes().size();
  progressWatcher = ProgressWatcher();
  progressWatcher.automation = &automation_;
  progressWatcher.signInAsked = std::chrono::steady_clock::now();
  UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &WatchProgress);
  OpenFirstFolder(automation_, *page);
  ::KillTimer(nullptr, timer);
  EXPECT_EQ(browserUser.error, "");
  EXPECT_TRUE(progressWatcher.cancelledUpload);
  EXPECT_EQ(progressWatcher.shownDuringUpload, std::vector<std::wstring>{});
  EXPECT_LT(std::chrono::steady_clock::now() - progressWatcher.signInAsked, std::chrono::seconds(20));
  ASSERT_GT(host_.messageBoxes().size(), boxes);
  EXPECT_EQ(host_.messageBoxes()[boxes].text, L"Failed to save the document to the server");
  EXPECT_NE(std::find(browserUser.listed.begin(), browserUser.listed.end(), L"q1.pdf"), browserUser.listed.end());
  ASSERT_TRUE(automation_.WaitFor([] { return !SaveUploadRunning() && RunningModuleWorkers() == 0; }, 20000));
}

}  // namespace
}  // namespace vesko
