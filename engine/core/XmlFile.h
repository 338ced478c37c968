#pragma once

#include <tinyxml.h>

#include <vector>

namespace core {

class Stream;

// TinyXML documents read and written through the engine's file system.
// TinyXML's own LoadFile/SaveFile with a file name open files beside the
// process; the engine never calls them.

// Reads the named file (read mode). A name that resolves in no archive, or in
// two, throws the file system's core::IOException and leaves the document as
// it was. Returns true when the text parsed.
bool loadXmlDocument(TiXmlDocument& document, const char* name);

// Replaces the document's content with the rest of the stream. CR LF and a
// lone CR read as LF. An empty stream gives TIXML_ERROR_DOCUMENT_EMPTY, a
// stream that delivers less than it announced TIXML_ERROR_OPENING_FILE.
bool loadXmlDocument(TiXmlDocument& document, Stream* stream);

// Writes the document in TinyXML's print layout, with the UTF-8 byte-order
// mark when the document was read with one. The whole text goes to a
// temporary file beside the target, which is synced to the device, closed and
// renamed over the target; then the folder is synced. A failed save leaves the
// old file as it was and removes the temporary file (a folder sync that fails
// after the rename leaves the new file). A name no writable archive serves, or
// two do, throws the file system's core::IOException; any later failure is
// logged and gives false.
bool saveXmlDocument(const TiXmlDocument& document, const char* name);

// Zero bytes that follow a folded text at least: more than the longest UTF-8
// character steps over.
enum { XML_TEXT_PADDING = 4 };

// The text the loads hand to the parser: the first `length` bytes of the buffer
// with CR LF and a lone CR folded into LF, and every byte after the folded text
// zero, at least XML_TEXT_PADDING of them (the buffer grows when needed).
// Returns the folded length.
int foldXmlLineEnds(std::vector<char>& text, int length);

} // namespace core
