/*
 * Copies the current frame out of GL and turns it upright, since GL delivers the bottom row first.
 * Both readers wait for drawing to finish, read into one buffer and copy it row by row in reverse
 * into a second.
 */
#include "support/FrameReadback.h"

#include "hal/GLExtensions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

namespace movra_test {

std::vector<unsigned char> FrameReadback::rgba(int width, int height) {
    HAL::gl.glFinish();
    // Four bytes per pixel keep each row a multiple of 4, so the default pack alignment adds no
    // padding.
    std::vector<unsigned char> bottomUp(static_cast<size_t>(width) * height * 4);
    HAL::gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    EXPECT_EQ(GLenum(GL_NO_ERROR), HAL::gl.glGetError());
    std::vector<unsigned char> pixels(bottomUp.size());
    const size_t row = static_cast<size_t>(width) * 4;
    // With height 200, output row 0 comes from row 199 as read.
    for (int y = 0; y < height; ++y)
        std::copy_n(&bottomUp[static_cast<size_t>(height - 1 - y) * row], row,
                    &pixels[static_cast<size_t>(y) * row]);
    return pixels;
}

std::vector<unsigned char> FrameReadback::rgb(int width, int height) {
    HAL::gl.glFinish();
    // At the default alignment of 4, a row 3 pixels wide would take 12 bytes instead of 9 and
    // overrun the buffer. The setting stays in the context afterwards.
    HAL::gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<unsigned char> rows(static_cast<size_t>(width) * height * 3);
    HAL::gl.glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    std::vector<unsigned char> flipped(rows.size());
    const size_t row = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::copy_n(&rows[static_cast<size_t>(height - 1 - y) * row], row,
                    &flipped[static_cast<size_t>(y) * row]);
    return flipped;
}

std::vector<unsigned char> FrameReadback::withoutAlpha(const std::vector<unsigned char>& rgba) {
    std::vector<unsigned char> rgb;
    rgb.reserve(rgba.size() / 4 * 3);
    // Skips bytes 3, 7, 11 and so on, the alpha values.
    for (size_t i = 0; i < rgba.size(); ++i)
        if (i % 4 != 3)
            rgb.push_back(rgba[i]);
    return rgb;
}

} // namespace movra_test
