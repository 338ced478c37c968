#pragma once

namespace render {

// The M3G scene-file reader. Its error reporting is shared by every loader.
class M3G_Loader {
public:
    // Logs "Parse error" at the error level and throws core::IOException with
    // the message and an empty stream name.
    [[noreturn]] static void parseError(const char* message);
    // Logs "Parse warning" at the warning level; loading goes on.
    static void parseWarning(const char* message);
};

} // namespace render
