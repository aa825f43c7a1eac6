// The host's recent-file lists in the stand-in editor: what the items show, and pinning and
// removing them through the editor.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "history/location_history.h"
#include "hostaccess/module_workers.h"
#include "hostaccess/server_kind.h"
#include "locations/recent_lists.h"
#include "locations/tests/locations_in_editor.h"
#include "platform/host/automation.h"
#include "repository/text.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/temp_dir.h"

namespace vesko {
namespace {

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
  // First, so that they come back after everything else of the test has gone.
  vtest::SavedEnv savedKeyFile_{"VESKO_CONNECTOR_KEY_FILE"}, savedTmpdir_{"TMPDIR"};

  RecentItemsTest() {
    setenv("VESKO_CONNECTOR_KEY_FILE", (dir_.path() + "/protection.key").c_str(), 1);
    setenv("TMPDIR", dir_.path().c_str(), 1);
    vhost::ClearProblems();
  }
  void TearDown() override { EXPECT_EQ(vhost::Problems(), std::vector<std::string>{}); }

  vhost::HostOptions Options() {
    vhost::HostOptions options;
    options.configDirectory = dir_.file("config");
    return options;
  }
  static std::vector<std::wstring> Texts(vhost::Host& host, const char* list) {
    std::vector<std::wstring> texts;
    for (const vhost::RecentItem& item : host.FindRecentList(list)->items)
      texts.push_back(item.text + (item.pinned ? L" (pinned)" : L""));
    return texts;
  }

  vtest::TempDir dir_;
};

TEST_F(RecentItemsTest, ListsShowUnpinnedThenPinnedDocumentsOfTheirEditionNewestFirst) {
  vhost::Host host(Options());
  vtest::LocationsInEditor locations(host);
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
  vtest::LocationsInEditor locations(host);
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
  vtest::LocationsInEditor locations(host);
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

TEST_F(RecentItemsTest, AnItemWithoutAKeyStartsNoWorker) {
  vhost::Host host(Options());
  vtest::LocationsInEditor locations(host);
  EXPECT_EQ(OpenRecentItem(L""), 1);
  EXPECT_EQ(OpenRecentItem(nullptr), 1);
  EXPECT_EQ(RunningModuleWorkers(), 0u);
  EXPECT_TRUE(host.progressHistory.empty());
}

// The editor may name a list in other letter case: the module takes the notification as its
// list's, and hands the removal back under the name the editor gave.
TEST_F(RecentItemsTest, NotificationsNamingTheListInOtherLetterCaseAreHandled) {
  vhost::Host host(Options());
  vtest::LocationsInEditor locations(host);
  SaveFileEntry(Entry(L"/a.pdf", 10), false, false);
  SaveFileEntry(Entry(L"/b.pdf", 20), false, false);
  RebuildRecentFileList(AlfrescoOpen);

  host.FireRecentPinChanged("ribbon_recent_file_list_id_alfresco", Entry(L"/a.pdf", 0).ToKey().str(), 1);
  ASSERT_EQ(LoadFileEntries(AlfrescoOpen, true).size(), 1u);
  EXPECT_EQ(LoadFileEntries(AlfrescoOpen, true)[0].Path, L"/a.pdf");
  EXPECT_EQ(LoadFileEntries(AlfrescoOpen, true)[0].Stamp, 10u);
  EXPECT_EQ(Texts(host, kAlfrescoRecentListName),
            (std::vector<std::wstring>{L"b.pdf\n/b.pdf", L"a.pdf\n/a.pdf (pinned)"}));

  host.FireRecentRemoved("RIBBON_RECENT_FILE_LIST_ID_ALFRESCO", Entry(L"/b.pdf", 0).ToKey().str());
  EXPECT_TRUE(LoadFileEntries(AlfrescoOpen, false).empty());
  // The stand-in keeps its lists under their exact names, so it has none by the name it gave.
  EXPECT_EQ(vhost::Problems(),
            std::vector<std::string>{"recent-file list \"RIBBON_RECENT_FILE_LIST_ID_ALFRESCO\" does not exist"});
  vhost::ClearProblems();
}

}  // namespace
}  // namespace vesko
