#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "render/Texture2D.h"

// Loads, once, the menu textures shared by several screens, every sound effect and
// every song, and publishes them through the globals (Globals.h).
class Assets : public core::Object {
public:
    // The six textures, the six effects and the five songs, then every song at volume 0.5.
    Assets();
    ~Assets() override;

    // Every song: looping off, then stopped.
    static void StopMusic();
    // Volume 0 on every song, then on every effect.
    static void Mute();
    // Songs back to 0.5, effects to 1.0.
    static void Unmute();

private:
    // Keeps the shared textures alive while the globals point at them.
    core::Ref<render::Texture2D> textures[6];
};
