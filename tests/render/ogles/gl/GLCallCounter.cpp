/*
 * Replaces the entries of the HAL::gl function table with wrappers that record each call and pass
 * it on to the driver. The constructor installs one Wrapper for each entry that is present, and
 * the destructor restores the saved pointers. The saved pointers and the active counter are
 * static, so one counter may live at a time: a second would save the wrappers themselves.
 */
#include "GLCallCounter.h"

#include <algorithm>
#include <type_traits>

namespace movra_test {

GLCallCounter* GLCallCounter::active = nullptr;

namespace {

long long firstArgument() {
    return -1;
}

template <class First, class... Rest> long long firstArgument(First first, Rest...) {
    // The cast must be discarded at compile time, since it would not compile for a pointer
    // argument.
    if constexpr (std::is_integral_v<First>)
        return static_cast<long long>(first);
    else
        return -1;
}

template <auto Member> struct Wrapper;

// Each member pointer gives its own type, and so its own saved pointer and name.
template <class R, class... Args, R (*HAL::GLFunctions::*Member)(Args...)> struct Wrapper<Member> {
    static inline R (*saved)(Args...) = nullptr;
    static inline const char* name = nullptr;

    static R call(Args... args) {
        if (GLCallCounter::active) {
            GLCallCounter::active->calls.push_back(name);
            GLCallCounter::active->firstArguments.push_back(firstArgument(args...));
        }
        return saved(args...);
    }

    static void install(const char* entryName) {
        name = entryName;
        saved = HAL::gl.*Member;
        // A null entry stays null, so a check for a missing function still works.
        if (saved)
            HAL::gl.*Member = &call;
    }

    static void remove() {
        if (HAL::gl.*Member == &call)
            HAL::gl.*Member = saved;
    }
};

#define MOVRA_INSTALL(name, ...) Wrapper<&HAL::GLFunctions::name>::install(#name);
#define MOVRA_REMOVE(name, ...) Wrapper<&HAL::GLFunctions::name>::remove();

} // namespace

GLCallCounter::GLCallCounter() {
    MOVRA_GL_FUNCTIONS(MOVRA_INSTALL)
    active = this;
}

GLCallCounter::~GLCallCounter() {
    active = nullptr;
    MOVRA_GL_FUNCTIONS(MOVRA_REMOVE)
}

int GLCallCounter::count(const std::string& name, long long argument) const {
    int n = 0;
    // The two vectors grow together, so index i describes one call in both.
    for (size_t i = 0; i < calls.size(); ++i)
        n += calls[i] == name && firstArguments[i] == argument;
    return n;
}

int GLCallCounter::count(const std::string& name) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

std::vector<std::string> GLCallCounter::callsOtherThan(const std::vector<std::string>& names) const {
    std::vector<std::string> result;
    for (const std::string& call : calls)
        if (std::find(names.begin(), names.end(), call) == names.end())
            result.push_back(call);
    return result;
}

} // namespace movra_test
