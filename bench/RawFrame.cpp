/*
 * Replays a frame of the benchmark scene with direct GL calls, from flat arrays prepared
 * beforehand. capture flattens the engine's scene graph, lights, sprites and text into those
 * arrays, and createContext then builds the fixed state and the quad buffers sized from them, so
 * the two must run in that order. Each draw issues the lit world first and the screen overlay
 * second. Both passes share the current record of what was last sent, which lets them skip
 * redundant state changes; a state change made without updating that record would make later
 * frames wrong. Scene changes after capture do not show up here.
 */
#include "RawFrame.h"

#include "BenchScene.h"

#include "core/EngineGlobals.h"
#include "hal/Display.h"
#include "render/Appearance.h"
#include "render/Camera.h"
#include "render/CompositingMode.h"
#include "render/Fog.h"
#include "render/Font2DBitmap.h"
#include "render/Graphics3D.h"
#include "render/Group.h"
#include "render/IndexBuffer.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/PolygonMode.h"
#include "render/Sprite3D.h"
#include "render/Text3D.h"
#include "render/Texture2D.h"
#include "render/VertexBuffer.h"
#include "render/World.h"
#include "slm/transform.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace movra_bench {

using HAL::gl;

namespace {

// Both sides must hold at least four floats.
void copy4(float* to, const float* from) {
    std::memcpy(to, from, 4 * sizeof(float));
}

// With a buffer bound, GL reads pointer arguments as byte offsets into it.
const void* offset(long bytes) {
    return reinterpret_cast<const void*>(bytes);
}

} // namespace

// A null context marks the loop as not set up: makeCurrent and destroyContext then do nothing.
RawFrame::RawFrame()
    : spriteTextures{0, 0}, glyphs(), glyphHeight(0.0f), fontTexture(0), projection(1.0f), view(1.0f),
      screenProjection(1.0f), screenView(1.0f), clearColor{0, 0, 0, 0}, fogColor{0, 0, 0, 0}, fogStart(0.0f),
      fogEnd(1.0f), width(0), height(0), display(nullptr), context(nullptr), quadVertexBuffer(0),
      quadIndexBuffer(0), current() {}

RawFrame::~RawFrame() {
    destroyContext();
}

// May be called again, since each list is cleared before it is filled. The quad buffers, however,
// keep the size they got in createContext. The GL names stored here still belong to the engine, so
// its buffers and textures have to outlive the drawing.
void RawFrame::capture(BenchScene& scene, render::Graphics3D* graphics) {
    width = graphics->displayWidth;
    height = graphics->displayHeight;

    // Looks: one per appearance, with the engine's colour conversions.
    looks.clear();
    // looks runs parallel to scene.appearances, so an index into one is valid for the other; the
    // draws below rely on this.
    for (const core::Ref<render::Appearance>& appearance : scene.appearances) {
        Look look = {};
        render::Material* material = appearance->material;
        copy4(look.ambient, graphics->colorToFloats(material->ambientColor, 1.0f));
        copy4(look.diffuse, graphics->colorToFloatsWithAlpha(material->diffuseColor, 1.0f));
        copy4(look.emissive, graphics->colorToFloats(material->emissiveColor, 1.0f));
        copy4(look.specular, graphics->colorToFloats(material->specularColor, 1.0f));
        look.shininess = material->shininess;
        // Position in the scene's material list, used as an identity: two appearances sharing a
        // material get the same number, and drawWorld then skips the five material calls.
        look.material =
            static_cast<int>(std::find(scene.materials.begin(), scene.materials.end(), appearance->material) -
                             scene.materials.begin());
        look.texture = appearance->textures[0]->getGLName();
        look.blended = appearance->compositingMode->blending == render::CompositingMode::ALPHA;
        look.culled = appearance->polygonMode->culling == render::PolygonMode::CULL_BACK;
        look.fogged = appearance->fog != nullptr;
        looks.push_back(look);
    }

    // Draws in the engine's order: the world's groups, their meshes, each mesh's submeshes.
    draws.clear();
    const slm::mat4 identity(1.0f);
    for (int c = 0; c < scene.world->getChildCount(); ++c) {
        // Children that are not groups, and below them those that are not meshes, produce no draw.
        render::Group* group = dynamic_cast<render::Group*>(scene.world->getChild(c));
        if (!group)
            continue;
        // Transforms are multiplied from the outside in, group before mesh, and fixed at this
        // moment. The drawing loop is left with one multiplication by the view for each draw.
        slm::mat4 groupTransform = identity * *group->getCompositeTransform();
        for (int m = 0; m < group->getChildCount(); ++m) {
            render::Mesh* mesh = dynamic_cast<render::Mesh*>(group->getChild(m));
            if (!mesh)
                continue;
            render::VertexBuffer* vb = mesh->getVertexBuffer();
            slm::mat4 model = groupTransform * *mesh->getCompositeTransform();
            // Positions are stored as shorts, so the decoding goes into the matrix: with scale
            // 0.01 and bias 5, a stored 100 becomes 6. Translation has to precede scale here, or
            // the bias would be scaled too.
            render::postTranslate(model, vb->positionBias[0], vb->positionBias[1], vb->positionBias[2]);
            render::postScale(model, vb->positionScale, vb->positionScale, vb->positionScale);
            // Submeshes share their mesh's vertex buffer and matrix and differ in index buffer and
            // look. Keeping them adjacent lets drawWorld set the vertex pointers once for the run.
            for (int s = 0; s < mesh->getSubmeshCount(); ++s) {
                Draw draw = {};
                draw.vertexBuffer = static_cast<GLuint>(vb->deviceBuffer.name);
                draw.indexBuffer = static_cast<GLuint>(mesh->getIndexBuffer(s)->deviceBuffer.name);
                draw.stride = vb->stride;
                draw.indexCount = mesh->getIndexBuffer(s)->getIndexCount();
                draw.positionOffset = vb->positionsBlock.offset;
                draw.normalOffset = vb->normalsBlock.offset;
                draw.texCoordOffset = vb->texCoords[0]->block.offset;
                draw.look = static_cast<int>(
                    std::find(scene.appearances.begin(), scene.appearances.end(), mesh->getAppearance(s)) -
                    scene.appearances.begin());
                draw.model = model;
                draws.push_back(draw);
            }
        }
    }

    projection = scene.camera->projection;
    // The camera's transform places it in the world; its inverse takes world positions into eye
    // space.
    view = slm::inverse(*scene.camera->getCompositeTransform());
    screenProjection = scene.screenCamera->projection;
    screenView = slm::inverse(*scene.screenCamera->getCompositeTransform());
    copy4(clearColor, graphics->colorToFloatsWithAlpha(scene.world->background->color, 1.0f));
    copy4(fogColor, graphics->colorToFloats(scene.fog->color, 1.0f));
    fogStart = scene.fog->nearDistance;
    fogEnd = scene.fog->farDistance;

    // The lights as the engine configured them for the last frame.
    lights.clear();
    for (int i = 0; i < graphics->lightConfigs.size; ++i) {
        const render::LightConfig& config = graphics->lightConfigs[i];
        // Entries without a GL light slot and inactive ones are dropped, so each remaining one can
        // be enabled and sent without further tests.
        if (config.glIndex < 0 || !config.active)
            continue;
        LightState light = {};
        light.transform = config.transform;
        copy4(light.position, config.position);
        copy4(light.diffuse, config.diffuse);
        copy4(light.specular, config.specular);
        copy4(light.ambient, config.ambient);
        copy4(light.spotDirection, config.spotDirection);
        light.constantAttenuation = config.constantAttenuation;
        light.linearAttenuation = config.linearAttenuation;
        light.quadraticAttenuation = config.quadraticAttenuation;
        light.spotCutoff = config.spotCutoff;
        light.spotExponent = config.spotExponent;
        light.id = GL_LIGHT0 + static_cast<GLenum>(config.glIndex);
        lights.push_back(light);
    }

    // The overlay: sprites by texture in submission order, then the texts.
    sprites[0].clear();
    sprites[1].clear();
    texts.clear();
    // The position of a texture here also picks the sprite list and the group that use it.
    for (int t = 0; t < 2; ++t)
        spriteTextures[t] = scene.spriteTextures[t]->getGLName();
    for (const BenchScene::Placed2D& placed : scene.overlay) {
        if (render::Sprite3D* sprite = placed.sprite) {
            render::Texture2D* texture = sprite->texture;
            SpriteQuad quad = {};
            // Elements 12 to 14 are the translation of a column-major matrix. Rotation or scale in
            // the transform is not carried over to the quad.
            quad.x = placed.transform[12];
            quad.y = placed.transform[13];
            quad.z = placed.transform[14];
            // Integer division rounds odd sizes up: a crop 5 wide gives half width 3 and a quad 6
            // wide, while a crop 4 wide gives 2 and stays 4 wide.
            quad.halfWidth = static_cast<float>((sprite->cropWidth + 1) / 2);
            quad.halfHeight = static_cast<float>((sprite->cropHeight + 1) / 2);
            // Divided by the allocated size, which is what texture coordinates span. A crop at 32
            // that is 64 wide in a texture allocated 256 wide runs from 0.125 to 0.375.
            quad.u0 = static_cast<float>(sprite->cropX) / static_cast<float>(texture->allocatedWidth);
            quad.u1 = static_cast<float>(sprite->cropX + sprite->cropWidth) /
                      static_cast<float>(texture->allocatedWidth);
            quad.v0 = static_cast<float>(sprite->cropY) / static_cast<float>(texture->allocatedHeight);
            quad.v1 = static_cast<float>(sprite->cropY + sprite->cropHeight) /
                      static_cast<float>(texture->allocatedHeight);
            std::memcpy(quad.rgba, sprite->colorBytes, 4);
            // Grouping by texture lets each list go out in one draw call. Any texture other than
            // the first counts as the second.
            sprites[texture == scene.spriteTextures[0] ? 0 : 1].push_back(quad);
        } else if (render::Text3D* text = placed.text) {
            TextRun run = {};
            run.x = placed.transform[12];
            run.y = placed.transform[13];
            run.z = placed.transform[14];
            run.scale = text->scaleX;
            // The nth text of the overlay gets the nth line, so the overlay must list its texts in
            // the order of TEXT_LINES. The pointer is borrowed, not copied.
            run.text = BenchScene::TEXT_LINES[texts.size()];
            // The colour is packed with red in the top byte: 0x11223344 gives 0x11, 0x22, 0x33 and
            // alpha 0x44.
            run.rgba[0] = static_cast<unsigned char>(text->color >> 24);
            run.rgba[1] = static_cast<unsigned char>(text->color >> 16);
            run.rgba[2] = static_cast<unsigned char>(text->color >> 8);
            run.rgba[3] = static_cast<unsigned char>(text->color);
            texts.push_back(run);
        }
    }

    // If the default font is of another type, the cast yields null, every glyph is marked absent
    // and the texts add no quads.
    render::Font2DBitmap* font = dynamic_cast<render::Font2DBitmap*>(core::engineGlobals->defaultFont.ptr);
    render::Texture2D* sheet = font ? font->getTexture() : nullptr;
    fontTexture = sheet ? sheet->getGLName() : 0;
    glyphHeight = font ? font->glyphHeight : 0.0f;
    // One entry for each byte value, so that writing text needs a table lookup and no call into
    // the font.
    for (int c = 0; c < 256; ++c) {
        Glyph& glyph = glyphs[c];
        short x = 0, y = 0, w = 0, h = 0;
        const unsigned short code = static_cast<unsigned short>(c);
        glyph.present = font && sheet && font->getGlyph(code, &x, &y, &w, &h);
        if (!glyph.present)
            continue;
        float sheetWidth = static_cast<float>(sheet->allocatedWidth);
        float sheetHeight = static_cast<float>(sheet->allocatedHeight);
        glyph.u0 = static_cast<float>(x) / sheetWidth;
        glyph.u1 = static_cast<float>(x + w) / sheetWidth;
        glyph.vTop = static_cast<float>(y) / sheetHeight;
        // Uses the font's common glyph height rather than this glyph's own, matching the quads,
        // which are all glyphHeight tall before scaling.
        glyph.vBottom = (static_cast<float>(y) + glyphHeight) / sheetHeight;
        glyph.width = static_cast<float>(w);
    }

    // Splits the quad list into ranges by texture, in the order writeQuads fills it: both sprite
    // lists, then the text. With 10 and 6 sprites and 20 glyphs, the ranges start at 0, 10 and 16,
    // and 36 quads need 144 vertices.
    groups.clear();
    int quads = 0;
    for (int t = 0; t < 2; ++t) {
        groups.push_back(Group{spriteTextures[t], quads, static_cast<int>(sprites[t].size())});
        quads += static_cast<int>(sprites[t].size());
    }
    int glyphQuads = 0;
    for (const TextRun& run : texts)
        for (const char* c = run.text; *c; ++c)
            glyphQuads += glyphs[static_cast<unsigned char>(*c)].present;
    groups.push_back(Group{fontTexture, quads, glyphQuads});
    quads += glyphQuads;
    vertices.assign(static_cast<size_t>(quads) * 4, Vertex{});
}

// The engine's context must be current on entry, and on success the new one is current on return.
// On failure the method returns before any GL state is touched.
bool RawFrame::createContext(HAL::Display* target) {
    display = target;
    // A context made while the engine's is current shares its buffers and textures.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    context = winapi::wglCreateContext(display->glDC);
    // Reset so that contexts created later do not share by accident.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (!context)
        return false;
    makeCurrent();

    // Context state persists between frames, so what never changes is set once here and adds no
    // calls to the measured loop.
    gl.glViewport(0, 0, width, height);
    gl.glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    gl.glClearDepth(1.0);
    gl.glDepthFunc(GL_LEQUAL);
    gl.glEnable(GL_DEPTH_TEST);
    // The model matrices contain the position scale, which would also stretch or shrink the
    // normals and distort the lighting.
    gl.glEnable(GL_NORMALIZE);
    gl.glShadeModel(GL_SMOOTH);
    gl.glDisable(GL_DITHER);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // GL starts with a global ambient light of 0.2 for each colour channel; black leaves the
    // ambient term to the captured lights.
    gl.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    for (const LightState& light : lights)
        gl.glEnable(light.id);
    // Blending stays enabled throughout. Opaque looks use ONE and ZERO, which write the source
    // unchanged, so switching takes one glBlendFunc call.
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(GL_ONE, GL_ZERO);
    gl.glFogf(GL_FOG_MODE, static_cast<float>(GL_LINEAR));
    gl.glFogf(GL_FOG_START, fogStart);
    gl.glFogf(GL_FOG_END, fogEnd);
    gl.glFogfv(GL_FOG_COLOR, fogColor);
    gl.glEnable(GL_TEXTURE_2D);
    gl.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);

    const int quads = static_cast<int>(vertices.size() / 4);
    // Two triangles for each quad over its four corners: quad 2 gets 8, 9, 10, 8, 10, 11. The
    // pattern does not depend on the contents, so the buffer is filled once. Sixteen-bit indices
    // reach up to vertex 65535, the last corner of quad 16383.
    std::vector<unsigned short> indices(static_cast<size_t>(quads) * 6);
    for (int q = 0; q < quads; ++q) {
        static const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i)
            indices[static_cast<size_t>(q * 6 + i)] = static_cast<unsigned short>(q * 4 + order[i]);
    }
    gl.glGenBuffers(1, &quadIndexBuffer);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndexBuffer);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned short)),
                    indices.data(), GL_STATIC_DRAW);
    gl.glGenBuffers(1, &quadVertexBuffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, quadVertexBuffer);
    // Reserves room for the whole quad list without data; drawOverlay fills it each frame.
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), nullptr,
                    GL_DYNAMIC_DRAW);

    // Has to match the real state of the new context: depth writes on and culling and fog off are
    // GL's defaults, blending was set to ONE and ZERO above, and the quad buffers were bound last.
    // The values of -1 force the first look and material to be sent.
    current = Current{-1, -1, 0, quadVertexBuffer, quadIndexBuffer, false, false, false, true};
    return true;
}

void RawFrame::makeCurrent() {
    if (context && display)
        winapi::wglMakeCurrent(display->glDC, context);
}

// Can be called repeatedly, as a null context ends it at once. The display is still needed here,
// so this has to run before the engine that owns it is deleted.
void RawFrame::destroyContext() {
    if (!context)
        return;
    winapi::HGLRC engineContext = display->glContext;
    makeCurrent();
    gl.glDeleteBuffers(1, &quadIndexBuffer);
    gl.glDeleteBuffers(1, &quadVertexBuffer);
    quadIndexBuffer = quadVertexBuffer = 0;
    // Switches away first, so the context is no longer current when it is deleted.
    winapi::wglMakeCurrent(display->glDC, engineContext);
    winapi::wglDeleteContext(context);
    context = nullptr;
}

void RawFrame::draw() {
    drawWorld();
    drawOverlay();
}

void RawFrame::swap() {
    winapi::SwapBuffers(display->dc);
}

void RawFrame::drawWorld() {
    // glClear obeys the depth mask, and the overlay leaves it off. Without this the depth buffer
    // would keep the previous frame's values.
    if (!current.depthWrite) {
        gl.glDepthMask(GL_TRUE);
        current.depthWrite = true;
    }
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadMatrixf(projection.data());
    gl.glMatrixMode(GL_MODELVIEW);

    for (const LightState& light : lights) {
        // GL transforms a light's position and spot direction by the modelview matrix in force at
        // the call, so the matrix has to be loaded before them.
        slm::mat4 placed = view * light.transform;
        gl.glLoadMatrixf(placed.data());
        gl.glLightfv(light.id, GL_POSITION, light.position);
        gl.glLightfv(light.id, GL_DIFFUSE, light.diffuse);
        gl.glLightfv(light.id, GL_SPECULAR, light.specular);
        gl.glLightfv(light.id, GL_AMBIENT, light.ambient);
        gl.glLightfv(light.id, GL_SPOT_DIRECTION, light.spotDirection);
        gl.glLightf(light.id, GL_CONSTANT_ATTENUATION, light.constantAttenuation);
        gl.glLightf(light.id, GL_LINEAR_ATTENUATION, light.linearAttenuation);
        gl.glLightf(light.id, GL_QUADRATIC_ATTENUATION, light.quadraticAttenuation);
        gl.glLightf(light.id, GL_SPOT_EXPONENT, light.spotExponent);
        gl.glLightf(light.id, GL_SPOT_CUTOFF, light.spotCutoff);
    }
    gl.glEnable(GL_LIGHTING);
    gl.glEnable(GL_DEPTH_TEST);
    // World vertices come with normals and the overlay's with colours, so each pass switches the
    // two arrays over.
    gl.glDisableClientState(GL_COLOR_ARRAY);
    gl.glEnableClientState(GL_NORMAL_ARRAY);
    // The overlay changes fog, blending, culling, depth writes and texture without choosing a
    // look. Forgetting the look makes the first draw compare each of these again, while the
    // separate records still save calls whose value is already right.
    current.look = -1;
    current.vertexBuffer = 0;
    current.indexBuffer = 0;

    for (const Draw& draw : draws) {
        if (draw.look != current.look) {
            const Look& look = looks[static_cast<size_t>(draw.look)];
            // The material record is not reset between frames, because the overlay sends no
            // material. A scene with one material therefore sends it in the first frame and not
            // again.
            if (look.material != current.material) {
                gl.glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, look.ambient);
                gl.glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, look.diffuse);
                gl.glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, look.emissive);
                gl.glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, look.specular);
                gl.glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, look.shininess);
                current.material = look.material;
            }
            if (look.texture != current.texture) {
                gl.glBindTexture(GL_TEXTURE_2D, look.texture);
                current.texture = look.texture;
            }
            if (look.blended != current.blended) {
                if (look.blended)
                    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                else
                    gl.glBlendFunc(GL_ONE, GL_ZERO);
                current.blended = look.blended;
            }
            // Blended surfaces test depth but do not write it, so they do not hide what is drawn
            // behind them later. For a blended look after an opaque one, false differs from true
            // and the mask is switched off.
            if (!look.blended != current.depthWrite) {
                gl.glDepthMask(look.blended ? GL_FALSE : GL_TRUE);
                current.depthWrite = !look.blended;
            }
            if (look.culled != current.culled) {
                if (look.culled)
                    gl.glEnable(GL_CULL_FACE);
                else
                    gl.glDisable(GL_CULL_FACE);
                current.culled = look.culled;
            }
            if (look.fogged != current.fogged) {
                if (look.fogged)
                    gl.glEnable(GL_FOG);
                else
                    gl.glDisable(GL_FOG);
                current.fogged = look.fogged;
            }
            current.look = draw.look;
        }
        // Each pointer call remembers the buffer bound at that moment, so the bind comes first.
        // Draws that follow with the same buffer reuse the pointers, which requires all draws from
        // one buffer to share stride and offsets.
        if (draw.vertexBuffer != current.vertexBuffer) {
            gl.glBindBuffer(GL_ARRAY_BUFFER, draw.vertexBuffer);
            gl.glVertexPointer(3, GL_SHORT, draw.stride, offset(draw.positionOffset));
            gl.glNormalPointer(GL_SHORT, draw.stride, offset(draw.normalOffset));
            gl.glTexCoordPointer(2, GL_SHORT, draw.stride, offset(draw.texCoordOffset));
            current.vertexBuffer = draw.vertexBuffer;
        }
        if (draw.indexBuffer != current.indexBuffer) {
            gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, draw.indexBuffer);
            current.indexBuffer = draw.indexBuffer;
        }
        slm::mat4 modelView = view * draw.model;
        gl.glLoadMatrixf(modelView.data());
        // The null pointer is offset 0 in the bound index buffer, so a submesh is drawn from the
        // start of its own buffer.
        gl.glDrawElements(GL_TRIANGLES, draw.indexCount, GL_UNSIGNED_SHORT, nullptr);
    }
}

// Writes four vertices for each quad, in the order capture used for the groups, and returns the
// number of vertices. out must have room for all of them; capture sizes the array for this.
// Corners go counter-clockwise from the bottom left, as the index pattern expects.
int RawFrame::writeQuads(Vertex* out) {
    Vertex* v = out;
    for (const std::vector<SpriteQuad>& list : sprites)
        for (const SpriteQuad& quad : list) {
            // The sprite's position is its centre. The bottom edge takes v1 and the top v0,
            // because crop rows are counted downwards while y grows upwards.
            const float left = quad.x - quad.halfWidth, right = quad.x + quad.halfWidth;
            const float bottom = quad.y - quad.halfHeight, top = quad.y + quad.halfHeight;
            *v++ = Vertex{left,    bottom,  quad.z,
                          quad.u0, quad.v1, {quad.rgba[0], quad.rgba[1], quad.rgba[2], quad.rgba[3]}};
            *v++ = Vertex{right,   bottom,  quad.z,
                          quad.u1, quad.v1, {quad.rgba[0], quad.rgba[1], quad.rgba[2], quad.rgba[3]}};
            *v++ = Vertex{right,   top,     quad.z,
                          quad.u1, quad.v0, {quad.rgba[0], quad.rgba[1], quad.rgba[2], quad.rgba[3]}};
            *v++ = Vertex{left,    top,     quad.z,
                          quad.u0, quad.v0, {quad.rgba[0], quad.rgba[1], quad.rgba[2], quad.rgba[3]}};
        }
    for (const TextRun& run : texts) {
        float x = run.x;
        // Text is placed by its lower left corner, unlike sprites.
        const float top = run.y + glyphHeight * run.scale;
        for (const char* c = run.text; *c; ++c) {
            const Glyph& glyph = glyphs[static_cast<unsigned char>(*c)];
            // An absent character takes no space either, as the pen position moves only after a
            // drawn glyph.
            if (!glyph.present)
                continue;
            const float right = x + glyph.width * run.scale;
            const unsigned char* k = run.rgba;
            *v++ = Vertex{x, run.y, run.z, glyph.u0, glyph.vBottom, {k[0], k[1], k[2], k[3]}};
            *v++ = Vertex{right, run.y, run.z, glyph.u1, glyph.vBottom, {k[0], k[1], k[2], k[3]}};
            *v++ = Vertex{right, top, run.z, glyph.u1, glyph.vTop, {k[0], k[1], k[2], k[3]}};
            *v++ = Vertex{x, top, run.z, glyph.u0, glyph.vTop, {k[0], k[1], k[2], k[3]}};
            // The next glyph starts at this one's right edge with no extra spacing: from x 100, a
            // glyph 8 wide at scale 2 moves the pen to 116.
            x = right;
        }
    }
    return static_cast<int>(v - out);
}

// Draws the quads in submission order with no depth test, so later groups cover earlier ones. Each
// change to tracked state is also noted in current, because drawWorld trusts that record in the
// next frame.
void RawFrame::drawOverlay() {
    gl.glDisable(GL_LIGHTING);
    gl.glDisable(GL_DEPTH_TEST);
    if (current.fogged) {
        gl.glDisable(GL_FOG);
        current.fogged = false;
    }
    if (current.depthWrite) {
        gl.glDepthMask(GL_FALSE);
        current.depthWrite = false;
    }
    if (!current.blended) {
        gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        current.blended = true;
    }
    if (current.culled) {
        gl.glDisable(GL_CULL_FACE);
        current.culled = false;
    }
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadMatrixf(screenProjection.data());
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadMatrixf(screenView.data());

    const int count = writeQuads(vertices.data());
    gl.glBindBuffer(GL_ARRAY_BUFFER, quadVertexBuffer);
    // Sends the vertices just written. They fit, since the buffer was created with the size of
    // this same array.
    gl.glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(Vertex)), vertices.data());
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndexBuffer);
    current.vertexBuffer = quadVertexBuffer;
    current.indexBuffer = quadIndexBuffer;
    // Quad vertices have no normals, and the normal pointer still refers to a world buffer.
    gl.glDisableClientState(GL_NORMAL_ARRAY);
    gl.glEnableClientState(GL_COLOR_ARRAY);
    // The offsets follow the layout of Vertex: 12 bytes of position, 8 of texture coordinates and
    // 4 of colour, 24 in all.
    gl.glVertexPointer(3, GL_FLOAT, sizeof(Vertex), offset(0));
    gl.glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), offset(12));
    gl.glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), offset(20));
    for (const Group& group : groups) {
        // An unused texture or missing text costs neither a bind nor a draw; drawsPerFrame applies
        // the same test.
        if (group.quadCount == 0)
            continue;
        if (group.texture != current.texture) {
            gl.glBindTexture(GL_TEXTURE_2D, group.texture);
            current.texture = group.texture;
        }
        gl.glDrawElements(
            GL_TRIANGLES, group.quadCount * 6, GL_UNSIGNED_SHORT,
            offset(static_cast<long>(group.firstQuad) * 6 * static_cast<long>(sizeof(unsigned short))));
    }
}

// Computed from the captured lists rather than counted while drawing, so it is valid once capture
// has run.
int RawFrame::drawsPerFrame() const {
    int n = static_cast<int>(draws.size());
    for (const Group& group : groups)
        n += group.quadCount != 0;
    return n;
}

// The size of the whole quad array, which writeQuads fills completely. It is the overlay's data
// alone, since the world is drawn from buffers already on the device.
long long RawFrame::bytesUploadedPerFrame() const {
    return static_cast<long long>(vertices.size() * sizeof(Vertex));
}

} // namespace movra_bench
