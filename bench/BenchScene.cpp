/*
 * Builds a repeatable test frame from generated data and draws it. Textures, materials and fog are
 * combined into appearances, the box meshes pick from those by index arithmetic, and a separate
 * list holds the sprites and texts with their transforms. No random values or clock are used, so
 * every build gives the same scene. build() must run before drawFrame(), which draws the world,
 * then the overlay through a second camera, and copies the renderer's counters.
 */
#include "BenchScene.h"

#include "core/String.h"
#include "hal/GLExtensions.h"
#include "render/Appearance.h"
#include "render/Background.h"
#include "render/Camera.h"
#include "render/CompositingMode.h"
#include "render/Fog.h"
#include "render/Graphics3D.h"
#include "render/Group.h"
#include "render/Image2D.h"
#include "render/IndexBuffer.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/PolygonMode.h"
#include "render/Sprite3D.h"
#include "render/Text3D.h"
#include "render/Texture2D.h"
#include "render/TriangleListArray.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"
#include "render/World.h"
#include "slm/transform.h"

namespace movra_bench {

using core::Ref;

// Every line is padded to TEXT_LENGTH characters, so all texts carry the same number of glyph
// positions.
const char* const BenchScene::TEXT_LINES[TEXTS] = {"SCORE 0042", "TIME 01:23", "BONES17/20", "GOLD 2/3  ",
                                                   "LEVEL 07  ", "BEST 00:59", "SPEED 12.5", "LIVES 3   "};

namespace {

// A box of six faces, 24 vertices, counter-clockwise seen from outside; raw positions are
// +-100 so that the 16-bit values carry the shape with a position scale.
struct BoxData {
    short positions[24 * 3];
    short normals[24 * 3];
    short texCoords[24 * 2];
    // Indices are kept per face so that a submesh can be put together from whole faces.
    unsigned short faceIndices[6][6];
};

// Each face has four vertices of its own, because the normal and texture coordinates differ
// between faces that meet at a corner. A position is normal plus or minus u plus or minus v: face
// 0, corner 0 gives (1, 0, 0) - (0, 1, 0) - (0, 0, 1) = (1, -1, -1), stored as (100, -100, -100).
BoxData makeBox() {
    // Normal, then the two in-face axes u and v with u x v = normal.
    static const int faces[6][3][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                       {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                                       {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    // The corners go round the face from u towards v; with u x v = normal, this order is what
    // makes the triangles counter-clockwise from outside. A new face must keep that relation or it
    // is culled.
    static const int corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    static const short uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    BoxData box = {};
    for (int f = 0; f < 6; ++f) {
        for (int c = 0; c < 4; ++c) {
            int v = f * 4 + c;
            for (int k = 0; k < 3; ++k) {
                int p = faces[f][0][k] + corner[c][0] * faces[f][1][k] + corner[c][1] * faces[f][2][k];
                box.positions[v * 3 + k] = static_cast<short>(p * 100);
                // 32767 is the largest short, so a unit axis uses the full range.
                box.normals[v * 3 + k] = static_cast<short>(faces[f][0][k] * 32767);
            }
            box.texCoords[v * 2 + 0] = uv[c][0];
            box.texCoords[v * 2 + 1] = uv[c][1];
        }
        // Two triangles share the diagonal from corner 0 to corner 2. Face 2 starts at vertex 8
        // and gets 8, 9, 10, 8, 10, 11.
        static const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i)
            box.faceIndices[f][i] = static_cast<unsigned short>(f * 4 + order[i]);
    }
    return box;
}

// Needs a current GL context, since it waits for the driver before returning.
Ref<render::Texture2D> makeTexture(render::Graphics3D* graphics, Ref<render::Image2D> image) {
    Ref<render::Texture2D> texture = graphics->createNewTexture(false, render::Image2D::RGBA, 0, 0);
    texture->setImage(image);
    // Each upload is finished before the next one starts. Mesa's llvmpipe draws the mipmap
    // chain into the texture; when the next upload finds that drawing still running, the
    // driver keeps the texture as a render target of a spare scene for good, and then every
    // bind of it in a frame of the uploading context waits for the frame drawn so far.
    HAL::gl.glFinish();
    return texture;
}

// A checker of two colours (0xRRGGBB) in cells of 8 texels.
Ref<render::Image2D> checker(unsigned int a, unsigned int b) {
    Ref<render::Image2D> image = new ("movra-bench", __LINE__) render::Image2D(render::Image2D::RGBA, 64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The parity of the cell's column plus row picks the colour: texel (0, 0) gives 0 and
            // takes b, (8, 0) gives 1 and takes a, (8, 8) gives 2 and takes b again.
            unsigned int c = ((x / 8 + y / 8) & 1) ? a : b;
            unsigned char* p = image->pixels + (y * 64 + x) * 4;
            p[0] = static_cast<unsigned char>(c >> 16);
            p[1] = static_cast<unsigned char>(c >> 8);
            p[2] = static_cast<unsigned char>(c);
            p[3] = 255;
        }
    return image;
}

// Sprite images: a disc with a soft edge, and a frame.
Ref<render::Image2D> spriteImage(int kind) {
    const int n = BenchScene::SPRITE_SIZE;
    Ref<render::Image2D> image = new ("movra-bench", __LINE__) render::Image2D(render::Image2D::RGBA, n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            unsigned char* p = image->pixels + (y * n + x) * 4;
            if (kind == 0) {
                // Coordinates are doubled so that the centre, which falls between two pixels,
                // stays an integer: for n = 32, x = 15 gives -1 and x = 16 gives 1.
                int dx = 2 * x - n + 1, dy = 2 * y - n + 1;
                int d2 = dx * dx + dy * dy;
                p[0] = 255;
                // The last row, y = 31, gives 76, so the value stays within a byte.
                p[1] = static_cast<unsigned char>(200 - y * 4);
                p[2] = 64;
                // In doubled units the solid part ends at 28 and the half-transparent rim at 32,
                // which is 14 and 16 pixels. A corner pixel has d2 = 31 * 31 * 2 = 1922, above
                // 1024, and is fully transparent.
                p[3] = d2 < (n - 4) * (n - 4) ? 255 : (d2 < n * n ? 128 : 0);
            } else {
                // The border is four pixels wide and opaque; the inside is partly transparent.
                bool edge = x < 4 || y < 4 || x >= n - 4 || y >= n - 4;
                p[0] = 80;
                p[1] = static_cast<unsigned char>(edge ? 255 : 160);
                p[2] = 255;
                p[3] = edge ? 255 : 96;
            }
        }
    return image;
}

} // namespace

BenchScene::BenchScene() {}

BenchScene::~BenchScene() {
    // After an explicit release() the lists are empty and the references null, so nothing is left
    // to drop here.
    release();
}

// Successive submeshes never share an appearance: within a mesh the index moves on by 3, and from
// the last submesh of one mesh to the first of the next by 1, modulo 20. Mesh 0 uses 0, 3 and 6,
// mesh 1 uses 7, 10 and 13.
int BenchScene::appearanceOf(int mesh, int submesh) {
    return (mesh * 7 + submesh * 3) % APPEARANCES;
}

// Appearances come first because buildWorld() takes its entries from that list. The lists are
// appended to, so a second build needs release() in between.
void BenchScene::build(render::Graphics3D* graphics) {
    buildAppearances(graphics);
    buildWorld(graphics);
    buildOverlay(graphics);
}

void BenchScene::buildAppearances(render::Graphics3D* graphics) {
    static const unsigned int checkerColours[TEXTURES][2] = {{0xE0E0E0, 0x707070}, {0xC08040, 0x603010},
                                                             {0x40A040, 0x205020}, {0x4060C0, 0xA0C0FF},
                                                             {0xC04040, 0xFFD0A0}, {0xFFFFFF, 0x202020}};
    for (int t = 0; t < TEXTURES; ++t)
        textures.push_back(makeTexture(graphics, checker(checkerColours[t][0], checkerColours[t][1])));

    for (int m = 0; m < MATERIALS; ++m) {
        Ref<render::Material> material = new ("movra-bench", __LINE__) render::Material();
        // The steps stay inside each colour byte: material 7 has 0x20 + 7 * 0x08 = 0x58 in all
        // three channels.
        material->setAmbientColor(0x00202020u + 0x00080808u * static_cast<unsigned int>(m));
        unsigned int alpha = (m % 3 == 2) ? 0xA0000000u : 0xFF000000u;
        // The subtraction never borrows between channels: at m = 7 it leaves 0x8F, 0x57 and 0x1F.
        material->setDiffuseColor(alpha | (0x00FFFFFFu - 0x00101820u * static_cast<unsigned int>(m)));
        material->setEmissiveColor(m == 5 ? 0x00301000u : 0u);
        material->setSpecularColor(m % 2 ? 0x00808080u : 0x00202020u);
        material->setShininess(8.0f + 8.0f * static_cast<float>(m));
        materials.push_back(material);
    }

    fog = new ("movra-bench", __LINE__) render::Fog();
    fog->setMode(render::Fog::LINEAR);
    // The rows stand at z from 0 to -36 and the camera at z = 16, so they lie 16 to 52 units away
    // along z, inside the fog ramp.
    fog->setLinear(15.0f, 70.0f);
    fog->setColor(0x203040);

    // One object per variant, shared by every appearance that uses it.
    Ref<render::CompositingMode> opaque = new ("movra-bench", __LINE__) render::CompositingMode();
    Ref<render::CompositingMode> blended = new ("movra-bench", __LINE__) render::CompositingMode();
    blended->setBlending(render::CompositingMode::ALPHA);
    // A blended surface writes no depth, so it does not hide things drawn after it that lie behind
    // it.
    blended->setDepthWriteEnable(false);
    Ref<render::PolygonMode> culled = new ("movra-bench", __LINE__) render::PolygonMode();
    Ref<render::PolygonMode> unculled = new ("movra-bench", __LINE__) render::PolygonMode();
    unculled->setCulling(render::PolygonMode::CULL_NONE);

    // The index formulas have different periods, which mixes the properties. Appearance 19 takes
    // material 3 and texture 95 % 6 = 5, and is blended, unculled and fogged at once.
    for (int a = 0; a < APPEARANCES; ++a) {
        Ref<render::Appearance> appearance = new ("movra-bench", __LINE__) render::Appearance();
        appearance->material = materials[materialOf(a)];
        appearance->setTexture(0, textures[textureOf(a)]);
        appearance->compositingMode = blendedAppearance(a) ? blended : opaque;
        appearance->polygonMode = unculledAppearance(a) ? unculled : culled;
        if (foggedAppearance(a))
            appearance->fog = fog;
        appearances.push_back(appearance);
    }
}

void BenchScene::buildWorld(render::Graphics3D* graphics) {
    world = new ("movra-bench", __LINE__) render::World();
    Ref<render::Background> background = new ("movra-bench", __LINE__) render::Background();
    // The same colour as the fog, so distant boxes fade into the background.
    background->color = 0xFF203040u;
    world->background = background;

    camera = new ("movra-bench", __LINE__) render::Camera();
    camera->setPerspective(60.0f, float(SCREEN_WIDTH) / float(SCREEN_HEIGHT), 0.5f, 200.0f);
    camera->setTranslation(0.0f, 9.0f, 16.0f);
    camera->setOrientation(-22.0f, 1.0f, 0.0f, 0.0f);
    world->addChild(camera);
    world->activeCamera = camera;

    Ref<render::Light> sun = new ("movra-bench", __LINE__) render::Light();
    sun->mode = render::Light::DIRECTIONAL;
    sun->color = 0xFFF0E0;
    sun->intensity = 0.9f;
    sun->setOrientation(-50.0f, 1.0f, 0.3f, 0.0f);
    Ref<render::Light> lamp = new ("movra-bench", __LINE__) render::Light();
    lamp->mode = render::Light::OMNI;
    lamp->color = 0xFF8040;
    lamp->constantAttenuation = 0.5f;
    lamp->linearAttenuation = 0.05f;
    lamp->setTranslation(6.0f, 3.0f, -6.0f);
    Ref<render::Light> spot = new ("movra-bench", __LINE__) render::Light();
    spot->mode = render::Light::SPOT;
    spot->color = 0x4080FF;
    spot->spotAngle = 35.0f;
    spot->spotExponent = 8.0f;
    spot->setTranslation(-8.0f, 10.0f, -10.0f);
    spot->setOrientation(-90.0f, 1.0f, 0.0f, 0.0f);
    lights = {sun, lamp, spot};
    for (const Ref<render::Light>& light : lights)
        world->addChild(light);

    // Built on the first call and reused; every mesh fills its own arrays from it.
    static const BoxData box = makeBox();
    // Raises each box so that its centre is one unit above the mesh origin.
    static const float bias[3] = {0.0f, 1.0f, 0.0f};
    for (int row = 0; row < GRID; ++row) {
        Ref<render::Group> group = new ("movra-bench", __LINE__) render::Group();
        group->setTranslation(0.0f, 0.0f, -4.0f * static_cast<float>(row));
        world->addChild(group);
        for (int column = 0; column < GRID; ++column) {
            // Position, size, angle and appearances all follow from this number. Index 37 is row
            // 3, column 7: x = -18 + 28 = 10, z = -12, turned by 851 % 90 = 41 degrees, with
            // appearances 19, 2 and 5.
            int index = row * GRID + column;
            Ref<render::VertexBuffer> vertices = new ("movra-bench", __LINE__)
                render::VertexBuffer(graphics, render::VertexBuffer::USAGE_STATIC);
            Ref<render::VertexArray> positions =
                new ("movra-bench", __LINE__) render::VertexArray(24, 3, 2, 0);
            positions->set(24, box.positions);
            Ref<render::VertexArray> normals = new ("movra-bench", __LINE__) render::VertexArray(24, 3, 2, 0);
            normals->set(24, box.normals);
            Ref<render::VertexArray> texCoords =
                new ("movra-bench", __LINE__) render::VertexArray(24, 2, 2, 0);
            texCoords->set(24, box.texCoords);
            // The scale turns the raw 100 into a half edge of 0.6 to 0.84 units. Neighbours are 4
            // units apart, so boxes do not touch at any angle.
            vertices->setPositions(positions, 0.01f * (0.6f + 0.04f * static_cast<float>(index % 7)), bias);
            vertices->setNormals(normals);
            vertices->setTexCoords(0, texCoords, 1.0f, nullptr);

            core::Vector<Ref<render::IndexBuffer>> parts;
            core::Vector<Ref<render::Appearance>> partAppearances;
            // Submesh s takes faces 2s and 2s + 1, which are opposite sides of the box; s = 1 is
            // top and bottom. That makes 4 triangles per submesh, 12 per box and 1200 for the
            // grid.
            for (int s = 0; s < SUBMESHES_PER_MESH; ++s) {
                unsigned short indices[12];
                for (int i = 0; i < 6; ++i) {
                    indices[i] = box.faceIndices[2 * s][i];
                    indices[6 + i] = box.faceIndices[2 * s + 1][i];
                }
                parts.push_back(new ("movra-bench", __LINE__) render::TriangleListArray(
                    12, indices, render::IndexBuffer::USAGE_STATIC));
                partAppearances.push_back(appearances[appearanceOf(index, s)]);
            }
            Ref<render::Mesh> mesh =
                new ("movra-bench", __LINE__) render::Mesh(vertices, parts, partAppearances);
            mesh->setTranslation(-18.0f + 4.0f * static_cast<float>(column), 0.0f, 0.0f);
            mesh->setOrientation(static_cast<float>(index * 23 % 90), 0.0f, 1.0f, 0.0f);
            group->addChild(mesh);
            meshes.push_back(mesh);
        }
    }
}

// Adds sprites before texts, and drawFrame() keeps that order.
void BenchScene::buildOverlay(render::Graphics3D* graphics) {
    // The game's screen camera: pixels, origin at the bottom left, placed one unit behind
    // the screen plane and a screen height down, so that (x, -y) is pixel (x, y) from the
    // top left.
    screenCamera = new ("movra-bench", __LINE__) render::Camera();
    screenCamera->setOrthographic(0.0f, float(SCREEN_WIDTH), 0.0f, float(SCREEN_HEIGHT), 0.0f, 1000.0f);
    // A sprite at pixel y = 40 sits at world y = -40, which is 680 above the camera's -720 and so
    // 40 below the top edge. Items at z = -2 are one unit in front of the camera, within the 0 to
    // 1000 depth range.
    screenCamera->setTranslation(0.0f, -float(SCREEN_HEIGHT), -1.0f);

    for (int i = 0; i < 2; ++i)
        spriteTextures.push_back(makeTexture(graphics, spriteImage(i)));

    static const unsigned int tints[4] = {0xFFFFFFFFu, 0xFFC0C0FFu, 0xC0FFC0FFu, 0xFFFFFFA0u};
    // Twelve columns and ten rows at a pitch of 40 pixels: sprite 119 lands at x = 480, y = 400.
    // Successive sprites alternate between the two textures.
    for (int i = 0; i < SPRITES; ++i) {
        Placed2D placed;
        placed.sprite = new ("movra-bench", __LINE__) render::Sprite3D(nullptr, spriteTextures[i % 2]);
        placed.sprite->setColor(tints[i % 4]);
        float x = 40.0f + 40.0f * static_cast<float>(i % 12);
        float y = 40.0f + 40.0f * static_cast<float>(i / 12);
        placed.transform = slm::translate(slm::vec3(x, -y, -2.0f));
        overlay.push_back(placed);
    }
    for (int i = 0; i < TEXTS; ++i) {
        // Only one of sprite and text is set in an entry; drawFrame() tells the kinds apart by
        // testing sprite.
        Placed2D placed;
        placed.text = new ("movra-bench", __LINE__) render::Text3D();
        placed.text->setText(core::String(TEXT_LINES[i]));
        placed.text->setTextScale(2.0f, 2.0f);
        placed.text->verticalAlignment = render::Text3D::ALIGN_BOTTOM;
        placed.text->color = i % 2 ? 0xFFFF80FFu : 0xFFFFFFFFu;
        float x = 760.0f;
        // The lines run from y = 460 to 656, to the right of the sprite columns and within the
        // screen height.
        float y = 460.0f + 28.0f * static_cast<float>(i);
        placed.transform = slm::translate(slm::vec3(x, -y, -2.0f));
        overlay.push_back(placed);
    }
}

// Leaves every list empty and every reference null, so build() can be called again; counters keeps
// the last frame's values.
void BenchScene::release() {
    overlay.clear();
    spriteTextures.clear();
    meshes.clear();
    lights.clear();
    appearances.clear();
    materials.clear();
    textures.clear();
    fog = nullptr;
    screenCamera = nullptr;
    camera = nullptr;
    world = nullptr;
}

void BenchScene::drawFrame(render::Graphics3D* graphics) {
    graphics->bindTarget();

    const slm::mat4 identity(1.0f);
    graphics->currentScope = 0xFFFF;
    world->render(graphics, &identity, 0xFFFF);

    // The overlay's camera may be set only after the world is drawn, as it replaces the view used
    // so far. This camera is not added to the world, so its transform is just the translation set
    // in buildOverlay().
    graphics->setCamera(screenCamera, *screenCamera->getCompositeTransform());
    for (Placed2D& placed : overlay) {
        if (placed.sprite)
            placed.sprite->render(graphics, &placed.transform, 0xFFFF);
        else
            placed.text->render(graphics, &placed.transform, 0xFFFF);
    }
    counters.drawCalls = graphics->drawCalls;
    counters.triangles = graphics->trianglesDrawn;
    counters.batcherFlushes = graphics->batcherFlushes;
    counters.cameraChanges = graphics->cameraChanges;
    graphics->releaseTarget();
}

} // namespace movra_bench
