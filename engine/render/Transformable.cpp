/*
 * Keeps a local transform as separate parts and multiplies them into one cached matrix on demand.
 * The setters compare, store and mark; the product is formed only when getCompositeTransform finds
 * compositeDirty raised, so several changes in a row cost one recomputation. Angle and axis input
 * is turned into a quaternion first and then takes the same path as a quaternion set directly.
 */
#include "render/Transformable.h"

#include "slm/quat.h"
#include "slm/scalar.h"
#include "slm/transform.h"

#include <cmath>

namespace render {

// The diagonal matrix is the right-hand factor, so the first three columns of the matrix are
// scaled and the fourth, which holds the translation, stays as it is.
void postScale(slm::mat4& matrix, float sx, float sy, float sz) {
    if (sx == 1.0f && sy == 1.0f && sz == 1.0f)
        return;
    slm::mat4 s(1.0f);
    s[0] = sx;
    s[5] = sy;
    s[10] = sz;
    matrix *= s;
}

void postTranslate(slm::mat4& matrix, float tx, float ty, float tz) {
    matrix *= slm::translate(slm::vec3(tx, ty, tz));
}

Transformable::Transformable()
    : translation(0.0f, 0.0f, 0.0f), scale(1.0f, 1.0f, 1.0f), orientation(0.0f, 0.0f, 0.0f, 1.0f),
      transform(1.0f), composite(1.0f), compositeDirty(true), worldChanged(false) {}

Transformable::Transformable(const Transformable& other)
    : Object3D(other), translation(other.translation), scale(other.scale), orientation(other.orientation),
      transform(other.transform), composite(other.composite), compositeDirty(true), worldChanged(false) {}

void Transformable::setTranslation(float x, float y, float z) {
    if (translation == slm::vec3(x, y, z))
        return;
    translation = slm::vec3(x, y, z);
    markChanged();
}

void Transformable::setScale(float x, float y, float z) {
    if (scale == slm::vec3(x, y, z))
        return;
    scale = slm::vec3(x, y, z);
    markChanged();
}

void Transformable::setOrientationQuaternion(float x, float y, float z, float w) {
    if (orientation == slm::vec4(x, y, z, w))
        return;
    orientation = slm::vec4(x, y, z, w);
    markChanged();
}

// 90 degrees about (0, 0, 2) normalises the axis to (0, 0, 1), halves the angle to 0.785 radians
// and stores the quaternion (0, 0, 0.707, 0.707). The three positive coordinate axes skip the
// normalisation, which they do not need.
void Transformable::setOrientation(float angle, float axisX, float axisY, float axisZ) {
    slm::vec3 axis(axisX, axisY, axisZ);
    bool unitAxis = (axisX == 1.0f && axisY == 0.0f && axisZ == 0.0f) ||
                    (axisX == 0.0f && axisY == 1.0f && axisZ == 0.0f) ||
                    (axisX == 0.0f && axisY == 0.0f && axisZ == 1.0f);
    if (!unitAxis) {
        float lengthSquared = axisX * axisX + axisY * axisY + axisZ * axisZ;
        // The squares can leave the float range although the axis itself is usable: for (1e30, 0,
        // 0) the sum is infinite in float but 1e60 in double, and the axis becomes (1, 0, 0).
        if (lengthSquared == 0.0f || std::isinf(lengthSquared) || lengthSquared < 1.17549435e-38f) {
            // Too short or too long for single precision: measure in double.
            double length = std::sqrt(double(axisX) * axisX + double(axisY) * axisY + double(axisZ) * axisZ);
            if (length == 0.0) {
                // No axis: no rotation.
                setOrientationQuaternion(0.0f, 0.0f, 0.0f, 1.0f);
                return;
            }
            axis = slm::vec3(float(axisX / length), float(axisY / length), float(axisZ / length));
        } else {
            axis = axis * (1.0f / std::sqrt(lengthSquared));
        }
    }
    float h = angle * 0.017453292f;
    h = h * 0.5f;
    float s = slm::detail::sin(h);
    setOrientationQuaternion(s * axis.x, s * axis.y, s * axis.z, slm::detail::cos(h));
}

void Transformable::setTransform(const slm::mat4& matrix) {
    if (transform == matrix)
        return;
    transform = matrix;
    markChanged();
}

// The matrix is stored column by column, so the element at row 0, column 3 moves from index 3 of
// the input to index 12.
void Transformable::setTransformTransposed(const float* rowMajor) {
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            transform[column * 4 + row] = rowMajor[row * 4 + column];
    markChanged();
}

// The pointer leads to the cached member, so its contents change when a later call recomputes
// them. Only compositeDirty is lowered here; worldChanged stays raised.
const slm::mat4* Transformable::getCompositeTransform() {
    if (compositeDirty) {
        composite = slm::mat4(1.0f);
        composite *= slm::translate(translation);
        composite *= slm::quaternionToMatrix(orientation);
        postScale(composite, scale.x, scale.y, scale.z);
        composite *= transform;
        compositeDirty = false;
    }
    return &composite;
}

} // namespace render
