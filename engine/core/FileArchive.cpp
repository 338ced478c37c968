/*
 * Serves files from one native folder by putting base in front of each name. Names are checked
 * with FileSystem::isSafeName before they reach the disk. Opening goes through FileStream,
 * replacing through HAL::File, and looking up and removing through std::filesystem.
 */
#include "core/FileArchive.h"

#include "core/FileStream.h"
#include "core/FileSystem.h"
#include "core/IOException.h"
#include "hal/File.h"
#include "hal/HALException.h"

#include <filesystem>
#include <system_error>

namespace core {

namespace fs = std::filesystem;

// Base and name are joined with nothing between them, so a folder's base must bring its own
// separator: "data/" and "a.txt" give "data/a.txt".
FileArchive::FileArchive(const String& base, bool writable) : base(base), writable(writable ? 1 : 0) {}

FileArchive::~FileArchive() {}

void FileArchive::openFile(Ref<Stream>& stream, const String& name, int flags) {
    const char* mode;
    if (flags == READ)
        mode = "rb";
    else if (flags == WRITE)
        mode = "wb";
    else
        throw IOException("FileArchive::openFile: Unsupported openFlags", base);
    if (!FileSystem::isSafeName(name))
        throw IOException("FileArchive::openFile: Name leaves the archive folder", name);

    Ref<FileStream> file =
        new ("core::FileArchive::openFile", __LINE__) FileStream(base + name, String(mode));
    // The stream was opened under the full path; from here on it reports the archive name. The
    // caller's reference is set last, so a failed open leaves it as it was.
    file->setName(name);
    stream = file.get();
}

bool FileArchive::exists(const String& name, int flags) {
    if (flags != READ && flags != WRITE)
        throw IOException("FileArchive::exists: Unsupported openFlags", base);
    if (!FileSystem::isSafeName(name))
        throw IOException("FileArchive::exists: Name leaves the archive folder", name);
    // A read-only archive answers false here instead of throwing, which lets FileSystem::resolve
    // pass over it and try the next mount.
    if (flags == WRITE && !writable)
        return false;

    String fullName = base + name;
    std::error_code error;
    fs::path path(fullName.c_str());
    fs::file_status status = fs::status(path, error);

    if (flags == WRITE && status.type() == fs::file_type::not_found) {
        // A new file can be made where its folder is.
        fs::path folder = path.parent_path();
        // A bare name with an empty base has no parent path; that means the current directory, so
        // it counts as present.
        return folder.empty() || fs::is_directory(folder, error);
    }
    // Only regular files count; folders and missing names are asked no further.
    if (status.type() != fs::file_type::regular)
        return false;

    // "r+b" opens for writing without creating or truncating.
    try {
        // The status alone does not tell whether the file may be opened, so it is really opened
        // and closed again at once. Any exception means no.
        Ref<FileStream> probe = new ("core::FileArchive::exists", __LINE__)
            FileStream(fullName, String(flags == WRITE ? "r+b" : "rb"));
    } catch (...) {
        return false;
    }
    return true;
}

String FileArchive::getName() {
    return base;
}

void FileArchive::replaceFile(const String& source, const String& target) {
    if (!writable)
        throw IOException("FileArchive::replaceFile: Archive is not writable", base);
    if (!FileSystem::isSafeName(source) || !FileSystem::isSafeName(target))
        throw IOException("FileArchive::replaceFile: Name leaves the archive folder", target);
    try {
        HAL::File::replace(base + source, base + target);
    } catch (const HAL::HALException&) {
        // Translated so that callers deal with core::IOException and need not know the platform
        // layer's exception.
        throw IOException("FileArchive::replaceFile: File could not be replaced", target);
    }
}

bool FileArchive::removeFile(const String& name) {
    if (!writable)
        throw IOException("FileArchive::removeFile: Archive is not writable", base);
    if (!FileSystem::isSafeName(name))
        throw IOException("FileArchive::removeFile: Name leaves the archive folder", name);
    // With an error code, remove does not throw for file system errors: a missing file gives false
    // with no error, while a real failure sets the code and is thrown below.
    std::error_code error;
    bool removed = fs::remove(fs::path((base + name).c_str()), error);
    if (error)
        throw IOException("FileArchive::removeFile: File could not be removed", name);
    return removed;
}

} // namespace core
