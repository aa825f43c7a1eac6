// The module's worker threads.  Every worker is started here, so that unload can ask all of
// them to stop and wait until the last has ended before the objects they use go away.
#pragma once

#include <cstddef>

#include "platform/mfc/mfc.h"

namespace vesko {

// Starts a worker thread running proc(param); null when the thread cannot start.
CWinThread* StartModuleWorker(AFX_THREADPROC proc, LPVOID param);

// Sets the session's stop request (when a session exists) and waits until every worker has
// ended.  Workers are never killed: they see the request and return.
void StopModuleWorkers();

// Workers started and not yet ended.
std::size_t RunningModuleWorkers();

}  // namespace vesko
