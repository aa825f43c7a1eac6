#include "history/location_history.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "hostaccess/server_kind.h"
#include "hostaccess/tests/host_connection.h"
#include "platform/host/diagnostics.h"
#include "platform/host/host.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/temp_dir.h"

namespace vesko {
namespace {

class LocationHistoryTest : public ::testing::Test {
 protected:
  // First, so that they come back after everything else of the test has gone.
  vtest::SavedEnv savedKeyFile_{"VESKO_CONNECTOR_KEY_FILE"};

  LocationHistoryTest() {
    setenv("VESKO_CONNECTOR_KEY_FILE", (dir_.path() + "/protection.key").c_str(), 1);
    vhost::ClearProblems();
    vtest::ConnectModuleToEditor();
    StartHost();
  }
  void TearDown() override { EXPECT_EQ(vhost::Problems(), std::vector<std::string>{}); }

  void StartHost() {
    host_.reset();
    vhost::HostOptions options;
    options.configDirectory = dir_.file("config");
    host_ = std::make_unique<vhost::Host>(options);
  }
  vhost::PreferenceStore& prefs() { return host_->preferences(); }
  std::vector<std::wstring> Keys(const CString& section) { return prefs().Keys(section.str()); }

  static LocationEntry Entry(int isFile, const CString& path, int kind, std::uint32_t stamp,
                             const CString& user = L"alice") {
    LocationEntry entry;
    entry.Assign(isFile, user, L"pw", L"http://127.0.0.1:1/atom", L"-default-", user, path, kind, stamp);
    return entry;
  }
  static std::vector<std::wstring> Paths(const LocationList& list) {
    std::vector<std::wstring> paths;
    for (const LocationEntry& entry : list) paths.push_back(entry.Path.str());
    return paths;
  }

  vtest::TempDir dir_;
  std::unique_ptr<vhost::Host> host_;
};

TEST_F(LocationHistoryTest, EmptySectionsLoadAsNothing) {
  EXPECT_TRUE(LoadFileEntries(AlfrescoOpen, false).empty());
  const LocationEntry current = LoadCurrentFolder(AlfrescoOpen);
  EXPECT_EQ(current.Path, L"");
  EXPECT_EQ(current.IsFile, 0);
  EXPECT_EQ(current.Stamp, 0u);
}

TEST_F(LocationHistoryTest, LoadingOrdersByStampWithTiesAsTheExchangesLeaveThem) {
  struct Case {
    const char* name;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> stored;  // path, stamp value in key order
    std::vector<std::wstring> loaded;
  };
  const Case cases[] = {
      {"distinct", {{L"/a", L"5"}, {L"/b", L"9"}, {L"/c", L"7"}}, {L"/b", L"/c", L"/a"}},
      {"ties", {{L"/A", L"3"}, {L"/B", L"3"}, {L"/C", L"5"}}, {L"/C", L"/B", L"/A"}},
      {"unsigned", {{L"/small", L"1"}, {L"/top", L"4294967295"}, {L"/none", L"junk"}}, {L"/top", L"/small", L"/none"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CString section = FileSectionName(ArchiveOpen, false);
    prefs().RemoveSection(section.str());
    for (const auto& [path, stamp] : c.stored) {
      prefs().Set(section.str(), Entry(1, path, ArchiveOpen, 0).ToKey().str(), stamp);
    }
    const LocationList list = LoadFileEntries(ArchiveSaveAs, false);
    EXPECT_EQ(Paths(list), c.loaded);
    for (const LocationEntry& entry : list) {
      EXPECT_EQ(entry.Section, L"VeskoArchive\\UnPinned\\Files");
      EXPECT_EQ(entry.IsFile, 1);
      EXPECT_EQ(entry.Password, L"pw");
    }
  }
}

TEST_F(LocationHistoryTest, SavingAFolderKeepsOneKeyAndMakesItTheCurrentFolder) {
  SaveFolderEntry(Entry(0, L"/Reports", AlfrescoOpen, 10), false, true);
  SaveFolderEntry(Entry(0, L"/Other", AlfrescoOpen, 11), false, true);
  SaveFolderEntry(Entry(0, L"/Reports", AlfrescoOpen, 12), false, true);
  const LocationList folders = LoadFolderEntries(AlfrescoSaveAs, false);
  ASSERT_EQ(Paths(folders), (std::vector<std::wstring>{L"/Reports", L"/Other"}));
  EXPECT_EQ(folders[0].Stamp, 12u);
  const std::vector<std::wstring> current = Keys(CurrentFolderSectionName(AlfrescoOpen));
  ASSERT_EQ(current.size(), 1u);
  EXPECT_EQ(current[0], Entry(0, L"/Reports", AlfrescoOpen, 0).ToKey().str());
  EXPECT_EQ(*prefs().Get(L"Alfresco\\CurrentFolder", current[0]), L"/Reports");
  EXPECT_EQ(LoadCurrentFolder(AlfrescoOpen).Path, L"/Reports");
  EXPECT_TRUE(Keys(L"VeskoArchive\\CurrentFolder").empty());
}

TEST_F(LocationHistoryTest, APinnedEntryStaysPinnedWhateverKindSavesItAgain) {
  SaveFileEntry(Entry(1, L"/Reports/q1.pdf", AlfrescoOpen, 5), true, false);
  for (int kind : {AlfrescoOpen, AlfrescoSaveAs}) {
    SaveFileEntry(Entry(1, L"/Reports/q1.pdf", kind, 20 + kind), false, true);
    EXPECT_TRUE(Keys(FileSectionName(kind, false)).empty()) << kind;
    const LocationList pinned = LoadFileEntries(kind, true);
    ASSERT_EQ(pinned.size(), 1u);
    EXPECT_EQ(pinned[0].Stamp, static_cast<std::uint32_t>(20 + kind));
  }
  EXPECT_TRUE(IsEntryPinned(Entry(1, L"/REPORTS/Q1.PDF", AlfrescoSaveAs, 0, L"ALICE")));
  EXPECT_FALSE(IsEntryPinned(Entry(0, L"/Reports/q1.pdf", AlfrescoOpen, 0)));
}

TEST_F(LocationHistoryTest, MovesKeepTheStoredStampAndNeedTheirSource) {
  SaveFileEntry(Entry(1, L"/d.pdf", ArchiveOpen, 100), false, false);
  MoveFileEntry(Entry(1, L"/d.pdf", ArchiveOpen, 999), 2);  // any non-zero value pins
  EXPECT_TRUE(Keys(FileSectionName(ArchiveOpen, false)).empty());
  LocationList pinned = LoadFileEntries(ArchiveOpen, true);
  ASSERT_EQ(pinned.size(), 1u);
  EXPECT_EQ(pinned[0].Stamp, 100u);

  MoveFileEntry(Entry(1, L"/absent.pdf", ArchiveOpen, 7), 0);
  EXPECT_TRUE(Keys(FileSectionName(ArchiveOpen, false)).empty());

  SaveFolderEntry(Entry(0, L"/F", ArchiveOpen, 3), false, false);
  SaveFolderEntry(Entry(0, L"/G", ArchiveOpen, 4), false, false);
  MoveFolderEntry(Entry(0, L"/F", ArchiveOpen, 50), 1);
  EXPECT_EQ(LoadCurrentFolder(ArchiveOpen).Path, L"/F");
  pinned = LoadFolderEntries(ArchiveOpen, true);
  ASSERT_EQ(Paths(pinned), std::vector<std::wstring>{L"/F"});
  EXPECT_EQ(pinned[0].Stamp, 3u);
  MoveFolderEntry(Entry(0, L"/absent", ArchiveOpen, 50), 0);
  EXPECT_EQ(Paths(LoadFolderEntries(ArchiveOpen, false)), std::vector<std::wstring>{L"/G"});
}

TEST_F(LocationHistoryTest, RemovalsTouchOnlyTheirOwnSort) {
  SaveFileEntry(Entry(1, L"/x", AlfrescoOpen, 1), false, false);
  SaveFileEntry(Entry(1, L"/x", AlfrescoOpen, 1), true, false);
  SaveFolderEntry(Entry(0, L"/x", AlfrescoOpen, 1), false, false);

  SaveFolderEntry(Entry(1, L"/y", AlfrescoOpen, 1), false, false);  // wrong sorts do nothing
  SaveFileEntry(Entry(0, L"/y", AlfrescoOpen, 1), false, false);
  RemoveFolderEntry(Entry(1, L"/x", AlfrescoOpen, 0));
  RemoveCurrentFolderEntry(Entry(1, L"/x", AlfrescoOpen, 0));
  RemoveFileEntry(Entry(0, L"/x", AlfrescoOpen, 0));
  EXPECT_EQ(Keys(FileSectionName(AlfrescoOpen, false)).size(), 1u);
  EXPECT_EQ(Keys(FolderSectionName(AlfrescoOpen, false)).size(), 1u);
  EXPECT_EQ(LoadCurrentFolder(AlfrescoOpen).Path, L"/x");

  RemoveFileEntry(Entry(1, L"/x", AlfrescoOpen, 0));
  EXPECT_TRUE(Keys(FileSectionName(AlfrescoOpen, false)).empty());
  EXPECT_TRUE(Keys(FileSectionName(AlfrescoOpen, true)).empty());
  EXPECT_EQ(Keys(FolderSectionName(AlfrescoOpen, false)).size(), 1u);

  RemoveFolderEntry(Entry(0, L"/x", AlfrescoOpen, 0));
  EXPECT_TRUE(Keys(FolderSectionName(AlfrescoOpen, false)).empty());
  EXPECT_TRUE(Keys(CurrentFolderSectionName(AlfrescoOpen)).empty());

  SaveFolderEntry(Entry(0, L"/z", AlfrescoOpen, 1), false, false);
  ClearCurrentFolder(AlfrescoSaveAs);
  EXPECT_TRUE(Keys(CurrentFolderSectionName(AlfrescoOpen)).empty());
  EXPECT_EQ(Keys(FolderSectionName(AlfrescoOpen, false)).size(), 1u);
}

TEST_F(LocationHistoryTest, AnEntryThatCannotBeKeyedIsNotRemembered) {
  EXPECT_EQ(SaveFileEntry(Entry(1, L"/odd#{SMX}name.pdf", AlfrescoOpen, 1), false, false), 0);
  EXPECT_EQ(SaveFolderEntry(Entry(0, L"/odd#{SMX}", AlfrescoOpen, 1), false, false), 0);
  EXPECT_TRUE(Keys(FileSectionName(AlfrescoOpen, false)).empty());
  EXPECT_TRUE(Keys(FolderSectionName(AlfrescoOpen, false)).empty());
  EXPECT_TRUE(Keys(CurrentFolderSectionName(AlfrescoOpen)).empty());
}

TEST_F(LocationHistoryTest, EntriesAreReadBackAfterTheEditorRestarts) {
  const CString password(std::wstring(48, L'k'));
  LocationEntry entry = Entry(1, L"/Reports/q1.pdf", AlfrescoOpen, 77);
  entry.Password = password;
  SaveFileEntry(entry, false, true);
  SaveFolderEntry(Entry(0, L"/Reports", AlfrescoOpen, 77), false, true);
  StartHost();  // a new editor on the same configuration folder
  const LocationList files = LoadFileEntries(AlfrescoOpen, false);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].Path, L"/Reports/q1.pdf");
  EXPECT_EQ(files[0].Password, password);
  EXPECT_EQ(files[0].Stamp, 77u);
  EXPECT_EQ(LoadCurrentFolder(AlfrescoOpen).Path, L"/Reports");
}

}  // namespace
}  // namespace vesko
