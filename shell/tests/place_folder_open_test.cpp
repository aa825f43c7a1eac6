// A folder of an account's place page, opened with the whole module in the stand-in editor:
// the Sign In dialog signs in with the stored account at once, and the hidden window hands its
// result to the file browser, which lists that folder of cmis-server.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "history/location_history.h"
#include "hostaccess/plugin_app.h"
#include "hostaccess/server_kind.h"
#include "locations/backstage_places.h"
#include "locations/place_page.h"
#include "platform/host/automation.h"
#include "platform/host/dialog_automation.h"
#include "platform/mfc/dialog.h"
#include "repository/protection.h"
#include "repository/text.h"
#include "resources/resource_ids.h"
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
  CString AccountKey(const std::wstring& user = L"alice") {
    return Url() + kKeySeparator + CString(user) + kKeySeparator + CString(ProtectValue(L"alice-test-password")) +
           kKeySeparator + L"2";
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
  std::string error;
};
BrowserUser browserUser;

void CALLBACK WatchBrowser(HWND, UINT, UINT_PTR, DWORD) {
  vhost::DialogAutomation& d = *browserUser.dialogs;
  if (auto signIn = d.Dialog(res::kDlgSignIn); signIn && signIn->visible) browserUser.signInShown = true;
  auto browser = d.Dialog(res::kDlgFileBrowser);
  if (!browser || !browser->visible || !browserUser.listed.empty()) return;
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

}  // namespace
}  // namespace vesko
