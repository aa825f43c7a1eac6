// What the stand-in noticed that the real platform would not forgive.
#include "platform/win/problems.h"

#include <mutex>

namespace platform {
namespace {

std::mutex& ProblemMutex() {
  static std::mutex* mutex = new std::mutex;  // usable from any static destructor
  return *mutex;
}

std::vector<std::string>& ProblemList() {
  static auto* list = new std::vector<std::string>;
  return *list;
}

}  // namespace

void ReportProblem(const std::string& text) {
  std::lock_guard<std::mutex> lock(ProblemMutex());
  ProblemList().push_back(text);
}

std::vector<std::string> Problems() {
  std::lock_guard<std::mutex> lock(ProblemMutex());
  return ProblemList();
}

void ClearProblems() {
  std::lock_guard<std::mutex> lock(ProblemMutex());
  ProblemList().clear();
}

}  // namespace platform
