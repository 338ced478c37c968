#include "core/DebugOutput.h"

#include <cstdio>

namespace core {

DebugOutput::Function DebugOutput::debugger = &DebugOutput::writeStandardError;
DebugOutput::Function DebugOutput::console = &DebugOutput::writeStandardOutput;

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
