// Working copies as the module in the stand-in editor meets them against cmis-server: a copy
// that holds what the server does not have is kept and the user told, one the server holds as
// it is gets refreshed, and a same-named document elsewhere never takes it; downloads that are
// not the document, and local folders and disks that cannot take it, fail with a box that says
// why and leave the good copy as it was. (Edits kept across a restart: tests/e2e.)
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "history/location_history.h"
#include "hostaccess/module_workers.h"
#include "hostaccess/server_kind.h"
#include "locations/recent_lists.h"
#include "platform/host/automation.h"
#include "platform/win/files.h"
#include "repository/cmis_client.h"
#include "repository/cmis_client_factory.h"
#include "repository/cmis_object.h"
#include "repository/text.h"
#include "shell/document_events.h"
#include "shell/tests/linked_module.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/small_disk.h"
#include "tests/fixtures/temp_dir.h"

namespace vesko {
namespace {

// The two bodies differ in length as well as text (29 and 30 bytes), so a comparison with either
// tells which document a file was filled from.
constexpr const char* kQ1 = "%PDF-1.4 first quarter\n%%EOF\n";
constexpr const char* kQ2 = "%PDF-1.4 second quarter\n%%EOF\n";
const std::wstring kDownloadFailed = L"Download failed";
const std::wstring kKeptChanges =
    L"This document holds changes that are not on the server yet, so it was opened as you left it. Save it to send "
    L"them to the server.";

// One run of the editor with the module.
struct Editor {
  // The module and the automation are built on the host, so the host must be declared first; it is
  // then also destroyed last, after both of them.
  explicit Editor(const vhost::HostOptions& options) : host(options), module(host), automation(host) {}
  vhost::Host host;
  vtest::LinkedModule module;
  vhost::Automation automation;
};

// Each test gets its own directory, server and editor. Tests open documents through the recent
// list and then compare the boxes shown, the active path and the bytes on disk.
class WorkingCopyOpenTest : public ::testing::Test {
 protected:
  // First, so that they come back after everything else of the test has gone.
  vtest::SavedEnv savedKeyFile_{"VESKO_CONNECTOR_KEY_FILE"}, savedTmpdir_{"TMPDIR"};

  WorkingCopyOpenTest() {
    // Both variables must be set before SetUp() starts the module, so that its key file and
    // working copies land in the test's directory.
    setenv("VESKO_CONNECTOR_KEY_FILE", dir_.file("protection.key").c_str(), 1);
    setenv("TMPDIR", dir_.path().c_str(), 1);
    vhost::ClearProblems();
    server_.addDocument("/Reports/q1.pdf", kQ1);
    server_.addDocument("/Archive/q1.pdf", kQ2);
  }
  // The start is asserted here rather than in the constructor because ASSERT_EQ returns from its
  // function, which a constructor does not allow.
  void SetUp() override {
    vhost::HostOptions options;
    options.configDirectory = dir_.file("config");
    editor_ = std::make_unique<Editor>(options);
    ASSERT_EQ(editor_->module.Start(), 1);
  }
  void TearDown() override {
    // The editor goes first, so that a problem noted while it shuts down is still counted below.
    editor_.reset();
    // A row that set another temporary folder may have ended early, and the setting would outlast
    // this test.
    platform::SetTempFolder(L"");
    EXPECT_EQ(vhost::Problems(), std::vector<std::string>{});
  }
  vhost::Host& Host() { return editor_->host; }
  vhost::Automation& Automation() { return editor_->automation; }

  // The folder of alice's working copies of the test server's repository.
  static std::string WorkingCopyFolder() {
    // The temporary path ends in a separator, so the name is appended directly. The result has
    // none at its end: adding ".records" names a file beside the folder, not in it.
    wchar_t temp[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    return WideToUtf8(std::wstring(temp, length)) + "ALF_2_alice-default-";
  }

  // Opens a server document from the recent list as the user would; the boxes it showed.
  std::vector<std::wstring> OpenFromRecentList(const std::string& path) {
    LocationEntry entry;
    // The rising stamp makes each entry newer than the ones saved before it.
    entry.Assign(1, L"alice", Utf8ToWide(vtest::CmisServer::kAlicePassword), Utf8ToWide(server_.bindingUrl()),
                 Utf8ToWide(server_.repositoryId()), L"alice", Utf8ToWide(path), AlfrescoOpen, ++stamp_);
    SaveFileEntry(entry, false, false);
    RebuildRecentFileList(AlfrescoOpen);
    // The position in the rebuilt list is not assumed but looked up by key. An entry that is not
    // listed leaves the index at items.size().
    const auto& items = Host().FindRecentList(kAlfrescoRecentListName)->items;
    std::size_t index = 0;
    while (index < items.size() && items[index].key != entry.ToKey().str()) ++index;
    // The host keeps its boxes and documents for the whole run, so the counts from before the open
    // are what separates this open's results from earlier ones.
    const std::size_t boxes = Host().messageBoxes().size();
    const std::size_t documents = Host().documents().size();
    EXPECT_TRUE(Automation().OpenRecentItem(kAlfrescoRecentListName, index)) << path;
    EXPECT_TRUE(Automation().WaitFor(
        [&] {
          // Idle workers and no progress dialog would also be true before the open has got
          // anywhere, hence the demand for a new document or a new box.
          return RunningModuleWorkers() == 0 && !Automation().OpenProgressDialog() &&
                 (Host().documents().size() != documents || Host().messageBoxes().size() != boxes);
        },
        30000))
        << path;
    std::vector<std::wstring> shown;
    for (std::size_t i = boxes; i < Host().messageBoxes().size(); ++i) shown.push_back(Host().messageBoxes()[i].text);
    return shown;
  }
  std::string ActivePath() { return WideToUtf8(Automation().DocumentPath(Host().activeDocument())); }

  // Bob checks a new version of the document in, as another client would.
  void NewVersionAsBob(const std::string& path, const std::string& content) {
    auto client = CCmisClientFactory::Instance()->getClient(server_.bindingUrl(), vtest::CmisServer::kBob,
                                                            vtest::CmisServer::kBobPassword, server_.repositoryId(),
                                                            AlfrescoOpen);
    CmisObjectPtr document = client->getObjectByPath(path, true);
    CmisObjectPtr copy;
    // A failed assertion leaves only this helper; the calling test runs on with the old version on
    // the server.
    ASSERT_TRUE(document->checkOut(copy));
    ASSERT_TRUE(copy);
    copy->setLocalFilePath(Utf8ToWide(dir_.write("bob.pdf", content)));
    // The true asks for a major version.
    ASSERT_TRUE(copy->checkIn(std::string(), true));
  }

  // Members are destroyed in reverse order, so the directory outlasts the server and the editor
  // that use files in it.
  vtest::TempDir dir_;
  vtest::CmisServer server_;
  std::unique_ptr<Editor> editor_;
  std::uint32_t stamp_ = 100;
};

TEST_F(WorkingCopyOpenTest, TheRecordDecidesWhetherACopyIsRefreshedOrKept) {
  // A copy is replaced only when the record shows it to be untouched. With the record missing or
  // damaged the bytes are still those downloaded, yet the copy is kept because nothing proves it;
  // with the copy gone there is nothing to keep.
  const struct Row {
    const char* name;
    std::function<void(const std::string& copy)> change;
    bool kept;
  } rows[] = {
      {"unchanged", [](const std::string&) {}, false},
      {"edited", [](const std::string& copy) { vtest::writeFile(copy, vtest::readFile(copy) + " more"); }, true},
      {"edited to the same size",
       [](const std::string& copy) {
         std::string content = vtest::readFile(copy);
         // Only the first byte changes, from '%' to '#', so the length stays at 29 bytes and a
         // comparison of sizes alone would miss the edit.
         content[0] = '#';
         vtest::writeFile(copy, content);
       },
       true},
      {"record missing", [](const std::string&) { ::unlink((WorkingCopyFolder() + ".records").c_str()); }, true},
      {"record damaged",
       [](const std::string&) { vtest::writeFile(WorkingCopyFolder() + ".records", "working copies 1\n?"); }, true},
      {"copy gone", [](const std::string& copy) { ::unlink(copy.c_str()); }, false},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A document for each row, "/Rows/1.pdf" onwards, keeps one row's copy from deciding the next
    // row's result.
    const std::string document = "/Rows/" + std::to_string(++n) + ".pdf";
    server_.addDocument(document, kQ1);
    ASSERT_EQ(OpenFromRecentList(document), std::vector<std::wstring>{});
    // The path has to be read while the document is open, since it is the active document's.
    const std::string copy = ActivePath();
    ASSERT_TRUE(Automation().CloseDocument());
    row.change(copy);
    const std::string local = ::access(copy.c_str(), F_OK) == 0 ? vtest::readFile(copy) : std::string();
    // The server moves on in every row, so a refreshed copy and a kept one cannot hold the same
    // bytes.
    NewVersionAsBob(document, "%PDF-1.4 newer\n%%EOF\n");

    EXPECT_EQ(OpenFromRecentList(document),
              row.kept ? std::vector<std::wstring>{kKeptChanges} : std::vector<std::wstring>{});
    EXPECT_EQ(ActivePath(), copy);
    EXPECT_EQ(vtest::readFile(copy), row.kept ? local : "%PDF-1.4 newer\n%%EOF\n");
    ASSERT_TRUE(Automation().CloseDocument());
  }
}

TEST_F(WorkingCopyOpenTest, ASameNamedDocumentOfAnotherFolderNeverTakesTheCopy) {
  ASSERT_EQ(OpenFromRecentList("/Reports/q1.pdf"), std::vector<std::wstring>{});
  const std::string reports = ActivePath();
  ASSERT_TRUE(Automation().EditDocument("edited offline"));
  // The upload fails once, which leaves the edit in the local copy only. The save itself still
  // succeeds, as the next line expects.
  server_.failOnce("PUT", "/content", 500);
  ASSERT_TRUE(Automation().SaveDocument());
  ASSERT_TRUE(Automation().WaitFor([] { return !SaveUploadRunning(); }, 20000));
  EXPECT_EQ(Host().messageBoxes().back().text, L"Failed to save the document to the server");
  const std::string edited = vtest::readFile(reports);
  ASSERT_TRUE(Automation().CloseDocument());

  // Neither is open now: the other q1.pdf still gets a path of its own.
  EXPECT_EQ(OpenFromRecentList("/Archive/q1.pdf"), std::vector<std::wstring>{});
  const std::string archive = ActivePath();
  EXPECT_NE(archive, reports);
  EXPECT_EQ(vtest::readFile(archive), kQ2);
  ASSERT_TRUE(Automation().CloseDocument());
  EXPECT_EQ(vtest::readFile(reports), edited);

  EXPECT_EQ(OpenFromRecentList("/Reports/q1.pdf"), std::vector<std::wstring>{kKeptChanges});
  EXPECT_EQ(ActivePath(), reports);
  ASSERT_TRUE(Automation().CloseDocument());
  // This copy was never edited, so it opens without the box even though its namesake holds unsent
  // changes.
  EXPECT_EQ(OpenFromRecentList("/Archive/q1.pdf"), std::vector<std::wstring>{});
  EXPECT_EQ(ActivePath(), archive);
}

TEST_F(WorkingCopyOpenTest, ABodyThatIsNotTheDocumentsLengthLeavesTheGoodCopy) {
  const struct Row {
    const char* name;
    std::function<void(const vtest::CmisServer&)> fault;
  } rows[] = {
      {"short", [](const vtest::CmisServer& s) { s.shortenOnce("GET", "/content\\?", 9); }},
      {"endless", [](const vtest::CmisServer& s) { s.endless("GET", "/content\\?"); }},
  };
  // A complete download first puts the good copy in place that both faults must leave alone.
  ASSERT_EQ(OpenFromRecentList("/Reports/q1.pdf"), std::vector<std::wstring>{});
  const std::string copy = ActivePath();
  ASSERT_TRUE(Automation().CloseDocument());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.fault(server_);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(OpenFromRecentList("/Reports/q1.pdf"), std::vector<std::wstring>{kDownloadFailed});
    // The bound is well under the 30 seconds OpenFromRecentList() waits, so an endless body has to
    // be cut off by the download and not by the test's patience.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    server_.clearFaults();
    EXPECT_TRUE(Host().documents().empty());
    EXPECT_EQ(vtest::readFile(copy), kQ1);
    EXPECT_EQ(vtest::filesIn(WorkingCopyFolder()), std::vector<std::string>{"q1.pdf"});  // no temporary left
  }
}

TEST_F(WorkingCopyOpenTest, LocalFaultsSayWhatHappenedAndWriteNothing) {
  // Both links below point here, so anything written through a link would show up in this folder.
  ASSERT_EQ(::mkdir(dir_.file("elsewhere").c_str(), 0700), 0);
  const struct Row {
    const char* name;
    std::function<void()> arrange;
    std::wstring box;
  } rows[] = {
      {"no temporary folder",
       [&] {
         ASSERT_EQ(::symlink(dir_.file("elsewhere").c_str(), dir_.file("temp-link").c_str()), 0);
         platform::SetTempFolder(Utf8ToWide(dir_.file("temp-link")));
       },
       L"The document could not be downloaded because the system's temporary folder is missing or is not a full "
       L"path."},
      {"working-copy folder is a link",
       [&] { ASSERT_EQ(::symlink(dir_.file("elsewhere").c_str(), WorkingCopyFolder().c_str()), 0); },
       L"The document could not be downloaded because its working-copy folder is a link or belongs to another user."},
      {"a folder in the copy's place",
       [&] {
         // The parent is made first because mkdir creates one level only; a directory named q1.pdf
         // then occupies the path the file needs.
         ASSERT_EQ(::mkdir(WorkingCopyFolder().c_str(), 0700), 0);
         ASSERT_EQ(::mkdir((WorkingCopyFolder() + "/q1.pdf").c_str(), 0700), 0);
       },
       L"The document could not be written to its local working copy."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // An assertion that fails inside the lambda ends only the lambda, and the row is still run.
    row.arrange();
    EXPECT_EQ(OpenFromRecentList("/Reports/q1.pdf"), std::vector<std::wstring>{row.box});
    EXPECT_TRUE(Host().documents().empty());
    EXPECT_EQ(vtest::filesIn(dir_.file("elsewhere")), std::vector<std::string>{});
    // This comes before the removal because WorkingCopyFolder() asks for the temporary path anew
    // at each call. Without a trailing slash, rm removes a link itself and not the folder behind
    // it.
    platform::SetTempFolder(L"");
    std::system(("rm -rf '" + WorkingCopyFolder() + "'").c_str());
  }
}

TEST_F(WorkingCopyOpenTest, AFullDiskIsReportedAsSuch) {
  // The folder must exist to serve as the mount point.
  ASSERT_EQ(::mkdir(WorkingCopyFolder().c_str(), 0700), 0);
  vtest::SmallDisk disk(WorkingCopyFolder(), 64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.error();
  // About 300 KiB cannot fit on the 64 KiB disk, so the write fails part of the way through.
  server_.addDocument("/Reports/big.pdf", "%PDF-1.4 " + std::string(300 * 1024, 'b'));
  EXPECT_EQ(OpenFromRecentList("/Reports/big.pdf"),
            std::vector<std::wstring>{L"The document could not be downloaded because the disk is full."});
  EXPECT_TRUE(Host().documents().empty());
  // The part already written must be gone too.
  EXPECT_EQ(vtest::filesIn(WorkingCopyFolder()), std::vector<std::string>{});
}

TEST_F(WorkingCopyOpenTest, DocumentsWithLongNamesOpenAtDistinctPathsThatKeepTheirExtension) {
  const std::string stem(4000, 'n');
  // The first two names differ only at byte 4001, so plain cutting to 255 bytes would give both
  // the same path. The third begins with a three-byte UTF-8 character, which shifts where a cut by
  // bytes falls.
  const std::vector<std::string> names = {stem + "a.pdf", stem + "b.pdf", "\xE6\x96\x87" + stem + ".pdf"};
  std::vector<std::string> paths;
  for (const std::string& name : names) {
    SCOPED_TRACE(name.substr(name.size() - 6));
    server_.addDocument("/Reports/" + name, kQ2);
    EXPECT_EQ(OpenFromRecentList("/Reports/" + name), std::vector<std::wstring>{});
    // Nothing is closed in this loop, so the count grows by one each time; without a new document
    // ActivePath() would give the previous one's path.
    ASSERT_EQ(Host().documents().size(), paths.size() + 1);
    const std::string path = ActivePath();
    const std::string leaf = path.substr(path.find_last_of('/') + 1);
    EXPECT_LE(leaf.size(), 255u);
    EXPECT_EQ(leaf.substr(leaf.size() - 4), ".pdf");
    EXPECT_EQ(vtest::readFile(path), kQ2);
    for (const std::string& other : paths) EXPECT_NE(path, other);
    paths.push_back(path);
  }
}

}  // namespace
}  // namespace vesko
