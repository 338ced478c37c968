#pragma once

// Puts wrappers in front of the engine's GL table HAL::gl: counting wrappers, which pass
// each call on and count it by name, or stubs that do nothing, so a frame's CPU cost can be
// measured without the driver's share. Everything that draws calls OpenGL through the table,
// the hand-written loop included, so both are counted alike.

#include <string>
#include <vector>

namespace movra_bench {

class GLTap {
public:
    enum Mode { REAL, COUNTING, STUBBED };
    enum Category { DRAW, STATE, TRANSFER, CLEAR, QUERY, CATEGORY_COUNT };

    struct Entry {
        const char* name;
        Category category;
        long long count;
    };

    // Saves the loaded table; call once the context exists.
    static void install();
    // REAL puts the saved table back. STUBBED keeps the buffer and texture name calls real,
    // so names stay valid, and maps buffers onto a scratch block.
    static void setMode(Mode mode);
    static Mode mode();

    static void resetCounts();
    static long long total();
    static long long count(Category category);
    static const std::vector<Entry>& entries();
    static const char* categoryName(Category category);
};

} // namespace movra_bench
