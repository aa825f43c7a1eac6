/*
 * Tests the console editor mostly from outside: a script of commands goes into a temporary
 * directory, the built program runs it against a test plug-in, and the exit status and standard
 * output are searched. SplitCommandLine and Printable are called directly instead. Many scripts
 * carry their own assertions as expect lines, which look for text an earlier command printed; one
 * that fails turns the exit status into 1. The configuration directory lies in the test's own
 * temporary directory, so no test sees what another one saved. The last tests run the project's
 * helper scripts for their usage and help texts.
 */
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

// Runs the editor on the given commands and returns its exit status and output. With --quiet main
// leaves out the state it otherwise prints after loading, so text a test finds there was not put
// there by that listing. A script needs no quit, as the end of the file ends the run too, but a
// dialog still open at that point counts as an error.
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
                                       "expect \"Host Test HFT\" version 1: 6 of 6 entries set\n"
                                       "plugins\n"
                                       "expect login callback set, logout callback set\n"
                                       "login someone@example.com secret token\n"
                                       "quit\n");
  EXPECT_EQ(run.exitStatus, 0) << run.standardOutput;
  EXPECT_NE(run.standardOutput.find("steps: main handshake register export import init, init 1"), std::string::npos);
  // main prints this after UnloadPlugins, so the line also covers problems that appear while the
  // plug-in is being taken down.
  EXPECT_NE(run.standardOutput.find("unloaded; no problems"), std::string::npos) << run.standardOutput;
  // The account's password and token are never shown.
  EXPECT_NE(run.standardOutput.find("> login someone@example.com *** ***"), std::string::npos) << run.standardOutput;
  // The whole output is searched, not just the echoed line, so a password printed by the login
  // command itself would be caught as well.
  EXPECT_EQ(run.standardOutput.find("secret"), std::string::npos) << run.standardOutput;
}

TEST(ConsoleEditor, AFailedExpectationOrUnknownCommandFailsTheScript) {
  struct Case {
    const char* script;
    const char* said;
  };
  // The text after expect is taken as it stands, quotes included, which is why the first message
  // shows two pairs: the outer one belongs to the message, the inner one to the script. The last
  // number of waitfor is its limit in milliseconds, so the 4242 case gives up after 50 ms.
  const Case cases[] = {
      {"tables\nexpect \"No Such Table\"\n", "error: expected \"\"No Such Table\"\""},
      {"frobnicate\n", "error: unknown command \"frobnicate\""},
      {"press No_Such_Button\n", "error: no ribbon button \"No_Such_Button\""},
      {"open /nonexistent/file.pdf\n", "error: cannot open /nonexistent/file.pdf"},
      {"waitfor dialog 4242 50\n", "error: gave up waiting for dialog 4242 to open after 50 ms; no dialog is open"},
      {"new Untitled.pdf\nsave\n", "error: the document has no file yet; save it under a name"},
      // The editor's own tables take arguments: called bare, they would crash the editor.
      {"call \"login\" 102 0\n", "error: \"login\" is the editor's own table; its entries take arguments"},
      {"place act No_Such_Place\n", "error: no place \"No_Such_Place\" on the File view's pages"},
      {"log many\n", "error: log [N], N a count of 1 or more"},
      {"log 0\n", "error: log [N], N a count of 1 or more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // A new directory for each case keeps the configuration one run leaves behind away from the
    // next.
    vtest::TempDir dir;
    vtest::ProcessResult run = RunScript(dir, c.script);
    // A failed command does not stop the script. The feeder only records the failure and goes on,
    // and main turns the record into status 1 after the plug-ins are unloaded.
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.standardOutput.find(c.said), std::string::npos) << run.standardOutput;
  }
}

TEST(ConsoleEditor, CommandsSayWhatHappened) {
  vtest::TempDir dir;
  // The percentage is measured against 96 pixels per inch: 144 / 96 = 1.5, hence 150%.
  vtest::ProcessResult run = RunScript(dir,
                                       "call \"Host Test HFT\" 1 0\n"
                                       "expect entry 0 of \"Host Test HFT\" version 1 returned; no dialog or "
                                       "message box opened\n"
                                       "new Draft.pdf\n"
                                       "edit reviewed\n"
                                       "expect changed Draft.pdf (not saved yet)\n"
                                       "stop\n"
                                       "expect the plug-ins were asked to stop their work; no worker is running\n"
                                       "rebuild\n"
                                       "expect button Test_Button \"Press me\"\n"
                                       "dpi 144\n"
                                       "expect the screen has 144 pixels per inch from now on (150%)\n"
                                       "place act Test_place_0\n"
                                       "expect place Test_place_0 was clicked\n"
                                       "quit\n");
  // Status 0 stands for all the expect lines above, since a single failing one would make it 1.
  // The output is printed to show which one it was.
  EXPECT_EQ(run.exitStatus, 0) << run.standardOutput;
  // A call that opens a dialog does not claim that nothing opened.
  run = RunScript(dir, "call \"Host Test HFT\" 1 3\nclick 1\n");
  EXPECT_EQ(run.exitStatus, 0) << run.standardOutput;
  // Entry 3 runs a modal dialog, so it returns only once click 1, handled inside the dialog's
  // loop, has ended it. The line break right after "returned" matters: it rules out the ending ";
  // no dialog or message box opened" that entry 0 gets above.
  EXPECT_NE(run.standardOutput.find("entry 3 of \"Host Test HFT\" version 1 returned\n"), std::string::npos)
      << run.standardOutput;
}

// Each family of commands says what it did: the controls a dialog command changed, the answer
// kept for a box; and an error lists the choices there are.
TEST(ConsoleEditor, CommandsPrintTheChangeAndErrorsTheChoices) {
  struct Case {
    const char* family;
    const char* script;
    std::vector<const char*> said;
  };
  // Quotes keep the spaces at the ends of a value: "x y " reaches row 0 with its last space. A raw
  // tab inside quotes is stored as typed and shown as \t, both in the echo and in the dialog's
  // listing. Grid rows count from 0, so a grid of 2 rows refuses row 5 and names the range 0 to 1.
  const Case cases[] = {
      {"dialog commands",
       "call \"Host Test HFT\" 1 3\ntype 100 \"  Bob \"\nproperty 102 0 \"x y \"\nclick 2\n",
       {"[dialog 4711 \"Name\" opened]",
        "Dialog 4711 \"Name\" modal now:\n  102 property grid \"\"\n      first column 105 px\n"
        "      0 \"Title\" = \"x y \" - \"what it is called\" editable modified\n",
        "[dialog 4711 \"Name\" closed]"}},
      {"type takes a quoted text without its quotes",
       "call \"Host Test HFT\" 1 3\ntype 100 \"  Bob\t\"\ndialog\nclick 2\n",
       {"> type 100 \"  Bob\\t\"\n", "100 edit \"  Bob\\t\" focused"}},
      {"a disabled or missing control, a row that is not there",
       "call \"Host Test HFT\" 1 3\nproperty 102 5 x\nclick 77\nclick 2\n",
       {"error: row 5 cannot be edited: control 102 has 2 rows (0 to 1)", "error: the dialog has no control 77"}},
      {"message boxes", "answer no\n", {"the answer no is kept for the next message box"}},
      {"ribbon", "press No_Such_Button\n", {"the ribbon's buttons:\n  Test_Button \"Press me\" (greyed)"}},
      {"places",
       "place show File_Main_FilePageOpen demo\n",
       {"the places are File_Main_FilePageOpen: Test_place_0; File_Main_FilePageSaveAs: no places"}},
      {"tables",
       "tables\n",
       {"the editor's own table, for plug-ins", "entry 3: call \"Host Test HFT\" 1 3 runs it as the editor would"}},
      {"the editor's account",
       "login someone@example.com secret\n",
       {"logged in as someone@example.com without a token\nno place appeared: no plug-in started work for the "
        "account (it has no token to sign in with: login EMAIL PASSWORD TOKEN)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    vtest::TempDir dir;
    // quit is appended here, so each script must end with a line break and close the dialog it
    // opened. The exit status is left unchecked because several cases contain a failing command on
    // purpose.
    vtest::ProcessResult run = RunScript(dir, std::string(c.script) + "quit\n");
    for (const char* said : c.said)
      EXPECT_NE(run.standardOutput.find(said), std::string::npos) << said << "\n" << run.standardOutput;
  }
}

// At the terminal: a prompt whenever the console takes a command, and a word on why a command
// typed during a wait does not run yet.
TEST(ConsoleEditor, TheTerminalGetsAPromptAndHearsAboutAWait) {
  vtest::TempDir dir;
  vtest::ChildProcessOptions options;
  // With no --script the program takes the terminal's path, where a thread reads lines ahead of
  // the commands. The second docs is therefore already queued while wait 1500 runs. The feeder
  // looks for such a line every 100 ms and has the console explain the delay once per command.
  options.standardInput = "docs\nwait 1500\ndocs\nquit\n";
  vtest::ProcessResult run = vtest::runProcess(
      VESKO_EDITOR_EXE, {"--plugin", VESKO_HOST_TEST_PLUGIN, "--config", dir.file("config"), "--quiet"},
      std::chrono::milliseconds(30000), options);
  // At the terminal a failed command does not change the exit status, so the checks on the text
  // below carry the test.
  EXPECT_EQ(run.exitStatus, 0) << run.standardOutput;
  // Terminal input is not echoed as a script's lines are, so the output of docs follows directly
  // on the prompt. The next prompt appears only when the command has finished.
  EXPECT_NE(run.standardOutput.find("Type help for the commands.\nvesko> Documents: none\nvesko> "), std::string::npos)
      << run.standardOutput;
  // The milliseconds left vary from run to run, so the sentence is matched in two pieces around
  // the number.
  EXPECT_NE(run.standardOutput.find("(the editor is waiting as asked, at most "), std::string::npos)
      << run.standardOutput;
  // The prompt comes straight after the note and is followed by the list of documents: the queued
  // docs ran after the wait, not during it.
  EXPECT_NE(run.standardOutput.find(" ms more; the next command runs after that)\nvesko> Documents: none\n"),
            std::string::npos)
      << run.standardOutput;
}

// A worker's posted result asks a question while the script waits: the box takes the answer,
// then the wait goes on until the work has ended, and the next wait runs after it.
TEST(ConsoleEditor, AMessageBoxAWorkersResultRaisesDuringAWaitIsAnswered) {
  vtest::TempDir dir;
  // Entry 5 starts a worker whose result opens a Yes/No box while the first waitfor idle is
  // pending. The box's modal loop takes the next lines, so answer ok is refused there, answer yes
  // ends the box, and only then can the first wait finish.
  vtest::ProcessResult run = RunScript(dir,
                                       "call \"Host Test HFT\" 1 5\n"
                                       "waitfor idle 5000\n"
                                       "answer ok\n"
                                       "answer yes\n"
                                       "waitfor idle 5000\n"
                                       "quit\n");
  EXPECT_EQ(run.exitStatus, 1) << "the answer the box has no button for fails";
  // The box names the answers it takes, and refuses one it lacks.
  EXPECT_NE(run.standardOutput.find("[question Yes/No] waits for: answer yes|no\n"), std::string::npos)
      << run.standardOutput;
  EXPECT_NE(run.standardOutput.find("error: the message box has no button ok; it waits for: answer yes|no"),
            std::string::npos)
      << run.standardOutput;
  // Both the question and its answer print the box's text, so each search includes the word that
  // follows: "waits" or "answered". 6 is the Windows code IDYES. If either text is missing, find
  // gives npos, the largest value, and the comparison below fails.
  const std::size_t asked = run.standardOutput.find("\"The work is done. Open the result?\" [question Yes/No] waits");
  const std::size_t answered = run.standardOutput.find("Open the result?\" [question Yes/No] answered 6");
  EXPECT_LT(asked, run.standardOutput.find("> answer yes")) << run.standardOutput;
  // rfind picks the echo of the second waitfor idle, so the check says that this line was not
  // taken up before the box had its answer.
  EXPECT_LT(answered, run.standardOutput.rfind("> waitfor idle")) << run.standardOutput;
}

// An answer kept before the box shows is held to the box's buttons as one typed while it waits:
// "ok" for a Yes/No box is refused when the box asks, and the box waits for one it has.
TEST(ConsoleEditor, AKeptAnswerTheBoxHasNoButtonForIsRefusedWhenTheBoxAsks) {
  vtest::TempDir dir;
  // With no box open there are no buttons to compare with, so the first line is accepted and kept.
  // The error appears only when the worker's box asks, and answer yes, sent while the first wait
  // is pending, then ends the box.
  vtest::ProcessResult run = RunScript(dir,
                                       "answer ok\n"
                                       "call \"Host Test HFT\" 1 5\n"
                                       "waitfor idle 5000\n"
                                       "answer yes\n"
                                       "waitfor idle 5000\n"
                                       "quit\n");
  EXPECT_EQ(run.exitStatus, 1) << "the answer the box has no button for fails";
  EXPECT_NE(run.standardOutput.find("error: the message box has no button ok; it waits for: answer yes|no"),
            std::string::npos)
      << run.standardOutput;
  EXPECT_NE(run.standardOutput.find("Open the result?\" [question Yes/No] answered 6"), std::string::npos)
      << run.standardOutput;
  // 1 is the Windows code IDOK: finding it would mean the kept answer had closed a box that offers
  // only Yes and No.
  EXPECT_EQ(run.standardOutput.find("answered 1"), std::string::npos) << run.standardOutput;
}

TEST(Printable, EscapesControlCharactersAndBytesThatAreNotText) {
  // Some literals below are split in two because a hex escape in C++ takes in every hex digit that
  // follows: written in one piece, \x9b2J would be read as \x9b2.
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"plain text, caf\xc3\xa9, \xe2\x82\xac 5, \xf0\x9f\x93\x84",
       "plain text, caf\xc3\xa9, \xe2\x82\xac 5, \xf0\x9f\x93\x84"},
      {"red \x1b[31malert\x1b[0m", "red \\x1b[31malert\\x1b[0m"},
      {"bell\a back\b nul", "bell\\x07 back\\x08 nul"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {"del \x7f", "del \\x7f"},
      {"csi \xc2\x9b"
       "2J, nel \xc2\x85",
       "csi \\u009b2J, nel \\u0085"},                  // C1 as UTF-8
      {"lone \x9b and \xff", "lone \\x9b and \\xff"},  // not UTF-8 at all
      {"overlong \xc0\x9b, cut \xe2\x82", "overlong \\xc0\\x9b, cut \\xe2\\x82"},
      {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(Printable(c.text), c.shown);
  }
  // With true as second argument line breaks stay as they are, for text of several lines, while
  // other control characters are still escaped.
  EXPECT_EQ(Printable("two\nlines\x1b\n", true), "two\nlines\\x1b\n");
}

// Names and messages reach the terminal escaped, wherever they are printed.
TEST(ConsoleEditor, TextFromOutsideReachesTheTerminalEscaped) {
  vtest::TempDir dir;
  // The document name holds a terminal sequence that sets the window title, a control character in
  // UTF-8 and a delete character; the typed text holds a colour sequence. click 1 closes the
  // dialog, since one left open would fail the script.
  vtest::ProcessResult run = RunScript(dir,
                                       "new \"x\x1b]0;owned\x07\xc2\x9b"
                                       "2J\x7f.pdf\"\n"
                                       "call \"Host Test HFT\" 1 3\n"
                                       "type 100 \x1b[31mred\n"
                                       "dialog\n"
                                       "click 1\n");
  EXPECT_EQ(run.exitStatus, 0) << run.standardOutput;
  EXPECT_NE(run.standardOutput.find("1 (active) x\\x1b]0;owned\\x07\\u009b2J\\x7f.pdf"), std::string::npos)
      << run.standardOutput;
  EXPECT_NE(run.standardOutput.find("100 edit \"\\x1b[31mred\""), std::string::npos) << run.standardOutput;
  // No raw control byte may appear anywhere in the output, the echoed commands included. c2 9b is
  // searched as a pair because 9b alone can be a legal later byte of another character.
  for (const char* raw : {"\x1b", "\x07", "\xc2\x9b", "\x7f"})
    EXPECT_EQ(run.standardOutput.find(raw), std::string::npos) << raw;
}

TEST(ConsoleEditor, DocumentsOpenSaveAndCloseThroughCommands) {
  vtest::TempDir dir;
  std::string pdf = dir.write("Quarterly Report.pdf", "%PDF-1.4\n%%EOF\n");
  // The paths given to open and saveas are quoted, so a space in them does not split them; the one
  // after expect is not, because quotes there would be part of the text looked for. After saveas
  // the document belongs to the new file, which docs then lists.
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
  // edit reviewed adds its text as a PDF comment line after the end marker, and the copy holds
  // that line.
  EXPECT_EQ(vtest::readFile(dir.file("copy.pdf")), "%PDF-1.4\n%%EOF\n% reviewed\n");
  EXPECT_EQ(vtest::readFile(pdf), "%PDF-1.4\n%%EOF\n");  // the original stays as it was
}

TEST(ConsoleEditor, CommandsActInsideTheDialogAPluginRuns) {
  vtest::TempDir dir;
  // The first call does not return until click 1, so the lines between them run inside the
  // dialog's modal loop. Typing moves the focus, which is why 101 is listed as focused. A value
  // without quotes runs to the end of the line with its inner spaces kept, as in "Final  cut" with
  // two spaces; a quoted value keeps them too and loses only the quotes.
  vtest::ProcessResult run =
      RunScript(dir,
                "call \"Host Test HFT\" 1 3\n"
                "dialog\n"
                "expect Dialog 4711 \"Name\" modal:\n"
                "type 100 Ada Lovelace\n"
                "type 101 hunter2\n"
                "type @4711 101 swordfish\n"
                "click @4712 1\n"
                "dialog\n"
                "expect 100 edit \"Ada Lovelace\"\n"
                "expect 101 edit *** focused\n"
                "expect 102 property grid\n"
                "expect 0 \"Title\" = \"Draft\" - \"what it is called\" editable\n"
                "expect 1 \"Size\" = \"12\" disabled\n"
                "property 102 1 13\n"
                "property 102 0 Final  cut\n"
                "dialog\n"
                "expect 0 \"Title\" = \"Final  cut\" - \"what it is called\" editable modified\n"
                "property 102 0 \"Director's  cut\"\n"
                "dialog\n"
                "expect 0 \"Title\" = \"Director's  cut\" - \"what it is called\" editable modified\n"
                "click 1\n"
                "dialogs\n"
                "expect Dialogs: none\n"
                "call \"Host Test HFT\" 1 3\n");  // left open at the end
  // Three errors are intended: the click on dialog 4712, which is not open, the change to the
  // disabled row 1, and the dialog left open at the end.
  EXPECT_EQ(run.exitStatus, 1) << run.standardOutput;
  EXPECT_NE(run.standardOutput.find("error: the commands ended while dialog 4711 was open; it is cancelled"),
            std::string::npos)
      << run.standardOutput;
  // The status is 1 in any case here, so it cannot vouch for the expect lines. Their own error
  // text must be absent instead.
  EXPECT_EQ(run.standardOutput.find("error: expected"), std::string::npos) << run.standardOutput;
  EXPECT_NE(run.standardOutput.find("error: row 1 cannot be edited"), std::string::npos) << run.standardOutput;
  // What is typed into a password field is neither echoed nor shown.
  EXPECT_NE(run.standardOutput.find("> type 101 ***"), std::string::npos) << run.standardOutput;
  // The two forms of the command type different passwords, so a leak shows which form caused it.
  EXPECT_EQ(run.standardOutput.find("hunter2"), std::string::npos) << run.standardOutput;
  // Naming the dialog changes nothing of that; a dialog that is not open takes no click.
  EXPECT_NE(run.standardOutput.find("> type @4711 101 ***"), std::string::npos) << run.standardOutput;
  EXPECT_EQ(run.standardOutput.find("swordfish"), std::string::npos) << run.standardOutput;
  EXPECT_NE(run.standardOutput.find("error: no open dialog 4712"), std::string::npos) << run.standardOutput;
}

TEST(ConsoleEditor, ShellRequestsArePrintedWithoutTheirTokens) {
  vtest::TempDir dir;
  // Entry 4 asks the shell to open an address. Without --open-urls the handler in main only prints
  // the request, so the test starts no browser.
  vtest::ProcessResult run = RunScript(dir, "call \"Host Test HFT\" 1 4\n");
  EXPECT_EQ(run.exitStatus, 0) << run.standardOutput;
  // Redacted replaces the value up to the next ampersand, so orgId=7 stays readable. Its later key
  // "token=" matches the end of "access_token=" again and merely puts (hidden) in place of
  // (hidden).
  EXPECT_NE(
      run.standardOutput.find("shell request: open https://archive.invalid/site/login?access_token=(hidden)&orgId=7"),
      std::string::npos)
      << run.standardOutput;
  EXPECT_EQ(run.standardOutput.find("s3cr3t"), std::string::npos) << run.standardOutput;
}

TEST(ConsoleEditor, AMissingPluginIsReported) {
  vtest::TempDir dir;
  // /dev/null serves as an empty script, which keeps the program off the terminal. No command is
  // reached anyway: main returns 1 as soon as LoadPlugin gives null.
  vtest::ProcessResult run = vtest::runProcess(
      VESKO_EDITOR_EXE, {"--plugin", dir.file("missing.so"), "--config", dir.file("config"), "--script", "/dev/null"},
      std::chrono::milliseconds(30000));
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.standardOutput.find("error: cannot load"), std::string::npos) << run.standardOutput;
}

// The demo's own command line is checked before it builds or starts anything.
TEST(Demo, ABadCommandLineShowsItsUsage) {
  // The first element spells out its type so that the type of the list can be deduced from it; the
  // bare braces of the second are then converted to the same type.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--script"}, {"--bogus"}}) {
    SCOPED_TRACE(arguments.front());
    vtest::ProcessResult run = vtest::runProcess(VESKO_SOURCE_DIR "/scripts/demo", arguments, std::chrono::seconds(10));
    EXPECT_EQ(run.exitStatus, 2);
    // rfind with position 0 matches only at the very start, so the usage must be the first thing
    // on standard error.
    EXPECT_EQ(run.standardError.rfind("usage: scripts/demo [--state DIR] [--archive-token TOKEN] [--script FILE]\n", 0),
              0u)
        << run.standardError;
  }
}

// --help explains every option and is no error, for the editor and the scripts alike.
TEST(Help, EveryProgramExplainsItsOptionsAndExitsWithZero) {
  struct Case {
    std::string program;
    std::vector<std::string> mentions;
  };
  const std::string source = VESKO_SOURCE_DIR;
  // Where a string ends in a space, the match must end at a whole word: a longer option that
  // merely begins the same way does not count.
  const Case cases[] = {
      {VESKO_EDITOR_EXE,
       {"--plugin PATH ", "--script FILE ", "--config DIR ", "--editor-folder DIR ", "--dpi N ", "--language N ",
        "--inactive ", "--quiet ", "--open-urls ", "--help "}},
      {source + "/scripts/demo", {"--state DIR ", "--archive-token TOKEN", "--script FILE "}},
      {source + "/scripts/test", {"--sanitize ", "--tsan ", "-R REGEX "}},
      {source + "/scripts/setup", {"usage: scripts/setup"}},
      {source + "/scripts/check-format", {"--fix "}},
      {source + "/.ci/run", {"usage: .ci/run"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    // Help has to come before any real work. The editor, for one, prints it and returns 0 before
    // it opens a script or loads a plug-in, so 10 seconds are plenty.
    vtest::ProcessResult run = vtest::runProcess(c.program, {"--help"}, std::chrono::seconds(10));
    EXPECT_EQ(run.exitStatus, 0);
    // The text is looked for on standard output, where help that was asked for belongs; the usage
    // after a bad command line goes to standard error.
    for (const std::string& option : c.mentions)
      EXPECT_NE(run.standardOutput.find(option), std::string::npos) << option << "\n" << run.standardOutput;
  }
}

}  // namespace
}  // namespace vconsole
