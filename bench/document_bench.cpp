// Opening a 50 MB server document in the stand-in editor through the module (download into
// the working copy, then open and remember it) and checking a new version of it in, each beside
// the floor of the same bytes moved by libcurl alone in this process (a GET of the document's
// content URL, a PUT of the file to the working copy's). Run by hand (bench/README.md says
// what each line means):
//
//   build/bin/document_bench                 5 interleaved rounds, then the ratios
//   build/bin/document_bench --repetitions=3
//
// Peak memory of the module's runs is the growth of this process's resident set high-water
// mark during one run (the mark is reset before it); the stand-in editor keeps the opened
// document's bytes in memory as an editor would.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "documents/open_documents.h"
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
#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/temp_dir.h"

namespace {

using vtest::CmisServer;

constexpr std::size_t kDocumentSize = 50u << 20;
constexpr const char* kPath = "/Big/big.pdf";
constexpr const char* kFloorPath = "/Big/floor.pdf";  // its working copy takes the raw PUTs

struct Setup {
  vtest::TempDir work{"vesko-bench-documents"};
  std::unique_ptr<CmisServer> server;
  std::unique_ptr<vhost::Host> host;
  std::unique_ptr<vtest::LinkedModule> module;
  std::string localDocument;  // 50 MB, the content every check-in sends
  std::string documentId;
  std::string contentUrl;      // of the document, as the module's download asked for it
  std::string workingCopyUrl;  // content URL of a working copy, as the module's check-in sent to it
};
Setup* setup = nullptr;

using vbench::PeakMemory;

// The URL of the last logged request with this method whose target matches, without the
// change token (the raw transfers send none).
std::string LoggedUrl(const std::string& method, const std::string& pattern) {
  const std::vector<vtest::LogRecord> records = setup->server->requests(method, pattern);
  if (records.empty()) return std::string();
  std::string target = records.back().target;
  const std::string::size_type token = target.find("&changeToken=");
  if (token != std::string::npos) target.erase(token);
  return setup->server->origin() + target;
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

  // The URLs of the raw transfers, from one download and one upload of the module: the
  // document's content, and the content of a working copy that the floor's PUTs replace.
  vesko::CmisObjectPtr document = session->client->getObjectByPath(kPath, true);
  if (!document->downloadContent(vesko::Utf8ToWide(setup->work.file("local/probe.pdf"))))
    throw std::runtime_error("the probe download failed");
  setup->contentUrl = LoggedUrl("GET", "content");
  setup->server->addDocument(kFloorPath, "%PDF-1.4 floor");
  const std::string pwc = setup->server->checkOutAs(kFloorPath, CmisServer::kAlice);
  vesko::CmisObjectPtr copy = session->client->wrapObject(session->client->fetchObjectById(pwc));
  copy->setLocalFilePath(vesko::Utf8ToWide(setup->work.write("local/small.pdf", "%PDF-1.4 probe")));
  if (!copy || !copy->uploadContent()) throw std::runtime_error("the probe upload failed");
  setup->workingCopyUrl = LoggedUrl("PUT", "content");
  if (setup->contentUrl.empty() || setup->workingCopyUrl.empty())
    throw std::runtime_error("content URLs not seen in the request log");
}

// Closes what the last open left in the editor and removes its working copy, so that the next
// open downloads into a folder without it. The paths are taken first: closing a document
// forgets its path, and a download alone is never open in the editor.
void CloseEverything() {
  std::map<std::wstring, vesko::CmisObjectPtr> copies(vesko::theApp.OpenDocuments);
  if (vesko::SessionInstance != nullptr && vesko::SessionInstance->currentObject &&
      !vesko::SessionInstance->currentObject->localFilePath.empty())
    copies[vesko::SessionInstance->currentObject->localFilePath] = vesko::SessionInstance->currentObject;
  for (HostHandle document : setup->host->documents()) setup->host->CloseDocument(document);
  for (const auto& copy : copies) {
    std::remove(vesko::WideToUtf8(copy.first).c_str());
    vesko::ForgetOpenDocument(copy.first);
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

void GetContentWithCurl(benchmark::State& state) {
  const std::string target = setup->work.file("local/raw.pdf");
  double peak = 0;
  for (auto _ : state) {
    PeakMemory memory;
    if (!vbench::RawTransfer(setup->contentUrl, CmisServer::kAlice, CmisServer::kAlicePassword, target, false))
      state.SkipWithError("curl failed");
    peak = std::max(peak, memory.peakGrowthMiB());
  }
  state.counters["peak_MiB"] = peak;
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

// The content PUT to a working copy with libcurl alone: the floor of a check-in's transfer.
void PutContentWithCurl(benchmark::State& state) {
  double peak = 0;
  for (auto _ : state) {
    PeakMemory memory;
    if (!vbench::RawTransfer(setup->workingCopyUrl, CmisServer::kAlice, CmisServer::kAlicePassword,
                             setup->localDocument, true))
      state.SkipWithError("curl failed");
    peak = std::max(peak, memory.peakGrowthMiB());
  }
  state.counters["peak_MiB"] = peak;
  state.SetBytesProcessed(state.iterations() * kDocumentSize);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = vbench::TakeRounds(argc, argv, 5);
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
  // One iteration per round; the rounds interleave, so that a ratio compares runs made side
  // by side.
  for (int round = 0; round < rounds; ++round) {
    benchmark::RegisterBenchmark("Open/module", OpenThroughModule)->Unit(kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("Open/download-only", DownloadThroughModule)->Unit(kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("Open/curl", GetContentWithCurl)->Unit(kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("CheckIn/module", CheckInThroughModule)->Unit(kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("CheckIn/curl", PutContentWithCurl)->Unit(kMillisecond)->Iterations(1);
  }

  vbench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios("ratio of medians (module / libcurl alone), aim in brackets",
                       {{"Open/module", "Open/curl", 1.2},
                        {"Open/download-only", "Open/curl", 1.15},
                        {"CheckIn/module", "CheckIn/curl", 1.3}});
  std::cout << "\npeak memory growth, largest of the rounds\n";
  for (const auto& peak : reporter.counterMaximum("peak_MiB"))
    std::printf("  %-24s %8.1f MiB\n", peak.first.c_str(), peak.second);
  benchmark::Shutdown();
  setup->module.reset();
  setup->host.reset();
  return 0;
}
