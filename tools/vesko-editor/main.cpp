// vesko-editor: the stand-in editor as a terminal program. Loads a plug-in module, shows what
// the editor shows as text and takes commands (type "help"), from the terminal or a script.
//
//   vesko-editor [--plugin PATH] [--script FILE] [--config DIR] [--editor-folder DIR] [--dpi N]
//                [--language N] [--inactive] [--quiet] [--open-urls]
//
// --editor-folder DIR: the folder the editor is taken to live in (its plugins/ with the CA
// bundle cacert.pem, and rqdsdk.config); by default the folder of this program.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/automation.h"
#include "platform/host/plugin_loader.h"
#include "platform/mfc/dialog.h"
#include "platform/win/messages.h"
#include "platform/win/shell.h"
#include "tools/vesko-editor/arguments.h"
#include "tools/vesko-editor/console.h"

namespace {

// Shell requests may carry an access token in their address: its value is not printed.
std::string Redacted(const std::wstring& text) {
  std::string out = vhost::Narrow(text);
  for (const char* key : {"access_token=", "token=", "password="}) {
    std::size_t at = 0;
    while ((at = out.find(key, at)) != std::string::npos) {
      at += std::strlen(key);
      std::size_t end = out.find('&', at);
      out.replace(at, (end == std::string::npos ? out.size() : end) - at, "(hidden)");
    }
  }
  return out;
}

// Opens an https address in the user's browser: xdg-open with an argument vector, no shell.
void OpenInBrowser(const std::wstring& url) {
  std::string address = vhost::Narrow(url);
  char* argv[] = {const_cast<char*>("xdg-open"), address.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    std::cout << "(no browser could be started)\n";
    return;
  }
  // Reaped aside: some browsers keep xdg-open waiting while their window is open.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
}

// A bad command line: what is wrong, then the usage, on standard error.
int Usage(const std::string& why) {
  std::cerr << "vesko-editor: " << why << "\n" << vconsole::kUsage << "vesko-editor --help explains every option.\n";
  return 2;
}

// Lines typed at the terminal, read as they come: while a command still runs, the console can
// say why the next one waits.
class TypedLines {
 public:
  void Push(std::string line) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(std::move(line));
    changed_.notify_all();
  }
  void Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }
  bool Pending() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !lines_.empty();
  }
  // The next line; false once the input has ended, or when `stopping` is seen (within a tenth
  // of a second).
  bool Pop(std::string& line, const std::atomic<bool>& stopping) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto ready = [&] { return !lines_.empty() || closed_ || stopping.load(); };
    while (!changed_.wait_for(lock, std::chrono::milliseconds(100), ready)) {}
    if (lines_.empty() || stopping) return false;
    line = std::move(lines_.front());
    lines_.pop_front();
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> lines_;
  bool closed_ = false;
};

// Feeds command lines to the UI thread one at a time. After each line it waits until the UI
// thread is free again: the command has finished, or it runs a modal loop (a dialog or a
// message box), which handles the lines that follow.
class CommandFeeder {
 public:
  // A script: its lines are read one by one, each once the previous command is done.
  CommandFeeder(std::istream& script, vconsole::Console& console) : script_(&script), console_(console) {}
  // The terminal: lines are read ahead, a prompt shows when the console takes the next one.
  CommandFeeder(std::shared_ptr<TypedLines> typed, vconsole::Console& console)
      : typed_(std::move(typed)), console_(console) {}

  void Run() {
    std::string line;
    if (typed_) platform::PostToUiThread([this] { console_.PrintPrompt(); });
    while (!stopping_ && NextLine(line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      RunOnUi([this, line] {
        if (!typed_) std::cout << "> " << vconsole::Printable(console_.EchoText(line)) << "\n";
        bool ok = console_.Execute(line);
        if (!ok && !typed_) scriptFailed_ = true;
      });
      if (stopping_ || console_.quitRequested()) break;
    }
    finished_ = true;
    platform::PostToUiThread([this] { console_.EndOfInput(); });
  }

  void Stop() { stopping_ = true; }
  bool finished() const { return finished_; }
  bool scriptFailed() const { return scriptFailed_; }

 private:
  bool NextLine(std::string& line) {
    if (typed_) return typed_->Pop(line, stopping_);
    return static_cast<bool>(std::getline(*script_, line));
  }

  void RunOnUi(std::function<void()> task) {
    // Shared with the marker, which may still run after a stop has ended the wait.
    struct Gate {
      std::mutex mutex;
      std::condition_variable reached;
      bool free = false;
    };
    auto gate = std::make_shared<Gate>();
    platform::PostToUiThread(std::move(task));
    // The marker runs once the UI thread handles its queue again and the console takes the
    // next command (a wait command holds it back until its condition is met).
    bool prompt = typed_ != nullptr;
    platform::PostToUiThread([this, gate, prompt] {
      console_.RunWhenFree([this, gate, prompt] {
        if (prompt && !console_.quitRequested()) console_.PrintPrompt();
        std::lock_guard<std::mutex> lock(gate->mutex);
        gate->free = true;
        gate->reached.notify_all();
      });
    });
    // Stop() does not notify: the stop is seen within a tenth of a second.
    std::unique_lock<std::mutex> lock(gate->mutex);
    auto done = [&] { return gate->free || stopping_.load(); };
    bool noted = false;
    while (!gate->reached.wait_for(lock, std::chrono::milliseconds(100), done)) {
      // A line typed while the command still holds the console: the console says why.
      if (!noted && typed_ && typed_->Pending()) {
        noted = true;
        platform::PostToUiThread([this] { console_.NoteCommandsWaiting(); });
      }
    }
  }

  std::istream* script_ = nullptr;
  std::shared_ptr<TypedLines> typed_;
  vconsole::Console& console_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> scriptFailed_{false};
};

// Runs the commands of the script, or those typed at the terminal, until the input ends or
// one of them quits; true when a script's command failed.
bool RunCommands(vconsole::Console& console, bool interactive, std::istream& script) {
  // The terminal is read on a thread of its own, which may wait for a line until the end.
  auto typed = std::make_shared<TypedLines>();
  if (interactive)
    std::thread([typed] {
      std::string line;
      while (std::getline(std::cin, line)) typed->Push(line);
      typed->Close();
    }).detach();
  CommandFeeder feeder = interactive ? CommandFeeder(typed, console) : CommandFeeder(script, console);
  std::thread reader([&] { feeder.Run(); });
  while (!console.quitRequested() && !feeder.finished())
    platform::PumpUntil([&] { return console.quitRequested() || feeder.finished(); }, 200);
  platform::PumpMessages();
  feeder.Stop();
  reader.join();
  return feeder.scriptFailed();
}

}  // namespace

int main(int argc, char** argv) {
  vconsole::EditorArguments args;
  try {
    args = vconsole::ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    return Usage(e.what());
  }
  if (args.help) {
    std::cout << vconsole::kUsage << vconsole::kHelp;
    return 0;
  }

  std::ifstream scriptFile;
  if (!args.script.empty()) {
    scriptFile.open(args.script);
    if (!scriptFile) return Usage("cannot read " + args.script);
  }
  bool interactive = args.script.empty();
  // A script never waits for ever: a dialog nobody ends is cancelled after this long.
  if (!interactive) platform::SetModalTimeout(120000);

  const vhost::HostOptions options = vconsole::HostOptionsFor(args);
  std::unique_ptr<vhost::Host> editor;
  try {
    editor = std::make_unique<vhost::Host>(options);
  } catch (const std::exception& e) {
    std::cout << "error: " << vconsole::Printable(e.what()) << "\n";
    return 1;
  }
  vhost::Host& host = *editor;
  // The editor's folder is the executable's; its "plugins" folder is beside it.
  if (args.plugin.empty())
    args.plugin = vhost::Narrow(host.options().hostDirectory) + "plugins/VeskoArchiveConnector.so";
  vhost::Automation automation(host);
  vhost::DialogAutomation dialogs;
  vconsole::Console console(automation, dialogs, std::cout, interactive);
  platform::SetShellHandler([&args](const platform::ShellRequest& request) {
    std::cout << "shell request: " << vconsole::Printable(vhost::Narrow(request.verb)) << " "
              << vconsole::Printable(Redacted(request.file)) << "\n";
    bool https = request.file.rfind(L"https://", 0) == 0;
    if (args.openUrls && request.verb == L"open" && https) OpenInBrowser(request.file);
    return true;
  });
  host.SetMessageBoxAnswerer([&](const vhost::MessageBoxRecord& box) { return console.AnswerMessageBox(box); });

  std::cout << "Vesko PDF Editor (stand-in), configuration in " << host.options().configDirectory << "\n";
  std::string error;
  vhost::PluginModule* plugin = host.LoadPlugin(args.plugin, &error);
  if (!plugin) {
    std::cout << "error: " << vconsole::Printable(error) << "\n";
    return 1;
  }
  std::cout << "loaded " << args.plugin << ", init returned " << plugin->initResult() << "\n";
  if (!args.quiet) console.PrintState();
  if (interactive) std::cout << "Type help for the commands.\n";

  const bool scriptFailed = RunCommands(console, interactive, scriptFile);

  host.UnloadPlugins();
  console.PrintProblems("unloaded; ");
  bool failed = scriptFailed || console.failures() > 0 || !vhost::Problems().empty();
  return !interactive && failed ? 1 : 0;
}
