/*
 * Maps a virtual file name to one mounted archive and hands the operation to it. Public calls
 * check the name with isSafeName, then resolve asks the mounts in turn, using makeRelativeName to
 * cut the mount path off. Two mounts that both answer for a name are an error, not a matter of
 * mount order. Replacing and removing resolve in write mode, so read-only archives are passed
 * over.
 */
#include "core/FileSystem.h"

#include "core/Debug.h"
#include "core/EngineGlobals.h"
#include "core/IOException.h"

namespace core {

FileSystem::ArchiveData::ArchiveData(const String& path, Archive* archive) : path(path), archive(archive) {}

FileSystem::ArchiveData::~ArchiveData() {}

// The object is made on the first call and stored in the engine globals, so a call before those
// exist throws.
FileSystem* FileSystem::get() {
    if (!engineGlobals)
        throw IOException("FileSystem::get: Engine is not started", String());
    if (!engineGlobals->fileSystem)
        engineGlobals->fileSystem = new ("core::FileSystem::get", __LINE__) FileSystem();
    return engineGlobals->fileSystem;
}

FileSystem::FileSystem() {}

FileSystem::~FileSystem() {
    mounts.clear();
}

void FileSystem::addArchive(Archive* archive, const String& mountPath) {
    if (!archive)
        throw IOException("FileSystem::addArchive: No archive", mountPath);
    // Holds the archive for the whole call, so a new one has an owner even if a later step throws
    // before it is mounted.
    Ref<Archive> held = archive;
    String archiveName = archive->getName();
    Debug::log(Debug::LEVEL_LOADING, "FileSystem: Mounting archive: \"%s\" to path \"%s\"\n",
               archiveName.c_str(), mountPath.c_str());
    for (int i = 0; i < mounts.size; ++i) {
        if (mounts.data[i]->archive.get() == archive)
            throw IOException("FileSystem::addArchive: More than one same archives found!", archiveName);
    }
    Ref<ArchiveData> mount =
        new ("core::FileSystem::addArchive", __LINE__) ArchiveData(String(mountPath.c_str()), archive);
    mounts.push_back(mount);
}

// The mount path is cut off as it stands: "data/" turns "data/a.txt" into "a.txt". Without the
// final slash the rest would be "/a.txt", which isSafeName refuses. A name equal to the mount path
// leaves an empty rest, which resolve treats as not served.
String FileSystem::makeRelativeName(const ArchiveData* mount, const String& name) {
    int prefix = mount->path.length();
    if (prefix == 0)
        return name;
    if (name.length() >= prefix && name.startsWith(mount->path, prefix))
        return name.substring(prefix);
    return String();
}

bool FileSystem::isSafeName(const String& name) {
    const char* text = name.c_str();
    if (text[0] == '/' || text[0] == '\\')
        return false;
    // Reading the second character is within bounds because the first is a letter, so at least the
    // closing 0 follows.
    if (((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')) && text[1] == ':')
        return false;
    // Look at every segment between separators.
    const char* segment = text;
    for (const char* p = text;; ++p) {
        if (*p == '/' || *p == '\\' || *p == 0) {
            // Only a segment of exactly two dots is refused. In "a/../b" the segment starts at 2
            // and ends at 4, so the name fails; "a..b" and "..." pass. The closing 0 is handled
            // like a separator, so a final ".." is caught too.
            if (p - segment == 2 && segment[0] == '.' && segment[1] == '.')
                return false;
            if (*p == 0)
                break;
            segment = p + 1;
        }
    }
    return true;
}

// Returns the mount that serves the name, or null, and sets relativeName only on a match. The loop
// goes on after the first match because a second one has to be noticed: both are logged and the
// call throws, so even exists can throw for an ambiguous name.
FileSystem::ArchiveData* FileSystem::resolve(const String& name, int flags, String& relativeName) {
    ArchiveData* found = nullptr;
    for (int i = 0; i < mounts.size; ++i) {
        ArchiveData* mount = mounts.data[i].get();
        String relative = makeRelativeName(mount, name);
        if (relative.length() == 0)
            continue;
        if (!mount->archive->exists(relative, flags))
            continue;
        if (!found) {
            found = mount;
            relativeName = relative;
            continue;
        }
        Debug::log(Debug::LEVEL_WARNING, "Duplicated archive canditate %s\n", (found->path + name).c_str());
        Debug::log(Debug::LEVEL_WARNING, "Duplicated archive canditate %s\n", (mount->path + name).c_str());
        throw IOException("FileSystem::exists: More than one file canditates found!", name);
    }
    return found;
}

void FileSystem::openFile(Ref<Stream>& stream, const String& name, int flags) {
    if (!isSafeName(name))
        throw IOException("FileSystem::openFile: Name leaves the mounted folders!", name);
    String relative;
    ArchiveData* mount = resolve(name, flags, relative);
    if (!mount) {
        // In write mode, no mount means that no archive could take the file, hence a different
        // message from a missing file.
        if (flags == WRITE)
            throw IOException("FileSystem::openFile: File could not be saved!", name);
        throw IOException("FileSystem::openFile: File not found!", name);
    }
    mount->archive->openFile(stream, relative, flags);
}

bool FileSystem::exists(const String& name, int flags) {
    if (!isSafeName(name))
        throw IOException("FileSystem::exists: Name leaves the mounted folders!", name);
    String relative;
    return resolve(name, flags, relative) != nullptr;
}

String FileSystem::getName() {
    return String("FileSystem");
}

void FileSystem::replaceFile(const String& source, const String& target) {
    if (!isSafeName(source) || !isSafeName(target))
        throw IOException("FileSystem::replaceFile: Name leaves the mounted folders!", target);
    String relativeTarget;
    // The target alone chooses the mount, since it is the place to be written and need not exist
    // yet.
    ArchiveData* mount = resolve(target, WRITE, relativeTarget);
    if (!mount)
        throw IOException("FileSystem::replaceFile: File could not be saved!", target);
    // The source must lie under the same mount path. With a mount at "save/", "save/a.tmp" and
    // "save/a.dat" become "a.tmp" and "a.dat", while a source "tmp/a" gives an empty name and
    // throws.
    String relativeSource = makeRelativeName(mount, source);
    if (relativeSource.length() == 0)
        throw IOException("FileSystem::replaceFile: File could not be saved!", source);
    mount->archive->replaceFile(relativeSource, relativeTarget);
}

bool FileSystem::removeFile(const String& name) {
    if (!isSafeName(name))
        throw IOException("FileSystem::removeFile: Name leaves the mounted folders!", name);
    String relative;
    // Write mode can also match a name whose file is absent, as FileArchive does when the folder
    // exists. Such a name reaches the archive and gives false; one that no writable mount accepts
    // throws.
    ArchiveData* mount = resolve(name, WRITE, relative);
    if (!mount)
        throw IOException("FileSystem::removeFile: File could not be removed!", name);
    return mount->archive->removeFile(relative);
}

} // namespace core
