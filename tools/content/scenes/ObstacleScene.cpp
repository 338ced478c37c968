/*
 * Builds a world of obstacle meshes for one theme, each modelled in a cell one unit wide and deep,
 * all sharing one appearance. The build step paints a texture atlas in the theme's colours,
 * chooses the theme's list of shape functions, appends the finish and the beam, and runs each
 * function on a fresh MeshBuilder that becomes one mesh. Shape functions work through small
 * helpers that place a primitive and then squeeze its texture coordinates into one atlas tile. The
 * tile number ties both halves together, since it decides where a pattern is painted and where
 * shapes sample it.
 */
#include "ObstacleScene.h"

#include "Canvas.h"
#include "MeshBuilder.h"
#include "Rgb.h"
#include "Scatter.h"
#include "SceneKit.h"
#include "ThemeStyle.h"

#include "slm/transform.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace scenes {

namespace {

const double PI = 3.14159265358979323846;

// The atlas: 4 x 4 tiles of 64 texels.
enum Tile {
    // The order matters: value t sits in column t % 4 and row t / 4, both in atlas and in tile.
    // BEAMWOOD is 13, so it takes column 1, row 3, with its corner at texel (64, 192).
    PLANKS,
    GRAIN,
    STAVES,
    LID,
    STONE,
    STRAW,
    FOLIAGE,
    HAZARD,
    RED,
    WHITE,
    DARK,
    ACCENT,
    CHECKER,
    BEAMWOOD,
    RUBBER,
    GOLD
};

// The colours an atlas takes from its theme.
struct AtlasColours {
    // RED, WHITE, DARK, CHECKER, RUBBER and GOLD are painted in fixed colours, so they have no
    // entry here.
    Rgb wood, staves, band, stone, straw, foliage, foliageDark, hazardA, hazardB, accent;
};

// Fills in a complete base palette first, then lets a theme overwrite just what differs. A theme
// without a case keeps the base colours, and theme 2, for example, still has the base wood and
// band.
AtlasColours coloursOf(const ThemeStyle& s) {
    AtlasColours c;
    c.wood = Rgb::hex(0xC08A4A);
    c.staves = Rgb::hex(0xA8683A);
    c.band = Rgb::hex(0x50525A);
    c.stone = Rgb::hex(0x9A9890);
    c.straw = Rgb::hex(0xE8C45A);
    c.foliage = Rgb::hex(0x4EA63A);
    c.foliageDark = Rgb::hex(0x2E7426);
    c.hazardA = Rgb::hex(0xE03C30);
    c.hazardB = Rgb::hex(0xF4F4F0);
    c.accent = Rgb::hex(s.accent);
    switch (s.theme) {
    case 2:
        c.stone = Rgb::hex(0xD49A5E);
        c.straw = Rgb::hex(0xE8C890);
        c.foliage = Rgb::hex(0x4F9A44);
        c.foliageDark = Rgb::hex(0x2F6A2C);
        c.staves = Rgb::hex(0xB0703C);
        break;
    case 3:
        c.wood = Rgb::hex(0xB98040);
        c.staves = Rgb::hex(0x3A6AB0);
        c.band = Rgb::hex(0x2A2C30);
        c.stone = Rgb::hex(0xA8ACB0);
        c.hazardA = Rgb::hex(0xF0C020);
        c.hazardB = Rgb::hex(0x202226);
        break;
    // The tiles change their role here: pale blue wood turns PLANKS into the surface of iceBlock,
    // and white straw makes STRAW the snow of snowman and snowball. The posts of the hurdle turn
    // pale blue too.
    case 4:
        c.wood = Rgb::hex(0xBFE6FA);
        c.staves = Rgb::hex(0xD04A50);
        c.stone = Rgb::hex(0xC8E4F4);
        c.straw = Rgb::hex(0xFFFFFF);
        c.foliage = Rgb::hex(0x2F7A50);
        c.foliageDark = Rgb::hex(0x1E5238);
        break;
    // Foliage is orange because pumpkin is textured with the FOLIAGE tile.
    case 5:
        c.wood = Rgb::hex(0x8A6440);
        c.staves = Rgb::hex(0x6A4A30);
        c.stone = Rgb::hex(0x7A8090);
        c.straw = Rgb::hex(0xF0A030);
        c.foliage = Rgb::hex(0xF07A20);
        c.foliageDark = Rgb::hex(0xB04A10);
        c.hazardA = Rgb::hex(0x7A50C0);
        break;
    default:
        break;
    }
    return c;
}

// Paints the sixteen tiles in number order. One Scatter, seeded from the theme, serves all the
// speckled tiles, so adding or removing a draw in one tile changes the values that later tiles
// receive.
core::Ref<render::Image2D> atlas(const ThemeStyle& style) {
    const AtlasColours k = coloursOf(style);
    Canvas canvas(256, 256, false);
    cairo_t* cr = canvas.cr();
    auto color = [&](const Rgb& c, double a = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); };
    // cairo_fill consumes the path, so the next shape starts from an empty one.
    auto rect = [&](double x, double y, double w, double h, const Rgb& c, double a = 1.0) {
        cairo_rectangle(cr, x, y, w, h);
        color(c, a);
        cairo_fill(cr);
    };
    Scatter s(static_cast<uint32_t>(97 + style.theme));
    for (int t = 0; t < 16; ++t) {
        const double x = (t % 4) * 64, y = (t / 4) * 64;
        // cairo_clip can only narrow the current clip. Without this save and the matching restore,
        // the second tile would be intersected with the first and nothing more would be drawn.
        cairo_save(cr);
        cairo_rectangle(cr, x, y, 64, 64);
        // Specks, strokes and stripes may run over the tile's edge; the clip keeps them out of the
        // neighbouring tiles.
        cairo_clip(cr);
        switch (t) {
        case PLANKS:
            rect(x, y, 64, 64, k.wood);
            for (int i = 0; i < 4; ++i)
                rect(x, y + 4 + i * 15, 64, 1.5, Rgb::shade(k.wood, 0.7));
            for (int i = 0; i < 30; ++i)
                rect(x + s.next() * 64, y + s.next() * 64, 6 + s.next() * 10, 1, Rgb::shade(k.wood, 0.85),
                     0.6);
            cairo_set_line_width(cr, 7);
            color(Rgb::shade(k.wood, 0.62));
            // The stroke is centred on its path, so a width of 7 placed 3.5 texels in covers
            // texels 0 to 7 along each edge. The diagonal after it reuses the same width and
            // colour.
            cairo_rectangle(cr, x + 3.5, y + 3.5, 57, 57);
            cairo_stroke(cr);
            cairo_move_to(cr, x + 6, y + 58);
            cairo_line_to(cr, x + 58, y + 6);
            cairo_stroke(cr);
            break;
        case GRAIN:
            rect(x, y, 64, 64, Rgb::mix(k.wood, Rgb::hex(0xFFF0D0), 0.2));
            cairo_set_line_width(cr, 1.5);
            // Radii run 4, 9, 14, 19, 24, 29. The darker outline drawn next has radius 30 and
            // width 3, so it covers 28.5 to 31.5 and overlaps the last ring.
            for (int r = 4; r < 32; r += 5) {
                // cairo_arc draws a line from the current point to its start if there is one; an
                // empty path keeps the circle on its own.
                cairo_new_path(cr);
                cairo_arc(cr, x + 32, y + 32, r, 0, 2 * PI);
                color(Rgb::shade(k.wood, 0.75));
                cairo_stroke(cr);
            }
            cairo_set_line_width(cr, 3);
            cairo_new_path(cr);
            cairo_arc(cr, x + 32, y + 32, 30, 0, 2 * PI);
            color(Rgb::shade(k.wood, 0.55));
            cairo_stroke(cr);
            break;
        case STAVES:
            rect(x, y, 64, 64, k.staves);
            for (int i = 0; i < 8; ++i)
                rect(x + i * 8, y, 1.2, 64, Rgb::shade(k.staves, 0.7));
            rect(x, y + 10, 64, 6, k.band);
            rect(x, y + 48, 64, 6, k.band);
            rect(x, y + 10, 64, 1.5, Rgb::mix(k.band, Rgb::hex(0xFFFFFF), 0.4));
            rect(x, y + 48, 64, 1.5, Rgb::mix(k.band, Rgb::hex(0xFFFFFF), 0.4));
            break;
        case LID:
            rect(x, y, 64, 64, Rgb::mix(k.staves, Rgb::hex(0xFFFFFF), 0.1));
            cairo_set_line_width(cr, 4);
            cairo_new_path(cr);
            cairo_arc(cr, x + 32, y + 32, 27, 0, 2 * PI);
            color(k.band);
            cairo_stroke(cr);
            cairo_new_path(cr);
            // The spot lies about 14.4 texels from the middle, well inside the band ring, whose
            // inner edge is at 25.
            cairo_arc(cr, x + 44, y + 24, 4, 0, 2 * PI);
            color(Rgb::shade(k.band, 0.8));
            cairo_fill(cr);
            break;
        case STONE:
            rect(x, y, 64, 64, k.stone);
            for (int i = 0; i < 40; ++i) {
                cairo_new_path(cr);
                cairo_arc(cr, x + s.next() * 64, y + s.next() * 64, 2 + s.next() * 6, 0, 2 * PI);
                color(s.next() < 0.5 ? Rgb::shade(k.stone, 0.82) : Rgb::mix(k.stone, Rgb::hex(0xFFFFFF), 0.2),
                      0.6);
                cairo_fill(cr);
            }
            break;
        case STRAW:
            rect(x, y, 64, 64, k.straw);
            for (int i = 0; i < 70; ++i)
                rect(x + s.next() * 64, y + s.next() * 64, 0.8 + s.next(), 5 + s.next() * 8,
                     s.next() < 0.5 ? Rgb::shade(k.straw, 0.8) : Rgb::mix(k.straw, Rgb::hex(0xFFFFFF), 0.3),
                     0.8);
            break;
        case FOLIAGE:
            rect(x, y, 64, 64, k.foliage);
            for (int i = 0; i < 45; ++i) {
                cairo_new_path(cr);
                cairo_arc(cr, x + s.next() * 64, y + s.next() * 64, 2 + s.next() * 5, 0, 2 * PI);
                color(s.next() < 0.55 ? k.foliageDark : Rgb::mix(k.foliage, Rgb::hex(0xFFFFC0), 0.3), 0.7);
                cairo_fill(cr);
            }
            break;
        case HAZARD:
            rect(x, y, 64, 64, k.hazardB);
            // Each stripe is 8 texels wide in a period of 16 and leans 64 texels to the right over
            // the tile's height, which is 45 degrees. The start at -4 is needed for the top left
            // corner: that stripe runs from -64 at the bottom to 0 at the top.
            for (int i = -4; i < 8; ++i) {
                cairo_new_path(cr);
                cairo_move_to(cr, x + i * 16, y + 64);
                cairo_line_to(cr, x + i * 16 + 8, y + 64);
                cairo_line_to(cr, x + i * 16 + 8 + 64, y);
                cairo_line_to(cr, x + i * 16 + 64, y);
                cairo_close_path(cr);
                color(k.hazardA);
                cairo_fill(cr);
            }
            break;
        case RED:
            rect(x, y, 64, 64, Rgb::hex(0xD8382E));
            break;
        case WHITE:
            rect(x, y, 64, 64, Rgb::hex(0xF4F4F2));
            break;
        case DARK:
            rect(x, y, 64, 64, Rgb::hex(0x2A2A2E));
            break;
        case ACCENT:
            rect(x, y, 64, 64, k.accent);
            break;
        case CHECKER:
            // An even number of squares per side makes opposite edges differ in colour, so tiles
            // laid side by side keep alternating.
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    rect(x + i * 16, y + j * 16, 16, 16,
                         (i + j) % 2 ? Rgb::hex(0x1E1E22) : Rgb::hex(0xF6F6F4));
            break;
        case BEAMWOOD:
            rect(x, y, 64, 64, Rgb::mix(k.wood, Rgb::hex(0x8A5A30), 0.3));
            for (int i = 0; i < 40; ++i)
                rect(x + s.next() * 64, y + s.next() * 64, 1, 10 + s.next() * 20, Rgb::shade(k.wood, 0.75),
                     0.7);
            break;
        case RUBBER:
            rect(x, y, 64, 64, Rgb::hex(0x303236));
            for (int i = 0; i < 8; ++i)
                rect(x, y + i * 8 + 2, 64, 3, Rgb::hex(0x1C1D20));
            break;
        // Reached by GOLD alone, as every other tile number has its own case.
        default:
            rect(x, y, 64, 64, Rgb::hex(0xF2C230));
            rect(x, y + 40, 64, 24, Rgb::hex(0xD09A18));
            break;
        }
        // Also brings back the line width and source colour, so a tile's settings do not reach the
        // next one.
        cairo_restore(cr);
    }
    return canvas.image();
}

// Moves the texture coordinates of all vertices from first to the end into tile t. Call it once,
// right after adding a shape and before adding another, because a second call would squeeze the
// coordinates again. FOLIAGE is 6, column 2 and row 1, so u spans 0.522 to 0.728 and v 0.272 to
// 0.478.
void tile(MeshBuilder& b, int first, int t) {
    // In atlas units, about 5.6 of 256 texels. Staying this far inside the tile keeps texture
    // filtering from mixing in the neighbouring tile at the edges.
    const float inset = 0.022f;
    const float u0 = (t % 4) * 0.25f + inset, v0 = (t / 4) * 0.25f + inset;
    b.mapUv(first, u0, v0, u0 + 0.25f - 2 * inset, v0 + 0.25f - 2 * inset);
}

slm::mat4 at(float x, float y, float z) {
    return slm::translate(slm::vec3(x, y, z));
}

// Corners are given in cell coordinates, hence the reset. Each face shows the whole tile whatever
// its size, so long thin boxes stretch the pattern.
void box(MeshBuilder& b, slm::vec3 mn, slm::vec3 mx, int t) {
    b.resetPlacement();
    tile(b, b.box(mn, mx), t);
}

// Adds only the side wall, r0 at the bottom and r1 at the top. Ends that need closing get a
// separate lid, which can then use another tile; give it the same number of sides so the rims
// coincide.
void cylinder(MeshBuilder& b, const slm::mat4& place, float r0, float r1, float h, int side, int sides = 18) {
    b.setPlacement(place);
    tile(b, b.frustum(r0, r1, h, sides, false), side);
    b.resetPlacement();
}

// Returns the first vertex so that callers can deform the ball afterwards. They must do so before
// adding more geometry, since roughen, forEach and smoothNormals run from that vertex to the end.
int ball(MeshBuilder& b, const slm::mat4& place, slm::vec3 radii, int t, int slices = 16, int stacks = 10) {
    b.setPlacement(place);
    int first = b.ellipsoid(radii, slices, stacks);
    b.resetPlacement();
    tile(b, first, t);
    return first;
}

// A flat disc of radius r at height h of the placement, facing its +y.
void lid(MeshBuilder& b, const slm::mat4& place, float r, float h, int t, int sides = 18) {
    const slm::mat4 m = place * at(0.0f, h, 0.0f);
    // With w at 0 the translation drops out and only the turned +y direction remains; the points
    // below use w at 1 to keep it.
    slm::vec4 up = m * slm::vec4(0.0f, 1.0f, 0.0f, 0.0f);
    const slm::vec3 normal = slm::normalize(slm::vec3(up.x, up.y, up.z));
    auto point = [&](float x, float z) {
        slm::vec4 p = m * slm::vec4(x, 0.0f, z, 1.0f);
        MeshVertex v;
        v.position = slm::vec3(p.x, p.y, p.z);
        v.normal = normal;
        // Maps the disc onto the unit square with its centre at 0.5, so r must not be zero. The
        // call to tile at the end then moves this square into the atlas.
        v.u = 0.5f + 0.5f * x / r;
        v.v = 0.5f + 0.5f * z / r;
        return b.addVertex(v);
    };
    const int first = b.vertexCount();
    const int centre = point(0.0f, 0.0f);
    // One rim vertex more than there are sides: the last repeats the first position, so the fan
    // needs no wrap-around. With 18 sides, the final triangle uses centre, centre + 18 and centre
    // + 19.
    for (int i = 0; i <= sides; ++i) {
        float a = 2.0f * static_cast<float>(PI) * i / sides;
        // The negated sine makes the rim run counter-clockwise seen from +y, which matches the
        // normal.
        point(r * std::cos(a), -r * std::sin(a));
    }
    for (int i = 0; i < sides; ++i)
        b.addTriangle(centre, centre + 1 + i, centre + 2 + i);
    tile(b, first, t);
}

// Moves each vertex along its ray from centre by a factor between 1 - amount / 2 and 1 + amount /
// 2, so 0.3 gives 0.85 to 1.15. An amount below 2 keeps the factor positive, and no vertex passes
// through the centre. The normals are rebuilt afterwards, as the old ones no longer fit.
void roughen(MeshBuilder& b, int first, const slm::vec3& centre, float amount, uint32_t seed) {
    b.forEach(first, [&](MeshVertex& v) {
        // The same displacement for every vertex at one position, so seams stay shut.
        uint32_t qx = static_cast<uint32_t>(std::lround(v.position.x * 1000.0f));
        // Rounding to thousandths lets tiny float differences at a seam hash alike, and the cast
        // to unsigned gives negative coordinates a well-defined wrap.
        uint32_t qy = static_cast<uint32_t>(std::lround(v.position.y * 1000.0f));
        uint32_t qz = static_cast<uint32_t>(std::lround(v.position.z * 1000.0f));
        uint32_t h = seed ^ (qx * 73856093u) ^ (qy * 19349663u) ^ (qz * 83492791u);
        h = h * 2654435761u;
        // Takes 16 bits from the middle of the hash and maps 0 to 65535 onto -0.5 to 0.5.
        float n = ((h >> 8) & 0xFFFF) / 65535.0f - 0.5f;
        slm::vec3 d = v.position - centre;
        v.position = centre + d * (1.0f + amount * n);
    });
    b.smoothNormals(first);
}

const float C = 0.5f; // the middle of the cell

void crate(MeshBuilder& b, float size) {
    float h = size + 0.1f, r = size / 2;
    box(b, {C - r, 0.0f, C - r}, {C + r, h, C + r}, PLANKS);
}

// Two mirrored frustums meet at height 0.36 with the same radius of 0.27, which gives the bulge.
// Only the top gets a lid; the underside stands on the ground.
void barrel(MeshBuilder& b) {
    cylinder(b, at(C, 0.0f, C), 0.24f, 0.27f, 0.36f, STAVES);
    cylinder(b, at(C, 0.36f, C), 0.27f, 0.24f, 0.36f, STAVES);
    lid(b, at(C, 0.0f, C), 0.24f, 0.72f, LID);
}

void rock(MeshBuilder& b, uint32_t seed) {
    // Before roughening, the ball reaches 0.04 below the ground, since its centre is at 0.3 and
    // its vertical radius is 0.34. The clamp further down turns that part into a flat base.
    int first = ball(b, at(C, 0.3f, C), {0.31f, 0.34f, 0.29f}, STONE, 14, 10);
    roughen(b, first, slm::vec3(C, 0.3f, C), 0.3f, seed);
    // Flatten the bottom onto the ground.
    b.forEach(first, [](MeshVertex& v) { v.position.y = std::max(0.0f, v.position.y); });
    // The clamp moved vertices after roughen had computed its normals, so they are computed once
    // more.
    b.smoothNormals(first);
}

// The boards are thinner than the posts in depth but stick out 0.02 at the sides, so no faces
// share a plane and flicker.
void hurdle(MeshBuilder& b) {
    box(b, {0.17f, 0.0f, 0.44f}, {0.27f, 0.74f, 0.56f}, PLANKS);
    box(b, {0.73f, 0.0f, 0.44f}, {0.83f, 0.74f, 0.56f}, PLANKS);
    box(b, {0.15f, 0.52f, 0.46f}, {0.85f, 0.68f, 0.54f}, HAZARD);
    box(b, {0.15f, 0.22f, 0.46f}, {0.85f, 0.36f, 0.54f}, HAZARD);
}

void log(MeshBuilder& b) {
    // Two logs side by side and one on top of them.
    const float places[3][2] = {{0.33f, 0.17f}, {0.67f, 0.17f}, {0.5f, 0.46f}};
    // Each pair holds z first, then height. The top log is about 0.336 from either lower one, just
    // over the two radii of 0.16 together, so the logs do not cut into each other.
    for (const auto& p : places) {
        // A turn of -90 degrees about z lays the +y axis along +x, so the log spans x from 0.16 to
        // 0.84.
        slm::mat4 lying = at(0.16f, p[1], p[0]) * slm::rotateZ(-static_cast<float>(PI) / 2);
        cylinder(b, lying, 0.16f, 0.16f, 0.68f, STAVES);
        lid(b, lying, 0.16f, 0.68f, GRAIN);
        // A lid faces the +y of its placement, so the near end needs the opposite turn to look
        // towards -x.
        lid(b, at(0.16f, p[1], p[0]) * slm::rotateZ(static_cast<float>(PI) / 2), 0.16f, 0.0f, GRAIN);
    }
}

void bush(MeshBuilder& b, uint32_t seed) {
    // The large ball is roughened and flattened before the two small ones are added; otherwise
    // those steps would distort the small ones as well.
    int first = ball(b, at(C, 0.3f, C), {0.33f, 0.3f, 0.33f}, FOLIAGE, 16, 10);
    roughen(b, first, slm::vec3(C, 0.3f, C), 0.25f, seed);
    b.forEach(first, [](MeshVertex& v) { v.position.y = std::max(0.0f, v.position.y); });
    b.smoothNormals(first);
    ball(b, at(0.36f, 0.5f, 0.4f), {0.14f, 0.13f, 0.14f}, FOLIAGE, 10, 6);
    ball(b, at(0.64f, 0.48f, 0.58f), {0.13f, 0.12f, 0.13f}, FOLIAGE, 10, 6);
}

// Lies along x like the logs. The axis is at height 0.31, equal to the radius, so the bale just
// touches the ground.
void hayBale(MeshBuilder& b) {
    slm::mat4 lying = at(0.17f, 0.31f, C) * slm::rotateZ(-static_cast<float>(PI) / 2);
    cylinder(b, lying, 0.31f, 0.31f, 0.66f, STRAW, 20);
    lid(b, lying, 0.31f, 0.66f, STRAW, 20);
    lid(b, at(0.17f, 0.31f, C) * slm::rotateZ(static_cast<float>(PI) / 2), 0.31f, 0.0f, STRAW, 20);
}

void cone(MeshBuilder& b) {
    box(b, {0.2f, 0.0f, 0.2f}, {0.8f, 0.05f, 0.8f}, HAZARD);
    cylinder(b, at(C, 0.05f, C), 0.24f, 0.05f, 0.68f, HAZARD);
}

// Each ball rounds off the open top of a cylinder of matching radius. The boxes bridge the arms to
// the trunk: the left one reaches x = 0.42, past the trunk's edge at 0.39.
void cactus(MeshBuilder& b) {
    cylinder(b, at(C, 0.0f, C), 0.11f, 0.1f, 0.66f, FOLIAGE, 12);
    ball(b, at(C, 0.66f, C), {0.1f, 0.08f, 0.1f}, FOLIAGE, 12, 6);
    cylinder(b, at(0.32f, 0.28f, C), 0.06f, 0.06f, 0.26f, FOLIAGE, 10);
    ball(b, at(0.32f, 0.54f, C), {0.06f, 0.05f, 0.06f}, FOLIAGE, 10, 6);
    box(b, {0.3f, 0.26f, 0.46f}, {0.42f, 0.34f, 0.54f}, FOLIAGE);
    cylinder(b, at(0.68f, 0.36f, C), 0.055f, 0.055f, 0.22f, FOLIAGE, 10);
    ball(b, at(0.68f, 0.58f, C), {0.055f, 0.045f, 0.055f}, FOLIAGE, 10, 6);
    box(b, {0.58f, 0.34f, 0.46f}, {0.7f, 0.42f, 0.54f}, FOLIAGE);
    ball(b, at(C, 0.74f, C), {0.05f, 0.03f, 0.05f}, RED, 8, 4);
}

// The dark disc lies at 0.7, below the rim at 0.74, so the mouth looks hollow.
void pot(MeshBuilder& b) {
    cylinder(b, at(C, 0.0f, C), 0.16f, 0.29f, 0.34f, STONE);
    cylinder(b, at(C, 0.34f, C), 0.29f, 0.14f, 0.28f, STONE);
    cylinder(b, at(C, 0.62f, C), 0.14f, 0.17f, 0.12f, ACCENT);
    lid(b, at(C, 0.0f, C), 0.12f, 0.7f, DARK);
}

void tyres(MeshBuilder& b) {
    // A spacing of 0.24 against a height of 0.22 leaves a gap of 0.02 between the tyres.
    for (int i = 0; i < 3; ++i) {
        cylinder(b, at(C, 0.24f * i, C), 0.3f, 0.3f, 0.22f, RUBBER, 20);
        lid(b, at(C, 0.24f * i, C), 0.3f, 0.22f, DARK, 20);
    }
}

void signalBox(MeshBuilder& b) {
    box(b, {0.24f, 0.0f, 0.3f}, {0.76f, 0.6f, 0.7f}, ACCENT);
    box(b, {0.2f, 0.6f, 0.26f}, {0.8f, 0.68f, 0.74f}, DARK);
    // Starts 0.01 inside the body and ends 0.02 in front of it, so the panel has no face in the
    // body's surface.
    box(b, {0.3f, 0.22f, 0.69f}, {0.7f, 0.42f, 0.72f}, HAZARD);
}

void concrete(MeshBuilder& b) {
    box(b, {0.16f, 0.0f, 0.3f}, {0.84f, 0.18f, 0.7f}, STONE);
    box(b, {0.22f, 0.18f, 0.38f}, {0.78f, 0.66f, 0.62f}, STONE);
    // Stands 0.01 proud of the wall on all four sides so that the stripes are not hidden in it.
    box(b, {0.21f, 0.5f, 0.37f}, {0.79f, 0.6f, 0.63f}, HAZARD);
}

void snowman(MeshBuilder& b) {
    ball(b, at(C, 0.21f, C), {0.27f, 0.21f, 0.27f}, STRAW);
    ball(b, at(C, 0.5f, C), {0.18f, 0.16f, 0.18f}, STRAW);
    // The nose and eyes are on the low z side, which is therefore the front.
    ball(b, at(C, 0.54f, 0.33f), {0.03f, 0.03f, 0.07f}, ACCENT, 8, 4);
    ball(b, at(0.44f, 0.58f, 0.35f), {0.02f, 0.02f, 0.02f}, DARK, 6, 4);
    ball(b, at(0.56f, 0.58f, 0.35f), {0.02f, 0.02f, 0.02f}, DARK, 6, 4);
    cylinder(b, at(C, 0.63f, C), 0.13f, 0.13f, 0.03f, DARK);
    cylinder(b, at(C, 0.66f, C), 0.09f, 0.09f, 0.1f, DARK);
    lid(b, at(C, 0.66f, C), 0.09f, 0.1f, DARK);
}

void present(MeshBuilder& b) {
    box(b, {0.22f, 0.0f, 0.22f}, {0.78f, 0.62f, 0.78f}, ACCENT);
    // The ribbons stand 0.01 outside the box. Their tops cross in one plane at 0.63, which does
    // not show because RED is a single flat colour.
    box(b, {0.45f, 0.0f, 0.21f}, {0.55f, 0.63f, 0.79f}, RED);
    box(b, {0.21f, 0.0f, 0.45f}, {0.79f, 0.63f, 0.55f}, RED);
    ball(b, at(0.43f, 0.68f, C) * slm::rotateZ(0.6f), {0.09f, 0.04f, 0.05f}, RED, 8, 4);
    ball(b, at(0.57f, 0.68f, C) * slm::rotateZ(-0.6f), {0.09f, 0.04f, 0.05f}, RED, 8, 4);
}

void pine(MeshBuilder& b) {
    cylinder(b, at(C, 0.0f, C), 0.06f, 0.06f, 0.16f, STAVES, 8);
    // Each tier starts below the top of the previous one, at 0.32 under 0.42 and 0.5 under 0.58,
    // so no gap opens between them.
    cylinder(b, at(C, 0.12f, C), 0.3f, 0.08f, 0.3f, FOLIAGE, 14);
    cylinder(b, at(C, 0.32f, C), 0.24f, 0.05f, 0.26f, FOLIAGE, 14);
    cylinder(b, at(C, 0.5f, C), 0.17f, 0.0f, 0.26f, FOLIAGE, 14);
    lid(b, at(C, 0.12f, C), 0.3f, 0.0f, FOLIAGE, 14);
}

void snowball(MeshBuilder& b) {
    ball(b, at(C, 0.33f, C), {0.33f, 0.33f, 0.33f}, STRAW, 18, 12);
}

void iceBlock(MeshBuilder& b) {
    box(b, {0.2f, 0.0f, 0.2f}, {0.8f, 0.7f, 0.8f}, PLANKS);
}

void pumpkin(MeshBuilder& b) {
    int first = ball(b, at(C, 0.24f, C), {0.3f, 0.24f, 0.3f}, FOLIAGE, 20, 10);
    // Ribs round the pumpkin.
    b.forEach(first, [](MeshVertex& v) {
        float a = std::atan2(v.position.z - C, v.position.x - C);
        // Eight waves around the circle vary the radius between 0.94 and 1.06 of its value. At the
        // poles the offset from the axis is about zero, so scaling leaves them in place.
        float k = 1.0f + 0.06f * std::cos(8.0f * a);
        v.position.x = C + (v.position.x - C) * k;
        v.position.z = C + (v.position.z - C) * k;
    });
    b.smoothNormals(first);
    cylinder(b, at(C, 0.44f, C) * slm::rotateZ(0.2f), 0.04f, 0.03f, 0.14f, STAVES, 8);
    ball(b, at(0.42f, 0.3f, 0.215f), {0.04f, 0.04f, 0.02f}, GOLD, 6, 4);
    ball(b, at(0.58f, 0.3f, 0.215f), {0.04f, 0.04f, 0.02f}, GOLD, 6, 4);
    ball(b, at(C, 0.18f, 0.215f), {0.09f, 0.025f, 0.02f}, GOLD, 8, 4);
}

void gravestone(MeshBuilder& b) {
    box(b, {0.2f, 0.0f, 0.36f}, {0.8f, 0.08f, 0.66f}, STONE);
    box(b, {0.26f, 0.08f, 0.42f}, {0.74f, 0.52f, 0.58f}, STONE);
    // Turns +y towards +z, so the cylinder runs through the slab's depth from 0.42 to 0.58. Its
    // radius of 0.24 is half the slab's width and its axis lies on the slab's top edge, so the
    // upper half forms the rounded head.
    const slm::mat4 top = at(C, 0.52f, 0.42f) * slm::rotateX(static_cast<float>(PI) / 2);
    cylinder(b, top, 0.24f, 0.24f, 0.16f, STONE, 16);
    lid(b, top, 0.24f, 0.16f, STONE, 16);
    lid(b, at(C, 0.52f, 0.42f) * slm::rotateX(-static_cast<float>(PI) / 2), 0.24f, 0.0f, STONE, 16);
    box(b, {0.46f, 0.2f, 0.415f}, {0.54f, 0.44f, 0.42f}, DARK);
    box(b, {0.38f, 0.34f, 0.415f}, {0.62f, 0.4f, 0.42f}, DARK);
}

void lantern(MeshBuilder& b) {
    box(b, {0.3f, 0.0f, 0.3f}, {0.7f, 0.06f, 0.7f}, DARK);
    box(b, {0.34f, 0.06f, 0.34f}, {0.66f, 0.5f, 0.66f}, GOLD);
    for (float x : {0.33f, 0.63f})
        for (float z : {0.33f, 0.63f})
            box(b, {x, 0.06f, z}, {x + 0.04f, 0.5f, z + 0.04f}, DARK);
    // With four sides the frustum becomes a pyramid roof.
    cylinder(b, at(C, 0.5f, C), 0.24f, 0.02f, 0.2f, DARK, 4);
    cylinder(b, at(C, 0.68f, C), 0.03f, 0.03f, 0.08f, DARK, 8);
}

void mushroom(MeshBuilder& b) {
    cylinder(b, at(C, 0.0f, C), 0.1f, 0.08f, 0.46f, WHITE, 12);
    int first = ball(b, at(C, 0.48f, C), {0.32f, 0.22f, 0.32f}, ACCENT, 18, 10);
    // Cuts the cap flat at 0.44. The stem ends at 0.46, so it reaches slightly into the cap and
    // leaves no gap.
    b.forEach(first, [](MeshVertex& v) { v.position.y = std::max(0.44f, v.position.y); });
    b.smoothNormals(first);
    const float spots[4][2] = {{0.36f, 0.4f}, {0.62f, 0.38f}, {0.5f, 0.66f}, {0.42f, 0.62f}};
    for (const auto& s : spots)
        ball(b, at(s[0], 0.65f, s[1]), {0.05f, 0.03f, 0.05f}, WHITE, 8, 4);
}

void finish(MeshBuilder& b) {
    // The floor tile runs the whole cell, so neighbours make one band across.
    b.resetPlacement();
    int first =
        b.quad({0.0f, 0.015f, 1.0f}, {1.0f, 0.015f, 1.0f}, {1.0f, 0.015f, 0.0f}, {0.0f, 0.015f, 0.0f});
    tile(b, first, CHECKER);
    // The banner runs the full cell width as well, while the posts carrying it repeat in every
    // cell.
    box(b, {0.0f, 1.45f, 0.47f}, {1.0f, 1.85f, 0.53f}, CHECKER);
    box(b, {0.02f, 0.0f, 0.46f}, {0.08f, 1.9f, 0.54f}, WHITE);
    box(b, {0.92f, 0.0f, 0.46f}, {0.98f, 1.9f, 0.54f}, WHITE);
    ball(b, at(0.05f, 1.95f, C), {0.06f, 0.06f, 0.06f}, GOLD, 10, 6);
    ball(b, at(0.95f, 1.95f, C), {0.06f, 0.06f, 0.06f}, GOLD, 10, 6);
}

void beam(MeshBuilder& b) {
    // Runs the whole cell along z, so neighbours make one beam.
    box(b, {0.38f, 0.9f, 0.0f}, {0.62f, 1.0f, 1.0f}, BEAMWOOD);
    box(b, {0.45f, 0.0f, 0.45f}, {0.55f, 0.9f, 0.55f}, PLANKS);
    box(b, {0.36f, 0.0f, 0.36f}, {0.64f, 0.06f, 0.64f}, DARK);
}

using Builder = std::function<void(MeshBuilder&)>;

// Sizes and seeds are bound here so that all entries share one signature. Each list has seven
// entries, which puts finish at index 7 and beam at index 8 in build. A list of another length
// would shift those positions, which build compares with FINISH and BEAM.
std::vector<Builder> obstaclesOf(int theme) {
    switch (theme) {
    case 2:
        return {[](MeshBuilder& b) { crate(b, 0.6f); }, cactus, barrel,
                [](MeshBuilder& b) { rock(b, 21); },    pot,    hurdle,
                [](MeshBuilder& b) { bush(b, 5); }};
    case 3:
        return {[](MeshBuilder& b) { crate(b, 0.62f); }, barrel, cone, concrete, tyres, hurdle, signalBox};
    case 4:
        return {iceBlock, snowman, snowball, [](MeshBuilder& b) { rock(b, 41); }, present, hurdle, pine};
    case 5:
        return {
            [](MeshBuilder& b) { crate(b, 0.58f); }, pumpkin, barrel, gravestone, lantern, hurdle, mushroom};
    default:
        return {[](MeshBuilder& b) { crate(b, 0.6f); }, hayBale, log,   [](MeshBuilder& b) { rock(b, 11); },
                [](MeshBuilder& b) { bush(b, 3); },     hurdle,  barrel};
    }
}

} // namespace

core::Ref<render::World> ObstacleScene::build(render::Graphics3D* graphics, int theme) {
    const ThemeStyle& style = ThemeStyle::get(theme);
    core::Ref<render::World> world = new ("scenes::ObstacleScene::build", __LINE__) render::World();
    SceneKit::name(world, "obstacles", 1);

    core::Ref<render::Image2D> image = atlas(style);
    core::Ref<render::Texture2D> texture = SceneKit::texture(graphics, image, true, true);
    core::Ref<render::Material> material = SceneKit::material(0x8888AA, 0xFFCCCCCC, 0x000000);
    core::Ref<render::CompositingMode> compositing =
        SceneKit::compositing(render::CompositingMode::ALPHA, 0.2f);
    core::Ref<render::Appearance> appearance = SceneKit::appearance(material, texture, compositing);

    // Goes by the theme in the style, as the palette does, so shapes and colours belong to the
    // same theme.
    std::vector<Builder> builders = obstaclesOf(style.theme);
    builders.push_back(finish);
    builders.push_back(beam);
    for (size_t i = 0; i < builders.size(); ++i) {
        // A new builder for each mesh, so vertex numbering and placement start afresh and nothing
        // carries over from the previous shape.
        MeshBuilder geometry;
        builders[i](geometry);
        core::Ref<render::Mesh> mesh = SceneKit::mesh(geometry, graphics, appearance);
        // The number follows the list order: obstacles get 20 to 26, the finish 27 and the beam
        // 28. Reordering a list therefore changes which shape a number refers to.
        SceneKit::name(mesh,
                       i == FINISH ? "finish"
                       : i == BEAM ? "beam"
                                   : "obstacle",
                       20 + static_cast<int>(i));
        world->addChild(mesh);
    }
    return world;
}

} // namespace scenes
