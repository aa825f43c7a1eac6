#include "platform/mfc/thread.h"

#include <chrono>

#include "platform/mfc/images.h"

namespace {

std::atomic<int> g_liveWorkers{0};
// Never destroyed: a worker may still signal them while the process exits.
std::mutex& g_workersMutex = *new std::mutex;
std::condition_variable& g_workersChanged = *new std::condition_variable;
std::atomic<CWinApp*> g_app{nullptr};

struct ThreadExit {
  UINT code;
};

// The handle the CWinThread hands out: signalled when the worker has ended, and carrying its
// exit code for GetExitCodeThread.
class ThreadObject : public platform::WaitableObject {
 public:
  ThreadObject() : WaitableObject(true, false) {}
  std::atomic<DWORD> exitCode{STILL_ACTIVE};
};

}  // namespace

CWinThread::CWinThread(AFX_THREADPROC proc, LPVOID param) : proc_(proc), param_(param) {}

CWinThread::~CWinThread() {
  {
    // A worker that was never resumed ends without running.
    std::lock_guard<std::mutex> lock(mutex_);
    if (suspended_) {
      cancelled_ = true;
      suspended_ = false;
      resumed_.notify_all();
    }
  }
  if (thread_.joinable()) {
    // Deleted from its own worker (auto-delete): the thread ends right after.
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
    } else {
      // The UI thread answers the worker's sends while it waits for its end.
      if (m_hThread && platform::IsUiThread()) WaitForSingleObject(m_hThread, INFINITE);
      thread_.join();
    }
  }
  if (m_hThread) CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD flags, UINT) {
  if (!proc_ || thread_.joinable()) return FALSE;
  auto object = std::make_shared<ThreadObject>();
  done_ = object;
  m_hThread = platform::RegisterHandle(object);
  // Held while thread_ is assigned: the worker begins by taking it, so it never sees a
  // half-made object (an auto-deleting worker may delete it at once).
  std::lock_guard<std::mutex> lock(mutex_);
  suspended_ = (flags & CREATE_SUSPENDED) != 0;
  ++g_liveWorkers;
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    --g_liveWorkers;
    CloseHandle(m_hThread);
    m_hThread = nullptr;
    return FALSE;
  }
  return TRUE;
}

DWORD CWinThread::ResumeThread() {
  std::lock_guard<std::mutex> lock(mutex_);
  DWORD was = suspended_ ? 1 : 0;
  suspended_ = false;
  resumed_.notify_all();
  return was;
}

DWORD CWinThread::ExitCode() const { return exitCode_; }

void CWinThread::run() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    resumed_.wait(lock, [this] { return !suspended_; });
    m_nThreadID = GetCurrentThreadId();
    if (cancelled_) {
      std::static_pointer_cast<ThreadObject>(done_)->Signal();
      std::lock_guard<std::mutex> workers(g_workersMutex);
      --g_liveWorkers;
      g_workersChanged.notify_all();
      return;
    }
  }
  UINT code = 0;
  try {
    code = proc_(param_);
  } catch (const ThreadExit& e) {
    code = e.code;
  }
  exitCode_ = code;
  auto object = std::static_pointer_cast<ThreadObject>(done_);
  object->exitCode = code;
  bool autoDelete = m_bAutoDelete != FALSE;
  object->Signal();
  if (autoDelete) delete this;  // nothing of this object is touched after this line
  std::lock_guard<std::mutex> lock(g_workersMutex);
  --g_liveWorkers;
  g_workersChanged.notify_all();
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize, DWORD flags,
                           LPSECURITY_ATTRIBUTES) {
  auto* thread = new CWinThread(proc, param);
  thread->SetThreadPriority(priority);
  if (!thread->CreateThread(flags, stackSize)) {
    delete thread;
    return nullptr;
  }
  return thread;
}

void AfxEndThread(UINT exitCode, BOOL) { throw ThreadExit{exitCode}; }

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
  auto object = platform::LookupHandleAs<ThreadObject>(thread);
  if (!object || !exitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *exitCode = object->exitCode;
  return TRUE;
}

CWinApp::CWinApp(LPCWSTR appName) : CWinThread(nullptr, nullptr), m_pszAppName(appName) {
  m_bAutoDelete = FALSE;
  CWinApp* none = nullptr;
  g_app.compare_exchange_strong(none, this);
}

CWinApp::~CWinApp() {
  CWinApp* self = this;
  g_app.compare_exchange_strong(self, nullptr);
}

HICON CWinApp::LoadIcon(UINT id) const { return LoadIconW(m_hInstance, MAKEINTRESOURCEW(id)); }

CWinApp* AfxGetApp() { return g_app; }

namespace platform {

bool RecursiveLock::Lock(DWORD timeout) {
  const auto self = std::this_thread::get_id();
  return WaitAnsweringSends(
      [&](DWORD slice) {
        std::unique_lock<std::mutex> lock(mutex_);
        auto free = [&] { return depth_ == 0 || owner_ == self; };
        if (slice == INFINITE)
          released_.wait(lock, free);
        else if (!released_.wait_for(lock, std::chrono::milliseconds(slice), free))
          return false;
        owner_ = self;
        ++depth_;
        return true;
      },
      timeout);
}

bool RecursiveLock::Unlock() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (depth_ == 0 || owner_ != std::this_thread::get_id()) return false;
  if (--depth_ == 0) {
    owner_ = std::thread::id();
    released_.notify_one();
  }
  return true;
}

}  // namespace platform

CMutex::CMutex(BOOL initiallyOwn, LPCWSTR, LPSECURITY_ATTRIBUTES) {
  if (initiallyOwn) lock_.Lock(INFINITE);
}
BOOL CMutex::Lock(DWORD timeout) { return lock_.Lock(timeout) ? TRUE : FALSE; }
BOOL CMutex::Unlock() { return lock_.Unlock() ? TRUE : FALSE; }

BOOL CCriticalSection::Lock(DWORD timeout) { return lock_.Lock(timeout) ? TRUE : FALSE; }
BOOL CCriticalSection::Unlock() { return lock_.Unlock() ? TRUE : FALSE; }

CSingleLock::CSingleLock(CSyncObject* object, BOOL initialLock) : object_(object) {
  if (initialLock) Lock();
}

CSingleLock::~CSingleLock() { Unlock(); }

BOOL CSingleLock::Lock(DWORD timeout) {
  if (!object_ || locked_) return FALSE;
  locked_ = object_->Lock(timeout) != FALSE;
  return locked_ ? TRUE : FALSE;
}

BOOL CSingleLock::Unlock() {
  if (!object_ || !locked_) return FALSE;
  locked_ = false;
  return object_->Unlock();
}

namespace platform {

int LiveWorkerCount() { return g_liveWorkers; }

bool WaitForWorkers(DWORD timeoutMs) {
  // Workers may need the UI thread to end: the wait answers their sends.
  return WaitAnsweringSends(
      [](DWORD slice) {
        std::unique_lock<std::mutex> lock(g_workersMutex);
        auto none = [] { return g_liveWorkers.load() == 0; };
        if (slice == INFINITE) {
          g_workersChanged.wait(lock, none);
          return true;
        }
        return g_workersChanged.wait_for(lock, std::chrono::milliseconds(slice), none);
      },
      timeoutMs);
}

}  // namespace platform
