// Content transfer and listing through the connector's CMIS layer against cmis-server on
// loopback, each beside the same work done without it: a raw libcurl transfer of the same
// content URL, or Debian's cmis-client reading the same folder. Run by hand (bench/README.md
// says what each line means):
//
//   build/bin/cmis_bench                 all of them, then the ratios
//   build/bin/cmis_bench --benchmark_filter=Download
//   build/bin/cmis_bench --repetitions=3 fewer rounds (default 5)
//
// The listings of 10,000 and 50,000 children are read from a second server, seeded with
// those two folders only; its start (the seed loaded) is bounded by 10 minutes.
//
// Every benchmark runs one iteration per round, and the rounds interleave (each round runs
// every benchmark once, in the same order), so a ratio compares runs made side by side; the
// ratios use the medians of the rounds. Peak memory is the growth of the process's resident
// set high-water mark during one transfer (the mark is reset before it, /proc/self/clear_refs);
// the largest growth of the rounds is shown.
#include "bench/bench_support.h"
#include "repository/cmis_client_factory.h"
#include "repository/local_files.h"
#include "repository/text.h"

#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/temp_dir.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

namespace {

using vtest::CmisServer;

constexpr std::size_t kDocumentSize = 50u << 20;
constexpr int kFolderChildren = 2000;
// The larger folders of the listing benchmarks, on the second server.
constexpr int kLargeFolders[] = {10000, 50000};
constexpr int kAlfresco = 2;

// Everything the benchmarks share: the server with its seeded content and the paths.
struct Setup {
  vtest::TempDir seed{"vesko-bench-seed"};
  vtest::TempDir work{"vesko-bench-work"};
  std::unique_ptr<CmisServer> server;
  vtest::TempDir largeSeed{"vesko-bench-large-seed"};
  std::unique_ptr<CmisServer> largeServer;  // /Many10000 and /Many50000
  std::string downloadTarget;               // request target of the content download, as the log shows it
  std::string uploadTarget;                 // request target of the content upload
  std::string localDocument;                // 50 MB to upload
  std::string workingCopyId;                // of /Upload/up.pdf, whose content the uploads replace
  int createdDocuments = 0;                 // names the documents made in /Create
};
Setup* setup = nullptr;

using vbench::PeakMemory;

boost::shared_ptr<vesko::CCmisClient> Client(const CmisServer& server) {
  return vesko::CCmisClientFactory::Instance()->getClient(server.bindingUrl(), CmisServer::kAlice,
                                                          CmisServer::kAlicePassword, server.repositoryId(), kAlfresco);
}

boost::shared_ptr<vesko::CCmisClient> Client() { return Client(*setup->server); }

// Bytes of the heap in use now (what malloc has handed out and not had back).
double HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

// One raw libcurl transfer on the server's origin with the test user's credentials.
bool RawTransfer(const std::string& target, const std::string& file, bool upload) {
  return vbench::RawTransfer(setup->server->origin() + target, CmisServer::kAlice, CmisServer::kAlicePassword, file,
                             upload);
}

// The request target of the last logged request with this method whose target matches.
std::string LoggedTarget(const std::string& method, const std::string& pattern) {
  const std::vector<vtest::LogRecord> records = setup->server->requests(method, pattern);
  return records.empty() ? std::string() : records.back().target;
}

void Prepare() {
  const std::string big(kDocumentSize, 'x');
  setup->seed.write("Big/big.pdf", "%PDF-1.7\n" + big.substr(9));
  setup->seed.write("Upload/up.pdf", "%PDF-1.7 small");
  setup->seed.write("CheckIn/ci.pdf", "%PDF-1.7 small");
  setup->seed.write("Create/placeholder.pdf", "%PDF-1.7 small");
  for (int i = 0; i < kFolderChildren; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "Many/document-%04d.pdf", i);
    setup->seed.write(name, "%PDF-1.7 child");
  }
  setup->localDocument = setup->work.write("upload.pdf", "%PDF-1.7\n" + big.substr(9));

  vtest::CmisServerOptions options;
  options.seedDirectory = setup->seed.path();
  setup->server.reset(new CmisServer(options));

  for (const int children : kLargeFolders) {
    for (int i = 0; i < children; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "Many%d/document-%05d.pdf", children, i);
      setup->largeSeed.write(name, "%PDF-1.7 child");
    }
  }
  vtest::CmisServerOptions largeOptions;
  largeOptions.seedDirectory = setup->largeSeed.path();
  largeOptions.process.startTimeout = std::chrono::minutes(10);
  const auto seeding = std::chrono::steady_clock::now();
  setup->largeServer.reset(new CmisServer(largeOptions));
  std::fprintf(stderr, "the server with 60,000 children started in %.1f s\n",
               std::chrono::duration<double>(std::chrono::steady_clock::now() - seeding).count());

  // One transfer each way through the connector tells which URLs the raw transfers use.
  auto client = Client();
  auto document = client->getObjectByPath("/Big/big.pdf", false);
  if (!document->downloadContent(vesko::Utf8ToWide(setup->work.file("probe.pdf"))))
    throw std::runtime_error("probe download failed");
  setup->downloadTarget = LoggedTarget("GET", "content");
  auto upload = client->getObjectByPath("/Upload/up.pdf", false);
  vesko::CmisObjectPtr pwc;
  if (!upload->checkOut(pwc) || !pwc) throw std::runtime_error("probe check-out failed");
  pwc->setLocalFilePath(vesko::Utf8ToWide(setup->work.write("small.pdf", "%PDF-1.7 probe")));
  if (!pwc->uploadContent()) throw std::runtime_error("probe upload failed");
  // The raw upload overwrites without the change token, which every upload renews.
  setup->uploadTarget = LoggedTarget("PUT", "");
  const std::string::size_type token = setup->uploadTarget.find("&changeToken=");
  if (token != std::string::npos) setup->uploadTarget.erase(token);
  setup->workingCopyId = pwc->id;
  if (setup->downloadTarget.empty() || setup->uploadTarget.empty())
    throw std::runtime_error("content URLs not seen in the request log");
}

void DownloadThroughConnector(benchmark::State& state) {
  auto document = Client()->getObjectByPath("/Big/big.pdf", false);
  const std::wstring target = vesko::Utf8ToWide(setup->work.file("download.pdf"));
  double peak = 0;
  for (auto _ : state) {
    PeakMemory memory;
    if (!document->downloadContent(target)) state.SkipWithError("download failed");
    peak = std::max(peak, memory.peakGrowthMiB());
  }
  state.counters["peak_MiB"] = peak;
  state.SetBytesProcessed(state.iterations() * kDocumentSize);
}

void DownloadRawCurl(benchmark::State& state) {
  const std::string target = setup->work.file("raw-download.pdf");
  double peak = 0;
  for (auto _ : state) {
    PeakMemory memory;
    if (!RawTransfer(setup->downloadTarget, target, false)) state.SkipWithError("curl failed");
    peak = std::max(peak, memory.peakGrowthMiB());
  }
  state.counters["peak_MiB"] = peak;
  state.SetBytesProcessed(state.iterations() * kDocumentSize);
}

void UploadThroughConnector(benchmark::State& state) {
  // Read again each round: signing in again (Listing/sign-in+first) ends the earlier session.
  auto client = Client();
  vesko::CmisObjectPtr pwc = client->wrapObject(client->fetchObjectById(setup->workingCopyId));
  pwc->setLocalFilePath(vesko::Utf8ToWide(setup->localDocument));
  double peak = 0;
  for (auto _ : state) {
    PeakMemory memory;
    if (!pwc->uploadContent()) state.SkipWithError("upload failed");
    peak = std::max(peak, memory.peakGrowthMiB());
  }
  state.counters["peak_MiB"] = peak;
  state.SetBytesProcessed(state.iterations() * kDocumentSize);
}

void UploadRawCurl(benchmark::State& state) {
  double peak = 0;
  for (auto _ : state) {
    PeakMemory memory;
    if (!RawTransfer(setup->uploadTarget, setup->localDocument, true)) state.SkipWithError("curl failed");
    peak = std::max(peak, memory.peakGrowthMiB());
  }
  state.counters["peak_MiB"] = peak;
  state.SetBytesProcessed(state.iterations() * kDocumentSize);
}

void CheckInThroughConnector(benchmark::State& state) {
  auto client = Client();
  // A fresh document each round, so that the server does not pile up versions.
  setup->server->remove("/CheckIn/ci.pdf");
  setup->server->addDocument("/CheckIn/ci.pdf", "%PDF-1.7 small");
  client->clearCaches();
  auto document = client->getObjectByPath("/CheckIn/ci.pdf", false);
  vesko::CmisObjectPtr pwc;
  if (!document->checkOut(pwc) || !pwc) {
    state.SkipWithError("check-out failed");
    return;
  }
  pwc->setLocalFilePath(vesko::Utf8ToWide(setup->localDocument));
  double peak = 0;
  for (auto _ : state) {
    PeakMemory memory;
    if (!pwc->checkIn("ci.pdf", false)) state.SkipWithError("check-in failed");
    peak = std::max(peak, memory.peakGrowthMiB());
  }
  state.counters["peak_MiB"] = peak;
  state.SetBytesProcessed(state.iterations() * kDocumentSize);
}

void CreateThroughConnector(benchmark::State& state) {
  auto client = Client();
  const std::wstring local = vesko::Utf8ToWide(setup->localDocument);
  double peak = 0;
  for (auto _ : state) {
    const std::string name = "made-" + std::to_string(++setup->createdDocuments) + ".pdf";
    PeakMemory memory;
    if (!client->createDocument(local, name, "/Create", "cmis:document")) state.SkipWithError("create failed");
    peak = std::max(peak, memory.peakGrowthMiB());
    state.PauseTiming();
    setup->server->remove("/Create/" + name);
    state.ResumeTiming();
  }
  state.counters["peak_MiB"] = peak;
  state.SetBytesProcessed(state.iterations() * kDocumentSize);
}

// How many requests the server logged while `work` ran.
template <typename Work>
size_t RequestsDuring(Work work) {
  setup->server->clearLog();
  work();
  return setup->server->log().size();
}

void ListFirstTime(benchmark::State& state) {
  auto client = Client();
  size_t requests = 0;
  for (auto _ : state) {
    client->clearCaches();
    requests = RequestsDuring([&] {
      if (client->getChildren("/Many").size() != kFolderChildren) state.SkipWithError("incomplete listing");
    });
  }
  state.counters["requests"] = static_cast<double>(requests);
}

// The first listing of a folder of `children` on the second server, and the heap the client
// keeps for it afterwards (its listing cache), per child.
void ListLargeFolder(benchmark::State& state, int children) {
  auto client = Client(*setup->largeServer);
  const std::string folder = "/Many" + std::to_string(children);
  double kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    client->clearCaches();
    malloc_trim(0);
    const double before = HeapInUse();
    state.ResumeTiming();
    if (client->getChildren(folder).size() != static_cast<size_t>(children)) state.SkipWithError("incomplete listing");
    state.PauseTiming();
    kept = (HeapInUse() - before) / children;
    client->clearCaches();
    state.ResumeTiming();
  }
  state.counters["kept_bytes_per_child"] = kept;
}

void ListCached(benchmark::State& state) {
  auto client = Client();
  client->getChildren("/Many");
  size_t requests = 0;
  for (auto _ : state) requests += RequestsDuring([&] { benchmark::DoNotOptimize(client->getChildren("/Many")); });
  state.counters["requests"] = static_cast<double>(requests);
  if (requests != 0) state.SkipWithError("the cached relisting reached the server");
}

void SignInToFirstListing(benchmark::State& state) {
  auto factory = vesko::CCmisClientFactory::Instance();
  size_t requests = 0;
  for (auto _ : state) {
    factory->removeClients(setup->server->bindingUrl(), CmisServer::kAlice, "", kAlfresco);
    requests = RequestsDuring([&] {
      if (Client()->getChildren("/Many").size() != kFolderChildren) state.SkipWithError("incomplete listing");
    });
  }
  state.counters["requests"] = static_cast<double>(requests);
}

void ListWithCmisClientTool(benchmark::State& state) {
  size_t requests = 0;
  for (auto _ : state) {
    setup->server->clearLog();
    vtest::ProcessResult result = vtest::runProcess(
        "cmis-client",
        {"--url=" + setup->server->bindingUrl(),
         // "=" keeps an id such as "-default-" from reading as an option
         "--repository=" + setup->server->repositoryId(), std::string("--username=") + CmisServer::kAlice,
         std::string("--password=") + CmisServer::kAlicePassword, "show-by-path", "/Many"});
    if (result.exitStatus != 0 || result.standardOutput.find("document-1999.pdf") == std::string::npos)
      state.SkipWithError("cmis-client failed");
    requests = setup->server->log().size();
  }
  state.counters["requests"] = static_cast<double>(requests);
}

void PrintResults(const vbench::RatioReporter& reporter) {
  reporter.printRatios("ratio of medians (connector / reference), aim in brackets",
                       {
                           {"Download/connector", "Download/curl", 1.15},
                           {"Upload/connector", "Upload/curl", 1.15},
                           {"CheckIn/connector", "Upload/curl", 1.3},
                           {"Create/connector", "Upload/curl", 1.5},
                           {"Listing/first", "Listing/cmis-client", 0.3},
                           {"Listing/sign-in+first", "Listing/cmis-client", 0.3},
                           // A listing that grows with its folder: 5 times the children, at
                           // most 5.5 times the time.
                           {"Listing/first-10000", "Listing/first", 5.5},
                           {"Listing/first-50000", "Listing/first-10000", 5.5},
                       });
  const double kept = reporter.counterMedian("Listing/first-10000", "kept_bytes_per_child");
  if (kept >= 0) std::printf("  %-24s %6.1f KB  [2.0]\n", "Listing/memory-per-child", kept / 1024);
  const double cached = reporter.median("Listing/cached"), first = reporter.median("Listing/first");
  if (cached >= 0 && first > 0)
    std::printf("  %-24s / %-20s %6.4f\n", "Listing/cached", "Listing/first", cached / first);
  std::cout << "\npeak memory growth, largest of the rounds (aim: under 16 MiB for the connector's four)\n";
  for (const auto& peak : reporter.counterMaximum("peak_MiB"))
    std::printf("  %-24s %8.1f MiB\n", peak.first.c_str(), peak.second);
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
  for (int round = 0; round < rounds; ++round) {
    benchmark::RegisterBenchmark("Download/connector", DownloadThroughConnector)->Unit(kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("Download/curl", DownloadRawCurl)->Unit(kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("Upload/connector", UploadThroughConnector)->Unit(kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("Upload/curl", UploadRawCurl)->Unit(kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("CheckIn/connector", CheckInThroughConnector)->Unit(kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("Create/connector", CreateThroughConnector)->Unit(kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("Listing/first", ListFirstTime)->Unit(kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("Listing/cached", ListCached)->Unit(benchmark::kMicrosecond)->Iterations(100);
    benchmark::RegisterBenchmark("Listing/sign-in+first", SignInToFirstListing)->Unit(kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("Listing/cmis-client", ListWithCmisClientTool)->Unit(kMillisecond)->Iterations(1);
    for (const int children : kLargeFolders)
      benchmark::RegisterBenchmark(("Listing/first-" + std::to_string(children)).c_str(), ListLargeFolder, children)
          ->Unit(kMillisecond)
          ->Iterations(1);
  }

  vbench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintResults(reporter);
  benchmark::Shutdown();
  return 0;
}
