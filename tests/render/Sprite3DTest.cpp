/*
 * Checks how sprites turn a texture crop into a quad inside a shared batch, and when such a batch
 * is drawn. Tests add batchers, draw sprites through the draw helper and then read the batch's
 * fixed-point positions and its texel coordinates back through position and st. Sprites with the
 * same texture gather in one batcher, and draw calls appear in graphics->renders only once a batch
 * has to make room. Later tests cover camera-facing modes, picking against the quad of the last
 * draw, and duplication.
 */
#include "BatchFixture.h"

#include "render/Camera.h"
#include "render/RayIntersection.h"
#include "render/Sprite3D.h"
#include "slm/transform.h"

#include <vector>

namespace {

using movra_test::BatchFixture;
using render::Batcher;
using render::Sprite3D;

class Sprite3DTest : public BatchFixture {
protected:
    void SetUp() override {
        // The base fixture is set up before the texture is made and torn down after it is
        // released, so the texture lives entirely within the fixture's lifetime.
        BatchFixture::SetUp();
        sheet = texture(64, 64);
    }
    void TearDown() override {
        sheet = nullptr;
        BatchFixture::TearDown();
    }

    core::Ref<Sprite3D> sprite(int x, int y, int w, int h, render::Texture2D* t = nullptr) {
        // The constructor sets the crop to the whole texture, so the assignments that follow
        // replace it. Without a texture argument the shared sheet is used.
        core::Ref<Sprite3D> made = new Sprite3D(nullptr, t ? t : sheet.ptr);
        made->cropX = x;
        made->cropY = y;
        made->cropWidth = w;
        made->cropHeight = h;
        return made;
    }
    void draw(Sprite3D* s, const slm::mat4& transform = slm::mat4(1.0f)) {
        s->render(graphics, &transform, 0);
    }

    // Vertex v of the batch in world units, and its texture coordinates.
    std::vector<float> position(Batcher* b, int v) {
        // Positions are stored as fixed-point integers, three per vertex, and the inverse scale
        // turns them back into world units.
        const int* p = b->item.positions->data + 3 * v;
        float k = Batcher::fixedPointInverseScale;
        return {p[0] * k, p[1] * k, p[2] * k};
    }
    std::vector<short> st(Batcher* b, int v) {
        const short* t = b->item.texCoords->data + 2 * v;
        return {t[0], t[1]};
    }

    core::Ref<render::Texture2D> sheet;
};

TEST_F(Sprite3DTest, ANewSpriteCropsTheWholeTexture) {
    core::Ref<render::Texture2D> wide = texture(64, 32);
    core::Ref<Sprite3D> s = new Sprite3D(nullptr, wide);
    EXPECT_EQ(s->cropWidth, 64);
    EXPECT_EQ(s->cropHeight, 32);
    // Width over height is 64 / 32 = 2, and its inverse is 0.5.
    EXPECT_EQ(s->widthHeightRatio, 2.0f);
    EXPECT_EQ(s->heightWidthRatio, 0.5f);
    EXPECT_EQ(s->inverseWidth, 1.0f / 64);
    EXPECT_EQ(s->mode, Sprite3D::MODE_PLAIN);
    EXPECT_EQ(s->color, 0xFFFFFFFFu);
}

TEST_F(Sprite3DTest, AnOddCropDrawsOneUnitWiderAroundTheNode) {
    addBatchers(1);
    // Half of 33 is rounded up to 17, which keeps the quad centred on the node and makes it 34
    // wide. The texture coordinates still span 33 texels.
    core::Ref<Sprite3D> s = sprite(0, 0, 33, 20);
    draw(s);
    Batcher* b = batcher(0);
    ASSERT_EQ(b->item.positions->size, 12);
    EXPECT_EQ(b->item.vertexCount, 4);
    // Bottom right, bottom left, top left, top right.
    EXPECT_EQ(position(b, 0), (std::vector<float>{17, -10, 0}));
    EXPECT_EQ(position(b, 1), (std::vector<float>{-17, -10, 0}));
    EXPECT_EQ(position(b, 2), (std::vector<float>{-17, 10, 0}));
    EXPECT_EQ(position(b, 3), (std::vector<float>{17, 10, 0}));
    EXPECT_EQ(st(b, 0), (std::vector<short>{33, 20}));
    EXPECT_EQ(st(b, 1), (std::vector<short>{0, 20}));
    EXPECT_EQ(st(b, 2), (std::vector<short>{0, 0}));
    EXPECT_EQ(st(b, 3), (std::vector<short>{33, 0}));
    // Texture coordinates are stored in texels, and this factor brings them into the 0 to 1 range.
    EXPECT_EQ(b->item.texCoordScale, 1.0f / 64);
    const core::Vector<unsigned short>& indices = *b->item.indices;
    EXPECT_EQ(std::vector<unsigned short>(indices.data, indices.data + indices.size),
              (std::vector<unsigned short>{0, 3, 1, 2, 1, 3}));
}

TEST_F(Sprite3DTest, ANegativeCropMirrorsTheTextureOnTheSameQuad) {
    addBatchers(1);
    // The negative width affects the texture coordinates alone: the right edge gets 0 - 32 = -32
    // and the left edge 0, while the quad keeps its half width of 16.
    core::Ref<Sprite3D> mirrored = sprite(0, 0, -32, 32);
    core::Ref<Sprite3D> odd = sprite(8, 0, -33, 32);
    draw(mirrored);
    draw(odd);
    Batcher* b = batcher(0);
    EXPECT_EQ(position(b, 0), (std::vector<float>{16, -16, 0}));
    EXPECT_EQ(position(b, 2), (std::vector<float>{-16, 16, 0}));
    EXPECT_EQ(st(b, 0), (std::vector<short>{-32, 32}));
    EXPECT_EQ(st(b, 1), (std::vector<short>{0, 32}));
    // An odd mirrored crop is as wide as the unmirrored one.
    EXPECT_EQ(position(b, 4), (std::vector<float>{17, -16, 0}));
    EXPECT_EQ(position(b, 5), (std::vector<float>{-17, -16, 0}));
    // Right edge of the odd crop: x + width = 8 - 33 = -25.
    EXPECT_EQ(st(b, 4), (std::vector<short>{-25, 32}));
}

TEST_F(Sprite3DTest, VerticalFlipAndScalesShapeTheQuad) {
    addBatchers(1);
    core::Ref<render::Texture2D> wide = texture(64, 32);
    core::Ref<Sprite3D> s = sprite(0, 8, 16, 8, wide);
    s->nodeFlags = render::Node::FLAG_VERTICAL_FLIP;
    s->setScale(2.0f, 0.5f, 1.0f);
    draw(s, slm::translate(slm::vec3(100, 50, -1)));
    Batcher* b = batcher(0);
    // Half the crop is 8 x 4. Scaled by 2 and 0.5 it becomes 16 x 2, which around (100, 50) gives
    // 116 and 84 in x, 48 and 52 in y.
    EXPECT_EQ(position(b, 0), (std::vector<float>{116, 48, -1}));
    EXPECT_EQ(position(b, 2), (std::vector<float>{84, 52, -1}));
    // t in texels of the width: rows 8 to 16 at ratio 2, top and bottom exchanged.
    EXPECT_EQ(st(b, 0), (std::vector<short>{16, 16}));
    EXPECT_EQ(st(b, 2), (std::vector<short>{0, 32}));
}

TEST_F(Sprite3DTest, ColourBytesAndNormalsReachEveryVertex) {
    // Colours and normals are asked for when the batcher is added.
    addBatchers(1, Batcher::COLORS | Batcher::NORMALS);
    core::Ref<Sprite3D> s = sprite(0, 0, 8, 8);
    s->setColor(0x11223344);
    draw(s);
    Batcher* b = batcher(0);
    ASSERT_EQ(b->item.colors->size, 16);
    ASSERT_EQ(b->item.normals->size, 12);
    for (int v = 0; v < 4; ++v) {
        // The most significant byte of the colour comes first: 0x11 at offset 0 and 0x44 at offset
        // 3 of each vertex.
        EXPECT_EQ(static_cast<unsigned char>((*b->item.colors)[4 * v]), 0x11);
        EXPECT_EQ(static_cast<unsigned char>((*b->item.colors)[4 * v + 3]), 0x44);
        // The normal is +z, with 1.0 stored as the largest 16-bit value.
        EXPECT_EQ((*b->item.normals)[3 * v + 2], 32767);
        EXPECT_EQ((*b->item.normals)[3 * v], 0);
    }
}

TEST_F(Sprite3DTest, AnEmptyCropOrASwitchedOffSpriteDrawsNothing) {
    addBatchers(1);
    core::Ref<render::Texture2D> other = texture(8, 8);
    // Fills the only batcher with a different texture. If either sprite below claimed it for the
    // sheet before finding that it has nothing to draw, a flush would show up in renders.
    draw(sprite(0, 0, 8, 8, other));
    draw(sprite(0, 0, 0, 8));
    core::Ref<Sprite3D> hidden = sprite(0, 0, 8, 8);
    hidden->renderingEnabled = false;
    draw(hidden);
    // The batcher holds another texture, yet nothing was flushed.
    EXPECT_TRUE(graphics->renders.empty());
    // Twelve values are the four vertices of the first sprite, so the other two added none.
    EXPECT_EQ(batcher(0)->item.positions->size, 12);
}

TEST_F(Sprite3DTest, SpritesShareTheBatcherOfTheirTextureAndANewTextureFlushesOnce) {
    addBatchers(2);
    core::Ref<render::Texture2D> second = texture(32, 32);
    core::Ref<render::Texture2D> third = texture(16, 16);
    for (int i = 0; i < 3; ++i) {
        // Each sprite is a temporary that is gone after its draw, so the batch must hold the
        // vertices itself. Alternating textures would cause a flush at every step if there were a
        // single batcher.
        draw(sprite(0, 0, 8, 8));
        draw(sprite(0, 0, 8, 8, second));
    }
    EXPECT_TRUE(graphics->renders.empty());
    // Three sprites of four vertices each.
    EXPECT_EQ(batcher(0)->item.vertexCount, 12);
    EXPECT_EQ(batcher(1)->item.vertexCount, 12);
    EXPECT_EQ(batcher(1)->texture.ptr, second.ptr);

    draw(sprite(0, 0, 8, 8, third));
    // Both batchers drawn and emptied; the first takes the new sprite.
    ASSERT_EQ(graphics->renders.size(), 2u);
    EXPECT_EQ(graphics->batcherFlushes, 2);
    EXPECT_EQ(batcher(0)->texture.ptr, third.ptr);
    EXPECT_EQ(batcher(0)->item.vertexCount, 4);
    EXPECT_FALSE(batcher(1)->holdsSomething());
}

TEST_F(Sprite3DTest, AFullBatchIsDrawnBeforeItsIndicesWouldWrap) {
    addBatchers(1);
    Batcher* b = batcher(0);
    core::Ref<Sprite3D> s = sprite(0, 0, 2, 2);
    const int quads = Batcher::MAX_VERTICES / 4;
    for (int i = 0; i < quads; ++i)
        draw(s);
    EXPECT_TRUE(graphics->renders.empty());
    EXPECT_EQ(b->item.batchVertices(), Batcher::MAX_VERTICES);
    // Each quad ends with its fourth vertex, so the last index is MAX_VERTICES - 1 = 65535, the
    // largest an unsigned short can hold. One more quad would need index 65536, which wraps to 0.
    EXPECT_EQ((*b->item.indices)[6 * quads - 1], 65535);

    draw(s);
    ASSERT_EQ(graphics->renders.size(), 1u);
    // Uses the count recorded at the draw, since the batch has been emptied since then and holds
    // just the six indices of the new quad.
    EXPECT_EQ(graphics->indexCountAtDraw[0], 6 * quads);
    EXPECT_EQ(b->texture.ptr, sheet.ptr);
    // Numbering restarts at 0 for the new batch, while the batcher keeps its texture.
    EXPECT_EQ(b->item.batchVertices(), 4);
    const core::Vector<unsigned short>& indices = *b->item.indices;
    EXPECT_EQ(std::vector<unsigned short>(indices.data, indices.data + indices.size),
              (std::vector<unsigned short>{0, 3, 1, 2, 1, 3}));
}

TEST_F(Sprite3DTest, CameraFacingSpritesTakeTheCameraOrientation) {
    addBatchers(1);
    core::Ref<render::Camera> camera = new render::Camera();
    camera->setPerspective(90.0f, 1.0f, 1.0f, 1000.0f);
    graphics->setViewport(100, 100);
    // A quarter turn about y takes the camera's x axis to world -z and its view direction from -z
    // to -x, so the sprites at x = -100 are straight ahead.
    slm::mat4 turned = slm::rotateY(1.5707964f);
    graphics->setCamera(camera, turned);

    core::Ref<Sprite3D> facing = sprite(0, 0, 8, 8);
    facing->mode = Sprite3D::MODE_FACE_CAMERA;
    draw(facing, slm::translate(slm::vec3(-100, 0, 0)));
    // The quad's x axis is the camera's: world -z.
    std::vector<float> right = position(batcher(0), 0);
    EXPECT_NEAR(right[0], -100.0f, 1e-2f);
    EXPECT_NEAR(right[2], -4.0f, 1e-2f);
    EXPECT_EQ(facing->pixelScale, 1.0f);

    // 100 units in front of a 90-degree camera, one pixel of 100 is 2 units.
    core::Ref<Sprite3D> sized = sprite(0, 0, 8, 8);
    sized->mode = Sprite3D::MODE_PIXEL_SIZE;
    draw(sized, slm::translate(slm::vec3(-100, 0, 0)));
    EXPECT_NEAR(sized->pixelScale, 2.0f, 1e-4f);

    // The camera is changed in place without another setCamera call, so the sprite has to look at
    // its projection on each draw. A parallel camera puts pixelScale back to 1.
    camera->setParallel(10.0f, 1.0f, 1.0f, 1000.0f);
    sized->mode = Sprite3D::MODE_PIXEL_SIZE;
    draw(sized, slm::translate(slm::vec3(-100, 0, 0)));
    EXPECT_EQ(sized->pixelScale, 1.0f);
}

TEST_F(Sprite3DTest, PickingHitsTheQuadOfTheLastBatching) {
    addBatchers(1);
    core::Ref<Sprite3D> s = sprite(0, 0, 16, 16);
    const float origin[3] = {2, 3, 10};
    const float direction[3] = {0, 0, -20};
    render::RayIntersection result;
    float t = -1.0f;
    // Before the first draw there is no stored quad, so there is nothing to hit.
    EXPECT_FALSE(s->pick(-1, origin, direction, &result, nullptr, 0, &t));

    draw(s, slm::translate(slm::vec3(0, 0, -2)));
    // The transform argument is null, because the test relies on the quad that the draw above left
    // at z = -2.
    ASSERT_TRUE(s->pick(-1, origin, direction, &result, nullptr, 0, &t));
    // The ray goes from z = 10 to z = -2, which is 12 units. In steps of the direction's length
    // that is 12 / 20 = 0.6, while result.distance is in world units and result.direction has unit
    // length.
    EXPECT_FLOAT_EQ(t, 0.6f);
    EXPECT_FLOAT_EQ(result.distance, 12.0f);
    EXPECT_EQ(result.node, s.ptr);
    EXPECT_EQ(result.direction[2], -1.0f);
    EXPECT_EQ(result.origin[1], 3.0f);

    // The quad reaches to 8 in x, so 9 passes just beside it.
    const float outside[3] = {9, 0, 10};
    EXPECT_FALSE(s->pick(-1, outside, direction, &result, nullptr, 0, &t));
    s->setScale(0.0f, 1.0f, 1.0f);
    // The ray that hit before now misses with no new draw in between, so a zero scale is noticed
    // at pick time.
    EXPECT_FALSE(s->pick(-1, origin, direction, &result, nullptr, 0, &t));
}

TEST_F(Sprite3DTest, ADuplicateCopiesCropAndColourAndDuplicatesTheAppearance) {
    core::Ref<render::Appearance> look = new render::Appearance();
    core::Ref<Sprite3D> s = new Sprite3D(look, sheet);
    s->cropX = 4;
    // A negative width checks that a mirrored crop is copied with its sign.
    s->cropWidth = -12;
    s->setColor(0x80402010);
    s->mode = Sprite3D::MODE_FACE_CAMERA;
    core::Ref<Sprite3D> copy = static_cast<Sprite3D*>(s->duplicate());
    EXPECT_EQ(copy->cropX, 4);
    EXPECT_EQ(copy->cropWidth, -12);
    EXPECT_EQ(copy->colorBytes[0], 0x80);
    EXPECT_EQ(copy->colorBytes[3], 0x10);
    EXPECT_EQ(copy->mode, Sprite3D::MODE_FACE_CAMERA);
    ASSERT_TRUE(copy->appearance);
    // The appearance is copied so the two sprites can be changed separately, while the texture is
    // shared between them.
    EXPECT_NE(copy->appearance.ptr, look.ptr);
    EXPECT_EQ(copy->texture.ptr, sheet.ptr);
    core::Vector<render::Object3D*> references;
    EXPECT_EQ(s->getReferences(&references), 2);
    EXPECT_EQ(references[0], look.ptr);
    EXPECT_EQ(references[1], sheet.ptr);
}

} // namespace
