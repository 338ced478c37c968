#pragma once

#include <string>
#include <vector>

#include "core/DebugOutput.h"

namespace movra_test {

// Records every text the debug log writes to its outputs while it exists;
// the debugger and console outputs are switched off meanwhile.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Each write as it came: a prefix and its message are two writes.
    const std::vector<std::string>& writes() const { return records; }
    // All writes joined.
    std::string text() const;
    bool contains(const std::string& part) const { return text().find(part) != std::string::npos; }
    void clear() { records.clear(); }

private:
    static void capture(const char* text, int length);
    static LogCapture* current;

    std::vector<std::string> records;
    LogCapture* previous;
    core::DebugOutput::Function savedDebugger;
    core::DebugOutput::Function savedConsole;
};

} // namespace movra_test
