#pragma once

namespace core {

// Where the debug log's texts go besides its stream. The platform layer
// points these at its own debugger and console output.
class DebugOutput {
public:
    typedef void (*Function)(const char* text, int length);

    // Debugger output; by default standard error.
    static Function debugger;
    // Console output; by default standard output. Null when there is none.
    static Function console;

    // Passes the text to both outputs that are set. A length of 0 writes nothing.
    static void write(const char* text, int length);

    static void writeStandardError(const char* text, int length);
    static void writeStandardOutput(const char* text, int length);
};

} // namespace core
