#pragma once

#include "core/Ref.h"
#include "render/TriangleListArray.h"
#include "render/VertexBuffer.h"
#include "slm/mat4.h"
#include "slm/vec3.h"

#include <functional>
#include <vector>

namespace render {
class Graphics3D;
}

namespace scenes {

// One vertex of a mesh being built: position, normal, texture coordinate and up to
// two bone influences (bone -1 is none).
struct MeshVertex {
    slm::vec3 position{0.0f, 0.0f, 0.0f};
    slm::vec3 normal{0.0f, 1.0f, 0.0f};
    float u = 0.0f;
    float v = 0.0f;
    int bones[2] = {-1, -1};
    int weights[2] = {0, 0};
};

// A cross-section of a lofted tube: an ellipse around centre, radius rx along the
// tube's side axis and ry across it, with the bones it follows.
struct LoftRing {
    slm::vec3 centre;
    float rx;
    float ry;
    int boneA = -1;
    int boneB = -1;
    float weightB = 0.0f; // share of boneB, 0 to 1
};

// Collects triangles in float precision and turns them into the engine's 16-bit
// vertex arrays. Shapes are placed by the current placement matrix and return the
// index of their first vertex, so that normals, texture coordinates and bones can be
// set on them afterwards.
class MeshBuilder {
public:
    MeshBuilder();

    int addVertex(const MeshVertex& vertex);
    void addTriangle(int a, int b, int c);
    int vertexCount() const { return static_cast<int>(vertices.size()); }
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }

    // Positions and normals of the next shapes are transformed by this matrix.
    void setPlacement(const slm::mat4& matrix) { placement = matrix; }
    void resetPlacement();

    // An ellipsoid of the given radii around the origin: slices around y, stacks
    // from pole to pole. u runs around, v from the top pole (0) to the bottom (1).
    int ellipsoid(const slm::vec3& radii, int slices, int stacks);
    // A tube through the rings, closed at both ends with a flattened cap. The side
    // axis of each ring is the component of sideAxis across the tube. u runs around,
    // v along the rings (0 to 1). Bones come from the rings.
    int loft(const std::vector<LoftRing>& rings, int sides, const slm::vec3& sideAxis, bool capStart,
             bool capEnd);
    // An axis-aligned box with flat faces; each face maps the whole texture
    // coordinate range 0..1.
    int box(const slm::vec3& min, const slm::vec3& max);
    // A cylinder standing on the origin along y with flat caps.
    int cylinder(float radius, float height, int sides, bool caps);
    // A cone or frustum standing on the origin along y.
    int frustum(float bottomRadius, float topRadius, float height, int sides, bool caps);
    // A flat quad a b c d (counter-clockwise seen from the front), one normal.
    int quad(const slm::vec3& a, const slm::vec3& b, const slm::vec3& c, const slm::vec3& d, float u0 = 0.0f,
             float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f);

    // Area-weighted normals from the triangles that use vertices from first on.
    void smoothNormals(int first);
    // Calls paint on every vertex from first on.
    void forEach(int first, const std::function<void(MeshVertex&)>& paint);
    // Every vertex from first on maps its texture coordinate into the rectangle.
    void mapUv(int first, float u0, float v0, float u1, float v1);
    // Every vertex from first on follows one bone.
    void bindRigid(int first, int bone);
    // Appends another builder's geometry.
    void append(const MeshBuilder& other);
    // Merges vertices that agree in everything (seams and poles of shapes whose
    // texture coordinates do not wrap) and drops degenerate triangles.
    void weld();

    // 16-bit positions (scale chosen to fit), 16-bit normals, two 16-bit texture
    // coordinates in unit 0.
    core::Ref<render::VertexBuffer> makeVertexBuffer(render::Graphics3D* graphics, bool normals = true,
                                                     bool texCoords = true) const;
    core::Ref<render::TriangleListArray> makeTriangles() const;

    // The box of every position.
    void bounds(slm::vec3& min, slm::vec3& max) const;

    std::vector<MeshVertex> vertices;
    std::vector<int> indices;

private:
    slm::vec3 place(const slm::vec3& p) const;
    slm::vec3 placeNormal(const slm::vec3& n) const;

    slm::mat4 placement;
};

} // namespace scenes
