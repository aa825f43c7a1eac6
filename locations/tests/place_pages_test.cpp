// The backstage places of remembered accounts and their pages in the stand-in editor: places on
// every frame, the removal question, the page's sections as the account's folders make them,
// its context menu, and what a new password or a removed place does to the account's entries.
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
#include "locations/recent_lists.h"
#include "locations/tests/locations_in_editor.h"
#include "platform/host/automation.h"
#include "repository/cmis_client_factory.h"
#include "repository/cmis_object.h"
#include "repository/protection.h"
#include "repository/text.h"
#include "resources/resource_ids.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/temp_dir.h"

namespace vesko {
namespace {

constexpr const char* kOpenPage = "File_Main_FilePageOpen";
constexpr const char* kSaveAsPage = "File_Main_FilePageSaveAs";

class PlacePagesTest : public ::testing::Test {
 protected:
  // First, so that they come back after everything else of the test has gone.
  vtest::SavedEnv savedKeyFile_{"VESKO_CONNECTOR_KEY_FILE"}, savedTmpdir_{"TMPDIR"};

  PlacePagesTest() : host_(Options()), module_(host_), automation_(host_) {
    vhost::ClearProblems();
    server_.addDocument("/Reports/q1.pdf", "%PDF-1.4 q1\n%%EOF\n");
  }
  void TearDown() override {
    theApp.OpenDocuments.clear();
    EXPECT_EQ(vhost::Problems(), std::vector<std::string>{});
  }
  vhost::HostOptions Options() {
    setenv("VESKO_CONNECTOR_KEY_FILE", (dir_.path() + "/protection.key").c_str(), 1);
    setenv("TMPDIR", dir_.path().c_str(), 1);
    vhost::HostOptions options;
    options.configDirectory = dir_.file("config");
    options.frameCount = 2;
    return options;
  }

  CString Url() const { return Utf8ToWide(server_.bindingUrl()); }
  // The key a sign-in as the user leaves behind.
  CString AccountKey(const std::wstring& user = L"alice", const std::wstring& password = L"alice-test-password") {
    return Url() + kKeySeparator + CString(user) + kKeySeparator + CString(ProtectValue(password)) + kKeySeparator +
           L"2";
  }
  LocationEntry Folder(const std::wstring& path, std::uint32_t stamp, const std::wstring& user = L"alice",
                       const std::wstring& password = L"alice-test-password") {
    LocationEntry entry;
    entry.Assign(0, user, password, Url(), Utf8ToWide(server_.repositoryId()), user, path, AlfrescoOpen, stamp);
    entry.User = user;  // as stored, capitals included
    return entry;
  }
  void SignedIn(const CString& key) {
    SaveLastEnterLocation(key, AlfrescoOpen, L"");
    AddBackstagePlace(AlfrescoOpen, key);
  }
  std::vector<std::string> PlaceNames(int frame, const char* pageName) {
    std::vector<std::string> names;
    const HostHandle bar = host_.frames.Get(host_.frameOrder.at(static_cast<std::size_t>(frame)))->ribbonBar;
    for (const auto& place : host_.backstagePages.Get(host_.FindBackstagePage(bar, pageName))->places)
      names.push_back(place.name);
    return names;
  }
  DlgLastLocation* Page(const CString& key, bool open = true) {
    auto& places = open ? OpenPagePlaces : SaveAsPagePlaces;
    auto found = places.find(PlaceAccountId(key));
    return found == places.end() ? nullptr : found->second;
  }
  CRect Item(DlgLastLocation* page, int id) {
    CRect rect;
    page->GetDlgItem(id)->GetWindowRect(&rect);
    page->ScreenToClient(&rect);
    return rect;
  }
  bool Visible(DlgLastLocation* page, int id) { return page->GetDlgItem(id)->IsWindowVisible() != FALSE; }
  std::vector<std::wstring> Rows(HostHandle list) {
    std::vector<std::wstring> rows;
    for (const auto& row : host_.hostControls.Get(list)->rows)
      rows.push_back(row.text.substr(0, row.text.find(L'\n')) + (row.pinned ? L" (pinned)" : L""));
    return rows;
  }

  vtest::TempDir dir_;
  vtest::CmisServer server_;
  vhost::Host host_;
  vtest::LocationsInEditor module_;
  vhost::Automation automation_;
};

TEST_F(PlacePagesTest, ASignedInAccountHasItsPlaceOnBothPagesOfEveryFrameOnce) {
  const int first = NextPlaceNumber;
  SignedIn(AccountKey());
  const std::string name = "Alfresco_alice_" + std::to_string(first);
  for (int frame : {0, 1})
    for (const char* page : {kOpenPage, kSaveAsPage})
      EXPECT_EQ(PlaceNames(frame, page), std::vector<std::string>{name}) << frame << page;
  ASSERT_NE(Page(AccountKey()), nullptr);
  EXPECT_EQ(Page(AccountKey())->serverKind, AlfrescoOpen);
  EXPECT_EQ(Page(AccountKey(), false)->serverKind, AlfrescoSaveAs);
  EXPECT_EQ(automation_.Places()[0].title, L"alice");

  // Signing in again (here with a new password) adds nothing and keeps the first names, but
  // uses up a number; the pages take the new key.
  const CString newKey = AccountKey(L"alice", L"new-password");
  SignedIn(newKey);
  EXPECT_EQ(NextPlaceNumber, first + 2);
  EXPECT_EQ(PlaceNames(1, kSaveAsPage), std::vector<std::string>{name});
  EXPECT_EQ(Page(newKey)->signInKey, newKey);
  EXPECT_EQ(Page(newKey, false)->password, L"new-password");
  // The place's name stays the account's one entry, with the newest key, however often the
  // account signs in.
  for (int i = 0; i < 3; ++i) SignedIn(newKey);
  EXPECT_EQ(PlaceSignInKeys, (std::map<CString, CString>{{CString(Utf8ToWide(name)), newKey}}));

  // A rebuilt ribbon restores nothing twice.
  automation_.RebuildUi();
  EXPECT_EQ(PlaceNames(0, kOpenPage).size(), 1u);
}

TEST_F(PlacePagesTest, RemovingAPlaceAsksAndTakesItOffEveryFrame) {
  SignedIn(AccountKey());
  const std::string name = PlaceNames(0, kOpenPage).at(0);
  ASSERT_TRUE(automation_.ShowPlace(kOpenPage, name));

  automation_.ActOnPlace("Another_place");  // not the module's: no question
  EXPECT_TRUE(host_.messageBoxes().empty());
  host_.QueueMessageBoxAnswer(IDNO);
  automation_.ActOnPlace(name);
  ASSERT_EQ(host_.messageBoxes().size(), 1u);
  EXPECT_EQ(host_.messageBoxes()[0].text, L"Do you want to remove this account?");
  EXPECT_EQ(host_.messageBoxes()[0].style, 0x24u);
  EXPECT_EQ(host_.messageBoxes()[0].caption, L"Alfresco");
  EXPECT_EQ(PlaceNames(1, kOpenPage).size(), 1u);

  host_.QueueMessageBoxAnswer(IDYES);
  automation_.ActOnPlace(name);
  for (int frame : {0, 1})
    for (const char* page : {kOpenPage, kSaveAsPage}) EXPECT_TRUE(PlaceNames(frame, page).empty()) << frame << page;
  EXPECT_EQ(Page(AccountKey()), nullptr);
  EXPECT_EQ(Page(AccountKey(), false), nullptr);              // the Save As page goes with it
  EXPECT_TRUE(LoadLastEnterLocations(AlfrescoOpen).empty());  // the account is forgotten
  EXPECT_TRUE(PendingPlaceRemoval.IsEmpty());
  EXPECT_TRUE(PlaceSignInKeys.find(CString(Utf8ToWide(name))) == PlaceSignInKeys.end());
}

// The sections of a shown page, as the account's folders and the current folder make them.
TEST_F(PlacePagesTest, ShowingAPageLaysOutItsSections) {
  struct Case {
    const char* name;
    int ownFolders;
    enum { None, Own, Other } current;
    bool documentOpen;
  };
  const Case cases[] = {
      {"nothing remembered", 0, Case::None, true},
      {"recent folders, the current one another account's", 3, Case::Other, true},
      {"recent folders, no document open", 3, Case::Own, false},
      {"only its current folder", 0, Case::Own, true},
      {"fifteen folders and its current one", 15, Case::Own, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CString key = AccountKey();
    for (const LocationEntry& e : LoadFolderEntries(AlfrescoOpen, false)) RemoveFolderEntry(e);
    ClearCurrentFolder(AlfrescoOpen);
    for (int i = 0; i < c.ownFolders; ++i) SaveFolderEntry(Folder(L"/F" + std::to_wstring(i), 100 + i), false, false);
    SaveFolderEntry(Folder(L"/bob's", 50, L"bob"), false, false);  // another account's, never shown
    ClearCurrentFolder(AlfrescoOpen);
    // The current folder alone, as the store keeps it (its folder entry may be gone).
    const LocationEntry current = c.current == Case::Own ? Folder(L"/F0", 200) : Folder(L"/bob's", 200, L"bob");
    if (c.current != Case::None)
      host_.preferences().Set(CurrentFolderSectionName(AlfrescoOpen).str(), current.ToKey().str(), current.Path.str());
    theApp.OpenDocuments.clear();
    if (c.documentOpen) theApp.OpenDocuments[L"/tmp/open.pdf"] = nullptr;

    SignedIn(key);
    const std::string name = PlaceNames(0, kOpenPage).at(0);
    ASSERT_TRUE(automation_.ShowPlace(kOpenPage, name));
    DlgLastLocation* page = Page(key);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(page->IsWindowVisible());
    EXPECT_EQ(automation_.ShownBackstagePage(), kOpenPage);

    const CRect recent = Item(page, res::kIdcPlaceRecentList);
    const CRect browse = Item(page, res::kIdcPlaceBrowse);
    const int rowHeight =
        static_cast<int>(page->GetDlgItem(res::kIdcPlaceRecentList)->SendMessage(LB_GETITEMHEIGHT, 0));
    const int rows = c.ownFolders;
    EXPECT_EQ(page->recentCount, rows);
    const bool hasCurrent = c.current == Case::Own && c.documentOpen;
    if (rows == 0 && !hasCurrent) {
      for (int id :
           {res::kIdcPlaceRecentLabel, res::kIdcPlaceCurrentList, res::kIdcPlaceRecentList, res::kIdcPlaceCurrentLabel})
        EXPECT_FALSE(Visible(page, id)) << id;
      EXPECT_EQ(browse.TopLeft(), Item(page, res::kIdcPlaceCurrentLabel).TopLeft());
    } else if (rows == 0) {
      // Nothing moves: the empty list keeps the place and height the template gives it.
      EXPECT_TRUE(Visible(page, res::kIdcPlaceCurrentList));
      EXPECT_EQ(recent.Height(), page->recentListHeight);
      EXPECT_EQ(browse.top, recent.bottom + page->browseGap);
    } else if (!hasCurrent) {
      EXPECT_FALSE(Visible(page, res::kIdcPlaceCurrentList));
      EXPECT_FALSE(Visible(page, res::kIdcPlaceCurrentLabel));
      EXPECT_TRUE(Visible(page, res::kIdcPlaceRecentList));
      EXPECT_EQ(Item(page, res::kIdcPlaceRecentLabel).top, page->currentLabelTop);
      EXPECT_EQ(recent.top, page->currentListTop);
      EXPECT_EQ(recent.Height(), std::min(rows * rowHeight, page->recentListHeight));
      EXPECT_EQ(browse.top, recent.bottom + page->browseGap);
    } else {
      EXPECT_TRUE(Visible(page, res::kIdcPlaceCurrentList));
      EXPECT_TRUE(Visible(page, res::kIdcPlaceCurrentLabel));
      EXPECT_EQ(recent.Height(), std::min(std::min(rows, 10) * rowHeight, page->recentListHeight));
      EXPECT_EQ(browse.top, recent.bottom + page->browseGap);
    }
    // Every row, the first one being its name, path and repository label with the path.
    if (rows > 0) {
      EXPECT_EQ(host_.hostControls.Get(page->recentList)->rows.size(), static_cast<std::size_t>(rows));
      const std::wstring first = host_.hostControls.Get(page->recentList)->rows[0].text;
      EXPECT_EQ(first.substr(first.find(L'\n') + 1),
                L"/F" + std::to_wstring(rows - 1) + L"\n:/F" + std::to_wstring(rows - 1));
    }
    EXPECT_TRUE(automation_.LeavePlace(kOpenPage, name));
    EXPECT_EQ(page->GetSafeHwnd(), nullptr);
    ReleaseBackstagePlaces();
  }
}

TEST_F(PlacePagesTest, APageNeverGetsSmallerThanItsMinimumAndAHiddenPageTakesNoClicks) {
  SaveFolderEntry(Folder(L"/Reports", 10), false, false);
  SignedIn(AccountKey());
  const std::string name = PlaceNames(0, kOpenPage).at(0);
  ASSERT_TRUE(automation_.ShowPlace(kOpenPage, name));
  DlgLastLocation* page = Page(AccountKey());
  page->MoveWindow(0, 0, 100, 100);
  CRect rect;
  page->GetWindowRect(&rect);
  EXPECT_EQ(rect.Width(), 250);
  EXPECT_EQ(rect.Height(), 400);

  const HostHandle list = page->recentList;
  page->ShowWindow(SW_HIDE);
  std::string error;
  EXPECT_FALSE(automation_.ActOnHostListRow(list, 0, true, &error));
  EXPECT_FALSE(automation_.RightClickHostList(list, 0, &error));
  EXPECT_EQ(error, "the list is not shown");
}

TEST_F(PlacePagesTest, TheMenuOpensPinsUnpinsAndRemovesAFolderAndLeavesOutWhatDoesNotApply) {
  SaveFolderEntry(Folder(L"/A", 10), false, false);
  SaveFolderEntry(Folder(L"/B", 20), true, false);
  theApp.OpenDocuments[L"/tmp/open.pdf"] = nullptr;
  SignedIn(AccountKey());
  const std::string name = PlaceNames(0, kOpenPage).at(0);
  ASSERT_TRUE(automation_.ShowPlace(kOpenPage, name));
  DlgLastLocation* page = Page(AccountKey());
  ASSERT_EQ(Rows(page->recentList), (std::vector<std::wstring>{L"B (pinned)", L"A"}));

  auto offered = [&] {
    std::vector<unsigned> ids;
    const auto menus = automation_.PopupMenus();
    for (const auto& item : menus.back().items) ids.push_back(item.id);
    return ids;
  };
  automation_.AnswerNextPopupMenu(0);
  ASSERT_TRUE(automation_.RightClickHostList(page->recentList, 0));
  EXPECT_EQ(offered(), (std::vector<unsigned>{res::kCmdRecentFolderOpen, res::kCmdRecentFolderUnpin,
                                              res::kCmdRecentFolderRemove}));
  EXPECT_EQ(automation_.PopupMenus().back().items[1].text, L"Unpin from list");
  automation_.AnswerNextPopupMenu(res::kCmdRecentFolderPin);
  ASSERT_TRUE(automation_.RightClickHostList(page->recentList, 1));
  EXPECT_EQ(offered(),
            (std::vector<unsigned>{res::kCmdRecentFolderOpen, res::kCmdRecentFolderPin, res::kCmdRecentFolderRemove}));
  EXPECT_EQ(Rows(page->recentList), (std::vector<std::wstring>{L"B (pinned)", L"A (pinned)"}));
  EXPECT_EQ(LoadFolderEntries(AlfrescoOpen, true).size(), 2u);
  EXPECT_EQ(LoadCurrentFolder(AlfrescoOpen).Path, L"/A");  // a moved folder becomes the current one

  automation_.AnswerNextPopupMenu(res::kCmdRecentFolderUnpin);
  ASSERT_TRUE(automation_.RightClickHostList(page->recentList, 0));
  EXPECT_EQ(Rows(page->recentList), (std::vector<std::wstring>{L"A (pinned)", L"B"}));
  // No menu on the Current Folder list (now B, the folder moved last).
  const std::size_t menus = automation_.PopupMenus().size();
  std::string error;
  ASSERT_TRUE(automation_.RightClickHostList(page->currentList, 0, &error)) << error;
  EXPECT_EQ(automation_.PopupMenus().size(), menus);
  // The pin of the Current Folder row is only shown, in every page's next fill.
  ASSERT_TRUE(automation_.ActOnHostListRow(page->currentList, 0, true));
  EXPECT_EQ(Rows(page->currentList), std::vector<std::wstring>{L"B (pinned)"});
  ASSERT_TRUE(automation_.ActOnHostListRow(page->currentList, 0, true));
  EXPECT_EQ(Rows(page->currentList), std::vector<std::wstring>{L"B"});

  automation_.AnswerNextPopupMenu(res::kCmdRecentFolderRemove);
  ASSERT_TRUE(automation_.RightClickHostList(page->recentList, 1));
  EXPECT_EQ(Rows(page->recentList), std::vector<std::wstring>{L"A (pinned)"});
  EXPECT_TRUE(LoadFolderEntries(AlfrescoOpen, false).empty());
}

// What a location list holds, one text per entry: user, path, password, stamp and section.
std::vector<std::wstring> Entries(const LocationList& list) {
  std::vector<std::wstring> texts;
  for (const LocationEntry& e : list)
    texts.push_back(
        (e.User + L" " + e.Path + L" " + e.Password + L" " + CString(std::to_wstring(e.Stamp)) + L" " + e.Section)
            .str());
  std::sort(texts.begin(), texts.end());
  return texts;
}

std::vector<std::wstring> Store() {
  std::vector<std::wstring> all;
  for (const bool pinned : {true, false})
    for (const LocationList& list : {LoadFileEntries(AlfrescoOpen, pinned), LoadFolderEntries(AlfrescoOpen, pinned)})
      for (const std::wstring& text : Entries(list)) all.push_back(text);
  std::sort(all.begin(), all.end());
  return all;
}

// A new password for an account that has its place: the account's entries (not another
// account's) are stored again under it, the edition's current folder stays where it was, the
// old key leaves the remembered accounts and the account's clients of both kinds go.
TEST_F(PlacePagesTest, ANewPasswordMovesTheAccountsEntriesAndKeepsTheCurrentFolder) {
  for (const bool currentIsOwn : {true, false}) {
    SCOPED_TRACE(currentIsOwn ? "its own current folder" : "another account's current folder");
    for (const char* section : {"Alfresco\\Pinned\\Folders", "Alfresco\\UnPinned\\Folders", "Alfresco\\Pinned\\Files",
                                "Alfresco\\UnPinned\\Files", "Alfresco\\CurrentFolder", "Alfresco\\LastEnterLocation"})
      host_.preferences().RemoveSection(Utf8ToWide(section));
    const std::wstring oldPassword = L"alice-test-password", newPassword = L"alice-new-password";
    LocationEntry document = Folder(L"/Reports/q1.pdf", 7), pinnedDocument = Folder(L"/Reports/q2.pdf", 2);
    document.IsFile = pinnedDocument.IsFile = 1;
    SaveFileEntry(document, false, false);
    SaveFileEntry(pinnedDocument, true, false);
    SaveFolderEntry(Folder(L"/Pinned/A", 5), true, false);
    SaveFolderEntry(Folder(L"/Pinned/B", 4), true, false);
    SaveFolderEntry(Folder(L"/Bob", 6, L"bob", L"bob-test-password"), false, false);
    SaveFolderEntry(Folder(L"/Reports", 3), false, false);
    if (!currentIsOwn) SaveFolderEntry(Folder(L"/Bob", 6, L"bob", L"bob-test-password"), false, false);
    const std::vector<std::wstring> before = Store();

    auto factory = CCmisClientFactory::Instance();
    const std::string url = server_.bindingUrl(), repository = server_.repositoryId();
    // The edition's one client of the account, made by a Save As.
    ASSERT_TRUE(factory->getClient(url, "alice", vtest::CmisServer::kAlicePassword, repository, AlfrescoSaveAs));
    ASSERT_TRUE(factory->getClient(url, "bob", vtest::CmisServer::kBobPassword, repository, AlfrescoOpen));
    const std::size_t clients = factory->clientCount();

    SignedIn(AccountKey(L"alice", oldPassword));
    SignedIn(AccountKey(L"alice", newPassword));

    std::vector<std::wstring> expected;
    for (std::wstring text : before) {
      const std::size_t at = text.find(oldPassword);
      if (at != std::wstring::npos) text.replace(at, oldPassword.size(), newPassword);
      expected.push_back(text);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Store(), expected);
    const LocationEntry current = LoadCurrentFolder(AlfrescoOpen);
    EXPECT_EQ(current.Path, currentIsOwn ? L"/Reports" : L"/Bob");
    EXPECT_EQ(current.Password, currentIsOwn ? CString(newPassword) : CString(L"bob-test-password"));
    EXPECT_EQ(LoadLastEnterLocations(AlfrescoOpen), std::vector<CString>{AccountKey(L"alice", newPassword)});
    for (const bool open : {true, false})
      EXPECT_EQ(Page(AccountKey(), open)->signInKey, AccountKey(L"alice", newPassword));
    EXPECT_EQ(factory->clientCount(), clients - 1);  // bob's stays
    factory->removeClients(url, "", "", AlfrescoOpen);
    factory->removeClients(url, "", "", AlfrescoSaveAs);
  }
}

// Removing a place forgets only that account: its entries, its current folder, its recent
// items, its key and its clients of both kinds; another account of the edition keeps all.
TEST_F(PlacePagesTest, RemovingAPlaceForgetsOnlyThatAccount) {
  LocationEntry aliceDocument = Folder(L"/Reports/q1.pdf", 7),
                bobDocument = Folder(L"/Bob/b.pdf", 8, L"bob", L"bob-test-password");
  aliceDocument.IsFile = bobDocument.IsFile = 1;
  SaveFileEntry(aliceDocument, false, false);
  SaveFileEntry(bobDocument, true, false);
  SaveFolderEntry(Folder(L"/Bob", 6, L"bob", L"bob-test-password"), false, false);
  SaveFolderEntry(Folder(L"/Reports", 3), true, false);  // alice's, the current folder
  RebuildRecentFileList(AlfrescoOpen);
  ASSERT_EQ(automation_.RecentLists().at(1).items.size(), 2u);

  auto factory = CCmisClientFactory::Instance();
  const std::string url = server_.bindingUrl(), repository = server_.repositoryId();
  // The edition's one client of each account: alice's made by a Save As, bob's by an Open.
  ASSERT_TRUE(factory->getClient(url, "alice", vtest::CmisServer::kAlicePassword, repository, AlfrescoSaveAs));
  ASSERT_TRUE(factory->getClient(url, "bob", vtest::CmisServer::kBobPassword, repository, AlfrescoOpen));
  const std::size_t clients = factory->clientCount();

  SignedIn(AccountKey(L"bob", L"bob-test-password"));
  SignedIn(AccountKey());
  std::string name;
  for (const auto& [placeId, key] : PlaceSignInKeys)
    if (key == AccountKey()) name = WideToUtf8(placeId.str());
  host_.QueueMessageBoxAnswer(IDYES);
  automation_.ActOnPlace(name);

  EXPECT_EQ(Store(), (std::vector<std::wstring>{L"bob /Bob bob-test-password 6 Alfresco\\UnPinned\\Folders",
                                                L"bob /Bob/b.pdf bob-test-password 8 Alfresco\\Pinned\\Files"}));
  EXPECT_TRUE(LoadCurrentFolder(AlfrescoOpen).Section.IsEmpty());
  EXPECT_EQ(LoadLastEnterLocations(AlfrescoOpen), std::vector<CString>{AccountKey(L"bob", L"bob-test-password")});
  const auto lists = automation_.RecentLists();
  const auto& items = lists.at(1).items;
  ASSERT_EQ(items.size(), 1u);
  EXPECT_NE(items[0].text.find(L"b.pdf"), std::wstring::npos);
  EXPECT_EQ(factory->clientCount(), clients - 1);
  factory->removeClients(url, "", "", AlfrescoOpen);
}

// Forgetting an account leaves the edition's current folder alone when it is another account's.
TEST_F(PlacePagesTest, RemovingAPlaceKeepsAnotherAccountsCurrentFolder) {
  SaveFolderEntry(Folder(L"/Reports", 3), false, false);
  SaveFolderEntry(Folder(L"/Bob", 6, L"bob", L"bob-test-password"), false, false);  // the current folder
  SignedIn(AccountKey(L"bob", L"bob-test-password"));
  SignedIn(AccountKey());
  std::string name;
  for (const auto& [placeId, key] : PlaceSignInKeys)
    if (key == AccountKey()) name = WideToUtf8(placeId.str());
  host_.QueueMessageBoxAnswer(IDYES);
  automation_.ActOnPlace(name);
  EXPECT_EQ(Store(), std::vector<std::wstring>{L"bob /Bob bob-test-password 6 Alfresco\\UnPinned\\Folders"});
  const LocationEntry current = LoadCurrentFolder(AlfrescoOpen);
  EXPECT_EQ(current.Path, L"/Bob");
  EXPECT_EQ(current.User, L"bob");
  CCmisClientFactory::Instance()->removeClients(server_.bindingUrl(), "", "", AlfrescoOpen);
}

// An address typed with capitals stays so in the account's key, while the folders remembered
// for it carry it in lower case: the place page still shows them, and removing the place
// forgets them.
TEST_F(PlacePagesTest, AnAddressTypedWithCapitalsFindsItsFoldersAndItsRemovalForgetsThem) {
  std::wstring typed = Url().str();
  typed.replace(0, 4, L"HTTP");
  const std::size_t at = typed.find(L"/alfresco/");
  ASSERT_NE(at, std::wstring::npos);
  typed.replace(at, 10, L"/Alfresco/");
  auto folder = [&](const std::wstring& path, std::uint32_t stamp) {
    LocationEntry entry;
    entry.Assign(0, L"alice", L"alice-test-password", typed, Utf8ToWide(server_.repositoryId()), L"alice", path,
                 AlfrescoOpen, stamp);
    return entry;
  };
  SaveFolderEntry(folder(L"/A", 10), false, false);
  SaveFolderEntry(folder(L"/B", 20), true, false);
  ASSERT_EQ(LoadFolderEntries(AlfrescoOpen, false).at(0).ServerUrl, CString(AsciiLower(CString(typed))));
  const CString key = CString(typed) + kKeySeparator + L"alice" + kKeySeparator +
                      CString(ProtectValue(L"alice-test-password")) + kKeySeparator + L"2";
  SignedIn(key);
  const std::string name = PlaceNames(0, kOpenPage).at(0);
  ASSERT_TRUE(automation_.ShowPlace(kOpenPage, name));
  DlgLastLocation* page = Page(key);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Rows(page->recentList), (std::vector<std::wstring>{L"B (pinned)", L"A"}));
  EXPECT_TRUE(automation_.LeavePlace(kOpenPage, name));

  host_.QueueMessageBoxAnswer(IDYES);
  automation_.ActOnPlace(name);
  EXPECT_EQ(Store(), std::vector<std::wstring>{});
  EXPECT_TRUE(LoadCurrentFolder(AlfrescoOpen).Section.IsEmpty());
  EXPECT_TRUE(LoadLastEnterLocations(AlfrescoOpen).empty());
}

// A remembered key whose user name has capitals is written again with the user field alone in
// lower case. With the one-letter user "A" the protected password holds the same letter, and
// it must stay as it was: the page still reads the password, and a new sign-in's key matches.
TEST_F(PlacePagesTest, TheCapitalLetterKeyRewriteLowersTheUserFieldOnly) {
  std::wstring password, protectedPassword;
  for (int i = 0; i < 100 && protectedPassword.find(L'A') == std::wstring::npos; ++i) {
    password = L"password-" + std::to_wstring(i);
    protectedPassword = ProtectValue(password);
  }
  ASSERT_NE(protectedPassword.find(L'A'), std::wstring::npos);
  const CString key = AccountKey(L"A", password);
  SaveFolderEntry(Folder(L"/Reports", 10, L"A", password), false, false);
  SignedIn(key);

  const CString lowered = AccountKey(L"a", password);
  EXPECT_EQ(LoadLastEnterLocations(AlfrescoOpen), std::vector<CString>{lowered});
  DlgLastLocation* page = Page(lowered);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->signInKey, lowered);
  EXPECT_EQ(page->userName, L"a");
  EXPECT_EQ(page->password, CString(password));
  // The first display rewrites the account's folders with the lower-case user, same stamp.
  const std::string name = PlaceNames(0, kOpenPage).at(0);
  ASSERT_TRUE(automation_.ShowPlace(kOpenPage, name));
  EXPECT_EQ(Rows(page->recentList), std::vector<std::wstring>{L"Reports"});
  EXPECT_EQ(Store(), std::vector<std::wstring>{L"a /Reports " + password + L" 10 Alfresco\\UnPinned\\Folders"});
  EXPECT_TRUE(automation_.LeavePlace(kOpenPage, name));
}

}  // namespace
}  // namespace vesko
