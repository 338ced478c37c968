/*
 * Puts a recording renderer in place of the global one for the length of a test, then takes it
 * away again. Tests build meshes against it and read the results back through small functions that
 * regroup flat 16-bit arrays into vectors of three. The readers copy, so their results outlive the
 * mesh.
 */
#pragma once

// A headless renderer published as the game's renderer, for building Primitives
// meshes, and readers of their arrays.

#include "Globals.h"
#include "core/Ref.h"
#include "headless/RecordingGraphics3D.h"
#include "render/Mesh.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace movra_test {

using Triple = std::array<int, 3>;

// The values of a 16-bit array, three at a time.
inline std::vector<Triple> triples(render::VertexArray* array) {
    std::vector<Triple> result;
    if (!array)
        return result;
    // Values left over after the last full three are dropped: 8 values give 2 triples. The array's
    // own component count is not consulted.
    for (int i = 0; i + 2 < array->shortData.size; i += 3)
        result.push_back({array->shortData[i], array->shortData[i + 1], array->shortData[i + 2]});
    return result;
}
inline std::vector<Triple> positionsOf(render::Mesh* mesh) {
    return triples(mesh->getVertexBuffer()->positions);
}
inline std::vector<Triple> normalsOf(render::Mesh* mesh) {
    return triples(mesh->getVertexBuffer()->normals);
}
inline std::vector<Triple> texCoordsOf(render::Mesh* mesh) {
    return triples(mesh->getVertexBuffer()->texCoords[0]->array);
}

// Smallest and largest value of component c.
inline std::pair<int, int> range(const std::vector<Triple>& values, int c) {
    // at() throws on an empty vector, so at least one value is required.
    std::pair<int, int> r(values.at(0)[c], values.at(0)[c]);
    for (const Triple& v : values) {
        r.first = std::min(r.first, v[c]);
        r.second = std::max(r.second, v[c]);
    }
    return r;
}

class PrimitivesFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        renderer = new headless::RecordingGraphics3D();
        renderer->settings.setDefaults();
        renderer->useHeadlessTextures();
        gameRenderer = renderer;
    }

    void TearDown() override {
        // The global lets go first, and the default objects are released while the renderer can
        // still be called.
        gameRenderer = nullptr;
        renderer->releaseDefaultObjects();
        renderer = nullptr;
        EngineFixture::TearDown();
    }

    core::Ref<headless::RecordingGraphics3D> renderer;
};

} // namespace movra_test
