#pragma once

// SDL starts lazily on first use of a subsystem and stops with the engine.

#include <cstdint>

namespace winapi {

// Starts the SDL subsystems in `subsystems` (SDL_INIT_* flags) unless running already.
// False when SDL cannot start them.
bool requireSdl(std::uint32_t subsystems);

// Runs the registered stop handlers (last registered first), then stops SDL; the next
// use starts it again.
void stopSdl();

// Registers a handler that releases SDL objects before SDL stops. Registering the same
// handler again does nothing.
void addSdlStopHandler(void (*handler)());

} // namespace winapi
