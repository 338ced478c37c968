/*
 * Appends props to a caller's MeshBuilder and gives them one 128 by 128 atlas, so shapes of many
 * colours can share a single appearance. A shape is added first, then the texture coordinates of
 * its new vertices are moved to a flat colour patch or, for a block, to the grass and earth
 * squares. Builders that set a placement reset it before returning, so the next prop starts in the
 * builder's own space.
 */
#include "PropKit.h"

#include "Canvas.h"
#include "SceneKit.h"

#include "slm/transform.h"

#include <cmath>
#include <cstdint>

namespace scenes {

namespace {

// In the order of the Colour enum, because both the atlas and the vertex coordinates use the enum
// value as the index.
const unsigned int COLOURS[PropKit::COLOUR_COUNT] = {
    0xF6EBD2, 0xF6C632, 0xC8901A, 0xE0403A, 0xF4892A, 0xFFDD3C, 0x52B848, 0x3C7DE0, 0x9A5AD8, 0xF58AB4,
    0xF8F8F6, 0x2A2A30, 0xB07A44, 0x9AA0A8, 0x8CCBF2, 0x36B0A6, 0x9CCFB4, 0x5FB24C, 0x2F8436, 0xFFFFFF};
const float A = 128.0f;

// The centre of a 16-texel patch, 8 patches to a row from texel row 64 down, so linear filtering
// stays clear of the neighbouring colours. Colour 10 is column 2 of the second row: u = 40 / 128,
// v = 88 / 128. The atlas drawing must use the same layout.
float patchU(int c) {
    return ((c % 8) * 16 + 8) / A;
}
float patchV(int c) {
    return (64 + (c / 8) * 16 + 8) / A;
}

} // namespace

core::Ref<render::Image2D> PropKit::atlas() {
    Canvas canvas(128, 128, false);
    cairo_t* cr = canvas.cr();
    uint32_t seed = 77;
    // The top 24 bits of the state over 2^24, so from 0 up to but not including 1. The seed is
    // fixed, so the atlas repeats; an extra call shifts everything drawn after it.
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0;
    };
    // Grass seen from above.
    canvas.setColor(0x62BC44);
    cairo_rectangle(cr, 0, 0, 64, 64);
    cairo_fill(cr);
    // Blades near the square's right or lower edge spill past it; the earth square and the colour
    // patches painted later cover the spill.
    for (int i = 0; i < 160; ++i) {
        double x = next() * 64, y = next() * 64;
        canvas.setColor(next() < 0.5 ? 0x4A9E34 : 0x86D460, 0.8);
        cairo_rectangle(cr, x, y, 1.2, 2.5 + next() * 2);
        cairo_fill(cr);
    }
    // The side: earth under a fringe of grass.
    canvas.setColor(0x9A6434);
    cairo_rectangle(cr, 64, 0, 64, 64);
    cairo_fill(cr);
    for (int i = 0; i < 26; ++i) {
        double x = 64 + next() * 60, y = 16 + next() * 46, r = 1.5 + next() * 3;
        canvas.setColor(next() < 0.5 ? 0x7C4C26 : 0xB27C4A);
        cairo_new_path(cr);
        cairo_arc(cr, x, y, r, 0, 6.2832);
        cairo_fill(cr);
    }
    canvas.setColor(0x62BC44);
    cairo_move_to(cr, 64, 0);
    cairo_line_to(cr, 128, 0);
    cairo_line_to(cr, 128, 10);
    for (int i = 16; i >= 0; --i)
        cairo_line_to(cr, 64 + i * 4, 10 + ((i % 2) ? 5 : 0) + next() * 2);
    cairo_close_path(cr);
    cairo_fill(cr);
    canvas.setColor(0xFFFFFF);
    cairo_rectangle(cr, 0, 96, 128, 32);
    cairo_fill(cr);
    for (int c = 0; c < COLOUR_COUNT; ++c) {
        canvas.setColor(COLOURS[c]);
        cairo_rectangle(cr, (c % 8) * 16, 64 + (c / 8) * 16, 16, 16);
        cairo_fill(cr);
    }
    return canvas.image();
}

core::Ref<render::Appearance> PropKit::appearance(render::Graphics3D* graphics) {
    core::Ref<render::Image2D> image = atlas();
    core::Ref<render::Texture2D> texture = SceneKit::texture(graphics, image, true, true);
    return SceneKit::appearance(SceneKit::material(0xFFFFFF, 0xFFFFFFFF, 0x202020, 0x303030, 20.0f), texture);
}

// Reaches to the builder's last vertex, so call it before appending anything that should look
// different.
void PropKit::paint(MeshBuilder& b, int first, int colour) {
    const float u = patchU(colour), v = patchV(colour);
    b.forEach(first, [&](MeshVertex& vertex) {
        vertex.u = u;
        vertex.v = v;
    });
}

void PropKit::block(MeshBuilder& b, const slm::vec3& mn, const slm::vec3& mx) {
    b.resetPlacement();
    const int first = b.box(mn, mx);
    // Faces +x, -x, +y, -y, +z, -z, four vertices each, texture coordinates 0 to 1.
    for (int face = 0; face < 6; ++face) {
        // The target rectangle in texels, kept inside its square so that filtering doesn't pick up
        // the neighbour. A side's u of 0 becomes 65 / 128 and 1 becomes 127 / 128; the bottom face
        // uses rows 40 to 62, which lie below the fringe.
        float u0 = 65.0f, v0 = 0.5f, u1 = 127.0f, v1 = 63.0f;
        if (face == 2) {
            u0 = 1.0f;
            v0 = 1.0f;
            u1 = 63.0f;
        } else if (face == 3) {
            u0 = 66.0f;
            v0 = 40.0f;
            u1 = 126.0f;
            v1 = 62.0f;
        }
        for (int k = 0; k < 4; ++k) {
            MeshVertex& v = b.vertices[first + face * 4 + k];
            v.u = (u0 + (u1 - u0) * v.u) / A;
            v.v = (v0 + (v1 - v0) * v.v) / A;
        }
    }
}

void PropKit::bone(MeshBuilder& b, const slm::mat4& place, int colour) {
    const int first = b.vertexCount();
    // Turns the frustum's +y axis to +x and starts it at -0.17, so the 0.34 shaft is centred. The
    // knobs at 0.19 with radius 0.075 bring the total length to 0.53.
    b.setPlacement(place * slm::translate(slm::vec3(-0.17f, 0.0f, 0.0f)) * slm::rotateZ(-1.5707963f));
    b.frustum(0.055f, 0.055f, 0.34f, 12, false);
    for (float x : {-0.19f, 0.19f})
        for (float y : {-0.055f, 0.055f}) {
            b.setPlacement(place * slm::translate(slm::vec3(x, y, 0.0f)));
            b.ellipsoid(slm::vec3(0.075f, 0.07f, 0.07f), 12, 8);
        }
    b.resetPlacement();
    paint(b, first, colour);
}

void PropKit::stroke(MeshBuilder& b, const slm::mat4& place, float px, float py, float qx, float qy,
                     float width, float depth, int colour) {
    const int first = b.vertexCount();
    const float dx = qx - px, dy = qy - py;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float angle = std::atan2(dy, dx);
    // A stroke from (0, 0) to (3, 4) is a box 5 long turned by 53 degrees. Equal ends give length
    // 0 and angle 0, which leaves just the round end.
    b.setPlacement(place * slm::translate(slm::vec3(px, py, 0.0f)) * slm::rotateZ(angle));
    b.box(slm::vec3(0.0f, -width / 2, -depth / 2), slm::vec3(length, width / 2, depth / 2));
    for (int end = 0; end < 2; ++end) {
        b.setPlacement(place * slm::translate(slm::vec3(end ? qx : px, end ? qy : py, -depth / 2)) *
                       slm::rotateX(1.5707963f));
        b.frustum(width / 2, width / 2, depth, 12, true);
    }
    b.resetPlacement();
    paint(b, first, colour);
}

void PropKit::hills(MeshBuilder& b, const slm::vec3& centre, float radius, float base, float height,
                    int waves, float phase, int colour, bool trees) {
    const int segments = 72;
    const float tau = 6.2831853f;
    const int first = b.vertexCount();
    // The weights 0.5, 0.3 and 0.2 keep the factor between 0 and 1, and whole wave counts make the
    // last segment meet the first.
    auto top = [&](float a) {
        return base + height * (0.5f + 0.3f * std::sin(waves * a + phase) +
                                0.2f * std::sin(3 * waves * a + 2 * phase));
    };
    const float bottom = base - radius;
    for (int i = 0; i < segments; ++i) {
        float a0 = tau * i / segments, a1 = tau * (i + 1) / segments;
        slm::vec3 p0 = centre + slm::vec3(radius * std::sin(a0), 0.0f, radius * std::cos(a0));
        slm::vec3 p1 = centre + slm::vec3(radius * std::sin(a1), 0.0f, radius * std::cos(a1));
        // Counter-clockwise seen from the centre.
        const int q = b.quad(slm::vec3(p1.x, bottom, p1.z), slm::vec3(p0.x, bottom, p0.z),
                             slm::vec3(p0.x, top(a0), p0.z), slm::vec3(p1.x, top(a1), p1.z));
        for (int k = 0; k < 4; ++k) {
            MeshVertex& v = b.vertices[q + k];
            v.normal = slm::normalize(slm::vec3(centre.x - v.position.x, 0.0f, centre.z - v.position.z));
        }
    }
    // Done before the trees are added, since paint would give them the hill colour too.
    paint(b, first, colour);
    if (!trees)
        return;
    uint32_t seed = static_cast<uint32_t>(waves * 977 + colour);
    for (int i = 0; i < 40; ++i) {
        seed = seed * 1664525u + 1013904223u;
        float a = tau * ((seed >> 8) / 16777216.0f);
        // Between 0.012 and about 0.0206 of the band's radius: 1.2 to 2.06 for a radius of 100.
        // Standing 2 * r nearer the centre keeps the whole crown in front of the band.
        float r = radius * (0.012f + 0.01f * ((seed >> 4) % 7) / 7.0f);
        slm::vec3 at = centre + slm::vec3((radius - 2 * r) * std::sin(a), top(a) - r * 0.3f,
                                          (radius - 2 * r) * std::cos(a));
        const int tree = b.vertexCount();
        b.setPlacement(slm::translate(at));
        b.ellipsoid(slm::vec3(r, r * 1.15f, r), 8, 5);
        b.resetPlacement();
        paint(b, tree, TREE);
    }
}

// The position is the centre of the first puff, not of the cloud, which reaches from 0.5 sizes
// left of it to 1.55 sizes right.
void PropKit::cloud(MeshBuilder& b, const slm::vec3& at, float size) {
    const float puffs[5][3] = {{0.0f, 0.0f, 0.5f},
                               {0.55f, 0.2f, 0.6f},
                               {1.1f, 0.05f, 0.45f},
                               {0.3f, -0.15f, 0.4f},
                               {0.85f, -0.15f, 0.4f}};
    const int first = b.vertexCount();
    for (const auto& p : puffs) {
        b.setPlacement(slm::translate(at + slm::vec3(p[0] * size, p[1] * size, 0.0f)));
        b.ellipsoid(slm::vec3(p[2] * size, p[2] * size * 0.75f, p[2] * size * 0.3f), 10, 6);
    }
    b.resetPlacement();
    paint(b, first, CLOUD);
}

core::Ref<render::Appearance> PropKit::sceneryAppearance(render::Appearance* props) {
    return SceneKit::appearance(SceneKit::material(0x303030, 0xFF505050, 0xB0B0B0), props->textures[0]);
}

} // namespace scenes
