/*
 * Keeps a projection's type and parameters and turns them into a column-major matrix. The setters
 * store what they are given and then call computeProjectionMatrix, which reads the fields back;
 * code that writes the fields itself has to make that call too. The copy constructor replays the
 * setter for the source's type. Coinciding near and far planes raise an exception before the
 * matrix is touched.
 */
#include "render/Camera.h"

#include "render/ArithmeticException.h"
#include "slm/transform.h"

#include <cmath>

namespace render {

Camera::Camera()
    : generic(1.0f), projection(1.0f), fovy(0.0f), aspectRatio(0.0f), nearPlane(0.0f), farPlane(0.0f),
      right(0.0f), left(0.0f), top(0.0f), bottom(0.0f), projectionType(GENERIC) {}

Camera::Camera(const Camera& other)
    : Node(other), generic(1.0f), projection(other.projection), fovy(0.0f), aspectRatio(0.0f),
      nearPlane(0.0f), farPlane(0.0f), right(0.0f), left(0.0f), top(0.0f), bottom(0.0f),
      projectionType(GENERIC) {
    try {
        switch (other.projectionType) {
        case GENERIC:
            // The type is already GENERIC from the initialiser, so the next call just copies this
            // matrix into projection.
            generic = other.generic;
            computeProjectionMatrix();
            break;
        case PARALLEL:
            setParallel(other.fovy, other.aspectRatio, other.nearPlane, other.farPlane);
            break;
        case PERSPECTIVE:
            setPerspective(other.fovy, other.aspectRatio, other.nearPlane, other.farPlane);
            break;
        case ORTHOGRAPHIC:
            setOrthographic(other.left, other.right, other.bottom, other.top, other.nearPlane,
                            other.farPlane);
            break;
        default:
            break;
        }
    } catch (const ArithmeticException&) {
        // The source holds parameters it could not project either: keep its matrix.
    }
}

Object3D* Camera::duplicate() const {
    return new ("render::Camera::duplicate", 212) Camera(*this);
}

// The stored matrices keep each column's four values together, so the input is transposed:
// rowMajor[3], the x translation, lands in generic[12].
void Camera::setGeneric(const float* rowMajor) {
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            generic[column * 4 + row] = rowMajor[row * 4 + column];
    projectionType = GENERIC;
    computeProjectionMatrix();
}

void Camera::setParallel(float height, float aspectRatio_, float nearPlane_, float farPlane_) {
    setFrustum(PARALLEL, height, aspectRatio_, nearPlane_, farPlane_);
}

void Camera::setPerspective(float fovy_, float aspectRatio_, float nearPlane_, float farPlane_) {
    setFrustum(PERSPECTIVE, fovy_, aspectRatio_, nearPlane_, farPlane_);
}

void Camera::setFrustum(int type, float fovyOrHeight, float aspectRatio_, float nearPlane_, float farPlane_) {
    // The parameters are stored before the near and far check, so after an exception the fields
    // hold the new values while projection still holds the old matrix.
    fovy = fovyOrHeight;
    aspectRatio = aspectRatio_;
    nearPlane = nearPlane_;
    farPlane = farPlane_;
    projectionType = type;
    computeProjectionMatrix();
}

void Camera::setOrthographic(float left_, float right_, float bottom_, float top_, float nearPlane_,
                             float farPlane_) {
    left = left_;
    right = right_;
    bottom = bottom_;
    top = top_;
    nearPlane = nearPlane_;
    farPlane = farPlane_;
    projectionType = ORTHOGRAPHIC;
    computeProjectionMatrix();
}

// For the three parametric types params needs room for four floats; it stays untouched for
// GENERIC.
int Camera::getProjection(float* params) const {
    switch (projectionType) {
    case PARALLEL:
    case PERSPECTIVE:
        params[0] = fovy;
        params[1] = aspectRatio;
        params[2] = nearPlane;
        params[3] = farPlane;
        break;
    case ORTHOGRAPHIC:
        params[0] = top;
        params[1] = bottom;
        params[2] = right;
        params[3] = left;
        break;
    default:
        break;
    }
    return projectionType;
}

void Camera::computeProjectionMatrix() {
    if (projectionType == PARALLEL || projectionType == PERSPECTIVE || projectionType == ORTHOGRAPHIC) {
        // The limit is the smallest normal float, which keeps far minus near from being a zero
        // divisor below.
        float d = std::fabs(nearPlane - farPlane);
        if (d <= 1.17549435e-38f)
            throw ArithmeticException(
                "Transformation matrix cannot be computed due to illegal perspective or parallel "
                "projection parameters (near == far)");
    }
    // Built apart from projection, so an unknown type returns with the old matrix in place.
    slm::mat4 m(0.0f);
    switch (projectionType) {
    case GENERIC:
        projection = generic;
        return;
    case PARALLEL: {
        // fovy is the height here: height 2 and aspect ratio 1.5 give width 3, so x is scaled by
        // 2/3 and y by 1.
        float width = aspectRatio * fovy;
        m[0] = 2.0f / width;
        m[5] = 2.0f / fovy;
        // Maps depth to -1 at the near plane and 1 at the far one, looking down negative z: near 1
        // and far 3 give m[10] = -1 and m[14] = -2, so z = -1 becomes -1 and z = -3 becomes 1.
        m[10] = -2.0f / (farPlane - nearPlane);
        m[14] = -(farPlane + nearPlane) / (farPlane - nearPlane);
        m[15] = 1.0f;
        break;
    }
    case PERSPECTIVE: {
        float radians = fovy * 0.017453292f;
        m = slm::perspective(radians, aspectRatio, nearPlane, farPlane, 1.0f);
        break;
    }
    case ORTHOGRAPHIC:
        m[0] = 2.0f / (right - left);
        m[5] = 2.0f / (top - bottom);
        m[10] = -2.0f / (farPlane - nearPlane);
        // Centres the volume: left 0 and right 4 give m[0] = 0.5 and m[12] = -1, so x = 0 maps to
        // -1 and x = 4 to 1.
        m[12] = -(right + left) / (right - left);
        m[13] = -(top + bottom) / (top - bottom);
        m[14] = -(farPlane + nearPlane) / (farPlane - nearPlane);
        m[15] = 1.0f;
        break;
    default:
        return;
    }
    projection = m;
}

} // namespace render
