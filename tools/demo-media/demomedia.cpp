// Draws the engine demo's images and writes them as PNG files into a folder:
//   checker.png  128x128 RGB, the texture of the demo's textured cube
//   sky.png      256x256 RGB, the world's background image
//   sun.png      64x64 RGBA, a glowing disc with rays
//   ring.png     64x64 RGBA, a ring around a four-pointed star
//
//     movra_demomedia OUTPUT_FOLDER

#include "common/PngWriter.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width;
    int height;
    int channels; // 3 RGB, 4 RGBA
    std::vector<unsigned char> bytes;

    Picture(int w, int h, int c) : width(w), height(h), channels(c), bytes(size_t(w) * h * c, 0) {}
    unsigned char* at(int x, int y) { return &bytes[(size_t(y) * width + x) * channels]; }
};

unsigned char toByte(float v) {
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    return static_cast<unsigned char>(std::lround(v * 255.0f));
}

float mix(float a, float b, float t) {
    return a + (b - a) * t;
}

float clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// 0 outside [edge0, edge1] below, 1 above, smooth between.
float smooth(float edge0, float edge1, float x) {
    float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

void put(Picture& p, int x, int y, float r, float g, float b, float a = 1.0f) {
    unsigned char* px = p.at(x, y);
    px[0] = toByte(r);
    px[1] = toByte(g);
    px[2] = toByte(b);
    if (p.channels == 4)
        px[3] = toByte(a);
}

Picture checker() {
    Picture p(128, 128, 3);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            bool light = ((x / 16) + (y / 16)) % 2 == 0;
            // A darker rim on every square keeps the squares apart under filtering.
            bool rim = x % 16 == 0 || y % 16 == 0;
            float k = rim ? 0.8f : 1.0f;
            if (light)
                put(p, x, y, 0.93f * k, 0.87f * k, 0.73f * k);
            else
                put(p, x, y, 0.12f * k, 0.48f * k, 0.55f * k);
        }
    return p;
}

Picture sky() {
    Picture p(256, 256, 3);
    const float horizon = 0.66f; // of the height, from the top
    for (int y = 0; y < p.height; ++y) {
        float v = (y + 0.5f) / p.height;
        for (int x = 0; x < p.width; ++x) {
            float u = (x + 0.5f) / p.width;
            // Rolling hills against the sky; the picture repeats across its width.
            float hill = horizon - 0.05f + 0.05f * std::sin(u * 6.2831853f * 2.0f) +
                         0.025f * std::sin(u * 6.2831853f * 5.0f + 1.0f);
            if (v < hill) {
                // Night blue at the top to a warm glow at the horizon.
                float t = std::pow(clamp01(v / horizon), 1.6f);
                put(p, x, y, mix(0.05f, 0.95f, t), mix(0.08f, 0.55f, t), mix(0.25f, 0.35f, t));
            } else {
                float t = clamp01((v - hill) / (1.0f - hill));
                put(p, x, y, mix(0.12f, 0.04f, t), mix(0.20f, 0.07f, t), mix(0.16f, 0.06f, t));
            }
        }
    }
    return p;
}

Picture sun() {
    Picture p(64, 64, 4);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            float dx = (x + 0.5f) / 32.0f - 1.0f;
            float dy = (y + 0.5f) / 32.0f - 1.0f;
            float d = std::sqrt(dx * dx + dy * dy);
            float angle = std::atan2(dy, dx);
            float disc = 1.0f - smooth(0.42f, 0.48f, d);
            float rays = (0.5f + 0.5f * std::cos(angle * 12.0f)) * (1.0f - smooth(0.5f, 0.98f, d)) *
                         smooth(0.4f, 0.5f, d);
            float a = clamp01(disc + 0.8f * rays);
            float core = 1.0f - smooth(0.0f, 0.45f, d);
            put(p, x, y, 1.0f, mix(0.70f, 0.98f, core), mix(0.15f, 0.75f, core), a);
        }
    return p;
}

Picture ring() {
    Picture p(64, 64, 4);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            float dx = (x + 0.5f) / 32.0f - 1.0f;
            float dy = (y + 0.5f) / 32.0f - 1.0f;
            float d = std::sqrt(dx * dx + dy * dy);
            float band = smooth(0.74f, 0.80f, d) * (1.0f - smooth(0.92f, 0.98f, d));
            // A four-pointed star: |x|^0.5 + |y|^0.5 below a bound.
            float star = 1.0f - smooth(0.68f, 0.76f, std::sqrt(std::fabs(dx)) + std::sqrt(std::fabs(dy)));
            if (band >= star)
                put(p, x, y, 0.30f, 0.85f, 0.40f, band);
            else
                put(p, x, y, 0.95f, 0.95f, 1.0f, star);
        }
    return p;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: movra_demomedia OUTPUT_FOLDER\n";
        return 2;
    }
    std::string folder = argv[1];
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    struct Item {
        const char* name;
        Picture (*draw)();
    };
    const Item items[] = {{"checker.png", checker}, {"sky.png", sky}, {"sun.png", sun}, {"ring.png", ring}};
    for (const Item& item : items) {
        const Picture picture = item.draw();
        if (!tools::writePng(folder + item.name, picture.width, picture.height, picture.channels,
                             picture.bytes.data()))
            return 1;
    }
    return 0;
}
