/*
 * Filters log messages by level, formats them and sends them to the debugger and console outputs
 * and then to an optional stream. The instance print and the static log, which finds its object
 * through engineGlobals, both lead to vprint, and all output passes through write. The mask and
 * writingStream are changed while the stream works, so that logging from inside it cannot recurse.
 */
#include "core/Debug.h"

#include "core/DebugOutput.h"
#include "core/EngineGlobals.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace core {

namespace {

const char ERROR_PREFIX[] = " ERROR  |";
const char WARNING_PREFIX[] = "WARNING |";
const char TOO_LONG[] = "<too long debug string>\n";

} // namespace

Debug::Debug() : errorCount(0), warningCount(0), lineCount(1), levelMask(0), writingStream(false) {
    std::memset(text, 0, sizeof(text));
}

Debug::~Debug() {}

void Debug::print(int level, const char* format, ...) {
    if (!passes(level))
        return;
    va_list args;
    va_start(args, format);
    vprint(level, format, args);
    va_end(args);
}

void Debug::log(int level, const char* format, ...) {
    Debug* debug = engineGlobals ? engineGlobals->debug : nullptr;
    if (!debug || !debug->passes(level))
        return;
    va_list args;
    va_start(args, format);
    debug->vprint(level, format, args);
    va_end(args);
}

void Debug::vprint(int level, const char* format, va_list args) {
    if (!passes(level))
        return;
    // The error bit wins when a level has both: level 3 gets the error prefix and raises only
    // errorCount.
    if (level & 1) {
        writePrefix(ERROR_PREFIX);
        ++errorCount;
    } else if (level & 2) {
        writePrefix(WARNING_PREFIX);
        ++warningCount;
    }

    // Formatted locally: a message logged while this one is being written
    // (by the stream itself) must not overwrite it.
    char message[TEXT_SIZE];
    // Measuring uses up a va_list, so it runs on a copy and leaves args fresh for the real
    // formatting below.
    va_list measure;
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // At most 2040 characters and the closing 0 fit the 2048 byte buffer. A longer message, or one
    // that fails to format, is replaced whole and not cut.
    if (length < 0 || length > MAX_MESSAGE_LENGTH) {
        length = static_cast<int>(sizeof(TOO_LONG) - 1);
        std::memcpy(message, TOO_LONG, sizeof(TOO_LONG));
    } else {
        std::vsnprintf(message, sizeof(message), format, args);
    }
    std::memcpy(text, message, static_cast<size_t>(length) + 1);

    write(message, length);
    ++lineCount;
}

void Debug::writePrefix(const char* prefix) {
    write(prefix, static_cast<int>(std::strlen(prefix)));
}

void Debug::write(const char* data, int length) {
    DebugOutput::write(data, length);
    // The stream's own messages skip the stream, so a failing stream cannot
    // write into itself again.
    if (!outputStream || writingStream)
        return;
    int savedMask = levelMask;
    // With the mask at 0, only errors and warnings logged by the stream still pass, and
    // writingStream keeps those to the debugger and console.
    levelMask = 0;
    writingStream = true;
    try {
        outputStream->write(data, length);
    } catch (...) {
        // A failing output is ignored, like the debugger's.
    }
    writingStream = false;
    levelMask = savedMask;
}

void Debug::setOutputFile(Stream* stream) {
    // Printed before the switch, so the old stream still receives this last message.
    if (!stream)
        print(LEVEL_LOG_STREAM, "Debug: setOutputFile: debug disabled\n");
    outputStream = stream;
}

} // namespace core
