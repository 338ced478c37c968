/*
 * Stores text as 16-bit units between a leading mark and a closing 0, and derives an 8-bit copy
 * from them on demand. Functions that change the units clear valid, and updateCString rebuilds the
 * copy only when valid is clear. Resizing leaves new units unwritten, so each caller that grows
 * the buffer then fills the gap and puts the terminator back at the end. Character i is therefore
 * at unit i + 1, and empty text has 2 units.
 */
#include "core/StringPoolElement.h"

#include "core/StringIndexOutOfBoundsException.h"
#include "core/UnsupportedCharacterSetException.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

namespace core {

StringPoolElement::StringPoolElement() : valid(0) {
    const unsigned short terminator = 0;
    // A lone 0 carries no mark, so it passes through assignUnits and comes out as the mark
    // followed by 0.
    setUnits(&terminator, 2);
}

StringPoolElement::StringPoolElement(const char* text) : StringPoolElement() {
    if (!text || !*text)
        return;
    int end = units.size - 1; // the terminator
    units.setSize(
        checkedCount(static_cast<long long>(units.size) + static_cast<long long>(std::strlen(text))));
    widenChars(units, end, text);
}

StringPoolElement::StringPoolElement(const StringPoolElement& other)
    : Object(), units(other.units), valid(0) {}

StringPoolElement::~StringPoolElement() {
    units.clear();
    chars.clear();
}

void StringPoolElement::setUnits(const void* bytes, int byteCount) {
    valid = 0;
    if (byteCount < 2 || (byteCount & 1))
        throw new UnsupportedCharacterSetException();
    unsigned short first;
    // Copied rather than read through a cast, because the bytes may not be aligned for 16-bit
    // access.
    std::memcpy(&first, bytes, 2);
    if (first == MARK) {
        // Four bytes hold the mark and a single unit, which is refused; the shortest accepted
        // marked text is 6 bytes, such as the mark, A and 0.
        if (byteCount <= 4)
            throw new UnsupportedCharacterSetException();
        int count = byteCount / 2;
        units.setSize(count);
        std::memcpy(units.data, bytes, static_cast<size_t>(byteCount));
        // The text ends in its terminator, whatever the data held there.
        units[count - 1] = 0;
        return;
    }
    if (first == SWAPPED_MARK)
        return;
    assignUnits(bytes, byteCount / 2);
}

void StringPoolElement::assignUnits(const void* src, int count) {
    // The data may be unaligned, or a slice of these very units, which keeps
    // its offset when the units grow.
    const unsigned char* from = static_cast<const unsigned char*>(src);
    // The position has to be taken before setSize, which may free this block. The std comparison
    // objects give a defined order even for pointers into unrelated blocks, where the plain
    // operators do not.
    const unsigned char* block = reinterpret_cast<const unsigned char*>(units.data);
    bool inside = units.data && std::greater_equal<const unsigned char*>()(from, block) &&
                  std::less<const unsigned char*>()(from, block + static_cast<size_t>(units.capacity) * 2);
    size_t offset = inside ? static_cast<size_t>(from - block) : 0;
    units.setSize(checkedCount(static_cast<long long>(count) + 1));
    if (inside)
        from = reinterpret_cast<const unsigned char*>(units.data) + offset;
    // A slice of these units can overlap its destination, so this must be memmove. For A, B, 0 the
    // count is 3 and the result has 4 units: mark, A, B, 0.
    std::memmove(units.data + 1, from, static_cast<size_t>(count) * 2);
    units[0] = MARK;
    units[count] = 0;
}

void StringPoolElement::widenChars(Vector<unsigned short>& units, int position, const char* text) {
    int at = position;
    if (position <= 0) {
        units[0] = MARK;
        at = 1;
    }
    // Read as unsigned so that byte 0xE9 becomes unit 0x00E9 and is not sign-extended to 0xFFE9.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    // The test follows the write, so the terminating 0 is stored as well; the units need room for
    // the text length plus one from the start position.
    do {
        units[at++] = *bytes;
    } while (*bytes++);
}

void StringPoolElement::narrowChars(const Vector<unsigned short>& units, char* out) {
    if (units.size < 1 || units[0] != MARK)
        throw new UnsupportedCharacterSetException();
    for (int i = 1; i < units.size; ++i)
        out[i - 1] = static_cast<char>(units[i] & 0xFF);
}

void StringPoolElement::append(const StringPoolElement& other) {
    int added = other.length();
    if (added <= 0)
        return;
    int end = units.size - 1; // the old terminator
    units.setSize(checkedCount(static_cast<long long>(units.size) + added));
    // One unit more than the characters is copied, which brings the other text's terminator along
    // as the new end.
    std::memcpy(units.data + end, other.units.data + 1, static_cast<size_t>(added + 1) * 2);
    valid = 0;
}

void StringPoolElement::appendChar(char c) {
    if (!c)
        return;
    units.setSize(checkedCount(static_cast<long long>(units.size) + 1));
    // After growing by one, this slot is the old terminator's.
    units[units.size - 2] = static_cast<unsigned char>(c);
    units[units.size - 1] = 0;
    valid = 0;
}

int StringPoolElement::compareUnits(const StringPoolElement& other) const {
    // The terminators bound the loop: a shorter text meets its 0 first and sorts lower, so "ab"
    // against "abc" gives -1.
    for (int i = 1;; ++i) {
        unsigned short a = units[i];
        unsigned short b = other.units[i];
        if (a != b)
            return a < b ? -1 : 1;
        if (a == 0)
            return 0;
    }
}

int StringPoolElement::compare(const StringPoolElement* other) const {
    return other ? compareUnits(*other) : 1;
}

Ref<StringPoolElement> StringPoolElement::substring(int from, int to) const {
    // An end one before the start is allowed and means empty text.
    if (to < from - 1)
        throw new UnsupportedCharacterSetException();
    if (from < 0 || to >= length())
        throw new StringIndexOutOfBoundsException();
    Ref<StringPoolElement> result = new ("core::StringPoolElement::substring", __LINE__) StringPoolElement();
    // The characters from to to + 1; the last one becomes the terminator.
    result->assignUnits(units.data + 1 + from, to - from + 2);
    return result;
}

void StringPoolElement::format(const char* format, va_list args) {
    valid = 0;
    va_list measure;
    // Measuring uses up an argument list, so it runs on a copy and leaves args for the real
    // formatting pass.
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
        length = 0;

    // Formatted outside the buffer first: an argument may point into chars.
    char local[2048];
    char* text = local;
    // A length of 2047 still fits the local array with its terminator; 2048 goes to the heap.
    if (length >= static_cast<int>(sizeof(local))) {
        text = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
        if (!text)
            throw std::bad_alloc();
    }
    if (length > 0)
        std::vsnprintf(text, static_cast<size_t>(length) + 1, format, args);
    else
        text[0] = 0;

    try {
        const unsigned short terminator = 0;
        // Shrinks the units to the mark and terminator, so the text always starts at unit 1. Three
        // characters then need 5 units.
        setUnits(&terminator, 2);
        if (length > 0) {
            units.setSize(checkedCount(static_cast<long long>(length) + 2));
            widenChars(units, 1, text);
        }
    } catch (...) {
        // A refused size or failed allocation above must not leak the heap text.
        if (text != local)
            std::free(text);
        throw;
    }
    if (text != local)
        std::free(text);
}

void StringPoolElement::updateCString() {
    if (valid)
        return;
    // The mark has no 8-bit counterpart, so "ab" with 4 units needs 3 bytes.
    chars.setSize(units.size - 1);
    narrowChars(units, chars.data);
    chars[chars.size - 1] = 0;
    // Set last, so a throw from the steps above leaves the copy marked stale.
    valid = 1;
}

} // namespace core
