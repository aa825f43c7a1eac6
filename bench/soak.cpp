// A soak of the main road: the real module in the stand-in editor, against cmis-server, cycle
// after cycle. Each cycle opens a document from the file browser (signing in when asked,
// checking it out, or opening the check-out the user already holds), edits it with a unique
// mark, saves it, and then checks it in (major or minor), discards the check-out, or closes it
// without a check-in so that the next cycle opens it again. Now and then the editor restarts
// on the same configuration. In about a quarter of the cycles one fault is injected into the
// server (an upload refused, dropped, stalled or cut short; a check-in refused or dropped; a
// check-out refused; a download dropped; connections refused during a check-in).
//
// After every cycle it checks that the server holds the last save the module reported as
// successful, that the local working copy holds the last edit, and that the browser listed
// exactly the server's children; it follows the editor's resident memory, its heap in use and
// the size of the stand-in's call log. Run by hand:
//
//   build/bin/soak [--cycles 1000] [--seed 1] [--faults 25] [--no-restarts] [--verbose]
//
// --faults is the share of cycles, in percent, that get a fault.
//
// It prints cycles, faults by kind, mismatches, memory at the start (after warm-up) and the
// end, and the time per cycle; it exits non-zero on any mismatch.
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/host/automation.h"
#include "platform/host/dialog_automation.h"
#include "platform/host/plugin_loader.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/thread.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/temp_dir.h"

namespace vhost {
namespace {

constexpr unsigned kSignIn = 12005, kBrowser = 12008, kCheckIn = 12144;
constexpr int kUser = 12018, kPassword = 12009, kSignInButton = 12014, kFileList = 12040;
constexpr int kOpen = 12024, kRefresh = 12025, kCheckOutAndOpen = 12079, kMajor = 12058, kMinor = 12047;
constexpr const char* kFolder = "/Soak";
constexpr const char* kDocument = "/Soak/ledger.pdf";
const std::wstring kDocumentName = L"ledger.pdf";

const std::wstring kTextCheckInQuestion =
    L"Do you want to check the file in before closing to make changes available for other users?";
const std::wstring kTextSaveFailed = L"Failed to save the document to the server";
const std::wstring kTextCheckedIn = L"The document has been checked in successfully";
const std::wstring kTextCheckInFailed = L"Failed to check in file, please try later.";

enum class Fault {
  None,
  UploadRefused,
  UploadDropped,
  UploadStalled,
  UploadCut,
  CheckInRefused,
  CheckInDropped,
  CheckOutRefused,
  DownloadDropped,
  RefusedDuringCheckIn
};
const char* FaultName(Fault f) {
  switch (f) {
    case Fault::None: return "none";
    case Fault::UploadRefused: return "upload refused";
    case Fault::UploadDropped: return "upload dropped";
    case Fault::UploadStalled: return "upload stalled";
    case Fault::UploadCut: return "upload cut short";
    case Fault::CheckInRefused: return "check-in refused";
    case Fault::CheckInDropped: return "check-in dropped";
    case Fault::CheckOutRefused: return "check-out refused";
    case Fault::DownloadDropped: return "download dropped";
    case Fault::RefusedDuringCheckIn: return "connections refused during check-in";
  }
  return "?";
}

enum class Ending { CheckInMajor, CheckInMinor, Discard, CloseKeepCheckOut };

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Bytes the heap has handed out and not had back, in KiB.
std::size_t HeapInUseKiB() {
  const struct mallinfo2 info = mallinfo2();
  return (info.uordblks + info.hblkhd) / 1024;
}

std::string ReadFile(const std::wstring& path) { return vtest::readFile(Narrow(path)); }

// The user at the keyboard: whatever dialog shows, the next step of opening the document.
struct User {
  DialogAutomation* dialogs = nullptr;
  vtest::CmisServer* server = nullptr;
  bool opening = false;     // walking the browser to the document
  bool checkingIn = false;  // the Check In dialog gets its choice
  bool major = false;
  bool listingChecked = false;
  bool refreshed = false;
  std::chrono::steady_clock::time_point clickedAt;
  std::vector<std::string> listingMismatches;
  std::string error;
};
User user;

// The browser's rows of the folder it lists, the parent row left out.
std::vector<std::wstring> BrowserRows(const DialogView& browser) {
  std::vector<std::wstring> rows;
  for (const ControlView& c : browser.controls)
    if (c.id == kFileList)
      for (const std::wstring& row : c.items)
        if (row != L"...parent folder...") rows.push_back(row);
  return rows;
}

bool ControlEnabled(const DialogView& dialog, int id) {
  for (const ControlView& c : dialog.controls)
    if (c.id == id) return c.visible && c.enabled;
  return false;
}

void CALLBACK Act(HWND, UINT, UINT_PTR, DWORD) {
  DialogAutomation& d = *user.dialogs;
  if (auto signIn = d.Dialog(kSignIn); signIn && signIn->visible && ControlEnabled(*signIn, kSignInButton)) {
    d.Type(kUser, L"alice", &user.error, kSignIn);
    d.Type(kPassword, Widen(vtest::CmisServer::kAlicePassword), &user.error, kSignIn);
    d.Click(kSignInButton, &user.error, kSignIn);
    return;
  }
  if (user.checkingIn) {
    auto checkIn = d.Dialog(kCheckIn);
    if (!checkIn || !checkIn->visible || !ControlEnabled(*checkIn, IDOK)) return;
    user.checkingIn = false;
    d.Click(user.major ? kMajor : kMinor, &user.error, kCheckIn);
    d.Click(IDOK, &user.error, kCheckIn);
    return;
  }
  auto browser = d.Dialog(kBrowser);
  if (!user.opening) {
    // The open failed and the browser came back: the user leaves it for this cycle.
    if (browser && browser->visible && ControlEnabled(*browser, kFileList) &&
        std::chrono::steady_clock::now() - user.clickedAt > std::chrono::seconds(1))
      d.Close(&user.error, kBrowser);
    return;
  }
  if (!browser || !browser->visible || !ControlEnabled(*browser, kFileList)) return;
  if (RowNamed(*browser, kFileList, L"other.pdf") < 0) {  // not in the folder yet
    int folder = RowNamed(*browser, kFileList, L"Soak");
    if (folder >= 0) d.DoubleClick(kFileList, folder, &user.error, kBrowser);
    return;
  }
  if (!user.listingChecked) {
    user.listingChecked = true;
    std::vector<std::wstring> rows = BrowserRows(*browser);
    std::vector<std::wstring> names;
    for (const std::string& name : user.server->childNames(kFolder)) names.push_back(Widen(name));
    std::sort(rows.begin(), rows.end());
    std::sort(names.begin(), names.end());
    if (rows != names) {
      std::string text = "browser rows:";
      for (auto& r : rows) text += " " + Narrow(r);
      text += "; server:";
      for (auto& n : names) text += " " + Narrow(n);
      user.listingMismatches.push_back(text);
    }
  }
  int row = RowNamed(*browser, kFileList, kDocumentName);
  if (row < 0) {
    if (!user.refreshed) {
      user.refreshed = true;
      d.Click(kRefresh, &user.error, kBrowser);
    }
    return;
  }
  d.Select(kFileList, row, &user.error, kBrowser);
  auto selected = d.Dialog(kBrowser);
  if (!selected) return;
  user.opening = false;
  user.clickedAt = std::chrono::steady_clock::now();
  d.Click(ControlEnabled(*selected, kCheckOutAndOpen) ? kCheckOutAndOpen : kOpen, &user.error, kBrowser);
}

class Soak {
 public:
  Soak(int cycles, unsigned seed, int faultPercent, bool restarts, bool verbose)
      : cycles_(cycles), random_(seed), faultPercent_(faultPercent), restartsEnabled_(restarts), verbose_(verbose) {}

  int Run() {
    setenv("TMPDIR", dir_.path().c_str(), 1);
    setenv("VESKO_CONNECTOR_KEY_FILE", dir_.file("protection.key").c_str(), 1);
    server_.addDocument(kDocument, "%PDF-1.4 ledger 0\n%%EOF\n");
    server_.addDocument("/Soak/other.pdf", "%PDF-1.4 other\n%%EOF\n");
    checkedIn_ = *server_.content(kDocument);
    options_.configDirectory = dir_.file("config");
    options_.callLogLimit = 1000;
    options_.recordLimit = 50;
    platform::SetModalTimeout(60000);
    Start();

    auto began = std::chrono::steady_clock::now();
    long warmKiB = 0;
    std::size_t warmHeapKiB = 0;
    std::size_t warmLog = 0;
    const int warmUp = cycles_ >= 200 ? 100 : std::max(1, cycles_ / 10);
    for (int cycle = 1; cycle <= cycles_; ++cycle) {
      cycle_ = cycle;
      auto cycleBegan = std::chrono::steady_clock::now();
      RunCycle();
      const double cycleMs =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - cycleBegan).count();
      if (cycle == warmUp) {
        warmKiB = ResidentKiB();
        warmHeapKiB = HeapInUseKiB();
        warmLog = host_->registry().CallCount();
      }
      if (verbose_ || cycle % 100 == 0)
        std::printf("cycle %d: %.0f ms, %ld KiB resident, %zu KiB heap in use, %zu calls logged, %zu mismatches\n",
                    cycle, cycleMs, ResidentKiB(), HeapInUseKiB(), host_->registry().CallCount(), mismatches_.size());
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const long endKiB = ResidentKiB();
    const std::size_t endHeapKiB = HeapInUseKiB();
    Stop();

    std::printf("cycles          %d\n", cycles_);
    std::printf("restarts        %d\n", restarts_);
    std::printf("cancels         %d (transfers still running after 10 s)\n", cancels_);
    for (auto& [name, count] : faults_) std::printf("fault           %-38s %d\n", name.c_str(), count);
    std::printf("mismatches      %zu\n", mismatches_.size());
    for (const std::string& m : mismatches_) std::printf("  %s\n", m.c_str());
    std::printf("memory          %ld KiB after %d cycles, %ld KiB at the end (%+ld KiB)\n", warmKiB, warmUp, endKiB,
                endKiB - warmKiB);
    std::printf("heap in use     %zu KiB after %d cycles, %zu KiB at the end (%+ld KiB)\n", warmHeapKiB, warmUp,
                endHeapKiB, static_cast<long>(endHeapKiB) - static_cast<long>(warmHeapKiB));
    std::printf("call log        %zu records after warm-up, bounded at %zu\n", warmLog, options_.callLogLimit);
    std::printf("time per cycle  %.1f ms\n", 1000.0 * seconds / cycles_);
    return mismatches_.empty() ? 0 : 1;
  }

 private:
  void Start() {
    host_ = std::make_unique<Host>(options_);
    host_->preferences().Set(L"Plugins\\ECMServerAlfresco\\Preferences", L"ECMServerAlfresco",
                             Widen(server_.bindingUrl()));
    host_->SetMessageBoxAnswerer([this](const MessageBoxRecord& box) { return Answer(box); });
    automation_ = std::make_unique<Automation>(*host_);
    dialogs_ = std::make_unique<DialogAutomation>();
    user = User();
    user.dialogs = dialogs_.get();
    user.server = &server_;
    std::string error;
    if (!host_->LoadPlugin(VESKO_PLUGIN_PATH, &error)) {
      std::fprintf(stderr, "the module did not load: %s\n", error.c_str());
      std::exit(2);
    }
    timer_ = ::SetTimer(nullptr, 0, 10, &Act);
  }

  void Stop() {
    ::KillTimer(nullptr, timer_);
    host_->UnloadPlugins();
    dialogs_.reset();
    automation_.reset();
    host_.reset();
  }

  void Restart() {
    ++restarts_;
    Stop();
    Start();
  }

  int Answer(const MessageBoxRecord& box) {
    boxes_.push_back(box.text);
    if (verbose_) std::printf("  box: %s\n", Narrow(box.text).c_str());
    if (box.text == kTextCheckInQuestion) return closeAnswer_;
    std::vector<int> buttons;
    for (const auto& b : box.buttons) buttons.push_back(b.id);
    if (buttons.size() <= 1) return buttons.empty() ? IDOK : buttons[0];
    for (int id : {IDNO, IDCANCEL})
      for (int b : buttons)
        if (b == id) return id;
    return buttons.back();
  }

  bool Saw(const std::wstring& text, std::size_t since) const {
    for (std::size_t i = since; i < boxes_.size(); ++i)
      if (boxes_[i] == text) return true;
    return false;
  }

  void Mismatch(const std::string& what) {
    mismatches_.push_back("cycle " + std::to_string(cycle_) + ": " + what);
    if (verbose_) std::printf("MISMATCH %s\n", mismatches_.back().c_str());
  }

  // Waits until no worker runs and no progress dialog or module dialog is open.
  bool Settle(int timeoutMs = 60000) {
    auto t0 = std::chrono::steady_clock::now();
    struct Report {
      bool verbose;
      std::chrono::steady_clock::time_point t0;
      ~Report() {
        if (verbose)
          std::printf("  settled in %.0f ms\n",
                      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      }
    } report{verbose_, t0};
    auto idle = [&] {
      return !automation_->OpenProgressDialog() && platform::LiveWorkerCount() == 0 && dialogs_->Dialogs().empty();
    };
    const auto deadline = t0 + std::chrono::milliseconds(timeoutMs);
    bool cancelled = false;
    while (std::chrono::steady_clock::now() < deadline) {
      // A transfer that has not ended after ten seconds: the user presses the progress
      // dialog's Cancel, once.
      if (automation_->WaitFor(idle, cancelled ? timeoutMs : 10000)) {
        // A worker's result is posted as it ends: idle only once the posts are handled too.
        automation_->WaitFor([] { return false; }, 30);
        if (idle()) return true;
        continue;
      }
      if (!cancelled && automation_->OpenProgressDialog()) {
        cancelled = true;
        ++cancels_;
        if (verbose_) std::printf("  cancelled a transfer that did not end\n");
        automation_->CancelProgress();
      }
    }
    return false;
  }

  // A step that did not end: the user closes what is left open.
  void CloseDialogs() {
    std::string error;
    for (int i = 0; i < 5 && !dialogs_->Dialogs().empty(); ++i) {
      dialogs_->Close(&error);
      automation_->WaitFor([] { return false; }, 200);
    }
  }

  Fault PickFault() {
    if (std::uniform_int_distribution<int>(0, 99)(random_) >= faultPercent_) return Fault::None;
    return static_cast<Fault>(std::uniform_int_distribution<int>(1, 9)(random_));
  }

  void Inject(Fault fault) {
    switch (fault) {
      case Fault::None: break;
      case Fault::UploadRefused: server_.failOnce("PUT", "/content\\?", 500); break;
      case Fault::UploadDropped: server_.dropOnce("PUT", "/content\\?"); break;
      case Fault::UploadStalled: server_.stall("PUT", "/content\\?", std::chrono::milliseconds(1500)); break;
      case Fault::UploadCut: server_.truncateOnce("PUT", "/content\\?", 10); break;
      case Fault::CheckInRefused: server_.failOnce("PUT", "checkin=true", 500); break;
      case Fault::CheckInDropped: server_.dropOnce("PUT", "checkin=true"); break;
      case Fault::CheckOutRefused: server_.failOnce("POST", "/checkedout", 500); break;
      case Fault::DownloadDropped: server_.dropOnce("GET", "/content\\?"); break;
      case Fault::RefusedDuringCheckIn: break;  // at the check-in itself
    }
  }

  // The server's copy of what the user works on: the private working copy while it is held.
  std::optional<std::string> ServerWorkingContent() {
    std::string pwc = server_.property(kDocument, "cmis:versionSeriesCheckedOutId");
    return server_.content(pwc.empty() ? kDocument : pwc);
  }

  void RunCycle() {
    Fault fault = PickFault();
    ++faults_[FaultName(fault)];
    if (verbose_) std::printf("cycle %d, fault: %s\n", cycle_, FaultName(fault));
    Inject(fault);
    boxes_.clear();  // the boxes of this cycle

    // Open the document from the browser.
    user.opening = true;
    user.listingChecked = false;
    user.refreshed = false;
    user.listingMismatches.clear();
    std::string error;
    automation_->CallTableEntry("Alfresco Extension HFT", 1, 0, &error);
    if (!automation_->WaitFor(
            [&] { return !host_->documents().empty() || (!user.opening && dialogs_->Dialogs().empty()); }, 30000)) {
      Mismatch("the document could not be opened from the browser within 30 s");
      CloseDialogs();
    }
    if (!Settle()) CloseDialogs();
    for (const std::string& m : user.listingMismatches) Mismatch(m);
    user.opening = false;
    if (fault == Fault::CheckOutRefused || fault == Fault::DownloadDropped) server_.clearFaults();
    if (host_->documents().empty()) {
      // Not opened (a refused check-out, a failed download): the server still holds what it
      // held; the next cycle opens it again.
      CheckServer("after a failed open");
      server_.clearFaults();
      return;
    }
    HostHandle document = host_->activeDocument();
    std::wstring path = automation_->DocumentPath(document);
    std::string opened = ReadFile(path);
    if (!localEdit_.empty() && opened.find(localEdit_) == std::string::npos)
      Mismatch("the working copy opened without the last edit " + localEdit_);
    const bool checkedOut = server_.property(kDocument, "cmis:versionSeriesCheckedOutBy") == "alice";
    if (checkedOut && serverSave_.empty()) serverSave_ = ServerWorkingContent().value_or("");

    // Edit and save.
    std::string mark = "soak mark " + std::to_string(cycle_);
    automation_->EditDocument(mark, document);
    std::size_t beforeSave = boxes_.size();
    automation_->SaveDocument(document);
    Settle();
    localEdit_ = mark;
    if (ReadFile(path).find(mark) == std::string::npos) Mismatch("the saved working copy lacks " + mark);
    if (checkedOut && !Saw(kTextSaveFailed, beforeSave)) serverSave_ = ReadFile(path);
    server_.clearFaults();
    CheckServer("after the save");

    // End the cycle.
    int pick = std::uniform_int_distribution<int>(0, 19)(random_);
    Ending ending = pick < 6    ? Ending::CheckInMajor
                    : pick < 12 ? Ending::CheckInMinor
                    : pick < 15 ? Ending::Discard
                                : Ending::CloseKeepCheckOut;
    if (!checkedOut) ending = Ending::CloseKeepCheckOut;
    if (verbose_)
      std::printf("  %s, ending %d\n", checkedOut ? "checked out" : "not checked out", static_cast<int>(ending));
    if (ending == Ending::CheckInMajor || ending == Ending::CheckInMinor) {
      if (fault == Fault::CheckInRefused || fault == Fault::CheckInDropped) Inject(fault);
      if (fault == Fault::RefusedDuringCheckIn) server_.refuseConnections(std::chrono::milliseconds(500));
      user.checkingIn = true;
      user.major = ending == Ending::CheckInMajor;
      std::size_t before = boxes_.size();
      automation_->PressRibbonButton("VeskoArchive_Toolbar_ID_Check_In", &error);
      Settle();
      user.checkingIn = false;
      server_.clearFaults();
      server_.acceptConnections();
      if (Saw(kTextCheckedIn, before)) {
        checkedIn_ = ReadFile(path);
        serverSave_.clear();
        localEdit_.clear();
        if (server_.property(kDocument, "cmis:versionSeriesCheckedOutBy") == "alice")
          Mismatch("the module said the check-in succeeded; the server still holds the check-out");
      } else if (Saw(kTextCheckInFailed, before)) {
        if (server_.property(kDocument, "cmis:versionSeriesCheckedOutBy") != "alice")
          Mismatch("the module said the check-in failed; the server checked it in");
      }
    } else if (ending == Ending::Discard) {
      automation_->PressRibbonButton("VeskoArchive_Toolbar_ID_Discard_CheckOut", &error);
      Settle();
      if (server_.property(kDocument, "cmis:versionSeriesCheckedOutBy").empty()) {
        serverSave_.clear();
        localEdit_.clear();
      }
    }
    closeAnswer_ = IDNO;
    automation_->CloseDocument(document);
    Settle();
    if (server_.property(kDocument, "cmis:versionSeriesCheckedOutBy").empty()) localEdit_.clear();
    CheckServer("at the end of the cycle");
    if (ReadFile(path).find(mark) == std::string::npos && !localEdit_.empty())
      Mismatch("the working copy lost " + mark + " on close");

    if (restartsEnabled_ && std::uniform_int_distribution<int>(0, 19)(random_) == 0) {
      Restart();
    }
  }

  // The server holds what the module last reported as stored.
  void CheckServer(const std::string& when) {
    const bool held = server_.property(kDocument, "cmis:versionSeriesCheckedOutBy") == "alice";
    std::optional<std::string> content = server_.content(kDocument);
    if (!content || *content != checkedIn_) Mismatch(when + ": the checked-in version is not the last check-in");
    if (held && !serverSave_.empty()) {
      std::optional<std::string> working = ServerWorkingContent();
      if (!working || *working != serverSave_)
        Mismatch(when + ": the working copy on the server is not the last successful save");
    }
  }

  const int cycles_;
  std::mt19937 random_;
  const int faultPercent_;
  const bool restartsEnabled_;
  const bool verbose_;
  vtest::TempDir dir_{"vesko-soak"};
  vtest::CmisServer server_;
  HostOptions options_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<Automation> automation_;
  std::unique_ptr<DialogAutomation> dialogs_;
  UINT_PTR timer_ = 0;
  int cycle_ = 0, restarts_ = 0, cancels_ = 0, closeAnswer_ = IDNO;
  std::vector<std::wstring> boxes_;
  std::string checkedIn_, serverSave_, localEdit_;
  std::map<std::string, int> faults_;
  std::vector<std::string> mismatches_;
};

}  // namespace
}  // namespace vhost

int main(int argc, char** argv) {
  int cycles = 1000;
  unsigned seed = 1;
  bool verbose = false;
  int faults = 25;
  bool restarts = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--cycles" && i + 1 < argc) {
      cycles = std::atoi(argv[++i]);
    } else if (arg == "--seed" && i + 1 < argc) {
      seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--faults" && i + 1 < argc) {
      faults = std::atoi(argv[++i]);
    } else if (arg == "--no-restarts") {
      restarts = false;
    } else if (arg == "--verbose") {
      verbose = true;
    } else {
      std::fprintf(stderr, "usage: soak [--cycles N] [--seed S] [--faults PERCENT] [--no-restarts] [--verbose]\n");
      return arg == "--help" ? 0 : 2;
    }
  }
  if (cycles < 1) cycles = 1;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  return vhost::Soak(cycles, seed, faults, restarts, verbose).Run();
}
