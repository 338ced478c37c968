#pragma once

// What a core::IOException carries, for comparing in tests.

#include "core/IOException.h"

#include <string>

namespace movra_test {

// The combined text a core::IOException carries.
inline std::string ioText(const std::string& name, const std::string& message) {
    return "IO Name: " + name + ". Message: " + message;
}

// Runs f and gives the message of the core::IOException it throws.
template <class F> std::string ioMessage(F f) {
    try {
        f();
    } catch (const core::IOException& e) {
        return e.message ? e.message : "";
    }
    return "<no IOException>";
}

} // namespace movra_test
