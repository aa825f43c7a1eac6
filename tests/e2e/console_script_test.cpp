// The console editor runs a script on the real module: load, both handshake stages, the
// exported table, the hooked "login" table, and a clean unload.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/host/host.h"
#include "repository/protection.h"
#include "tests/fixtures/child_process.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/temp_dir.h"

namespace {

TEST(ConsoleScript, LoadsTheModuleAndUnloadsItClean) {
  vtest::TempDir dir;
  std::string script = dir.write("commands.txt",
                                 "plugins\n"
                                 "expect VeskoInnerPluginVeskoArchiveConnector \"Alfresco\", "
                                 "steps: main handshake register export import init, init 1\n"
                                 "expect login callback set, logout callback set\n"
                                 "tables\n"
                                 "expect \"Alfresco Extension HFT\" version 1: 2 of 2 entries set\n"
                                 "quit\n");
  vtest::ProcessResult run = vtest::runProcess(
      VESKO_EDITOR_EXE, {"--plugin", VESKO_PLUGIN_PATH, "--config", dir.file("config"), "--script", script},
      std::chrono::milliseconds(60000));
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 0) << run.standardOutput;
  EXPECT_NE(run.standardOutput.find("init returned 1"), std::string::npos) << run.standardOutput;
  EXPECT_NE(run.standardOutput.find("unloaded; no problems"), std::string::npos) << run.standardOutput;
}

TEST(ConsoleScript, InactiveModeLoadsTheModuleWithoutStartingIt) {
  vtest::TempDir dir;
  std::string script = dir.write("commands.txt", "ribbon\nquit\n");
  vtest::ProcessResult run = vtest::runProcess(
      VESKO_EDITOR_EXE,
      {"--plugin", VESKO_PLUGIN_PATH, "--config", dir.file("config"), "--script", script, "--inactive", "--quiet"},
      std::chrono::milliseconds(60000));
  EXPECT_EQ(run.exitStatus, 0) << run.standardOutput;
  EXPECT_NE(run.standardOutput.find("init returned 0"), std::string::npos) << run.standardOutput;
  EXPECT_EQ(run.standardOutput.find("Ribbon_Category_Vesko_Archive"), std::string::npos) << run.standardOutput;
  EXPECT_NE(run.standardOutput.find("unloaded; no problems"), std::string::npos) << run.standardOutput;
}

TEST(ConsoleScript, APlacePageShowsTheEditorsControlsAndItsMenuIsAnswered) {
  vtest::TempDir dir;
  setenv("VESKO_CONNECTOR_KEY_FILE", dir.file("protection.key").c_str(), 1);
  {
    // What earlier runs left in the preferences: an account and one of its folders.
    vhost::Host host([&] {
      vhost::HostOptions options;
      options.configDirectory = dir.file("config");
      return options;
    }());
    const std::wstring s = L"#{SMX}", password = vesko::ProtectValue(L"pw");
    host.preferences().Set(L"Alfresco\\LastEnterLocation", L"http://h/atom" + s + L"bob" + s + password + s + L"2",
                           L"");
    host.preferences().Set(
        L"Alfresco\\UnPinned\\Folders",
        L"bob" + s + password + s + L"http://h/atom" + s + L"repo" + s + L"bob" + s + L"/Sites/hr" + s + L"2", L"10");
  }
  std::string script = dir.write("commands.txt",
                                 "place show File_Main_FilePageOpen Alfresco_bob_0\n"
                                 "dialog 12050\n"
                                 "expect Dialog 12050\n"
                                 "hostlists\n"
                                 "expect list over item 12115: 1 rows\n"
                                 "expect label over item 1038 \"bob\" font size 14 text colour B7B7B7\n"
                                 "expect button over item 12051 \"Browse\" icon fill_page_browse_netdisc\n"
                                 "menu 12134\n"
                                 "row menu 12115 0\n"
                                 "expect 12134 \"Pin to list\"\n"
                                 "expect chosen: 12134\n"
                                 "hostlists\n"
                                 "expect 0 pinned \"hr\n"
                                 "quit\n");
  vtest::ProcessResult run = vtest::runProcess(
      VESKO_EDITOR_EXE, {"--plugin", VESKO_PLUGIN_PATH, "--config", dir.file("config"), "--script", script},
      std::chrono::milliseconds(60000));
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 0) << run.standardOutput;
  EXPECT_NE(run.standardOutput.find("unloaded; no problems"), std::string::npos) << run.standardOutput;
}

// A server document opened from the browser, its properties shown and its description edited,
// typed into the console editor.
TEST(ConsoleScript, DocumentPropertiesOfAnOpenedServerDocument) {
  vtest::TempDir dir;
  setenv("VESKO_CONNECTOR_KEY_FILE", dir.file("protection.key").c_str(), 1);
  setenv("TMPDIR", dir.path().c_str(), 1);
  vtest::CmisServer server;
  server.addDocument("/Reports/q1.pdf", "%PDF-1.4 q1\n%%EOF\n");
  {
    vhost::HostOptions options;
    options.configDirectory = dir.file("config");
    vhost::Host host(options);
    host.preferences().Set(L"Plugins\\ECMServerAlfresco\\Preferences", L"ECMServerAlfresco",
                           std::wstring(server.bindingUrl().begin(), server.bindingUrl().end()));
  }
  std::string script = dir.write("commands.txt",
                                 "call \"Alfresco Extension HFT\" 1 0\n"
                                 "waitfor dialog 12005\n"
                                 "type 12018 alice\n"
                                 "type 12009 alice-test-password\n"
                                 "click 12014\n"
                                 "waitfor dialog 12008\n"
                                 "waitfor idle\n"
                                 "dblclick 12040 0\n"
                                 "waitfor idle\n"
                                 "dialog 12008\n"
                                 "expect \"q1.pdf\"\n"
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
  vtest::ProcessResult run = vtest::runProcess(
      VESKO_EDITOR_EXE, {"--plugin", VESKO_PLUGIN_PATH, "--config", dir.file("config"), "--script", script},
      std::chrono::milliseconds(60000));
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitStatus, 0) << run.standardOutput;
  EXPECT_EQ(server.property("/Reports/q1.pdf", "cmis:description"), "Numbers of the quarter");
  EXPECT_NE(run.standardOutput.find("unloaded; no problems"), std::string::npos) << run.standardOutput;
}

}  // namespace
