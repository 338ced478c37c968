#include "GLCallCounter.h"

#include <algorithm>

namespace movra_test {

GLCallCounter* GLCallCounter::active = nullptr;

namespace {

template <auto Member> struct Wrapper;

template <class R, class... Args, R (*HAL::GLFunctions::*Member)(Args...)> struct Wrapper<Member> {
    static inline R (*saved)(Args...) = nullptr;
    static inline const char* name = nullptr;

    static R call(Args... args) {
        if (GLCallCounter::active)
            GLCallCounter::active->calls.push_back(name);
        return saved(args...);
    }

    static void install(const char* entryName) {
        name = entryName;
        saved = HAL::gl.*Member;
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
