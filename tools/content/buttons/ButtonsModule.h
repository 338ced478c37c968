#pragma once

#include "ContentModule.h"

class MenuCanvas;

// The in-game HUD atlas "Misc/buttons.png", 256 x 128: the steering knob (0, 0),
// the pause button (64, 0), PLAY (128, 0) and RETRY (192, 0) in the top row, the
// bronze, silver and gold medals (0, 64), (64, 64), (128, 64) below; 64 x 64 cells.
class ButtonsModule : public ContentModule {
public:
    ButtonsModule();
    void make(ContentOutput& out) override;

    enum { WIDTH = 256, HEIGHT = 128, CELL = 64 };

private:
    static void knob(MenuCanvas& c, double x, double y);
    static void pause(MenuCanvas& c, double x, double y);
    static void play(MenuCanvas& c, double x, double y);
    static void retry(MenuCanvas& c, double x, double y);
};
