/*
 * Supports the benchmark programs with memory readings from /proc, a plain libcurl transfer,
 * argument handling and a reporter. As the library delivers runs, the reporter files times and
 * counters under a shortened benchmark name, so rounds registered repeatedly under one name gather
 * in one list. The median and maximum queries read those lists, and so make sense only after the
 * benchmarks have run.
 */
#include "bench/bench_support.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

// The linker's --wrap names libcurl's own functions __real_*.
extern "C" {
CURL* __real_curl_easy_init();
CURLcode __real_curl_easy_setopt(CURL* handle, CURLoption option, ...);
CURLcode __real_curl_easy_perform(CURL* handle);
void __real_curl_easy_cleanup(CURL* handle);
}

namespace vbench {
namespace {

// A short count makes libcurl abort the transfer, so a failed disk write turns into a false result
// from RawTransfer.
size_t WriteToFile(char* data, size_t size, size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<std::FILE*>(file));
}

// Sorts its own copy, so the stored rounds keep their order. The list must not be empty, which
// both callers check. {3, 1, 2} gives 2; {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  // The colon in the prefix forces a whole-name match; stol skips the padding and stops before the
  // unit. A field that is absent yields 0.
  while (std::getline(status, line))
    if (line.compare(0, prefix.size(), prefix) == 0) return std::stol(line.substr(prefix.size()));
  return 0;
}

// Writing 5 resets VmHWM to the current resident set, so an earlier, higher peak does not count
// towards this run.
PeakMemory::PeakMemory() : baseline_(StatusKiB("VmRSS")) { std::ofstream("/proc/self/clear_refs") << "5"; }

double PeakMemory::peakGrowthMiB() const { return (StatusKiB("VmHWM") - baseline_) / 1024.0; }

bool RawTransfer(const std::string& url, const std::string& user, const std::string& password, const std::string& file,
                 bool upload) {
  CURL* curl = __real_curl_easy_init();
  if (!curl) return false;
  // A failed open is not reported here: the null stream skips the transfer below, and the handle
  // and headers are still released.
  std::FILE* stream = std::fopen(file.c_str(), upload ? "rb" : "wb");
  const std::string credentials = user + ":" + password;
  __real_curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  __real_curl_easy_setopt(curl, CURLOPT_USERPWD, credentials.c_str());
  // Without this option a reply of 400 or above would still count as CURLE_OK.
  __real_curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_slist* headers = nullptr;
  if (upload) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    headers = curl_slist_append(headers, "Content-Type: application/pdf");
    __real_curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    __real_curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // With no read callback set, libcurl reads from this FILE* with fread.
    __real_curl_easy_setopt(curl, CURLOPT_READDATA, stream);
    __real_curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(info.st_size));
  } else {
    __real_curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
    __real_curl_easy_setopt(curl, CURLOPT_WRITEDATA, stream);
  }
  const bool ok = stream && __real_curl_easy_perform(curl) == CURLE_OK;
  if (stream) std::fclose(stream);
  // libcurl does not copy the header list, so it has to outlive the transfer.
  curl_slist_free_all(headers);
  __real_curl_easy_cleanup(curl);
  return ok;
}

int TakeRounds(int& argc, char** argv, int fallback) {
  int rounds = fallback;
  for (int i = 1; i < argc; ++i) {
    // 14 is the length of "--repetitions=". When the option is repeated the last one wins, and
    // zero or non-numeric text becomes 1.
    if (std::strncmp(argv[i], "--repetitions=", 14) != 0) continue;
    rounds = std::max(1, std::atoi(argv[i] + 14));
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    // The next argument has moved into this slot, so the index steps back to examine it too.
    --i;
  }
  return rounds;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.error_occurred || run.iterations == 0) continue;
    // "Download/connector/iterations:1" is kept as "Download/connector".
    std::string name = run.benchmark_name();
    // Erasing to the end also drops what follows the count, such as "/manual_time".
    const std::string::size_type suffix = name.find("/iterations:");
    if (suffix != std::string::npos) name.erase(suffix);
    // 0.002 s over 100 iterations is stored as 0.00002 s.
    seconds_[name].push_back(run.real_accumulated_time / static_cast<double>(run.iterations));
    for (const auto& counter : run.counters) counters_[name][counter.first].push_back(counter.second);
  }
}

double RatioReporter::median(const std::string& name) const {
  const auto found = seconds_.find(name);
  if (found == seconds_.end() || found->second.empty()) return -1;
  return Median(found->second);
}

double RatioReporter::counterMedian(const std::string& name, const std::string& counter) const {
  const auto run = counters_.find(name);
  if (run == counters_.end()) return -1;
  const auto values = run->second.find(counter);
  if (values == run->second.end() || values->second.empty()) return -1;
  return Median(values->second);
}

std::map<std::string, double> RatioReporter::counterMaximum(const std::string& counter) const {
  std::map<std::string, double> maxima;
  for (const auto& run : counters_) {
    const auto values = run.second.find(counter);
    if (values != run.second.end() && !values->second.empty())
      maxima[run.first] = *std::max_element(values->second.begin(), values->second.end());
  }
  return maxima;
}

void RatioReporter::printRatios(const char* title, const std::vector<Ratio>& ratios) const {
  std::cout << "\n" << title << "\n";
  for (const Ratio& ratio : ratios) {
    const double ours = median(ratio.ours), reference = median(ratio.reference);
    // Skips pairs with a side that has no runs (-1), and a zero reference that would divide by
    // zero.
    if (ours < 0 || reference <= 0) continue;
    std::printf("  %-24s / %-20s %6.2f  [%.2f]\n", ratio.ours, ratio.reference, ours / reference, ratio.aim);
  }
  std::fflush(stdout);
}

}  // namespace vbench
