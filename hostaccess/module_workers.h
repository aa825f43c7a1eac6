// The module's worker threads.  Every worker is started here, so that unload can ask all of
// them to stop and wait until the last has ended before the objects they use go away.
//
// Each worker has a stop request of its own, which its transfers watch (transfer_policy.h):
// set when the user cancels the progress dialog the worker opened, when the dialog that
// started it goes, when the editor asks running work to stop, and at unload.  A worker that
// is asked to stop still ends as it always does: it posts its result, and the result's
// handler sees the cancel.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "platform/mfc/mfc.h"

namespace vesko {

using WorkerStopRequest = std::shared_ptr<std::atomic<bool>>;

// Starts a worker thread running proc(param); null when the thread cannot start.  `stop`,
// when given, is the worker's stop request, which the caller may set to stop its transfers.
CWinThread* StartModuleWorker(AFX_THREADPROC proc, LPVOID param, WorkerStopRequest stop = nullptr);

// Sets the session's stop request (when a session exists), stops every transfer and waits
// until every worker has ended.  Workers are never killed: they see the request and return.
void StopModuleWorkers();

// The editor asked running work to stop: every worker running now is asked to stop.  Workers
// started later run as usual.
void StopRunningWorkers();

// A worker opens the progress dialog: the user's Cancel on it is this worker's stop request.
// Called on the worker (the post of its first progress message does so); nothing on other
// threads.
void NoteProgressOwner();
// The user cancelled the progress dialog: its worker is asked to stop.  UI thread.
void StopProgressOwner();

// Whether the calling worker was asked to stop; false on any other thread.
bool ThisWorkerWasStopped();

// Workers started and not yet ended.
std::size_t RunningModuleWorkers();

}  // namespace vesko
