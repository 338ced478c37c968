#pragma once

#include "TileNoise.h"

// A repeating pattern of cells around jittered points, period points on each axis of
// a square of side 1: for a point, the distances to its nearest and second nearest
// cell centre (wrapping around the edges) and the nearest cell's number.
class TileCells {
public:
    struct Hit {
        double nearest;
        double second;
        int cell;
    };

    TileCells(unsigned int seed, int period, double jitter);

    Hit at(double u, double v) const;
    // A value 0 to 1 for a cell, the same wherever the cell is met.
    double cellValue(int cell) const { return noise.random(cell, 7, 11); }

private:
    TileNoise noise;
    int period;
    double jitter;
};
