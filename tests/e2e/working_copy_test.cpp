// The real module keeps what the user saved: a save the server refused stays in the working
// copy when the document is closed, the editor restarts and the document is opened again from
// the recent list; the user is told, and the next save sends it. A working copy that cannot be
// written after Check Out and Open says so.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/win/files.h"
#include "tests/e2e/scenario.h"
#include "tests/fixtures/cmis_server.h"

namespace vhost {
namespace {

// Opens the first recent item; false when no document opened.
bool OpenFirstRecentItem(Host& host, Automation& automation) {
  std::string error;
  if (!automation.OpenRecentItem(kAlfrescoRecentList, 0, &error)) {
    ADD_FAILURE() << error;
    return false;
  }
  return automation.WaitFor([&] { return host.documents().size() == 1 && !automation.OpenProgressDialog(); }, 30000);
}

TEST(WorkingCopy, ASaveTheServerRefusedSurvivesARestartAndGoesWithTheNextSave) {
  ClearProblems();
  vtest::CmisServer server;
  server.addDocument("/Reports/q1.pdf", "%PDF-1.4 first quarter\n%%EOF\n");
  ScenarioFolder folder;
  RememberRecentDocument(folder.options, server, L"/Reports/q1.pdf");
  std::string path, edited;
  {
    ScenarioEditor editor(folder.options);
    ASSERT_TRUE(editor.loaded);
    Host& host = editor.host;
    Automation& automation = editor.automation;
    ASSERT_TRUE(OpenFirstRecentItem(host, automation));
    path = Narrow(automation.DocumentPath(host.activeDocument()));
    ASSERT_TRUE(automation.EditDocument("edited while the server refused"));
    server.failOnce("PUT", "/content", 500);
    ASSERT_TRUE(automation.SaveDocument());
    ASSERT_TRUE(automation.WaitFor([&] { return !host.messageBoxes().empty(); }, 20000));  // the upload's worker
    EXPECT_EQ(host.messageBoxes().back().text, L"Failed to save the document to the server");
    edited = vtest::readFile(path);
    ASSERT_TRUE(automation.CloseDocument());
  }
  ASSERT_NE(edited, *server.content("/Reports/q1.pdf"));

  ScenarioEditor editor(folder.options);
  ASSERT_TRUE(editor.loaded);
  Host& host = editor.host;
  Automation& automation = editor.automation;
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

TEST(WorkingCopy, AWorkingCopyThatCannotBeWrittenAfterCheckOutAndOpenSaysSo) {
  ClearProblems();
  vtest::CmisServer server;
  server.addDocument("/Reports/q1.pdf", "%PDF-1.4 first quarter\n%%EOF\n");
  ScenarioFolder folder;
  // A folder stands where the working copy would go.
  wchar_t temp[MAX_PATH];
  const std::string copies = Narrow(std::wstring(temp, GetTempPathW(MAX_PATH, temp))) + "ALF_2_alice-default-";
  ASSERT_EQ(::mkdir(copies.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((copies + "/q1.pdf").c_str(), 0700), 0);
  ScenarioEditor editor(folder.options, server.bindingUrl());
  ASSERT_TRUE(editor.loaded);
  ScriptedUser user(editor.dialogs);

  // Signs in, checks q1.pdf of /Reports out and opens it, and closes the browser once it
  // shows again after the failure.
  user.Start({
      user.SignInAsAlice(),
      user.DoubleClickRow(L"Reports"),
      user.SelectRowAndClick(L"q1.pdf", res::kIdcBrowserCheckOutAndOpen),
      user.CloseBrowserWhen([&] {
        return !editor.automation.MessageBoxes().empty() &&
               user.Control(res::kDlgFileBrowser, res::kIdcBrowserFileList);
      }),
  });
  RunEntryUntilTheBrowserCloses(editor.automation, user, kOpenEntry);
  std::vector<std::wstring> texts;
  for (const MessageBoxRecord& box : editor.automation.MessageBoxes()) texts.push_back(box.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), L"The document could not be written to its local working copy."),
            texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), L"Download failed"), texts.end());
  EXPECT_TRUE(editor.host.documents().empty());
  editor.host.UnloadPlugins();
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vhost
