/*
 * Diverts the debug log's output into a list of strings for as long as a capture lives. The log
 * takes a plain function pointer, so the static callback finds its object through a shared pointer
 * to the newest capture.
 */
#include "support/LogCapture.h"

namespace movra_test {

LogCapture* LogCapture::current = nullptr;

LogCapture::LogCapture()
    : previous(current), savedDebugger(core::DebugOutput::debugger),
      savedConsole(core::DebugOutput::console) {
    current = this;
    core::DebugOutput::debugger = &LogCapture::capture;
    core::DebugOutput::console = nullptr;
}

// Captures may nest, and must then end in reverse order for the saved values to be right.
LogCapture::~LogCapture() {
    current = previous;
    core::DebugOutput::debugger = savedDebugger;
    core::DebugOutput::console = savedConsole;
}

std::string LogCapture::text() const {
    std::string all;
    for (const std::string& record : records)
        all += record;
    return all;
}

void LogCapture::capture(const char* text, int length) {
    if (current)
        current->records.emplace_back(text, static_cast<size_t>(length));
}

} // namespace movra_test
