/*
 * Tests the textured unit quad that Graphics3D builds and how clearing with a background image
 * draws such a quad. createMesh makes the bare mesh, and create2DPolygonWithDefaultAppearance adds
 * a blended appearance without depth test and, given a source, a texture. For backgrounds, clear
 * and setBackgroundImage work on one quad held in backgroundQuad, with its texture in
 * backgroundTexture, and exchange the image on that pair until resetGraphics3D(1) drops the quad.
 * FakeTexture counts uploads and the recording renderer logs calls and draws, and the tests read
 * their results from these records.
 */
#include "FakeDevice.h"
#include "RendererUnitFixture.h"

#include "render/Background.h"
#include "render/Camera.h"
#include "render/CompositingMode.h"
#include "render/Image2D.h"
#include "render/IndexBuffer.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/PolygonMode.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"
#include "slm/transform.h"

#include <vector>

namespace {

using movra_test::FakeTexture;
using render::Graphics3D;
using render::IndexBuffer;
using render::Mesh;
using render::VertexArray;

class QuadMeshTest : public movra_test::RendererUnitFixture {
protected:
    void SetUp() override {
        RendererUnitFixture::SetUp();
        // The factory stored in the renderer captures a plain pointer to it; a counted reference
        // would make the renderer keep itself alive.
        render::Graphics3D* owner = graphics;
        graphics->textureFactory = [owner](bool noMipmaps, int, int, int) -> render::Texture2D* {
            return new FakeTexture(owner, noMipmaps);
        };
    }

    // Flattens the array vertex by vertex, so four vertices of three components come out as 12
    // numbers in x, y, z order; an array without vertices gives an empty list.
    static std::vector<float> values(VertexArray* array) {
        std::vector<float> out;
        for (int v = 0; v < array->getVertexCount(); ++v) {
            const core::Vector<float>& vertex = array->getVertex(v);
            for (int c = 0; c < vertex.size; ++c)
                out.push_back(vertex[c]);
        }
        return out;
    }
    static std::vector<int> indices(IndexBuffer* buffer) {
        std::vector<int> out;
        for (int i = 0; i < buffer->indices.size; ++i)
            out.push_back(buffer->indices[i]);
        return out;
    }
};

TEST_F(QuadMeshTest, CreateMeshBuildsTheUnitQuadInTheRequestedFormat) {
    // The flags decide the format: 0x01 fills in indices, 0x02 adds a colour array, 0x04 with 0x08
    // adds normals, and 0x10 raises the position component size from 2 to 4. 0x0E is 0x02, 0x04
    // and 0x08 together, so that row expects both colours and normals.
    struct Case {
        int type, flags;
        int positionSize;
        bool colors, normals;
        std::vector<int> indices;
    };
    const std::vector<int> none;
    // Both triangles share the diagonal from corner 0 to corner 2. A line list asked for indices
    // also gets six of them, but all are 0.
    const std::vector<int> triangles = {0, 2, 3, 0, 1, 2};
    const std::vector<int> lines = {0, 0, 0, 0, 0, 0};
    const Case cases[] = {
        {IndexBuffer::TRIANGLE_LIST, 0, 2, false, false, none},
        {IndexBuffer::TRIANGLE_LIST, 0x01, 2, false, false, triangles},
        {IndexBuffer::TRIANGLE_LIST, 0x10 | 0x01, 4, false, false, triangles},
        {IndexBuffer::TRIANGLE_LIST, 0x02, 2, true, false, none},
        {IndexBuffer::TRIANGLE_LIST, 0x04 | 0x08, 2, false, true, none},
        {IndexBuffer::TRIANGLE_LIST, 0x0E, 2, true, true, none},
        {IndexBuffer::LINE_LIST, 0x01, 2, false, false, lines},
        {IndexBuffer::LINE_LIST, 0x10, 4, false, false, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " flags " << c.flags);
        core::Ref<Mesh> mesh = Graphics3D::createMesh(graphics, c.type, c.flags);
        ASSERT_TRUE(mesh);
        ASSERT_EQ(mesh->getSubmeshCount(), 1);
        EXPECT_EQ(mesh->getAppearance(0), nullptr);
        render::VertexBuffer* buffer = mesh->getVertexBuffer();
        EXPECT_EQ(buffer->usage, render::VertexBuffer::USAGE_DYNAMIC);
        EXPECT_EQ(buffer->positionScale, 1.0f);
        EXPECT_EQ(buffer->positions->componentSize, c.positionSize);
        // The corners run (0,0), (1,0), (1,1), (0,1) at z = 0. The texture coordinates below
        // follow the same order with the second one flipped: corner (0,0) takes (0,1) and corner
        // (1,1) takes (1,0).
        EXPECT_EQ(values(buffer->positions), (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
        ASSERT_GE(buffer->texCoords.size, 1);
        EXPECT_EQ(buffer->texCoords[0]->array->componentSize, 2);
        EXPECT_EQ(values(buffer->texCoords[0]->array), (std::vector<float>{0, 1, 1, 1, 1, 0, 0, 0}));

        ASSERT_EQ(buffer->colors.ptr != nullptr, c.colors);
        if (c.colors) {
            // The colour array is set up for four one-byte components but holds no vertices yet,
            // unlike the normals, which are already filled with four zero vectors.
            EXPECT_EQ(buffer->colors->getVertexCount(), 0);
            EXPECT_EQ(buffer->colors->componentCount, 4);
            EXPECT_EQ(buffer->colors->componentSize, 1);
        }
        ASSERT_EQ(buffer->normals.ptr != nullptr, c.normals);
        if (c.normals) {
            EXPECT_EQ(values(buffer->normals), std::vector<float>(12, 0.0f));
        }

        // The index buffer exists even without flag 0x01; its list is then empty.
        IndexBuffer* index = mesh->getIndexBuffer(0);
        ASSERT_TRUE(index);
        EXPECT_EQ(index->primitiveType, c.type);
        EXPECT_EQ(index->usage, IndexBuffer::USAGE_DYNAMIC);
        EXPECT_TRUE(index->dirty);
        EXPECT_EQ(indices(index), c.indices);
    }
}

TEST_F(QuadMeshTest, CreateMeshRefusesOtherPrimitiveTypes) {
    int warnings = debug->warningCount;
    EXPECT_EQ(Graphics3D::createMesh(graphics, IndexBuffer::TRIANGLE_STRIP, 0x01), nullptr);
    EXPECT_EQ(Graphics3D::createMesh(graphics, IndexBuffer::POINT_SPRITES, 0x01), nullptr);
    EXPECT_EQ(debug->warningCount, warnings + 2);
}

TEST_F(QuadMeshTest, PolygonWithDefaultAppearanceIsUnlitBlendedAndTexturedBySource) {
    core::Ref<render::Image2D> image = new render::Image2D(render::Image2D::RGB, 4, 4);
    core::Ref<render::Texture2D> shared = new FakeTexture(graphics, true);
    for (int source = 0; source < 3; ++source) {
        SCOPED_TRACE(source);
        // Cleared for each source, so that the createNewTexture checks see this pass alone.
        graphics->calls.clear();
        render::Object3D* from = source == 0   ? nullptr
                                 : source == 1 ? static_cast<render::Object3D*>(image.ptr)
                                               : shared.ptr;
        core::Ref<Mesh> mesh = Graphics3D::create2DPolygonWithDefaultAppearance(graphics, from);
        EXPECT_EQ(indices(mesh->getIndexBuffer(0)), (std::vector<int>{0, 2, 3, 0, 1, 2}));
        render::Appearance* appearance = mesh->getAppearance(0);
        ASSERT_TRUE(appearance);
        EXPECT_EQ(appearance->polygonMode->culling, render::PolygonMode::CULL_NONE);
        EXPECT_EQ(appearance->compositingMode->blending, render::CompositingMode::ALPHA);
        EXPECT_FALSE(appearance->compositingMode->depthTest);
        EXPECT_FALSE(appearance->compositingMode->depthWrite);
        EXPECT_EQ(appearance->material->ambientColor, 0xFFFFFFFFu);
        EXPECT_EQ(appearance->material->diffuseColor, 0xFFFFFFFFu);
        EXPECT_EQ(appearance->material->emissiveColor, 0u);
        EXPECT_EQ(appearance->material->specularColor, 0u);
        EXPECT_FALSE(appearance->material->vertexColorTracking);

        render::Texture2D* texture = appearance->textures.size > 0 ? appearance->textures[0].ptr : nullptr;
        if (source == 0) {
            EXPECT_EQ(texture, nullptr);
        } else if (source == 1) {
            EXPECT_EQ(graphics->callsOf("createNewTexture"),
                      std::vector<std::string>{"createNewTexture(0,100,0,0)"});
            ASSERT_TRUE(texture);
            EXPECT_EQ(texture->image.ptr, image.ptr);
            // An image is wrapped in a new texture and uploaded once while the polygon is created;
            // a texture passed as source is used as it is, without a createNewTexture call.
            EXPECT_EQ(static_cast<FakeTexture*>(texture)->uploads, 1);
        } else {
            EXPECT_EQ(texture, shared.ptr);
            EXPECT_EQ(graphics->count("createNewTexture"), 0);
        }
    }
}

class BackgroundImageTest : public QuadMeshTest {
protected:
    core::Ref<render::Background> background(render::Image2D* image, int modeX, int modeY, int cropX,
                                             int cropY, int cropWidth, int cropHeight) {
        core::Ref<render::Background> made = new render::Background();
        made->setImage(image);
        // Modes and crop are written after setImage, so whatever setImage leaves in these fields
        // is overwritten.
        made->imageModeX = modeX;
        made->imageModeY = modeY;
        made->cropX = cropX;
        made->cropY = cropY;
        made->cropWidth = cropWidth;
        made->cropHeight = cropHeight;
        return made;
    }
};

TEST_F(BackgroundImageTest, CropAndImageModesPlaceTheQuadAndTheTextureTransform) {
    enum { B = render::Background::BORDER, R = render::Background::REPEAT };
    struct Case {
        const char* name;
        int imageWidth, imageHeight;
        int modeX, modeY, cx, cy, cw, ch;
        float ox, oy, qw, qh; // quad offset and size on the 320 x 200 display
        float sx, sy, ux, uy; // texture scale and offset
    };
    // In border mode the quad moves and grows: half the image cropped at 16, 8 gives the offset
    // -16, -8 and the size 320 * 64 / 32 = 640 by 200 * 32 / 16 = 400. In repeat mode the quad
    // keeps the display size and the texture changes: scale 32 / 64 = 0.5, offset 16 / 64 = 0.25.
    // In the last row x is measured against the texture width: 24 / 64 = 0.375 and 12 / 64 =
    // 0.1875.
    const Case cases[] = {
        {"border, crop = image", 64, 32, B, B, 0, 0, 64, 32, 0, 0, 320, 200, 1, 1, 1, 1},
        {"border, half crop", 64, 32, B, B, 16, 8, 32, 16, -16, -8, 640, 400, 1, 1, 1, 1},
        {"repeat, half crop", 64, 32, R, R, 16, 8, 32, 16, 1, 1, 320, 200, 0.5f, 0.5f, 0.25f, 0.25f},
        {"repeat, double crop", 64, 32, R, R, 0, 0, 128, 64, 1, 1, 320, 200, 2, 2, 0, 0},
        {"repeat x, border y", 64, 32, R, B, 32, 0, 64, 32, 1, 0, 320, 200, 1, 1, 0.5f, 1},
        // 48 x 24 fills three quarters of its 64 x 32 texture.
        {"repeat x, border y, image smaller than its texture", 48, 24, R, B, 12, 0, 24, 24, 1, 0, 320, 200,
         0.375f, 0.75f, 0.1875f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Ref<render::Image2D> image =
            new render::Image2D(render::Image2D::RGBA, c.imageWidth, c.imageHeight);
        core::Ref<render::Background> bg = background(image, c.modeX, c.modeY, c.cx, c.cy, c.cw, c.ch);
        graphics->renders.clear();
        graphics->clear(bg);

        ASSERT_EQ(graphics->renders.size(), 1u);
        const headless::RecordingGraphics3D::RenderCall& call = graphics->renders[0];
        EXPECT_EQ(call.vertexBuffer, graphics->backgroundQuad->getVertexBuffer());
        EXPECT_EQ(call.appearance, graphics->backgroundQuad->getAppearance(0));
        slm::mat4 size(1.0f);
        // Elements 0 and 5 are the x and y scale on the diagonal. The product scales the unit quad
        // first and then moves it: in the half crop border row, corner (1,1) ends at -16 + 640 =
        // 624 and -8 + 400 = 392.
        size[0] = c.qw;
        size[5] = c.qh;
        slm::mat4 expected = slm::translate(slm::vec3(c.ox, c.oy, 0.0f)) * size;
        EXPECT_EQ(call.model, expected);
        render::Texture2D* texture = graphics->backgroundTexture;
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->image.ptr, image.ptr);
        EXPECT_FLOAT_EQ(texture->scale.x, c.sx);
        EXPECT_FLOAT_EQ(texture->scale.y, c.sy);
        EXPECT_FLOAT_EQ(texture->translation.x, c.ux);
        EXPECT_FLOAT_EQ(texture->translation.y, c.uy);
    }
}

TEST_F(BackgroundImageTest, DrawRestoresTheCameraAndLightingAndDiscardsEarlierBatches) {
    core::Ref<render::Camera> camera = new render::Camera();
    camera->setPerspective(60.0f, 1.6f, 1.0f, 100.0f);
    const slm::mat4 place = slm::translate(slm::vec3(1.0f, 2.0f, 3.0f));
    graphics->setCamera(camera, place);
    // Leaves a quad waiting in the batcher. The clear further down has to throw it away: no draw
    // from that batcher, nothing left in it and an unchanged flush counter show that it was not
    // just flushed early.
    fill(batcher(0));
    int flushes = graphics->batcherFlushes;

    core::Ref<render::Image2D> image = new render::Image2D(render::Image2D::RGBA, 16, 16);
    graphics->clear(background(image, render::Background::BORDER, render::Background::BORDER, 0, 0, 16, 16));

    EXPECT_EQ(draws(batcher(0)), 0);
    EXPECT_FALSE(batcher(0)->holdsSomething());
    EXPECT_EQ(graphics->batcherFlushes, flushes);
    EXPECT_EQ(graphics->renders.size(), 1u);
    // Camera, transform, projection, lighting and scope must be those of the scene again; a
    // leftover from the background draw would affect whatever is rendered next.
    EXPECT_EQ(graphics->currentCamera.ptr, camera.ptr);
    EXPECT_EQ(graphics->cameraTransform, place);
    EXPECT_EQ(graphics->loadedProjection, camera->projection);
    EXPECT_TRUE(graphics->useLighting);
    EXPECT_EQ(graphics->currentScope, 0xFFFF);
}

TEST_F(BackgroundImageTest, BackgroundsOfOneImageShareOneQuadAndOneUpload) {
    core::Ref<render::Image2D> first = new render::Image2D(render::Image2D::RGBA, 16, 16);
    core::Ref<render::Image2D> second = new render::Image2D(render::Image2D::RGB, 8, 8);
    enum { B = render::Background::BORDER };
    graphics->calls.clear();
    graphics->clear(background(first, B, B, 0, 0, 16, 16));
    // Plain pointers, kept to compare identity while the renderer holds both; after the reset they
    // are not used again.
    Mesh* quad = graphics->backgroundQuad;
    FakeTexture* texture = static_cast<FakeTexture*>(graphics->backgroundTexture.ptr);
    ASSERT_TRUE(quad && texture);
    // Another background with another crop, but the same image, so the upload count stays at 1.
    graphics->clear(background(first, B, B, 4, 4, 8, 8));
    EXPECT_EQ(texture->uploads, 1);
    EXPECT_EQ(graphics->count("createNewTexture"), 1);

    // Another image is exchanged on the same quad and texture.
    graphics->clear(background(second, B, B, 0, 0, 8, 8));
    EXPECT_EQ(graphics->backgroundQuad.ptr, quad);
    EXPECT_EQ(graphics->backgroundTexture.ptr, texture);
    EXPECT_EQ(texture->uploads, 2);
    EXPECT_EQ(graphics->backgroundImage, second.ptr);

    // A full reset forgets the quad: the next image builds a new one.
    graphics->resetGraphics3D(1);
    EXPECT_FALSE(graphics->backgroundQuad);
    EXPECT_EQ(graphics->backgroundImage, nullptr);
    graphics->clear(background(second, B, B, 0, 0, 8, 8));
    EXPECT_TRUE(graphics->backgroundQuad);
    // The call log has run since the start of the test, so this counts the first texture and the
    // one made after the reset.
    EXPECT_EQ(graphics->count("createNewTexture"), 2);
}

TEST_F(BackgroundImageTest, QuadMadeWithoutImageGetsATextureForTheFirstOne) {
    // Without an image the quad is still built, but with no texture. The first image must then
    // also put the new texture into slot 0 of the quad's appearance, or the quad would be drawn
    // without it.
    graphics->setBackgroundImage(nullptr);
    ASSERT_TRUE(graphics->backgroundQuad);
    EXPECT_FALSE(graphics->backgroundTexture);
    core::Ref<render::Image2D> image = new render::Image2D(render::Image2D::RGBA, 16, 16);
    graphics->setBackgroundImage(image);
    ASSERT_TRUE(graphics->backgroundTexture);
    EXPECT_EQ(graphics->backgroundTexture->image.ptr, image.ptr);
    EXPECT_EQ(graphics->backgroundQuad->getAppearance(0)->textures[0].ptr, graphics->backgroundTexture.ptr);
}

} // namespace
