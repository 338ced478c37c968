/*
 * Builds one fixed World in memory, with the same values on each call, and returns it with its
 * parts attached. Small helpers turn plain numbers into images, textures, vertex arrays and
 * animation tracks, and buildSampleScene links their results into a node tree. The lit, animated
 * panel hangs under the scaled stage, while the camera, the lights and the skinned tail hang
 * directly under the world. The texture helper reads the global engine state, so that state has to
 * be set up before the scene is built.
 */
#include "support/SampleScene.h"

#include "core/EngineGlobals.h"
#include "core/String.h"
#include "core/Vector.h"
#include "render/AnimationController.h"
#include "render/AnimationTrack.h"
#include "render/Appearance.h"
#include "render/Background.h"
#include "render/Camera.h"
#include "render/CompositingMode.h"
#include "render/Fog.h"
#include "render/Graphics3D.h"
#include "render/Group.h"
#include "render/Image2D.h"
#include "render/KeyframeSequence.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/PolygonMode.h"
#include "render/SkinnedMesh.h"
#include "render/Texture2D.h"
#include "render/TriangleListArray.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"
#include "render/World.h"

#include <vector>

namespace movra_test {

namespace {

using core::Ref;

// Fills the pixels with a repeatable pattern, so equal arguments give equal images. Each byte is
// seed + i * 37 modulo 256: seed 3 gives 3, 40, 77 and so on, and byte 7 wraps from 262 to 6.
// Since 37 is odd, the pattern repeats only after 256 bytes. The buffer is freed on return, so the
// image must not depend on it afterwards.
Ref<render::Image2D> image(int format, int width, int height, int seed) {
    int bytes = render::Image2D::pixelDataSize(format, width, height);
    std::vector<unsigned char> pixels(static_cast<size_t>(bytes));
    for (int i = 0; i < bytes; ++i)
        pixels[static_cast<size_t>(i)] = static_cast<unsigned char>(seed + i * 37);
    return new render::Image2D(format, width, height, pixels.data());
}

// Needs engineGlobals and its graphics3D to be non-null. Callers pass the picture from a temporary
// Ref, which lives until the end of the calling expression and so outlasts setImage.
Ref<render::Texture2D> texture(render::Image2D* picture) {
    Ref<render::Texture2D> made =
        core::engineGlobals->graphics3D->createNewTexture(false, render::Image2D::RGBA, 0, 0);
    made->setImage(picture);
    made->blendColor = 0x00102030;
    made->blending = render::Texture2D::FUNC_BLEND;
    made->wrappingS = render::Texture2D::WRAP_CLAMP;
    made->levelFilter = render::Texture2D::FILTER_BASE_LEVEL;
    made->imageFilter = render::Texture2D::FILTER_NEAREST;
    return made;
}

// values must hold at least vertices * components numbers, vertex by vertex, because only the
// pointer is handed on and the size is not checked: 4 vertices of 3 components need 12.
Ref<render::VertexArray> shorts(int vertices, int components, const std::vector<short>& values) {
    Ref<render::VertexArray> array = new render::VertexArray(vertices, components, 2, 0);
    array->set(vertices, values.data());
    return array;
}

// Spaces the keyframes 500 apart from time 0 and sets the duration one step past the last. Nine
// values with 3 components give keyframes at 0, 500 and 1000, a duration of 1500 and the valid
// range 0 to 2. The division drops an incomplete last keyframe, and components must not be zero.
// controller may be null.
Ref<render::AnimationTrack> track(int property, int components, int interpolation,
                                  const std::vector<float>& values, render::AnimationController* controller) {
    int keyframes = static_cast<int>(values.size()) / components;
    Ref<render::KeyframeSequence> sequence =
        new render::KeyframeSequence(keyframes, components, interpolation);
    for (int k = 0; k < keyframes; ++k)
        sequence->setKeyframe(k, k * 500, values.data() + k * components);
    sequence->duration = 500 * keyframes;
    sequence->repeatMode = render::KeyframeSequence::CONSTANT;
    sequence->validRangeFirst = 0;
    sequence->validRangeLast = keyframes - 1;
    sequence->setName(core::String("sequence"));
    return new render::AnimationTrack(controller, sequence, property);
}

} // namespace

core::Ref<render::World> buildSampleScene(render::Graphics3D* graphics) {
    Ref<render::World> world = new render::World();
    world->setName(core::String("world"));
    world->setUserID(1);

    Ref<render::Background> background = new render::Background();
    background->color = 0x80203040;
    background->imageModeY = render::Background::REPEAT;
    background->setImage(image(render::Image2D::RGB, 4, 2, 3));
    background->depthClearEnabled = false;
    world->background = background;

    Ref<render::Camera> camera = new render::Camera();
    camera->setName(core::String("camera"));
    camera->setPerspective(60.0f, 1.75f, 0.5f, 100.0f);
    camera->setTranslation(0.0f, 2.0f, 10.0f);
    // The camera is both a child and the active camera: the first places it in the scene graph,
    // the second selects it for the view.
    world->addChild(camera);
    world->activeCamera = camera;

    Ref<render::Light> sun = new render::Light();
    sun->setName(core::String("sun"));
    sun->color = 0x00FFEEDD;
    sun->intensity = 1.5f;
    sun->setOrientation(90.0f, 1.0f, 0.0f, 0.0f);
    world->addChild(sun);
    Ref<render::Light> ambient = new render::Light();
    ambient->mode = render::Light::AMBIENT;
    ambient->color = 0x00404040;
    world->addChild(ambient);

    Ref<render::Group> stage = new render::Group();
    stage->setName(core::String("stage"));
    stage->setUserID(20);
    // The scale also applies to the panel's own translation. Before animation, the panel's corners
    // span x 0.5 to 1.5, move by 1 to 1.5 to 2.5, and end at 3 to 5 in the world.
    stage->setScale(2.0f, 2.0f, 2.0f);
    stage->alphaFactor = 0.6f;
    stage->scope = 0x0F;
    world->addChild(stage);

    // A textured, animated quad on a triangle list.
    Ref<render::VertexBuffer> quad = new render::VertexBuffer(graphics, render::VertexBuffer::USAGE_STATIC);
    quad->setName(core::String("quad vertices"));
    float bias[3] = {0.5f, -0.25f, 1.0f};
    // Decoded positions are value * scale + bias, so x runs from 0.5 to 100 * 0.01 + 0.5 = 1.5, y
    // from -0.25 to 0.75, and z is 1.
    quad->setPositions(shorts(4, 3, {0, 0, 0, 100, 0, 0, 100, 100, 0, 0, 100, 0}), 0.01f, bias);
    quad->setNormals(shorts(4, 3, {0, 0, 127, 0, 0, 127, 0, 0, 127, 0, 0, 127}));
    Ref<render::VertexArray> colors = new render::VertexArray(4, 4, 1, 0);
    // The negative entries have the bit patterns 255, 254, 253 and 252, which covers colour bytes
    // above 127.
    const char colorBytes[16] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, -1, -2, -3, -4};
    colors->set(4, colorBytes);
    quad->setColors(colors);
    quad->setTexCoords(0, shorts(4, 2, {0, 0, 1, 0, 1, 1, 0, 1}), 1.0f, nullptr);
    float uvBias[3] = {0.25f, 0.5f, 0.0f};
    // Scale and bias map 0 and 2 to 0.25 and 1.25 in the first coordinate, and to 0.5 and 1.5 in
    // the second.
    quad->setTexCoords(2, shorts(4, 2, {0, 0, 2, 0, 2, 2, 0, 2}), 0.5f, uvBias);
    quad->setDefaultColor(0xFF336699);
    unsigned short listIndices[6] = {0, 1, 2, 0, 2, 3};
    Ref<render::TriangleListArray> list = new render::TriangleListArray(6, listIndices, 0);

    Ref<render::Appearance> look = new render::Appearance();
    look->setName(core::String("look"));
    look->layer = -3;
    Ref<render::CompositingMode> compositing = new render::CompositingMode();
    compositing->blending = render::CompositingMode::ALPHA;
    compositing->alphaThreshold = 0.5f;
    compositing->depthWrite = false;
    compositing->depthOffsetFactor = 1.5f;
    compositing->depthOffsetUnits = -2.0f;
    look->compositingMode = compositing;
    Ref<render::Fog> fog = new render::Fog();
    fog->color = 0x00778899;
    fog->nearDistance = 5.0f;
    fog->farDistance = 50.0f;
    look->fog = fog;
    // All five fields differ from the M3G defaults, so losing one while writing or reading changes
    // the result. With culling off, the quad is drawn whichever side the clockwise winding makes
    // its front.
    Ref<render::PolygonMode> polygons = new render::PolygonMode();
    polygons->culling = render::PolygonMode::CULL_NONE;
    polygons->shading = render::PolygonMode::SHADE_FLAT;
    polygons->winding = render::PolygonMode::WINDING_CW;
    polygons->twoSidedLighting = true;
    polygons->perspectiveCorrection = true;
    look->polygonMode = polygons;
    Ref<render::Material> material = new render::Material();
    material->ambientColor = 0x00112233;
    material->diffuseColor = 0x80445566;
    material->emissiveColor = 0x00010203;
    material->specularColor = 0x00FFFFFF;
    material->shininess = 16.0f;
    material->vertexColorTracking = true;
    look->material = material;
    look->setTexture(0, texture(image(render::Image2D::RGBA, 8, 8, 5)));
    // Unit 1 stays empty, so a texture's unit differs from its place among the textures present.
    // The units match the quad's texture coordinate sets.
    look->setTexture(2, texture(image(render::Image2D::RGB, 4, 4, 9)));

    Ref<render::Mesh> panel = new render::Mesh(quad, list);
    panel->setName(core::String("panel"));
    panel->setUserID(30);
    panel->setAppearance(0, look);
    panel->setTranslation(1.0f, 0.0f, -2.0f);
    Ref<render::AnimationController> controller = new render::AnimationController();
    controller->speed = 2.0f;
    controller->weight = 0.5f;
    controller->activeIntervalStart = 0;
    controller->activeIntervalEnd = 5000;
    // By M3G timing, sequence time is 250 + 2 * (world time - 100). World time 350 gives 750,
    // halfway between the keyframes at 500 and 1000, where the translation is (0, 1.25, 1.5)
    // before the weight of 0.5.
    controller->referenceSequenceTime = 250.0f;
    controller->referenceWorldTime = 100;
    panel->addAnimationTrack(track(render::AnimationTrack::TRANSLATION, 3, render::KeyframeSequence::LINEAR,
                                   {0, 0, 0, 1, 2, 3, -1, 0.5f, 0}, controller));
    // Two keyframes, red at 0 and green at 500, without a controller. M3G ignores such a track
    // when animating, but it still exercises the null reference.
    material->addAnimationTrack(track(render::AnimationTrack::DIFFUSE_COLOR, 3,
                                      render::KeyframeSequence::STEP, {1, 0, 0, 0, 1, 0}, nullptr));
    stage->addChild(panel);

    // A skinned quad with two bones.
    Ref<render::VertexBuffer> strip = new render::VertexBuffer(graphics, render::VertexBuffer::USAGE_STATIC);
    strip->setPositions(shorts(4, 3, {0, 0, 0, 0, 10, 0, 10, 0, 0, 10, 10, 0}), 1.0f, nullptr);
    unsigned short tailIndices[6] = {0, 1, 2, 2, 1, 3};
    // Buffers and appearances are parallel lists: entry i of one belongs to entry i of the other,
    // so they must grow together.
    core::Vector<core::Ref<render::IndexBuffer>> buffers;
    buffers.push_back(Ref<render::IndexBuffer>(new render::TriangleListArray(6, tailIndices, 0)));
    Ref<render::Appearance> plain = new render::Appearance();
    plain->material = new render::Material();
    core::Vector<core::Ref<render::Appearance>> appearances;
    appearances.push_back(plain);
    Ref<render::Group> skeleton = new render::Group();
    skeleton->setName(core::String("skeleton"));
    Ref<render::Group> root = new render::Group();
    root->setName(core::String("root bone"));
    skeleton->addChild(root);
    Ref<render::Group> tip = new render::Group();
    tip->setName(core::String("tip bone"));
    tip->setTranslation(0.0f, 10.0f, 0.0f);
    root->addChild(tip);
    // The skeleton goes only to the mesh and not to the world, since a node has one parent and in
    // M3G the skinned mesh takes that role. Both bones are already linked below it, as
    // addTransform expects bones from this skeleton.
    Ref<render::SkinnedMesh> tail = new render::SkinnedMesh(strip, buffers, appearances, skeleton);
    tail->setName(core::String("tail"));
    // The arguments after the bone are weight, first vertex and vertex count. Vertices 0 and 1
    // follow root alone. Vertices 2 and 3 get weight 2 from tip and 1 from root, which M3G
    // normalises to two thirds and one third.
    tail->addTransform(root, 1, 0, 2);
    tail->addTransform(tip, 2, 2, 2);
    tail->addTransform(root, 1, 2, 2);
    world->addChild(tail);
    return world;
}

} // namespace movra_test
