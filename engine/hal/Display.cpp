/*
 * Keeps a window's description and registers it for lookup. The constructor copies the descriptor,
 * leaves the GL handles null and adds the object to the globals' display list; the destructor
 * takes it off, and find searches that list by window handle.
 */
#include "hal/Display.h"

#include "core/EngineGlobals.h"
#include "hal/Win32Display.h"

namespace HAL {

namespace {

// Null before the engine start and after the stop; callers check for it, so a Display can outlive
// the list.
core::Vector<Display*>* displayList() {
    return core::engineGlobals ? core::engineGlobals->displays : nullptr;
}

} // namespace

Display::Display(const DisplayDescriptor& descriptor)
    : window(descriptor.window), dc(descriptor.dc), x(descriptor.x), y(descriptor.y), width(descriptor.width),
      height(descriptor.height), bitsPerPixel(descriptor.bitsPerPixel), title(descriptor.title),
      windowedMode(descriptor.windowedMode), showCursor(descriptor.showCursor), glDC(nullptr),
      glWindow(nullptr), glContext(nullptr) {
    if (core::Vector<Display*>* list = displayList())
        list->push_back(this);
}

Display::~Display() {
    if (core::Vector<Display*>* list = displayList()) {
        for (int i = 0; i < list->size; ++i) {
            if ((*list)[i] == this) {
                list->erase(i);
                break;
            }
        }
    }
}

void Display::setFullscreen(bool, int) {}

Display* Display::createDisplayHandle(const DisplayDescriptor& descriptor) {
    return new ("HAL::Display::createDisplayHandle", 310) Win32Display(descriptor);
}

Display* Display::find(winapi::HWND window) {
    core::Vector<Display*>* list = displayList();
    // A null window is turned away because displays that have no window hold null too and would
    // match.
    if (!list || !window)
        return nullptr;
    for (int i = 0; i < list->size; ++i)
        if ((*list)[i]->window == window)
            return (*list)[i];
    return nullptr;
}

} // namespace HAL
