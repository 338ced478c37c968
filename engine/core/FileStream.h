#pragma once

#include "core/Ref.h"
#include "core/Stream.h"
#include "core/String.h"

namespace HAL {
class File;
}

namespace core {

// A stream over a native file of the platform layer, opened with a stdio mode
// ("rb" or "wb"). Reads are all or nothing; a negative count does nothing.
class FileStream : public Stream {
public:
    // Opens the file at once; a file that cannot be opened throws the platform
    // layer's exception and no stream is made.
    FileStream(const String& name, const String& mode);
    ~FileStream() override;

    int write(const void* data, int n) override;
    int read(void* buffer, int n) override;
    int peek(void* buffer, int n) override;
    void setSeek(int position) override;
    void close() override;
    int getSeek() override;
    int getRemaining() override;
    String getName() override;
    // Flushes and syncs the native file; a failure throws the platform layer's exception.
    void sync() override;

    // The name the stream reports (the file system gives the name asked for).
    void setName(const String& newName) { name = newName; }

private:
    bool isOpen() const;

    String name;
    Ref<HAL::File> file;
    int position;
};

} // namespace core
