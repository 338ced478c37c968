#pragma once

#include "ContentModule.h"

// The level maps "Levels/levelN.map", compiled from the level sources
// "levels/levelN.txt", and the level description files "Levels/levelN.xml" from
// the table "levels/catalogue.txt". A description file that exists already keeps
// its record, golden bones and unlocked flag: it holds the player's progress.
class LevelsModule : public ContentModule {
public:
    LevelsModule();
    void make(ContentOutput& out) override;
};
