#pragma once

#include "Bone.h"
#include "Box.h"
#include "Grass.h"
#include "Part.h"
#include "Sparkle.h"
#include "core/Object.h"
#include "core/Ref.h"
#include "core/String.h"
#include "core/TypeName.h"
#include "core/Vector.h"
#include "render/Appearance.h"
#include "render/Mesh.h"
#include "render/Sprite3D.h"
#include "render/World.h"
#include "slm/mat4.h"
#include "slm/vec3.h"

// The playing field of the level being played: a grid of one-byte cell codes, 20
// cells across (x), 20 high (y) and 1000 long (z), one world unit a cell, and all
// that is drawn of the level: the merged block meshes (Parts), the bones, grass
// tufts and sparkles, the block prototypes and the sprites cut from "Misc/bones.png".
namespace core {
class DataIO;
}

class Level : public core::Object {
public:
    enum { WIDTH = 20, HEIGHT = 20, LENGTH = 1000, GRID_SIZE = WIDTH * HEIGHT * LENGTH };
    // Map type codes 0x00 to 0x73.
    enum { PROTOTYPE_COUNT = 0x74 };
    enum { APPEARANCE_COUNT = 6 };

    // Cell codes.
    enum {
        CELL_EMPTY = 0x00,
        CELL_SOLID = 0x01,
        CELL_SLOPE = 0x3B,
        CELL_LONG_SLOPE = 0x3C,
        CELL_DOWN_RAMP = 0x3E,
        CELL_LONG_SLOPE_TOP = 0x3F,
        CELL_DOWN_RAMP_END = 0x40,
        CELL_FIRST_OBSTACLE = 0x5E,
        CELL_LAST_OBSTACLE = 0x64,
        CELL_BEAM = 0x72,
        CELL_FINISH = 0x73
    };

    // The empty level with its sprites and block prototypes; nothing is loaded.
    Level();
    ~Level() override;

    // Builds the level of the 0-based index from "Levels/level<index + 1>.map" and
    // its theme's folder, and starts the theme's song. A level that is loaded already
    // is not read again: only the timer flag is set and the song restarts. Failures
    // are core::IOException naming the file; the level then counts as not loaded.
    void LoadLevel(int level);

    // The code of the cell; 0 outside the grid.
    unsigned char GetCell(int x, int y, int z) const;
    // Rewrites a bone's placement into that of its shadow, flat on the ground below.
    void PlaceShadow(slm::mat4& matrix) const;
    // Appends a bone (kind 0) or golden bone (kind 1) at the cell of position.
    void AddBone(const slm::vec3& position, int kind);
    // Merges the boxes into Parts and empties boxes.
    void CreateParts();

    // One frame: the drawn Part moves along with the dog at position, then the grass
    // and bones near it are drawn, a bone in the dog's cell is collected (speed and
    // speedCap rise by 12 %, boneCollected is set), and the sparkles play. frames is
    // 1 for a step of 1/60 s.
    void Render(float frames, const slm::vec3& position, float& speed, float& speedCap, bool& boneCollected);
    // Back to the start of the level: first Part, every mesh and bone back, no sparkle.
    void Reset();

    unsigned char grid[GRID_SIZE];
    core::Ref<render::World> obstacleWorld;
    core::Vector<core::Ref<Box>> boxes;
    int currentPart;
    core::Vector<core::Ref<Part>> parts;
    core::Vector<core::Ref<render::Appearance>> appearances;
    core::Ref<render::Sprite3D> boneSprite;
    core::Ref<render::Sprite3D> goldenBoneSprite;
    core::Ref<render::Sprite3D> boneShadowSprite;
    core::Ref<render::Sprite3D> dogShadowSprite;
    core::Ref<render::Sprite3D> sparkleSprite;
    core::Ref<render::Sprite3D> smokeSprite;
    core::Ref<render::Sprite3D> grassSprites[4];
    core::Vector<core::Ref<Bone>> bones;
    core::Vector<core::Ref<Sparkle>> sparkles;
    core::Vector<core::Ref<Grass>> grass;
    int grassStart;
    int boneStart;
    core::Ref<render::Mesh> prototypes[PROTOTYPE_COUNT];
    slm::vec3 startPosition;
    short mapHeader;
    short loadedLevel;

private:
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    // The theme's obstacle scene with its nine meshes, and the six appearances.
    void LoadTheme(int theme, core::Vector<core::Ref<render::Appearance>>& themeAppearances);
    void ReadRecords(core::DataIO& reader, int count, int theme, const core::String& mapName);
    void GrowGrass(int i, int j, int k, int theme);
    void CutGrassSprites(int theme);
    static void PlayThemeSong(int theme);
};

MOVRA_TYPE_NAME(Level, "class Level")
