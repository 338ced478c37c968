/*
 * Builds small game media, both in memory and on disk: framed PNG textures, cube meshes, an m3g
 * obstacle scene and binary level maps. Face tables are expanded into vertex arrays and a mesh,
 * the scene builder places such meshes in a world, and the theme writer serialises that world next
 * to its textures. Meshes are built against the renderer held in core::engineGlobals, so that must
 * be set before a textured cube, a scene or a theme is made. Map bytes are only returned; storing
 * them is left to the caller, for example through writeFile.
 */
#include "LevelMedia.h"

#include "common/PngWriter.h"
#include "core/EngineGlobals.h"
#include "m3g/M3GFileWriter.h"
#include "render/Appearance.h"
#include "render/Graphics3D.h"
#include "render/Image2D.h"
#include "render/Mesh.h"
#include "render/Texture2D.h"
#include "render/TriangleListArray.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"

#include <filesystem>
#include <fstream>

namespace level_media {

namespace {

// Low byte first, whatever the host's own byte order. Bits above the lowest 16 are dropped, and
// negatives come out as two's complement: -2 gives FE FF.
void put16(std::string& out, int value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// The low half goes first, so 0x12345678 becomes 78 56 34 12.
void put32(std::string& out, int value) {
    put16(out, value & 0xFFFF);
    put16(out, (value >> 16) & 0xFFFF);
}

// A square of one colour with a darker frame, so a block face shows its cells.
std::vector<unsigned char> texturePng(unsigned int rgba, int side) {
    std::vector<unsigned char> pixels(static_cast<size_t>(side * side * 4));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool frame = x == 0 || y == 0 || x == side - 1 || y == side - 1;
            unsigned char* p = &pixels[static_cast<size_t>((y * side + x) * 4)];
            for (int c = 0; c < 3; ++c) {
                // Red sits in the top byte, hence shifts of 24, 16 and 8. 0x40C040FF gives 64,
                // 192, 64 inside and 32, 96, 32 on the frame; alpha is not halved, so the frame is
                // as opaque as the rest.
                const int value = (rgba >> (24 - 8 * c)) & 0xFF;
                p[c] = static_cast<unsigned char>(frame ? value / 2 : value);
            }
            p[3] = static_cast<unsigned char>(rgba & 0xFF);
        }
    std::vector<unsigned char> png;
    tools::encodePng(side, side, 4, pixels.data(), png);
    return png;
}

// The 2 is the size of a component in bytes. Only a bare pointer reaches set, so values must hold
// vertices * components entries: 72 for 24 positions, 48 for 24 texture coordinates.
core::Ref<render::VertexArray> shorts(int vertices, int components, const std::vector<short>& values) {
    core::Ref<render::VertexArray> array = new render::VertexArray(vertices, components, 2, 0);
    array->set(vertices, values.data());
    return array;
}

} // namespace

core::Ref<render::Mesh> cubeMesh(bool textured, int height) {
    // Four vertices a face, so every face has its own normal.
    static const short faces[6][4][3] = {
        {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}, {0, 100, 100}}, // +z
        {{100, 0, 0}, {0, 0, 0}, {0, 100, 0}, {100, 100, 0}},         // -z
        {{100, 0, 100}, {100, 0, 0}, {100, 100, 0}, {100, 100, 100}}, // +x
        {{0, 0, 0}, {0, 0, 100}, {0, 100, 100}, {0, 100, 0}},         // -x
        {{0, 100, 100}, {100, 100, 100}, {100, 100, 0}, {0, 100, 0}}, // +y
        {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}},         // -y
    };
    static const short normals[6][3] = {{0, 0, 127},  {0, 0, -127}, {127, 0, 0},
                                        {-127, 0, 0}, {0, 127, 0},  {0, -127, 0}};
    std::vector<short> positions, normalValues, texCoords;
    std::vector<unsigned short> indices;
    for (int f = 0; f < 6; ++f) {
        for (int v = 0; v < 4; ++v) {
            for (int c = 0; c < 3; ++c) {
                // A nonzero y in the table marks a top corner and is replaced by height. Height 10
                // at scale 0.01 puts the top at 0.1. The normals need no change because the sides
                // stay upright.
                positions.push_back(c == 1 && faces[f][v][c] ? static_cast<short>(height) : faces[f][v][c]);
                normalValues.push_back(normals[f][c]);
            }
            // Corners 0 to 3 get (0,0), (1,0), (1,1) and (0,1), so each face spans the whole
            // texture once.
            texCoords.push_back(v == 1 || v == 2 ? 1 : 0);
            texCoords.push_back(v >= 2 ? 1 : 0);
        }
        // Face 2 starts at vertex 8 and yields the triangles 8, 9, 10 and 8, 10, 11. The table
        // lists corners counter-clockwise as seen from outside, and an edited face must keep that
        // order to go on facing outwards.
        const unsigned short base = static_cast<unsigned short>(f * 4);
        for (unsigned short i : {0, 1, 2, 0, 2, 3})
            indices.push_back(static_cast<unsigned short>(base + i));
    }
    render::Graphics3D* graphics = core::engineGlobals->graphics3D;
    core::Ref<render::VertexBuffer> buffer =
        new render::VertexBuffer(graphics, render::VertexBuffer::USAGE_STATIC);
    buffer->setPositions(shorts(24, 3, positions), 0.01f, nullptr);
    buffer->setNormals(shorts(24, 3, normalValues));
    buffer->setTexCoords(0, shorts(24, 2, texCoords), 1.0f, nullptr);
    core::Ref<render::TriangleListArray> list =
        new render::TriangleListArray(static_cast<int>(indices.size()), indices.data(), 0);
    core::Ref<render::Mesh> mesh = new render::Mesh(buffer, list);
    core::Ref<render::Appearance> look = new render::Appearance();
    if (textured) {
        std::vector<unsigned char> pixels(4 * 4 * 4, 0xC0);
        core::Ref<render::Image2D> image = new render::Image2D(render::Image2D::RGBA, 4, 4, pixels.data());
        core::Ref<render::Texture2D> texture = graphics->createNewTexture(false, render::Image2D::RGBA, 0, 0);
        texture->setImage(image);
        look->setTexture(0, texture);
    }
    mesh->setAppearance(0, look);
    return mesh;
}

std::string mapBytes(const std::vector<MapRecord>& records, int count, int header) {
    std::string out;
    put16(out, header);
    // Only the sentinel is replaced by the real number of records. Any other count, even 0 or a
    // negative one, is written as given, so a map can announce more or fewer records than it
    // holds.
    put32(out, count == RECORD_COUNT ? static_cast<int>(records.size()) : count);
    for (const MapRecord& r : records) {
        // z takes two bytes and the other six fields one each, which makes the 8 bytes; a one-byte
        // field keeps only its low 8 bits, so 256 is stored as 0.
        out.push_back(static_cast<char>(r.type));
        out.push_back(static_cast<char>(r.x));
        out.push_back(static_cast<char>(r.y));
        put16(out, r.z);
        out.push_back(static_cast<char>(r.sx));
        out.push_back(static_cast<char>(r.sy));
        out.push_back(static_cast<char>(r.sz));
    }
    return out;
}

core::Ref<render::World> obstacleScene(int meshes) {
    core::Ref<render::World> world = new render::World();
    for (int i = 0; i < meshes; ++i) {
        // The differing heights identify each mesh after a round trip: nine meshes get heights 10
        // to 90. Moving each by its index along x stands the one-wide cubes side by side.
        core::Ref<render::Mesh> mesh = cubeMesh(i == 0, (i + 1) * 10);
        mesh->setTranslation(static_cast<float>(i), 0.0f, 0.0f);
        world->addChild(mesh);
    }
    return world;
}

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Binary mode keeps bytes that look like newlines from being translated on Windows. An
    // existing file is replaced, and the temporary stream closes at the end of the statement, so
    // the file can be read straight afterwards.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeFile(const std::string& path, const std::string& bytes) {
    writeFile(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

void writeTheme(const std::string& media, int theme, int obstacleMeshes) {
    const std::string folder = media + "Themes/Theme" + std::to_string(theme) + "/";
    // Names and colours are paired by index, so both lists must change together.
    const char* files[5] = {"ground2.png", "ground.png", "dirt.png", "rock.png", "decorations.png"};
    const unsigned int colours[5] = {0x40C040FF, 0x308030FF, 0x806040FF, 0x808080FF, 0xE0E040FF};
    for (int i = 0; i < 5; ++i)
        writeFile(folder + files[i], texturePng(colours[i], 8));
    core::Ref<render::World> scene = obstacleScene(obstacleMeshes);
    writeFile(folder + "Obstacles.m3g", m3g::M3GFileWriter::write(scene));
}

void writeSpriteSheet(const std::string& media) {
    writeFile(media + "Misc/bones.png", texturePng(0xFFFFFFFF, 256));
}

} // namespace level_media
