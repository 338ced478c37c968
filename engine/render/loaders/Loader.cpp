/*
 * Turns a named file or an open stream into scene objects by looking at its first bytes and
 * handing it to the M3G or the PNG loader. Loading by name opens the file and then joins the
 * stream path, so both share the format test and the timing. The name of the running load and the
 * log mask are shared state, set and put back by scope objects, also when an exception ends the
 * load.
 */
#include "render/loaders/Loader.h"

#include "core/Debug.h"
#include "core/EngineGlobals.h"
#include "core/FileSystem.h"
#include "core/Stream.h"
#include "core/String.h"
#include "hal/System.h"
#include "render/Object3D.h"
#include "render/loaders/M3G_Loader.h"
#include "render/loaders/PNG_Loader.h"

#include <png.h>

#include <cstring>

namespace render {

const unsigned char Loader::M3G_IDENTIFIER[12] = {0xAB, 0x4A, 0x53, 0x52, 0x31, 0x38,
                                                  0x34, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};

namespace {

// Keeps the log to errors and warnings while a load runs, and puts the mask
// back however the load ends: 0 stays 0, any other mask comes back with the
// error and warning bits set.
class QuietLog {
public:
    QuietLog() : debug(core::engineGlobals ? core::engineGlobals->debug : nullptr), saved(0) {
        if (!debug)
            return;
        // While the load runs, errors and warnings are let through even if the mask was 0.
        saved = debug->levelMask;
        debug->levelMask = core::Debug::LEVEL_ERROR | core::Debug::LEVEL_WARNING;
    }
    ~QuietLog() {
        if (debug)
            debug->levelMask =
                saved == 0 ? 0 : (saved | core::Debug::LEVEL_ERROR | core::Debug::LEVEL_WARNING);
    }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

private:
    core::Debug* debug;
    int saved;
};

const core::String* currentName = nullptr;

} // namespace

core::String Loader::loadingName() {
    return currentName ? *currentName : core::String();
}

// Keeps the address and not a copy, so the string must outlive this object.
Loader::Naming::Naming(const core::String& name) : previous(currentName) {
    currentName = &name;
}

Loader::Naming::~Naming() {
    currentName = previous;
}

void Loader::load(const core::String& name, Graphics3D* graphics,
                  core::Vector<core::Ref<Object3D>>& objects) {
    core::FileSystem* fileSystem = core::FileSystem::get();
    // Set before the existence test, so that its parse error already carries the name.
    Naming naming(name);
    if (!fileSystem->exists(name, core::Archive::READ)) {
        core::String message;
        message.format(
            "Loader can not load file, because file system does not have access to read file: \"%s\". "
            "Check given file name or use FileSystem::addArchive to add new archives.\n",
            name.c_str());
        M3G_Loader::parseError(message.c_str());
    }
    core::Ref<core::Stream> stream;
    fileSystem->openFile(stream, name, core::Archive::READ);
    loadStream(stream, name, graphics, objects);
    stream->close();
}

void Loader::loadStream(core::Stream* stream, const core::String& name, Graphics3D* graphics,
                        core::Vector<core::Ref<Object3D>>& objects) {
    unsigned int start = HAL::getTimeMs();
    // Declared before naming, which may point at it and has to be destroyed first.
    core::String streamName = stream->getName();
    Naming naming(name.length() != 0 ? name : streamName);
    core::Debug::log(core::Debug::LEVEL_LOADING, "\nLoader loading stream: \"%s\"\n", streamName.c_str());
    {
        // This block ends before the closing log line, which is therefore filtered by the restored
        // mask.
        QuietLog quiet;
        objects.resize(0);

        unsigned char header[12];
        // Peeking leaves the read position alone, so the chosen loader still starts at the first
        // byte.
        if (stream->getRemaining() < 12 || stream->peek(header, 12) < 12)
            M3G_Loader::parseError("Too small file!");

        if (std::memcmp(header, M3G_IDENTIFIER, sizeof(M3G_IDENTIFIER)) == 0) {
            M3G_Loader m3gLoader(graphics);
            m3gLoader.load(stream, objects);
        } else {
            if (stream->peek(header, 8) < 8)
                M3G_Loader::parseError("Too small file!");
            if (png_sig_cmp(header, 0, 8) != 0)
                M3G_Loader::parseError("Unsupported file format\n");

            PNG_Loader pngLoader;
            if (name.length() != 0)
                pngLoader.load(name, objects);
            else
                pngLoader.load(stream, objects);
        }
    }
    // The unsigned difference survives a wrap of the clock: from 0xFFFFFFF0 to 0x10 gives 32 ms,
    // logged as 0.032.
    unsigned int elapsed = HAL::getTimeMs() - start;
    core::Debug::log(core::Debug::LEVEL_LOADING, "Stream \"%s\" loaded okay in %.3f s.\n", streamName.c_str(),
                     elapsed * 0.001);
}

} // namespace render
