#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "core/Vector.h"

#include <cstdarg>

namespace core {

// The shared text buffer behind core::String. units holds the mark 0xFEFF,
// the characters and one 0 unit; chars is the cached 8-bit copy (the low
// byte of each unit), true while valid is set.
class StringPoolElement : public Object {
public:
    enum { MARK = 0xFEFF, SWAPPED_MARK = 0xFFFE };

    // The empty text: units 0xFEFF, 0.
    StringPoolElement();
    // The bytes widened to units, each byte its own code point.
    explicit StringPoolElement(const char* text);
    // Copies the units; the 8-bit copy starts empty and not valid.
    StringPoolElement(const StringPoolElement& other);
    ~StringPoolElement() override;

    // Replaces the units with raw 16-bit data in the machine's byte order.
    // Data led by the mark becomes the units as it is; data led by the
    // swapped mark is ignored; other data gets the mark in front and its last
    // unit replaced by 0. Throws UnsupportedCharacterSetException (a pointer)
    // for an odd byte count, fewer than 2 bytes, or a marked text of 4 bytes
    // or fewer; the units then stay as they were.
    void setUnits(const void* bytes, int byteCount);

    // Writes text and its terminating 0 as units from position (the mark
    // first at unit 0 when position <= 0). The caller sizes the units.
    static void widenChars(Vector<unsigned short>& units, int position, const char* text);
    // Writes the low byte of every unit after the mark, terminator included,
    // into out (units.size - 1 bytes). Throws UnsupportedCharacterSetException
    // (a pointer) when unit 0 is not the mark.
    static void narrowChars(const Vector<unsigned short>& units, char* out);

    // Appends the other buffer's characters.
    void append(const StringPoolElement& other);
    // Appends one 8-bit character (0 is ignored).
    void appendChar(char c);

    // Unit by unit from unit 1, as unsigned values: -1, 0 or 1.
    int compareUnits(const StringPoolElement& other) const;
    // As compareUnits; no other buffer gives 1.
    int compare(const StringPoolElement* other) const;

    // A new buffer with the characters from to to, both included. Throws
    // UnsupportedCharacterSetException for to < from - 1 and
    // StringIndexOutOfBoundsException for a range outside the text (pointers).
    Ref<StringPoolElement> substring(int from, int to) const;

    // Formats into this buffer in place; the text may be of any length, and
    // the arguments may point into this buffer's own 8-bit copy.
    void format(const char* format, va_list args);

    // Rebuilds the 8-bit copy when it is not valid.
    void updateCString();

    // Characters, without the mark and the terminator.
    int length() const { return units.size - 2; }

    Vector<unsigned short> units;
    Vector<char> chars;
    unsigned char valid;

private:
    // Units = mark, then count units of src with the last one replaced by 0.
    void assignUnits(const void* src, int count);
};

} // namespace core
