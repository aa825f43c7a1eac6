// Kernel-object handles: files, events and threads share one handle table, so that a closed
// or foreign handle is detected (ERROR_INVALID_HANDLE) instead of being dereferenced.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/win/types.h"

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define STILL_ACTIVE 259u

BOOL CloseHandle(HANDLE handle);
// INFINITE waits without bound; every other time-out is in milliseconds.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Events (names are not supported: a named event is a new unnamed one).
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// A thread's exit code (STILL_ACTIVE while it runs); threads are the class library's
// (platform/mfc/thread.cpp).
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

namespace platform {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

// A kernel object that can be waited for: signalled state guarded by its own lock.
class WaitableObject : public KernelObject {
 public:
  explicit WaitableObject(bool manualReset = true, bool signalled = false)
      : manualReset_(manualReset), signalled_(signalled) {}
  void Signal();
  void Reset();
  bool IsSignalled() const;
  // True when signalled within the time (INFINITE: no bound); an auto-reset object is reset
  // by the wait that sees it signalled.
  bool Wait(DWORD milliseconds);

 private:
  const bool manualReset_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool signalled_;
};

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
template <typename T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}
// Number of handles not yet closed (tests assert that nothing leaks).
size_t OpenHandleCount();

}  // namespace platform
