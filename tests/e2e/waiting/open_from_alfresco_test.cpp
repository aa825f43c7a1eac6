// Open from Alfresco as a user does it: the exported table's entry opens the Sign In dialog,
// the user signs in to a CMIS server, browses to a folder and opens a PDF, which the editor
// then shows as a local working copy.
#include <gtest/gtest.h>

#include "platform/host/automation.h"
#include "platform/host/dialog_automation.h"
#include "platform/host/plugin_loader.h"
#include "platform/mfc/dialog.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/temp_dir.h"

namespace vhost {
namespace {

// Plays one user through a small state machine. A 20 ms timer calls `Act` in whatever message loop
// is running, including those of the modal dialogs that the table entry opens. `Act` and the test
// share the global `user`: the test sets its `dialogs` before starting the timer, and reads `step`
// and `error` after stopping it.
constexpr unsigned kSignIn = 12005, kBrowser = 12008;
constexpr int kUser = 12018, kPassword = 12009, kSignInButton = 12014, kFileList = 12040;

// What the user does next, tried whenever the editor's loops are idle.
struct User {
  DialogAutomation* dialogs = nullptr;
  // 0 waits to sign in, 1 to open Reports, 2 to open q1.pdf; 3 means everything was done.
  int step = 0;
  std::string error;
};
User user;

// Gives -1 both when the control is missing and when no row has the name, so `Act` just waits for
// the next tick.
int RowNamed(const DialogView& dialog, int controlId, const std::wstring& name) {
  for (const ControlView& c : dialog.controls)
    if (c.id == controlId)
      for (std::size_t i = 0; i < c.items.size(); ++i)
        if (c.items[i] == name) return static_cast<int>(i);
  return -1;
}

void CALLBACK Act(HWND, UINT, UINT_PTR, DWORD) {
  DialogAutomation& d = *user.dialogs;
  if (user.step == 0) {
    auto signIn = d.Dialog(kSignIn);
    if (!signIn || !signIn->visible) return;
    // The step advances before the actions because a click may start a nested loop in which `Act`
    // runs again; still at 0, it would sign in a second time.
    user.step = 1;
    d.Type(kUser, L"alice", &user.error, kSignIn);
    d.Type(kPassword, L"alice-test-password", &user.error, kSignIn);
    d.Click(kSignInButton, &user.error, kSignIn);
  } else if (user.step == 1) {
    auto browser = d.Dialog(kBrowser);
    if (!browser || !browser->visible) return;
    int row = RowNamed(*browser, kFileList, L"Reports");
    if (row < 0) return;
    user.step = 2;
    d.DoubleClick(kFileList, row, &user.error, kBrowser);
  } else if (user.step == 2) {
    auto browser = d.Dialog(kBrowser);
    if (!browser || !browser->visible) return;
    int row = RowNamed(*browser, kFileList, L"q1.pdf");
    // After the double-click the list may still show the root, so this waits until the listing of
    // Reports has arrived.
    if (row < 0) return;
    user.step = 3;
    d.DoubleClick(kFileList, row, &user.error, kBrowser);
  }
}

TEST(OpenFromAlfresco, SignsInBrowsesAndOpensADocumentAsALocalCopy) {
  ClearProblems();
  vtest::CmisServer server;
  server.addDocument("/Reports/q1.pdf", "%PDF-1.4 first quarter\n%%EOF\n");
  vtest::TempDir dir;
  HostOptions options;
  options.configDirectory = dir.file("config");
  Host host(options);
  host.preferences().Set(L"Plugins\\ECMServerAlfresco\\Preferences", L"ECMServerAlfresco",
                         Widen(server.bindingUrl()));
  Automation automation(host);
  DialogAutomation dialogs;
  user.dialogs = &dialogs;
  std::string error;
  ASSERT_NE(host.LoadPlugin(VESKO_PLUGIN_PATH, &error), nullptr) << error;

  platform::SetModalTimeout(30000);
  UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &Act);
  EXPECT_TRUE(automation.CallTableEntry("Alfresco Extension HFT", 1, 0, &error)) << error;
  // The document may open only after the entry has returned, so the loop is pumped until it is
  // there.
  EXPECT_TRUE(automation.WaitFor([&] { return host.documents().size() == 1; }, 30000));
  ::KillTimer(nullptr, timer);
  EXPECT_EQ(user.error, "");
  EXPECT_EQ(user.step, 3);

  ASSERT_EQ(host.documents().size(), 1u);
  std::wstring path = automation.DocumentPath(host.activeDocument());
  EXPECT_NE(path.find(L"q1.pdf"), std::wstring::npos) << Narrow(path);
  EXPECT_EQ(vtest::readFile(Narrow(path)), "%PDF-1.4 first quarter\n%%EOF\n");
  auto checkOut = automation.RibbonButton("VeskoArchive_Toolbar_ID_Check_Out");
  ASSERT_TRUE(checkOut.has_value());
  // The module's tab is hidden at init, so a visible category shows that opening the document
  // revealed it.
  EXPECT_TRUE(checkOut->categoryVisible);
  EXPECT_EQ(automation.ActiveCategory(), "Ribbon_Category_Vesko_Archive");
  host.UnloadPlugins();
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vhost
