#include "hal/winapi/Clock.h"

#include <gtest/gtest.h>

using namespace winapi;

TEST(ClockCounters, PerformanceCounterCountsMicrosecondsBesideTheTickCount) {
    LARGE_INTEGER frequency;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(1000000, frequency.QuadPart);

    // Each counter reading is bracketed by tick counts, so a machine that keeps the test
    // waiting between two calls cannot push the readings apart.
    LARGE_INTEGER before, after;
    DWORD outerStart = GetTickCount();
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    DWORD innerStart = GetTickCount();
    Sleep(40);
    DWORD innerEnd = GetTickCount();
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    DWORD outerEnd = GetTickCount();

    std::int64_t micros = after.QuadPart - before.QuadPart;
    EXPECT_GE(micros, 40000);
    EXPECT_GE(innerEnd - innerStart, 40u);
    EXPECT_GE(micros / 1000 + 1, static_cast<std::int64_t>(innerEnd - innerStart));
    EXPECT_LE(micros / 1000, static_cast<std::int64_t>(outerEnd - outerStart) + 1);
}
