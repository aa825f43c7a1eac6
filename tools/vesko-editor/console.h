// The console editor's commands: one line in, what the editor shows out. Runs on the UI
// thread, also inside the modal loops of dialogs and message boxes.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/host/automation.h"
#include "platform/host/dialog_automation.h"
#include "platform/win/messages.h"

namespace vconsole {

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

  // Runs f now, or once a running wait command lets the next command in: when its condition
  // is met, or a message box or dialog waits for the user.
  void RunWhenFree(std::function<void()> f);

 private:
  struct Command {
    const char* name;
    const char* arguments;
    const char* help;
    std::function<bool(const std::vector<std::string>&)> run;
  };
  void Define();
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
  void PrintHostLists();
  HostHandle DocumentArgument(const std::vector<std::string>& args, std::size_t index);

  vhost::Automation& automation_;
  vhost::DialogAutomation& dialogs_;
  std::ostream& out_;
  bool interactive_;
  std::vector<Command> commands_;
  std::string lastOutput_;
  std::string rawArguments_;  // the command line after its first word, as typed
  bool quit_ = false;
  bool inputEnded_ = false;
  int failures_ = 0;
  std::size_t boxesShown_ = 0;
  bool boxWaiting_ = false;
  std::optional<int> boxAnswer_;

  // A wait command in progress: what it waits for, and whether the next command may run.
  struct ActiveWait {
    std::function<bool()> condition;
    bool met = false;
    bool releaseOnDialog = false;
  };
  void ReleaseWait();
  bool RunWait(ActiveWait wait, int timeoutMs);
  static void CALLBACK CheckWait(HWND, UINT, UINT_PTR, DWORD);
  ActiveWait* activeWait_ = nullptr;
  bool released_ = true;
  std::vector<std::function<void()>> deferred_;
  int dialogObserver_ = 0;
};

// Splits a command line into words; "double quotes" keep blanks, \" and \\ escape.
std::vector<std::string> SplitCommandLine(const std::string& line);

}  // namespace vconsole
