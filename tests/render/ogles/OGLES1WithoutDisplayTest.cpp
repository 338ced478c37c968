/*
 * Exercises the parts of the OpenGL ES 1 renderer that work with no display: resetting and
 * destroying it, and picking the stencil values of one face.
 */
#include "core/EngineGlobals.h"
#include "framework/RendererSettings.h"
#include "render/Stencil.h"
#include "render/ogles/OGLES1_Graphics3D.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

class OGLES1WithoutDisplayTest : public movra_test::EngineFixture {};

TEST_F(OGLES1WithoutDisplayTest, ResetsAndDestroysWithoutADevice) {
    framework::RendererSettings settings;
    settings.setDefaults();
    core::Ref<render::OGLES1_Graphics3D> graphics = new render::OGLES1_Graphics3D();
    // Taken before setDisplay, so the two warnings expected below are the total for setDisplay and
    // both resets.
    int warnings = debug->warningCount;
    graphics->setDisplay(nullptr, &settings);
    graphics->resetGraphics3D(1);
    graphics->resetGraphics3D(0);
    EXPECT_EQ(debug->warningCount, warnings + 2);
    EXPECT_TRUE(graphics->contextCreated);
    EXPECT_EQ(graphics->viewportWidth, 0);
    graphics->releaseDefaultObjects();
    graphics = nullptr;
}

// The stencil selection needs no device either.
TEST_F(OGLES1WithoutDisplayTest, StencilBackFaceBitSelectsTheSecondValues) {
    core::Ref<render::Stencil> stencil = new render::Stencil();
    // The tens digit tells the field and the units digit the face, so each selected value shows
    // its origin.
    for (int face = 0; face < 2; ++face) {
        stencil->function[face] = 10 + face;
        stencil->mask[face] = 20 + face;
        stencil->reference[face] = 30 + face;
        stencil->stencilFail[face] = 40 + face;
        stencil->depthFail[face] = 50 + face;
        stencil->pass[face] = 60 + face;
    }
    int values[6];
    render::OGLES_Graphics3D::selectStencilFace(162, stencil, values);
    EXPECT_EQ(std::vector<int>(values, values + 6), (std::vector<int>{10, 30, 20, 40, 50, 60}));
    // Bit 0x40000 switches to index 1. The output order is function, reference, mask, then the
    // three operations, which is not the order of the assignments above.
    render::OGLES_Graphics3D::selectStencilFace(0x40000 | 160, stencil, values);
    EXPECT_EQ(std::vector<int>(values, values + 6), (std::vector<int>{11, 31, 21, 41, 51, 61}));
}

} // namespace
