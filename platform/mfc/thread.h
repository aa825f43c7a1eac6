// Threads, the application object and locks.
//
// AfxBeginThread runs a worker on a std::thread.  Priority is accepted and ignored; a worker
// started CREATE_SUSPENDED waits for ResumeThread.  m_hThread is a waitable handle (signalled
// when the worker has ended) that lives as long as the CWinThread; with m_bAutoDelete (the
// default) the CWinThread deletes itself when the worker ends, so a caller that waits on it
// turns auto-delete off first.  Deleting a CWinThread closes its handle and waits for nothing;
// deleting it while its worker still runs is reported (the worker would use a freed object).  platform::LiveWorkerCount
// tells how many workers are still running, so tests can assert that nothing outlives unload.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/mfc/wnd.h"

#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define CREATE_SUSPENDED 0x00000004u

typedef UINT(CALLBACK* AFX_THREADPROC)(LPVOID);

namespace platform {
struct ThreadControl;
}  // namespace platform

class CWinThread : public CCmdTarget {
 public:
  CWinThread(AFX_THREADPROC proc, LPVOID param);
  ~CWinThread() override;
  CWinThread(const CWinThread&) = delete;
  CWinThread& operator=(const CWinThread&) = delete;

  // Starts the worker; false when a thread could not be made.
  BOOL CreateThread(DWORD flags = 0, UINT stackSize = 0);
  DWORD ResumeThread();
  BOOL SetThreadPriority(int priority) {
    priority_ = priority;
    return TRUE;
  }
  int GetThreadPriority() const { return priority_; }
  // The worker's exit code, or STILL_ACTIVE while it runs.
  DWORD ExitCode() const;

  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  BOOL m_bAutoDelete = TRUE;

 private:
  AFX_THREADPROC proc_;
  LPVOID param_;
  int priority_ = THREAD_PRIORITY_NORMAL;
  // Shared with the worker, which outlives this object when it is deleted early.
  std::shared_ptr<platform::ThreadControl> control_;
};

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0,
                           DWORD flags = 0, LPSECURITY_ATTRIBUTES security = nullptr);
// Ends the calling worker (its CWinThread) with the exit code: unwinds by an exception that
// the worker's start routine catches.
[[noreturn]] void AfxEndThread(UINT exitCode, BOOL deleteThread = TRUE);

// The module's application object.  No instance initialisation is run.
class CWinApp : public CWinThread {
 public:
  explicit CWinApp(LPCWSTR appName = nullptr);
  ~CWinApp() override;
  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return 0; }
  HICON LoadIcon(UINT id) const;
  LPCWSTR m_pszAppName = nullptr;
  HINSTANCE m_hInstance = nullptr;
};

// The first CWinApp made in the process (null when none lives).
CWinApp* AfxGetApp();

namespace platform {
// A recursive lock with a bounded wait, made of a plain mutex and a condition (the timed
// mutexes of the C++ library are not understood by the thread sanitizer).
class RecursiveLock {
 public:
  bool Lock(DWORD timeout);
  bool Unlock();

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::thread::id owner_;
  int depth_ = 0;
};
}  // namespace platform

class CSyncObject {
 public:
  virtual ~CSyncObject() = default;
  virtual BOOL Lock(DWORD timeout = INFINITE) = 0;
  virtual BOOL Unlock() = 0;
};

// A recursive mutex: the owning thread may lock it again.  Names are accepted and ignored.
class CMutex : public CSyncObject {
 public:
  explicit CMutex(BOOL initiallyOwn = FALSE, LPCWSTR name = nullptr, LPSECURITY_ATTRIBUTES attributes = nullptr);
  BOOL Lock(DWORD timeout = INFINITE) override;
  BOOL Unlock() override;

 private:
  platform::RecursiveLock lock_;
};

class CCriticalSection : public CSyncObject {
 public:
  BOOL Lock(DWORD timeout = INFINITE) override;
  BOOL Unlock() override;

 private:
  platform::RecursiveLock lock_;
};

// Holds a lock for a scope.  Locking is a plain wait: it answers no sent message.
class CSingleLock {
 public:
  explicit CSingleLock(CSyncObject* object, BOOL initialLock = FALSE);
  ~CSingleLock();
  CSingleLock(const CSingleLock&) = delete;
  CSingleLock& operator=(const CSingleLock&) = delete;
  BOOL Lock(DWORD timeout = INFINITE);
  BOOL Unlock();
  BOOL IsLocked() const { return locked_; }

 private:
  CSyncObject* object_;
  bool locked_ = false;
};

namespace platform {
// Workers started by AfxBeginThread that have not ended yet.
int LiveWorkerCount();
// Waits (bounded) until no worker runs; true when none is left.  A plain wait: a worker that
// sends to the UI thread meanwhile is reported.
bool WaitForWorkers(DWORD timeoutMs);
}  // namespace platform
