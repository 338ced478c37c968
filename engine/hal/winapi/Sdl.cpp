#include "hal/winapi/Sdl.h"

#include "core/Debug.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace winapi {

namespace {

std::vector<void (*)()>& stopHandlers() {
    static std::vector<void (*)()> handlers;
    return handlers;
}

const char NO_DISPLAY[] = "HAL: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                          "set SDL_VIDEODRIVER=offscreen to run without one\n";

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && value[0] != 0;
}

// SDL falls back to a driver that shows nothing when no display is reachable; only a
// caller that asks for such a driver gets it.
bool showsNothing(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

} // namespace

bool requireSdl(std::uint32_t subsystems) {
    if (SDL_WasInit(subsystems) == subsystems)
        return true;
    // Closing the window is WM_CLOSE; only a signal quits by itself.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(subsystems) != 0)
        return false;
    if ((subsystems & SDL_INIT_VIDEO) && !isSet("SDL_VIDEODRIVER") &&
        showsNothing(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetError("%s", NO_DISPLAY);
        core::Debug::log(core::Debug::LEVEL_ERROR, "%s", NO_DISPLAY);
        return false;
    }
    return true;
}

void stopSdl() {
    std::vector<void (*)()>& handlers = stopHandlers();
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
        (*it)();
    if (SDL_WasInit(0) != 0)
        SDL_Quit();
}

void addSdlStopHandler(void (*handler)()) {
    std::vector<void (*)()>& handlers = stopHandlers();
    if (handler && std::find(handlers.begin(), handlers.end(), handler) == handlers.end())
        handlers.push_back(handler);
}

} // namespace winapi
