#pragma once

#include "core/Archive.h"
#include "core/String.h"

namespace core {

// A directory of the native file system: every name is opened as base + name.
// Only a writable archive accepts write mode.
class FileArchive : public Archive {
public:
    FileArchive(const String& base, bool writable);
    ~FileArchive() override;

    // Flags 0 opens with "rb", 1 with "wb" (which creates or truncates). The
    // stream reports the name as given.
    void openFile(Ref<Stream>& stream, const String& name, int flags) override;
    // Read mode: base + name is a file that opens. Write mode: the archive is
    // writable and base + name could be written; the probe never creates or
    // truncates the file.
    bool exists(const String& name, int flags) override;
    String getName() override;
    // Renames base + source over base + target and syncs the folder; writable
    // archives only.
    void replaceFile(const String& source, const String& target) override;
    // Removes base + name; writable archives only.
    bool removeFile(const String& name) override;

    bool isWritable() const { return writable != 0; }

private:
    String base;
    unsigned char writable;
};

} // namespace core
