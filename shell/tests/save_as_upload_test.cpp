// Save As into a server folder through the loaded module's code in the stand-in editor
// against cmis-server: the active document is saved for the upload and uploaded as a new
// document; then the user is asked whether to open the server copy.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "browsing/save_as.h"
#include "documents/open_documents.h"
#include "hostaccess/host_api.h"
#include "hostaccess/language_resource.h"
#include "hostaccess/module_workers.h"
#include "hostaccess/server_kind.h"
#include "hostaccess/upcalls.h"
#include "platform/host/automation.h"
#include "platform/mfc/dialog.h"
#include "repository/cmis_client_factory.h"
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

class SaveAsUploadTest : public ::testing::Test {
 protected:
  // First, so that they come back after everything else of the test has gone.
  vtest::SavedEnv savedTmpdir_{"TMPDIR"}, savedKeyFile_{"VESKO_CONNECTOR_KEY_FILE"};

  SaveAsUploadTest() : module_(host_), automation_(host_) {
    setenv("VESKO_CONNECTOR_KEY_FILE", (dir_.path() + "/protection.key").c_str(), 1);
    setenv("TMPDIR", dir_.path().c_str(), 1);
    vhost::ClearProblems();
    server_.addFolder("/Reports");
  }
  void SetUp() override {
    ASSERT_EQ(module_.Start(), 1);
    platform::SetModalTimeout(30000);
    ConnectorSession* session = SessionInstance;
    session->serverUrl = server_.bindingUrl();
    session->userName = vtest::CmisServer::kAlice;
    session->password = vtest::CmisServer::kAlicePassword;
    session->client = CCmisClientFactory::Instance()->getClient(server_.bindingUrl(), vtest::CmisServer::kAlice,
                                                                vtest::CmisServer::kAlicePassword,
                                                                server_.repositoryId(), AlfrescoSaveAs);
    session->localFilePath.clear();
  }
  void TearDown() override { EXPECT_EQ(vhost::Problems(), std::vector<std::string>{}); }

  // q1.pdf opened from the server and checked out (its working copy's id), then a local
  // Report.pdf saved for Save As's upload (the temporary copy's handle).
  void CheckOutQ1AndSaveALocalReport(HostHandle& q1, std::string& copyId, HostHandle& temporary) {
    server_.addDocument("/Reports/q1.pdf", "%PDF-1.4 q1\n");
    SessionInstance->currentObject = SessionInstance->client->getObjectByPath("/Reports/q1.pdf", false);
    ASSERT_TRUE(DownloadSessionDocument());
    ASSERT_TRUE(OpenDownloadedDocument());
    q1 = host_.activeDocument();
    automation_.AnswerNextMessageBox(IDOK);
    ASSERT_TRUE(automation_.PressRibbonButton("VeskoArchive_Toolbar_ID_Check_Out"));
    copyId = server_.property("/Reports/q1.pdf", "cmis:versionSeriesCheckedOutId");
    ASSERT_FALSE(copyId.empty());

    host_.OpenDocument(Utf8ToWide(dir_.write("Report.pdf", "%PDF-1.4 local report\n%%EOF\n")));
    ASSERT_TRUE(SaveActiveDocumentForUpload(AlfrescoSaveAs, &temporary));
  }

  // Waits until the server copy is open beside q1 and the report and no transfer runs;
  // `overlapped`: the copy's download ran beside another worker meanwhile.
  void WaitForTheServerCopyAndTheSave(bool& overlapped) {
    const std::wstring downloading = LanguageResource::Instance().LoadString(res::kStrDownloadingFile).GetString();
    ASSERT_TRUE(automation_.WaitFor(
        [&] {
          auto progress = automation_.OpenProgressDialog();
          if (progress && progress->text == downloading && RunningModuleWorkers() > 1) overlapped = true;
          return host_.documents().size() == 3 && !SaveUploadRunning() && platform::LiveWorkerCount() == 0;
        },
        20000))
        << WideToUtf8(LastBox());
  }

  // What the browser's Save does once the name passed its checks.
  void Upload(const std::string& name, HostHandle temporary) {
    upcall::UploadNewDocument(AlfrescoSaveAs, reinterpret_cast<HWND>(HostMainWindow()), "/Reports", name, temporary);
  }
  bool IsOpen(HostHandle document) {
    auto docs = host_.documents();
    return std::find(docs.begin(), docs.end(), document) != docs.end();
  }
  std::wstring LastBox() {
    auto boxes = host_.messageBoxes();
    return boxes.empty() ? L"(none)" : boxes.back().text;
  }

  vtest::TempDir dir_;
  vtest::CmisServer server_;
  vhost::Host host_;
  vtest::LinkedModule module_;
  vhost::Automation automation_;
};

TEST_F(SaveAsUploadTest, ALocalPdfLandsInTheFolderAndTheServerCopyOpensOnYes) {
  const std::string pdf = dir_.write("Report.pdf", "%PDF-1.4 local report\n%%EOF\n");
  HostHandle local = host_.OpenDocument(Utf8ToWide(pdf));
  automation_.EditDocument("reviewed", local);
  HostHandle temporary = 1;
  ASSERT_TRUE(SaveActiveDocumentForUpload(AlfrescoSaveAs, &temporary));
  EXPECT_EQ(temporary, 0u);

  automation_.AnswerNextMessageBox(IDYES);
  Upload("Report.pdf", temporary);
  ASSERT_TRUE(automation_.WaitFor([&] { return host_.documents().size() == 2; }, 10000)) << WideToUtf8(LastBox());
  EXPECT_EQ(server_.content("/Reports/Report.pdf"),
            std::optional<std::string>("%PDF-1.4 local report\n%%EOF\n% reviewed\n"));
  auto boxes = host_.messageBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].text, L"The document 'Report.pdf' has been saved successfully. Would you like to open it now?");
  EXPECT_EQ(boxes[0].style, 0x24u);
  EXPECT_TRUE(IsOpen(local));  // a document with a file of its own stays open
  const std::wstring opened = automation_.DocumentPath(host_.activeDocument());
  EXPECT_NE(opened, Utf8ToWide(pdf));
  EXPECT_NE(opened.find(L"Report.pdf"), std::wstring::npos);
  EXPECT_TRUE(automation_.WaitFor([] { return platform::LiveWorkerCount() == 0; }, 10000));
}

TEST_F(SaveAsUploadTest, ANewDocumentIsClosedByItsOwnHandleAfterTheUpload) {
  HostHandle fresh = host_.NewDocument(L"Untitled 2", "%PDF-1.4 new\n%%EOF\n");
  HostHandle temporary = 0;
  ASSERT_TRUE(SaveActiveDocumentForUpload(AlfrescoSaveAs, &temporary));
  ASSERT_EQ(temporary, fresh);
  EXPECT_EQ(WideToUtf8(SessionInstance->localFilePath).rfind(dir_.path(), 0), 0u);

  automation_.AnswerNextMessageBox(IDNO);
  Upload("Untitled 2.pdf", temporary);
  // Something else is active by the time the upload's result is handled.
  HostHandle other = host_.OpenDocument(Utf8ToWide(dir_.write("other.pdf", "%PDF-1.4 other\n")));
  ASSERT_EQ(host_.activeDocument(), other);
  ASSERT_TRUE(automation_.WaitFor([&] { return !IsOpen(fresh); }, 10000)) << WideToUtf8(LastBox());
  EXPECT_TRUE(IsOpen(other));
  EXPECT_EQ(server_.content("/Reports/Untitled 2.pdf"), std::optional<std::string>("%PDF-1.4 new\n%%EOF\n"));
}

TEST_F(SaveAsUploadTest, ACloudDocumentIsUploadedAsItsPdf) {
  HostHandle cloud = host_.OpenDocument(Utf8ToWide(dir_.write("plan.vcd", "%PDF-1.4 plan\n%%EOF\n")));
  HostHandle temporary = 0;
  ASSERT_TRUE(SaveActiveDocumentForUpload(AlfrescoSaveAs, &temporary));
  wchar_t temp[261] = {};
  const DWORD length = ::GetTempPathW(260, temp);
  EXPECT_EQ(SessionInstance->localFilePath, std::wstring(temp, length) + L"plan.pdf");
  automation_.AnswerNextMessageBox(IDNO);
  Upload("plan.pdf", temporary);
  // The upload's result asks whether to open the server copy; No lets the upload go.
  ASSERT_TRUE(automation_.WaitFor([&] { return !host_.messageBoxes().empty(); }, 10000));
  EXPECT_EQ(server_.content("/Reports/plan.pdf"), std::optional<std::string>("%PDF-1.4 plan\n%%EOF\n"));
  EXPECT_TRUE(IsOpen(cloud));
}

// The upload runs on a worker: the editor takes input meanwhile, the progress shows, and its
// Cancel stops a server that holds the upload.
TEST_F(SaveAsUploadTest, TheUploadRunsOnAWorkerThatCancelStops) {
  host_.OpenDocument(Utf8ToWide(dir_.write("Report.pdf", "%PDF-1.4 local report\n%%EOF\n")));
  HostHandle temporary = 1;
  ASSERT_TRUE(SaveActiveDocumentForUpload(AlfrescoSaveAs, &temporary));
  server_.stall("POST", "", std::chrono::milliseconds(30000));
  const auto started = std::chrono::steady_clock::now();
  Upload("Report.pdf", temporary);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "the editor waited for the upload";
  ASSERT_TRUE(automation_.WaitFor(
      [&] {
        auto progress = automation_.OpenProgressDialog();
        return progress && progress->text == L"Uploading file into server";
      },
      10000));
  EXPECT_TRUE(SaveUploadRunning());

  const auto cancelled = std::chrono::steady_clock::now();
  ASSERT_TRUE(automation_.CancelProgress());
  ASSERT_TRUE(automation_.WaitFor([&] { return !host_.messageBoxes().empty(); }, 10000));
  EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(5));
  EXPECT_EQ(LastBox(), L"Failed to save the document");
  EXPECT_FALSE(server_.exists("/Reports/Report.pdf"));
  EXPECT_FALSE(SaveUploadRunning());
  EXPECT_TRUE(automation_.WaitFor([] { return platform::LiveWorkerCount() == 0; }, 10000));
}

TEST_F(SaveAsUploadTest, SavingAServerDocumentForSaveAsUploadsNothingIntoIt) {
  server_.addDocument("/Reports/q1.pdf", "%PDF-1.4 q1\n");
  CmisObjectPtr listed = SessionInstance->client->getObjectByPath("/Reports/q1.pdf", false);
  SessionInstance->currentObject = listed;
  ASSERT_TRUE(DownloadSessionDocument());
  ASSERT_TRUE(OpenDownloadedDocument());
  automation_.EditDocument("changed");
  server_.clearLog();

  ASSERT_TRUE(SaveActiveDocumentForUpload(AlfrescoSaveAs, nullptr));
  platform::PumpMessages();
  EXPECT_EQ(server_.countRequests("PUT", ""), 0u);
  EXPECT_EQ(server_.countRequests("POST", ""), 0u);
  EXPECT_EQ(server_.content("/Reports/q1.pdf"), std::optional<std::string>("%PDF-1.4 q1\n"));
}

// A save of a checked-out document made while Save As uploads goes up once that upload has
// ended, on the same connection as the server copy's download: the download waits for it.
TEST_F(SaveAsUploadTest, TheServerCopyIsDownloadedOnceASaveMadeMeanwhileHasGoneUp) {
  HostHandle q1 = 0, temporary = 1;
  std::string copyId;
  ASSERT_NO_FATAL_FAILURE(CheckOutQ1AndSaveALocalReport(q1, copyId, temporary));
  server_.stall("POST", "", std::chrono::milliseconds(1000));
  server_.stall("PUT", "/content", std::chrono::milliseconds(3000));
  automation_.AnswerNextMessageBox(IDYES);
  Upload("Report.pdf", temporary);
  ASSERT_TRUE(SaveUploadRunning());
  CallHost(hostfn::AppActivateDoc, q1);
  ASSERT_TRUE(automation_.EditDocument("saved during Save As", q1));
  ASSERT_TRUE(automation_.SaveDocument(q1));

  bool overlapped = false;
  ASSERT_NO_FATAL_FAILURE(WaitForTheServerCopyAndTheSave(overlapped));
  EXPECT_FALSE(overlapped) << "the server copy was downloaded while the save went up";
  EXPECT_EQ(server_.content(copyId), vtest::readFile(WideToUtf8(automation_.DocumentPath(q1))));
  EXPECT_EQ(server_.content("/Reports/Report.pdf"), std::optional<std::string>("%PDF-1.4 local report\n%%EOF\n"));
}

// A save of a checked-out document made while the server copy downloads waits for that
// download, which runs on the same connection and holds the progress dialog and its Cancel.
TEST_F(SaveAsUploadTest, ASaveMadeWhileTheServerCopyDownloadsGoesUpAfterIt) {
  HostHandle q1 = 0, temporary = 1;
  std::string copyId;
  ASSERT_NO_FATAL_FAILURE(CheckOutQ1AndSaveALocalReport(q1, copyId, temporary));
  server_.stall("GET", "/content", std::chrono::milliseconds(2000));
  automation_.AnswerNextMessageBox(IDYES);
  Upload("Report.pdf", temporary);
  const std::wstring downloading = LanguageResource::Instance().LoadString(res::kStrDownloadingFile).GetString();
  ASSERT_TRUE(automation_.WaitFor(
      [&] {
        auto progress = automation_.OpenProgressDialog();
        return progress && progress->text == downloading;
      },
      10000));
  CallHost(hostfn::AppActivateDoc, q1);
  ASSERT_TRUE(automation_.EditDocument("saved while the copy downloads", q1));
  ASSERT_TRUE(automation_.SaveDocument(q1));

  bool overlapped = false;
  ASSERT_NO_FATAL_FAILURE(WaitForTheServerCopyAndTheSave(overlapped));
  EXPECT_FALSE(overlapped) << "the save went up while the server copy downloaded";
  EXPECT_EQ(server_.content(copyId), vtest::readFile(WideToUtf8(automation_.DocumentPath(q1))));
}

}  // namespace
}  // namespace vesko
