// The main road as a user walks it in the editor with the real module: the exported table's
// entry opens the Sign In dialog, the user signs in to a CMIS server, browses to a folder and
// checks a PDF out and opens it, edits and saves it (the working copy on the server gets the
// edit) and checks it in as a new major version through the Check In dialog. The editor then
// restarts with the same configuration and still remembers the document and its folder.
#include <gtest/gtest.h>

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

constexpr unsigned kSignIn = 12005, kBrowser = 12008, kCheckIn = 12144;
constexpr int kUser = 12018, kPassword = 12009, kSignInButton = 12014, kFileList = 12040, kCheckOutAndOpen = 12079;
constexpr int kMajor = 12058;

// What the user does next, tried whenever the editor's loops are idle.
struct User {
  DialogAutomation* dialogs = nullptr;
  int step = 0;
  std::string error;
};
User user;

// Step 0 of each user below: once the Sign In dialog shows, moves on to step 1 (first, so that
// a loop the actions run does not act again) and signs in as alice.
void SignInAsAliceOnceShown(DialogAutomation& d, int& step, std::string* error) {
  auto signIn = d.Dialog(kSignIn);
  if (!signIn || !signIn->visible) return;
  step = 1;
  d.Type(kUser, L"alice", error, kSignIn);
  d.Type(kPassword, L"alice-test-password", error, kSignIn);
  d.Click(kSignInButton, error, kSignIn);
}

void CALLBACK Act(HWND, UINT, UINT_PTR, DWORD) {
  DialogAutomation& d = *user.dialogs;
  if (user.step == 0) {
    SignInAsAliceOnceShown(d, user.step, &user.error);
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
    if (row < 0) return;
    user.step = 3;
    d.Select(kFileList, row, &user.error, kBrowser);
    d.Click(kCheckOutAndOpen, &user.error, kBrowser);
  } else if (user.step == 4) {
    auto checkIn = d.Dialog(kCheckIn);
    if (!checkIn || !checkIn->visible) return;
    user.step = 5;
    d.Click(kMajor, &user.error, kCheckIn);
    d.Click(IDOK, &user.error, kCheckIn);
  }
}

TEST(OpenFromAlfresco, SignInCheckOutAndOpenEditSaveAndCheckInThenRestart) {
  ClearProblems();
  vtest::CmisServer server;
  server.addDocument("/Reports/q1.pdf", "%PDF-1.4 first quarter\n%%EOF\n");
  vtest::TempDir dir;
  vtest::ScopedEnv tmpdir("TMPDIR", dir.path());
  vtest::ScopedEnv keyFile("VESKO_CONNECTOR_KEY_FILE", dir.file("protection.key"));
  HostOptions options;
  options.configDirectory = dir.file("config");
  {
    Host host(options);
    host.preferences().Set(L"Plugins\\ECMServerAlfresco\\Preferences", L"ECMServerAlfresco",
                           Widen(server.bindingUrl()));
    Automation automation(host);
    DialogAutomation dialogs;
    user = User();
    user.dialogs = &dialogs;
    std::string error;
    ASSERT_NE(host.LoadPlugin(VESKO_PLUGIN_PATH, &error), nullptr) << error;

    platform::SetModalTimeout(30000);
    UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &Act);
    automation.AnswerNextMessageBox(IDOK);  // checked out
    EXPECT_TRUE(automation.CallTableEntry("Alfresco Extension HFT", 1, 0, &error)) << error;
    EXPECT_TRUE(automation.WaitFor([&] { return host.documents().size() == 1; }, 30000));
    EXPECT_EQ(user.step, 3);
    ASSERT_EQ(host.documents().size(), 1u);
    std::wstring path = automation.DocumentPath(host.activeDocument());
    EXPECT_NE(path.find(L"q1.pdf"), std::wstring::npos) << Narrow(path);
    EXPECT_EQ(vtest::readFile(Narrow(path)), "%PDF-1.4 first quarter\n%%EOF\n");
    EXPECT_EQ(server.property("/Reports/q1.pdf", "cmis:versionSeriesCheckedOutBy"), "alice");
    EXPECT_EQ(automation.ActiveCategory(), "Ribbon_Category_Vesko_Archive");
    EXPECT_TRUE(automation.RibbonButton("VeskoArchive_Toolbar_ID_Check_In")->enabled);

    ASSERT_TRUE(automation.EditDocument("edited in the editor"));
    ASSERT_TRUE(automation.SaveDocument());
    // The save's upload runs on a worker.
    ASSERT_TRUE(automation.WaitFor([] { return platform::LiveWorkerCount() == 0; }, 20000));
    const std::string edited = vtest::readFile(Narrow(path));
    const std::string pwc = server.property("/Reports/q1.pdf", "cmis:versionSeriesCheckedOutId");
    EXPECT_EQ(server.content(pwc), edited);

    user.step = 4;
    automation.AnswerNextMessageBox(IDOK);  // checked in
    ASSERT_TRUE(automation.PressRibbonButton("VeskoArchive_Toolbar_ID_Check_In", &error)) << error;
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(user.step, 5);
    EXPECT_EQ(user.error, "");
    EXPECT_EQ(server.property("/Reports/q1.pdf", "cmis:versionLabel"), "2.0");
    EXPECT_EQ(server.content("/Reports/q1.pdf"), edited);
    EXPECT_TRUE(automation.RibbonButton("VeskoArchive_Toolbar_ID_Check_Out")->enabled);
    host.UnloadPlugins();
  }
  // The editor again, with the same configuration: the document and its folder are remembered.
  Host host(options);
  auto keys = [&](const std::wstring& section) { return host.preferences().Keys(section); };
  ASSERT_EQ(keys(L"Alfresco\\UnPinned\\Files").size(), 1u);
  EXPECT_NE(keys(L"Alfresco\\UnPinned\\Files")[0].find(L"/Reports/q1.pdf"), std::wstring::npos);
  ASSERT_EQ(keys(L"Alfresco\\CurrentFolder").size(), 1u);
  EXPECT_NE(keys(L"Alfresco\\CurrentFolder")[0].find(L"/Reports"), std::wstring::npos);
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// Save As shows the same browser: a double-click on a document names the document to save and
// opens nothing; folders are still entered.
struct SaveAsUser {
  DialogAutomation* dialogs = nullptr;
  int step = 0;
  std::wstring nameAfterDoubleClick;
  std::string error;
};
SaveAsUser saveAsUser;
constexpr int kFileName = 12062;

void CALLBACK ActInSaveAs(HWND, UINT, UINT_PTR, DWORD) {
  DialogAutomation& d = *saveAsUser.dialogs;
  if (saveAsUser.step == 0) {
    SignInAsAliceOnceShown(d, saveAsUser.step, &saveAsUser.error);
    return;
  }
  auto browser = d.Dialog(kBrowser);
  if (!browser || !browser->visible) return;
  if (saveAsUser.step == 1) {
    int row = RowNamed(*browser, kFileList, L"Reports");
    if (row < 0) return;
    saveAsUser.step = 2;
    d.DoubleClick(kFileList, row, &saveAsUser.error, kBrowser);
  } else if (saveAsUser.step == 2) {
    int row = RowNamed(*browser, kFileList, L"q1.pdf");
    if (row < 0) return;
    saveAsUser.step = 3;
    d.DoubleClick(kFileList, row, &saveAsUser.error, kBrowser);
  } else if (saveAsUser.step == 3) {
    for (const ControlView& c : browser->controls)
      if (c.id == kFileName) saveAsUser.nameAfterDoubleClick = c.text;
    saveAsUser.step = 4;
    d.Close(&saveAsUser.error, kBrowser);
  }
}

TEST(OpenFromAlfresco, ASaveAsBrowserNamesTheDocumentInsteadOfOpeningIt) {
  ClearProblems();
  vtest::CmisServer server;
  server.addDocument("/Reports/q1.pdf", "%PDF-1.4 first quarter\n%%EOF\n");
  vtest::TempDir dir;
  vtest::ScopedEnv tmpdir("TMPDIR", dir.path());
  vtest::ScopedEnv keyFile("VESKO_CONNECTOR_KEY_FILE", dir.file("protection.key"));
  HostOptions options;
  options.configDirectory = dir.file("config");
  Host host(options);
  host.preferences().Set(L"Plugins\\ECMServerAlfresco\\Preferences", L"ECMServerAlfresco", Widen(server.bindingUrl()));
  Automation automation(host);
  DialogAutomation dialogs;
  saveAsUser = SaveAsUser();
  saveAsUser.dialogs = &dialogs;
  std::string error;
  ASSERT_NE(host.LoadPlugin(VESKO_PLUGIN_PATH, &error), nullptr) << error;
  ASSERT_NE(automation.OpenDocument(dir.write("mine.pdf", "%PDF-1.4 mine\n%%EOF\n"), &error), 0u) << error;

  platform::SetModalTimeout(30000);
  UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &ActInSaveAs);
  EXPECT_TRUE(automation.CallTableEntry("Alfresco Extension HFT", 1, 1, &error)) << error;
  EXPECT_TRUE(automation.WaitFor([&] { return saveAsUser.step == 4 && !dialogs.Dialog(kBrowser); }, 30000));
  ::KillTimer(nullptr, timer);
  EXPECT_EQ(saveAsUser.error, "");
  EXPECT_EQ(saveAsUser.nameAfterDoubleClick, L"q1.pdf");
  EXPECT_EQ(host.documents().size(), 1u);  // only the user's own document
  EXPECT_TRUE(server.property("/Reports/q1.pdf", "cmis:versionSeriesCheckedOutBy").empty());
  host.UnloadPlugins();
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// A document deleted on the server after the folder was listed: "Download failed", nothing
// opens, and the folder is listed again without it.
struct GoneUser {
  DialogAutomation* dialogs = nullptr;
  vtest::CmisServer* server = nullptr;
  int step = 0;
  std::string error;
};
GoneUser goneUser;

void CALLBACK ActOnGoneDocument(HWND, UINT, UINT_PTR, DWORD) {
  DialogAutomation& d = *goneUser.dialogs;
  if (goneUser.step == 0) {
    SignInAsAliceOnceShown(d, goneUser.step, &goneUser.error);
    return;
  }
  auto browser = d.Dialog(kBrowser);
  if (!browser || !browser->visible) return;
  if (goneUser.step == 1) {
    int row = RowNamed(*browser, kFileList, L"Reports");
    if (row < 0) return;
    goneUser.step = 2;
    d.DoubleClick(kFileList, row, &goneUser.error, kBrowser);
  } else if (goneUser.step == 2) {
    int row = RowNamed(*browser, kFileList, L"q1.pdf");
    if (row < 0) return;
    goneUser.step = 3;
    goneUser.server->remove("/Reports/q1.pdf");
    goneUser.server->clearLog();
    d.DoubleClick(kFileList, row, &goneUser.error, kBrowser);
  } else if (goneUser.step == 3) {
    if (RowNamed(*browser, kFileList, L"q1.pdf") >= 0 || RowNamed(*browser, kFileList, L"q2.pdf") < 0) return;
    goneUser.step = 4;
    d.Close(&goneUser.error, kBrowser);
  }
}

TEST(OpenFromAlfresco, ADocumentDeletedAfterTheListingIsReportedAndTheFolderListedAgain) {
  ClearProblems();
  vtest::CmisServer server;
  server.addDocument("/Reports/q1.pdf", "%PDF-1.4 first quarter\n%%EOF\n");
  server.addDocument("/Reports/q2.pdf", "%PDF-1.4 second quarter\n%%EOF\n");
  vtest::TempDir dir;
  vtest::ScopedEnv tmpdir("TMPDIR", dir.path());
  vtest::ScopedEnv keyFile("VESKO_CONNECTOR_KEY_FILE", dir.file("protection.key"));
  HostOptions options;
  options.configDirectory = dir.file("config");
  Host host(options);
  host.preferences().Set(L"Plugins\\ECMServerAlfresco\\Preferences", L"ECMServerAlfresco", Widen(server.bindingUrl()));
  Automation automation(host);
  DialogAutomation dialogs;
  goneUser = GoneUser();
  goneUser.dialogs = &dialogs;
  goneUser.server = &server;
  std::string error;
  ASSERT_NE(host.LoadPlugin(VESKO_PLUGIN_PATH, &error), nullptr) << error;

  platform::SetModalTimeout(30000);
  UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &ActOnGoneDocument);
  automation.AnswerNextMessageBox(IDOK);  // Download failed
  EXPECT_TRUE(automation.CallTableEntry("Alfresco Extension HFT", 1, 0, &error)) << error;
  EXPECT_TRUE(automation.WaitFor([&] { return goneUser.step == 4 && !dialogs.Dialog(kBrowser); }, 30000));
  ::KillTimer(nullptr, timer);
  EXPECT_EQ(goneUser.error, "");
  EXPECT_EQ(goneUser.step, 4);
  ASSERT_FALSE(automation.MessageBoxes().empty());
  EXPECT_EQ(automation.MessageBoxes().back().text, L"Download failed");
  EXPECT_TRUE(host.documents().empty());
  // The listing that followed no longer shows the document (the user closed the browser only
  // once it showed q2.pdf without q1.pdf).
  host.UnloadPlugins();
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vhost
