/*
 * Wraps a HAL::File as a Stream, opening it in the constructor and closing it in close or the
 * destructor. Apart from close and getName, the public operations throw IOException once the file
 * is closed. The position field is counted here beside the native file position; getRemaining
 * relies on it, while getSeek asks the file.
 */
#include "core/FileStream.h"

#include "core/Debug.h"
#include "core/IOException.h"
#include "hal/File.h"

namespace core {

// The native file is opened last, after the members are set. If fopen throws, the destructor does
// not run, and only the members built so far are destroyed.
FileStream::FileStream(const String& name, const String& mode)
    : name(name), file(HAL::File::createFileHandle(name, String(mode.c_str()))), position(0) {
    file->fopen();
}

FileStream::~FileStream() {
    // Destructors never throw: a failing close is reported and dropped.
    try {
        close();
    } catch (const Movra3DException& e) {
        Debug::log(Debug::LEVEL_ERROR, "FileStream: closing \"%s\" failed (%s)\n", name.c_str(),
                   e.message ? e.message : "");
    }
}

bool FileStream::isOpen() const {
    return file && file->isOpen();
}

int FileStream::write(const void* data, int n) {
    if (!isOpen())
        throw IOException("FileStream::write: Stream is closed", name);
    if (n <= 0)
        return 0;
    file->fwrite(data, n);
    position += n;
    return n;
}

int FileStream::read(void* buffer, int n) {
    if (!isOpen())
        throw IOException("FileStream::read: Stream is closed", name);
    if (n <= 0)
        return 0;
    // A short read throws before the position is advanced, though part of the buffer may already
    // be filled.
    if (file->fread(buffer, n) != n)
        throw IOException("FileStream::peek: Failed to read correct ammount from native file", name);
    position += n;
    return n;
}

int FileStream::peek(void* buffer, int n) {
    if (!isOpen())
        throw IOException("FileStream::peek: Stream is closed", name);
    if (n <= 0)
        return 0;
    if (getRemaining() < n)
        throw IOException("FileStream::peek: Too small file", name);
    // The native position is put back before the count is checked, so a short peek also leaves the
    // file where it was. The position field is not touched at all.
    int start = file->fgetpos();
    int count = file->fread(buffer, n);
    file->fsetpos(start);
    if (count != n)
        throw IOException("FileStream::peek: Failed to read correct ammount from native file", name);
    return count;
}

void FileStream::setSeek(int p) {
    if (!isOpen())
        throw IOException("FileStream::setSeek: Stream is closed", name);
    file->fsetpos(p);
    position = p;
}

void FileStream::close() {
    // Reset first, so it is 0 even if fclose throws. Closing a second time does nothing more.
    position = 0;
    if (isOpen())
        file->fclose();
}

int FileStream::getSeek() {
    if (!isOpen())
        throw IOException("FileStream::getSeek: Stream is closed", name);
    return file->fgetpos();
}

int FileStream::getRemaining() {
    if (!isOpen())
        throw IOException("FileStream::write: Stream is closed", name);
    // Uses the counted position: a file of 100 bytes after 40 read has 60 left. Anything that
    // moves the file must therefore keep position in step.
    return file->fsize() - position;
}

String FileStream::getName() {
    return name;
}

void FileStream::sync() {
    if (!isOpen())
        throw IOException("FileStream::sync: Stream is closed", name);
    file->fsync();
}

} // namespace core
