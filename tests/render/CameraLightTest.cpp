/*
 * Checks the matrices a camera builds from its projection parameters, and the values and bounding
 * boxes of lights. A projection setter stores its parameters and then computes the matrix, and the
 * tests look at both, also when the computation throws. Expected elements are written by index
 * into a column-major matrix, so 12 to 14 hold the translation. The duplicate tests show that a
 * copy works its matrix out again from the parameters, and what it has when that is impossible.
 */
#include "core/Ref.h"
#include "render/ArithmeticException.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "slm/transform.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

namespace {

using render::Camera;
using render::Light;
using render::Object3D;

class CameraLightTest : public movra_test::EngineFixture {
protected:
    // Expects the listed elements and 0 in every other one.
    static void expectElements(const slm::mat4& m, std::initializer_list<std::pair<int, float>> expected) {
        // Unlisted elements are expected to be 0, so a stray value anywhere in the matrix fails
        // the test.
        float all[16] = {};
        for (const auto& e : expected)
            all[e.first] = e.second;
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(m[i], all[i]) << "element " << i;
    }

    static core::Ref<Camera> duplicateOf(Camera* camera) {
        // duplicate() returns a base class pointer; the cast is valid because the source is a
        // Camera.
        return core::Ref<Camera>(static_cast<Camera*>(camera->duplicate()));
    }
};

TEST_F(CameraLightTest, NewCameraProjectsWithTheIdentity) {
    core::Ref<Camera> camera(new Camera());
    EXPECT_EQ(camera->projectionType, Camera::GENERIC);
    EXPECT_EQ(camera->projection, slm::mat4(1.0f));
    EXPECT_EQ(camera->generic, slm::mat4(1.0f));
    camera->computeProjectionMatrix();
    EXPECT_EQ(camera->projection, slm::mat4(1.0f));
}

TEST_F(CameraLightTest, OrthographicElements) {
    core::Ref<Camera> camera(new Camera());
    // The arguments are left, right, bottom, top, near and far. Element 0 is 2 / (right - left),
    // and element 12 is -(right + left) / (right - left) = -1280 / 1280 = -1.
    camera->setOrthographic(0, 1280, 0, 720, 0, 1000);
    expectElements(
        camera->projection,
        {{0, 2.0f / 1280}, {5, 2.0f / 720}, {10, -2.0f / 1000}, {12, -1}, {13, -1}, {14, -1}, {15, 1}});
    // Four floats are enough, as near and far are not among the values returned for this type.
    float params[4];
    EXPECT_EQ(camera->getProjection(params), Camera::ORTHOGRAPHIC);
    EXPECT_EQ(params[0], 720.0f);  // top
    EXPECT_EQ(params[1], 0.0f);    // bottom
    EXPECT_EQ(params[2], 1280.0f); // right
    EXPECT_EQ(params[3], 0.0f);    // left
}

TEST_F(CameraLightTest, ParallelElements) {
    core::Ref<Camera> camera(new Camera());
    // Height 2, aspect 1, near 1 and far 3. Element 10 is -2 / (3 - 1) = -1 and element 14 is -(3
    // + 1) / (3 - 1) = -2. The volume is centred, so 12 and 13 stay 0.
    camera->setParallel(2, 1, 1, 3);
    expectElements(camera->projection, {{0, 1}, {5, 1}, {10, -1}, {14, -2}, {15, 1}});
    float params[4];
    EXPECT_EQ(camera->getProjection(params), Camera::PARALLEL);
    EXPECT_EQ(params[0], 2.0f);
    EXPECT_EQ(params[3], 3.0f);
}

TEST_F(CameraLightTest, PerspectiveUsesTheFieldOfViewInDegrees) {
    core::Ref<Camera> camera(new Camera());
    camera->setPerspective(90, 2, 1, 100);
    // slm::perspective takes radians, hence the factor of pi / 180. The comparison is exact, so it
    // needs the same float constant and order of multiplication as the camera.
    EXPECT_EQ(camera->projection, slm::perspective(90 * 0.017453292f, 2, 1, 100, 1));
    // 1 / tan(45 degrees) is 1, divided by the aspect of 2.
    EXPECT_FLOAT_EQ(camera->projection[0], 0.5f);
    EXPECT_FLOAT_EQ(camera->projection[11], -1.0f);
}

TEST_F(CameraLightTest, GenericIsTheTransposeOfTheRows) {
    core::Ref<Camera> camera(new Camera());
    float rows[16];
    for (int i = 0; i < 16; ++i)
        rows[i] = float(i + 1);
    // The input runs row by row while the matrix is stored column by column: rows[1], which is 2,
    // ends up in projection[4]. Sixteen different numbers make a missing transpose visible.
    camera->setGeneric(rows);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(camera->projection[column * 4 + row], rows[row * 4 + column]);
    // The -1 is a marker. A generic projection has no parameters to report, so the first entry
    // keeps it.
    float params[4] = {-1, -1, -1, -1};
    EXPECT_EQ(camera->getProjection(params), Camera::GENERIC);
    EXPECT_EQ(params[0], -1.0f);
}

TEST_F(CameraLightTest, NearEqualToFarThrowsAndKeepsTheMatrix) {
    core::Ref<Camera> camera(new Camera());
    camera->setPerspective(60, 1.5f, 1, 100);
    slm::mat4 before = camera->projection;
    try {
        // Near and far are both 1, so the depth range to divide by is 0.
        camera->setPerspective(60, 1.5f, 1, 1);
        FAIL() << "no exception";
    } catch (const render::ArithmeticException& e) {
        EXPECT_STREQ(e.message,
                     "Transformation matrix cannot be computed due to illegal perspective or parallel "
                     "projection parameters (near == far)");
        EXPECT_STREQ(e.file, "UNKNOWN");
        EXPECT_EQ(e.line, 0);
    }
    EXPECT_EQ(camera->projection, before);
    // The parameters are taken all the same.
    EXPECT_EQ(camera->farPlane, 1.0f);
    // The other two projection types reject an empty depth range in the same way and also leave
    // the matrix alone.
    EXPECT_THROW(camera->setParallel(1, 1, 5, 5), render::ArithmeticException);
    EXPECT_THROW(camera->setOrthographic(0, 1, 0, 1, 2, 2), render::ArithmeticException);
    EXPECT_EQ(camera->projection, before);
}

TEST_F(CameraLightTest, DuplicateRecomputesFromTheParameters) {
    core::Ref<Camera> perspective(new Camera());
    perspective->setPerspective(80, 16.0f / 9, 0.1f, 400);
    slm::mat4 expected = perspective->projection;
    // The source matrix is wiped, so the copy can match the expected one just by computing it from
    // the copied parameters.
    perspective->projection = slm::mat4(0.0f);
    core::Ref<Camera> copy = duplicateOf(perspective);
    EXPECT_EQ(copy->projectionType, Camera::PERSPECTIVE);
    EXPECT_EQ(copy->projection, expected);
    EXPECT_EQ(copy->fovy, 80.0f);

    core::Ref<Camera> generic(new Camera());
    float rows[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1};
    generic->setGeneric(rows);
    // A generic camera has no parameters to compute from, so its copy depends on the generic
    // matrix being carried over.
    copy = duplicateOf(generic);
    EXPECT_EQ(copy->generic, generic->generic);
    EXPECT_EQ(copy->projection, generic->projection);

    core::Ref<Camera> orthographic(new Camera());
    orthographic->setOrthographic(-1, 1, -2, 2, 0, 10);
    copy = duplicateOf(orthographic);
    EXPECT_EQ(copy->projection, orthographic->projection);
    EXPECT_EQ(copy->top, 2.0f);
}

TEST_F(CameraLightTest, DuplicateOfACameraWithDegenerateParametersKeepsItsMatrix) {
    core::Ref<Camera> camera(new Camera());
    camera->setPerspective(60, 1.5f, 1, 100);
    slm::mat4 before = camera->projection;
    // Leaves the camera with near equal to far and with the matrix of the valid call before.
    EXPECT_THROW(camera->setPerspective(60, 1.5f, 1, 1), render::ArithmeticException);
    core::Ref<Camera> copy;
    // Recomputing from these parameters cannot work, yet duplicate() must not throw; the copy ends
    // up with the source's last valid matrix.
    EXPECT_NO_THROW(copy = duplicateOf(camera));
    EXPECT_EQ(copy->projection, before);
}

TEST_F(CameraLightTest, NewLightDefaults) {
    core::Ref<Light> light(new Light());
    EXPECT_EQ(light->mode, Light::DIRECTIONAL);
    EXPECT_EQ(light->color, 0xFFFFFFu);
    EXPECT_EQ(light->intensity, 1.0f);
    EXPECT_EQ(light->constantAttenuation, 1.0f);
    EXPECT_EQ(light->linearAttenuation, 0.0f);
    EXPECT_EQ(light->quadraticAttenuation, 0.0f);
    EXPECT_EQ(light->spotAngle, 45.0f);
    EXPECT_EQ(light->spotExponent, 0.0f);
}

TEST_F(CameraLightTest, DuplicateLightCopiesEveryField) {
    core::Ref<Light> light(new Light());
    // The numbers differ from one another and from the defaults, so a forgotten or swapped field
    // shows up.
    light->mode = Light::SPOT;
    light->color = 0x123456;
    light->intensity = 2;
    light->constantAttenuation = 3;
    light->linearAttenuation = 4;
    light->quadraticAttenuation = 5;
    light->spotAngle = 6;
    light->spotExponent = 7;
    light->setTranslation(1, 2, 3);
    core::Ref<Light> copy(static_cast<Light*>(light->duplicate()));
    EXPECT_EQ(copy->mode, Light::SPOT);
    EXPECT_EQ(copy->color, 0x123456u);
    EXPECT_EQ(copy->intensity, 2.0f);
    EXPECT_EQ(copy->constantAttenuation, 3.0f);
    EXPECT_EQ(copy->linearAttenuation, 4.0f);
    EXPECT_EQ(copy->quadraticAttenuation, 5.0f);
    EXPECT_EQ(copy->spotAngle, 6.0f);
    EXPECT_EQ(copy->spotExponent, 7.0f);
    // The translation is set through a method and not a light field, and has to be copied as well.
    EXPECT_EQ(copy->translation, slm::vec3(1, 2, 3));
}

TEST_F(CameraLightTest, LightBoundingBoxByMode) {
    core::Ref<Light> light(new Light());
    float min[3], max[3];
    // A directional light has no extent, so its box spans the whole float range. The null pointer
    // means that no transform is applied.
    light->getBoundingBox(min, max, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(min[i], -FLT_MAX);
        EXPECT_EQ(max[i], FLT_MAX);
    }

    light->mode = Light::OMNI;
    // Intensity serves as half the edge length of the box: 2 gives -2 to 2 on each axis.
    light->intensity = 2;
    light->getBoundingBox(min, max, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(min[i], -2.0f);
        EXPECT_EQ(max[i], 2.0f);
    }

    slm::mat4 moved = slm::translate(slm::vec3(10, 0, 0));
    light->mode = Light::SPOT;
    // A spot light gets the same box as an omni light, whatever its angle. Moved by 10 along x, -2
    // to 2 becomes 8 to 12, while y stays at -2.
    light->getBoundingBox(min, max, &moved);
    EXPECT_EQ(min[0], 8.0f);
    EXPECT_EQ(max[0], 12.0f);
    EXPECT_EQ(min[1], -2.0f);

    // An unknown mode leaves the corners as they were.
    light->mode = 0;
    // Markers that none of the earlier calls produced, so any write by getBoundingBox() would be
    // noticed. Callers have to initialise the corners themselves if the mode may be unknown.
    min[0] = 42;
    max[0] = 43;
    light->getBoundingBox(min, max, nullptr);
    EXPECT_EQ(min[0], 42.0f);
    EXPECT_EQ(max[0], 43.0f);
}

} // namespace
