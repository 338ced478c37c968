/*
 * Splits a path into directory and name for a native file, hands out the concrete file object, and
 * puts a finished file in another's place. The constructor only records strings; opening is left
 * to the derived class. The static replace works on paths alone, through the fileCalls table, and
 * needs no File object.
 */
#include "hal/File.h"

#include "core/Debug.h"
#include "hal/FileCalls.h"
#include "hal/GeneralFile.h"
#include "hal/HALException.h"

#include <string>

namespace HAL {

File::File(const core::String& path, const core::String& openMode) : mode(openMode) {
    core::String normalized = path.normalizePath();
    // For data/a.txt the scan stops at 4, giving data/ and a.txt; without a slash it ends at -1
    // and directory stays unset.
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

void File::replace(const core::String& source, const core::String& target) {
    std::string folder = target.normalizePath().c_str();
    size_t slash = folder.rfind('/');
    // Target saves/a.dat gives saves/, and a bare a.dat gives the current folder.
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash + 1);
    int descriptor = fileCalls.openFolder(folder.c_str());
    if (descriptor < 0) {
        core::Debug::log(core::Debug::LEVEL_ERROR, "File::replace: cannot open the folder %s\n",
                         folder.c_str());
        throw HALException("File: folder open failed");
    }
    bool renamed = fileCalls.rename(source.c_str(), target.c_str()) == 0;
    bool synced = renamed && fileCalls.fsync(descriptor) == 0;
    // Closed before either throw below, so no failure leaks the descriptor.
    fileCalls.close(descriptor);
    if (!renamed) {
        core::Debug::log(core::Debug::LEVEL_ERROR, "File::replace: cannot rename %s to %s\n", source.c_str(),
                         target.c_str());
        throw HALException("File: rename failed");
    }
    // The rename has already taken effect here; the exception does not undo it.
    if (!synced) {
        core::Debug::log(core::Debug::LEVEL_ERROR, "File::replace: cannot sync the folder %s\n",
                         folder.c_str());
        throw HALException("File: folder sync failed");
    }
}

} // namespace HAL
