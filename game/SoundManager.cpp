/*
 * A sound is read whole into a pool buffer and handed to the audio manager as in-memory ogg data.
 * The buffer is released when LoadSound ends, by return or by exception. Tearing down follows a
 * fixed order, with the sources going before the manager that made them.
 */
#include "SoundManager.h"

#include "audio/IAudioManager.h"
#include "core/Archive.h"
#include "core/Debug.h"
#include "core/FileSystem.h"
#include "core/IOException.h"
#include "core/MemoryManager.h"
#include "core/MemoryManagerException.h"
#include "core/Ref.h"
#include "core/Stream.h"

namespace {

// The read buffer goes back to the pool whatever happens.
class ReadBuffer {
public:
    explicit ReadBuffer(int size)
        : data(static_cast<char*>(
              core::MemoryManager::get()->hwMemAlloc(size, "SoundManager::LoadSound", 30))) {}
    ~ReadBuffer() {
        // An exception leaving a destructor during unwinding would end the program, so a failed
        // free is only logged.
        try {
            core::MemoryManager::get()->free(&data, "SoundManager::LoadSound", 40);
        } catch (const core::MemoryManagerException& e) {
            core::Debug::log(1, "Memory manager error (%s)\n", e.message ? e.message : "");
        }
    }
    char* data;
};

} // namespace

SoundManager::SoundManager() : manager(audio::createAudioManager(true)) {}

SoundManager::SoundManager(audio::IAudioManager* audioManager) : manager(audioManager) {}

SoundManager::~SoundManager() {
    if (!manager)
        return;
    manager->releaseAllSources();
    manager->shutDown();
    audio::destroyAudioManager(manager);
    manager = nullptr;
}

audio::IAudioSource* SoundManager::LoadSound(const core::String& name) {
    core::Ref<core::Stream> stream;
    core::FileSystem::get()->openFile(stream, name, core::Archive::READ);
    const int size = stream->getRemaining();
    if (size <= 0) {
        stream->close();
        throw core::IOException("SoundManager::LoadSound: the sound file is empty", name);
    }
    ReadBuffer buffer(size);
    const int read = stream->read(buffer.data, size);
    stream->close();
    // The stream is already closed here, and a short read, say 900 of 1000 bytes, throws while
    // ReadBuffer's destructor returns the memory.
    if (read != size)
        throw core::IOException("SoundManager::LoadSound: the sound file could not be read whole", name);
    return manager->createFromMemory("testi", buffer.data, static_cast<size_t>(size), "ogg");
}
