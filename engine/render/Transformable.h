#pragma once

#include "render/Object3D.h"
#include "slm/mat4.h"
#include "slm/vec3.h"
#include "slm/vec4.h"

namespace render {

// matrix = matrix x diag(sx, sy, sz, 1); a unit scale leaves the matrix untouched.
void postScale(slm::mat4& matrix, float sx, float sy, float sz);
// matrix = matrix x the translation by (tx, ty, tz).
void postTranslate(slm::mat4& matrix, float tx, float ty, float tz);

// A local transform: translation, orientation, scale and a general matrix, combined
// into the cached composite T x R x S x M.
class Transformable : public Object3D {
public:
    Transformable();
    // Copies the transform; the copy recomputes its composite and has no change mark.
    Transformable(const Transformable& other);

    // Each setter stores the values and raises both change marks only when a value
    // differs from the stored one (exact comparison; NaN always differs).
    void setTranslation(float x, float y, float z);
    void setScale(float x, float y, float z);
    void setOrientationQuaternion(float x, float y, float z, float w);
    // Angle in degrees about the axis. An axis of zero length gives no rotation.
    void setOrientation(float angle, float axisX, float axisY, float axisZ);
    void setTransform(const slm::mat4& matrix);
    // 16 floats in row-major order; always raises the change marks.
    void setTransformTransposed(const float* rowMajor);

    // T x R x S x M, recomputed first when a setter changed a value.
    const slm::mat4* getCompositeTransform();

    slm::vec3 translation;
    slm::vec3 scale;
    slm::vec4 orientation; // quaternion (x, y, z, w)
    slm::mat4 transform;   // the general matrix
    slm::mat4 composite;
    // Raised by every effective change; code that writes the fields directly raises both.
    bool compositeDirty;
    bool worldChanged;

protected:
    void markChanged() { compositeDirty = worldChanged = true; }
};

} // namespace render
