/*
 * Drives the renderer's light list and checks the record kept for each light and the calls that
 * reach the device. Adding a light fills a record and marks it dirty; updateLights later sends the
 * dirty, active records and may first append a default light placed at the camera. The light,
 * transform and record lists share one index, so a light's slot number finds all three. The tests
 * usually start with resetLights, because the list and the recorded calls live in the fixture's
 * renderer and carry over from one step to the next.
 */
#include "RendererUnitFixture.h"

#include "render/Camera.h"
#include "render/Light.h"
#include "slm/transform.h"

#include <vector>

namespace {

using render::Light;
using render::LightConfig;

class LightConfigTest : public movra_test::RendererUnitFixture {
protected:
    core::Ref<Light> light(int mode) {
        core::Ref<Light> result = new Light();
        result->mode = mode;
        return result;
    }

    // Both sides must supply at least four floats, since indices 0 to 3 are read whatever the
    // vector's length.
    static void expectFloats(const float* actual, std::vector<float> expected) {
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(actual[i], expected[i]) << "component " << i;
    }
};

TEST_F(LightConfigTest, DefaultLightJoinsScenesWithoutADirectedLight) {
    struct Case {
        std::vector<int> modes;
        bool defaultSwitch;
        bool added;
    };
    // With the switch on, the default light joins an empty scene or one holding a single ambient
    // light. One directional or omni light keeps it out, and so do two ambient lights, so the mode
    // alone does not decide.
    const Case cases[] = {
        {{}, true, true},
        {{Light::AMBIENT}, true, true},
        {{Light::DIRECTIONAL}, true, false},
        {{Light::OMNI}, true, false},
        {{Light::AMBIENT, Light::AMBIENT}, true, false},
        {{}, false, false},
    };
    const slm::mat4 at = slm::translate(slm::vec3(3, 4, 5));
    core::Ref<render::Camera> camera = new render::Camera();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modes.size() << " lights, switch " << c.defaultSwitch);
        graphics->settings.defaultLight = c.defaultSwitch;
        // Going through null makes the next call a real change of camera in each pass, although
        // camera and transform equal those of the pass before.
        graphics->setCamera(nullptr, at);
        graphics->setCamera(camera, at);
        graphics->resetLights();
        std::vector<core::Ref<Light>> lights;
        for (int mode : c.modes) {
            lights.push_back(light(mode));
            graphics->addLight(lights.back(), slm::mat4(1.0f));
        }
        int count = static_cast<int>(c.modes.size());
        // Cleared after the lights are added, so that the applyLight count below covers
        // updateLights alone.
        graphics->calls.clear();

        EXPECT_TRUE(graphics->updateLights());
        ASSERT_EQ(graphics->lights.size, count + (c.added ? 1 : 0));
        // The default light goes behind the scene's own lights: with one ambient light it takes
        // index 1 and the list grows to 2. Without it the index is -1.
        EXPECT_EQ(graphics->defaultLightIndex, c.added ? count : -1);
        if (c.added) {
            EXPECT_EQ(graphics->lights[count].ptr, graphics->defaultLight.ptr);
            const LightConfig& config = graphics->lightConfigs[count];
            EXPECT_EQ(config.transform, at);
            expectFloats(config.position, {0, 0, 1, 0});
        }
        EXPECT_EQ(graphics->count("applyLight"), count + (c.added ? 1 : 0));
        // At most once between two resets.
        graphics->updateLights();
        EXPECT_EQ(graphics->lights.size, count + (c.added ? 1 : 0));
    }
}

TEST_F(LightConfigTest, RecordsFollowTheLightMode) {
    struct Case {
        int mode;
        std::vector<float> position, diffuse, specular, ambient;
        // Constant, linear and quadratic factor, in that order.
        float attenuation[3];
        float cutoff;
        float exponent;
    };
    const float c = 0.5f; // colour 0xFFFFFF at intensity 0.5
    // The source below carries the same attenuation, angle and exponent for each mode, so a row
    // shows which of them the mode lets through. Omni takes 2, 3, 4 but keeps cutoff 180 and
    // exponent 0; spot takes all of them; ambient and directional take none. The fourth position
    // component is 0 for a direction and 1 for a place. Mode 127 matches none of the other rows
    // and gets -1 there, with black colours.
    const Case cases[] = {
        {Light::AMBIENT, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {c, c, c, 1}, {0, 0, 0}, 180, 0},
        {Light::DIRECTIONAL, {0, 0, 1, 0}, {c, c, c, 1}, {c, c, c, 1}, {0, 0, 0, 1}, {0, 0, 0}, 180, 0},
        {Light::OMNI, {0, 0, 0, 1}, {c, c, c, 1}, {c, c, c, 1}, {0, 0, 0, 1}, {2, 3, 4}, 180, 0},
        {Light::SPOT, {0, 0, 0, 1}, {c, c, c, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, {2, 3, 4}, 30, 7},
        {127, {0, 0, 0, -1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0}, 180, 0},
    };
    const slm::mat4 place = slm::translate(slm::vec3(1, 2, 3));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        graphics->resetLights();
        core::Ref<Light> source = light(k.mode);
        source->intensity = 0.5f;
        source->constantAttenuation = 2;
        source->linearAttenuation = 3;
        source->quadraticAttenuation = 4;
        source->spotAngle = 30;
        source->spotExponent = 7;
        // Index 0 is certain only because resetLights emptied the list in this pass; the checks
        // below read that slot.
        ASSERT_EQ(graphics->addLight(source, place), 0);
        const LightConfig& config = graphics->lightConfigs[0];
        EXPECT_EQ(config.transform, place);
        expectFloats(config.position, k.position);
        expectFloats(config.diffuse, k.diffuse);
        expectFloats(config.specular, k.specular);
        expectFloats(config.ambient, k.ambient);
        expectFloats(config.spotDirection, {0, 0, -1, 0});
        EXPECT_FLOAT_EQ(config.constantAttenuation, k.attenuation[0]);
        EXPECT_FLOAT_EQ(config.linearAttenuation, k.attenuation[1]);
        EXPECT_FLOAT_EQ(config.quadraticAttenuation, k.attenuation[2]);
        EXPECT_FLOAT_EQ(config.spotCutoff, k.cutoff);
        EXPECT_FLOAT_EQ(config.spotExponent, k.exponent);
        EXPECT_EQ(config.glIndex, 0);
        EXPECT_EQ(config.mode, k.mode);
        // Still dirty, because no updateLights has run since the light was added.
        EXPECT_TRUE(config.dirty);
        EXPECT_TRUE(config.active);
    }
}

TEST_F(LightConfigTest, NinthLightIsRefusedWithAWarning) {
    graphics->resetLights();
    std::vector<core::Ref<Light>> lights;
    for (int i = 0; i < 8; ++i) {
        lights.push_back(light(Light::OMNI));
        EXPECT_EQ(graphics->addLight(lights.back(), slm::mat4(1.0f)), i);
    }
    // Taken as a baseline, so warnings raised earlier do not disturb the check for exactly one
    // more.
    int warnings = debug->warningCount;
    core::Ref<Light> ninth = light(Light::OMNI);
    EXPECT_EQ(graphics->addLight(ninth, slm::mat4(1.0f)), -1);
    EXPECT_EQ(debug->warningCount, warnings + 1);
    EXPECT_EQ(graphics->lights.size, 8);
    EXPECT_EQ(graphics->lightTransforms.size, 8);
    EXPECT_EQ(graphics->lightConfigs.size, 8);
    // Only the test's own reference is left: a refused light must not be retained.
    EXPECT_EQ(ninth->refCount, 1);
    // Indices outside the list are not written either.
    graphics->setLight(8, ninth, slm::mat4(1.0f));
    EXPECT_EQ(graphics->lights.size, 8);
    EXPECT_EQ(ninth->refCount, 1);
}

TEST_F(LightConfigTest, DirtyRecordsWaitForALitDrawAndFollowTheCamera) {
    graphics->resetLights();
    core::Ref<Light> first = light(Light::DIRECTIONAL);
    core::Ref<Light> off = light(Light::OMNI);
    off->renderingEnabled = false;
    graphics->addLight(first, slm::mat4(1.0f));
    graphics->addLight(off, slm::mat4(1.0f));
    // A disabled light keeps its slot but is inactive, which is why the counts below rise by one
    // and not by two.
    EXPECT_FALSE(graphics->lightConfigs[1].active);
    graphics->calls.clear();

    graphics->useLighting = false;
    graphics->updateLights();
    EXPECT_EQ(graphics->count("applyLight"), 0);
    // The record has to stay dirty while lighting is unused, or the lit update that follows would
    // have nothing to send.
    EXPECT_TRUE(graphics->lightConfigs[0].dirty);

    graphics->useLighting = true;
    graphics->updateLights();
    EXPECT_EQ(graphics->count("applyLight"), 1);
    graphics->updateLights();
    EXPECT_EQ(graphics->count("applyLight"), 1);

    // A new view sends every active record again.
    core::Ref<render::Camera> camera = new render::Camera();
    graphics->setCamera(camera, slm::translate(slm::vec3(0, 1, 0)));
    graphics->updateLights();
    EXPECT_EQ(graphics->count("applyLight"), 2);

    // A failing device stops the pass and keeps the record dirty.
    graphics->setCamera(camera, slm::translate(slm::vec3(0, 2, 0)));
    graphics->applyLightResult = false;
    EXPECT_FALSE(graphics->updateLights());
    EXPECT_TRUE(graphics->lightConfigs[0].dirty);
}

TEST_F(LightConfigTest, LightingSwitchedOffKeepsNoLights) {
    graphics->settings.lighting = false;
    graphics->resetLights();
    graphics->calls.clear();
    core::Ref<Light> source = light(Light::DIRECTIONAL);
    // The return value is 0 even though nothing is stored, so it does not prove that the light was
    // added.
    EXPECT_EQ(graphics->addLight(source, slm::mat4(1.0f)), 0);
    EXPECT_EQ(graphics->lights.size, 0);
    EXPECT_TRUE(graphics->configureLight(source, 0, slm::mat4(1.0f)));
    EXPECT_FALSE(graphics->lightConfigs[0].active);
    // The whole call list is compared, so addLight and configureLight together made a single
    // device call, the one that clears the slot.
    EXPECT_EQ(graphics->calls, std::vector<std::string>{"applyLight(null)"});
    EXPECT_TRUE(graphics->updateLights());
    EXPECT_EQ(graphics->lights.size, 0);
}

TEST_F(LightConfigTest, DefaultLightFollowsTheCamera) {
    graphics->resetLights();
    core::Ref<render::Camera> camera = new render::Camera();
    graphics->setCamera(camera, slm::mat4(1.0f));
    graphics->updateLights();
    ASSERT_EQ(graphics->defaultLightIndex, 0);
    const slm::mat4 moved = slm::translate(slm::vec3(5, 0, 0));
    // No updateLights follows: setCamera itself must rewrite both the stored transform and the
    // record of the default light.
    graphics->setCamera(camera, moved);
    EXPECT_EQ(graphics->lightTransforms[0], moved);
    EXPECT_EQ(graphics->lightConfigs[0].transform, moved);
}

} // namespace
