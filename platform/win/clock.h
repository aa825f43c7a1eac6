// Ticks, wall clock and sleeping.  Tests may inject both clocks.
#pragma once

#include <chrono>
#include <functional>

#include "platform/win/types.h"

// Milliseconds since the process started (wraps after about 49.7 days, like the system's).
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void Sleep(DWORD milliseconds);

void GetSystemTimeAsFileTime(FILETIME* time);
void GetSystemTime(SYSTEMTIME* time);  // UTC
void GetLocalTime(SYSTEMTIME* time);

namespace platform {
// Replaces the tick counter (an empty function restores the real one).
void SetTickSource(std::function<ULONGLONG()> source);
// Replaces the wall clock behind the time calls (an empty function restores the real one).
void SetWallClock(std::function<std::chrono::system_clock::time_point()> clock);
std::chrono::system_clock::time_point WallClockNow();
}  // namespace platform
