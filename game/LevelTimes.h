#pragma once

#include "core/TypeName.h"

// A level's best time and its three medal targets, in milliseconds. A medal is
// earned by a record below its target; a record of 0 means not finished yet.
class LevelTimes {
public:
    LevelTimes() : record(0), bronze(0), silver(0), gold(0) {}

    int record;
    int bronze;
    int silver;
    int gold;
};

MOVRA_TYPE_NAME(LevelTimes, "class LevelTimes")
