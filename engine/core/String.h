#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "core/StringPoolElement.h"
#include "core/TypeName.h"

namespace core {

// The engine's text: a handle on a shared buffer of 16-bit units with a
// cached 8-bit copy. Copies share the buffer; appending builds a new buffer
// (sharers keep the old text); format and appendChar change the buffer in
// place, so every sharer sees the change. 8-bit text is widened byte by byte
// (Latin-1); the 8-bit copy keeps the low byte of each unit. Held by value,
// never through core::Ref.
class String : public Object {
public:
    String() {}
    // Null or empty text gives no buffer.
    String(const char* text);
    // "%d".
    explicit String(int value);
    // "%3.3f".
    explicit String(float value);
    String(const String& other) : Object(), element(other.element) {}
    // Holds the given buffer (for text built as 16-bit units).
    explicit String(StringPoolElement* buffer) : element(buffer) {}
    ~String() override {}

    String& operator=(const String& other) {
        element = other.element;
        return *this;
    }

    // Append into a new buffer; a string without a buffer always gets one.
    String& operator+=(const String& other);
    String& operator+=(const char* text);

    friend String operator+(const String& left, const String& right);
    friend String operator+(const String& left, const char* right);
    friend String operator+(const char* left, const String& right);

    // Appends one 8-bit character in place (the readers build names one
    // byte at a time); 0 is ignored.
    void appendChar(char c);

    // Characters (units without the mark and the terminator).
    int length() const { return element ? element->length() : 0; }

    // The character at index as a 16-bit unit; throws
    // StringIndexOutOfBoundsException (a pointer) outside 0 <= index < length.
    unsigned short operator[](int index) const;

    // The 8-bit copy, refreshed when stale. Good until the next change.
    const char* c_str() const;

    // Copies the 8-bit text and its terminator into buffer; throws
    // StringIndexOutOfBoundsException (a pointer) when bufferSize < length + 1.
    void copyChars(char* buffer, int bufferSize) const;

    // Byte by byte as unsigned values with the 8-bit copy: -1, 0 or 1.
    int compare(const char* text) const;

    // The same units; two empty strings are equal.
    bool operator==(const String& other) const;

    // True when the first n units of both texts are equal; false when n
    // exceeds either length; n <= 0 gives true.
    bool startsWith(const String& prefix, int n) const;

    // A new string of the characters from to to, both included.
    String substring(int from, int to) const;
    String substring(int from) const { return substring(from, length() - 1); }

    // printf-style formatting into the buffer, in place.
    void format(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    // A copy with every backslash turned into a slash.
    String normalizePath() const;

    // Gives a string without a buffer one with the empty text.
    void checkStringHandle();

    Ref<StringPoolElement> element;
};

} // namespace core

MOVRA_TYPE_NAME(core::String, "class core::String")
