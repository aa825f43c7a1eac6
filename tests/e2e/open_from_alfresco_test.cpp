// The main road as a user walks it in the editor with the real module: the exported table's
// entry opens the Sign In dialog, the user signs in to a CMIS server, browses to a folder and
// checks a PDF out and opens it, edits and saves it (the working copy on the server gets the
// edit) and checks it in as a new major version through the Check In dialog. The editor then
// restarts with the same configuration and still remembers the document and its folder.
#include <gtest/gtest.h>

#include "tests/e2e/scenario.h"
#include "tests/fixtures/cmis_server.h"

namespace vhost {
namespace {

// The server and the scenario's folder; what the editor noticed is looked at once the test's
// editors have gone.
class OpenFromAlfresco : public ::testing::Test {
 protected:
  OpenFromAlfresco() {
    ClearProblems();
    server_.addDocument("/Reports/q1.pdf", "%PDF-1.4 first quarter\n%%EOF\n");
  }
  void TearDown() override { EXPECT_EQ(Problems(), std::vector<std::string>{}); }

  ScenarioFolder folder_;  // first: TMPDIR comes back after everything else has gone
  vtest::CmisServer server_;
};

TEST_F(OpenFromAlfresco, SignInCheckOutAndOpenEditSaveAndCheckInThenRestart) {
  {
    ScenarioEditor editor(folder_.options, server_.bindingUrl());
    ASSERT_TRUE(editor.loaded);
    Host& host = editor.host;
    Automation& automation = editor.automation;
    ScriptedUser user(editor.dialogs);
    std::string error;

    user.Start({
        user.SignInAsAlice(), user.DoubleClickRow(L"Reports"),
        user.SelectRowAndClick(L"q1.pdf", res::kIdcBrowserCheckOutAndOpen),
        user.CheckIn(res::kIdcCheckInMajor),  // once the check-in below shows its dialog
    });
    automation.AnswerNextMessageBox(IDOK);  // checked out
    EXPECT_TRUE(automation.CallTableEntry(kAlfrescoTable, 1, kOpenEntry, &error)) << error;
    EXPECT_TRUE(automation.WaitFor([&] { return host.documents().size() == 1; }, 30000));
    EXPECT_EQ(user.StepsDone(), 3u);
    ASSERT_EQ(host.documents().size(), 1u);
    std::wstring path = automation.DocumentPath(host.activeDocument());
    EXPECT_NE(path.find(L"q1.pdf"), std::wstring::npos) << Narrow(path);
    EXPECT_EQ(vtest::readFile(Narrow(path)), "%PDF-1.4 first quarter\n%%EOF\n");
    EXPECT_EQ(server_.property("/Reports/q1.pdf", "cmis:versionSeriesCheckedOutBy"), "alice");
    EXPECT_EQ(automation.ActiveCategory(), "Ribbon_Category_Vesko_Archive");
    EXPECT_TRUE(automation.RibbonButton(kCheckInButton)->enabled);

    const std::string edited = EditAndSave(automation, "edited in the editor");
    const std::string pwc = server_.property("/Reports/q1.pdf", "cmis:versionSeriesCheckedOutId");
    EXPECT_EQ(server_.content(pwc), edited);

    automation.AnswerNextMessageBox(IDOK);  // checked in
    ASSERT_TRUE(automation.PressRibbonButton(kCheckInButton, &error)) << error;
    user.Stop();
    EXPECT_TRUE(user.Finished());
    EXPECT_EQ(user.error, "");
    EXPECT_EQ(server_.property("/Reports/q1.pdf", "cmis:versionLabel"), "2.0");
    EXPECT_EQ(server_.content("/Reports/q1.pdf"), edited);
    EXPECT_TRUE(automation.RibbonButton(kCheckOutButton)->enabled);
  }
  // The editor again, with the same configuration: the document and its folder are remembered.
  Host host(folder_.options);
  auto keys = [&](const std::wstring& section) { return host.preferences().Keys(section); };
  ASSERT_EQ(keys(L"Alfresco\\UnPinned\\Files").size(), 1u);
  EXPECT_NE(keys(L"Alfresco\\UnPinned\\Files")[0].find(L"/Reports/q1.pdf"), std::wstring::npos);
  ASSERT_EQ(keys(L"Alfresco\\CurrentFolder").size(), 1u);
  EXPECT_NE(keys(L"Alfresco\\CurrentFolder")[0].find(L"/Reports"), std::wstring::npos);
}

// Save As shows the same browser: a double-click on a document names the document to save and
// opens nothing; folders are still entered.
TEST_F(OpenFromAlfresco, ASaveAsBrowserNamesTheDocumentInsteadOfOpeningIt) {
  ScenarioEditor editor(folder_.options, server_.bindingUrl());
  ASSERT_TRUE(editor.loaded);
  ScriptedUser user(editor.dialogs);
  std::string error;
  ASSERT_NE(editor.automation.OpenDocument(folder_.dir.write("mine.pdf", "%PDF-1.4 mine\n%%EOF\n"), &error), 0u)
      << error;

  std::wstring nameAfterDoubleClick;
  user.Start({
      user.SignInAsAlice(),
      user.DoubleClickRow(L"Reports"),
      user.DoubleClickRow(L"q1.pdf"),
      [&] {
        auto name = user.Control(res::kDlgFileBrowser, res::kIdcBrowserFileName);
        if (!name) return false;
        nameAfterDoubleClick = name->text;
        editor.dialogs.Close(&user.error, res::kDlgFileBrowser);
        return true;
      },
  });
  RunEntryUntilTheBrowserCloses(editor.automation, user, kSaveAsEntry);
  EXPECT_EQ(nameAfterDoubleClick, L"q1.pdf");
  EXPECT_EQ(editor.host.documents().size(), 1u);  // only the user's own document
  EXPECT_TRUE(server_.property("/Reports/q1.pdf", "cmis:versionSeriesCheckedOutBy").empty());
}

// A document deleted on the server after the folder was listed: "Download failed", nothing
// opens, and the folder is listed again without it.
TEST_F(OpenFromAlfresco, ADocumentDeletedAfterTheListingIsReportedAndTheFolderListedAgain) {
  server_.addDocument("/Reports/q2.pdf", "%PDF-1.4 second quarter\n%%EOF\n");
  ScenarioEditor editor(folder_.options, server_.bindingUrl());
  ASSERT_TRUE(editor.loaded);
  ScriptedUser user(editor.dialogs);

  const ScriptedUser::Step openQ1 = user.DoubleClickRow(L"q1.pdf");
  user.Start({
      user.SignInAsAlice(),
      user.DoubleClickRow(L"Reports"),
      [&] {
        if (user.BrowserRow(L"q1.pdf") < 0) return false;
        server_.remove("/Reports/q1.pdf");
        server_.clearLog();
        return openQ1();
      },
      user.CloseBrowserWhen([&] { return user.BrowserRow(L"q1.pdf") < 0 && user.BrowserRow(L"q2.pdf") >= 0; }),
  });
  editor.automation.AnswerNextMessageBox(IDOK);  // Download failed
  RunEntryUntilTheBrowserCloses(editor.automation, user, kOpenEntry);
  EXPECT_TRUE(user.Finished());
  ASSERT_FALSE(editor.automation.MessageBoxes().empty());
  EXPECT_EQ(editor.automation.MessageBoxes().back().text, L"Download failed");
  EXPECT_TRUE(editor.host.documents().empty());
  // The listing that followed no longer shows the document (the user closed the browser only
  // once it showed q2.pdf without q1.pdf).
}

}  // namespace
}  // namespace vhost
