// Problems the stand-in editor noticed in the way a plug-in used it.
#include "platform/host/diagnostics.h"

#include <mutex>

#include "platform/host/handles.h"
#include "platform/win/problems.h"

namespace vhost {
namespace {

// Collects problem texts in one process-wide list behind a mutex. ReportProblem appends to it,
// Problems returns a copy with the window system's own entries after it, and ClearProblems empties
// both. ReportHandleError formats a bad handle as one line and passes it to ReportProblem. The
// list and its mutex are function-local statics, built on first use, so a report made during
// static initialisation finds them ready.
std::mutex& ProblemMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<std::string>& ProblemList() {
  static std::vector<std::string> list;
  return list;
}

}  // namespace

void ReportProblem(const std::string& text) {
  std::lock_guard<std::mutex> lock(ProblemMutex());
  ProblemList().push_back(text);
}

std::vector<std::string> Problems() {
  std::vector<std::string> problems;
  {
    // The inner block ends the lock once the copy is made, so this mutex is not held during the
    // call into the platform.
    std::lock_guard<std::mutex> lock(ProblemMutex());
    problems = ProblemList();
  }
  // What the window system noticed belongs to the same list.
  for (std::string& problem : platform::Problems()) problems.push_back(std::move(problem));
  return problems;
}

void ClearProblems() {
  {
    std::lock_guard<std::mutex> lock(ProblemMutex());
    ProblemList().clear();
  }
  platform::ClearProblems();
}

const char* HandleKindName(HandleKind kind) {
  switch (kind) {
    case HandleKind::ByteString: return "byte string";
    case HandleKind::WideString: return "wide string";
    case HandleKind::Value: return "value";
    case HandleKind::Bitmap: return "bitmap";
    case HandleKind::Document: return "document";
    case HandleKind::Progress: return "progress dialog";
    case HandleKind::FunctionTable: return "function table";
    case HandleKind::Registration: return "registration";
    case HandleKind::Frame: return "frame";
    case HandleKind::RibbonBar: return "ribbon bar";
    case HandleKind::Category: return "ribbon category";
    case HandleKind::Panel: return "ribbon panel";
    case HandleKind::Button: return "ribbon button";
    case HandleKind::BackstagePage: return "backstage page";
    case HandleKind::HostControl: return "host control";
    case HandleKind::ListImage: return "list image";
    case HandleKind::ResourceService: return "resource service";
    case HandleKind::ConfigRoot: return "preference root";
  }
  // Reached by a value outside the enumerators, such as one cast from an integer.
  return "unknown";
}

void ReportHandleError(HandleKind kind, HostHandle handle, const std::string& problem) {
  char id[32];
  // For a Document handle of 31 and the problem "closed" the line reads "document 0x1f: closed".
  snprintf(id, sizeof id, "0x%llx", static_cast<unsigned long long>(handle));
  ReportProblem(std::string(HandleKindName(kind)) + " " + id + ": " + problem);
}

}  // namespace vhost
