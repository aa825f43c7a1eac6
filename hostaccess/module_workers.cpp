#include "hostaccess/module_workers.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "repository/connector_session.h"

namespace vesko {
namespace {

std::mutex workersMutex;
// Workers that may still run.  They do not delete themselves, so that their thread handle
// stays valid until it has been seen signalled: only then has the thread left this module's
// code for good.
std::vector<CWinThread*> workers;

bool HasEnded(CWinThread* worker) { return WaitForSingleObject(worker->m_hThread, 0) == WAIT_OBJECT_0; }

// Waits for the worker's end answering only what is sent to this thread meanwhile: a worker
// may need the UI thread before it can end, and no posted message may run in the middle of
// unload.
void AwaitEnd(CWinThread* worker) {
  HANDLE thread = worker->m_hThread;
  while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

// Forgets workers that have ended.  Called with workersMutex held.
void PruneEnded() {
  auto ended =
      std::stable_partition(workers.begin(), workers.end(), [](CWinThread* worker) { return !HasEnded(worker); });
  for (auto it = ended; it != workers.end(); ++it) delete *it;
  workers.erase(ended, workers.end());
}

}  // namespace

CWinThread* StartModuleWorker(AFX_THREADPROC proc, LPVOID param) {
  CWinThread* worker = AfxBeginThread(proc, param, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (worker == nullptr) return nullptr;
  worker->m_bAutoDelete = FALSE;
  {
    std::lock_guard<std::mutex> lock(workersMutex);
    PruneEnded();
    workers.push_back(worker);
  }
  worker->ResumeThread();
  return worker;
}

void StopModuleWorkers() {
  if (SessionInstance != nullptr) SessionInstance->stopRequested = true;
  for (;;) {
    CWinThread* worker = nullptr;
    {
      std::lock_guard<std::mutex> lock(workersMutex);
      if (workers.empty()) return;
      worker = workers.back();
      workers.pop_back();
    }
    // Out of the list, nobody else deletes it.
    AwaitEnd(worker);
    delete worker;
  }
}

std::size_t RunningModuleWorkers() {
  std::lock_guard<std::mutex> lock(workersMutex);
  PruneEnded();
  return workers.size();
}

}  // namespace vesko
