// Save As into an Alfresco folder as a user does it in the editor with the real module: the
// exported table's save-as entry opens the Sign In dialog, the browser opens in save mode on
// the server, the typed names are checked, New Folder makes a folder (and says so when the
// server refuses one), and Save uploads the active document and offers to open the server copy.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/mfc/thread.h"
#include "tests/e2e/scenario.h"
#include "tests/fixtures/cmis_server.h"

namespace vhost {
namespace {

const wchar_t* const kForbidden = L"The name can't contain any of the following characters: / \\ : * ? \" < > |";

TEST(SaveAsToAlfresco, NamesAreCheckedFoldersMadeAndTheDocumentUploaded) {
  ClearProblems();
  vtest::CmisServer server;
  server.addDocument("/Reports/Existing.pdf", "%PDF-1.4 existing\n");
  ScenarioFolder folder;
  const std::string local = folder.dir.write("Report.pdf", "%PDF-1.4 my report\n%%EOF\n");
  ScenarioEditor editor(folder.options, server.bindingUrl());
  ASSERT_TRUE(editor.loaded);
  Host& host = editor.host;
  Automation& automation = editor.automation;
  ScriptedUser user(editor.dialogs);
  std::string error;
  ASSERT_NE(automation.OpenDocument(local, &error), 0u) << error;

  auto& d = editor.dialogs;
  auto lastBox = [&] { return host.messageBoxes().empty() ? std::wstring() : host.messageBoxes().back().text; };
  auto typeAndSave = [&](const std::wstring& name) {
    d.Type(res::kIdcBrowserFileName, name, &user.error, res::kDlgFileBrowser);
    return d.Click(res::kIdcBrowserSave, nullptr, res::kDlgFileBrowser);
  };
  // Once the New Folder dialog shows: the name typed and OK.
  auto nameTheNewFolder = [&](const wchar_t* name) -> ScriptedUser::Step {
    return [&, name] {
      if (!user.Control(res::kDlgNewFolder, res::kIdcNewFolderName)) return false;
      d.Type(res::kIdcNewFolderName, name, &user.error, res::kDlgNewFolder);
      d.Click(IDOK, &user.error, res::kDlgNewFolder);
      return true;
    };
  };
  std::wstring prefilled;
  size_t rowsBeforeRefusal = 0;
  user.Start({
      user.SignInAsAlice(),
      [&] {
        int row = user.BrowserRow(L"Reports");
        if (row < 0) return false;
        prefilled = user.Control(res::kDlgFileBrowser, res::kIdcBrowserFileName)->text;
        d.DoubleClick(res::kIdcBrowserFileList, row, &user.error, res::kDlgFileBrowser);
        return true;
      },
      [&] {
        if (user.BrowserRow(L"Existing.pdf") < 0 || !user.Control(res::kDlgFileBrowser, res::kIdcBrowserSave)->enabled)
          return false;
        // Names as a table: each one stays in the browser with its message, or is not taken.
        const std::pair<const wchar_t*, const wchar_t*> refused[] = {
            {L"a|b", kForbidden},
            {L"a/b", kForbidden},
            {L"a\\b", kForbidden},
            {L"Existing.pdf",
             L"The destination already has a file named 'Existing.pdf'. You don't have permission to replace this "
             L"file."},
            {L"Existing",
             L"The destination already has a file named 'Existing.pdf'. You don't have permission to replace "
             L"this file."},
            {L"   ", L"File name is empty, failed to save it"},
        };
        for (auto [name, box] : refused) {
          const size_t before = host.messageBoxes().size();
          typeAndSave(name);
          user.Expect(host.messageBoxes().size() == before + 1 && lastBox() == box, "no refusal for " + Narrow(name));
          user.Expect(user.Control(res::kDlgFileBrowser, res::kIdcBrowserSave).has_value(),
                      "the browser closed after " + Narrow(name));
        }
        d.Type(res::kIdcBrowserFileName, L".PDF", &user.error, res::kDlgFileBrowser);
        user.Expect(!user.Control(res::kDlgFileBrowser, res::kIdcBrowserSave)->enabled, "Save is offered for .PDF");
        return true;
      },
      [&] {
        if (!user.Control(res::kDlgFileBrowser, res::kIdcBrowserNewFolder)) return false;
        d.Click(res::kIdcBrowserNewFolder, &user.error, res::kDlgFileBrowser);  // runs the New Folder dialog
        return true;
      },
      nameTheNewFolder(L"  Drafts"),
      [&] {
        if (user.BrowserRow(L"Drafts") < 0) return false;
        rowsBeforeRefusal = user.Control(res::kDlgFileBrowser, res::kIdcBrowserFileList)->items.size();
        server.failOnce("POST", "children", 500);
        d.Click(res::kIdcBrowserNewFolder, &user.error, res::kDlgFileBrowser);
        return true;
      },
      nameTheNewFolder(L"Refused"),
      [&] {
        if (d.Dialog(res::kDlgNewFolder) || !user.Control(res::kDlgFileBrowser, res::kIdcBrowserFileList)) return false;
        user.Expect(lastBox() == L"Failed to create folder", "no 13120");
        user.Expect(user.Control(res::kDlgFileBrowser, res::kIdcBrowserFileList)->items.size() == rowsBeforeRefusal,
                    "the list changed");
        automation.AnswerNextMessageBox(IDYES);  // open the server copy
        typeAndSave(L"  report  ");
        return true;
      },
  });
  EXPECT_TRUE(automation.CallTableEntry(kAlfrescoTable, 1, kSaveAsEntry, &error)) << error;
  EXPECT_TRUE(automation.WaitFor([&] { return host.documents().size() == 2; }, 30000)) << Narrow(lastBox());
  user.Stop();
  EXPECT_TRUE(user.Finished());
  EXPECT_EQ(user.error, "");

  EXPECT_EQ(prefilled, L"Report.pdf");
  EXPECT_TRUE(server.exists("/Reports/Drafts"));
  EXPECT_FALSE(server.exists("/Reports/Refused"));
  EXPECT_EQ(server.content("/Reports/report.pdf"), std::optional<std::string>("%PDF-1.4 my report\n%%EOF\n"));
  EXPECT_EQ(lastBox(), L"The document 'report.pdf' has been saved successfully. Would you like to open it now?");
  const std::wstring opened = automation.DocumentPath(host.activeDocument());
  EXPECT_NE(opened, Widen(local));
  EXPECT_NE(opened.find(L"report.pdf"), std::wstring::npos) << Narrow(opened);
  EXPECT_FALSE(d.Dialog(res::kDlgFileBrowser).has_value());
  EXPECT_TRUE(automation.WaitFor([] { return platform::LiveWorkerCount() == 0; }, 10000));
  host.UnloadPlugins();
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vhost
