// The document workflow of the module in the stand-in editor against cmis-server: a server
// document opened as a local copy, checked out, edited and saved (uploaded into the working
// copy), checked in through the Check In dialog or its check-out discarded, closed with the
// offer to check it in; and what the server's faults do to each step.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "browsing/document_open.h"
#include "documents/open_documents.h"
#include "history/location_entry.h"
#include "history/location_history.h"
#include "hostaccess/module_workers.h"
#include "hostaccess/plugin_app.h"
#include "hostaccess/server_kind.h"
#include "platform/host/automation.h"
#include "platform/host/dialog_automation.h"
#include "platform/mfc/dialog.h"
#include "repository/cmis_client.h"
#include "repository/cmis_client_factory.h"
#include "repository/cmis_object.h"
#include "repository/connector_session.h"
#include "repository/text.h"
#include "repository/transfer_policy.h"
#include "resources/resource_ids.h"
#include "shell/document_events.h"
#include "shell/new_document_upload.h"
#include "shell/ribbon.h"
#include "shell/tests/linked_module.h"
#include "shell/versioning_dialog.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/temp_dir.h"

namespace vesko {
namespace {

constexpr const char* kCheckOut = "VeskoArchive_Toolbar_ID_Check_Out";
constexpr const char* kCheckIn = "VeskoArchive_Toolbar_ID_Check_In";
constexpr const char* kDiscard = "VeskoArchive_Toolbar_ID_Discard_CheckOut";
constexpr const char* kQ1 = "%PDF-1.4 first quarter\n%%EOF\n";
constexpr const char* kQ2 = "%PDF-1.4 second quarter\n%%EOF\n";

// The user in front of the Check In dialog: picks a version and presses OK once it shows.
struct CheckInUser {
  vhost::DialogAutomation* dialogs = nullptr;
  int choice = res::kIdcCheckInMinor;
  bool acted = false;
  bool tryCancelWhileWorking = false;
  // Reads the labels and presses Cancel instead of choosing.
  bool cancel = false;
  // Called now and then once OK was pressed, while the dialog still shows.
  std::function<void()> whileWorking;
  std::vector<std::wstring> labels;  // major, minor, and whether None showed
  std::string error;
};
CheckInUser checkInUser;

void CALLBACK ActInCheckIn(HWND, UINT, UINT_PTR, DWORD) {
  vhost::DialogAutomation& d = *checkInUser.dialogs;
  auto dialog = d.Dialog(res::kDlgCheckIn);
  if (!dialog || !dialog->visible) return;
  if (checkInUser.acted) {
    if (checkInUser.whileWorking) checkInUser.whileWorking();
    return;
  }
  checkInUser.acted = true;
  for (int id : {res::kIdcCheckInMajor, res::kIdcCheckInMinor, res::kIdcCheckInNone}) {
    for (const vhost::ControlView& c : dialog->controls) {
      if (c.id == id) checkInUser.labels.push_back(c.visible ? c.text : L"(hidden)");
    }
  }
  if (checkInUser.cancel) {
    d.Click(IDCANCEL, &checkInUser.error, res::kDlgCheckIn);
    return;
  }
  d.Click(checkInUser.choice, &checkInUser.error, res::kDlgCheckIn);
  d.Click(IDOK, &checkInUser.error, res::kDlgCheckIn);
  if (checkInUser.tryCancelWhileWorking) {
    // The worker holds the dialog: neither Cancel nor the close box may end it now.
    std::string ignored;
    d.Click(IDCANCEL, &ignored, res::kDlgCheckIn);
    d.Close(&ignored, res::kDlgCheckIn);
    auto still = d.Dialog(res::kDlgCheckIn);
    if (!still) checkInUser.error = "the Check In dialog ended while its worker ran";
  }
}

class DocumentWorkflowTest : public ::testing::Test {
 protected:
  // First, so that they come back after everything else of the test has gone.
  vtest::SavedEnv savedTmpdir_{"TMPDIR"}, savedKeyFile_{"VESKO_CONNECTOR_KEY_FILE"};

  explicit DocumentWorkflowTest(vtest::CmisServerOptions options = vtest::CmisServerOptions())
      : server_(std::move(options)), module_(host_), automation_(host_) {
    setenv("VESKO_CONNECTOR_KEY_FILE", (dir_.path() + "/protection.key").c_str(), 1);
    setenv("TMPDIR", dir_.path().c_str(), 1);
    vhost::ClearProblems();
    server_.addDocument("/Reports/q1.pdf", kQ1);
    server_.addDocument("/Archive/q1.pdf", kQ2);
    server_.addDocument("/Reports/q2.pdf", kQ2);
  }
  ~DocumentWorkflowTest() override { ::KillTimer(nullptr, timer_); }

  void SetUp() override {
    ASSERT_EQ(module_.Start(), 1);
    SignIn(vtest::CmisServer::kAlice, vtest::CmisServer::kAlicePassword);
    checkInUser = CheckInUser();
    checkInUser.dialogs = &dialogs_;
    platform::SetModalTimeout(30000);
    timer_ = ::SetTimer(nullptr, 0, 20, &ActInCheckIn);
  }
  void TearDown() override {
    EXPECT_EQ(checkInUser.error, "");
    EXPECT_EQ(vhost::Problems(), std::vector<std::string>{});
  }

  // What the Sign In dialog leaves behind.
  void SignIn(const std::string& user, const std::string& password) {
    ConnectorSession* session = SessionInstance;
    session->serverUrl = server_.bindingUrl();
    session->userName = user;
    session->password = password;
    session->client = CCmisClientFactory::Instance()->getClient(server_.bindingUrl(), user, password,
                                                                server_.repositoryId(), AlfrescoOpen);
  }

  // What the browser does for a double-click on a listed document: download, then open.
  HostHandle Open(const std::string& folder, const std::string& name) {
    CmisObjectPtr listed;
    for (const CmisObjectPtr& child : SessionInstance->client->getChildren(folder)) {
      if (child->name == name) listed = child;
    }
    if (!listed) {
      ADD_FAILURE() << folder << "/" << name << " is not listed";
      return 0;
    }
    SessionInstance->currentObject = listed;
    if (!DownloadSessionDocument() || !OpenDownloadedDocument()) {
      ADD_FAILURE() << "could not open " << folder << "/" << name;
      return 0;
    }
    return host_.activeDocument();
  }

  // Bob checks a new major version in through a client of his own.
  void NewVersionAsBob(const std::string& path) {
    auto client = CCmisClientFactory::Instance()->getClient(server_.bindingUrl(), vtest::CmisServer::kBob,
                                                            vtest::CmisServer::kBobPassword, server_.repositoryId(),
                                                            AlfrescoOpen);
    CmisObjectPtr document = client->getObjectByPath(path, true);
    CmisObjectPtr copy;
    ASSERT_TRUE(document->checkOut(copy));
    ASSERT_TRUE(copy);
    copy->setLocalFilePath(Utf8ToWide(dir_.write("bob.pdf", "%PDF-1.4 bob's\n%%EOF\n")));
    ASSERT_TRUE(copy->checkIn(std::string(), true));
  }

  CmisObjectPtr Listed(const std::string& folder, const std::string& name) {
    for (const CmisObjectPtr& child : SessionInstance->client->getChildren(folder)) {
      if (child->name == name) return child;
    }
    return CmisObjectPtr();
  }

  bool Enabled(const char* button) {
    auto view = automation_.RibbonButton(button);
    return view && view->enabled;
  }
  std::string Property(const std::string& object, const std::string& id) { return server_.property(object, id); }
  std::string WorkingCopyId(const std::string& object) { return Property(object, "cmis:versionSeriesCheckedOutId"); }
  std::wstring Box(std::size_t fromEnd = 0) {
    auto boxes = host_.messageBoxes();
    return boxes.size() > fromEnd ? boxes[boxes.size() - 1 - fromEnd].text : L"(none)";
  }

  // The editor saves the document; its upload runs on a worker, and the editor goes on taking
  // input until it has ended.
  void Save(HostHandle document) {
    ASSERT_TRUE(automation_.SaveDocument(document));
    ASSERT_TRUE(automation_.WaitFor([] { return !SaveUploadRunning(); }, 20000));
  }
  bool ProgressShows(const std::wstring& text) {
    return automation_.WaitFor(
        [&] {
          auto progress = automation_.OpenProgressDialog();
          return progress && progress->text == text;
        },
        10000);
  }

  void CheckOut() {
    automation_.AnswerNextMessageBox(IDOK);
    ASSERT_TRUE(automation_.PressRibbonButton(kCheckOut));
    ASSERT_EQ(Box(), L"File checked out successfully. Remember to check this file in once you are done editing it.");
  }

  vtest::TempDir dir_;
  vtest::CmisServer server_;
  vhost::Host host_;
  vtest::LinkedModule module_;
  vhost::Automation automation_;
  vhost::DialogAutomation dialogs_;
  UINT_PTR timer_ = 0;
};

TEST_F(DocumentWorkflowTest, OpenedDocumentShowsTheCategoryAndIsRemembered) {
  const HostHandle document = Open("/Reports", "q1.pdf");
  ASSERT_NE(document, 0u);
  const std::wstring path = automation_.DocumentPath(document);
  EXPECT_EQ(vtest::readFile(WideToUtf8(path)), kQ1);
  EXPECT_EQ(theApp.OpenDocuments.count(path), 1u);
  EXPECT_EQ(automation_.ActiveCategory(), "Ribbon_Category_Vesko_Archive");
  EXPECT_TRUE(Enabled(kCheckOut));
  EXPECT_FALSE(Enabled(kCheckIn));
  EXPECT_FALSE(Enabled(kDiscard));

  const LocationList files = LoadFileEntries(AlfrescoOpen, false);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].Path, L"/Reports/q1.pdf");
  EXPECT_EQ(files[0].User, L"alice");
  EXPECT_EQ(LoadCurrentFolder(AlfrescoOpen).Path, L"/Reports");

  // Opening it again only brings it to the front.
  EXPECT_EQ(Open("/Reports", "q1.pdf"), document);
  EXPECT_EQ(host_.documents().size(), 1u);

  // A working copy the editor cannot open: nothing is registered, and the document in front
  // stays what it was.
  const CmisObjectPtr front = CurrentDocument;
  auto missing = Listed("/Reports", "q2.pdf");
  missing->setLocalFilePath(Utf8ToWide(dir_.file("gone/q2.pdf")));
  SessionInstance->currentObject = missing;
  EXPECT_FALSE(OpenDownloadedDocument());
  EXPECT_EQ(theApp.OpenDocuments.size(), 1u);
  EXPECT_EQ(CurrentDocument, front);
  EXPECT_EQ(LoadFileEntries(AlfrescoOpen, false).size(), 1u);
}

TEST_F(DocumentWorkflowTest, SameNameFromAnotherFolderGetsAPathOfItsOwn) {
  const HostHandle first = Open("/Reports", "q1.pdf");
  const HostHandle second = Open("/Archive", "q1.pdf");
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  ASSERT_NE(first, second);
  const std::wstring firstPath = automation_.DocumentPath(first);
  const std::wstring secondPath = automation_.DocumentPath(second);
  EXPECT_NE(firstPath, secondPath);
  EXPECT_EQ(vtest::readFile(WideToUtf8(firstPath)), kQ1);
  EXPECT_EQ(vtest::readFile(WideToUtf8(secondPath)), kQ2);
  EXPECT_EQ(theApp.OpenDocuments.at(firstPath)->path, "/Reports/q1.pdf");
  EXPECT_EQ(theApp.OpenDocuments.at(secondPath)->path, "/Archive/q1.pdf");
}

TEST_F(DocumentWorkflowTest, CheckOutEditSaveAndCheckInMakeTheNextVersion) {
  const struct {
    int choice;
    const char* version;
    bool major;
  } cases[] = {{res::kIdcCheckInMajor, "2.0", true}, {res::kIdcCheckInMinor, "1.1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    const std::string doc = c.major ? "/Reports/q1.pdf" : "/Reports/q2.pdf";
    const HostHandle document = Open("/Reports", c.major ? "q1.pdf" : "q2.pdf");
    ASSERT_NE(document, 0u);
    const std::wstring path = automation_.DocumentPath(document);
    CheckOut();
    EXPECT_EQ(Property(doc, "cmis:versionSeriesCheckedOutBy"), "alice");
    ASSERT_FALSE(WorkingCopyId(doc).empty());
    EXPECT_EQ(CurrentDocument->id, WorkingCopyId(doc));
    EXPECT_EQ(theApp.OpenDocuments.at(path), CurrentDocument);
    EXPECT_FALSE(Enabled(kCheckOut));
    EXPECT_TRUE(Enabled(kCheckIn));
    EXPECT_TRUE(Enabled(kDiscard));

    // The save goes into the working copy on the server.
    ASSERT_TRUE(automation_.EditDocument("edited " + std::string(c.version), document));
    Save(document);
    const std::string edited = vtest::readFile(WideToUtf8(path));
    EXPECT_NE(edited.find("edited"), std::string::npos);
    EXPECT_EQ(server_.content(WorkingCopyId(doc)), edited);

    checkInUser.acted = false;
    checkInUser.labels.clear();
    checkInUser.choice = c.choice;
    automation_.AnswerNextMessageBox(IDOK);
    ASSERT_TRUE(automation_.PressRibbonButton(kCheckIn));
    EXPECT_TRUE(checkInUser.acted);
    // The labels count on from the version that was checked out.
    EXPECT_EQ(checkInUser.labels, (std::vector<std::wstring>{L"Major Version 2.0", L"Minor Version 1.1", L"(hidden)"}));
    EXPECT_EQ(Box(), L"The document has been checked in successfully");
    EXPECT_EQ(Property(doc, "cmis:versionLabel"), c.version);
    EXPECT_EQ(server_.content(doc), edited);
    EXPECT_TRUE(WorkingCopyId(doc).empty());
    // The editor's copy now stands for the new version.
    EXPECT_TRUE(Enabled(kCheckOut));
    EXPECT_FALSE(Enabled(kCheckIn));
    EXPECT_EQ(CurrentDocument->versionLabel, c.version);
    EXPECT_EQ(theApp.OpenDocuments.at(path), CurrentDocument);
  }
}

// A held check-out opened as a recent item opens it (the document fetched by its path, then
// its working copy): after the check-in one object stands for the document in the session,
// the open-document table, the client's cache and the ribbon.
TEST_F(DocumentWorkflowTest, AfterACheckInTheDocumentTakesTheWorkingCopysPlaceEverywhere) {
  server_.checkOutAs("/Reports/q1.pdf", vtest::CmisServer::kAlice);
  const boost::shared_ptr<CCmisClient> client = SessionInstance->client;
  const CmisObjectPtr fetched = client->getObjectByPath("/Reports/q1.pdf", true);
  const CmisObjectPtr copy = HeldWorkingCopy(*fetched, client);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->id, WorkingCopyId("/Reports/q1.pdf"));
  SessionInstance->currentObject = copy;
  ASSERT_TRUE(DownloadSessionDocument());
  ASSERT_TRUE(OpenDownloadedDocument());
  const std::wstring path = automation_.DocumentPath(host_.activeDocument());
  EXPECT_TRUE(Enabled(kCheckIn));

  checkInUser.choice = res::kIdcCheckInMajor;
  automation_.AnswerNextMessageBox(IDOK);
  ASSERT_TRUE(automation_.PressRibbonButton(kCheckIn));
  EXPECT_EQ(Property("/Reports/q1.pdf", "cmis:versionLabel"), "2.0");
  const CmisObjectPtr document = CurrentDocument;
  ASSERT_TRUE(document);
  EXPECT_EQ(document->versionLabel, "2.0");
  EXPECT_FALSE(document->isVersionSeriesCheckedOut);
  EXPECT_EQ(theApp.OpenDocuments.at(path), document);
  EXPECT_EQ(SessionInstance->currentObject, document);
  EXPECT_EQ(client->findCached("/Reports/q1.pdf"), document);
  EXPECT_FALSE(Enabled(kCheckIn));
  EXPECT_TRUE(Enabled(kCheckOut));
}

TEST_F(DocumentWorkflowTest, TheCheckInDialogStaysUntilItsWorkerHasAnswered) {
  ASSERT_NE(Open("/Reports", "q1.pdf"), 0u);
  CheckOut();
  checkInUser.tryCancelWhileWorking = true;
  server_.stall("PUT", "checkin=true", std::chrono::milliseconds(300));
  automation_.AnswerNextMessageBox(IDOK);
  ASSERT_TRUE(automation_.PressRibbonButton(kCheckIn));
  EXPECT_EQ(Box(), L"The document has been checked in successfully");
  EXPECT_EQ(Property("/Reports/q1.pdf", "cmis:versionLabel"), "1.1");
}

TEST_F(DocumentWorkflowTest, DiscardPutsTheServerVersionBackInPlace) {
  const HostHandle document = Open("/Reports", "q1.pdf");
  const std::wstring path = automation_.DocumentPath(document);
  CheckOut();
  const std::string pwc = WorkingCopyId("/Reports/q1.pdf");
  automation_.AnswerNextMessageBox(IDOK);
  ASSERT_TRUE(automation_.PressRibbonButton(kDiscard));
  EXPECT_EQ(Box(), L"File checkout discarded. Other users can check out and modify this file.");
  EXPECT_FALSE(server_.exists(pwc));
  EXPECT_TRUE(WorkingCopyId("/Reports/q1.pdf").empty());
  EXPECT_TRUE(Enabled(kCheckOut));
  EXPECT_FALSE(Enabled(kCheckIn));
  EXPECT_FALSE(Enabled(kDiscard));
  ASSERT_TRUE(CurrentDocument);
  EXPECT_NE(CurrentDocument->id, pwc);
  EXPECT_EQ(CurrentDocument->localFilePath, path);
  EXPECT_EQ(theApp.OpenDocuments.at(path), CurrentDocument);
}

TEST_F(DocumentWorkflowTest, CheckOutRefusesWhatTheServerChangedOrSomebodyElseHolds) {
  ASSERT_NE(Open("/Reports", "q1.pdf"), 0u);
  const CmisObjectPtr opened = CurrentDocument;
  // A new version on the server since the document was opened.
  NewVersionAsBob("/Reports/q1.pdf");
  ASSERT_EQ(Property("/Reports/q1.pdf", "cmis:versionLabel"), "2.0");
  automation_.AnswerNextMessageBox(IDOK);
  ASSERT_TRUE(automation_.PressRibbonButton(kCheckOut));
  EXPECT_EQ(Box(),
            L"The document on the server has been updated. You cannot check it out. Please save your changes as "
            L"another copy.");
  EXPECT_EQ(CurrentDocument, opened);
  EXPECT_TRUE(WorkingCopyId("/Reports/q1.pdf").empty());

  // Another user holds the check-out.
  ASSERT_NE(Open("/Reports", "q2.pdf"), 0u);
  server_.checkOutAs("/Reports/q2.pdf", vtest::CmisServer::kBob);
  automation_.AnswerNextMessageBox(IDOK);
  ASSERT_TRUE(automation_.PressRibbonButton(kCheckOut));
  EXPECT_EQ(Box(), L"Could not check out file. Try again later.");
  EXPECT_EQ(Property("/Reports/q2.pdf", "cmis:versionSeriesCheckedOutBy"), "bob");
}

TEST_F(DocumentWorkflowTest, ClosingACheckedOutDocumentChecksInThatOne) {
  const HostHandle q1 = Open("/Reports", "q1.pdf");
  CheckOut();
  ASSERT_TRUE(automation_.EditDocument("edited q1", q1));
  const HostHandle q2 = Open("/Reports", "q2.pdf");
  ASSERT_NE(q2, q1);
  const CmisObjectPtr front = CurrentDocument;
  ASSERT_EQ(host_.activeDocument(), q2);

  automation_.AnswerNextMessageBox(IDYES);  // check in before closing?
  automation_.AnswerNextMessageBox(IDOK);   // checked in
  ASSERT_TRUE(automation_.CloseDocument(q1));
  EXPECT_TRUE(checkInUser.acted);
  EXPECT_EQ(Box(), L"The document has been checked in successfully");
  EXPECT_EQ(Box(1), L"Do you want to check the file in before closing to make changes available for other users?");
  EXPECT_EQ(Property("/Reports/q1.pdf", "cmis:versionLabel"), "1.1");
  EXPECT_NE(server_.content("/Reports/q1.pdf")->find("edited q1"), std::string::npos);
  EXPECT_EQ(Property("/Reports/q2.pdf", "cmis:versionLabel"), "1.0");
  EXPECT_EQ(theApp.OpenDocuments.size(), 1u);
  EXPECT_EQ(CurrentDocument, front);
}

TEST_F(DocumentWorkflowTest, FailuresOfTheServerKeepTheLocalCopyAndSaySo) {
  const HostHandle document = Open("/Reports", "q1.pdf");
  const std::wstring path = automation_.DocumentPath(document);
  CheckOut();

  // The upload on save fails: the local copy keeps the edit.
  server_.failOnce("PUT", "/content", 500);
  ASSERT_TRUE(automation_.EditDocument("kept locally", document));
  Save(document);
  EXPECT_EQ(Box(), L"Failed to save the document to the server");
  EXPECT_NE(vtest::readFile(WideToUtf8(path)).find("kept locally"), std::string::npos);

  // The check-in fails: the document stays checked out, and the result ends the dialog.
  server_.failOnce("PUT", "checkin=true", 500);
  automation_.AnswerNextMessageBox(IDOK);
  ASSERT_TRUE(automation_.PressRibbonButton(kCheckIn));
  EXPECT_TRUE(checkInUser.acted);
  EXPECT_EQ(Box(), L"Failed to check in file, please try later.");
  EXPECT_FALSE(WorkingCopyId("/Reports/q1.pdf").empty());
  EXPECT_EQ(Property("/Reports/q1.pdf", "cmis:versionLabel"), "1.0");
  EXPECT_TRUE(Enabled(kCheckIn));
  EXPECT_FALSE(dialogs_.Dialog(res::kDlgCheckIn).has_value());
  EXPECT_FALSE(automation_.OpenProgressDialog().has_value());
}

// A save whose upload the server holds: the editor takes input meanwhile, a second save starts
// no second upload, and Cancel ends the upload at once with 12121 and the local file kept. The
// second save's content goes up once the first upload is over.
TEST_F(DocumentWorkflowTest, TheSavesUploadRunsOnAWorkerThatCancelStops) {
  const HostHandle document = Open("/Reports", "q1.pdf");
  const std::wstring path = automation_.DocumentPath(document);
  CheckOut();
  server_.stall("PUT", "/content", std::chrono::milliseconds(30000));
  ASSERT_TRUE(automation_.EditDocument("first save", document));
  const auto saved = std::chrono::steady_clock::now();
  ASSERT_TRUE(automation_.SaveDocument(document));
  EXPECT_LT(std::chrono::steady_clock::now() - saved, std::chrono::seconds(2)) << "the save waited for its upload";
  ASSERT_TRUE(ProgressShows(L"Uploading file into server"));
  EXPECT_TRUE(SaveUploadRunning());

  ASSERT_TRUE(automation_.EditDocument("second save", document));
  ASSERT_TRUE(automation_.SaveDocument(document));
  EXPECT_EQ(RunningModuleWorkers(), 1u) << "a second upload started";

  const std::size_t boxes = host_.messageBoxes().size();
  const auto cancelled = std::chrono::steady_clock::now();
  ASSERT_TRUE(automation_.CancelProgress());
  ASSERT_TRUE(automation_.WaitFor([&] { return host_.messageBoxes().size() > boxes; }, 10000));
  EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(5));
  EXPECT_EQ(Box(), L"Failed to save the document to the server");
  EXPECT_NE(vtest::readFile(WideToUtf8(path)).find("second save"), std::string::npos);

  // Then the last save reaches the server.
  ASSERT_TRUE(automation_.WaitFor([] { return !SaveUploadRunning(); }, 20000));
  EXPECT_EQ(server_.content(WorkingCopyId("/Reports/q1.pdf")), vtest::readFile(WideToUtf8(path)));
  EXPECT_EQ(host_.messageBoxes().size(), boxes + 1);
}

// Saves of two documents made while an upload runs: each goes up once it has ended, the one
// saved first too, whatever is saved after it.
TEST_F(DocumentWorkflowTest, SavesOfTwoDocumentsMadeDuringAnUploadBothGoUp) {
  const HostHandle first = Open("/Reports", "q1.pdf");
  const HostHandle second = Open("/Reports", "q2.pdf");
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  server_.stall("PUT", "/content", std::chrono::milliseconds(1500));
  auto save = [&](HostHandle document, const std::string& text) {
    ASSERT_TRUE(automation_.ActivateDocument(document));
    ASSERT_TRUE(automation_.EditDocument(text, document));
    ASSERT_TRUE(automation_.SaveDocument(document));
  };
  save(first, "first, held");
  ASSERT_TRUE(SaveUploadRunning());
  save(second, "second, saved meanwhile");
  save(first, "first again");
  ASSERT_TRUE(automation_.WaitFor([] { return !SaveUploadRunning() && RunningModuleWorkers() == 0; }, 20000));
  EXPECT_EQ(server_.content("/Reports/q1.pdf"), vtest::readFile(WideToUtf8(automation_.DocumentPath(first))));
  EXPECT_EQ(server_.content("/Reports/q2.pdf"), vtest::readFile(WideToUtf8(automation_.DocumentPath(second))));
  EXPECT_EQ(host_.messageBoxes().size(), 0u) << WideToUtf8(Box());
}

// The upload's worker reads the document's permissions and check-out again, here to find it
// checked out by somebody else; a save made meanwhile is decided on once the upload has ended,
// not while the worker writes what it reads (the thread sanitizer sees a race otherwise).
TEST_F(DocumentWorkflowTest, ASaveDuringTheUploadIsDecidedOnOnceTheUploadHasEnded) {
  const HostHandle document = Open("/Reports", "q1.pdf");
  const CmisObjectPtr object = CurrentDocument;
  ASSERT_TRUE(object && object->canCheckOut);
  server_.checkOutAs("/Reports/q1.pdf", vtest::CmisServer::kBob);
  // The re-read's look-up of the document's folders is answered late.
  vtest::Fault fault;
  fault.method = "GET";
  fault.pattern = "/parents";
  fault.action = vtest::Fault::Action::Late;
  fault.milliseconds = 1500;
  server_.addFault(fault);
  ASSERT_TRUE(automation_.EditDocument("first save", document));
  ASSERT_TRUE(automation_.SaveDocument(document));
  ASSERT_TRUE(automation_.WaitFor([&] { return !object->canCheckOut; }, 10000)) << "the upload read nothing again";
  ASSERT_TRUE(SaveUploadRunning());
  ASSERT_TRUE(automation_.EditDocument("second save", document));
  ASSERT_TRUE(automation_.SaveDocument(document));
  automation_.AnswerNextMessageBox(IDOK);
  automation_.AnswerNextMessageBox(IDCANCEL);  // Continue
  ASSERT_TRUE(automation_.WaitFor([] { return !SaveUploadRunning() && RunningModuleWorkers() == 0; }, 20000));
  platform::PumpMessages();
  std::vector<std::wstring> boxes;
  for (const auto& box : host_.messageBoxes()) boxes.push_back(box.text.substr(0, 20));
  // The first save did not reach the server; the second is one of a copy that cannot.
  EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Failed to save the d", L"We just save it in a"}));
}

// The editor may end the Check In dialog while its worker runs (it ends every modal dialog as
// it goes): the worker's result then finds no dialog and touches nothing.
TEST_F(DocumentWorkflowTest, ACheckInWhoseDialogTheEditorEndedLeavesItsResultUnshown) {
  Open("/Reports", "q1.pdf");
  CheckOut();
  server_.stall("PUT", "checkin=true", std::chrono::milliseconds(30000));
  bool ended = false;
  checkInUser.whileWorking = [&] {
    auto progress = automation_.OpenProgressDialog();
    if (ended || !progress || progress->text != L"Checking file in to server...") return;
    ended = true;
    for (CDialog* open : platform::ModalDialogs()) open->EndDialog(IDCANCEL);
  };
  const std::size_t boxes = host_.messageBoxes().size();
  ASSERT_TRUE(automation_.PressRibbonButton(kCheckIn));
  ASSERT_TRUE(ended);
  ASSERT_TRUE(automation_.CancelProgress());
  ASSERT_TRUE(automation_.WaitFor([] { return platform::LiveWorkerCount() == 0; }, 10000));
  platform::PumpMessages();
  EXPECT_EQ(host_.messageBoxes().size(), boxes) << Box();
}

// The editor asks the ribbon's enabled states whenever it likes, also while the save's upload
// re-reads the document's permissions on its worker (the thread sanitizer sees a race here).
TEST_F(DocumentWorkflowTest, TheRibbonsStatesMayBeReadWhileTheSavesUploadRereadsThem) {
  const HostHandle document = Open("/Reports", "q1.pdf");
  CheckOut();
  for (int save = 0; save < 3; ++save) {
    ASSERT_TRUE(automation_.EditDocument("save " + std::to_string(save), document));
    ASSERT_TRUE(automation_.SaveDocument(document));
    ASSERT_TRUE(automation_.WaitFor(
        [&] {
          EXPECT_FALSE(Enabled(kCheckOut));
          EXPECT_TRUE(Enabled(kCheckIn));
          EXPECT_TRUE(Enabled(kDiscard));
          return !SaveUploadRunning();
        },
        20000));
  }
}

// The server does the work and answers late: with a short stall limit the wait for its answer
// is not cut; when the user cancels the wait, the module asks the server what it holds. Either
// way the user hears what the server did.
TEST_F(DocumentWorkflowTest, ASlowAnswerIsWaitedForAndACancelledOneAskedAfter) {
  SetStallLimit(std::chrono::seconds(1));
  struct StallLimitBack {
    ~StallLimitBack() { SetStallLimit(std::chrono::seconds(60)); }
  } back;
  const HostHandle document = Open("/Reports", "q1.pdf");
  const std::wstring path = automation_.DocumentPath(document);
  CheckOut();
  auto late = [&](const char* pattern, int ms) {
    vtest::Fault fault;
    fault.method = "PUT";
    fault.pattern = pattern;
    fault.action = vtest::Fault::Action::Late;
    fault.milliseconds = ms;
    server_.addFault(fault);
  };

  // Saves: answered after the stall limit, then not at all before the user's cancel.
  const std::size_t boxes = host_.messageBoxes().size();
  late("/content", 2500);
  ASSERT_TRUE(automation_.EditDocument("answered late", document));
  Save(document);
  EXPECT_EQ(server_.content(WorkingCopyId("/Reports/q1.pdf")), vtest::readFile(WideToUtf8(path)));
  late("/content", 30000);
  ASSERT_TRUE(automation_.EditDocument("never answered", document));
  ASSERT_TRUE(automation_.SaveDocument(document));
  ASSERT_TRUE(ProgressShows(L"Uploading file into server"));
  ASSERT_TRUE(automation_.WaitFor(
      [&] { return server_.content(WorkingCopyId("/Reports/q1.pdf"))->find("never") != std::string::npos; }, 10000));
  ASSERT_TRUE(automation_.CancelProgress());
  ASSERT_TRUE(automation_.WaitFor([] { return !SaveUploadRunning(); }, 10000));
  EXPECT_EQ(host_.messageBoxes().size(), boxes) << "a stored save was reported as failed: " << WideToUtf8(Box());

  // The check-in: its answer never comes before the cancel, but the server checked it in.
  late("checkin=true", 30000);
  bool cancelled = false;
  checkInUser.whileWorking = [&] {
    if (cancelled || !WorkingCopyId("/Reports/q1.pdf").empty()) return;
    cancelled = automation_.CancelProgress();
  };
  automation_.AnswerNextMessageBox(IDOK);
  const auto pressed = std::chrono::steady_clock::now();
  ASSERT_TRUE(automation_.PressRibbonButton(kCheckIn));
  EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(10));
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(Box(), L"The document has been checked in successfully");
  EXPECT_EQ(Property("/Reports/q1.pdf", "cmis:versionLabel"), "1.1");
  EXPECT_TRUE(Enabled(kCheckOut));
}

TEST_F(DocumentWorkflowTest, AConvertedDocumentBecomesAPdfOnTheServerAndInTheHistoryOnlyOnceCheckedIn) {
  server_.addDocument("/Reports/notes.docx", "PK notes", "application/vnd.openxmlformats-officedocument");
  const HostHandle document = Open("/Reports", "notes.docx");
  ASSERT_NE(document, 0u);
  const std::wstring path = automation_.DocumentPath(document);
  EXPECT_EQ(path.substr(path.size() - 15), L"/notes.docx.pdf");
  EXPECT_EQ(theApp.OpenDocuments.count(path), 1u);
  CheckOut();
  auto rememberedPaths = [] {
    std::vector<std::wstring> paths;
    for (const LocationEntry& entry : LoadFileEntries(AlfrescoOpen, false)) paths.push_back(entry.Path.str());
    return paths;
  };

  // A check-in that fails leaves the remembered document where it was.
  server_.failOnce("PUT", "checkin=true", 500);
  automation_.AnswerNextMessageBox(IDOK);
  ASSERT_TRUE(automation_.PressRibbonButton(kCheckIn));
  EXPECT_EQ(Box(), L"Failed to check in file, please try later.");
  EXPECT_EQ(rememberedPaths(), std::vector<std::wstring>{L"/Reports/notes.docx"});

  checkInUser.acted = false;
  automation_.AnswerNextMessageBox(IDOK);
  ASSERT_TRUE(automation_.PressRibbonButton(kCheckIn));
  EXPECT_EQ(Box(), L"The document has been checked in successfully");
  EXPECT_TRUE(server_.exists("/Reports/notes.docx.pdf"));
  EXPECT_EQ(Property("/Reports/notes.docx.pdf", "cmis:contentStreamMimeType"), "application/pdf");
  EXPECT_EQ(rememberedPaths(), std::vector<std::wstring>{L"/Reports/notes.docx.pdf"});
}

TEST_F(DocumentWorkflowTest, UploadMakesANewDocumentAndOpensItWhenAsked) {
  // As Save As hands it over: the active document's file, the folder and the new name.
  const HostHandle local = automation_.OpenDocument(dir_.write("mine.pdf", "%PDF-1.4 mine\n%%EOF\n"));
  ASSERT_NE(local, 0u);
  SessionInstance->localFilePath = automation_.DocumentPath(local);
  automation_.AnswerNextMessageBox(IDYES);
  UploadNewDocument(AlfrescoOpen, nullptr, "/Reports", "mine.pdf", 0);
  ASSERT_TRUE(automation_.WaitFor([&] { return host_.documents().size() == 2; }, 30000));
  EXPECT_EQ(Box(), L"The document 'mine.pdf' has been saved successfully. Would you like to open it now?");
  EXPECT_EQ(server_.content("/Reports/mine.pdf"), std::string("%PDF-1.4 mine\n%%EOF\n"));
  EXPECT_EQ(theApp.OpenDocuments.at(automation_.DocumentPath(host_.activeDocument()))->path, "/Reports/mine.pdf");
  EXPECT_FALSE(automation_.OpenProgressDialog().has_value());

  // The folder is gone: the upload fails, and says so.
  server_.remove("/Archive");
  UploadNewDocument(AlfrescoOpen, nullptr, "/Archive", "mine.pdf", 0);
  ASSERT_TRUE(automation_.WaitFor([&] { return !SaveUploadRunning(); }, 30000));
  EXPECT_EQ(Box(), L"Failed to save the document");
  EXPECT_FALSE(automation_.OpenProgressDialog().has_value());
}

TEST_F(DocumentWorkflowTest, BrowserOpenChecksOutWhereItMayAndAsksWhereItMustNot) {
  server_.addDocument("/Reports/notes.docx", "PK notes", "application/vnd.openxmlformats-officedocument");
  server_.checkOutAs("/Reports/q2.pdf", vtest::CmisServer::kBob);
  const std::wstring bobsQuestion =
      L"q2.pdf file has been checked out by another user.\r\nWould you like to download and open a local copy of "
      L"the document?";
  const struct {
    const char* name;
    const char* document;
    bool checkOut;
    int answer;  // 0: no question expected
    std::wstring question;
    DocumentOpenStep step;
    bool workingCopy;  // the session's current object is the working copy
  } cases[] = {
      {"open bob's document", "q2.pdf", false, 0, L"", DocumentOpenStep::Download, false},
      {"check out bob's document, yes", "q2.pdf", true, IDYES, bobsQuestion, DocumentOpenStep::Download, false},
      {"check out bob's document, no", "q2.pdf", true, IDNO, bobsQuestion, DocumentOpenStep::Stop, false},
      {"convert, no", "notes.docx", true, IDNO, L"Not a supported PDF file, do you want to convert it into PDF?",
       DocumentOpenStep::Stop, false},
      {"convert, yes: no check-out", "notes.docx", true, IDYES,
       L"Not a supported PDF file, do you want to convert it into PDF?", DocumentOpenStep::Download, false},
      {"check out", "q1.pdf", true, 0, L"", DocumentOpenStep::Download, true},
      {"check out what alice holds already: her working copy", "q1.pdf", true, 0, L"", DocumentOpenStep::Download,
       true},
      {"open what alice holds: her working copy", "q1.pdf", false, 0, L"", DocumentOpenStep::Download, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CmisObjectPtr listed = Listed("/Reports", c.document);
    ASSERT_TRUE(listed);
    SessionInstance->currentObject.reset();
    const std::size_t boxes = host_.messageBoxes().size();
    if (c.answer != 0) automation_.AnswerNextMessageBox(c.answer);
    EXPECT_EQ(PrepareDocumentOpen(listed, c.checkOut, AlfrescoOpen, nullptr), c.step);
    EXPECT_EQ(host_.messageBoxes().size(), boxes + (c.answer != 0 ? 1 : 0));
    if (c.answer != 0) {
      EXPECT_EQ(Box(), c.question);
    }
    if (c.step == DocumentOpenStep::Download) {
      ASSERT_TRUE(SessionInstance->currentObject);
      const std::string pwc = WorkingCopyId(std::string("/Reports/") + c.document);
      EXPECT_EQ(SessionInstance->currentObject->id == pwc, c.workingCopy);
      EXPECT_EQ(SessionInstance->currentObject != listed, c.workingCopy);
    }
  }
  EXPECT_TRUE(WorkingCopyId("/Reports/notes.docx").empty());
  EXPECT_EQ(Property("/Reports/q2.pdf", "cmis:versionSeriesCheckedOutBy"), "bob");
}

TEST_F(DocumentWorkflowTest, BrowserOpenOfAFailedCheckOutAsksForALocalCopy) {
  for (int answer : {IDNO, IDYES}) {
    const CmisObjectPtr listed = Listed("/Reports", "q1.pdf");
    server_.failOnce("POST", "checkedout", 500);
    automation_.AnswerNextMessageBox(answer);
    EXPECT_EQ(PrepareDocumentOpen(listed, true, AlfrescoOpen, nullptr),
              answer == IDYES ? DocumentOpenStep::Download : DocumentOpenStep::Stop);
    EXPECT_EQ(Box(), L"Check out failed, do you still want to open the document?");
    EXPECT_TRUE(WorkingCopyId("/Reports/q1.pdf").empty());
  }
  EXPECT_EQ(SessionInstance->currentObject, Listed("/Reports", "q1.pdf"));
}

TEST_F(DocumentWorkflowTest, BrowserOpenOfADeletedDocumentForgetsItAndListsAgain) {
  const HostHandle document = Open("/Reports", "q1.pdf");
  ASSERT_TRUE(automation_.CloseDocument(document));
  ASSERT_EQ(LoadFileEntries(AlfrescoOpen, false).size(), 1u);
  const CmisObjectPtr listed = Listed("/Reports", "q1.pdf");
  server_.remove("/Reports/q1.pdf");
  SessionInstance->currentObject.reset();
  EXPECT_EQ(PrepareDocumentOpen(listed, false, AlfrescoOpen, nullptr), DocumentOpenStep::ListAgain);
  EXPECT_EQ(Box(), L"Download failed");
  EXPECT_FALSE(SessionInstance->currentObject);
  // The hidden window hears of it and the remembered document goes.
  platform::PumpMessages();
  EXPECT_TRUE(LoadFileEntries(AlfrescoOpen, false).empty());
  EXPECT_FALSE(SessionInstance->client->findCached("/Reports/q1.pdf"));
}

// The check-out goes through on the server, but its working copy cannot be read back: the user
// is asked whether to open the document all the same. Yes opens the document itself as a local
// copy; No opens nothing.
TEST_F(DocumentWorkflowTest, ACheckOutWithoutItsWorkingCopyAsksAndYesOpensTheDocumentAsALocalCopy) {
  const struct {
    int answer;
    const char* name;
    const char* content;
  } cases[] = {{IDNO, "q1.pdf", kQ1}, {IDYES, "q2.pdf", kQ2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string doc = std::string("/Reports/") + c.name;
    const CmisObjectPtr listed = Listed("/Reports", c.name);
    ASSERT_TRUE(listed);
    // Every re-read of the document by its path fails; the check-out itself is not refused.
    server_.failAlways("GET", std::string("path=[^&]*") + c.name, 500);
    const std::size_t documents = host_.documents().size();
    automation_.AnswerNextMessageBox(c.answer);
    const DocumentOpenStep step = PrepareDocumentOpen(listed, true, AlfrescoOpen, nullptr);
    server_.clearFaults();
    EXPECT_EQ(Box(), L"Check out failed, do you still want to open the document?");
    EXPECT_EQ(Property(doc, "cmis:versionSeriesCheckedOutBy"), "alice");  // it did go through
    if (c.answer == IDNO) {
      EXPECT_EQ(step, DocumentOpenStep::Stop);
      continue;
    }
    ASSERT_EQ(step, DocumentOpenStep::Download);
    EXPECT_EQ(SessionInstance->currentObject, listed);
    ASSERT_TRUE(DownloadSessionDocument());
    ASSERT_TRUE(OpenDownloadedDocument());
    ASSERT_EQ(host_.documents().size(), documents + 1);
    const std::wstring path = automation_.DocumentPath(host_.activeDocument());
    EXPECT_EQ(vtest::readFile(WideToUtf8(path)), c.content);
    EXPECT_EQ(theApp.OpenDocuments.at(path), listed);
    EXPECT_NE(listed->id, WorkingCopyId(doc));
  }
}

// A server that names no holder of a check-out: Check Out and Open does not take it for
// somebody else's, asks nothing and checks nothing out; the document opens as it is.
class DocumentWorkflowWithoutHolders : public DocumentWorkflowTest {
 protected:
  static vtest::CmisServerOptions Options() {
    vtest::CmisServerOptions options;
    options.extraArguments = {"--omit-property", "cmis:versionSeriesCheckedOutBy"};
    return options;
  }
  DocumentWorkflowWithoutHolders() : DocumentWorkflowTest(Options()) {}
};

TEST_F(DocumentWorkflowWithoutHolders, CheckOutAndOpenOfADocumentCheckedOutByNobodyNamedAsksNothing) {
  server_.checkOutAs("/Reports/q1.pdf", vtest::CmisServer::kBob);
  const CmisObjectPtr listed = Listed("/Reports", "q1.pdf");
  ASSERT_TRUE(listed);
  ASSERT_TRUE(listed->isVersionSeriesCheckedOut);
  ASSERT_EQ(listed->checkedOutBy, "");
  server_.clearLog();
  const std::size_t boxes = host_.messageBoxes().size();
  ASSERT_EQ(PrepareDocumentOpen(listed, true, AlfrescoOpen, nullptr), DocumentOpenStep::Download);
  EXPECT_EQ(host_.messageBoxes().size(), boxes) << "asked: " << WideToUtf8(Box());
  EXPECT_EQ(server_.countRequests("POST", "/checkedout"), 0u);
  EXPECT_EQ(SessionInstance->currentObject, listed);
  ASSERT_TRUE(DownloadSessionDocument());
  ASSERT_TRUE(OpenDownloadedDocument());
  EXPECT_EQ(vtest::readFile(WideToUtf8(automation_.DocumentPath(host_.activeDocument()))), kQ1);
  EXPECT_EQ(Property("/Reports/q1.pdf", "cmis:versionSeriesCheckedOutBy"), "bob");
}

// A copy of somebody else's check-out cannot go back to the server: saving it says so with the
// buttons "Save as" and "Continue", uploads nothing, and "Save as" opens the Save As page.
TEST_F(DocumentWorkflowTest, SavingSomebodyElsesCheckOutOffersSaveAsAndItOpensTheSaveAsPage) {
  server_.checkOutAs("/Reports/q2.pdf", vtest::CmisServer::kBob);
  const HostHandle document = Open("/Reports", "q2.pdf");
  ASSERT_NE(document, 0u);
  ASSERT_TRUE(CurrentDocument);
  ASSERT_FALSE(CurrentDocument->canCheckIn || CurrentDocument->canCheckOut);
  server_.clearLog();
  for (int answer : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(answer == IDOK ? "save as" : "continue");
    ASSERT_TRUE(automation_.EditDocument("edited", document));
    automation_.AnswerNextMessageBox(answer);
    Save(document);
    const vhost::MessageBoxRecord box = host_.messageBoxes().back();
    EXPECT_EQ(box.text,
              L"We just save it in a temp file, and will discard it when you shut down your computer.\r\nIf you want "
              L"to save the file, please click save as.");
    std::vector<std::pair<int, std::wstring>> buttons;
    for (const auto& button : box.buttons) buttons.emplace_back(button.id, button.text);
    EXPECT_EQ(buttons, (std::vector<std::pair<int, std::wstring>>{{IDOK, L"Save as"}, {IDCANCEL, L"Continue"}}));
    EXPECT_EQ(automation_.ShownBackstagePage(), answer == IDOK ? "File_Main_FilePageSaveAs" : "");
  }
  EXPECT_EQ(server_.countRequests("PUT", ""), 0u);
  EXPECT_EQ(server_.content("/Reports/q2.pdf"), std::string(kQ2));
}

// The radio buttons' texts for the version label the document carries; an empty label offers
// None.
TEST_F(DocumentWorkflowTest, TheVersionChoicesCountOnFromTheDocumentsLabel) {
  ASSERT_NE(Open("/Reports", "q1.pdf"), 0u);
  CheckOut();
  const CmisObjectPtr copy = CurrentDocument;
  ASSERT_TRUE(copy);
  const std::string label = copy->versionLabel, checkedOutLabel = copy->checkedOutVersionLabel;
  const struct {
    const char* label;
    std::vector<std::wstring> shown;  // major, minor, None
  } cases[] = {
      {"1.0", {L"Major Version 2.0", L"Minor Version 1.1", L"(hidden)"}},
      {"1.9", {L"Major Version 2.0", L"Minor Version 1.10", L"(hidden)"}},
      {"2.10", {L"Major Version 3.0", L"Minor Version 2.11", L"(hidden)"}},
      // Without a dot the minor number is read from the label's first characters, all but one.
      {"3", {L"Major Version 4.0", L"Minor Version 3.1", L"(hidden)"}},
      {"12", {L"Major Version 13.0", L"Minor Version 12.2", L"(hidden)"}},
      {"pwc", {L"Major Version 1.0", L"Minor Version 0.1", L"(hidden)"}},
      {"abc", {L"Major Version 1.0", L"Minor Version 0.1", L"(hidden)"}},
      // No label: None, and the texts worked out from " No Version" as for "abc".
      {"", {L"Major Version 1.0", L"Minor Version 0.1", L"None"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    copy->versionLabel = c.label;
    copy->checkedOutVersionLabel.clear();
    checkInUser.acted = false;
    checkInUser.labels.clear();
    checkInUser.cancel = true;
    const std::size_t boxes = host_.messageBoxes().size();
    ASSERT_TRUE(automation_.PressRibbonButton(kCheckIn));
    EXPECT_TRUE(checkInUser.acted);
    EXPECT_EQ(checkInUser.labels, c.shown);
    EXPECT_EQ(host_.messageBoxes().size(), boxes);
  }
  copy->versionLabel = label;
  copy->checkedOutVersionLabel = checkedOutLabel;
  EXPECT_FALSE(WorkingCopyId("/Reports/q1.pdf").empty());  // nothing was checked in
}

// Check In saves the document first, and that save is its own: the edit goes up once, as the
// check-in's content, and not before it as an upload of the save.
TEST_F(DocumentWorkflowTest, CheckInSavesTheEditAndSendsItOnceWithTheCheckIn) {
  const HostHandle document = Open("/Reports", "q1.pdf");
  ASSERT_NE(document, 0u);
  const std::wstring path = automation_.DocumentPath(document);
  CheckOut();
  ASSERT_TRUE(automation_.EditDocument("edited, not saved", document));
  server_.clearLog();
  automation_.AnswerNextMessageBox(IDOK);
  ASSERT_TRUE(automation_.PressRibbonButton(kCheckIn));
  ASSERT_TRUE(automation_.WaitFor([] { return !SaveUploadRunning() && RunningModuleWorkers() == 0; }, 20000));
  EXPECT_EQ(Box(), L"The document has been checked in successfully");
  const std::string saved = vtest::readFile(WideToUtf8(path));
  EXPECT_NE(saved.find("edited, not saved"), std::string::npos) << "Check In did not save the document";
  EXPECT_EQ(server_.content("/Reports/q1.pdf"), saved);
  std::vector<std::string> puts;
  for (const vtest::LogRecord& r : server_.log()) {
    if (r.method != "PUT") continue;
    puts.push_back(r.target.find("checkin=true") != std::string::npos ? "checkin"
                                                                      : r.path().substr(r.path().rfind('/')));
  }
  EXPECT_EQ(puts, (std::vector<std::string>{"/content", "checkin"}));
}

// A server that gives no version labels. Working copies the module reaches are labelled "pwc";
// a document checked out by the user elsewhere and checked in through the document itself has
// no label: None is offered, and None checks in a minor version.
class DocumentWorkflowWithoutLabels : public DocumentWorkflowTest {
 protected:
  static vtest::CmisServerOptions Options() {
    vtest::CmisServerOptions options;
    options.extraArguments = {"--omit-property", "cmis:versionLabel"};
    return options;
  }
  DocumentWorkflowWithoutLabels() : DocumentWorkflowTest(Options()) {}
};

TEST_F(DocumentWorkflowWithoutLabels, NoneIsOfferedAndChecksInAMinorVersion) {
  ASSERT_NE(Open("/Reports", "q1.pdf"), 0u);
  server_.checkOutAs("/Reports/q1.pdf", vtest::CmisServer::kAlice);
  ASSERT_TRUE(CurrentDocument);
  ASSERT_TRUE(CurrentDocument->tryRefresh());
  EXPECT_EQ(CurrentDocument->versionLabel, "");
  ASSERT_TRUE(Enabled(kCheckIn));
  checkInUser.choice = res::kIdcCheckInNone;
  automation_.AnswerNextMessageBox(IDOK);
  ASSERT_TRUE(automation_.PressRibbonButton(kCheckIn));
  EXPECT_EQ(checkInUser.labels, (std::vector<std::wstring>{L"Major Version 1.0", L"Minor Version 0.1", L"None"}));
  EXPECT_EQ(Box(), L"The document has been checked in successfully");
  EXPECT_EQ(server_.versionLabels("/Reports/q1.pdf"), (std::vector<std::string>{"1.0", "1.1"}));
}

// A check-in the server refuses leaves the working copy where it was: still the editor's
// document, checked out and offered for check-in, and the next Check In makes the version.
TEST_F(DocumentWorkflowTest, AfterAFailedCheckInTheWorkingCopyStaysAndTheNextCheckInSucceeds) {
  const HostHandle document = Open("/Reports", "q1.pdf");
  const std::wstring path = automation_.DocumentPath(document);
  CheckOut();
  const std::string pwc = WorkingCopyId("/Reports/q1.pdf");
  const CmisObjectPtr copy = CurrentDocument;
  ASSERT_TRUE(automation_.EditDocument("edited once", document));
  Save(document);

  server_.failOnce("PUT", "checkin=true", 500);
  automation_.AnswerNextMessageBox(IDOK);
  ASSERT_TRUE(automation_.PressRibbonButton(kCheckIn));
  EXPECT_EQ(Box(), L"Failed to check in file, please try later.");
  EXPECT_EQ(WorkingCopyId("/Reports/q1.pdf"), pwc);
  EXPECT_EQ(CurrentDocument, copy);
  EXPECT_EQ(theApp.OpenDocuments.at(path), copy);
  EXPECT_EQ(copy->id, pwc);
  EXPECT_EQ(copy->localFilePath, path);
  EXPECT_TRUE(Enabled(kCheckIn));
  EXPECT_TRUE(Enabled(kDiscard));
  // The browser's listing holds the server's children, and the recent list the document.
  std::vector<std::string> listed;
  for (const CmisObjectPtr& child : SessionInstance->client->getChildren("/Reports")) listed.push_back(child->name);
  EXPECT_EQ(listed, server_.childNames("/Reports"));
  ASSERT_EQ(LoadFileEntries(AlfrescoOpen, false).size(), 1u);
  EXPECT_EQ(LoadFileEntries(AlfrescoOpen, false)[0].Path, L"/Reports/q1.pdf");

  checkInUser.acted = false;
  checkInUser.choice = res::kIdcCheckInMajor;
  automation_.AnswerNextMessageBox(IDOK);
  ASSERT_TRUE(automation_.PressRibbonButton(kCheckIn));
  EXPECT_TRUE(checkInUser.acted);
  EXPECT_EQ(Box(), L"The document has been checked in successfully");
  EXPECT_EQ(Property("/Reports/q1.pdf", "cmis:versionLabel"), "2.0");
  EXPECT_EQ(server_.content("/Reports/q1.pdf"), vtest::readFile(WideToUtf8(path)));
  EXPECT_TRUE(WorkingCopyId("/Reports/q1.pdf").empty());
  EXPECT_FALSE(Enabled(kCheckIn));
}

}  // namespace
}  // namespace vesko
