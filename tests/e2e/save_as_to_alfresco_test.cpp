// Save As into an Alfresco folder as a user does it in the editor with the real module: the
// exported table's save-as entry opens the Sign In dialog, the browser opens in save mode on
// the server, the typed names are checked, New Folder makes a folder (and says so when the
// server refuses one), and Save uploads the active document and offers to open the server copy.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/host/automation.h"
#include "platform/host/dialog_automation.h"
#include "platform/host/plugin_loader.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/thread.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/temp_dir.h"

namespace vhost {
namespace {

constexpr unsigned kSignIn = 12005, kBrowser = 12008, kNewFolder = 12131;
constexpr int kUser = 12018, kPassword = 12009, kSignInButton = 12014, kFileList = 12040;
constexpr int kNewFolderButton = 12026, kSave = 12028, kFileName = 12062, kFolderName = 12084;

const wchar_t* const kForbidden = L"The name can't contain any of the following characters: / \\ : * ? \" < > |";

// The user's next step, tried whenever the editor's loops are idle. A step runs once its
// dialog shows; it may open a dialog of its own, whose loop then runs the next step.
struct User {
  DialogAutomation* dialogs = nullptr;
  std::vector<std::function<bool()>> steps;  // true: done, go on
  std::size_t next = 0;
  std::string error;
};
User user;

void CALLBACK Act(HWND, UINT, UINT_PTR, DWORD) {
  if (user.next >= user.steps.size()) return;
  std::size_t step = user.next;
  user.next = step + 1;  // before running: a step may start a nested loop that runs the next
  if (!user.steps[step]()) user.next = step;
}

// A control of a dialog the user can work in now: shown, and not disabled by a box it owns.
std::optional<ControlView> Control(unsigned dialogId, int id) {
  auto d = user.dialogs->Dialog(dialogId);
  if (d && d->visible && ::IsWindowEnabled(reinterpret_cast<HWND>(d->window)))
    for (const ControlView& c : d->controls)
      if (c.id == id) return c;
  return std::nullopt;
}

int RowNamed(int controlId, const std::wstring& name) {
  if (auto list = Control(kBrowser, controlId))
    for (std::size_t i = 0; i < list->items.size(); ++i)
      if (list->items[i] == name) return static_cast<int>(i);
  return -1;
}

TEST(SaveAsToAlfresco, NamesAreCheckedFoldersMadeAndTheDocumentUploaded) {
  ClearProblems();
  vtest::CmisServer server;
  server.addDocument("/Reports/Existing.pdf", "%PDF-1.4 existing\n");
  vtest::TempDir dir;
  vtest::ScopedEnv tmpdir("TMPDIR", dir.path());
  vtest::ScopedEnv keyFile("VESKO_CONNECTOR_KEY_FILE", dir.file("protection.key"));
  const std::string local = dir.write("Report.pdf", "%PDF-1.4 my report\n%%EOF\n");
  HostOptions options;
  options.configDirectory = dir.file("config");
  Host host(options);
  host.preferences().Set(L"Plugins\\ECMServerAlfresco\\Preferences", L"ECMServerAlfresco", Widen(server.bindingUrl()));
  Automation automation(host);
  DialogAutomation dialogs;
  std::string error;
  ASSERT_NE(host.LoadPlugin(VESKO_PLUGIN_PATH, &error), nullptr) << error;
  ASSERT_NE(automation.OpenDocument(local, &error), 0u) << error;

  auto& d = dialogs;
  auto lastBox = [&] { return host.messageBoxes().empty() ? std::wstring() : host.messageBoxes().back().text; };
  auto expect = [&](bool ok, const std::string& what) {
    if (!ok && user.error.empty()) user.error = what;
  };
  auto typeAndSave = [&](const std::wstring& name) {
    d.Type(kFileName, name, &user.error, kBrowser);
    return d.Click(kSave, nullptr, kBrowser);
  };
  std::wstring prefilled;
  size_t rowsBeforeRefusal = 0;
  user = User();
  user.dialogs = &dialogs;
  user.steps = {
      [&] {
        if (!Control(kSignIn, kUser)) return false;
        d.Type(kUser, L"alice", &user.error, kSignIn);
        d.Type(kPassword, L"alice-test-password", &user.error, kSignIn);
        d.Click(kSignInButton, &user.error, kSignIn);
        return true;
      },
      [&] {
        int row = RowNamed(kFileList, L"Reports");
        if (row < 0) return false;
        prefilled = Control(kBrowser, kFileName)->text;
        d.DoubleClick(kFileList, row, &user.error, kBrowser);
        return true;
      },
      [&] {
        if (RowNamed(kFileList, L"Existing.pdf") < 0 || !Control(kBrowser, kSave)->enabled) return false;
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
          expect(host.messageBoxes().size() == before + 1 && lastBox() == box, "no refusal for " + Narrow(name));
          expect(Control(kBrowser, kSave).has_value(), "the browser closed after " + Narrow(name));
        }
        d.Type(kFileName, L".PDF", &user.error, kBrowser);
        expect(!Control(kBrowser, kSave)->enabled, "Save is offered for .PDF");
        return true;
      },
      [&] {
        if (!Control(kBrowser, kNewFolderButton)) return false;
        d.Click(kNewFolderButton, &user.error, kBrowser);  // runs the New Folder dialog
        return true;
      },
      [&] {
        if (!Control(kNewFolder, kFolderName)) return false;
        d.Type(kFolderName, L"  Drafts", &user.error, kNewFolder);
        d.Click(IDOK, &user.error, kNewFolder);
        return true;
      },
      [&] {
        if (RowNamed(kFileList, L"Drafts") < 0) return false;
        rowsBeforeRefusal = Control(kBrowser, kFileList)->items.size();
        server.failOnce("POST", "children", 500);
        d.Click(kNewFolderButton, &user.error, kBrowser);
        return true;
      },
      [&] {
        if (!Control(kNewFolder, kFolderName)) return false;
        d.Type(kFolderName, L"Refused", &user.error, kNewFolder);
        d.Click(IDOK, &user.error, kNewFolder);
        return true;
      },
      [&] {
        if (user.dialogs->Dialog(kNewFolder) || !Control(kBrowser, kFileList)) return false;
        expect(lastBox() == L"Failed to create folder", "no 13120");
        expect(Control(kBrowser, kFileList)->items.size() == rowsBeforeRefusal, "the list changed");
        automation.AnswerNextMessageBox(IDYES);  // open the server copy
        typeAndSave(L"  report  ");
        return true;
      },
  };
  platform::SetModalTimeout(30000);
  UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &Act);
  EXPECT_TRUE(automation.CallTableEntry("Alfresco Extension HFT", 1, 1, &error)) << error;
  EXPECT_TRUE(automation.WaitFor([&] { return host.documents().size() == 2; }, 30000)) << Narrow(lastBox());
  ::KillTimer(nullptr, timer);
  EXPECT_EQ(user.next, user.steps.size());
  EXPECT_EQ(user.error, "");

  EXPECT_EQ(prefilled, L"Report.pdf");
  EXPECT_TRUE(server.exists("/Reports/Drafts"));
  EXPECT_FALSE(server.exists("/Reports/Refused"));
  EXPECT_EQ(server.content("/Reports/report.pdf"), std::optional<std::string>("%PDF-1.4 my report\n%%EOF\n"));
  EXPECT_EQ(lastBox(), L"The document 'report.pdf' has been saved successfully. Would you like to open it now?");
  const std::wstring opened = automation.DocumentPath(host.activeDocument());
  EXPECT_NE(opened, Widen(local));
  EXPECT_NE(opened.find(L"report.pdf"), std::wstring::npos) << Narrow(opened);
  EXPECT_FALSE(dialogs.Dialog(kBrowser).has_value());
  EXPECT_TRUE(automation.WaitFor([] { return platform::LiveWorkerCount() == 0; }, 10000));
  host.UnloadPlugins();
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vhost
