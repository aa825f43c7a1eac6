/*
 * Exercises worker threads and their lifetime, locks, calls from workers into windows, the
 * application object, shell requests and registry values. Workers mostly start suspended, so a
 * test can clear auto-delete before resuming them and then wait on the thread handle, read the
 * exit code and delete the object itself. The deadlock tests shorten the send time-out below their
 * own waits, so a blocked send is withdrawn and the test goes on to read the recorded problems.
 * They set the time-out to 60000 and clear the problem list at the end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>

#include "platform/mfc/mfc.h"

namespace {

// Never reset, so tests compare it with the value they read at their start.
std::atomic<int> g_ran{0};

// Returns its parameter as the exit code, so 42 passed as a pointer comes back as code 42.
UINT CALLBACK countAndReturn(LPVOID param) {
  ++g_ran;
  return static_cast<UINT>(reinterpret_cast<uintptr_t>(param));
}

TEST(Threads, AutoDeletingWorkersAreCountedUntilTheyEnd) {
  ASSERT_EQ(0, platform::LiveWorkerCount());
  const int before = g_ran;
  // These workers delete themselves when they end, so the returned pointer is only checked for
  // null and never kept.
  for (int i = 0; i < 8; ++i) ASSERT_NE(nullptr, AfxBeginThread(countAndReturn, nullptr));
  EXPECT_TRUE(platform::WaitForWorkers(5000));
  EXPECT_EQ(before + 8, g_ran.load());
  EXPECT_EQ(0, platform::LiveWorkerCount());
}

TEST(Threads, ASuspendedWorkerWaitsAndItsHandleIsWaitable) {
  CWinThread* t = AfxBeginThread(countAndReturn, reinterpret_cast<LPVOID>(uintptr_t{42}), THREAD_PRIORITY_BELOW_NORMAL,
                                 0, CREATE_SUSPENDED);
  ASSERT_NE(nullptr, t);
  // Has to happen before the resume: an auto-deleting worker could end and take the object and its
  // handle with it before the wait below.
  t->m_bAutoDelete = FALSE;
  // A suspended worker does not signal its handle, but it already counts as live and reports
  // STILL_ACTIVE.
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(t->m_hThread, 30));
  EXPECT_EQ(1, platform::LiveWorkerCount());
  EXPECT_EQ(STILL_ACTIVE, t->ExitCode());
  t->ResumeThread();
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t->m_hThread, 5000));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t->m_hThread, &code));
  EXPECT_EQ(42u, code);
  delete t;
  EXPECT_TRUE(platform::WaitForWorkers(5000));
}

TEST(Threads, AWorkerNeverResumedEndsWithoutRunningWhenDeleted) {
  int before = g_ran;
  CWinThread* t = AfxBeginThread(countAndReturn, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  t->m_bAutoDelete = FALSE;
  delete t;
  EXPECT_TRUE(platform::WaitForWorkers(5000));
  EXPECT_EQ(before, g_ran.load());
}

// AfxEndThread does not return, so the function needs no return statement; 7 becomes the exit
// code.
UINT CALLBACK endEarly(LPVOID) { AfxEndThread(7); }

TEST(Threads, AfxEndThreadEndsTheWorkerWithItsCode) {
  CWinThread* t = AfxBeginThread(endEarly, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  t->m_bAutoDelete = FALSE;
  t->ResumeThread();
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t->m_hThread, 5000));
  EXPECT_EQ(7u, t->ExitCode());
  delete t;
}

TEST(Threads, MutexIsRecursiveAndExcludesOthers) {
  CMutex mutex;
  CSingleLock outer(&mutex, TRUE);
  ASSERT_TRUE(outer.IsLocked());
  {
    // The inner lock adds a second level of ownership and its scope gives back only that one. The
    // outer lock still holds the mutex, which is why the thread below fails to get it within 20
    // ms.
    CSingleLock inner(&mutex, TRUE);
    EXPECT_TRUE(inner.IsLocked()) << "the owner may lock again";
  }
  // -1 means that no attempt was made yet, 0 that the lock timed out, 1 that it was taken.
  std::atomic<int> other{-1};
  std::thread t([&] {
    // Without the second argument the constructor does not take the mutex; only Lock does, with
    // its time-out.
    CSingleLock lock(&mutex);
    other = lock.Lock(20) ? 1 : 0;
  });
  t.join();
  EXPECT_EQ(0, other.load());
  outer.Unlock();
  std::thread t2([&] {
    CSingleLock lock(&mutex);
    other = lock.Lock(1000) ? 1 : 0;
  });
  t2.join();
  EXPECT_EQ(1, other.load());
}

// A worker that touches a window: the call is carried out on the UI thread, which waits
// for the worker meanwhile.
struct Shared {
  // Borrowed by the worker, so the button and the struct itself must live until the worker has
  // ended.
  CButton* button;
  HWND target;
};

UINT CALLBACK disableFromWorker(LPVOID param) {
  auto* s = static_cast<Shared*>(param);
  // Blocks until the UI thread has carried it out. The post comes after it, so the target's
  // message implies that the button is already disabled.
  s->button->EnableWindow(FALSE);
  PostMessageW(s->target, WM_USER + 5, 0, 0);
  return 0;
}

class Target : public CWnd {
 public:
  // A default-constructed id matches no running thread and stands for a message not handled yet.
  std::thread::id handledOn;
  LRESULT OnDone(WPARAM, LPARAM) {
    handledOn = std::this_thread::get_id();
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(Target, CWnd)
  ON_MESSAGE(WM_USER + 5, &Target::OnDone)
END_MESSAGE_MAP()
// clang-format on

// The UI thread waits for the worker with a message-aware wait: a plain one would never answer
// the worker's call on the button.
TEST(Threads, WorkersReachWindowsThroughTheUiThreadOnlyWhileItRetrievesMessages) {
  platform::SetUiThread();
  Target target;
  ASSERT_TRUE(target.CreateEx(0, L"Hidden", L"VeskoArchiveHideWindow", WS_CHILD, CRect(),
                              CWnd::FromHandle(GetDesktopWindow()), 0));
  CButton button;
  ASSERT_TRUE(button.Create(L"Open", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &target, 24));
  Shared shared{&button, target.m_hWnd};
  CWinThread* t = AfxBeginThread(disableFromWorker, &shared, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  t->m_bAutoDelete = FALSE;
  t->ResumeThread();
  DWORD result;
  // A result of WAIT_OBJECT_0 + 1 means a sent message is pending; the peek answers it, and the
  // loop waits again until the thread handle is signalled.
  while ((result = MsgWaitForMultipleObjects(1, &t->m_hThread, FALSE, 5000, QS_SENDMESSAGE)) == WAIT_OBJECT_0 + 1) {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  ASSERT_EQ(WAIT_OBJECT_0, result);
  delete t;
  EXPECT_FALSE(button.IsWindowEnabled());
  // The peeks above served sent messages only, so the worker's post is still queued and reaches
  // the target in this pump.
  ASSERT_TRUE(platform::PumpUntil([&] { return target.handledOn != std::thread::id(); }, 5000));
  EXPECT_EQ(std::this_thread::get_id(), target.handledOn);
}

bool AnyProblemMentions(const std::string& text) {
  for (const std::string& problem : platform::Problems())
    if (problem.find(text) != std::string::npos) return true;
  return false;
}

// A lock is a plain wait: the holder's send waits until the stand-in withdraws it.
TEST(Threads, AUiThreadWaitingForALockAnswersNoSendSoTheDeadlockIsReported) {
  platform::SetUiThread();
  // Must be shorter than the 5000 ms lock wait below, so that the send is withdrawn and the holder
  // frees the mutex while this thread is still waiting.
  platform::SetSendTimeout(1500);
  Target target;
  ASSERT_TRUE(target.CreateEx(0, L"Hidden", L"", WS_CHILD, CRect(), CWnd::FromHandle(GetDesktopWindow()), 0));
  CMutex mutex;
  std::atomic<bool> held{false};
  std::thread holder([&] {
    CSingleLock lock(&mutex, TRUE);
    held = true;
    target.SendMessage(WM_USER + 5);  // needs the UI thread, which waits for this lock
  });
  // The holder must own the mutex first; otherwise this thread could take it at once and no
  // deadlock would arise.
  for (int i = 0; i < 5000 && !held; ++i) Sleep(1);
  EXPECT_TRUE(held);
  CSingleLock lock(&mutex);
  EXPECT_TRUE(lock.Lock(5000)) << "the withdrawn send lets the holder go";
  EXPECT_EQ(std::thread::id(), target.handledOn) << "never answered";
  EXPECT_TRUE(AnyProblemMentions("deadlock"));
  lock.Unlock();
  holder.join();
  platform::SetSendTimeout(60000);
  platform::ClearProblems();
}

UINT CALLBACK sendThenEnd(LPVOID param) {
  SendMessageW(static_cast<HWND>(param), WM_USER + 5, 0, 0);
  return 0;
}

// The worker cannot end before its send is answered, and a plain wait never answers it.
TEST(Threads, AUiThreadWaitingForTheWorkersToEndAnswersNoSendSoTheDeadlockIsReported) {
  platform::SetUiThread();
  platform::SetSendTimeout(1500);
  Target target;
  ASSERT_TRUE(target.CreateEx(0, L"Hidden", L"", WS_CHILD, CRect(), CWnd::FromHandle(GetDesktopWindow()), 0));
  // The window handle itself is the parameter, so nothing on this stack has to stay alive for the
  // worker.
  ASSERT_NE(nullptr, AfxBeginThread(sendThenEnd, target.m_hWnd));
  // Succeeds because the send is withdrawn after 1500 ms, which lets the worker end well within
  // the 5000 ms.
  EXPECT_TRUE(platform::WaitForWorkers(5000));
  EXPECT_EQ(std::thread::id(), target.handledOn);
  EXPECT_TRUE(AnyProblemMentions("deadlock"));
  platform::SetSendTimeout(60000);
  platform::ClearProblems();
}

UINT CALLBACK waitForEvent(LPVOID param) {
  // Bounded, so the worker ends even if the event is never set.
  WaitForSingleObject(static_cast<HANDLE>(param), 5000);
  return 0;
}

TEST(Threads, DeletingAThreadObjectClosesItsHandleWaitsForNothingAndIsReportedWhileItRuns) {
  platform::ClearProblems();
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  CWinThread* t = AfxBeginThread(waitForEvent, go, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(nullptr, t);
  EXPECT_NE(0u, t->m_nThreadID) << "known when the thread is made";
  t->m_bAutoDelete = FALSE;
  t->ResumeThread();
  // Copied first, because the member is gone once the object is deleted.
  HANDLE handle = t->m_hThread;
  DWORD start = GetTickCount();
  delete t;
  // The event is not set yet, so a delete that waited for the worker would take up to the worker's
  // 5000 ms.
  EXPECT_LT(GetTickCount() - start, 1000u);
  EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(handle, 0)) << "closed";
  EXPECT_TRUE(AnyProblemMentions("deleted while its worker still runs"));
  SetEvent(go);
  EXPECT_TRUE(platform::WaitForWorkers(5000));
  // Closed only after the workers have ended, since the worker waits on this event.
  CloseHandle(go);
  platform::ClearProblems();
}

class App : public CWinApp {};

// The pointer follows the object's lifetime: null before, set while it exists, and null again
// after its destructor.
TEST(Application, TheFirstApplicationObjectIsTheApp) {
  EXPECT_EQ(nullptr, AfxGetApp());
  {
    App app;
    EXPECT_EQ(&app, AfxGetApp());
  }
  EXPECT_EQ(nullptr, AfxGetApp());
}

TEST(Shell, OpenRequestsAreRecordedAndHandled) {
  platform::ClearShellRequests();
  std::vector<std::wstring> opened;
  // The return value decides the outcome: true gives the caller a success result, false gives
  // SE_ERR_NOASSOC. The request is recorded in both cases.
  platform::SetShellHandler([&](const platform::ShellRequest& r) {
    if (r.file.rfind(L"https://", 0) != 0) return false;
    opened.push_back(r.file);
    return true;
  });
  // ShellExecuteW reports success as a value above 32 cast to HINSTANCE, hence the comparison as
  // an integer.
  EXPECT_GT(reinterpret_cast<uintptr_t>(
                ShellExecuteW(nullptr, L"open", L"https://a.localhost/x", nullptr, nullptr, SW_SHOWNORMAL)),
            32u);
  EXPECT_EQ(static_cast<uintptr_t>(SE_ERR_NOASSOC),
            reinterpret_cast<uintptr_t>(
                ShellExecuteW(nullptr, L"open", L"file:///etc/passwd", nullptr, nullptr, SW_SHOWNORMAL)));
  EXPECT_EQ(2u, platform::ShellRequests().size());
  EXPECT_EQ(std::vector<std::wstring>{L"https://a.localhost/x"}, opened);
  // The handler holds a reference to the local vector, so it must be removed before this test
  // returns.
  platform::SetShellHandler(nullptr);
}

TEST(Registry, ValuesUnderLocalMachineFromTheHostsFile) {
  wchar_t dir[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, dir), 0u);
  // The process id in the name keeps test programs that run at the same time from sharing a file.
  std::wstring file = std::wstring(dir) + L"registry-" + std::to_wstring(getpid());
  HKEY key = nullptr;
  const wchar_t* path = L"SOFTWARE\\Vesko Software\\Vesko PDF Editor Agent Information";
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key))
      << "no file: an empty registry";
  platform::SetRegistryFile(file);
  ASSERT_TRUE(platform::SetRegistryValue(HKEY_LOCAL_MACHINE, path, L"AgentID", L"agent\t42"));
  // The path is given in lower case here although it was stored in mixed case: key names are
  // matched without regard to case.
  ASSERT_EQ(ERROR_SUCCESS,
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"software\\vesko software\\vesko pdf editor agent information", 0,
                          KEY_READ | KEY_WOW64_64KEY, &key));
  DWORD type = 0, size = 0;
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, L"AgentID", nullptr, &type, nullptr, &size));
  EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
  // The size is in bytes and includes the terminator: eight characters, the tab being one, plus
  // the null make 9.
  EXPECT_EQ(9 * sizeof(wchar_t), size);
  // Four characters cannot hold the nine needed, so the query reports ERROR_MORE_DATA.
  wchar_t small[4];
  DWORD smallSize = sizeof small;
  EXPECT_EQ(ERROR_MORE_DATA,
            RegQueryValueExW(key, L"AgentID", nullptr, nullptr, reinterpret_cast<LPBYTE>(small), &smallSize));
  wchar_t value[32];
  DWORD valueSize = sizeof value;
  ASSERT_EQ(ERROR_SUCCESS,
            RegQueryValueExW(key, L"AgentID", nullptr, nullptr, reinterpret_cast<LPBYTE>(value), &valueSize));
  EXPECT_STREQ(L"agent\t42", value);
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExW(key, L"Other", nullptr, nullptr, nullptr, &size));
  EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(key));
  EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(key));
  // The value was stored under the local machine root, so the same path under the current user is
  // not found.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key));
  DeleteFileW(file.c_str());
  platform::SetRegistryFile(L"");
}

}  // namespace
