/*
 * Provides the Windows counters and Sleep on top of the POSIX monotonic clock, which does not jump
 * when the system time is set. An installed source replaces only the performance counter.
 */
#include "hal/winapi/Clock.h"

#include <cerrno>
#include <ctime>

namespace winapi {

namespace {

PerformanceCounterSource counterSource = nullptr;

bool monotonicNow(timespec& now) {
    return clock_gettime(CLOCK_MONOTONIC, &now) == 0;
}

} // namespace

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency)
        return FALSE;
    frequency->QuadPart = 1000000;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count)
        return FALSE;
    if (counterSource)
        return counterSource(count);
    timespec now;
    if (!monotonicNow(now))
        return FALSE;
    // 2 s and 5,000,000 ns give 2,005,000 microseconds.
    count->QuadPart = static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    return TRUE;
}

DWORD GetTickCount() {
    timespec now;
    if (!monotonicNow(now))
        return 0;
    std::uint64_t ms =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec / 1000000);
    // The cast drops the upper bits, which makes the count wrap.
    return static_cast<DWORD>(ms);
}

void Sleep(DWORD milliseconds) {
    timespec wait;
    wait.tv_sec = static_cast<time_t>(milliseconds / 1000);
    wait.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    timespec rest;
    // A signal can end the wait early; the loop then sleeps only for the time left.
    while (nanosleep(&wait, &rest) != 0 && errno == EINTR)
        wait = rest;
}

void setPerformanceCounterSource(PerformanceCounterSource source) {
    counterSource = source;
}

} // namespace winapi
