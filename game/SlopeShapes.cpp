#include "SlopeShapes.h"

// clang-format off

// A ramp one cell long, rising towards +z.
const short SlopeShapes::SlopeTable[SLOPE_VERTICES * 3] = {
    // the ramp
      80,   0,   0,    20,   0,   0,    80, 100, 100,
      20,   0,   0,    20, 100, 100,    80, 100, 100,
    // vertical side at x = 100
     100,  80, 100,   100, -20, 100,   100, -20,   0,
    // right bevel
     100,  80, 100,   100, -20,   0,    80, 100, 100,
      80, 100, 100,   100, -20,   0,    80,   0,   0,
    // vertical side at x = 0
       0,  80, 100,     0, -20,   0,     0, -20, 100,
    // left bevel
      20, 100, 100,    20,   0,   0,     0, -20,   0,
      20, 100, 100,     0, -20,   0,     0,  80, 100,
};

// The ramp two cells long.
const short SlopeShapes::GSlopeTable[SLOPE_VERTICES * 3] = {
    // the ramp
      80,   0,   0,    20,   0,   0,    80, 100, 200,
      20,   0,   0,    20, 100, 200,    80, 100, 200,
    // vertical side at x = 100
     100,  80, 200,   100, -20, 200,   100, -20,   0,
    // right bevel
     100,  80, 200,   100, -20,   0,    80, 100, 200,
      80, 100, 200,   100, -20,   0,    80,   0,   0,
    // vertical side at x = 0
       0,  80, 200,     0, -20,   0,     0, -20, 200,
    // left bevel
      20, 100, 200,    20,   0,   0,     0, -20,   0,
      20, 100, 200,     0, -20,   0,     0,  80, 200,
};

// A ramp one cell long, falling towards +z.
const short SlopeShapes::BSlopeTable[SLOPE_VERTICES * 3] = {
    // the ramp
      80,   0, 100,    80, 100,   0,    20,   0, 100,
      20,   0, 100,    80, 100,   0,    20, 100,   0,
    // vertical side at x = 100
     100,  80,   0,   100,   0,  80,   100,   0,   0,
    // right bevel
     100,  80,   0,    80, 100,   0,   100,   0,  80,
      80, 100,   0,    80,   0, 100,   100,   0,  80,
    // vertical side at x = 0
       0,  80,   0,     0,   0,   0,     0,   0,  80,
    // left bevel
      20, 100,   0,     0,   0,  80,    20,   0, 100,
      20, 100,   0,     0,  80,   0,     0,   0,  80,
};

// The falling ramp two cells long.
const short SlopeShapes::GBSlopeTable[SLOPE_VERTICES * 3] = {
    // the ramp
      80,   0, 200,    80, 100,   0,    20,   0, 200,
      20,   0, 200,    80, 100,   0,    20, 100,   0,
    // vertical side at x = 100
     100,  80,   0,   100,   0, 180,   100,   0,   0,
    // right bevel
     100,  80,   0,    80, 100,   0,   100,   0, 180,
      80, 100,   0,    80,   0, 200,   100,   0, 180,
    // vertical side at x = 0
       0,  80,   0,     0,   0,   0,     0,   0, 180,
    // left bevel
      20, 100,   0,     0,   0, 180,    20,   0, 200,
      20, 100,   0,     0,  80,   0,     0,   0, 180,
};

// Texture coordinates of both rising ramps; s = 40 marks the ramp's left edge.
const short SlopeShapes::SlopeUV[SLOPE_VERTICES * 3] = {
    // the ramp
      10,  50,   0,    40,  50,   0,    10,   0,   0,
      40,  50,   0,    40,   0,   0,    10,   0,   0,
    // vertical side at x = 100
      50,  60,   0,    10, 100,   0,   -20,  60,   0,
    // right bevel
      50,   0,   0,     0,   0,   0,    50,  20,   0,
       0,  20,   0,    50,  20,   0,    50,   0,   0,
    // vertical side at x = 0
      50,  60,   0,   -20,  60,   0,    10, 100,   0,
    // left bevel
      20,  50,   0,    20,   0,   0,     0,   0,   0,
      20,  50,   0,     0,   0,   0,     0,  50,   0,
};

// Texture coordinates of the short falling ramp.
const short SlopeShapes::BSlopeUV[SLOPE_VERTICES * 3] = {
    // the ramp
      10,  50,   0,    10,   0,   0,    20,  50,   0,
      20,  50,   0,    10,   0,   0,    20,   0,   0,
    // vertical side at x = 100
      20,  60,   0,   100,  60,   0,    60, 100,   0,
    // right bevel
       0,  50,   0,    20,  50,   0,     0,   0,   0,
      20,   0,   0,     0,  50,   0,    20,  50,   0,
    // vertical side at x = 0
      20,  60,   0,    60, 100,   0,   100,  60,   0,
    // left bevel
      50,  20,   0,     0,   0,   0,     0,  20,   0,
      50,  20,   0,    50,   0,   0,     0,   0,   0,
};

// Texture coordinates of the long falling ramp.
const short SlopeShapes::GBSlopeUV[SLOPE_VERTICES * 3] = {
    // the ramp
      10,  50,   0,    10,   0,   0,    40,  50,   0,
      40,  50,   0,    10,   0,   0,    40,   0,   0,
    // vertical side at x = 100
      40,  60,   0,   100,  60,   0,    60, 100,   0,
    // right bevel
       0,  50,   0,    20,  50,   0,     0,   0,   0,
      20,   0,   0,     0,  50,   0,    20,  50,   0,
    // vertical side at x = 0
      40,  60,   0,    60, 100,   0,   100,  60,   0,
    // left bevel
      50,  20,   0,     0,   0,   0,     0,  20,   0,
      50,  20,   0,    50,   0,   0,     0,   0,   0,
};

// clang-format on
