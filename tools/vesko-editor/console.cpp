#include "tools/vesko-editor/console.h"

#include <chrono>
#include <sstream>
#include <thread>

#include "platform/host/plugin_loader.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/thread.h"
#include "platform/win/messages.h"

namespace vconsole {
namespace {

using vhost::Narrow;
using vhost::Widen;

// A message box in a script waits this long for its answer.
constexpr int kScriptAnswerTimeoutMs = 15000;
constexpr int kInteractiveAnswerTimeoutMs = 30 * 60 * 1000;

std::string Quote(const std::wstring& text) {
  std::string out = "\"";
  for (char c : Narrow(text)) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out + "\"";
}

std::optional<int> Number(const std::string& text) {
  if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos) return std::nullopt;
  try {
    return std::stoi(text);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      if (c == '\\' && i + 1 < line.size())
        word += line[++i];
      else if (c == '"')
        quoted = false;
      else
        word += c;
    } else if (c == '"') {
      quoted = inWord = true;
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

Console::Console(vhost::Automation& automation, vhost::DialogAutomation& dialogs, std::ostream& out, bool interactive)
    : automation_(automation), dialogs_(dialogs), out_(out), interactive_(interactive) {
  Define();
  dialogObserver_ = platform::AddDialogObserver([this](CDialog& dialog, platform::DialogEvent event) {
    // Dialogs come and go while commands and workers run: say so as it happens.
    bool opened = event == platform::DialogEvent::Opened;
    Print("[dialog " + std::to_string(dialog.TemplateId()) + " " + Quote(std::wstring(dialog.GetWindowTextString())) +
          (opened ? (dialog.IsWindowVisible() ? " opened" : " opened hidden") : " closed") + "]\n");
    if (opened && activeWait_ && activeWait_->releaseOnDialog) ReleaseWait();
  });
}

Console::~Console() { platform::RemoveDialogObserver(dialogObserver_); }

namespace {
Console* waitingConsole = nullptr;
}

void Console::EndOfInput() {
  inputEnded_ = true;
  ReleaseWait();
  std::vector<CDialog*> open = platform::ModalDialogs();
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    Print("error: the commands ended while dialog " + std::to_string((*it)->TemplateId()) +
          " was open; it is cancelled\n");
    failures_++;
    (*it)->EndDialog(IDCANCEL);
  }
}

void Console::RunWhenFree(std::function<void()> f) {
  if (released_)
    f();
  else
    deferred_.push_back(std::move(f));
}

void Console::ReleaseWait() {
  released_ = true;
  std::vector<std::function<void()>> ready;
  ready.swap(deferred_);
  for (auto& f : ready) f();
}

// Timers fire in every message loop, also in the modal loops that open while a wait runs.
void CALLBACK Console::CheckWait(HWND, UINT, UINT_PTR, DWORD) {
  Console* console = waitingConsole;
  if (!console || !console->activeWait_ || console->activeWait_->met) return;
  if (console->activeWait_->condition()) {
    console->activeWait_->met = true;
    console->ReleaseWait();
  }
}

bool Console::RunWait(ActiveWait wait, int timeoutMs) {
  if (activeWait_) return Fail("a wait is already running");
  activeWait_ = &wait;
  released_ = false;
  waitingConsole = this;
  UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &Console::CheckWait);
  automation_.WaitFor(
      [&] {
        if (!wait.met && wait.condition()) wait.met = true;
        return wait.met;
      },
      timeoutMs);
  ::KillTimer(nullptr, timer);
  waitingConsole = nullptr;
  activeWait_ = nullptr;
  ReleaseWait();
  return wait.met;
}

void Console::Print(const std::string& text) {
  out_ << text << std::flush;
  lastOutput_ += text;
}

bool Console::Fail(const std::string& text) {
  Print("error: " + text + "\n");
  return false;
}

HostHandle Console::DocumentArgument(const std::vector<std::string>& args, std::size_t index) {
  if (args.size() <= index) return automation_.host().activeDocument();
  std::optional<int> n = Number(args[index]);
  auto docs = automation_.host().documents();
  if (!n || *n < 1 || static_cast<std::size_t>(*n) > docs.size()) return 0;
  return docs[static_cast<std::size_t>(*n - 1)];
}

std::string Console::EchoText(const std::string& line) const {
  std::vector<std::string> words = SplitCommandLine(line);
  if (words.empty()) return line;
  if (words[0] == "login" && words.size() >= 3) {
    std::string shown = "login " + words[1];
    for (std::size_t i = 2; i < words.size(); ++i) shown += " ***";
    return shown;
  }
  if (words[0] == "type" && words.size() >= 2) {
    std::optional<int> id = Number(words[1]);
    auto top = dialogs_.TopDialog();
    if (id && top)
      for (const vhost::ControlView& c : top->controls)
        if (c.id == *id && c.password) return "type " + words[1] + " ***";
  }
  return line;
}

bool Console::Execute(const std::string& line) {
  std::vector<std::string> words = SplitCommandLine(line);
  if (words.empty() || words[0][0] == '#') return true;
  // The arguments as typed, for commands that take free text.
  std::size_t first = line.find_first_not_of(" \t");
  std::size_t afterName = line.find_first_of(" \t", first);
  std::size_t rest = afterName == std::string::npos ? std::string::npos : line.find_first_not_of(" \t", afterName);
  rawArguments_ = rest == std::string::npos ? "" : line.substr(rest);
  std::size_t boxesBefore = automation_.MessageBoxes().size();
  if (words[0] != "expect") lastOutput_.clear();
  for (const Command& command : commands_) {
    if (words[0] != command.name) continue;
    std::vector<std::string> args(words.begin() + 1, words.end());
    bool ok = false;
    try {
      ok = command.run(args);
    } catch (const std::exception& e) {
      ok = Fail(e.what());
    }
    PrintBoxes(boxesBefore);
    if (!ok) failures_++;
    return ok;
  }
  failures_++;
  return Fail("unknown command \"" + words[0] + "\" (try help)");
}

int Console::AnswerMessageBox(const vhost::MessageBoxRecord& box) {
  Print("message box " + Quote(box.caption) + ": " + Quote(box.text) + " [" + vhost::MessageBoxStyleText(box.style) +
        "] waits for: answer ok|cancel|yes|no\n");
  boxWaiting_ = true;
  boxAnswer_.reset();
  ReleaseWait();  // the box takes the next command, also during a wait
  int timeout = interactive_ ? kInteractiveAnswerTimeoutMs : kScriptAnswerTimeoutMs;
  bool answered = platform::PumpUntil([this] { return boxAnswer_.has_value() || quit_ || inputEnded_; },
                                      static_cast<DWORD>(timeout));
  boxWaiting_ = false;
  if (!answered || !boxAnswer_) {
    Print("error: the message box got no answer; it is closed with its default button\n");
    failures_++;
    return vhost::DefaultMessageBoxButton(box.style);
  }
  return *boxAnswer_;
}

void Console::PrintBoxes(std::size_t from) {
  auto boxes = automation_.MessageBoxes();
  for (std::size_t i = std::max(from, boxesShown_); i < boxes.size(); ++i) {
    const auto& box = boxes[i];
    std::string line = "message box " + Quote(box.caption) + ": " + Quote(box.text) + " [" +
                       vhost::MessageBoxStyleText(box.style) + "] answered " + std::to_string(box.answer);
    for (const auto& button : box.buttons) line += " button " + std::to_string(button.id) + "=" + Quote(button.text);
    Print(line + "\n");
  }
  boxesShown_ = std::max(boxesShown_, boxes.size());
}

void Console::PrintPlugins() {
  Print("Plug-ins:\n");
  for (const auto& plugin : automation_.host().plugins()) {
    std::string steps;
    for (const std::string& s : plugin->steps()) steps += (steps.empty() ? "" : " ") + s;
    Print("  " + plugin->path() + ": " + plugin->innerName() + " " + Quote(plugin->displayName()) +
          ", steps: " + steps + ", init " + std::to_string(plugin->initResult()) + "\n");
  }
  vhost::Host& host = automation_.host();
  std::lock_guard<std::recursive_mutex> lock(host.mutex);
  const std::wstring& email = host.account().email;
  Print("  editor account: " + (email.empty() ? std::string("logged out") : "logged in as " + Narrow(email)) + "\n");
  Print(std::string("  login table: ") + (host.loginTable ? "published" : "none") + ", login callback " +
        (host.loginCallback ? "set" : "not set") + ", logout callback " + (host.logoutCallback ? "set" : "not set") +
        "\n");
}

void Console::PrintTables() {
  Print("Function tables:\n");
  for (auto& [handle, table] : automation_.host().functionTables.Live()) {
    if (table->name.empty()) continue;
    std::size_t set = 0;
    for (HostFunction f : table->entries) set += f != nullptr;
    Print("  \"" + table->name + "\" version " + std::to_string(table->version) + ": " + std::to_string(set) + " of " +
          std::to_string(table->entries.size()) + " entries set\n");
  }
}

void Console::PrintRibbon() {
  Print("Ribbon (active tab " + automation_.ActiveCategory() + "):\n");
  std::string category, panel;
  vhost::Host& host = automation_.host();
  {
    // Categories without buttons too.
    std::lock_guard<std::recursive_mutex> lock(host.mutex);
    for (auto& [handle, c] : host.categories.Live())
      if (c->panels.empty()) Print("  tab " + c->id + " " + Quote(c->title) + (c->visible ? "" : " (hidden)") + "\n");
  }
  for (const vhost::RibbonButtonView& b : automation_.RibbonButtons()) {
    if (b.category != category) {
      category = b.category;
      Print("  tab " + b.category + " " + Quote(b.categoryTitle) + (b.categoryVisible ? "" : " (hidden)") + "\n");
    }
    if (b.panel != panel) {
      panel = b.panel;
      Print("    panel " + b.panel + "\n");
    }
    Print("      button " + b.id + " " + Quote(b.label) + (b.enabled ? " enabled" : " greyed") + " - " +
          Quote(b.tooltip) + "\n");
  }
}

void Console::PrintDocuments() {
  auto docs = automation_.host().documents();
  Print("Documents:" + std::string(docs.empty() ? " none" : "") + "\n");
  HostHandle active = automation_.host().activeDocument();
  for (std::size_t i = 0; i < docs.size(); ++i)
    Print("  " + std::to_string(i + 1) + (docs[i] == active ? " (active) " : " ") +
          Narrow(automation_.DocumentPath(docs[i])) + "\n");
}

void Console::PrintPlaces() {
  std::string shown = automation_.ShownBackstagePage();
  Print("File view: " + (shown.empty() ? std::string("closed") : "shows " + shown) + "\n");
  for (const char* page : {"File_Main_FilePageOpen", "File_Main_FilePageSaveAs"}) {
    auto places = automation_.Places(page);
    Print(std::string("  ") + page + ": " + (places.empty() ? "no places" : "") + "\n");
    for (const vhost::PlaceView& p : places)
      Print("    place " + p.name + " " + Quote(p.title) + (p.shown ? " (shown)" : "") + "\n");
  }
}

void Console::PrintRecentLists() {
  auto lists = automation_.RecentLists();
  Print("Recent-file lists:" + std::string(lists.empty() ? " none" : "") + "\n");
  for (const vhost::RecentList& list : lists) {
    Print("  " + list.name + " " + Quote(list.title) + ": " + std::to_string(list.items.size()) + " items\n");
    for (std::size_t i = 0; i < list.items.size(); ++i) {
      const vhost::RecentItem& item = list.items[i];
      Print("    " + std::to_string(i) + (item.pinned ? " pinned " : " ") + Quote(item.text) + " - " +
            Quote(item.tooltip) + "\n");
    }
  }
}

void Console::PrintProgress() {
  auto progress = automation_.OpenProgressDialog();
  if (!progress) {
    Print("Progress dialog: none\n");
    return;
  }
  Print("Progress dialog: " + Quote(progress->text) + " " + std::to_string(progress->position) + " of " +
        std::to_string(progress->low) + ".." + std::to_string(progress->high) +
        (progress->cancelled ? " (cancelled)" : "") + "\n");
}

void Console::PrintDialog(const vhost::DialogView& d) {
  Print("Dialog " + std::to_string(d.templateId) + " " + Quote(d.caption) + (d.modal ? " modal" : "") +
        (d.visible ? "" : " (hidden)") + ":\n");
  for (const vhost::ControlView& c : d.controls) {
    // What a password field holds is never shown, nor how long it is.
    std::string text = c.password ? (c.text.empty() ? "\"\"" : "***") : Quote(c.text);
    std::string line = "  " + std::to_string(c.id) + " " + c.kind + " " + text;
    if (c.kind == "check box" || c.kind == "radio button") line += c.check ? " [x]" : " [ ]";
    if (!c.visible) line += " hidden";
    if (!c.enabled) line += " disabled";
    if (c.focused) line += " focused";
    Print(line + "\n");
    for (std::size_t i = 0; i < c.items.size(); ++i)
      Print("      " + std::to_string(i) + (static_cast<int>(i) == c.selection ? " > " : "   ") + Quote(c.items[i]) +
            "\n");
  }
}

void Console::PrintHostLists() {
  auto controls = automation_.HostControls();
  Print("Host lists:" + std::string(controls.empty() ? " none" : "") + "\n");
  for (auto& [handle, control] : controls) {
    if (control.code != 10) continue;
    Print("  over item " + std::to_string(control.itemId) + ": " + std::to_string(control.rows.size()) + " rows\n");
    for (std::size_t i = 0; i < control.rows.size(); ++i)
      Print("    " + std::to_string(i) + (control.rows[i].pinned ? " pinned " : " ") + Quote(control.rows[i].text) +
            "\n");
  }
}

void Console::PrintState() {
  PrintPlugins();
  PrintRibbon();
  PrintDocuments();
  PrintPlaces();
  PrintRecentLists();
  PrintProgress();
  if (auto top = dialogs_.TopDialog()) PrintDialog(*top);
  for (auto& [handle, control] : automation_.HostControls())
    if (control.code == 10) {
      PrintHostLists();
      break;
    }
  auto problems = vhost::Problems();
  Print("Problems: " + std::string(problems.empty() ? "none" : std::to_string(problems.size())) + "\n");
  for (const std::string& p : problems) Print("  " + p + "\n");
}

void Console::PrintHelp() {
  Print("Commands:\n");
  for (const Command& c : commands_) {
    std::string usage = std::string(c.name) + (*c.arguments ? std::string(" ") + c.arguments : "");
    // Long forms get their explanation on the next line.
    std::string gap = usage.size() < 34 ? std::string(34 - usage.size(), ' ') : "\n" + std::string(36, ' ');
    Print("  " + usage + gap + c.help + "\n");
  }
}

void Console::Define() {
  auto& a = automation_;
  commands_ = {
      {"help", "", "this list",
       [this](auto&) {
         PrintHelp();
         return true;
       }},
      {"show", "", "everything the editor shows",
       [this](auto&) {
         PrintState();
         return true;
       }},
      {"plugins", "", "the loaded plug-ins",
       [this](auto&) {
         PrintPlugins();
         return true;
       }},
      {"tables", "", "published function tables",
       [this](auto&) {
         PrintTables();
         return true;
       }},
      {"ribbon", "", "tabs and buttons with their state",
       [this](auto&) {
         PrintRibbon();
         return true;
       }},
      {"press", "BUTTON", "press a ribbon button",
       [this, &a](auto& args) {
         if (args.size() != 1) return Fail("press BUTTON");
         std::string error;
         return a.PressRibbonButton(args[0], &error) ? true : Fail(error);
       }},
      {"docs", "", "open documents",
       [this](auto&) {
         PrintDocuments();
         return true;
       }},
      {"open", "PATH", "open a file",
       [this, &a](auto& args) {
         if (args.size() != 1) return Fail("open PATH");
         std::string error;
         if (!a.OpenDocument(args[0], &error)) return Fail(error);
         PrintDocuments();
         return true;
       }},
      {"new", "NAME", "a new document that has no file yet",
       [this, &a](auto& args) {
         if (args.size() != 1) return Fail("new NAME");
         a.host().NewDocument(Widen(args[0]), "%PDF-1.4\n%%EOF\n");
         PrintDocuments();
         return true;
       }},
      {"save", "[N]", "save a document (the active one)",
       [this, &a](auto& args) {
         std::string error;
         HostHandle doc = DocumentArgument(args, 0);
         if (!doc) return Fail("no such document");
         if (!a.SaveDocument(doc, &error)) return Fail(error);
         Print("saved " + Narrow(a.DocumentPath(doc)) + "\n");
         return true;
       }},
      {"saveas", "PATH [N]", "save a document under a new name",
       [this, &a](auto& args) {
         if (args.empty()) return Fail("saveas PATH [N]");
         std::string error;
         HostHandle doc = DocumentArgument(args, 1);
         if (!doc) return Fail("no such document");
         if (!a.SaveDocumentAs(args[0], doc, &error)) return Fail(error);
         Print("saved as " + args[0] + "\n");
         return true;
       }},
      {"close", "[N]", "close a document (the active one)",
       [this, &a](auto& args) {
         HostHandle doc = DocumentArgument(args, 0);
         if (!doc || !a.CloseDocument(doc)) return Fail("no such document");
         PrintDocuments();
         return true;
       }},
      {"edit", "TEXT", "change the active document (TEXT is added to it)",
       [this, &a](auto&) {
         if (rawArguments_.empty()) return Fail("edit TEXT");
         return a.EditDocument(rawArguments_) ? true : Fail("no document is open");
       }},
      {"activate", "N", "bring a document to the front",
       [this, &a](auto& args) {
         HostHandle doc = DocumentArgument(args, 0);
         if (args.empty() || !doc) return Fail("activate N");
         a.ActivateDocument(doc);
         PrintDocuments();
         return true;
       }},
      {"call", "TABLE VERSION ENTRY", "call an entry of a published table",
       [this, &a](auto& args) {
         if (args.size() != 3 || !Number(args[1]) || !Number(args[2])) return Fail("call \"TABLE\" VERSION ENTRY");
         std::string error;
         return a.CallTableEntry(args[0], *Number(args[1]), *Number(args[2]), &error) ? true : Fail(error);
       }},
      {"places", "", "the File view's pages and places",
       [this](auto&) {
         PrintPlaces();
         return true;
       }},
      {"place", "show|leave PAGE NAME | act NAME", "show, leave or act on a backstage place",
       [this, &a](auto& args) {
         std::string error;
         if (args.size() == 3 && args[0] == "show") return a.ShowPlace(args[1], args[2], &error) ? true : Fail(error);
         if (args.size() == 3 && args[0] == "leave") return a.LeavePlace(args[1], args[2]) ? true : Fail("not shown");
         if (args.size() == 2 && args[0] == "act") return a.ActOnPlace(args[1]);
         return Fail("place show|leave PAGE NAME, or place act NAME");
       }},
      {"recent", "[open|pin|unpin|remove LIST N]", "recent-file lists and their items",
       [this, &a](auto& args) {
         if (args.empty()) {
           PrintRecentLists();
           return true;
         }
         if (args.size() != 3 || !Number(args[2])) return Fail("recent open|pin|unpin|remove LIST N");
         std::size_t n = static_cast<std::size_t>(*Number(args[2]));
         std::string error;
         bool ok = args[0] == "open"     ? a.OpenRecentItem(args[1], n, &error)
                   : args[0] == "pin"    ? a.PinRecentItem(args[1], n, true, &error)
                   : args[0] == "unpin"  ? a.PinRecentItem(args[1], n, false, &error)
                   : args[0] == "remove" ? a.RemoveRecentItem(args[1], n, &error)
                                         : (error = "unknown action " + args[0], false);
         return ok ? true : Fail(error);
       }},
      {"login", "EMAIL PASSWORD [TOKEN]", "log in to the editor's account",
       [this, &a](auto& args) {
         if (args.size() < 2 || args.size() > 3) return Fail("login EMAIL PASSWORD [TOKEN]");
         a.LogIn(Widen(args[0]), Widen(args[1]), Widen(args.size() == 3 ? args[2] : ""));
         Print("logged in as " + args[0] + "\n");
         return true;
       }},
      {"logout", "", "log out of the editor's account",
       [this, &a](auto&) {
         a.LogOut();
         Print("logged out\n");
         return true;
       }},
      {"answer", "ok|cancel|yes|no|N", "answer the waiting (or the next) message box",
       [this, &a](auto& args) {
         std::optional<int> id = args.size() == 1 ? vhost::MessageBoxButtonId(args[0]) : std::nullopt;
         if (!id) return Fail("answer ok|cancel|yes|no|N");
         if (boxWaiting_)
           boxAnswer_ = *id;
         else
           a.AnswerNextMessageBox(*id);
         return true;
       }},
      {"dialog", "[TEMPLATE]", "the top dialog (or that one) with its controls",
       [this](auto& args) {
         std::optional<int> id = args.empty() ? std::optional<int>(0) : Number(args[0]);
         auto d = id && *id ? dialogs_.Dialog(static_cast<unsigned>(*id)) : dialogs_.TopDialog();
         if (!d) return Fail("no such dialog is open");
         PrintDialog(*d);
         return true;
       }},
      {"dialogs", "", "every open dialog",
       [this](auto&) {
         auto all = dialogs_.Dialogs();
         if (all.empty()) Print("Dialogs: none\n");
         for (const auto& d : all) PrintDialog(d);
         return true;
       }},
      {"type", "ID TEXT", "type into an edit or combo box of the top dialog",
       [this](auto& args) {
         if (args.empty() || !Number(args[0])) return Fail("type ID TEXT");
         std::string text = rawArguments_.substr(std::min(rawArguments_.size(), args[0].size() + 1));
         std::string error;
         return dialogs_.Type(*Number(args[0]), Widen(text), &error) ? true : Fail(error);
       }},
      {"click", "ID", "click a button, link or static of the top dialog",
       [this](auto& args) {
         if (args.size() != 1 || !Number(args[0])) return Fail("click ID");
         std::string error;
         return dialogs_.Click(*Number(args[0]), &error) ? true : Fail(error);
       }},
      {"select", "ID N", "select entry N of a combo box or list",
       [this](auto& args) {
         if (args.size() != 2 || !Number(args[0]) || !Number(args[1])) return Fail("select ID N");
         std::string error;
         return dialogs_.Select(*Number(args[0]), *Number(args[1]), &error) ? true : Fail(error);
       }},
      {"dblclick", "ID N", "open row N of a list",
       [this](auto& args) {
         if (args.size() != 2 || !Number(args[0]) || !Number(args[1])) return Fail("dblclick ID N");
         std::string error;
         return dialogs_.DoubleClick(*Number(args[0]), *Number(args[1]), &error) ? true : Fail(error);
       }},
      {"closedialog", "", "the top dialog's close box",
       [this](auto&) {
         std::string error;
         return dialogs_.Close(&error) ? true : Fail(error);
       }},
      {"hostlists", "", "lists the editor made over place pages",
       [this](auto&) {
         PrintHostLists();
         return true;
       }},
      {"row", "open|pin ITEM N", "open row N of the host list over dialog item ITEM, or click its pin",
       [this, &a](auto& args) {
         if (args.size() != 3 || !Number(args[1]) || !Number(args[2])) return Fail("row open|pin ITEM N");
         auto list = a.HostList(*Number(args[1]));
         if (!list) return Fail("no host list over item " + args[1]);
         std::string error;
         return a.ActOnHostListRow(*list, *Number(args[2]), args[0] == "pin", &error) ? true : Fail(error);
       }},
      {"progress", "", "the progress dialog",
       [this](auto&) {
         PrintProgress();
         return true;
       }},
      {"cancel", "", "press the progress dialog's Cancel",
       [this, &a](auto&) { return a.CancelProgress() ? true : Fail("no progress dialog is open"); }},
      {"stop", "", "ask running work to stop (the editor's cancel request)",
       [&a](auto&) {
         a.RequestCancel();
         return true;
       }},
      {"rebuild", "", "the editor rebuilds its ribbon elements",
       [&a](auto&) {
         a.RebuildUi();
         return true;
       }},
      {"dpi", "N", "the screen's pixels per inch from now on (96 is 100%)",
       [this, &a](auto& args) {
         std::optional<int> dpi = args.size() == 1 ? Number(args[0]) : std::nullopt;
         if (!dpi || *dpi < 24 || *dpi > 960) return Fail("dpi N (24 to 960)");
         a.SetDpi(*dpi);
         return true;
       }},
      {"wait", "MS", "let the editor work for a while",
       [this, &a](auto& args) {
         std::optional<int> ms = args.size() == 1 ? Number(args[0]) : std::nullopt;
         if (!ms || *ms < 0) return Fail("wait MS");
         RunWait(ActiveWait{[] { return false; }, false, true}, *ms);
         return true;
       }},
      {"waitfor", "dialog|nodialog ID | document TEXT | idle [MS]",
       "let the editor work until a dialog opens or closes, a document opens, or no work runs",
       [this, &a](auto& args) {
         if (args.size() < 1) return Fail("waitfor dialog|nodialog ID, document TEXT or idle [MS]");
         std::size_t timeArg = args[0] == "idle" ? 1 : 2;
         int ms = args.size() > timeArg ? Number(args[timeArg]).value_or(-1) : 10000;
         if (ms < 0) return Fail("bad time " + args[timeArg]);
         std::function<bool()> condition;
         if (args[0] == "dialog" && args.size() > 1 && Number(args[1])) {
           unsigned id = static_cast<unsigned>(*Number(args[1]));
           condition = [this, id] {
             auto d = dialogs_.Dialog(id);
             return d && d->visible;
           };
         } else if (args[0] == "nodialog" && args.size() > 1 && Number(args[1])) {
           unsigned id = static_cast<unsigned>(*Number(args[1]));
           condition = [this, id] { return !dialogs_.Dialog(id).has_value(); };
         } else if (args[0] == "document" && args.size() > 1) {
           std::wstring part = Widen(args[1]);
           condition = [&a, part] {
             for (HostHandle d : a.host().documents())
               if (a.DocumentPath(d).find(part) != std::wstring::npos) return true;
             return false;
           };
         } else if (args[0] == "idle") {
           condition = [&a] { return !a.OpenProgressDialog() && platform::LiveWorkerCount() == 0; };
         } else {
           return Fail("waitfor dialog|nodialog ID, document TEXT or idle [MS]");
         }
         if (RunWait(ActiveWait{condition, false, false}, ms)) return true;
         return Fail("gave up waiting after " + std::to_string(ms) + " ms");
       }},
      {"expect", "TEXT", "the previous command's output holds TEXT (as typed)",
       [this](auto&) {
         const std::string& text = rawArguments_;
         if (lastOutput_.find(text) != std::string::npos) return true;
         return Fail("expected \"" + text + "\"");
       }},
      {"problems", "", "faults the editor noticed in the plug-in's calls",
       [this](auto&) {
         auto problems = vhost::Problems();
         Print("Problems: " + std::string(problems.empty() ? "none" : std::to_string(problems.size())) + "\n");
         for (const std::string& p : problems) Print("  " + p + "\n");
         return true;
       }},
      {"log", "[N]", "the last N host calls (20)",
       [this, &a](auto& args) {
         std::size_t n = args.empty() ? 20 : static_cast<std::size_t>(Number(args[0]).value_or(20));
         auto calls = a.host().registry().Calls();
         for (std::size_t i = calls.size() > n ? calls.size() - n : 0; i < calls.size(); ++i)
           Print("  " + std::to_string(calls[i].id.table) + "/" + std::to_string(calls[i].id.function) + " " +
                 calls[i].name + "(" + calls[i].arguments + ")" + (calls[i].onUiThread ? "" : " [worker]") + "\n");
         return true;
       }},
      {"quit", "", "unload the plug-ins and end",
       [this](auto&) {
         quit_ = true;
         EndOfInput();
         return true;
       }},
  };
}

}  // namespace vconsole
