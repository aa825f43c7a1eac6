#include "tools/vesko-editor/console.h"

#include <gtest/gtest.h>

#include "tests/fixtures/child_process.h"
#include "tests/fixtures/temp_dir.h"

namespace vconsole {
namespace {

TEST(SplitCommandLine, WordsQuotesAndEscapes) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"", {}},
      {"  show  ", {"show"}},
      {"call \"Alfresco Extension HFT\" 1 0", {"call", "Alfresco Extension HFT", "1", "0"}},
      {"open \"/tmp/a \\\"b\\\".pdf\"", {"open", "/tmp/a \"b\".pdf"}},
      {"login a@b.c \"\"", {"login", "a@b.c", ""}},
      {"type 12018\tBob", {"type", "12018", "Bob"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SplitCommandLine(c.line), c.words);
  }
}

vtest::ProcessResult RunScript(const vtest::TempDir& dir, const std::string& script) {
  std::string file = dir.write("commands.txt", script);
  return vtest::runProcess(
      VESKO_EDITOR_EXE,
      {"--plugin", VESKO_HOST_TEST_PLUGIN, "--config", dir.file("config"), "--script", file, "--quiet"},
      std::chrono::milliseconds(30000));
}

TEST(ConsoleEditor, RunsAScriptAgainstAPlugin) {
  vtest::TempDir dir;
  vtest::ProcessResult run = RunScript(dir,
                                       "tables\n"
                                       "expect \"Host Test HFT\" version 1: 5 of 5 entries set\n"
                                       "plugins\n"
                                       "expect login callback set, logout callback set\n"
                                       "login someone@example.com secret token\n"
                                       "quit\n");
  EXPECT_EQ(run.exitStatus, 0) << run.standardOutput;
  EXPECT_NE(run.standardOutput.find("steps: main handshake register export import init, init 1"), std::string::npos);
  EXPECT_NE(run.standardOutput.find("unloaded; no problems"), std::string::npos) << run.standardOutput;
  // The account's password and token are never shown.
  EXPECT_NE(run.standardOutput.find("> login someone@example.com *** ***"), std::string::npos) << run.standardOutput;
  EXPECT_EQ(run.standardOutput.find("secret"), std::string::npos) << run.standardOutput;
}

TEST(ConsoleEditor, AFailedExpectationOrUnknownCommandFailsTheScript) {
  struct Case {
    const char* script;
    const char* said;
  };
  const Case cases[] = {
      {"tables\nexpect \"No Such Table\"\n", "error: expected \"\"No Such Table\"\""},
      {"frobnicate\n", "error: unknown command \"frobnicate\""},
      {"press No_Such_Button\n", "error: no ribbon button \"No_Such_Button\""},
      {"open /nonexistent/file.pdf\n", "error: cannot open /nonexistent/file.pdf"},
      {"waitfor dialog 4242 50\n", "error: gave up waiting after 50 ms"},
      {"new Untitled.pdf\nsave\n", "error: the document has no file yet; save it under a name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    vtest::TempDir dir;
    vtest::ProcessResult run = RunScript(dir, c.script);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.standardOutput.find(c.said), std::string::npos) << run.standardOutput;
  }
}

TEST(ConsoleEditor, DocumentsOpenSaveAndCloseThroughCommands) {
  vtest::TempDir dir;
  std::string pdf = dir.write("Quarterly Report.pdf", "%PDF-1.4\n%%EOF\n");
  vtest::ProcessResult run = RunScript(dir, "open \"" + pdf +
                                                "\"\n"
                                                "waitfor document \"Quarterly Report\" 2000\n"
                                                "edit reviewed\n"
                                                "saveas \"" +
                                                dir.file("copy.pdf") +
                                                "\"\n"
                                                "docs\n"
                                                "expect 1 (active) " +
                                                dir.file("copy.pdf") +
                                                "\n"
                                                "close\n"
                                                "expect Documents: none\n");
  EXPECT_EQ(run.exitStatus, 0) << run.standardOutput;
  EXPECT_EQ(vtest::readFile(dir.file("copy.pdf")), "%PDF-1.4\n%%EOF\n% reviewed\n");
  EXPECT_EQ(vtest::readFile(pdf), "%PDF-1.4\n%%EOF\n");  // the original stays as it was
}

TEST(ConsoleEditor, CommandsActInsideTheDialogAPluginRuns) {
  vtest::TempDir dir;
  vtest::ProcessResult run = RunScript(dir,
                                       "call \"Host Test HFT\" 1 3\n"
                                       "dialog\n"
                                       "expect Dialog 4711 \"Name\" modal:\n"
                                       "type 100 Ada Lovelace\n"
                                       "type 101 hunter2\n"
                                       "dialog\n"
                                       "expect 100 edit \"Ada Lovelace\"\n"
                                       "expect 101 edit *** focused\n"
                                       "click 1\n"
                                       "dialogs\n"
                                       "expect Dialogs: none\n"
                                       "call \"Host Test HFT\" 1 3\n");  // left open at the end
  EXPECT_EQ(run.exitStatus, 1) << run.standardOutput;
  EXPECT_NE(run.standardOutput.find("error: the commands ended while dialog 4711 was open; it is cancelled"),
            std::string::npos)
      << run.standardOutput;
  EXPECT_EQ(run.standardOutput.find("error: expected"), std::string::npos) << run.standardOutput;
  // What is typed into a password field is neither echoed nor shown.
  EXPECT_NE(run.standardOutput.find("> type 101 ***"), std::string::npos) << run.standardOutput;
  EXPECT_EQ(run.standardOutput.find("hunter2"), std::string::npos) << run.standardOutput;
}

TEST(ConsoleEditor, ShellRequestsArePrintedWithoutTheirTokens) {
  vtest::TempDir dir;
  vtest::ProcessResult run = RunScript(dir, "call \"Host Test HFT\" 1 4\n");
  EXPECT_EQ(run.exitStatus, 0) << run.standardOutput;
  EXPECT_NE(
      run.standardOutput.find("shell request: open https://archive.invalid/site/login?access_token=(hidden)&orgId=7"),
      std::string::npos)
      << run.standardOutput;
  EXPECT_EQ(run.standardOutput.find("s3cr3t"), std::string::npos) << run.standardOutput;
}

TEST(ConsoleEditor, AMissingPluginIsReported) {
  vtest::TempDir dir;
  vtest::ProcessResult run = vtest::runProcess(
      VESKO_EDITOR_EXE, {"--plugin", dir.file("missing.so"), "--config", dir.file("config"), "--script", "/dev/null"},
      std::chrono::milliseconds(30000));
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.standardOutput.find("error: cannot load"), std::string::npos) << run.standardOutput;
}

// The demo's own command line is checked before it builds or starts anything.
TEST(Demo, ABadCommandLineShowsItsUsage) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--script"}, {"--bogus"}}) {
    SCOPED_TRACE(arguments.front());
    vtest::ProcessResult run = vtest::runProcess(VESKO_SOURCE_DIR "/scripts/demo", arguments, std::chrono::seconds(10));
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.standardError, "usage: scripts/demo [--script FILE]\n");
  }
}

}  // namespace
}  // namespace vconsole
