#pragma once

#include "render/Node.h"
#include "slm/mat4.h"

namespace render {

// A node that owns a projection. Game code may write the parameters and the type
// directly and then call computeProjectionMatrix.
class Camera : public Node {
public:
    enum ProjectionType {
        GENERIC = 48,
        PARALLEL = 49,
        PERSPECTIVE = 50,
        ORTHOGRAPHIC = 51 // left, right, bottom, top, near, far
    };

    Camera();
    // Recomputes the copy's projection from the source's parameters.
    Camera(const Camera& other);

    Object3D* duplicate() const override;

    // 16 floats in row-major order.
    void setGeneric(const float* rowMajor);
    void setParallel(float height, float aspectRatio, float nearPlane, float farPlane);
    void setPerspective(float fovy, float aspectRatio, float nearPlane, float farPlane);
    void setOrthographic(float left, float right, float bottom, float top, float nearPlane, float farPlane);

    // Returns the type. Writes height or field of view, aspect ratio, near, far for
    // PARALLEL and PERSPECTIVE; top, bottom, right, left for ORTHOGRAPHIC.
    int getProjection(float* params) const;

    // Throws render::ArithmeticException when near equals far; the projection
    // matrix then stays as it was.
    void computeProjectionMatrix();

    slm::mat4 generic;
    slm::mat4 projection;
    float fovy; // field of view in degrees, or the height of a parallel projection
    float aspectRatio;
    float nearPlane;
    float farPlane;
    float right;
    float left;
    float top;
    float bottom;
    int projectionType;

private:
    // PARALLEL or PERSPECTIVE with its four parameters.
    void setFrustum(int type, float fovyOrHeight, float aspectRatio, float nearPlane, float farPlane);
};

} // namespace render
