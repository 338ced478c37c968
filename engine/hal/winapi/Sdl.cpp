#include "hal/winapi/Sdl.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace winapi {

namespace {

std::vector<void (*)()>& stopHandlers() {
    static std::vector<void (*)()> handlers;
    return handlers;
}

} // namespace

bool requireSdl(std::uint32_t subsystems) {
    if (SDL_WasInit(subsystems) == subsystems)
        return true;
    // Closing the window is WM_CLOSE; only a signal quits by itself.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    return SDL_InitSubSystem(subsystems) == 0;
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
