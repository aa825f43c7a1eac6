// Save As around the file browser: where the active document is saved for the upload, the
// size limit, the uploaded name and the check for a name already in the folder.
#include "browsing/save_as.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/make_shared.hpp>
#include <functional>

#include "hostaccess/host_api.h"
#include "hostaccess/plugin_app.h"
#include "hostaccess/tests/host_connection.h"
#include "platform/host/diagnostics.h"
#include "platform/host/host.h"
#include "repository/cmis_object.h"
#include "repository/connector_session.h"
#include "repository/text.h"
#include "tests/fixtures/temp_dir.h"

namespace vesko {
namespace {

std::wstring W(const std::string& s) { return Utf8ToWide(s); }

std::string TempFolder() {
  wchar_t buffer[261] = {};
  DWORD n = ::GetTempPathW(260, buffer);
  return WideToUtf8(std::wstring(buffer, n));
}

// A file of that many bytes that takes no room on the disk.
std::string SparseFile(const vtest::TempDir& dir, const std::string& name, off_t size) {
  std::string path = dir.file(name);
  int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
  return path;
}

std::string ReadAll(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    std::fclose(f);
  }
  return out;
}

TEST(SaveAsNames, TypedNamesGetThePdfEnding) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"report", L"report.pdf"},       {L"REPORT.PDF", L"REPORT.PDF"},
      {L"a.pd", L"a.pd.pdf"},           {L"x.pdf", L"x.pdf"},
      {L".pdf", L".pdf.pdf"},           {L"  q1  ", L"q1.pdf"},
      {L"notes.txt", L"notes.txt.pdf"},
  };
  for (auto [typed, uploaded] : cases) {
    SCOPED_TRACE(WideToUtf8(typed));
    EXPECT_EQ(std::wstring(UploadName(typed).GetString()), uploaded);
  }
}

TEST(SaveAsNames, WhereTheDocumentIsSavedForTheUpload) {
  struct Case {
    const wchar_t* path;
    bool isNew;
    const wchar_t* saved;
  };
  const Case cases[] = {
      {L"/home/u/docs/report.pdf", false, L"/home/u/docs/report.pdf"},  // saved in place
      {L"Untitled 1", true, L"/tmp/me/Untitled 1"},
      {L"../../outside", true, L"/tmp/me/outside"},  // a bare name stays in the folder
      {L"/home/u/docs/plan.vcd", false, L"/tmp/me/plan.pdf"},
      {L"/home/u/docs/PLAN.VCD", false, L"/tmp/me/PLAN.pdf"},
      {L"plan.vcd", false, L"/tmp/me/plan.pdf"},
      {L"/home/u/docs/plan.vcdx", false, L"/home/u/docs/plan.vcdx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.path));
    EXPECT_EQ(UploadSourcePath(c.path, c.isNew, L"/tmp/me/"), c.saved);
  }
}

TEST(SaveAsNames, FilesOfFiftyMebibytesOrMoreAreTooLarge) {
  vtest::TempDir dir;
  EXPECT_FALSE(IsTooLargeToUpload(W(SparseFile(dir, "below.pdf", 52428799))));
  EXPECT_TRUE(IsTooLargeToUpload(W(SparseFile(dir, "limit.pdf", 52428800))));
  EXPECT_FALSE(IsTooLargeToUpload(W(dir.file("missing.pdf"))));
}

class SaveAsHostTest : public ::testing::Test {
 protected:
  SaveAsHostTest() {
    vhost::ClearProblems();
    vtest::ConnectModuleToEditor();
    ConnectorSession::Instance()->localFilePath.clear();
  }
  ~SaveAsHostTest() override { ConnectorSession::Destroy(); }
  void TearDown() override { EXPECT_EQ(vhost::Problems(), std::vector<std::string>{}); }

  size_t SaveAsCalls() { return host_.registry().CallsTo(hostfn::DocSaveAs).size(); }

  vhost::Host host_;
  vtest::TempDir dir_;
};

TEST_F(SaveAsHostTest, NothingIsSavedWithoutAnActiveDocument) {
  HostHandle temporary = 1;
  EXPECT_FALSE(SaveActiveDocumentForUpload(2, &temporary));
  EXPECT_EQ(temporary, 0u);
  EXPECT_EQ(SaveAsCalls(), 0u);
  EXPECT_TRUE(host_.messageBoxes().empty());
}

TEST_F(SaveAsHostTest, TheActiveDocumentIsSavedWhereTheUploadReadsIt) {
  struct Case {
    const char* what;
    std::function<HostHandle()> open;
    std::string savedAt;
    bool temporary;
  };
  const std::string pdf = dir_.write("Report.pdf", "%PDF-1.4 report\n");
  const std::string cloud = dir_.write("plan.vcd", "%PDF-1.4 plan\n");
  const Case cases[] = {
      {"a local PDF", [&] { return host_.OpenDocument(W(pdf)); }, pdf, false},
      {"a new document", [&] { return host_.NewDocument(L"Untitled 3", "%PDF-1.4 new\n"); },
       TempFolder() + "Untitled 3", true},
      {"a cloud document", [&] { return host_.OpenDocument(W(cloud)); }, TempFolder() + "plan.pdf", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConnectorSession::Instance()->localFilePath.clear();
    HostHandle document = c.open();
    ASSERT_NE(document, 0u);
    HostHandle temporary = 0;
    ASSERT_TRUE(SaveActiveDocumentForUpload(2, &temporary));
    EXPECT_EQ(WideToUtf8(SessionInstance->localFilePath), c.savedAt);
    EXPECT_EQ(temporary, c.temporary ? document : 0u);
    EXPECT_EQ(theApp.SuppressSaveEvent, 0);
    EXPECT_NE(ReadAll(c.savedAt).find("%PDF-1.4"), std::string::npos);
    EXPECT_TRUE(host_.messageBoxes().empty());
    host_.CloseDocument(document);
  }
  ::unlink((TempFolder() + "Untitled 3").c_str());
  ::unlink((TempFolder() + "plan.pdf").c_str());
}

TEST_F(SaveAsHostTest, AFailedSaveOrATooLargeFileEndsSaveAs) {
  host_.OpenDocument(W(dir_.write("a.pdf", "%PDF-1.4 a\n")));
  SessionInstance->localFilePath = W(dir_.file("no such folder/a.pdf"));
  HostHandle temporary = 0;
  EXPECT_FALSE(SaveActiveDocumentForUpload(2, &temporary));
  ASSERT_EQ(host_.messageBoxes().size(), 1u);
  EXPECT_EQ(host_.messageBoxes()[0].text, L"Failed to save the document");
  EXPECT_EQ(host_.messageBoxes()[0].style, 0x10u);
  EXPECT_EQ(host_.messageBoxes()[0].owner, HostMainWindow());
  EXPECT_EQ(theApp.SuppressSaveEvent, 0);

  // The limit itself, on a document the editor saves in place.
  const std::string big = SparseFile(dir_, "big.pdf", 52428800);
  host_.OpenDocument(W(big));
  SessionInstance->localFilePath.clear();
  EXPECT_FALSE(SaveActiveDocumentForUpload(0, &temporary));
  ASSERT_EQ(host_.messageBoxes().size(), 2u);
  EXPECT_EQ(host_.messageBoxes()[1].text, L"Files bigger than 50 MB cannot be uploaded.");
  EXPECT_EQ(host_.messageBoxes()[1].caption, L"Vesko Archive Connector");
  EXPECT_EQ(host_.messageBoxes()[1].style, 0x10u);
  EXPECT_EQ(ReadAll(big).size(), 52428800u);  // the local copy stays where it was saved
}

TEST_F(SaveAsHostTest, ANameIsTakenOnlyByAnExactMatchInTheFolderListedLast) {
  for (const char* name : {"Report.pdf", "Drafts"}) {
    auto object = boost::make_shared<CmisObject>("http://x", "r", "u", "p", 2, libcmis::ObjectPtr());
    object->name = name;
    SessionInstance->currentListing.push_back(object);
  }
  const HWND owner = reinterpret_cast<HWND>(HostMainWindow());
  EXPECT_TRUE(IsNameFreeInFolder(owner, 2, L"report.pdf"));  // case is kept: the server decides
  EXPECT_TRUE(host_.messageBoxes().empty());
  EXPECT_FALSE(IsNameFreeInFolder(owner, 2, L"Drafts"));  // folders count too
  EXPECT_FALSE(IsNameFreeInFolder(owner, 2, L"Report.pdf"));
  ASSERT_EQ(host_.messageBoxes().size(), 2u);
  EXPECT_EQ(host_.messageBoxes()[1].text,
            L"The destination already has a file named 'Report.pdf'. You don't have permission to replace this file.");
  EXPECT_EQ(host_.messageBoxes()[1].style, 0x40u);
  EXPECT_EQ(host_.messageBoxes()[1].owner, reinterpret_cast<HostWindow>(owner));
}

}  // namespace
}  // namespace vesko
