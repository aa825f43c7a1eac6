// The module's worker threads.
#include "hostaccess/module_workers.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "repository/connector_session.h"
#include "repository/transfer_policy.h"

namespace vesko {
namespace {

struct Worker {
  CWinThread* thread = nullptr;
  WorkerStopRequest stop;
};

struct WorkerStart {
  AFX_THREADPROC proc;
  LPVOID param;
  WorkerStopRequest stop;
};

std::mutex workersMutex;
// Workers that may still run.  They do not delete themselves, so that their thread handle
// stays valid until it has been seen signalled: only then has the thread left this module's
// code for good.
std::vector<Worker> workers;
// The stop request of the worker whose progress dialog is open (or was opened last).
std::weak_ptr<std::atomic<bool>> progressOwner;

// The running worker's stop request, held by its start record. A plain pointer: a thread-local
// object with a destructor would keep the module loaded past its unload.
thread_local const WorkerStopRequest* thisWorkersStop = nullptr;

UINT WorkerMain(LPVOID param) {
  std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(param));
  thisWorkersStop = &start->stop;
  ThreadStopRequest stop(*start->stop);
  const UINT result = start->proc(start->param);
  thisWorkersStop = nullptr;
  return result;
}

bool HasEnded(CWinThread* thread) { return WaitForSingleObject(thread->m_hThread, 0) == WAIT_OBJECT_0; }

// Waits for the worker's end answering only what is sent to this thread meanwhile: a worker
// may need the UI thread before it can end, and no posted message may run in the middle of
// unload.
void AwaitEnd(CWinThread* thread) {
  HANDLE handle = thread->m_hThread;
  while (MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// Forgets workers that have ended.  Called with workersMutex held.
void PruneEnded() {
  auto ended = std::stable_partition(workers.begin(), workers.end(),
                                     [](const Worker& worker) { return !HasEnded(worker.thread); });
  for (auto it = ended; it != workers.end(); ++it) delete it->thread;
  workers.erase(ended, workers.end());
}

}  // namespace

CWinThread* StartModuleWorker(AFX_THREADPROC proc, LPVOID param, WorkerStopRequest stop) {
  if (!stop) stop = std::make_shared<std::atomic<bool>>(false);
  auto* start = new WorkerStart{proc, param, stop};
  CWinThread* thread = AfxBeginThread(&WorkerMain, start, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (thread == nullptr) {
    delete start;
    return nullptr;
  }
  thread->m_bAutoDelete = FALSE;
  {
    std::lock_guard<std::mutex> lock(workersMutex);
    PruneEnded();
    workers.push_back(Worker{thread, stop});
  }
  thread->ResumeThread();
  return thread;
}

void StopRunningWorkers() {
  std::lock_guard<std::mutex> lock(workersMutex);
  for (const Worker& worker : workers) worker.stop->store(true);
}

void NoteProgressOwner() {
  if (thisWorkersStop == nullptr) return;
  std::lock_guard<std::mutex> lock(workersMutex);
  progressOwner = *thisWorkersStop;
}

void StopProgressOwner() {
  std::lock_guard<std::mutex> lock(workersMutex);
  if (WorkerStopRequest owner = progressOwner.lock()) owner->store(true);
}

bool ThisWorkerWasStopped() { return thisWorkersStop != nullptr && (*thisWorkersStop)->load(); }

void StopModuleWorkers() {
  if (SessionInstance != nullptr) SessionInstance->stopRequested = true;
  // Nothing may hold up the unload: every transfer ends, whatever thread makes it.
  SetAllTransfersStopping(true);
  StopRunningWorkers();
  for (;;) {
    Worker worker;
    {
      std::lock_guard<std::mutex> lock(workersMutex);
      if (workers.empty()) break;
      worker = workers.back();
      workers.pop_back();
    }
    // Out of the list, nobody else deletes it.
    AwaitEnd(worker.thread);
    delete worker.thread;
  }
  SetAllTransfersStopping(false);
}

std::size_t RunningModuleWorkers() {
  std::lock_guard<std::mutex> lock(workersMutex);
  PruneEnded();
  return workers.size();
}

}  // namespace vesko
