#include "core/XmlFile.h"

#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/IOException.h"
#include "core/Stream.h"
#include "core/String.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace core {

namespace {

void setDocumentError(TiXmlDocument& document, int error) {
    document.ClearError();
    document.SetError(error, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
}

// Drops the nodes, the error, the location and the byte-order-mark flag (which
// TinyXML's parser only ever sets); keeps the name, tab size and user data.
void resetDocument(TiXmlDocument& document) {
    TiXmlDocument fresh(document.Value());
    fresh.SetTabSize(document.TabSize());
    fresh.SetUserData(document.GetUserData());
    document = fresh;
}

// The document as TinyXML prints it to a file, byte-order mark included,
// printed into memory.
bool printDocument(const TiXmlDocument& document, std::string& text) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&buffer, &size);
    if (!memory)
        return false;
    bool printed = document.SaveFile(memory);
    bool closed = std::fclose(memory) == 0;
    if (printed && closed && buffer)
        text.assign(buffer, size);
    std::free(buffer);
    return printed && closed;
}

// A failed save leaves no temporary file behind.
void removeTemporary(FileSystem* fileSystem, const String& temporary) {
    try {
        fileSystem->removeFile(temporary);
    } catch (const Movra3DException& e) {
        Debug::log(Debug::LEVEL_ERROR, "XML temporary file \"%s\" could not be removed (%s)\n",
                   temporary.c_str(), e.message ? e.message : "");
    }
}

} // namespace

int foldXmlLineEnds(std::vector<char>& text, int length) {
    if (length < 0)
        length = 0;
    if (text.size() < static_cast<size_t>(length) + XML_TEXT_PADDING)
        text.resize(static_cast<size_t>(length) + XML_TEXT_PADDING, 0);
    size_t out = 0;
    for (int i = 0; i < length; ++i) {
        char c = text[static_cast<size_t>(i)];
        if (c == '\r') {
            if (i + 1 < length && text[static_cast<size_t>(i) + 1] == '\n')
                continue;
            c = '\n';
        }
        text[out++] = c;
    }
    // TinyXML steps over a UTF-8 character by its lead byte without looking for the
    // end: a text that ends inside a character must run into zeros, not into the
    // bytes the folding left behind or past the buffer.
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(out), text.end(), 0);
    return static_cast<int>(out);
}

bool loadXmlDocument(TiXmlDocument& document, const char* name) {
    Ref<Stream> stream;
    FileSystem::get()->openFile(stream, String(name), Archive::READ);
    if (!stream) {
        setDocumentError(document, TiXmlBase::TIXML_ERROR_OPENING_FILE);
        return false;
    }
    bool loaded = loadXmlDocument(document, stream.get());
    stream->close();
    return loaded;
}

bool loadXmlDocument(TiXmlDocument& document, Stream* stream) {
    if (!stream) {
        setDocumentError(document, TiXmlBase::TIXML_ERROR_OPENING_FILE);
        return false;
    }
    resetDocument(document);

    int length = stream->getRemaining();
    if (length <= 0) {
        setDocumentError(document, TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY);
        return false;
    }
    std::vector<char> text;
    try {
        text.resize(static_cast<size_t>(static_cast<std::int64_t>(length) + XML_TEXT_PADDING));
    } catch (const std::bad_alloc&) {
        throw IOException("loadXmlDocument: Document too large", stream->getName());
    }
    if (stream->read(text.data(), length) != length) {
        setDocumentError(document, TiXmlBase::TIXML_ERROR_OPENING_FILE);
        return false;
    }

    foldXmlLineEnds(text, length);
    document.Parse(text.data(), nullptr, TIXML_ENCODING_UNKNOWN);
    return !document.Error();
}

bool saveXmlDocument(const TiXmlDocument& document, const char* name) {
    String target(name);
    FileSystem* fileSystem = FileSystem::get();
    if (!fileSystem->exists(target, Archive::WRITE))
        throw IOException("FileSystem::openFile: File could not be saved!", target);

    std::string text;
    if (!printDocument(document, text)) {
        Debug::log(Debug::LEVEL_ERROR, "XML document \"%s\" could not be printed\n", target.c_str());
        return false;
    }
    if (text.size() > 0x7fffffffu) {
        Debug::log(Debug::LEVEL_ERROR, "XML document \"%s\" is too large to save\n", target.c_str());
        return false;
    }

    // The temporary file's bytes reach the device before the rename, and the folder
    // after it, so a power loss leaves the old file or the whole new one.
    String temporary = target + ".tmp";
    try {
        Ref<Stream> stream;
        fileSystem->openFile(stream, temporary, Archive::WRITE);
        if (!stream) {
            Debug::log(Debug::LEVEL_ERROR, "XML document \"%s\" could not be written\n", target.c_str());
            return false;
        }
        int size = static_cast<int>(text.size());
        bool written = stream->write(text.data(), size) == size;
        if (written)
            stream->sync();
        stream->close();
        if (!written) {
            Debug::log(Debug::LEVEL_ERROR, "XML document \"%s\" could not be written\n", target.c_str());
            removeTemporary(fileSystem, temporary);
            return false;
        }
        fileSystem->replaceFile(temporary, target);
    } catch (const Movra3DException& e) {
        // The stream is closed by now: its last reference went with the block.
        Debug::log(Debug::LEVEL_ERROR, "XML document \"%s\" was not saved (%s)\n", target.c_str(),
                   e.message ? e.message : "");
        removeTemporary(fileSystem, temporary);
        return false;
    }
    return true;
}

} // namespace core
