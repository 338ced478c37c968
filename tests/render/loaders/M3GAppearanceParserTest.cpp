/*
 * Builds small M3G files in memory and checks which render objects the loader makes from
 * appearance, image, texture, background and animation records, and which message it gives for a
 * record it refuses. A test adds records to an M3GBuilder, passes the index that add returned to a
 * later record that refers to it, and calls load, after which the fixture's objects holds the
 * roots. Refused records go through errorOf, which yields the exception's message. Many table rows
 * hold several wrong fields at once, so they also pin the order of the loader's checks. One test
 * calls the keyframe validation directly, without a file.
 */
#include "M3GFixture.h"

#include "headless/HeadlessTexture2D.h"
#include "render/AnimationController.h"
#include "render/AnimationTrack.h"
#include "render/Appearance.h"
#include "render/Background.h"
#include "render/CompositingMode.h"
#include "render/Fog.h"
#include "render/Group.h"
#include "render/Image2D.h"
#include "render/KeyframeSequence.h"
#include "render/Material.h"
#include "render/PolygonMode.h"
#include "render/Texture2D.h"
#include "render/loaders/M3G_Loader.h"

#include <vector>

using namespace loader_test;

namespace {

typedef M3GScenes S;

class M3GAppearanceParserTest : public M3GFixture {
protected:
    // The error of a file holding the one record.
    std::string errorOfRecord(int type, const M3GRecord& record) {
        // The record is the file's only object, so a reference in it has to be 0 or it would point
        // at nothing the test added.
        M3GBuilder file;
        file.add(type, record);
        return errorOf(file);
    }
};

TEST_F(M3GAppearanceParserTest, AppearancesHoldEveryComponent) {
    M3GBuilder file;
    // One RGB pixel needs exactly three bytes; any other count would be refused for its pixel data
    // size.
    uint32_t image = file.add(M3GScenes::IMAGE2D, S::image(99, 1, 1, {1, 2, 3}));
    uint32_t texture = file.add(M3GScenes::TEXTURE2D, S::texture(image));
    uint32_t compositing = file.add(M3GScenes::COMPOSITING_MODE, S::compositingMode(64));
    uint32_t fog = file.add(M3GScenes::FOG, S::linearFog(1, 2));
    uint32_t polygon = file.add(M3GScenes::POLYGON_MODE, S::polygonMode());
    uint32_t material = file.add(M3GScenes::MATERIAL, S::material());
    // The layer is a signed byte: 0xC1 is 193 - 256 = -63, the lowest layer accepted. The same
    // texture index is given to both units on purpose, to see that it resolves to one object.
    file.add(M3GScenes::APPEARANCE,
             S::appearance(0xC1, compositing, fog, polygon, material, {texture, texture}));
    // An empty first unit: the texture keeps the second.
    file.add(M3GScenes::APPEARANCE, S::appearance(0x3F, 0, 0, 0, 0, {0, texture}));
    load(file);
    // Only the two appearances are roots. The image, the texture and the state objects are each
    // referred to by another record, so they are reached through it and not listed.
    ASSERT_EQ(2, objects.size);
    render::Appearance* full = root<render::Appearance>(0);
    ASSERT_NE(nullptr, full);
    EXPECT_EQ(-63, full->layer);
    EXPECT_NE(nullptr, full->compositingMode.get());
    EXPECT_NE(nullptr, full->fog.get());
    EXPECT_NE(nullptr, full->polygonMode.get());
    EXPECT_NE(nullptr, full->material.get());
    ASSERT_EQ(2, full->textures.size);
    // Pointer equality shows that an index used twice gives one shared object and not two copies.
    EXPECT_EQ(full->textures[0].get(), full->textures[1].get());

    // 0x3F is 63, the highest layer accepted. The index 0 stands for no object, so each component
    // left at 0 must come out null.
    render::Appearance* sparse = root<render::Appearance>(1);
    EXPECT_EQ(63, sparse->layer);
    EXPECT_EQ(nullptr, sparse->compositingMode.get());
    EXPECT_EQ(nullptr, sparse->material.get());
    ASSERT_EQ(2, sparse->textures.size);
    // The empty unit has to stay in the array. If the loader dropped it, the texture would move
    // from unit 1 to unit 0.
    EXPECT_EQ(nullptr, sparse->textures[0].get());
    EXPECT_EQ(full->textures[0].get(), sparse->textures[1].get());

    // One step outside the range on either side: 0xC0 is 192 - 256 = -64, and 0x40 is 64.
    EXPECT_EQ("Appearance layer is not correct.", errorOfRecord(M3GScenes::APPEARANCE, S::appearance(0xC0)));
    EXPECT_EQ("Appearance layer is not correct.", errorOfRecord(M3GScenes::APPEARANCE, S::appearance(0x40)));
}

TEST_F(M3GAppearanceParserTest, StateObjectsTakeTheirFields) {
    M3GBuilder file;
    // The second argument is the alpha threshold as a byte. It is divided by 256 and not by 255,
    // so 128 gives exactly 0.5 and 255 gives 255 / 256, just short of 1.
    file.add(M3GScenes::COMPOSITING_MODE, S::compositingMode(66, 128));
    file.add(M3GScenes::COMPOSITING_MODE, S::compositingMode(68, 255));
    file.add(M3GScenes::FOG, S::linearFog(1.5f, 20));
    // Mode 80 is followed by a density alone, where a linear fog carries its two distances. The
    // record is written by hand to end right after that one float.
    file.add(M3GScenes::FOG, M3GRecord().object3D().rgb(1, 2, 3).byte(80).f32(0.25f));
    file.add(M3GScenes::POLYGON_MODE, S::polygonMode(162, 164, 169));
    // The argument is the diffuse colour in the order red, green, blue, alpha. The object keeps
    // alpha in the top byte, so 0x10203040 is expected back as 0x40102030.
    file.add(M3GScenes::MATERIAL, S::material(0x10203040u));
    load(file);
    // Nothing here refers to anything else, so all six objects are roots, in the order they were
    // added. The indices given to root below rely on that order.
    ASSERT_EQ(6, objects.size);

    render::CompositingMode* blend = root<render::CompositingMode>(0);
    EXPECT_EQ(66, blend->blending);
    EXPECT_EQ(0.5f, blend->alphaThreshold);
    EXPECT_TRUE(blend->depthTest);
    EXPECT_FALSE(blend->alphaWrite);
    EXPECT_EQ(0.5f, blend->depthOffsetFactor);
    EXPECT_EQ(2.0f, blend->depthOffsetUnits);
    // The fraction is exact in a float because the divisor is a power of two, so plain equality is
    // enough.
    EXPECT_EQ(255.0f / 256.0f, root<render::CompositingMode>(1)->alphaThreshold);

    render::Fog* linear = root<render::Fog>(2);
    EXPECT_EQ(render::Fog::LINEAR, linear->mode);
    // Colours without an alpha byte are expected with zero in the top byte, here and for the
    // material's ambient, emissive and specular colours.
    EXPECT_EQ(0x00102030u, linear->color);
    EXPECT_EQ(1.5f, linear->nearDistance);
    EXPECT_EQ(20.0f, linear->farDistance);
    // A linear record has no density, so the object must hold its default of 1. The exponential
    // fog below likewise keeps both distances at 0, which shows that neither kind reads the
    // other's fields.
    EXPECT_EQ(1.0f, linear->density);
    render::Fog* exponential = root<render::Fog>(3);
    EXPECT_EQ(render::Fog::EXPONENTIAL, exponential->mode);
    EXPECT_EQ(0.25f, exponential->density);
    EXPECT_EQ(0.0f, exponential->nearDistance);
    EXPECT_EQ(0.0f, exponential->farDistance);

    render::PolygonMode* polygon = root<render::PolygonMode>(4);
    EXPECT_EQ(162, polygon->culling);
    EXPECT_EQ(164, polygon->shading);
    EXPECT_EQ(169, polygon->winding);
    EXPECT_TRUE(polygon->twoSidedLighting);
    EXPECT_FALSE(polygon->localCameraLighting);
    EXPECT_TRUE(polygon->perspectiveCorrection);

    render::Material* material = root<render::Material>(5);
    EXPECT_EQ(0x00112233u, material->ambientColor);
    EXPECT_EQ(0x40102030u, material->diffuseColor);
    EXPECT_EQ(0x00010203u, material->emissiveColor);
    EXPECT_EQ(0x00445566u, material->specularColor);
    EXPECT_EQ(8.0f, material->shininess);
    EXPECT_TRUE(material->vertexColorTracking);
}

TEST_F(M3GAppearanceParserTest, StateObjectRecordsAreChecked) {
    // Each row breaks one field of a record. Values such as 63 and 69 for blending lie beside
    // accepted ones (64, 66 and 68 load in the tests above), so a bound moved by one is noticed.
    // The fog row with mode 82 stops at the mode byte, so the mode has to be refused without
    // needing any field after it. Both zero and -1 are refused as densities, since the density
    // must be greater than zero.
    struct Case {
        const char* name;
        int type;
        M3GRecord record;
        const char* message;
    } cases[] = {
        {"blending 69", M3GScenes::COMPOSITING_MODE, S::compositingMode(69),
         "CompositingMode blending mode is not correct."},
        {"blending 63", M3GScenes::COMPOSITING_MODE, S::compositingMode(63),
         "CompositingMode blending mode is not correct."},
        {"fog mode 82", M3GScenes::FOG, M3GRecord().object3D().rgb(1, 2, 3).byte(82),
         "Fog mode must be render::Fog::EXPONENTIAL or render::Fog::LINEAR."},
        {"zero density", M3GScenes::FOG, M3GRecord().object3D().rgb(1, 2, 3).byte(80).f32(0),
         "Exponential fog density not greater than zero."},
        {"negative density", M3GScenes::FOG, M3GRecord().object3D().rgb(1, 2, 3).byte(80).f32(-1),
         "Exponential fog density not greater than zero."},
        {"culling 163", M3GScenes::POLYGON_MODE, S::polygonMode(163),
         "Polygon mode culling not correct value."},
        {"shading 166", M3GScenes::POLYGON_MODE, S::polygonMode(160, 166),
         "Polygon mode shading not correct value."},
        {"winding 170", M3GScenes::POLYGON_MODE, S::polygonMode(160, 165, 170),
         "Polygon mode winding not correct value."},
        {"background mode X 34", M3GScenes::BACKGROUND,
         M3GRecord()
             .object3D()
             .rgba(0, 0, 0, 0)
             .u32(0)
             .byte(34)
             .byte(32)
             .i32(0)
             .i32(0)
             .i32(0)
             .i32(0)
             .boolean(true)
             .boolean(true),
         "Background image mode X is not valid enum value."},
        {"background mode Y 31", M3GScenes::BACKGROUND,
         M3GRecord()
             .object3D()
             .rgba(0, 0, 0, 0)
             .u32(0)
             .byte(33)
             .byte(31)
             .i32(0)
             .i32(0)
             .i32(0)
             .i32(0)
             .boolean(true)
             .boolean(true),
         "Background image mode Y is not valid enum value."},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message; without it every row would fail at the same line
        // with no hint which one it was.
        SCOPED_TRACE(c.name);
        // The right side is a std::string, so this compares the text and not the pointers.
        EXPECT_EQ(c.message, errorOfRecord(c.type, c.record));
    }
}

TEST_F(M3GAppearanceParserTest, BackgroundsWithAnImageCropTheWholeImage) {
    M3GBuilder file;
    // Three by two pixels of four bytes make the 24 bytes given.
    uint32_t image = file.add(M3GScenes::IMAGE2D, S::image(100, 3, 2, Bytes(24, 7)));
    // The colour goes in as red, green, blue, alpha and comes out with alpha on top: 0x11223344
    // becomes 0x44112233.
    file.add(M3GScenes::BACKGROUND, S::background(image, 0x11223344u));
    file.add(M3GScenes::BACKGROUND, S::background(0));
    load(file);
    ASSERT_EQ(2, objects.size);
    render::Background* pictured = root<render::Background>(0);
    EXPECT_EQ(0x44112233u, pictured->color);
    ASSERT_NE(nullptr, pictured->image.get());
    // The crop in the record is not used when there is an image: the rectangle becomes the whole
    // image, from 0 and 3 by 2 in size. The background without an image, made by the same helper,
    // keeps the record's 1, 2, 3, 4.
    EXPECT_EQ(0, pictured->cropX);
    EXPECT_EQ(3, pictured->cropWidth);
    EXPECT_EQ(2, pictured->cropHeight);
    EXPECT_EQ(render::Background::BORDER, pictured->imageModeX);
    EXPECT_EQ(render::Background::REPEAT, pictured->imageModeY);
    render::Background* plain = root<render::Background>(1);
    EXPECT_EQ(nullptr, plain->image.get());
    EXPECT_EQ(1, plain->cropX);
    EXPECT_EQ(2, plain->cropY);
    EXPECT_EQ(3, plain->cropWidth);
    EXPECT_EQ(4, plain->cropHeight);
    EXPECT_TRUE(plain->colorClearEnabled);
    EXPECT_TRUE(plain->depthClearEnabled);
}

TEST_F(M3GAppearanceParserTest, ImagesHoldExactlyTheirPixels) {
    M3GBuilder file;
    // A mutable image carries no pixels in its record, so the loader must supply them: 4 * 4 * 3 =
    // 48 zero bytes.
    file.add(M3GScenes::IMAGE2D, S::mutableImage(99, 4, 4));
    file.add(M3GScenes::IMAGE2D, S::image(99, 2, 1, {1, 2, 3, 4, 5, 6}));
    // Two palette entries of four bytes; the palette is padded, never read past.
    file.add(M3GScenes::IMAGE2D, S::image(100, 2, 1, {1, 0}, {10, 11, 12, 13, 20, 21, 22, 23}));
    // The indexed image is expanded while loading. Its indices 1, 0 pick the second entry and then
    // the first, so its pixels are 20 to 23 followed by 10 to 13.
    load(file);
    ASSERT_EQ(3, objects.size);
    render::Image2D* blank = root<render::Image2D>(0);
    EXPECT_EQ(render::Image2D::RGB, blank->format);
    EXPECT_EQ(Bytes(48, 0), Bytes(blank->pixels, blank->pixels + 48));
    render::Image2D* rgb = root<render::Image2D>(1);
    // The inner parentheses are needed: the preprocessor would otherwise split the braced list at
    // its commas into extra macro arguments.
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6}), Bytes(rgb->pixels, rgb->pixels + 6));
    render::Image2D* indexed = root<render::Image2D>(2);
    EXPECT_EQ((Bytes{20, 21, 22, 23, 10, 11, 12, 13}), Bytes(indexed->pixels, indexed->pixels + 8));
    ASSERT_NE(nullptr, indexed->palette);
    // The stored palette has room for 256 entries of four bytes. The two given entries fill bytes
    // 0 to 7, so byte 8 is the first of the padding and byte 255 * 4 + 3 = 1023 the last; both
    // must be zero.
    EXPECT_EQ(0, indexed->palette[8]);
    EXPECT_EQ(0, indexed->palette[255 * 4 + 3]);
}

TEST_F(M3GAppearanceParserTest, ImageRecordsAreChecked) {
    // 771 bytes are a whole number of three-byte entries, so this palette can fail only for having
    // more than 256 of them.
    Bytes palette257(257 * 3, 1);
    // Sizes miss by the smallest step: 2 by 2 RGB needs 12 bytes and gets 11, one RGBA pixel needs
    // 4 and gets 5, and 2 by 2 indices need 4 and get 3. With a palette the pixel array holds one
    // index per pixel, whatever the format. Four palette bytes are not a multiple of three, and
    // index 2 is one past a palette of two entries. A side of 2^32 - 1 would turn into -1 in a
    // signed 32-bit integer, so it must be refused as a size before it is used.
    struct Case {
        const char* name;
        M3GRecord record;
        const char* message;
    } cases[] = {
        {"format 98", S::image(98, 1, 1, {1, 2}), "Unsuported image format."},
        {"format 96", S::mutableImage(96, 1, 1), "Unsuported image format."},
        {"immutable without pixels", S::image(99, 1, 1, {}), "No pixels specified for immutable object"},
        {"no width", S::mutableImage(99, 0, 4), "Image size out of range."},
        {"no height", S::image(99, 1, 0, {1, 2, 3}), "Image size out of range."},
        {"width above 16384", S::mutableImage(100, 16385, 1), "Image size out of range."},
        {"height above 16384", S::image(99, 1, 16385, {1, 2, 3}), "Image size out of range."},
        {"side of 2^32 - 1", S::mutableImage(99, 0xFFFFFFFFu, 2), "Image size out of range."},
        {"short pixel array", S::image(99, 2, 2, Bytes(11, 0)), "Image pixel data size not correct."},
        {"long pixel array", S::image(100, 1, 1, Bytes(5, 0)), "Image pixel data size not correct."},
        {"short index array", S::image(99, 2, 2, {0, 0, 0}, {1, 2, 3}), "Image pixel data size not correct."},
        {"palette of part entries", S::image(99, 1, 1, {0}, {1, 2, 3, 4}), "Image palette size not correct."},
        {"palette of 257 entries", S::image(99, 1, 1, {0}, palette257), "Image palette size not correct."},
        {"index past the palette", S::image(99, 2, 1, {0, 2}, {1, 2, 3, 4, 5, 6}),
         "Image palette index out of range."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.message, errorOfRecord(M3GScenes::IMAGE2D, c.record));
    }
    // 16384 is a side an image may have.
    M3GBuilder wide;
    // Exactly at the limit, the counterpart of the 16385 rows above; the pixel array has to be the
    // full 16384 * 3 bytes or the size check would refuse it.
    wide.add(M3GScenes::IMAGE2D, S::image(99, 16384, 1, Bytes(16384 * 3, 9)));
    load(wide);
    EXPECT_EQ(1, objects.size);
}

TEST_F(M3GAppearanceParserTest, TexturesComeFromTheEnginesRendererWithTheirImage) {
    M3GBuilder file;
    uint32_t image = file.add(M3GScenes::IMAGE2D, S::image(99, 3, 2, Bytes(18, 5)));
    // The arguments after the image are wrapping S, wrapping T, blending, level filter and image
    // filter. All five differ, so two fields read in the wrong order would show up below.
    file.add(M3GScenes::TEXTURE2D, S::texture(image, 240, 241, 227, 209, 210));
    load(file);
    ASSERT_EQ(1, objects.size);
    // The cast succeeds only if the texture was created as the headless renderer's own class,
    // which is what lets the test see the upload count and the allocated size.
    auto* texture = dynamic_cast<headless::HeadlessTexture2D*>(objects[0].get());
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(renderer.get(), texture->graphics);
    ASSERT_NE(nullptr, texture->image.get());
    EXPECT_EQ(3, texture->width);
    // The width of 3 is rounded up to the next power of two for storage, while width itself stays
    // that of the image.
    EXPECT_EQ(4, texture->allocatedWidth);
    // Loading must hand the image to the texture exactly once; a second upload would be wasted
    // work that no other check here notices.
    EXPECT_EQ(1, texture->uploads);
    EXPECT_EQ(0x00804020u, texture->blendColor);
    EXPECT_EQ(227, texture->blending);
    EXPECT_EQ(240, texture->wrappingS);
    EXPECT_EQ(241, texture->wrappingT);
    EXPECT_EQ(209, texture->levelFilter);
    EXPECT_EQ(210, texture->imageFilter);
}

TEST_F(M3GAppearanceParserTest, TextureRecordsAreCheckedInOrder) {
    // The rows fix the order of the checks: missing image, level filter, image filter, wrapping S,
    // wrapping T, blending. A row gets its early fields right and leaves later ones wrong, so the
    // message shows which check ran first. For example, wrapping S 242 comes with blending 229,
    // and the wrapping must be the one reported. The last row has valid fields throughout, so only
    // the kind of the referenced object can fail.
    struct Case {
        const char* name;
        uint32_t image;
        unsigned wrapS, wrapT, blending, levelFilter, imageFilter;
        const char* message;
    } cases[] = {
        {"no image, nothing else right", 0, 0, 0, 0, 0, 0, "No image set for texture."},
        {"level filter 207", 2, 0, 0, 0, 207, 0, "Unknown level filter."},
        {"image filter 211", 2, 0, 0, 0, 208, 211, "Unknown image filter."},
        {"wrapping S 242 before the blending", 2, 242, 0, 229, 208, 208, "Unknown s-wrapping type."},
        {"wrapping T 239", 2, 240, 239, 229, 208, 208, "Unknown t-wrapping type."},
        {"blending 229", 2, 240, 240, 229, 210, 209, "Unknown blending type."},
        {"blending 223", 2, 241, 241, 223, 210, 209, "Unknown blending type."},
        {"an index that is no image", 3, 241, 241, 228, 210, 209, "Referenced object is not correct type."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        M3GBuilder file;
        // The first object added has index 2, which the rows use as the image. The material after
        // it gets index 3, an object that exists but is no image.
        file.add(M3GScenes::IMAGE2D, S::image(99, 1, 1, {1, 2, 3}));
        file.add(M3GScenes::MATERIAL, S::material());
        file.add(M3GScenes::TEXTURE2D,
                 S::texture(c.image, c.wrapS, c.wrapT, c.blending, c.levelFilter, c.imageFilter));
        EXPECT_EQ(c.message, errorOf(file));
    }
}

TEST_F(M3GAppearanceParserTest, AnimationControllersKeepTheirIntervalSpeedAndWeight) {
    M3GBuilder file;
    // The values sit on the edge of what is accepted: a weight of 0, an interval that starts and
    // ends at 50, and a negative reference world time. The fields follow in the order in which
    // they are checked below, except that the interval comes before the two reference times.
    file.add(M3GScenes::ANIMATION_CONTROLLER,
             M3GRecord().object3D().f32(2).f32(0).i32(50).i32(50).f32(1.5f).i32(-7));
    load(file);
    auto* controller = root<render::AnimationController>();
    ASSERT_NE(nullptr, controller);
    EXPECT_EQ(2.0f, controller->speed);
    EXPECT_EQ(0.0f, controller->weight);
    EXPECT_EQ(50, controller->activeIntervalStart);
    EXPECT_EQ(50, controller->activeIntervalEnd);
    EXPECT_EQ(1.5f, controller->referenceSequenceTime);
    EXPECT_EQ(-7, controller->referenceWorldTime);

    EXPECT_EQ("AnimationController start time is greater than end time.",
              errorOfRecord(M3GScenes::ANIMATION_CONTROLLER, S::animationController(1, 1, 100, 50)));
    // An end of -1 is a second way to get a start above the end, and shows that the times are
    // compared as signed numbers. Read as unsigned, -1 would be the largest value and pass.
    EXPECT_EQ("AnimationController start time is greater than end time.",
              errorOfRecord(M3GScenes::ANIMATION_CONTROLLER, S::animationController(1, 1, 0, -1)));
    EXPECT_EQ("AnimationController weight less than 0.",
              errorOfRecord(M3GScenes::ANIMATION_CONTROLLER, S::animationController(1, -0.5f, 0, 1)));
}

// A KeyframeSequence record made field by field.
struct Sequence {
    // The defaults describe a valid sequence: two keyframes of three float components at times 0
    // and 10, with a valid range over both. A test changes only the fields it wants wrong.
    unsigned interpolation = 176, repeatMode = 192, encoding = 0;
    uint32_t duration = 100, first = 0, last = 1, components = 3, keyframes = 2;
    std::vector<uint32_t> times = {0, 10};

    // Writes the fields in file order and then a body that fits the encoding, so that a changed
    // count still gives a record of matching length. With the defaults the body is 2 * (4 + 3 * 4)
    // = 32 bytes.
    M3GRecord record() const {
        M3GRecord r;
        r.object3D().byte(interpolation).byte(repeatMode).byte(encoding).u32(duration).u32(first).u32(last);
        r.u32(components).u32(keyframes);
        // The quantised encodings put a bias and a scale for each component ahead of the
        // keyframes, hence twice the component count. All of them are 1, as the checks here do not
        // look at the values.
        if (encoding == 1 || encoding == 2)
            for (uint32_t c = 0; c < 2 * components; ++c)
                r.f32(1);
        // An encoding above 2 has no known layout, so nothing is written after the counts.
        if (encoding <= 2)
            for (uint32_t k = 0; k < keyframes; ++k) {
                // A keyframe count larger than the list of times is padded with 0 and never reads
                // past the vector.
                r.u32(k < times.size() ? times[k] : 0);
                // Encoding 0 stores a component as a float, 1 as a byte and 2 as a 16-bit word.
                for (uint32_t c = 0; c < components; ++c)
                    encoding == 0 ? r.f32(0.5f) : encoding == 1 ? r.byte(1) : r.u16(1);
            }
        return r;
    }
};

TEST_F(M3GAppearanceParserTest, KeyframeSequencesAreCheckedInOrder) {
    // Takes a function that spoils some fields and returns the finished record. Each call starts
    // from a fresh Sequence, so no change leaks from one row to the next.
    auto with = [](auto change) {
        Sequence s;
        change(s);
        return s.record();
    };
    // The rows follow the order of the checks: keyframe count, component count, interpolation,
    // repeat mode, duration, encoding, the limit of 16 components, the four components that slerp
    // and squad need, valid range, and keyframe times. Where a row breaks a second field, that
    // field belongs to a later check, so its message must not appear. The duration 0x80000000 has
    // the sign bit set and reads as a negative 32-bit integer. With two keyframes the last valid
    // index is 1, so 2 is the first value out of range.
    struct Case {
        const char* name;
        M3GRecord record;
        const char* message;
    } cases[] = {
        {"no keyframes, nothing else right",
         with([](Sequence& s) { s.keyframes = 0, s.components = 0, s.interpolation = 0, s.repeatMode = 0; }),
         "Keyframe count is less than or equal to zero in KeyframeSequence."},
        {"no components", with([](Sequence& s) { s.components = 0, s.interpolation = 0; }),
         "Component count is less than or equal to zero in KeyframeSequence."},
        {"interpolation 175", with([](Sequence& s) { s.interpolation = 175, s.repeatMode = 0; }),
         "Invalid interpolation type in KeyframeSequence."},
        {"interpolation 181", with([](Sequence& s) { s.interpolation = 181; }),
         "Invalid interpolation type in KeyframeSequence."},
        {"repeat mode 194", with([](Sequence& s) { s.repeatMode = 194, s.duration = 0x80000000u; }),
         "Invalid repeat mode in KeyframeSequence."},
        {"negative duration", with([](Sequence& s) { s.duration = 0x80000000u, s.components = 17; }),
         "Duration less than zero in KeyframeSequence."},
        {"encoding 3", with([](Sequence& s) { s.encoding = 3, s.components = 17; }),
         "Unknown KeyframeSequence encoding."},
        {"17 components", with([](Sequence& s) { s.components = 17, s.interpolation = 177; }),
         "Component count is greater than 16 in KeyframeSequence."},
        {"slerp of three", with([](Sequence& s) { s.interpolation = 177; }),
         "Component count is not 4 for SLERP or SQUAD interpolation in KeyframeSequence."},
        {"squad of five", with([](Sequence& s) { s.interpolation = 179, s.components = 5, s.encoding = 2; }),
         "Component count is not 4 for SLERP or SQUAD interpolation in KeyframeSequence."},
        {"range starts past the keyframes", with([](Sequence& s) { s.first = 2; }),
         "Valid range is outside the keyframes in KeyframeSequence."},
        {"range ends past the keyframes", with([](Sequence& s) { s.last = 2, s.encoding = 1; }),
         "Valid range is outside the keyframes in KeyframeSequence."},
        {"times going back", with([](Sequence& s) {
             // One unit backwards is enough to fail; the loop after the table shows that equal
             // times still load.
             s.times = {10, 9};
         }),
         "Keyframe times decrease in KeyframeSequence."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.message, errorOfRecord(M3GScenes::KEYFRAME_SEQUENCE, c.record));
    }
    // Two keyframes at the same time are accepted in each encoding, which also proves that the
    // records built above are valid when nothing is changed in them but the encoding and the
    // times.
    for (unsigned encoding : {0u, 1u, 2u}) {
        SCOPED_TRACE(encoding);
        M3GBuilder file;
        file.add(M3GScenes::KEYFRAME_SEQUENCE, with([&](Sequence& s) {
                     s.encoding = encoding, s.times = {5, 5};
                 }));
        load(file);
        EXPECT_EQ(1, objects.size);
    }
}

// The record checks that no file can fail: the reader fills only its own
// encoding's keyframes, each with the record's components.
TEST_F(M3GAppearanceParserTest, KeyframeValidationChecksTheRecordsVectors) {
    // The record below always declares two keyframes of three components, and each row makes its
    // vectors disagree with that. The first three rows fill a vector that belongs to another
    // encoding, the next three hold one or three keyframes in place of two, and the last three
    // give a keyframe 2, 4 or 1 values in place of 3.
    struct Case {
        unsigned encoding;
        int floats, bytes, words, components;
        const char* message;
    } cases[] = {
        {0, 2, 1, 0, 3, "Other encoding arrays have values when encoding is 0 in KeyframeSequence."},
        {1, 0, 2, 1, 3, "Other encoding arrays have values when encoding is 1 in KeyframeSequence."},
        {2, 1, 0, 2, 3, "Other encoding arrays have values when encoding is 2 in KeyframeSequence."},
        {0, 1, 0, 0, 3,
         "Keyframe count did not matched in Keyframe sequence (encoding 0). Possible bug in Movra3D."},
        {1, 0, 3, 0, 3,
         "Keyframe count did not matched in Keyframe sequence (encoding 1). Possible bug in Movra3D."},
        {2, 0, 0, 1, 3,
         "Keyframe count did not matched in Keyframe sequence (encoding 2). Possible bug in Movra3D."},
        {0, 2, 0, 0, 2,
         "Component count did not matched in keyframe sequence values array (encoding 0). Possible bug in "
         "Movra3D."},
        {1, 0, 2, 0, 4,
         "Component count did not matched in keyframe sequence values array (encoding 1). Possible bug in "
         "Movra3D."},
        {2, 0, 0, 2, 1,
         "Component count did not matched in keyframe sequence values array (encoding 2). Possible bug in "
         "Movra3D."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Filled by hand because the validation is called without a reader. Interpolation, repeat
        // mode and counts must be valid here, or an earlier check would hide the message under
        // test.
        render::M3G_KeyframeSequenceRecord record;
        record.interpolation = 176;
        record.repeatMode = 192;
        record.encoding = static_cast<unsigned char>(c.encoding);
        record.componentCount = 3;
        record.keyframeCount = 2;
        record.float32Keyframes.resize(c.floats);
        record.byteKeyframes.resize(c.bytes);
        record.uint16Keyframes.resize(c.words);
        // Every keyframe in use gets the row's component count, so a row meant to fail on the
        // number of keyframes has no second fault in their values.
        for (int k = 0; k < c.floats; ++k)
            record.float32Keyframes[k].values.setSize(c.components);
        for (int k = 0; k < c.bytes; ++k)
            record.byteKeyframes[k].values.setSize(c.components);
        for (int k = 0; k < c.words; ++k)
            record.uint16Keyframes[k].values.setSize(c.components);
        EXPECT_EQ(c.message,
                  messageOf(ioMessage([&] { render::M3G_Loader::validateKeyframeSequence(record); })));
    }
}

TEST_F(M3GAppearanceParserTest, QuantisedKeyframesScaleFromTheirBias) {
    M3GBuilder file;
    M3GRecord bytes;
    // One component with bias 1 and scale 2. A byte is taken as a fraction of 255, so 255 gives 1
    // + 2 * 255 / 255 = 3 and 0 gives the bias itself, 1.
    bytes.object3D().byte(176).byte(192).byte(1).u32(10).u32(0).u32(1).u32(1).u32(2).f32(1).f32(2);
    bytes.u32(0).byte(255).u32(10).byte(0);
    file.add(M3GScenes::KEYFRAME_SEQUENCE, bytes);
    M3GRecord words;
    // The same bias and scale with 16-bit values, where 65535 is the full fraction and again gives
    // 3. A single keyframe with a valid range from 0 to 0 is the smallest sequence accepted.
    words.object3D().byte(176).byte(193).byte(2).u32(10).u32(0).u32(0).u32(1).u32(1).f32(1).f32(2);
    words.u32(0).u16(65535);
    file.add(M3GScenes::KEYFRAME_SEQUENCE, words);
    load(file);
    ASSERT_EQ(2, objects.size);
    auto* byteSequence = root<render::KeyframeSequence>(0);
    ASSERT_NE(nullptr, byteSequence);
    EXPECT_EQ(2, byteSequence->getKeyframeCount());
    // Exact equality holds because both ends of the range, fraction 1 and fraction 0, are free of
    // rounding here.
    EXPECT_EQ(3.0f, byteSequence->getKeyframeValues(0)[0]);
    EXPECT_EQ(1.0f, byteSequence->getKeyframeValues(1)[0]);
    EXPECT_EQ(10, byteSequence->keyTimes[1].time);
    EXPECT_EQ(render::KeyframeSequence::CONSTANT, byteSequence->repeatMode);
    EXPECT_EQ(10, byteSequence->duration);
    EXPECT_EQ(1, byteSequence->validRangeLast);
    auto* wordSequence = root<render::KeyframeSequence>(1);
    EXPECT_EQ(3.0f, wordSequence->getKeyframeValues(0)[0]);
    EXPECT_EQ(render::KeyframeSequence::LOOP, wordSequence->repeatMode);
}

TEST_F(M3GAppearanceParserTest, LoopOfDurationZeroAnimatesWithoutDividing) {
    M3GBuilder file;
    // Repeat mode 193 is a loop, and the argument after it is the duration, 0. Wrapping a time
    // into a loop normally takes a remainder by the duration, which for integers is undefined when
    // that is zero.
    uint32_t sequence =
        file.add(M3GScenes::KEYFRAME_SEQUENCE, S::keyframes(176, 193, 0, 3, {0, 10}, {1, 2, 3, 4, 5, 6}));
    uint32_t controller = file.add(M3GScenes::ANIMATION_CONTROLLER, S::animationController());
    uint32_t track = file.add(M3GScenes::ANIMATION_TRACK, S::animationTrack(sequence, controller, 275));
    // The group refers to the track, and the track to the sequence and the controller, so the
    // group is the only root and animating it reaches the whole chain.
    file.add(M3GScenes::GROUP, M3GRecord().object3D(0, {track}).noTransform().node().u32Array({}));
    load(file);
    render::Group* group = root<render::Group>();
    ASSERT_NE(nullptr, group);
    // Tries the start, a time between the two keyframes and one far behind them. The value is read
    // only after the last call.
    for (int time : {0, 5, 12345})
        group->animate(time);
    // The first keyframe holds 1, 2, 3 and the second 4, 5, 6, so 1 means that the sequence stays
    // on its first keyframe.
    EXPECT_EQ(1.0f, group->translation.x);
}

TEST_F(M3GAppearanceParserTest, AnimationTracksMustFitTheirProperty) {
    // Property numbers run from 256 to 276, and 255 and 277 are refused on either side. The rest
    // pairs properties with component counts. Some take one count, as 275 takes 3, and some take
    // two that are not neighbours: 270 accepts 1 and 3 but not 2, and 259 accepts 2 and 4 but not
    // 3. A check for a minimum or a range would therefore let wrong sequences through.
    struct Case {
        unsigned property;
        unsigned components;
        unsigned interpolation;
        const char* message;
    } cases[] = {
        {255, 1, 176, "Invalid target property ID value in AnimationTrack."},
        {277, 1, 176, "Invalid target property ID value in AnimationTrack."},
        {256, 1, 176, "<no IOException>"},
        {276, 1, 176, "<no IOException>"},
        {275, 3, 176, "<no IOException>"},
        {275, 1, 176, "KeyframeSequence component count does not fit the property in AnimationTrack."},
        {270, 1, 176, "<no IOException>"},
        {270, 3, 176, "<no IOException>"},
        {270, 2, 176, "KeyframeSequence component count does not fit the property in AnimationTrack."},
        {268, 4, 177, "<no IOException>"},
        {268, 3, 176, "KeyframeSequence component count does not fit the property in AnimationTrack."},
        {258, 3, 176, "<no IOException>"},
        {261, 4, 176, "KeyframeSequence component count does not fit the property in AnimationTrack."},
        {259, 2, 176, "<no IOException>"},
        {259, 4, 176, "<no IOException>"},
        {259, 3, 176, "KeyframeSequence component count does not fit the property in AnimationTrack."},
        {256, 3, 176, "KeyframeSequence component count does not fit the property in AnimationTrack."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.property) + " with " + std::to_string(c.components));
        M3GBuilder file;
        // Two keyframes of the given number of components. The sequence must be valid by itself,
        // so that an error can only come from how it fits the property.
        std::vector<float> values(2 * c.components, 0.5f);
        uint32_t sequence = file.add(M3GScenes::KEYFRAME_SEQUENCE,
                                     S::keyframes(c.interpolation, 192, 10, c.components, {0, 10}, values));
        // The controller index is 0 and several rows still load, so a track may do without a
        // controller.
        file.add(M3GScenes::ANIMATION_TRACK, S::animationTrack(sequence, 0, c.property));
        EXPECT_EQ(c.message, errorOf(file));
    }
    M3GBuilder noSequence;
    // The property is a valid one, which leaves the missing sequence as the only thing to report.
    noSequence.add(M3GScenes::ANIMATION_TRACK, S::animationTrack(0, 0, 256));
    EXPECT_EQ("KeyframeSequence is 0 in AnimationTrack.", errorOf(noSequence));
}

} // namespace
