/*
 * Collects vertices and triangle indices in memory and turns them into the renderer's 16-bit
 * buffers. Each shape method appends its vertices through the current placement and returns the
 * index of its first one; callers hand that index to forEach, mapUv or bindRigid, which work from
 * there to the end, so they must run before the next shape is added. Shapes set their own normals,
 * either flat, worked out from the form, or averaged by smoothNormals. makeVertexBuffer and
 * makeTriangles read the same lists and belong together, with no append or weld between them.
 */
#include "MeshBuilder.h"

#include "render/VertexArray.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace scenes {

namespace {

const float PI = 3.14159265f;

slm::vec3 transformPoint(const slm::mat4& m, const slm::vec3& p) {
    slm::vec4 r = m * slm::vec4(p, 1.0f);
    return slm::vec3(r.x, r.y, r.z);
}

// Gives back fallback for a vector of practically no length, so a collapsed triangle or a path
// without direction does not spread NaN through the mesh.
slm::vec3 safeNormalize(const slm::vec3& v, const slm::vec3& fallback) {
    float length = slm::length(v);
    if (length < 1e-12f)
        return fallback;
    return v / length;
}

// Rounds to the nearest step and clamps to -32767 to 32767. Leaving out -32768 keeps the range
// symmetric, so 1 and -1 are stored with equal size.
short toShort(double value) {
    long rounded = std::lround(value);
    return static_cast<short>(std::max(-32767L, std::min(32767L, rounded)));
}

} // namespace

MeshBuilder::MeshBuilder() : placement(1.0f) {}

// Affects only shapes added afterwards; vertices already stored keep the placement they were made
// with.
void MeshBuilder::resetPlacement() {
    placement = slm::mat4(1.0f);
}

slm::vec3 MeshBuilder::place(const slm::vec3& p) const {
    return transformPoint(placement, p);
}

// Stores the vertex as it is, so its position must already have gone through place().
int MeshBuilder::addVertex(const MeshVertex& vertex) {
    vertices.push_back(vertex);
    return static_cast<int>(vertices.size()) - 1;
}

// The corners must run counter-clockwise seen from the front, because smoothNormals takes the
// direction of the normal from this order.
void MeshBuilder::addTriangle(int a, int b, int c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

// Grid of stacks + 1 rows by slices + 1 columns, from the +y pole down. The last column repeats
// the first so that u can reach 1 there. Both counts must be at least 1. With 8 slices and 5
// stacks it makes 54 vertices and 2 * 8 * 4 = 64 triangles.
int MeshBuilder::ellipsoid(const slm::vec3& radii, int slices, int stacks) {
    const int first = vertexCount();
    for (int j = 0; j <= stacks; ++j) {
        float t = static_cast<float>(j) / static_cast<float>(stacks);
        float phi = t * PI;
        for (int i = 0; i <= slices; ++i) {
            float s = static_cast<float>(i) / static_cast<float>(slices);
            float theta = s * 2.0f * PI;
            MeshVertex v;
            slm::vec3 local(radii.x * std::sin(phi) * std::cos(theta), radii.y * std::cos(phi),
                            radii.z * std::sin(phi) * std::sin(theta));
            v.position = place(local);
            v.u = s;
            v.v = t;
            addVertex(v);
        }
    }
    const int row = slices + 1;
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            int a = first + j * row + i, b = a + 1, c = a + row, d = c + 1;
            // In the top row a and b both lie on the pole, and in the bottom row c and d do, so
            // one triangle of each cell has no area there and is left out.
            if (j != 0)
                addTriangle(a, b, c);
            if (j != stacks - 1)
                addTriangle(b, d, c);
        }
    smoothNormals(first);
    return first;
}

// Skins a tube over rings along a path, each ring an ellipse with its own radii and bone weights.
// sideAxis sets where angle 0 points and should not run along the path, or the fallback side takes
// over.
int MeshBuilder::loft(const std::vector<LoftRing>& rings, int sides, const slm::vec3& sideAxis, bool capStart,
                      bool capEnd) {
    const int first = vertexCount();
    const int count = static_cast<int>(rings.size());
    const int row = sides + 1;
    for (int j = 0; j < count; ++j) {
        const LoftRing& ring = rings[j];
        // The direction at a ring goes from the ring before to the one after. Clamping makes the
        // ends use their single neighbour: of five rings, ring 0 looks from 0 to 1, ring 2 from 1
        // to 3 and ring 4 from 3 to 4.
        slm::vec3 ahead = rings[std::min(j + 1, count - 1)].centre;
        slm::vec3 behind = rings[std::max(j - 1, 0)].centre;
        slm::vec3 tangent = safeNormalize(ahead - behind, slm::vec3(0.0f, 0.0f, 1.0f));
        // Taking the part along the tangent out of sideAxis makes the ring stand square to the
        // path.
        slm::vec3 side =
            safeNormalize(sideAxis - tangent * slm::dot(sideAxis, tangent), slm::vec3(1.0f, 0.0f, 0.0f));
        slm::vec3 across = slm::cross(tangent, side);
        for (int i = 0; i <= sides; ++i) {
            float s = static_cast<float>(i) / static_cast<float>(sides);
            float theta = s * 2.0f * PI;
            MeshVertex v;
            v.position = place(ring.centre + side * (ring.rx * std::cos(theta)) +
                               across * (ring.ry * std::sin(theta)));
            v.u = s;
            // A single ring has no length to divide by, so its v is 0.
            v.v = count > 1 ? static_cast<float>(j) / static_cast<float>(count - 1) : 0.0f;
            v.bones[0] = ring.boneA;
            // Weights are counted in 256ths. When a second bone takes part it gets the remainder,
            // so the two add up to exactly 256 despite rounding: weightB 0.25 gives 192 and 64.
            v.weights[0] = static_cast<int>(std::lround(256.0f * (1.0f - ring.weightB)));
            if (ring.boneB >= 0 && ring.weightB > 0.0f) {
                v.bones[1] = ring.boneB;
                v.weights[1] = 256 - v.weights[0];
                // If the first share rounds to nothing, the second bone moves into slot 0 with
                // full weight, so slot 0 does not hold a bone without influence.
                if (v.weights[0] == 0) {
                    v.bones[0] = v.bones[1];
                    v.weights[0] = 256;
                    v.bones[1] = -1;
                    v.weights[1] = 0;
                }
            }
            addVertex(v);
        }
    }
    // Counter-clockwise seen from outside (side x across = tangent).
    for (int j = 0; j + 1 < count; ++j)
        for (int i = 0; i < sides; ++i) {
            int a = first + j * row + i, b = a + 1, c = a + row, d = c + 1;
            addTriangle(a, b, c);
            addTriangle(b, d, c);
        }
    // Closes one end with a fan around a new centre vertex. That vertex starts as a copy of the
    // ring's first one to take over its bones and v. The rim is shared with the wall, so the later
    // smoothing rounds the edge. The start cap faces against the path and therefore needs the
    // opposite corner order.
    auto cap = [&](int ringIndex, bool atStart) {
        const LoftRing& ring = rings[ringIndex];
        MeshVertex centre = vertices[first + ringIndex * row];
        centre.position = place(ring.centre);
        centre.u = 0.5f;
        int c = addVertex(centre);
        for (int i = 0; i < sides; ++i) {
            int a = first + ringIndex * row + i, b = a + 1;
            if (atStart)
                addTriangle(c, b, a);
            else
                addTriangle(c, a, b);
        }
    };
    if (capStart && count > 0)
        cap(0, true);
    if (capEnd && count > 0)
        cap(count - 1, false);
    // Comes after the caps so that their triangles count in the averages.
    smoothNormals(first);
    return first;
}

// Flat face with four vertices of its own. The corners run counter-clockwise seen from the front,
// and the normal comes from the first three after placement, so the four should lie in one plane.
// v1 belongs to the edge from a to b and v0 to the opposite one.
int MeshBuilder::quad(const slm::vec3& a, const slm::vec3& b, const slm::vec3& c, const slm::vec3& d,
                      float u0, float v0, float u1, float v1) {
    const int first = vertexCount();
    slm::vec3 p[4] = {place(a), place(b), place(c), place(d)};
    slm::vec3 n = safeNormalize(slm::cross(p[1] - p[0], p[2] - p[0]), slm::vec3(0.0f, 1.0f, 0.0f));
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v1, v1, v0, v0};
    for (int i = 0; i < 4; ++i) {
        MeshVertex v;
        v.position = p[i];
        v.normal = n;
        v.u = us[i];
        v.v = vs[i];
        addVertex(v);
    }
    addTriangle(first, first + 1, first + 2);
    addTriangle(first, first + 2, first + 3);
    return first;
}

// Six quads, so 24 vertices and a hard edge all round. Each component of mn must be below that of
// mx; with one pair swapped the faces would point inwards.
int MeshBuilder::box(const slm::vec3& mn, const slm::vec3& mx) {
    const int first = vertexCount();
    // +x, -x, +y, -y, +z, -z
    quad({mx.x, mn.y, mx.z}, {mx.x, mn.y, mn.z}, {mx.x, mx.y, mn.z}, {mx.x, mx.y, mx.z});
    quad({mn.x, mn.y, mn.z}, {mn.x, mn.y, mx.z}, {mn.x, mx.y, mx.z}, {mn.x, mx.y, mn.z});
    quad({mn.x, mx.y, mx.z}, {mx.x, mx.y, mx.z}, {mx.x, mx.y, mn.z}, {mn.x, mx.y, mn.z});
    quad({mn.x, mn.y, mn.z}, {mx.x, mn.y, mn.z}, {mx.x, mn.y, mx.z}, {mn.x, mn.y, mx.z});
    quad({mn.x, mn.y, mx.z}, {mx.x, mn.y, mx.z}, {mx.x, mx.y, mx.z}, {mn.x, mx.y, mx.z});
    quad({mx.x, mn.y, mn.z}, {mn.x, mn.y, mn.z}, {mn.x, mx.y, mn.z}, {mx.x, mx.y, mn.z});
    return first;
}

// Upright round body from y = 0 to height. Wall vertices come in pairs, bottom at first + 2 * i
// and top right after it, with one extra pair at the seam for u = 1. A radius of zero makes a
// cone.
int MeshBuilder::frustum(float bottomRadius, float topRadius, float height, int sides, bool caps) {
    const int first = vertexCount();
    for (int i = 0; i <= sides; ++i) {
        float s = static_cast<float>(i) / static_cast<float>(sides);
        float theta = s * 2.0f * PI;
        float c = std::cos(theta), sn = std::sin(theta);
        slm::vec3 radial(c, 0.0f, -sn);
        slm::vec3 bottom(bottomRadius * c, 0.0f, -bottomRadius * sn);
        slm::vec3 top(topRadius * c, height, -topRadius * sn);
        slm::vec3 along = top - bottom;
        // The tangent comes from the angle and not from the edge of the ring, which has no length
        // at the tip of a cone.
        slm::vec3 tangent(-sn, 0.0f, -c);
        // The normal stands square to the slope. At angle 0, with radii 0.1 and 0.23 and height
        // 0.28, it points along (0.28, -0.13, 0): outwards and a little down. The check against
        // radial turns it round when the height is negative.
        slm::vec3 n = safeNormalize(slm::cross(tangent, along), radial);
        if (slm::dot(n, radial) < 0.0f)
            n = -n;
        // Subtracting the placed origin removes the translation, so the normal is only turned and
        // scaled. That holds for rotations and even scaling.
        slm::vec3 pn = safeNormalize(place(n) - place(slm::vec3(0.0f, 0.0f, 0.0f)), n);
        MeshVertex vb, vt;
        vb.position = place(bottom);
        vt.position = place(top);
        vb.normal = vt.normal = pn;
        vb.u = vt.u = s;
        vb.v = 1.0f;
        vt.v = 0.0f;
        addVertex(vb);
        addVertex(vt);
    }
    for (int i = 0; i < sides; ++i) {
        int a = first + 2 * i, b = a + 1, c = a + 2, d = a + 3;
        addTriangle(a, c, b);
        addTriangle(b, c, d);
    }
    if (caps) {
        // The discs have their own vertices, since the rim needs the flat normal here and the
        // sloped one on the wall; shared ones would blur the edge.
        auto disc = [&](float y, float radius, bool up) {
            slm::vec3 n =
                safeNormalize(place(slm::vec3(0.0f, up ? 1.0f : -1.0f, 0.0f)) - place(slm::vec3(0, 0, 0)),
                              slm::vec3(0.0f, 1.0f, 0.0f));
            MeshVertex centre;
            centre.position = place(slm::vec3(0.0f, y, 0.0f));
            centre.normal = n;
            centre.u = centre.v = 0.5f;
            int c = addVertex(centre);
            int ringStart = vertexCount();
            for (int i = 0; i <= sides; ++i) {
                float theta = static_cast<float>(i) / static_cast<float>(sides) * 2.0f * PI;
                MeshVertex v;
                v.position = place(slm::vec3(radius * std::cos(theta), y, -radius * std::sin(theta)));
                v.normal = n;
                // The disc is mapped to a circle that fills the 0 to 1 square.
                v.u = 0.5f + 0.5f * std::cos(theta);
                v.v = 0.5f - 0.5f * std::sin(theta);
                addVertex(v);
            }
            for (int i = 0; i < sides; ++i) {
                if (up)
                    addTriangle(c, ringStart + i, ringStart + i + 1);
                else
                    addTriangle(c, ringStart + i + 1, ringStart + i);
            }
        };
        // A cone's tip gets no disc, as its triangles would have no area.
        if (bottomRadius > 0.0f)
            disc(0.0f, bottomRadius, false);
        if (topRadius > 0.0f)
            disc(height, topRadius, true);
    }
    return first;
}

int MeshBuilder::cylinder(float radius, float height, int sides, bool caps) {
    return frustum(radius, radius, height, sides, caps);
}

// Replaces the normals from first to the end with averages over the triangles around each
// position. Positions are compared exactly, so points that differ in the last bit are kept apart.
void MeshBuilder::smoothNormals(int first) {
    const int n = vertexCount();
    if (first >= n)
        return;
    // Vertices at one position share their normal, so seams do not show.
    std::map<std::tuple<float, float, float>, slm::vec3> sums;
    auto key = [&](int i) {
        const slm::vec3& p = vertices[i].position;
        return std::make_tuple(p.x, p.y, p.z);
    };
    for (int i = first; i < n; ++i)
        sums[key(i)] = slm::vec3(0.0f, 0.0f, 0.0f);
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        int a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // Triangles of earlier shapes are passed over, so a shape that touches this one does not
        // bend its normals.
        if (a < first || b < first || c < first)
            continue;
        // The cross product is left at its full length, twice the area of the triangle, so that
        // large faces weigh more than slivers.
        slm::vec3 face = slm::cross(vertices[b].position - vertices[a].position,
                                    vertices[c].position - vertices[a].position);
        sums[key(a)] += face;
        sums[key(b)] += face;
        sums[key(c)] += face;
    }
    // A vertex without a triangle, or whose faces cancel out, keeps the normal it had.
    for (int i = first; i < n; ++i)
        vertices[i].normal = safeNormalize(sums[key(i)], vertices[i].normal);
}

void MeshBuilder::forEach(int first, const std::function<void(MeshVertex&)>& paint) {
    for (int i = first; i < vertexCount(); ++i)
        paint(vertices[i]);
}

// Moves texture coordinates into a rectangle, taking those present as 0 to 1 within it. With u0 =
// 0.5 and u1 = 1, u = 0.5 becomes 0.75. A second call works on the result of the first.
void MeshBuilder::mapUv(int first, float u0, float v0, float u1, float v1) {
    forEach(first, [&](MeshVertex& v) {
        v.u = u0 + (u1 - u0) * v.u;
        v.v = v0 + (v1 - v0) * v.v;
    });
}

// Ties the vertices to one bone with the full weight of 256; -1 marks the second slot as empty.
void MeshBuilder::bindRigid(int first, int bone) {
    forEach(first, [&](MeshVertex& v) {
        v.bones[0] = bone;
        v.weights[0] = 256;
        v.bones[1] = -1;
        v.weights[1] = 0;
    });
}

// Copies the other builder's triangles, shifting their indices past the vertices already here. The
// placement is not applied to them. other must be a different builder, because its lists are read
// while these grow.
void MeshBuilder::append(const MeshBuilder& other) {
    const int offset = vertexCount();
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (int index : other.indices)
        indices.push_back(index + offset);
}

// Merges vertices that agree in all twelve values and renumbers the triangles. The first of each
// set is kept and the order stays, but start indices returned by earlier shape calls no longer
// hold. Corners with different normals or coordinates remain separate, so a plain box keeps its
// 24.
void MeshBuilder::weld() {
    std::map<std::vector<float>, int> seen;
    std::vector<int> remap(vertices.size());
    std::vector<MeshVertex> kept;
    for (size_t i = 0; i < vertices.size(); ++i) {
        const MeshVertex& v = vertices[i];
        std::vector<float> key = {v.position.x,
                                  v.position.y,
                                  v.position.z,
                                  v.normal.x,
                                  v.normal.y,
                                  v.normal.z,
                                  v.u,
                                  v.v,
                                  static_cast<float>(v.bones[0]),
                                  static_cast<float>(v.bones[1]),
                                  static_cast<float>(v.weights[0]),
                                  static_cast<float>(v.weights[1])};
        auto found = seen.find(key);
        if (found != seen.end()) {
            remap[i] = found->second;
        } else {
            remap[i] = static_cast<int>(kept.size());
            seen.emplace(key, remap[i]);
            kept.push_back(v);
        }
    }
    std::vector<int> triangles;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        int a = remap[indices[t]], b = remap[indices[t + 1]], c = remap[indices[t + 2]];
        // A triangle with two corners merged into one has no area left.
        if (a == b || b == c || a == c)
            continue;
        triangles.push_back(a);
        triangles.push_back(b);
        triangles.push_back(c);
    }
    vertices.swap(kept);
    indices.swap(triangles);
}

void MeshBuilder::bounds(slm::vec3& mn, slm::vec3& mx) const {
    // Starting from a real vertex keeps the origin out of the box when the mesh lies away from it;
    // an empty mesh gives zeros.
    mn = mx = vertices.empty() ? slm::vec3(0.0f, 0.0f, 0.0f) : vertices[0].position;
    for (const MeshVertex& v : vertices)
        for (int k = 0; k < 3; ++k) {
            mn[k] = std::min(mn[k], v.position[k]);
            mx[k] = std::max(mx[k], v.position[k]);
        }
}

// Packs the vertices into 16-bit arrays, each with the scale that turns the steps back into units.
// Normals and texture coordinates are stored only on request.
core::Ref<render::VertexBuffer> MeshBuilder::makeVertexBuffer(render::Graphics3D* graphics, bool normals,
                                                              bool texCoords) const {
    const int n = vertexCount();
    core::Ref<render::VertexBuffer> buffer = new ("scenes::MeshBuilder::makeVertexBuffer", __LINE__)
        render::VertexBuffer(graphics, render::VertexBuffer::USAGE_STATIC);

    float maxAbs = 0.0f;
    for (const MeshVertex& v : vertices)
        for (int k = 0; k < 3; ++k)
            maxAbs = std::max(maxAbs, std::fabs(v.position[k]));
    // One scale serves all three axes, chosen so that the largest coordinate becomes 32767. With a
    // largest value of 4 a step is about 0.00012. A mesh with nothing but zeros takes 1 to avoid
    // dividing by zero.
    const float scale = maxAbs > 0.0f ? maxAbs / 32767.0f : 1.0f;
    std::vector<short> values(static_cast<size_t>(n) * 3);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            values[i * 3 + k] = toShort(static_cast<double>(vertices[i].position[k]) / scale);
    core::Ref<render::VertexArray> positions =
        new ("scenes::MeshBuilder::makeVertexBuffer", __LINE__) render::VertexArray(n, 3, 2, 0);
    positions->set(n, values.data());
    buffer->setPositions(positions, scale, nullptr);

    if (normals) {
        for (int i = 0; i < n; ++i) {
            slm::vec3 u = safeNormalize(vertices[i].normal, slm::vec3(0.0f, 1.0f, 0.0f));
            for (int k = 0; k < 3; ++k)
                values[i * 3 + k] = toShort(32767.0 * u[k]);
        }
        core::Ref<render::VertexArray> array =
            new ("scenes::MeshBuilder::makeVertexBuffer", __LINE__) render::VertexArray(n, 3, 2, 0);
        array->set(n, values.data());
        buffer->setNormals(array);
    }

    if (texCoords) {
        // Starting at 1 gives every mesh with coordinates inside -1 to 1 the same scale. Beyond
        // that the range doubles: 1.5 leads to 2, and 5 leads to 8.
        float maxUv = 1.0f;
        for (const MeshVertex& v : vertices)
            maxUv = std::max(maxUv, std::max(std::fabs(v.u), std::fabs(v.v)));
        // A power of two above the largest coordinate keeps the steps exact.
        float range = 1.0f;
        while (range < maxUv)
            range *= 2.0f;
        const float uvScale = range / 32767.0f;
        std::vector<short> uv(static_cast<size_t>(n) * 2);
        for (int i = 0; i < n; ++i) {
            uv[i * 2] = toShort(vertices[i].u / uvScale);
            uv[i * 2 + 1] = toShort(vertices[i].v / uvScale);
        }
        core::Ref<render::VertexArray> array =
            new ("scenes::MeshBuilder::makeVertexBuffer", __LINE__) render::VertexArray(n, 2, 2, 0);
        array->set(n, uv.data());
        buffer->setTexCoords(0, array, uvScale, nullptr);
    }
    return buffer;
}

core::Ref<render::TriangleListArray> MeshBuilder::makeTriangles() const {
    // Indices are narrowed to 16 bits here, so the builder may hold at most 65536 vertices by now.
    std::vector<unsigned short> list(indices.begin(), indices.end());
    return new ("scenes::MeshBuilder::makeTriangles", __LINE__) render::TriangleListArray(
        static_cast<int>(list.size()), list.data(), render::IndexBuffer::USAGE_STATIC);
}

} // namespace scenes
