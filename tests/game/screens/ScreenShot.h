#pragma once

// A frame read back from the window, with the counts the screens' screenshot tests check
// where the layout puts things.

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace screens_test {

struct Rgb {
    int r, g, b;
    int brightness() const { return (r + g + b) / 3; }
};

// A frame, top row first, RGB.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    Rgb at(int x, int y) const {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
    // Pixels of the box (centre and half sizes) that pass the test.
    template <class Test> int count(int cx, int cy, int halfW, int halfH, Test test) const {
        int n = 0;
        for (int y = std::max(0, cy - halfH); y <= std::min(height - 1, cy + halfH); ++y)
            for (int x = std::max(0, cx - halfW); x <= std::min(width - 1, cx + halfW); ++x)
                n += test(at(x, y)) ? 1 : 0;
        return n;
    }
    // Pixels of the box within the tolerance of a colour 0xRRGGBB.
    int count(int cx, int cy, int halfW, int halfH, unsigned int color, int tolerance = 40) const {
        return count(cx, cy, halfW, halfH, [color, tolerance](const Rgb& p) {
            return std::abs(p.r - int(color >> 16 & 255)) <= tolerance &&
                   std::abs(p.g - int(color >> 8 & 255)) <= tolerance &&
                   std::abs(p.b - int(color & 255)) <= tolerance;
        });
    }
    // The mean colour of a box.
    Rgb mean(int cx, int cy, int halfW, int halfH) const {
        long sum[3] = {0, 0, 0};
        long n = 0;
        for (int y = cy - halfH; y <= cy + halfH; ++y)
            for (int x = cx - halfW; x <= cx + halfW; ++x) {
                const Rgb p = at(x, y);
                sum[0] += p.r;
                sum[1] += p.g;
                sum[2] += p.b;
                ++n;
            }
        return {int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)};
    }
    // Distinct colours of a box, quantised to 32 levels a channel.
    int colours(int cx, int cy, int halfW, int halfH) const {
        std::vector<bool> seen(32 * 32 * 32);
        int n = 0;
        for (int y = cy - halfH; y <= cy + halfH; ++y)
            for (int x = cx - halfW; x <= cx + halfW; ++x) {
                const Rgb p = at(x, y);
                const size_t key = static_cast<size_t>((p.r >> 3) * 1024 + (p.g >> 3) * 32 + (p.b >> 3));
                if (!seen[key]) {
                    seen[key] = true;
                    ++n;
                }
            }
        return n;
    }
};

} // namespace screens_test
