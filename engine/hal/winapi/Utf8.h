#pragma once

// The platform layer's one conversion of 16-bit text to the UTF-8 that SDL and the
// terminal take.

#include "hal/winapi/Types.h"

#include <cstddef>
#include <string>

namespace winapi {

// `count` UTF-16 units as UTF-8. A surrogate pair becomes its code point; a surrogate
// without its partner becomes U+FFFD.
std::string utf16ToUtf8(const WCHAR* units, std::size_t count);
// The zero-terminated text; null gives an empty string.
std::string utf16ToUtf8(LPCWSTR text);

} // namespace winapi
