/*
 * Carries out rendering requests on the current OpenGL context through the fixed-function calls in
 * the gl table, and leaves out calls whose effect the device already has. deviceState, together
 * with boundTextures, deviceLighting, deviceFog and deviceDepthWrite, mirrors the device, so most
 * setters compare against the mirror, send, then record. That holds only if state changes go
 * through these methods, and initState has to run on a new context before the mirror can be relied
 * on. For a draw, buffers are bound first, then array pointers are set relative to them, matrices
 * are loaded, and drawIndexBuffer issues the call. Swapping buffers and creating, selecting or
 * destroying the context go to a settings callback when one is set, otherwise to the Windows path.
 */
#include "render/ogles/OGLES1_Graphics3D.h"

#include "core/Debug.h"
#include "hal/Display.h"
#include "hal/GLExtensions.h"
#include "hal/winapi/Gl.h"
#include "render/CompositingMode.h"
#include "render/Fog.h"
#include "render/IndexBuffer.h"
#include "render/Material.h"
#include "render/PolygonMode.h"
#include "render/RenderTarget.h"
#include "render/Texture2D.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"
#include "render/ogles/OGLES1_Texture2D.h"

#include <cstdint>
#include <cstring>

#ifndef GL_POINT_SPRITE
#define GL_POINT_SPRITE 0x8861
#endif
#ifndef GL_COORD_REPLACE
#define GL_COORD_REPLACE 0x8862
#endif

namespace render {

using HAL::gl;

namespace {

// With a buffer bound, OpenGL reads the pointer argument of the gl*Pointer calls as a byte offset
// into that buffer. The cast goes through intptr_t so the integer has pointer width before it is
// reinterpreted.
const void* byteOffset(int offset) {
    return reinterpret_cast<const void*>(static_cast<intptr_t>(offset));
}

bool isDynamic(int type) {
    return type == DeviceBuffer::DYNAMIC_VERTEX || type == DeviceBuffer::DYNAMIC_INDEX;
}

// A plain range check, so it relies on the four types being consecutive, with STATIC_VERTEX lowest
// and DYNAMIC_INDEX highest. A type added outside that range would be refused by createBuffer and
// ignored by bindBuffer.
bool isValidType(int type) {
    return type >= DeviceBuffer::STATIC_VERTEX && type <= DeviceBuffer::DYNAMIC_INDEX;
}

// Everything that is not a vertex type counts as an index type, so callers check the type with
// isValidType first when it may be out of range.
GLenum targetOf(int type) {
    return type == DeviceBuffer::STATIC_VERTEX || type == DeviceBuffer::DYNAMIC_VERTEX
               ? GL_ARRAY_BUFFER
               : GL_ELEMENT_ARRAY_BUFFER;
}

void sendMaterial(GLenum parameter, const float* values) {
    gl.glMaterialfv(GL_FRONT_AND_BACK, parameter, values);
}

} // namespace

OGLES1_Graphics3D::OGLES1_Graphics3D() {}

// The order matters. Objects and textures go while the context still exists, because their device
// names can only be released through it, and the context itself goes last.
OGLES1_Graphics3D::~OGLES1_Graphics3D() {
    // Owned objects may still delete device objects through the slots.
    releaseObjects();
    // Textures that outlive the renderer (the built-in font's, the game's) lose their
    // device texture with the context and must not reach back into the renderer.
    for (int i = 0; i < textures.size; ++i) {
        textures[i]->releaseGLName(true);
        // Clearing the back pointer keeps a texture that lives longer than this renderer from
        // calling into it after destruction.
        if (OGLES1_Texture2D* texture = dynamic_cast<OGLES1_Texture2D*>(textures[i]))
            texture->glGraphics = nullptr;
    }
    detachTextures();
    releaseContext();
}

void OGLES1_Graphics3D::releaseContext() {
    // A context that this renderer did not record as created is left alone.
    if (!display || !contextCreated)
        return;
    // A destroy callback takes over the whole job: the wgl calls are skipped and the display's
    // glDC, glWindow and glContext fields are left for the callback to manage.
    if (settings.destroyContextCallback) {
        settings.destroyContextCallback(display);
        return;
    }
    // The context is made non-current before it is deleted, and the handles are then cleared so
    // that the display no longer names a dead context.
    winapi::wglMakeCurrent(nullptr, nullptr);
    if (display->glContext)
        winapi::wglDeleteContext(display->glContext);
    display->glDC = nullptr;
    display->glWindow = nullptr;
    display->glContext = nullptr;
}

// Context and frame.

void OGLES1_Graphics3D::swapBuffers() {
    if (!display)
        return;
    if (settings.swapBuffersCallback)
        settings.swapBuffersCallback(display);
    else
        winapi::SwapBuffers(display->dc);
}

void OGLES1_Graphics3D::makeCurrent() {
    if (!display)
        return;
    if (settings.makeCurrentCallback) {
        settings.makeCurrentCallback(display);
        return;
    }
    // Both the device context and the GL context are compared, since either can differ alone. The
    // switch is skipped when both already match because wglMakeCurrent flushes the previous
    // context and is costly.
    if (winapi::wglGetCurrentDC() != display->glDC || winapi::wglGetCurrentContext() != display->glContext)
        winapi::wglMakeCurrent(display->glDC, display->glContext);
}

void OGLES1_Graphics3D::createContext() {
    if (!display)
        return;
    if (settings.createContextCallback)
        settings.createContextCallback(display);
    else
        HAL::loadGLExtensions(display);
}

void OGLES1_Graphics3D::destroyContext() {
    releaseContext();
}

void OGLES1_Graphics3D::beginFrame() {}

// Copies the finished frame into the render target's texture. Does nothing when there is no target
// or the target has no texture.
void OGLES1_Graphics3D::resolveTarget() {
    if (!renderTarget || !renderTarget->texture)
        return;
    Texture2D* texture = renderTarget->texture;
    // The old level filter has to be saved in imageFilter before the next line overwrites it. The
    // texture is then limited to its base level, which is the only level the copy below fills.
    texture->imageFilter = texture->levelFilter;
    texture->levelFilter = Texture2D::FILTER_BASE_LEVEL;
    texture->applyFiltering();
    copyFramebufferToTexture(texture->getGLName(), texture->format, texture->width, texture->height);
}

bool OGLES1_Graphics3D::setSwapInterval(int interval) {
    // Without a callback no call is made and the result is true.
    return settings.setSwapIntervalCallback ? settings.setSwapIntervalCallback(interval) : true;
}

// Copies the width by height area at the framebuffer's lower left corner into level 0 of the
// texture. The texture's storage must already exist with at least that size, because
// glCopyTexSubImage2D only replaces texels.
void OGLES1_Graphics3D::copyFramebufferToTexture(unsigned int textureName, int, int width, int height) {
    // Unit 0 is selected explicitly because bindTexture returns early when the name is already
    // bound there, without selecting the unit. The copy would then go to the texture of whichever
    // unit was active.
    selectTextureUnit(0);
    bindTexture(nullptr, 0, textureName);
    gl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
}

// Reserved slots.

void OGLES1_Graphics3D::reserved2(int) {}
int OGLES1_Graphics3D::reserved4() {
    return 0;
}
int OGLES1_Graphics3D::reserved5(int, int, int) {
    return 0;
}
void OGLES1_Graphics3D::reserved26() {}
void OGLES1_Graphics3D::reserved34() {}

// Textures.

Texture2D* OGLES1_Graphics3D::createNewTexture(bool noMipmaps, int format, int width, int height) {
    // The forceMipmaps setting overrides a caller that asked for none.
    if (settings.forceMipmaps)
        noMipmaps = false;
    Texture2D* texture;
    // Both sides must be positive for a sized texture. If either is zero or negative, the texture
    // is made without size or format, and the format argument is unused.
    if (width > 0 && height > 0)
        texture = new ("render::OGLES1_Graphics3D::createNewTexture", 1111)
            OGLES1_Texture2D(this, width, height, format, noMipmaps);
    else
        texture = new ("render::OGLES1_Graphics3D::createNewTexture", 1115) OGLES1_Texture2D(this, noMipmaps);
    // The list is what lets the destructor find textures that are still alive and cut them off
    // from this renderer.
    textures.push_back(texture);
    return texture;
}

// Initialisation.

void OGLES1_Graphics3D::queryCapabilities() {
    GLint dims[2] = {0, 0};
    gl.glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    maxViewportWidth = dims[0];
    maxViewportHeight = dims[1];
    // The smaller side is kept, so a square of this size fits in both directions: limits of 16384
    // by 8192 give 8192.
    maxViewportDimension = dims[0] < dims[1] ? dims[0] : dims[1];

    GLint units = 1;
    gl.glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    // The bound-texture cache has room for MAX_TEXTURE_UNITS units.
    if (units < 1)
        units = 1;
    if (units > MAX_TEXTURE_UNITS)
        units = MAX_TEXTURE_UNITS;
    numTextureUnits = units;
    // Shrinking to zero first makes the second resize fill every entry with identity. Otherwise,
    // entries left from an earlier call would keep their old matrices.
    textureMatrices.resize(0);
    textureMatrices.resize(units, slm::mat4(1.0f));

    GLint size = 0;
    gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    maxTextureDimension = size;

    GLint pointSizes[2] = {0, 0};
    gl.glGetIntegerv(GL_ALIASED_POINT_SIZE_RANGE, pointSizes);
    minPointSize = static_cast<float>(pointSizes[0]);
    maxPointSize = static_cast<float>(pointSizes[1]);
}

// Brings a new context and the mirror to the same known state. Each value sent here is recorded
// beside its call, so a default changed in one place must be changed in the other too, or a later
// setter will skip a call that is needed.
void OGLES1_Graphics3D::initState() {
    // A new context: nothing cached is known to be on the device.
    forgetDeviceCache();
    DeviceState& s = deviceState;

    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    gl.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    // Normals are rescaled to unit length after the model-view transform, so a scaled model is
    // still lit correctly.
    gl.glEnable(GL_NORMALIZE);
    gl.glClearDepth(1.0);
    // GL_GEQUAL with 0 lets every fragment pass, which agrees with the alpha test being off.
    gl.glAlphaFunc(GL_GEQUAL, 0.0f);
    gl.glDisable(GL_ALPHA_TEST);
    s.alphaThreshold = 0.0f;
    s.alphaTest = 0;
    setStencil(false, 0, 0, 0, 0, 0, 0);
    gl.glDisable(GL_LINE_SMOOTH);
    gl.glDisable(GL_DITHER);
    const float oneSided = 0.0f;
    gl.glLightModelfv(GL_LIGHT_MODEL_TWO_SIDE, &oneSided);
    s.twoSidedLighting = false;
    // The colour is not taken as sent: the first setColor always reaches the device.
    gl.glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    s.color = 0x00FFFFFF;
    gl.glLineWidth(1.0f);
    s.lineWidth = 1.0f;
    gl.glDisable(GL_POLYGON_OFFSET_FILL);
    s.polygonOffset = false;
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    s.colorWrite = true;
    s.alphaWrite = true;
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    const float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    // These are sent before GL_COLOR_MATERIAL is enabled. While it is enabled, ambient and diffuse
    // follow the current colour and direct changes to them have no effect.
    sendMaterial(GL_AMBIENT, ambient);
    sendMaterial(GL_DIFFUSE, diffuse);
    gl.glEnable(GL_COLOR_MATERIAL);
    s.colorMaterial = true;
    gl.glDepthFunc(GL_LEQUAL);
    s.depthFunction = GL_LEQUAL;
    // Depth writing is device state too: the device flag must tell the truth.
    gl.glDepthMask(GL_TRUE);
    deviceDepthWrite = true;
    gl.glFrontFace(GL_CCW);
    s.winding = PolygonMode::WINDING_CCW;
    gl.glShadeModel(GL_FLAT);
    s.shading = PolygonMode::SHADE_FLAT;
    // Blending stays enabled from here on. Opaque drawing is the factor pair GL_ONE, GL_ZERO, so
    // setBlending only has to change factors.
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(GL_ONE, GL_ZERO);
    s.blending = CompositingMode::REPLACE;
    gl.glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    s.perspectiveCorrection = false;
    gl.glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    s.clearColor = 0;
    s.clearColorSent = true;

    // Matrix mode 0, texture unit -1 and texture name 0xFFFFFFFF match no normal request, so the
    // first setMatrixMode, selectTextureUnit and bindTexture calls reach the device.
    s.matrixMode = 0;
    s.activeTexture = -1;
    s.textureEnvironment = 0xFF;
    s.environmentColorSet = true;
    s.normalArray = false;
    s.enabledLights = 0;
    deviceLighting = false;
    deviceFog = false;
    for (unsigned int& name : boundTextures)
        name = 0xFFFFFFFF;
}

// Buffers.

DeviceBuffer OGLES1_Graphics3D::createBuffer(int type, const void* data, int size) {
    // Creates a device buffer and returns its record. Null data is allowed and leaves the contents
    // undefined until they are written.
    DeviceBuffer record;
    record.type = type;
    // A negative size is refused here too, and is logged with the same message as an unknown type.
    if (!isValidType(type) || size < 0) {
        core::Debug::log(core::Debug::LEVEL_WARNING,
                         "OGLES1_Graphics3D createBuffer : unknown buffer type %d\n", type);
        return record;
    }
    GLenum target = targetOf(type);
    GLenum usage = isDynamic(type) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // Dynamic buffers get spare room so that moderate growth fits without a new buffer: 1000 bytes
    // with a reserve of 256 allocate 1256. The sum is made in 64 bits, and if it exceeds the int
    // range or falls below size, the reserve is dropped.
    long long allocated =
        static_cast<long long>(size) + (isDynamic(type) ? settings.dynamicBufferReserve : 0);
    if (allocated < size || allocated > 0x7fffffffLL)
        allocated = size;
    GLuint name = 0;
    gl.glGenBuffers(1, &name);
    gl.glBindBuffer(target, name);
    // Storage is allocated empty and filled separately, because the allocation can be larger than
    // the client data. Passing data here would make the driver read past its end.
    gl.glBufferData(target, static_cast<GLsizeiptr>(allocated), nullptr, usage);
    if (data && size > 0)
        gl.glBufferSubData(target, 0, size, data);
    // The new buffer stays bound: the draw that made it binds it next.
    boundBuffer(target) = static_cast<int>(name);
    if (isDynamic(type))
        ++dynamicBuffers;
    else
        ++staticBuffers;
    bufferBytes += static_cast<int>(allocated);
    record.name = static_cast<int>(name);
    // The record holds the allocated size, reserve included. updateBuffer tests against it to see
    // whether new data fits, and deleteBuffer subtracts the same figure from bufferBytes.
    record.bytes = static_cast<int>(allocated);
    record.updates = 0;
    return record;
}

// Writes size bytes at offset. data points to the start of the whole client copy, not to the
// changed part, so the source is data + offset. For offset 64 and size 32 the end is 96: a buffer
// of 96 bytes or more is updated in place, while one of 80 is replaced by a new buffer filled with
// bytes 0 to 95.
void OGLES1_Graphics3D::updateBuffer(DeviceBuffer* buffer, int offset, const void* data, int size) {
    if (!buffer || offset < 0 || size < 0)
        return;
    ++buffer->updates;
    long long end = static_cast<long long>(offset) + size;
    if (end > buffer->bytes || buffer->name == -1) {
        // Too small: a new buffer with the whole client copy up to the end.
        int updates = buffer->updates;
        // The new buffer is created while the old one still exists, so their names differ.
        // Deleting the old one then cannot clear the mirrored binding of the new one.
        DeviceBuffer grown = createBuffer(buffer->type, data, static_cast<int>(end));
        deleteBuffer(buffer);
        ++bufferRecreations;
        *buffer = grown;
        // createBuffer starts the count at zero, so the old count is carried over to the new
        // record.
        buffer->updates = updates;
        return;
    }
    if (size == 0)
        return;
    GLenum target = targetOf(buffer->type);
    const char* source = static_cast<const char*>(data) + offset;
    bindBuffer(buffer, true);
    // The whole buffer is mapped, which is why offset is added to the mapped address as well as to
    // the source. If the driver cannot map it, the same range is sent with glBufferSubData.
    void* mapped = gl.glMapBuffer(target, GL_WRITE_ONLY);
    if (mapped) {
        std::memcpy(static_cast<char*>(mapped) + offset, source, static_cast<size_t>(size));
        gl.glUnmapBuffer(target);
    } else {
        gl.glBufferSubData(target, offset, size, source);
    }
    // The buffer stays bound: the draw that updated it binds it next.
}

// The record is marked empty with name -1 and size 0, so a second call does nothing and the
// counters are not reduced twice. The type stays, and updateBuffer can use it to create the buffer
// again.
void OGLES1_Graphics3D::deleteBuffer(DeviceBuffer* buffer) {
    if (!buffer || buffer->name == -1)
        return;
    bufferBytes -= buffer->bytes;
    if (isDynamic(buffer->type))
        --dynamicBuffers;
    else
        --staticBuffers;
    GLuint name = static_cast<GLuint>(buffer->name);
    gl.glDeleteBuffers(1, &name);
    // A deleted buffer is unbound, and a pointer into it reads nothing: a new buffer
    // that gets the same name must be pointed at again.
    forgetBuffer(buffer->name);
    buffer->bytes = 0;
    buffer->name = -1;
}

// Returns a reference, so callers both read and write the mirrored binding through it.
int& OGLES1_Graphics3D::boundBuffer(unsigned int target) {
    return target == GL_ARRAY_BUFFER ? deviceState.arrayBuffer : deviceState.elementBuffer;
}

// Zero is the true binding after a deletion, as OpenGL unbinds a deleted buffer from the current
// context. Array pointers get -1 instead, a value pointerChanged never accepts as a match, so the
// next use sends the pointer again.
void OGLES1_Graphics3D::forgetBuffer(int name) {
    DeviceState& s = deviceState;
    if (s.arrayBuffer == name)
        s.arrayBuffer = 0;
    if (s.elementBuffer == name)
        s.elementBuffer = 0;
    for (DeviceState::ArrayPointer* pointer : {&s.vertexPointer, &s.normalPointer, &s.colorPointer})
        if (pointer->buffer == name)
            pointer->buffer = -1;
    for (DeviceState::ArrayPointer& pointer : s.texCoordPointer)
        if (pointer.buffer == name)
            pointer.buffer = -1;
}

void OGLES1_Graphics3D::bindBuffer(DeviceBuffer* buffer, bool bind) {
    if (!buffer || !isValidType(buffer->type))
        return;
    // Unbinding, or binding a record that has no device buffer, selects name 0, which is no
    // buffer.
    int name = bind && buffer->name != -1 ? buffer->name : 0;
    GLenum target = targetOf(buffer->type);
    int& bound = boundBuffer(target);
    if (bound == name)
        return;
    gl.glBindBuffer(target, static_cast<GLuint>(name));
    bound = name;
}

// Tells whether an array pointer must be sent, and records it as sent if so; the caller must then
// make the GL call. The bound array buffer is part of the comparison because OpenGL stores it with
// the pointer, so the vertex buffer has to be bound before any of the set...Pointer methods.
bool OGLES1_Graphics3D::pointerChanged(DeviceState::ArrayPointer& pointer, int components, int type,
                                       int stride, int offset) {
    const DeviceState::ArrayPointer wanted = {deviceState.arrayBuffer, components, type, stride, offset};
    // When the bound buffer is unknown (-1) the pointer is always sent, even if the other values
    // agree.
    if (wanted.buffer != -1 && pointer.buffer == wanted.buffer && pointer.components == components &&
        pointer.type == type && pointer.stride == stride && pointer.offset == offset)
        return false;
    pointer = wanted;
    return true;
}

// Vertex arrays.

void OGLES1_Graphics3D::setClientState(int array, bool on, bool& cached) {
    if (cached == on)
        return;
    if (on)
        gl.glEnableClientState(static_cast<GLenum>(array));
    else
        gl.glDisableClientState(static_cast<GLenum>(array));
    cached = on;
}

void OGLES1_Graphics3D::setVertexPointer(VertexArray* array, int stride, int offset) {
    setClientState(GL_VERTEX_ARRAY, true, deviceState.vertexArray);
    int type = getGLType(array->componentSize);
    if (pointerChanged(deviceState.vertexPointer, array->componentCount, type, stride, offset))
        gl.glVertexPointer(array->componentCount, type, stride, byteOffset(offset));
}

void OGLES1_Graphics3D::setColorPointer(VertexArray* array, unsigned int color, int stride, int offset) {
    if (array) {
        setClientState(GL_COLOR_ARRAY, true, deviceState.colorArray);
        if (pointerChanged(deviceState.colorPointer, array->componentCount, GL_UNSIGNED_BYTE, stride, offset))
            gl.glColorPointer(array->componentCount, GL_UNSIGNED_BYTE, stride, byteOffset(offset));
    } else {
        // The array is switched off before the colour is set. If the last draw used a colour
        // array, drawIndexBuffer has cleared colorSent, so setColor sends the colour even when its
        // value is unchanged.
        setClientState(GL_COLOR_ARRAY, false, deviceState.colorArray);
        setColor(color);
    }
}

void OGLES1_Graphics3D::setNormalPointer(VertexArray* array, int stride, int offset) {
    if (array) {
        if (!deviceState.normalArray) {
            gl.glEnableClientState(GL_NORMAL_ARRAY);
            deviceState.normalArray = true;
        }
        int type = getGLType(array->componentSize);
        // A normal has three components in OpenGL, so 3 is recorded whatever the array says and
        // glNormalPointer takes no count.
        if (pointerChanged(deviceState.normalPointer, 3, type, stride, offset))
            gl.glNormalPointer(type, stride, byteOffset(offset));
    } else if (deviceState.normalArray) {
        gl.glDisableClientState(GL_NORMAL_ARRAY);
        deviceState.normalArray = false;
        // Drawing from a normal array leaves the current normal undefined, so a fixed one along +Z
        // is set for meshes without normals.
        gl.glNormal3f(0.0f, 0.0f, 1.0f);
    }
}

// An array turns on both texturing and coordinate reading for the unit; null turns both off. Units
// outside the mirror's arrays are ignored.
void OGLES1_Graphics3D::setTexCoordPointer(int unit, VertexArray* array, int stride, int offset) {
    if (unit < 0 || unit >= MAX_TEXTURE_UNITS)
        return;
    DeviceState& s = deviceState;
    if (array) {
        // The unit is selected only for a call.
        setTexturing(unit, true);
        if (!s.texCoordArray[unit]) {
            selectTextureUnit(unit);
            setClientState(GL_TEXTURE_COORD_ARRAY, true, s.texCoordArray[unit]);
        }
        int type = getGLType(array->componentSize);
        if (pointerChanged(s.texCoordPointer[unit], array->componentCount, type, stride, offset)) {
            selectTextureUnit(unit);
            gl.glTexCoordPointer(array->componentCount, type, stride, byteOffset(offset));
        }
        // Counts the coordinate arrays set since resetMatrices cleared it. loadMatrices uses the
        // count to decide which units need a matrix.
        ++textureMatricesInUse;
        return;
    }
    if (!s.texCoordArray[unit] && !s.texturing[unit])
        return;
    selectTextureUnit(unit);
    setClientState(GL_TEXTURE_COORD_ARRAY, false, s.texCoordArray[unit]);
    setTexturing(unit, false);
}

void OGLES1_Graphics3D::setTexturing(int unit, bool on) {
    if (unit < 0 || unit >= MAX_TEXTURE_UNITS || deviceState.texturing[unit] == on)
        return;
    selectTextureUnit(unit);
    if (on)
        gl.glEnable(GL_TEXTURE_2D);
    else
        gl.glDisable(GL_TEXTURE_2D);
    deviceState.texturing[unit] = on;
    // A high-water mark: it rises to unit + 1 and is not lowered when a unit is switched off.
    // Turning on unit 2 makes it 3.
    if (on && deviceState.textureUnitsOn <= unit)
        deviceState.textureUnitsOn = unit + 1;
}

// Maps bytes per component to a GL type: 1, 2 and 4 give signed byte, signed short and float.
// Other sizes give 0, which is not a valid vertex type.
int OGLES1_Graphics3D::getGLType(int componentSize) {
    switch (componentSize) {
    case 1:
        return GL_BYTE;
    case 2:
        return GL_SHORT;
    case 4:
        return GL_FLOAT;
    default:
        return 0;
    }
}

// The server and client selections are moved together, so one mirrored number covers both. The
// first governs texture binding, enabling and matrices, the second the coordinate array calls.
void OGLES1_Graphics3D::selectTextureUnit(int unit) {
    if (deviceState.activeTexture == unit)
        return;
    gl.glActiveTexture(GL_TEXTURE0 + unit);
    gl.glClientActiveTexture(GL_TEXTURE0 + unit);
    deviceState.activeTexture = unit;
}

void OGLES1_Graphics3D::setMatrixMode(int mode) {
    if (deviceState.matrixMode == mode)
        return;
    gl.glMatrixMode(static_cast<GLenum>(mode));
    deviceState.matrixMode = mode;
}

// Drawing and matrices.

void OGLES1_Graphics3D::render(VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer, Appearance* appearance,
                               const slm::mat4* model, int) {
    drawMesh(vertexBuffer, indexBuffer, appearance, model);
}

void OGLES1_Graphics3D::drawIndexBuffer(IndexBuffer* buffer) {
    // prepare runs before the binding, so the name bound is the one the record holds afterwards.
    // The draw calls below pass a null pointer, meaning offset 0 in that index buffer.
    int count = buffer->prepare(this);
    bindBuffer(&buffer->deviceBuffer, true);

    switch (buffer->primitiveType) {
    case IndexBuffer::TRIANGLE_STRIP:
        gl.glDrawElements(GL_TRIANGLE_STRIP, count, GL_UNSIGNED_SHORT, nullptr);
        // A strip of fewer than three indices has no triangle.
        trianglesDrawn += count > 2 ? count - 2 : 0;
        break;
    case IndexBuffer::TRIANGLE_LIST:
        gl.glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, nullptr);
        // Leftover indices form no primitive: 7 indices count as 2 triangles here, or as 3 lines
        // in the line list below.
        trianglesDrawn += count / 3;
        break;
    case IndexBuffer::LINE_LIST:
        gl.glDrawElements(GL_LINES, count, GL_UNSIGNED_SHORT, nullptr);
        linesDrawn += count >> 1;
        break;
    case IndexBuffer::POINT_SPRITES: {
        // Sprites need texturing on the unit they read. The active unit is used, or unit 0 when
        // none has been selected yet.
        setTexturing(deviceState.activeTexture >= 0 ? deviceState.activeTexture : 0, true);
        gl.glEnable(GL_POINT_SPRITE);
        // Coordinate replacement gives each point texture coordinates running across its square,
        // so one vertex shows a whole image. It is switched off again after the draw because it is
        // not mirrored in deviceState.
        gl.glTexEnvf(GL_POINT_SPRITE, GL_COORD_REPLACE, 1.0f);
        gl.glPointSize(static_cast<float>(pointSpriteSize));
        gl.glDrawElements(GL_POINTS, count, GL_UNSIGNED_SHORT, nullptr);
        gl.glTexEnvf(GL_POINT_SPRITE, GL_COORD_REPLACE, 0.0f);
        gl.glDisable(GL_POINT_SPRITE);
        trianglesDrawn += count;
        break;
    }
    default:
        break;
    }
    // Drawing from a colour array leaves the current colour undefined.
    if (deviceState.colorArray)
        deviceState.colorSent = false;
    ++drawCalls;
}

// Prepares the matrices for a new draw. Only the units counted in textureMatricesTouched are
// reset, which keeps the rule that loadMatrices depends on: entries from that count upwards are
// identity.
void OGLES1_Graphics3D::resetMatrices() {
    // Nothing reaches the device: loadMatrices loads whole matrices.
    modelMatrix = slm::mat4(1.0f);
    // The units the previous draw changed start from identity again.
    int touched =
        textureMatricesTouched < textureMatrices.size ? textureMatricesTouched : textureMatrices.size;
    for (int unit = 0; unit < touched; ++unit)
        textureMatrices[unit] = slm::mat4(1.0f);
    textureMatricesTouched = 0;
    textureMatricesInUse = 0;
}

// Sends the texture matrices that differ from the device's, then the model-view matrix. It must
// run after the coordinate arrays are set, since they decide which units are visited, and it
// leaves the matrix mode at GL_MODELVIEW.
void OGLES1_Graphics3D::loadMatrices() {
    DeviceState& s = deviceState;
    // Only units that read coordinates (and the point-sprite unit) use their matrix; a
    // unit switched on later gets its matrix then.
    int units = unitsToVisit(textureMatricesInUse);
    for (int unit = 0; unit < units; ++unit) {
        if (!s.texCoordArray[unit] && unit >= textureMatricesInUse)
            continue;
        // A matrix nothing changed in this draw is identity.
        bool identity = unit >= textureMatricesTouched;
        // For an untouched unit the stored identity flag replaces a full matrix comparison. With
        // textureMatricesTouched at 1, unit 0 is compared value by value, while unit 1 is skipped
        // if the device already holds identity there.
        if (s.textureMatrixSent[unit] &&
            (identity ? s.textureMatrixIdentity[unit] : s.textureMatrix[unit] == textureMatrices[unit]))
            continue;
        selectTextureUnit(unit);
        setMatrixMode(GL_TEXTURE);
        gl.glLoadMatrixf(textureMatrices[unit].data());
        s.textureMatrix[unit] = textureMatrices[unit];
        s.textureMatrixSent[unit] = true;
        s.textureMatrixIdentity[unit] = identity || textureMatrices[unit] == slm::mat4(1.0f);
    }
    setMatrixMode(GL_MODELVIEW);
    // Submeshes of one mesh share their model-view matrix.
    slm::mat4 modelView = loadedViewMatrix * modelMatrix;
    if (s.modelViewSent && s.modelView == modelView)
        return;
    gl.glLoadMatrixf(modelView.data());
    s.modelView = modelView;
    s.modelViewSent = true;
}

// The projection is sent on every call, without a comparison. The mode goes back to GL_MODELVIEW
// afterwards.
void OGLES1_Graphics3D::loadProjection() {
    setMatrixMode(GL_PROJECTION);
    gl.glLoadMatrixf(loadedProjection.data());
    setMatrixMode(GL_MODELVIEW);
}

void OGLES1_Graphics3D::applyViewport(int x, int y, int width, int height) {
    gl.glViewport(x, y, width, height);
}

void OGLES1_Graphics3D::setDepthRange(float nearPlane, float farPlane) {
    depthNear = nearPlane;
    depthFar = farPlane;
    gl.glDepthRange(nearPlane, farPlane);
}

// The stencil buffer is cleared on every call; depth and colour only on request.
void OGLES1_Graphics3D::clearBuffers(unsigned int color, bool clearDepth, bool clearColor) {
    DeviceState& s = deviceState;
    if (!s.clearColorSent || color != s.clearColor) {
        s.clearColor = color;
        s.clearColorSent = true;
        const float* c = colorToFloatsWithAlpha(color, 1.0f);
        gl.glClearColor(c[0], c[1], c[2], c[3]);
    }
    GLbitfield mask = GL_STENCIL_BUFFER_BIT;
    bool restoreDepthMask = false;
    bool restoreColorMask = false;
    if (clearDepth) {
        mask |= GL_DEPTH_BUFFER_BIT;
        // glClear obeys the write masks, so a mask left closed by an earlier draw would keep the
        // buffer from being cleared. The mask is opened for the clear and closed again below; the
        // mirror is not touched because the device ends in the state it records.
        if (!deviceDepthWrite) {
            gl.glDepthMask(GL_TRUE);
            restoreDepthMask = true;
        }
    }
    if (clearColor) {
        mask |= GL_COLOR_BUFFER_BIT;
        if (!s.colorWrite || !s.alphaWrite) {
            gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            restoreColorMask = true;
        }
    }
    gl.glClear(mask);
    if (restoreDepthMask)
        gl.glDepthMask(GL_FALSE);
    if (restoreColorMask)
        gl.glColorMask(s.colorWrite, s.colorWrite, s.colorWrite, s.alphaWrite);
}

// Null switches lighting and all lights off. Otherwise lighting is switched on, even for a
// configuration that is inactive or has an index out of range, which then sets no light.
bool OGLES1_Graphics3D::applyLight(LightConfig* config) {
    DeviceState& s = deviceState;
    if (!config) {
        if (deviceLighting) {
            gl.glDisable(GL_LIGHTING);
            deviceLighting = false;
        }
        // Every light still on goes off, whatever the lighting switch says.
        for (int i = 0; i < MAX_LIGHTS; ++i)
            if (s.enabledLights & (1u << i))
                gl.glDisable(GL_LIGHT0 + i);
        s.enabledLights = 0;
        return true;
    }
    if (!deviceLighting) {
        gl.glEnable(GL_LIGHTING);
        deviceLighting = true;
    }
    if (!config->active || config->glIndex < 0 || config->glIndex >= MAX_LIGHTS)
        return true;
    GLenum light = GL_LIGHT0 + config->glIndex;
    setMatrixMode(GL_MODELVIEW);
    gl.glPushMatrix();
    // OpenGL transforms a light's position and spot direction by the model-view matrix current
    // when they are set. Loading view times light transform therefore places the light in eye
    // space. The push and pop around it restore the mesh matrix, so the mirrored modelView stays
    // true.
    slm::mat4 placement = loadedViewMatrix * config->transform;
    gl.glLoadMatrixf(placement.data());
    gl.glLightfv(light, GL_POSITION, config->position);
    gl.glLightfv(light, GL_DIFFUSE, config->diffuse);
    gl.glLightfv(light, GL_SPECULAR, config->specular);
    gl.glLightfv(light, GL_AMBIENT, config->ambient);
    gl.glLightfv(light, GL_SPOT_DIRECTION, config->spotDirection);
    gl.glLightf(light, GL_CONSTANT_ATTENUATION, config->constantAttenuation);
    gl.glLightf(light, GL_LINEAR_ATTENUATION, config->linearAttenuation);
    gl.glLightf(light, GL_QUADRATIC_ATTENUATION, config->quadraticAttenuation);
    gl.glLightf(light, GL_SPOT_EXPONENT, config->spotExponent);
    gl.glLightf(light, GL_SPOT_CUTOFF, config->spotCutoff);
    // Bit i of enabledLights stands for GL_LIGHT0 + i, so the light with index 2 sets the value 4.
    // Null configurations use these bits to find what to switch off.
    if (!(s.enabledLights & (1u << config->glIndex))) {
        gl.glEnable(light);
        s.enabledLights |= 1u << config->glIndex;
    }
    gl.glPopMatrix();
    return true;
}

// Appearance state.

void OGLES1_Graphics3D::setMaterial(Material* material) {
    DeviceState& s = deviceState;
    // A sent flag beside each value covers the time before the first send, when the mirrored value
    // may happen to equal the wanted one but says nothing about the device.
    if (!s.shininessSent || material->shininess != s.shininess) {
        s.shininess = material->shininess;
        s.shininessSent = true;
        gl.glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material->shininess);
    }
    if (!material->vertexColorTracking) {
        // Tracking has to be off before ambient and diffuse are sent, as OpenGL ignores direct
        // changes to tracked values.
        if (s.colorMaterial) {
            gl.glDisable(GL_COLOR_MATERIAL);
            s.colorMaterial = false;
            // Tracking left whatever colour was current in ambient and diffuse.
            s.ambientSent = false;
            s.diffuseSent = false;
        }
        if (!s.ambientSent || material->ambientColor != s.materialAmbient) {
            s.materialAmbient = material->ambientColor;
            s.ambientSent = true;
            sendMaterial(GL_AMBIENT, colorToFloats(material->ambientColor, 1.0f));
        }
        if (!s.diffuseSent || material->diffuseColor != s.materialDiffuse) {
            s.materialDiffuse = material->diffuseColor;
            s.diffuseSent = true;
            sendMaterial(GL_DIFFUSE, colorToFloatsWithAlpha(material->diffuseColor, 1.0f));
        }
    } else if (!s.colorMaterial) {
        s.colorMaterial = true;
        // Tracking starts from the current colour. Not every driver copies it into the
        // material when tracking is switched on, so it is sent as the material first.
        const float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
        const float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
        // If the last draw read a colour array, the current colour is undefined and cannot be
        // copied, so the same ambient and diffuse values as in initState are sent.
        if (s.colorSent) {
            const float* current = colorToFloatsWithAlpha(s.color, 1.0f);
            sendMaterial(GL_AMBIENT, current);
            sendMaterial(GL_DIFFUSE, current);
        } else {
            sendMaterial(GL_AMBIENT, ambient);
            sendMaterial(GL_DIFFUSE, diffuse);
        }
        gl.glEnable(GL_COLOR_MATERIAL);
        // From here the material follows the colour, so the mirrored ambient and diffuse no longer
        // describe the device. They must be sent again when tracking ends.
        s.ambientSent = false;
        s.diffuseSent = false;
    }
    if (!s.emissiveSent || material->emissiveColor != s.materialEmissive) {
        s.materialEmissive = material->emissiveColor;
        s.emissiveSent = true;
        sendMaterial(GL_EMISSION, colorToFloats(material->emissiveColor, 1.0f));
    }
    if (!s.specularSent || material->specularColor != s.materialSpecular) {
        s.materialSpecular = material->specularColor;
        s.specularSent = true;
        sendMaterial(GL_SPECULAR, colorToFloats(material->specularColor, 1.0f));
    }
}

void OGLES1_Graphics3D::setFog(Fog* fog) {
    if (!fog) {
        if (deviceFog) {
            gl.glDisable(GL_FOG);
            deviceFog = false;
        }
        return;
    }
    if (!deviceFog) {
        gl.glEnable(GL_FOG);
        deviceFog = true;
    }
    // Only the parameters that differ from the device's are sent.
    DeviceState& s = deviceState;
    auto sendFog = [](GLenum parameter, float value, float& cached) {
        if (cached == value)
            return;
        gl.glFogf(parameter, value);
        cached = value;
    };
    // Only the parameters that the mode uses are sent: density for exponential fog, start and end
    // for linear. Another mode value leaves the device's mode and distances as they are.
    if (fog->mode == Fog::EXPONENTIAL || fog->mode == Fog::LINEAR) {
        int mode = fog->mode == Fog::EXPONENTIAL ? GL_EXP : GL_LINEAR;
        if (!s.fogSent || s.fogMode != mode) {
            gl.glFogf(GL_FOG_MODE, static_cast<float>(mode));
            s.fogMode = mode;
        }
        if (mode == GL_EXP) {
            sendFog(GL_FOG_DENSITY, fog->density, s.fogDensity);
        } else {
            sendFog(GL_FOG_START, fog->nearDistance, s.fogStart);
            sendFog(GL_FOG_END, fog->farDistance, s.fogEnd);
        }
    }
    // The top byte is masked off before comparing, so 0xFF102030 and 0x00102030 count as the same
    // fog colour.
    if (!s.fogSent || s.fogColor != (fog->color & 0x00FFFFFFu)) {
        gl.glFogfv(GL_FOG_COLOR, colorToFloats(fog->color, 1.0f));
        s.fogColor = fog->color & 0x00FFFFFFu;
    }
    s.fogSent = true;
}

void OGLES1_Graphics3D::setTextureEnv(Texture2D*, int) {}

void OGLES1_Graphics3D::setAlphaThreshold(float threshold) {
    DeviceState& s = deviceState;
    // A threshold of 0 would let everything pass, so the test is switched off instead and the old
    // function stays on the device. With 0.5, fragments whose alpha is at least 0.5 are kept.
    bool test = threshold > 0.0f;
    setCapability(GL_ALPHA_TEST, test, s.alphaTest);
    if (test && !(s.alphaThreshold == threshold)) {
        gl.glAlphaFunc(GL_GEQUAL, threshold);
        s.alphaThreshold = threshold;
    }
}

void OGLES1_Graphics3D::setShading(int shading) {
    if (deviceState.shading == shading)
        return;
    deviceState.shading = shading;
    if (shading == PolygonMode::SHADE_FLAT)
        gl.glShadeModel(GL_FLAT);
    else if (shading == PolygonMode::SHADE_SMOOTH)
        gl.glShadeModel(GL_SMOOTH);
}

void OGLES1_Graphics3D::setCulling(int culling) {
    DeviceState& s = deviceState;
    // CULL_NONE disables culling but keeps the recorded face, so culling the same side again needs
    // only the enable. Any other unknown value changes nothing.
    if (culling != PolygonMode::CULL_BACK && culling != PolygonMode::CULL_FRONT) {
        if (culling == PolygonMode::CULL_NONE)
            setCapability(GL_CULL_FACE, false, s.cullFaceEnabled);
        return;
    }
    setCapability(GL_CULL_FACE, true, s.cullFaceEnabled);
    int face = culling == PolygonMode::CULL_BACK ? GL_BACK : GL_FRONT;
    if (s.cullFace != face) {
        gl.glCullFace(static_cast<GLenum>(face));
        s.cullFace = face;
    }
}

// The mirror is an int rather than a bool: 0 is off, 1 is on, and any other value matches neither,
// so the call is made.
void OGLES1_Graphics3D::setCapability(unsigned int capability, bool on, int& cached) {
    if (cached == (on ? 1 : 0))
        return;
    if (on)
        gl.glEnable(capability);
    else
        gl.glDisable(capability);
    cached = on ? 1 : 0;
}

void OGLES1_Graphics3D::setPerspectiveCorrection(bool enable) {
    if (deviceState.perspectiveCorrection == enable)
        return;
    deviceState.perspectiveCorrection = enable;
    gl.glHint(GL_PERSPECTIVE_CORRECTION_HINT, enable ? GL_NICEST : GL_FASTEST);
}

void OGLES1_Graphics3D::setTwoSidedLighting(bool enable) {
    if (deviceState.twoSidedLighting == enable)
        return;
    deviceState.twoSidedLighting = enable;
    const float value = enable ? 1.0f : 0.0f;
    gl.glLightModelfv(GL_LIGHT_MODEL_TWO_SIDE, &value);
}

void OGLES1_Graphics3D::setWinding(int winding) {
    if (deviceState.winding == winding)
        return;
    deviceState.winding = winding;
    if (winding == PolygonMode::WINDING_CCW)
        gl.glFrontFace(GL_CCW);
    else if (winding == PolygonMode::WINDING_CW)
        gl.glFrontFace(GL_CW);
}

void OGLES1_Graphics3D::setLineWidth(float width) {
    if (deviceState.lineWidth == width)
        return;
    deviceState.lineWidth = width;
    gl.glLineWidth(width);
}

void OGLES1_Graphics3D::setBlending(int mode, unsigned int color) {
    // The colour is set before the early return because it can change while the mode stays the
    // same.
    setColor(color);
    if (deviceState.blending == mode)
        return;
    deviceState.blending = mode;
    switch (mode) {
    case 64:
        gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case 65:
        gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    case 66:
        // Gives source times destination, so white leaves the target unchanged and black makes it
        // black.
        gl.glBlendFunc(GL_DST_COLOR, GL_ZERO);
        break;
    case 67:
        // Gives twice the product of source and destination: a source of 0.5 keeps the
        // destination, lower values darken it and higher ones brighten it.
        gl.glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
        break;
    case 68:
        gl.glBlendFunc(GL_ONE, GL_ZERO);
        break;
    case 69:
        gl.glBlendFunc(GL_ONE, GL_ONE);
        break;
    case 70:
        // The source colour is not added; its alpha only darkens the target. An alpha of 0.25
        // keeps 0.75 of it.
        gl.glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case 71:
        // The source is added unscaled, which is correct for colours already multiplied by their
        // alpha.
        gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case 72:
        // Gives s + d * (1 - s), so 0.5 over 0.5 makes 0.75 and the sum of colours in the 0 to 1
        // range does not exceed 1.
        gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
        break;
    default:
        break;
    }
}

void OGLES1_Graphics3D::setColorMaskAndOffset(float offsetFactor, float offsetUnits, bool colorWrite,
                                              bool alphaWrite) {
    DeviceState& s = deviceState;
    if (colorWrite != s.colorWrite || alphaWrite != s.alphaWrite) {
        s.colorWrite = colorWrite;
        s.alphaWrite = alphaWrite;
        gl.glColorMask(colorWrite, colorWrite, colorWrite, alphaWrite);
    }
    // Either value alone is an offset.
    if (offsetFactor != 0.0f || offsetUnits != 0.0f) {
        if (!s.polygonOffset) {
            gl.glEnable(GL_POLYGON_OFFSET_FILL);
            s.polygonOffset = true;
        }
        // The offset values stay on the device while the offset is disabled, so turning it on
        // again with the same pair needs only the enable.
        if (offsetFactor != s.polygonOffsetFactor || offsetUnits != s.polygonOffsetUnits) {
            gl.glPolygonOffset(offsetFactor, offsetUnits);
            s.polygonOffsetFactor = offsetFactor;
            s.polygonOffsetUnits = offsetUnits;
        }
    } else if (s.polygonOffset) {
        gl.glDisable(GL_POLYGON_OFFSET_FILL);
        s.polygonOffset = false;
    }
}

void OGLES1_Graphics3D::setDepth(bool write, bool test, int function) {
    if (deviceState.depthFunction != function) {
        deviceState.depthFunction = function;
        gl.glDepthFunc(static_cast<GLenum>(function));
    }
    // clearBuffers reads deviceDepthWrite to decide whether to open the depth mask, so the flag
    // must change together with the device.
    if (deviceDepthWrite != write) {
        deviceDepthWrite = write;
        gl.glDepthMask(write ? GL_TRUE : GL_FALSE);
    }
    setCapability(GL_DEPTH_TEST, test, deviceState.depthTest);
}

void OGLES1_Graphics3D::setStencil(bool on, int function, int reference, unsigned int mask, int fail,
                                   int depthFail, int pass) {
    DeviceState& s = deviceState;
    // Switching off leaves the function and operations on the device and in the mirror. Switching
    // on again with the same values then sends only the enable.
    if (!on) {
        if (s.stencilTest) {
            gl.glDisable(GL_STENCIL_TEST);
            s.stencilTest = false;
        }
        return;
    }
    if (!s.stencilTest) {
        gl.glEnable(GL_STENCIL_TEST);
        s.stencilTest = true;
    }
    if (!s.stencilSent || s.stencilFunction != function || s.stencilReference != reference ||
        s.stencilMask != mask) {
        gl.glStencilFunc(static_cast<GLenum>(function), reference, mask);
        s.stencilFunction = function;
        s.stencilReference = reference;
        s.stencilMask = mask;
    }
    if (!s.stencilSent || s.stencilFail != fail || s.stencilDepthFail != depthFail || s.stencilPass != pass) {
        gl.glStencilOp(static_cast<GLenum>(fail), static_cast<GLenum>(depthFail), static_cast<GLenum>(pass));
        s.stencilFail = fail;
        s.stencilDepthFail = depthFail;
        s.stencilPass = pass;
    }
    s.stencilSent = true;
}

void OGLES1_Graphics3D::bindTexture(Texture2D*, int unit, unsigned int name) {
    // The texture argument is ignored; only the name counts. When that name is already bound the
    // active unit does not change, so a caller that goes on to work on the texture must select the
    // unit itself.
    if (unit < 0 || unit >= MAX_TEXTURE_UNITS || boundTextures[unit] == name)
        return;
    selectTextureUnit(unit);
    gl.glBindTexture(GL_TEXTURE_2D, name);
    boundTextures[unit] = name;
}

void OGLES1_Graphics3D::setColor(unsigned int color) {
    DeviceState& s = deviceState;
    if (s.colorSent && s.color == color)
        return;
    s.color = color;
    s.colorSent = true;
    const float* c = colorToFloatsWithAlpha(color, 1.0f);
    gl.glColor4f(c[0], c[1], c[2], c[3]);
}

} // namespace render
