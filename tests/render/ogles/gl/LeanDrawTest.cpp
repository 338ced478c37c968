/*
 * Checks that the renderer leaves out OpenGL calls whose effect is already in place. The tests
 * draw once or more to fill the renderer's cached device state, then create a GLCallCounter and
 * draw again, so that the counts hold just the calls of the later draw. Queries such as
 * glIsEnabled are called directly and not through HAL::gl, so they read the driver's state without
 * being counted.
 */
#include "GLCallCounter.h"
#include "RendererFixture.h"

#include "render/CompositingMode.h"
#include "render/Fog.h"
#include "render/Image2D.h"
#include "render/Material.h"
#include "render/PolygonMode.h"
#include "render/Texture2D.h"

#include <string>
#include <vector>

namespace {

using movra_test::GLCallCounter;
using render::Appearance;
using render::CompositingMode;
using render::Fog;
using render::Material;
using render::PolygonMode;

// What the back end sends for a draw, counted on the real OpenGL driver.
class LeanDrawTest : public movra_test::RendererFixture {
protected:
    void SetUp() override {
        // The base class goes first, because graphics is used right after it.
        RendererFixture::SetUp();
        graphics->useLighting = false;
    }

    // A textured quad with coordinates on the given units.
    core::Ref<render::VertexBuffer> texturedQuad(int units) {
        core::Ref<render::VertexBuffer> buffer = quad(-5.0f);
        const short coords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        for (int unit = 0; unit < units; ++unit) {
            // Four vertices of two shorts each, matching the eight values in coords.
            core::Ref<render::VertexArray> array = new render::VertexArray(4, 2, 2, 0);
            array->set(4, coords);
            // A scale of 1 and no bias leave the coordinates as they are, so the tests here need
            // no texture matrix of their own.
            buffer->setTexCoords(unit, array, 1.0f, nullptr);
        }
        return buffer;
    }

    core::Ref<render::Texture2D> texture() {
        core::Ref<render::Image2D> image = new render::Image2D(render::Image2D::RGB, 4, 4);
        core::Ref<render::Texture2D> made = graphics->createNewTexture(false, render::Image2D::RGB, 0, 0);
        // The pixels are left unset, because these tests look at calls and state and not at
        // colours.
        made->setImage(image);
        return made;
    }

    // An appearance of its own state objects: equal values, different objects.
    core::Ref<Appearance> appearance(unsigned int diffuse, int culling, Fog* fog, int textures) {
        core::Ref<Appearance> made = new Appearance();
        made->material = new Material();
        made->material->setDiffuseColor(diffuse);
        made->polygonMode = new PolygonMode();
        made->polygonMode->setCulling(culling);
        made->compositingMode = new CompositingMode();
        // The fog is the caller's object and may be null. Unlike the other state objects it can be
        // shared between appearances.
        made->fog = fog;
        for (int unit = 0; unit < textures; ++unit)
            made->setTexture(unit, texture());
        return made;
    }
};

TEST_F(LeanDrawTest, ASecondIdenticalDrawSendsOnlyTheDraw) {
    core::Ref<Fog> fog = new Fog();
    core::Ref<Appearance> look = appearance(0xFF808080, PolygonMode::CULL_BACK, fog, 1);
    core::Ref<render::VertexBuffer> buffer = texturedQuad(1);
    core::Ref<render::IndexBuffer> indices = quadTriangles();
    // This draw pays for the uploads and the first state changes, which is why the counter is made
    // after it.
    draw(buffer, indices, look);

    GLCallCounter counter;
    draw(buffer, indices, look);
    // Comparing the whole list makes any extra call fail, even a repeated bind or matrix load.
    EXPECT_EQ(counter.calls, std::vector<std::string>{"glDrawElements"});
    expectNoGLError();
}

TEST_F(LeanDrawTest, SubmeshesOfOneVertexBufferShareItsArraysAndModelView) {
    core::Ref<render::VertexBuffer> buffer = texturedQuad(1);
    core::Ref<render::IndexBuffer> first = quadTriangles();
    // Same triangles but a separate object, so the index buffer has to be bound while the vertex
    // arrays can stay.
    core::Ref<render::IndexBuffer> second = quadTriangles();
    core::Ref<Appearance> red = appearance(0xFFFF0000, PolygonMode::CULL_BACK, nullptr, 1);
    core::Ref<Appearance> blue = appearance(0xFF0000FF, PolygonMode::CULL_BACK, nullptr, 1);
    draw(buffer, first, red);

    GLCallCounter counter;
    draw(buffer, second, blue);
    for (const char* name : {"glBindTexture", "glBindBuffer", "glDrawElements"})
        EXPECT_EQ(counter.count(name), 1) << name; // the new texture and the new index buffer
    // The two appearances hold different PolygonMode and CompositingMode objects with equal
    // values. None of these calls may appear, so the renderer has to compare values and not just
    // object addresses.
    for (const char* name : {"glVertexPointer", "glNormalPointer", "glTexCoordPointer", "glLoadMatrixf",
                             "glLoadIdentity", "glMatrixMode", "glCullFace", "glEnable", "glDisable",
                             "glEnableClientState", "glDisableClientState", "glDepthFunc", "glAlphaFunc",
                             "glBlendFunc", "glActiveTexture", "glClientActiveTexture"})
        EXPECT_EQ(counter.count(name), 0) << name;
    expectNoGLError();
}

TEST_F(LeanDrawTest, FogAndCullingSwitchedBackOnSendOnlyTheSwitch) {
    core::Ref<Fog> fog = new Fog();
    fog->setLinear(2.0f, 30.0f);
    fog->setColor(0x203040);
    core::Ref<render::VertexBuffer> buffer = texturedQuad(1);
    core::Ref<render::IndexBuffer> indices = quadTriangles();
    core::Ref<Appearance> fogged = appearance(0xFFFF0000, PolygonMode::CULL_BACK, fog, 1);
    core::Ref<Appearance> clear = appearance(0xFF00FF00, PolygonMode::CULL_NONE, nullptr, 1);
    core::Ref<Appearance> foggedAgain = appearance(0xFF0000FF, PolygonMode::CULL_BACK, fog, 1);
    draw(buffer, indices, fogged);
    // Turns fog and culling off again. OpenGL keeps the fog parameters and the cull face while the
    // features are disabled.
    draw(buffer, indices, clear);

    GLCallCounter counter;
    draw(buffer, indices, foggedAgain);
    // Exactly two enables: the parameters sent for the first draw still hold, so sending them
    // again would be wasted.
    EXPECT_EQ(counter.count("glEnable"), 2); // fog and face culling
    for (const char* name :
         {"glFogf", "glFogfv", "glFogi", "glCullFace", "glDisable", "glDepthFunc", "glAlphaFunc"})
        EXPECT_EQ(counter.count(name), 0) << name;
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    // Reads the fog end back from the driver, to show that the parameters that were not resent are
    // still the right ones.
    float end = 0.0f;
    glGetFloatv(GL_FOG_END, &end);
    EXPECT_EQ(end, 30.0f);
    expectNoGLError();
}

TEST_F(LeanDrawTest, TextureUnitsPastTheDrawsAreTouchedOnlyToSwitchOffWhatIsLeftOn) {
    // With three units the loop below has at least unit 2 to check.
    ASSERT_GE(graphics->numTextureUnits, 3);
    core::Ref<render::IndexBuffer> indices = quadTriangles();
    core::Ref<render::VertexBuffer> twoUnits = texturedQuad(2);
    core::Ref<render::VertexBuffer> oneUnit = texturedQuad(1);
    core::Ref<Appearance> two = appearance(0xFFFFFFFF, PolygonMode::CULL_BACK, nullptr, 2);
    core::Ref<Appearance> one = appearance(0xFFFFFFFF, PolygonMode::CULL_BACK, nullptr, 1);
    // Leaves units 0 and 1 switched on, so the next draw has one unit to clean up.
    draw(twoUnits, indices, two);

    // Unit 1 is switched off; no unit past it is selected.
    GLCallCounter counter;
    draw(oneUnit, indices, one);
    EXPECT_EQ(counter.count("glActiveTexture", GL_TEXTURE1), 1);
    for (int unit = 2; unit < graphics->numTextureUnits; ++unit)
        EXPECT_EQ(counter.count("glActiveTexture", GL_TEXTURE0 + unit), 0) << unit;
    EXPECT_EQ(counter.count("glDisableClientState", GL_TEXTURE_COORD_ARRAY), 1);
    EXPECT_EQ(counter.count("glDisable", GL_TEXTURE_2D), 1);
    // glIsEnabled reports on the selected unit, so unit 1 is selected for the query. The unit the
    // renderer believes to be selected is then put back, or its cache would no longer match the
    // driver.
    HAL::gl.glActiveTexture(GL_TEXTURE1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    HAL::gl.glActiveTexture(GL_TEXTURE0 + graphics->deviceState.activeTexture);

    // Nothing is left on past unit 0: the next draw visits no other unit.
    counter.reset();
    // A new appearance with its own texture makes the draw do real work on unit 0, so the zero
    // counts below are not just the result of an identical draw.
    core::Ref<Appearance> other = appearance(0xFF808080, PolygonMode::CULL_BACK, nullptr, 1);
    draw(oneUnit, indices, other);
    EXPECT_EQ(counter.count("glActiveTexture"), 0);
    EXPECT_EQ(counter.count("glClientActiveTexture"), 0);
    expectNoGLError();
}

TEST_F(LeanDrawTest, TextureParametersReachTheTextureWhileAnotherUnitIsSelected) {
    ASSERT_GE(graphics->numTextureUnits, 2);
    core::Ref<render::IndexBuffer> indices = quadTriangles();
    core::Ref<Appearance> two = appearance(0xFFFFFFFF, PolygonMode::CULL_BACK, nullptr, 2);
    draw(texturedQuad(2), indices, two);
    // The rest of the test depends on unit 1 being selected while the texture of unit 0 is
    // changed.
    ASSERT_EQ(graphics->deviceState.activeTexture, 1);

    render::Texture2D* first = two->textures[0];
    first->wrappingS = render::Texture2D::WRAP_CLAMP;
    // glTexParameter acts on the texture bound to the selected unit. Without binding its own
    // texture first, this would change the wrapping of the second texture.
    first->applyWrapping();
    // Binds behind the renderer's cache, which does no harm here because no draw follows.
    auto wrapOf = [&](int unit, render::Texture2D* texture) {
        HAL::gl.glActiveTexture(GL_TEXTURE0 + unit);
        HAL::gl.glBindTexture(GL_TEXTURE_2D, texture->getGLName());
        GLint wrap = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        return wrap;
    };
    EXPECT_EQ(wrapOf(0, first), GL_CLAMP_TO_EDGE);
    // The other texture must keep its repeat wrapping; a clamp here would mean the parameter went
    // to the wrong texture.
    EXPECT_EQ(wrapOf(1, two->textures[1]), GL_REPEAT);
    expectNoGLError();
}

TEST_F(LeanDrawTest, ABufferMadeUnderADeletedBuffersNameIsPointedAtAgain) {
    core::Ref<render::IndexBuffer> indices = quadTriangles();
    core::Ref<render::VertexBuffer> first = quad(-5.0f);
    draw(first, indices, nullptr);
    // Copied before the reference is dropped, since the buffer cannot be asked for it afterwards.
    const int name = first->deviceBuffer.name;
    first = nullptr;
    // The driver may hand the name out again: nothing cached may still point into it.
    const render::OGLES_Graphics3D::DeviceState& s = graphics->deviceState;
    EXPECT_NE(s.arrayBuffer, name);
    EXPECT_NE(s.vertexPointer.buffer, name);
    EXPECT_NE(s.normalPointer.buffer, name);

    core::Ref<render::VertexBuffer> second = quad(-5.0f);
    GLCallCounter counter;
    draw(second, indices, nullptr);
    EXPECT_EQ(counter.count("glBindBuffer", GL_ARRAY_BUFFER), 1) << "bound to be filled, and left bound";
    // If the new buffer gets the old name, its pointers can equal the old ones in every value.
    // They must still be sent, because the arrays set earlier belonged to the deleted buffer.
    EXPECT_EQ(counter.count("glVertexPointer"), 1);
    EXPECT_EQ(counter.count("glNormalPointer"), 1);
    expectNoGLError();
}

} // namespace
