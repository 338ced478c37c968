/*
 * Feeds arbitrary bytes to the engine's loader and exercises whatever objects come out, all within
 * a fixed memory budget. One engine serves the whole process: start creates it and has to run
 * before loadAndUse, and an exit handler deletes it. The allocation hooks throw once the budget is
 * exceeded, and loadAndUse treats that like malformed input. Because the renderer is kept from one
 * input to the next, use ends by emptying what it recorded.
 */
#include "FuzzEngine.h"

#include "core/DebugOutput.h"
#include "core/EngineGlobals.h"
#include "core/FileSystem.h"
#include "core/IOException.h"
#include "core/MemoryManagerException.h"
#include "core/MemoryStream.h"
#include "core/String.h"
#include "framework/EngineClasses.h"
#include "framework/Settings.h"
#include "headless/RecordingGraphics3D.h"
#include "render/IndexBuffer.h"
#include "render/Node.h"
#include "render/Object3D.h"
#include "render/VertexBuffer.h"
#include "render/loaders/Loader.h"
#include "slm/mat4.h"

#include <cstdlib>
#include <set>
#include <vector>

namespace fuzz {

namespace {

// Each block carries its size in front, so the budget knows what a free returns.
const size_t HEADER = 16;
// Bytes handed out and not yet freed, headers excluded; both hooks keep it up to date.
size_t liveBytes = 0;

void* budgetAlloc(int bytes) {
    // The sign test has to come first: with bytes live, -1 cast to size_t would wrap the sum to
    // one less than liveBytes and pass the budget test.
    if (bytes < 0 || liveBytes + static_cast<size_t>(bytes) > FuzzEngine::BUDGET)
        throw core::MemoryManagerException("MemoryManager: memory full");
    unsigned char* block = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes) + HEADER));
    if (!block)
        throw core::MemoryManagerException("MemoryManager: memory full");
    *reinterpret_cast<size_t*>(block) = static_cast<size_t>(bytes);
    // Counted only once malloc has succeeded, so a failed request leaves the total unchanged.
    liveBytes += static_cast<size_t>(bytes);
    return block + HEADER;
}

void budgetFree(void* pointer) {
    if (!pointer)
        return;
    // The pointer must come from budgetAlloc, since the size is read from the header in front of
    // it.
    unsigned char* block = static_cast<unsigned char*>(pointer) - HEADER;
    liveBytes -= *reinterpret_cast<size_t*>(block);
    std::free(block);
}

void discard(const char*, int) {}

// Ties the engine's setup and teardown to one object's lifetime; the pointer below holds the only
// instance.
class Engine {
public:
    Engine() {
        // The log's texts go nowhere: refused input is the common case.
        core::DebugOutput::debugger = &discard;
        core::DebugOutput::console = nullptr;
        framework::Settings settings;
        settings.poolSize = FuzzEngine::BUDGET;
        settings.allocHook = &budgetAlloc;
        settings.freeHook = &budgetFree;
        settings.system.console = false;
        settings.system.releaseUploadedData = false;
        framework::initEngineClasses(&settings);
        core::engineGlobals->debug->levelMask = 0;
        graphics = new ("fuzz::FuzzEngine::start", __LINE__) headless::RecordingGraphics3D();
        graphics->settings.setDefaults();
        graphics->useHeadlessTextures();
        core::FileSystem::get();
    }
    ~Engine() {
        // Released by hand because members are destroyed after the destructor body, which would be
        // after the engine classes are gone.
        graphics = nullptr;
        framework::deInitEngineClasses();
    }

    core::Ref<headless::RecordingGraphics3D> graphics;
};

Engine* engine = nullptr;

void stop() {
    delete engine;
    engine = nullptr;
}

// Everything the roots reach, each once, roots first.
std::vector<render::Object3D*> reachable(core::Vector<core::Ref<render::Object3D>>& roots) {
    // Raw pointers that keep nothing alive: the roots must stay referenced while the list is in
    // use.
    std::vector<render::Object3D*> list;
    std::set<render::Object3D*> seen;
    for (int i = 0; i < roots.size; ++i)
        if (roots[i] && seen.insert(roots[i]).second)
            list.push_back(roots[i]);
    core::Vector<render::Object3D*> references;
    // The list grows while it is walked, so the loop goes by index and rereads the size; an
    // iterator would be invalidated by push_back. The seen set ends cycles.
    for (size_t i = 0; i < list.size(); ++i) {
        references.resize(0);
        list[i]->getReferences(&references);
        for (int k = 0; k < references.size; ++k)
            if (references[k] && seen.insert(references[k]).second)
                list.push_back(references[k]);
    }
    return list;
}

} // namespace

void FuzzEngine::start() {
    // Repeated calls do nothing, so the exit handler is registered once per engine.
    if (engine)
        return;
    engine = new Engine();
    std::atexit(&stop);
}

headless::RecordingGraphics3D* FuzzEngine::graphics() {
    // Null before start and again after stop.
    return engine ? engine->graphics.get() : nullptr;
}

void FuzzEngine::use(core::Vector<core::Ref<render::Object3D>>& objects) {
    headless::RecordingGraphics3D* renderer = graphics();
    // Buffers reached from any root are prepared before the first root is rendered.
    for (render::Object3D* object : reachable(objects)) {
        if (render::VertexBuffer* buffer = dynamic_cast<render::VertexBuffer*>(object))
            buffer->prepare(renderer);
        if (render::IndexBuffer* buffer = dynamic_cast<render::IndexBuffer*>(object))
            buffer->prepare(renderer);
    }
    slm::mat4 identity(1.0f);
    for (int i = 0; i < objects.size; ++i) {
        render::Object3D* object = objects[i];
        // Animation changes the object itself, so the rendering and the duplicate below see the
        // state of the last time, 123456.
        for (int time : {0, 40, 1000, 123456})
            object->animate(time);
        if (render::Node* node = dynamic_cast<render::Node*>(object)) {
            float min[3], max[3];
            node->getBoundingBox(min, max, nullptr);
            node->render(renderer, &identity, 0);
        }
        // The copy goes out of scope at the end of the pass, so releasing it is exercised as well.
        core::Ref<render::Object3D> copy = object->duplicate();
    }
    // Flushed while the objects are still held by the caller, and before the lists are cleared, so
    // that anything the flush records is dropped too.
    renderer->flushBatchers();
    renderer->setCamera(nullptr, identity);
    renderer->calls.clear();
    renderer->renders.clear();
}

// I/O and memory exceptions count as refused input and end the run quietly; other exceptions reach
// the caller. The size must fit an int.
void FuzzEngine::loadAndUse(const uint8_t* data, size_t size) {
    // Declared outside the try block, so loaded objects are released on return whether or not an
    // exception was caught.
    core::Vector<core::Ref<render::Object3D>> objects;
    try {
        core::Ref<core::Stream> stream = new ("fuzz::FuzzEngine::loadAndUse", __LINE__)
            core::MemoryStream(data, static_cast<int>(size), false);
        render::Loader::loadStream(stream, core::String(), graphics(), objects);
        use(objects);
    } catch (const core::IOException&) {
    } catch (const core::MemoryManagerException&) {
    }
}

} // namespace fuzz
