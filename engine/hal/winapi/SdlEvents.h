#pragma once

// Seam between the message queue and the code that turns SDL events into window messages.
// For use inside the platform layer only.

#include <SDL.h>

namespace winapi {

// Called by PeekMessageW for every SDL event it takes; posts the matching messages and
// returns true when it handled the event. An SDL_QUIT that it leaves becomes WM_QUIT.
typedef bool (*EventTranslator)(const SDL_Event& event);

// Replaces the translator; null removes it.
void setEventTranslator(EventTranslator translator);

} // namespace winapi
