#include "BlockShapes.h"

// clang-format off

// The unit cube.
const short BlockShapes::BoxTable[BOX_VERTICES * 3] = {
    // z = 100, facing +z
     100, 100, 100,     0, 100, 100,     0,   0, 100,
     100, 100, 100,     0,   0, 100,   100,   0, 100,
    // z = 0, facing -z
     100,   0,   0,     0,   0,   0,     0, 100,   0,
     100,   0,   0,     0, 100,   0,   100, 100,   0,
    // x = 100, facing +x
     100, 100, 100,   100,   0, 100,   100,   0,   0,
     100, 100, 100,   100,   0,   0,   100, 100,   0,
    // x = 0, facing -x
       0, 100, 100,     0, 100,   0,     0,   0,   0,
       0, 100, 100,     0,   0,   0,     0,   0, 100,
    // y = 100, facing +y
     100, 100, 100,   100, 100,   0,     0, 100,   0,
     100, 100, 100,     0, 100,   0,     0, 100, 100,
    // y = 0, facing -y
       0,   0,   0,   100,   0,   0,   100,   0, 100,
       0,   0,   0,   100,   0, 100,     0,   0, 100,
};

// Quad at y = 1, facing +y.
const short BlockShapes::QuadGround[QUAD_VERTICES * 3] = {
       0,   1,   0,   100,   1, 100,   100,   1,   0,
       0,   1,   0,     0,   1, 100,   100,   1, 100,
};

// Quad at y = 100, facing +y, one unit wider on every side.
const short BlockShapes::QuadTop[QUAD_VERTICES * 3] = {
      -1, 100,  -1,   101, 100, 101,   101, 100,  -1,
      -1, 100,  -1,    -1, 100, 101,   101, 100, 101,
};

// Quad at y = 0, facing -y.
const short BlockShapes::QuadBottom[QUAD_VERTICES * 3] = {
       0,   0,   0,   100,   0,   0,   100,   0, 100,
       0,   0,   0,   100,   0, 100,     0,   0, 100,
};

// Quad at z = 0, facing -z.
const short BlockShapes::QuadFront[QUAD_VERTICES * 3] = {
     100,   0,   0,     0,   0,   0,     0, 100,   0,
     100,   0,   0,     0, 100,   0,   100, 100,   0,
};

// Quad at z = 100, facing +z.
const short BlockShapes::QuadBack[QUAD_VERTICES * 3] = {
     100, 100, 100,     0, 100, 100,     0,   0, 100,
     100, 100, 100,     0,   0, 100,   100,   0, 100,
};

// Quad at x = 0, facing -x.
const short BlockShapes::QuadLeft[QUAD_VERTICES * 3] = {
       0, 100, 100,     0, 100,   0,     0,   0,   0,
       0, 100, 100,     0,   0,   0,     0,   0, 100,
};

// Quad at x = 100, facing +x.
const short BlockShapes::QuadRight[QUAD_VERTICES * 3] = {
     100, 100, 100,   100,   0, 100,   100,   0,   0,
     100, 100, 100,   100,   0,   0,   100, 100,   0,
};

// Quad at z = 99, facing -z.
const short BlockShapes::QuadBackInset[QUAD_VERTICES * 3] = {
     100,   0,  99,     0,   0,  99,     0, 100,  99,
     100,   0,  99,     0, 100,  99,   100, 100,  99,
};

// Quad at z = 99, facing -z, two cells high.
const short BlockShapes::QuadBackInsetTall[QUAD_VERTICES * 3] = {
     100,   0,  99,     0,   0,  99,     0, 200,  99,
     100,   0,  99,     0, 200,  99,   100, 200,  99,
};

// Quad at x = 99, facing -x.
const short BlockShapes::QuadRightInset[QUAD_VERTICES * 3] = {
      99, 100, 100,    99, 100,   0,    99,   0,   0,
      99, 100, 100,    99,   0,   0,    99,   0, 100,
};

// Quad at x = 99, facing -x, two cells high.
const short BlockShapes::QuadRightInsetTall[QUAD_VERTICES * 3] = {
      99, 200, 100,    99, 200,   0,    99,   0,   0,
      99, 200, 100,    99,   0,   0,    99,   0, 100,
};

// Quad at x = 1, facing +x.
const short BlockShapes::QuadLeftInset[QUAD_VERTICES * 3] = {
       1, 100, 100,     1,   0, 100,     1,   0,   0,
       1, 100, 100,     1,   0,   0,     1, 100,   0,
};

// Quad at x = 1, facing +x, two cells high.
const short BlockShapes::QuadLeftInsetTall[QUAD_VERTICES * 3] = {
       1, 200, 100,     1,   0, 100,     1,   0,   0,
       1, 200, 100,     1,   0,   0,     1, 200,   0,
};

// Type 1: s = (x + 1) 50 / 51, t = (z + 1) 50 / 51 on QuadTop.
const short BlockShapes::QuadTopUV[QUAD_VERTICES * 3] = {
       0,   0,   0,   100, 100,   0,   100,   0,   0,
       0,   0,   0,     0, 100,   0,   100, 100,   0,
};

// Type 2: s = x, t = 100 - y on QuadFront.
const short BlockShapes::QuadFrontUV[QUAD_VERTICES * 3] = {
     100, 100,   0,     0, 100,   0,     0,   0,   0,
     100, 100,   0,     0,   0,   0,   100,   0,   0,
};

// Type 3: s = z, t = 100 - y on QuadLeft.
const short BlockShapes::QuadLeftUV[QUAD_VERTICES * 3] = {
     100,   0,   0,     0,   0,   0,     0, 100,   0,
     100,   0,   0,     0, 100,   0,   100, 100,   0,
};

// Type 4: s = z, t = 100 - y on QuadRight.
const short BlockShapes::QuadRightUV[QUAD_VERTICES * 3] = {
     100,   0,   0,   100, 100,   0,     0, 100,   0,
     100,   0,   0,     0, 100,   0,     0,   0,   0,
};

// Type 5: s = 100 - z, t = 100 - x on QuadBottom.
const short BlockShapes::QuadBottomUV[QUAD_VERTICES * 3] = {
     100, 100,   0,   100,   0,   0,     0,   0,   0,
     100, 100,   0,     0,   0,   0,     0, 100,   0,
};

// Type 0x43: s = x, t = z on QuadGround.
const short BlockShapes::QuadGroundUV[QUAD_VERTICES * 3] = {
       0,   0,   0,   100, 100,   0,   100,   0,   0,
       0,   0,   0,     0, 100,   0,   100, 100,   0,
};

// Type 0x44, the first quarter of the decorations: s = x/2, t = z/2 on QuadGround.
const short BlockShapes::GroundDecal0UV[QUAD_VERTICES * 3] = {
       0,   0,   0,    50,  50,   0,    50,   0,   0,
       0,   0,   0,     0,  50,   0,    50,  50,   0,
};

// Type 0x45: s = x/2 + 50, t = z/2 + 50 on QuadGround.
const short BlockShapes::GroundDecal1UV[QUAD_VERTICES * 3] = {
      50,  50,   0,   100, 100,   0,   100,  50,   0,
      50,  50,   0,    50, 100,   0,   100, 100,   0,
};

// Type 0x46: s = x/2 + 50, t = z/2 on QuadGround.
const short BlockShapes::GroundDecal2UV[QUAD_VERTICES * 3] = {
      50,   0,   0,   100,  50,   0,   100,   0,   0,
      50,   0,   0,    50,  50,   0,   100,  50,   0,
};

// Type 0x47: s = x/2, t = z/2 + 50 on QuadGround.
const short BlockShapes::GroundDecal3UV[QUAD_VERTICES * 3] = {
       0,  50,   0,    50, 100,   0,    50,  50,   0,
       0,  50,   0,     0, 100,   0,    50, 100,   0,
};

// Type 0x69: s = 50 - x/2, t = 50 - y/2 on QuadBackInset.
const short BlockShapes::BackInsetUV[QUAD_VERTICES * 3] = {
       0,  50,   0,    50,  50,   0,    50,   0,   0,
       0,  50,   0,    50,   0,   0,     0,   0,   0,
};

// Type 0x6a: s = 50 - x/2, t = 100 - y/2 on QuadBackInset.
const short BlockShapes::BackInsetLowerUV[QUAD_VERTICES * 3] = {
       0, 100,   0,    50, 100,   0,    50,  50,   0,
       0, 100,   0,    50,  50,   0,     0,  50,   0,
};

// Type 0x6b: s = 100 - x/2, t = 50 - y/4 on QuadBackInsetTall.
const short BlockShapes::BackInsetTallUV[QUAD_VERTICES * 3] = {
      50,  50,   0,   100,  50,   0,   100,   0,   0,
      50,  50,   0,   100,   0,   0,    50,   0,   0,
};

// Type 0x6c: s = z/2, t = 50 - y/2 on QuadRightInset.
const short BlockShapes::RightInsetUV[QUAD_VERTICES * 3] = {
      50,   0,   0,     0,   0,   0,     0,  50,   0,
      50,   0,   0,     0,  50,   0,    50,  50,   0,
};

// Type 0x6d: s = z/2, t = 100 - y/2 on QuadRightInset.
const short BlockShapes::RightInsetLowerUV[QUAD_VERTICES * 3] = {
      50,  50,   0,     0,  50,   0,     0, 100,   0,
      50,  50,   0,     0, 100,   0,    50, 100,   0,
};

// Type 0x6e: s = z/2 + 50, t = 50 - y/4 on QuadRightInsetTall.
const short BlockShapes::RightInsetTallUV[QUAD_VERTICES * 3] = {
     100,   0,   0,    50,   0,   0,    50,  50,   0,
     100,   0,   0,    50,  50,   0,   100,  50,   0,
};

// Type 0x6f: s = z/2, t = 50 - y/2 on QuadLeftInset.
const short BlockShapes::LeftInsetUV[QUAD_VERTICES * 3] = {
      50,   0,   0,    50,  50,   0,     0,  50,   0,
      50,   0,   0,     0,  50,   0,     0,   0,   0,
};

// Type 0x70: s = z/2, t = 100 - y/2 on QuadLeftInset.
const short BlockShapes::LeftInsetLowerUV[QUAD_VERTICES * 3] = {
      50,  50,   0,    50, 100,   0,     0, 100,   0,
      50,  50,   0,     0, 100,   0,     0,  50,   0,
};

// Type 0x71: s = z/2 + 50, t = 50 - y/4 on QuadLeftInsetTall.
const short BlockShapes::LeftInsetTallUV[QUAD_VERTICES * 3] = {
     100,   0,   0,   100,  50,   0,    50,  50,   0,
     100,   0,   0,    50,  50,   0,    50,   0,   0,
};

// The top front edge of a block; its -z face starts one unit below the cell.
const short BlockShapes::EdgeTop[EDGE_VERTICES * 3] = {
     100,  -1,   0,     0,  -1,   0,     0,  80,   0,
     100,  -1,   0,     0,  80,   0,   100,  80,   0,
       0,  80,   0,     0, 100,  20,   100, 100,  20,
       0,  80,   0,   100, 100,  20,   100,  80,   0,
     100, 100, 100,   100, 100,  20,     0, 100,  20,
     100, 100, 100,     0, 100,  20,     0, 100, 100,
};

// Texture coordinates of EdgeTop.
const short BlockShapes::EdgeTopUV[EDGE_VERTICES * 3] = {
      50, 100,   0,     0, 100,   0,     0,  60,   0,
      50, 100,   0,     0,  60,   0,    50,  60,   0,
       0,  60,   0,     0,  40,   0,    50,  40,   0,
       0,  60,   0,    50,  40,   0,    50,  60,   0,
      50,   0,   0,    50,  40,   0,     0,  40,   0,
      50,   0,   0,     0,  40,   0,     0,   0,   0,
};

// The bottom front edge of a block.
const short BlockShapes::EdgeBottom[EDGE_VERTICES * 3] = {
     100, 100,   0,     0,  20,   0,     0, 100,   0,
     100, 100,   0,   100,  20,   0,     0,  20,   0,
       0,  20,   0,   100,   0,  20,     0,   0,  20,
       0,  20,   0,   100,  20,   0,   100,   0,  20,
     100,   0, 100,     0,   0,  20,   100,   0,  20,
     100,   0, 100,     0,   0, 100,     0,   0,  20,
};

// Texture coordinates of EdgeBottom.
const short BlockShapes::EdgeBottomUV[EDGE_VERTICES * 3] = {
     100,-100,   0,     0, -20,   0,     0,-100,   0,
     100,-100,   0,   100, -20,   0,     0, -20,   0,
       0, -20,   0,   100,  20,   0,     0,  20,   0,
       0, -20,   0,   100, -20,   0,   100,  20,   0,
     100, 100,   0,     0,  20,   0,   100,  20,   0,
     100, 100,   0,     0, 100,   0,     0,  20,   0,
};

// The vertical front-right edge of a block.
const short BlockShapes::EdgeVertical[EDGE_VERTICES * 3] = {
       0, 100,   0,    80,   0,   0,     0,   0,   0,
       0, 100,   0,    80, 100,   0,    80,   0,   0,
      80,   0,   0,   100, 100,  20,   100,   0,  20,
      80,   0,   0,    80, 100,   0,   100, 100,  20,
     100, 100, 100,   100,   0,  20,   100, 100,  20,
     100, 100, 100,   100,   0, 100,   100,   0,  20,
};

// Texture coordinates of EdgeVertical.
const short BlockShapes::EdgeVerticalUV[EDGE_VERTICES * 3] = {
     200,   0,   0,   120, 100,   0,   200, 100,   0,
     200,   0,   0,   120,   0,   0,   120, 100,   0,
     120, 100,   0,    80,   0,   0,    80, 100,   0,
     120, 100,   0,   120,   0,   0,    80,   0,   0,
       0,   0,   0,    80, 100,   0,    80,   0,   0,
       0,   0,   0,     0, 100,   0,    80, 100,   0,
};

// Types 7-10: the outer top corner at the front left.
const short BlockShapes::CornerTop[CORNER_TOP_VERTICES * 3] = {
    // -z face
     100,  -1,   0,    20,  -1,   0,    20,  80,   0,
     100,  -1,   0,    20,  80,   0,   100,  80,   0,
    // -x face
       0,  80, 100,     0,  80,  20,     0,  -1,  20,
       0,  80, 100,     0,  -1,  20,     0,  -1, 100,
    // top
     100, 100, 100,   100, 100,  20,    20, 100,  20,
     100, 100, 100,    20, 100,  20,    20, 100, 100,
    // top-front chamfer
      20,  80,   0,    20, 100,  20,   100, 100,  20,
      20,  80,   0,   100, 100,  20,   100,  80,   0,
    // top-left chamfer
       0,  80, 100,    20, 100, 100,    20, 100,  20,
       0,  80, 100,    20, 100,  20,     0,  80,  20,
    // top-front-left corner
      20, 100,  20,    20,  80,   0,     0,  80,  20,
    // vertical front-left chamfer
      20,  80,   0,    20,  -1,   0,     0,  -1,  20,
      20,  80,   0,     0,  -1,  20,     0,  80,  20,
};

// Texture coordinates of CornerTop.
const short BlockShapes::CornerTopUV[CORNER_TOP_VERTICES * 3] = {
    // -z face
      50, 100,   0,    10, 100,   0,    10,  60,   0,
      50, 100,   0,    10,  60,   0,    50,  60,   0,
    // -x face
       0,  60,   0,    40,  60,   0,    40, 100,   0,
       0,  60,   0,    40, 100,   0,     0, 100,   0,
    // top
      50,   0,   0,    50,  40,   0,    10,  40,   0,
      50,   0,   0,    10,  40,   0,    10,   0,   0,
    // top-front chamfer
      10,  60,   0,    10,  40,   0,    50,  40,   0,
      10,  60,   0,    50,  40,   0,    50,  60,   0,
    // top-left chamfer
       0,  60,   0,     0,  40,   0,    40,  40,   0,
       0,  60,   0,    40,  40,   0,    40,  60,   0,
    // top-front-left corner
      50,  40,   0,    60,  60,   0,    40,  60,   0,
    // vertical front-left chamfer
      60,  60,   0,    60, 100,   0,    40, 100,   0,
      60,  60,   0,    40, 100,   0,    40,  60,   0,
};

// Types 0x0b-0x0e: the top of an inner corner at the front left.
const short BlockShapes::InnerCornerTop[INNER_CORNER_TOP_VERTICES * 3] = {
    // top
     100, 100, 100,   100, 100,   0,    20, 100,   0,
     100, 100, 100,    20, 100,   0,     0, 100,  20,
     100, 100, 100,     0, 100,  20,     0, 100, 100,
    // top-front-left corner
       0,  80,   0,     0, 100,  20,    20, 100,   0,
};

// Texture coordinates of InnerCornerTop.
const short BlockShapes::InnerCornerTopUV[INNER_CORNER_TOP_VERTICES * 3] = {
    // top
      50,   0,   0,    50,  50,   0,    10,  50,   0,
      50,   0,   0,    10,  50,   0,     0,  40,   0,
      50,   0,   0,     0,  40,   0,     0,   0,   0,
    // top-front-left corner
       0,  60,   0,     0,  40,   0,    10,  50,   0,
};

// Types 0x0f-0x12: the top of inner corners at the front left and front right.
const short BlockShapes::InnerCornersTop[INNER_CORNERS_TOP_VERTICES * 3] = {
    // top
     100, 100, 100,   100, 100,  20,    80, 100,   0,
     100, 100, 100,    80, 100,   0,    20, 100,   0,
     100, 100, 100,    20, 100,   0,     0, 100,  20,
     100, 100, 100,     0, 100,  20,     0, 100, 100,
    // top-front-left corner
       0,  80,   0,     0, 100,  20,    20, 100,   0,
    // top-front-right corner
     100,  80,   0,    80, 100,   0,   100, 100,  20,
};

// Texture coordinates of InnerCornersTop.
const short BlockShapes::InnerCornersTopUV[INNER_CORNERS_TOP_VERTICES * 3] = {
    // top
      50,   0,   0,    50,  40,   0,    40,  50,   0,
      50,   0,   0,    40,  50,   0,    10,  50,   0,
      50,   0,   0,    10,  50,   0,     0,  40,   0,
      50,   0,   0,     0,  40,   0,     0,   0,   0,
    // top-front-left corner
       0,  60,   0,     0,  40,   0,    10,  50,   0,
    // top-front-right corner
      50,  60,   0,    40,  50,   0,    50,  40,   0,
};

// Types 0x17-0x1a: a ridge along x, edged at the front and at the back.
const short BlockShapes::RidgeTop[RIDGE_TOP_VERTICES * 3] = {
    // -z face
     100,   0,   0,     0,   0,   0,     0,  80,   0,
     100,   0,   0,     0,  80,   0,   100,  80,   0,
    // top-front chamfer
       0,  80,   0,     0, 100,  20,   100, 100,  20,
       0,  80,   0,   100, 100,  20,   100,  80,   0,
    // top
     100, 100,  80,   100, 100,  20,     0, 100,  20,
     100, 100,  80,     0, 100,  20,     0, 100,  80,
    // top-back chamfer
     100,  80, 100,   100, 100,  80,     0, 100,  80,
     100,  80, 100,     0, 100,  80,     0,  80, 100,
    // +z face
     100,  80, 100,     0,  80, 100,     0,   0, 100,
     100,  80, 100,     0,   0, 100,   100,   0, 100,
};

// Texture coordinates of RidgeTop.
const short BlockShapes::RidgeTopUV[RIDGE_TOP_VERTICES * 3] = {
    // -z face
      50, 100,   0,     0, 100,   0,     0,  60,   0,
      50, 100,   0,     0,  60,   0,    50,  60,   0,
    // top-front chamfer
       0,  60,   0,     0,  40,   0,    50,  40,   0,
       0,  60,   0,    50,  40,   0,    50,  60,   0,
    // top
      50,  10,   0,    50,  40,   0,     0,  40,   0,
      50,  10,   0,     0,  40,   0,     0,  10,   0,
    // top-back chamfer
       0,  60,   0,     0,  40,   0,    50,  40,   0,
       0,  60,   0,    50,  40,   0,    50,  60,   0,
    // +z face
       0,  60,   0,    50,  60,   0,    50, 100,   0,
       0,  60,   0,    50, 100,   0,     0, 100,   0,
};

// Types 0x1b-0x1e: the left end of a ridge, edged at the front, the left and the back.
const short BlockShapes::RidgeEndTop[RIDGE_END_TOP_VERTICES * 3] = {
    // -z face
     100,   0,   0,    20,   0,   0,    20,  80,   0,
     100,   0,   0,    20,  80,   0,   100,  80,   0,
    // -x face
       0,  80,  80,     0,  80,  20,     0,   0,  20,
       0,  80,  80,     0,   0,  20,     0,   0,  80,
    // +z face
     100,  80, 100,    20,  80, 100,    20,   0, 100,
     100,  80, 100,    20,   0, 100,   100,   0, 100,
    // top
     100, 100,  80,   100, 100,  20,    20, 100,  20,
     100, 100,  80,    20, 100,  20,    20, 100,  80,
    // top-front chamfer
      20,  80,   0,    20, 100,  20,   100, 100,  20,
      20,  80,   0,   100, 100,  20,   100,  80,   0,
    // top-back chamfer
     100,  80, 100,   100, 100,  80,    20, 100,  80,
     100,  80, 100,    20, 100,  80,    20,  80, 100,
    // top-left chamfer
       0,  80,  80,    20, 100,  80,    20, 100,  20,
       0,  80,  80,    20, 100,  20,     0,  80,  20,
    // top-front-left corner
      20, 100,  20,    20,  80,   0,     0,  80,  20,
    // top-back-left corner
      20, 100,  80,     0,  80,  80,    20,  80, 100,
    // vertical front-left chamfer
      20,  80,   0,    20,   0,   0,     0,   0,  20,
      20,  80,   0,     0,   0,  20,     0,  80,  20,
    // vertical back-left chamfer
      20,  80, 100,     0,   0,  80,    20,   0, 100,
      20,  80, 100,     0,  80,  80,     0,   0,  80,
};

// Texture coordinates of RidgeEndTop.
const short BlockShapes::RidgeEndTopUV[RIDGE_END_TOP_VERTICES * 3] = {
    // -z face
      50, 100,   0,    10, 100,   0,    10,  60,   0,
      50, 100,   0,    10,  60,   0,    50,  60,   0,
    // -x face
      10,  60,   0,    40,  60,   0,    40, 100,   0,
      10,  60,   0,    40, 100,   0,    10, 100,   0,
    // +z face
       0,  60,   0,    40,  60,   0,    40, 100,   0,
       0,  60,   0,    40, 100,   0,     0, 100,   0,
    // top
      50,  10,   0,    50,  40,   0,    10,  40,   0,
      50,  10,   0,    10,  40,   0,    10,  10,   0,
    // top-front chamfer
      10,  60,   0,    10,  40,   0,    50,  40,   0,
      10,  60,   0,    50,  40,   0,    50,  60,   0,
    // top-back chamfer
       0,  60,   0,     0,  40,   0,    40,  40,   0,
       0,  60,   0,    40,  40,   0,    40,  60,   0,
    // top-left chamfer
      10,  60,   0,    10,  40,   0,    40,  40,   0,
      10,  60,   0,    40,  40,   0,    40,  60,   0,
    // top-front-left corner
      50,  40,   0,    60,  60,   0,    40,  60,   0,
    // top-back-left corner
      50,  40,   0,    60,  60,   0,    40,  60,   0,
    // vertical front-left chamfer
      60,  60,   0,    60, 100,   0,    40, 100,   0,
      60,  60,   0,    40, 100,   0,    40,  60,   0,
    // vertical back-left chamfer
      40,  60,   0,    60, 100,   0,    40, 100,   0,
      40,  60,   0,    60,  60,   0,    60, 100,   0,
};

// Types 0x1f-0x22: the outer bottom corner at the front left.
const short BlockShapes::CornerBottom[CORNER_BOTTOM_VERTICES * 3] = {
    // -z face
     100, 100,   0,    20,  20,   0,    20, 100,   0,
     100, 100,   0,   100,  20,   0,    20,  20,   0,
    // -x face
       0, 100, 100,     0, 100,  20,     0,  20,  20,
       0, 100, 100,     0,  20,  20,     0,  20, 100,
    // bottom
     100,   0, 100,    20,   0,  20,   100,   0,  20,
     100,   0, 100,    20,   0, 100,    20,   0,  20,
    // bottom-front chamfer
      20,  20,   0,   100,   0,  20,    20,   0,  20,
      20,  20,   0,   100,  20,   0,   100,   0,  20,
    // bottom-left chamfer
       0,  20, 100,     0,  20,  20,    20,   0,  20,
       0,  20, 100,    20,   0,  20,    20,   0, 100,
    // bottom-front-left corner
      20,   0,  20,     0,  20,  20,    20,  20,   0,
    // vertical front-left chamfer
      20, 100,   0,    20,  20,   0,     0,  20,  20,
      20, 100,   0,     0,  20,  20,     0, 100,  20,
};

// Texture coordinates of CornerBottom.
const short BlockShapes::CornerBottomUV[CORNER_BOTTOM_VERTICES * 3] = {
    // -z face
     100,-100,   0,    20, -20,   0,    20,-100,   0,
     100,-100,   0,   100, -20,   0,    20, -20,   0,
    // -x face
       0,-100,   0,    80,-100,   0,    80, -20,   0,
       0,-100,   0,    80, -20,   0,     0, -20,   0,
    // bottom
     100, 100,   0,    20,  20,   0,   100,  20,   0,
     100, 100,   0,    20, 100,   0,    20,  20,   0,
    // bottom-front chamfer
      20, -20,   0,   100,  20,   0,    20,  20,   0,
      20, -20,   0,   100, -20,   0,   100,  20,   0,
    // bottom-left chamfer
       0, -20,   0,    80, -20,   0,    80,  20,   0,
       0, -20,   0,    80,  20,   0,     0,  20,   0,
    // bottom-front-left corner
     100,  20,   0,    80, -20,   0,   120, -20,   0,
    // vertical front-left chamfer
     120,-100,   0,   120, -20,   0,    80, -20,   0,
     120,-100,   0,    80, -20,   0,    80,-100,   0,
};

// Types 0x23-0x26: the bottom of an inner corner at the front left.
const short BlockShapes::InnerCornerBottom[INNER_CORNER_BOTTOM_VERTICES * 3] = {
    // bottom
     100,   0, 100,    20,   0,   0,   100,   0,   0,
     100,   0, 100,     0,   0,  20,    20,   0,   0,
     100,   0, 100,     0,   0, 100,     0,   0,  20,
    // bottom-front-left corner
       0,  20,   0,    20,   0,   0,     0,   0,  20,
};

// Texture coordinates of InnerCornerBottom.
const short BlockShapes::InnerCornerBottomUV[INNER_CORNER_BOTTOM_VERTICES * 3] = {
    // bottom
     100, 100,   0,    20,   0,   0,   100,   0,   0,
     100, 100,   0,     0,  20,   0,    20,   0,   0,
     100, 100,   0,     0, 100,   0,     0,  20,   0,
    // bottom-front-left corner
       0,   0,   0,    20,   0,   0,     0,  20,   0,
};

// Types 0x27-0x2a: the bottom with its front-left corner notched and closed.
const short BlockShapes::NotchBottom[NOTCH_BOTTOM_VERTICES * 3] = {
    // bottom
     100,   0, 100,    20,   0,   0,   100,   0,   0,
     100,   0, 100,    20,   0,  20,    20,   0,   0,
     100,   0, 100,     0,   0,  20,    20,   0,  20,
     100,   0, 100,     0,   0, 100,     0,   0,  20,
    // bottom-front-left corner
       0,  20,   0,    20,   0,  20,     0,   0,  20,
       0,  20,   0,    20,   0,   0,    20,   0,  20,
};

// Texture coordinates of NotchBottom.
const short BlockShapes::NotchBottomUV[NOTCH_BOTTOM_VERTICES * 3] = {
    // bottom
      50,  50,   0,    10,   0,   0,    50,   0,   0,
      50,  50,   0,    10,  10,   0,    10,   0,   0,
      50,  50,   0,     0,  10,   0,    10,  10,   0,
      50,  50,   0,     0,  50,   0,     0,  10,   0,
    // bottom-front-left corner
       0,   0,   0,    10,  10,   0,     0,  10,   0,
       0,   0,   0,    10,   0,   0,    10,  10,   0,
};

// Types 0x2f-0x32: a ridge along x, edged below at the front and at the back.
const short BlockShapes::RidgeBottom[RIDGE_BOTTOM_VERTICES * 3] = {
    // -z face
     100, 100,   0,     0,  20,   0,     0, 100,   0,
     100, 100,   0,   100,  20,   0,     0,  20,   0,
    // bottom-front chamfer
       0,  20,   0,   100,   0,  20,     0,   0,  20,
       0,  20,   0,   100,  20,   0,   100,   0,  20,
    // bottom
     100,   0,  80,     0,   0,  20,   100,   0,  20,
     100,   0,  80,     0,   0,  80,     0,   0,  20,
    // bottom-back chamfer
       0,  20, 100,     0,   0,  80,   100,   0,  80,
       0,  20, 100,   100,   0,  80,   100,  20, 100,
    // +z face
     100, 100, 100,     0, 100, 100,     0,  20, 100,
     100, 100, 100,     0,  20, 100,   100,  20, 100,
};

// Texture coordinates of RidgeBottom.
const short BlockShapes::RidgeBottomUV[RIDGE_BOTTOM_VERTICES * 3] = {
    // -z face
     100,-100,   0,     0, -20,   0,     0,-100,   0,
     100,-100,   0,   100, -20,   0,     0, -20,   0,
    // bottom-front chamfer
       0, -20,   0,   100,  20,   0,     0,  20,   0,
       0, -20,   0,   100, -20,   0,   100,  20,   0,
    // bottom
     100,  80,   0,     0,  20,   0,   100,  20,   0,
     100,  80,   0,     0,  80,   0,     0,  20,   0,
    // bottom-back chamfer
     100, -20,   0,   100,  20,   0,     0,  20,   0,
     100, -20,   0,     0,  20,   0,     0, -20,   0,
    // +z face
       0,-100,   0,   100,-100,   0,   100, -20,   0,
       0,-100,   0,   100, -20,   0,     0, -20,   0,
};

// Types 0x33-0x36: the left end of a ridge, edged below at the front, the left and the back.
const short BlockShapes::RidgeEndBottom[RIDGE_END_BOTTOM_VERTICES * 3] = {
    // -z face
     100, 100,   0,    20,  20,   0,    20, 100,   0,
     100, 100,   0,   100,  20,   0,    20,  20,   0,
    // -x face
       0, 100,  80,     0, 100,  20,     0,  20,  20,
       0, 100,  80,     0,  20,  20,     0,  20,  80,
    // +z face
     100, 100, 100,    20, 100, 100,    20,  20, 100,
     100, 100, 100,    20,  20, 100,   100,  20, 100,
    // bottom
     100,   0,  80,    20,   0,  20,   100,   0,  20,
     100,   0,  80,    20,   0,  80,    20,   0,  20,
    // bottom-front chamfer
      20,  20,   0,   100,   0,  20,    20,   0,  20,
      20,  20,   0,   100,  20,   0,   100,   0,  20,
    // bottom-back chamfer
      20,  20, 100,    20,   0,  80,   100,   0,  80,
      20,  20, 100,   100,   0,  80,   100,  20, 100,
    // bottom-left chamfer
       0,  20,  80,     0,  20,  20,    20,   0,  20,
       0,  20,  80,    20,   0,  20,    20,   0,  80,
    // bottom-front-left corner
      20,   0,  20,     0,  20,  20,    20,  20,   0,
    // bottom-back-left corner
      20,   0,  80,    20,  20, 100,     0,  20,  80,
    // vertical front-left chamfer
      20, 100,   0,    20,  20,   0,     0,  20,  20,
      20, 100,   0,     0,  20,  20,     0, 100,  20,
    // vertical back-left chamfer
      20, 100, 100,     0,  20,  80,    20,  20, 100,
      20, 100, 100,     0, 100,  80,     0,  20,  80,
};

// Texture coordinates of RidgeEndBottom.
const short BlockShapes::RidgeEndBottomUV[RIDGE_END_BOTTOM_VERTICES * 3] = {
    // -z face
     100,   0,   0,    20,  80,   0,    20,   0,   0,
     100,   0,   0,   100,  80,   0,    20,  80,   0,
    // -x face
      60,   0,   0,     0,   0,   0,     0,  80,   0,
      60,   0,   0,     0,  80,   0,    60,  80,   0,
    // +z face
       0,   0,   0,    80,   0,   0,    80,  80,   0,
       0,   0,   0,    80,  80,   0,     0,  80,   0,
    // bottom
     100,  80,   0,    20,  20,   0,   100,  20,   0,
     100,  80,   0,    20,  80,   0,    20,  20,   0,
    // bottom-front chamfer
      20,  80,   0,   100, 100,   0,    20, 100,   0,
      20,  80,   0,   100,  80,   0,   100, 100,   0,
    // bottom-back chamfer
      80,  80,   0,    80, 100,   0,     0, 100,   0,
      80,  80,   0,     0, 100,   0,     0,  80,   0,
    // bottom-left chamfer
      60,  80,   0,     0,  80,   0,     0, 100,   0,
      60,  80,   0,     0, 100,   0,    60, 100,   0,
    // bottom-front-left corner
      10, 100,   0,     0,  80,   0,    20,  80,   0,
    // bottom-back-left corner
      70, 100,   0,    80,  80,   0,    60,  80,   0,
    // vertical front-left chamfer
      20,   0,   0,    20,  80,   0,     0,  80,   0,
      20,   0,   0,     0,  80,   0,     0,   0,   0,
    // vertical back-left chamfer
      80,   0,   0,    60,  80,   0,    80,  80,   0,
      80,   0,   0,    60,   0,   0,    60,  80,   0,
};

// Types 0x4a-0x4d: the front edge of a top with an inner corner at the back left.
const short BlockShapes::EdgeTopInnerLeft[EDGE_TOP_INNER_LEFT_VERTICES * 3] = {
    // -z face
     100,   0,   0,     0,   0,   0,     0,  80,   0,
     100,   0,   0,     0,  80,   0,   100,  80,   0,
    // top-front chamfer
       0,  80,   0,     0, 100,  20,   100, 100,  20,
       0,  80,   0,   100, 100,  20,   100,  80,   0,
    // top
     100, 100,  20,     0, 100,  20,     0, 100,  80,
     100, 100,  20,     0, 100,  80,    20, 100, 100,
     100, 100,  20,    20, 100, 100,   100, 100, 100,
    // top-back-left corner
       0, 100,  80,     0,  80, 100,    20, 100, 100,
};

// Texture coordinates of EdgeTopInnerLeft.
const short BlockShapes::EdgeTopInnerLeftUV[EDGE_TOP_INNER_LEFT_VERTICES * 3] = {
    // -z face
      50, 100,   0,     0, 100,   0,     0,  60,   0,
      50, 100,   0,     0,  60,   0,    50,  60,   0,
    // top-front chamfer
       0,  60,   0,     0,  40,   0,    50,  40,   0,
       0,  60,   0,    50,  40,   0,    50,  60,   0,
    // top
      50,  40,   0,     0,  40,   0,     0,  10,   0,
      50,  40,   0,     0,  10,   0,    10,   0,   0,
      50,  40,   0,    10,   0,   0,    50,   0,   0,
    // top-back-left corner
       0,  40,   0,     5,  60,   0,    10,  40,   0,
};

// Types 0x4e-0x51: the front edge of a top with an inner corner at the back right.
const short BlockShapes::EdgeTopInnerRight[EDGE_TOP_INNER_RIGHT_VERTICES * 3] = {
    // -z face
     100,   0,   0,     0,   0,   0,     0,  80,   0,
     100,   0,   0,     0,  80,   0,   100,  80,   0,
    // top-front chamfer
       0,  80,   0,     0, 100,  20,   100, 100,  20,
       0,  80,   0,   100, 100,  20,   100,  80,   0,
    // top
       0, 100,  20,     0, 100, 100,    80, 100, 100,
       0, 100,  20,    80, 100, 100,   100, 100,  80,
       0, 100,  20,   100, 100,  80,   100, 100,  20,
    // top-back-right corner
     100, 100,  80,    80, 100, 100,   100,  80, 100,
};

// Texture coordinates of EdgeTopInnerRight.
const short BlockShapes::EdgeTopInnerRightUV[EDGE_TOP_INNER_RIGHT_VERTICES * 3] = {
    // -z face
      50, 100,   0,     0, 100,   0,     0,  60,   0,
      50, 100,   0,     0,  60,   0,    50,  60,   0,
    // top-front chamfer
       0,  60,   0,     0,  40,   0,    50,  40,   0,
       0,  60,   0,    50,  40,   0,    50,  60,   0,
    // top
       0,  40,   0,     0,   0,   0,    40,   0,   0,
       0,  40,   0,    40,   0,   0,    50,  10,   0,
       0,  40,   0,    50,  10,   0,    50,  40,   0,
    // top-back-right corner
      50,  40,   0,    40,  40,   0,    45,  60,   0,
};

// Types 0x56-0x59: a -x wall below an inner top corner at the back.
const short BlockShapes::WallInnerCornerBack[WALL_INNER_CORNER_BACK_VERTICES * 3] = {
    // -x face
       0,   0,   0,     0,   0, 100,     0,  80, 100,
       0,   0,   0,     0,  80, 100,     0, 100,  80,
       0,   0,   0,     0, 100,  80,     0, 100,   0,
    // top-back-left corner
       0, 100,  80,     0,  80, 100,    20, 100, 100,
};

// Texture coordinates of WallInnerCornerBack.
const short BlockShapes::WallInnerCornerBackUV[WALL_INNER_CORNER_BACK_VERTICES * 3] = {
    // -x face
     120, 100,   0,    20, 100,   0,    20,  20,   0,
     120, 100,   0,    20,  20,   0,    40,   0,   0,
     120, 100,   0,    40,   0,   0,   120,   0,   0,
    // top-back-left corner
      40,   0,   0,    20,  20,   0,    20,   0,   0,
};

// Types 0x5a-0x5d: a -x wall below an inner top corner at the front.
const short BlockShapes::WallInnerCornerFront[WALL_INNER_CORNER_FRONT_VERTICES * 3] = {
    // -x face
       0,   0, 100,     0, 100, 100,     0, 100,  20,
       0,   0, 100,     0, 100,  20,     0,  80,   0,
       0,   0, 100,     0,  80,   0,     0,   0,   0,
    // top-front-left corner
       0,  80,   0,     0, 100,  20,    20, 100,   0,
};

// Texture coordinates of WallInnerCornerFront.
const short BlockShapes::WallInnerCornerFrontUV[WALL_INNER_CORNER_FRONT_VERTICES * 3] = {
    // -x face
       0, 100,   0,     0,   0,   0,    80,   0,   0,
       0, 100,   0,    80,   0,   0,   100,  20,   0,
       0, 100,   0,   100,  20,   0,   100, 100,   0,
    // top-front-left corner
     100,  20,   0,    80,   0,   0,   100,   0,   0,
};

// Type 0x48: a -z face with its bottom-left corner cut.
const short BlockShapes::FrontCutLeft[FRONT_CUT_LEFT_VERTICES * 3] = {
    // -z face
     100, 100,   0,   100,   0,   0,    20,   0,   0,
     100, 100,   0,    20,   0,   0,     0,  20,   0,
     100, 100,   0,     0,  20,   0,     0, 100,   0,
    // bottom-front-left corner
       0,  20,   0,    20,   0,   0,     0,   0,  20,
};

// Texture coordinates of FrontCutLeft.
const short BlockShapes::FrontCutLeftUV[FRONT_CUT_LEFT_VERTICES * 3] = {
    // -z face
     100,   0,   0,   100, 100,   0,    20, 100,   0,
     100,   0,   0,    20, 100,   0,     0,  80,   0,
     100,   0,   0,     0,  80,   0,     0,   0,   0,
    // bottom-front-left corner
       0,  80,   0,    20, 100,   0,     0, 100,   0,
};

// Type 0x49: a -z face with its bottom-right corner cut.
const short BlockShapes::FrontCutRight[FRONT_CUT_RIGHT_VERTICES * 3] = {
    // -z face
       0, 100,   0,   100, 100,   0,   100,  20,   0,
       0, 100,   0,   100,  20,   0,    80,   0,   0,
       0, 100,   0,    80,   0,   0,     0,   0,   0,
    // bottom-front-right corner
     100,  20,   0,   100,   0,  20,    80,   0,   0,
};

// Texture coordinates of FrontCutRight.
const short BlockShapes::FrontCutRightUV[FRONT_CUT_RIGHT_VERTICES * 3] = {
    // -z face
       0,   0,   0,   100,   0,   0,   100,  80,   0,
       0,   0,   0,   100,  80,   0,    80, 100,   0,
       0,   0,   0,    80, 100,   0,     0, 100,   0,
    // bottom-front-right corner
     100,  80,   0,   100, 100,   0,    80, 100,   0,
};

// Type 0x52: the faces x = 0 and x = 100, full height.
const short BlockShapes::SideWalls[SIDE_WALLS_VERTICES * 3] = {
    // -x face
       0, 100, 100,     0, 100,   0,     0,   0,   0,
       0, 100, 100,     0,   0,   0,     0,   0, 100,
    // +x face
     100, 100, 100,   100,   0, 100,   100,   0,   0,
     100, 100, 100,   100,   0,   0,   100, 100,   0,
};

// Texture coordinates of SideWalls.
const short BlockShapes::SideWallsUV[SIDE_WALLS_VERTICES * 3] = {
    // -x face
     100,   0,   0,     0,   0,   0,     0, 100,   0,
     100,   0,   0,     0, 100,   0,   100, 100,   0,
    // +x face
     100,   0,   0,   100, 100,   0,     0, 100,   0,
     100,   0,   0,     0, 100,   0,     0,   0,   0,
};

// Type 0x53: the faces x = 0 and x = 100, 80 high.
const short BlockShapes::SideWallsLow[SIDE_WALLS_LOW_VERTICES * 3] = {
    // -x face
       0,  80, 100,     0,  80,   0,     0,   0,   0,
       0,  80, 100,     0,   0,   0,     0,   0, 100,
    // +x face
     100,  80, 100,   100,   0, 100,   100,   0,   0,
     100,  80, 100,   100,   0,   0,   100,  80,   0,
};

// Texture coordinates of SideWallsLow.
const short BlockShapes::SideWallsLowUV[SIDE_WALLS_LOW_VERTICES * 3] = {
    // -x face
     100,  20,   0,     0,  20,   0,     0, 100,   0,
     100,  20,   0,     0, 100,   0,   100, 100,   0,
    // +x face
     100,  20,   0,   100, 100,   0,     0, 100,   0,
     100,  20,   0,     0, 100,   0,     0,  20,   0,
};

// Type 0x54: a top with inner corners at the front left and the back right.
const short BlockShapes::TopCutDiagonal[TOP_CUT_DIAGONAL_VERTICES * 3] = {
    // top
     100, 100,   0,    20, 100,   0,     0, 100,  20,
     100, 100,   0,     0, 100,  20,     0, 100, 100,
     100, 100,   0,     0, 100, 100,    80, 100, 100,
     100, 100,   0,    80, 100, 100,   100, 100,  80,
    // top-front-left corner
       0,  80,   0,     0, 100,  20,    20, 100,   0,
    // top-back-right corner
     100, 100,  80,    80, 100, 100,   100,  80, 100,
};

// Texture coordinates of TopCutDiagonal.
const short BlockShapes::TopCutDiagonalUV[TOP_CUT_DIAGONAL_VERTICES * 3] = {
    // top
      50,  50,   0,    10,  50,   0,     0,  40,   0,
      50,  50,   0,     0,  40,   0,     0,   0,   0,
      50,  50,   0,     0,   0,   0,    40,   0,   0,
      50,  50,   0,    40,   0,   0,    50,  10,   0,
    // top-front-left corner
       0,  60,   0,     0,  40,   0,    10,  50,   0,
    // top-back-right corner
      50,  40,   0,    40,  40,   0,    45,  60,   0,
};

// Type 0x55: a top with inner corners at the front right and the back left.
const short BlockShapes::TopCutAntiDiagonal[TOP_CUT_ANTI_DIAGONAL_VERTICES * 3] = {
    // top
       0, 100,   0,     0, 100,  80,    20, 100, 100,
       0, 100,   0,    20, 100, 100,   100, 100, 100,
       0, 100,   0,   100, 100, 100,   100, 100,  20,
       0, 100,   0,   100, 100,  20,    80, 100,   0,
    // top-front-right corner
     100,  80,   0,    80, 100,   0,   100, 100,  20,
    // top-back-left corner
       0, 100,  80,     0,  80, 100,    20, 100, 100,
};

// Texture coordinates of TopCutAntiDiagonal.
const short BlockShapes::TopCutAntiDiagonalUV[TOP_CUT_ANTI_DIAGONAL_VERTICES * 3] = {
    // top
       0,  50,   0,     0,  10,   0,    10,   0,   0,
       0,  50,   0,    10,   0,   0,    50,   0,   0,
       0,  50,   0,    50,   0,   0,    50,  40,   0,
       0,  50,   0,    50,  40,   0,    40,  50,   0,
    // top-front-right corner
      50,  60,   0,    40,  50,   0,    50,  40,   0,
    // top-back-left corner
       0,  40,   0,     5,  60,   0,    10,  40,   0,
};
// clang-format on
