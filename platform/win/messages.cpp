// Windows, the UI message queue, timers, hooks and the screen's DPI.
#include "platform/win/messages.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/handles.h"
#include "platform/win/problems.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

struct Posted {
  MSG msg{};
  std::function<void()> task;  // set for PostToUiThread items
};

struct Sent {
  enum class State { Waiting, Running, Done, Withdrawn };
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  const std::function<void()>* task = nullptr;  // RunOnUiThread
  LRESULT result = 0;
  State state = State::Waiting;
  std::chrono::steady_clock::time_point queued = std::chrono::steady_clock::now();
  bool reportedBlocked = false;  // a plain wait on the UI thread has been reported for it
};

// How long a worker's send may wait for a UI thread that sits in a plain wait before that is
// reported.
constexpr auto kBlockedSendLimit = std::chrono::milliseconds(1000);

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT interval;
  TIMERPROC proc;
  Clock::time_point due;
};

class DesktopWindow : public WindowTarget {
 public:
  LRESULT HandleMessage(UINT, WPARAM, LPARAM) override { return 0; }
};

struct Queue {
  std::mutex mutex;
  std::condition_variable wake;      // something arrived for the UI thread
  std::condition_variable sentDone;  // a sent message was answered
  std::thread::id uiThread;
  bool hasUiThread = false;

  std::unordered_map<uintptr_t, WindowTarget*> windows;
  uintptr_t nextWindow = 0x100000;
  HWND desktop = nullptr;

  std::deque<Posted> posted;
  std::deque<std::shared_ptr<Sent>> sent;
  std::vector<Timer> timers;
  UINT_PTR nextThreadTimer = 0x7F00;

  size_t dropped = 0;
  DWORD sendTimeout = 60000;
};

Queue& queue() {
  static Queue* q = new Queue;  // usable from any static destructor
  return *q;
}

std::atomic<int> g_dpi{96};

// Must hold the lock.  Makes the calling thread the UI thread when there is none yet.
void claimUiThreadLocked(Queue& q) {
  if (!q.hasUiThread) {
    q.hasUiThread = true;
    q.uiThread = std::this_thread::get_id();
  }
}

bool isUiThreadLocked(const Queue& q) { return q.hasUiThread && q.uiThread == std::this_thread::get_id(); }

LRESULT deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowTarget* target = FindWindowTarget(hwnd);
  return target ? target->HandleMessage(message, wParam, lParam) : 0;
}

// UI thread: answers one waiting send; false when none waits.
bool serviceOneSent() {
  Queue& q = queue();
  std::shared_ptr<Sent> item;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    if (q.sent.empty()) return false;
    item = q.sent.front();
    q.sent.pop_front();
    item->state = Sent::State::Running;
  }
  LRESULT result = 0;
  if (item->task)
    (*item->task)();
  else
    result = deliver(item->hwnd, item->message, item->wParam, item->lParam);
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    item->result = result;
    item->state = Sent::State::Done;
  }
  q.sentDone.notify_all();
  return true;
}

void serviceAllSent() {
  while (serviceOneSent()) {}
}

void dispatchPosted(Posted& p) {
  if (p.task) {
    p.task();
    return;
  }
  DispatchMessageW(&p.msg);
}

bool inRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

// UI thread: takes the next posted item, or a due timer as WM_TIMER.  A pump takes everything
// (filter: null window, 0, 0); a peek takes messages of the window (null: any) within [first,
// last] and leaves queued tasks for the pump.
bool takeNext(Posted& out, HWND hwnd, UINT first, UINT last, bool remove, bool pump) {
  Queue& q = queue();
  bool found = false;
  const DWORD tick = GetTickCount();  // outside the lock: the tick source may be a test's
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    auto wanted = [&](const Posted& p) {
      if (p.task) return pump;
      return (hwnd == nullptr || p.msg.hwnd == hwnd) && inRange(p.msg.message, first, last);
    };
    auto it = std::find_if(q.posted.begin(), q.posted.end(), wanted);
    if (it != q.posted.end()) {
      out = *it;
      if (remove) q.posted.erase(it);
      found = true;
    }
    if (!found && inRange(WM_TIMER, first, last)) {
      auto now = Clock::now();
      Timer* next = nullptr;
      for (Timer& t : q.timers)
        if (t.due <= now && (hwnd == nullptr || t.hwnd == hwnd) && (!next || t.due < next->due)) next = &t;
      if (next) {
        out = Posted{};
        out.msg.hwnd = next->hwnd;
        out.msg.message = WM_TIMER;
        out.msg.wParam = next->id;
        out.msg.lParam = reinterpret_cast<LPARAM>(next->proc);
        out.msg.time = tick;
        if (remove) next->due = now + std::chrono::milliseconds(next->interval);
        found = true;
      }
    }
  }
  return found;
}

// UI thread: handles one thing (a waiting send first); false when nothing was pending.
bool dispatchOne() {
  if (serviceOneSent()) return true;
  Posted p;
  if (!takeNext(p, nullptr, 0, 0, true, true)) return false;
  if (!p.task && p.msg.hwnd != nullptr && !IsWindow(p.msg.hwnd)) {
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    ++q.dropped;
    return true;
  }
  if (!p.task) {
    // Pre-translation: the addressed window, then its parents.
    for (HWND h = p.msg.hwnd; h != nullptr;) {
      WindowTarget* t = FindWindowTarget(h);
      if (!t) break;
      if (t->PreTranslate(p.msg)) return true;
      h = t->ParentWindow();
    }
  }
  dispatchPosted(p);
  return true;
}

// UI thread: waits until something arrives, the earliest timer is due, or the deadline.
void waitForWork(Clock::time_point deadline) {
  Queue& q = queue();
  std::unique_lock<std::mutex> lock(q.mutex);
  if (!q.sent.empty() || !q.posted.empty()) return;
  auto until = deadline;
  for (const Timer& t : q.timers) until = std::min(until, t.due);
  // Wake at least every 10 ms: the caller's condition may depend on other state.
  until = std::min(until, Clock::now() + std::chrono::milliseconds(10));
  q.wake.wait_until(lock, until, [&q] { return !q.sent.empty() || !q.posted.empty(); });
}

// Waits for the UI thread to answer a queued send, within the send time-out; a send that has
// not begun by then is withdrawn.  Returns false when withdrawn.
bool awaitSent(Queue& q, std::unique_lock<std::mutex>& lock, const std::shared_ptr<Sent>& item) {
  auto isDone = [&item] { return item->state == Sent::State::Done; };
  if (q.sendTimeout != INFINITE && !q.sentDone.wait_for(lock, std::chrono::milliseconds(q.sendTimeout), isDone) &&
      item->state == Sent::State::Waiting) {
    q.sent.erase(std::find(q.sent.begin(), q.sent.end(), item));
    item->state = Sent::State::Withdrawn;
    const DWORD waited = q.sendTimeout;
    lock.unlock();
    ReportProblem("a send of message " + std::to_string(item->message) + " waited " + std::to_string(waited) +
                  " ms for the UI thread and was withdrawn; on the real platform the sender would still wait");
    lock.lock();
    return false;
  }
  // Begun (or no bound): the handler may refer to the sender's frame, so wait for its end.
  q.sentDone.wait(lock, isDone);
  return true;
}

// UI thread, in a plain wait: reports each send that has waited for it too long.
void reportBlockedSends(const char* what) {
  Queue& q = queue();
  std::vector<long long> waited;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    const auto now = Clock::now();
    for (auto& item : q.sent)
      if (!item->reportedBlocked && now - item->queued > kBlockedSendLimit) {
        item->reportedBlocked = true;
        waited.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(now - item->queued).count());
      }
  }
  for (long long ms : waited)
    ReportProblem(std::string("the UI thread waits in ") + what + " while a send from another thread has waited " +
                  std::to_string(ms) + " ms for it: a deadlock on the real platform (wait with " +
                  "MsgWaitForMultipleObjects and peek for sent messages)");
}

// UI thread: whether the queue holds what the wake mask names.
bool queueHolds(DWORD wakeMask) {
  Queue& q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  if ((wakeMask & QS_SENDMESSAGE) && !q.sent.empty()) return true;
  if ((wakeMask & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) &&
      std::any_of(q.posted.begin(), q.posted.end(), [](const Posted& p) { return !p.task; }))
    return true;
  if (wakeMask & QS_TIMER) {
    const auto now = Clock::now();
    for (const Timer& t : q.timers)
      if (t.due <= now) return true;
  }
  return false;
}

}  // namespace

HWND RegisterWindow(WindowTarget* target) {
  Queue& q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  claimUiThreadLocked(q);
  uintptr_t id = q.nextWindow;
  q.nextWindow += 4;
  q.windows.emplace(id, target);
  return reinterpret_cast<HWND>(id);
}

void UnregisterWindow(HWND window) {
  Queue& q = queue();
  std::vector<UINT> undelivered;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    if (q.windows.erase(reinterpret_cast<uintptr_t>(window)) == 0) return;
    for (auto it = q.posted.begin(); it != q.posted.end();) {
      if (!it->task && it->msg.hwnd == window) {
        ++q.dropped;
        it = q.posted.erase(it);
      } else {
        ++it;
      }
    }
    q.timers.erase(
        std::remove_if(q.timers.begin(), q.timers.end(), [window](const Timer& t) { return t.hwnd == window; }),
        q.timers.end());
    for (auto it = q.sent.begin(); it != q.sent.end();) {
      if (!(*it)->task && (*it)->hwnd == window) {
        (*it)->state = Sent::State::Done;
        undelivered.push_back((*it)->message);
        it = q.sent.erase(it);
      } else {
        ++it;
      }
    }
  }
  q.sentDone.notify_all();
  for (UINT message : undelivered)
    ReportProblem("a send of message " + std::to_string(message) +
                  " from another thread was never delivered: its window went first");
}

WindowTarget* FindWindowTarget(HWND window) {
  Queue& q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  auto it = q.windows.find(reinterpret_cast<uintptr_t>(window));
  return it == q.windows.end() ? nullptr : it->second;
}

void SetUiThread() {
  Queue& q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  q.hasUiThread = true;
  q.uiThread = std::this_thread::get_id();
}

bool IsUiThread() {
  Queue& q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  return isUiThreadLocked(q);
}

bool HasUiThread() {
  Queue& q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  return q.hasUiThread;
}

size_t PumpMessages() {
  size_t n = 0;
  // Bounded, so that a handler that posts to itself cannot keep the caller here for ever.
  while (n < 100000 && dispatchOne()) ++n;
  return n;
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs, const std::function<void()>& onIdle) {
  auto deadline =
      timeoutMs == INFINITE ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (done()) return true;
    if (dispatchOne()) continue;
    if (onIdle) {
      onIdle();
      if (done()) return true;
      if (dispatchOne()) continue;
    }
    if (Clock::now() >= deadline) return done();
    waitForWork(deadline);
  }
}

bool RunOnUiThread(const std::function<void()>& task) {
  Queue& q = queue();
  auto item = std::make_shared<Sent>();
  item->task = &task;
  std::unique_lock<std::mutex> lock(q.mutex);
  if (!q.hasUiThread || isUiThreadLocked(q)) {
    lock.unlock();
    task();
    return true;
  }
  q.sent.push_back(item);
  q.wake.notify_all();
  if (awaitSent(q, lock, item)) return true;
  SetLastError(ERROR_TIMEOUT);
  return false;
}

void PostToUiThread(std::function<void()> task) {
  Queue& q = queue();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    Posted p;
    p.task = std::move(task);
    q.posted.push_back(std::move(p));
  }
  q.wake.notify_all();
}

bool PlainWait(const std::function<bool(DWORD slice)>& waitFor, DWORD timeoutMs, const char* what) {
  if (timeoutMs == 0 || !IsUiThread()) return waitFor(timeoutMs);
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    reportBlockedSends(what);
    long long slice = 50;
    if (timeoutMs != INFINITE) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      slice = std::clamp<long long>(left, 0, slice);
    }
    if (waitFor(static_cast<DWORD>(slice))) return true;
    if (timeoutMs != INFINITE && Clock::now() >= deadline) return false;
  }
}

size_t PendingSendCount() {
  Queue& q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  return q.sent.size();
}

void SetSendTimeout(DWORD milliseconds) {
  Queue& q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  q.sendTimeout = milliseconds;
}

size_t DroppedMessageCount() {
  Queue& q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  return q.dropped;
}

void SetScreenDpi(int dpi) { g_dpi = dpi > 0 ? dpi : 96; }
int ScreenDpi() { return g_dpi; }

}  // namespace platform

using platform::queue;

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& q = queue();
  MSG m{window, message, wParam, lParam, GetTickCount(), {0, 0}};
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    if (q.windows.count(reinterpret_cast<uintptr_t>(window)) != 0) {
      platform::Posted p;
      p.msg = m;
      q.posted.push_back(std::move(p));
      q.wake.notify_all();
      return TRUE;
    }
    ++q.dropped;
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return FALSE;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& q = queue();
  auto item = std::make_shared<platform::Sent>();
  item->hwnd = window;
  item->message = message;
  item->wParam = wParam;
  item->lParam = lParam;
  std::unique_lock<std::mutex> lock(q.mutex);
  if (q.windows.count(reinterpret_cast<uintptr_t>(window)) == 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!q.hasUiThread || platform::isUiThreadLocked(q)) {
    lock.unlock();
    return platform::deliver(window, message, wParam, lParam);
  }
  q.sent.push_back(item);
  q.wake.notify_all();
  if (platform::awaitSent(q, lock, item)) return item->result;
  SetLastError(ERROR_TIMEOUT);
  return 0;
}

BOOL PeekMessageW(LPMSG msg, HWND window, UINT first, UINT last, UINT remove) {
  if (!platform::IsUiThread() || msg == nullptr) return FALSE;
  platform::serviceAllSent();
  const UINT kinds = remove & 0xFFFF0000u;
  if (kinds != 0 && (kinds & PM_QS_POSTMESSAGE) == 0) return FALSE;  // sent messages only
  platform::Posted p;
  if (!platform::takeNext(p, window, first, last, (remove & PM_REMOVE) != 0, false)) return FALSE;
  *msg = p.msg;
  return TRUE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask) {
  std::vector<std::shared_ptr<platform::WaitableObject>> objects;
  for (DWORD i = 0; i < count; ++i) {
    auto object = platform::LookupHandleAs<platform::WaitableObject>(handles ? handles[i] : nullptr);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(std::move(object));
  }
  const bool ui = platform::IsUiThread();
  const auto deadline = milliseconds == INFINITE ? platform::Clock::time_point::max()
                                                 : platform::Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (waitAll) {
      if (!objects.empty() &&
          std::all_of(objects.begin(), objects.end(), [](const auto& o) { return o->IsSignalled(); })) {
        for (auto& o : objects) o->Wait(0);
        return WAIT_OBJECT_0;
      }
    } else {
      for (DWORD i = 0; i < count; ++i)
        if (objects[i]->Wait(0)) return WAIT_OBJECT_0 + i;
    }
    if (ui && platform::queueHolds(wakeMask)) return WAIT_OBJECT_0 + count;
    if (platform::Clock::now() >= deadline) return WAIT_TIMEOUT;
    // Short slices: a signal ends the wait within a few milliseconds, a queued message at once.
    auto until = std::min(deadline, platform::Clock::now() + std::chrono::milliseconds(2));
    if (ui) {
      auto& q = queue();
      std::unique_lock<std::mutex> lock(q.mutex);
      q.wake.wait_until(lock, until, [&q] { return !q.sent.empty(); });
    } else {
      std::this_thread::sleep_until(until);
    }
  }
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (msg == nullptr) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  return platform::deliver(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL IsWindow(HWND window) {
  auto& q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  return window != nullptr && q.windows.count(reinterpret_cast<uintptr_t>(window)) != 0;
}

HWND GetDesktopWindow() {
  static platform::DesktopWindow* desktop = new platform::DesktopWindow;
  auto& q = queue();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    if (q.desktop) return q.desktop;
  }
  HWND h = platform::RegisterWindow(desktop);
  std::lock_guard<std::mutex> lock(q.mutex);
  if (q.desktop) {  // another thread won: keep one desktop
    q.windows.erase(reinterpret_cast<uintptr_t>(h));
    return q.desktop;
  }
  q.desktop = h;
  return h;
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  auto& q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  if (window != nullptr && q.windows.count(reinterpret_cast<uintptr_t>(window)) == 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (window == nullptr) {
    if (proc == nullptr) return 0;
    if (id == 0) id = q.nextThreadTimer++;
  }
  elapse = std::max<UINT>(elapse, 10);
  auto due = platform::Clock::now() + std::chrono::milliseconds(elapse);
  for (auto& t : q.timers)
    if (t.hwnd == window && t.id == id) {
      t.interval = elapse, t.proc = proc, t.due = due;
      return window ? 1 : id;
    }
  q.timers.push_back(platform::Timer{window, id, elapse, proc, due});
  q.wake.notify_all();
  return window ? 1 : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  auto& q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  auto before = q.timers.size();
  q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(),
                                [&](const platform::Timer& t) { return t.hwnd == window && t.id == id; }),
                 q.timers.end());
  return q.timers.size() != before ? TRUE : FALSE;
}

// ---- hooks -----------------------------------------------------------------------------

namespace {

struct Hook {
  uintptr_t id;
  std::thread::id thread;
  HOOKPROC proc;
};

std::mutex g_hookMutex;
std::vector<Hook> g_hooks;  // newest last; a thread's chain runs newest first
uintptr_t g_nextHook = 0x5000;

HOOKPROC nextHookAfter(uintptr_t id, std::thread::id thread, uintptr_t* nextId) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  bool passed = id == 0;
  for (auto it = g_hooks.rbegin(); it != g_hooks.rend(); ++it) {
    if (it->thread != thread) continue;
    if (passed) {
      *nextId = it->id;
      return it->proc;
    }
    if (it->id == id) passed = true;
  }
  return nullptr;
}

}  // namespace

HHOOK SetWindowsHookExW(int kind, HOOKPROC proc, HINSTANCE, DWORD threadId) {
  if (kind != WH_CBT || proc == nullptr || (threadId != 0 && threadId != GetCurrentThreadId())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_hookMutex);
  uintptr_t id = g_nextHook;
  g_nextHook += 4;
  g_hooks.push_back(Hook{id, std::this_thread::get_id(), proc});
  return reinterpret_cast<HHOOK>(id);
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  auto id = reinterpret_cast<uintptr_t>(hook);
  auto it = std::find_if(g_hooks.begin(), g_hooks.end(), [id](const Hook& h) { return h.id == id; });
  if (it == g_hooks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  g_hooks.erase(it);
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  uintptr_t nextId = 0;
  // A hook that has removed itself has no place in the chain any more: nothing follows it.
  HOOKPROC next = nextHookAfter(reinterpret_cast<uintptr_t>(hook), std::this_thread::get_id(), &nextId);
  return next ? next(code, wParam, lParam) : 0;
}

namespace platform {

std::vector<HOOKPROC> InstalledHookProcs() {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  std::vector<HOOKPROC> procs;
  for (const Hook& hook : g_hooks) procs.push_back(hook.proc);
  return procs;
}

void ActivateWindow(HWND window) {
  uintptr_t first = 0;
  HOOKPROC proc = nextHookAfter(0, std::this_thread::get_id(), &first);
  if (!proc) return;
  CBTACTIVATESTRUCT info{FALSE, nullptr};
  proc(HCBT_ACTIVATE, reinterpret_cast<WPARAM>(window), reinterpret_cast<LPARAM>(&info));
}

}  // namespace platform
