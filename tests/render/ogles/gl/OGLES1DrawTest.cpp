/*
 * Draws small scenes through the renderer on a real OpenGL context and compares pixels, depth,
 * device state and buffer contents with values worked out from the fixed-function rules. The
 * helpers build lights, materials and flat colours, and most tests draw one quad and read the
 * centre of the frame. Many draw several times in a row, because the renderer caches what it has
 * sent and the risk lies in the change from one state to the next. Renderer and OpenGL state carry
 * over between draws inside a test, so the order of the steps matters.
 */
#include "GLCallCounter.h"
#include "RendererFixture.h"

#include "render/CompositingMode.h"
#include "render/Fog.h"
#include "render/Image2D.h"
#include "render/Material.h"
#include "render/PolygonMode.h"
#include "render/TriangleStripArray.h"

#include <cstring>
#include <vector>

namespace {

using movra_test::GLCallCounter;
using render::Appearance;
using render::CompositingMode;
using render::DeviceBuffer;
using render::Fog;
using render::Light;
using render::Material;

class OGLES1DrawTest : public movra_test::RendererFixture {
protected:
    // Takes one channel of a 0xAARRGGBB colour as a fraction: shift 24 is alpha, 16 red, 8 green
    // and 0 blue. For 0x80804020 and shift 24 it gives 128 / 255, about 0.502.
    static float unit(unsigned int colour, int shift) { return float((colour >> shift) & 0xFF) / 255.0f; }

    core::Ref<Light> directional(unsigned int colour, float intensity = 1.0f) {
        core::Ref<Light> light = new Light();
        light->mode = Light::DIRECTIONAL;
        light->color = colour;
        light->intensity = intensity;
        return light;
    }

    // With tracking on, the vertex colour takes the place of the diffuse colour given here.
    core::Ref<Appearance> withMaterial(unsigned int diffuse, bool tracking = false) {
        core::Ref<Appearance> appearance = new Appearance();
        core::Ref<Material> material = new Material();
        material->setDiffuseColor(diffuse);
        material->setVertexColorTrackingEnable(tracking);
        appearance->material = material;
        return appearance;
    }

    // The colour sits in the compositing mode and not in a material, which is what the unlit draws
    // use.
    core::Ref<Appearance> flat(unsigned int colour, int blending) {
        core::Ref<Appearance> appearance = new Appearance();
        core::Ref<CompositingMode> compositing = new CompositingMode();
        compositing->setBlending(blending);
        compositing->color = colour;
        appearance->compositingMode = compositing;
        return appearance;
    }

    // One lit frame: the given lights shine straight on a white quad.
    std::array<int, 4> litFrame(const std::vector<core::Ref<Light>>& lights) {
        // Depth is cleared as well, so that a quad left from an earlier frame cannot hide this
        // one.
        graphics->clearBuffers(0xFF000000, true, true);
        // Drops the lights of the previous frame; without it each call would add to them.
        graphics->resetLights();
        for (const core::Ref<Light>& light : lights)
            graphics->addLight(light, slm::mat4(1.0f));
        core::Ref<render::VertexBuffer> buffer = quad(-5.0f);
        core::Ref<render::IndexBuffer> indices = quadTriangles();
        core::Ref<Appearance> appearance = withMaterial(0xFFFFFFFF);
        draw(buffer, indices, appearance);
        return centre();
    }
};

TEST_F(OGLES1DrawTest, LitFoggedBlendedIndexedMeshFollowsTheFixedFunctionRules) {
    const unsigned int clearColour = 0xFF204060;
    const unsigned int diffuse = 0x80804020;
    const unsigned int fogColour = 0x0000FF;
    graphics->clearBuffers(clearColour, true, true);
    graphics->resetLights();
    core::Ref<Light> light = directional(0xFFFFFF);
    // An identity transform leaves the light pointing straight at the quad, so the diffuse term is
    // not reduced by an angle.
    graphics->addLight(light, slm::mat4(1.0f));

    core::Ref<Appearance> appearance = withMaterial(diffuse);
    core::Ref<CompositingMode> compositing = new CompositingMode();
    compositing->setBlending(CompositingMode::ALPHA);
    appearance->compositingMode = compositing;
    core::Ref<Fog> fog = new Fog();
    fog->setMode(Fog::LINEAR);
    // The quad at distance 5 lies halfway through this range.
    fog->setLinear(0.0f, 10.0f);
    fog->setColor(fogColour);
    appearance->fog = fog;

    // Red vertex colours, which lighting leaves out.
    core::Ref<render::VertexBuffer> buffer = quad(-5.0f, true, 0xFFFF0000);
    core::Ref<render::IndexBuffer> indices = quadTriangles();
    draw(buffer, indices, appearance);

    // Lit colour: material diffuse x light diffuse, N.L = 1, alpha from the material.
    float alpha = unit(diffuse, 24);
    // Red, green and blue are 0x80, 0x40 and 0x20, about 0.502, 0.251 and 0.125.
    float lit[3] = {unit(diffuse, 16), unit(diffuse, 8), unit(diffuse, 0)};
    // Linear fog at eye distance 5 between 0 and 10: half fog colour.
    float fogged[3];
    // The shift 16 - 8 * c walks through red, green and blue as c goes from 0 to 2.
    for (int c = 0; c < 3; ++c)
        fogged[c] = 0.5f * lit[c] + 0.5f * unit(fogColour, 16 - 8 * c);
    // Blending comes after fog, and the fog leaves alpha alone. Red is 0.251 * 0.502 + 0.125 *
    // 0.498, about 0.188, and the whole colour comes to about 48, 48, 120 in bytes.
    float result[3];
    for (int c = 0; c < 3; ++c)
        result[c] = fogged[c] * alpha + unit(clearColour, 16 - 8 * c) * (1.0f - alpha);
    expectRGB(centre(), bytes(result[0], result[1], result[2]));
    // The quad is two triangles sent in one call; the clear must not add to either count.
    EXPECT_EQ(graphics->trianglesDrawn, 2);
    EXPECT_EQ(graphics->drawCalls, 1);
    expectNoGLError();
}

TEST_F(OGLES1DrawTest, EveryBlendingModeMixesByItsFactors) {
    // Pairs a blending mode's number with the formula for one colour channel, written without
    // regard to the OpenGL factors the renderer picks.
    struct Case {
        int mode;
        // result channel from source s, source alpha a and destination d
        float (*mix)(float s, float a, float d);
    };
    const Case cases[] = {
        {64, [](float s, float a, float d) { return s * a + d * (1 - a); }},
        {65, [](float s, float a, float d) { return s * a + d; }},
        {66, [](float s, float, float d) { return d * s; }},
        {67, [](float s, float, float d) { return d * s + s * d; }},
        {68, [](float s, float, float) { return s; }},
        {69, [](float s, float, float d) { return s + d; }},
        {70, [](float, float a, float d) { return d * (1 - a); }},
        {71, [](float s, float a, float d) { return s + d * (1 - a); }},
        {72, [](float s, float, float d) { return s + d * (1 - s); }},
    };
    // Alpha is 0.6 and red 0.8, over a destination red of about 0.251. Mode 64 gives 0.8 * 0.6 +
    // 0.251 * 0.4, about 0.58, while mode 69 adds up to 1.051, which the frame buffer holds as
    // full red.
    const unsigned int source = 0x99CC6633;
    const unsigned int destination = 0xFF406080;
    graphics->useLighting = false;
    core::Ref<render::VertexBuffer> buffer = quad(-5.0f);
    core::Ref<render::IndexBuffer> indices = quadTriangles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Every mode starts from the same destination colour and a cleared depth buffer, so that
        // no result depends on the mode before it.
        graphics->clearBuffers(destination, true, true);
        core::Ref<Appearance> appearance = flat(source, c.mode);
        draw(buffer, indices, appearance);
        float a = unit(source, 24);
        float result[3];
        for (int k = 0; k < 3; ++k)
            result[k] = c.mix(unit(source, 16 - 8 * k), a, unit(destination, 16 - 8 * k));
        expectRGB(centre(), bytes(result[0], result[1], result[2]));
        expectNoGLError();
    }
}

TEST_F(OGLES1DrawTest, FewerLightsSwitchOffTheLightsOfThePreviousFrame) {
    std::array<int, 4> three =
        litFrame({directional(0x404040), directional(0x404040), directional(0x404040)});
    // Three lights of 0x40 add up on a white material: 3 * 0x40 = 0xC0.
    EXPECT_NEAR(three[0], 0xC0, 2);
    // An unlit draw at the end of the frame, as the overlay makes: lighting goes off.
    {
        // Lighting as a whole goes off here while three lights are still set up in the device.
        // Lights 1 and 2 must not come back when lighting is switched on again.
        graphics->useLighting = false;
        core::Ref<render::VertexBuffer> buffer = quad(-50.0f);
        core::Ref<render::IndexBuffer> indices = quadTriangles();
        draw(buffer, indices, nullptr);
        graphics->useLighting = true;
    }
    // One light after three: any light left on would raise the result from 0x40 to 0x80 or 0xC0.
    std::array<int, 4> afterThree = litFrame({directional(0x404040)});
    expectNoGLError();

    // A restarted renderer has no earlier lights to forget, so its frame is the reference for the
    // one above.
    stop();
    start();
    std::array<int, 4> fresh = litFrame({directional(0x404040)});
    expectRGB(afterThree, {fresh[0], fresh[1], fresh[2]});
    // Checked against the known value too, since two equally wrong frames would pass the
    // comparison alone.
    expectRGB(fresh, {0x40, 0x40, 0x40});
    expectNoGLError();
}

TEST_F(OGLES1DrawTest, SecondIdenticalDrawSendsNoStateCalls) {
    graphics->clearBuffers(0xFF000000, true, true);
    graphics->resetLights();
    core::Ref<Light> light = directional(0xFFFFFF);
    graphics->addLight(light, slm::mat4(1.0f));
    core::Ref<Appearance> appearance = withMaterial(0xFF808080);
    core::Ref<CompositingMode> compositing = new CompositingMode();
    compositing->setBlending(CompositingMode::ALPHA);
    // The depth offset, the culling and the fog below bring more kinds of state into the draw, so
    // that a repeated call for any of them would show up.
    compositing->setDepthOffset(1.0f, 1.0f);
    appearance->compositingMode = compositing;
    appearance->polygonMode = new render::PolygonMode();
    appearance->polygonMode->setCulling(render::PolygonMode::CULL_NONE);
    core::Ref<Fog> fog = new Fog();
    fog->setLinear(1.0f, 20.0f);
    appearance->fog = fog;
    core::Ref<render::VertexBuffer> buffer = quad(-5.0f, true, 0xFF00FF00);
    core::Ref<render::IndexBuffer> indices = quadTriangles();
    draw(buffer, indices, appearance);

    GLCallCounter counter;
    draw(buffer, indices, appearance);
    // Calls that set up or draw the geometry are allowed to repeat here. Every other call counts
    // as state and must be missing from the second draw.
    const std::vector<std::string> geometry = {"glBindBuffer",   "glVertexPointer",   "glNormalPointer",
                                               "glColorPointer", "glTexCoordPointer", "glMatrixMode",
                                               "glLoadIdentity", "glLoadMatrixf",     "glDrawElements"};
    EXPECT_EQ(counter.callsOtherThan(geometry), std::vector<std::string>());
    EXPECT_EQ(counter.count("glDrawElements"), 1);
    expectNoGLError();
}

TEST_F(OGLES1DrawTest, BufferUpdatePastTheEndKeepsTheContents) {
    // reserve is the spare room expected beyond the requested size: none for the static buffer,
    // 1024 bytes for the dynamic ones.
    struct Case {
        int type;
        int size;
        int reserve;
    };
    const Case cases[] = {{DeviceBuffer::STATIC_VERTEX, 100, 0},
                          {DeviceBuffer::DYNAMIC_VERTEX, 16, 1024},
                          {DeviceBuffer::DYNAMIC_INDEX, 40, 1024}};
    std::vector<unsigned char> data(4096);
    // Neighbouring bytes differ and the pattern repeats after 256 bytes, so contents shifted by a
    // few bytes do not compare equal.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7 + 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        DeviceBuffer record = graphics->createBuffer(c.type, data.data(), c.size);
        ASSERT_EQ(record.bytes, c.size + c.reserve);
        int offset = c.size / 2;
        // For the 16 byte case the record holds 1040 bytes, offset is 8 and bytes is 1033. The
        // write ends at 1041, one more than fits, so the buffer must be made anew with 1041 + 1024
        // = 2065 bytes.
        int bytes = record.bytes - offset + 1; // one byte past the end
        // The pointer is the start of the whole array, not of the changed part: the comparison
        // below expects byte i of the buffer to equal data[i] on both sides of offset.
        graphics->updateBuffer(&record, offset, data.data(), bytes);
        EXPECT_EQ(record.bytes, offset + bytes + c.reserve);
        EXPECT_EQ(record.updates, 1);
        EXPECT_EQ(graphics->bufferRecreations, 1);
        // This record is the one buffer alive, so the renderer's total must equal its size, with
        // the old storage taken off.
        EXPECT_EQ(graphics->bufferBytes, record.bytes);

        GLenum target = c.type == DeviceBuffer::DYNAMIC_INDEX ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
        // Binds past the renderer's cache, so the target is set back to 0 after the check.
        HAL::gl.glBindBuffer(target, record.name);
        const void* mapped = HAL::gl.glMapBuffer(target, GL_READ_ONLY);
        ASSERT_NE(mapped, nullptr);
        // Covers the bytes before offset, which the update did not touch and which must survive
        // the move to new storage, as well as the new ones.
        EXPECT_EQ(std::memcmp(mapped, data.data(), static_cast<size_t>(offset + bytes)), 0);
        HAL::gl.glUnmapBuffer(target);
        HAL::gl.glBindBuffer(target, 0);

        graphics->deleteBuffer(&record);
        EXPECT_EQ(graphics->bufferBytes, 0);
        EXPECT_EQ(graphics->staticBuffers + graphics->dynamicBuffers, 0);
        // Set back so that the next case can again expect exactly one.
        graphics->bufferRecreations = 0;
        expectNoGLError();
    }
}

TEST_F(OGLES1DrawTest, StripsShorterThanATriangleCountNone) {
    core::Ref<render::VertexBuffer> buffer = quad(-5.0f);
    // In strip order the last two corners are swapped, so that the two triangles 0, 1, 3 and 1, 3,
    // 2 cover the quad.
    const unsigned short indices[4] = {0, 1, 3, 2};
    struct Case {
        int length;
        int triangles;
    };
    // A strip of n indices has n - 2 triangles. Length 1 would give -1, so the count has to stop
    // at 0.
    for (const Case& c : {Case{2, 0}, Case{1, 0}, Case{4, 2}}) {
        SCOPED_TRACE(c.length);
        // The buffer holds exactly the given indices, without the joining ones.
        core::Ref<render::IndexBuffer> strip = new render::TriangleStripArray(
            1, &c.length, indices, c.length, render::IndexBuffer::USAGE_STATIC);
        // Overwrites what the constructor stored, so the draw sees c.length indices and no more.
        strip->indices.resize(c.length);
        for (int i = 0; i < c.length; ++i)
            strip->indices[i] = indices[i];
        // The counter keeps running over the cases, so each one compares the difference.
        int before = graphics->trianglesDrawn;
        draw(buffer, strip, nullptr);
        EXPECT_EQ(graphics->trianglesDrawn - before, c.triangles);
        expectNoGLError();
    }
}

TEST_F(OGLES1DrawTest, ClearWritesDepthAndColourEvenWithTheirWritesOff) {
    graphics->useLighting = false;
    core::Ref<render::VertexBuffer> buffer = quad(-5.0f);
    core::Ref<render::IndexBuffer> indices = quadTriangles();
    graphics->clearBuffers(0xFF000000, true, true);
    draw(buffer, indices, nullptr);
    // Shows that the quad did write depth, so the value 1 read later can come from nothing but the
    // clear.
    EXPECT_LT(centreDepth(), 0.5f);

    core::Ref<Appearance> masked = flat(0xFFFFFFFF, CompositingMode::REPLACE);
    // glClear obeys the depth and colour masks. With these writes off, a clear that did not switch
    // them on first would leave the old contents.
    masked->compositingMode->setDepthWriteEnable(false);
    masked->compositingMode->setColorWriteEnable(false);
    masked->compositingMode->setAlphaWriteEnable(false);
    draw(buffer, indices, masked);

    graphics->clearBuffers(0xFF336699, true, true);
    EXPECT_FLOAT_EQ(centreDepth(), 1.0f);
    expectRGB(centre(), {0x33, 0x66, 0x99});
    // The writes stay off for the draws that follow.
    draw(buffer, indices, masked);
    EXPECT_FLOAT_EQ(centreDepth(), 1.0f);
    expectRGB(centre(), {0x33, 0x66, 0x99});
    // The clear had to switch depth writes on; the cached flag shows that the masked draw switched
    // them off again.
    EXPECT_FALSE(graphics->deviceDepthWrite);
    expectNoGLError();
}

TEST_F(OGLES1DrawTest, MaterialColoursReachTheDeviceAroundColourTracking) {
    graphics->clearBuffers(0xFF000000, true, true);
    graphics->resetLights();
    core::Ref<Light> light = directional(0xFFFFFF);
    graphics->addLight(light, slm::mat4(1.0f));
    core::Ref<render::VertexBuffer> buffer = quad(-5.0f);
    // The colour for a buffer without a colour array. It is green, so it can be told from the
    // white material once tracking uses it.
    buffer->setDefaultColor(0xFF00FF00);
    core::Ref<render::IndexBuffer> indices = quadTriangles();

    core::Ref<Appearance> white = withMaterial(0xFFFFFFFF);
    draw(buffer, indices, white);
    expectRGB(centre(), {255, 255, 255});

    core::Ref<Appearance> tracking = withMaterial(0xFFFFFFFF, true);
    draw(buffer, indices, tracking);
    // With tracking on, the device's material takes the green of the buffer instead of its own
    // white.
    expectRGB(centre(), {0, 255, 0});

    // Has the same values as the first material but follows a tracking draw, which left green in
    // the device's material. A cache that compared just the values it last sent would skip the
    // white, and the quad would stay green.
    core::Ref<Appearance> whiteAgain = withMaterial(0xFFFFFFFF);
    draw(buffer, indices, whiteAgain);
    expectRGB(centre(), {255, 255, 255});
    expectNoGLError();
}

TEST_F(OGLES1DrawTest, FlatCompositingColourReplacesVertexColours) {
    graphics->useLighting = false;
    graphics->clearBuffers(0xFF000000, true, true);
    // Draws below share one depth without a clear between them, so a later quad must pass the
    // depth test at equal depth.
    core::Ref<render::VertexBuffer> coloured = quad(-5.0f, false, 0xFFFF0000);
    core::Ref<render::VertexBuffer> plain = quad(-5.0f, false);
    core::Ref<render::IndexBuffer> indices = quadTriangles();
    core::Ref<Appearance> green = flat(0xFF00FF00, CompositingMode::REPLACE);

    draw(coloured, indices, green);
    expectRGB(centre(), {0, 255, 0});
    // An enabled colour array would win over the current colour, so it has to be off for the flat
    // colour to show.
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    // The compositing mode is cached now; the colour still holds for the next mesh.
    draw(plain, indices, green);
    expectRGB(centre(), {0, 255, 0});
    // Without a flat colour the vertex colours come back.
    core::Ref<Appearance> none = new Appearance();
    draw(coloured, indices, none);
    // The colour array must be switched on again, although the same buffer was drawn without it
    // before.
    expectRGB(centre(), {255, 0, 0});
    expectNoGLError();
}

TEST_F(OGLES1DrawTest, FullResetSendsTheStateAgain) {
    graphics->useLighting = false;
    // Kept over the reset, so that the second draw uses the same object with the same modification
    // count.
    core::Ref<Appearance> halfRed = flat(0x80FF0000, CompositingMode::ALPHA);
    {
        core::Ref<render::VertexBuffer> buffer = quad(-5.0f);
        core::Ref<render::IndexBuffer> indices = quadTriangles();
        graphics->clearBuffers(0xFF000000, true, true);
        draw(buffer, indices, halfRed);
        // Red at alpha 0x80 over black: 255 * 128 / 255 = 128. An opaque 255 would mean that
        // blending was not set.
        expectRGB(centre(), {128, 0, 0});
    }
    // Device lost, then reset with a new context.
    graphics->resetBuffers(false);
    graphics->resetGraphics3D(1);
    graphics->resetDevice();
    EXPECT_EQ(graphics->lastAppearance.ptr, nullptr);
    // The cached appearance is gone and the counter holds a value that matches no used one, so the
    // next draw cannot mistake the state for applied.
    EXPECT_EQ(graphics->lastCompositingModeCounter, -1);
    graphics->setCamera(camera, slm::mat4(1.0f));
    core::Ref<render::VertexBuffer> buffer = quad(-5.0f);
    core::Ref<render::IndexBuffer> indices = quadTriangles();
    graphics->clearBuffers(0xFF000000, true, true);
    // Nothing in the appearance has changed since the first draw. If the cache had survived the
    // reset, blending would be left unset in the new state and the result would differ from 128.
    draw(buffer, indices, halfRed);
    expectRGB(centre(), {128, 0, 0});
    expectNoGLError();
}

TEST_F(OGLES1DrawTest, ReplacedAppearanceAtAFreedAddressIsApplied) {
    graphics->useLighting = false;
    core::Ref<render::VertexBuffer> buffer = quad(-5.0f);
    core::Ref<render::IndexBuffer> indices = quadTriangles();
    graphics->clearBuffers(0xFF000000, true, true);
    {
        // The test's own reference ends with this block, before the next appearance is made.
        core::Ref<Appearance> red = flat(0xFFFF0000, CompositingMode::ALPHA);
        draw(buffer, indices, red);
    }
    // The cache keeps what it applied alive, so the new objects, with the same
    // modification counts, cannot take the old addresses.
    core::Ref<Appearance> blue = flat(0x800000FF, CompositingMode::REPLACE);
    blue->compositingMode->setDepthTestEnable(false);
    // The case matters just when the counts are equal, since then the address alone tells the two
    // modes apart.
    ASSERT_EQ(blue->compositingMode->modificationCounter, 1);
    draw(buffer, indices, blue);
    // REPLACE ignores the alpha of 0x80 and gives full blue. With the ALPHA blending of the red
    // draw still in force, about half the red would remain.
    expectRGB(centre(), {0, 0, 255});
    expectNoGLError();
}

TEST_F(OGLES1DrawTest, PolygonOffsetFollowsEveryChange) {
    struct Case {
        float factor;
        float units;
        bool enabled;
    };
    // The offset is on when either value is not zero, so 0 and 2 keeps it on, and 0 and 0 switches
    // it off. Stepping from 1, 1 to 2, 2 checks that new values are sent while it is already on.
    for (const Case& c : {Case{1, 1, true}, Case{2, 2, true}, Case{0, 2, true}, Case{0, 0, false}}) {
        SCOPED_TRACE(c.factor);
        graphics->setColorMaskAndOffset(c.factor, c.units, true, true);
        EXPECT_EQ(glIsEnabled(GL_POLYGON_OFFSET_FILL), c.enabled ? GL_TRUE : GL_FALSE);
        if (c.enabled) {
            // Starts from a value that no case uses, so a query that writes nothing is noticed.
            float factor = -1.0f;
            float units = -1.0f;
            glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
            glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
            EXPECT_EQ(factor, c.factor);
            EXPECT_EQ(units, c.units);
        }
    }
    expectNoGLError();
}

TEST_F(OGLES1DrawTest, ATextureUnitsMatrixIsRebuiltByEveryDrawThatUsesTheUnit) {
    // The test works on unit 1, so two units are needed.
    ASSERT_GE(graphics->numTextureUnits, 2);
    // Returns the texture matrix of unit 1, or for any other query a matrix whose element 0 is 1
    // when the capability is on and 0 when it is off.
    auto unitOne = [&](GLenum query) {
        slm::mat4 matrix(0.0f);
        // Both selectors are needed: the texture matrix and GL_TEXTURE_2D follow the active unit,
        // the coordinate array follows the client's active unit.
        HAL::gl.glActiveTexture(GL_TEXTURE1);
        HAL::gl.glClientActiveTexture(GL_TEXTURE1);
        if (query == GL_TEXTURE_MATRIX)
            glGetFloatv(GL_TEXTURE_MATRIX, matrix.data());
        else
            matrix[0] = glIsEnabled(query) ? 1.0f : 0.0f;
        // Both selectors go back to the unit the renderer has cached, so that the following draws
        // start from the state it expects.
        HAL::gl.glActiveTexture(GL_TEXTURE0 + graphics->deviceState.activeTexture);
        HAL::gl.glClientActiveTexture(GL_TEXTURE0 + graphics->deviceState.activeTexture);
        return matrix;
    };
    graphics->useLighting = false;
    core::Ref<render::IndexBuffer> indices = quadTriangles();
    const short coords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    core::Ref<render::VertexArray> coordArray = new render::VertexArray(4, 2, 2, 0);
    coordArray->set(4, coords);
    core::Ref<render::VertexBuffer> scaled = quad(-5.0f);
    const float bias[2] = {0.25f, 0.0f};
    // A coordinate of 1 becomes 1 * 0.5 + 0.25 = 0.75 along the first axis.
    scaled->setTexCoords(1, coordArray, 0.5f, bias);
    draw(scaled, indices, nullptr);
    slm::mat4 matrix = unitOne(GL_TEXTURE_MATRIX);
    EXPECT_FLOAT_EQ(matrix[0], 0.5f);
    // The matrix is stored by columns, so the scale is at element 0 and the first bias at element
    // 12.
    EXPECT_FLOAT_EQ(matrix[12], 0.25f);

    // A draw without coordinates on the unit switches it off.
    core::Ref<render::VertexBuffer> plain = quad(-5.0f);
    draw(plain, indices, nullptr);
    EXPECT_EQ(unitOne(GL_TEXTURE_COORD_ARRAY)[0], 0.0f);
    EXPECT_EQ(unitOne(GL_TEXTURE_2D)[0], 0.0f);

    // The next draw that uses it again starts from identity.
    core::Ref<render::VertexBuffer> unscaled = quad(-5.0f);
    // Needs no scale or bias, so the 0.5 and 0.25 from the first draw would still show if the
    // matrix were not loaded again.
    unscaled->setTexCoords(1, coordArray, 1.0f, nullptr);
    draw(unscaled, indices, nullptr);
    EXPECT_EQ(unitOne(GL_TEXTURE_MATRIX), slm::mat4(1.0f));
    EXPECT_EQ(unitOne(GL_TEXTURE_COORD_ARRAY)[0], 1.0f);
    expectNoGLError();
}

TEST_F(OGLES1DrawTest, UntexturedDrawAfterATextureUploadStaysUntextured) {
    core::Ref<render::IndexBuffer> indices = quadTriangles();
    core::Ref<render::VertexBuffer> plain = quad(-5.0f, true, 0xFF4080C0);
    graphics->useLighting = false;
    graphics->clearBuffers(0xFF000000, true, true);
    draw(plain, indices, nullptr);
    std::array<int, 4> before = centre();
    // Green and blue must be present before the upload, as they are the channels a red texture
    // would take away.
    EXPECT_GT(before[1], 0);
    EXPECT_GT(before[2], 0);

    // A red texture made and bound by the texture class itself.
    core::Ref<render::Image2D> image = new render::Image2D(render::Image2D::RGB, 4, 4);
    // Pure red in all 16 texels: modulated with the quad's colour it would leave no green or blue.
    for (int i = 0; i < 16; ++i) {
        image->pixels[i * 3] = 255;
        image->pixels[i * 3 + 1] = image->pixels[i * 3 + 2] = 0;
    }
    core::Ref<render::Texture2D> texture = graphics->createNewTexture(false, render::Image2D::RGB, 0, 0);
    texture->setImage(image);
    texture->applyFiltering();
    // Making the texture may or may not switch texturing on; what counts is that the cached flag
    // agrees with the driver, since the next draw relies on it to switch texturing off.
    EXPECT_EQ(graphics->deviceState.texturing[0], glIsEnabled(GL_TEXTURE_2D) == GL_TRUE);

    graphics->clearBuffers(0xFF000000, true, true);
    draw(plain, indices, nullptr);
    std::array<int, 4> after = centre();
    expectRGB(after, {before[0], before[1], before[2]});
    expectNoGLError();
}

TEST_F(OGLES1DrawTest, ATextureOutlivingItsRendererForgetsIt) {
    core::Ref<render::Texture2D> texture = graphics->createNewTexture(false, render::Image2D::RGB, 4, 4);
    // Makes sure there is a name to lose, as a zero after the stop would otherwise show nothing.
    ASSERT_NE(texture->getGLName(), 0u);
    stop();
    // The reference held here keeps the texture object alive past its renderer. Both its pointer
    // and its name must be cleared, or the destructor would use a renderer that is gone.
    EXPECT_EQ(texture->graphics, nullptr);
    EXPECT_EQ(texture->getGLName(), 0u);
    // Its destructor reaches nothing of the renderer.
    texture = nullptr;
}

} // namespace
