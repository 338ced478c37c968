/*
 * Follows vertex data through a batcher: fixed-point ints gather in the item, commit() narrows
 * them to the mesh's 16-bit positions, and render() draws the mesh with one appearance and
 * texture. The first tests check the arithmetic of that narrowing, with expected values for the
 * fixture's shift of 10. The middle ones cover how flags shape the mesh and appearance, and which
 * state a draw uses. The last ones deal with frozen, duplicated and overfull batches.
 */
#include "BatchFixture.h"

#include "render/CompositingMode.h"
#include "render/Material.h"
#include "render/PolygonMode.h"
#include "render/Sprite3D.h"

#include <cmath>
#include <vector>

namespace {

using movra_test::BatchFixture;
using render::Batcher;

class BatcherTest : public BatchFixture {
protected:
    // A batcher whose item holds the given fixed-point ints.
    Batcher* holding(std::initializer_list<int> ints) {
        // The new batcher goes to the end of the list, hence size - 1 below. The ints are pushed
        // unscaled, so at shift 10 the value 20992 means 20.5 world units; three ints make one
        // vertex.
        addBatchers(1);
        Batcher* b = batcher(graphics->batchers.size - 1);
        for (int v : ints)
            b->item.positions->push_back(v);
        return b;
    }
    // Factor that turns a mesh short back into world units. It doubles with each extra bit shifted
    // out: 1/1024 at extraShift 0, 1/256 at 2.
    float positionScale(Batcher* b) { return b->mesh->getVertexBuffer()->positionScale; }
};

TEST_F(BatcherTest, TheShiftSettingGivesTheSharedFixedPointScale) {
    struct Case {
        int setting, shift;
        float scale;
    };
    // Constructing a batcher copies the setting into the static members, so the newest batcher
    // decides the scale for the others too. A negative setting falls back to 5, while 0 is a valid
    // shift with scale 1.
    for (Case c :
         {Case{10, 10, 1024.0f}, Case{0, 0, 1.0f}, Case{-3, 5, 32.0f}, Case{30, 30, 1073741824.0f}}) {
        graphics->settings.batcherShift = c.setting;
        Batcher made(graphics, Batcher::COLORS);
        EXPECT_EQ(Batcher::fixedPointShift, c.shift) << c.setting;
        EXPECT_EQ(Batcher::fixedPointScale, c.scale) << c.setting;
        EXPECT_EQ(Batcher::fixedPointInverseScale, 1.0f / c.scale) << c.setting;
    }
}

TEST_F(BatcherTest, CommitNarrowsWithTheSmallestShiftThatFits) {
    struct Case {
        int largest, shift;
        float scale;
    };
    // Shift 10: 20.5 world units, 50.0, 100000 / 1024, -32768 / 1024.
    for (Case c : {Case{20992, 0, 1.0f / 1024}, Case{32767, 0, 1.0f / 1024}, Case{51200, 1, 1.0f / 512},
                   Case{100000, 2, 1.0f / 256}, Case{-32768, 1, 1.0f / 512}}) {
        // The largest magnitude decides: 100000 >> 1 is 50000, still above 32767, and 100000 >> 2
        // is 25000, which fits. -32768 would fit a short, yet it takes one extra shift because its
        // magnitude is over 32767.
        Batcher* b = holding({3, -7, c.largest});
        b->commit();
        EXPECT_EQ(b->extraShift, c.shift) << c.largest;
        EXPECT_EQ(positionScale(b), c.scale) << c.largest;
        const core::Vector<short>& shorts = meshPositions(b);
        ASSERT_EQ(shorts.size, 3);
        EXPECT_EQ(shorts[2], static_cast<short>(c.largest >> c.shift)) << c.largest;
        // The shift rounds down, not towards zero: -7 >> 1 is -4, and -7 >> 2 is -2.
        EXPECT_EQ(shorts[1], static_cast<short>(-7 >> c.shift)) << c.largest;
        // committed counts ints, whereas vertexCount counts vertices of three ints.
        EXPECT_EQ(b->item.committed, 3);
        EXPECT_EQ(b->item.vertexCount, 1);
    }
}

TEST_F(BatcherTest, ALaterWiderCommitNarrowsTheWholeBatchWithOneShift) {
    Batcher* b = holding({20000, 20000, 20000});
    b->commit();
    EXPECT_EQ(meshPositions(b)[0], 20000);
    // A second vertex arrives that needs two extra bits. The mesh has a single positionScale, so
    // the first vertex must be narrowed again from its ints: 20000 >> 2 is 5000.
    for (int v : {100000, 0, 0})
        b->item.positions->push_back(v);
    b->commit();
    EXPECT_EQ(b->extraShift, 2);
    EXPECT_EQ(meshPositions(b)[0], 5000); // converted again, not left at the old shift
    EXPECT_EQ(meshPositions(b)[3], 25000);
    EXPECT_EQ(positionScale(b), 1.0f / 256);
    b->clear();
    // Clearing drops the extra shift, so one far vertex does not cost later batches their
    // precision.
    EXPECT_EQ(b->extraShift, 0);
}

TEST_F(BatcherTest, FarCoordinatesLoseFractionBitsInsteadOfWrapping) {
    // 40,000 world units at shift 10 need 11 extra bits, one more than the fraction bits.
    int far = 40000 * 1024;
    // 40000 * 1024 shifted by 11 gives 20000, and the scale becomes 2048 / 1024 = 2. Positions now
    // move in steps of two world units, so the 1024 (one unit) ends up as 0.
    Batcher* b = holding({far, -far, 1024});
    b->commit();
    EXPECT_EQ(b->extraShift, 11);
    EXPECT_EQ(positionScale(b), 2.0f);
    const core::Vector<short>& shorts = meshPositions(b);
    EXPECT_EQ(shorts[0] * positionScale(b), 40000.0f);
    EXPECT_EQ(shorts[1] * positionScale(b), -40000.0f);
    EXPECT_EQ(shorts[2], 0);
}

TEST_F(BatcherTest, DefaultAppearanceFollowsTheFlags) {
    struct Case {
        int flags;
        bool write, test;
    };
    // Bit 0 of the flags turns on depth writing and bit 1 depth testing, independently of each
    // other.
    for (Case c : {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
        core::Ref<render::Appearance> made = Batcher::createDefaultAppearance(c.flags);
        ASSERT_TRUE(made->compositingMode && made->polygonMode);
        EXPECT_EQ(made->polygonMode->culling, render::PolygonMode::CULL_NONE);
        EXPECT_EQ(made->compositingMode->blending, render::CompositingMode::ALPHA);
        EXPECT_EQ(made->compositingMode->depthWrite, c.write) << c.flags;
        EXPECT_EQ(made->compositingMode->depthTest, c.test) << c.flags;
        // The missing material matters for drawing: a batch whose appearance has none is drawn
        // with lighting off.
        EXPECT_FALSE(made->material);
        EXPECT_EQ(made->textures.size, 0);
    }
}

TEST_F(BatcherTest, MeshArraysFollowTheFlags) {
    addBatchers(1, 0);
    addBatchers(1, Batcher::NORMALS | Batcher::COLORS);
    render::VertexBuffer* plain = batcher(0)->mesh->getVertexBuffer();
    render::VertexBuffer* full = batcher(1)->mesh->getVertexBuffer();
    EXPECT_FALSE(plain->colors);
    EXPECT_FALSE(plain->normals);
    EXPECT_EQ(batcher(0)->item.colors, nullptr);
    ASSERT_TRUE(full->colors && full->normals);
    // Colours, normals and indices are written straight into the mesh's arrays through these
    // pointers. Positions go through a separate int list, because they have to be narrowed first.
    EXPECT_EQ(batcher(1)->item.colors, &full->colors->byteData);
    EXPECT_EQ(batcher(1)->item.normals, &full->normals->shortData);
    EXPECT_EQ(batcher(1)->item.indices, &batcher(1)->mesh->getIndexBuffer(0)->indices);
    // The quad mesh starts without indices: the batch writes them.
    EXPECT_EQ(batcher(1)->item.indices->size, 0);
    EXPECT_EQ(full->usage, render::VertexBuffer::USAGE_DYNAMIC);
}

TEST_F(BatcherTest, SetAppearanceOnlyFillsAnEmptySlot) {
    addBatchers(1);
    Batcher* b = batcher(0);
    core::Ref<render::Appearance> first = new render::Appearance();
    core::Ref<render::Appearance> second = new render::Appearance();
    core::Ref<render::Texture2D> one = texture(8, 8);
    core::Ref<render::Texture2D> other = texture(8, 8);

    b->setAppearance(first, one);
    EXPECT_EQ(b->appearance.ptr, first.ptr);
    EXPECT_EQ(b->texture.ptr, one.ptr);
    // A batch is drawn with one appearance and one texture, so the first pair stays until clear()
    // and a later pair is ignored.
    b->setAppearance(second, other);
    EXPECT_EQ(b->appearance.ptr, first.ptr);
    EXPECT_EQ(b->texture.ptr, one.ptr);

    // Without an appearance, only the same texture is taken again.
    b->clear();
    // A texture alone also occupies the batch: the appearance is still null, but the differing
    // texture keeps the second pair out.
    b->setAppearance(nullptr, one);
    b->setAppearance(second, other);
    EXPECT_EQ(b->appearance.ptr, nullptr);
    EXPECT_EQ(b->texture.ptr, one.ptr);
}

TEST_F(BatcherTest, DrawsOnlyWithPositionsWithLightingOffAndTheBatchTexture) {
    addBatchers(1);
    Batcher* b = batcher(0);
    slm::mat4 identity(1.0f);
    // An empty batch makes no draw call.
    b->render(graphics, &identity, 0xFFFF);
    EXPECT_TRUE(graphics->renders.empty());

    core::Ref<render::Texture2D> sheet = texture(64, 64);
    core::Ref<render::Sprite3D> sprite = new render::Sprite3D(nullptr, sheet);
    // Rendering the sprite puts its quad into the batcher; the draw is recorded when the batcher
    // itself is rendered.
    sprite->render(graphics, &identity, 0);
    ASSERT_EQ(b->texture.ptr, sheet.ptr);
    b->render(graphics, &identity, 0x0F0F);
    ASSERT_EQ(graphics->renders.size(), 1u);
    EXPECT_EQ(graphics->lightingAtDraw[0], false);
    EXPECT_EQ(graphics->scopeAtDraw[0], 0x0F0F);
    // Lighting was off during the draw and is back on afterwards.
    EXPECT_TRUE(graphics->useLighting);
    render::Appearance* drawn = graphics->renders[0].appearance;
    EXPECT_EQ(drawn, b->defaultAppearance.ptr);
    // The batch texture was put into slot 0 of the default appearance, which is created without
    // textures.
    ASSERT_EQ(drawn->textures.size, 1);
    EXPECT_EQ(drawn->textures[0].ptr, sheet.ptr);
    EXPECT_EQ(graphics->indexCountAtDraw[0], 6);
    EXPECT_EQ(graphics->renders[0].vertexBuffer->getVertexCount(), 4);

    // An appearance with a material keeps lighting on.
    core::Ref<render::Appearance> lit = new render::Appearance();
    lit->material = new render::Material();
    // Without clear() the earlier texture would still occupy the batch, and the old quad would be
    // drawn again.
    b->clear();
    core::Ref<render::Sprite3D> litSprite = new render::Sprite3D(lit, sheet);
    litSprite->render(graphics, &identity, 0);
    b->render(graphics, &identity, 0xFFFF);
    ASSERT_EQ(graphics->renders.size(), 2u);
    EXPECT_EQ(graphics->lightingAtDraw[1], true);
    EXPECT_EQ(graphics->renders[1].appearance, lit.ptr);
    EXPECT_EQ(lit->textures[0].ptr, sheet.ptr);
}

TEST_F(BatcherTest, AFrozenBatcherDrawsItsMeshWithoutPositions) {
    addBatchers(1);
    Batcher* b = batcher(0);
    core::Ref<render::Texture2D> sheet = texture(16, 16);
    core::Ref<render::Sprite3D> sprite = new render::Sprite3D(nullptr, sheet);
    slm::mat4 identity(1.0f);
    sprite->render(graphics, &identity, 0);
    // Freezing releases the int positions, capacity included. The mesh keeps the narrowed ones, 4
    // vertices of 3 shorts, and the frozen flag lets render() draw them although the position list
    // is empty.
    b->invalidateBuffers();
    EXPECT_TRUE(b->frozen);
    EXPECT_EQ(b->item.positions->size, 0);
    EXPECT_EQ(b->item.positions->capacity, 0);
    b->render(graphics, &identity, 0xFFFF);
    EXPECT_EQ(graphics->renders.size(), 1u);
    EXPECT_EQ(meshPositions(b).size, 12);
}

TEST_F(BatcherTest, ADuplicateSharesMeshListsAndBatchState) {
    addBatchers(1);
    Batcher* b = batcher(0);
    core::Ref<render::Texture2D> sheet = texture(16, 16);
    b->setAppearance(nullptr, sheet);
    // A value other than the initial 0, so that a copy which left the field alone would be
    // noticed.
    b->extraShift = 3;
    core::Ref<Batcher> copy = static_cast<Batcher*>(b->duplicate());
    EXPECT_EQ(copy->mesh.ptr, b->mesh.ptr);
    EXPECT_EQ(copy->texture.ptr, sheet.ptr);
    EXPECT_EQ(copy->defaultAppearance.ptr, b->defaultAppearance.ptr);
    // The lists are shared, not cloned: vertices added through one batcher also appear in the
    // other.
    EXPECT_EQ(copy->item.positions.ptr, b->item.positions.ptr);
    EXPECT_EQ(copy->item.indices, b->item.indices);
    EXPECT_EQ(copy->extraShift, 3);
    EXPECT_EQ(copy->graphics, b->graphics);
}

TEST_F(BatcherTest, AMeshAppendedToAFullBatchDrawsItFirst) {
    addBatchers(1);
    Batcher* b = batcher(0);
    core::Ref<render::Mesh> quad = render::Graphics3D::createMesh(
        graphics, render::IndexBuffer::TRIANGLE_LIST, render::Graphics3D::MESH_KEEP_INDICES);
    auto append = [&] {
        // A failing ASSERT inside a lambda leaves just the lambda, so the test would carry on.
        // vertexCount is brought up to date after the append, from the number of vertices in the
        // batch.
        ASSERT_TRUE(quad->addToBatch(graphics, &b->item, nullptr));
        b->item.vertexCount = static_cast<unsigned short>(b->item.batchVertices());
    };
    const int quads = Batcher::MAX_VERTICES / 4;
    for (int i = 0; i < quads; ++i)
        append();
    // Reaching MAX_VERTICES exactly does not draw; the batch is drawn when another mesh no longer
    // fits.
    EXPECT_TRUE(graphics->renders.empty());
    EXPECT_EQ(b->item.batchVertices(), Batcher::MAX_VERTICES);

    append();
    ASSERT_EQ(graphics->renders.size(), 1u);
    EXPECT_EQ(graphics->indexCountAtDraw[0], 6 * quads);
    // The new quad starts a fresh batch, with indices counted from 0 again. Its 4 vertices bring 8
    // texture coordinates and 16 colour bytes; leftovers from the drawn batch would make these
    // lists longer.
    EXPECT_EQ(b->item.batchVertices(), 4);
    const core::Vector<unsigned short>& indices = *b->item.indices;
    EXPECT_EQ(std::vector<unsigned short>(indices.data, indices.data + indices.size),
              (std::vector<unsigned short>{0, 2, 3, 0, 1, 2}));
    EXPECT_EQ(b->item.texCoords->size, 8);
    EXPECT_EQ(b->item.colors->size, 16);
}

} // namespace
