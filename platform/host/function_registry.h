// The editor's function registry: every host function a plug-in can fetch, keyed by
// (table, function). Each served function goes through a thunk that logs the call (table,
// function, arguments), checks the thread and keeps exceptions inside the editor. A pair the
// editor does not serve yields a trap that records the call as a problem.
#pragma once

#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/abi/host_functions.h"
#include "platform/host/diagnostics.h"

namespace vhost {

struct CallRecord {
  HostFunctionId id;
  std::string name;
  std::string arguments;  // "1, \"text\", 0x7f..."
  bool onUiThread;
};

enum class Threads { UiOnly, Any };

class FunctionRegistry {
 public:
  FunctionRegistry();
  ~FunctionRegistry();
  FunctionRegistry(const FunctionRegistry&) = delete;
  FunctionRegistry& operator=(const FunctionRegistry&) = delete;

  void Add(HostFunctionId id, const char* name, HostFunction function, Threads threads);
  // What HostGetFunction answers: the function, or a trap for an unknown pair.
  HostFunction Fetch(int table, int function, int pluginId);

  // The UI thread: the thread that constructed the registry, unless set.
  void SetUiThread(std::thread::id id) { uiThread_ = id; }
  bool OnUiThread() const { return std::this_thread::get_id() == uiThread_; }

  // The log keeps the newest `limit` calls at most (at least one).
  void SetCallLimit(std::size_t limit);
  void Record(HostFunctionId id, std::string arguments);
  std::size_t CallCount() const;
  std::vector<CallRecord> Calls() const;
  std::vector<CallRecord> CallsTo(HostFunctionId id) const;
  // Unknown pairs fetched so far, in order.
  std::vector<HostFunctionId> Unknown() const;

  static FunctionRegistry& Current();

 private:
  struct Entry {
    std::string name;
    HostFunction function;
    Threads threads;
  };
  mutable std::mutex mutex_;
  std::map<HostFunctionId, Entry> entries_;
  std::deque<CallRecord> calls_;
  std::size_t callLimit_ = 200000;
  std::vector<HostFunctionId> unknown_;
  std::thread::id uiThread_;
  FunctionRegistry* previous_;
};

// Text of one argument in the call log.
std::string FormatArgument(const char* text);
std::string FormatArgument(const wchar_t* text);
std::string FormatArgument(long long value);
std::string FormatArgument(unsigned long long value);
std::string FormatArgument(const void* pointer);

template <typename T>
std::string FormatAny(T value) {
  if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
    return FormatArgument(static_cast<const char*>(value));
  } else if constexpr (std::is_same_v<T, const wchar_t*> || std::is_same_v<T, wchar_t*>) {
    return FormatArgument(static_cast<const wchar_t*>(value));
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    return FormatArgument(static_cast<long long>(value));
  } else if constexpr (std::is_integral_v<T>) {
    return FormatArgument(static_cast<unsigned long long>(value));
  } else if constexpr (std::is_function_v<std::remove_pointer_t<T>>) {
    return FormatArgument(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(value)));
  } else {
    return FormatArgument(static_cast<const void*>(value));
  }
}

template <typename... A>
std::string FormatArguments(A... args) {
  std::string out;
  ((out += (out.empty() ? "" : ", ") + FormatAny(args)), ...);
  return out;
}

// One served function: Def's signature, Impl the editor's implementation of it.
template <const auto& Def, typename Pointer, Pointer Impl>
struct Thunk;

template <const auto& Def, typename R, typename... A, R (*Impl)(A...)>
struct Thunk<Def, R (*)(A...), Impl> {
  static R Call(A... args) {
    FunctionRegistry::Current().Record(Def, FormatArguments(args...));
    try {
      return Impl(args...);
    } catch (const std::exception& e) {
      ReportProblem("host function " + std::to_string(Def.table) + "/" + std::to_string(Def.function) +
                    " failed: " + e.what());
    } catch (...) {
      ReportProblem("host function " + std::to_string(Def.table) + "/" + std::to_string(Def.function) + " failed");
    }
    if constexpr (!std::is_void_v<R>) return R{};
  }
};

// registry.Add with the signature checked at compile time:
//   Serve<hostfn::PrefSetString, &PrefSetString>(registry, "PrefSetString");
template <const auto& Def, auto Impl>
void Serve(FunctionRegistry& registry, const char* name, Threads threads = Threads::UiOnly) {
  using Expected = typename std::decay_t<decltype(Def)>::Pointer;
  static_assert(std::is_same_v<decltype(Impl), Expected>, "implementation does not match the host signature");
  registry.Add(Def, name, reinterpret_cast<HostFunction>(&Thunk<Def, Expected, Impl>::Call), threads);
}

}  // namespace vhost
