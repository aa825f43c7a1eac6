/*
 * Exercises posted and sent messages, waits, timers, UI-thread tasks, the activation hook and the
 * screen DPI. A recorder window registers itself for a handle and logs what reaches it; tests post
 * or send to it from the UI thread or from workers, run the pump, then compare the log with the
 * pending count, the dropped count and the recorded problems. Those counts, the problem list and
 * the send time-out are shared between tests, so a test compares differences, clears the list or
 * sets the time-out to 60000 again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/win/win.h"

namespace {

// A window that records what reaches it.
class Recorder : public platform::WindowTarget {
 public:
  // The handle is valid from construction to destruction, so ending the object's scope is how a
  // test destroys the window.
  Recorder() : hwnd(platform::RegisterWindow(this)) {}
  ~Recorder() { platform::UnregisterWindow(hwnd); }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM) override {
    seen.push_back(message);
    if (onMessage) onMessage(message, wParam);
    // The answer is derived from the message number, so a sender can tell a handled message from
    // the 0 of a failed or withdrawn send: WM_USER + 9 is 1033 and answers 10330.
    return static_cast<LRESULT>(message) * 10;
  }
  HWND hwnd;
  std::vector<UINT> seen;
  // Optional; runs after the message is logged and before the answer is returned, so a test can
  // act from inside the handler.
  std::function<void(UINT, WPARAM)> onMessage;
};

// Makes the test's own thread the UI thread before each test. Sends from that thread call the
// window directly, while sends from other threads wait until it retrieves messages.
class Queue : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetUiThread(); }
};

TEST_F(Queue, PostedInOrderAndSentBeforePosted) {
  Recorder w;
  PostMessageW(w.hwnd, WM_USER + 1, 0, 0);
  PostMessageW(w.hwnd, WM_USER + 2, 0, 0);
  // The send has to come from another thread: on the UI thread it would call the window directly
  // and show nothing about queue order.
  std::thread sender([&] { EXPECT_EQ(10 * (WM_USER + 9), SendMessageW(w.hwnd, WM_USER + 9, 0, 0)); });
  // The send arrives while both posts still wait; it must be handled first.
  for (int i = 0; i < 5000 && platform::PendingSendCount() == 0; ++i) Sleep(1);
  // The loop above gives up after 5000 sleeps of 1 ms, so this check tells an arrived send from an
  // expired wait.
  ASSERT_EQ(1u, platform::PendingSendCount());
  platform::PumpMessages();
  sender.join();
  EXPECT_EQ((std::vector<UINT>{WM_USER + 9, WM_USER + 1, WM_USER + 2}), w.seen);
}

TEST_F(Queue, SendOnTheUiThreadCallsDirectly) {
  Recorder w;
  EXPECT_EQ(10 * WM_USER, SendMessageW(w.hwnd, WM_USER, 0, 0));
  EXPECT_EQ(1u, w.seen.size());
  // No window is registered under 0x42, so the send answers 0 without waiting.
  EXPECT_EQ(0, SendMessageW(reinterpret_cast<HWND>(0x42), WM_USER, 0, 0));
}

// (Recast: there is no dropped-message hook any more; what a post carries stays the poster's.)
TEST_F(Queue, PostsQueuedForAGoneWindowVanishAndAFailedPostLeavesThePayloadWithThePoster) {
  // The count keeps running across tests, so only the difference from this value means anything.
  size_t before = platform::DroppedMessageCount();
  HWND gone;
  {
    Recorder w;
    gone = w.hwnd;
    EXPECT_TRUE(IsWindow(gone));
    EXPECT_TRUE(PostMessageW(gone, WM_USER + 10, 1, 1));
  }  // destroyed with the message still queued
  EXPECT_FALSE(IsWindow(gone));
  // Only the raw pointer goes into the message. The unique_ptr keeps ownership, so the refused
  // post below neither leaks the string nor frees it twice.
  auto late = std::make_unique<std::wstring>(L"late");
  EXPECT_FALSE(PostMessageW(gone, WM_USER + 10, reinterpret_cast<WPARAM>(late.get()), 1));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
  EXPECT_EQ(*late, L"late") << "the poster still owns it";
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "the queued post went with its window";
  EXPECT_EQ(0u, platform::PumpMessages());
  // Two drops: the post still queued when its window ended, and the later one refused with an
  // error.
  EXPECT_EQ(before + 2, platform::DroppedMessageCount());

  Recorder next;
  EXPECT_NE(gone, next.hwnd) << "handles are never reused";
}

// Matches a substring of any recorded problem. Older entries match too, so the list should be
// cleared before the step under test.
bool AnyProblemMentions(const std::string& text) {
  for (const std::string& problem : platform::Problems())
    if (problem.find(text) != std::string::npos) return true;
  return false;
}

// The UI thread waits for a worker that sends or posts to it.  Only a message-aware wait
// answers the send; a plain wait is the deadlock of the real platform, reported here and ended
// by the stand-in's send time-out.
TEST_F(Queue, OnlyAMessageAwareWaitAnswersAWorkersSendAPlainOneIsReportedAsADeadlock) {
  // One combination of wait and worker call; reported says whether a deadlock entry is expected,
  // which holds only for a plain wait against a send.
  struct Row {
    const char* name;
    bool messageAware;
    bool workerSends;
    bool reported;
  };
  const Row rows[] = {
      {"plain wait, worker sends", false, true, true},
      {"plain wait, worker posts", false, false, false},
      {"message-aware wait, worker sends", true, true, false},
      {"message-aware wait, worker posts", true, false, false},
  };
  // The bound must stay below the 5000 ms waits in the loop. In the plain wait against a send, the
  // send is withdrawn after 1500 ms, the worker then sets the event, and the wait still ends with
  // WAIT_OBJECT_0 instead of timing out.
  platform::SetSendTimeout(1500);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    platform::ClearProblems();
    Recorder w;
    HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread worker([&] {
      if (row.workerSends)
        SendMessageW(w.hwnd, WM_USER + 3, 0, 0);
      else
        PostMessageW(w.hwnd, WM_USER + 3, 0, 0);
      SetEvent(finished);
    });
    DWORD result = WAIT_FAILED;
    if (!row.messageAware) {
      result = WaitForSingleObject(finished, 5000);
    } else {
      for (int rounds = 0; rounds < 100; ++rounds) {
        result = MsgWaitForMultipleObjects(1, &finished, FALSE, 5000, QS_SENDMESSAGE);
        // With one handle, WAIT_OBJECT_0 + 1 means a message is waiting and not that the event is
        // set, so the loop must go round again; any other result is final.
        if (result != WAIT_OBJECT_0 + 1) break;
        MSG msg;
        // This call is what answers the worker: the sent message is handled inside it. It still
        // returns FALSE, because a sent message is never handed out through the MSG.
        EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE)) << "sent messages only";
      }
    }
    worker.join();
    EXPECT_EQ(WAIT_OBJECT_0, result) << "the wait completes";
    EXPECT_EQ(row.reported, AnyProblemMentions("deadlock"));
    // Looks at the log before the pump runs, so a message found here can only have been delivered
    // during the wait.
    EXPECT_EQ(row.messageAware && row.workerSends, w.seen == std::vector<UINT>{WM_USER + 3})
        << "answered inside the wait";
    platform::PumpMessages();
    // After the pump, three of the four rows hold exactly one message; the row with the plain wait
    // and a send stays empty.
    EXPECT_EQ(!(row.workerSends && !row.messageAware), w.seen == std::vector<UINT>{WM_USER + 3})
        << "the post waits for the pump; a withdrawn send is never delivered";
    CloseHandle(finished);
  }
  platform::SetSendTimeout(60000);
  platform::ClearProblems();
}

TEST_F(Queue, APollAnswersNoSend) {
  Recorder w;
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread worker([&] { SendMessageW(w.hwnd, WM_USER + 5, 0, 0); });
  for (int i = 0; i < 5000 && platform::PendingSendCount() == 0; ++i) Sleep(1);
  // A zero time-out returns at once, so twenty polls in a row still leave the send pending.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(never, 0));
  EXPECT_TRUE(w.seen.empty());
  EXPECT_EQ(1u, platform::PendingSendCount());
  // Must come before the join: the worker stays blocked in its send until the pump answers it.
  ASSERT_TRUE(platform::PumpUntil([&] { return !w.seen.empty(); }, 5000));
  worker.join();
  EXPECT_TRUE(platform::Problems().empty()) << "a poll never blocks, so it is no deadlock";
  CloseHandle(never);
}

TEST_F(Queue, SendsNotBegunWithinTheBoundAreWithdrawnAndReportedNotASilentZero) {
  platform::ClearProblems();
  Recorder w;
  platform::SetSendTimeout(50);
  // Starts at -1 so that the 0 checked below is known to come from the send.
  LRESULT result = -1;
  std::thread worker([&] { result = SendMessageW(w.hwnd, WM_USER + 4, 0, 0); });
  worker.join();  // nobody pumps
  EXPECT_EQ(0, result);
  EXPECT_TRUE(AnyProblemMentions("withdrawn"));
  platform::PumpMessages();
  EXPECT_TRUE(w.seen.empty()) << "a withdrawn send is never delivered later";
  platform::SetSendTimeout(60000);
  platform::ClearProblems();
}

TEST_F(Queue, EveryPostIsEitherHandledOrDroppedWhileWorkersRaceAWindowsEnd) {
  // Together the workers make 4 * 300 = 1200 posts and as many sends; the window goes once at
  // least 600 sends are answered.
  constexpr int kWorkers = 4, kEach = 300;
  size_t droppedBefore = platform::DroppedMessageCount();
  auto window = std::make_unique<Recorder>();
  HWND hwnd = window->hwnd;
  std::atomic<int> sendsAnswered{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w)
    workers.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        PostMessageW(hwnd, WM_USER + 20, 0, 0);
        // The recorder answers a nonzero multiple of the message number, so 0 means that the
        // window did not handle the send.
        if (SendMessageW(hwnd, WM_USER + 21, 0, 0) != 0) ++sendsAnswered;
      }
    });
  // Pump until half the sends were answered, then let the window go mid-stream.
  EXPECT_TRUE(platform::PumpUntil([&] { return sendsAnswered >= kWorkers * kEach / 2; }, 20000));
  size_t handledPosts = 0;
  // Counted before the reset because the log dies with the window. No lock is needed: the window's
  // messages are handled on this thread, which is not pumping now.
  for (UINT m : window->seen) handledPosts += m == WM_USER + 20;
  window.reset();  // sends still waiting answer 0; later posts and sends fail at once
  for (auto& t : workers) t.join();
  EXPECT_EQ(0u, platform::PumpMessages());
  size_t dropped = platform::DroppedMessageCount() - droppedBefore;
  EXPECT_EQ(static_cast<size_t>(kWorkers * kEach), handledPosts + dropped)
      << "a post is handled, or dropped and counted: never lost, never twice";
  EXPECT_LT(sendsAnswered.load(), kWorkers * kEach);
  platform::ClearProblems();  // the sends that met the window's end were reported, as they should be
}

TEST_F(Queue, WorkerTasksRunOnTheUiThread) {
  std::thread::id ran;
  std::thread worker([&] { EXPECT_TRUE(platform::RunOnUiThread([&] { ran = std::this_thread::get_id(); })); });
  // The worker's task runs inside this pump, so ran is written and read on the same thread and
  // needs no atomic.
  ASSERT_TRUE(platform::PumpUntil([&] { return ran != std::thread::id(); }, 5000));
  worker.join();
  EXPECT_EQ(std::this_thread::get_id(), ran);

  bool posted = false;
  platform::PostToUiThread([&] { posted = true; });
  // A task posted from the UI thread itself is queued as well and does not run inside the posting
  // call.
  EXPECT_FALSE(posted);
  platform::PumpMessages();
  EXPECT_TRUE(posted);
}

TEST_F(Queue, TimersFireUntilKilledAndPumpUntilIsBounded) {
  Recorder w;
  ASSERT_NE(0u, SetTimer(w.hwnd, 7, 10, nullptr));
  ASSERT_TRUE(platform::PumpUntil([&] { return w.seen.size() >= 2; }, 5000));
  EXPECT_EQ(static_cast<UINT>(WM_TIMER), w.seen[0]);
  EXPECT_TRUE(KillTimer(w.hwnd, 7));
  // The first call removed the timer, so there is nothing left to kill.
  EXPECT_FALSE(KillTimer(w.hwnd, 7));
  w.seen.clear();
  DWORD start = GetTickCount();
  EXPECT_FALSE(platform::PumpUntil([] { return false; }, 60));
  // The limit is 5 ms below the requested 60, which leaves room for a coarse tick count.
  EXPECT_GE(GetTickCount() - start, 55u);
  EXPECT_TRUE(w.seen.empty());
}

TEST_F(Queue, PeekTakesMatchingMessagesOnly) {
  Recorder a, b;
  PostMessageW(a.hwnd, WM_USER + 1, 0, 0);
  PostMessageW(b.hwnd, WM_USER + 2, 0, 0);
  MSG m;
  // The window filter reaches past the older message for the other window, which stays queued.
  ASSERT_TRUE(PeekMessageW(&m, b.hwnd, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_USER + 2), m.message);
  EXPECT_FALSE(PeekMessageW(&m, b.hwnd, 0, 0, PM_REMOVE));
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 1, WM_USER + 1, PM_NOREMOVE));
  // The peek with PM_NOREMOVE left the message in place, so the pump still finds exactly one.
  EXPECT_EQ(1u, platform::PumpMessages());
  EXPECT_EQ(std::vector<UINT>{WM_USER + 1}, a.seen);
}

TEST_F(Queue, PeekLeavesTasksAndTimersOutsideItsRangeForThePump) {
  Recorder w;
  bool ran = false;
  platform::PostToUiThread([&] { ran = true; });
  PostMessageW(w.hwnd, WM_USER + 1, 0, 0);
  ASSERT_NE(0u, SetTimer(w.hwnd, 3, 10, nullptr));
  w.onMessage = [&](UINT message, WPARAM) {
    // Without this the 10 ms timer could fire again during the pump, and the log would not hold
    // exactly one WM_TIMER.
    if (message == WM_TIMER) KillTimer(w.hwnd, 3);  // fires once
  };
  Sleep(20);  // the timer is due
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_USER + 1), m.message) << "a task is no message to peek at";
  EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_NULL, WM_KEYDOWN, PM_REMOVE)) << "WM_TIMER lies outside the range";
  EXPECT_FALSE(ran);
  platform::PumpMessages();
  EXPECT_TRUE(ran);
  // WM_USER + 1 is missing from the log because the peek removed it and nothing dispatched it.
  EXPECT_EQ(std::vector<UINT>{WM_TIMER}, w.seen);
}

LRESULT CALLBACK countingHook(int code, WPARAM wParam, LPARAM lParam);
// Globals, because a hook procedure has no parameter through which a test could pass its own
// state.
std::vector<HWND> g_activated;
HHOOK g_hook;

LRESULT CALLBACK countingHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    // For HCBT_ACTIVATE, wParam carries the handle of the window about to be activated.
    g_activated.push_back(reinterpret_cast<HWND>(wParam));
    UnhookWindowsHookEx(g_hook);  // acts on one activation only
  }
  return CallNextHookEx(g_hook, code, wParam, lParam);
}

TEST_F(Queue, CbtHookFiresOnceForItsThreadAndIsRemoved) {
  Recorder box, later;
  g_hook = SetWindowsHookExW(WH_CBT, countingHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(nullptr, g_hook);
  std::thread other([&] { platform::ActivateWindow(box.hwnd); });
  other.join();
  EXPECT_TRUE(g_activated.empty()) << "another thread's activation is not this thread's hook";
  platform::ActivateWindow(box.hwnd);
  platform::ActivateWindow(later.hwnd);
  EXPECT_EQ(std::vector<HWND>{box.hwnd}, g_activated);
  // The hook already removed itself during the first activation, so a second removal fails.
  EXPECT_FALSE(UnhookWindowsHookEx(g_hook));
  EXPECT_EQ(nullptr, SetWindowsHookExW(WH_CBT, countingHook, nullptr, GetCurrentThreadId() + 1));
}

TEST(Screen, DpiIsTheHostsSetting) {
  HDC dc = GetDC(nullptr);
  EXPECT_EQ(96, GetDeviceCaps(dc, LOGPIXELSX));
  platform::SetScreenDpi(144);
  // The same device context reports the new value, so the DPI is read at each call and not fixed
  // by GetDC.
  EXPECT_EQ(144, GetDeviceCaps(dc, LOGPIXELSX));
  platform::SetScreenDpi(96);
  EXPECT_EQ(1, ReleaseDC(nullptr, dc));
}

}  // namespace
