#pragma once

#include "core/Movra3DException.h"

namespace core {

class String;

// The error of every stream, data-reader and file-system operation. Its message
// reads "IO Name: <stream name>. Message: <message>"; building one logs it.
class IOException : public Movra3DException {
public:
    IOException(const char* message, const String& streamName);
    IOException(const IOException& other);
    IOException& operator=(const IOException& other);
    ~IOException() override;
};

} // namespace core
