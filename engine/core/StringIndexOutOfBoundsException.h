#pragma once

namespace core {

// A character index outside a string. Thrown as a pointer to an object on the
// general heap: throw new StringIndexOutOfBoundsException().
class StringIndexOutOfBoundsException {};

} // namespace core
