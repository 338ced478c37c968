/*
 * Writes the records of the M3G object types field by field and combines them into sample files.
 * The record functions take references as object indices, and those come from the builder's add,
 * so a scene adds an object before whatever refers to it. Index 0 stands for no object. The scenes
 * range from a lone header to an animated world, and each is a builder that a caller can still
 * extend or build into bytes.
 */
#include "support/M3GScenes.h"

namespace movra_test {

namespace {

// The part that the mesh types share after their node fields: the vertex buffer, a count, then an
// index buffer and appearance for each submesh.
M3GRecord subMeshes(uint32_t vertexBuffer, const std::vector<M3GScenes::SubMesh>& submeshes) {
    M3GRecord r;
    r.u32(vertexBuffer).u32(static_cast<uint32_t>(submeshes.size()));
    for (const M3GScenes::SubMesh& s : submeshes)
        r.u32(s.indexBuffer).u32(s.appearance);
    return r;
}

// The node fields for an object at (x, y, z) with unit scale and no turn. Unlike nodeBase, it
// takes animation tracks and writes a component transform.
M3GRecord translated(uint32_t userID, float x, float y, float z, const std::vector<uint32_t>& tracks = {}) {
    float t[3] = {x, y, z}, s[3] = {1, 1, 1}, axis[3] = {0, 0, 1};
    return M3GRecord().object3D(userID, tracks).componentTransform(t, s, 0.0f, axis).node();
}

} // namespace

// componentCount must not be 0, as it divides the number of values: 12 values of 3 components make
// 4 vertices. The encoding is recorded but does not change how values are written, so callers pass
// them already in that form.
M3GRecord M3GScenes::vertexArray(unsigned componentSize, unsigned componentCount,
                                 const std::vector<int>& values, unsigned encoding, uint32_t userID) {
    M3GRecord r;
    r.object3D(userID).byte(componentSize).byte(componentCount).byte(encoding);
    r.u16(static_cast<unsigned>(values.size() / componentCount));
    // The mask keeps the two's complement bits: -10 in two bytes is 0xFFF6, written F6 FF. Sizes
    // other than 1 are written as two bytes.
    for (int value : values)
        componentSize == 1 ? r.byte(static_cast<unsigned>(value) & 0xFF)
                           : r.u16(static_cast<unsigned>(value) & 0xFFFF);
    return r;
}

M3GRecord M3GScenes::vertexBuffer(uint32_t positions, uint32_t normals, uint32_t colors,
                                  const std::vector<TextureCoordinates>& texCoords, float scale,
                                  const float* bias, uint32_t defaultRGBA) {
    M3GRecord r;
    // The colour is packed with red on top: 0x11223344 is written as 11 22 33 44.
    r.object3D().rgba(defaultRGBA >> 24, (defaultRGBA >> 16) & 0xFF, (defaultRGBA >> 8) & 0xFF,
                      defaultRGBA & 0xFF);
    r.u32(positions);
    // The bias has a fixed place in the record, so a null pointer still needs three zeros.
    if (bias)
        r.vec3(bias[0], bias[1], bias[2]);
    else
        r.vec3(0, 0, 0);
    // One scale serves all three axes, and a reader gets a position as value * scale + bias.
    r.f32(scale).u32(normals).u32(colors).u32(static_cast<uint32_t>(texCoords.size()));
    for (const TextureCoordinates& t : texCoords)
        r.u32(t.array).vec3(t.bias[0], t.bias[1], t.bias[2]).f32(t.scale);
    return r;
}

// The encoding sets the width of an index: 128 writes four bytes, 129 one, and other values two.
// Indices above 255 lose their high bits under 129. The strip lengths should add up to the number
// of indices.
M3GRecord M3GScenes::triangleStrips(unsigned encoding, const std::vector<uint32_t>& indices,
                                    const std::vector<uint32_t>& stripLengths, uint32_t userID) {
    M3GRecord r;
    r.object3D(userID).byte(encoding).u32(static_cast<uint32_t>(indices.size()));
    for (uint32_t index : indices) {
        if (encoding == 128)
            r.u32(index);
        else if (encoding == 129)
            r.byte(index);
        else
            r.u16(index);
    }
    return r.u32Array(stripLengths);
}

// An index of 0 leaves that part unset. The textures are listed by unit, so a 0 among them keeps
// the later ones in their places.
M3GRecord M3GScenes::appearance(unsigned layer, uint32_t compositingMode, uint32_t fog, uint32_t polygonMode,
                                uint32_t material, const std::vector<uint32_t>& textures) {
    return M3GRecord()
        .object3D()
        .byte(layer)
        .u32(compositingMode)
        .u32(fog)
        .u32(polygonMode)
        .u32(material)
        .u32Array(textures);
}

// The mesh fields without the node fields, for callers that write their own node record in front.
M3GRecord M3GScenes::meshPart(uint32_t vertexBuffer, const std::vector<SubMesh>& submeshes) {
    return subMeshes(vertexBuffer, submeshes);
}

M3GRecord M3GScenes::mesh(uint32_t vertexBuffer, const std::vector<SubMesh>& submeshes, uint32_t userID) {
    return M3GRecord().nodeBase(userID).append(subMeshes(vertexBuffer, submeshes));
}

// Extends the bytes of a plain mesh, because the skinned record begins with the same fields. Each
// reference then ties a run of vertices to a bone with an integer weight.
M3GRecord M3GScenes::skinnedMesh(uint32_t vertexBuffer, const std::vector<SubMesh>& submeshes,
                                 uint32_t skeleton, const std::vector<TransformReference>& references) {
    M3GRecord r = mesh(vertexBuffer, submeshes);
    r.u32(skeleton).u32(static_cast<uint32_t>(references.size()));
    for (const TransformReference& t : references)
        r.u32(t.node).u32(t.firstVertex).u32(t.vertexCount).i32(t.weight);
    return r;
}

// Also extends a plain mesh, here with pairs of a target vertex buffer and its float weight.
M3GRecord M3GScenes::morphingMesh(uint32_t vertexBuffer, const std::vector<SubMesh>& submeshes,
                                  const std::vector<std::pair<uint32_t, float>>& targets) {
    M3GRecord r = mesh(vertexBuffer, submeshes);
    r.u32(static_cast<uint32_t>(targets.size()));
    for (const auto& target : targets)
        r.u32(target.first).f32(target.second);
    return r;
}

// The projection byte decides what follows: 50 takes these four floats, while a camera written
// with 48 in all() takes a matrix.
M3GRecord M3GScenes::perspectiveCamera(float fovy, float aspect, float nearPlane, float farPlane) {
    return M3GRecord().nodeBase().byte(50).f32(fovy).f32(aspect).f32(nearPlane).f32(farPlane);
}

M3GRecord M3GScenes::light(unsigned mode, unsigned r, unsigned g, unsigned b, float intensity) {
    // Attenuation 1, 0, 0 means no loss with distance. The spot angle and exponent at the end are
    // present in every light record, whatever its mode.
    return M3GRecord().nodeBase().f32(1).f32(0).f32(0).rgb(r, g, b).byte(mode).f32(intensity).f32(45).f32(0);
}

M3GRecord M3GScenes::group(const std::vector<uint32_t>& children, uint32_t userID) {
    return M3GRecord().nodeBase(userID).u32Array(children);
}

// A world is a group with two more references. Naming the camera here does not make it a child, so
// callers list it among the children as well.
M3GRecord M3GScenes::world(const std::vector<uint32_t>& children, uint32_t camera, uint32_t background) {
    return group(children).u32(camera).u32(background);
}

M3GRecord M3GScenes::background(uint32_t image, uint32_t rgba) {
    M3GRecord r;
    r.object3D().rgba(rgba >> 24, (rgba >> 16) & 0xFF, (rgba >> 8) & 0xFF, rgba & 0xFF).u32(image);
    // The two image modes and the four crop values all differ, so a reader that swaps fields gives
    // a visibly different result. The flags enable clearing of depth and colour.
    return r.byte(32).byte(33).i32(1).i32(2).i32(3).i32(4).boolean(true).boolean(true);
}

M3GRecord M3GScenes::compositingMode(unsigned blending, unsigned alphaThreshold) {
    M3GRecord r;
    // Depth test, depth write and colour write are on, alpha write is off. The floats on the next
    // line are the depth offset's factor and units.
    r.object3D().boolean(true).boolean(true).boolean(true).boolean(false).byte(blending).byte(alphaThreshold);
    return r.f32(0.5f).f32(2.0f);
}

M3GRecord M3GScenes::linearFog(float nearDistance, float farDistance) {
    // The mode byte decides the fields after it: 81 is followed by two distances, while the second
    // fog in all() writes 80 and a single float.
    return M3GRecord().object3D().rgb(0x10, 0x20, 0x30).byte(81).f32(nearDistance).f32(farDistance);
}

// The flags are two-sided lighting, local camera lighting and perspective correction. The middle
// one differs from its neighbours.
M3GRecord M3GScenes::polygonMode(unsigned culling, unsigned shading, unsigned winding) {
    return M3GRecord()
        .object3D()
        .byte(culling)
        .byte(shading)
        .byte(winding)
        .boolean(true)
        .boolean(false)
        .boolean(true);
}

// Ambient, diffuse, emissive and specular colours in that order, and just the diffuse one has
// alpha. The final flag makes the material follow the vertex colours.
M3GRecord M3GScenes::material(uint32_t diffuseRGBA) {
    M3GRecord r;
    r.object3D().rgb(0x11, 0x22, 0x33);
    r.rgba(diffuseRGBA >> 24, (diffuseRGBA >> 16) & 0xFF, (diffuseRGBA >> 8) & 0xFF, diffuseRGBA & 0xFF);
    return r.rgb(0x01, 0x02, 0x03).rgb(0x44, 0x55, 0x66).f32(8.0f).boolean(true);
}

// The palette is written before the pixels, the reverse of the parameter order. Without a palette
// its count of 0 is still written.
M3GRecord M3GScenes::image(unsigned format, unsigned width, unsigned height, const Bytes& pixels,
                           const Bytes& palette) {
    return M3GRecord()
        .object3D()
        .byte(format)
        .boolean(false)
        .u32(width)
        .u32(height)
        .byteArray(palette)
        .byteArray(pixels);
}

// The mutable flag ends the record after the height: neither a palette nor pixels follow, not even
// as empty arrays.
M3GRecord M3GScenes::mutableImage(unsigned format, unsigned width, unsigned height) {
    return M3GRecord().object3D().byte(format).boolean(true).u32(width).u32(height);
}

// The record puts blending ahead of the wrap modes, unlike the parameters. All five are single
// bytes, so a swap would not change the length.
M3GRecord M3GScenes::texture(uint32_t image, unsigned wrapS, unsigned wrapT, unsigned blending,
                             unsigned levelFilter, unsigned imageFilter) {
    M3GRecord r;
    r.object3D().noTransform().u32(image).rgb(0x80, 0x40, 0x20);
    return r.byte(blending).byte(wrapS).byte(wrapT).byte(levelFilter).byte(imageFilter);
}

// The last two fields are the reference sequence time, a float, and the reference world time, an
// integer.
M3GRecord M3GScenes::animationController(float speed, float weight, int32_t start, int32_t end) {
    return M3GRecord().object3D().f32(speed).f32(weight).i32(start).i32(end).f32(0).i32(0);
}

M3GRecord M3GScenes::animationTrack(uint32_t sequence, uint32_t controller, unsigned property) {
    return M3GRecord().object3D().u32(sequence).u32(controller).u32(property);
}

// Times and values are separate lists: with 3 components, key 1 takes values[3] to values[5].
// There must be componentCount values for each time.
M3GRecord M3GScenes::keyframes(unsigned interpolation, unsigned repeatMode, uint32_t duration,
                               unsigned componentCount, const std::vector<uint32_t>& times,
                               const std::vector<float>& values) {
    M3GRecord r;
    r.object3D().byte(interpolation).byte(repeatMode).byte(0).u32(duration).u32(0);
    // The valid range runs from key 0 to the last key. With no times, size() - 1 would wrap
    // around, hence the check.
    r.u32(times.empty() ? 0 : static_cast<uint32_t>(times.size() - 1)).u32(componentCount);
    r.u32(static_cast<uint32_t>(times.size()));
    for (size_t k = 0; k < times.size(); ++k) {
        r.u32(times[k]);
        for (unsigned c = 0; c < componentCount; ++c)
            r.f32(values[k * componentCount + c]);
    }
    return r;
}

// A self-contained scene that uses texturing, two animation tracks, skinning, a camera and lights
// together. Objects are added from the leaves up, ending with the world.
M3GBuilder M3GScenes::animatedWorld() {
    M3GBuilder f;
    // The texture: four texels, red and green on the top row, blue and white below.
    uint32_t image =
        f.add(IMAGE2D, M3GScenes::image(99, 2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}));
    uint32_t texture = f.add(TEXTURE2D, M3GScenes::texture(image, 240, 240, 228, 208, 210));
    // The mesh slides from x 0 to x 2 over a second, its material from red to blue; both
    // hold their last key for the second second.
    uint32_t slide = f.add(KEYFRAME_SEQUENCE, keyframes(176, 192, 2000, 3, {0, 1000}, {0, 0, 0, 2, 0, 0}));
    // Both tracks use this controller, so the slide and the fade run on the same clock.
    uint32_t controller = f.add(ANIMATION_CONTROLLER, animationController());
    uint32_t slideTrack = f.add(ANIMATION_TRACK, animationTrack(slide, controller, 275));
    uint32_t fade = f.add(KEYFRAME_SEQUENCE, keyframes(176, 192, 2000, 3, {0, 1000}, {1, 0, 0, 0, 0, 1}));
    uint32_t fadeTrack = f.add(ANIMATION_TRACK, animationTrack(fade, controller, 261));
    // White emission lights the quad fully, so it shows its texels as they are.
    M3GRecord materialRecord;
    // Written by hand because material() has no place for a track and sets other colours.
    materialRecord.object3D(0, {fadeTrack}).rgb(0x33, 0x33, 0x33).rgba(255, 0, 0, 255);
    materialRecord.rgb(255, 255, 255).rgb(0, 0, 0);
    materialRecord.f32(0).boolean(false);
    uint32_t material = f.add(MATERIAL, materialRecord);
    uint32_t look = f.add(APPEARANCE, appearance(0, 0, 0, 0, material, {texture}));
    // A quad of side 2 in z = 0, texture row 0 at its top.
    uint32_t quad =
        f.add(VERTEX_ARRAY, vertexArray(2, 3, {-100, -100, 0, 100, -100, 0, -100, 100, 0, 100, 100, 0}));
    // v is 1 at the bottom vertices and 0 at the top ones, so the first row of texels lands at the
    // top.
    uint32_t uv = f.add(VERTEX_ARRAY, vertexArray(1, 2, {0, 1, 1, 1, 0, 0, 1, 0}));
    uint32_t normals = f.add(VERTEX_ARRAY, vertexArray(1, 3, {0, 0, 127, 0, 0, 127, 0, 0, 127, 0, 0, 127}));
    uint32_t quadBuffer = f.add(
        VERTEX_BUFFER, vertexBuffer(quad, normals, 0, {{uv, {0, 0, 0}, 1.0f}}, 0.01f, nullptr, 0xFFFFFFFFu));
    uint32_t quadStrip = f.add(TRIANGLE_STRIP_ARRAY, triangleStrips(130, {0, 1, 2, 3}, {4}));
    // The translation starts at 0 and is there for the slide track to drive; mesh() could not take
    // the track.
    uint32_t quadMesh =
        f.add(MESH, translated(10, 0, 0, 0, {slideTrack}).append(subMeshes(quadBuffer, {{quadStrip, look}})));
    // A bar of two bones at the left, out of the quad's way.
    uint32_t bar = f.add(VERTEX_ARRAY, vertexArray(2, 3, {-10, 0, 0, 10, 0, 0, -10, 100, 0, 10, 100, 0}));
    uint32_t barBuffer = f.add(VERTEX_BUFFER, vertexBuffer(bar, 0, 0, {}, 0.01f));
    uint32_t barStrip = f.add(TRIANGLE_STRIP_ARRAY, triangleStrips(129, {0, 1, 2, 3}, {4}));
    uint32_t plain = f.add(APPEARANCE, appearance());
    // The bones are childless groups, one at the foot of the bar and one at y = 1, level with its
    // upper vertices.
    uint32_t lower = f.add(GROUP, translated(21, 0, 0, 0).u32Array({}));
    uint32_t upper = f.add(GROUP, translated(22, 0, 1, 0).u32Array({}));
    uint32_t skeleton = f.add(GROUP, group({lower, upper}, 23));
    M3GRecord skinned = translated(24, -3, 0, 0).append(subMeshes(barBuffer, {{barStrip, plain}}));
    // Two references: the lower bone moves two vertices from 0, the upper bone two from 2, each
    // with weight 1. So turning the upper bone moves the bar's top edge alone.
    skinned.u32(skeleton).u32(2).u32(lower).u32(0).u32(2).i32(1).u32(upper).u32(2).u32(2).i32(1);
    uint32_t skin = f.add(SKINNED_MESH, skinned);
    float eye[3] = {0, 0, 5}, one[3] = {1, 1, 1}, axis[3] = {0, 1, 0};
    M3GRecord cameraRecord;
    // perspectiveCamera() has no position, so the record is written out to place the eye at z = 5.
    // A vertical angle of 60 shows about 2.9 units up and down and 5.1 to each side there, which
    // holds both the bar at x = -3 and the quad at the end of its slide.
    cameraRecord.object3D(30)
        .componentTransform(eye, one, 0, axis)
        .node()
        .byte(50)
        .f32(60)
        .f32(1280.0f / 720.0f);
    cameraRecord.f32(0.1f).f32(100);
    uint32_t camera = f.add(CAMERA, cameraRecord);
    uint32_t ambient = f.add(LIGHT, light(128, 0x40, 0x40, 0x40, 1.0f));
    uint32_t sun = f.add(LIGHT, light(129, 0xFF, 0xFF, 0xFF, 1.0f));
    // The skeleton is not listed, because it belongs to the skinned mesh. The camera appears both
    // as a child and as the active camera.
    f.add(WORLD, world({quadMesh, skin, camera, ambient, sun}, camera, 0));
    return f;
}

// Each block uses its own builder, so indices start again at 2 in each scene.
std::vector<M3GScenes::Scene> M3GScenes::all() {
    std::vector<Scene> scenes;
    scenes.push_back({"header-only", M3GBuilder()});
    {
        M3GBuilder f;
        uint32_t inner = f.add(GROUP, group({}, 1));
        f.add(GROUP, group({inner}, 2));
        // Numbering continues across sections: the first two groups are 2 and 3, and the group in
        // the compressed section is 4. The world refers to that one alone, leaving group 3 as a
        // root of its own.
        f.section(M3GBuilder::ZLIB);
        uint32_t packed = f.add(GROUP, group({}, 3));
        f.add(WORLD, world({packed}, 0, 0));
        scenes.push_back({"groups", f});
    }
    {
        M3GBuilder f;
        // The two references take indices 2 and 3, ahead of the group at 4.
        f.externalReference("missing.m3g");
        f.externalReference("textures/missing.png");
        f.add(GROUP, group());
        scenes.push_back({"external-references", f});
    }
    {
        M3GBuilder f;
        uint32_t positions = f.add(VERTEX_ARRAY, vertexArray(2, 3, {0, 0, 0, 10, 0, 0, 0, 10, 0, 10, 10, 0}));
        uint32_t normals =
            f.add(VERTEX_ARRAY, vertexArray(1, 3, {0, 0, 127, 0, 0, 127, 0, 0, 127, 0, 0, 127}));
        uint32_t colors = f.add(VERTEX_ARRAY, vertexArray(1, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9}));
        uint32_t uv = f.add(VERTEX_ARRAY, vertexArray(2, 2, {0, 0, 1, 0, 0, 1, 1, 1}, 1));
        float bias[3] = {1, 2, 3};
        uint32_t buffer = f.add(
            VERTEX_BUFFER, vertexBuffer(positions, normals, colors, {{uv, {0, 0, 0}, 0.5f}}, 0.1f, bias));
        uint32_t second = f.add(VERTEX_BUFFER, vertexBuffer(positions, 0, colors));
        // Seven indices split into strips of 3 and 4. The next buffer holds one strip in four-byte
        // indices, so the mesh mixes both widths.
        uint32_t strips = f.add(TRIANGLE_STRIP_ARRAY, triangleStrips(129, {0, 1, 2, 1, 2, 3, 0}, {3, 4}));
        uint32_t wide = f.add(TRIANGLE_STRIP_ARRAY, triangleStrips(128, {0, 1, 2, 3}, {4}));
        uint32_t look = f.add(APPEARANCE, appearance());
        f.add(MESH, mesh(buffer, {{strips, look}, {wide, look}}, 5));
        uint32_t target = f.add(VERTEX_BUFFER, vertexBuffer(positions));
        // The morph target shares the base buffer's positions but is a vertex buffer of its own,
        // mixed in with weight 0.25.
        f.add(MORPHING_MESH, morphingMesh(second, {{wide, look}}, {{target, 0.25f}}));
        scenes.push_back({"meshes", f});
    }
    {
        M3GBuilder f;
        uint32_t positions = f.add(VERTEX_ARRAY, vertexArray(2, 3, {0, 0, 0, 10, 0, 0, 0, 10, 0, 10, 10, 0}));
        uint32_t buffer = f.add(VERTEX_BUFFER, vertexBuffer(positions));
        uint32_t strips = f.add(TRIANGLE_STRIP_ARRAY, triangleStrips(130, {0, 1, 2, 3}, {4}));
        uint32_t look = f.add(APPEARANCE, appearance());
        uint32_t bone = f.add(GROUP, group());
        uint32_t skeleton = f.add(GROUP, group({bone}));
        // One bone holds all the vertices: four of them, starting at 0.
        f.add(SKINNED_MESH, skinnedMesh(buffer, {{strips, look}}, skeleton, {{bone, 0, 4, 1}}));
        scenes.push_back({"skinned-mesh", f});
    }
    {
        M3GBuilder f;
        uint32_t camera = f.add(CAMERA, perspectiveCamera(45, 1.5f, 1, 50));
        // Row by row, with -0.2 at the end of the third row. The fourth row takes w from -z, which
        // makes the projection a perspective one.
        float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, -0.2f, 0, 0, -1, 0};
        f.add(CAMERA, M3GRecord().nodeBase().byte(48).matrix(matrix));
        f.add(CAMERA, M3GRecord().nodeBase().byte(49).f32(10).f32(1).f32(-1).f32(1));
        uint32_t ambient = f.add(LIGHT, light(128, 10, 20, 30, 1));
        uint32_t spot = f.add(LIGHT, light(131, 255, 255, 255, 2));
        uint32_t omni = f.add(LIGHT, light(130, 255, 0, 0, 1));
        f.add(WORLD, world({camera, ambient, spot, omni}, camera, 0));
        scenes.push_back({"cameras-and-lights", f});
    }
    {
        M3GBuilder f;
        uint32_t rgb = f.add(IMAGE2D, image(99, 2, 1, {1, 2, 3, 4, 5, 6}));
        // The pixels are palette indices, one byte for each of the four texels, and the palette's
        // 8 bytes are two entries of 4 bytes.
        uint32_t palette = f.add(IMAGE2D, image(100, 2, 2, {0, 1, 1, 0}, {255, 0, 0, 255, 0, 0, 255, 128}));
        f.add(IMAGE2D, mutableImage(99, 4, 4));
        uint32_t texture = f.add(TEXTURE2D, M3GScenes::texture(rgb));
        uint32_t second = f.add(TEXTURE2D, M3GScenes::texture(palette, 240, 241, 227, 209, 209));
        uint32_t compositing = f.add(COMPOSITING_MODE, compositingMode(64, 128));
        uint32_t fog = f.add(FOG, linearFog(1, 20));
        f.add(FOG, M3GRecord().object3D().rgb(1, 2, 3).byte(80).f32(0.5f));
        uint32_t polygon = f.add(POLYGON_MODE, polygonMode(162, 164, 169));
        uint32_t material = f.add(MATERIAL, M3GScenes::material());
        // As a signed byte 0xC1 is -63, the lowest layer M3G allows. The 0 between the textures
        // leaves unit 1 empty, so the second texture must end up in unit 2.
        f.add(APPEARANCE, appearance(0xC1, compositing, fog, polygon, material, {texture, 0, second}));
        uint32_t backdrop = f.add(BACKGROUND, background(rgb));
        f.add(WORLD, world({}, 0, backdrop));
        scenes.push_back({"appearances-and-images", f});
    }
    {
        M3GBuilder f;
        // The values are quaternions: no turn at time 0, half a turn about y at time 200.
        uint32_t sequence =
            f.add(KEYFRAME_SEQUENCE, keyframes(177, 193, 400, 4, {0, 200}, {0, 0, 0, 1, 0, 1, 0, 0}));
        M3GRecord bytes;
        // keyframes() writes float values, so this byte-encoded sequence is made by hand. A bias
        // of 0 and a scale of 1 follow the key count, and then each key is a time and one byte: 0
        // decodes to 0 and 255 to 1.
        bytes.object3D().byte(176).byte(193).byte(1).u32(100).u32(0).u32(1).u32(1).u32(2).f32(0).f32(1);
        bytes.u32(0).byte(0).u32(50).byte(255);
        uint32_t alpha = f.add(KEYFRAME_SEQUENCE, bytes);
        M3GRecord words;
        // Two-byte values with a bias and a scale for each of the three components. With scale 2
        // the single key at time 10 decodes to 0, about 1 and 2.
        words.object3D().byte(180).byte(192).byte(2).u32(0).u32(0).u32(0).u32(3).u32(1).vec3(0, 0, 0).vec3(
            2, 2, 2);
        words.u32(10).u16(0).u16(32768).u16(65535);
        uint32_t scale = f.add(KEYFRAME_SEQUENCE, words);
        uint32_t controller = f.add(ANIMATION_CONTROLLER, animationController(2.0f, 0.5f, 0, 1000));
        uint32_t turn = f.add(ANIMATION_TRACK, animationTrack(sequence, controller, 268));
        uint32_t fade = f.add(ANIMATION_TRACK, animationTrack(alpha, controller, 256));
        // This track has no controller, unlike the two before it.
        uint32_t grow = f.add(ANIMATION_TRACK, animationTrack(scale, 0, 270));
        M3GRecord node;
        // group() takes no tracks, so the node is written out with all three and an empty list of
        // children.
        node.object3D(7, {turn, fade, grow}).noTransform().node().u32Array({});
        f.add(GROUP, node);
        scenes.push_back({"animation", f});
    }
    scenes.push_back({"animated-world", animatedWorld()});
    return scenes;
}

} // namespace movra_test
