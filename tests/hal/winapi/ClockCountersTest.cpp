#include "hal/winapi/Clock.h"

#include <gtest/gtest.h>

using namespace winapi;

TEST(ClockCounters, PerformanceCounterCountsMicrosecondsBesideTheTickCount) {
    LARGE_INTEGER frequency;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(1000000, frequency.QuadPart);

    LARGE_INTEGER before, after;
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    DWORD ticksBefore = GetTickCount();
    Sleep(40);
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    DWORD ticks = GetTickCount() - ticksBefore;

    std::int64_t micros = after.QuadPart - before.QuadPart;
    EXPECT_GE(micros, 40000);
    EXPECT_GE(ticks, 40u);
    EXPECT_NEAR(static_cast<double>(micros) / 1000.0, static_cast<double>(ticks), 2.0);
}
