/*
 * Checks how a text node measures, aligns, batches, orients, picks and copies itself. The fixture
 * supplies a built-in font, whose glyphs measure 8 by 8 units here, and two empty batchers.
 * Drawing lays the text out and appends four vertices for each glyph to a batcher, where the tests
 * read the positions back in world units. The same layout leaves the outline that picking relies
 * on, so a text has to be drawn before it can be hit.
 */
#include "BatchFixture.h"

#include "core/String.h"
#include "render/Camera.h"
#include "render/RayIntersection.h"
#include "render/Text3D.h"
#include "slm/transform.h"

#include <vector>

namespace {

using movra_test::BatchFixture;
using render::Batcher;
using render::Text3D;

// Fixture with the font and batchers ready. The texts it makes carry no font of their own and so
// fall back to the built-in one.
class Text3DTest : public BatchFixture {
protected:
    void SetUp() override {
        BatchFixture::SetUp();
        font = useBuiltInFont();
        addBatchers(2);
    }

    core::Ref<Text3D> textOf(const char* string) {
        core::Ref<Text3D> made = new Text3D();
        made->setText(core::String(string));
        return made;
    }
    void draw(Text3D* t, const slm::mat4& transform = slm::mat4(1.0f)) {
        t->render(graphics, &transform, 0xFFFF);
    }
    // Batched positions are fixed-point integers; the inverse scale turns them back into world
    // units. Only the first batcher is read, and v must be below its vertex count.
    std::vector<float> vertex(int v) {
        const int* p = batcher(0)->item.positions->data + 3 * v;
        float k = Batcher::fixedPointInverseScale;
        return {p[0] * k, p[1] * k, p[2] * k};
    }

    render::Font2DBitmap* font = nullptr;
};

TEST_F(Text3DTest, MeasuresTheGlyphsItHas) {
    struct Case {
        const char* string;
        float scaleX, scaleY, width, height;
    };
    // A character without a glyph, here the bracket, adds no width, and neither does the newline,
    // which doesn't start a second line: "A\nB" is 16 by 8. Scale applies with its sign, so "AB"
    // at (2, -1) measures 2 * 8 * 2 = 32 by -8.
    for (Case c : {Case{"ABC", 1, 1, 24, 8}, Case{"A(", 1, 1, 8, 8}, Case{"A\nB", 1, 1, 16, 8},
                   Case{"((", 1, 1, 0, 0}, Case{"AB", 2, -1, 32, -8}}) {
        core::Ref<Text3D> t = textOf(c.string);
        t->setTextScale(c.scaleX, c.scaleY);
        t->measure();
        EXPECT_EQ(t->measuredWidth, c.width) << c.string;
        EXPECT_EQ(t->measuredHeight, c.height) << c.string;
        float w = -1, h = -1;
        t->getSize(&w, &h);
        // The measured fields keep the sign of a mirrored text, while getSize reports absolute
        // sizes.
        EXPECT_EQ(w, std::fabs(c.width));
        EXPECT_EQ(h, std::fabs(c.height));
        EXPECT_FALSE(t->needsMeasuring);
    }
}

TEST_F(Text3DTest, SettingTheTextMarksItForMeasuring) {
    core::Ref<Text3D> t = textOf("AB");
    t->measure();
    // Equal characters in a separate string object: setText doesn't compare contents, it takes the
    // new string and asks for a fresh measurement.
    core::String same("AB");
    t->setText(same);
    EXPECT_TRUE(t->needsMeasuring);
    EXPECT_EQ(t->getText().element.ptr, same.element.ptr);
}

TEST_F(Text3DTest, AlignmentsPlaceTheTextAroundTheOrigin) {
    struct Case {
        int horizontal, vertical;
        float left, bottom;
    };
    // "ABC" is 24 wide and 8 high, so centring shifts it by -12 or -4 and aligning to the far edge
    // by -24 or -8. The horizontal value 7 places the text as 0 does.
    for (Case c : {Case{0, 0, 0, 0}, Case{1, 0, -12, 0}, Case{2, 0, -24, 0}, Case{7, 1, 0, -4},
                   Case{0, 8, 0, -8}, Case{2, 8, -24, -8}}) {
        // Without this the quads of earlier cases would stay in front and vertex 0 would belong to
        // the first text.
        batcher(0)->clear();
        core::Ref<Text3D> t = textOf("ABC");
        t->horizontalAlignment = c.horizontal;
        t->verticalAlignment = c.vertical;
        draw(t);
        ASSERT_EQ(batcher(0)->item.vertexCount, 12);
        // Each glyph's quad begins at its lower left corner, followed by the lower right and the
        // upper right. Vertices 9 and 10 are therefore the right-hand corners of the third glyph.
        EXPECT_EQ(vertex(0)[0], c.left) << c.horizontal << "," << c.vertical;
        EXPECT_EQ(vertex(0)[1], c.bottom) << c.horizontal << "," << c.vertical;
        // The last glyph's right edge.
        EXPECT_EQ(vertex(9)[0], c.left + 24) << c.horizontal;
        EXPECT_EQ(vertex(10)[1], c.bottom + 8) << c.vertical;
    }
}

TEST_F(Text3DTest, TextsOfOneFontShareABatcherWithTheFontTexture) {
    core::Ref<Text3D> first = textOf("AB");
    core::Ref<Text3D> second = textOf("C");
    draw(first);
    draw(second, slm::translate(slm::vec3(0, 20, 0)));
    // Three glyphs from two texts give 3 * 4 vertices in one batch.
    EXPECT_EQ(batcher(0)->item.vertexCount, 12);
    EXPECT_EQ(batcher(0)->texture.ptr, font->getTexture());
    EXPECT_EQ(batcher(0)->appearance.ptr, nullptr);
    EXPECT_FALSE(batcher(1)->holdsSomething());
    // Vertex 8 is the first corner of the second text, since "AB" used 0 to 7. Its lower edge is
    // at 20 - 8 = 12.
    EXPECT_EQ(vertex(8)[1], 12.0f); // 20, top aligned
    // Each quad takes six indices, so entry 12 opens the third quad. The quad's vertices start at
    // 8 and its first triangle starts at the second of them, 9.
    EXPECT_EQ((*batcher(0)->item.indices)[12], 9);

    core::Ref<Text3D> hidden = textOf("ABC");
    hidden->renderingEnabled = false;
    draw(hidden);
    EXPECT_EQ(batcher(0)->item.vertexCount, 12);
    // Nothing has been drawn yet; all three calls only touched the batcher.
    EXPECT_TRUE(graphics->renders.empty());
}

TEST_F(Text3DTest, CameraFacingModes) {
    core::Ref<render::Camera> camera = new render::Camera();
    camera->setPerspective(90.0f, 1.0f, 1.0f, 1000.0f);
    graphics->setViewport(100, 100);
    // A quarter turn about y makes the camera look along negative x, which puts the text placed at
    // x = -100 straight ahead of it.
    graphics->setCamera(camera, slm::rotateY(1.5707964f));
    slm::mat4 place = slm::translate(slm::vec3(-100, 0, 0));

    core::Ref<Text3D> t = textOf("A");
    t->verticalAlignment = Text3D::ALIGN_BOTTOM;
    t->mode = Text3D::MODE_FACE_CAMERA;
    slm::mat4 facing = t->computeTransform(graphics, place);
    // At a 90 degree field of view the visible height at distance 1 is 2 units; spread over 100
    // pixels that is 0.02 units a pixel.
    EXPECT_EQ(t->pixelSizeFactor, 0.02f);
    EXPECT_NEAR(facing[2], -1.0f, 1e-6f); // x axis along world -z
    EXPECT_NEAR(facing[5], 1.0f, 1e-6f);
    // Turning towards the camera leaves the position alone.
    EXPECT_EQ(facing[12], -100.0f);

    // 100 units away, one of 100 pixels is 2 units.
    t->mode = Text3D::MODE_PIXEL_SIZE;
    slm::mat4 sized = t->computeTransform(graphics, place);
    EXPECT_NEAR(sized[2], -2.0f, 1e-4f);
    EXPECT_NEAR(sized[5], 2.0f, 1e-4f);

    // A parallel view doesn't shrink with distance, and here the text is turned to the camera but
    // keeps a scale of one.
    camera->setParallel(10.0f, 1.0f, 1.0f, 1000.0f);
    slm::mat4 parallel = t->computeTransform(graphics, place);
    EXPECT_NEAR(parallel[2], -1.0f, 1e-6f);
    EXPECT_NEAR(parallel[5], 1.0f, 1e-6f);

    t->mode = Text3D::MODE_PLAIN;
    EXPECT_EQ(t->computeTransform(graphics, place), place);
}

TEST_F(Text3DTest, PickingUsesTheOutlineOfTheLastLayout) {
    core::Ref<Text3D> t = textOf("AB");
    t->verticalAlignment = Text3D::ALIGN_BOTTOM;
    const float origin[3] = {12, 4, 5};
    const float direction[3] = {0, 0, -10};
    render::RayIntersection result;
    float hit = -1;
    // Before the first draw there is no outline, so even a ray through the text's future place
    // misses.
    EXPECT_FALSE(t->pick(-1, origin, direction, &result, nullptr, 0, &hit));

    draw(t);
    ASSERT_TRUE(t->pick(-1, origin, direction, &result, nullptr, 0, &hit));
    // The ray starts at z = 5 and moves 10 units for each step of its parameter, so it meets z = 0
    // at 0.5. The distance is given in world units, 0.5 * 10 = 5, and the stored direction is
    // normalised.
    EXPECT_FLOAT_EQ(hit, 0.5f);
    EXPECT_FLOAT_EQ(result.distance, 5.0f);
    EXPECT_EQ(result.node, t.ptr);
    EXPECT_EQ(result.direction[2], -1.0f);
    // "AB" covers y from 0 to 8 when bottom aligned, so a ray at y = 10 passes over it.
    const float above[3] = {4, 10, 5};
    EXPECT_FALSE(t->pick(-1, above, direction, &result, nullptr, 0, &hit));
}

TEST_F(Text3DTest, ADuplicateSharesFontAndTextAndCopiesTheAppearance) {
    core::Ref<Text3D> t = textOf("AB");
    t->appearance = new render::Appearance();
    t->font = font;
    t->color = 0x12345678;
    t->horizontalAlignment = Text3D::ALIGN_RIGHT;
    draw(t);
    core::Ref<Text3D> copy = static_cast<Text3D*>(t->duplicate());
    EXPECT_EQ(copy->font.ptr, font);
    EXPECT_EQ(copy->text.element.ptr, t->text.element.ptr);
    ASSERT_TRUE(copy->appearance);
    EXPECT_NE(copy->appearance.ptr, t->appearance.ptr);
    EXPECT_EQ(copy->color, 0x12345678u);
    EXPECT_EQ(copy->horizontalAlignment, Text3D::ALIGN_RIGHT);
    // The outline isn't copied: the duplicate can't be picked by a layout it never had.
    for (int c : copy->corners)
        EXPECT_EQ(c, 0);

    core::Vector<render::Object3D*> references;
    core::Ref<Text3D> plain = textOf("A");
    // The built-in font is reported as a reference even though no font was set on this text.
    EXPECT_EQ(plain->getReferences(&references), 1);
    EXPECT_EQ(references[0], font);
}

} // namespace
