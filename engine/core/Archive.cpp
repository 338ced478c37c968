/*
 * Gives archives that cannot replace or remove files a default that throws an IOException carrying
 * the archive's own name.
 */
#include "core/Archive.h"

#include "core/IOException.h"
#include "core/String.h"

namespace core {

Archive::~Archive() {}

void Archive::replaceFile(const String&, const String&) {
    throw IOException("Archive::replaceFile: Unsupported operation", getName());
}

bool Archive::removeFile(const String&) {
    throw IOException("Archive::removeFile: Unsupported operation", getName());
}

} // namespace core
