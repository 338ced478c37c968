#pragma once

#include <vector>

namespace movra_test {

// The pixels of the frame drawn last on the current GL context, read back before it
// is presented, top row first.
class FrameReadback {
public:
    // RGBA; a GL error from the read fails the test.
    static std::vector<unsigned char> rgba(int width, int height);
    // RGB, read with rows packed tightly.
    static std::vector<unsigned char> rgb(int width, int height);
    // The RGB channels of RGBA pixels.
    static std::vector<unsigned char> withoutAlpha(const std::vector<unsigned char>& rgba);
};

} // namespace movra_test
