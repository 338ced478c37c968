/*
 * Wraps the system services the engine needs: clock, debug text, console, message pump, sleep and
 * current directory. The clock keeps one shared scale, set by initClock and read by getTimeMs;
 * until it is set, or after a failed counter read, time comes from the tick count. The other
 * functions keep no state of their own between calls.
 */
#include "hal/System.h"

#include "core/Debug.h"
#include "core/StringPoolElement.h"
#include "hal/HALException.h"
#include "hal/winapi/Clock.h"
#include "hal/winapi/Console.h"
#include "hal/winapi/Constants.h"
#include "hal/winapi/Directory.h"
#include "hal/winapi/Errors.h"
#include "hal/winapi/Messages.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace HAL {

namespace {

// Seconds per performance-counter tick; not above 0: read the tick count.
float secondsPerTick = -1.0f;

const int OUTPUT_UNITS = 1024;
const int MESSAGES_PER_CALL = 10;
const winapi::DWORD DIRECTORY_UNITS = 1024;
const winapi::DWORD MAX_DIRECTORY_UNITS = 1 << 20;

} // namespace

void initClock() {
    // Reset first, so a failed query leaves the tick count in use.
    secondsPerTick = -1.0f;
    winapi::LARGE_INTEGER frequency;
    if (winapi::QueryPerformanceFrequency(&frequency) && frequency.QuadPart != 0)
        secondsPerTick = static_cast<float>(1.0 / static_cast<double>(frequency.QuadPart));
}

unsigned int getTimeMs() {
    if (secondsPerTick > 0.0f) {
        winapi::LARGE_INTEGER count;
        if (winapi::QueryPerformanceCounter(&count) && count.QuadPart != 0) {
            // Scaled to milliseconds while still an integer: count 5,000,000 at 1,000,000 ticks a
            // second gives 5,000,000,000 * 0.000001, about 5000 ms.
            double ms = static_cast<double>(count.QuadPart * 1000) * static_cast<double>(secondsPerTick);
            // Going through long long lets the value wrap at 32 bits, after about 49.7 days;
            // converting a too large double straight to unsigned int would be undefined.
            return static_cast<unsigned int>(static_cast<long long>(ms));
        }
        // Later calls skip the counter too, until initClock runs again.
        secondsPerTick = -1.0f;
    }
    return winapi::GetTickCount();
}

void debugOutput(const char* text, int length) {
    if (!text || length <= 0)
        return;
    // On this platform the debugger output is the terminal too: a text goes to the
    // console while it is open, else to the debugger, never to both.
    winapi::HANDLE console = winapi::GetStdHandle(winapi::STD_OUTPUT_HANDLE);
    // The extra unit stays zero and ends the text for OutputDebugStringW, which takes no length.
    winapi::WCHAR buffer[OUTPUT_UNITS + 1];
    // A text of 2500 bytes goes out as 1024, 1024 and 452.
    for (int start = 0; start < length; start += OUTPUT_UNITS) {
        int count = length - start < OUTPUT_UNITS ? length - start : OUTPUT_UNITS;
        std::memset(buffer, 0, sizeof buffer);
        // The cast prevents sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
        for (int i = 0; i < count; ++i)
            buffer[i] = static_cast<unsigned char>(text[start + i]);
        if (console) {
            winapi::DWORD written = 0;
            winapi::WriteConsoleW(console, buffer, static_cast<winapi::DWORD>(count), &written, nullptr);
        } else {
            winapi::OutputDebugStringW(buffer);
        }
    }
}

void createConsoleWindow() {
    // Access denied from AttachConsole means the process already has a console, which counts as
    // success. The error must be read before another call can change it; a new console is the last
    // resort.
    if (winapi::AttachConsole(winapi::ATTACH_PARENT_PROCESS) ||
        winapi::GetLastError() == winapi::ERROR_ACCESS_DENIED || winapi::AllocConsole())
        core::Debug::log(core::Debug::LEVEL_PLATFORM, "HAL::createConsoleWindow ok\n");
    else
        core::Debug::log(core::Debug::LEVEL_WARNING, "HAL::createConsoleWindow failed\n");
}

bool processMessages() {
    winapi::MSG msg;
    // The limit keeps a flood of messages from holding the caller; the rest wait for the next
    // call.
    for (int dispatched = 0; dispatched < MESSAGES_PER_CALL; ++dispatched) {
        if (!winapi::PeekMessageW(&msg, nullptr, 0, 0, winapi::PM_REMOVE))
            return true;
        // The quit message is already off the queue, so the caller has to act on this false.
        if (msg.message == winapi::WM_QUIT)
            return false;
        winapi::TranslateMessage(&msg);
        winapi::DispatchMessageW(&msg);
    }
    return true;
}

void sleep(int milliseconds) {
    core::Debug::log(core::Debug::LEVEL_PLATFORM, "HAL::sleep %d ms\n", milliseconds);
    // A negative value cast to DWORD would be a huge wait, and -1 would never end; both become 0.
    winapi::Sleep(milliseconds > 0 ? static_cast<winapi::DWORD>(milliseconds) : 0);
}

core::String getCurrentDirectory() {
    core::String result("/");
    std::unique_ptr<winapi::WCHAR, void (*)(void*)> buffer(nullptr, std::free);
    winapi::DWORD size = DIRECTORY_UNITS;
    winapi::DWORD length = 0;
    // A longer directory gets one more try with a buffer of the size the query asks for.
    for (int attempt = 0; attempt < 2; ++attempt) {
        buffer.reset(static_cast<winapi::WCHAR*>(std::calloc(size, sizeof(winapi::WCHAR))));
        length = buffer ? winapi::GetCurrentDirectoryW(size, buffer.get()) : 0;
        // On success the length excludes the terminator; when the buffer is too small it is the
        // size needed, terminator included. A directory of 1500 units first returns 1501, then
        // 1500 with the larger buffer.
        if (length < size || length > MAX_DIRECTORY_UNITS)
            break;
        size = length;
    }
    // Catches a failed allocation or query, a directory over the limit, and one that grew between
    // the two tries.
    if (length == 0 || length >= size) {
        core::Debug::log(core::Debug::LEVEL_ERROR, "HAL::getCurrentDirectory failed\n");
        throw HALException("HAL: can not read the current directory");
    }
    // The units with their terminator; setUnits puts the mark in front.
    result.element->setUnits(buffer.get(), static_cast<int>((length + 1) * sizeof(winapi::WCHAR)));
    buffer.reset();
    result += "/";
    return result.normalizePath();
}

} // namespace HAL
