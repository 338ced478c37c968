#pragma once

// The same frame issued by a minimal hand-written OpenGL 1.x loop: the engine's own vertex,
// index and texture objects for the world, the same draw order and state, the lights and
// fog the engine sent, and a plain quad list in one dynamic buffer for the sprites and text.
// It runs in a second context that shares the engine's objects, so neither loop changes
// state behind the other.

#include "hal/GLExtensions.h"
#include "slm/mat4.h"

#include <vector>

namespace HAL {
class Display;
}

namespace render {
class Graphics3D;
}

namespace movra_bench {

class BenchScene;

class RawFrame {
public:
    RawFrame();
    ~RawFrame();

    // Reads what the engine made of the scene; the engine must have drawn a frame.
    void capture(BenchScene& scene, render::Graphics3D* graphics);
    // A context sharing objects with the current one, made current, with the loop's fixed
    // state and buffers. False when no context can be made.
    bool createContext(HAL::Display* display);
    void makeCurrent();
    // Deletes the loop's buffers and its context; the engine's context becomes current.
    void destroyContext();

    // One frame, up to (not including) the swap.
    void draw();
    void swap();

    int drawsPerFrame() const;
    long long bytesUploadedPerFrame() const;

private:
    struct Draw {
        GLuint vertexBuffer;
        GLuint indexBuffer;
        GLsizei stride;
        GLsizei indexCount;
        long positionOffset;
        long normalOffset;
        long texCoordOffset;
        int look;
        slm::mat4 model;
    };
    struct Look {
        float ambient[4];
        float diffuse[4];
        float emissive[4];
        float specular[4];
        float shininess;
        int material;
        GLuint texture;
        bool blended;
        bool culled;
        bool fogged;
    };
    struct LightState {
        slm::mat4 transform;
        float position[4];
        float diffuse[4];
        float specular[4];
        float ambient[4];
        float spotDirection[4];
        float constantAttenuation;
        float linearAttenuation;
        float quadraticAttenuation;
        float spotCutoff;
        float spotExponent;
        GLenum id;
    };
    struct SpriteQuad {
        float x, y, z;
        float halfWidth, halfHeight;
        float u0, v0, u1, v1;
        unsigned char rgba[4];
    };
    struct TextRun {
        float x, y, z;
        float scale;
        const char* text;
        unsigned char rgba[4];
    };
    struct Glyph {
        bool present;
        float u0, u1, vTop, vBottom;
        float width;
    };
    struct Vertex {
        float x, y, z;
        float u, v;
        unsigned char rgba[4];
    };
    struct Group {
        GLuint texture;
        int firstQuad;
        int quadCount;
    };
    // What the loop last sent; -1 / false where nothing is known.
    struct Current {
        int look;
        int material;
        GLuint texture;
        GLuint vertexBuffer;
        GLuint indexBuffer;
        bool blended;
        bool culled;
        bool fogged;
        bool depthWrite;
    };

    void drawWorld();
    void drawOverlay();
    int writeQuads(Vertex* out);

    std::vector<Draw> draws;
    std::vector<Look> looks;
    std::vector<LightState> lights;
    std::vector<SpriteQuad> sprites[2];
    GLuint spriteTextures[2];
    std::vector<TextRun> texts;
    Glyph glyphs[256];
    float glyphHeight;
    GLuint fontTexture;
    std::vector<Group> groups;
    std::vector<Vertex> vertices;

    slm::mat4 projection;
    slm::mat4 view;
    slm::mat4 screenProjection;
    slm::mat4 screenView;
    float clearColor[4];
    float fogColor[4];
    float fogStart;
    float fogEnd;
    int width;
    int height;

    HAL::Display* display;
    winapi::HGLRC context;
    GLuint quadVertexBuffer;
    GLuint quadIndexBuffer;
    Current current;
};

} // namespace movra_bench
