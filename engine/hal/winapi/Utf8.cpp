/*
 * Converts UTF-16 to UTF-8 by joining surrogate pairs into code points and writing each code point
 * as one to four bytes. The zero-terminated form only measures the text and passes it to the
 * counted form.
 */
#include "hal/winapi/Utf8.h"

#include <cstdint>

namespace winapi {

namespace {

bool isHighSurrogate(std::uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(std::uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Expects a code point up to 0x10FFFF that is no surrogate, which the caller below ensures. For
// example 0xE9 becomes the bytes 0xC3 0xA9.
void append(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

std::string utf16ToUtf8(const WCHAR* units, std::size_t count) {
    std::string result;
    if (!units)
        return result;
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t cp = units[i];
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // counts as one without a partner.
        if (isHighSurrogate(cp) && i + 1 < count && isLowSurrogate(units[i + 1])) {
            // The units 0xD83D 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            ++i;
        } else if (isHighSurrogate(cp) || isLowSurrogate(cp)) {
            cp = 0xFFFD;
        }
        append(result, cp);
    }
    return result;
}

std::string utf16ToUtf8(LPCWSTR text) {
    std::size_t count = 0;
    if (text)
        while (text[count] != 0)
            ++count;
    return utf16ToUtf8(text, count);
}

} // namespace winapi
