#pragma once

// SDL events into window messages, and what the window code shares with that translation.
// For use inside the platform layer only.

#include "hal/winapi/Types.h"

#include <SDL.h>

namespace winapi {

// Posts the messages of one SDL event for its window; false for events it leaves to the
// queue (SDL_QUIT) or drops.
bool translateWindowEvent(const SDL_Event& event);

// The virtual-key code of an SDL key; 0 for a key without one.
WPARAM virtualKeyFromSdl(SDL_Keycode key);

// The key-state flags (MK_*) that mouse messages carry, as the translated events left them.
WPARAM currentKeyStateFlags();

// Window code state that the translation reads and changes.
HWND windowFromSdlId(std::uint32_t id);
HWND focusedWindow();
void setFocusedWindow(HWND window);
void setWindowMinimised(HWND window, bool minimised);
bool isWindowMinimised(HWND window);

} // namespace winapi
