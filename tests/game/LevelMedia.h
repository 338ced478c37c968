#pragma once

// What a level needs from the media folders, made in code: small theme textures, an
// obstacle scene of nine textured cubes written through the scene-file framing, a
// sprite sheet for "Misc/bones.png", and level maps from their records.

#include "core/Ref.h"
#include "render/Mesh.h"
#include "render/World.h"

#include <cstdint>
#include <string>
#include <vector>

namespace level_media {

struct MapRecord {
    int type;
    int x, y, z;
    int sx, sy, sz;
};

// The bytes of a level map: the header, the count (by default the number of records),
// then the records (all fields little-endian; each record 8 bytes).
const int RECORD_COUNT = -2147483647 - 1;
std::string mapBytes(const std::vector<MapRecord>& records, int count = RECORD_COUNT, int header = 0);

// A cube in cell units, one cell wide and deep and height hundredths of a cell high: 16-bit positions at
// scale 0.01, normals, 2-component texture coordinates in unit 0, one triangle list; with an appearance that
// has a texture when textured. Made with the engine's current renderer.
core::Ref<render::Mesh> cubeMesh(bool textured, int height = 100);

// A World whose first children are the given number of cubes, mesh i (i + 1) tenths of
// a cell high, the first one's appearance with a texture. Textures come from the
// engine's current renderer.
core::Ref<render::World> obstacleScene(int meshes);

// Writes "Themes/Theme<theme>/" with its five textures and an obstacle scene of the
// given number of meshes under media (a folder path ending in "/").
void writeTheme(const std::string& media, int theme, int obstacleMeshes = 9);
// Writes "Misc/bones.png".
void writeSpriteSheet(const std::string& media);
void writeFile(const std::string& path, const std::string& bytes);
void writeFile(const std::string& path, const std::vector<unsigned char>& bytes);

} // namespace level_media
