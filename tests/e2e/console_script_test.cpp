// The console editor runs a script on the real module: load, both handshake stages, the
// exported table, the hooked "login" table, and a clean unload.
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "repository/protection.h"
#include "tests/e2e/console_steps.h"
#include "tests/e2e/scenario.h"
#include "tests/fixtures/cmis_server.h"

namespace vhost {
namespace {

// The script ran to its end and passed, and the module unloaded leaving nothing behind.
void ExpectACleanRun(const vtest::ProcessResult& run) {
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 0) << run.standardOutput;
  EXPECT_NE(run.standardOutput.find("unloaded; no problems"), std::string::npos) << run.standardOutput;
}

TEST(ConsoleScript, LoadsTheModuleAndUnloadsItClean) {
  ScenarioFolder folder;
  std::string script = folder.dir.write("commands.txt",
                                        "plugins\n"
                                        "expect VeskoInnerPluginVeskoArchiveConnector \"Alfresco\", "
                                        "steps: main handshake register export import init, init 1\n"
                                        "expect login callback set, logout callback set\n"
                                        "tables\n"
                                        "expect \"Alfresco Extension HFT\" version 1: 2 of 2 entries set\n"
                                        "quit\n");
  vtest::ProcessResult run = RunConsoleEditor(folder.options, script);
  ExpectACleanRun(run);
  EXPECT_NE(run.standardOutput.find("init returned 1"), std::string::npos) << run.standardOutput;
}

TEST(ConsoleScript, InactiveModeLoadsTheModuleWithoutStartingIt) {
  ScenarioFolder folder;
  std::string script = folder.dir.write("commands.txt", "ribbon\nquit\n");
  vtest::ProcessResult run = RunConsoleEditor(folder.options, script, {"--inactive", "--quiet"});
  ExpectACleanRun(run);
  EXPECT_NE(run.standardOutput.find("init returned 0"), std::string::npos) << run.standardOutput;
  EXPECT_EQ(run.standardOutput.find("Ribbon_Category_Vesko_Archive"), std::string::npos) << run.standardOutput;
}

TEST(ConsoleScript, APlacePageShowsTheEditorsControlsAndItsMenuIsAnswered) {
  ScenarioFolder folder;
  {
    // What earlier runs left in the preferences: an account and one of its folders.
    Host host(folder.options);
    const std::wstring s = L"#{SMX}", password = vesko::ProtectValue(L"pw");
    host.preferences().Set(L"Alfresco\\LastEnterLocation", L"http://h/atom" + s + L"bob" + s + password + s + L"2",
                           L"");
    host.preferences().Set(
        L"Alfresco\\UnPinned\\Folders",
        L"bob" + s + password + s + L"http://h/atom" + s + L"repo" + s + L"bob" + s + L"/Sites/hr" + s + L"2", L"10");
  }
  std::string script = folder.dir.write("commands.txt",
                                        "place show File_Main_FilePageOpen Alfresco_bob_0\n"
                                        "dialog 12050\n"
                                        "expect Dialog 12050\n"
                                        "hostlists\n"
                                        "expect place Alfresco_bob_0 on File_Main_FilePageOpen:\n"
                                        "expect list over item 12115 \"Recent Folders\": 1 rows\n"
                                        "expect label over item 1038 \"bob\" font size 14 text colour B7B7B7\n"
                                        "expect button over item 12051 \"Browse\" icon fill_page_browse_netdisc\n"
                                        "menu 12134\n"
                                        "row menu 12115 0\n"
                                        "expect 12134 \"Pin to list\"\n"
                                        "expect chosen: 12134\n"
                                        "hostlists\n"
                                        "expect 0 pinned \"hr\n"
                                        "quit\n");
  vtest::ProcessResult run = RunConsoleEditor(folder.options, script);
  ExpectACleanRun(run);
}

// Signed in, /Reports entered and its q1.pdf listed.
std::string SignInAndEnterReports() {
  return ConsoleSignIn() + kConsoleEnterFirstRow +
         "dialog 12008\n"
         "expect \"q1.pdf\"\n";
}

// A server document opened from the browser, its properties shown and its description edited,
// typed into the console editor.
TEST(ConsoleScript, DocumentPropertiesOfAnOpenedServerDocument) {
  ScenarioFolder folder;
  vtest::CmisServer server;
  server.addDocument("/Reports/q1.pdf", "%PDF-1.4 q1\n%%EOF\n");
  RememberServerAddress(folder.options, server.bindingUrl());
  std::string script =
      folder.dir.write("commands.txt", kConsoleOpenEntry + SignInAndEnterReports() +
                                           "dblclick 12040 1\n"
                                           "waitfor document q1.pdf\n"
                                           "press VeskoArchive_Toolbar_ID_Document_Properties\n"
                                           "dialog 12085\n"
                                           "expect first column 150 px\n"
                                           "expect 0 \"Name\" = \"q1.pdf\" disabled\n"
                                           "expect 3 \"Description\" = \"\" editable\n"
                                           "expect 4 \"Path\" = \"/Reports/q1.pdf\" disabled\n"
                                           "property 12090 3 Numbers of the quarter\n"
                                           "dialog 12085\n"
                                           "expect 3 \"Description\" = \"Numbers of the quarter\" editable modified\n"
                                           "click 1\n"
                                           "waitfor nodialog 12085\n"
                                           "quit\n");
  vtest::ProcessResult run = RunConsoleEditor(folder.options, script);
  ExpectACleanRun(run);
  EXPECT_EQ(server.property("/Reports/q1.pdf", "cmis:description"), "Numbers of the quarter");
}

// Save As typed into the console editor: the upload's result asks whether to open the server
// copy, and the script answers that question before it comes or once it waits on screen.
TEST(ConsoleScript, SaveAsAnswersTheQuestionTheUploadsResultAsks) {
  struct Case {
    const char* order;
    const char* beforeSave;  // script lines before Save is clicked
    const char* afterSave;   // and after
  };
  const Case cases[] = {
      {"answered before", "answer yes\n", "waitfor document report.pdf\n"},
      {"answered after a wait", "", "waitfor idle\nanswer yes\nwaitfor document report.pdf\n"},
      {"answered when it shows", "", "answer yes\nwaitfor document report.pdf\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    ScenarioFolder folder;
    vtest::CmisServer server;
    server.addDocument("/Reports/q1.pdf", "%PDF-1.4 q1\n%%EOF\n");
    RememberServerAddress(folder.options, server.bindingUrl());
    const std::string local = folder.dir.write("Report.pdf", "%PDF-1.4 my report\n%%EOF\n");
    std::string script =
        folder.dir.write("commands.txt", "open \"" + local + "\"\n" + kConsoleSaveAsEntry + SignInAndEnterReports() +
                                             "type 12062 report\n" + c.beforeSave + "click 12028\n" + c.afterSave +
                                             "docs\n"
                                             "expect report.pdf\n"
                                             "quit\n");
    vtest::ProcessResult run = RunConsoleEditor(folder.options, script);
    ExpectACleanRun(run);
    EXPECT_EQ(server.content("/Reports/report.pdf"), std::optional<std::string>("%PDF-1.4 my report\n%%EOF\n"));
    EXPECT_NE(run.standardOutput.find("open it now?\" [question Yes/No] answered 6"), std::string::npos)
        << run.standardOutput;
  }
}

// The questions a command raises take `answer` in every order: given before the box shows, typed
// once it is on screen (whether it has asked yet or not), or after a wait it interrupted. Each
// question here is answered No: the Save As upload's offer to open the copy, the forget-account
// question of a place, and the check-in question when a checked-out document closes.
TEST(ConsoleScript, EveryQuestionTakesItsAnswerInEveryOrder) {
  struct Box {
    const char* name;
    std::string setUp;   // script lines up to the command that raises the box
    const char* raises;  // that command
    const char* after;   // lines after the answer, with what they must show
    const char* text;    // part of the box's text
  };
  struct Order {
    const char* name;
    const char* before;  // lines before the command
    const char* after;   // lines after it
  };
  ScenarioFolder folder;
  const std::string local = folder.dir.write("Report.pdf", "%PDF-1.4 my report\n%%EOF\n");
  // Each run signs in to a server of its own: the address goes where "URL" stands.
  const std::string signIn = ConsoleSignIn("URL");
  const Order orders[] = {
      {"before the box shows", "answer no\n", ""},
      {"once the box is on screen", "", "answer no\n"},
      {"after a wait it interrupted", "", "waitfor idle\nanswer no\n"},
  };
  for (const Order& order : orders) {
    const Box boxes[] = {
        {"the Save As question", "open \"" + local + "\"\n" + kConsoleSaveAsEntry + signIn + "type 12062 saved-copy\n",
         "click 12028", "waitfor idle 5000\ndocs\nexpect Report.pdf\n", "Would you like to open it now?"},
        {"the forget-account question", kConsoleOpenEntry + signIn + "closedialog\nwaitfor idle\n",
         "place act Alfresco_alice_0", "places\nexpect place Alfresco_alice_0\n",
         "Do you want to remove this account?"},
        {"the check-in question",
         kConsoleOpenEntry + signIn + "select 12040 0\nwaitfor idle\nclick 12079\nwaitfor document q1.pdf\n", "close",
         "waitfor idle\ndocs\nexpect Documents: none\n", "check the file in before closing"},
    };
    for (const Box& box : boxes) {
      SCOPED_TRACE(std::string(box.name) + ", " + order.name);
      // Each run's server is another server: its q1.pdf gets working copies of its own.
      ScenarioFolder run;
      vtest::CmisServer server;
      server.addDocument("/q1.pdf", "%PDF-1.4 q1\n%%EOF\n");
      std::string setUp = box.setUp;
      setUp.replace(setUp.find("URL"), 3, server.bindingUrl());
      std::string script =
          run.dir.write("commands.txt", setUp + order.before + box.raises + "\n" + order.after + box.after + "quit\n");
      vtest::ProcessResult result = RunConsoleEditor(run.options, script);
      EXPECT_FALSE(result.timedOut);
      EXPECT_EQ(result.exitStatus, 0) << result.standardOutput;
      const std::size_t answered = result.standardOutput.find("] answered 7 button");
      ASSERT_NE(answered, std::string::npos) << result.standardOutput;
      const std::size_t line = result.standardOutput.rfind("message box", answered);
      EXPECT_NE(result.standardOutput.substr(line, answered - line).find(box.text), std::string::npos)
          << result.standardOutput;
      EXPECT_EQ(result.standardOutput.find("got no answer"), std::string::npos) << result.standardOutput;
    }
  }
}

// A document whose working copy holds changes the server refused opens with a message box that
// says so. The document is open before the box asks: the wait for it ends there, saying so,
// and the box takes the next command.
TEST(ConsoleScript, AWaitForADocumentWhoseOpenAsksAQuestionNamesItOpened) {
  ScenarioFolder folder;
  vtest::CmisServer server;
  server.addDocument("/Reports/q1.pdf", "%PDF-1.4 q1\n%%EOF\n");
  RememberRecentDocument(folder.options, server, L"/Reports/q1.pdf");
  server.failOnce("PUT", "/content", 500);
  const std::string open = std::string("recent open ") + kAlfrescoRecentList + " 0\n";
  const std::string script = folder.dir.write("commands.txt", open +
                                                                  "waitfor document q1.pdf\n"
                                                                  "waitfor idle\n"
                                                                  "edit refused by the server\n"
                                                                  "save\n"
                                                                  "waitfor idle\n"
                                                                  "answer ok\n"
                                                                  "waitfor idle\n"
                                                                  "close\n" +
                                                                  open +
                                                                  "waitfor document q1.pdf\n"
                                                                  "answer ok\n"
                                                                  "waitfor idle\n"
                                                                  "quit\n");
  vtest::ProcessResult run = RunConsoleEditor(folder.options, script);
  EXPECT_EQ(run.exitStatus, 0) << run.standardOutput;
  const std::size_t asked = run.standardOutput.find("holds changes that are not on the server yet");
  ASSERT_NE(asked, std::string::npos) << run.standardOutput;
  const std::size_t second = run.standardOutput.rfind("> waitfor document q1.pdf");
  const std::size_t next = run.standardOutput.find("\n> ", second + 1);
  EXPECT_NE(run.standardOutput.substr(second, next - second).find("document opened: "), std::string::npos)
      << run.standardOutput;
}

// A document whose download ends between two commands (here during a plain wait, which says
// nothing) is named by the next wait for it, which is met at once.
TEST(ConsoleScript, ADocumentThatOpenedBetweenCommandsIsNamedByTheNextWait) {
  ScenarioFolder folder;
  vtest::CmisServer server;
  server.addDocument("/Reports/q1.pdf", "%PDF-1.4 q1\n%%EOF\n");
  RememberRecentDocument(folder.options, server, L"/Reports/q1.pdf");
  const std::string script = folder.dir.write("commands.txt", std::string("recent open ") + kAlfrescoRecentList +
                                                                  " 0\nwait 3000\nwaitfor document q1.pdf\nquit\n");
  vtest::ProcessResult run = RunConsoleEditor(folder.options, script);
  EXPECT_EQ(run.exitStatus, 0) << run.standardOutput;
  const std::size_t waited = run.standardOutput.find("> waitfor document q1.pdf");
  ASSERT_NE(waited, std::string::npos) << run.standardOutput;
  EXPECT_NE(run.standardOutput.find("document opened: ", waited), std::string::npos) << run.standardOutput;
}

// The browser as the console shows it: a table of every column with the row images and the
// selected rows; a header click, Ctrl and a click, and Escape typed into the list.
TEST(ConsoleScript, TheBrowserIsATableThatTakesColumnClicksSelectionsAndKeys) {
  ScenarioFolder folder;
  vtest::CmisServer server;
  server.addDocument("/Reports/q1.pdf", "%PDF-1.4 q1\n%%EOF\n");
  server.addDocument("/b.pdf", std::string(2048, 'b'));
  folder.dir.write("editor/rqdsdk.config", "{}");
  std::string script =
      folder.dir.write("commands.txt", kConsoleOpenEntry + ConsoleSignIn(server.bindingUrl()) +
                                           "dialog 12008\n"
                                           "expect columns: \"Name\" \"Date Modified\" \"Size\" \"type\"\n"
                                           "expect 0 > \"Reports\"\n"
                                           "expect \"2 KB\" | \"0\"  image 6\n"
                                           "column 12040 0\n"
                                           "waitfor idle\n"
                                           "dialog 12008\n"
                                           "expect 0 > \"b.pdf\"\n"
                                           "expect 1   \"Reports\"\n"
                                           "ctrlclick 12040 1\n"
                                           "dialog 12008\n"
                                           "expect 0 > \"b.pdf\"\n"
                                           "expect 1 > \"Reports\"\n"
                                           "key 12040 escape\n"
                                           "waitfor idle\n"
                                           "dialog 12008\n"
                                           "expect Dialog 12008 \"Open\" modal:\n"
                                           "closedialog\n"
                                           "waitfor nodialog 12008\n"
                                           "quit\n");
  vtest::ProcessResult run = RunConsoleEditor(folder.options, script, {"--editor-folder", folder.dir.file("editor")});
  ExpectACleanRun(run);
}

}  // namespace
}  // namespace vhost
