#pragma once

// A small title scene for the screens' tests, written as a scene file: a World with a
// sky-blue background, a sun, and an orange box standing where the title camera looks,
// (1, 1, 1), that slides up by one unit over the first second.

#include "m3g/M3GFileWriter.h"
#include "render/AnimationController.h"
#include "render/AnimationTrack.h"
#include "render/Appearance.h"
#include "render/Background.h"
#include "render/Graphics3D.h"
#include "render/KeyframeSequence.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/TriangleListArray.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"
#include "render/World.h"

#include <vector>

namespace screens_test {

const unsigned int TITLE_SKY = 0x4AA8E8; // 0xRRGGBB of the background
const unsigned int TITLE_BOX = 0xFF8000; // diffuse colour of the box
const float TITLE_BOX_RISE = 1.0f;       // units the box climbs in its first second

inline core::Ref<render::Mesh> titleBox(render::Graphics3D* graphics) {
    // Six faces of four corners each, with their normals; a unit box around the origin.
    // Each face spans u and v with u x v its normal, so its corners run anticlockwise.
    static const short faces[6][3][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    std::vector<short> positions, normals;
    std::vector<unsigned short> indices;
    for (const auto& face : faces) {
        const short* n = face[0];
        const short* u = face[1];
        const short* v = face[2];
        const int base = static_cast<int>(positions.size() / 3);
        const int corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            for (int k = 0; k < 3; ++k) {
                positions.push_back(static_cast<short>(50 * (n[k] + c[0] * u[k] + c[1] * v[k])));
                normals.push_back(static_cast<short>(127 * n[k]));
            }
        }
        const unsigned short quad[6] = {0, 1, 2, 0, 2, 3};
        for (unsigned short q : quad)
            indices.push_back(static_cast<unsigned short>(base + q));
    }
    const int count = static_cast<int>(positions.size() / 3);
    core::Ref<render::VertexArray> positionArray = new render::VertexArray(count, 3, 2, 0);
    positionArray->set(count, positions.data());
    core::Ref<render::VertexArray> normalArray = new render::VertexArray(count, 3, 2, 0);
    normalArray->set(count, normals.data());
    core::Ref<render::VertexBuffer> vertices =
        new render::VertexBuffer(graphics, render::VertexBuffer::USAGE_STATIC);
    vertices->setPositions(positionArray, 0.01f, nullptr);
    vertices->setNormals(normalArray);
    core::Ref<render::TriangleListArray> triangles =
        new render::TriangleListArray(static_cast<int>(indices.size()), indices.data(), 0);
    core::Ref<render::Mesh> box = new render::Mesh(vertices, triangles);
    core::Ref<render::Appearance> look = new render::Appearance();
    core::Ref<render::Material> material = new render::Material();
    material->ambientColor = TITLE_BOX;
    material->diffuseColor = 0xFF000000u | TITLE_BOX;
    look->material = material;
    box->setAppearance(0, look);
    return box;
}

inline core::Ref<render::World> titleWorld(render::Graphics3D* graphics) {
    core::Ref<render::World> world = new render::World();
    core::Ref<render::Background> background = new render::Background();
    background->color = 0xFF000000u | TITLE_SKY;
    world->background = background;

    core::Ref<render::Light> sun = new render::Light();
    sun->mode = render::Light::DIRECTIONAL;
    sun->color = 0x00FFFFFF;
    sun->intensity = 1.0f;
    sun->setOrientation(-50.0f, 1.0f, 0.3f, 0.0f);
    world->addChild(sun);
    core::Ref<render::Light> ambient = new render::Light();
    ambient->mode = render::Light::AMBIENT;
    ambient->color = 0x00808080;
    world->addChild(ambient);

    core::Ref<render::Mesh> box = titleBox(graphics);
    box->setTranslation(1.0f, 1.0f, 1.0f);
    core::Ref<render::KeyframeSequence> rise =
        new render::KeyframeSequence(2, 3, render::KeyframeSequence::LINEAR);
    const float from[3] = {1.0f, 1.0f, 1.0f};
    const float to[3] = {1.0f, 1.0f + TITLE_BOX_RISE, 1.0f};
    rise->setKeyframe(0, 0, from);
    rise->setKeyframe(1, 1000, to);
    rise->duration = 1000;
    rise->repeatMode = render::KeyframeSequence::CONSTANT;
    rise->validRangeFirst = 0;
    rise->validRangeLast = 1;
    core::Ref<render::AnimationController> controller = new render::AnimationController();
    box->addAnimationTrack(new render::AnimationTrack(controller, rise, render::AnimationTrack::TRANSLATION));
    world->addChild(box);
    return world;
}

// The scene file's bytes; the engine classes must be up.
inline std::vector<unsigned char> titleSceneBytes(render::Graphics3D* graphics) {
    core::Ref<render::World> world = titleWorld(graphics);
    return m3g::M3GFileWriter::write(world);
}

} // namespace screens_test
