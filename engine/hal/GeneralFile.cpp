/*
 * Implements a native file over a buffered stdio handle, which is null while the file is closed.
 * fopen joins the directory and name kept by the base class and takes ownership of the handle;
 * closeHandle gives it up for both fclose and the destructor. Most failures go through fail, which
 * logs and then throws. Closing and syncing use the fileCalls table, while reading, writing and
 * seeking call the library directly.
 */
#include "hal/GeneralFile.h"

#include "core/Debug.h"
#include "core/MemoryManager.h"
#include "hal/FileCalls.h"
#include "hal/HALException.h"

#include <climits>
#include <cstring>
#include <string>
#include <sys/types.h>

namespace HAL {

namespace {

const int FILE_LEVEL = core::Debug::LEVEL_FILES;

// The log line brings its own newline and is passed as an argument, so a percent sign in it is not
// read as a format.
[[noreturn]] void fail(const char* logLine, const char* message) {
    core::Debug::log(core::Debug::LEVEL_ERROR, "%s", logLine);
    throw HALException(message);
}

} // namespace

GeneralFile::GeneralFile(const core::String& path, const core::String& mode)
    : File(path, mode), file(nullptr) {}

// Uses closeHandle instead of fclose, because an exception leaving a destructor would end the
// process.
GeneralFile::~GeneralFile() {
    if (file && !closeHandle())
        core::Debug::log(core::Debug::LEVEL_ERROR, "GeneralFile::fclose failed\n");
}

// Needs an open file; callers test the handle first.
bool GeneralFile::closeHandle() {
    // The handle is gone after fclose whatever it reports.
    std::FILE* handle = file;
    file = nullptr;
    if (fileCalls.fclose(handle) != 0)
        return false;
    core::Debug::log(FILE_LEVEL, "GeneralFile::fclose ok\n");
    return true;
}

void GeneralFile::fopen() {
    // Reopening closes the old handle first; if that fails, the exception comes before the new
    // open and the object is left closed.
    if (file)
        fclose();
    int directoryLength = static_cast<int>(std::strlen(directory.c_str()));
    int nameLength = static_cast<int>(std::strlen(name.c_str()));
    core::MemoryManager* memory = core::MemoryManager::get();
    // Room for both parts and the terminator: data/ and a.txt need 5 + 5 + 1 = 11 bytes, with the
    // zero at index 10.
    char* path = static_cast<char*>(memory->hwMemAlloc(
        static_cast<long long>(directoryLength) + nameLength + 1, "HAL::GeneralFile::fopen", 42));
    std::memcpy(path, directory.c_str(), static_cast<size_t>(directoryLength));
    std::memcpy(path + directoryLength, name.c_str(), static_cast<size_t>(nameLength));
    path[directoryLength + nameLength] = 0;

    file = std::fopen(path, mode.c_str());
    if (file) {
        core::Debug::log(FILE_LEVEL, "GeneralFile::fopen : %s ok\n", path);
        memory->free(&path, "HAL::GeneralFile::fopen", 53);
        return;
    }
    // Copies the path into the message before the buffer is freed.
    std::string message = std::string("GeneralFile: can not open the file") + " : " + path;
    memory->free(&path, "HAL::GeneralFile::fopen", 63);
    core::Debug::log(core::Debug::LEVEL_ERROR, "%s\n", message.c_str());
    throw HALException(message.c_str());
}

int GeneralFile::fread(void* buffer, int size) {
    if (!file || size <= 0)
        return 0;
    core::Debug::log(FILE_LEVEL, "GeneralFile::fread %d bytes\n", size);
    // An element size of 1 makes the result a byte count; it is below size at the end of the file
    // or on a read error.
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(size), file));
}

void GeneralFile::fwrite(const void* data, int size) {
    if (size <= 0)
        return;
    // One element of size bytes, so the result is 1 only when all of them were accepted.
    if (!file || std::fwrite(data, static_cast<size_t>(size), 1, file) != 1)
        fail("GeneralFile::fwrite failed\n", "GeneralFile: file write failed");
    core::Debug::log(FILE_LEVEL, "GeneralFile::fwrite %d bytes\n", size);
}

int GeneralFile::fsize() {
    // Each step runs only if the earlier ones succeeded. In a 100-byte file at position 10, start
    // is 0, end is 100, the position returns to 10 and the result is 100.
    bool ok = file != nullptr;
    off_t position = ok ? ftello(file) : -1;
    off_t start = -1, end = -1;
    ok = ok && position >= 0;
    ok = ok && fseeko(file, 0, SEEK_SET) == 0 && (start = ftello(file)) >= 0;
    ok = ok && fseeko(file, 0, SEEK_END) == 0 && (end = ftello(file)) >= 0;
    // Back to where the caller was, also after a failed step.
    if (position >= 0 && fseeko(file, position, SEEK_SET) != 0)
        ok = false;
    if (!ok || end < start || end - start > INT_MAX)
        fail("GeneralFile::fsize failed\n", "GeneralFile: file size reading failed");
    int size = static_cast<int>(end - start);
    core::Debug::log(FILE_LEVEL, "GeneralFile::fsize = %d bytes\n", size);
    return size;
}

void GeneralFile::fsetpos(int position) {
    if (!file || position < 0 || fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0)
        fail("GeneralFile::fsetpos failed\n", "GeneralFile: file set position failed");
    core::Debug::log(FILE_LEVEL, "GeneralFile::fsetpos ok\n");
}

int GeneralFile::fgetpos() {
    off_t position = file ? ftello(file) : -1;
    // A closed file and a failed ftello both arrive here as a negative position.
    if (position < 0 || position > INT_MAX)
        fail("GeneralFile::fgetpos failed\n", "GeneralFile: get file position failed");
    core::Debug::log(FILE_LEVEL, "GeneralFile::fgetpos = %d ok\n", static_cast<int>(position));
    return static_cast<int>(position);
}

std::FILE* GeneralFile::getHandle() {
    // The object still owns the handle and will close it, so a caller must not.
    return file;
}

void GeneralFile::fsync() {
    // The order matters: fflush hands the library's buffer to the system, and only then can fsync
    // push those bytes to the device.
    if (!file || fileCalls.fflush(file) != 0 || fileCalls.fsync(fileno(file)) != 0)
        fail("GeneralFile::fsync failed\n", "GeneralFile: file sync failed");
    core::Debug::log(FILE_LEVEL, "GeneralFile::fsync ok\n");
}

void GeneralFile::fclose() {
    // Closing a closed file does nothing.
    if (file && !closeHandle())
        fail("GeneralFile::fclose failed\n", "HAL: can not close the file");
}

bool GeneralFile::isOpen() {
    return file != nullptr;
}

} // namespace HAL
