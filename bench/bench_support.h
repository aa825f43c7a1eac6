// What the benchmarks share: peak memory of a run, a raw libcurl transfer (the floor that the
// connector's transfers are compared with), the rounds option and the reporter that prints
// the ratio lines from the medians of interleaved rounds.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace vbench {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long StatusKiB(const char* field);

// Resets the resident set's high-water mark on construction; peakGrowthMiB() reads how far it
// rose above the resident set of that moment.
class PeakMemory {
 public:
  PeakMemory();
  double peakGrowthMiB() const;

 private:
  long baseline_;
};

// One transfer with libcurl alone (past the connector's transport layer): `url` into `file`,
// or `file` PUT to `url` as application/pdf. True when it ended with a 2xx.
bool RawTransfer(const std::string& url, const std::string& user, const std::string& password, const std::string& file,
                 bool upload);

// Takes "--repetitions=N" (the number of rounds) out of the arguments; `fallback` without it.
int TakeRounds(int& argc, char** argv, int fallback);

// Shows every run as the console does and keeps each round's time per iteration and its
// counters, by benchmark name without its "/iterations:N".
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  struct Ratio {
    const char* ours;
    const char* reference;
    double aim;
  };

  void ReportRuns(const std::vector<Run>& runs) override;

  // The median of a benchmark's rounds in seconds, or of one of its counters; -1 without any.
  double median(const std::string& name) const;
  double counterMedian(const std::string& name, const std::string& counter) const;
  // The largest of a counter over the rounds, by benchmark.
  std::map<std::string, double> counterMaximum(const std::string& counter) const;

  // "  A / B  X.XX  [aim]" for each pair whose two sides ran.
  void printRatios(const char* title, const std::vector<Ratio>& ratios) const;

 private:
  std::map<std::string, std::vector<double>> seconds_;
  std::map<std::string, std::map<std::string, std::vector<double>>> counters_;
};

}  // namespace vbench
