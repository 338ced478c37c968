#pragma once

#include "core/Ref.h"
#include "core/Stream.h"

#include <cstdarg>

namespace core {

// The debug log: one print operation with a level bit and a printf format.
// Level bits: 1 errors, 2 warnings, 4 loading, 8 start and stop, 0x10 memory
// manager, 0x100 platform layer, 0x200 platform files, 0x1000 renderer,
// 0x10000 framework, 0x100000 the log's stream switch, 0x400000 allocations,
// 0x800000 frees, 0xe00000 free-block merges.
class Debug {
public:
    enum { TEXT_SIZE = 2048, MAX_MESSAGE_LENGTH = 2040 };

    Debug();
    ~Debug();

    // Written when the mask and the level share a bit, or the level has bit 1 or 2.
    void print(int level, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;

    // Writes one prefix or message to the outputs.
    void writePrefix(const char* text);

    // Sets the output stream; null switches it off (logged at level 0x100000).
    void setOutputFile(Stream* stream);

    // Prints through the engine globals' log, when there is one.
    static void log(int level, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    Ref<Stream> outputStream;
    int errorCount;
    int warningCount;
    int lineCount;
    int levelMask;
    char text[TEXT_SIZE];

private:
    Debug(const Debug&) = delete;
    Debug& operator=(const Debug&) = delete;

    bool passes(int level) const { return (levelMask & level) != 0 || (level & 3) != 0; }
    void vprint(int level, const char* format, va_list args);
    void write(const char* text, int length);

    bool writingStream;
};

} // namespace core
