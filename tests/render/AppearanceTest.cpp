/*
 * Checks how the render state objects count changes, copy themselves, report what they refer to
 * and release images. A table of small setter calls pins down which calls raise
 * modificationCounter, and the test after it shows what duplicate() does to that counter. Later
 * tests assemble an appearance from such parts and follow it through duplicate(), getReferences()
 * and releaseTextureImages(). The last test covers the background, whose copy shares its image,
 * whereas an appearance's copy gets a new texture and image where the source texture has one. Many
 * expectations rest on the default values of a freshly built object.
 */
#include "render/Appearance.h"
#include "render/Background.h"
#include "render/CompositingMode.h"
#include "render/Fog.h"
#include "render/Material.h"
#include "render/PolygonMode.h"

#include "core/EngineGlobals.h"
#include "core/Ref.h"
#include "render/FakeDevice.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <cmath>
#include <functional>

namespace {

using namespace render;

class AppearanceTest : public movra_test::EngineFixture {};

// A setter that compares first leaves the counter alone when the value is already stored. The
// cases named "same" rely on this by passing the default, with the ambient colour as the
// exception: it counts even then.
TEST_F(AppearanceTest, ModificationCountersCountOnlyWhatTheSettersChange) {
    struct Case {
        const char* what;
        std::function<int()> run; // applies a setter to a new object, returns its counter
        int expected;
    };
    // Wraps a setter call in a closure that builds its own object when run, so no case sees
    // changes left by another. The inner lambda copies set, because the std::function passed in is
    // gone once this helper returns.
    auto compositing = [](std::function<void(CompositingMode&)> set) {
        return [set]() {
            core::Ref<CompositingMode> mode = new CompositingMode();
            set(*mode);
            return mode->modificationCounter;
        };
    };
    auto material = [](std::function<void(Material&)> set) {
        return [set]() {
            core::Ref<Material> object = new Material();
            set(*object);
            return object->modificationCounter;
        };
    };
    auto fog = [](std::function<void(Fog&)> set) {
        return [set]() {
            core::Ref<Fog> object = new Fog();
            set(*object);
            return object->modificationCounter;
        };
    };
    auto polygon = [](std::function<void(PolygonMode&)> set) {
        return [set]() {
            core::Ref<PolygonMode> object = new PolygonMode();
            // The starting value is subtracted, so the expected number holds even if construction
            // itself has already raised the counter.
            int before = object->modificationCounter;
            set(*object);
            return object->modificationCounter - before;
        };
    };
    const Case cases[] = {
        {"same blending", compositing([](CompositingMode& m) { m.setBlending(CompositingMode::REPLACE); }),
         0},
        {"new blending", compositing([](CompositingMode& m) { m.setBlending(CompositingMode::ALPHA); }), 1},
        {"blending twice", compositing([](CompositingMode& m) {
             // The first call stores 72 and counts; the second finds 72 already stored, so the
             // total stays at 1.
             m.setBlending(72);
             m.setBlending(72);
         }),
         1},
        {"same depth offset", compositing([](CompositingMode& m) { m.setDepthOffset(0.0f, 0.0f); }), 0},
        {"units only", compositing([](CompositingMode& m) { m.setDepthOffset(0.0f, 2.0f); }), 1},
        {"NaN threshold", compositing([](CompositingMode& m) {
             // NaN compares unequal to everything, itself included. The second call therefore sees
             // a change although the same value is stored, and the total is 2.
             m.setAlphaThreshold(NAN);
             m.setAlphaThreshold(NAN);
         }),
         2},
        {"same write switches", compositing([](CompositingMode& m) {
             // These four switches start out as true, so a new object counts nothing here.
             m.setDepthTestEnable(true);
             m.setDepthWriteEnable(true);
             m.setColorWriteEnable(true);
             m.setAlphaWriteEnable(true);
         }),
         0},
        {"same ambient", material([](Material& m) { m.setAmbientColor(0x00333333u); }), 1},
        {"every colour", material([](Material& m) {
             // The colour setters of Material count per call: three calls give 3.
             m.setDiffuseColor(0xFFCCCCCCu);
             m.setEmissiveColor(0);
             m.setSpecularColor(0);
         }),
         3},
        {"same shininess", material([](Material& m) { m.setShininess(0.0f); }), 0},
        {"tracking on", material([](Material& m) { m.setVertexColorTrackingEnable(true); }), 1},
        {"same linear", fog([](Fog& f) { f.setLinear(0.0f, 1.0f); }), 0},
        {"far only", fog([](Fog& f) { f.setLinear(0.0f, 50.0f); }), 1},
        {"same colour", fog([](Fog& f) { f.setColor(0); }), 0},
        {"new colour", fog([](Fog& f) { f.setColor(0x123456); }), 1},
        {"colour with top byte", fog([](Fog& f) {
             // The colour is stored without its top byte, but the comparison uses the full
             // argument. 0xFF000000 is stored as 0, so the second call again differs from the
             // stored value and counts, giving 2.
             f.setColor(0xFF000000u);
             f.setColor(0xFF000000u);
         }),
         2},
        {"mode", fog([](Fog& f) { f.setMode(Fog::EXPONENTIAL); }), 0},
        {"same density", fog([](Fog& f) { f.setDensity(1.0f); }), 0},
        {"same culling", polygon([](PolygonMode& p) { p.setCulling(PolygonMode::CULL_BACK); }), 0},
        {"culling none", polygon([](PolygonMode& p) { p.setCulling(PolygonMode::CULL_NONE); }), 1},
        {"local camera lighting", polygon([](PolygonMode& p) { p.setLocalCameraLightingEnable(true); }), 1},
    };
    // The table is run in one loop; the label in the message tells which case failed, since
    // EXPECT_EQ lets the loop go on.
    for (const Case& c : cases)
        EXPECT_EQ(c.run(), c.expected) << c.what;

    core::Ref<Fog> f = new Fog();
    // The top byte is dropped on storing, which is what makes the repeated call in the table count
    // twice.
    f->setColor(0xFF123456u);
    EXPECT_EQ(f->color, 0x00123456u);
}

TEST_F(AppearanceTest, StateObjectCopiesTakeTheSettings) {
    core::Ref<CompositingMode> mode = new CompositingMode();
    mode->setBlending(CompositingMode::ALPHA);
    mode->setDepthTestEnable(false);
    // Switching the depth test off and on again counts twice on the source but ends at the
    // default, so the copy has nothing to count for it.
    mode->setDepthTestEnable(true);
    mode->setDepthWriteEnable(false);
    mode->color = 0x80FF0000u;
    mode->setUserID(7);
    core::Ref<CompositingMode> modeCopy = static_cast<CompositingMode*>(mode->duplicate());
    // Blending, depth test off, depth test on and depth write make 4. Assigning color directly and
    // setting the user ID do not count.
    EXPECT_EQ(mode->modificationCounter, 4);
    // The copy counts only the settings that differ from the defaults.
    EXPECT_EQ(modeCopy->modificationCounter, 2);
    EXPECT_EQ(modeCopy->blending, CompositingMode::ALPHA);
    EXPECT_FALSE(modeCopy->depthWrite);
    EXPECT_EQ(modeCopy->color, 0x80FF0000u);
    EXPECT_EQ(modeCopy->userID, 7);

    core::Ref<Material> material = new Material();
    material->setDiffuseColor(0xFF00FF00u);
    material->setShininess(12.0f);
    core::Ref<Material> materialCopy = static_cast<Material*>(material->duplicate());
    // Unlike a copied CompositingMode, a copied Material starts at 0 even though its settings
    // differ from the defaults.
    EXPECT_EQ(materialCopy->modificationCounter, 0);
    EXPECT_EQ(materialCopy->diffuseColor, 0xFF00FF00u);
    EXPECT_EQ(materialCopy->shininess, 12.0f);

    core::Ref<Fog> fog = new Fog();
    fog->setLinear(2.0f, 9.0f);
    fog->setMode(Fog::EXPONENTIAL);
    core::Ref<Fog> fogCopy = static_cast<Fog*>(fog->duplicate());
    // Fog behaves like Material here: the distances arrive in the copy without being counted.
    EXPECT_EQ(fogCopy->modificationCounter, 0);
    EXPECT_EQ(fogCopy->farDistance, 9.0f);
    EXPECT_EQ(fogCopy->mode, Fog::EXPONENTIAL);

    core::Ref<PolygonMode> polygon = new PolygonMode();
    polygon->setWinding(PolygonMode::WINDING_CW);
    polygon->setTwoSidedLightingEnable(true);
    core::Ref<PolygonMode> polygonCopy = static_cast<PolygonMode*>(polygon->duplicate());
    EXPECT_EQ(polygonCopy->winding, PolygonMode::WINDING_CW);
    EXPECT_TRUE(polygonCopy->twoSidedLighting);
}

TEST_F(AppearanceTest, SetTextureGrowsTheUnitListWithEmptyUnits) {
    core::Ref<Appearance> appearance = new Appearance();
    core::Ref<movra_test::FakeTexture> texture = new movra_test::FakeTexture();
    // Writing to index 2 of an empty list makes it three long, with null in slots 0 and 1. Code
    // that walks textures must therefore expect null entries.
    appearance->setTexture(2, texture);
    ASSERT_EQ(appearance->textures.size, 3);
    EXPECT_EQ(appearance->textures[0], nullptr);
    EXPECT_EQ(appearance->textures[1], nullptr);
    EXPECT_EQ(appearance->textures[2], texture);
    // A negative index is ignored and leaves the list as it was.
    appearance->setTexture(-1, texture);
    EXPECT_EQ(appearance->textures.size, 3);
}

TEST_F(AppearanceTest, DuplicationCopiesPartsAndSharesATextureWithoutImage) {
    core::Ref<Appearance> appearance = new Appearance();
    appearance->layer = -3;
    appearance->compositingMode = new CompositingMode();
    appearance->compositingMode->setBlending(CompositingMode::ALPHA_ADD);
    appearance->material = new Material();
    appearance->fog = new Fog();
    // One texture has no image and the other has one, because duplicate() treats the two
    // differently.
    core::Ref<movra_test::FakeTexture> bare = new movra_test::FakeTexture();
    core::Ref<movra_test::FakeTexture> withImage = new movra_test::FakeTexture();
    withImage->setImage(new Image2D(Image2D::RGBA, 2, 2));
    appearance->setTexture(0, bare);
    appearance->setTexture(1, withImage);
    // A null texture at index 3 must not show up in the copy, whose list is expected to have 2
    // entries and not 4.
    appearance->setTexture(3, nullptr);

    movra_test::LogCapture log;
    // The log capture and the level mask have to be in place before duplicate(), since the message
    // is written during the copy.
    debug->levelMask = 0x10;
    core::Ref<Appearance> copy = static_cast<Appearance*>(appearance->duplicate());
    EXPECT_EQ(log.text(),
              "can not duplicate Texture2D because source texture does not have an image. We use original "
              "texture.");

    EXPECT_EQ(copy->layer, -3);
    ASSERT_NE(copy->compositingMode, nullptr);
    EXPECT_NE(copy->compositingMode, appearance->compositingMode);
    EXPECT_EQ(copy->compositingMode->blending, CompositingMode::ALPHA_ADD);
    EXPECT_NE(copy->material, appearance->material);
    EXPECT_NE(copy->fog, appearance->fog);
    // A part that was not set stays null in the copy; no default object is created for it.
    EXPECT_EQ(copy->polygonMode, nullptr);
    ASSERT_EQ(copy->textures.size, 2);
    // Without an image there is nothing to copy, so both appearances hold the same texture object.
    // Changing it through one affects the other.
    EXPECT_EQ(copy->textures[0], bare);
    ASSERT_NE(copy->textures[1], nullptr);
    EXPECT_NE(copy->textures[1], withImage);
    ASSERT_NE(copy->textures[1]->image, nullptr);
    EXPECT_NE(copy->textures[1]->image, withImage->image);
}

TEST_F(AppearanceTest, ReferencesAndReleasingTextureImages) {
    core::Ref<Appearance> appearance = new Appearance();
    appearance->fog = new Fog();
    appearance->material = new Material();
    core::Ref<movra_test::FakeTexture> texture = new movra_test::FakeTexture();
    texture->setImage(new Image2D(Image2D::RGBA, 1, 1));
    appearance->setTexture(1, texture);
    core::Vector<Object3D*> list;
    // Unset parts and the empty texture slot 0 are skipped, which leaves 3 references. Their order
    // is fixed as material, texture, fog, although the fog was assigned first.
    ASSERT_EQ(appearance->getReferences(&list), 3);
    EXPECT_EQ(list[0], appearance->material);
    EXPECT_EQ(list[1], texture);
    EXPECT_EQ(list[2], appearance->fog);

    // The release obeys the global setting: while it is false the call changes nothing, and the
    // same call drops the image once it is true.
    globals->system.releaseUploadedData = false;
    appearance->releaseTextureImages();
    EXPECT_NE(texture->image, nullptr);
    globals->system.releaseUploadedData = true;
    appearance->releaseTextureImages();
    EXPECT_EQ(texture->image, nullptr);
}

TEST_F(AppearanceTest, BackgroundImageSetsTheCropAndCopiesShareTheImage) {
    core::Ref<Background> background = new Background();
    // With a null list getReferences() just returns the count, so a caller can ask for the size
    // first.
    EXPECT_EQ(background->getReferences(nullptr), 0);
    background->setImage(new Image2D(Image2D::RGB, 640, 480));
    // Setting an image resets the crop to the full image size.
    EXPECT_EQ(background->cropWidth, 640);
    EXPECT_EQ(background->cropHeight, 480);
    EXPECT_EQ(background->getReferences(nullptr), 1);

    background->color = 0xFF102030u;
    background->colorClearEnabled = false;
    background->imageModeX = Background::REPEAT;
    core::Ref<Background> copy = static_cast<Background*>(background->duplicate());
    // The copy points at the same Image2D, so the pixels are not duplicated.
    EXPECT_EQ(copy->image, background->image);
    EXPECT_EQ(copy->color, 0xFF102030u);
    EXPECT_FALSE(copy->colorClearEnabled);
    EXPECT_EQ(copy->imageModeX, Background::REPEAT);
    EXPECT_EQ(copy->cropWidth, 640);

    // Removing the image leaves the crop at its last size; code reading the crop cannot take it as
    // a sign that an image is present.
    background->setImage(nullptr);
    EXPECT_EQ(background->image, nullptr);
    EXPECT_EQ(background->cropWidth, 640);
    EXPECT_EQ(background->cropHeight, 480);
}

} // namespace
