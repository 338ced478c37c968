/*
 * Turns a level's map and theme files into a cell grid, merged meshes, bones and grass, then draws
 * the stretch around the dog. LoadLevel runs the stages in a fixed order: LoadTheme fills the
 * obstacle prototypes, ReadRecords makes cells and boxes, and CreateParts merges the boxes and
 * drops them. Render draws one part at a time and only moves currentPart, grassStart and boneStart
 * forward; Reset winds them back without reading the map again. The marks of collected golden
 * bones live in levelInfo, so they outlast both a reset and a load.
 */
#include "Level.h"

#include "Assets.h"
#include "BlockMeshes.h"
#include "GameSettings.h"
#include "Globals.h"
#include "LevelInfo.h"
#include "Primitives.h"
#include "SceneLookup.h"
#include "Sprite.h"
#include "audio/IAudioSource.h"
#include "core/DataIO.h"
#include "core/Debug.h"
#include "core/EngineGlobals.h"
#include "core/FileSystem.h"
#include "core/IOException.h"
#include "core/Stream.h"
#include "render/CompositingMode.h"
#include "render/Graphics3D.h"
#include "render/IndexBuffer.h"
#include "render/Texture2D.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"
#include "slm/transform.h"

#include <cmath>
#include <cstdlib>

namespace {

const int THEME_COUNT = 5;
const int OBSTACLE_COUNT = 9;
// The obstacle scene's nine meshes take the type codes 0x5E to 0x66: child 0 is 0x5E, child 8 is
// 0x66.
const int FIRST_OBSTACLE_TYPE = 0x5E;
// A START_OR_FINISH record with z below this sets the start position; from 30 on it marks finish
// cells.
const int FIRST_FINISH_Z = 30;
// A window of the merge ends with the box that brings its index count this far.
const int WINDOW_INDICES = 6000;
const int GRASS_WINDOW = 20;
// Multiplies both the speed and its cap for each bone collected; two bones give 1.12 * 1.12 =
// 1.2544.
const float SPEED_BONUS = 1.12f;

// What a map record of a type code builds.
enum Build { NOTHING, SIZED, PROTOTYPE, START_OR_FINISH, BONE, GOLDEN_BONE };

struct TypeInfo {
    Build build;
    // Index into the level's appearances: 0 to 4 are the textures in LoadTheme's order, 5 belongs
    // to the obstacle models; -1 for records that build no box.
    int appearance;
    // Written into every cell of the record's extent; -1 leaves the cells as they are.
    int code;
    // Written into the cell behind each one (the two-cell ramps); -1 none.
    int behind;
    // The prototype drawn for a PROTOTYPE record.
    int prototype;
};

// Maps a record's type byte to what ReadRecords builds and writes. The tests run in turn and the
// first match wins, so a code added to a later range must not already lie in an earlier one. For
// example, 0x3C gives a sized box with appearance 1, CELL_LONG_SLOPE in its cells and
// CELL_LONG_SLOPE_TOP behind them.
TypeInfo typeInfo(int type) {
    auto sized = [](int appearance, int code) { return TypeInfo{SIZED, appearance, code, -1, 0}; };
    auto prototype = [type](int appearance, int code) {
        return TypeInfo{PROTOTYPE, appearance, code, -1, type};
    };
    if (type == 0x01)
        return sized(0, Level::CELL_SOLID);
    if (type >= 0x02 && type <= 0x06)
        return sized(2, Level::CELL_SOLID);
    if ((type >= 0x07 && type <= 0x12) || (type >= 0x17 && type <= 0x1E))
        return prototype(1, Level::CELL_SOLID);
    if (type >= 0x13 && type <= 0x16)
        return sized(1, Level::CELL_SOLID);
    if ((type >= 0x1F && type <= 0x2A) || (type >= 0x2F && type <= 0x36))
        return prototype(2, Level::CELL_SOLID);
    if ((type >= 0x2B && type <= 0x2E) || (type >= 0x37 && type <= 0x3A))
        return sized(2, Level::CELL_SOLID);
    switch (type) {
    case 0x3B:
        return sized(1, Level::CELL_SLOPE);
    case 0x3C:
        return TypeInfo{SIZED, 1, Level::CELL_LONG_SLOPE, Level::CELL_LONG_SLOPE_TOP, 0};
    case 0x3D:
        return prototype(1, Level::CELL_SOLID);
    case 0x3E:
        return TypeInfo{PROTOTYPE, 1, Level::CELL_DOWN_RAMP, Level::CELL_DOWN_RAMP_END, type};
    case 0x41:
        return TypeInfo{START_OR_FINISH, -1, -1, -1, 0};
    case 0x42:
        return prototype(1, Level::CELL_SOLID);
    // Draws a box but writes CELL_EMPTY, which also clears whatever an earlier record put into the
    // same cells.
    case 0x43:
        return sized(3, Level::CELL_EMPTY);
    case 0x65:
        return prototype(5, Level::CELL_FINISH);
    case 0x66:
        return prototype(5, Level::CELL_BEAM);
    case 0x67:
        return TypeInfo{BONE, -1, -1, -1, 0};
    case 0x68:
        return TypeInfo{GOLDEN_BONE, -1, -1, -1, 0};
    // The one type that draws another type's prototype, that of 0x66.
    case 0x72:
        return TypeInfo{PROTOTYPE, 5, Level::CELL_BEAM, -1, 0x66};
    default:
        break;
    }
    if ((type >= 0x44 && type <= 0x47) || (type >= 0x69 && type <= 0x71))
        return prototype(4, Level::CELL_EMPTY);
    if (type == 0x48 || type == 0x49 || type == 0x52 || type == 0x53 || (type >= 0x56 && type <= 0x5D))
        return prototype(2, Level::CELL_SOLID);
    if ((type >= 0x4A && type <= 0x51) || type == 0x54 || type == 0x55)
        return prototype(1, Level::CELL_SOLID);
    // These obstacles write their own type code into the grid, so a cell tells which obstacle
    // stands there.
    if (type >= 0x5E && type <= 0x64)
        return prototype(5, type);
    return TypeInfo{NOTHING, -1, -1, -1, 0};
}

// Truncation toward zero; a value beyond the 32-bit range (or NaN) gives INT_MIN, so
// it names no cell.
int truncate(float value) {
    // Written as a negation so that NaN, which fails every comparison, also ends in INT_MIN.
    // Within the range -0.5 becomes 0, so a position less than one unit below zero still counts as
    // cell 0.
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return -2147483647 - 1;
    return static_cast<int>(value);
}

// Keeps the sign: 12.25 gives 0.25 and -0.25 gives -0.25.
float frac(float value) {
    return value - std::trunc(value);
}

core::String themeFolder(int theme) {
    return core::String("Themes/Theme") + core::String(theme);
}

void cut(render::Sprite3D* sprite, int x, int y, int width, int height) {
    sprite->cropX = x;
    sprite->cropY = y;
    sprite->cropWidth = width;
    sprite->cropHeight = height;
}

void draw(render::Sprite3D* sprite, const slm::mat4& matrix) {
    render::Graphics3D* graphics = core::engineGlobals->graphics3D;
    graphics->currentScope = 0xFFFF;
    sprite->render(graphics, &matrix, 0xFFFF);
}

void play(audio::IAudioSource* source) {
    if (source)
        source->play2d(false);
}

// The extent of a box's merged positions along each axis, in the merge's 16-bit
// units relative to the level origin: lowest and highest value.
struct Extent {
    float low[3];
    float high[3];
};

// Measures a box in hundredths of a unit, so that CreateParts can test the 16-bit range before it
// merges. Only the matrix's translation counts, which is all that ReadRecords puts into it. A
// block at z = 12 whose raw z values run from 0 to 100 gives 1200 to 1300. A block mesh without
// 16-bit positions gives just the point of its translation.
Extent extentOf(Box* box) {
    Extent e;
    render::Mesh* mesh = box->mesh;
    render::VertexBuffer* buffer = mesh->getVertexBuffer();
    render::VertexArray* positions = buffer ? buffer->positions.ptr : nullptr;
    float min[3] = {0.0f, 0.0f, 0.0f}, max[3] = {0.0f, 0.0f, 0.0f};
    if (box->appearanceIndex == 5) {
        // Loaded models go in scaled and biased, times 100.
        mesh->getBoundingBox(min, max, nullptr);
        for (int c = 0; c < 3; ++c) {
            min[c] *= 100.0f;
            max[c] *= 100.0f;
        }
    } else if (positions && positions->componentSize == 2 && positions->shortData.size >= 3) {
        // Primitives meshes go in with their raw values.
        for (int c = 0; c < 3; ++c)
            min[c] = max[c] = positions->shortData[c];
        // The first vertex has seeded both bounds, so a mesh that lies off its origin isn't
        // stretched to include it.
        for (int i = 3; i + 2 < positions->shortData.size; i += 3)
            for (int c = 0; c < 3; ++c) {
                const float v = positions->shortData[i + c];
                min[c] = v < min[c] ? v : min[c];
                max[c] = v > max[c] ? v : max[c];
            }
    }
    for (int c = 0; c < 3; ++c) {
        const float t = box->matrix.m[12 + c] * 100.0f;
        e.low[c] = t + min[c];
        e.high[c] = t + max[c];
    }
    return e;
}

// A mesh without an index buffer counts as 0 and uses up none of a window's WINDOW_INDICES.
int indexCountOf(render::Mesh* mesh) {
    render::IndexBuffer* indices = mesh->getIndexBuffer(0);
    return indices ? indices->getIndexCount() : 0;
}

} // namespace

Level::Level()
    : currentPart(0), grassStart(0), boneStart(0), startPosition(0.0f, 0.0f, 0.0f), mapHeader(0),
      loadedLevel(-1) {
    // The ten sprites share this appearance and the one bones.png texture and differ in their
    // crops, so a change to the blending here reaches all of them.
    core::Ref<render::Appearance> appearance = new ("Level::Level", __LINE__) render::Appearance();
    core::Ref<render::CompositingMode> compositing = new ("Level::Level", __LINE__) render::CompositingMode();
    compositing->setBlending(render::CompositingMode::ALPHA);
    compositing->setAlphaThreshold(0.04f);
    appearance->compositingMode = compositing;
    core::Ref<render::Texture2D> texture = LoadSpriteTexture(core::String("Misc/bones.png"));

    // Pairs a member reference with its rectangle in the texture; the loop below fills the members
    // through the pointer.
    struct Crop {
        core::Ref<render::Sprite3D>* sprite;
        int x, y, width, height;
    };
    const Crop crops[] = {
        {&boneSprite, 0, 0, 64, 64},         {&goldenBoneSprite, 0, 128, 96, 64},
        {&boneShadowSprite, 0, 64, 64, 32},  {&dogShadowSprite, 64, 64, 64, 64},
        {&sparkleSprite, 0, 96, 32, 32},     {&smokeSprite, 32, 96, 32, 32},
        {&grassSprites[0], 128, 32, 64, 32}, {&grassSprites[1], 192, 32, 64, 32},
        {&grassSprites[2], 128, 64, 64, 32}, {&grassSprites[3], 192, 64, 64, 32},
    };
    for (const Crop& crop : crops) {
        core::Ref<render::Sprite3D> sprite =
            new ("Level::Level", __LINE__) render::Sprite3D(appearance, texture);
        sprite->setScale(0.015f, 0.015f, 0.015f);
        cut(sprite, crop.x, crop.y, crop.width, crop.height);
        *crop.sprite = sprite;
    }
    // The obstacle slots, 0x5E to 0x66, are set by LoadTheme, anew for each level it loads.
    BlockMeshes::Prototypes(prototypes);
}

Level::~Level() {
    for (int i = PROTOTYPE_COUNT - 1; i >= 0; --i)
        prototypes[i] = nullptr;
    grass.clear();
    sparkles.clear();
    bones.clear();
    for (int i = 3; i >= 0; --i)
        grassSprites[i] = nullptr;
    smokeSprite = nullptr;
    sparkleSprite = nullptr;
    dogShadowSprite = nullptr;
    boneShadowSprite = nullptr;
    goldenBoneSprite = nullptr;
    boneSprite = nullptr;
    appearances.clear();
    parts.clear();
    boxes.clear();
    // The world goes last, after the prototypes and boxes that took meshes from it.
    obstacleWorld = nullptr;
}

// Positions outside the grid read as empty, so callers can pass what truncate returns unchecked,
// INT_MIN included.
unsigned char Level::GetCell(int x, int y, int z) const {
    if (x < 0 || x >= WIDTH || y < 0 || y >= HEIGHT || z < 0 || z >= LENGTH)
        return CELL_EMPTY;
    // z runs fastest, then y, then x. The cell behind in z is therefore the next byte, which
    // ReadRecords relies on for the ramps.
    return grid[(x * HEIGHT + y) * LENGTH + z];
}

void Level::PlaceShadow(slm::mat4& matrix) const {
    const float tx = matrix.m[12], ty = matrix.m[13], tz = matrix.m[14];
    const int x = truncate(tx + 0.2f);
    const int z = truncate(tz + 0.2f);
    float h = 0.0f;
    // Cells above the grid read as empty, so the scan starts at its top at most.
    int y = truncate(ty);
    if (y >= HEIGHT)
        y = HEIGHT - 1;
    for (; y >= 0; --y) {
        const unsigned char code = GetCell(x, y, z);
        if (code == CELL_SOLID)
            h = y + 1.0f;
        else if (code == CELL_SLOPE)
            h = y + frac(tz);
        else if (code == CELL_LONG_SLOPE)
            h = y + 0.5f * frac(tz + 0.5f);
        else if (code == CELL_LONG_SLOPE_TOP)
            h = y + 0.5f + 0.5f * frac(tz + 0.5f);
        else
            continue;
        // Lifts the shadow off the surface, whose plane it would otherwise share.
        h += 0.05f;
        break;
    }
    matrix = slm::translate(slm::vec3(tx, h, tz)) * slm::rotateX(-1.57f);
}

// Places a bone in the cell whose lower corner is the position: (3, 2, 40) draws it at (3.5, 2.5,
// 40.2). PlaceShadow searches the grid as it stands now, so the ground under a bone has to come
// before the bone in the map. Any kind but 0 makes the bone golden.
void Level::AddBone(const slm::vec3& position, int kind) {
    core::Ref<Bone> bone = new ("Level::AddBone", __LINE__) Bone();
    bone->matrix =
        slm::translate(position) * slm::translate(slm::vec3(0.5f, 0.5f, 0.2f)) * slm::rotateY(3.1415f);
    bone->shadowMatrix = bone->matrix;
    PlaceShadow(bone->shadowMatrix);
    bone->cellX = static_cast<short>(truncate(position.x));
    bone->cellY = static_cast<short>(truncate(position.y));
    bone->cellZ = static_cast<short>(truncate(position.z));
    bone->golden = static_cast<short>(kind);
    bone->active = true;
    // A random start from 0 to 3.13 keeps the bones from swaying in step.
    bone->spinPhase = (std::rand() % 314) / 100.0f;
    bones.push_back(bone);
}

// Merges the boxes, in list order, into overlapping windows with one Part each. A window grows
// until it reaches WINDOW_INDICES or until a box would leave the 16-bit range. If the first window
// takes boxes 0 to 79 and more follow, the second starts at box 10, so the two parts share boxes
// 10 to 79. Needs appearances to be set already, and empties boxes at the end.
void Level::CreateParts() {
    core::Ref<Primitives> builder = new ("Level::CreateParts", __LINE__) Primitives();
    const int count = boxes.size;
    // Six values a box: its lowest, then its highest merged position on each axis.
    core::Vector<float> extents;
    for (int b = 0; b < count; ++b) {
        const Extent e = extentOf(boxes[b]);
        for (int c = 0; c < 3; ++c)
            extents.push_back(e.low[c]);
        for (int c = 0; c < 3; ++c)
            extents.push_back(e.high[c]);
    }

    int i = 0;
    while (i < count) {
        core::Ref<Part> part = new ("Level::CreateParts", __LINE__) Part();
        const int first = i;
        int indices = 0;
        int added = 0;
        // The window's positions relative to the level origin, to keep every merged
        // value within 16 bits of the window's last box, its reference.
        Extent window;
        for (int c = 0; c < 3; ++c) {
            window.low[c] = extents[6 * i + c];
            window.high[c] = extents[6 * i + 3 + c];
        }
        do {
            Extent next;
            for (int c = 0; c < 3; ++c) {
                next.low[c] = extents[6 * i + c];
                next.high[c] = extents[6 * i + 3 + c];
            }
            // The first box is taken without the test, so a window holds at least one box and the
            // outer loop moves on.
            if (added > 0) {
                bool fits = true;
                for (int c = 0; c < 3; ++c) {
                    const float low = next.low[c] < window.low[c] ? next.low[c] : window.low[c];
                    const float high = next.high[c] > window.high[c] ? next.high[c] : window.high[c];
                    // If taken, this box becomes the window's last and so its reference, hence the
                    // range is measured from it. With the window's low end at z = 0 and a box at z
                    // = 400, 0 - 40000 is below -32768 and the window closes before that box.
                    const float origin = boxes[i]->matrix.m[12 + c] * 100.0f;
                    if (low - origin < -32768.0f || high - origin > 32767.0f)
                        fits = false;
                }
                if (!fits)
                    break;
            }
            for (int c = 0; c < 3; ++c) {
                window.low[c] = next.low[c] < window.low[c] ? next.low[c] : window.low[c];
                window.high[c] = next.high[c] > window.high[c] ? next.high[c] : window.high[c];
            }
            indices += indexCountOf(boxes[i]->mesh);
            ++i;
            ++added;
        } while (indices < WINDOW_INDICES && i < count);
        // i stands one past the last accepted box, after the break as well, so this must be read
        // before i is moved back.
        Box* reference = boxes[i - 1];
        if (i < count) {
            // The next window starts an eighth of this one further on, and always moves.
            const int step = added / 8 > 0 ? added / 8 : 1;
            i = first + step;
        }

        // Builds one mesh for each appearance used in the window. Vertices are stored in
        // hundredths relative to the reference: a box at z = 40 with the reference at z = 100 is
        // offset by -6000. The 0.01 passed to GetMesh and the reference's matrix bring them back
        // to level positions.
        for (int a = 0; a < APPEARANCE_COUNT; ++a) {
            const bool loaded = a == 5;
            bool any = false;
            for (int b = first; b < first + added; ++b) {
                Box* box = boxes[b];
                if (box->appearanceIndex != a)
                    continue;
                any = true;
                builder->AddMesh(box->mesh, (box->matrix.m[12] - reference->matrix.m[12]) * 100.0f,
                                 (box->matrix.m[13] - reference->matrix.m[13]) * 100.0f,
                                 (box->matrix.m[14] - reference->matrix.m[14]) * 100.0f,
                                 loaded ? 100.0f : 1.0f, loaded);
            }
            if (any) {
                core::Ref<render::Mesh> mesh = builder->GetMesh(0.01f, loaded);
                if (mesh) {
                    mesh->setTransform(reference->matrix);
                    part->New(mesh);
                    if (a < appearances.size)
                        mesh->setAppearance(0, appearances[a]);
                }
            }
            // The builder serves all the meshes; left full, it would carry this geometry into the
            // next appearance.
            builder->positions.setSize(0);
            builder->texCoords.setSize(0);
            builder->normals.setSize(0);
        }
        parts.push_back(part);
    }

    // Each part takes over its successor's switchZ and the last keeps its own: 10, 20, 30 become
    // 20, 30, 30. Going upwards reads each value before it is overwritten.
    for (int p = 0; p + 1 < parts.size; ++p)
        parts[p]->switchZ = parts[p + 1]->switchZ;
    boxes.clear();
}

// Draws one frame and collects the bone in the dog's cell, changing speed, speedCap and
// boneCollected in place. boneCollected is only ever set to true here, so clearing it is up to the
// caller.
void Level::Render(float frames, const slm::vec3& p, float& speed, float& speedCap, bool& boneCollected) {
    // The Part.
    if (parts.size > 0 && currentPart >= 0 && currentPart < parts.size && parts[currentPart]->active) {
        // The next part becomes active before the draw below, so it already shows in this frame.
        // The index stops at the last part: of 5 parts, 3 leads to 4 and 4 stays 4.
        if (parts[currentPart]->Update(p)) {
            currentPart = currentPart + 1 < parts.size - 1 ? currentPart + 1 : parts.size - 1;
            parts[currentPart]->active = true;
        }
        parts[currentPart]->Render();
    }

    // The grass near the dog.
    for (int i = grassStart; i < grassStart + GRASS_WINDOW && i < grass.size; ++i) {
        Grass* tuft = grass[i];
        // A tuft more than 7 units behind the dog moves grassStart on, and the loop's end with it;
        // one 60 or more units ahead is left undrawn.
        const float gz = tuft->matrix.m[14];
        if (gz < p.z - 7.0f)
            ++grassStart;
        else if (gz < p.z + 60.0f)
            draw(grassSprites[tuft->variant & 3], tuft->matrix);
    }

    // The bones.
    core::Vector<bool>* collected = nullptr;
    // Without an entry for this level collected stays null: golden bones can still be picked up,
    // but no mark is kept.
    if (levelInfo && loadedLevel >= 0 && loadedLevel < levelInfo->goldenBones.size)
        collected = &levelInfo->goldenBones[loadedLevel].collected;
    // Numbers the golden bones in list order, as the index into the marks. That is why the loop
    // starts at bone 0 and not at boneStart: bones already done must be counted too, or the later
    // marks would shift.
    int g = 0;
    for (int i = 0; i < boneStart + GameSettings::boneWindow && i < bones.size; ++i) {
        Bone* bone = bones[i];
        if (bone->active && i >= boneStart) {
            bone->spinPhase += frames * 0.07f;
            // The dog's cell, with 0.4 added before the cut: x = 2.7 gives 3.1 and cell 3, x = 2.5
            // gives 2.9 and cell 2.
            const int cx = truncate(p.x + 0.4f), cy = truncate(p.y + 0.4f), cz = truncate(p.z + 0.4f);
            const bool marked = collected && g < collected->size && (*collected)[g];
            // cz can be INT_MIN, so the comparisons are made in 64 bits; cz - 4 would overflow an
            // int.
            if (bone->cellZ >= static_cast<long long>(cz) + 60) {
                // Too far ahead.
            } else if (bone->cellX == cx && bone->cellY == cy && bone->cellZ == cz) {
                speed *= SPEED_BONUS;
                speedCap *= SPEED_BONUS;
                bone->active = false;
                boneCollected = true;
                // Tested before the remainder, because a remainder by 0 is undefined. With 2 and 2
                // the count is 2 or 3, and it is cut to the size of the pool.
                const int random = GameSettings::sparkleCountRandom;
                int n = (random > 0 ? std::rand() % random : 0) + GameSettings::sparkleCountMin;
                if (n > sparkles.size)
                    n = sparkles.size;
                // Takes the sparkles from the front of the pool, so a bone collected soon after
                // another restarts those still in flight.
                for (int s = 0; s < n; ++s) {
                    Sparkle* sparkle = sparkles[s];
                    sparkle->life = 1.0f;
                    sparkle->active = true;
                    // Each offset lies between -0.40 and 0.39 and is applied in the bone's own
                    // turned frame.
                    const float dz = (std::rand() % 80 - 40) / 100.0f;
                    const float dy = (std::rand() % 80 - 40) / 100.0f;
                    const float dx = (std::rand() % 80 - 40) / 100.0f;
                    sparkle->matrix = bone->matrix * slm::translate(slm::vec3(dx, dy, dz));
                }
                ++boneStart;
                if (bone->golden) {
                    if (collected && g < collected->size)
                        (*collected)[g] = true;
                    play(goldenBoneSound);
                } else {
                    play(boneSound);
                }
            } else if (bone->cellZ < static_cast<long long>(cz) - 4) {
                // More than 4 cells behind the dog, the bone is out of play until Reset or a new
                // load.
                bone->active = false;
                ++boneStart;
            } else {
                // Sways up to 0.3 radians, about 17 degrees, to either side.
                const slm::mat4 sway = bone->matrix * slm::rotateZ(0.3f * std::cos(bone->spinPhase));
                if (bone->golden) {
                    // A golden bone whose mark was already set is drawn in another colour. The
                    // golden bones share this sprite, so the colour is set back after the draw.
                    if (marked)
                        goldenBoneSprite->setColor(0xFFFFFF88u);
                    draw(goldenBoneSprite, sway);
                    goldenBoneSprite->setColor(0xFFFFFFFFu);
                } else {
                    draw(boneSprite, sway);
                }
                draw(boneShadowSprite, bone->shadowMatrix);
            }
        }
        if (bone->golden)
            ++g;
    }

    // The sparkles.
    for (int s = 0; s < sparkles.size; ++s)
        if (sparkles[s]->active)
            sparkles[s]->Render(sparkleSprite, frames);
}

// Prepares another run of the loaded level: the first part alone is active, all bones are back and
// no sparkle flies. LoadLevel doesn't do this for a level that is already loaded. The golden-bone
// marks stay as they are.
void Level::Reset() {
    currentPart = 0;
    for (int p = 0; p < parts.size; ++p) {
        parts[p]->active = false;
        for (int m = 0; m < parts[p]->meshes.size; ++m)
            parts[p]->meshes[m]->visible = true;
    }
    if (parts.size > 0)
        parts[0]->active = true;
    boneStart = 0;
    grassStart = 0;
    for (int b = 0; b < bones.size; ++b)
        bones[b]->active = true;
    for (int s = 0; s < sparkles.size; ++s)
        sparkles[s]->active = false;
}

// Loads the 0-based level, so level 0 reads Levels/level1.map. If that level is already loaded,
// only the timer flag and the music are renewed. Problems in the catalogue, the theme, the scene
// or the map's start record end in an IOException. loadedLevel is set only after CreateParts, so
// the next call after a failed load reads everything again.
void Level::LoadLevel(int level) {
    GameSettings::levelTimerReset = 1;
    const core::String mapName =
        core::String("Levels/level") + core::String(level + 1) + core::String(".map");
    // Thrown before anything of the level is touched, so the one loaded now stays usable.
    if (!levelInfo || level < 0 || level >= levelInfo->themes.size)
        throw core::IOException("The level is not in the level catalogue", mapName);
    const int theme = levelInfo->themes[level];
    if (level == loadedLevel) {
        PlayThemeSong(theme);
        return;
    }
    // Whatever fails from here on leaves no level taken for loaded.
    loadedLevel = -1;
    if (theme < 1 || theme > THEME_COUNT)
        throw core::IOException("The level's theme is not one of 1 to 5", themeFolder(theme));

    core::Ref<core::Stream> stream;
    core::FileSystem::get()->openFile(stream, mapName, 0);
    core::Ref<core::DataIO> reader = new ("Level::LoadLevel", __LINE__)
        core::DataIO(stream, static_cast<unsigned int>(stream->getRemaining()));
    short header = 0;
    int count = 0;
    reader->readInt16(header);
    reader->readInt32(count);
    mapHeader = header;

    core::Vector<core::Ref<render::Appearance>> themeAppearances;
    // Has to run before ReadRecords, which builds boxes from the obstacle prototypes loaded here.
    LoadTheme(theme, themeAppearances);

    boxes.clear();
    for (unsigned char& cell : grid)
        cell = CELL_EMPTY;
    bones.clear();
    grass.clear();
    grassStart = 0;
    ReadRecords(*reader, count, theme, mapName);

    CutGrassSprites(theme);
    boneStart = 0;
    int golden = 0;
    for (int b = 0; b < bones.size; ++b) {
        bones[b]->active = true;
        if (bones[b]->golden)
            ++golden;
    }
    if (level < levelInfo->goldenBones.size) {
        core::Vector<bool>& collected = levelInfo->goldenBones[level].collected;
        // Only adds marks and never resets one: with 3 marks stored and 5 golden bones in the map,
        // two false ones are appended.
        while (collected.size < golden)
            collected.push_back(false);
    }
    appearances = themeAppearances;
    sparkles.clear();
    // The pool covers the largest burst Render can ask for: with 2 and 2 it holds 4, and a bone
    // needs at most 3.
    for (int s = 0; s < GameSettings::sparkleCountMin + GameSettings::sparkleCountRandom; ++s)
        sparkles.push_back(new ("Level::LoadLevel", __LINE__) Sparkle());
    parts.clear();
    currentPart = 0;
    CreateParts();
    if (parts.size > 0)
        parts[0]->active = true;
    loadedLevel = static_cast<short>(level);

    reader = nullptr;
    stream->close();
    stream = nullptr;
    PlayThemeSong(theme);
}

// Loads the theme's obstacle scene and its textures. The order of both is a contract: child i of
// the scene becomes the prototype of type 0x5E + i, and position in themeAppearances is the
// appearance index that typeInfo hands out. The prototypes are replaced directly, while the
// appearances go to the caller's list.
void Level::LoadTheme(int theme, core::Vector<core::Ref<render::Appearance>>& themeAppearances) {
    const core::String folder = themeFolder(theme);
    const core::String sceneName = folder + core::String("/Obstacles.m3g");
    obstacleWorld = LoadWorld(sceneName);
    if (!obstacleWorld)
        throw core::IOException("The obstacle scene holds no World", sceneName);
    for (int i = 0; i < OBSTACLE_COUNT; ++i) {
        prototypes[FIRST_OBSTACLE_TYPE + i] = GetChildMesh(obstacleWorld, i);
        if (!prototypes[FIRST_OBSTACLE_TYPE + i])
            throw core::IOException("The obstacle scene needs nine meshes as its first children", sceneName);
    }
    struct Texture {
        const char* file;
        bool blended;
        float alphaThreshold;
        bool clampS;
        bool clampT;
    };
    // Appearance indices 0 to 4, in this order; a row moved here would retexture the boxes of
    // other types.
    const Texture textures[5] = {{"/ground2.png", false, 0.0f, false, false},
                                 {"/ground.png", true, 0.0f, false, true},
                                 {"/dirt.png", false, 0.0f, false, false},
                                 {"/rock.png", true, 0.8f, false, false},
                                 {"/decorations.png", true, 0.2f, true, true}};
    for (const Texture& t : textures)
        themeAppearances.push_back(Primitives::LoadTexture(folder + core::String(t.file), t.blended,
                                                           t.alphaThreshold, t.clampS, t.clampT));
    // Index 5, taken from the first obstacle mesh and used for the boxes of all obstacle models.
    themeAppearances.push_back(Primitives::GetTexture(prototypes[FIRST_OBSTACLE_TYPE], 0.2f));
}

// Reads count records of 8 bytes each: type, x, y, a 16-bit z and the three sizes. Each may add a
// box or a bone and fill its extent in the grid. Where records overlap, the later one overwrites
// the cells, so their order in the map matters.
void Level::ReadRecords(core::DataIO& reader, int count, int theme, const core::String& mapName) {
    bool hasStart = false;
    for (int r = 0; r < count; ++r) {
        unsigned char type = 0, x = 0, y = 0, sx = 0, sy = 0, sz = 0;
        short z = 0;
        reader.readByte(type);
        reader.readByte(x);
        reader.readByte(y);
        reader.readInt16(z);
        reader.readByte(sx);
        reader.readByte(sy);
        reader.readByte(sz);
        // Tested after the whole record is read, so skipping it leaves the reader at the next one.
        if (x >= WIDTH)
            continue;
        const TypeInfo info = typeInfo(type);
        const slm::vec3 position(x, y, z);
        int code = info.code;
        switch (info.build) {
        case NOTHING:
            core::Debug::log(2, "Level::LoadLevel: %s: record %d has the type 0x%02X, which builds nothing\n",
                             mapName.c_str(), r, type);
            continue;
        case SIZED:
            boxes.push_back(new ("Level::LoadLevel", __LINE__) Box(
                BlockMeshes::Sized(type, sx, sy, sz), slm::translate(position), info.appearance));
            break;
        case PROTOTYPE:
            boxes.push_back(new ("Level::LoadLevel", __LINE__)
                                Box(prototypes[info.prototype], slm::translate(position), info.appearance));
            break;
        case START_OR_FINISH:
            // The start leaves code at -1 and so writes no cells; of several start records the
            // last one counts. A finish gets no box, only cells.
            if (z < FIRST_FINISH_Z) {
                startPosition = position;
                hasStart = true;
            } else {
                code = CELL_FINISH;
            }
            break;
        case BONE:
        case GOLDEN_BONE:
            AddBone(position, info.build == GOLDEN_BONE ? 1 : 0);
            break;
        }
        if (code < 0)
            continue;
        // Only the cells inside the grid.
        const int iEnd = x + sx < WIDTH ? x + sx : WIDTH;
        const int jEnd = y + sy < HEIGHT ? y + sy : HEIGHT;
        // Clips the extent instead of refusing it: z = -2 with sz = 5 fills cells 0 to 2. A size
        // of 0 on any axis fills nothing.
        const int kBegin = z > 0 ? z : 0;
        const int kEnd = z + sz < LENGTH ? z + sz : LENGTH;
        for (int i = x; i < iEnd; ++i)
            for (int j = y; j < jEnd; ++j)
                for (int k = kBegin; k < kEnd; ++k) {
                    unsigned char* cell = &grid[(i * HEIGHT + j) * LENGTH + k];
                    *cell = static_cast<unsigned char>(code);
                    // A ramp one cell long at z = 10 writes its code to cell 10 and the second
                    // code to cell 11, unless that lies past the grid's end.
                    if (info.behind >= 0 && k + 1 < LENGTH)
                        cell[1] = static_cast<unsigned char>(info.behind);
                    if (code == CELL_SOLID) {
                        // One chance in 40 for a tuft on each cell of type 0x01. The number is
                        // drawn for the other solid types too, so they also advance the std::rand
                        // sequence.
                        const int draw = std::rand() % 40;
                        if (draw == 5 && type == 0x01)
                            GrowGrass(i, j, k, theme);
                    }
                }
    }
    if (!hasStart)
        throw core::IOException("The level map has no start record", mapName);
}

// Puts a tuft on top of cell (i, j, k), whose upper face is at j + 1. Themes 1 and 2 get an
// upright sprite turned by -0.3925 to 0.39 radians; theme 3 gets one lying flat, 0.01 above the
// face, turned by 0 to 3.13. Other themes grow none.
void Level::GrowGrass(int i, int j, int k, int theme) {
    slm::mat4 matrix;
    if (theme < 3) {
        const float a = (std::rand() % 314 - 157) / 400.0f;
        matrix =
            slm::translate(slm::vec3(i + 0.25f, j + 1.23f, k + 0.5f)) * slm::rotateY(3.14f) * slm::rotateY(a);
    } else if (theme == 3) {
        const float b = (std::rand() % 314) / 100.0f;
        matrix = slm::translate(slm::vec3(i + 0.25f, j + 1.01f, k + 0.5f)) * slm::rotateX(-1.57f) *
                 slm::rotateZ(b);
    } else {
        return;
    }
    grass.push_back(new ("Level::LoadLevel", __LINE__) Grass(matrix));
}

// Recuts the four shared grass sprites for the theme; a row holds x, y, width and height for each
// Grass variant. Themes 4 and 5 fall into the third row as well, which doesn't show because
// GrowGrass adds no tufts for them.
void Level::CutGrassSprites(int theme) {
    static const int crops[3][4][4] = {
        {{128, 32, 64, 32}, {192, 32, 64, 32}, {128, 64, 64, 32}, {192, 64, 64, 32}},
        {{128, 32, 64, 32}, {192, 32, 64, 32}, {128, 96, 64, 32}, {192, 96, 64, 32}},
        {{128, 0, 32, 32}, {128, 128, 64, 64}, {192, 128, 64, 64}, {128, 0, 32, 32}},
    };
    const int row = theme == 1 ? 0 : theme == 2 ? 1 : 2;
    for (int v = 0; v < 4; ++v)
        cut(grassSprites[v], crops[row][v][0], crops[row][v][1], crops[row][v][2], crops[row][v][3]);
}

// Stops the running music first, so a theme without a song stays silent. Theme 1 plays song 0,
// theme 5 song 4.
void Level::PlayThemeSong(int theme) {
    Assets::StopMusic();
    if (theme >= 1 && theme <= THEME_COUNT && songs[theme - 1])
        songs[theme - 1]->play2d(true);
}
