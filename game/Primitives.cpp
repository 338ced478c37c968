/*
 * Builds the triangle meshes of the level's shapes and the appearances that go with them. One path
 * gathers: AddMesh appends placed triangles as 16-bit integers to the lists positions, texCoords
 * and normals, and GetMesh turns those lists into a single mesh without emptying them. The other
 * path touches none of these lists: the shape functions scale or turn constant tables in temporary
 * pool blocks and pass them to Build. Coordinates stay integers until the vertex buffer, whose
 * scale (0.1 for the plain shapes) turns 100 into 10. The renderer must exist before LoadTexture
 * runs, as it calls through gameRenderer.
 */
#include "Primitives.h"

#include "BlockShapes.h"
#include "GameSettings.h"
#include "Globals.h"
#include "LevelInfo.h"
#include "SlopeShapes.h"
#include "core/Debug.h"
#include "core/IOException.h"
#include "core/MemoryManager.h"
#include "core/MemoryManagerException.h"
#include "render/CompositingMode.h"
#include "render/Graphics3D.h"
#include "render/Image2D.h"
#include "render/Material.h"
#include "render/Texture2D.h"
#include "render/TriangleListArray.h"
#include "render/loaders/Loader.h"

#include <climits>
#include <cstring>

namespace {

// A temporary block of the engine pool. release() returns it and lets a failed
// return raise; the destructor only cleans up after an exception, and logs.
class PoolBlock {
public:
    // A size of zero is raised to one byte, so an empty table still asks the pool for a block. Tag
    // and line are kept because the return passes them again.
    PoolBlock(long long bytes, const char* tag, int line)
        : tag(tag), line(line),
          block(
              static_cast<short*>(core::MemoryManager::get()->hwMemAlloc(bytes > 0 ? bytes : 1, tag, line))) {
    }
    ~PoolBlock() {
        // After a normal release() the block is null and nothing is left to do here.
        if (!block)
            return;
        // An exception that leaves a destructor ends the program, so a failed return is caught and
        // logged here instead of raised.
        try {
            release();
        } catch (const core::MemoryManagerException& e) {
            core::Debug::log(1, "Memory manager error (%s)\n", e.message ? e.message : "");
        }
    }
    // A copy would hold the same pointer and return the block a second time.
    PoolBlock(const PoolBlock&) = delete;
    PoolBlock& operator=(const PoolBlock&) = delete;

    // Forgets the block first: a failed return is raised once, never tried again.
    void release() {
        // The pool's free takes the address of a pointer, so it gets this local one. A second
        // release() finds null and does nothing.
        short* returned = block;
        block = nullptr;
        if (returned)
            core::MemoryManager::get()->free(&returned, tag, line);
    }
    // Null once release() has run, so the pointer must not be used past that call.
    short* data() const { return block; }

private:
    // Only the pointer is stored, so the text must outlive the block; the callers here pass string
    // literals.
    const char* tag;
    int line;
    short* block;
};

// Truncation toward zero to 32 bits; a value beyond them (or NaN) gives INT_MIN, as
// the processor's own conversion does.
int truncate(double value) {
    // The lower bound lies one below INT_MIN because -2147483648.9 still truncates to a valid int.
    // The test is negated so that NaN, which fails every comparison, also lands on INT_MIN; the
    // cast itself would be undefined for such values.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT_MIN;
    return static_cast<int>(value);
}

// Guards the positions in AddMesh before they are narrowed. Texture coordinates are not tested and
// wrap through low16 instead.
bool fitsShort(int value) {
    return value >= SHRT_MIN && value <= SHRT_MAX;
}

// Keeps the low 16 bits, so 40000 becomes -25536.
short low16(int value) {
    return static_cast<short>(value);
}

// The product is formed as an int and then cut to 16 bits. A table coordinate of 100 can take
// factors up to 327 (32700); 328 gives 32800, which wraps to a negative value.
short mul(short a, short b) {
    return static_cast<short>(a * b);
}

// Component c of vertex v as a double; 0 outside the array.
double valueOf(render::VertexArray* array, int v, int c) {
    // Lets AddMesh read a mesh without texture coordinates as if they were all zero.
    if (!array)
        return 0.0;
    const core::Vector<float>& vertex = array->getVertex(v);
    // Arrays may have fewer components than the three the callers ask for: a two-component texture
    // coordinate reads as (s, t, 0).
    return c < vertex.size ? static_cast<double>(vertex[c]) : 0.0;
}

// The level appearance around a texture (or none): unit 0, a material with the JSR-184
// defaults and the ambient tint, alpha blending with the threshold.
core::Ref<render::Appearance> levelAppearance(const char* tag, render::Texture2D* texture,
                                              unsigned int ambient, float alphaThreshold) {
    core::Ref<render::Appearance> appearance = new (tag, __LINE__) render::Appearance();
    // Slot 0 has to exist before the assignment below. The texture stored there may be null, which
    // gives an untextured appearance.
    if (appearance->textures.size == 0)
        appearance->textures.resize(1, core::Ref<render::Texture2D>());
    appearance->textures[0] = texture;
    core::Ref<render::Material> material = new (tag, __LINE__) render::Material();
    material->setAmbientColor(ambient);
    appearance->material = material;
    core::Ref<render::CompositingMode> compositing = new (tag, __LINE__) render::CompositingMode();
    compositing->setBlending(render::CompositingMode::ALPHA);
    compositing->setAlphaThreshold(alphaThreshold);
    appearance->compositingMode = compositing;
    return appearance;
}

// The usual ambient tint; LoadTexture alone switches to WHITE, and only in theme 4.
const unsigned int BLUE_GREY = 0xFF8888AAu;
const unsigned int WHITE = 0xFFFFFFFFu;

// The theme of the level being played; 0 when the catalogue does not know it.
int currentTheme() {
    // Read at the time of the call, so currentLevel must be set before the level's textures are
    // loaded.
    int level = GameSettings::currentLevel;
    if (!levelInfo || level < 0 || level >= levelInfo->themes.size)
        return 0;
    // The entry is taken as a signed byte: a stored 255 comes out as -1.
    return static_cast<signed char>(levelInfo->themes[level]);
}

// The result is borrowed from the buffer and is null when there is no unit 0, so callers test it
// before use.
render::VertexBuffer::TexCoordContainer* unitZero(render::VertexBuffer* buffer) {
    if (buffer->texCoords.size < 1)
        return nullptr;
    return buffer->texCoords[0].ptr;
}

} // namespace

Primitives::Primitives() {}

Primitives::~Primitives() {
    normals.clear();
    texCoords.clear();
    positions.clear();
}

// Appends a copy of the mesh, moved by (x, y, z), in one of two ways. With scale above 1 it
// follows the index buffer and decodes each position first: a raw 50 with position scale 0.02,
// bias 1, scale 10 and offset 200 gives (50 * 0.02 + 1) * 10 + 200 = 220. Otherwise it takes the
// vertices in stored order and adds the offset to the raw value, so 100 with offset 200 gives 300,
// and scale is not applied.
void Primitives::AddMesh(core::Ref<render::Mesh> mesh, float x, float y, float z, float scale,
                         bool withNormals) {
    render::VertexBuffer* buffer = mesh ? mesh->getVertexBuffer() : nullptr;
    render::VertexArray* P = buffer ? buffer->positions.ptr : nullptr;
    if (!P) {
        core::Debug::log(2, "Primitives::AddMesh: the mesh has no positions\n");
        return;
    }
    render::VertexBuffer::TexCoordContainer* unit = unitZero(buffer);
    render::VertexArray* T = unit ? unit->array.ptr : nullptr;
    render::VertexArray* N = buffer->normals.ptr;
    const double offset[3] = {x, y, z};
    // A scale of exactly 1 counts as not loaded and takes the path without indices.
    const bool loaded = scale > 1.0f;

    // Vertex by vertex in triangles of three; a triangle is taken whole or not at all.
    int count = 0;
    render::IndexBuffer* indexBuffer = nullptr;
    if (loaded) {
        // Only the first submesh is read; without an index buffer the count stays 0 and nothing is
        // added.
        indexBuffer = mesh->getIndexBuffer(0);
        count = indexBuffer ? indexBuffer->getIndexCount() : 0;
    } else {
        count = P->getVertexCount();
    }
    for (int first = 0; first < count; first += 3) {
        // Keeps the last group from reading past count.
        int last = first + 3 < count ? first + 3 : count;
        short position[3][3];
        short texCoord[3][3];
        int source[3];
        for (int v = first; v < last; ++v) {
            int k = v;
            // An index missing from the list falls back to the vertex's own number.
            if (loaded)
                k = v < indexBuffer->indices.size ? indexBuffer->indices[v] : v;
            // Remembered because the normals are read only after the whole group has passed the
            // range test.
            source[v - first] = k;
            for (int c = 0; c < 3; ++c) {
                int value;
                if (loaded) {
                    double bias = buffer->positionBias[c];
                    value = truncate((valueOf(P, k, c) * buffer->positionScale + bias) * scale + offset[c]);
                } else {
                    value = truncate(valueOf(P, k, c) + offset[c]);
                }
                // Overflow and NaN are caught here too, since truncate turns them into INT_MIN.
                // The return drops this group and the rest of the mesh, while the groups already
                // appended stay in the lists.
                if (!fitsShort(value)) {
                    core::Debug::log(
                        2,
                        "Primitives::AddMesh: vertex %d leaves the 16-bit range (%d); the mesh is "
                        "cut there\n",
                        v, value);
                    return;
                }
                position[v - first][c] = static_cast<short>(value);
            }
            if (loaded) {
                // Texture coordinates grow by the same factor as the positions because GetMesh
                // later applies one scale to both. Adding 0.5 before truncation rounds positive
                // values to the nearest integer: 12.6 becomes 13, while -12.6 becomes -12.
                double s = T ? valueOf(T, k, 0) * unit->scale + unit->bias[0] : 0.0;
                double t = T ? valueOf(T, k, 1) * unit->scale + unit->bias[1] : 0.0;
                texCoord[v - first][0] = low16(truncate(s * scale + 0.5));
                texCoord[v - first][1] = low16(truncate(t * scale + 0.5));
                texCoord[v - first][2] = 0;
            } else {
                // The raw values are kept and the source's own texture scale is dropped; GetMesh
                // puts its positionScale in that place.
                for (int c = 0; c < 3; ++c)
                    texCoord[v - first][c] = low16(truncate(valueOf(T, k, c)));
            }
        }
        // Nothing is appended before this point, which keeps positions and texCoords equal in
        // length even when a mesh is cut.
        for (int v = 0; v < last - first; ++v) {
            for (int c = 0; c < 3; ++c)
                texCoords.push_back(texCoord[v][c]);
            for (int c = 0; c < 3; ++c)
                positions.push_back(position[v][c]);
            // Meshes taken without indices add no normals, so this list can end up shorter than
            // positions; GetMesh checks for that.
            if (loaded && withNormals && N)
                for (int c = 0; c < 3; ++c)
                    normals.push_back(low16(truncate(valueOf(N, source[v], c))));
        }
    }
}

// Reads the gathered lists and leaves them as they are, so a later call builds from the same
// vertices plus whatever was added since. With nothing gathered the result is null, which the
// caller must expect.
core::Ref<render::Mesh> Primitives::GetMesh(float positionScale, bool normalsGiven) {
    static const char* const TAG = "Primitives::GetMesh";
    const int n = positions.size / 3;
    if (n == 0)
        return nullptr;
    // Normals are used for all vertices or for none. With two triangles of which one brought
    // normals, 9 values stand against the 18 needed, and the normals of both are generated.
    if (normalsGiven && normals.size < 3 * n) {
        core::Debug::log(2, "Primitives::GetMesh: %d normals for %d vertices; the normals are generated\n",
                         normals.size / 3, n);
        normalsGiven = false;
    }

    // Six bytes are three 16-bit components; an index takes two. The LL suffix makes the product
    // 64 bits wide.
    PoolBlock positionData(6LL * n, TAG, __LINE__);
    PoolBlock indexData(2LL * n, TAG, __LINE__);
    PoolBlock texCoordData(6LL * n, TAG, __LINE__);
    PoolBlock normalData(6LL * n, TAG, __LINE__);
    unsigned short* indices = reinterpret_cast<unsigned short*>(indexData.data());
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < 3; ++c) {
            int j = 3 * i + c;
            positionData.data()[j] = positions[j];
            texCoordData.data()[j] = j < texCoords.size ? texCoords[j] : 0;
            normalData.data()[j] = normalsGiven ? normals[j] : 0;
        }
        // The indices simply count up, as no vertex is shared between triangles. Sixteen bits
        // reach vertices 0 to 65535, so the gathered geometry has to stay within 65536 vertices.
        indices[i] = static_cast<unsigned short>(i);
    }

    core::Ref<render::VertexArray> positionArray = new (TAG, __LINE__) render::VertexArray(n, 3, 2, 0);
    positionArray->set(n, positionData.data());
    core::Ref<render::VertexArray> texCoordArray = new (TAG, __LINE__) render::VertexArray(n, 3, 2, 0);
    texCoordArray->set(n, texCoordData.data());
    core::Ref<render::VertexArray> normalArray = new (TAG, __LINE__) render::VertexArray(n, 3, 2, 0);
    normalArray->set(n, normalData.data());

    core::Ref<render::VertexBuffer> vertexBuffer =
        render::Graphics3D::createNewVertexBuffer(gameRenderer, render::VertexBuffer::USAGE_STATIC);
    core::Ref<render::IndexBuffer> indexBuffer =
        new (TAG, __LINE__) render::TriangleListArray(n, indices, render::IndexBuffer::USAGE_STATIC);
    vertexBuffer->setPositions(positionArray, positionScale, nullptr);
    // Texture coordinates take the scale of the positions, so the texture repeats with the size of
    // the geometry instead of stretching.
    vertexBuffer->setTexCoords(0, texCoordArray, positionScale, nullptr);
    if (normalsGiven)
        vertexBuffer->setNormals(normalArray);
    else
        GenerateNormals(vertexBuffer, indexBuffer, positionArray);

    // Released by hand, in reverse order of allocation, so that a failed return raises here rather
    // than only being logged. If one raises, the destructors hand back the remaining blocks.
    normalData.release();
    texCoordData.release();
    indexData.release();
    positionData.release();
    return new (TAG, __LINE__) render::Mesh(vertexBuffer, indexBuffer);
}

// Runs once the positions are scaled and turned, so the normals fit the final geometry and not the
// source table.
void Primitives::GenerateNormals(core::Ref<render::VertexBuffer> vertexBuffer,
                                 core::Ref<render::IndexBuffer> indexBuffer,
                                 core::Ref<render::VertexArray> positionArray) {
    core::Ref<render::VertexArray> generated =
        render::VertexArray::generateNormals(indexBuffer, positionArray);
    vertexBuffer->setNormals(generated);
}

// Turns vertex i by quarter turns about the vertical axis inside a cell 100 wide, then scales it.
// A point at x 20, z 0 goes to x 100, z 20 for turn 1, to x 80, z 100 for turn 2 and to x 0, z 80
// for turn 3. The factors apply after the turn, so k0 and k2 belong to the resulting x and z.
void Primitives::RotateVertex(int i, const short* source, short* destination, short k0, short k1, short k2,
                              int turn) {
    // All three are read before anything is written, so source and destination may be the same
    // array.
    const short s0 = source[3 * i];
    const short s1 = source[3 * i + 1];
    const short s2 = source[3 * i + 2];
    short* d = destination + 3 * i;
    switch (turn) {
    case 0:
        d[0] = mul(s0, k0);
        d[2] = mul(s2, k2);
        break;
    case 1:
        d[0] = mul(low16(100 - s2), k0);
        d[2] = mul(s0, k2);
        break;
    case 2:
        d[0] = mul(low16(100 - s0), k0);
        d[2] = mul(low16(100 - s2), k2);
        break;
    case 3:
        d[0] = mul(s2, k0);
        d[2] = mul(low16(100 - s0), k2);
        break;
    // Any other turn leaves the destination vertex untouched, its y included.
    default:
        return;
    }
    d[1] = mul(s1, k1);
}

// The common last step of the table shapes. Vertices must come triangle by triangle with corners
// repeated, since the indices just count from 0 to n - 1. The two value arrays still belong to the
// caller, which releases them after this returns.
core::Ref<render::Mesh> Primitives::Build(const char* tag, const short* positionValues,
                                          const short* texCoordValues, int n, float scale) {
    PoolBlock indexData(2LL * n, tag, __LINE__);
    unsigned short* indices = reinterpret_cast<unsigned short*>(indexData.data());
    for (int i = 0; i < n; ++i)
        indices[i] = static_cast<unsigned short>(i);
    core::Ref<render::VertexArray> positionArray = new (tag, __LINE__) render::VertexArray(n, 3, 2, 0);
    positionArray->set(n, positionValues);
    core::Ref<render::VertexArray> texCoordArray = new (tag, __LINE__) render::VertexArray(n, 3, 2, 0);
    texCoordArray->set(n, texCoordValues);
    core::Ref<render::VertexBuffer> vertexBuffer =
        render::Graphics3D::createNewVertexBuffer(gameRenderer, render::VertexBuffer::USAGE_STATIC);
    core::Ref<render::IndexBuffer> indexBuffer =
        new (tag, __LINE__) render::TriangleListArray(n, indices, render::IndexBuffer::USAGE_STATIC);
    vertexBuffer->setPositions(positionArray, scale, nullptr);
    vertexBuffer->setTexCoords(0, texCoordArray, scale, nullptr);
    GenerateNormals(vertexBuffer, indexBuffer, positionArray);
    indexData.release();
    return new (tag, __LINE__) render::Mesh(vertexBuffer, indexBuffer);
}

core::Ref<render::Mesh> Primitives::Box() {
    static const char* const TAG = "Primitives::Box";
    const int n = BlockShapes::BOX_VERTICES;
    PoolBlock positionData(6LL * n, TAG, __LINE__);
    PoolBlock texCoordData(6LL * n, TAG, __LINE__);
    short* p = positionData.data();
    short* t = texCoordData.data();
    std::memcpy(p, BlockShapes::BoxTable, sizeof(short) * 3 * n);
    // Starting from the positions, vertices 0 to 11 keep (x, y). The loops below replace one
    // component in each of the next two groups of twelve: vertex 12 takes t[36] from p[38].
    std::memcpy(t, BlockShapes::BoxTable, sizeof(short) * 3 * n);
    // Faces across x show (z, y), faces across y (x, z); r is z throughout.
    for (int i = 12; i < 24; ++i)
        t[3 * i] = p[3 * i + 2];
    for (int i = 24; i < 36; ++i)
        t[3 * i + 1] = p[3 * i + 2];
    core::Ref<render::Mesh> mesh = Build(TAG, p, t, n, 0.1f);
    texCoordData.release();
    positionData.release();
    return mesh;
}

// Multiplies the table by a, b and c along x, y and z, while mode picks which factors the texture
// follows. For a = 2, b = 1, c = 3 and a table coordinate (100, 100, 0), mode 0 gives (200, 300,
// 0), mode 1 (200, 100, 0) and mode 2 (300, 100, 0). Both tables must hold vertexCount triples.
core::Ref<render::Mesh> Primitives::BoxPlane(const short* positionTable, const short* texCoordTable, int a,
                                             int b, int c, float scale, int mode, unsigned int vertexCount) {
    static const char* const TAG = "Primitives::BoxPlane";
    const int n = static_cast<int>(vertexCount);
    const short ka = low16(a), kb = low16(b), kc = low16(c);
    PoolBlock positionData(6LL * n, TAG, __LINE__);
    PoolBlock texCoordData(6LL * n, TAG, __LINE__);
    short* p = positionData.data();
    short* t = texCoordData.data();
    for (int i = 0; i < n; ++i) {
        const short* P = positionTable + 3 * i;
        const short* T = texCoordTable + 3 * i;
        p[3 * i] = mul(P[0], ka);
        p[3 * i + 1] = mul(P[1], kb);
        p[3 * i + 2] = mul(P[2], kc);
        switch (mode) {
        case 0:
            // Turn 0 only multiplies. The factors are passed with b and c swapped, so t follows
            // the depth, as a plane lying flat needs.
            RotateVertex(i, texCoordTable, t, ka, kc, kb, 0);
            break;
        case 1:
            t[3 * i] = mul(T[0], ka);
            t[3 * i + 1] = mul(T[1], kb);
            t[3 * i + 2] = mul(T[2], kc);
            break;
        case 2:
            t[3 * i] = mul(T[0], kc);
            t[3 * i + 1] = mul(T[1], kb);
            t[3 * i + 2] = mul(T[2], ka);
            break;
        default:
            // The table values stay unscaled, so the same stretch of texture covers the plane
            // however large it is.
            t[3 * i] = T[0];
            t[3 * i + 1] = T[1];
            t[3 * i + 2] = T[2];
            break;
        }
    }
    core::Ref<render::Mesh> mesh = Build(TAG, p, t, n, static_cast<float>(static_cast<double>(scale) * 0.1));
    texCoordData.release();
    positionData.release();
    return mesh;
}

// Makes one side of a block, turned by quarter turns. The factors lose their fraction (2.9 counts
// as 2) and apply to the axes after the turn. Both tables must hold EDGE_VERTICES triples.
core::Ref<render::Mesh> Primitives::Side(const short* positionTable, const short* texCoordTable, int turn,
                                         float x, float y, float z) {
    static const char* const TAG = "Primitives::Side";
    const int n = BlockShapes::EDGE_VERTICES;
    const short kx = low16(truncate(x)), ky = low16(truncate(y)), kz = low16(truncate(z));
    PoolBlock positionData(6LL * n, TAG, __LINE__);
    PoolBlock texCoordData(6LL * n, TAG, __LINE__);
    short* p = positionData.data();
    short* t = texCoordData.data();
    // RotateVertex writes nothing for a turn outside 0 to 3; the unscaled table copied here is
    // what remains then.
    std::memcpy(p, positionTable, sizeof(short) * 3 * n);
    // Turns 1 and 3 lay the table's x along z, so the texture has to swap its factors as well.
    // With turn 1 and z = 4, a vertex at x 100 ends at z 400, and its s of 100 also becomes 400.
    const bool across = turn == 1 || turn == 3;
    for (int i = 0; i < n; ++i) {
        RotateVertex(i, positionTable, p, kx, ky, kz, turn);
        const short* T = texCoordTable + 3 * i;
        t[3 * i] = mul(T[0], across ? kz : kx);
        t[3 * i + 1] = mul(T[1], ky);
        t[3 * i + 2] = mul(T[2], across ? kx : kz);
    }
    core::Ref<render::Mesh> mesh = Build(TAG, p, t, n, 0.1f);
    texCoordData.release();
    positionData.release();
    return mesh;
}

// Fills out[0] to out[3] with the shape in its four quarter turns, so out must point to at least
// four references.
void Primitives::MeshBox(unsigned int vertexCount, const short* positionTable, const short* texCoordTable,
                         core::Ref<render::Mesh>* out) {
    static const char* const TAG = "Primitives::MeshBox";
    const int n = static_cast<int>(vertexCount);
    for (int turn = 0; turn < 4; ++turn) {
        PoolBlock positionData(6LL * n, TAG, __LINE__);
        PoolBlock texCoordData(6LL * n, TAG, __LINE__);
        short* p = positionData.data();
        short* t = texCoordData.data();
        for (int i = 0; i < n; ++i)
            RotateVertex(i, positionTable, p, 1, 1, 1, turn);
        // The texture coordinates are not turned, so each direction shows the same picture on its
        // faces.
        std::memcpy(t, texCoordTable, sizeof(short) * 3 * n);
        out[turn] = Build(TAG, p, t, n, 0.1f);
        texCoordData.release();
        positionData.release();
    }
}

// Height and depth multiply the whole table, but the width only moves the right-hand part, which
// keeps the strip up to x = 20 at its own width. With w = 3, x 100 moves to 300 and x 20 stays;
// with w = 1 nothing moves.
core::Ref<render::Mesh> Primitives::BuildSlope(const char* tag, const short* positionTable,
                                               const short* texCoordTable, int w, int h, int d) {
    const int n = SlopeShapes::SLOPE_VERTICES;
    const short kw = low16(w), kh = low16(h), kd = low16(d);
    PoolBlock positionData(6LL * n, tag, __LINE__);
    PoolBlock texCoordData(6LL * n, tag, __LINE__);
    short* p = positionData.data();
    short* t = texCoordData.data();
    const short widened = low16(mul(100, kw) - 100);
    // Replaces each table s of exactly 40 and follows the width: 20 for w = 1, 120 for w = 3.
    // Other s values stay as they are, so changing a 40 in the table takes that vertex out of this
    // rule.
    const short leftEdgeS = low16(low16(mul(100, kw) - 60) / 2);
    for (int i = 0; i < n; ++i) {
        const short* P = positionTable + 3 * i;
        const short* T = texCoordTable + 3 * i;
        // The ramp widens to the right: what lies right of x = 20 moves over.
        p[3 * i] = P[0] > 20 ? low16(P[0] + widened) : P[0];
        p[3 * i + 1] = mul(P[1], kh);
        p[3 * i + 2] = mul(P[2], kd);
        t[3 * i] = T[0] == 40 ? leftEdgeS : T[0];
        t[3 * i + 1] = mul(T[1], kh);
        t[3 * i + 2] = mul(T[2], kd);
    }
    core::Ref<render::Mesh> mesh = Build(tag, p, t, n, 0.1f);
    texCoordData.release();
    positionData.release();
    return mesh;
}

core::Ref<render::Mesh> Primitives::Slope(int w, int h, int d) {
    return BuildSlope("Primitives::Slope", SlopeShapes::SlopeTable, SlopeShapes::SlopeUV, w, h, d);
}

// Shares SlopeUV with Slope, so a vertex reordered in one position table must be reordered in the
// other as well.
core::Ref<render::Mesh> Primitives::GSlope(int w, int h, int d) {
    return BuildSlope("Primitives::GSlope", SlopeShapes::GSlopeTable, SlopeShapes::SlopeUV, w, h, d);
}

// Has no size to apply, so the constant tables go straight to Build without temporary blocks.
core::Ref<render::Mesh> Primitives::BSlope() {
    static const char* const TAG = "Primitives::BSlope";
    return Build(TAG, SlopeShapes::BSlopeTable, SlopeShapes::BSlopeUV, SlopeShapes::SLOPE_VERTICES, 0.1f);
}

core::Ref<render::Mesh> Primitives::GBSlope() {
    static const char* const TAG = "Primitives::GBSlope";
    return Build(TAG, SlopeShapes::GBSlopeTable, SlopeShapes::GBSlopeUV, SlopeShapes::SLOPE_VERTICES, 0.1f);
}

// Only the first object in the file is considered, and it must be an image; otherwise an
// IOException carrying the path is thrown. The ambient tint depends on the theme of the level
// current at the time of the call.
core::Ref<render::Appearance> Primitives::LoadTexture(core::String path, bool blended, float alphaThreshold,
                                                      bool clampS, bool clampT) {
    static const char* const TAG = "Primitives::LoadTexture";
    (void)blended; // the level appearances always blend
    core::Vector<core::Ref<render::Object3D>> objects;
    render::Loader::load(path, gameRenderer, objects);
    // A borrowed pointer: objects keeps the image alive, which is why the list is cleared only at
    // the end.
    render::Image2D* image = objects.size > 0 ? dynamic_cast<render::Image2D*>(objects[0].ptr) : nullptr;
    if (!image)
        throw core::IOException("The file holds no image", path);
    core::Ref<render::Texture2D> texture = gameRenderer->createNewTexture(false, render::Image2D::RGBA, 0, 0);
    texture->setImage(image);
    texture->wrappingS = clampS ? render::Texture2D::WRAP_CLAMP : render::Texture2D::WRAP_REPEAT;
    texture->wrappingT = clampT ? render::Texture2D::WRAP_CLAMP : render::Texture2D::WRAP_REPEAT;
    if (clampS || clampT)
        texture->applyWrapping();
    // Samples the full-size image without mipmap levels, smoothed linearly.
    texture->levelFilter = render::Texture2D::FILTER_BASE_LEVEL;
    texture->imageFilter = render::Texture2D::FILTER_LINEAR;
    texture->applyFiltering();
    core::Ref<render::Appearance> appearance =
        levelAppearance(TAG, texture, currentTheme() == 4 ? WHITE : BLUE_GREY, alphaThreshold);
    objects.clear();
    return appearance;
}

// Wraps the texture of the mesh's first appearance in a new level appearance. The texture is
// shared, not copied, so the clamping and filtering set here also change how the mesh itself is
// drawn. Without a mesh or texture the result is still an appearance, never null.
core::Ref<render::Appearance> Primitives::GetTexture(render::Mesh* mesh, float alphaThreshold) {
    static const char* const TAG = "Primitives::GetTexture";
    render::Appearance* source = mesh ? mesh->getAppearance(0) : nullptr;
    render::Texture2D* texture = source && source->textures.size > 0 ? source->textures[0].ptr : nullptr;
    if (texture) {
        texture->wrappingS = render::Texture2D::WRAP_CLAMP;
        texture->wrappingT = render::Texture2D::WRAP_CLAMP;
        texture->applyWrapping();
        texture->levelFilter = render::Texture2D::FILTER_BASE_LEVEL;
        texture->imageFilter = render::Texture2D::FILTER_LINEAR;
        texture->applyFiltering();
    } else {
        core::Debug::log(2, "Primitives::GetTexture: the mesh has no texture; the appearance has none\n");
    }
    return levelAppearance(TAG, texture, BLUE_GREY, alphaThreshold);
}
