#pragma once

// The multimedia joystick query over SDL joysticks 0 to 3.

#include "hal/winapi/Types.h"

namespace winapi {

struct JOYINFO {
    UINT wXpos; // 0 to 65535
    UINT wYpos;
    UINT wZpos;
    UINT wButtons; // bit n: button n + 1 is down
};

const UINT JOYSTICKID1 = 0;
const UINT JOYSTICKID2 = 1;

// Reads joystick `id` (0 to 3): JOYERR_NOERROR, JOYERR_PARMS for a bad id or record,
// JOYERR_UNPLUGGED when no such joystick is attached.
MMRESULT joyGetPos(UINT id, JOYINFO* info);

} // namespace winapi
