/*
 * Turns each renderer call into a line of text in the calls list, which count and callsOf then
 * search by name. Render calls are also kept as structures, with the pointers and matrix that the
 * text leaves out. Buffer calls do the bookkeeping of a device without storing data, and textures
 * come from a factory that is empty until useHeadlessTextures or the caller sets it.
 */
#include "headless/RecordingGraphics3D.h"

#include "headless/HeadlessTexture2D.h"
#include "render/Text3D.h"

#include <sstream>

namespace headless {

namespace {

// "name(a,b,...)" from the arguments.
template <class... Args> std::string line(const char* name, const Args&... args) {
    std::ostringstream out;
    out << name << '(';
    // Empty before the first argument and a comma from then on, so no arguments give
    // "swapBuffers()" and two give "name(a,b)". Bools print as 1 or 0.
    const char* separator = "";
    (void)separator;
    ((out << separator << args, separator = ","), ...);
    out << ')';
    return out.str();
}

std::string hex(unsigned int value) {
    std::ostringstream out;
    out << "0x" << std::hex << value;
    return out.str();
}

// Addresses differ from run to run, so only null or not null is recorded and the lines stay
// comparable.
std::string pointer(const void* p) {
    return p ? "ptr" : "null";
}

bool isDynamic(int type) {
    return type == render::DeviceBuffer::DYNAMIC_VERTEX || type == render::DeviceBuffer::DYNAMIC_INDEX;
}

} // namespace

RecordingGraphics3D::RecordingGraphics3D() {}

RecordingGraphics3D::~RecordingGraphics3D() {
    // Calls made from here still reach this class's overrides; in the base destructor they no
    // longer would.
    releaseObjects();
}

void RecordingGraphics3D::record(const std::string& text) {
    calls.push_back(text);
}

void RecordingGraphics3D::setDepthRange(float nearPlane, float farPlane) {
    depthNear = nearPlane;
    depthFar = farPlane;
    record(line("setDepthRange", nearPlane, farPlane));
}

void RecordingGraphics3D::reserved2(int value) {
    record(line("reserved2", value));
}

render::Texture2D* RecordingGraphics3D::createNewTexture(bool noMipmaps, int format, int width, int height) {
    record(line("createNewTexture", noMipmaps, format, width, height));
    // The request is recorded even when there is no factory and the caller gets null.
    return textureFactory ? textureFactory(noMipmaps, format, width, height) : nullptr;
}

int RecordingGraphics3D::reserved4() {
    record(line("reserved4"));
    return 0;
}

int RecordingGraphics3D::reserved5(int a, int b, int c) {
    record(line("reserved5", a, b, c));
    return 0;
}

void RecordingGraphics3D::configClass(HAL::Display* display, framework::RendererSettings* settings) {
    record(line("configClass", pointer(display), pointer(settings)));
    // As the OpenGL back end does.
    statisticsText = new ("render::OGLES_Graphics3D::configClass", 46) render::Text3D();
}

void RecordingGraphics3D::swapBuffers() {
    record(line("swapBuffers"));
}

void RecordingGraphics3D::makeCurrent() {
    record(line("makeCurrent"));
}

void RecordingGraphics3D::createContext() {
    record(line("createContext"));
}

void RecordingGraphics3D::destroyContext() {
    record(line("destroyContext"));
}

void RecordingGraphics3D::clearBuffers(unsigned int color, bool clearDepth, bool clearColor) {
    record(line("clearBuffers", hex(color), clearDepth, clearColor));
}

void RecordingGraphics3D::render(render::VertexBuffer* vertexBuffer, render::IndexBuffer* indexBuffer,
                                 render::Appearance* appearance, const slm::mat4* model, int scope) {
    // The vertex buffer, index buffer and appearance are kept as plain pointers, so they can be
    // followed only while the caller's objects live. The matrix is copied and stays valid after
    // the call.
    RenderCall call;
    call.vertexBuffer = vertexBuffer;
    call.indexBuffer = indexBuffer;
    call.appearance = appearance;
    call.hasModel = model != nullptr;
    call.model = model ? *model : slm::mat4(1.0f);
    call.scope = scope;
    renders.push_back(call);
    record(line("render", pointer(vertexBuffer), pointer(indexBuffer), pointer(appearance), pointer(model),
                hex(scope)));
}

void RecordingGraphics3D::beginFrame() {
    record(line("beginFrame"));
}

void RecordingGraphics3D::resolveTarget() {
    record(line("resolveTarget"));
}

bool RecordingGraphics3D::applyLight(render::LightConfig* config) {
    record(line("applyLight", pointer(config)));
    return applyLightResult;
}

void RecordingGraphics3D::loadProjection() {
    record(line("loadProjection"));
}

void RecordingGraphics3D::applyViewport(int x, int y, int width, int height) {
    record(line("applyViewport", x, y, width, height));
}

bool RecordingGraphics3D::setSwapInterval(int interval) {
    record(line("setSwapInterval", interval));
    return swapIntervalResult;
}

void RecordingGraphics3D::queryCapabilities() {
    record(line("queryCapabilities"));
}

void RecordingGraphics3D::initState() {
    record(line("initState"));
}

void RecordingGraphics3D::copyFramebufferToTexture(unsigned int textureName, int format, int width,
                                                   int height) {
    record(line("copyFramebufferToTexture", textureName, format, width, height));
}

render::DeviceBuffer RecordingGraphics3D::createBuffer(int type, const void* data, int bytes) {
    record(line("createBuffer", type, pointer(data), bytes));
    render::DeviceBuffer buffer;
    buffer.name = nextBufferName++;
    buffer.type = type;
    // The reserve is part of the buffer's size from the start: with a dynamicReserve of 16, a
    // dynamic buffer of 100 bytes counts as 116, a static one as 100.
    buffer.bytes = bytes + (isDynamic(type) ? dynamicReserve : 0);
    buffer.updates = 0;
    if (isDynamic(type))
        ++dynamicBuffers;
    else
        ++staticBuffers;
    bufferBytes += buffer.bytes;
    return buffer;
}

void RecordingGraphics3D::updateBuffer(render::DeviceBuffer* buffer, int offset, const void* data,
                                       int bytes) {
    // A null buffer is recorded with the name -1, the same value a deleted buffer carries.
    record(line("updateBuffer", buffer ? buffer->name : -1, offset, pointer(data), bytes));
    if (!buffer)
        return;
    // The update fits while its end stays within the size, reserve included. With 116 bytes and a
    // reserve of 16, writing 40 bytes at offset 100 ends at 140, so the buffer grows to 156 and
    // bufferBytes rises by 40. The name stays the same; only bufferRecreations shows that it was
    // made again.
    if (offset + bytes > buffer->bytes) {
        // Too small: the device buffer is made again at the new size.
        int grown = offset + bytes + (isDynamic(buffer->type) ? dynamicReserve : 0);
        bufferBytes += grown - buffer->bytes;
        buffer->bytes = grown;
        ++bufferRecreations;
    }
    ++buffer->updates;
}

void RecordingGraphics3D::deleteBuffer(render::DeviceBuffer* buffer) {
    record(line("deleteBuffer", buffer ? buffer->name : -1));
    // The name -1 marks a buffer as already deleted, so a second delete is recorded but doesn't
    // lower the counters again.
    if (!buffer || buffer->name == -1)
        return;
    if (isDynamic(buffer->type))
        --dynamicBuffers;
    else
        --staticBuffers;
    // Type and size are needed to take back what createBuffer and updateBuffer added, so the
    // fields are reset only after the counters.
    bufferBytes -= buffer->bytes;
    buffer->name = -1;
    buffer->type = 0;
    buffer->bytes = 0;
    buffer->updates = 0;
}

void RecordingGraphics3D::useHeadlessTextures() {
    // The lambda holds this renderer's address, so it must not be called after the renderer is
    // gone.
    textureFactory = [this](bool noMipmaps, int format, int width, int height) -> render::Texture2D* {
        render::Texture2D* texture;
        // Without a positive width and height the texture starts with no size or format of its own
        // from this call.
        if (width > 0 && height > 0)
            texture = new ("headless::RecordingGraphics3D::createNewTexture", __LINE__)
                HeadlessTexture2D(this, width, height, format, noMipmaps);
        else
            texture = new ("headless::RecordingGraphics3D::createNewTexture", __LINE__)
                HeadlessTexture2D(this, noMipmaps);
        // Until push_back succeeds nothing else holds the texture, so a failure deletes it here.
        // Its destructor then finds no entry in the list, which does no harm.
        try {
            textures.push_back(texture);
        } catch (...) {
            delete texture;
            throw;
        }
        return texture;
    };
}

int RecordingGraphics3D::count(const std::string& name) const {
    return static_cast<int>(callsOf(name).size());
}

std::vector<std::string> RecordingGraphics3D::callsOf(const std::string& name) const {
    std::vector<std::string> found;
    // The opening bracket is part of the comparison, so a name matches only in full: "reserved"
    // doesn't find "reserved2(5)".
    for (const std::string& call : calls)
        if (call.compare(0, name.size() + 1, name + "(") == 0)
            found.push_back(call);
    return found;
}

} // namespace headless
