// The host's recent-file lists with the module in the stand-in editor: what the items show,
// opening items against cmis-server (one at a time and two at once, a deleted document), and
// pinning and removing them through the editor.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "history/location_history.h"
#include "hostaccess/module_workers.h"
#include "hostaccess/server_kind.h"
#include "locations/recent_lists.h"
#include "platform/host/automation.h"
#include "repository/cmis_object.h"
#include "repository/connector_session.h"
#include "repository/text.h"
#include "shell/tests/linked_module.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/temp_dir.h"

namespace vesko {
namespace {

constexpr const char* kQ1 = "%PDF-1.4 first quarter\n%%EOF\n";
constexpr const char* kQ2 = "%PDF-1.4 second quarter\n%%EOF\n";

LocationEntry Entry(const std::wstring& path, std::uint32_t stamp, int kind = AlfrescoOpen,
                    const std::wstring& url = L"http://h/atom") {
  LocationEntry entry;
  entry.Assign(1, L"alice", L"pw", url, L"-default-", L"alice", path, kind, stamp);
  return entry;
}

TEST(RecentItemTexts, NameTooltipAndLinesFollowTheEntryAndTheStyle) {
  struct Case {
    std::wstring path;
    bool twoLines;
    std::wstring text;
  };
  const Case cases[] = {
      {L"/Reports/q1%20final.pdf", true, L"q1 final.pdf\n/Reports/q1%20final.pdf"},
      {L"/Reports/q1%20final.pdf", false, L"1 q1 final.pdf"},
      {L"plain.pdf", true, L"plain.pdf\nplain.pdf"},
      {L"/a%20b/c.pdf", false, L"1 c.pdf"},
  };
  for (const Case& c : cases) {
    const RecentItemTexts texts = MakeRecentItemTexts(Entry(c.path, 1), c.twoLines);
    EXPECT_EQ(texts.text.str(), c.text) << WideToUtf8(c.path);
    EXPECT_EQ(texts.tooltip.str(), L"http://h/atom#-default-#alice" + c.path);
    EXPECT_EQ(texts.key, Entry(c.path, 1).ToKey());
  }
}

class RecentItemsTest : public ::testing::Test {
 protected:
  RecentItemsTest() {
    setenv("VESKO_CONNECTOR_KEY_FILE", (dir_.path() + "/protection.key").c_str(), 1);
    setenv("TMPDIR", dir_.path().c_str(), 1);
    vhost::ClearProblems();
    server_.addDocument("/Reports/q1.pdf", kQ1);
    server_.addDocument("/Reports/q2.pdf", kQ2);
  }
  void TearDown() override { EXPECT_EQ(vhost::Problems(), std::vector<std::string>{}); }

  vhost::HostOptions Options() {
    vhost::HostOptions options;
    options.configDirectory = dir_.file("config");
    return options;
  }
  // A document of the test server as the module remembers it.
  LocationEntry ServerEntry(const std::string& path, std::uint32_t stamp) {
    LocationEntry entry;
    entry.Assign(1, L"alice", Utf8ToWide(vtest::CmisServer::kAlicePassword), Utf8ToWide(server_.bindingUrl()),
                 Utf8ToWide(server_.repositoryId()), L"alice", Utf8ToWide(path), AlfrescoOpen, stamp);
    return entry;
  }
  static std::vector<std::wstring> Texts(vhost::Host& host, const char* list) {
    std::vector<std::wstring> texts;
    for (const vhost::RecentItem& item : host.FindRecentList(list)->items)
      texts.push_back(item.text + (item.pinned ? L" (pinned)" : L""));
    return texts;
  }

  vtest::TempDir dir_;
  vtest::CmisServer server_;
};

TEST_F(RecentItemsTest, ListsShowUnpinnedThenPinnedDocumentsOfTheirEditionNewestFirst) {
  vhost::Host host(Options());
  vtest::LinkedModule module(host);
  ASSERT_EQ(module.Start(), 1);
  SaveFileEntry(Entry(L"/old.pdf", 1), false, false);
  SaveFileEntry(Entry(L"/new.pdf", 3), false, false);
  SaveFileEntry(Entry(L"/pinned.pdf", 2), true, false);
  SaveFileEntry(Entry(L"/archive.pdf", 4, ArchiveOpen, L"https://x.example/atom"), false, false);
  RebuildRecentFileList(AlfrescoSaveAs);
  EXPECT_EQ(Texts(host, kAlfrescoRecentListName), (std::vector<std::wstring>{L"new.pdf\n/new.pdf", L"old.pdf\n/old.pdf",
                                                                             L"pinned.pdf\n/pinned.pdf (pinned)"}));
  EXPECT_TRUE(host.FindRecentList(kArchiveRecentListName)->items.empty());  // not rebuilt
  // The lists requested again (a ribbon rebuild) hold each item once.
  vhost::Automation(host).RebuildUi();
  EXPECT_EQ(Texts(host, kAlfrescoRecentListName).size(), 3u);
  EXPECT_EQ(Texts(host, kArchiveRecentListName), std::vector<std::wstring>{L"archive.pdf\n/archive.pdf"});
}

TEST_F(RecentItemsTest, PinAndUnpinThroughTheEditorMoveTheStoredEntryWithItsStamp) {
  vhost::Host host(Options());
  vtest::LinkedModule module(host);
  ASSERT_EQ(module.Start(), 1);
  vhost::Automation automation(host);
  SaveFileEntry(Entry(L"/a.pdf", 10), false, false);
  SaveFileEntry(Entry(L"/b.pdf", 20), false, false);
  SaveFileEntry(Entry(L"/c.pdf", 30), true, false);
  RebuildRecentFileList(AlfrescoOpen);
  // Items: b, a, c (pinned). Pinning a keeps its stamp, so it sorts below c among the pinned.
  ASSERT_TRUE(automation.PinRecentItem(kAlfrescoRecentListName, 1, true));
  EXPECT_EQ(Texts(host, kAlfrescoRecentListName),
            (std::vector<std::wstring>{L"b.pdf\n/b.pdf", L"c.pdf\n/c.pdf (pinned)", L"a.pdf\n/a.pdf (pinned)"}));
  ASSERT_EQ(LoadFileEntries(AlfrescoOpen, true).size(), 2u);
  EXPECT_EQ(LoadFileEntries(AlfrescoOpen, true)[1].Stamp, 10u);
  ASSERT_TRUE(automation.PinRecentItem(kAlfrescoRecentListName, 1, false));  // c
  EXPECT_EQ(Texts(host, kAlfrescoRecentListName),
            (std::vector<std::wstring>{L"c.pdf\n/c.pdf", L"b.pdf\n/b.pdf", L"a.pdf\n/a.pdf (pinned)"}));
  // A notification for a list of another owner changes nothing.
  host.FireRecentPinChanged("Another_List", Entry(L"/b.pdf", 0).ToKey().str(), 1);
  host.FireRecentRemoved("Another_List", Entry(L"/b.pdf", 0).ToKey().str());
  EXPECT_EQ(LoadFileEntries(AlfrescoOpen, false).size(), 2u);
}

TEST_F(RecentItemsTest, RemovingAnItemForgetsItInBothSectionsOfItsEdition) {
  vhost::Host host(Options());
  vtest::LinkedModule module(host);
  ASSERT_EQ(module.Start(), 1);
  SaveFileEntry(Entry(L"/a.pdf", 10), false, false);
  RebuildRecentFileList(AlfrescoOpen);
  // The same document stored pinned as well (an older run left it there).
  LocationEntry pinned = Entry(L"/a.pdf", 5);
  host.preferences().Set(FileSectionName(AlfrescoOpen, true).str(), pinned.ToKey().str(), L"5");
  ASSERT_TRUE(vhost::Automation(host).RemoveRecentItem(kAlfrescoRecentListName, 0));
  EXPECT_TRUE(LoadFileEntries(AlfrescoOpen, false).empty());
  EXPECT_TRUE(LoadFileEntries(AlfrescoOpen, true).empty());
  EXPECT_TRUE(host.FindRecentList(kAlfrescoRecentListName)->items.empty());
}

class RecentItemOpenTest : public RecentItemsTest {
 protected:
  RecentItemOpenTest() : host_(Options()), module_(host_), automation_(host_) {}
  void SetUp() override { ASSERT_EQ(module_.Start(), 1); }

  bool WaitForWorkers() {
    return automation_.WaitFor([] { return RunningModuleWorkers() == 0; }, 30000) &&
           automation_.WaitFor([&] { return !automation_.OpenProgressDialog(); }, 5000);
  }
  std::set<std::string> OpenContents() {
    std::set<std::string> contents;
    for (HostHandle document : host_.documents())
      contents.insert(vtest::readFile(WideToUtf8(automation_.DocumentPath(document))));
    return contents;
  }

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
  ASSERT_TRUE(automation_.OpenRecentItem(kAlfrescoRecentListName, 0));
  ASSERT_TRUE(automation_.OpenRecentItem(kAlfrescoRecentListName, 1));
  ASSERT_TRUE(automation_.WaitFor([&] { return host_.documents().size() == 2; }, 30000));
  ASSERT_TRUE(WaitForWorkers());
  EXPECT_EQ(OpenContents(), (std::set<std::string>{kQ1, kQ2}));
  EXPECT_TRUE(host_.messageBoxes().empty());
  for (const auto& [handle, progress] : host_.progressHistory) EXPECT_TRUE(progress->destroyed);
}

TEST_F(RecentItemOpenTest, AFailedOpenSaysDownloadFailedAndOnlyAMissingDocumentLeavesTheList) {
  LocationEntry deleted = ServerEntry("/Reports/q1.pdf", 10);
  LocationEntry unreachable = ServerEntry("/Reports/q2.pdf", 20);
  unreachable.ServerUrl = L"http://127.0.0.1:9/alfresco/atom";
  SaveFileEntry(deleted, false, false);
  SaveFileEntry(unreachable, false, false);
  RebuildRecentFileList(AlfrescoOpen);
  server_.remove("/Reports/q1.pdf");

  for (std::size_t item : {std::size_t{1}, std::size_t{0}}) {  // q1 first, then q2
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

TEST_F(RecentItemOpenTest, AnItemWithoutAKeyStartsNoWorker) {
  EXPECT_EQ(OpenRecentItem(L""), 1);
  EXPECT_EQ(OpenRecentItem(nullptr), 1);
  EXPECT_EQ(RunningModuleWorkers(), 0u);
  EXPECT_TRUE(host_.progressHistory.empty());
}

}  // namespace
}  // namespace vesko
