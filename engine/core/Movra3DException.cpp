/*
 * Keeps an exception's texts as owned copies, so they outlive the strings they came from. Copying
 * and assignment both go through set, and the destructor releases the copies with freeTexts.
 */
#include "core/Movra3DException.h"

#include <cstring>

namespace {

char* copyText(const char* text) {
    if (!text)
        return nullptr;
    size_t length = std::strlen(text);
    // The parentheses zero the array, which supplies the terminator that memcpy leaves out.
    char* copy = new char[length + 1]();
    std::memcpy(copy, text, length);
    return copy;
}

} // namespace

Movra3DException::Movra3DException() : message(nullptr), file(nullptr), function(nullptr), line(0) {}

// The pointers must be null before set runs, because set deletes what they hold.
Movra3DException::Movra3DException(const Movra3DException& other)
    : message(nullptr), file(nullptr), function(nullptr), line(0) {
    set(other.file, other.function, other.line, other.message);
}

Movra3DException& Movra3DException::operator=(const Movra3DException& other) {
    if (this != &other)
        set(other.file, other.function, other.line, other.message);
    return *this;
}

Movra3DException::~Movra3DException() {
    freeTexts();
}

void Movra3DException::freeTexts() {
    delete[] message;
    delete[] file;
    delete[] function;
    // Nulling lets freeTexts run again without deleting a text twice.
    message = file = function = nullptr;
}

void Movra3DException::set(const char* newFile, const char* newFunction, int newLine,
                           const char* newMessage) {
    // Copy first: the arguments may be this exception's own texts.
    char* fileCopy = copyText(newFile);
    char* functionCopy = copyText(newFunction);
    char* messageCopy = copyText(newMessage);
    freeTexts();
    file = fileCopy;
    function = functionCopy;
    message = messageCopy;
    line = newLine;
}
