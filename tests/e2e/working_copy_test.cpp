// The real module keeps what the user saved: a save the server refused stays in the working
// copy when the document is closed, the editor restarts and the document is opened again from
// the recent list; the user is told, and the next save sends it. A working copy that cannot be
// written after Check Out and Open says so.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/host/automation.h"
#include "platform/host/dialog_automation.h"
#include "platform/host/plugin_loader.h"
#include "platform/mfc/dialog.h"
#include "platform/win/files.h"
#include "repository/protection.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/scoped.h"
#include "tests/fixtures/temp_dir.h"

namespace vhost {
namespace {

const std::string kRecentList = "Ribbon_Recent_File_List_ID_ALFRESCO";

// Opens the first recent item; false when no document opened.
bool OpenFirstRecentItem(Host& host, Automation& automation) {
  std::string error;
  if (!automation.OpenRecentItem(kRecentList, 0, &error)) {
    ADD_FAILURE() << error;
    return false;
  }
  return automation.WaitFor([&] { return host.documents().size() == 1 && !automation.OpenProgressDialog(); }, 30000);
}

TEST(WorkingCopy, ASaveTheServerRefusedSurvivesARestartAndGoesWithTheNextSave) {
  ClearProblems();
  vtest::CmisServer server;
  server.addDocument("/Reports/q1.pdf", "%PDF-1.4 first quarter\n%%EOF\n");
  vtest::TempDir dir;
  vtest::ScopedEnv tmpdir("TMPDIR", dir.path());
  vtest::ScopedEnv keyFile("VESKO_CONNECTOR_KEY_FILE", dir.file("protection.key"));
  HostOptions options;
  options.configDirectory = dir.file("config");
  const std::wstring s = L"#{SMX}";
  const std::wstring key = L"alice" + s + vesko::ProtectValue(Widen(vtest::CmisServer::kAlicePassword)) + s +
                           Widen(server.bindingUrl()) + s + Widen(server.repositoryId()) + s + L"alice" + s +
                           L"/Reports/q1.pdf" + s + L"2";
  std::string path, edited;
  {
    Host host(options);
    host.preferences().Set(L"Alfresco\\UnPinned\\Files", key, L"10");
    Automation automation(host);
    std::string error;
    ASSERT_NE(host.LoadPlugin(VESKO_PLUGIN_PATH, &error), nullptr) << error;
    ASSERT_TRUE(OpenFirstRecentItem(host, automation));
    path = Narrow(automation.DocumentPath(host.activeDocument()));
    ASSERT_TRUE(automation.EditDocument("edited while the server refused"));
    server.failOnce("PUT", "/content", 500);
    ASSERT_TRUE(automation.SaveDocument());
    ASSERT_TRUE(automation.WaitFor([&] { return !host.messageBoxes().empty(); }, 20000));  // the upload's worker
    EXPECT_EQ(host.messageBoxes().back().text, L"Failed to save the document to the server");
    edited = vtest::readFile(path);
    ASSERT_TRUE(automation.CloseDocument());
    host.UnloadPlugins();
  }
  ASSERT_NE(edited, *server.content("/Reports/q1.pdf"));

  Host host(options);
  Automation automation(host);
  std::string error;
  ASSERT_NE(host.LoadPlugin(VESKO_PLUGIN_PATH, &error), nullptr) << error;
  server.clearLog();
  ASSERT_TRUE(OpenFirstRecentItem(host, automation));
  EXPECT_EQ(Narrow(automation.DocumentPath(host.activeDocument())), path);
  EXPECT_EQ(vtest::readFile(path), edited);
  EXPECT_EQ(server.countRequests("GET", "/content\\?"), 0u);
  ASSERT_EQ(host.messageBoxes().size(), 1u);
  EXPECT_EQ(host.messageBoxes()[0].text,
            L"This document holds changes that are not on the server yet, so it was opened as you left it. Save it "
            L"to send them to the server.");

  ASSERT_TRUE(automation.SaveDocument());
  EXPECT_TRUE(automation.WaitFor([&] { return *server.content("/Reports/q1.pdf") == edited; }, 20000));
  EXPECT_EQ(host.messageBoxes().size(), 1u);
  host.UnloadPlugins();
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

constexpr unsigned kSignIn = 12005, kBrowser = 12008;
constexpr int kUser = 12018, kPassword = 12009, kSignInButton = 12014, kFileList = 12040, kCheckOutAndOpen = 12079;

// Signs in, checks q1.pdf of /Reports out and opens it, and closes the browser once it shows
// again after the failure.
struct CheckOutUser {
  DialogAutomation* dialogs = nullptr;
  Automation* automation = nullptr;
  int step = 0;
  std::string error;
};
CheckOutUser checkOutUser;

void CALLBACK ActAsCheckOutUser(HWND, UINT, UINT_PTR, DWORD) {
  DialogAutomation& d = *checkOutUser.dialogs;
  if (checkOutUser.step == 0) {
    auto signIn = d.Dialog(kSignIn);
    if (!signIn || !signIn->visible) return;
    checkOutUser.step = 1;
    d.Type(kUser, L"alice", &checkOutUser.error, kSignIn);
    d.Type(kPassword, Widen(vtest::CmisServer::kAlicePassword), &checkOutUser.error, kSignIn);
    d.Click(kSignInButton, &checkOutUser.error, kSignIn);
    return;
  }
  auto browser = d.Dialog(kBrowser);
  if (!browser || !browser->visible) return;
  if (checkOutUser.step == 1) {
    const int row = RowNamed(*browser, kFileList, L"Reports");
    if (row < 0) return;
    checkOutUser.step = 2;
    d.DoubleClick(kFileList, row, &checkOutUser.error, kBrowser);
  } else if (checkOutUser.step == 2) {
    const int row = RowNamed(*browser, kFileList, L"q1.pdf");
    if (row < 0) return;
    checkOutUser.step = 3;
    d.Select(kFileList, row, &checkOutUser.error, kBrowser);
    d.Click(kCheckOutAndOpen, &checkOutUser.error, kBrowser);
  } else if (checkOutUser.step == 3 && !checkOutUser.automation->MessageBoxes().empty()) {
    checkOutUser.step = 4;
    d.Close(&checkOutUser.error, kBrowser);
  }
}

TEST(WorkingCopy, AWorkingCopyThatCannotBeWrittenAfterCheckOutAndOpenSaysSo) {
  ClearProblems();
  vtest::CmisServer server;
  server.addDocument("/Reports/q1.pdf", "%PDF-1.4 first quarter\n%%EOF\n");
  vtest::TempDir dir;
  vtest::ScopedEnv tmpdir("TMPDIR", dir.path());
  vtest::ScopedEnv keyFile("VESKO_CONNECTOR_KEY_FILE", dir.file("protection.key"));
  // A folder stands where the working copy would go.
  wchar_t temp[MAX_PATH];
  const std::string folder = Narrow(std::wstring(temp, GetTempPathW(MAX_PATH, temp))) + "ALF_2_alice-default-";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((folder + "/q1.pdf").c_str(), 0700), 0);
  HostOptions options;
  options.configDirectory = dir.file("config");
  Host host(options);
  host.preferences().Set(L"Plugins\\ECMServerAlfresco\\Preferences", L"ECMServerAlfresco", Widen(server.bindingUrl()));
  Automation automation(host);
  DialogAutomation dialogs;
  checkOutUser = CheckOutUser();
  checkOutUser.dialogs = &dialogs;
  checkOutUser.automation = &automation;
  std::string error;
  ASSERT_NE(host.LoadPlugin(VESKO_PLUGIN_PATH, &error), nullptr) << error;

  platform::SetModalTimeout(30000);
  UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &ActAsCheckOutUser);
  EXPECT_TRUE(automation.CallTableEntry("Alfresco Extension HFT", 1, 0, &error)) << error;
  EXPECT_TRUE(automation.WaitFor([&] { return checkOutUser.step == 4 && !dialogs.Dialog(kBrowser); }, 30000));
  ::KillTimer(nullptr, timer);
  EXPECT_EQ(checkOutUser.error, "");
  std::vector<std::wstring> texts;
  for (const MessageBoxRecord& box : automation.MessageBoxes()) texts.push_back(box.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), L"The document could not be written to its local working copy."),
            texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), L"Download failed"), texts.end());
  EXPECT_TRUE(host.documents().empty());
  host.UnloadPlugins();
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vhost
