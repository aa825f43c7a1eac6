// Kernel-object handles.
#include "platform/win/handles.h"

#include <chrono>
#include <unordered_map>

#include "platform/win/messages.h"

namespace platform {
namespace {

struct HandleTable {
  std::mutex mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
  uintptr_t next = 0x1000;
};

HandleTable& table() {
  static HandleTable* t = new HandleTable;  // never destroyed: usable from any destructor
  return *t;
}

}  // namespace

void WaitableObject::Signal() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = true;
  }
  changed_.notify_all();
}

void WaitableObject::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  signalled_ = false;
}

bool WaitableObject::IsSignalled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return signalled_;
}

bool WaitableObject::Wait(DWORD milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (milliseconds == INFINITE)
    changed_.wait(lock, [this] { return signalled_; });
  else if (!changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return signalled_; }))
    return false;
  if (!manualReset_) signalled_ = false;
  return true;
}

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object) {
  HandleTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  uintptr_t id = t.next;
  t.next += 4;
  t.objects.emplace(id, std::move(object));
  return reinterpret_cast<HANDLE>(id);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  HandleTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == t.objects.end() ? nullptr : it->second;
}

size_t OpenHandleCount() {
  HandleTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.objects.size();
}

}  // namespace platform

BOOL CloseHandle(HANDLE handle) {
  std::shared_ptr<platform::KernelObject> object;  // released outside the table's lock
  {
    auto& t = platform::table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.objects.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    object = std::move(it->second);
    t.objects.erase(it);
  }
  return TRUE;
}

namespace {

// The waitable object behind a handle; null, with ERROR_INVALID_HANDLE, for any other.
std::shared_ptr<platform::WaitableObject> waitableOf(HANDLE handle) {
  auto waitable = platform::LookupHandleAs<platform::WaitableObject>(handle);
  if (!waitable) SetLastError(ERROR_INVALID_HANDLE);
  return waitable;
}

}  // namespace

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  auto waitable = waitableOf(handle);
  if (!waitable) return WAIT_FAILED;
  // A plain wait: it answers no sent message (see platform/win/messages.h).
  bool signalled =
      platform::PlainWait([&](DWORD slice) { return waitable->Wait(slice); }, milliseconds, "WaitForSingleObject");
  return signalled ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR) {
  return platform::RegisterHandle(
      std::make_shared<platform::WaitableObject>(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE event) {
  auto waitable = waitableOf(event);
  if (!waitable) return FALSE;
  waitable->Signal();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  auto waitable = waitableOf(event);
  if (!waitable) return FALSE;
  waitable->Reset();
  return TRUE;
}
