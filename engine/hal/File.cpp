#include "hal/File.h"

#include "hal/GeneralFile.h"

namespace HAL {

File::File(const core::String& path, const core::String& openMode) : mode(openMode) {
    core::String normalized = path.normalizePath();
    int slash = normalized.length() - 1;
    while (slash >= 0 && normalized[slash] != '/')
        --slash;
    if (slash < 0) {
        name = normalized;
    } else {
        directory = normalized.substring(0, slash);
        name = normalized.substring(slash + 1);
    }
}

File::~File() {}

File* File::createFileHandle(const core::String& path, const core::String& mode) {
    return new ("HAL::File::createFileHandle", 213) GeneralFile(path, mode);
}

} // namespace HAL
