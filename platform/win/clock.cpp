// Ticks, wall clock and sleeping.
#include "platform/win/clock.h"

#include <ctime>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using TickSource = std::function<ULONGLONG()>;
using WallClock = std::function<std::chrono::system_clock::time_point()>;

// Serves tick counts and wall-clock times from the C++ standard clocks, with a replaceable
// function in front of each. The setters swap a shared pointer under one mutex; readers copy the
// pointer under that mutex, release it, and then call the function. The three system-time calls
// start from WallClockNow, so one replacement moves them together. Sleep consults neither
// replacement and waits in real time.
std::mutex g_clockMutex;
std::shared_ptr<TickSource> g_tickSource;
std::shared_ptr<WallClock> g_wallClock;

// Zero point of the real tick count. The clock is steady, so changing the system date does not
// disturb tick differences.
const std::chrono::steady_clock::time_point g_start = std::chrono::steady_clock::now();

// The wall clock's time, broken down by convert (gmtime_r or localtime_r).
void fillSystemTime(SYSTEMTIME* out, std::tm* (*convert)(const std::time_t*, std::tm*)) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(platform::WallClockNow().time_since_epoch()).count();
  auto seconds = static_cast<std::time_t>(ms / 1000);
  int milliseconds = static_cast<int>(ms % 1000);
  // Before 1970 the remainder can be negative: -1 ms divides into second 0 and -1 ms, which
  // becomes second -1 and 999 ms.
  if (milliseconds < 0) milliseconds += 1000, --seconds;
  std::tm tm{};
  convert(&seconds, &tm);
  out->wYear = static_cast<WORD>(tm.tm_year + 1900);
  out->wMonth = static_cast<WORD>(tm.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  out->wDay = static_cast<WORD>(tm.tm_mday);
  out->wHour = static_cast<WORD>(tm.tm_hour);
  out->wMinute = static_cast<WORD>(tm.tm_min);
  out->wSecond = static_cast<WORD>(tm.tm_sec);
  out->wMilliseconds = static_cast<WORD>(milliseconds);
}

}  // namespace

namespace platform {

void SetTickSource(std::function<ULONGLONG()> source) {
  std::lock_guard<std::mutex> lock(g_clockMutex);
  // An empty function is stored as a null pointer, so readers need one test to choose the real
  // clock.
  g_tickSource = source ? std::make_shared<TickSource>(std::move(source)) : nullptr;
}

void SetWallClock(std::function<std::chrono::system_clock::time_point()> clock) {
  std::lock_guard<std::mutex> lock(g_clockMutex);
  g_wallClock = clock ? std::make_shared<WallClock>(std::move(clock)) : nullptr;
}

std::chrono::system_clock::time_point WallClockNow() {
  std::shared_ptr<WallClock> clock;
  {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    clock = g_wallClock;
  }
  // Called with the mutex released, so the replacement may itself call the setters. The local
  // pointer keeps it alive if another thread swaps it meanwhile.
  return clock ? (*clock)() : std::chrono::system_clock::now();
}

}  // namespace platform

ULONGLONG GetTickCount64() {
  std::shared_ptr<TickSource> source;
  {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    source = g_tickSource;
  }
  if (source) return (*source)();
  return static_cast<ULONGLONG>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_start).count());
}

// Keeps the low 32 bits: a count of 4294967296 reads as 0 here.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void GetSystemTimeAsFileTime(FILETIME* time) {
  auto hundredNs =
      std::chrono::duration_cast<std::chrono::nanoseconds>(platform::WallClockNow().time_since_epoch()).count() / 100;
  // Moves the zero point from 1970 to 1601, in 100-nanosecond units: one second after 1970 becomes
  // 116444736010000000.
  uint64_t v = 116444736000000000ull + static_cast<uint64_t>(hundredNs);
  time->dwLowDateTime = static_cast<DWORD>(v);
  time->dwHighDateTime = static_cast<DWORD>(v >> 32);
}

void GetSystemTime(SYSTEMTIME* time) { fillSystemTime(time, gmtime_r); }

void GetLocalTime(SYSTEMTIME* time) { fillSystemTime(time, localtime_r); }
