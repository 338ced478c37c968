#pragma once

#include "core/Archive.h"
#include "core/Ref.h"
#include "core/String.h"
#include "core/TypeName.h"
#include "core/Vector.h"

namespace core {

// The virtual file system: a mount table of archives, itself an archive. A
// name must resolve in exactly one mounted archive; in write mode only
// writable archives answer.
class FileSystem : public Archive {
public:
    // One mount: the path prefix it serves and the archive it owns.
    class ArchiveData : public Object {
    public:
        ArchiveData(const String& path, Archive* archive);
        ~ArchiveData() override;
        String getPath() const { return path; }

        String path;
        Ref<Archive> archive;
    };

    // The singleton, kept in the engine globals and created on first use.
    static FileSystem* get();

    FileSystem();
    ~FileSystem() override;

    // Mounts the archive at the path prefix (empty for the root) and owns it.
    // Mounting the same archive object twice throws core::IOException.
    void addArchive(Archive* archive, const String& mountPath);

    void openFile(Ref<Stream>& stream, const String& name, int flags) override;
    bool exists(const String& name, int flags) override;
    String getName() override;
    // Moves the file source over target inside the one writable archive that
    // serves target.
    void replaceFile(const String& source, const String& target) override;
    // Removes the file in the one writable archive that serves the name.
    bool removeFile(const String& name) override;

    // The name as the mount's archive sees it; empty when the mount cannot serve it.
    static String makeRelativeName(const ArchiveData* mount, const String& name);
    // False for a name that would leave its folder: a ".." segment, a leading
    // slash or backslash, or a drive such as "C:".
    static bool isSafeName(const String& name);

private:
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    ArchiveData* resolve(const String& name, int flags, String& relativeName);

    Vector<Ref<ArchiveData>> mounts;
};

} // namespace core

MOVRA_TYPE_NAME(core::FileSystem::ArchiveData, "class core::FileSystem::ArchiveData")
