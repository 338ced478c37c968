#pragma once

#include "support/M3GBuilder.h"
#include "support/M3GRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace movra_test {

// Records of every M3G object class written from plain values, and a
// catalogue of small scenes made from them, for the reader tests and the fuzz
// seed corpora. Each record starts with an Object3D record of the user ID and
// without tracks or parameters unless the call takes them.
class M3GScenes {
public:
    // Object types of the chunks.
    enum Type {
        ANIMATION_CONTROLLER = 1,
        ANIMATION_TRACK = 2,
        APPEARANCE = 3,
        BACKGROUND = 4,
        CAMERA = 5,
        COMPOSITING_MODE = 6,
        FOG = 7,
        POLYGON_MODE = 8,
        GROUP = 9,
        IMAGE2D = 10,
        TRIANGLE_STRIP_ARRAY = 11,
        LIGHT = 12,
        MATERIAL = 13,
        MESH = 14,
        MORPHING_MESH = 15,
        SKINNED_MESH = 16,
        TEXTURE2D = 17,
        SPRITE = 18,
        KEYFRAME_SEQUENCE = 19,
        VERTEX_ARRAY = 20,
        VERTEX_BUFFER = 21,
        WORLD = 22
    };

    struct SubMesh {
        uint32_t indexBuffer;
        uint32_t appearance;
    };
    struct TextureCoordinates {
        uint32_t array;
        float bias[3];
        float scale;
    };
    struct TransformReference {
        uint32_t node;
        uint32_t firstVertex;
        uint32_t vertexCount;
        int32_t weight;
    };

    // values holds vertex count x component count numbers, bytes for size 1.
    static M3GRecord vertexArray(unsigned componentSize, unsigned componentCount,
                                 const std::vector<int>& values, unsigned encoding = 0, uint32_t userID = 0);
    static M3GRecord vertexBuffer(uint32_t positions, uint32_t normals = 0, uint32_t colors = 0,
                                  const std::vector<TextureCoordinates>& texCoords = {}, float scale = 1.0f,
                                  const float* bias = nullptr, uint32_t defaultRGBA = 0xFFFFFFFFu);
    // Encoding 128, 129 or 130 with the indices in its width.
    static M3GRecord triangleStrips(unsigned encoding, const std::vector<uint32_t>& indices,
                                    const std::vector<uint32_t>& stripLengths, uint32_t userID = 0);
    static M3GRecord appearance(unsigned layer = 0, uint32_t compositingMode = 0, uint32_t fog = 0,
                                uint32_t polygonMode = 0, uint32_t material = 0,
                                const std::vector<uint32_t>& textures = {});
    // The records of a Mesh after its base records.
    static M3GRecord meshPart(uint32_t vertexBuffer, const std::vector<SubMesh>& submeshes);
    static M3GRecord mesh(uint32_t vertexBuffer, const std::vector<SubMesh>& submeshes, uint32_t userID = 0);
    static M3GRecord skinnedMesh(uint32_t vertexBuffer, const std::vector<SubMesh>& submeshes,
                                 uint32_t skeleton, const std::vector<TransformReference>& references);
    static M3GRecord morphingMesh(uint32_t vertexBuffer, const std::vector<SubMesh>& submeshes,
                                  const std::vector<std::pair<uint32_t, float>>& targets);
    static M3GRecord perspectiveCamera(float fovy, float aspect, float nearPlane, float farPlane);
    static M3GRecord light(unsigned mode, unsigned r, unsigned g, unsigned b, float intensity);
    static M3GRecord group(const std::vector<uint32_t>& children = {}, uint32_t userID = 0);
    static M3GRecord world(const std::vector<uint32_t>& children, uint32_t camera, uint32_t background);
    static M3GRecord background(uint32_t image, uint32_t rgba = 0x336699FFu);
    static M3GRecord compositingMode(unsigned blending, unsigned alphaThreshold = 0);
    static M3GRecord linearFog(float nearDistance, float farDistance);
    static M3GRecord polygonMode(unsigned culling = 160, unsigned shading = 165, unsigned winding = 168);
    static M3GRecord material(uint32_t diffuseRGBA = 0xCCCCCCFFu);
    // An immutable RGB or RGBA image of the pixel bytes.
    static M3GRecord image(unsigned format, unsigned width, unsigned height, const Bytes& pixels,
                           const Bytes& palette = {});
    static M3GRecord mutableImage(unsigned format, unsigned width, unsigned height);
    static M3GRecord texture(uint32_t image, unsigned wrapS = 241, unsigned wrapT = 241,
                             unsigned blending = 228, unsigned levelFilter = 208, unsigned imageFilter = 210);
    static M3GRecord animationController(float speed = 1.0f, float weight = 1.0f, int32_t start = 0,
                                         int32_t end = 0);
    static M3GRecord animationTrack(uint32_t sequence, uint32_t controller, unsigned property);
    // Float keyframes: times and componentCount values a keyframe.
    static M3GRecord keyframes(unsigned interpolation, unsigned repeatMode, uint32_t duration,
                               unsigned componentCount, const std::vector<uint32_t>& times,
                               const std::vector<float>& values);

    struct Scene {
        std::string name;
        M3GBuilder file;
    };
    // One scene for every group of classes, each loading cleanly.
    static std::vector<Scene> all();

    // A lit, textured, animated World with a camera, two lights, a textured
    // mesh whose translation and material colour follow keyframes, and a
    // skinned mesh. Its layout is described in the source.
    static M3GBuilder animatedWorld();
};

} // namespace movra_test
