#pragma once

#include "ContentModule.h"

class MenuCanvas;

// The pause menu's icons "Misc/pausemenuicons.png", 128 x 256 in cells of 64 x 64:
// RESUME (0, 0), RESTART (64, 0), CONTROLS with the steering knob (0, 64) and without
// it (64, 64), EXIT (0, 128), SOUND on (0, 192) and muted (64, 192). Each is a round
// button, for it is drawn large over the paused level.
class PauseMenuModule : public ContentModule {
public:
    PauseMenuModule();
    void make(ContentOutput& out) override;

    enum { WIDTH = 128, HEIGHT = 256, CELL = 64 };

    static void resume(MenuCanvas& c, double x, double y);
    static void restart(MenuCanvas& c, double x, double y);
    static void controls(MenuCanvas& c, double x, double y, bool knob);
    static void exit(MenuCanvas& c, double x, double y);
    static void sound(MenuCanvas& c, double x, double y, bool muted);
};
