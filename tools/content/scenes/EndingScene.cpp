/*
 * Assembles the celebration world from generated meshes, lights and keyframe tracks.
 * EndingScene::build makes one controller and one appearance for the props, then adds child after
 * child; the helpers write podium and trophy into a MeshBuilder, make the hidden markers and
 * supply repeatable scatter. The order of the addChild calls is part of the result, since the
 * first seven children are told apart by index. Time comes in two kinds: the markers run once over
 * SETTLE_MS and then hold, while dog, balloons and confetti repeat every LOOP_MS.
 */
#include "EndingScene.h"

#include "DogMotion.h"
#include "DogRig.h"
#include "MeshBuilder.h"
#include "PropKit.h"
#include "SceneKit.h"
#include "ThemeStyle.h"
#include "TrackBuilder.h"

#include "render/AnimationTrack.h"
#include "render/Background.h"
#include "render/Camera.h"
#include "slm/transform.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace scenes {

namespace {

const float PI = 3.14159265f;

// Turns a light to face along direction. The up vector is fixed at +y, so direction must not be
// zero or point straight up or down, where lookAt has no side axis to work out.
void aim(render::Light* light, const slm::vec3& direction) {
    light->setTransform(slm::lookAt(slm::vec3(0.0f, 0.0f, 0.0f), direction, slm::vec3(0.0f, 1.0f, 0.0f)));
}

// Smooth step from 0 to 1 with zero slope at both ends, so a marker starts and stops softly. Input
// outside 0 to 1 is clamped first. For t = 0.25 the result is 0.0625 * 2.5 = 0.156.
float ease(float t) {
    t = std::max(0.0f, std::min(1.0f, t));
    return t * t * (3.0f - 2.0f * t);
}

// A hidden marker whose translation flies from one point to another over the first
// SETTLE_MS and stays there.
core::Ref<render::Mesh> marker(render::Graphics3D* graphics, render::Appearance* appearance, const char* name,
                               int id, const slm::vec3& from, const slm::vec3& to, float lift,
                               render::AnimationController* controller) {
    MeshBuilder dot;
    dot.box(slm::vec3(-0.05f, -0.05f, -0.05f), slm::vec3(0.05f, 0.05f, 0.05f));
    core::Ref<render::Mesh> mesh = SceneKit::mesh(dot, graphics, appearance);
    // Only the node's translation matters, so the box is neither drawn nor picked.
    mesh->renderingEnabled = false;
    mesh->pickingEnabled = false;
    SceneKit::name(mesh, name, id);
    TrackBuilder track(3);
    // 26 steps give 27 keys about 333 ms apart; i runs up to steps itself, so that the last of
    // them lands exactly on SETTLE_MS.
    const int steps = 26;
    for (int i = 0; i <= steps; ++i) {
        float t = static_cast<float>(i) / steps;
        // The lift below uses the eased k too, so the arc is highest halfway along the path and
        // back to zero at both ends. With lift 1.5 and t = 0.25, k is 0.156 and the rise about
        // 0.71.
        float k = ease(t);
        // A swing up and over on the way in.
        slm::vec3 p = from + (to - from) * k + slm::vec3(0.0f, lift * std::sin(PI * k), 0.0f);
        track.key(EndingScene::SETTLE_MS * i / steps, p);
    }
    // A second key at the end point holds the marker still from 8666 to 10000 ms, which is exactly
    // one LOOP_MS of 1334.
    track.key(EndingScene::END_MS, to);
    SceneKit::animate(mesh, render::AnimationTrack::TRANSLATION, track.sequence(), controller);
    return mesh;
}

// Repeatable pseudo-random numbers from a seed. Every value depends on the calls before it, so an
// added or dropped next() changes all the balloons and flakes that come later.
class Scatter {
public:
    explicit Scatter(uint32_t seed) : state(seed) {}
    float next() {
        // Unsigned arithmetic wraps at 2^32, and that wrap is the modulus of the generator.
        state = state * 1664525u + 1013904223u;
        // The low 8 bits, the least random ones in a generator of this kind, are dropped. The 24
        // bits left fit a float exactly, so the result is at least 0 and stays below 1.
        return static_cast<float>((state >> 8) / 16777216.0);
    }

private:
    uint32_t state;
};

// Unit quaternion (x, y, z, w) for a turn about an axis, angle in radians. The axis may have any
// length but zero, since it is normalized here.
slm::vec4 axisAngle(const slm::vec3& axis, float angle) {
    slm::vec3 a = slm::normalize(axis);
    float s = std::sin(angle / 2);
    return slm::vec4(a.x * s, a.y * s, a.z * s, std::cos(angle / 2));
}

// Adds three tiers side by side, each a white body with a coloured slab on top and its place
// number in front. Other props are set on these tiers by number in build(), so a changed x or
// height must be carried over there.
void podium(MeshBuilder& b) {
    // x is the middle of the tier, front the PropKit colour of slab and number, place the number
    // itself.
    struct Tier {
        float x, height;
        int front;
        int place;
    };
    const Tier tiers[3] = {
        {0.0f, 0.9f, PropKit::GOLD, 1}, {-1.05f, 0.6f, PropKit::GREY, 2}, {1.05f, 0.4f, PropKit::ORANGE, 3}};
    for (const Tier& t : tiers) {
        int first = b.vertexCount();
        b.resetPlacement();
        b.box(slm::vec3(t.x - 0.5f, 0.0f, -0.5f), slm::vec3(t.x + 0.5f, t.height - 0.05f, 0.5f));
        PropKit::paint(b, first, PropKit::WHITE);
        // The start index is taken again so that the slab gets its own colour and the body stays
        // white. The slab begins 0.03 below the top of the body, which leaves no gap, and sticks
        // out by 0.02; neighbouring slabs still clear each other, as 0.52 is less than 1.05 -
        // 0.52.
        first = b.vertexCount();
        b.box(slm::vec3(t.x - 0.52f, t.height - 0.08f, -0.52f), slm::vec3(t.x + 0.52f, t.height, 0.52f));
        PropKit::paint(b, first, t.front);
        // The place on the front.
        slm::mat4 face = slm::translate(slm::vec3(t.x, t.height * 0.45f, 0.52f)) * slm::scale(0.28f);
        // The strokes are laid out in a space about 1.2 high, which face shrinks by 0.28 to
        // roughly 0.34. It also puts them at z = 0.52, just in front of the body's face at 0.5.
        const float w = 0.2f, d = 0.1f;
        switch (t.place) {
        case 1:
            PropKit::stroke(b, face, 0.0f, -0.6f, 0.0f, 0.6f, w, d, t.front);
            PropKit::stroke(b, face, 0.0f, 0.6f, -0.3f, 0.35f, w, d, t.front);
            break;
        case 2:
            PropKit::stroke(b, face, -0.35f, 0.35f, 0.0f, 0.6f, w, d, t.front);
            PropKit::stroke(b, face, 0.0f, 0.6f, 0.35f, 0.3f, w, d, t.front);
            PropKit::stroke(b, face, 0.35f, 0.3f, -0.35f, -0.6f, w, d, t.front);
            PropKit::stroke(b, face, -0.35f, -0.6f, 0.38f, -0.6f, w, d, t.front);
            break;
        // Place 3: six strokes, each beginning where the one before ended.
        default:
            PropKit::stroke(b, face, -0.35f, 0.6f, 0.35f, 0.6f, w, d, t.front);
            PropKit::stroke(b, face, 0.35f, 0.6f, 0.0f, 0.12f, w, d, t.front);
            PropKit::stroke(b, face, 0.0f, 0.12f, 0.33f, -0.1f, w, d, t.front);
            PropKit::stroke(b, face, 0.33f, -0.1f, 0.3f, -0.45f, w, d, t.front);
            PropKit::stroke(b, face, 0.3f, -0.45f, -0.05f, -0.62f, w, d, t.front);
            PropKit::stroke(b, face, -0.05f, -0.62f, -0.38f, -0.48f, w, d, t.front);
            break;
        }
    }
}

// Adds the cup, its handles and a white spot, with at as the middle of the underside of the foot.
void trophy(MeshBuilder& b, const slm::vec3& at) {
    const int first = b.vertexCount();
    auto part = [&](float y, float r0, float r1, float h) {
        b.setPlacement(slm::translate(at + slm::vec3(0.0f, y, 0.0f)));
        b.frustum(r0, r1, h, 20, true);
    };
    // The parts stand on each other: each y is the y before it plus that part's height, for
    // example 0.42 + 0.28 = 0.7. A changed height moves all the parts above it.
    part(0.0f, 0.2f, 0.2f, 0.06f);
    part(0.06f, 0.15f, 0.15f, 0.1f);
    part(0.16f, 0.05f, 0.035f, 0.2f);
    part(0.36f, 0.05f, 0.1f, 0.06f);
    part(0.42f, 0.1f, 0.23f, 0.28f);
    part(0.7f, 0.23f, 0.26f, 0.06f);
    for (float s : {1.0f, -1.0f}) {
        // Handles: thick rings of a few short cylinders.
        for (int i = 0; i < 7; ++i) {
            // Seven beads on an arc of radius 0.1, from -1.4 to 1.0 radians. Both x terms carry s,
            // which mirrors the arc to the other side of the cup.
            float a0 = -1.4f + 2.8f * i / 7.0f;
            b.setPlacement(slm::translate(at + slm::vec3(0.25f * s + 0.1f * s * std::cos(a0),
                                                         0.58f + 0.1f * std::sin(a0), 0.0f)) *
                           slm::rotateZ(a0 + (s > 0 ? 0.0f : PI)));
            b.ellipsoid(slm::vec3(0.03f, 0.05f, 0.03f), 8, 5);
        }
    }
    b.resetPlacement();
    // The gold has to go on before the next shape is added, because painting starts at first and
    // would cover that one too.
    PropKit::paint(b, first, PropKit::GOLD);
    // A star on the cup.
    const int star = b.vertexCount();
    // At y = 0.58 the cup is about 0.174 in radius. The ellipsoid reaches from z = 0.17 to 0.23,
    // so it sits on the surface instead of sinking in or floating.
    b.setPlacement(slm::translate(at + slm::vec3(0.0f, 0.58f, 0.2f)));
    b.ellipsoid(slm::vec3(0.05f, 0.05f, 0.03f), 8, 5);
    b.resetPlacement();
    PropKit::paint(b, star, PropKit::WHITE);
}

} // namespace

core::Ref<render::World> EndingScene::build(render::Graphics3D* graphics) {
    core::Ref<render::World> world = new ("scenes::EndingScene::build", __LINE__) render::World();
    SceneKit::name(world, "ending", 1);
    // Markers, balloons and confetti share this controller and so one clock; the dog's rig has its
    // own.
    core::Ref<render::AnimationController> controller = SceneKit::controller();
    core::Ref<render::Appearance> props = PropKit::appearance(graphics);

    core::Ref<render::Camera> camera = new ("scenes::EndingScene::build", __LINE__) render::Camera();
    camera->setPerspective(30.0f, 16.0f / 9.0f, 0.1f, 400.0f);
    camera->setTransform(
        slm::lookAt(slm::vec3(2.4f, 2.6f, 5.2f), slm::vec3(0.0f, 1.1f, 0.0f), slm::vec3(0.0f, 1.0f, 0.0f)));
    SceneKit::name(camera, "camera", 10);
    world->addChild(camera);
    world->activeCamera = camera;

    core::Ref<render::Light> ambient = SceneKit::light(render::Light::AMBIENT, 0x606878, 1.0f);
    SceneKit::name(ambient, "ambient", 11);
    world->addChild(ambient);
    core::Ref<render::Light> sun = SceneKit::light(render::Light::DIRECTIONAL, 0xFFF0D8, 1.05f);
    aim(sun, slm::vec3(-0.4f, -0.7f, -0.6f));
    SceneKit::name(sun, "sun", 12);
    world->addChild(sun);

    // These four must directly follow camera, ambient light and sun to become children 3 to 6. The
    // credits eye settles at (2.4, 3.6, 5.2); less (0, 1, 0) that is (2.4, 2.6, 5.2), the position
    // of the camera above, and its target settles on that camera's target as well.
    world->addChild(marker(graphics, props, "creditsEye", 23, slm::vec3(9.0f, 8.5f, 12.0f),
                           slm::vec3(2.4f, 3.6f, 5.2f), 1.5f, controller));
    world->addChild(marker(graphics, props, "creditsTarget", 24, slm::vec3(0.0f, 2.6f, 0.0f),
                           slm::vec3(0.0f, 1.1f, 0.0f), 0.0f, controller));
    world->addChild(marker(graphics, props, "endingEye", 25, slm::vec3(-9.0f, 9.0f, 11.0f),
                           slm::vec3(-2.8f, 4.4f, 4.6f), 1.5f, controller));
    world->addChild(marker(graphics, props, "endingTarget", 26, slm::vec3(0.0f, 2.5f, 0.0f),
                           slm::vec3(0.0f, 1.0f, 0.0f), 0.0f, controller));

    // This light is added only now because an earlier place would shift the marker indices.
    core::Ref<render::Light> fill = SceneKit::light(render::Light::DIRECTIONAL, 0xA8B8E8, 0.55f);
    aim(fill, slm::vec3(0.7f, -0.3f, -0.5f));
    SceneKit::name(fill, "fill", 13);
    world->addChild(fill);

    MeshBuilder far;
    PropKit::hills(far, slm::vec3(0.0f, 0.0f, 0.0f), 34.0f, -1.5f, 3.2f, 5, 0.4f, PropKit::HAZE, false);
    PropKit::hills(far, slm::vec3(0.0f, 0.0f, 0.0f), 24.0f, -1.8f, 2.4f, 7, 2.0f, PropKit::HILL, true);
    PropKit::cloud(far, slm::vec3(-14.0f, 8.0f, -24.0f), 2.5f);
    PropKit::cloud(far, slm::vec3(6.0f, 10.0f, -26.0f), 3.0f);
    PropKit::cloud(far, slm::vec3(20.0f, 7.0f, -18.0f), 2.0f);
    core::Ref<render::Mesh> scenery = SceneKit::mesh(far, graphics, PropKit::sceneryAppearance(props));
    SceneKit::name(scenery, "scenery", 14);
    world->addChild(scenery);

    // The lawn with the podium on it.
    MeshBuilder lawn;
    PropKit::block(lawn, slm::vec3(-4.0f, -1.0f, -3.0f), slm::vec3(4.0f, 0.0f, 3.0f));
    for (MeshVertex& v : lawn.vertices)
        if (v.normal.y > 0.5f) {
            // The top face gets its corners snapped to the 0 to 0.5 quarter of the texture, kept
            // 1/128 inside its edges: 63/128 is 0.5 - 1/128. The test at 0.25 only tells which
            // side of the quarter a corner belongs to.
            v.u = v.u < 0.25f ? 1.0f / 128.0f : 63.0f / 128.0f;
            v.v = v.v < 0.25f ? 1.0f / 128.0f : 63.0f / 128.0f;
        }
    core::Ref<render::Mesh> ground = SceneKit::mesh(lawn, graphics, props);
    SceneKit::name(ground, "lawn", 15);
    world->addChild(ground);

    MeshBuilder stand;
    podium(stand);
    // The trophy stands on the tier for place 2, at x = -1.05 and height 0.6; the bone lies over
    // the tier for place 3, at x = 1.05 and height 0.4.
    trophy(stand, slm::vec3(-1.05f, 0.6f, 0.0f));
    PropKit::bone(stand, slm::translate(slm::vec3(1.05f, 0.47f, 0.05f)) * slm::rotateY(0.4f), PropKit::BONE);
    core::Ref<render::Mesh> podiumMesh = SceneKit::mesh(stand, graphics, props);
    SceneKit::name(podiumMesh, "podium", 16);
    world->addChild(podiumMesh);

    // The winner, hopping and spinning in loops.
    DogRig rig(graphics);
    std::vector<DogRig::Key> hop;
    // Frames run from 0 to 39, the last at 1334 * 39 / 40 = 1300 ms. There is no key at LOOP_MS,
    // since a looping sequence goes from its last key on to its first.
    const int frames = 40;
    for (int f = 0; f < frames; ++f)
        hop.push_back({LOOP_MS * f / frames, DogMotion::win(static_cast<float>(f) / frames), false});
    rig.animate(hop, render::KeyframeSequence::LOOP, LOOP_MS);
    core::Ref<render::Group> dog = new ("scenes::EndingScene::build", __LINE__) render::Group();
    SceneKit::name(dog, "dog", 2);
    dog->addChild(rig.mesh);
    // 0.9 is the height of the middle tier. The rig's feet are at its own y = 0, so the scale of
    // 1.6 leaves them on the slab.
    dog->setTranslation(0.0f, 0.9f, 0.0f);
    dog->setScale(1.6f, 1.6f, 1.6f);
    dog->setOrientation(20.0f, 0.0f, 1.0f, 0.0f);
    world->addChild(dog);

    // Balloons on strings, bobbing.
    Scatter scatter(31);
    const int balloonColours[5] = {PropKit::RED, PropKit::BLUE, PropKit::YELLOW, PropKit::GREEN,
                                   PropKit::PURPLE};
    const float balloonPlaces[5][2] = {
        {-1.9f, -0.6f}, {-1.5f, -0.9f}, {1.7f, -0.7f}, {2.1f, -0.4f}, {0.6f, -1.1f}};
    for (int i = 0; i < 5; ++i) {
        MeshBuilder balloon;
        int first = balloon.vertexCount();
        balloon.setPlacement(slm::translate(slm::vec3(0.0f, 0.0f, 0.0f)));
        balloon.ellipsoid(slm::vec3(0.2f, 0.25f, 0.2f), 14, 10);
        balloon.setPlacement(slm::translate(slm::vec3(0.0f, -0.27f, 0.0f)));
        balloon.frustum(0.01f, 0.04f, 0.04f, 8, false);
        PropKit::paint(balloon, first, balloonColours[i]);
        first = balloon.vertexCount();
        // The string runs from -1.6 up to -0.25, the lowest point of the balloon. The mesh origin
        // is the balloon's centre, so one translation track moves both together.
        balloon.setPlacement(slm::translate(slm::vec3(0.0f, -1.6f, 0.0f)));
        balloon.cylinder(0.006f, 1.35f, 4, false);
        balloon.resetPlacement();
        PropKit::paint(balloon, first, PropKit::WHITE);
        core::Ref<render::Mesh> mesh = SceneKit::mesh(balloon, graphics, props);
        SceneKit::name(mesh, "balloon", 40 + i);
        const slm::vec3 base(balloonPlaces[i][0], 2.1f + 0.35f * scatter.next(), balloonPlaces[i][1]);
        TrackBuilder bob(3);
        const int steps = 12;
        // The phase starts each balloon elsewhere on its small ellipse. The angle still grows by
        // one full circle over the loop, so the step from the last key to the first is like the
        // others.
        const float phase = scatter.next();
        for (int k = 0; k < steps; ++k) {
            float a = 2.0f * PI * (static_cast<float>(k) / steps + phase);
            bob.key(LOOP_MS * k / steps, base + slm::vec3(0.03f * std::cos(a), 0.06f * std::sin(a), 0.0f));
        }
        SceneKit::animate(mesh, render::AnimationTrack::TRANSLATION,
                          bob.sequence(render::KeyframeSequence::LOOP, LOOP_MS), controller);
        world->addChild(mesh);
    }

    // Confetti: little two-sided flakes falling and tumbling, each in its own loop.
    core::Ref<render::PolygonMode> twoSided =
        new ("scenes::EndingScene::build", __LINE__) render::PolygonMode();
    // Flakes are single quads that tumble, so without this they would vanish whenever their back
    // is turned.
    twoSided->setCulling(render::PolygonMode::CULL_NONE);
    twoSided->setTwoSidedLightingEnable(true);
    // Material and texture are those of the props; only the polygon mode differs, so the solid
    // props keep their own culling.
    core::Ref<render::Appearance> flakes =
        SceneKit::appearance(props->material, props->textures[0], nullptr, twoSided);
    const int flakeColours[7] = {PropKit::RED,  PropKit::YELLOW, PropKit::BLUE, PropKit::GREEN,
                                 PropKit::PINK, PropKit::ORANGE, PropKit::TEAL};
    for (int i = 0; i < 14; ++i) {
        // A few flakes that fall together, spread a little apart.
        MeshBuilder flake;
        for (int k = 0; k < 4; ++k) {
            const slm::vec3 o(0.35f * (scatter.next() - 0.5f), 0.5f * (scatter.next() - 0.5f),
                              0.35f * (scatter.next() - 0.5f));
            const float turn = 3.0f * scatter.next();
            flake.setPlacement(slm::translate(o) * slm::rotateY(turn) * slm::rotateX(turn * 0.7f));
            const int first = flake.quad(slm::vec3(-0.05f, -0.035f, 0.0f), slm::vec3(0.05f, -0.035f, 0.0f),
                                         slm::vec3(0.05f, 0.035f, 0.0f), slm::vec3(-0.05f, 0.035f, 0.0f));
            // Steps of 3 modulo 7 give the four flakes of a piece different colours: for i = 0 the
            // entries 0, 3, 6 and 2.
            PropKit::paint(flake, first, flakeColours[(i + k * 3) % 7]);
        }
        flake.resetPlacement();
        core::Ref<render::Mesh> mesh = SceneKit::mesh(flake, graphics, flakes);
        SceneKit::name(mesh, "confetti", 100 + i);
        // x lies between -2.8 and 2.8 and z between -1.8 and 2.0, well inside the lawn's 4 by 3
        // half size.
        const float x = -2.8f + 5.6f * scatter.next(), z = -1.8f + 3.8f * scatter.next();
        const float phase = scatter.next();
        const float top = 4.6f, bottom = -0.3f;
        // The fall runs over the loop; the piece goes back to the top while hidden
        // under the lawn.
        TrackBuilder fall(3);
        TrackBuilder tumble(4);
        const slm::vec3 axis(scatter.next() - 0.5f, scatter.next() - 0.5f, scatter.next() - 0.5f);
        const int steps = 16;
        // The time at which this piece has fallen all the way and starts again. With phase 0.4 it
        // is 1334 * 0.6, cut to 800 ms.
        const int wrap = static_cast<int>(LOOP_MS * (1.0f - phase));
        auto height = [&](int t) {
            // Taking off the whole part keeps u from 0 up to 1, so the height falls evenly from
            // top to bottom and then begins anew.
            float u = static_cast<float>(t) / LOOP_MS + phase;
            u -= std::floor(u);
            return top + (bottom - top) * u;
        };
        std::vector<int> times;
        for (int k = 0; k < steps; ++k)
            times.push_back(LOOP_MS * k / steps);
        for (int k = 0; k < steps; ++k) {
            const int t = times[k];
            // Finds the step that contains the restart and puts two keys 1 ms apart there. For
            // wrap = 800 the steps are 750 and 833, so the keys are 799 at the bottom and 800 at
            // the top. Without them the piece would glide upwards in full view for 83 ms. If t
            // equals wrap, the regular key below takes the place of the second one.
            if (wrap > 0 && wrap < LOOP_MS && k > 0 && times[k - 1] < wrap && t >= wrap) {
                fall.key(wrap - 1, slm::vec3(x, bottom, z));
                if (t > wrap)
                    fall.key(wrap, slm::vec3(x, top, z));
            }
            // One full sine per loop, so the sideways sway closes; the phase only shifts where it
            // starts.
            float sway = 2.0f * PI * static_cast<float>(t) / LOOP_MS;
            fall.key(t, slm::vec3(x + 0.12f * std::sin(sway + 6.0f * phase), height(t), z));
            // Two full turns per loop. The quaternion uses half the angle, which goes through 2 *
            // PI, so it comes back with the same sign and the loop joins without a spin backwards.
            tumble.rotation(t, axisAngle(axis, 4.0f * PI * static_cast<float>(t) / LOOP_MS));
        }
        SceneKit::animate(mesh, render::AnimationTrack::TRANSLATION,
                          fall.sequence(render::KeyframeSequence::LOOP, LOOP_MS), controller);
        SceneKit::animate(mesh, render::AnimationTrack::ORIENTATION,
                          tumble.sequence(render::KeyframeSequence::LOOP, LOOP_MS), controller);
        world->addChild(mesh);
    }

    core::Ref<render::Background> background =
        new ("scenes::EndingScene::build", __LINE__) render::Background();
    // The OR sets the alpha byte to opaque whatever the theme colour holds there.
    background->color = 0xFF000000u | ThemeStyle::get(1).skyTop;
    world->background = background;
    return world;
}

} // namespace scenes
