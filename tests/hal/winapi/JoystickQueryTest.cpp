/*
 * Reads a virtual gamepad through joyGetPos and checks values, error codes and the release of open
 * handles. Each test needs the pad at index 0, so the fixture stops a test whose pad is missing or
 * sits elsewhere.
 */
#include "hal/winapi/Constants.h"
#include "hal/winapi/Joystick.h"
#include "hal/winapi/Sdl.h"
#include "support/VirtualGamepad.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace winapi;

namespace {

class JoystickQuery : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pad.attached()) << SDL_GetError();
        ASSERT_EQ(0, pad.index());
    }
    movra_test::VirtualGamepad pad;
};

TEST_F(JoystickQuery, ReportsAxesAsUnsignedPositionsAndButtonsAsBits) {
    pad.setAxis(0, -32768);
    pad.setAxis(1, 32767);
    pad.setAxis(2, 0);
    pad.setButton(0, true);
    pad.setButton(7, true);
    JOYINFO info = {};
    ASSERT_EQ(JOYERR_NOERROR, joyGetPos(0, &info));
    // Signed axis values are shifted by 32768: -32768 gives 0, 0 gives 32768 and 32767 gives
    // 65535. Buttons 0 and 7 set bits 1 and 0x80, together 0x81.
    EXPECT_EQ(0u, info.wXpos);
    EXPECT_EQ(65535u, info.wYpos);
    EXPECT_EQ(32768u, info.wZpos);
    EXPECT_EQ(0x81u, info.wButtons);
}

TEST_F(JoystickQuery, MissingOrDetachedJoysticksAreUnplugged) {
    JOYINFO info;
    // Id 1 is valid but has no joystick, while id 4 is out of range, hence the different errors.
    EXPECT_EQ(JOYERR_UNPLUGGED, joyGetPos(1, &info));
    EXPECT_EQ(JOYERR_PARMS, joyGetPos(4, &info));
    EXPECT_EQ(JOYERR_PARMS, joyGetPos(0, nullptr));
    ASSERT_EQ(JOYERR_NOERROR, joyGetPos(0, &info));
    pad.detach();
    EXPECT_EQ(JOYERR_UNPLUGGED, joyGetPos(0, &info));
}

TEST_F(JoystickQuery, StoppingSdlReleasesTheOpenJoysticks) {
    JOYINFO info;
    ASSERT_EQ(JOYERR_NOERROR, joyGetPos(0, &info));
    // This closes the handle that the call above opened, so the next query must open afresh.
    stopSdl();
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_JOYSTICK));
    // SDL starts again and finds no joystick; the old handle is not used.
    EXPECT_EQ(JOYERR_UNPLUGGED, joyGetPos(0, &info));
}

} // namespace
