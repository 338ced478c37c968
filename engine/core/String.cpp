/*
 * Implements the text handle by passing nearly all work to the shared buffer it points to. A
 * handle may have no buffer, which reads as empty text; code that writes calls checkStringHandle
 * first, and code that reads tests for null. Appending fills a private copy of the buffer and
 * swaps it in as the last step, while formatting and single-character appends write straight into
 * the buffer other handles may hold.
 */
#include "core/String.h"

#include "core/StringIndexOutOfBoundsException.h"

#include <cstdarg>
#include <cstring>

namespace core {

template class Vector<String>;

String::String(const char* text) {
    if (text && *text)
        element = new ("core::String::String", __LINE__) StringPoolElement(text);
}

String::String(int value) {
    format("%d", value);
}

String::String(float value) {
    String conversion;
    // Builds the conversion text first: the doubled percent sign gives one, so 3 and 3 make
    // "%3.3f", and 1.5 then becomes "1.500".
    conversion.format("%%%d.%df", 3, 3);
    format(conversion.c_str(), static_cast<double>(value));
}

String& String::operator+=(const String& other) {
    checkStringHandle();
    // A new buffer: the strings that share the old one keep their text.
    Ref<StringPoolElement> appended = new ("core::String::operator +=", __LINE__) StringPoolElement(*element);
    if (other.element && other.element->length() > 0)
        appended->append(*other.element);
    // Swapping last keeps the old buffer alive during the copy, so a string can be appended to
    // itself.
    element = appended;
    return *this;
}

String& String::operator+=(const char* text) {
    checkStringHandle();
    Ref<StringPoolElement> appended = new ("core::String::operator +=", __LINE__) StringPoolElement(*element);
    if (text && *text) {
        Vector<unsigned short>& units = appended->units;
        // The new text starts on the old terminator. With "ab" (4 units) and "cd", the size
        // becomes 6, end is 3, and c, d and 0 go into units 3 to 5. The text may be this string's
        // own 8-bit copy, since the old buffer is held until the assignment below.
        int end = units.size - 1;
        units.setSize(
            checkedCount(static_cast<long long>(units.size) + static_cast<long long>(std::strlen(text))));
        StringPoolElement::widenChars(units, end, text);
    }
    element = appended;
    return *this;
}

String operator+(const String& left, const String& right) {
    String result;
    result += left;
    result += right;
    return result;
}

String operator+(const String& left, const char* right) {
    String result(left);
    result += right;
    return result;
}

String operator+(const char* left, const String& right) {
    String result(left);
    result += right;
    return result;
}

void String::appendChar(char c) {
    checkStringHandle();
    element->appendChar(c);
}

unsigned short String::operator[](int index) const {
    if (index < 0 || index >= length())
        throw new StringIndexOutOfBoundsException();
    // Unit 0 is the mark, so character 0 sits at unit 1.
    return element->units[index + 1];
}

const char* String::c_str() const {
    if (!element)
        return "";
    element->updateCString();
    return element->chars.data;
}

void String::copyChars(char* buffer, int bufferSize) const {
    int n = length();
    if (bufferSize < n + 1)
        throw new StringIndexOutOfBoundsException();
    std::memcpy(buffer, c_str(), static_cast<size_t>(n) + 1);
}

int String::compare(const char* text) const {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text ? text : "");
    for (;; ++a, ++b) {
        if (*a != *b)
            return *a < *b ? -1 : 1;
        if (!*a)
            return 0;
    }
}

bool String::operator==(const String& other) const {
    if (this == &other || element == other.element)
        return true;
    // A missing buffer and a buffer with no characters count as the same text.
    if (!element || !other.element)
        return length() == 0 && other.length() == 0;
    return element->compareUnits(*other.element) == 0;
}

bool String::startsWith(const String& prefix, int n) const {
    if (n <= 0)
        return true;
    // Past this check n is at least 1 and within both lengths, so both buffers exist and can be
    // read without a null test.
    if (n > length() || n > prefix.length())
        return false;
    return std::memcmp(element->units.data + 1, prefix.element->units.data + 1, static_cast<size_t>(n) * 2) ==
           0;
}

String String::substring(int from, int to) const {
    // A temporary empty buffer applies the usual range checks: 0 to -1 gives empty text, while 0
    // to 0 throws.
    if (!element) {
        StringPoolElement empty;
        return String(empty.substring(from, to).get());
    }
    return String(element->substring(from, to).get());
}

void String::format(const char* format, ...) {
    checkStringHandle();
    va_list args;
    va_start(args, format);
    try {
        element->format(format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

String String::normalizePath() const {
    String result;
    // Appending to an empty string makes a separate buffer; a plain copy would share it, and the
    // edits below would show in this string too.
    result += *this;
    Vector<unsigned short>& units = result.element->units;
    for (int i = 1; i < units.size - 1; ++i) {
        if (units[i] == '\\') {
            units[i] = '/';
            result.element->valid = 0;
        }
    }
    result.element->updateCString();
    return result;
}

void String::checkStringHandle() {
    if (!element)
        element = new ("core::String::checkStringHandle", __LINE__) StringPoolElement();
}

} // namespace core
