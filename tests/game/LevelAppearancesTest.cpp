// The six level appearances: the theme's five texture files and the obstacle texture.

#include "GameSettings.h"
#include "LevelInfo.h"
#include "Primitives.h"
#include "PrimitivesFixture.h"

#include "core/FileArchive.h"
#include "core/FileSystem.h"
#include "core/IOException.h"
#include "render/Texture2D.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using render::Texture2D;

// The fixture mounts the game's own Media folder read-only and fills a level catalogue by hand, so
// the loader works on the real theme files while the theme of a level is known to the test.
class LevelAppearancesTest : public movra_test::PrimitivesFixture {
protected:
    void SetUp() override {
        PrimitivesFixture::SetUp();
        core::FileSystem::get()->addArchive(
            new core::FileArchive(core::String((std::string(MOVRA_GAME_DIR) + "/Media/").c_str()), false),
            core::String(""));
        catalogue = new LevelInfo();
        // Level 0 gets theme 1, level 1 theme 4 and level 2 theme 3. Levels 0 and 1 are enough to
        // meet both ambient colours, since theme 4 is the one expected in white.
        for (char theme : {1, 4, 3})
            catalogue->themes.push_back(theme);
        levelInfo = catalogue;
    }
    void TearDown() override {
        // The global pointer and the fixture's references are dropped while the engine is still
        // up. currentLevel is static state and outlives the fixture, so without the return to 0 a
        // later test would start on level 1 or 7.
        levelInfo = nullptr;
        catalogue = nullptr;
        obstacleTexture = nullptr;
        GameSettings::currentLevel = 0;
        PrimitivesFixture::TearDown();
    }

    // A failed ASSERT here leaves this helper but not the test that called it. A null texture is a
    // valid expectation: the appearance must then still have its one texture slot, holding null.
    static void expectLevelAppearance(render::Appearance* appearance, Texture2D* texture,
                                      unsigned int ambient, float threshold) {
        ASSERT_TRUE(appearance);
        ASSERT_EQ(appearance->textures.size, 1);
        EXPECT_EQ(appearance->textures[0].ptr, texture);
        if (texture) {
            EXPECT_EQ(texture->levelFilter, Texture2D::FILTER_BASE_LEVEL);
            EXPECT_EQ(texture->imageFilter, Texture2D::FILTER_LINEAR);
        }
        ASSERT_TRUE(appearance->material);
        EXPECT_EQ(appearance->material->ambientColor, ambient);
        EXPECT_EQ(appearance->material->diffuseColor, 0xFFCCCCCCu);
        EXPECT_EQ(appearance->material->emissiveColor, 0u);
        EXPECT_EQ(appearance->material->specularColor, 0u);
        EXPECT_EQ(appearance->material->shininess, 0.0f);
        EXPECT_FALSE(appearance->material->vertexColorTracking);
        ASSERT_TRUE(appearance->compositingMode);
        EXPECT_EQ(appearance->compositingMode->blending, render::CompositingMode::ALPHA);
        EXPECT_EQ(appearance->compositingMode->alphaThreshold, threshold);
        EXPECT_TRUE(appearance->compositingMode->depthTest);
        EXPECT_TRUE(appearance->compositingMode->depthWrite);
        EXPECT_FALSE(appearance->polygonMode);
        EXPECT_FALSE(appearance->fog);
    }

    // An obstacle-like mesh whose appearance holds a repeating texture.
    core::Ref<render::Mesh> texturedMesh() {
        core::Ref<render::Mesh> mesh = Primitives::Box();
        core::Ref<render::Appearance> appearance = new render::Appearance();
        // The texture is made with size 0 x 0 and takes its pixels from the 4 x 4 image set next.
        // The fixture keeps a reference so that the test can compare pointers and read the
        // wrapping afterwards.
        obstacleTexture = renderer->createNewTexture(false, render::Image2D::RGBA, 0, 0);
        obstacleTexture->setImage(new render::Image2D(render::Image2D::RGBA, 4, 4));
        appearance->setTexture(0, obstacleTexture);
        mesh->setAppearance(0, appearance);
        return mesh;
    }

    core::Ref<LevelInfo> catalogue;
    core::Ref<Texture2D> obstacleTexture;
};

TEST_F(LevelAppearancesTest, TheSixAppearancesOfALevelByTheTableOfTheLevel) {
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
    for (int level : {0, 1}) {
        // LoadTexture is given no level or theme, so the tint can follow only from this static and
        // the catalogue. It must be set before the loads below.
        GameSettings::currentLevel = static_cast<signed char>(level);
        const int theme = catalogue->themes[level];
        const unsigned int ambient = theme == 4 ? 0xFFFFFFFFu : 0xFF8888AAu;
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string("theme ") + std::to_string(theme) + row.file);
            // For level 0 and the first row this gives "Themes/Theme1/ground2.png"; the slash
            // comes from the row.
            core::String path = core::String((std::string("Themes/Theme") + std::to_string(theme)).c_str()) +
                                core::String(row.file);
            core::Ref<render::Appearance> appearance =
                Primitives::LoadTexture(path, row.blended, row.threshold, row.clampS, row.clampT);
            ASSERT_TRUE(appearance);
            Texture2D* texture = appearance->textures[0];
            ASSERT_TRUE(texture);
            ASSERT_TRUE(texture->image);
            EXPECT_GT(texture->width, 0);
            EXPECT_EQ(texture->wrappingS, row.clampS ? Texture2D::WRAP_CLAMP : Texture2D::WRAP_REPEAT);
            EXPECT_EQ(texture->wrappingT, row.clampT ? Texture2D::WRAP_CLAMP : Texture2D::WRAP_REPEAT);
            expectLevelAppearance(appearance, texture, ambient, row.threshold);
        }
        // Index 5: the obstacle's own texture, clamped for the obstacle too, always blue-grey.
        core::Ref<render::Mesh> obstacle = texturedMesh();
        // GetTexture changes the wrapping on the obstacle's own texture object, so the clamping
        // shows on the mesh as well. The level is still 1 in the second round, with theme 4, yet
        // the tint expected is not white.
        core::Ref<render::Appearance> appearance = Primitives::GetTexture(obstacle, 0.2f);
        expectLevelAppearance(appearance, obstacleTexture, 0xFF8888AAu, 0.2f);
        EXPECT_EQ(obstacleTexture->wrappingS, Texture2D::WRAP_CLAMP);
        EXPECT_EQ(obstacleTexture->wrappingT, Texture2D::WRAP_CLAMP);
        EXPECT_EQ(obstacle->getAppearance(0)->textures[0].ptr, obstacleTexture.ptr)
            << "the same texture, not a copy";
    }
}

TEST_F(LevelAppearancesTest, ALevelTheCatalogueDoesNotKnowIsTintedBlueGrey) {
    // The catalogue has three entries, so 7 is past its end. The path names theme 4, whose tint
    // would be white on level 1, which shows that the tint comes from the level and not from the
    // path.
    GameSettings::currentLevel = 7;
    core::Ref<render::Appearance> appearance =
        Primitives::LoadTexture(core::String("Themes/Theme4/dirt.png"), false, 0.0f, false, false);
    EXPECT_EQ(appearance->material->ambientColor, 0xFF8888AAu);
}

TEST_F(LevelAppearancesTest, AMissingFileFailsAndAMeshWithoutTextureGivesAnAppearanceWithoutOne) {
    movra_test::LogCapture log;
    EXPECT_THROW(Primitives::LoadTexture(core::String("Themes/Theme9/dirt.png"), false, 0.0f, false, false),
                 core::IOException);
    // A plain box has no texture to take over. That is no failure like the missing file above: the
    // call logs a message and still returns a complete appearance.
    core::Ref<render::Appearance> appearance = Primitives::GetTexture(Primitives::Box(), 0.2f);
    expectLevelAppearance(appearance, nullptr, 0xFF8888AAu, 0.2f);
    EXPECT_TRUE(log.contains("has no texture")) << log.text();
}

} // namespace
