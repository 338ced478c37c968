#pragma once

#include "core/Ref.h"
#include "core/Stream.h"

#include <cstdarg>

namespace core {

// The debug log: one print operation with a level bit and a printf format.
class Debug {
public:
    enum { TEXT_SIZE = 2048, MAX_MESSAGE_LENGTH = 2040 };

    // Level bits. Errors and warnings are always written.
    enum Level {
        LEVEL_ERROR = 0x1,
        LEVEL_WARNING = 0x2,
        LEVEL_LOADING = 0x4,    // mounts, scenes, images, the level catalogue, frame rate
        LEVEL_START_STOP = 0x8, // engine start and stop
        LEVEL_MEMORY = 0x10,    // memory manager start
        LEVEL_PLATFORM = 0x100, // console, sleep, window and full screen
        LEVEL_FILES = 0x200,    // platform files
        LEVEL_RENDERER = 0x1000,
        LEVEL_FRAMEWORK = 0x10000,
        LEVEL_LOG_STREAM = 0x100000, // the log's own stream switch
        LEVEL_ALLOCATIONS = 0x400000,
        LEVEL_FREES = 0x800000,
        LEVEL_MERGES = 0xe00000 // free-block merges: selected by 0x200000, 0x400000 or 0x800000
    };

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

    bool passes(int level) const {
        return (levelMask & level) != 0 || (level & 3) != 0;
    }
    void vprint(int level, const char* format, va_list args);
    void write(const char* text, int length);

    bool writingStream;
};

} // namespace core
