#pragma once

#include "hal/File.h"

namespace HAL {

// A file over the runtime library's buffered files, with 64-bit positions underneath.
// Positions and sizes of 2 GiB or more are failures.
class GeneralFile : public File {
public:
    GeneralFile(const core::String& path, const core::String& mode);
    // Closes a file that is still open; a failure is logged, never thrown.
    ~GeneralFile() override;

    void fopen() override;
    int fread(void* buffer, int size) override;
    void fwrite(const void* data, int size) override;
    int fsize() override;
    void fsetpos(int position) override;
    int fgetpos() override;
    std::FILE* getHandle() override;
    void fsync() override;
    void fclose() override;
    bool isOpen() override;

    std::FILE* file;

private:
    // Closes and forgets the handle; false when the runtime library reports a failure.
    bool closeHandle();
};

} // namespace HAL
