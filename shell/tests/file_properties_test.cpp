// The Document Properties dialog in the stand-in editor, on documents of cmis-server.
#include "shell/file_properties.h"
#include "documents/open_documents.h"

#include <gtest/gtest.h>

#include <functional>

#include "hostaccess/plugin_app.h"
#include "hostaccess/tests/host_connection.h"
#include "platform/host/automation.h"
#include "platform/host/diagnostics.h"
#include "platform/host/dialog_automation.h"
#include "platform/host/host.h"
#include "repository/cmis_client_factory.h"
#include "repository/connector_session.h"
#include "resources/resource_ids.h"
#include "shell/document_events.h"
#include "shell/tests/linked_module.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/temp_dir.h"

namespace vesko {
namespace {

using vtest::CmisServer;

// The server fixture stores the document under this path and the tests look it up by the same one.
// The grid is expected to show its last segment, q1.pdf, in the Name row and the whole path in the
// Path row.
constexpr const char* kPath = "/Reports/q1.pdf";
// Zero-based index into the grid's rows: Name is 0, Created By 1, Last Modified By 2, Description
// 3.
constexpr int kDescriptionRow = 3;

// The members are built before the constructor body runs and destroyed after the destructor body,
// so the module is connected to, and cut off from, a host that exists at both moments.
class FilePropertiesTest : public ::testing::Test {
 protected:
  FilePropertiesTest() {
    // TearDown compares the recorded problems with an empty list, so anything an earlier test left
    // behind has to go first.
    vhost::ClearProblems();
    vtest::ForgetModuleGlobals();
    vtest::ConnectModuleToEditor();
    // Limits how long a modal dialog may run, so a dialog nobody closes cannot hang the test. The
    // limit is not held by the fixture, hence the destructor puts INFINITE back.
    platform::SetModalTimeout(20000);
    theApp.ComputeDpiScale();
    server_.addDocument(kPath, "%PDF-1.4 q1");
    client_ = CCmisClientFactory::Instance()->getClient(server_.bindingUrl(), CmisServer::kAlice,
                                                        CmisServer::kAlicePassword, server_.repositoryId(), 2);
  }
  ~FilePropertiesTest() override {
    platform::SetModalTimeout(INFINITE);
    vtest::ForgetModuleGlobals();
  }
  void TearDown() override { EXPECT_EQ(vhost::Problems(), std::vector<std::string>{}); }

  // Asks the client on each call. A test that compares the dialog with the object's own fields
  // therefore keeps one result and passes that same object to Run.
  CmisObjectPtr Document() { return client_->getObjectByPath(kPath, true); }

  // Runs the dialog for the document; `inside` acts in it once it waits for the user.
  INT_PTR Run(const CmisObjectPtr& document, std::function<void()> inside) {
    DlgFileProperties dialog(document, nullptr);
    // Has to be queued before DoModal, which returns only once the dialog has ended. The captures
    // by reference hold because this frame stays in place until then.
    platform::PostToUiThread([&] {
      // A failed ASSERT in the callback leaves only the callback, so the check below still closes
      // the dialog and DoModal can return.
      inside();
      // A dialog the steps left open is closed, so the run always ends.
      if (dialog.Result() == -1 && dialogs_.Dialog(res::kDlgFileProperties))
        dialogs_.Close(nullptr, res::kDlgFileProperties);
    });
    return dialog.DoModal();
  }
  // Gives a copy of the grid as it is at the moment of the call, so tests call it again after an
  // edit. As it returns a value it cannot use ASSERT; without a grid it records a failure and
  // returns an empty view.
  vhost::ControlView Grid() {
    auto d = dialogs_.Dialog(res::kDlgFileProperties);
    EXPECT_TRUE(d);
    if (d)
      for (const vhost::ControlView& c : d->controls)
        if (c.id == static_cast<int>(res::kIdcPropertiesGrid)) return c;
    ADD_FAILURE() << "no grid";
    return {};
  }
  // Finds the dialog by its template among the modal dialogs now running, and returns null when
  // that dialog is not up.
  CWnd* Item(UINT id) {
    for (CDialog* d : platform::ModalDialogs())
      if (d->TemplateId() == res::kDlgFileProperties) return d->GetDlgItem(static_cast<int>(id));
    return nullptr;
  }
  bool OkEnabled() { return Item(IDOK) && Item(IDOK)->IsWindowEnabled(); }

  // Declaration order matters: automation_ is built on host_, and client_ comes last so that it is
  // released before the server it talks to.
  vhost::Host host_;
  vhost::Automation automation_{host_};
  vhost::DialogAutomation dialogs_;
  CmisServer server_;
  boost::shared_ptr<CCmisClient> client_;
};

TEST_F(FilePropertiesTest, ShowsTheEightPropertiesWithOnlyTheDescriptionOpen) {
  CmisObjectPtr doc = Document();
  // Set on the local object only and never sent to the server, so finding it in the grid shows
  // that the dialog reads the object it was given.
  doc->description = "first quarter";
  Run(doc, [&] {
    vhost::ControlView grid = Grid();
    ASSERT_EQ(grid.kind, "property grid");
    const std::vector<std::pair<std::wstring, std::string>> expected = {
        {L"Name", "q1.pdf"},
        {L"Created By", "alice"},
        {L"Last Modified By", doc->lastModifiedBy},
        {L"Description", "first quarter"},
        {L"Path", kPath},
        {L"Version Label", "1.0"},
        {L"Creation Date", doc->creationDate},
        {L"Last Modification Date", doc->lastModificationDate}};
    // An ASSERT, because the loop below indexes grid.rows by the expected count.
    ASSERT_EQ(grid.rows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(grid.rows[i].label, expected[i].first);
      // Widens byte by byte, which is right only for ASCII text; the expected values have to stay
      // within it.
      EXPECT_EQ(grid.rows[i].value, std::wstring(expected[i].second.begin(), expected[i].second.end()));
      EXPECT_EQ(grid.rows[i].description, L"");
      EXPECT_EQ(grid.rows[i].editable, i == kDescriptionRow);
    }
    EXPECT_FALSE(doc->creationDate.empty());
    EXPECT_FALSE(doc->lastModifiedBy.empty());
    EXPECT_TRUE(OkEnabled());

    // The template's settings with the dialog's own on top of them, and the frame turned into
    // the picture.
    auto* control = static_cast<CMFCPropertyGridCtrl*>(Item(res::kIdcPropertiesGrid));
    EXPECT_TRUE(control->IsHeaderCtrl());
    EXPECT_FALSE(control->IsDescriptionArea());
    EXPECT_TRUE(control->IsVSDotNetLook());
    EXPECT_FALSE(control->IsAlphabeticMode());
    EXPECT_EQ(control->GetDescriptionRows(), 0);
    EXPECT_FALSE(control->IsMarkModifiedProperties());
    HDITEM left{}, right{};
    wchar_t leftText[32] = {}, rightText[32] = {};
    left.mask = right.mask = HDI_TEXT;
    // HDI_TEXT makes GetItem write the caption into the caller's buffer, so both buffers and their
    // sizes must be set before the calls.
    left.pszText = leftText, right.pszText = rightText;
    left.cchTextMax = right.cchTextMax = 32;
    control->GetHeaderCtrl().GetItem(0, &left);
    control->GetHeaderCtrl().GetItem(1, &right);
    EXPECT_STREQ(leftText, L"Property");
    EXPECT_STREQ(rightText, L"Value");
    CWnd* icon = Item(res::kIdcPropertiesIcon);
    EXPECT_EQ(icon->GetStyle() & SS_TYPEMASK, SS_BITMAP);
    EXPECT_NE(static_cast<CStatic*>(icon)->GetBitmap(), nullptr);
  });
}

TEST_F(FilePropertiesTest, FirstColumnFollowsTheDisplayScale) {
  // The width is 150 at 96 dpi and grows with the scale: 150 * 144 / 96 = 225, and 150 * 120 / 96
  // = 187.5, where the fraction is dropped to give 187.
  for (auto [dpi, width] : {std::pair{96, 150}, {144, 225}, {120, 187}}) {
    SCOPED_TRACE(dpi);
    automation_.SetDpi(dpi);
    // The scale is kept in theApp, so it has to be computed again after the dpi changes and before
    // the dialog is built.
    theApp.ComputeDpiScale();
    Run(Document(), [&] { EXPECT_EQ(Grid().firstColumnWidth, width); });
  }
  automation_.SetDpi(96);
}

TEST_F(FilePropertiesTest, EditedDescriptionReachesTheServerAndAnUnchangedOneIsStillSent) {
  CmisObjectPtr doc = Document();
  INT_PTR result = Run(doc, [&] {
    std::string error;
    EXPECT_TRUE(
        dialogs_.EditProperty(res::kIdcPropertiesGrid, kDescriptionRow, L"Quartalszahlen \u00fcberarbeitet", &error))
        << error;
    EXPECT_TRUE(Grid().rows[kDescriptionRow].modified);
    EXPECT_TRUE(dialogs_.Click(IDOK, &error)) << error;
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(server_.property(kPath, "cmis:description"),
            "Quartalszahlen \xc3\xbc"
            "berarbeitet");

  // Drops the requests of the first run, so the PUT counted below can only come from the second
  // OK, pressed without any edit.
  server_.clearLog();
  result = Run(Document(), [&] { dialogs_.Click(IDOK); });
  EXPECT_EQ(result, IDOK);
  EXPECT_GE(server_.countRequests("PUT", "entry"), 1u);
  EXPECT_EQ(server_.property(kPath, "cmis:description"),
            "Quartalszahlen \xc3\xbc"
            "berarbeitet");
}

TEST_F(FilePropertiesTest, DocumentsThatCannotBeCheckedOutAreReadOnly) {
  CmisObjectPtr pwc;
  // Gives the working copy, which cannot be checked out again; the second document below is
  // blocked for another reason, being held by a different user.
  ASSERT_TRUE(Document()->checkOut(pwc));
  ASSERT_TRUE(pwc);
  server_.addDocument("/Reports/q2.pdf", "%PDF-1.4 q2");
  server_.checkOutAs("/Reports/q2.pdf", CmisServer::kBob);
  CmisObjectPtr othersCheckOut = client_->getObjectByPath("/Reports/q2.pdf", true);

  for (const CmisObjectPtr& doc : {pwc, othersCheckOut}) {
    SCOPED_TRACE(doc->name + " " + doc->versionLabel);
    ASSERT_FALSE(doc->canCheckOut);
    server_.clearLog();
    INT_PTR result = Run(doc, [&] {
      for (const vhost::PropertyRowView& row : Grid().rows) EXPECT_FALSE(row.enabled);
      EXPECT_FALSE(OkEnabled());
      EXPECT_FALSE(dialogs_.EditProperty(res::kIdcPropertiesGrid, kDescriptionRow, L"changed"));
      // Clicking a disabled OK reports false and leaves the dialog open, so Cancel is still there
      // to end the run.
      EXPECT_FALSE(dialogs_.Click(IDOK));
      EXPECT_TRUE(dialogs_.Click(IDCANCEL));
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(server_.countRequests("PUT", ""), 0u);
  }
}

TEST_F(FilePropertiesTest, RefusedUpdateKeepsTheDialogOpenWithTheEditedText) {
  // Only the first PUT is refused. That lets a single run of the dialog go through both the
  // failure and the successful second attempt.
  server_.failOnce("PUT", "entry", 500);
  INT_PTR result = Run(Document(), [&] {
    dialogs_.EditProperty(res::kIdcPropertiesGrid, kDescriptionRow, L"draft");
    dialogs_.Click(IDOK);
    // The click returns after the update has been tried and its box answered, so the record can be
    // read at once.
    ASSERT_EQ(automation_.MessageBoxes().size(), 1u);
    vhost::MessageBoxRecord box = automation_.MessageBoxes()[0];
    EXPECT_EQ(box.text, L"Update Properties Failed.");
    EXPECT_EQ(box.style, 0x40u);
    EXPECT_EQ(box.caption, L"Alfresco");
    EXPECT_EQ(box.owner, dialogs_.Dialog(res::kDlgFileProperties)->window);
    ASSERT_TRUE(dialogs_.Dialog(res::kDlgFileProperties));
    EXPECT_TRUE(OkEnabled());
    EXPECT_EQ(Grid().rows[kDescriptionRow].value, L"draft");
    // The refused text is only in the grid so far; the stored description is still the empty one.
    EXPECT_EQ(server_.property(kPath, "cmis:description"), "");

    dialogs_.Click(IDOK);  // the server takes it now
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(server_.property(kPath, "cmis:description"), "draft");
}

TEST_F(FilePropertiesTest, DialogClosedWhileTheFailureIsShownIsLeftAlone) {
  server_.failOnce("PUT", "entry", 500);
  // Destroys the dialog from inside its own message box, so the OK handler resumes with its window
  // gone. It must then neither end the dialog as accepted nor show another box.
  host_.SetMessageBoxAnswerer([](const vhost::MessageBoxRecord& box) {
    ::DestroyWindow(reinterpret_cast<HWND>(box.owner));  // the dialog goes while its box is up
    return 1;
  });
  INT_PTR result = Run(Document(), [&] { dialogs_.Click(IDOK); });
  EXPECT_NE(result, IDOK);
  EXPECT_EQ(automation_.MessageBoxes().size(), 1u);
}

// The ribbon's Document Properties command on the document in front, with the module started.
TEST(FilePropertiesFromTheRibbon, TheCommandShowsTheActiveServerDocument) {
  // Declared first so that it is destroyed last: the environment variables pointing into the
  // directory are restored, and the module and host are gone, before it is removed.
  vtest::TempDir dir;
  vtest::ScopedEnv keyFile("VESKO_CONNECTOR_KEY_FILE", dir.path() + "/protection.key");
  vtest::ScopedEnv tmpdir("TMPDIR", dir.path());
  vhost::ClearProblems();
  CmisServer server;
  server.addDocument(kPath, "%PDF-1.4 q1");
  vhost::Host host;
  vtest::LinkedModule module(host);
  // Start returns the result of the module's init callback, where 1 means it succeeded.
  ASSERT_EQ(module.Start(), 1);
  platform::SetModalTimeout(20000);
  vhost::Automation automation(host);
  vhost::DialogAutomation dialogs;
  // Fills the session directly instead of going through the sign-in dialog. The download and open
  // calls below work on currentObject, which makes it the document the ribbon command finds in
  // front.
  SessionInstance->client = CCmisClientFactory::Instance()->getClient(
      server.bindingUrl(), CmisServer::kAlice, CmisServer::kAlicePassword, server.repositoryId(), 2);
  SessionInstance->currentObject = SessionInstance->client->getObjectByPath(kPath, false);
  ASSERT_TRUE(DownloadSessionDocument());
  ASSERT_TRUE(OpenDownloadedDocument());

  std::vector<std::wstring> values;
  HostWindow owner = 0;
  // Queued before the button is pressed, because the press returns only after the modal dialog has
  // closed. The closure fills values and owner, which are checked afterwards.
  platform::PostToUiThread([&] {
    auto d = dialogs.Dialog(res::kDlgFileProperties);
    ASSERT_TRUE(d);
    // Collects rows from every control; the count of eight checked later means that no control but
    // the grid contributes any.
    for (const vhost::ControlView& c : d->controls)
      for (const vhost::PropertyRowView& row : c.rows) values.push_back(row.value);
    for (CDialog* modal : platform::ModalDialogs())
      if (modal->TemplateId() == res::kDlgFileProperties && modal->GetParent())
        owner = reinterpret_cast<HostWindow>(modal->GetParent()->m_hWnd);
    dialogs.EditProperty(res::kIdcPropertiesGrid, kDescriptionRow, L"from the ribbon");
    dialogs.Click(IDOK);
  });
  ASSERT_TRUE(automation.PressRibbonButton("VeskoArchive_Toolbar_ID_Document_Properties"));
  ASSERT_EQ(values.size(), 8u);
  EXPECT_EQ(values[0], L"q1.pdf");
  EXPECT_EQ(owner, HostMainWindow());
  EXPECT_EQ(server.property(kPath, "cmis:description"), "from the ribbon");
  // No fixture restores the limit for this test, so it is done by hand.
  platform::SetModalTimeout(INFINITE);
  // Unloading before the check makes problems raised during unload count too. The destructor of
  // module then skips its own Unload.
  module.Unload();
  EXPECT_EQ(vhost::Problems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vesko
