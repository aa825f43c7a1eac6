// Content transfer and listing through the connector's CMIS layer against cmis-server on
// loopback, each beside the same work done without it: a raw libcurl transfer of the same
// content URL, or Debian's cmis-client reading the same folder. Run by hand:
//
//   build/bin/cmis_bench                 all of them, then the ratios
//   build/bin/cmis_bench --benchmark_filter=Download
//
// Peak memory is the growth of the process's resident set high-water mark during one
// transfer (the mark is reset before it, /proc/self/clear_refs).
#include "repository/cmis_client_factory.h"
#include "repository/local_files.h"
#include "repository/text.h"

#include "tests/fixtures/cmis_server.h"
#include "tests/fixtures/temp_dir.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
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
  std::string downloadTarget;        // request target of the content download, as the log shows it
  std::string uploadTarget;          // request target of the content upload
  std::string localDocument;         // 50 MB to upload
  vesko::CmisObjectPtr workingCopy;  // of /Upload/up.pdf, which the uploads replace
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
bool RawTransfer(const std::string& target, const std::string& file, bool upload) {
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  std::FILE* stream = std::fopen(file.c_str(), upload ? "rb" : "wb");
  const std::string url = setup->server->origin() + target;
  const std::string credentials = std::string(CmisServer::kAlice) + ":" + CmisServer::kAlicePassword;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_USERPWD, credentials.c_str());
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_slist* headers = nullptr;
  if (upload) {
    headers = curl_slist_append(headers, "Content-Type: application/pdf");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READDATA, stream);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE,
                     static_cast<curl_off_t>(vesko::GetLocalFileSize(vesko::Utf8ToWide(file))));
  } else {
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, stream);
  }
  const bool ok = stream && curl_easy_perform(curl) == CURLE_OK;
  if (stream) std::fclose(stream);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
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
  setup->workingCopy = pwc;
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
  vesko::CmisObjectPtr pwc = setup->workingCopy;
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

void ListFirstTime(benchmark::State& state) {
  auto client = Client();
  for (auto _ : state) {
    client->clearCaches();
    if (client->getChildren("/Many").size() != kFolderChildren) state.SkipWithError("incomplete listing");
  }
}

void ListCached(benchmark::State& state) {
  auto client = Client();
  client->getChildren("/Many");
  for (auto _ : state) benchmark::DoNotOptimize(client->getChildren("/Many"));
}

void SignInToFirstListing(benchmark::State& state) {
  auto factory = vesko::CCmisClientFactory::Instance();
  for (auto _ : state) {
    factory->removeClients(setup->server->bindingUrl(), CmisServer::kAlice, "", kAlfresco);
    if (Client()->getChildren("/Many").size() != kFolderChildren) state.SkipWithError("incomplete listing");
  }
}

void ListWithCmisClientTool(benchmark::State& state) {
  for (auto _ : state) {
    vtest::ProcessResult result = vtest::runProcess(
        "cmis-client",
        {"--url=" + setup->server->bindingUrl(),
         // "=" keeps an id such as "-default-" from reading as an option
         "--repository=" + setup->server->repositoryId(), std::string("--username=") + CmisServer::kAlice,
         std::string("--password=") + CmisServer::kAlicePassword, "show-by-path", "/Many"});
    if (result.exitStatus != 0 || result.standardOutput.find("document-1999.pdf") == std::string::npos)
      state.SkipWithError("cmis-client failed");
  }
}

// Shows every run as the console does and keeps each one's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      // "Download/connector/iterations:5" is kept as "Download/connector".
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
      double aim;
    } pairs[] = {
        {"Download/connector", "Download/curl", 1.5},
        {"Upload/connector", "Upload/curl", 1.5},
        {"Listing/first", "Listing/cmis-client", 1.2},
        {"Listing/sign-in+first", "Listing/cmis-client", 1.2},
    };
    std::cout << "\nratio (connector / reference), aim in brackets\n";
    for (const auto& pair : pairs) {
      const auto ours = seconds_.find(pair.ours);
      const auto reference = seconds_.find(pair.reference);
      if (ours == seconds_.end() || reference == seconds_.end()) continue;
      std::printf("  %-24s / %-20s %6.2f  [%.1f]\n", pair.ours, pair.reference, ours->second / reference->second,
                  pair.aim);
    }
    const auto cached = seconds_.find("Listing/cached");
    const auto first = seconds_.find("Listing/first");
    if (cached != seconds_.end() && first != seconds_.end())
      std::printf("  %-24s / %-20s %6.4f\n", "Listing/cached", "Listing/first", cached->second / first->second);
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
  benchmark::RegisterBenchmark("Download/connector", DownloadThroughConnector)->Unit(kMillisecond)->Iterations(5);
  benchmark::RegisterBenchmark("Download/curl", DownloadRawCurl)->Unit(kMillisecond)->Iterations(5);
  benchmark::RegisterBenchmark("Upload/connector", UploadThroughConnector)->Unit(kMillisecond)->Iterations(5);
  benchmark::RegisterBenchmark("Upload/curl", UploadRawCurl)->Unit(kMillisecond)->Iterations(5);
  benchmark::RegisterBenchmark("Listing/first", ListFirstTime)->Unit(kMillisecond)->Iterations(5);
  benchmark::RegisterBenchmark("Listing/cached", ListCached)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Listing/sign-in+first", SignInToFirstListing)->Unit(kMillisecond)->Iterations(5);
  benchmark::RegisterBenchmark("Listing/cmis-client", ListWithCmisClientTool)->Unit(kMillisecond)->Iterations(5);

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
