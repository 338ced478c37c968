#include "hal/winapi/Constants.h"
#include "hal/winapi/Joystick.h"
#include "hal/winapi/Sdl.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace winapi;

namespace {

class JoystickQuery : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(requireSdl(SDL_INIT_JOYSTICK));
        index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 3, 8, 0);
        ASSERT_EQ(0, index) << SDL_GetError();
        stick = SDL_JoystickOpen(index);
        ASSERT_NE(nullptr, stick);
    }
    void TearDown() override {
        if (stick)
            SDL_JoystickClose(stick);
        if (index >= 0 && SDL_WasInit(SDL_INIT_JOYSTICK))
            SDL_JoystickDetachVirtual(index);
    }
    int index = -1;
    SDL_Joystick* stick = nullptr;
};

TEST_F(JoystickQuery, ReportsAxesAsUnsignedPositionsAndButtonsAsBits) {
    SDL_JoystickSetVirtualAxis(stick, 0, -32768);
    SDL_JoystickSetVirtualAxis(stick, 1, 32767);
    SDL_JoystickSetVirtualAxis(stick, 2, 0);
    SDL_JoystickSetVirtualButton(stick, 0, 1);
    SDL_JoystickSetVirtualButton(stick, 7, 1);
    JOYINFO info = {};
    ASSERT_EQ(JOYERR_NOERROR, joyGetPos(0, &info));
    EXPECT_EQ(0u, info.wXpos);
    EXPECT_EQ(65535u, info.wYpos);
    EXPECT_EQ(32768u, info.wZpos);
    EXPECT_EQ(0x81u, info.wButtons);
}

TEST_F(JoystickQuery, MissingOrDetachedJoysticksAreUnplugged) {
    JOYINFO info;
    EXPECT_EQ(JOYERR_UNPLUGGED, joyGetPos(1, &info));
    EXPECT_EQ(JOYERR_PARMS, joyGetPos(4, &info));
    EXPECT_EQ(JOYERR_PARMS, joyGetPos(0, nullptr));
    ASSERT_EQ(JOYERR_NOERROR, joyGetPos(0, &info));
    SDL_JoystickClose(stick);
    stick = nullptr;
    SDL_JoystickDetachVirtual(index);
    index = -1;
    EXPECT_EQ(JOYERR_UNPLUGGED, joyGetPos(0, &info));
}

TEST_F(JoystickQuery, StoppingSdlReleasesTheOpenJoysticks) {
    JOYINFO info;
    ASSERT_EQ(JOYERR_NOERROR, joyGetPos(0, &info));
    SDL_JoystickClose(stick);
    stick = nullptr;
    stopSdl();
    index = -1;
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_JOYSTICK));
    // SDL starts again and finds no joystick; the old handle is not used.
    EXPECT_EQ(JOYERR_UNPLUGGED, joyGetPos(0, &info));
}

} // namespace
