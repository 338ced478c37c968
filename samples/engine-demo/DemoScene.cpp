/*
 * Builds a small lit scene from generated meshes and loaded images, animates it, draws it with a
 * text overlay and finds the mesh under a point. The constructor fills the world, then calls
 * resize and update(0) so that projections and poses are set before the first draw. Update derives
 * the moving poses from one accumulated time. Draw renders the world first and the overlay after
 * it through a second camera, and pick inverts the first camera's projection, so it follows the
 * latest resize.
 */
#include "DemoScene.h"

#include "core/IOException.h"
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
#include "render/RayIntersection.h"
#include "render/SkinnedMesh.h"
#include "render/Sprite3D.h"
#include "render/Text3D.h"
#include "render/Texture2D.h"
#include "render/TriangleListArray.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"
#include "render/World.h"
#include "render/loaders/Loader.h"
#include "slm/transform.h"
#include "slm/vec3.h"
#include "slm/vec4.h"

#include <cfloat>
#include <cmath>

namespace {

// Shared by the fog and the background colour, so a fogged surface fades towards the colour behind
// it. It has no alpha byte; the background adds one.
const unsigned int FOG_COLOUR = 0x203048;
const float PI = 3.14159265f;
// Meshes answer picks of this scope; the sprites and texts do not.
const int PICK_SCOPE = 1;
const int MESH_SCOPE = PICK_SCOPE | 2;
const int SPRITE_SCOPE = 2;

// An empty result, several objects or an object of another type all end in the exception, so
// callers get an image or nothing at all. The returned reference keeps the image alive once the
// local list is gone.
core::Ref<render::Image2D> loadImage(render::Graphics3D* graphics, const char* name) {
    core::Vector<core::Ref<render::Object3D>> objects;
    render::Loader::load(core::String(name), graphics, objects);
    render::Image2D* image = objects.size == 1 ? dynamic_cast<render::Image2D*>(objects[0].ptr) : nullptr;
    if (!image)
        throw core::IOException("the file is not one image", core::String(name));
    return core::Ref<render::Image2D>(image);
}

core::Ref<render::Texture2D> loadTexture(render::Graphics3D* graphics, const char* name) {
    core::Ref<render::Image2D> image = loadImage(graphics, name);
    core::Ref<render::Texture2D> texture = graphics->createNewTexture(false, render::Image2D::RGBA, 0, 0);
    if (!texture)
        throw core::IOException("the renderer made no texture", core::String(name));
    texture->setImage(image);
    return texture;
}

// A cube of side 2 around the origin: six faces of four corners each, so that every face
// has its own normal and texture square.
core::Ref<render::VertexBuffer> cubeVertices(render::Graphics3D* graphics,
                                             core::Ref<render::IndexBuffer>& triangles) {
    static const short faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // One axis across each face; the other is normal x axis, so the corners run
    // anticlockwise seen from outside.
    static const short across[6][3] = {{0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}};
    static const short corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    short positions[24 * 3];
    short normals[24 * 3];
    short texCoords[24 * 2];
    unsigned short indices[36];
    for (int f = 0; f < 6; ++f) {
        const short* n = faces[f];
        const short* u = across[f];
        // The cross product n x u. For the first face n is (1, 0, 0) and u is (0, 1, 0), which
        // gives v (0, 0, 1); u x v then leads back to n, and this makes the corner order
        // anticlockwise from outside.
        const short v[3] = {short(n[1] * u[2] - n[2] * u[1]), short(n[2] * u[0] - n[0] * u[2]),
                            short(n[0] * u[1] - n[1] * u[0])};
        for (int c = 0; c < 4; ++c) {
            int vertex = f * 4 + c;
            for (int k = 0; k < 3; ++k) {
                // Steps from the face's centre to a corner: on the first face corner (-1, -1)
                // becomes (1, -1, -1). Each coordinate ends up as 1 or -1, hence the side of 2.
                positions[vertex * 3 + k] = short(n[k] + corner[c][0] * u[k] + corner[c][1] * v[k]);
                // setNormals takes no scale, unlike setPositions, so a unit length is written as
                // the largest short.
                normals[vertex * 3 + k] = short(n[k] * 32767);
            }
            texCoords[vertex * 2] = short(corner[c][0] > 0 ? 1 : 0);
            // The second coordinate runs against v: corner (-1, -1) gets (0, 1) and corner (1, 1)
            // gets (1, 0).
            texCoords[vertex * 2 + 1] = short(corner[c][1] > 0 ? 0 : 1);
        }
        const unsigned short first = static_cast<unsigned short>(f * 4);
        // Two triangles that share the diagonal from corner 0 to corner 2 and keep the
        // anticlockwise order, which back-face culling depends on. Face 2 starts at vertex 8 and
        // yields 8, 9, 10, 8, 10, 11.
        const unsigned short quad[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i)
            indices[f * 6 + i] = static_cast<unsigned short>(first + quad[i]);
    }

    core::Ref<render::VertexBuffer> vertices = new ("DemoScene::cubeVertices", __LINE__)
        render::VertexBuffer(graphics, render::VertexBuffer::USAGE_STATIC);
    core::Ref<render::VertexArray> positionArray =
        new ("DemoScene::cubeVertices", __LINE__) render::VertexArray(24, 3, 2, 0);
    positionArray->set(24, positions);
    vertices->setPositions(positionArray, 1.0f, nullptr);
    core::Ref<render::VertexArray> normalArray =
        new ("DemoScene::cubeVertices", __LINE__) render::VertexArray(24, 3, 2, 0);
    normalArray->set(24, normals);
    vertices->setNormals(normalArray);
    core::Ref<render::VertexArray> texCoordArray =
        new ("DemoScene::cubeVertices", __LINE__) render::VertexArray(24, 2, 2, 0);
    texCoordArray->set(24, texCoords);
    vertices->setTexCoords(0, texCoordArray, 1.0f, nullptr);
    triangles = new ("DemoScene::cubeVertices", __LINE__)
        render::TriangleListArray(36, indices, render::IndexBuffer::USAGE_STATIC);
    return vertices;
}

core::Ref<render::Mesh> cube(render::Graphics3D* graphics, render::Appearance* appearance) {
    core::Ref<render::IndexBuffer> triangles;
    core::Ref<render::VertexBuffer> vertices = cubeVertices(graphics, triangles);
    core::Ref<render::Mesh> mesh = new ("DemoScene::cube", __LINE__) render::Mesh(vertices, triangles);
    mesh->setAppearance(0, appearance);
    mesh->scope = MESH_SCOPE;
    return mesh;
}

// The tentacle: a tapering tube of rings standing on the origin, three units high, with
// a cap on top, and its skeleton of three bones one unit apart. Each bone sways about z;
// the rings where two bones meet follow both. The bands between the rings alternate
// between two submeshes of two colours.
enum { RINGS = 7, RING_VERTICES = 10, BONES = 3 };
// Two steps make the one unit between bones, which puts rings 2 and 4 exactly at the joints. A
// change here has to go along with the bone translations and the influence table.
const float RING_STEP = 0.5f;        // units between rings
// Shorts reach 32767, so this scale covers about 32 units either way; the tip at 3.12 is stored as
// 3120.
const float POSITION_SCALE = 0.001f; // positions in thousandths of a unit

core::Ref<render::Appearance> tentacleLook(unsigned int diffuse, render::PolygonMode* polygons) {
    core::Ref<render::Appearance> appearance = new ("DemoScene::tentacleLook", __LINE__) render::Appearance();
    core::Ref<render::Material> material = new ("DemoScene::tentacleLook", __LINE__) render::Material();
    // The mask drops the alpha byte, which only the diffuse colour carries.
    material->setAmbientColor(diffuse & 0x00FFFFFF);
    material->setDiffuseColor(diffuse);
    material->setSpecularColor(0x00404040);
    material->setShininess(16.0f);
    appearance->material = material;
    appearance->polygonMode = polygons;
    return appearance;
}

core::Ref<render::SkinnedMesh> tentacleMesh(render::Graphics3D* graphics) {
    // The seven rings of ten take vertices 0 to 69, so the tip is vertex 70 and the count is 71.
    const int tip = RINGS * RING_VERTICES;
    const int count = tip + 1;
    short positions[count * 3];
    short normals[count * 3];
    const float taper = 0.055f;
    for (int ring = 0; ring < RINGS; ++ring) {
        // Falls from 0.45 at the foot to 0.45 - 6 * 0.055 = 0.12 at the last ring.
        float radius = 0.45f - taper * ring;
        float y = ring * RING_STEP;
        for (int k = 0; k < RING_VERTICES; ++k) {
            int v = ring * RING_VERTICES + k;
            float a = 2.0f * PI * k / RING_VERTICES;
            positions[v * 3] = short(std::lround(radius * std::cos(a) / POSITION_SCALE));
            positions[v * 3 + 1] = short(std::lround(y / POSITION_SCALE));
            // The minus sign makes each ring run anticlockwise seen from above, so the quads built
            // below face outwards.
            positions[v * 3 + 2] = short(std::lround(-radius * std::sin(a) / POSITION_SCALE));
            // Outwards, tilted up by the taper.
            slm::vec3 n = slm::normalize(slm::vec3(std::cos(a), taper / RING_STEP, -std::sin(a)));
            normals[v * 3] = short(n.x * 32767.0f);
            normals[v * 3 + 1] = short(n.y * 32767.0f);
            normals[v * 3 + 2] = short(n.z * 32767.0f);
        }
    }
    positions[tip * 3] = 0;
    // The tip stands 0.12 above the last ring, as much as that ring's radius, so the cap rises at
    // 45 degrees.
    positions[tip * 3 + 1] = short(std::lround(((RINGS - 1) * RING_STEP + 0.12f) / POSITION_SCALE));
    positions[tip * 3 + 2] = 0;
    normals[tip * 3] = 0;
    normals[tip * 3 + 1] = 32767;
    normals[tip * 3 + 2] = 0;

    // Band r joins ring r to ring r + 1; the cap closes the last ring.
    enum { BAND_INDICES = RING_VERTICES * 6 };
    // Sized for either submesh: each has room for 4 * 60 + 30 = 270 indices. Bands 0, 2 and 4 and
    // the cap put 210 into the first, bands 1, 3 and 5 put 180 into the second.
    unsigned short bands[2][(RINGS / 2 + 1) * BAND_INDICES + RING_VERTICES * 3];
    int used[2] = {0, 0};
    for (int ring = 0; ring + 1 < RINGS; ++ring) {
        unsigned short* out = bands[ring % 2];
        int& n = used[ring % 2];
        for (int k = 0; k < RING_VERTICES; ++k) {
            unsigned short a = static_cast<unsigned short>(ring * RING_VERTICES + k);
            // The remainder closes the ring: for the last k of ring 0, a is 9, b wraps to 0, c is
            // 10 and d is 19.
            unsigned short b = static_cast<unsigned short>(ring * RING_VERTICES + (k + 1) % RING_VERTICES);
            unsigned short c = static_cast<unsigned short>(b + RING_VERTICES);
            unsigned short d = static_cast<unsigned short>(a + RING_VERTICES);
            const unsigned short quad[6] = {a, b, c, a, c, d};
            for (int i = 0; i < 6; ++i)
                out[n++] = quad[i];
        }
    }
    {
        // The cap continues the alternation. Band 5 went to the second list, so the cap is
        // appended to the first, after the 180 indices already there.
        unsigned short* out = bands[(RINGS - 1) % 2];
        int& n = used[(RINGS - 1) % 2];
        for (int k = 0; k < RING_VERTICES; ++k) {
            out[n++] = static_cast<unsigned short>((RINGS - 1) * RING_VERTICES + k);
            out[n++] = static_cast<unsigned short>((RINGS - 1) * RING_VERTICES + (k + 1) % RING_VERTICES);
            out[n++] = static_cast<unsigned short>(tip);
        }
    }

    core::Ref<render::VertexBuffer> vertices = new ("DemoScene::tentacleMesh", __LINE__)
        render::VertexBuffer(graphics, render::VertexBuffer::USAGE_DYNAMIC);
    core::Ref<render::VertexArray> positionArray =
        new ("DemoScene::tentacleMesh", __LINE__) render::VertexArray(count, 3, 2, 0);
    positionArray->set(count, positions);
    vertices->setPositions(positionArray, POSITION_SCALE, nullptr);
    // The normals stay those of the rest pose; the sway is small enough for them.
    core::Ref<render::VertexArray> normalArray =
        new ("DemoScene::tentacleMesh", __LINE__) render::VertexArray(count, 3, 2, 0);
    normalArray->set(count, normals);
    vertices->setNormals(normalArray);

    core::Ref<render::PolygonMode> polygons = new ("DemoScene::tentacleMesh", __LINE__) render::PolygonMode();
    polygons->setCulling(render::PolygonMode::CULL_BACK);
    polygons->setShading(render::PolygonMode::SHADE_SMOOTH);
    core::Vector<core::Ref<render::IndexBuffer>> indexBuffers;
    core::Vector<core::Ref<render::Appearance>> appearances;
    const unsigned int colours[2] = {0xFF7A3A9Au, 0xFFE878B0u};
    // Entry i of both lists describes submesh i, so an index buffer and its appearance must be
    // added in step. The polygon mode is one object shared by both appearances.
    for (int i = 0; i < 2; ++i) {
        indexBuffers.push_back(core::Ref<render::IndexBuffer>(
            new ("DemoScene::tentacleMesh", __LINE__)
                render::TriangleListArray(used[i], bands[i], render::IndexBuffer::USAGE_STATIC)));
        appearances.push_back(tentacleLook(colours[i], polygons));
    }

    // The skeleton: bone 0 at the foot, each further bone one unit up from the last.
    core::Ref<render::Group> skeleton = new ("DemoScene::tentacleMesh", __LINE__) render::Group();
    render::Group* bones[BONES];
    render::Group* parent = skeleton;
    for (int i = 0; i < BONES; ++i) {
        bones[i] = new ("DemoScene::tentacleMesh", __LINE__) render::Group();
        bones[i]->setUserID(100 + i);
        // Translations are relative to the parent, so the same single unit puts bone 1 at y 1 and
        // bone 2 at y 2.
        if (i > 0)
            bones[i]->setTranslation(0.0f, 1.0f, 0.0f);
        parent->addChild(bones[i]);
        parent = bones[i];
    }

    core::Ref<render::SkinnedMesh> mesh = new ("DemoScene::tentacleMesh", __LINE__)
        render::SkinnedMesh(vertices, indexBuffers, appearances, skeleton);
    // Rings 0 and 1 follow bone 0, ring 2 (at y 1) bones 0 and 1, ring 3 bone 1, ring 4
    // (at y 2) bones 1 and 2, rings 5 and 6 and the tip bone 2.
    struct Influence {
        int bone, firstRing, rings;
    };
    // The ranges overlap on purpose: they cover vertices 0 to 29, 20 to 49 and 40 to 69. A ring
    // listed twice gets weight 1 from each of two bones and follows them equally, which bends the
    // joint without a crease. The bones are bound while they still stand straight, before the
    // tracks below exist.
    const Influence influences[] = {{0, 0, 3}, {1, 2, 3}, {2, 4, 3}};
    for (const Influence& in : influences)
        mesh->addTransform(bones[in.bone], 1, in.firstRing * RING_VERTICES, in.rings * RING_VERTICES);
    // The tip lies outside the ring ranges and needs its own entry, or no bone would move it.
    mesh->addTransform(bones[2], 1, tip, 1);

    // Each bone sways about z, one step of phase behind the bone below it.
    core::Ref<render::AnimationController> controller =
        new ("DemoScene::tentacleMesh", __LINE__) render::AnimationController();
    const int PERIOD = 2400; // milliseconds
    enum { KEYS = 9 };
    for (int i = 0; i < BONES; ++i) {
        core::Ref<render::KeyframeSequence> sway = new ("DemoScene::tentacleMesh", __LINE__)
            render::KeyframeSequence(KEYS, 4, render::KeyframeSequence::SLERP);
        // The swing widens towards the tip: 14, 22 and 30 degrees for bones 0, 1 and 2.
        float amplitude = (14.0f + 8.0f * i) * PI / 180.0f;
        for (int k = 0; k < KEYS; ++k) {
            // Keys 0 and 8 are a whole turn apart and hold the same pose, so the loop restarts
            // without a jump. The lag of 0.9 radians per bone is 0.9 / (2 pi) of the period, about
            // 344 milliseconds.
            float phase = 2.0f * PI * k / (KEYS - 1) - 0.9f * i;
            float angle = amplitude * std::sin(phase);
            // A turn about z as a quaternion in the order x, y, z, w, which takes half the angle.
            const float q[4] = {0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)};
            // The nine keys lie 300 milliseconds apart, from 0 to 2400; the last one falls on the
            // sequence's duration.
            sway->setKeyframe(k, PERIOD * k / (KEYS - 1), q);
        }
        sway->repeatMode = render::KeyframeSequence::LOOP;
        sway->duration = PERIOD;
        sway->validRangeFirst = 0;
        sway->validRangeLast = KEYS - 1;
        // All three tracks share one controller, so the bones run on the same clock and keep their
        // phase lag.
        bones[i]->addAnimationTrack(new ("DemoScene::tentacleMesh", __LINE__) render::AnimationTrack(
            controller, sway, render::AnimationTrack::ORIENTATION));
    }
    mesh->scope = MESH_SCOPE;
    return mesh;
}

} // namespace

// The images load before anything is built, and a failed load throws out of the constructor.
// DemoApp::createDevice clears its scene pointer beforehand, so it holds null in that case. The
// 1280 by 720 start size serves when the renderer reports no viewport yet.
DemoScene::DemoScene(render::Graphics3D* graphics) : worldTime(0), seconds(0.0f), width(1280), height(720) {
    core::Ref<render::Image2D> skyImage = loadImage(graphics, "sky.png");
    core::Ref<render::Texture2D> checker = loadTexture(graphics, "checker.png");
    core::Ref<render::Texture2D> sunTexture = loadTexture(graphics, "sun.png");
    core::Ref<render::Texture2D> ringTexture = loadTexture(graphics, "ring.png");

    world = new ("DemoScene::DemoScene", __LINE__) render::World();
    core::Ref<render::Background> background = new ("DemoScene::DemoScene", __LINE__) render::Background();
    background->color = 0xFF000000u | FOG_COLOUR;
    background->setImage(skyImage);
    world->background = background;

    camera = new ("DemoScene::DemoScene", __LINE__) render::Camera();
    // A provisional aspect ratio; resize replaces it at the end of the constructor.
    camera->setPerspective(60.0f, 16.0f / 9.0f, 0.5f, 50.0f);
    world->activeCamera = camera;

    // The sun comes from the upper left, over the viewer's shoulder; a dim ambient light
    // keeps the faces turned away from it visible.
    core::Ref<render::Light> sunLight = new ("DemoScene::DemoScene", __LINE__) render::Light();
    sunLight->mode = render::Light::DIRECTIONAL;
    sunLight->color = 0xFFF0E0;
    sunLight->intensity = 1.0f;
    // The tilt about x applies first, then the turn about y. Together they carry the direction -z
    // to about (0.40, -0.56, -0.72): rightwards, down and away from the viewer.
    sunLight->setTransform(slm::rotateY(-0.5f) * slm::rotateX(-0.6f));
    world->addChild(sunLight);
    core::Ref<render::Light> ambient = new ("DemoScene::DemoScene", __LINE__) render::Light();
    ambient->mode = render::Light::AMBIENT;
    ambient->color = 0x404858;
    ambient->intensity = 1.0f;
    world->addChild(ambient);

    // Opaque meshes first, the half-transparent cube after them.
    core::Ref<render::Appearance> checkerLook = new ("DemoScene::DemoScene", __LINE__) render::Appearance();
    core::Ref<render::Material> white = new ("DemoScene::DemoScene", __LINE__) render::Material();
    white->setAmbientColor(0x00FFFFFF);
    white->setDiffuseColor(0xFFFFFFFF);
    checkerLook->material = white;
    core::Ref<render::PolygonMode> solid = new ("DemoScene::DemoScene", __LINE__) render::PolygonMode();
    solid->setCulling(render::PolygonMode::CULL_BACK);
    solid->setShading(render::PolygonMode::SHADE_SMOOTH);
    checkerLook->polygonMode = solid;
    checkerLook->setTexture(0, checker);
    checkerCube = cube(graphics, checkerLook);
    checkerCube->setName(core::String("Checker cube"));
    checkerCube->setUserID(CHECKER_CUBE_ID);
    checkerCube->setTranslation(-2.6f, 0.3f, -6.5f);
    world->addChild(checkerCube);

    tentacle = tentacleMesh(graphics);
    tentacle->setName(core::String("Tentacle"));
    tentacle->setUserID(TENTACLE_ID);
    tentacle->setTranslation(2.9f, -1.9f, -6.5f);
    world->addChild(tentacle);

    core::Ref<render::Appearance> glassLook = new ("DemoScene::DemoScene", __LINE__) render::Appearance();
    core::Ref<render::Material> amber = new ("DemoScene::DemoScene", __LINE__) render::Material();
    amber->setAmbientColor(0x00402010);
    // The alpha 0xC0 is 192 of 255, about three quarters opaque; the ALPHA blending set below
    // makes it count.
    amber->setDiffuseColor(0xC0FF9040);
    amber->setSpecularColor(0x00FFFFFF);
    amber->setShininess(32.0f);
    glassLook->material = amber;
    core::Ref<render::CompositingMode> blended =
        new ("DemoScene::DemoScene", __LINE__) render::CompositingMode();
    blended->setBlending(render::CompositingMode::ALPHA);
    glassLook->compositingMode = blended;
    glassLook->polygonMode = solid;
    core::Ref<render::Fog> fog = new ("DemoScene::DemoScene", __LINE__) render::Fog();
    fog->setMode(render::Fog::LINEAR);
    // Fog starts at distance 4 and is complete at 14. The cube's centre moves between depths 3.5
    // and 8.5, so it goes from no fog to (8.5 - 4) / 10, or 45 percent.
    fog->setLinear(4.0f, 14.0f);
    fog->setColor(FOG_COLOUR);
    glassLook->fog = fog;
    glassCube = cube(graphics, glassLook);
    glassCube->setName(core::String("Glass cube"));
    glassCube->setUserID(GLASS_CUBE_ID);
    // Gets no place here, since update sets its translation and rotation each time, first through
    // the call that ends the constructor.
    world->addChild(glassCube);

    // One texel to a screen pixel, facing the camera, high in the sky.
    sun = new ("DemoScene::DemoScene", __LINE__) render::Sprite3D(nullptr, sunTexture);
    sun->mode = render::Sprite3D::MODE_PIXEL_SIZE;
    sun->setScale(1.5f, 1.5f, 1.0f);
    sun->setTranslation(-4.6f, 3.9f, -11.0f);
    sun->scope = SPRITE_SCOPE;
    world->addChild(sun);

    // The overlay: screen pixels, origin at the bottom left.
    overlayCamera = new ("DemoScene::DemoScene", __LINE__) render::Camera();
    title = new ("DemoScene::DemoScene", __LINE__) render::Text3D();
    title->setText(core::String("Movra3D engine demo"));
    title->setTextScale(2.0f, 2.0f);
    pickedLine = new ("DemoScene::DemoScene", __LINE__) render::Text3D();
    pickedLine->setTextScale(2.0f, 2.0f);
    pickedLine->color = 0xFFE080FFu;
    showPicked(nullptr);
    ring = new ("DemoScene::DemoScene", __LINE__) render::Sprite3D(nullptr, ringTexture);
    // Needs both cameras to exist, so it comes after they are made.
    resize(graphics->viewportWidth > 0 ? graphics->viewportWidth : width,
           graphics->viewportHeight > 0 ? graphics->viewportHeight : height);
    update(0.0f);
}

DemoScene::~DemoScene() {}

void DemoScene::resize(int newWidth, int newHeight) {
    // At least 1 in each direction, so a window of size 0 neither divides by zero in the aspect
    // ratio nor gives the overlay an empty range.
    width = newWidth > 0 ? newWidth : 1;
    height = newHeight > 0 ? newHeight : 1;
    camera->setPerspective(60.0f, float(width) / float(height), 0.5f, 50.0f);
    // One unit is one pixel. Overlay items at z 0 are 10 units from the camera that draw places,
    // between the planes at 1 and 100.
    overlayCamera->setOrthographic(0.0f, float(width), 0.0f, float(height), 1.0f, 100.0f);
}

void DemoScene::update(float step) {
    seconds += step;
    // The animation clock counts whole milliseconds: 1.5 seconds become 1500. It is derived from
    // the running total, so the fractions cut off here do not add up over the frames.
    worldTime = static_cast<int>(seconds * 1000.0f);
    world->animate(worldTime);

    // Climbs from 0 to 2 pi in 2 pi / 0.8, about 7.85 seconds, then starts again; it drives both
    // the glass cube's depth and its rotation.
    float angle = std::fmod(seconds * 0.8f, 2.0f * PI);
    // This angle is in degrees, unlike the radians of the slm rotations: 45 a second make a full
    // turn in 8 seconds.
    checkerCube->setOrientation(std::fmod(seconds * 45.0f, 360.0f), 0.3f, 1.0f, 0.1f);
    // The glass cube swings between near and far, into the fog and out again.
    float depth = 6.0f + 2.5f * std::cos(angle);
    glassCube->setTranslation(0.0f, -0.4f, -depth);
    // The rotation is kept apart from the translation, so the cube turns about its own centre
    // wherever it stands.
    glassCube->setTransform(slm::rotateY(angle) * slm::rotateX(angle * 0.6f));
}

void DemoScene::draw(render::Graphics3D* graphics) {
    slm::mat4 identity(1.0f);
    // Has to come first: it clears the background, which would wipe out an overlay drawn earlier.
    world->render(graphics, &identity, render::World::FLAG_CLEAR_BACKGROUND);

    // The overlay camera looks down -z from 10 units in front of the screen plane.
    graphics->setCamera(overlayCamera, slm::translate(slm::vec3(0.0f, 0.0f, 10.0f)));
    // The overlay's y counts upwards, so distances from the top are subtracted from the height: at
    // 720 the title is placed at 704 and the picked line at 676.
    slm::mat4 titlePlace = slm::translate(slm::vec3(16.0f, float(height) - 16.0f, 0.0f));
    title->render(graphics, &titlePlace, 0xFFFF);
    slm::mat4 pickedPlace = slm::translate(slm::vec3(16.0f, float(height) - 44.0f, 0.0f));
    pickedLine->render(graphics, &pickedPlace, 0xFFFF);
    // The rotation applies before the translation, so the ring spins in place, 56 pixels from the
    // right and top edges; the minus sign turns it clockwise.
    slm::mat4 ringPlace = slm::translate(slm::vec3(float(width) - 56.0f, float(height) - 56.0f, 0.0f)) *
                          slm::rotateZ(-seconds * 0.7f);
    ring->render(graphics, &ringPlace, 0xFFFF);
}

// Takes the point as fractions of the window, from 0 to 1 with y downwards. The result is null
// when nothing is hit; otherwise it is a plain pointer to a mesh that the world holds.
render::Mesh* DemoScene::pick(float x, float y) {
    // The segment from the near plane to the far plane through the point.
    const slm::mat4& cameraTransform = *camera->getCompositeTransform();
    // Projection times the inverse camera transform leads from world to clip space, so the inverse
    // of that product leads back.
    slm::mat4 toWorld = slm::inverse(camera->projection * slm::inverse(cameraTransform));
    // Maps 0 to 1 onto -1 to 1 and flips y: the point (0.75, 0.25) becomes (0.5, 0.5).
    float ndcX = 2.0f * x - 1.0f;
    float ndcY = 1.0f - 2.0f * y;
    slm::vec4 nearPoint = toWorld * slm::vec4(ndcX, ndcY, -1.0f, 1.0f);
    slm::vec4 farPoint = toWorld * slm::vec4(ndcX, ndcY, 1.0f, 1.0f);
    // The division by w below would fail for a point at infinity, which counts as no hit.
    if (nearPoint.w == 0.0f || farPoint.w == 0.0f)
        return nullptr;
    float origin[3] = {nearPoint.x / nearPoint.w, nearPoint.y / nearPoint.w, nearPoint.z / nearPoint.w};
    // Spans the whole way from near to far plane and is not normalised. Each mesh is tested with
    // this same ray, so the hit distances can be compared with each other.
    float direction[3] = {farPoint.x / farPoint.w - origin[0], farPoint.y / farPoint.w - origin[1],
                          farPoint.z / farPoint.w - origin[2]};

    // A group lets a later hit overwrite an earlier one: each mesh is asked alone and the
    // nearest hit is kept.
    render::Mesh* nearest = nullptr;
    float nearestDistance = FLT_MAX;
    for (int i = 0; i < world->getChildCount(); ++i) {
        render::Mesh* mesh = dynamic_cast<render::Mesh*>(world->getChild(i));
        // Lights and other children that are not meshes drop out here. Only direct children of the
        // world are visited.
        if (!mesh || !mesh->pickingEnabled)
            continue;
        render::RayIntersection hit;
        // The distance is read only after a hit, and a tie keeps the mesh found earlier.
        if (mesh->pick(PICK_SCOPE, origin, direction, &hit, mesh->getWorldTransform(), 0, nullptr) &&
            hit.distance < nearestDistance) {
            nearestDistance = hit.distance;
            nearest = mesh;
        }
    }
    return nearest;
}

// A null mesh shows as nothing. The constructor calls this for the initial text, so the line
// object must be made before that call.
void DemoScene::showPicked(render::Mesh* mesh) {
    pickedLine->setText(mesh ? core::String("Picked: ") + mesh->getName() : core::String("Picked: nothing"));
}
