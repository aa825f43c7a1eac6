// The console editor's commands.
#include "tools/vesko-editor/console.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwctype>
#include <limits>
#include <map>
#include <sstream>
#include <thread>

#include "platform/abi/host_functions.h"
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
// Half an hour, 1,800,000 ms, for a person at the terminal. AnswerMessageBox picks between the two
// limits by interactive_; when the limit passes, the box closes with its default button and a
// failure is counted.
constexpr int kInteractiveAnswerTimeoutMs = 30 * 60 * 1000;

// Printable runs without keepLineBreaks here, so a line break inside a caption or a cell shows as
// \n and the quoted text stays on one output line. Quotes inside the text are left as they are.
std::string Quote(const std::wstring& text) { return "\"" + Printable(Narrow(text)) + "\""; }

// A button's label as `answer` names it: "Try Again" is tryagain.
std::string AnswerWord(const std::wstring& label) {
  std::string word;
  for (wchar_t c : label)
    if (c != L' ') word += static_cast<char>(std::towlower(static_cast<wint_t>(c)));
  return word;
}

// The answer words of a box's buttons: "yes|no".
std::string AnswerWords(unsigned style) {
  std::string words;
  for (const auto& [id, label] : vhost::MessageBoxButtons(style))
    words += (words.empty() ? "" : "|") + AnswerWord(label);
  return words;
}

// Tells whether an answer suits a box. AnswerMessageBox uses it for answers kept in advance and
// Answer for those typed while the box waits, so both are refused by the same rule.
bool BoxHasButton(unsigned style, int id) {
  for (const auto& [button, label] : vhost::MessageBoxButtons(style))
    if (button == id) return true;
  return false;
}

// The editor's message boxes are the only dialogs made without a template of their own.
bool IsMessageBoxWindow(CDialog& dialog) { return dialog.TemplateId() == 0; }

// A command's text argument: the rest of the line as typed, or, when it is one quoted word,
// that word without its quotes (so that it can start or end with blanks).
std::string TextArgument(const std::string& typed) {
  // For example, "  x " in quotes gives the text with its blanks, and a bare pair of quotes gives
  // an empty text. A line such as "a" b splits into two words, so it comes back exactly as typed,
  // quotes included.
  if (typed.empty() || typed.front() != '"') return typed;
  std::vector<std::string> words = SplitCommandLine(typed);
  return words.size() == 1 ? words[0] : typed;
}

// The character test comes first because std::stoi would read "12x" as 12. What passes the test
// but is no int, such as "-" alone or a number too large, makes std::stoi throw and also ends as
// nullopt.
std::optional<int> Number(const std::string& text) {
  if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos) return std::nullopt;
  try {
    return std::stoi(text);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

// Turns any bytes into text that can be printed: control characters and bytes that are not valid
// UTF-8 become visible escapes, and the rest is copied. Each turn of the loop moves on by at least
// one byte, so it ends on any input.
std::string Printable(const std::string& text, bool keepLineBreaks) {
  std::string out;
  out.reserve(text.size());
  auto escape = [&out](const char* format, unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
  };
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c == '\n' && keepLineBreaks)
        out += '\n';
      else if (c == '\n')
        out += "\\n";
      else if (c == '\r')
        out += "\\r";
      else if (c == '\t')
        out += "\\t";
      else if (c < 0x20 || c == 0x7F)
        escape("\\x%02x", c);
      else
        out += static_cast<char>(c);
      ++i;
      continue;
    }
    // A UTF-8 sequence: its length from the lead byte, then continuation bytes, no overlong
    // form, no surrogate, nothing above U+10FFFF.
    std::size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
    // The mask keeps the payload bits of the lead byte. For the bytes C3 A9 the length is 2 and
    // the code starts as 3; the loop then makes it (3 << 6) | 0x29 = 0xE9. With length 0 the value
    // is not used, since valid is false.
    unsigned code = length == 2 ? c & 0x1Fu : length == 3 ? c & 0x0Fu : c & 0x07u;
    // A sequence cut off by the end of the text is invalid, which also keeps the loop below from
    // reading past the last byte.
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3Fu);
    }
    // E0 80 80 decodes to 0 and is refused as overlong, and ED A0 80 decodes to 0xD800, a
    // surrogate. Two-byte overlong forms need no test here, because the lead bytes C0 and C1 got
    // length 0 above.
    if (valid)
      valid = (length != 3 || (code >= 0x800 && (code < 0xD800 || code > 0xDFFF))) &&
              (length != 4 || (code >= 0x10000 && code <= 0x10FFFF));
    if (!valid) {
      escape("\\x%02x", c);
      // Skips the bad byte alone, so that the bytes after it are looked at afresh. C3 followed by
      // "A" prints as \xc3A, and the letter is not lost.
      ++i;
    } else if (code <= 0x9F) {
      // A valid sequence with a code this low lies in 0x80 to 0x9F, the second range of control
      // characters. Some terminals act on these, so they are escaped as well, and the whole
      // sequence is skipped.
      escape("\\u%04x", code);
      i += length;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}

// Splits at blanks and tabs outside quotes. Quoted and plain parts that touch form one word: a"b
// c"d gives "ab cd". A quote that is not closed runs to the end of the line.
std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted) {
      // A backslash escapes the next character inside quotes; outside them it is an ordinary
      // character. As the very last character of the line it has nothing to escape and is kept.
      if (c == '\\' && i + 1 < line.size())
        word += line[++i];
      else if (c == '"')
        quoted = false;
      else
        word += c;
    } else if (c == '"') {
      // The opening quote alone starts a word, so that "" counts as an empty argument and does not
      // vanish. The login command takes such a word as an empty token.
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
  // The observer keeps track of dialogs for the rest of the class: dialogsOpened_ for Call,
  // messageBoxWindows_ for Answer and "waitfor idle". It holds a pointer to this object, so the
  // returned handle is kept for the destructor to remove it.
  dialogObserver_ = platform::AddDialogObserver([this](CDialog& dialog, platform::DialogEvent event) {
    // Dialogs come and go while commands and workers run: say so as it happens.
    bool opened = event == platform::DialogEvent::Opened;
    // Counted before the kinds are told apart, so message boxes are included. The number goes up
    // with each opening and is not lowered on closing, which lets Call compare it before and after
    // an entry has run.
    if (opened) dialogsOpened_++;
    if (IsMessageBoxWindow(dialog)) {
      // Its text and buttons show once it asks for its answer, its answer once it has closed.
      messageBoxWindows_ += opened ? 1 : -1;
      if (opened) Print("[message box " + Quote(std::wstring(dialog.GetWindowTextString())) + " opened]\n");
      // An answer kept for it: the next command waits until the box has taken it.
      if (opened && answersKept_ > 0) {
        // answersKept_ counts answers given while no box was on screen. One box uses up one of
        // them and starts the wait here; the answer itself stays in keptAnswers_ until
        // AnswerMessageBox takes it.
        answersKept_--;
        WaitForBoxToTakeAnswer();
      }
    } else {
      // A modal dialog is shown by its own loop as soon as it has nothing else to do.
      const bool shown = dialog.IsWindowVisible() || dialog.IsModal();
      Print("[dialog " + std::to_string(dialog.TemplateId()) + " " + Quote(std::wstring(dialog.GetWindowTextString())) +
            (opened ? (shown ? " opened" : " opened hidden") : " closed") + "]\n");
    }
    // A plain "wait" ends as soon as a dialog opens, so that the next command can act in that
    // dialog. Marking the wait as over and checking it right away saves waiting for the next timer
    // tick.
    if (opened && !waits_.empty() && waits_.back()->releaseOnDialog) {
      waits_.back()->over = true;
      CheckInnermostWait();
    }
  });
}

// The observer's callback uses this object, so it has to be gone before the members are destroyed.
Console::~Console() { platform::RemoveDialogObserver(dialogObserver_); }

namespace {
// The timer callback has no parameter that could carry an object, so it finds its console through
// this pointer. StartWait sets it, and it is cleared when the last wait ends or the input does.
Console* waitingConsole = nullptr;
}

// Called when no more commands will come, also by Quit. The waits are dropped without a message,
// held-back work is released, and dialogs still open in a modal loop are cancelled so that their
// loops can return.
void Console::EndOfInput() {
  // Has to be set first. It makes Free() true for good, so RunDeferredIfFree below lets the
  // held-back work go, and it ends the loop of a message box that still waits for its answer.
  inputEnded_ = true;
  waits_.clear();
  if (waitTimer_) ::KillTimer(nullptr, waitTimer_);
  waitTimer_ = 0;
  waitingConsole = nullptr;
  RunDeferredIfFree();
  std::vector<CDialog*> open = platform::ModalDialogs();
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    Print("error: the commands ended while dialog " + std::to_string((*it)->TemplateId()) +
          " was open; it is cancelled\n");
    // Each dialog left open counts as a failure, so a script has to close what it opened before it
    // ends or runs quit.
    failures_++;
    (*it)->EndDialog(IDCANCEL);
  }
}

// Runs f now or puts it at the end of deferred_. The queue is emptied when a wait ends, when a
// message box starts to wait for its answer, and at the end of the input.
void Console::RunWhenFree(std::function<void()> f) {
  if (Free())
    f();
  else
    deferred_.push_back(std::move(f));
}

// Commands may run when nothing is being waited for, or when a message box has opened over the
// innermost wait, because the box needs an answer command to go away. After the end of the input
// nothing holds work back any more.
bool Console::Free() const { return inputEnded_ || waits_.empty() || waits_.back()->boxesOpen > 0; }

void Console::RunDeferredIfFree() {
  if (!Free()) return;
  std::vector<std::function<void()>> ready;
  // The queue is moved to a local first. One of the functions may start a nested message loop or
  // defer more work, and that would change deferred_ while it is being walked.
  ready.swap(deferred_);
  for (auto& f : ready) f();
}

// Timers fire in every message loop, also in the modal loops that open while a wait runs.
void CALLBACK Console::CheckWait(HWND, UINT, UINT_PTR, DWORD) {
  if (waitingConsole) waitingConsole->CheckInnermostWait();
}

// Looks at the innermost wait and nothing else: an outer wait goes on until the inner ones are
// gone, even if its own condition is met by then. The timer, the dialog observer and
// AnswerMessageBox call it.
void Console::CheckInnermostWait() {
  if (waits_.empty() || waits_.back()->boxesOpen > 0) return;  // a box it waits behind
  ActiveWait& wait = *waits_.back();
  // The condition is asked before the clock, so a wait whose condition comes true between the last
  // tick and the deadline still counts as met.
  const bool met = wait.over || wait.condition();
  if (!met && std::chrono::steady_clock::now() < wait.deadline) return;
  // The wait is taken off the stack before anything is printed or released. The work released at
  // the end may start a new wait, which must not find this one still in its place.
  std::unique_ptr<ActiveWait> ended = std::move(waits_.back());
  waits_.pop_back();
  if (waits_.empty()) {
    ::KillTimer(nullptr, waitTimer_);
    // Waits share one timer, so it is stopped when the last of them ends. The zero tells StartWait
    // to set a new one next time.
    waitTimer_ = 0;
    waitingConsole = nullptr;
  }
  // First the boxes answered during the wait, then what else has changed since it began. A box
  // already told is not repeated, because PrintBoxes skips it.
  PrintBoxes(ended->boxesBefore);
  if (ended->before) PrintChanges(*ended->before);
  // For a plain "wait" the end of its time is the normal way to finish, so running out is an error
  // for the other waits alone.
  if (!met && !ended->releaseOnDialog) {
    Print("error: gave up waiting " + ended->what + " after " +
          std::to_string(
              std::chrono::duration_cast<std::chrono::milliseconds>(ended->deadline - ended->started).count()) +
          " ms; " + OpenDialogsText() + "\n");
    failures_++;
  }
  // With an outer wait still on the stack Free() is false, and the held-back work stays queued
  // until that one ends as well.
  RunDeferredIfFree();
}

// Registers a wait and returns without blocking; the message loop and its timer do the rest. True
// means that the condition was met at once or that the wait has begun, and a caller tells the two
// apart by the size of waits_, as WaitFor does. False comes back for a zero timeout with the
// condition unmet.
bool Console::StartWait(ActiveWait wait, int timeoutMs) {
  wait.started = std::chrono::steady_clock::now();
  wait.deadline = wait.started + std::chrono::milliseconds(timeoutMs);
  wait.boxesBefore = automation_.MessageBoxes().size();
  if (!wait.releaseOnDialog && wait.condition()) return true;
  // A timeout of 0 is a plain check. "waitfor dialog 120 0" fails here when the dialog is not
  // open, while "wait 0" succeeds without holding the next command.
  if (timeoutMs == 0) return wait.releaseOnDialog;
  waits_.push_back(std::make_unique<ActiveWait>(std::move(wait)));
  waitingConsole = this;
  // One timer with a period of 20 ms serves all nested waits. It belongs to no window, so its
  // ticks reach the callback from whichever message loop is running on this thread.
  if (!waitTimer_) waitTimer_ = ::SetTimer(nullptr, 0, 20, &Console::CheckWait);
  return true;
}

void Console::Print(const std::string& text) {
  // Much of what is printed comes from servers (names, messages): the terminal gets it escaped.
  std::string shown = Printable(text, true);
  // A line that comes while the prompt waits (a worker's result, say) goes on a line of its
  // own, and the prompt shows again under it.
  if (atPrompt_) out_ << "\n";
  out_ << shown;
  if (atPrompt_) out_ << "vesko> ";
  out_ << std::flush;
  // Kept in its escaped form, which is why Expect escapes its own text before it searches. The
  // redrawn prompt is not part of it.
  lastOutput_ += shown;
}

// The flag tells Print that the cursor stands behind a prompt, so that output arriving now starts
// on a new line. Execute clears it when the next command begins.
void Console::PrintPrompt() {
  out_ << "vesko> " << std::flush;
  atPrompt_ = true;
}

void Console::NoteCommandsWaiting() {
  if (Free()) return;
  const ActiveWait& innermost = *waits_.back();
  auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(innermost.deadline - std::chrono::steady_clock::now());
  // Between two timer ticks the deadline may already have passed, which makes the difference
  // negative; the message then says 0 ms.
  Print("(the editor is waiting " + innermost.what + ", at most " +
        std::to_string(std::max<long long>(0, left.count())) + " ms more; the next command runs after that)\n");
}

// Returns false so that a command can end with "return Fail(...)". It does not count the failure:
// Execute does that for a command that returns false, and code outside a command raises failures_
// itself.
bool Console::Fail(const std::string& text) {
  Print("error: " + text + "\n");
  return false;
}

// A missing argument means the active document. Numbers start at 1, as PrintDocuments shows them,
// so "save 2" takes docs[1]. A bad number gives 0, which the callers report as no such document.
HostHandle Console::DocumentArgument(const std::vector<std::string>& args, std::size_t index) {
  if (args.size() <= index) return automation_.host().activeDocument();
  std::optional<int> n = Number(args[index]);
  auto docs = automation_.host().documents();
  if (!n || *n < 1 || static_cast<std::size_t>(*n) > docs.size()) return 0;
  return docs[static_cast<std::size_t>(*n - 1)];
}

// Gives a command line in the form in which it may be shown or logged, with passwords and tokens
// replaced. Other lines come back unchanged.
std::string Console::EchoText(const std::string& line) const {
  std::vector<std::string> words = SplitCommandLine(line);
  if (words.empty()) return line;
  if (words[0] == "login" && words.size() >= 3) {
    std::string shown = "login " + words[1];
    // One mark per word, whatever its length: "login a@b pw tok" shows as "login a@b *** ***". The
    // line is rebuilt from its words, so nothing typed after the user name gets through.
    for (std::size_t i = 2; i < words.size(); ++i) shown += " ***";
    return shown;
  }
  if (words[0] == "type" && words.size() >= 2) {
    // "type @TEMPLATE ID TEXT" names the dialog; its password fields are hidden as well.
    const bool named = words[1].size() > 1 && words[1][0] == '@';
    std::optional<int> templateId = named ? Number(words[1].substr(1)) : std::optional<int>(0);
    // A leading @TEMPLATE moves the control's id one place to the right: "type 7 x" has it in
    // words[1], "type @120 7 x" in words[2].
    std::optional<int> id = words.size() > (named ? 2u : 1u) ? Number(words[named ? 2 : 1]) : std::nullopt;
    auto dialog =
        templateId && *templateId ? dialogs_.Dialog(static_cast<unsigned>(*templateId)) : dialogs_.TopDialog();
    // Whether a field holds a password is read from the open dialog, so this has to be asked while
    // that dialog is there. The text is replaced as a whole, and neither its length nor its number
    // of words shows.
    if (id && dialog)
      for (const vhost::ControlView& c : dialog->controls)
        if (c.id == *id && c.password)
          return "type " + (named ? words[1] + " " : std::string()) + words[named ? 2 : 1] + " ***";
  }
  return line;
}

// Runs one line: it finds the command by its first word in the table of Commands(), calls it,
// prints the boxes answered meanwhile and counts a failure. Blank lines and lines starting with
// "#" succeed and leave the previous output in place for expect.
bool Console::Execute(const std::string& line) {
  atPrompt_ = false;
  std::vector<std::string> words = SplitCommandLine(line);
  if (words.empty() || words[0][0] == '#') return true;
  // The arguments as typed, for commands that take free text.
  std::size_t first = line.find_first_not_of(" \t");
  std::size_t afterName = line.find_first_of(" \t", first);
  std::size_t rest = afterName == std::string::npos ? std::string::npos : line.find_first_not_of(" \t", afterName);
  // Holds the rest of the line from the first argument on, with its blanks and quotes. "type 7 two
  // blanks" keeps "7 two  blanks", which the split words could not give back.
  rawArguments_ = rest == std::string::npos ? "" : line.substr(rest);
  // Several expect lines in a row therefore look at the output of the same command. Boxes told
  // just below are printed after the clearing, so expect finds them as well.
  if (words[0] != "expect") lastOutput_.clear();
  // A box answered since the last command (its loop ended between two commands) is told first.
  PrintBoxes(boxesShown_);
  std::size_t boxesBefore = automation_.MessageBoxes().size();
  for (const Topic& topic : Commands())
    for (const Command& command : topic.commands) {
      if (words[0] != command.name) continue;
      Arguments args(words.begin() + 1, words.end());
      bool ok = false;
      // An exception from a command becomes an error line and a counted failure, and the console
      // goes on with the next line.
      try {
        ok = (this->*command.run)(args);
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

// Called when a box asks for its answer; returns the id of the chosen button. A kept answer is
// used at once. Otherwise a nested message loop runs here, in which further commands are executed,
// until Answer sets boxAnswer_, the time is up or the input ends.
int Console::AnswerMessageBox(const vhost::MessageBoxRecord& box) {
  std::optional<std::pair<int, std::string>> kept;
  // One kept answer is taken for one box, in the order in which they were given. It is removed
  // even when the box has no such button, so it cannot reach a later box.
  if (!keptAnswers_.empty()) {
    kept = keptAnswers_.front();
    keptAnswers_.pop_front();
    if (BoxHasButton(box.style, kept->first)) return kept->first;
  }
  Print("message box " + Quote(box.caption) + ": " + Quote(box.text) + " [" + vhost::MessageBoxStyleText(box.style) +
        "] waits for: answer " + AnswerWords(box.style) + "\n");
  // A kept answer the box has no button for is refused as one typed while it waits would be.
  if (kept) {
    // Counted here because Fail only prints. The box is not closed by this: it goes on below and
    // waits for an answer that suits it.
    failures_++;
    Fail("the message box has no button " + kept->second + "; it waits for: answer " + AnswerWords(box.style));
  }
  // A box that opens during a wait takes the next commands; once it is answered, the wait goes
  // on holding them until its condition is met. A box may also open from a command run in
  // another box's loop: that box's answer is kept for it.
  const bool outerBoxWaiting = boxWaiting_;
  const std::optional<int> outerAnswer = boxAnswer_;
  const unsigned outerStyle = waitingBoxStyle_;
  // All three fields have to be set before any command can run in the loop below: Answer decides
  // by boxWaiting_ and checks the button against waitingBoxStyle_, and a value left in boxAnswer_
  // would end the loop at once.
  boxWaiting_ = true;
  boxAnswer_.reset();
  waitingBoxStyle_ = box.style;
  // A wait already met when the box asks (an open shows its document, then a box about it)
  // ends here: what it waited for is said before the box takes the next commands.
  if (!waits_.empty() && waits_.back()->boxesOpen == 0 && !waits_.back()->releaseOnDialog && waits_.back()->condition())
    CheckInnermostWait();
  ActiveWait* interrupted = waits_.empty() ? nullptr : waits_.back().get();
  // From here on Free() is true and the wait is no longer checked, so commands held back by it run
  // now. The answer this box needs may be among them.
  if (interrupted) interrupted->boxesOpen++;
  RunDeferredIfFree();
  int timeout = interactive_ ? kInteractiveAnswerTimeoutMs : kScriptAnswerTimeoutMs;
  bool answered = platform::PumpUntil([this] { return boxAnswer_.has_value() || quit_ || inputEnded_; },
                                      static_cast<DWORD>(timeout));
  // Read before the fields of an outer box are put back below, which would overwrite it.
  std::optional<int> answer = boxAnswer_;
  boxWaiting_ = outerBoxWaiting;
  boxAnswer_ = outerAnswer;
  waitingBoxStyle_ = outerStyle;
  // The wait is searched for and not used through the kept pointer, because EndOfInput may have
  // destroyed it while the loop ran. The pointer is compared here, and used only after it has been
  // found in the list.
  for (auto& wait : waits_)
    if (wait.get() == interrupted) wait->boxesOpen--;
  // Also reached when quit or the end of the input ended the loop before an answer came. The
  // default button then lets the caller of the box go on.
  if (!answered || !answer) {
    Print("error: the message box got no answer; it is closed with its default button\n");
    failures_++;
    return vhost::DefaultMessageBoxButton(box.style);
  }
  return *answer;
}

// Nested commands and waits may ask for the same boxes, so printing starts at the larger of from
// and boxesShown_. With from 2, boxesShown_ 3 and five boxes on record, those at 3 and 4 are
// printed and boxesShown_ becomes 5.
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
  // Held to the end of the method, since email below is a reference into the host's data and the
  // login fields are read after it.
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
    // A table without a name is left out: the call command finds its table by name and version.
    if (table->name.empty()) continue;
    std::size_t set = 0;
    // Entries may be null. The count is of those that are set, and the numbers listed below are
    // places in the full table, so they can be given to call unchanged.
    for (HostFunction f : table->entries) set += f != nullptr;
    Print("  \"" + table->name + "\" version " + std::to_string(table->version) + ": " + std::to_string(set) + " of " +
          std::to_string(table->entries.size()) + " entries set\n");
    if (handle == automation_.host().loginTable) {
      Print("    the editor's own table, for plug-ins: its entries take arguments and are not called from here\n");
      continue;
    }
    for (std::size_t i = 0; i < table->entries.size(); ++i)
      if (table->entries[i])
        Print("    entry " + std::to_string(i) + ": call \"" + table->name + "\" " + std::to_string(table->version) +
              " " + std::to_string(i) + " runs it as the editor would, without arguments, and says what it opened\n");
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
    // A heading is printed when the tab differs from that of the previous button. This counts on
    // the buttons of one tab coming one after another.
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
  // Shown from 1 while the vector counts from 0; DocumentArgument takes the 1 off again. The two
  // have to change together.
  for (std::size_t i = 0; i < docs.size(); ++i)
    Print("  " + std::to_string(i + 1) + (docs[i] == active ? " (active) " : " ") +
          Narrow(automation_.DocumentPath(docs[i])) + "\n");
}

void Console::PrintPlaces() {
  std::string shown = automation_.ShownBackstagePage();
  Print("File view: " + (shown.empty() ? std::string("closed") : "shows " + shown) + "\n");
  // PlaceNames, PlaceChoices and the act branch of Place walk the same two page names. A page
  // added here has to be added there too, or its places are listed but not noticed when they
  // change.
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
    // Items are numbered from 0, unlike documents, and Recent hands the number on as it is typed.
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

namespace {

// A control as `dialog` prints it: its line, then its rows, columns or entries.
std::string ControlText(const vhost::ControlView& c) {
  // PrintChanges compares two of these texts to decide whether a control has changed, so whatever
  // is added here also counts as a change there. A password edited from one text to another gives
  // "***" both times and is not reported.
  std::string out;
  // What a password field holds is never shown, nor how long it is.
  std::string text = c.password ? (c.text.empty() ? "\"\"" : "***") : Quote(c.text);
  std::string line = "  " + std::to_string(c.id) + " " + c.kind + " " + text;
  // An image button has no text: its tooltip says what it does.
  if (!c.tooltip.empty()) line += " tooltip " + Quote(c.tooltip);
  if (c.kind == "check box" || c.kind == "radio button") line += c.check ? " [x]" : " [ ]";
  if (!c.visible) line += " hidden";
  if (!c.enabled) line += " disabled";
  if (c.focused) line += " focused";
  out += line + "\n";
  if (!c.columns.empty()) {
    // A list view as a table: its header, then every column of each row (hidden ones too),
    // the row's image and ">" on each selected row. A column of no width is hidden.
    std::string header = "      columns:";
    for (std::size_t k = 0; k < c.columns.size(); ++k) {
      header += " " + Quote(c.columns[k]);
      // The widths may be fewer than the columns, so the index is checked first; a column without
      // a known width is shown as an ordinary one.
      if (k < c.columnWidths.size() && c.columnWidths[k] == 0) header += " (hidden, 0 px)";
    }
    out += header + "\n";
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
      // A list view may have several rows selected, so each row is looked up among them. The plain
      // lists in the other branch have one selection at most.
      const bool selected =
          std::find(c.selectedRows.begin(), c.selectedRows.end(), static_cast<int>(i)) != c.selectedRows.end();
      std::string row = "      " + std::to_string(i) + (selected ? " > " : "   ");
      for (std::size_t k = 0; k < c.cells[i].size(); ++k) row += (k ? " | " : "") + Quote(c.cells[i][k]);
      if (i < c.rowImages.size()) row += "  image " + std::to_string(c.rowImages[i]);
      out += row + "\n";
    }
  } else {
    for (std::size_t i = 0; i < c.items.size(); ++i)
      out += "      " + std::to_string(i) + (static_cast<int>(i) == c.selection ? " > " : "   ") + Quote(c.items[i]) +
             "\n";
  }
  if (c.kind == "property grid") out += "      first column " + std::to_string(c.firstColumnWidth) + " px\n";
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    const vhost::PropertyRowView& row = c.rows[i];
    std::string rowLine = "      " + std::to_string(i) + " " + Quote(row.label) + " = " + Quote(row.value);
    if (!row.description.empty()) rowLine += " - " + Quote(row.description);
    // Three states from two flags: a row that cannot be edited is "read-only" while it is enabled
    // and "disabled" otherwise.
    rowLine += row.editable ? " editable" : (row.enabled ? " read-only" : " disabled");
    if (row.modified) rowLine += " modified";
    out += rowLine + "\n";
  }
  return out;
}

// Used by PrintDialog and PrintChanges alike, so a dialog reads the same in a full listing and in
// a report of changes.
std::string DialogTitle(const vhost::DialogView& d) {
  return "Dialog " + std::to_string(d.templateId) + " " + Quote(d.caption) + (d.modal ? " modal" : "") +
         (d.visible ? "" : " (hidden)");
}

}  // namespace

void Console::PrintDialog(const vhost::DialogView& d) {
  Print(DialogTitle(d) + ":\n");
  for (const vhost::ControlView& c : d.controls) Print(ControlText(c));
}

// The state before a command, copied by value for PrintChanges to compare with later. Documents
// are kept by path and not by handle, so the record stays usable after a document has been closed.
Console::Snapshot Console::TakeSnapshot() {
  Snapshot snapshot;
  snapshot.dialogs = dialogs_.Dialogs();
  for (HostHandle d : automation_.host().documents()) snapshot.documents.push_back(automation_.DocumentPath(d));
  snapshot.places = PlaceNames();
  return snapshot;
}

std::vector<std::string> Console::PlaceNames() {
  std::vector<std::string> names;
  for (const char* page : {"File_Main_FilePageOpen", "File_Main_FilePageSaveAs"})
    for (const vhost::PlaceView& p : automation_.Places(page))
      names.push_back(std::string(page) + " " + p.name + " " + Quote(p.title));
  // Page, name and title form one string, and comparing strings is enough to find a change. A
  // place that gets a new title is reported as one removed and one added.
  return names;
}

// Tells what differs from an earlier snapshot: controls, then documents, then places. Dialogs that
// opened or closed are not mentioned, because the observer printed that as it happened.
void Console::PrintChanges(const Snapshot& before) {
  // The controls that changed in each dialog that was open before and still is.
  for (const vhost::DialogView& now : dialogs_.Dialogs()) {
    // Matched by window and not by template id, since a dialog that was closed and opened again
    // from the same template is a new one.
    auto was = std::find_if(before.dialogs.begin(), before.dialogs.end(),
                            [&](const vhost::DialogView& d) { return d.window == now.window; });
    if (was == before.dialogs.end()) continue;
    std::string changed;
    for (const vhost::ControlView& c : now.controls) {
      auto old = std::find_if(was->controls.begin(), was->controls.end(),
                              [&](const vhost::ControlView& o) { return o.id == c.id && o.kind == c.kind; });
      const std::string text = ControlText(c);
      // A control that was not there before counts as changed. One that has gone is not mentioned,
      // as the loop walks the present controls.
      if (old == was->controls.end() || ControlText(*old) != text) changed += text;
    }
    // A dialog that went out of sight is named alone: its controls went with it.
    if (was->visible && !now.visible) changed.clear();
    if (was->visible != now.visible || was->caption != now.caption || !changed.empty())
      Print(DialogTitle(now) + (changed.empty() ? " now\n" : " now:\n" + changed));
  }
  std::vector<std::wstring> documents;
  // Compared by path, so a document saved under a new name in between shows as the new path opened
  // and the old one closed.
  for (HostHandle d : automation_.host().documents()) documents.push_back(automation_.DocumentPath(d));
  for (const std::wstring& path : documents)
    if (std::find(before.documents.begin(), before.documents.end(), path) == before.documents.end())
      Print("document opened: " + Narrow(path) + "\n");
  for (const std::wstring& path : before.documents)
    if (std::find(documents.begin(), documents.end(), path) == documents.end())
      Print("document closed: " + Narrow(path) + "\n");
  // WaitFor starts its comparison from this list, so that a document which opened between two
  // commands is still told by the next waitfor.
  reportedDocuments_ = documents;
  const std::vector<std::string> places = PlaceNames();
  for (const std::string& place : places)
    if (std::find(before.places.begin(), before.places.end(), place) == before.places.end())
      Print("place added: " + place + "\n");
  for (const std::string& place : before.places)
    if (std::find(places.begin(), places.end(), place) == places.end()) Print("place removed: " + place + "\n");
}

std::string Console::OpenDialogsText() const {
  std::string open;
  for (const vhost::DialogView& d : dialogs_.Dialogs())
    open += (open.empty() ? "" : ", ") + std::to_string(d.templateId) + " " + Quote(d.caption) +
            (d.visible ? "" : " (hidden)");
  return open.empty() ? "no dialog is open" : "open: " + open;
}

void Console::NoteWorkRunning() {
  const int workers = platform::LiveWorkerCount();
  if (workers > 0)
    Print("(" + std::to_string(workers) + (workers == 1 ? " worker runs" : " workers run") +
          "; waitfor idle lets the editor work until it ends)\n");
}

std::string Console::HostControlOwner(HostWindow item) {
  // The page window the dialog item sits on, and the place that shows it.
  HWND page = ::GetParent(reinterpret_cast<HWND>(item));
  CWnd* pageObject = page ? CWnd::FromHandle(page) : nullptr;
  // The cast to const void* gives the address of the whole object, whichever base class the
  // pointer names. The address stored with a place can so be compared without knowing the class of
  // the page.
  const void* object = pageObject ? dynamic_cast<const void*>(pageObject) : nullptr;
  vhost::Host& host = automation_.host();
  std::lock_guard<std::recursive_mutex> lock(host.mutex);
  for (auto& [handle, backstage] : host.backstagePages.Live())
    for (const vhost::BackstagePlace& place : backstage->places)
      if (object && place.userData == object) return "place " + place.name + " on " + backstage->name;
  return "no place";
}

namespace {

// The text of the static control just above a dialog item (a list's title), shown or hidden
// as the item is.
std::string LabelAbove(HostWindow item) {
  HWND window = reinterpret_cast<HWND>(item);
  HWND parent = ::GetParent(window);
  CWnd* parentObject = parent ? CWnd::FromHandle(parent) : nullptr;
  if (!parentObject) return "";
  RECT own{};
  ::GetWindowRect(window, &own);
  std::string best;
  // Starts at the smallest value so that the first fitting label is taken, whatever its position,
  // even one with negative coordinates.
  LONG bestBottom = std::numeric_limits<LONG>::min();
  for (HWND child : parentObject->ChildWindows()) {
    CWnd* c = CWnd::FromHandle(child);
    // A label shows with its list: a hidden one belongs to a hidden list.
    if (!c || child == window || !dynamic_cast<CStatic*>(c) || ::IsWindowVisible(child) != ::IsWindowVisible(window))
      continue;
    RECT r{};
    ::GetWindowRect(child, &r);
    // A label fits when it ends at or above the item's top and shares some of its width; the
    // lowest of these is the nearest. For an item with its top at 100, a label ending at 95 wins
    // over one ending at 40, and one ending at 101 is not considered.
    if (r.bottom <= own.top && r.bottom > bestBottom && r.right > own.left && r.left < own.right) {
      bestBottom = r.bottom;
      best = Narrow(c->GetWindowTextString().str());
    }
  }
  return best;
}

}  // namespace

void Console::PrintHostLists() {
  auto controls = automation_.HostControls();
  Print("Host controls:" + std::string(controls.empty() ? " none" : "") + "\n");
  // Grouped by the place page they were made over, each list named by the label above it.
  std::vector<std::string> owners;
  // Collects each owner once, in the order of first appearance. The loops below then go through
  // all controls again for every owner and pass over those of the others.
  for (auto& [handle, control] : controls) {
    const std::string owner = HostControlOwner(control.item);
    if (std::find(owners.begin(), owners.end(), owner) == owners.end()) owners.push_back(owner);
  }
  for (const std::string& owner : owners) {
    Print("  " + owner + ":\n");
    for (auto& [handle, control] : controls) {
      if (control.code != hostfn::kHostList || HostControlOwner(control.item) != owner) continue;
      auto* object = static_cast<CWnd*>(control.windowObject);
      // The control may have no window object, or one whose window is already gone, so both are
      // checked before the window is asked. Such a list is still printed, marked as not shown.
      const bool shown = object && object->GetSafeHwnd() && object->IsWindowVisible();
      const std::string label = LabelAbove(control.item);
      Print("    list over item " + std::to_string(control.itemId) + (label.empty() ? "" : " " + Quote(Widen(label))) +
            (shown ? "" : " (not shown)") + ": " + std::to_string(control.rows.size()) + " rows\n");
      for (std::size_t i = 0; i < control.rows.size(); ++i)
        Print("      " + std::to_string(i) + (control.rows[i].pinned ? " pinned " : " ") + Quote(control.rows[i].text) +
              "\n");
    }
    // Labels and buttons: the text of the item they are bound to, their icon, font size and colour.
    for (auto& [handle, control] : controls) {
      if (control.code == hostfn::kHostList || HostControlOwner(control.item) != owner) continue;
      auto* object = static_cast<CWnd*>(control.windowObject);
      CString text;
      if (object && object->GetSafeHwnd()) object->GetWindowText(text);
      std::string line = std::string("    ") + (control.code == hostfn::kHostLabel ? "label" : "button") +
                         " over item " + std::to_string(control.itemId) + " " + Quote(text.str());
      if (!control.icon.empty()) line += " icon " + Narrow(control.icon);
      for (const auto& [setting, value] : control.settings) {
        char hex[16];
        // Colours are read more easily in hexadecimal: 255 prints as 0000FF. Other settings, such
        // as a font size, stay decimal.
        std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(value));
        line += " " + setting + " " + (setting == "text colour" ? std::string(hex) : std::to_string(value));
      }
      Print(line + "\n");
    }
  }
}

void Console::PrintPopupMenu(const vhost::PopupMenuRecord& menu) {
  Print("Popup menu:\n");
  for (const auto& item : menu.items)
    Print("  " + std::to_string(item.id) + " " + Quote(item.text) + (item.enabled ? "" : " (greyed)") + "\n");
  // An answer of 0 means that nothing was chosen, the same value that "menu none" sets.
  Print("  chosen: " + (menu.answer ? std::to_string(menu.answer) : std::string("none")) + "\n");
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
    if (control.code == hostfn::kHostList) {
      PrintHostLists();
      // PrintHostLists prints all the lists itself, so one call is enough. Without any list the
      // section is left out.
      break;
    }
  PrintProblems("");
}

void Console::PrintProblems(const std::string& lead) {
  std::vector<std::string> problems = vhost::Problems();
  std::string count = std::to_string(problems.size()) + (problems.size() == 1 ? " problem" : " problems");
  Print(lead + (problems.empty() ? "no problems" : count) + "\n");
  for (const std::string& p : problems) Print("  " + p + "\n");
}

void Console::PrintHelp() {
  Print("Commands:\n");
  for (const Topic& topic : Commands()) {
    Print(std::string(topic.title) + ":\n");
    for (const Command& c : topic.commands) {
      // The usage is padded to 34 characters: "show" gets 30 blanks. From 34 on, the help goes to
      // the next line behind 36 blanks, the two of the indent plus the 34, so that the help texts
      // line up.
      std::string usage = std::string(c.name) + (*c.arguments ? std::string(" ") + c.arguments : "");
      // Long forms get their explanation on the next line.
      std::string gap = usage.size() < 34 ? std::string(34 - usage.size(), ' ') : "\n" + std::string(36, ' ');
      Print("  " + usage + gap + c.help + "\n");
    }
  }
}

// A command on one control: "NAME [@TEMPLATE] ID" and, for most, a second number.
struct ControlAction {
  const char* usage;
  // How many arguments follow [@TEMPLATE]: the control's id, and for most a second number.
  std::size_t count;
  // Reads the second argument (a row, a column, a key).
  std::optional<int> (*value)(const std::string&);
  // The second argument is a row of the control: a failed call says how many rows it has.
  bool row;
  // A plain function pointer, so that the actions below can be constants made of lambdas without
  // captures. A call returns false and fills error when it fails; dialog 0 stands for the top
  // dialog.
  bool (*call)(vhost::DialogAutomation&, int control, int value, std::string* error, unsigned dialog);
};

namespace {

// A key by name, or its virtual-key code.
std::optional<int> KeyArgument(const std::string& text) {
  const std::map<std::string, int> names = {
      {"enter", VK_RETURN}, {"escape", VK_ESCAPE}, {"up", VK_UP}, {"down", VK_DOWN}};
  if (auto named = names.find(text); named != names.end()) return named->second;
  // A word that is not one of the four names has to be a number; anything else ends as nullopt,
  // and the command prints its usage.
  return Number(text);
}

using vhost::DialogAutomation;
// Takes no second argument, so its reader is null; ActOnControl calls the reader for actions with
// a count of 2 and passes 0 here.
constexpr ControlAction kClick = {
    "click [@TEMPLATE] ID", 1, nullptr, false,
    [](DialogAutomation& d, int id, int, std::string* error, unsigned dialog) { return d.Click(id, error, dialog); }};
constexpr ControlAction kSelect = {"select [@TEMPLATE] ID N", 2, &Number, true,
                                   [](DialogAutomation& d, int id, int row, std::string* error, unsigned dialog) {
                                     return d.Select(id, row, error, dialog);
                                   }};
constexpr ControlAction kDoubleClick = {"dblclick [@TEMPLATE] ID N", 2, &Number, true,
                                        [](DialogAutomation& d, int id, int row, std::string* error, unsigned dialog) {
                                          return d.DoubleClick(id, row, error, dialog);
                                        }};
constexpr ControlAction kControlClick = {"ctrlclick [@TEMPLATE] ID N", 2, &Number, true,
                                         [](DialogAutomation& d, int id, int row, std::string* error, unsigned dialog) {
                                           return d.ControlClick(id, row, error, dialog);
                                         }};
// The row flag is false because N is a column here. With it set, a failure would speak of the
// number of rows, which has nothing to do with the column given.
constexpr ControlAction kColumn = {"column [@TEMPLATE] ID N", 2, &Number, false,
                                   [](DialogAutomation& d, int id, int column, std::string* error, unsigned dialog) {
                                     return d.ClickColumn(id, column, error, dialog);
                                   }};
constexpr ControlAction kKey = {"key [@TEMPLATE] ID enter|escape|up|down|N", 2, &KeyArgument, false,
                                [](DialogAutomation& d, int id, int key, std::string* error, unsigned dialog) {
                                  return d.PressKey(id, static_cast<unsigned>(key), error, dialog);
                                }};

}  // namespace

// The one table of commands, built at the first call. Execute looks names up in it and PrintHelp
// prints it, so a new entry is both found and documented. The first entry with a name is the one
// that runs.
const std::vector<Console::Topic>& Console::Commands() {
  static const std::vector<Topic> topics = {
      {"What the editor shows",
       {
           {"help", "", "this list", &Console::Shows<&Console::PrintHelp>},
           {"show", "", "everything the editor shows", &Console::Shows<&Console::PrintState>},
           {"plugins", "", "the loaded plug-ins", &Console::Shows<&Console::PrintPlugins>},
           {"tables", "", "published function tables", &Console::Shows<&Console::PrintTables>},
           {"ribbon", "", "tabs and buttons with their state", &Console::Shows<&Console::PrintRibbon>},
           {"places", "", "the File view's pages and places", &Console::Shows<&Console::PrintPlaces>},
           {"progress", "", "the progress dialog", &Console::Shows<&Console::PrintProgress>},
           {"hostlists", "", "the lists, labels and buttons the editor made over place pages",
            &Console::Shows<&Console::PrintHostLists>},
           {"problems", "", "faults the editor noticed in the plug-in's calls", &Console::ProblemList},
           {"log", "[N]", "the last N host calls (20)", &Console::Log},
       }},
      {"Documents",
       {
           {"docs", "", "open documents", &Console::Shows<&Console::PrintDocuments>},
           {"open", "PATH", "open a file", &Console::Open},
           {"new", "NAME", "a new document that has no file yet", &Console::New},
           {"save", "[N]", "save a document (the active one)", &Console::Save},
           {"saveas", "PATH [N]", "save a document under a new name", &Console::SaveAs},
           {"close", "[N]", "close a document (the active one)", &Console::Close},
           {"edit", "TEXT", "change the active document (TEXT is added to it)", &Console::Edit},
           {"activate", "N", "bring a document to the front", &Console::Activate},
       }},
      {"The editor's commands and events",
       {
           {"press", "BUTTON", "press a ribbon button", &Console::Press},
           {"call", "TABLE VERSION ENTRY", "call an entry of a table a plug-in published", &Console::Call},
           {"place", "show|leave PAGE NAME | act NAME", "show, leave or act on a backstage place", &Console::Place},
           {"recent", "[open|pin|unpin|remove LIST N]", "recent-file lists and their items", &Console::Recent},
           {"login", "EMAIL PASSWORD [TOKEN]", "log in to the editor's account", &Console::Login},
           {"logout", "", "log out of the editor's account", &Console::Logout},
           {"stop", "", "ask running work to stop (the editor's cancel request)", &Console::Stop},
           {"rebuild", "", "the editor rebuilds its ribbon elements", &Console::Rebuild},
           {"dpi", "N", "the screen's pixels per inch from now on (96 is 100%)", &Console::Dpi},
       }},
      {"Dialogs and message boxes",
       {
           {"answer", "ok|cancel|yes|no|N", "answer the waiting (or the next) message box", &Console::Answer},
           {"dialog", "[TEMPLATE]", "the top dialog (or that one) with its controls", &Console::DialogTop},
           {"dialogs", "", "every open dialog", &Console::DialogList},
           {"type", "[@TEMPLATE] ID TEXT", "type into an edit or combo box of the top dialog (or that one)",
            &Console::Type},
           {"click", "[@TEMPLATE] ID", "click a button, link or static of the top dialog (or that one)",
            &Console::ActOnControl<kClick>},
           {"select", "[@TEMPLATE] ID N", "select entry N of a combo box or list", &Console::ActOnControl<kSelect>},
           {"dblclick", "[@TEMPLATE] ID N", "open row N of a list", &Console::ActOnControl<kDoubleClick>},
           {"ctrlclick", "[@TEMPLATE] ID N", "add row N of a list to its selection (or take it out)",
            &Console::ActOnControl<kControlClick>},
           {"column", "[@TEMPLATE] ID N", "click the header of column N of a list", &Console::ActOnControl<kColumn>},
           {"key", "[@TEMPLATE] ID enter|escape|up|down|N", "press a key in a control (posted as typing is)",
            &Console::ActOnControl<kKey>},
           {"property", "ID ROW TEXT", "edit row ROW of a property grid of the top dialog (TEXT may be empty)",
            &Console::Property},
           {"closedialog", "", "the top dialog's close box", &Console::CloseDialog},
           {"menu", "CMD|none", "what to choose in the next popup menu", &Console::Menu},
           {"row", "open|pin|menu ITEM N",
            "open row N of the host list over dialog item ITEM, click its pin, or right-click it (N -1: below the "
            "rows)",
            &Console::Row},
           {"cancel", "", "press the progress dialog's Cancel", &Console::CancelProgress},
       }},
      {"Waiting and checking",
       {
           {"wait", "MS", "let the editor work for a while", &Console::Wait},
           {"waitfor", "dialog|nodialog ID | document TEXT | idle [MS]",
            "let the editor work until a dialog opens or closes, a document opens, or no work runs", &Console::WaitFor},
           {"expect", "TEXT", "the previous command's output holds TEXT (as typed)", &Console::Expect},
           {"quit", "", "unload the plug-ins and end", &Console::Quit},
       }},
  };
  return topics;
}

// ---- what the editor shows ----

bool Console::ProblemList(const Arguments&) {
  PrintProblems("");
  return true;
}

bool Console::Log(const Arguments& args) {
  std::optional<int> count = args.empty() ? std::optional<int>(20) : Number(args[0]);
  if (args.size() > 1 || !count || *count < 1) return Fail("log [N], N a count of 1 or more");
  std::size_t n = static_cast<std::size_t>(*count);
  auto calls = automation_.host().registry().Calls();
  // Starts at the last n calls: with 50 on record and n 20, at 30. The test in front keeps the
  // unsigned subtraction from wrapping when there are fewer than n.
  for (std::size_t i = calls.size() > n ? calls.size() - n : 0; i < calls.size(); ++i)
    Print("  " + std::to_string(calls[i].id.table) + "/" + std::to_string(calls[i].id.function) + " " + calls[i].name +
          "(" + calls[i].arguments + ")" + (calls[i].onUiThread ? "" : " [worker]") + "\n");
  return true;
}

// ---- documents ----

bool Console::Open(const Arguments& args) {
  if (args.size() != 1) return Fail("open PATH");
  std::string error;
  if (!automation_.OpenDocument(args[0], &error)) return Fail(error);
  PrintDocuments();
  return true;
}

bool Console::New(const Arguments& args) {
  if (args.size() != 1) return Fail("new NAME");
  // The content is no more than a PDF header and an end marker; the document has no pages.
  automation_.host().NewDocument(Widen(args[0]), "%PDF-1.4\n%%EOF\n");
  PrintDocuments();
  return true;
}

bool Console::Save(const Arguments& args) {
  std::string error;
  HostHandle doc = DocumentArgument(args, 0);
  if (!doc) return Fail("no such document");
  if (!automation_.SaveDocument(doc, &error)) return Fail(error);
  Print("saved " + Narrow(automation_.DocumentPath(doc)) + "\n");
  return true;
}

bool Console::SaveAs(const Arguments& args) {
  if (args.empty()) return Fail("saveas PATH [N]");
  std::string error;
  HostHandle doc = DocumentArgument(args, 1);
  if (!doc) return Fail("no such document");
  if (!automation_.SaveDocumentAs(args[0], doc, &error)) return Fail(error);
  Print("saved as " + args[0] + "\n");
  return true;
}

bool Console::Close(const Arguments& args) {
  HostHandle doc = DocumentArgument(args, 0);
  if (!doc || !automation_.CloseDocument(doc)) return Fail("no such document");
  PrintDocuments();
  return true;
}

bool Console::Edit(const Arguments&) {
  if (rawArguments_.empty()) return Fail("edit TEXT");
  HostHandle doc = automation_.host().activeDocument();
  // Passes the rest of the line as typed, so blanks are kept and quotes become part of the text,
  // unlike in type and property.
  if (!automation_.EditDocument(rawArguments_)) return Fail("no document is open");
  Print("changed " + Narrow(automation_.DocumentPath(doc)) + " (not saved yet)\n");
  return true;
}

bool Console::Activate(const Arguments& args) {
  HostHandle doc = DocumentArgument(args, 0);
  // The empty list needs its own test: DocumentArgument answers a missing number with the active
  // document, and the command would seem to have worked.
  if (args.empty() || !doc) return Fail("activate N");
  automation_.ActivateDocument(doc);
  PrintDocuments();
  return true;
}

// ---- the editor's commands and events ----

bool Console::Press(const Arguments& args) {
  if (args.size() != 1) return Fail("press BUTTON");
  std::string error;
  // Has to be taken before the button is pressed, since Changed compares it with the state
  // afterwards.
  const Snapshot before = TakeSnapshot();
  if (automation_.PressRibbonButton(args[0], &error)) return Changed(before);
  // The list of buttons is added when no button has this name. For one that exists but could not
  // be pressed, the error alone says why.
  if (!automation_.RibbonButton(args[0])) {
    std::string buttons;
    for (const vhost::RibbonButtonView& b : automation_.RibbonButtons())
      buttons += "\n  " + b.id + " " + Quote(b.label) + (b.enabled ? "" : " (greyed)");
    error += buttons.empty() ? "; the ribbon has no buttons" : "; the ribbon's buttons:" + buttons;
  }
  return Fail(error);
}

bool Console::PublishedByEditor(const std::string& table, int version) {
  vhost::Host& host = automation_.host();
  std::lock_guard<std::recursive_mutex> lock(host.mutex);
  // The first live table with this name and version decides. An unknown table gives false, and
  // CallTableEntry then reports it.
  for (auto& [handle, t] : host.functionTables.Live())
    if (t->name == table && t->version == version) return handle == host.loginTable;
  return false;
}

bool Console::Call(const Arguments& args) {
  if (args.size() != 3 || !Number(args[1]) || !Number(args[2])) return Fail("call \"TABLE\" VERSION ENTRY");
  // The editor's own tables are for plug-ins: their entries take arguments, and called
  // without them they read and write whatever lies where the arguments would be.
  int version = *Number(args[1]), entry = *Number(args[2]);
  if (PublishedByEditor(args[0], version))
    return Fail("\"" + args[0] +
                "\" is the editor's own table; its entries take arguments and are not called from here");
  // The number of boxes and dialogsOpened_ are noted before the call. If both are unchanged
  // afterwards, the entry returned without showing anything, and the message says so.
  std::size_t boxes = automation_.MessageBoxes().size();
  int dialogs = dialogsOpened_;
  std::string error;
  if (!automation_.CallTableEntry(args[0], version, entry, &error)) return Fail(error);
  bool openedNothing = dialogsOpened_ == dialogs && automation_.MessageBoxes().size() == boxes;
  Print("entry " + args[2] + " of \"" + args[0] + "\" version " + args[1] + " returned" +
        (openedNothing ? "; no dialog or message box opened" : "") + "\n");
  return true;
}

bool Console::Place(const Arguments& args) {
  std::string error;
  if (args.size() == 3 && args[0] == "show") {
    const Snapshot before = TakeSnapshot();
    if (automation_.ShowPlace(args[1], args[2], &error)) {
      Print("the File view shows place " + args[2] + " on " + args[1] + "\n");
      return Changed(before);
    }
    return Fail(error + "; " + PlaceChoices());
  }
  if (args.size() == 3 && args[0] == "leave")
    return automation_.LeavePlace(args[1], args[2]) ? true : Fail("not shown");
  if (args.size() == 2 && args[0] == "act") {
    bool known = false;
    for (const char* page : {"File_Main_FilePageOpen", "File_Main_FilePageSaveAs"})
      for (const vhost::PlaceView& p : automation_.Places(page)) known = known || p.name == args[1];
    // The click below is reported without any result to check, so a mistyped name has to be caught
    // here; otherwise the message would claim a click on a place that does not exist.
    if (!known) return Fail("no place \"" + args[1] + "\" on the File view's pages; " + PlaceChoices());
    automation_.ActOnPlace(args[1]);
    Print("the plug-ins were told that place " + args[1] + " was clicked\n");
    return true;
  }
  return Fail("place show|leave PAGE NAME, or place act NAME");
}

std::string Console::PlaceChoices() {
  std::string out;
  for (const char* page : {"File_Main_FilePageOpen", "File_Main_FilePageSaveAs"}) {
    std::string names;
    for (const vhost::PlaceView& p : automation_.Places(page)) names += (names.empty() ? "" : ", ") + p.name;
    out += (out.empty() ? "" : "; ") + std::string(page) + ": " + (names.empty() ? "no places" : names);
  }
  return "the places are " + out;
}

bool Console::Recent(const Arguments& args) {
  if (args.empty()) {
    PrintRecentLists();
    return true;
  }
  if (args.size() != 3 || !Number(args[2])) return Fail("recent open|pin|unpin|remove LIST N");
  std::size_t n = static_cast<std::size_t>(*Number(args[2]));
  std::string error;
  vhost::Automation& a = automation_;
  const Snapshot before = TakeSnapshot();
  // The last branch handles an unknown action: the comma expression stores the message in error
  // and yields false, so it takes the same way out as an action that failed.
  bool ok = args[0] == "open"     ? a.OpenRecentItem(args[1], n, &error)
            : args[0] == "pin"    ? a.PinRecentItem(args[1], n, true, &error)
            : args[0] == "unpin"  ? a.PinRecentItem(args[1], n, false, &error)
            : args[0] == "remove" ? a.RemoveRecentItem(args[1], n, &error)
                                  : (error = "unknown action " + args[0], false);
  if (!ok) return Fail(error);
  // After pin, unpin and remove the list itself is the result. After open, Changed names the
  // document that opened.
  if (args[0] != "open") PrintRecentLists();
  return Changed(before);
}

bool Console::Login(const Arguments& args) {
  if (args.size() < 2 || args.size() > 3) return Fail("login EMAIL PASSWORD [TOKEN]");
  const Snapshot before = TakeSnapshot();
  // An empty third argument, typed as "", counts as no token, so the messages below speak of the
  // login correctly.
  const bool token = args.size() == 3 && !args[2].empty();
  automation_.LogIn(Widen(args[0]), Widen(args[1]), Widen(token ? args[2] : ""));
  Print("logged in as " + args[0] + (token ? "" : " without a token") + "\n");
  PrintChanges(before);
  // With workers running, places may still come, so the note points to waitfor idle. With none
  // running and the places unchanged, the reason is explained. If a place did appear, PrintChanges
  // has already said so.
  if (platform::LiveWorkerCount() > 0) {
    NoteWorkRunning();
  } else if (PlaceNames() == before.places) {
    // Nothing runs for the account, so no place of it will come either.
    Print("no place appeared: no plug-in started work for the account" +
          std::string(token ? " (a plug-in that shows the account's place already adds none)"
                            : " (it has no token to sign in with: login EMAIL PASSWORD TOKEN)") +
          "\n");
  }
  return true;
}

bool Console::Logout(const Arguments&) {
  automation_.LogOut();
  Print("logged out\n");
  return true;
}

bool Console::Stop(const Arguments&) {
  automation_.RequestCancel();
  // Counted right after the request. Workers get time to react only while the message loop runs
  // on, so some may still be listed here.
  int workers = platform::LiveWorkerCount();
  Print("the plug-ins were asked to stop their work; " +
        (workers == 0 ? std::string("no worker is running") : std::to_string(workers) + " workers still run") + "\n");
  return true;
}

bool Console::Rebuild(const Arguments&) {
  automation_.RebuildUi();
  Print("the plug-ins rebuilt their ribbon elements\n");
  PrintRibbon();
  return true;
}

bool Console::Dpi(const Arguments& args) {
  std::optional<int> dpi = args.size() == 1 ? Number(args[0]) : std::nullopt;
  // The limits are 25% and 1000% of the normal 96. The percentage below is cut to a whole number:
  // 120 gives 125, and 97 gives 101.
  if (!dpi || *dpi < 24 || *dpi > 960) return Fail("dpi N (24 to 960)");
  automation_.SetDpi(*dpi);
  Print("the screen has " + std::to_string(*dpi) + " pixels per inch from now on (" + std::to_string(*dpi * 100 / 96) +
        "%)\n");
  return true;
}

// ---- dialogs, message boxes and the progress dialog ----

bool Console::Answer(const Arguments& args) {
  // There are three cases. A box that waits gets its answer directly, a box that is on screen but
  // has not asked yet finds it in keptAnswers_, and without a box the answer is kept for the next
  // one.
  std::optional<int> id = args.size() == 1 ? vhost::MessageBoxButtonId(args[0]) : std::nullopt;
  if (!id) return Fail("answer ok|cancel|yes|no|N");
  if (boxWaiting_) {
    if (!BoxHasButton(waitingBoxStyle_, *id))
      return Fail("the message box has no button " + args[0] + "; it waits for: answer " +
                  AnswerWords(waitingBoxStyle_));
    // This ends the loop in AnswerMessageBox, which runs further down the call stack and returns
    // the value once this command is done.
    boxAnswer_ = *id;
    return true;
  }
  if (messageBoxWindows_ > 0) {
    // The box on screen has not asked yet: its buttons tell what it takes.
    std::vector<vhost::DialogView> open = dialogs_.Dialogs();
    // Searched from the end of the list, so of several boxes the last one is taken. Template 0
    // marks a message box, as in IsMessageBoxWindow.
    auto box = std::find_if(open.rbegin(), open.rend(), [](const vhost::DialogView& d) { return d.templateId == 0; });
    if (box != open.rend()) {
      std::string words;
      bool has = false;
      for (const vhost::ControlView& c : box->controls) {
        if (c.kind != "button") continue;
        has = has || c.id == *id;
        words += (words.empty() ? "" : "|") + AnswerWord(c.text);
      }
      if (!has) return Fail("the message box has no button " + args[0] + "; it waits for: answer " + words);
    }
  }
  // Stored before either wait can begin, so the box finds the answer when it asks. The word as
  // typed goes with it for the message that refuses it.
  keptAnswers_.emplace_back(*id, args[0]);
  if (messageBoxWindows_ == 0) {
    // The counter tells the observer to hold later commands when that box opens. With a box
    // already on screen the observer has had its turn, so the wait is started directly below.
    answersKept_++;
    Print("the answer " + args[0] + " is kept for the next message box\n");
    return true;
  }
  // A box is on screen but has not asked yet.
  WaitForBoxToTakeAnswer();
  return true;
}

void Console::WaitForBoxToTakeAnswer() {
  // The box asks for its answer once its loop has nothing else to do; until it has taken the
  // one kept for it and closed, the next command waits.
  const std::size_t boxes = automation_.MessageBoxes().size();
  vhost::Automation& a = automation_;
  StartWait(ActiveWait{[&a, boxes] { return a.MessageBoxes().size() > boxes; }, false,
                       "for the message box to take its answer"},
            kScriptAnswerTimeoutMs);
}

bool Console::DialogTop(const Arguments& args) {
  std::optional<int> id = args.empty() ? std::optional<int>(0) : Number(args[0]);
  auto d = id && *id ? dialogs_.Dialog(static_cast<unsigned>(*id)) : dialogs_.TopDialog();
  if (!d) return Fail("no such dialog is open");
  PrintDialog(*d);
  return true;
}

bool Console::DialogList(const Arguments&) {
  auto all = dialogs_.Dialogs();
  if (all.empty()) Print("Dialogs: none\n");
  for (const auto& d : all) PrintDialog(d);
  return true;
}

namespace {

// A leading "@TEMPLATE" names the dialog a command acts in (a place page is a child window,
// never the top dialog); without it the command acts in the top dialog (0). Returns nullopt
// for a bad name.
std::optional<unsigned> TakeDialogArgument(std::vector<std::string>& args) {
  if (args.empty() || args[0].empty() || args[0][0] != '@') return 0u;
  const std::string id = args[0].substr(1);
  // Nine digits at most keep the value below 1,000,000,000, so std::stoul does not throw and the
  // cast to unsigned loses nothing.
  if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos || id.size() > 9) return std::nullopt;
  // The name is removed, so that the callers find the control's id in args[0] with or without it.
  // On a bad name the list stays untouched.
  args.erase(args.begin());
  return static_cast<unsigned>(std::stoul(id));
}

}  // namespace

// Returns true so that a command can end with it. It is for commands that succeeded; a failed one
// goes through Fail.
bool Console::Changed(const Snapshot& before) {
  PrintChanges(before);
  NoteWorkRunning();
  return true;
}

// Finds a better reason for a failed action on a control. It asks in turn whether the dialog is
// open, and the control is visible, enabled and long enough for the row; when nothing stands out,
// the original error is returned.
std::string Console::Explain(unsigned templateId, int controlId, std::optional<int> row, const std::string& error) {
  std::optional<vhost::DialogView> dialog = templateId ? dialogs_.Dialog(templateId) : dialogs_.TopDialog();
  if (!dialog) {
    std::string open;
    for (const vhost::DialogView& d : dialogs_.Dialogs())
      open += (open.empty() ? "" : ", ") + std::to_string(d.templateId);
    return error + (open.empty() ? " (no dialog is open)" : " (open: " + open + ")");
  }
  auto control = std::find_if(dialog->controls.begin(), dialog->controls.end(),
                              [&](const vhost::ControlView& c) { return c.id == controlId; });
  if (control == dialog->controls.end()) return error;
  if (!control->visible) return "control " + std::to_string(controlId) + " is hidden";
  if (!control->enabled) {
    const int workers = platform::LiveWorkerCount();
    return "control " + std::to_string(controlId) + " is disabled" +
           (workers > 0 ? " while the dialog's work runs (" + std::to_string(workers) +
                              (workers == 1 ? " worker" : " workers") + "); waitfor idle lets it end"
                        : std::string());
  }
  // A list view has cells, a simple list or combo box has items and a property grid has rows, so
  // the first that is not empty gives the count.
  const std::size_t rows = !control->cells.empty()   ? control->cells.size()
                           : !control->items.empty() ? control->items.size()
                                                     : control->rows.size();
  const bool hasRows = control->kind == "list" || control->kind == "combo box" || control->kind == "property grid";
  // With three rows and row 5 the message ends "has 3 rows (0 to 2)". The case of no rows is
  // handled apart, because rows - 1 would wrap around.
  if (row && hasRows && (*row < 0 || static_cast<std::size_t>(*row) >= rows))
    return error + ": control " + std::to_string(controlId) + " has " + std::to_string(rows) +
           (rows == 1   ? " row (0)"
            : rows == 0 ? " rows"
                        : " rows (0 to " + std::to_string(rows - 1) + ")");
  return error;
}

bool Console::Type(const Arguments& given) {
  Arguments args = given;
  const std::optional<unsigned> dialog = TakeDialogArgument(args);
  if (!dialog || args.empty() || !Number(args[0])) return Fail("type [@TEMPLATE] ID TEXT");
  // A shorter list means that a leading @TEMPLATE was removed. Its length and one blank then have
  // to be skipped in the raw text too.
  const std::size_t skipped = given.size() > args.size() ? given[0].size() + 1 : 0;
  // For "@120 7 hello" skipped is 5, and 5 + 1 + 1 = 7 is where "hello" starts. Further blanks
  // after the id belong to the text. The limit covers a missing text: "7" alone gives position 1
  // and an empty text.
  std::string text = TextArgument(rawArguments_.substr(std::min(rawArguments_.size(), skipped + args[0].size() + 1)));
  std::string error;
  return dialogs_.Type(*Number(args[0]), Widen(text), &error, *dialog) ? true : Fail(error);
}

// One body for all commands of this kind. The action is a template argument, so each instance is a
// method of its own whose pointer fits the table in Commands().
template <const ControlAction& action>
bool Console::ActOnControl(const Arguments& given) {
  Arguments args = given;
  const std::optional<unsigned> dialog = TakeDialogArgument(args);
  const std::optional<int> control = args.size() == action.count ? Number(args[0]) : std::nullopt;
  // An action with one argument gets 0, which its call ignores. A second argument that cannot be
  // read gives nullopt, and the usage is printed before anything is done to the control.
  const std::optional<int> value = !control ? std::nullopt : action.count == 2 ? action.value(args[1]) : 0;
  if (!dialog || !control || !value) return Fail(action.usage);
  std::string error;
  const Snapshot before = TakeSnapshot();
  if (!action.call(dialogs_, *control, *value, &error, *dialog))
    return Fail(Explain(*dialog, *control, action.row ? value : std::nullopt, error));
  return Changed(before);
}

bool Console::Property(const Arguments& args) {
  if (args.size() < 2 || !Number(args[0]) || !Number(args[1])) return Fail("property ID ROW TEXT");
  // The text as typed after the two numbers.
  std::size_t at = rawArguments_.find(args[1], args[0].size());
  // In "12 3 new name" the search starts behind the id and finds the row number at 3; 3 + 1 + 1 =
  // 5 is where the text starts. Starting there also keeps "3 3 x" from matching the id. A missing
  // text ends as an empty one.
  at = at == std::string::npos ? rawArguments_.size() : std::min(rawArguments_.size(), at + args[1].size() + 1);
  std::string text = TextArgument(rawArguments_.substr(at));
  std::string error;
  const Snapshot before = TakeSnapshot();
  if (!dialogs_.EditProperty(*Number(args[0]), *Number(args[1]), Widen(text), &error))
    return Fail(Explain(0, *Number(args[0]), *Number(args[1]), error));
  return Changed(before);
}

bool Console::CloseDialog(const Arguments&) {
  std::string error;
  return dialogs_.Close(&error) ? true : Fail(error);
}

bool Console::Row(const Arguments& args) {
  if (args.size() != 3 || !Number(args[1]) || !Number(args[2]) ||
      (args[0] != "open" && args[0] != "pin" && args[0] != "menu"))
    return Fail("row open|pin|menu ITEM N");
  auto list = automation_.HostList(*Number(args[1]));
  if (!list) return Fail("no host list over item " + args[1]);
  std::string error;
  if (args[0] == "menu") {
    // The number of menus tells whether the right-click opened one; without the comparison an
    // older menu would be printed as if it were new.
    const std::size_t before = automation_.PopupMenus().size();
    if (!automation_.RightClickHostList(*list, *Number(args[2]), &error)) return Fail(error);
    const auto menus = automation_.PopupMenus();
    if (menus.size() == before)
      Print("No popup menu\n");
    else
      PrintPopupMenu(menus.back());
    return true;
  }
  return automation_.ActOnHostListRow(*list, *Number(args[2]), args[0] == "pin", &error) ? true : Fail(error);
}

bool Console::Menu(const Arguments& args) {
  // The word "none" becomes 0, the value for no choice. The choice is stored for the next popup
  // menu, so it has to be given before the command that opens the menu.
  std::optional<int> id = args.size() == 1 && args[0] != "none" ? Number(args[0]) : std::optional<int>(0);
  if (args.size() != 1 || !id || *id < 0) return Fail("menu CMD|none");
  automation_.AnswerNextPopupMenu(static_cast<unsigned>(*id));
  return true;
}

bool Console::CancelProgress(const Arguments&) {
  return automation_.CancelProgress() ? true : Fail("no progress dialog is open");
}

// ---- waiting and checking ----

bool Console::Wait(const Arguments& args) {
  std::optional<int> ms = args.size() == 1 ? Number(args[0]) : std::nullopt;
  if (!ms || *ms < 0) return Fail("wait MS");
  // The condition is never met, so the wait ends at its time without an error, or earlier when a
  // dialog opens. The command itself returns at once, and later commands are held back by the
  // wait.
  StartWait(ActiveWait{[] { return false; }, true, "as asked"}, *ms);
  return true;
}

bool Console::WaitFor(const Arguments& args) {
  if (args.size() < 1) return Fail("waitfor dialog|nodialog ID, document TEXT or idle [MS]");
  // The time stands behind the name of what is waited for, and idle has no such name: "waitfor
  // idle 500" has it at 1, "waitfor dialog 120 500" at 2. Without it the limit is 10 seconds.
  std::size_t timeArg = args[0] == "idle" ? 1 : 2;
  int ms = args.size() > timeArg ? Number(args[timeArg]).value_or(-1) : 10000;
  if (ms < 0) return Fail("bad time " + args[timeArg]);
  std::function<bool()> condition;
  std::string what;
  if (args[0] == "dialog" && args.size() > 1 && Number(args[1])) {
    unsigned id = static_cast<unsigned>(*Number(args[1]));
    condition = [this, id] {
      auto d = dialogs_.Dialog(id);
      // A dialog that exists but is hidden does not count as open here. For nodialog below it has
      // to be gone altogether, hidden or not.
      return d && d->visible;
    };
    what = "for dialog " + args[1] + " to open";
  } else if (args[0] == "nodialog" && args.size() > 1 && Number(args[1])) {
    unsigned id = static_cast<unsigned>(*Number(args[1]));
    condition = [this, id] { return !dialogs_.Dialog(id).has_value(); };
    what = "for dialog " + args[1] + " to close";
  } else if (args[0] == "document" && args.size() > 1) {
    std::wstring part = Widen(args[1]);
    vhost::Automation& a = automation_;
    condition = [&a, part] {
      for (HostHandle d : a.host().documents())
        if (a.DocumentPath(d).find(part) != std::wstring::npos) return true;
      return false;
    };
    what = "for a document \"" + args[1] + "\" to open";
  } else if (args[0] == "idle") {
    vhost::Automation& a = automation_;
    condition = [this, &a] {
      // All three have to be clear: no progress dialog, no live worker and no message box window.
      // A box on screen holds up work that waits for its answer.
      return !a.OpenProgressDialog() && platform::LiveWorkerCount() == 0 && messageBoxWindows_ == 0;
    };
    what = "for its work to end";
  } else {
    return Fail("waitfor dialog|nodialog ID, document TEXT or idle [MS]");
  }
  ActiveWait wait{condition, false, what};
  wait.before = TakeSnapshot();
  // Replaces the documents open now by those last reported, so that one which opened since then is
  // told when this wait ends and not passed over as already known.
  wait.before->documents = reportedDocuments_;
  // A copy, since the wait and its snapshot are moved away by the call below and the comparison is
  // still needed when the condition is met at once.
  const Snapshot before = *wait.before;
  const std::size_t waiting = waits_.size();
  if (StartWait(std::move(wait), ms)) {
    // Met at once: what happened since the last command is said now.
    if (waits_.size() == waiting) PrintChanges(before);
    return true;
  }
  // Reached with a time of 0 alone. A wait that runs out later is reported by CheckInnermostWait.
  return Fail("gave up waiting " + what + " after " + std::to_string(ms) + " ms; " + OpenDialogsText());
}

bool Console::Expect(const Arguments&) {
  const std::string& text = rawArguments_;
  // Output is stored escaped, so the expected text is escaped in the same way; a tab typed here
  // then matches the "\t" that was printed. The search is for a part of the output, and case
  // matters.
  if (lastOutput_.find(Printable(text, true)) != std::string::npos) return true;
  return Fail("expected \"" + text + "\"");
}

bool Console::Quit(const Arguments&) {
  // Set before the input is ended, so that a box still waiting sees the end in its loop and closes
  // with its default button.
  quit_ = true;
  EndOfInput();
  return true;
}

}  // namespace vconsole
