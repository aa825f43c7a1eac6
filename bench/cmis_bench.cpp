// Content transfer and listing through the connector's CMIS layer against cmis-server on
// loopback, each beside the same work done without it: a raw libcurl transfer of the same
// content URL, or Debian's cmis-client reading the same folder. Run by hand:
//
//   build/bin/cmis_bench                 all of them, then the ratios
//   build/bin/cmis_bench --benchmark_filter=Download
//   build/bin/cmis_bench --repetitions=3 fewer rounds (default 5)
//
// Every benchmark runs one iteration per round, and the rounds interleave (each round runs
// every benchmark once, in the same order), so a ratio compares runs made side by side; the
// ratios use the medians of the rounds. Peak memory is the growth of the process's resident
// set high-water mark during one transfer (the mark is reset before it, /proc/self/clear_refs);
// the largest growth of the rounds is shown.
#include "repository/cmis_client_factory.h"
#include "repository/local_files.h"
#include "repository/text.h"

#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/temp_dir.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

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
constexpr int kAlfresco = 2;

// Everything the benchmarks share: the server with its seeded content and the paths.
struct Setup {
  vtest::TempDir seed{"vesko-bench-seed"};
  vtest::TempDir work{"vesko-bench-work"};
  std::unique_ptr<CmisServer> server;
  std::string downloadTarget;  // request target of the content download, as the log shows it
  std::string uploadTarget;    // request target of the content upload
  std::string localDocument;   // 50 MB to upload
  std::string workingCopyId;   // of /Upload/up.pdf, whose content the uploads replace
  int createdDocuments = 0;    // names the documents made in /Create
};
Setup* setup = nullptr;

long ResidentKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.compare(0, prefix.size(), prefix) == 0) return std::stol(line.substr(prefix.size()));
  return 0;
}

void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Resets the high-water mark on construction; peakGrowthMiB() reads how far it rose.
class PeakMemory {
 public:
  PeakMemory() : baseline_(ResidentKiB("VmRSS")) { ResetPeakMemory(); }
  double peakGrowthMiB() const { return (ResidentKiB("VmHWM") - baseline_) / 1024.0; }

 private:
  long baseline_;
};

boost::shared_ptr<vesko::CCmisClient> Client() {
  return vesko::CCmisClientFactory::Instance()->getClient(setup->server->bindingUrl(), CmisServer::kAlice,
                                                          CmisServer::kAlicePassword, setup->server->repositoryId(),
                                                          kAlfresco);
}

size_t WriteToFile(char* data, size_t size, size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<std::FILE*>(file));
}

// One raw libcurl transfer on the server's origin with the test user's credentials.
// The reference transfers are libcurl alone: the calls go past the connector's transport layer
// (the linker's --wrap names libcurl's own functions __real_*).
extern "C" {
CURL* __real_curl_easy_init();
CURLcode __real_curl_easy_setopt(CURL* handle, CURLoption option, ...);
CURLcode __real_curl_easy_perform(CURL* handle);
void __real_curl_easy_cleanup(CURL* handle);
}

bool RawTransfer(const std::string& target, const std::string& file, bool upload) {
  CURL* curl = __real_curl_easy_init();
  if (!curl) return false;
  std::FILE* stream = std::fopen(file.c_str(), upload ? "rb" : "wb");
  const std::string url = setup->server->origin() + target;
  const std::string credentials = std::string(CmisServer::kAlice) + ":" + CmisServer::kAlicePassword;
  __real_curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  __real_curl_easy_setopt(curl, CURLOPT_USERPWD, credentials.c_str());
  __real_curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_slist* headers = nullptr;
  if (upload) {
    headers = curl_slist_append(headers, "Content-Type: application/pdf");
    __real_curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    __real_curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    __real_curl_easy_setopt(curl, CURLOPT_READDATA, stream);
    __real_curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE,
                            static_cast<curl_off_t>(vesko::GetLocalFileSize(vesko::Utf8ToWide(file))));
  } else {
    __real_curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
    __real_curl_easy_setopt(curl, CURLOPT_WRITEDATA, stream);
  }
  const bool ok = stream && __real_curl_easy_perform(curl) == CURLE_OK;
  if (stream) std::fclose(stream);
  curl_slist_free_all(headers);
  __real_curl_easy_cleanup(curl);
  return ok;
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

// Shows every run as the console does and keeps each round's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      // "Download/connector/iterations:1" is kept as "Download/connector".
      std::string name = run.benchmark_name();
      const std::string::size_type suffix = name.find("/iterations:");
      if (suffix != std::string::npos) name.erase(suffix);
      seconds_[name].push_back(run.real_accumulated_time / run.iterations);
      const auto peak = run.counters.find("peak_MiB");
      if (peak != run.counters.end()) peakMiB_[name] = std::max(peakMiB_[name], double(peak->second));
    }
  }

  void printRatios() const {
    const struct {
      const char* ours;
      const char* reference;
      double aim;
    } pairs[] = {
        {"Download/connector", "Download/curl", 1.15}, {"Upload/connector", "Upload/curl", 1.15},
        {"CheckIn/connector", "Upload/curl", 1.5},     {"Create/connector", "Upload/curl", 1.5},
        {"Listing/first", "Listing/cmis-client", 0.3}, {"Listing/sign-in+first", "Listing/cmis-client", 0.3},
    };
    std::cout << "\nratio of medians (connector / reference), aim in brackets\n";
    for (const auto& pair : pairs) {
      const double ours = median(pair.ours), reference = median(pair.reference);
      if (ours < 0 || reference <= 0) continue;
      std::printf("  %-24s / %-20s %6.2f  [%.2f]\n", pair.ours, pair.reference, ours / reference, pair.aim);
    }
    const double cached = median("Listing/cached"), first = median("Listing/first");
    if (cached >= 0 && first > 0)
      std::printf("  %-24s / %-20s %6.4f\n", "Listing/cached", "Listing/first", cached / first);
    std::cout << "\npeak memory growth, largest of the rounds (aim: under 16 MiB for the connector's four)\n";
    for (const auto& peak : peakMiB_) std::printf("  %-24s %8.1f MiB\n", peak.first.c_str(), peak.second);
  }

 private:
  // The median of a benchmark's rounds, -1 when it has none.
  double median(const std::string& name) const {
    const auto found = seconds_.find(name);
    if (found == seconds_.end() || found->second.empty()) return -1;
    std::vector<double> values = found->second;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  }

  std::map<std::string, std::vector<double>> seconds_;
  std::map<std::string, double> peakMiB_;
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--repetitions=", 14) == 0) {
      rounds = std::max(1, std::atoi(argv[i] + 14));
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      --i;
    }
  }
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
  }

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
