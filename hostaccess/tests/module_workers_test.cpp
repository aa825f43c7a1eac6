/*
 * Checks how module workers are stopped while they still send messages to a window of the UI
 * thread. Both tests run the same worker, which polls the session's stop request and then makes
 * one blocking send. StopModuleWorkers must answer that send while it waits, whereas a plain wait
 * must be reported as a deadlock. The session has to outlive the workers, because they read it
 * through SessionInstance.
 */
#include "hostaccess/module_workers.h"

#include <gtest/gtest.h>

#include <atomic>

#include "hostaccess/tests/host_connection.h"
#include "platform/host/host.h"
#include "repository/connector_session.h"

namespace vesko {
namespace {

std::atomic<bool> workerEnded{false};
// Starts at -1 so that a 0 can only come from a send that returned.
std::atomic<LRESULT> sentAnswer{-1};

// Runs until the stop request, then talks to the UI thread once more before it ends.
UINT WorkUntilStopped(LPVOID window) {
  while (!SessionInstance->stopRequested) Sleep(1);
  // A send to another thread's window returns only when that thread handles it or the send is
  // given up.
  sentAnswer = SendMessageW(static_cast<HWND>(window), WM_NULL, 0, 0);
  workerEnded = true;
  return 0;
}

TEST(ModuleWorkersTest, StopWaitsForEveryWorkerWhileAnsweringWhatTheySend) {
  vhost::ClearProblems();
  vhost::Host host;
  vtest::ConnectModuleToEditor();
  ConnectorSession::Instance();
  CWnd target;
  target.CreateEx(0, nullptr, L"WorkerTarget", WS_CHILD, CRect(0, 0, 0, 0), CWnd::FromHandle(GetDesktopWindow()), 0);
  HWND window = target.GetSafeHwnd();

  ASSERT_NE(StartModuleWorker(&WorkUntilStopped, window), nullptr);
  ASSERT_NE(StartModuleWorker(&WorkUntilStopped, window), nullptr);
  EXPECT_EQ(RunningModuleWorkers(), 2u);

  const DWORD start = GetTickCount();
  // Nothing here sets stopRequested, so this call has to raise it as well as wait.
  StopModuleWorkers();
  EXPECT_LT(GetTickCount() - start, 1000u) << "the sends are answered inside the wait";
  EXPECT_TRUE(workerEnded);
  EXPECT_EQ(sentAnswer, 0);
  EXPECT_EQ(RunningModuleWorkers(), 0u);
  EXPECT_TRUE(vhost::Problems().empty());

  target.DestroyWindow();
  ConnectorSession::Destroy();
}

// The same worker waited for with a plain wait: on the real platform unload would hang for good.
TEST(ModuleWorkersTest, APlainWaitForAWorkerThatSendsIsReportedAsADeadlock) {
  vhost::Host host;
  vtest::ConnectModuleToEditor();
  ConnectorSession::Instance();
  vhost::ClearProblems();
  // Shorter than the 5000 wait below, so the blocked send is given up and the worker can end
  // within it.
  platform::SetSendTimeout(1500);
  CWnd target;
  target.CreateEx(0, nullptr, L"WorkerTarget", WS_CHILD, CRect(0, 0, 0, 0), CWnd::FromHandle(GetDesktopWindow()), 0);
  CWinThread* worker = StartModuleWorker(&WorkUntilStopped, target.GetSafeHwnd());
  ASSERT_NE(worker, nullptr);
  SessionInstance->stopRequested = true;
  EXPECT_EQ(WaitForSingleObject(worker->m_hThread, 5000), WAIT_OBJECT_0) << "ended by the withdrawn send";
  bool reported = false;
  for (const std::string& problem : vhost::Problems()) reported |= problem.find("deadlock") != std::string::npos;
  EXPECT_TRUE(reported);
  StopModuleWorkers();
  platform::SetSendTimeout(60000);
  vhost::ClearProblems();
  target.DestroyWindow();
  ConnectorSession::Destroy();
}

}  // namespace
}  // namespace vesko
