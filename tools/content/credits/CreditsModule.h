#pragma once

#include "ContentModule.h"

// The credits picture "Logos/credits.png", 512 x 2048 with alpha, so that the ending
// scene shows behind it: the game's name, what it is made with and the notices of
// those libraries' licences, and at the bottom the end of the game.
class CreditsModule : public ContentModule {
public:
    CreditsModule();
    void make(ContentOutput& out) override;
};
