#pragma once

#include "hal/GLExtensions.h"

#include <map>
#include <string>
#include <vector>

namespace movra_test {

// Puts a recording wrapper in front of every entry of the engine's GL table, so that a
// test sees each call by name while OpenGL still draws. The destructor puts the table
// back.
class GLCallCounter {
public:
    GLCallCounter();
    ~GLCallCounter();

    void reset() {
        calls.clear();
        firstArguments.clear();
    }
    int count(const std::string& name) const;
    // Calls of the name whose first argument, an integer, had the value.
    int count(const std::string& name, long long argument) const;
    // The recorded calls whose names are not in the list.
    std::vector<std::string> callsOtherThan(const std::vector<std::string>& names) const;

    std::vector<std::string> calls;
    // The first argument of each call when it is an integer, else -1.
    std::vector<long long> firstArguments;

    static GLCallCounter* active;

private:
    GLCallCounter(const GLCallCounter&) = delete;
    GLCallCounter& operator=(const GLCallCounter&) = delete;
};

} // namespace movra_test
