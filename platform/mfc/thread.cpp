// Threads, the application object and locks.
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

void WorkerEnded() {
  std::lock_guard<std::mutex> workers(g_workersMutex);
  --g_liveWorkers;
  g_workersChanged.notify_all();
}

}  // namespace

namespace platform {

// What the worker and its CWinThread share: the worker never touches the object once it has
// been deleted.
struct ThreadControl {
  std::mutex mutex;
  std::condition_variable changed;
  CWinThread* owner = nullptr;  // null once deleted
  DWORD threadId = 0;           // set by the worker when it begins
  bool handedOver = false;      // CreateThread has filled in the object: the worker may run
  bool suspended = false;
  bool cancelled = false;
  bool failed = false;  // no thread could be made for the worker
  std::shared_ptr<ThreadObject> done = std::make_shared<ThreadObject>();
  AFX_MODULE_STATE* moduleState = nullptr;  // the creator's, where the worker begins
};

}  // namespace platform

namespace {

void RunWorker(const std::shared_ptr<platform::ThreadControl>& control, AFX_THREADPROC proc, LPVOID param) {
  AfxSetModuleState(control->moduleState);
  {
    std::unique_lock<std::mutex> lock(control->mutex);
    control->threadId = GetCurrentThreadId();
    control->changed.notify_all();
    // An auto-deleting worker may delete its object as soon as it runs, so it waits until
    // CreateThread is done with that object, as a thread made suspended and resumed would.
    control->changed.wait(lock, [&] { return control->handedOver && !control->suspended; });
    if (control->cancelled) return;  // a worker that was never resumed ends without running
  }
  UINT code = 0;
  try {
    code = proc(param);
  } catch (const ThreadExit& e) {
    code = e.code;
  }
  control->done->exitCode = code;
  CWinThread* autoDeleted = nullptr;
  {
    std::lock_guard<std::mutex> lock(control->mutex);
    if (control->owner && control->owner->m_bAutoDelete) autoDeleted = control->owner;
  }
  delete autoDeleted;
}

// Runs the worker on a thread of its own and, once that thread has ended for good -- its
// thread-local state released too, as the system signals a thread's handle only when the
// thread has terminated -- counts it out and signals its handle. Counted out first: whoever
// saw the handle signalled finds the worker gone from the count too.
void RunAndReap(const std::shared_ptr<platform::ThreadControl>& control, AFX_THREADPROC proc, LPVOID param) {
  try {
    std::thread worker([&] { RunWorker(control, proc, param); });
    worker.join();
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> lock(control->mutex);
    control->failed = true;
    control->changed.notify_all();
  }
  WorkerEnded();
  control->done->Signal();
}

}  // namespace

CWinThread::CWinThread(AFX_THREADPROC proc, LPVOID param) : proc_(proc), param_(param) {}

CWinThread::~CWinThread() {
  if (control_) {
    std::lock_guard<std::mutex> lock(control_->mutex);
    control_->owner = nullptr;
    if (control_->suspended) {
      // A worker that was never resumed ends without running.
      control_->cancelled = true;
      control_->suspended = false;
      control_->changed.notify_all();
    } else if (!control_->done->IsSignalled() && control_->threadId != GetCurrentThreadId()) {
      platform::ReportProblem("a thread object was deleted while its worker still runs");
    }
  }
  if (m_hThread) CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD flags, UINT) {
  if (!proc_ || control_) return FALSE;
  auto control = std::make_shared<platform::ThreadControl>();
  control->owner = this;
  control->suspended = (flags & CREATE_SUSPENDED) != 0;
  control->moduleState = AfxGetModuleState();
  HANDLE handle = platform::RegisterHandle(control->done);
  ++g_liveWorkers;
  try {
    std::thread([control, proc = proc_, param = param_] { RunAndReap(control, proc, param); }).detach();
  } catch (const std::system_error&) {
    --g_liveWorkers;
    CloseHandle(handle);
    return FALSE;
  }
  // The thread's id is known when CreateThread returns, as on the real platform.
  std::unique_lock<std::mutex> lock(control->mutex);
  control->changed.wait(lock, [&] { return control->threadId != 0 || control->failed; });
  if (control->failed) {
    CloseHandle(handle);
    return FALSE;
  }
  m_nThreadID = control->threadId;
  m_hThread = handle;
  control_ = control;
  // From here on the worker may run and, auto-deleting, delete this object.
  control->handedOver = true;
  control->changed.notify_all();
  return TRUE;
}

DWORD CWinThread::ResumeThread() {
  if (!control_) return static_cast<DWORD>(-1);
  std::lock_guard<std::mutex> lock(control_->mutex);
  DWORD was = control_->suspended ? 1 : 0;
  control_->suspended = false;
  control_->changed.notify_all();
  return was;
}

DWORD CWinThread::ExitCode() const { return control_ ? control_->done->exitCode.load() : STILL_ACTIVE; }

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
  return PlainWait(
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
      timeout, "a lock");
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
  // A plain wait: a worker that sends to the UI thread meanwhile is reported.
  return PlainWait(
      [](DWORD slice) {
        std::unique_lock<std::mutex> lock(g_workersMutex);
        auto none = [] { return g_liveWorkers.load() == 0; };
        if (slice == INFINITE) {
          g_workersChanged.wait(lock, none);
          return true;
        }
        return g_workersChanged.wait_for(lock, std::chrono::milliseconds(slice), none);
      },
      timeoutMs, "the wait for the workers");
}

}  // namespace platform
