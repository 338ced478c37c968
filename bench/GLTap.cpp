/*
 * Swaps the entries of the engine's GL function table between the real functions, counting
 * wrappers and do-nothing stubs. install() copies the loaded table and gives each function a
 * numbered entry in one list; setMode() then rewrites the live table from that copy, so modes can
 * follow one another in any order. Counts grow only while counting mode is set and stay until
 * resetCounts().
 */
#include "GLTap.h"

#include "hal/GLExtensions.h"

#include <cstring>
#include <type_traits>

namespace movra_bench {

namespace {

std::vector<GLTap::Entry>& entryList() {
    static std::vector<GLTap::Entry> list;
    return list;
}

HAL::GLFunctions savedTable;
bool installed = false;
GLTap::Mode currentMode = GLTap::REAL;

// Buffers mapped while the table is stubbed are written here.
alignas(16) unsigned char scratch[1 << 22];

// Every mapping gets the same block, so its contents mean nothing and a single mapping must fit in
// 1 << 22 = 4194304 bytes.
void* APIENTRY mapStub(GLenum, GLenum) {
    return scratch;
}

// Names are compared exactly, and one that is in no list counts as a state change. A new draw or
// transfer function must be added here to be counted as such.
GLTap::Category categoryOf(const char* name) {
    static const char* const draws[] = {"glDrawElements"};
    static const char* const transfers[] = {
        "glBufferData",     "glBufferSubData",     "glMapBuffer",     "glUnmapBuffer", "glGenBuffers",
        "glDeleteBuffers",  "glTexImage2D",        "glTexSubImage2D", "glGenTextures", "glDeleteTextures",
        "glCopyTexImage2D", "glCopyTexSubImage2D", "glPixelStorei"};
    static const char* const clears[] = {"glClear"};
    static const char* const queries[] = {"glGetError",   "glGetIntegerv", "glGetString",
                                          "glReadPixels", "glFinish",      "glFlush"};
    for (const char* n : draws)
        if (std::strcmp(n, name) == 0)
            return GLTap::DRAW;
    for (const char* n : transfers)
        if (std::strcmp(n, name) == 0)
            return GLTap::TRANSFER;
    for (const char* n : clears)
        if (std::strcmp(n, name) == 0)
            return GLTap::CLEAR;
    for (const char* n : queries)
        if (std::strcmp(n, name) == 0)
            return GLTap::QUERY;
    return GLTap::STATE;
}

// A table entry is a plain function pointer with no room for context. Making the member pointer a
// template argument gives each GL function its own class, and so its own slot and wrapper
// functions.
template <auto Member> struct Wrapper;

template <class R, class... Args, R (*HAL::GLFunctions::*Member)(Args...)> struct Wrapper<Member> {
    static inline int slot = -1;

    static R counted(Args... args) {
        ++entryList()[slot].count;
        return (savedTable.*Member)(args...);
    }

    // Returns a zero value of the result type, or nothing for void.
    static R stub(Args...) {
        if constexpr (!std::is_void_v<R>)
            return R();
    }

    static void install(const char* name) {
        // Taken before the push, so it is the index of the entry about to be added.
        slot = static_cast<int>(entryList().size());
        entryList().push_back(GLTap::Entry{name, categoryOf(name), 0});
    }

    static void apply(GLTap::Mode mode) {
        // A function absent from the loaded table stays null in every mode, so a test for its
        // presence gives the same answer.
        if (!(savedTable.*Member))
            return;
        switch (mode) {
        case GLTap::REAL:
            HAL::gl.*Member = savedTable.*Member;
            break;
        case GLTap::COUNTING:
            HAL::gl.*Member = &counted;
            break;
        case GLTap::STUBBED:
            HAL::gl.*Member = &stub;
            break;
        }
    }
};

// The function list macro expands these once per GL function; #name supplies the text that
// categoryOf() compares.
#define MOVRA_BENCH_INSTALL(name, ...) Wrapper<&HAL::GLFunctions::name>::install(#name);
#define MOVRA_BENCH_APPLY(name, ...) Wrapper<&HAL::GLFunctions::name>::apply(mode);

} // namespace

void GLTap::install() {
    // A second pass could save wrappers as the real functions, and a counting wrapper would then
    // call itself; it would also list every function twice.
    if (installed)
        return;
    savedTable = HAL::gl;
    MOVRA_GL_FUNCTIONS(MOVRA_BENCH_INSTALL)
    installed = true;
}

void GLTap::setMode(Mode mode) {
    if (!installed)
        return;
    MOVRA_GL_FUNCTIONS(MOVRA_BENCH_APPLY)
    if (mode == STUBBED) {
        // Names are made and deleted for real, so records stay valid for later real frames.
        HAL::gl.glGenBuffers = savedTable.glGenBuffers;
        HAL::gl.glDeleteBuffers = savedTable.glDeleteBuffers;
        HAL::gl.glGenTextures = savedTable.glGenTextures;
        HAL::gl.glDeleteTextures = savedTable.glDeleteTextures;
        if (savedTable.glMapBuffer)
            HAL::gl.glMapBuffer = &mapStub;
    }
    currentMode = mode;
}

GLTap::Mode GLTap::mode() {
    return currentMode;
}

void GLTap::resetCounts() {
    // Entries stay in place, because the wrappers reach them by index.
    for (Entry& entry : entryList())
        entry.count = 0;
}

long long GLTap::total() {
    long long sum = 0;
    for (const Entry& entry : entryList())
        sum += entry.count;
    return sum;
}

long long GLTap::count(Category category) {
    long long sum = 0;
    for (const Entry& entry : entryList())
        if (entry.category == category)
            sum += entry.count;
    return sum;
}

// This is the live list, so copy it to keep figures across a reset.
const std::vector<GLTap::Entry>& GLTap::entries() {
    return entryList();
}

const char* GLTap::categoryName(Category category) {
    switch (category) {
    case DRAW:
        return "draws";
    case STATE:
        return "state changes";
    case TRANSFER:
        return "buffer/texture transfers";
    case CLEAR:
        return "clears";
    case QUERY:
        return "queries";
    default:
        return "?";
    }
}

} // namespace movra_bench
