// Every block shape the level draws with a shape builder (all block types but the
// obstacles), merged as the level merges it and drawn with its level appearance of a
// theme's textures under a light that shines from the camera, from four directions.
// On each view, pixels are read back inside every face that turns towards the camera:
// where the texture is opaque the face must be there and lit, where it is cut out the
// background must show. The four views are kept as <test name>_ThemeN.png beside the
// test binary.

#include "BlockMeshes.h"
#include "BlockShapes.h"
#include "GameSettings.h"
#include "Globals.h"
#include "LevelInfo.h"
#include "Primitives.h"
#include "common/PngWriter.h"
#include "core/FileArchive.h"
#include "core/FileSystem.h"
#include "framework/RendererSettings.h"
#include "game/ShapeInterior.h"
#include "hal/Display.h"
#include "hal/GLExtensions.h"
#include "render/Background.h"
#include "render/Camera.h"
#include "render/Font2D.h"
#include "render/Image2D.h"
#include "render/Light.h"
#include "render/Texture2D.h"
#include "render/World.h"
#include "render/ogles/OGLES1_Graphics3D.h"
#include "slm/transform.h"
#include "support/DisplayFixture.h"
#include "support/FrameReadback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum { WIDTH = 1280, HEIGHT = 720, COLUMNS = 11, ROWS = 9 };
const float TILE = 2.4f; // world units from one shape to the next

// The appearance index the level gives a block type.
int appearanceOf(int type) {
    if (type == 0x01)
        return 0;
    if (type == 0x43)
        return 3;
    if ((type >= 0x44 && type <= 0x47) || (type >= 0x69 && type <= 0x71))
        return 4;
    if ((type >= 0x07 && type <= 0x1e) || (type >= 0x3b && type <= 0x3e) || type == 0x42 ||
        (type >= 0x4a && type <= 0x51) || type == 0x54 || type == 0x55)
        return 1;
    return 2;
}

struct Shape {
    int type;
    core::Ref<render::Mesh> mesh; // merged: 100 units a world unit
    slm::mat4 place = slm::mat4(1.0f);
    int lit = 0;       // samples on the face, lit
    int cut = 0;       // samples where the texture is cut out and the background shows
    int triangles = 0; // triangles turned towards a camera and big enough to sample
    int sampled = 0;   // of those, the ones with a sample that decided something
    int faults = 0;    // samples that failed
};

struct Image {
    const unsigned char* pixels;
    int width, height, bytes;
    bool clampS, clampT;
    // Texel of texture coordinates (s, t) in 0..1 a texture, t = 0 the top row.
    const unsigned char* at(double s, double t, int dx, int dy) const {
        auto index = [](double v, int n, bool clamp, int d) {
            int i = static_cast<int>(std::floor(v * n)) + d;
            if (clamp)
                return std::min(std::max(i, 0), n - 1);
            return ((i % n) + n) % n;
        };
        int x = index(s, width, clampS, dx), y = index(t, height, clampT, dy);
        return pixels + (static_cast<size_t>(y) * width + x) * bytes;
    }
};

double luminance(const unsigned char* p) {
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
}

class BlockShapesDrawTest : public movra_test::DisplayFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        display = HAL::Display::createDisplayHandle(descriptor("BlockShapesDrawTest", WIDTH, HEIGHT));
        openRenderer(graphics, display, rendererSettings());
        gameRenderer = graphics;
        core::FileSystem::get()->addArchive(
            new core::FileArchive(core::String(MOVRA_GAME_DIR "/Media/"), false), core::String(""));
        catalogue = new LevelInfo();
        catalogue->themes.push_back(static_cast<char>(GetParam()));
        levelInfo = catalogue;
        GameSettings::currentLevel = 0;
    }

    void TearDown() override {
        shapes.clear();
        appearances.clear();
        world = nullptr;
        camera = nullptr;
        headlight = nullptr;
        levelInfo = nullptr;
        catalogue = nullptr;
        gameRenderer = nullptr;
        globals->defaultFont = nullptr;
        graphics->releaseDefaultObjects();
        graphics = nullptr;
        display = nullptr;
        DisplayFixture::TearDown();
    }

    // The six level appearances but the obstacles', as the level loads them.
    void loadAppearances() {
        struct Row {
            const char* file;
            bool blended;
            float threshold;
            bool clampS, clampT;
        };
        const Row rows[] = {
            {"/ground2.png", false, 0.0f, false, false},  {"/ground.png", true, 0.0f, false, true},
            {"/dirt.png", false, 0.0f, false, false},     {"/rock.png", true, 0.8f, false, false},
            {"/decorations.png", true, 0.2f, true, true},
        };
        core::String folder = core::String("Themes/Theme") + core::String(GetParam());
        for (const Row& row : rows)
            appearances.push_back(Primitives::LoadTexture(folder + core::String(row.file), row.blended,
                                                          row.threshold, row.clampS, row.clampT));
    }

    // Every type with a shape: its extent-1 mesh, merged at the level's scale.
    void buildShapes() {
        core::Ref<render::Mesh> prototypes[BlockMeshes::TYPE_COUNT];
        BlockMeshes::Prototypes(prototypes);
        for (int type = 0; type < BlockMeshes::TYPE_COUNT; ++type) {
            core::Ref<render::Mesh> mesh = BlockMeshes::Sized(type, 1, 1, 1);
            if (!mesh)
                mesh = prototypes[type];
            if (!mesh)
                continue;
            Primitives builder;
            builder.AddMesh(mesh, 0.0f, 0.0f, 0.0f, 1.0f, false);
            Shape shape;
            shape.type = type;
            shape.mesh = builder.GetMesh(0.01f, false);
            shape.mesh->setAppearance(0, appearances[appearanceOf(type)]);
            shapes.push_back(shape);
        }
        ASSERT_LE(shapes.size(), size_t(COLUMNS * ROWS));
    }

    // A new world: a parallel camera looking along -direction at the origin, height
    // units high, with a light shining the same way and a dim ambient light.
    slm::mat4 makeWorld(const slm::vec3& direction, float height) {
        world = new render::World();
        core::Ref<render::Background> background = new render::Background();
        background->color = 0xFF000000u;
        world->background = background;
        camera = new render::Camera();
        camera->setParallel(height, float(WIDTH) / float(HEIGHT), 1.0f, 200.0f);
        slm::mat4 look =
            slm::lookAt(slm::normalize(direction) * 60.0f, slm::vec3(0, 0, 0), slm::vec3(0, 1, 0));
        camera->setTransform(look);
        world->addChild(camera);
        world->activeCamera = camera;
        headlight = new render::Light();
        headlight->mode = render::Light::DIRECTIONAL;
        headlight->color = 0xFFFFFF;
        headlight->intensity = 1.0f;
        headlight->setTransform(look);
        world->addChild(headlight);
        core::Ref<render::Light> ambient = new render::Light();
        ambient->mode = render::Light::AMBIENT;
        ambient->color = 0x282828;
        ambient->intensity = 1.0f;
        world->addChild(ambient);
        return look;
    }

    // The shapes laid out in a grid across the view of a new world.
    void setView(const slm::vec3& direction) {
        const slm::mat4 look = makeWorld(direction, ROWS * TILE);
        const slm::vec3 right(look.m[0], look.m[1], look.m[2]), up(look.m[4], look.m[5], look.m[6]);
        for (size_t i = 0; i < shapes.size(); ++i) {
            float column = float(i % COLUMNS) - (COLUMNS - 1) / 2.0f;
            float row = (ROWS - 1) / 2.0f - float(i / COLUMNS);
            float lo[3], hi[3];
            shapes[i].mesh->getBoundingBox(lo, hi, nullptr);
            slm::vec3 centre((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2);
            slm::vec3 at = right * (column * TILE * float(WIDTH) / float(HEIGHT) * ROWS / COLUMNS) +
                           up * (row * TILE) - centre;
            shapes[i].place = slm::translate(at);
            shapes[i].mesh->setTransform(shapes[i].place);
            world->addChild(shapes[i].mesh);
        }
    }

    // Draws the world and reads the frame back, top row first, RGBA.
    std::vector<unsigned char> drawFrame() {
        graphics->bindTarget();
        slm::mat4 identity(1.0f);
        world->render(graphics, &identity, render::World::FLAG_CLEAR_BACKGROUND);
        graphics->flushBatchers();
        std::vector<unsigned char> pixels = movra_test::FrameReadback::rgba(WIDTH, HEIGHT);
        graphics->releaseTarget();
        return pixels;
    }

    // Checks every face of every shape that turns towards the view; failures are
    // collected as lines.
    void checkFrame(const std::vector<unsigned char>& frame, const slm::vec3& direction,
                    std::vector<std::string>& failures) {
        const slm::vec3 toCamera = slm::normalize(direction);
        const slm::mat4 viewProjection = camera->projection * slm::inverse(*camera->getCompositeTransform());
        for (Shape& shape : shapes) {
            render::VertexBuffer* buffer = shape.mesh->getVertexBuffer();
            render::Appearance* appearance = shape.mesh->getAppearance(0);
            render::Texture2D* texture = appearance->textures[0];
            render::Image2D* picture = texture->image;
            Image image = {picture->getPixels(),
                           picture->width,
                           picture->height,
                           picture->format == render::Image2D::RGBA ? 4 : 3,
                           texture->wrappingS == render::Texture2D::WRAP_CLAMP,
                           texture->wrappingT == render::Texture2D::WRAP_CLAMP};
            const double cut = appearance->compositingMode->alphaThreshold * 255.0;
            const short* p = buffer->positions->shortData.data;
            const short* t = buffer->texCoords[0]->array->shortData.data;
            const int n = buffer->getVertexCount();
            const movra_test::Interior point = movra_test::interiorOf(shape.type, 1, 1, 1);
            const slm::vec3 inside(point.x * 0.01f, point.y * 0.01f, point.z * 0.01f);
            for (int i = 0; i + 2 < n; i += 3) {
                slm::vec3 corner[3];
                float screen[3][2];
                for (int k = 0; k < 3; ++k) {
                    corner[k] = slm::vec3(p[3 * (i + k)] * 0.01f, p[3 * (i + k) + 1] * 0.01f,
                                          p[3 * (i + k) + 2] * 0.01f);
                    slm::vec4 clip = viewProjection *
                                     (shape.place * slm::vec4(corner[k].x, corner[k].y, corner[k].z, 1.0f));
                    screen[k][0] = (clip.x / clip.w + 1.0f) * 0.5f * WIDTH;
                    screen[k][1] = (1.0f - clip.y / clip.w) * 0.5f * HEIGHT;
                }
                // The way the face looks out of its shape, whatever its winding says: a face
                // wound the wrong way must show up as missing.
                slm::vec3 normal = slm::normalize(slm::cross(corner[1] - corner[0], corner[2] - corner[0]));
                slm::vec3 centre = (corner[0] + corner[1] + corner[2]) * (1.0f / 3.0f);
                if (slm::dot(normal, centre - inside) < 0.0f)
                    normal = normal * -1.0f;
                float area = std::fabs((screen[1][0] - screen[0][0]) * (screen[2][1] - screen[0][1]) -
                                       (screen[2][0] - screen[0][0]) * (screen[1][1] - screen[0][1])) /
                             2.0f;
                if (slm::dot(normal, toCamera) < 0.3f || area < 60.0f)
                    continue;
                ++shape.triangles;
                bool decided = false;
                // Every other pixel inside the triangle, away from its edges, where a
                // neighbouring face or the background may show.
                float left = std::min({screen[0][0], screen[1][0], screen[2][0]});
                float right = std::max({screen[0][0], screen[1][0], screen[2][0]});
                float top = std::min({screen[0][1], screen[1][1], screen[2][1]});
                float bottom = std::max({screen[0][1], screen[1][1], screen[2][1]});
                for (float y = std::floor(top) + 0.5f; y < bottom; y += 2.0f)
                    for (float x = std::floor(left) + 0.5f; x < right; x += 2.0f) {
                        if (x < 0 || y < 0 || x >= WIDTH || y >= HEIGHT)
                            continue;
                        float b[3];
                        bool inside = true;
                        for (int k = 0; k < 3; ++k) {
                            const float* e0 = screen[(k + 1) % 3];
                            const float* e1 = screen[(k + 2) % 3];
                            float edge = (e1[0] - e0[0]) * (y - e0[1]) - (x - e0[0]) * (e1[1] - e0[1]);
                            float full = (e1[0] - e0[0]) * (screen[k][1] - e0[1]) -
                                         (screen[k][0] - e0[0]) * (e1[1] - e0[1]);
                            b[k] = edge / full;
                            float length = std::hypot(e1[0] - e0[0], e1[1] - e0[1]);
                            inside = inside && b[k] > 0 && std::fabs(edge) / length > 2.5f;
                        }
                        if (!inside)
                            continue;
                        double s = 0, tt = 0;
                        for (int k = 0; k < 3; ++k) {
                            s += b[k] * t[3 * (i + k)] * 0.01;
                            tt += b[k] * t[3 * (i + k) + 1] * 0.01;
                        }
                        // The texels around the sample: all opaque, all cut out, or undecided.
                        double darkest = 255, lowest = 255, highest = 0;
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) {
                                const unsigned char* texel = image.at(s, tt, dx, dy);
                                double alpha = image.bytes == 4 ? texel[3] : 255;
                                lowest = std::min(lowest, alpha);
                                highest = std::max(highest, alpha);
                                darkest = std::min(darkest, luminance(texel));
                            }
                        const unsigned char* pixel = &frame[(size_t(y) * WIDTH + size_t(x)) * 4];
                        const char* fault = nullptr;
                        if (lowest >= 230 && darkest >= 30) {
                            decided = true;
                            if (luminance(pixel) >= 0.25 * darkest)
                                ++shape.lit;
                            else
                                fault = "missing or dark";
                        } else if (highest + 25 < cut) {
                            decided = true;
                            if (luminance(pixel) <= 2)
                                ++shape.cut;
                            else
                                fault = "drawn where the texture is cut out";
                        }
                        if (fault && ++shape.faults <= 3) {
                            std::ostringstream where;
                            where << "type 0x" << std::hex << shape.type << std::dec << " triangle " << i / 3
                                  << " at (" << int(x) << ", " << int(y) << ") texture (" << s << ", " << tt
                                  << ") pixel " << int(pixel[0]) << "," << int(pixel[1]) << ","
                                  << int(pixel[2]) << ": " << fault;
                            failures.push_back(where.str());
                        }
                    }
                shape.sampled += decided;
            }
        }
    }

    core::Ref<HAL::Display> display;
    core::Ref<render::OGLES1_Graphics3D> graphics;
    core::Ref<LevelInfo> catalogue;
    core::Vector<core::Ref<render::Appearance>> appearances;
    std::vector<Shape> shapes;
    core::Ref<render::World> world;
    core::Ref<render::Camera> camera;
    core::Ref<render::Light> headlight;
};

TEST_P(BlockShapesDrawTest, EveryShapeShowsEachFaceTurnedToTheLightLitAndTextured) {
    loadAppearances();
    ASSERT_NO_FATAL_FAILURE(buildShapes());
    // Four directions, so that every face turns towards one of them by at least a third.
    const slm::vec3 views[4] = {slm::vec3(-1, 1, -1), slm::vec3(1, 1, 1), slm::vec3(1, -1, -1),
                                slm::vec3(-1, -1, 1)};
    std::vector<unsigned char> sheet(size_t(WIDTH) * 2 * HEIGHT * 2 * 3);
    std::vector<std::string> failures;
    for (int v = 0; v < 4; ++v) {
        setView(views[v]);
        std::vector<unsigned char> frame = drawFrame();
        checkFrame(frame, views[v], failures);
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x)
                for (int c = 0; c < 3; ++c)
                    sheet[((size_t(y) + (v / 2) * HEIGHT) * WIDTH * 2 + x + (v % 2) * WIDTH) * 3 + c] =
                        frame[(size_t(y) * WIDTH + x) * 4 + c];
    }
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    EXPECT_TRUE(tools::writePng(name + ".png", WIDTH * 2, HEIGHT * 2, 3, sheet.data()));

    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
    for (const Shape& shape : shapes) {
        EXPECT_GT(shape.lit, 0) << "type 0x" << std::hex << shape.type << ": no lit face seen";
        EXPECT_GT(shape.triangles, 0) << "type 0x" << std::hex << shape.type;
        EXPECT_GE(shape.sampled * 2, shape.triangles)
            << "type 0x" << std::hex << shape.type << ": too few faces decided";
    }
}

// A platform put together from pieces as a level map does, merged per appearance as
// the level merges it: four cells across, three deep and two high, its top row edged
// and cornered, the row below walled. Seen from the front left above, it must cover
// everything that a plain box of its size covers, but for a margin along the outline
// where the chamfers round it off: no gap between its pieces.
TEST_P(BlockShapesDrawTest, APlatformOfPiecesJoinsWithoutGaps) {
    loadAppearances();
    struct Block {
        int type, x, y, z, sx, sy, sz;
    };
    const Block blocks[] = {
        {0x07, 0, 0, 0, 1, 1, 1},  {0x08, 3, 0, 0, 1, 1, 1},  {0x09, 3, 0, 2, 1, 1, 1},
        {0x0a, 0, 0, 2, 1, 1, 1},  {0x13, 1, 0, 0, 2, 1, 1},  {0x14, 3, 0, 1, 1, 1, 1},
        {0x15, 1, 0, 2, 2, 1, 1},  {0x16, 0, 0, 1, 1, 1, 1},  {0x01, 1, 0, 1, 2, 1, 1},
        {0x3a, 0, -1, 0, 1, 1, 1}, {0x37, 3, -1, 0, 1, 1, 1}, {0x02, 1, -1, 0, 2, 1, 1},
        {0x38, 3, -1, 2, 1, 1, 1}, {0x39, 0, -1, 2, 1, 1, 1}, {0x03, 0, -1, 1, 1, 1, 1},
        {0x04, 3, -1, 1, 1, 1, 1}, {0x06, 1, -1, 2, 2, 1, 1},
    };
    core::Ref<render::Mesh> prototypes[BlockMeshes::TYPE_COUNT];
    BlockMeshes::Prototypes(prototypes);
    const slm::vec3 view(-1.0f, 1.1f, -1.4f);
    const float height = 6.0f;
    makeWorld(view, height);
    const slm::vec3 origin(-2.0f, 0.0f, -1.5f); // the platform's centre at the world's
    for (int index = 0; index < 5; ++index) {
        Primitives builder;
        for (const Block& b : blocks) {
            if (appearanceOf(b.type) != index)
                continue;
            core::Ref<render::Mesh> mesh = BlockMeshes::Sized(b.type, b.sx, b.sy, b.sz);
            builder.AddMesh(mesh ? mesh : prototypes[b.type], b.x * 100.0f, b.y * 100.0f, b.z * 100.0f, 1.0f,
                            false);
        }
        core::Ref<render::Mesh> merged = builder.GetMesh(0.01f, false);
        if (!merged)
            continue;
        merged->setAppearance(0, appearances[index]);
        merged->setTransform(slm::translate(origin));
        world->addChild(merged);
    }
    std::vector<unsigned char> platform = drawFrame();

    // The plain box: its six faces stretched over the platform's cells.
    makeWorld(view, height);
    Primitives builder;
    const short* faces[] = {BlockShapes::QuadFront, BlockShapes::QuadBack,   BlockShapes::QuadLeft,
                            BlockShapes::QuadRight, BlockShapes::QuadBottom, BlockShapes::QuadTop};
    for (const short* face : faces)
        builder.AddMesh(Primitives::BoxPlane(face, face, 4, 2, 3, 1.0f, 1, BlockShapes::QUAD_VERTICES), 0.0f,
                        -100.0f, 0.0f, 1.0f, false);
    core::Ref<render::Mesh> box = builder.GetMesh(0.01f, false);
    box->setAppearance(0, appearances[2]);
    box->setTransform(slm::translate(origin));
    world->addChild(box);
    std::vector<unsigned char> plain = drawFrame();

    // The box's cover, shrunk by the chamfers (a fifth of a cell) and two pixels.
    const int margin = static_cast<int>(0.2f * 1.5f * HEIGHT / height) + 2;
    auto covered = [](const std::vector<unsigned char>& frame, int x, int y) {
        return luminance(&frame[(size_t(y) * WIDTH + x) * 4]) > 4.0;
    };
    int inside = 0, gaps = 0;
    std::ostringstream first;
    for (int y = margin; y < HEIGHT - margin; ++y)
        for (int x = margin; x < WIDTH - margin; ++x) {
            bool deep = covered(plain, x, y);
            for (int d = -margin; deep && d <= margin; d += 2)
                deep = covered(plain, x + d, y - margin) && covered(plain, x + d, y + margin) &&
                       covered(plain, x - margin, y + d) && covered(plain, x + margin, y + d);
            if (!deep)
                continue;
            ++inside;
            if (!covered(platform, x, y) && gaps++ < 5)
                first << " (" << x << ", " << y << ")";
        }
    EXPECT_GT(inside, WIDTH * HEIGHT / 8);
    EXPECT_EQ(gaps, 0) << "gaps at" << first.str();

    std::vector<unsigned char> rgb;
    for (size_t i = 0; i < platform.size(); ++i)
        if (i % 4 != 3)
            rgb.push_back(platform[i]);
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    EXPECT_TRUE(tools::writePng(name + ".png", WIDTH, HEIGHT, 3, rgb.data()));
}

INSTANTIATE_TEST_SUITE_P(Themes, BlockShapesDrawTest, ::testing::Values(1, 2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Theme" + std::to_string(info.param);
                         });

} // namespace
