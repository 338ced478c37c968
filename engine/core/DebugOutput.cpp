#include "core/DebugOutput.h"

#include "hal/System.h"

#include <cstdio>

namespace core {

// The platform layer's output writes the debugger and, once it is open, the console.
DebugOutput::Function DebugOutput::debugger = &HAL::debugOutput;
DebugOutput::Function DebugOutput::console = nullptr;

void DebugOutput::write(const char* text, int length) {
    if (length <= 0)
        return;
    if (debugger)
        debugger(text, length);
    if (console)
        console(text, length);
}

void DebugOutput::writeStandardError(const char* text, int length) {
    std::fwrite(text, 1, static_cast<size_t>(length), stderr);
}

void DebugOutput::writeStandardOutput(const char* text, int length) {
    std::fwrite(text, 1, static_cast<size_t>(length), stdout);
    std::fflush(stdout);
}

} // namespace core
