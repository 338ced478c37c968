#include "core/IOException.h"

#include "core/Debug.h"
#include "core/String.h"

#include <string>

namespace core {

IOException::IOException(const char* message, const String& streamName) {
    if (!message)
        message = "";
    set("UNKNOWN", "UNKNOWN", 0, message);

    // The text is built on the general heap: an exception raised while the
    // pool is exhausted must still be an IOException.
    std::string text = "IO Name: ";
    text += streamName.c_str();
    text += ". Message: ";
    text += message;

    Debug::log(Debug::LEVEL_ERROR, "IOException: %s\n", text.c_str());
    set("", "", 0, text.c_str());
}

IOException::IOException(const IOException& other) : Movra3DException(other) {}

IOException& IOException::operator=(const IOException& other) {
    Movra3DException::operator=(other);
    return *this;
}

IOException::~IOException() {}

} // namespace core
