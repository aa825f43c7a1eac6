// The console editor's commands: one line in, what the editor shows out. Runs on the UI
// thread, also inside the modal loops of dialogs and message boxes.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/automation.h"
#include "platform/host/dialog_automation.h"
#include "platform/win/messages.h"

namespace vconsole {

// A command on one control of a dialog (console.cpp).
struct ControlAction;

class Console {
 public:
  Console(vhost::Automation& automation, vhost::DialogAutomation& dialogs, std::ostream& out, bool interactive);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // A command line as it may be shown: passwords and tokens it carries are masked.
  std::string EchoText(const std::string& line) const;

  // Runs one command line. False when it failed (a script then ends with a failure).
  bool Execute(const std::string& line);
  bool quitRequested() const { return quit_; }
  // The commands have run out (or quit was asked for): dialogs still open are cancelled, and a
  // message box still waiting gets its default answer, so that nothing waits for input.
  void EndOfInput();
  int failures() const { return failures_; }

  // What a message box gets when no answer was queued: the box is shown, then the commands
  // that follow are handled until one answers it (or the time is up).
  int AnswerMessageBox(const vhost::MessageBoxRecord& box);

  void PrintState();
  void PrintHelp();
  // The faults the editor noticed in the plug-ins' calls, after `lead` ("unloaded; ", say).
  void PrintProblems(const std::string& lead);
  // What the terminal shows when the console takes the next command.
  void PrintPrompt();
  // Lines wait to be run: while a wait command holds them back, say so and for how long.
  void NoteCommandsWaiting();

  // Runs f now, or once a running wait command lets the next command in: when its condition
  // is met, or a message box or dialog waits for the user.
  void RunWhenFree(std::function<void()> f);

 private:
  using Arguments = std::vector<std::string>;
  using Handler = bool (Console::*)(const Arguments&);
  struct Command {
    const char* name;
    const char* arguments;
    const char* help;
    Handler run;
  };
  struct Topic {
    const char* title;
    std::vector<Command> commands;
  };
  static const std::vector<Topic>& Commands();

  // What the editor shows: a command that only prints.
  template <void (Console::*print)()>
  bool Shows(const Arguments&) {
    (this->*print)();
    return true;
  }
  bool ProblemList(const Arguments&);
  bool Log(const Arguments&);
  // Documents.
  bool Open(const Arguments&);
  bool New(const Arguments&);
  bool Save(const Arguments&);
  bool SaveAs(const Arguments&);
  bool Close(const Arguments&);
  bool Edit(const Arguments&);
  bool Activate(const Arguments&);
  // The editor's own controls and events.
  bool Press(const Arguments&);
  bool Call(const Arguments&);
  bool Place(const Arguments&);
  bool Recent(const Arguments&);
  bool Login(const Arguments&);
  bool Logout(const Arguments&);
  bool Stop(const Arguments&);
  bool Rebuild(const Arguments&);
  bool Dpi(const Arguments&);
  // Dialogs, message boxes and the progress dialog.
  bool Answer(const Arguments&);
  // Holds the next command until the message box on screen has taken the answer kept for it.
  void WaitForBoxToTakeAnswer();
  bool DialogTop(const Arguments&);
  bool DialogList(const Arguments&);
  bool Type(const Arguments&);
  // The commands that act on one control of a dialog (click, select, dblclick, ctrlclick,
  // column, key): each is a ControlAction of console.cpp, parsed and reported alike.
  template <const ControlAction& action>
  bool ActOnControl(const Arguments&);
  bool Property(const Arguments&);
  bool CloseDialog(const Arguments&);
  bool Row(const Arguments&);
  bool Menu(const Arguments&);
  bool CancelProgress(const Arguments&);
  // Scripts: waiting and checking.
  bool Wait(const Arguments&);
  bool WaitFor(const Arguments&);
  bool Expect(const Arguments&);
  bool Quit(const Arguments&);

  bool Fail(const std::string& text);
  void Print(const std::string& text);
  void PrintRibbon();
  void PrintDocuments();
  void PrintPlaces();
  void PrintRecentLists();
  void PrintTables();
  void PrintPlugins();
  void PrintProgress();
  void PrintBoxes(std::size_t from);
  void PrintDialog(const vhost::DialogView& dialog);
  // What a command changed: the controls of the dialogs open before and after, and the
  // documents opened or closed since the snapshot.
  struct Snapshot {
    std::vector<vhost::DialogView> dialogs;
    std::vector<std::wstring> documents;
    std::vector<std::string> places;  // "PAGE NAME \"TITLE\"" of every place
  };
  std::vector<std::string> PlaceNames();
  // "the places are File_Main_FilePageOpen: A, B; File_Main_FilePageSaveAs: no places".
  std::string PlaceChoices();
  Snapshot TakeSnapshot();
  void PrintChanges(const Snapshot& before);
  // "open: 12005 \"Alfresco Login\", 12008 \"Open\"", or that none is.
  std::string OpenDialogsText() const;
  // Says so when workers still run after a command.
  void NoteWorkRunning();
  // A command that acted in a dialog: prints what it changed; true.
  bool Changed(const Snapshot& before);
  // A failed action's error, with what the console can tell about why: the dialogs open, a
  // control disabled while work runs, the rows a list has.
  std::string Explain(unsigned templateId, int controlId, std::optional<int> row, const std::string& error);
  void PrintHostLists();
  // "place NAME on PAGE" for a control the editor made over a place page's dialog item.
  std::string HostControlOwner(HostWindow item);
  void PrintPopupMenu(const vhost::PopupMenuRecord& menu);
  HostHandle DocumentArgument(const Arguments& args, std::size_t index);
  bool PublishedByEditor(const std::string& table, int version);

  vhost::Automation& automation_;
  vhost::DialogAutomation& dialogs_;
  std::ostream& out_;
  bool interactive_;
  std::string lastOutput_;
  std::string rawArguments_;  // the command line after its first word, as typed
  bool quit_ = false;
  bool inputEnded_ = false;
  int failures_ = 0;
  std::size_t boxesShown_ = 0;
  bool boxWaiting_ = false;
  std::optional<int> boxAnswer_;
  unsigned waitingBoxStyle_ = 0;  // the style of the box that waits for an answer
  int messageBoxWindows_ = 0;     // message boxes on screen, asking or not yet
  int answersKept_ = 0;           // answers given before their box showed, not yet taken
  // The answers given before their box asked, as typed, in order: each box that asks takes the
  // first, if it has that button.
  std::deque<std::pair<int, std::string>> keptAnswers_;
  bool atPrompt_ = false;  // the terminal shows the prompt and nothing after it
  // The documents the console has said are open. One can open between two commands (its
  // download ends while the next line is read); the next wait names it.
  std::vector<std::wstring> reportedDocuments_;

  // A wait command in progress: what it waits for, and whether the next command may run. A wait
  // runs no message loop of its own: it holds the next command back while the editor's loops go
  // on, so that a dialog or message box that opens meanwhile can end and return to its caller.
  // A message box that opens during a wait takes the commands until it is answered (they may
  // wait again: the innermost wait holds the console); then the wait goes on.
  struct ActiveWait {
    std::function<bool()> condition;
    bool releaseOnDialog = false;
    std::string what;                  // "for dialog 4711 to open", say
    bool over = false;                 // a dialog opened and ended a plain wait
    std::optional<Snapshot> before{};  // what the editor showed when it began, to print the changes
    int boxesOpen = 0;                 // message boxes that opened during it and still wait for an answer
    std::size_t boxesBefore = 0;
    std::chrono::steady_clock::time_point started{}, deadline{};
  };
  // True when the next command may run: no wait holds the console, or a message box that
  // opened during the innermost one takes the commands until it is answered.
  bool Free() const;
  // Runs the commands held back, once the console is free.
  void RunDeferredIfFree();
  // Starts a wait; false when it ended at once unmet (a wait of 0 ms, say).
  bool StartWait(ActiveWait wait, int timeoutMs);
  // Ends the innermost wait when its condition is met, a dialog ended it or its time is up.
  void CheckInnermostWait();
  static void CALLBACK CheckWait(HWND, UINT, UINT_PTR, DWORD);
  std::vector<std::unique_ptr<ActiveWait>> waits_;  // outermost first
  UINT_PTR waitTimer_ = 0;
  std::vector<std::function<void()>> deferred_;
  int dialogObserver_ = 0;
  int dialogsOpened_ = 0;
};

// Text as the terminal may show it: control characters (C0, DEL, C1) and bytes that are not
// UTF-8 become escapes (\n, \x1b, \u009b), so that text from a server cannot move the cursor,
// recolour the terminal or fake a line of its own. Line breaks stay when `keepLineBreaks`.
std::string Printable(const std::string& text, bool keepLineBreaks = false);

// Splits a command line into words; "double quotes" keep blanks, \" and \\ escape.
std::vector<std::string> SplitCommandLine(const std::string& line);

}  // namespace vconsole
