#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "core/String.h"
#include "core/Vector.h"
#include "render/Appearance.h"
#include "render/IndexBuffer.h"
#include "render/Mesh.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"

// The game's procedural geometry. It merges meshes through three 16-bit accumulators
// into one new mesh, and it builds the block and slope meshes and the level appearances.
//
// Coordinates are signed 16-bit, 100 units to a level cell. Every mesh made here (a
// "Primitives mesh") has one vertex buffer with 3-component 16-bit positions, texture
// coordinates in unit 0 at the position scale, normals, and one triangle list whose
// indices are 0 ... n-1; it has no appearance.
class Primitives : public core::Object {
public:
    Primitives();
    ~Primitives() override;

    // Appends the mesh's vertices moved by (x, y, z). Above scale 1.0 the mesh is a
    // loaded model: one vertex per index, scale and bias applied, then scaled by scale,
    // normals taken when withNormals is set. Otherwise it is a Primitives mesh whose
    // values are copied, offset only, without normals. A triangle whose positions
    // would leave the 16-bit range is refused with a warning, with the rest of the mesh.
    void AddMesh(core::Ref<render::Mesh> mesh, float x, float y, float z, float scale, bool withNormals);
    // A new mesh of the accumulators, which stay as they are; null when they hold no
    // vertex. Without normalsGiven, or when the normals do not cover every vertex,
    // the normals are generated.
    core::Ref<render::Mesh> GetMesh(float positionScale, bool normalsGiven);

    // Normals from the triangles, set on the vertex buffer.
    static void GenerateNormals(core::Ref<render::VertexBuffer> vertexBuffer,
                                core::Ref<render::IndexBuffer> indexBuffer,
                                core::Ref<render::VertexArray> positions);
    // Vertex i of source, turned by quarter turns about the vertical centre line of a
    // cell and multiplied by k, into the same slot of destination (16-bit arithmetic).
    // A turn outside 0-3 leaves the destination as it was.
    static void RotateVertex(int i, const short* source, short* destination, short k0, short k1, short k2,
                             int turn);

    // The block shapes; tables are in BlockShapes, three values a vertex.
    // The unit cube.
    static core::Ref<render::Mesh> Box();
    // A table stretched by (a, b, c); mode 0 textures a horizontal face, 1 a face across
    // z, 2 a face across x. Any other mode keeps the table's texture coordinates.
    static core::Ref<render::Mesh> BoxPlane(const short* positions, const short* texCoords, int a, int b,
                                            int c, float scale, int mode, unsigned int vertexCount);
    // An 18-vertex edge turned by turn quarters and stretched over (x, y, z) cells. A turn
    // outside 0-3 leaves the table's positions unturned and unstretched.
    static core::Ref<render::Mesh> Side(const short* positions, const short* texCoords, int turn, float x,
                                        float y, float z);
    // The piece in its four turns: out[turn] for turn 0 to 3.
    static void MeshBox(unsigned int vertexCount, const short* positions, const short* texCoords,
                        core::Ref<render::Mesh>* out);

    // The slopes; tables are in SlopeShapes. Slope and GSlope stretch over (w, h, d) cells.
    static core::Ref<render::Mesh> Slope(int w, int h, int d);
    static core::Ref<render::Mesh> GSlope(int w, int h, int d);
    static core::Ref<render::Mesh> BSlope();
    static core::Ref<render::Mesh> GBSlope();

    // A level appearance of the PNG file: the texture, linear filtering without
    // mipmaps, the theme's ambient tint and alpha blending with the threshold (also when
    // blended is false). Throws core::IOException when the file cannot be loaded or
    // holds no image.
    static core::Ref<render::Appearance> LoadTexture(core::String path, bool blended, float alphaThreshold,
                                                     bool clampS, bool clampT);
    // A level appearance of the texture of the mesh's first appearance, which is clamped
    // on both axes for the source mesh as well. Without a texture there, the appearance
    // has none.
    static core::Ref<render::Appearance> GetTexture(render::Mesh* mesh, float alphaThreshold);

    core::Vector<short> positions;
    core::Vector<short> texCoords;
    core::Vector<short> normals;

private:
    Primitives(const Primitives&) = delete;
    Primitives& operator=(const Primitives&) = delete;

    // A Primitives mesh of n vertices at the scale with generated normals.
    static core::Ref<render::Mesh> Build(const char* tag, const short* positions, const short* texCoords,
                                         int n, float scale);
    static core::Ref<render::Mesh> BuildSlope(const char* tag, const short* positions, const short* texCoords,
                                              int w, int h, int d);
};
