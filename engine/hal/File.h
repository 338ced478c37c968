#pragma once

#include "core/Object.h"
#include "core/String.h"

#include <cstdio>

namespace HAL {

// A native file: a path split into directory and name, and a runtime-library open mode.
class File : public core::Object {
public:
    // Backslashes become slashes; the directory keeps its last slash.
    File(const core::String& path, const core::String& mode);
    virtual ~File();

    // Opens the file; failure throws HAL::HALException.
    virtual void fopen() = 0;
    // Bytes read; a size of 0 or less reads nothing.
    virtual int fread(void* buffer, int size) = 0;
    // Writes all bytes or throws; a size of 0 or less writes nothing.
    virtual void fwrite(const void* data, int size) = 0;
    // Size in bytes; the position stays where it was.
    virtual int fsize() = 0;
    virtual void fsetpos(int position) = 0;
    virtual int fgetpos() = 0;
    virtual std::FILE* getHandle() = 0;
    // Flushes the buffered bytes and waits until the storage device holds them;
    // failure throws HAL::HALException.
    virtual void fsync() = 0;
    // Closes the file; the handle is gone afterwards even when closing fails.
    virtual void fclose() = 0;
    virtual bool isOpen() = 0;

    // A closed HAL::GeneralFile from the memory manager.
    static File* createFileHandle(const core::String& path, const core::String& mode);
    // Renames the file source over target, then waits until the storage device holds
    // the target's folder, so the new name survives a power loss. A folder that cannot
    // be opened fails before the rename; any failure throws HAL::HALException.
    static void replace(const core::String& source, const core::String& target);

    core::String name;
    core::String mode;
    core::String directory;
};

} // namespace HAL
