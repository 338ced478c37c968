/*
 * Assembles the looping title world in one pass: camera and lights, far scenery, sliding path,
 * dog, then letters. Shapes are gathered in a MeshBuilder and turned into meshes, while node
 * motion goes through a TrackBuilder into looping sequences. One controller drives path, bones and
 * letters; the dog gets its keys through its rig. The dog never travels: the ground moves under
 * it, so the camera and the far scenery can stand still.
 */
#include "TitleScene.h"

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
#include <vector>

namespace scenes {

namespace {

const float PI = 3.14159265f;
// Also the centre of the hills and the point the letters turn towards, so moving it shifts more
// than the camera.
const slm::vec3 EYE(-5.0f, 3.5f, 4.7f);
const slm::vec3 TARGET(1.0f, 1.0f, 1.0f);

// The ground slides by one cell in this many milliseconds; the path of SLOTS
// stretches of SLOT cells comes round again after it has slid its whole length.
const int BLOCK_MS = 500;
const int SLOTS = 8;
const int SLOT = 2;
const float PATH_START = -8.0f;
// One stride of the dog. The path's 8000 ms cycle holds ten of them.
const int RUN_MS = 800;
// The top of the path.
const float GROUND = 0.35f;

// Only the turn matters for a directional light, so it is aimed from the origin. The direction
// must not be parallel to the y axis, which serves as the up vector.
void aim(render::Light* light, const slm::vec3& direction) {
    light->setTransform(slm::lookAt(slm::vec3(0.0f, 0.0f, 0.0f), direction, slm::vec3(0.0f, 1.0f, 0.0f)));
}

// A letter of the title in strokes, in a 0.8 x 1 box from its lower left corner.
void letter(MeshBuilder& b, char c, const slm::mat4& place, int colour) {
    const float w = 0.2f, d = 0.22f;
    auto s = [&](float px, float py, float qx, float qy) {
        PropKit::stroke(b, place, px, py, qx, qy, w, d, colour);
    };
    // Approximates part of an ellipse by straight strokes between angles a0 and a1 in radians; a1
    // below a0 runs clockwise. The O takes 12 steps of 30 degrees.
    auto arc = [&](float cx, float cy, float rx, float ry, float a0, float a1, int steps) {
        for (int i = 0; i < steps; ++i) {
            float t0 = a0 + (a1 - a0) * i / steps, t1 = a0 + (a1 - a0) * (i + 1) / steps;
            s(cx + rx * std::cos(t0), cy + ry * std::sin(t0), cx + rx * std::cos(t1), cy + ry * std::sin(t1));
        }
    };
    switch (c) {
    case 'M':
        s(0.1f, 0.1f, 0.1f, 0.9f);
        s(0.1f, 0.9f, 0.4f, 0.42f);
        s(0.4f, 0.42f, 0.7f, 0.9f);
        s(0.7f, 0.9f, 0.7f, 0.1f);
        break;
    case 'O':
        arc(0.4f, 0.5f, 0.3f, 0.4f, 0.0f, 2.0f * PI, 12);
        break;
    case 'V':
        s(0.08f, 0.9f, 0.4f, 0.1f);
        s(0.4f, 0.1f, 0.72f, 0.9f);
        break;
    case 'R':
        s(0.12f, 0.1f, 0.12f, 0.9f);
        s(0.12f, 0.9f, 0.38f, 0.9f);
        s(0.12f, 0.5f, 0.38f, 0.5f);
        // From (0.38, 0.9) out to (0.6, 0.7) and back to (0.38, 0.5), so the bowl meets the ends
        // of the two level strokes.
        arc(0.38f, 0.7f, 0.22f, 0.2f, PI / 2, -PI / 2, 6);
        s(0.38f, 0.5f, 0.66f, 0.1f);
        break;
    default: // 'A'
        s(0.08f, 0.1f, 0.4f, 0.9f);
        s(0.4f, 0.9f, 0.72f, 0.1f);
        s(0.22f, 0.4f, 0.58f, 0.4f);
        break;
    }
}

// A looping translation: the node's position at each key, in milliseconds.
void loopTranslation(render::Node* node, const std::vector<std::pair<int, slm::vec3>>& keys, int duration,
                     render::AnimationController* controller) {
    // The keys must come in strictly ascending time, or the builder throws.
    TrackBuilder track(3);
    for (const auto& k : keys)
        track.key(k.first, k.second);
    SceneKit::animate(node, render::AnimationTrack::TRANSLATION,
                      track.sequence(render::KeyframeSequence::LOOP, duration), controller);
}

// A looping turn about the y axis, whole turns over the duration.
void loopSpin(render::Node* node, int duration, int turns, float tilt,
              render::AnimationController* controller) {
    TrackBuilder track(4);
    // A key every 30 degrees, whatever the number of turns. The key at the full turn is left out,
    // as it would fall on the duration itself.
    const int steps = 12 * turns;
    for (int i = 0; i < steps; ++i) {
        float a = 2.0f * PI * turns * i / steps;
        // y turn after a fixed tilt about z.
        slm::vec4 qy(0.0f, std::sin(a / 2), 0.0f, std::cos(a / 2));
        slm::vec4 qz(0.0f, 0.0f, std::sin(tilt / 2), std::cos(tilt / 2));
        // The quaternion product qy * qz: the tilt acts first, so the leaning node is carried
        // around the upright axis instead of spinning about its own tilted one.
        slm::vec4 q(qy.w * qz.x + qy.x * qz.w + qy.y * qz.z - qy.z * qz.y,
                    qy.w * qz.y - qy.x * qz.z + qy.y * qz.w + qy.z * qz.x,
                    qy.w * qz.z + qy.x * qz.y - qy.y * qz.x + qy.z * qz.w,
                    qy.w * qz.w - qy.x * qz.x - qy.y * qz.y - qy.z * qz.z);
        track.rotation(duration * i / steps, q);
    }
    SceneKit::animate(node, render::AnimationTrack::ORIENTATION,
                      track.sequence(render::KeyframeSequence::LOOP, duration), controller);
}

} // namespace

core::Ref<render::World> TitleScene::build(render::Graphics3D* graphics) {
    core::Ref<render::World> world = new ("scenes::TitleScene::build", __LINE__) render::World();
    SceneKit::name(world, "title", 1);
    // Shared by the path, bones and letters, which therefore run on one clock.
    core::Ref<render::AnimationController> controller = SceneKit::controller();

    core::Ref<render::Camera> camera = new ("scenes::TitleScene::build", __LINE__) render::Camera();
    camera->setPerspective(30.0f, 16.0f / 9.0f, 0.1f, 400.0f);
    camera->setTransform(slm::lookAt(EYE, TARGET, slm::vec3(0.0f, 1.0f, 0.0f)));
    SceneKit::name(camera, "camera", 10);
    world->addChild(camera);
    world->activeCamera = camera;

    core::Ref<render::Light> ambient = SceneKit::light(render::Light::AMBIENT, 0x5A6070, 1.0f);
    SceneKit::name(ambient, "ambient", 11);
    world->addChild(ambient);
    core::Ref<render::Light> sun = SceneKit::light(render::Light::DIRECTIONAL, 0xFFF0D8, 1.05f);
    aim(sun, slm::vec3(0.35f, -0.75f, -0.55f));
    SceneKit::name(sun, "sun", 12);
    world->addChild(sun);
    core::Ref<render::Light> fill = SceneKit::light(render::Light::DIRECTIONAL, 0x9CB4E0, 0.5f);
    aim(fill, slm::vec3(0.6f, -0.2f, 0.7f));
    SceneKit::name(fill, "fill", 13);
    world->addChild(fill);

    core::Ref<render::Appearance> props = PropKit::appearance(graphics);

    // The meadow far below and around: two bands of hills, trees on the nearer one.
    MeshBuilder far;
    // Both bands are placed around the point straight below the eye.
    PropKit::hills(far, slm::vec3(EYE.x, 0.0f, EYE.z), 36.0f, -5.0f, 3.5f, 5, 0.4f, PropKit::HAZE, false);
    PropKit::hills(far, slm::vec3(EYE.x, 0.0f, EYE.z), 26.0f, -6.0f, 3.0f, 7, 2.0f, PropKit::HILL, true);
    PropKit::cloud(far, slm::vec3(18.0f, 9.0f, -14.0f), 2.5f);
    PropKit::cloud(far, slm::vec3(24.0f, 6.0f, 6.0f), 2.0f);
    core::Ref<render::Mesh> scenery = SceneKit::mesh(far, graphics, PropKit::sceneryAppearance(props));
    SceneKit::name(scenery, "scenery", 14);
    world->addChild(scenery);

    // The path: blocks that slide towards -z and come round again out of sight.
    MeshBuilder blockShape;
    PropKit::block(blockShape, slm::vec3(0.0f, GROUND - 1.0f, 0.0f), slm::vec3(2.0f, GROUND, float(SLOT)));
    // Built once and shared by the block meshes of all slots. The flowers differ from slot to slot
    // and get buffers of their own.
    core::Ref<render::VertexBuffer> blockVertices = blockShape.makeVertexBuffer(graphics);
    core::Ref<render::TriangleListArray> blockTriangles = blockShape.makeTriangles();
    const int flowerColours[3] = {PropKit::PINK, PropKit::WHITE, PropKit::PURPLE};
    // The placement is state of the builder and applies to shapes added after it, so stem and head
    // each set theirs, and it is reset for the next caller.
    auto flower = [](MeshBuilder& b, float x, float z, int colour) {
        b.setPlacement(slm::translate(slm::vec3(x, GROUND, z)));
        PropKit::paint(b, b.cylinder(0.015f, 0.16f, 6, false), PropKit::GREEN);
        b.setPlacement(slm::translate(slm::vec3(x, GROUND + 0.17f, z)));
        PropKit::paint(b, b.ellipsoid(slm::vec3(0.05f, 0.035f, 0.05f), 8, 5), colour);
        b.resetPlacement();
    };
    // 500 ms x 2 cells x 8 slots = 8000 ms for the path to slide its 16 cells.
    const int duration = BLOCK_MS * SLOT * SLOTS;
    for (int i = 0; i < SLOTS; ++i) {
        core::Ref<render::Group> slot = new ("scenes::TitleScene::build", __LINE__) render::Group();
        SceneKit::name(slot, "path", 100 + i);
        core::Vector<core::Ref<render::IndexBuffer>> submeshes;
        submeshes.push_back(core::Ref<render::IndexBuffer>(blockTriangles.ptr));
        core::Vector<core::Ref<render::Appearance>> appearances;
        appearances.push_back(props);
        core::Ref<render::Mesh> block =
            new ("scenes::TitleScene::build", __LINE__) render::Mesh(blockVertices, submeshes, appearances);
        SceneKit::name(block, "block", 200 + i);
        slot->addChild(block);
        {
            MeshBuilder flowers;
            // The remainders vary place and colour without random numbers, so each build gives the
            // same path. Slot 4 has a white flower at z 0.5, a purple one at z 1.1 and a pink one
            // at z 1.55. The three colours in a slot always differ.
            flower(flowers, 0.25f, 0.2f + 0.3f * (i % 3), flowerColours[i % 3]);
            flower(flowers, 1.7f, 0.5f + 0.3f * ((i + 1) % 3), flowerColours[(i + 1) % 3]);
            flower(flowers, 0.4f + 0.1f * (i % 4), 1.4f + 0.15f * (i % 3), flowerColours[(i + 2) % 3]);
            core::Ref<render::Mesh> mesh = SceneKit::mesh(flowers, graphics, props);
            SceneKit::name(mesh, "flowers", 300 + i);
            slot->addChild(mesh);
        }
        // Odd slots only, so bones lie 4 cells apart and one passes a given point every 2 seconds.
        if (i % 2 == 1) {
            MeshBuilder treat;
            PropKit::bone(treat, slm::mat4(1.0f), PropKit::BONE);
            core::Ref<render::Mesh> bone = SceneKit::mesh(treat, graphics, props);
            SceneKit::name(bone, "bone", 400 + i);
            bone->setTranslation(1.0f, GROUND + 0.55f, 0.5f);
            // The spin sets only the bone's orientation; its translation stays fixed within the
            // slot, whose own track carries it along.
            loopSpin(bone, 1600, 1, 0.35f, controller);
            slot->addChild(bone);
        }
        // Slides from its place on the path down to the start, then comes round from
        // the far end, out of sight at both.
        const float length = static_cast<float>(SLOT * SLOTS);
        // Slot 0 would start at PATH_START, just where it has to wrap, so it begins at the far end
        // and slides the full length in one cycle.
        const float start = i == 0 ? PATH_START + length : PATH_START + static_cast<float>(SLOT * i);
        const int wrapAt = i == 0 ? duration : BLOCK_MS * SLOT * i;
        std::vector<std::pair<int, slm::vec3>> keys = {{0, slm::vec3(0.0f, 0.0f, start)}};
        // Two keys 1 ms apart make the jump. Slot 3 starts at -2, reaches -7.998 at 2999 ms and
        // stands at 8 at 3000 ms; the loop back to its first key then covers the 10 cells to -2 in
        // the remaining 5000 ms, at the same speed. Without the key just before the wrap, the slot
        // would drift towards the far end instead.
        keys.push_back({wrapAt - 1, slm::vec3(0.0f, 0.0f, PATH_START + 1.0f / BLOCK_MS)});
        // For slot 0 the wrap falls on the end of the loop, where its first key already puts it at
        // the far end.
        if (wrapAt < duration)
            keys.push_back({wrapAt, slm::vec3(0.0f, 0.0f, PATH_START + length)});
        loopTranslation(slot, keys, duration, controller);
        world->addChild(slot);
    }

    // The dog galloping on the path.
    DogRig rig(graphics);
    std::vector<DogRig::Key> run;
    const int frames = 24;
    // The phase stops at 23/24, with its key at 766 ms; the loop leads from there back to phase 0.
    for (int f = 0; f < frames; ++f)
        run.push_back({RUN_MS * f / frames, DogMotion::run(static_cast<float>(f) / frames), false});
    rig.animate(run, render::KeyframeSequence::LOOP, RUN_MS);
    // Position and scale sit on a group around the rig's mesh, apart from the rig's animation.
    core::Ref<render::Group> dog = new ("scenes::TitleScene::build", __LINE__) render::Group();
    SceneKit::name(dog, "dog", 2);
    dog->addChild(rig.mesh);
    dog->setTranslation(1.0f, GROUND, 0.4f);
    dog->setScale(1.6f, 1.6f, 1.6f);
    world->addChild(dog);

    // The name, letters bobbing one after the other, facing the eye.
    const char* word = "MOVRA";
    const int colours[5] = {PropKit::ORANGE, PropKit::GREEN, PropKit::BLUE, PropKit::RED, PropKit::YELLOW};
    // The height difference is dropped so that the letters turn towards the eye but stay upright.
    const slm::vec3 toEye = slm::normalize(slm::vec3(EYE.x - TARGET.x, 0.0f, EYE.z - TARGET.z));
    const float yaw = std::atan2(toEye.x, toEye.z);
    // The letters' own x axis after the turn by yaw, so the word runs along the plane its letters
    // lie in.
    const slm::vec3 right(std::cos(yaw), 0.0f, -std::sin(yaw));
    const slm::vec3 centre(1.3f, 2.1f, 0.85f);
    const float size = 0.9f, advance = 0.88f;
    for (int i = 0; i < 5; ++i) {
        MeshBuilder glyph;
        // Shifts the letter's box so that its middle is at the origin, about which scale and turn
        // then act.
        letter(glyph, word[i], slm::translate(slm::vec3(-0.4f, -0.5f, 0.0f)), colours[i]);
        core::Ref<render::Mesh> mesh = SceneKit::mesh(glyph, graphics, props);
        SceneKit::name(mesh, "letter", 30 + i);
        mesh->setScale(size, size, size);
        mesh->setOrientation(yaw * 180.0f / PI, 0.0f, 1.0f, 0.0f);
        // The third letter sits at the centre and neighbours are 0.792 apart, so the first is
        // 1.584 to the left.
        const slm::vec3 place = centre + right * ((static_cast<float>(i) - 2.0f) * advance * size);
        std::vector<std::pair<int, slm::vec3>> keys;
        const int period = 2400, steps = 12;
        for (int k = 0; k < steps; ++k) {
            // Each letter trails the one before by 0.12 of the period, 288 ms. The sine repeats
            // after a whole period, so the loop has no jump.
            float phase = static_cast<float>(k) / steps - 0.12f * static_cast<float>(i);
            // The keys hold the full position, not just the bob, because the track replaces the
            // node's translation.
            keys.push_back(
                {period * k / steps, place + slm::vec3(0.0f, 0.07f * std::sin(2.0f * PI * phase), 0.0f)});
        }
        loopTranslation(mesh, keys, period, controller);
        world->addChild(mesh);
    }

    core::Ref<render::Background> background =
        new ("scenes::TitleScene::build", __LINE__) render::Background();
    // Theme colours carry no alpha, so full opacity is added here.
    background->color = 0xFF000000u | ThemeStyle::get(1).skyTop;
    world->background = background;
    return world;
}

} // namespace scenes
