#pragma once

namespace core {

// Text data that is not 16-bit units led by the mark 0xFEFF. Thrown as a
// pointer to an object on the general heap: throw new UnsupportedCharacterSetException().
class UnsupportedCharacterSetException {};

} // namespace core
