// Opening a 50 MB server document in the stand-in editor through the module (download into
// the working copy, then open and remember it) and checking a new version of it in, each beside
// Debian's cmis-client doing the same against the same cmis-server. Run by hand:
//
//   build/bin/document_bench
//
// Peak memory of the module's runs is the growth of this process's resident set high-water
// mark during one run (the mark is reset before it); the stand-in editor keeps the opened
// document's bytes in memory as an editor would. cmis-client's is its own peak resident set.
#include <sys/resource.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "hostaccess/plugin_app.h"
#include "hostaccess/server_kind.h"
#include "platform/host/host.h"
#include "repository/cmis_client.h"
#include "repository/cmis_client_factory.h"
#include "repository/cmis_object.h"
#include "repository/connector_session.h"
#include "repository/text.h"
#include "shell/document_events.h"
#include "shell/tests/linked_module.h"
#include "tests/fixtures/child_process.h"
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/temp_dir.h"

namespace {

using vtest::CmisServer;

constexpr std::size_t kDocumentSize = 50u << 20;
constexpr const char* kPath = "/Big/big.pdf";

struct Setup {
  vtest::TempDir work{"vesko-bench-documents"};
  std::unique_ptr<CmisServer> server;
  std::unique_ptr<vhost::Host> host;
  std::unique_ptr<vtest::LinkedModule> module;
  std::string localDocument;  // 50 MB, the content every check-in sends
  std::string documentId;
};
Setup* setup = nullptr;

long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.compare(0, prefix.size(), prefix) == 0) return std::stol(line.substr(prefix.size()));
  return 0;
}

class PeakMemory {
 public:
  PeakMemory() : baseline_(StatusKiB("VmRSS")) { std::ofstream("/proc/self/clear_refs") << "5"; }
  double peakGrowthMiB() const { return (StatusKiB("VmHWM") - baseline_) / 1024.0; }

 private:
  long baseline_;
};

double ChildrenPeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss / 1024.0;
}

std::vector<std::string> CmisClientArguments(std::vector<std::string> command) {
  std::vector<std::string> arguments = {
      "--url=" + setup->server->bindingUrl(), "--repository=" + setup->server->repositoryId(),
      std::string("--username=") + CmisServer::kAlice, std::string("--password=") + CmisServer::kAlicePassword};
  arguments.insert(arguments.end(), command.begin(), command.end());
  return arguments;
}

void Prepare() {
  std::string content = "%PDF-1.4\n";
  content.resize(kDocumentSize, 'x');
  setup->localDocument = setup->work.write("local/big.pdf", content);
  setup->server = std::make_unique<CmisServer>();
  setup->documentId = setup->server->addDocument(kPath, content);
  setenv("VESKO_CONNECTOR_KEY_FILE", setup->work.file("protection.key").c_str(), 1);
  setenv("TMPDIR", setup->work.path().c_str(), 1);
  vhost::HostOptions options;
  options.configDirectory = setup->work.file("config");
  setup->host = std::make_unique<vhost::Host>(options);
  setup->module = std::make_unique<vtest::LinkedModule>(*setup->host);
  if (setup->module->Start() != 1) throw std::runtime_error("the module did not start");
  vesko::ConnectorSession* session = vesko::SessionInstance;
  session->serverUrl = setup->server->bindingUrl();
  session->userName = CmisServer::kAlice;
  session->password = CmisServer::kAlicePassword;
  session->client = vesko::CCmisClientFactory::Instance()->getClient(
      setup->server->bindingUrl(), CmisServer::kAlice, CmisServer::kAlicePassword, setup->server->repositoryId(),
      vesko::AlfrescoOpen);
}

// Closes what the last open left in the editor and removes its working copy, so that the next
// open downloads again.
void CloseEverything() {
  for (HostHandle document : setup->host->documents()) setup->host->CloseDocument(document);
  for (const auto& open : std::map<std::wstring, vesko::CmisObjectPtr>(vesko::theApp.OpenDocuments)) {
    std::remove(vesko::WideToUtf8(open.first).c_str());
    vesko::ForgetOpenDocument(open.first);
  }
}

void OpenThroughModule(benchmark::State& state) {
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CloseEverything();
    vesko::SessionInstance->currentObject = vesko::SessionInstance->client->getObjectByPath(kPath, true);
    vesko::SessionInstance->currentObject->setLocalFilePath(std::wstring());
    state.ResumeTiming();
    PeakMemory memory;
    if (!vesko::DownloadSessionDocument() || !vesko::OpenDownloadedDocument()) state.SkipWithError("open failed");
    peak = std::max(peak, memory.peakGrowthMiB());
  }
  CloseEverything();
  state.counters["peak_MiB"] = peak;
  state.SetBytesProcessed(state.iterations() * kDocumentSize);
}

// The download alone (the working copy written), without the editor opening it.
void DownloadThroughModule(benchmark::State& state) {
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CloseEverything();
    vesko::SessionInstance->currentObject = vesko::SessionInstance->client->getObjectByPath(kPath, true);
    vesko::SessionInstance->currentObject->setLocalFilePath(std::wstring());
    state.ResumeTiming();
    PeakMemory memory;
    if (!vesko::DownloadSessionDocument()) state.SkipWithError("download failed");
    peak = std::max(peak, memory.peakGrowthMiB());
  }
  state.counters["peak_MiB"] = peak;
  state.SetBytesProcessed(state.iterations() * kDocumentSize);
}

void GetContentWithCmisClient(benchmark::State& state) {
  vtest::ChildProcessOptions options;
  options.workingDirectory = setup->work.file("local");
  for (auto _ : state) {
    vtest::ProcessResult result =
        vtest::runProcess("cmis-client", CmisClientArguments({"get-content", setup->documentId}),
                          std::chrono::milliseconds(120000), options);
    if (result.exitStatus != 0) state.SkipWithError("cmis-client failed");
  }
  state.counters["peak_MiB"] = ChildrenPeakMiB();
  state.SetBytesProcessed(state.iterations() * kDocumentSize);
}

// What the Check In procedure asks of the server for a checked-out document: the check-in
// with the local copy, then the new version read back.
void CheckInThroughModule(benchmark::State& state) {
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    vesko::CmisObjectPtr document = vesko::SessionInstance->client->getObjectByPath(kPath, true);
    vesko::CmisObjectPtr pwc;
    if (!document->checkOut(pwc) || !pwc) {
      state.SkipWithError("check-out failed");
      break;
    }
    pwc->setLocalFilePath(vesko::Utf8ToWide(setup->localDocument));
    state.ResumeTiming();
    PeakMemory memory;
    if (!pwc->checkIn(pwc->name, true)) state.SkipWithError("check-in failed");
    pwc->tryRefresh();
    peak = std::max(peak, memory.peakGrowthMiB());
  }
  state.counters["peak_MiB"] = peak;
  state.SetBytesProcessed(state.iterations() * kDocumentSize);
}

void CheckInWithCmisClient(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string pwc = setup->server->checkOutAs(kPath, CmisServer::kAlice);
    state.ResumeTiming();
    vtest::ProcessResult result =
        vtest::runProcess("cmis-client",
                          CmisClientArguments({"--major", "--input-file=" + setup->localDocument,
                                               "--input-type=application/pdf", "checkin", pwc}),
                          std::chrono::milliseconds(120000));
    if (result.exitStatus != 0) state.SkipWithError("cmis-client failed");
  }
  state.counters["peak_MiB"] = ChildrenPeakMiB();
  state.SetBytesProcessed(state.iterations() * kDocumentSize);
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      std::string name = run.benchmark_name();
      const std::string::size_type suffix = name.find("/iterations:");
      if (suffix != std::string::npos) name.erase(suffix);
      seconds_[name] = run.real_accumulated_time / run.iterations;
    }
  }
  void printRatios() const {
    const struct {
      const char* ours;
      const char* reference;
    } pairs[] = {{"Open/module", "Open/cmis-client"},
                 {"Open/download-only", "Open/cmis-client"},
                 {"CheckIn/module", "CheckIn/cmis-client"}};
    std::cout << "\nratio (module / cmis-client), aim 1.2\n";
    for (const auto& pair : pairs) {
      const auto ours = seconds_.find(pair.ours);
      const auto reference = seconds_.find(pair.reference);
      if (ours == seconds_.end() || reference == seconds_.end()) continue;
      std::printf("  %-16s / %-20s %6.2f\n", pair.ours, pair.reference, ours->second / reference->second);
    }
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Setup shared;
  setup = &shared;
  try {
    Prepare();
  } catch (const std::exception& e) {
    std::cerr << "set-up failed: " << e.what() << "\n";
    return 1;
  }
  using benchmark::kMillisecond;
  benchmark::RegisterBenchmark("Open/module", OpenThroughModule)->Unit(kMillisecond)->Iterations(5);
  benchmark::RegisterBenchmark("Open/download-only", DownloadThroughModule)->Unit(kMillisecond)->Iterations(5);
  benchmark::RegisterBenchmark("Open/cmis-client", GetContentWithCmisClient)->Unit(kMillisecond)->Iterations(5);
  benchmark::RegisterBenchmark("CheckIn/module", CheckInThroughModule)->Unit(kMillisecond)->Iterations(5);
  benchmark::RegisterBenchmark("CheckIn/cmis-client", CheckInWithCmisClient)->Unit(kMillisecond)->Iterations(5);

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  setup->module.reset();
  setup->host.reset();
  return 0;
}
