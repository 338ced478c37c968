/*
 * Builds the jointed dog in code and turns timed poses into its animation tracks. The constructor
 * hangs a tree of bone groups from the joint table, then buildDog shapes the body in model units,
 * leaving the bending skin in one mesh and moving stiff pieces to per-bone parts. The skin is tied
 * to the bones by weights, while the stiff parts become children of their bones; both share one
 * painted atlas and one appearance. animate then writes tracks onto those same bones, run by the
 * controller that the constructor makes last.
 */
#include "DogRig.h"

#include "Canvas.h"
#include "MeshBuilder.h"
#include "SceneKit.h"
#include "TrackBuilder.h"

#include "render/AnimationTrack.h"
#include "slm/transform.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace scenes {

namespace {

struct BoneInfo {
    const char* name;
    int parent;
    float x, y, z; // joint in model units
};

// Rows follow the order of DogBone, since lookups index by bone number, and a parent's row comes
// before its children's because the constructor hangs each bone on a group that must already
// exist. Joints are absolute model positions, not offsets from the parent.
const BoneInfo BONES[BONE_COUNT] = {
    {"root", -1, 0.0f, 0.36f, -0.02f},
    {"pelvis", BONE_ROOT, 0.0f, 0.37f, -0.17f},
    {"chest", BONE_ROOT, 0.0f, 0.37f, 0.10f},
    {"neck", BONE_CHEST, 0.0f, 0.41f, 0.17f},
    {"head", BONE_NECK, 0.0f, 0.52f, 0.26f},
    {"ear.L", BONE_HEAD, 0.062f, 0.635f, 0.262f},
    {"ear.R", BONE_HEAD, -0.062f, 0.635f, 0.262f},
    {"tail.1", BONE_PELVIS, 0.0f, 0.43f, -0.27f},
    {"tail.2", BONE_TAIL_1, 0.0f, 0.49f, -0.335f},
    {"tail.3", BONE_TAIL_2, 0.0f, 0.545f, -0.385f},
    {"front.L.upper", BONE_CHEST, 0.062f, 0.34f, 0.14f},
    {"front.L.lower", BONE_FRONT_L_UPPER, 0.062f, 0.20f, 0.15f},
    {"front.L.paw", BONE_FRONT_L_LOWER, 0.060f, 0.07f, 0.16f},
    {"front.R.upper", BONE_CHEST, -0.062f, 0.34f, 0.14f},
    {"front.R.lower", BONE_FRONT_R_UPPER, -0.062f, 0.20f, 0.15f},
    {"front.R.paw", BONE_FRONT_R_LOWER, -0.060f, 0.07f, 0.16f},
    {"hind.L.upper", BONE_PELVIS, 0.066f, 0.34f, -0.19f},
    {"hind.L.lower", BONE_HIND_L_UPPER, 0.068f, 0.21f, -0.14f},
    {"hind.L.paw", BONE_HIND_L_LOWER, 0.066f, 0.09f, -0.21f},
    {"hind.R.upper", BONE_PELVIS, -0.066f, 0.34f, -0.19f},
    {"hind.R.lower", BONE_HIND_R_UPPER, -0.068f, 0.21f, -0.14f},
    {"hind.R.paw", BONE_HIND_R_LOWER, -0.066f, 0.09f, -0.21f},
};

// The fur atlas: 64 x 64 texels. Columns 0-31 run from the dark back (top) through
// the golden coat to the cream belly (bottom); the columns beyond hold flat colours.
const int ATLAS = 64;
// Atlas coordinates at the middle of a flat colour, so that filtering does not reach a neighbour:
// 36 / 64 is the centre of columns 32 to 39, four texels from either side border. The positions
// must match the patch calls in furAtlas.
struct Patch {
    float u, v;
};
const Patch EAR_BROWN = {36.0f / ATLAS, 0.5f};
const Patch BLACK = {44.0f / ATLAS, 0.5f};
const Patch CREAM = {52.0f / ATLAS, 0.5f};
const Patch PINK = {60.0f / ATLAS, 8.0f / ATLAS};
const Patch RED = {60.0f / ATLAS, 24.0f / ATLAS};
const Patch GOLD = {60.0f / ATLAS, 40.0f / ATLAS};
const Patch WHITE = {60.0f / ATLAS, 56.0f / ATLAS};

core::Ref<render::Image2D> furAtlas() {
    Canvas canvas(ATLAS, ATLAS, false);
    cairo_t* cr = canvas.cr();
    canvas.fill(0xE0A052);
    cairo_pattern_t* coat = cairo_pattern_create_linear(0, 0, 0, ATLAS);
    const struct {
        double at;
        unsigned int rgb;
    } stops[] = {{0.0, 0x8E4E1E},  {0.16, 0xB5682B}, {0.34, 0xD98E42}, {0.5, 0xE6A556},
                 {0.64, 0xEEC384}, {0.76, 0xF7E3BF}, {1.0, 0xFBF1DE}};
    for (const auto& s : stops)
        cairo_pattern_add_color_stop_rgb(coat, s.at, ((s.rgb >> 16) & 0xFF) / 255.0,
                                         ((s.rgb >> 8) & 0xFF) / 255.0, (s.rgb & 0xFF) / 255.0);
    cairo_rectangle(cr, 0, 0, 32, ATLAS);
    cairo_set_source(cr, coat);
    cairo_fill(cr);
    cairo_pattern_destroy(coat);
    // Fine streaks of fur, the same every run.
    unsigned int seed = 12345;
    // A small generator with a fixed seed; unsigned wrap-around is part of how it works. Each
    // streak draws x, y0, len and light in that order, so adding or reordering a call changes the
    // streaks after it.
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    cairo_set_line_width(cr, 1.0);
    for (int i = 0; i < 60; ++i) {
        // x runs from 0.5 to 30.5 and the line leans 0.5 further, so a stroke one texel wide ends
        // at about 31.5 and stays within the 32 coat columns.
        double x = 0.5 + (next() % 31);
        double y0 = next() % ATLAS;
        double len = 3 + next() % 6;
        bool light = next() % 2;
        canvas.setColor(light ? 0xFFF4DC : 0x7A3F15, light ? 0.18 : 0.14);
        cairo_move_to(cr, x, y0);
        cairo_line_to(cr, x + 0.5, y0 + len);
        cairo_stroke(cr);
    }
    auto patch = [&](double x, double y, double w, double h, unsigned int rgb) {
        cairo_rectangle(cr, x, y, w, h);
        canvas.setColor(rgb);
        cairo_fill(cr);
    };
    patch(32, 0, 8, ATLAS, 0x6B3A1C);
    patch(40, 0, 8, ATLAS, 0x1B1411);
    patch(48, 0, 8, ATLAS, 0xF8EBD0);
    patch(56, 0, 8, 16, 0xE46A78);
    patch(56, 16, 8, 16, 0xC9302C);
    patch(56, 32, 8, 16, 0xF2C230);
    patch(56, 48, 8, 16, 0xFFFFFF);
    return canvas.image();
}

// The parts that do not bend: each rides on one bone as a mesh of its own, so the
// skinned mesh only holds what does bend.
struct RigidParts {
    MeshBuilder bone[BONE_COUNT];
};

// Moves the vertices from first on, and the triangles that use them, to the bone's
// rigid part.
void rigid(MeshBuilder& b, int first, int bone, RigidParts& parts) {
    MeshBuilder& to = parts.bone[bone];
    // Shifts an index from the shared builder to the part's own list: with first at 100 and 40
    // vertices already in the part, offset is -60 and index 105 becomes 45. It is taken before the
    // insert, which raises the part's vertex count.
    const int offset = to.vertexCount() - first;
    to.vertices.insert(to.vertices.end(), b.vertices.begin() + first, b.vertices.end());
    std::vector<int> kept;
    for (size_t t = 0; t + 2 < b.indices.size(); t += 3) {
        // One corner decides for the whole triangle, so no triangle may join old and new vertices.
        // The builders keep to this by moving each stiff shape right after adding it; whatever
        // else was added from first on would go along too.
        if (b.indices[t] >= first) {
            for (int k = 0; k < 3; ++k)
                to.indices.push_back(b.indices[t + k] + offset);
        } else {
            kept.insert(kept.end(), b.indices.begin() + t, b.indices.begin() + t + 3);
        }
    }
    b.vertices.resize(first);
    b.indices.swap(kept);
}

void solid(MeshBuilder& b, int first, const Patch& p) {
    b.forEach(first, [&](MeshVertex& v) {
        v.u = p.u;
        v.v = p.v;
    });
}

// The range stops short of 0 and 1: 0.02 x 64 holds v about 1.3 texels inside the atlas's top and
// bottom edges.
float clamp01(float x) {
    return std::max(0.02f, std::min(0.98f, x));
}

// Coat colour from the direction a vertex faces: dark along the top, golden on the
// sides, cream underneath. cream adds towards the light end.
void coat(MeshBuilder& b, int first, float cream, float lift = 0.0f) {
    b.forEach(first, [&](MeshVertex& v) {
        // A normal straight up gives 0.44 - 0.40 = 0.04, near the dark top of the atlas; one
        // straight down gives 0.84, in the cream. u sweeps from 0.05 to 0.45, about columns 3 to
        // 29, so it stays clear of the flat colours that start at 0.5.
        float shade = 0.44f - 0.40f * v.normal.y + lift;
        v.v = clamp01(shade + cream);
        v.u = 0.25f + 0.2f * v.normal.x;
    });
}

// Names the bones a cross-section follows: a alone when b is -1, otherwise b as well, with the
// share wb. Rings with two bones are where the skin bends.
LoftRing ring(float x, float y, float z, float rx, float ry, int a, int b = -1, float wb = 0.0f) {
    LoftRing r;
    r.centre = slm::vec3(x, y, z);
    r.rx = rx;
    r.ry = ry;
    r.boneA = a;
    r.boneB = b;
    r.weightB = wb;
    return r;
}

slm::mat4 at(float x, float y, float z) {
    return slm::translate(slm::vec3(x, y, z));
}

void buildLeg(MeshBuilder& b, RigidParts& parts, bool front, float side) {
    const int upper = front ? (side > 0 ? BONE_FRONT_L_UPPER : BONE_FRONT_R_UPPER)
                            : (side > 0 ? BONE_HIND_L_UPPER : BONE_HIND_R_UPPER);
    // Works because the enum lists each leg as upper, lower, paw.
    const int lower = upper + 1, paw = upper + 2;
    std::vector<LoftRing> rings;
    if (front) {
        rings = {ring(0.062f, 0.36f, 0.138f, 0.036f, 0.042f, upper),
                 ring(0.063f, 0.27f, 0.146f, 0.037f, 0.041f, upper),
                 ring(0.062f, 0.21f, 0.15f, 0.033f, 0.035f, upper, lower, 0.5f),
                 ring(0.061f, 0.14f, 0.155f, 0.029f, 0.030f, lower),
                 ring(0.060f, 0.08f, 0.16f, 0.027f, 0.028f, lower, paw, 0.5f),
                 ring(0.060f, 0.045f, 0.168f, 0.027f, 0.028f, paw)};
    } else {
        rings = {ring(0.066f, 0.36f, -0.195f, 0.046f, 0.054f, upper),
                 ring(0.068f, 0.28f, -0.168f, 0.046f, 0.054f, upper),
                 ring(0.068f, 0.215f, -0.143f, 0.036f, 0.040f, upper, lower, 0.5f),
                 ring(0.067f, 0.15f, -0.178f, 0.030f, 0.033f, lower),
                 ring(0.066f, 0.095f, -0.207f, 0.027f, 0.029f, lower, paw, 0.5f),
                 ring(0.065f, 0.05f, -0.197f, 0.026f, 0.027f, paw)};
    }
    // The rings are written for the left leg; side is 1 or -1 and moves only their centres across,
    // so the ring order and the side vector given to loft are the same for both legs.
    for (LoftRing& r : rings)
        r.centre.x *= side;
    int first = b.loft(rings, 10, slm::vec3(1.0f, 0.0f, 0.0f), false, true);
    // Golden legs with cream socks.
    b.forEach(first, [&](MeshVertex& v) {
        // The sock fades in with height: none at y 0.16 and above, full at 0.08 and below. At 0.12
        // it is 0.5, which adds 0.18 to v and so moves the gold towards cream.
        float sock = std::max(0.0f, std::min(1.0f, (0.16f - v.position.y) / 0.08f));
        float shade = 0.46f - 0.16f * v.normal.y + 0.06f * v.normal.z;
        v.v = clamp01(shade + sock * 0.36f);
        v.u = 0.25f + 0.2f * v.normal.x;
    });
    // A rounded shoulder or haunch where the leg meets the body.
    if (front)
        b.setPlacement(at(0.060f * side, 0.335f, 0.14f) * slm::rotateX(-0.15f));
    else
        b.setPlacement(at(0.064f * side, 0.33f, -0.19f) * slm::rotateX(0.35f));
    first = b.ellipsoid(front ? slm::vec3(0.042f, 0.080f, 0.058f) : slm::vec3(0.050f, 0.092f, 0.078f), 10, 7);
    b.resetPlacement();
    b.forEach(first, [&](MeshVertex& v) {
        v.v = clamp01(0.44f - 0.36f * v.normal.y);
        v.u = 0.25f + 0.2f * v.normal.x;
    });
    // first now marks the ellipsoid alone, so the leg tube built before it stays in the bending
    // skin.
    rigid(b, first, upper, parts);

    const float pawZ = front ? 0.178f : -0.176f;
    // A centre at height 0.025 with a vertical radius of 0.025 puts the sole at y = 0.
    b.setPlacement(at(0.062f * side, 0.025f, pawZ));
    first = b.ellipsoid(slm::vec3(0.031f, 0.025f, 0.040f), 10, 6);
    b.resetPlacement();
    b.forEach(first, [&](MeshVertex& v) {
        v.v = clamp01(0.80f - 0.1f * v.normal.y);
        v.u = 0.25f + 0.2f * v.normal.x;
    });
    rigid(b, first, paw, parts);
}

MeshBuilder buildDog(RigidParts& parts) {
    MeshBuilder b;
    const slm::vec3 side(1.0f, 0.0f, 0.0f);

    // Body from rump to chest, bending at the pelvis, the root and the chest.
    struct BodyRing {
        float z, y, rx, ry;
        int a, b;
        // The share of bone b. Over the rings at z -0.185, -0.11 and -0.03 the root's part climbs
        // from 0.15 to 0.55 to the root alone, so the bend at the pelvis is spread out instead of
        // creasing at one ring.
        float share;
    };
    const BodyRing body[] = {
        {-0.315f, 0.395f, 0.030f, 0.034f, BONE_PELVIS, -1, 0.0f},
        {-0.295f, 0.39f, 0.072f, 0.078f, BONE_PELVIS, -1, 0.0f},
        {-0.255f, 0.385f, 0.094f, 0.100f, BONE_PELVIS, -1, 0.0f},
        {-0.185f, 0.378f, 0.100f, 0.104f, BONE_PELVIS, BONE_ROOT, 0.15f},
        {-0.11f, 0.378f, 0.090f, 0.090f, BONE_PELVIS, BONE_ROOT, 0.55f},
        {-0.03f, 0.372f, 0.093f, 0.100f, BONE_ROOT, -1, 0.0f},
        {0.05f, 0.364f, 0.099f, 0.116f, BONE_ROOT, BONE_CHEST, 0.6f},
        {0.12f, 0.368f, 0.099f, 0.118f, BONE_CHEST, -1, 0.0f},
        {0.18f, 0.385f, 0.088f, 0.104f, BONE_CHEST, -1, 0.0f},
        {0.225f, 0.405f, 0.060f, 0.072f, BONE_CHEST, -1, 0.0f},
        {0.245f, 0.415f, 0.030f, 0.036f, BONE_CHEST, -1, 0.0f},
    };
    std::vector<LoftRing> rings;
    for (const BodyRing& r : body)
        rings.push_back(ring(0.0f, r.y, r.z, r.rx, r.ry, r.a, r.b, r.share));
    int first = b.loft(rings, 16, side, true, true);
    b.forEach(first, [&](MeshVertex& v) {
        // Only forward-facing skin in front of z 0.08 gets the lighter chest: a normal straight
        // ahead gives 0.44 + 0.45 = 0.89, while skin further back keeps the plain coat.
        float blaze = v.position.z > 0.08f ? std::max(0.0f, v.normal.z) * 0.45f : 0.0f;
        v.v = clamp01(0.44f - 0.42f * v.normal.y + blaze);
        v.u = 0.25f + 0.2f * v.normal.x;
    });

    // Neck, from inside the chest up into the head.
    rings = {ring(0.0f, 0.385f, 0.13f, 0.068f, 0.074f, BONE_CHEST),
             ring(0.0f, 0.44f, 0.19f, 0.062f, 0.066f, BONE_CHEST, BONE_NECK, 0.5f),
             ring(0.0f, 0.495f, 0.235f, 0.056f, 0.060f, BONE_NECK, BONE_HEAD, 0.35f),
             ring(0.0f, 0.545f, 0.27f, 0.05f, 0.052f, BONE_HEAD)};
    first = b.loft(rings, 14, side, false, false);
    coat(b, first, 0.0f);
    b.forEach(first, [&](MeshVertex& v) {
        // Runs after coat because it adds to the v that coat wrote: a throat vertex facing
        // straight ahead goes from 0.44 to 0.74.
        if (v.normal.z > 0.2f)
            v.v = clamp01(v.v + 0.3f * v.normal.z);
    });

    // Collar with its tag, on the neck.
    rings = {ring(0.0f, 0.425f, 0.165f, 0.070f, 0.074f, BONE_NECK),
             ring(0.0f, 0.436f, 0.181f, 0.071f, 0.075f, BONE_NECK),
             ring(0.0f, 0.447f, 0.197f, 0.069f, 0.073f, BONE_NECK)};
    // These rings are wider than the neck inside them, so the collar lies outside the skin at
    // rest. Riding the neck bone alone, it keeps its shape while the skin under it bends.
    first = b.loft(rings, 14, side, false, false);
    solid(b, first, RED);
    rigid(b, first, BONE_NECK, parts);
    b.setPlacement(at(0.0f, 0.39f, 0.245f));
    first = b.ellipsoid(slm::vec3(0.016f, 0.016f, 0.008f), 6, 4);
    b.resetPlacement();
    solid(b, first, GOLD);
    rigid(b, first, BONE_NECK, parts);

    // Head, muzzle, nose, eyes, tongue.
    b.setPlacement(at(0.0f, 0.57f, 0.285f));
    first = b.ellipsoid(slm::vec3(0.088f, 0.084f, 0.092f), 16, 10);
    b.resetPlacement();
    b.forEach(first, [&](MeshVertex& v) {
        float cheek = std::max(0.0f, -v.normal.y) * 0.3f + std::max(0.0f, v.normal.z - 0.5f) * 0.3f;
        v.v = clamp01(0.40f - 0.30f * v.normal.y + cheek);
        v.u = 0.25f + 0.2f * v.normal.x;
    });
    rigid(b, first, BONE_HEAD, parts);

    rings = {ring(0.0f, 0.548f, 0.318f, 0.056f, 0.049f, BONE_HEAD),
             ring(0.0f, 0.540f, 0.365f, 0.047f, 0.042f, BONE_HEAD),
             ring(0.0f, 0.532f, 0.402f, 0.037f, 0.033f, BONE_HEAD),
             ring(0.0f, 0.529f, 0.418f, 0.025f, 0.022f, BONE_HEAD)};
    first = b.loft(rings, 14, side, false, true);
    b.forEach(first, [&](MeshVertex& v) {
        v.v = clamp01(0.74f - 0.12f * v.normal.y);
        v.u = 0.25f + 0.2f * v.normal.x;
    });
    rigid(b, first, BONE_HEAD, parts);

    b.setPlacement(at(0.0f, 0.548f, 0.422f));
    first = b.ellipsoid(slm::vec3(0.023f, 0.017f, 0.015f), 8, 5);
    solid(b, first, BLACK);
    rigid(b, first, BONE_HEAD, parts);

    b.setPlacement(at(0.0f, 0.505f, 0.392f) * slm::rotateX(0.35f));
    first = b.ellipsoid(slm::vec3(0.019f, 0.006f, 0.032f), 8, 4);
    solid(b, first, PINK);
    rigid(b, first, BONE_HEAD, parts);

    for (float s : {1.0f, -1.0f}) {
        b.setPlacement(at(0.041f * s, 0.598f, 0.352f));
        first = b.ellipsoid(slm::vec3(0.018f, 0.021f, 0.014f), 8, 6);
        solid(b, first, BLACK);
        rigid(b, first, BONE_HEAD, parts);
        b.setPlacement(at(0.046f * s, 0.607f, 0.363f));
        first = b.ellipsoid(slm::vec3(0.0055f, 0.0055f, 0.004f), 5, 3);
        solid(b, first, WHITE);
        rigid(b, first, BONE_HEAD, parts);
        // Brows.
        b.setPlacement(at(0.036f * s, 0.632f, 0.345f) * slm::rotateZ(-0.3f * s));
        first = b.ellipsoid(slm::vec3(0.015f, 0.006f, 0.01f), 6, 3);
        b.forEach(first, [&](MeshVertex& v) {
            v.u = 0.25f;
            v.v = 0.1f;
        });
        rigid(b, first, BONE_HEAD, parts);
    }

    // Floppy ears hanging from the top of the head.
    for (float s : {1.0f, -1.0f}) {
        const int bone = s > 0 ? BONE_EAR_L : BONE_EAR_R;
        // Read from right to left: the ellipsoid drops 0.062 below the origin, swings about it,
        // then moves to the ear's joint from the bone table. The swing carries its centre outwards
        // by 0.062 x sin 0.40, about 0.024, on either side. The first translation must stay equal
        // to the joint, so that the ear hangs from the point its bone turns about.
        b.setPlacement(at(0.062f * s, 0.635f, 0.262f) * slm::rotateZ(0.40f * s) * at(0.0f, -0.062f, 0.0f));
        first = b.ellipsoid(slm::vec3(0.015f, 0.078f, 0.046f), 10, 8);
        b.resetPlacement();
        b.forEach(first, [&](MeshVertex& v) {
            v.u = EAR_BROWN.u;
            v.v = 0.5f;
        });
        rigid(b, first, bone, parts);
    }

    // Tail, up and back from the rump, cream at the tip.
    rings = {ring(0.0f, 0.405f, -0.25f, 0.034f, 0.034f, BONE_PELVIS),
             ring(0.0f, 0.43f, -0.27f, 0.032f, 0.032f, BONE_PELVIS, BONE_TAIL_1, 0.6f),
             ring(0.0f, 0.46f, -0.305f, 0.029f, 0.029f, BONE_TAIL_1),
             ring(0.0f, 0.49f, -0.335f, 0.026f, 0.026f, BONE_TAIL_1, BONE_TAIL_2, 0.5f),
             ring(0.0f, 0.518f, -0.362f, 0.022f, 0.022f, BONE_TAIL_2),
             ring(0.0f, 0.545f, -0.385f, 0.018f, 0.018f, BONE_TAIL_2, BONE_TAIL_3, 0.5f),
             ring(0.0f, 0.572f, -0.400f, 0.014f, 0.014f, BONE_TAIL_3),
             ring(0.0f, 0.592f, -0.408f, 0.008f, 0.008f, BONE_TAIL_3)};
    first = b.loft(rings, 9, side, false, true);
    b.forEach(first, [&](MeshVertex& v) {
        // Cream starts at y 0.55 and is full from 0.58; halfway, at 0.565, it adds 0.2 to v.
        float tip = std::max(0.0f, std::min(1.0f, (v.position.y - 0.55f) / 0.03f));
        v.v = clamp01(0.40f - 0.3f * v.normal.y + tip * 0.4f);
        v.u = 0.25f + 0.2f * v.normal.x;
    });

    for (float s : {1.0f, -1.0f}) {
        buildLeg(b, parts, true, s);
        buildLeg(b, parts, false, s);
    }
    return b;
}

} // namespace

// The joint at rest in model space. bone must be from 0 to BONE_COUNT - 1, as for parent and
// boneName.
slm::vec3 DogRig::joint(int bone) {
    return slm::vec3(BONES[bone].x, BONES[bone].y, BONES[bone].z);
}

int DogRig::parent(int bone) {
    return BONES[bone].parent;
}

const char* DogRig::boneName(int bone) {
    return BONES[bone].name;
}

DogRig::DogRig(render::Graphics3D* graphics) {
    skeleton = new ("scenes::DogRig::DogRig", __LINE__) render::Group();
    SceneKit::name(skeleton, "skeleton", 4);
    for (int b = 0; b < BONE_COUNT; ++b) {
        bones[b] = new ("scenes::DogRig::DogRig", __LINE__) render::Group();
        SceneKit::name(bones[b], BONES[b].name, 100 + b);
        // Groups sit relative to their parent, so the parent's joint is taken off: the head at y
        // 0.52 under the neck at 0.41 gets 0.11. With no rotation at rest, each bone's space is
        // model space moved to its joint, which the stiff parts rely on below.
        slm::vec3 t = joint(b);
        if (parent(b) >= 0)
            t = t - joint(parent(b));
        bones[b]->setTranslation(t.x, t.y, t.z);
        if (parent(b) >= 0)
            bones[parent(b)]->addChild(bones[b]);
        else
            skeleton->addChild(bones[b]);
    }

    RigidParts parts;
    MeshBuilder geometry = buildDog(parts);
    // Welding comes before the buffers and the weights, since addTransform below names vertices by
    // their index in this same list.
    geometry.weld();
    core::Ref<render::Image2D> atlas = furAtlas();
    core::Ref<render::Texture2D> texture = SceneKit::texture(graphics, atlas, true, true);
    core::Ref<render::Material> material =
        SceneKit::material(0xFFFFFF, 0xFFFFFFFF, 0x38302A, 0x202020, 12.0f);
    core::Ref<render::Appearance> appearance = SceneKit::appearance(material, texture);

    core::Ref<render::VertexBuffer> vertices = geometry.makeVertexBuffer(graphics);
    core::Ref<render::TriangleListArray> triangles = geometry.makeTriangles();
    core::Vector<core::Ref<render::IndexBuffer>> submeshes;
    submeshes.push_back(core::Ref<render::IndexBuffer>(triangles.ptr));
    core::Vector<core::Ref<render::Appearance>> appearances;
    appearances.push_back(appearance);
    mesh = new ("scenes::DogRig::DogRig", __LINE__)
        render::SkinnedMesh(vertices, submeshes, appearances, skeleton);
    SceneKit::name(mesh, "dog", 3);
    // Each vertex is bound by itself, to at most two bones; a slot with bone -1 or no weight adds
    // nothing.
    for (int v = 0; v < geometry.vertexCount(); ++v) {
        const MeshVertex& vertex = geometry.vertices[v];
        for (int k = 0; k < 2; ++k)
            if (vertex.bones[k] >= 0 && vertex.weights[k] > 0)
                mesh->addTransform(bones[vertex.bones[k]], vertex.weights[k], v, 1);
    }
    // The parts that do not bend ride on their bones, in the bones' own space.
    std::vector<render::Node*> unbound = {skeleton};
    // The skeleton group has no joint of its own, so it borrows the root's. The two lists run in
    // parallel: unboundBone[i] gives the joint for unbound[i].
    std::vector<int> unboundBone = {BONE_ROOT};
    std::vector<bool> skinned(BONE_COUNT, false);
    for (const MeshVertex& v : geometry.vertices)
        for (int k = 0; k < 2; ++k)
            if (v.bones[k] >= 0)
                skinned[v.bones[k]] = true;
    for (int b = 0; b < BONE_COUNT; ++b) {
        // The ears are such bones: no ring left in the skin names them, so both the bone and,
        // further down, its stiff part go on the list.
        if (!skinned[b]) {
            unbound.push_back(bones[b]);
            unboundBone.push_back(b);
        }
        if (parts.bone[b].vertexCount() == 0)
            continue;
        const slm::vec3 origin = joint(b);
        // Taking off the joint moves the part from model space into the bone's own, as the bone's
        // place in the tree adds it back. The bone links are cleared because the part follows its
        // bone as a child node, not through skin weights.
        for (MeshVertex& v : parts.bone[b].vertices) {
            v.position = v.position - origin;
            v.bones[0] = v.bones[1] = -1;
            v.weights[0] = v.weights[1] = 0;
        }
        core::Ref<render::Mesh> part = SceneKit::mesh(parts.bone[b], graphics, appearance);
        SceneKit::name(part, BONES[b].name, 200 + b);
        bones[b]->addChild(part);
        unbound.push_back(part);
        unboundBone.push_back(b);
    }
    // Every node under the skeleton that moves no skin vertex, the skeleton group
    // included, moves the skin vertex nearest to its joint by a hair, so that the
    // scene writer, which asks each of them for its vertices, finds some.
    for (size_t i = 0; i < unbound.size(); ++i) {
        int nearest = 0;
        float best = 1e9f;
        for (int v = 0; v < geometry.vertexCount(); ++v) {
            // Skin vertices and joints are both in model space, so they compare directly; a tie
            // keeps the lower index.
            float d = slm::length(geometry.vertices[v].position - joint(unboundBone[i]));
            if (d < best) {
                best = d;
                nearest = v;
            }
        }
        mesh->addTransform(unbound[i], 1, nearest, 1);
    }
    controller = SceneKit::controller();
}

// Turns whole-body keys into an orientation track for each bone that leaves its rest turn, plus a
// translation track on the root if the body shifts. The other bones keep their fixed offsets, so
// the limbs do not stretch.
void DogRig::animate(const std::vector<Key>& keys, int repeatMode, int loopDuration) {
    if (keys.empty() || keys.front().time != 0)
        throw std::logic_error("a dog timeline starts with a key at time 0");
    // loopDuration counts only for LOOP; with another mode the sequence gets -1 instead.
    const int duration = repeatMode == render::KeyframeSequence::LOOP ? loopDuration : -1;
    for (int b = 0; b < BONE_COUNT; ++b) {
        TrackBuilder orientation(4);
        for (const Key& key : keys)
            orientation.rotation(key.time, key.pose.rotation(b), key.keep);
        orientation.thin(0.006f);
        const float* first = orientation.values.data();
        // A quaternion with x, y and z all zero is no turn, which is how the bone already stands.
        // A constant turn other than that still needs its track, or the bone would stay at rest.
        bool rest = orientation.constant() && first[0] == 0.0f && first[1] == 0.0f && first[2] == 0.0f;
        if (!rest)
            SceneKit::animate(bones[b], render::AnimationTrack::ORIENTATION,
                              orientation.sequence(repeatMode, duration), controller);
    }
    TrackBuilder translation(3);
    // The keys hold the root's whole translation, joint plus shift, not the shift alone: a shift
    // of 0.1 in y becomes 0.36 + 0.1 = 0.46.
    const slm::vec3 rest = joint(BONE_ROOT);
    for (const Key& key : keys)
        translation.key(key.time, rest + key.pose.shift, key.keep);
    translation.thin(0.003f);
    // Exact comparison works because adding a zero shift gives back the joint unchanged, so keys
    // that keep the body in place add no translation track.
    if (!translation.constant() || translation.values[0] != rest.x || translation.values[1] != rest.y ||
        translation.values[2] != rest.z)
        SceneKit::animate(bones[BONE_ROOT], render::AnimationTrack::TRANSLATION,
                          translation.sequence(repeatMode, duration), controller);
}

} // namespace scenes
