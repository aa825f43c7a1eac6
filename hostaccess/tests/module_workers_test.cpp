#include "hostaccess/module_workers.h"

#include <gtest/gtest.h>

#include <atomic>

#include "hostaccess/tests/host_connection.h"
#include "platform/host/host.h"
#include "repository/connector_session.h"

namespace vesko {
namespace {

std::atomic<bool> workerEnded{false};
std::atomic<LRESULT> sentAnswer{-1};

// Runs until the stop request, then talks to the UI thread once more before it ends.
UINT WorkUntilStopped(LPVOID window) {
  while (!SessionInstance->stopRequested) Sleep(1);
  sentAnswer = SendMessageW(static_cast<HWND>(window), WM_NULL, 0, 0);
  workerEnded = true;
  return 0;
}

TEST(ModuleWorkersTest, StopWaitsForEveryWorkerWhileAnsweringWhatTheySend) {
  vhost::Host host;
  vtest::ConnectModuleToEditor();
  ConnectorSession::Instance();
  CWnd target;
  target.CreateEx(0, nullptr, L"WorkerTarget", WS_CHILD, CRect(0, 0, 0, 0), CWnd::FromHandle(GetDesktopWindow()), 0);
  HWND window = target.GetSafeHwnd();

  ASSERT_NE(StartModuleWorker(&WorkUntilStopped, window), nullptr);
  ASSERT_NE(StartModuleWorker(&WorkUntilStopped, window), nullptr);
  EXPECT_EQ(RunningModuleWorkers(), 2u);

  StopModuleWorkers();
  EXPECT_TRUE(workerEnded);
  EXPECT_EQ(sentAnswer, 0);
  EXPECT_EQ(RunningModuleWorkers(), 0u);

  target.DestroyWindow();
  ConnectorSession::Destroy();
}

}  // namespace
}  // namespace vesko
