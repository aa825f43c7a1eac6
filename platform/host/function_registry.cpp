// The editor's function registry.
#include "platform/host/function_registry.h"

#include <algorithm>

#include "platform/win/text.h"

namespace vhost {
namespace {

FunctionRegistry* currentRegistry = nullptr;

// What an unknown pair returns. The pair itself was recorded when it was fetched; a call
// through the trap is a second, louder problem.
extern "C" HostWord UnknownHostFunction() {
  ReportProblem("call of a host function the editor does not serve");
  return 0;
}

std::string PairText(HostFunctionId id) { return std::to_string(id.table) + "/" + std::to_string(id.function); }

}  // namespace

FunctionRegistry::FunctionRegistry() : uiThread_(std::this_thread::get_id()), previous_(currentRegistry) {
  currentRegistry = this;
}

FunctionRegistry::~FunctionRegistry() {
  if (currentRegistry == this) currentRegistry = previous_;
}

FunctionRegistry& FunctionRegistry::Current() {
  if (!currentRegistry) {
    static FunctionRegistry fallback;
    return fallback;
  }
  return *currentRegistry;
}

void FunctionRegistry::Add(HostFunctionId id, const char* name, HostFunction function, Threads threads) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_[id] = Entry{name, function, threads};
}

HostFunction FunctionRegistry::Fetch(int table, int function, int pluginId) {
  HostFunctionId id{table, function};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(id);
    if (it != entries_.end()) return it->second.function;
    unknown_.push_back(id);
  }
  ReportProblem("plug-in " + std::to_string(pluginId) + " fetched host function " + PairText(id) +
                ", which the editor does not serve");
  return reinterpret_cast<HostFunction>(&UnknownHostFunction);
}

void FunctionRegistry::Record(HostFunctionId id, std::string arguments) {
  bool ui = OnUiThread();
  std::string name;
  Threads threads = Threads::UiOnly;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(id);
    if (it != entries_.end()) {
      name = it->second.name;
      threads = it->second.threads;
    }
    // A long session keeps the newest calls only.
    while (calls_.size() >= callLimit_) calls_.pop_front();
    calls_.push_back(CallRecord{id, name, std::move(arguments), ui});
  }
  if (!ui && threads == Threads::UiOnly)
    ReportProblem("host function " + PairText(id) + " (" + name + ") called from a worker thread");
}

void FunctionRegistry::SetCallLimit(std::size_t limit) {
  std::lock_guard<std::mutex> lock(mutex_);
  callLimit_ = std::max<std::size_t>(limit, 1);
  while (calls_.size() > callLimit_) calls_.pop_front();
}

std::size_t FunctionRegistry::CallCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_.size();
}

std::vector<CallRecord> FunctionRegistry::Calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return {calls_.begin(), calls_.end()};
}

std::vector<CallRecord> FunctionRegistry::CallsTo(HostFunctionId id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<CallRecord> out;
  for (const CallRecord& c : calls_)
    if (c.id == id) out.push_back(c);
  return out;
}

std::vector<HostFunctionId> FunctionRegistry::Unknown() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return unknown_;
}

std::string FormatArgument(const char* text) {
  if (!text) return "null";
  return "\"" + std::string(text) + "\"";
}

std::string FormatArgument(const wchar_t* text) {
  if (!text) return "null";
  return "L\"" + platform::ToUtf8(text) + "\"";
}

std::string FormatArgument(long long value) { return std::to_string(value); }
std::string FormatArgument(unsigned long long value) {
  if (value > 0xFFFF) {
    char buffer[32];
    snprintf(buffer, sizeof buffer, "0x%llx", value);
    return buffer;
  }
  return std::to_string(value);
}

std::string FormatArgument(const void* pointer) {
  if (!pointer) return "null";
  char buffer[32];
  snprintf(buffer, sizeof buffer, "%p", pointer);
  return buffer;
}

}  // namespace vhost
