/*
 * Supplies small scene pieces for tests: a node that logs the calls it gets, and helpers that turn
 * literal lists into meshes. Several ProbeNodes can write to one log, so the order of its entries
 * shows the order of traversal, which visitNames reduces to strings that are easy to compare. The
 * mesh helpers build on each other, from floatPositions and triangles through meshOf to
 * unitTriangle.
 */
#pragma once

#include "core/Ref.h"
#include "render/Mesh.h"
#include "render/Node.h"
#include "render/RayIntersection.h"
#include "render/TriangleListArray.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"
#include "slm/mat4.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace movra_test {

// A leaf that records what reaches it, into a log shared by several probes.
class ProbeNode : public render::Node {
public:
    // One logged call. The name is the kind of call plus the probe's name, such as "pick a" for a
    // probe named a.
    struct Visit {
        std::string name;
        slm::mat4 transform;
        int flags;
        int scope; // the pick scope; 0 for other visits
    };

    // The log is borrowed, not owned, so it must outlive the probe and its duplicates.
    ProbeNode(const std::string& name, std::vector<Visit>* log, bool hits = true)
        : name(name), log(log), hits(hits) {}

    // Copies the name, the log pointer and hits, so a duplicate writes to the same log under the
    // same name.
    render::Object3D* duplicate() const override {
        return new ("ProbeNode::duplicate", __LINE__) ProbeNode(*this);
    }
    void render(render::Graphics3D*, const slm::mat4* transform, int flags) override {
        log->push_back({"render " + name, *transform, flags, 0});
    }
    // This call carries no matrix or flags, so an identity matrix and zeros fill the entry.
    void invalidateBuffers() override { log->push_back({"invalidate " + name, slm::mat4(1.0f), 0, 0}); }
    bool pick(int scope, const float*, const float*, render::RayIntersection* result,
              const slm::mat4* transform, int flags, float*) override {
        // Logged before the outcome is decided, so a probe that reports a miss still shows up. The
        // transform is dereferenced here and must not be null, while result may be.
        log->push_back({"pick " + name, *transform, flags, scope});
        if (hits && result)
            result->node = this;
        return hits;
    }

    std::string name;
    std::vector<Visit>* log;
    bool hits;
};

// The names of the visits, in order.
inline std::vector<std::string> visitNames(const std::vector<ProbeNode::Visit>& log) {
    std::vector<std::string> names;
    for (const ProbeNode::Visit& visit : log)
        names.push_back(visit.name);
    return names;
}

// A float position array of three components per vertex.
inline core::Ref<render::VertexArray> floatPositions(std::initializer_list<float> values) {
    std::vector<float> data(values);
    // Whole vertices only: 9 values give 3 vertices, and 7 give 2 with the last value left out.
    int vertices = static_cast<int>(data.size() / 3);
    core::Ref<render::VertexArray> array = new render::VertexArray(vertices, 3, 4, 0);
    array->set(vertices, data.data());
    return array;
}

inline core::Ref<render::TriangleListArray> triangles(std::initializer_list<unsigned short> indices) {
    std::vector<unsigned short> data(indices);
    // The first argument counts indices, not triangles: {0, 1, 2} passes 3.
    return new render::TriangleListArray(static_cast<int>(data.size()), data.data(),
                                         render::IndexBuffer::USAGE_STATIC);
}

// A one-submesh mesh over the positions, with the given scale and bias.
inline core::Ref<render::Mesh> meshOf(render::Graphics3D* graphics, std::initializer_list<float> positions,
                                      std::initializer_list<unsigned short> indices, float scale = 1.0f,
                                      const float* bias = nullptr) {
    core::Ref<render::VertexBuffer> buffer =
        new render::VertexBuffer(graphics, render::VertexBuffer::USAGE_STATIC);
    buffer->setPositions(floatPositions(positions), scale, bias);
    core::Ref<render::TriangleListArray> list = triangles(indices);
    return new render::Mesh(buffer, list);
}

// The single triangle (-1, -1, 0), (1, -1, 0), (0, 1, 0).
inline core::Ref<render::Mesh> unitTriangle(render::Graphics3D* graphics) {
    // With the default scale of 1 and no bias the values stand as written. The indices run
    // counter-clockwise seen from +z.
    return meshOf(graphics, {-1, -1, 0, 1, -1, 0, 0, 1, 0}, {0, 1, 2});
}

inline slm::mat4 translation(float x, float y, float z) {
    // Starts from identity, so only the offset differs. It sits at flat indices 12 to 14, the
    // fourth column in column-major order.
    slm::mat4 m(1.0f);
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

} // namespace movra_test
