/*
 * Drives the millisecond clock from a counter the tests control, then checks the sleep call. The
 * Clock fixture installs fakeCounter and calls HAL::initClock, after which a test steers
 * HAL::getTimeMs through fakeCount and fakeFails. GetTickCount is the yardstick once the counter
 * has failed.
 */
#include "hal/winapi/Clock.h"
#include "hal/System.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace winapi;

// In microseconds as the tests use it: 1500000 counts make 1500 ms.
std::int64_t fakeCount = 0;
bool fakeFails = false;

BOOL fakeCounter(LARGE_INTEGER* count) {
    if (fakeFails)
        return FALSE;
    count->QuadPart = fakeCount;
    return TRUE;
}

// The clock read between two tick counts lies between them, give or take a millisecond
// of rounding, however long the machine keeps the test waiting in between.
::testing::AssertionResult readsTheTickCount() {
    DWORD before = GetTickCount();
    unsigned int time = HAL::getTimeMs();
    DWORD after = GetTickCount();
    if (time + 1 >= before && time <= after + 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << time << " is not within " << before << ".." << after;
}

class Clock : public ::testing::Test {
protected:
    void SetUp() override {
        fakeFails = false;
        setPerformanceCounterSource(fakeCounter);
        HAL::initClock();
    }
    void TearDown() override {
        // The null source brings the real counter back, and initClock drops the fallback a test
        // may have caused.
        setPerformanceCounterSource(nullptr);
        HAL::initClock();
    }
};

TEST_F(Clock, ReadingsOneAndAHalfSecondsApartDifferBy1500) {
    // The last start is 40 days, 3456000000 ms, which is past the signed 32-bit range but still
    // fits an unsigned int.
    for (std::int64_t start :
         {std::int64_t(1), std::int64_t(1000000), std::int64_t(3600) * 1000000 * 24 * 40}) {
        fakeCount = start;
        unsigned int first = HAL::getTimeMs();
        fakeCount = start + 1500000;
        unsigned int second = HAL::getTimeMs();
        EXPECT_NEAR(1500.0, static_cast<double>(second - first), 1.0) << start;
    }
}

TEST_F(Clock, FailingCounterSwitchesToTheTickCountForGood) {
    // Counter times far from the tick count tell the two apart.
    fakeCount = std::int64_t(1) << 50;
    unsigned int counterTime = HAL::getTimeMs();
    EXPECT_GT(static_cast<double>(counterTime) - static_cast<double>(GetTickCount()), 1e6);

    fakeFails = true;
    EXPECT_TRUE(readsTheTickCount());
    // The counter works again, yet readings must stay on the tick count until the next initClock.
    fakeFails = false;
    EXPECT_TRUE(readsTheTickCount());
}

TEST_F(Clock, ZeroCountIsAFailureToo) {
    // The counter returns TRUE here, so the zero alone has to cause the switch.
    fakeCount = 0;
    EXPECT_TRUE(readsTheTickCount());
    fakeCount = std::int64_t(1) << 50;
    EXPECT_TRUE(readsTheTickCount());
}

TEST_F(Clock, RealClockAdvancesWithSleep) {
    setPerformanceCounterSource(nullptr);
    HAL::initClock();
    unsigned int before = HAL::getTimeMs();
    HAL::sleep(30);
    EXPECT_GE(HAL::getTimeMs() - before, 30u);
}

class Sleeping : public movra_test::EngineFixture {};

TEST_F(Sleeping, LogsItsTimeAndNeverWaitsForANegativeOne) {
    debug->levelMask = 0x100;
    movra_test::LogCapture log;
    HAL::sleep(1);
    EXPECT_EQ("HAL::sleep 1 ms\n", log.text());
    // Taken as unsigned, -1 would be a wait of about 49 days.
    unsigned int before = GetTickCount();
    HAL::sleep(-1);
    EXPECT_LT(GetTickCount() - before, 100u);
}

} // namespace
