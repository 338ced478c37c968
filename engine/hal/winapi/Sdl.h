#pragma once

// SDL starts lazily on first use of a subsystem and stops with the engine.

#include <cstdint>

namespace winapi {

// Starts the SDL subsystems in `subsystems` (SDL_INIT_* flags) unless running already.
// False when SDL cannot start them. Video is refused, with a logged error, when no
// display is reachable and SDL would fall back to a driver that shows nothing; asking
// for a driver with SDL_VIDEODRIVER (as the tests do with "offscreen") is honoured.
bool requireSdl(std::uint32_t subsystems);

// Runs the registered stop handlers (last registered first), then stops SDL; the next
// use starts it again.
void stopSdl();

// Registers a handler that releases SDL objects before SDL stops. Registering the same
// handler again does nothing.
void addSdlStopHandler(void (*handler)());

} // namespace winapi
