#pragma once

#include <vector>

// Draws the level's sprite sheet with cairo: a 256 x 256 RGBA image whose crops the
// level cuts its sprites from.
//
//   (0, 0, 64, 64)      bone              (0, 128, 96, 64)    golden bone
//   (0, 64, 64, 32)     bone shadow       (64, 64, 64, 64)    dog shadow
//   (0, 96, 32, 32)     sparkle           (32, 96, 32, 32)    smoke puff
//   (128, 32, 64, 32) and (192, 32, 64, 32)     grass tufts, standing
//   (128, 64, 64, 32) and (192, 64, 64, 32)     flowering tufts, standing
//   (128, 96, 64, 32) and (192, 96, 64, 32)     desert scrub and a small cactus, standing
//   (128, 0, 32, 32), (128, 128, 64, 64) and (192, 128, 64, 64)
//                                               confetti, an oil stain and fallen leaves,
//                                               seen from above (they lie flat)
class BoneSheet {
public:
    enum { SIZE = 256 };
    // The PNG bytes, the same on every run.
    static std::vector<unsigned char> draw();
};
