/*
 * Turns encoded sound data into SDL_mixer chunks and gives each decoded chunk an AudioSource with
 * its own mixer channel. The manager owns the sources and the output device. When the device, the
 * decoder or a channel is not available, the source is still made, but without a chunk. Sources
 * are only appended and are released all together, which is what lets a source's position in the
 * list serve as its channel number. Chunks have to be freed while the mixer is open, so closing
 * the device releases the sources first.
 */
#include "audio/AudioManager.h"

#include "audio/AudioSource.h"
#include "audio/MemoryProvider.h"
#include "core/Debug.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>

namespace audio {

namespace {

const int OUTPUT_FREQUENCY = 44100;
const int OUTPUT_CHANNELS = 2;
// In sample frames: 1024 at 44100 Hz is about 23 ms of sound per buffer.
const int OUTPUT_BUFFER = 1024;

} // namespace

IAudioManager* createAudioManager(bool initializeDefault) {
    AudioManager* manager = new AudioManager();
    if (initializeDefault)
        manager->initialize();
    return manager;
}

// The decoder goes first, so nothing can be decoded from here on. The destructor calls shutDown
// again, which returns at once because the device is already closed.
void destroyAudioManager(IAudioManager* manager) {
    if (!manager)
        return;
    manager->unRegisterAllAudioDecoders();
    manager->unRegisterAllDataSources();
    manager->unRegisterAllEventHandlers();
    manager->shutDown();
    delete manager;
}

AudioManager::AudioManager() : channels(0), deviceOpen(false), oggDecoder(true) {}

AudioManager::~AudioManager() {
    // Needed besides shutDown, which returns early without a device and would leave the silent
    // sources behind.
    releaseAllSources();
    shutDown();
}

// Has to stay paired with operator delete below, so that memory goes back to the provider it came
// from. The interface's virtual destructor makes a delete through IAudioManager reach that
// operator.
void* AudioManager::operator new(size_t size) {
    return MemoryProvider::Allocate(size, __FILE__, __LINE__, "audio::AudioManager::operator new");
}

void AudioManager::operator delete(void* pointer) {
    MemoryProvider::Free(pointer);
}

// A second call with the device open changes nothing. Each failure undoes the steps before it, so
// a later call can start afresh.
bool AudioManager::initialize() {
    if (deviceOpen)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        core::Debug::log(core::Debug::LEVEL_WARNING, "Audio: no output device (%s); sounds are silent\n",
                         SDL_GetError());
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(OUTPUT_FREQUENCY, MIX_DEFAULT_FORMAT, OUTPUT_CHANNELS, OUTPUT_BUFFER) != 0) {
        core::Debug::log(core::Debug::LEVEL_WARNING, "Audio: no output device (%s); sounds are silent\n",
                         Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // Drops the mixer's default channels; takeChannel adds them as sources need them.
    channels = Mix_AllocateChannels(0);
    deviceOpen = true;
    return true;
}

void AudioManager::update() {
    for (int i = 0; i < sources.size; ++i)
        sources.data[i]->update();
}

// The next source's index is its channel, and silent sources use up an index too. The first source
// finds 0 channels, so 16 are allocated and it gets 0; the 17th asks for channel 16 and raises the
// count to 32. Returns -1 if the mixer provides too few.
int AudioManager::takeChannel() {
    int channel = sources.size;
    if (channel >= channels)
        channels = Mix_AllocateChannels(channel + 16);
    return channel < channels ? channel : -1;
}

IAudioSource* AudioManager::createFromMemory(const char* name, const char* data, size_t length,
                                             const char* extension) {
    unsigned char* copy = nullptr;
    if (data && length > 0) {
        copy = static_cast<unsigned char*>(MemoryProvider::Allocate(length, __FILE__, __LINE__, __func__));
        std::memcpy(copy, data, length);
    }
    Mix_Chunk* chunk = nullptr;
    int channel = -1;
    bool decodable = oggDecoder && extension && std::strcmp(extension, "ogg") == 0;
    // SDL takes the size as an int, hence the upper limit on length.
    if (deviceOpen && decodable && copy && length <= 0x7FFFFFFF) {
        SDL_RWops* stream = SDL_RWFromConstMem(copy, static_cast<int>(length));
        // Closed here: the mixer leaves the stream open for data it does not recognise.
        if (stream) {
            chunk = Mix_LoadWAV_RW(stream, 0);
            SDL_RWclose(stream);
        }
        if (!chunk)
            core::Debug::log(core::Debug::LEVEL_WARNING, "Audio: %s does not decode (%s); it is silent\n",
                             name ? name : "", Mix_GetError());
    }
    if (chunk) {
        channel = takeChannel();
        if (channel < 0) {
            core::Debug::log(core::Debug::LEVEL_WARNING, "Audio: no channel for %s; it is silent\n",
                             name ? name : "");
            Mix_FreeChunk(chunk);
            chunk = nullptr;
        }
    }
    AudioSource* source = nullptr;
    // Until the source exists, the chunk and the copy belong to this function; after that the
    // source's destructor frees them. The handler therefore takes one path or the other, or they
    // would be freed twice.
    try {
        source = new AudioSource(name, copy, length, chunk, channel);
        sources.push_back(source);
    } catch (...) {
        if (source)
            delete source;
        else {
            if (chunk)
                Mix_FreeChunk(chunk);
            MemoryProvider::Free(copy);
        }
        throw;
    }
    return source;
}

void AudioManager::releaseAllSources() {
    for (int i = 0; i < sources.size; ++i)
        delete sources.data[i];
    // Empties the list so that no pointer is deleted twice and channel numbers start from 0 again.
    sources.clear();
}

void AudioManager::shutDown() {
    if (!deviceOpen)
        return;
    // A chunk cannot outlive the device: the sources that are left go first.
    releaseAllSources();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceOpen = false;
    channels = 0;
}

// Affects only later calls of createFromMemory, whose sources are then silent. Sources that were
// already decoded keep their chunks.
void AudioManager::unRegisterAllAudioDecoders() {
    oggDecoder = false;
}

void AudioManager::unRegisterAllDataSources() {}

void AudioManager::unRegisterAllEventHandlers() {}

} // namespace audio
