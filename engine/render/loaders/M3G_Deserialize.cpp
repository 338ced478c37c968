/*
 * Reads the sections of M3G objects from a DataIO into plain records. Each function consumes its
 * fields strictly in stream order, so the order of the calls is the file format, and a swapped or
 * dropped read shifts everything after it. Array lengths are checked against the DataIO's budget
 * before storage is sized, and floats and booleans are checked as they are read. References to
 * other objects stay the integers found in the stream. A failed check throws and leaves the record
 * partly filled.
 */
#include "render/loaders/M3G_Deserialize.h"

#include "core/DataIO.h"
#include "core/String.h"

#include <cmath>
#include <cstring>

namespace render {

namespace {

const char SMALL_BUFFER[] = "Small stream buffer";
const char INVALID_FLOAT[] = "Invalid floating point number";
const char INVALID_BOOLEAN[] = "Deserialized boolean data not '1' or '0'.";
const char TOO_BIG_COUNT[] = "Too big element count";

// count elements of elementBytes each, after fixedBytes more, must fit in the
// budget. Checked by division, so no product can wrap.
void checkBlock(core::DataIO& io, unsigned int count, unsigned long long elementBytes,
                unsigned long long fixedBytes) {
    // Counts are later cast to int for the vectors, and from 0x80000000 on they would turn
    // negative.
    if (count >= 0x80000000u)
        io.throwIOException(TOO_BIG_COUNT);
    unsigned long long budget = io.getBudget();
    // The fixed part is compared first because the unsigned subtraction would wrap if it were
    // larger than the budget. With a budget of 100, 16 fixed bytes and elements of 20, (100 - 16)
    // / 20 is 4, so a count of 4 passes and 5 throws.
    if (fixedBytes > budget || (elementBytes != 0 && count > (budget - fixedBytes) / elementBytes))
        io.throwIOException(SMALL_BUFFER);
}

void readFloats(core::DataIO& io, float* values, int count) {
    for (int i = 0; i < count; ++i)
        M3G_deserializeFloat32(io, values[i]);
}

} // namespace

// Takes the 32 bits as an IEEE float and refuses infinities and NaN, so later arithmetic does not
// start from them. For example 0x3F800000 gives 1.0 and 0x7F800000, infinity, throws. The target
// is assigned only after the test and keeps its old value on failure.
void M3G_deserializeFloat32(core::DataIO& io, float& value) {
    unsigned int bits;
    io.readInt32(bits);
    float number;
    // Copying the bytes reinterprets the bits without breaking the aliasing rules, as a pointer
    // cast would.
    std::memcpy(&number, &bits, sizeof(number));
    if (!std::isfinite(number))
        io.throwIOException(INVALID_FLOAT);
    value = number;
}

// Any byte from 2 to 255 throws, which also tends to reveal a reader that has lost its place in
// the stream.
void M3G_deserializeBoolean(core::DataIO& io, bool& value) {
    unsigned char byte;
    io.readByte(byte);
    if (byte > 1)
        io.throwIOException(INVALID_BOOLEAN);
    value = byte == 1;
}

void M3G_deserializeByte(core::DataIO& io, unsigned char& value) {
    io.readByte(value);
}

void M3G_deserializeUInt16(core::DataIO& io, unsigned short& value) {
    io.readInt16(value);
}

void M3G_deserializeInt16(core::DataIO& io, short& value) {
    io.readInt16(value);
}

void M3G_deserializeUInt32(core::DataIO& io, unsigned int& value) {
    io.readInt32(value);
}

void M3G_deserializeInt32(core::DataIO& io, int& value) {
    io.readInt32(value);
}

void M3G_deserializeString(core::DataIO& io, core::String& value) {
    io.readString(value);
}

void M3G_deserializeColorRGB(core::DataIO& io, unsigned char* rgb) {
    for (int i = 0; i < 3; ++i)
        io.readByte(rgb[i]);
}

void M3G_deserializeColorRGBA(core::DataIO& io, unsigned char* rgba) {
    for (int i = 0; i < 4; ++i)
        io.readByte(rgba[i]);
}

void M3G_deserializeVector3D(core::DataIO& io, float* xyz) {
    readFloats(io, xyz, 3);
}

// The values keep their stream order, so rowMajor[4] is the first element of the second row.
void M3G_deserializeMatrix(core::DataIO& io, float* rowMajor) {
    readFloats(io, rowMajor, 16);
}

// For elements of varying length elementBytes is the least one can take. The check then only
// bounds the count, and the variable part needs a check of its own when it is read.
void M3G_checkCount(core::DataIO& io, unsigned int count, unsigned int elementBytes) {
    checkBlock(io, count, elementBytes, 0);
}

// The check stands before setSize, so a corrupt count such as 0xFFFFFFF0 throws instead of asking
// for that much memory. The two array readers below keep the same order, with 2 and 4 bytes per
// element.
void M3G_deserializeByteArray(core::DataIO& io, unsigned int& count, core::Vector<unsigned char>& values) {
    io.readInt32(count);
    M3G_checkCount(io, count, 1);
    values.setSize(static_cast<int>(count));
    io.readBytes(values.data, static_cast<int>(count));
}

void M3G_deserializeUInt16Array(core::DataIO& io, unsigned int& count, core::Vector<unsigned short>& values) {
    io.readInt32(count);
    M3G_checkCount(io, count, 2);
    values.setSize(static_cast<int>(count));
    for (int i = 0; i < values.size; ++i)
        io.readInt16(values[i]);
}

void M3G_deserializeUInt32Array(core::DataIO& io, unsigned int& count, core::Vector<unsigned int>& values) {
    io.readInt32(count);
    M3G_checkCount(io, count, 4);
    values.setSize(static_cast<int>(count));
    for (int i = 0; i < values.size; ++i)
        io.readInt32(values[i]);
}

// Both sizes are only stored; nothing here compares them with the stream.
void M3G_deserializeHeader(core::DataIO& io, M3G_HeaderRecord& record) {
    io.readByte(record.versionMajor);
    io.readByte(record.versionMinor);
    M3G_deserializeBoolean(io, record.hasExternalReferences);
    io.readInt32(record.totalFileSize);
    io.readInt32(record.approximateContentSize);
    M3G_deserializeString(io, record.authoringField);
}

// Reads the part shared by all scene objects: the user ID, the animation track references and the
// user parameters.
void M3G_deserializeObject3D(core::DataIO& io, M3G_Object3DRecord& record) {
    io.readInt32(record.userID);
    M3G_deserializeUInt32Array(io, record.animationTrackCount, record.animationTracks);
    io.readInt32(record.userParameterCount);
    // An ID and a value count at least.
    M3G_checkCount(io, record.userParameterCount, 8);
    record.userParameters.resize(static_cast<int>(record.userParameterCount));
    for (int i = 0; i < record.userParameters.size; ++i) {
        M3G_UserParameter& parameter = record.userParameters[i];
        io.readInt32(parameter.parameterID);
        // The 8 bytes checked per parameter cover its ID and length only, so the length of the
        // value is checked here, parameter by parameter.
        M3G_deserializeByteArray(io, parameter.length, parameter.value);
    }
}

// Ten floats, 40 bytes, with the angle ahead of its axis. The angle is stored without unit
// conversion and the axis without normalising.
void M3G_deserializeComponentTransform(core::DataIO& io, M3G_TransformableRecord& record) {
    M3G_deserializeVector3D(io, record.translation);
    M3G_deserializeVector3D(io, record.scale);
    M3G_deserializeFloat32(io, record.orientationAngle);
    M3G_deserializeVector3D(io, record.orientationAxis);
}

// A flag precedes each optional part, and the two are independent: the section takes 2 bytes with
// neither, 42 with components only, 66 with a matrix only and 106 with both. The fields of an
// absent part are not written, so the flag must be tested before they are used.
void M3G_deserializeTransformable(core::DataIO& io, M3G_TransformableRecord& record) {
    M3G_deserializeBoolean(io, record.hasComponentTransform);
    if (record.hasComponentTransform)
        M3G_deserializeComponentTransform(io, record);
    M3G_deserializeBoolean(io, record.hasGeneralTransform);
    if (record.hasGeneralTransform)
        M3G_deserializeMatrix(io, record.transform);
}

// Both targets come before both references, z ahead of y in each pair.
void M3G_deserializeNodeAlignment(core::DataIO& io, M3G_NodeRecord& record) {
    io.readByte(record.zTarget);
    io.readByte(record.yTarget);
    io.readInt32(record.zReference);
    io.readInt32(record.yReference);
}

// The section is 8 bytes, or 18 with an alignment, whose fields are not written when the flag is
// false. The alpha factor stays a raw byte from 0 to 255.
void M3G_deserializeNode(core::DataIO& io, M3G_NodeRecord& record) {
    M3G_deserializeBoolean(io, record.renderingEnabled);
    M3G_deserializeBoolean(io, record.pickingEnabled);
    io.readByte(record.alphaFactor);
    io.readInt32(record.scope);
    M3G_deserializeBoolean(io, record.hasAlignment);
    if (record.hasAlignment)
        M3G_deserializeNodeAlignment(io, record);
}

void M3G_deserializeCameraParameters(core::DataIO& io, M3G_CameraRecord& record) {
    M3G_deserializeFloat32(io, record.fovy);
    M3G_deserializeFloat32(io, record.aspectRatio);
    M3G_deserializeFloat32(io, record.nearPlane);
    M3G_deserializeFloat32(io, record.farPlane);
}

// The type decides what follows: 48 brings a full matrix of 64 bytes, 49 and 50 bring four floats,
// 16 bytes. The record keeps the type, which tells which of the two sets of fields was filled.
void M3G_deserializeCamera(core::DataIO& io, M3G_CameraRecord& record) {
    io.readByte(record.projectionType);
    if (record.projectionType == 48)
        M3G_deserializeMatrix(io, record.projectionMatrix);
    else if (record.projectionType == 49 || record.projectionType == 50)
        M3G_deserializeCameraParameters(io, record);
}

// The length is fixed at 28 bytes: the spot and attenuation fields are present and read whatever
// the mode is.
void M3G_deserializeLight(core::DataIO& io, M3G_LightRecord& record) {
    M3G_deserializeFloat32(io, record.constantAttenuation);
    M3G_deserializeFloat32(io, record.linearAttenuation);
    M3G_deserializeFloat32(io, record.quadraticAttenuation);
    M3G_deserializeColorRGB(io, record.color);
    io.readByte(record.mode);
    M3G_deserializeFloat32(io, record.intensity);
    M3G_deserializeFloat32(io, record.spotAngle);
    M3G_deserializeFloat32(io, record.spotExponent);
}

void M3G_deserializeMesh(core::DataIO& io, M3G_MeshRecord& record) {
    io.readInt32(record.vertexBuffer);
    io.readInt32(record.submeshCount);
    // Each submesh is two 4-byte references, so 3 submeshes need 24 bytes.
    M3G_checkCount(io, record.submeshCount, 8);
    record.submeshes.resize(static_cast<int>(record.submeshCount));
    for (int i = 0; i < record.submeshes.size; ++i) {
        io.readInt32(record.submeshes[i].indexBuffer);
        io.readInt32(record.submeshes[i].appearance);
    }
}

// Holds only what a skinned mesh adds to a mesh: the skeleton and the vertex ranges bound to its
// nodes. A range is four 4-byte integers, hence the 16 in the check.
void M3G_deserializeSkinnedMesh(core::DataIO& io, M3G_SkinnedMeshRecord& record) {
    io.readInt32(record.skeleton);
    io.readInt32(record.transformReferenceCount);
    M3G_checkCount(io, record.transformReferenceCount, 16);
    record.transformReferences.resize(static_cast<int>(record.transformReferenceCount));
    for (int i = 0; i < record.transformReferences.size; ++i) {
        M3G_TransformReference& reference = record.transformReferences[i];
        io.readInt32(reference.transformNode);
        io.readInt32(reference.firstVertex);
        io.readInt32(reference.vertexCount);
        // An integer, unlike the float weight of a morph target.
        io.readInt32(reference.weight);
    }
}

void M3G_deserializeMorphingMesh(core::DataIO& io, M3G_MorphingMeshRecord& record) {
    io.readInt32(record.morphTargetCount);
    // Each target is a 4-byte reference and a 4-byte float.
    M3G_checkCount(io, record.morphTargetCount, 8);
    record.morphTargets.resize(static_cast<int>(record.morphTargetCount));
    for (int i = 0; i < record.morphTargets.size; ++i) {
        io.readInt32(record.morphTargets[i].morphTarget);
        M3G_deserializeFloat32(io, record.morphTargets[i].initialWeight);
    }
}

// After 17 fixed bytes comes the texture list with its own count; a count of 0 leaves it empty.
void M3G_deserializeAppearance(core::DataIO& io, M3G_AppearanceRecord& record) {
    io.readByte(record.layer);
    io.readInt32(record.compositingMode);
    io.readInt32(record.fog);
    io.readInt32(record.polygonMode);
    io.readInt32(record.material);
    M3G_deserializeUInt32Array(io, record.textureCount, record.textures);
}

// The colour has an alpha byte here. The depth flag precedes the colour flag; swapping the two
// reads would pass the boolean checks and go unnoticed.
void M3G_deserializeBackground(core::DataIO& io, M3G_BackgroundRecord& record) {
    M3G_deserializeColorRGBA(io, record.backgroundColor);
    io.readInt32(record.backgroundImage);
    io.readByte(record.imageModeX);
    io.readByte(record.imageModeY);
    io.readInt32(record.cropX);
    io.readInt32(record.cropY);
    io.readInt32(record.cropWidth);
    io.readInt32(record.cropHeight);
    M3G_deserializeBoolean(io, record.depthClearEnabled);
    M3G_deserializeBoolean(io, record.colorClearEnabled);
}

// Four flags in a row, so their order rests on this code alone. The threshold is a raw byte, while
// the two depth offsets are floats.
void M3G_deserializeCompositingMode(core::DataIO& io, M3G_CompositingModeRecord& record) {
    M3G_deserializeBoolean(io, record.depthTestEnabled);
    M3G_deserializeBoolean(io, record.depthWriteEnabled);
    M3G_deserializeBoolean(io, record.colorWriteEnabled);
    M3G_deserializeBoolean(io, record.alphaWriteEnabled);
    io.readByte(record.blending);
    io.readByte(record.alphaThreshold);
    M3G_deserializeFloat32(io, record.depthOffsetFactor);
    M3G_deserializeFloat32(io, record.depthOffsetUnits);
}

void M3G_deserializeImage2D(core::DataIO& io, M3G_Image2DRecord& record) {
    io.readByte(record.format);
    M3G_deserializeBoolean(io, record.isMutable);
    io.readInt32(record.width);
    io.readInt32(record.height);
    // A mutable image has no data in the stream, so its palette and pixel fields are not written.
    // For the others both counts are in bytes, not entries: a palette of 256 three-byte colours
    // has a count of 768. The pixel count is not compared with width and height here.
    if (!record.isMutable) {
        M3G_deserializeByteArray(io, record.paletteCount, record.palette);
        M3G_deserializeByteArray(io, record.pixelCount, record.pixels);
    }
}

// Only the diffuse colour has an alpha byte, so the four colours take 3 + 4 + 3 + 3 = 13 bytes.
void M3G_deserializeMaterial(core::DataIO& io, M3G_MaterialRecord& record) {
    M3G_deserializeColorRGB(io, record.ambientColor);
    M3G_deserializeColorRGBA(io, record.diffuseColor);
    M3G_deserializeColorRGB(io, record.emissiveColor);
    M3G_deserializeColorRGB(io, record.specularColor);
    M3G_deserializeFloat32(io, record.shininess);
    M3G_deserializeBoolean(io, record.vertexColorTrackingEnabled);
}

// Six single bytes: the first three are stored unchecked, the last three must be 0 or 1.
void M3G_deserializePolygonMode(core::DataIO& io, M3G_PolygonModeRecord& record) {
    io.readByte(record.culling);
    io.readByte(record.shading);
    io.readByte(record.winding);
    M3G_deserializeBoolean(io, record.twoSidedLightingEnabled);
    M3G_deserializeBoolean(io, record.localCameraLightingEnabled);
    M3G_deserializeBoolean(io, record.perspectiveCorrectionEnabled);
}

// The level filter comes before the image filter. Blending, wrapping and filter codes are stored
// without a range check.
void M3G_deserializeTexture2D(core::DataIO& io, M3G_Texture2DRecord& record) {
    io.readInt32(record.image);
    M3G_deserializeColorRGB(io, record.blendColor);
    io.readByte(record.blending);
    io.readByte(record.wrappingS);
    io.readByte(record.wrappingT);
    io.readByte(record.levelFilter);
    io.readByte(record.imageFilter);
}

// Near comes first; the two are not compared with each other.
void M3G_deserializeFogDistances(core::DataIO& io, M3G_FogRecord& record) {
    M3G_deserializeFloat32(io, record.nearDistance);
    M3G_deserializeFloat32(io, record.farDistance);
}

// The top bit of the encoding tells whether explicit indices follow or just a first index, and the
// low seven bits give their width: 0 for 32 bits, 1 for 8 and 2 for 16. So 0x81 brings a counted
// array of byte indices, and 0x02 a single 16-bit start index.
void M3G_deserializeTriangleStripArray(core::DataIO& io, M3G_TriangleStripArrayRecord& record) {
    io.readByte(record.encoding);
    int width = record.encoding & 0x7F;
    if (record.encoding & 0x80) {
        if (width == 0)
            M3G_deserializeUInt32Array(io, record.rawIndexCount, record.rawIndices);
        else if (width == 1)
            M3G_deserializeByteArray(io, record.byteIndexCount, record.byteIndices);
        else if (width == 2)
            M3G_deserializeUInt16Array(io, record.shortIndexCount, record.shortIndices);
    } else if (width == 0) {
        io.readInt32(record.startIndex);
    } else if (width == 1) {
        // Read through a local of the stream's width and then widened without sign, so a byte of
        // 200 stays 200.
        unsigned char start;
        io.readByte(start);
        record.startIndex = start;
    } else if (width == 2) {
        unsigned short start;
        io.readInt16(start);
        record.startIndex = start;
    }
    // Strip lengths follow both forms, with 32 bits each whatever the index width.
    M3G_deserializeUInt32Array(io, record.stripLengthCount, record.stripLengths);
}

// Component size 1 selects bytes and any other value 16-bit components. The encoding is stored but
// not applied: the values are kept as they come from the stream.
void M3G_deserializeVertexArray(core::DataIO& io, M3G_VertexArrayRecord& record) {
    io.readByte(record.componentSize);
    io.readByte(record.componentCount);
    io.readByte(record.encoding);
    io.readInt16(record.vertexCount);
    // A 16-bit count times a one-byte count is at most 65535 x 255 = 16711425, so the product
    // cannot wrap. It counts components, not bytes: 100 vertices of 3 give 300, which take 300
    // bytes or, as 16-bit values, 600.
    unsigned int count = static_cast<unsigned int>(record.vertexCount) * record.componentCount;
    if (record.componentSize == 1) {
        M3G_checkCount(io, count, 1);
        record.byteValues.setSize(static_cast<int>(count));
        io.readBytes(record.byteValues.data, static_cast<int>(count));
    } else {
        M3G_checkCount(io, count, 2);
        record.shortValues.setSize(static_cast<int>(count));
        for (int i = 0; i < record.shortValues.size; ++i)
            io.readInt16(record.shortValues[i]);
    }
}

// 4 bytes of reference, 12 of bias and 4 of scale make the 20 that the vertex buffer's count check
// uses.
void M3G_deserializeTextureCoordinate(core::DataIO& io, M3G_TextureCoordinate& record) {
    io.readInt32(record.textureCoordinates);
    M3G_deserializeVector3D(io, record.bias);
    M3G_deserializeFloat32(io, record.scale);
}

// Bias comes before scale, the reverse of the parameter order of VertexBuffer::setPositions. The
// default colour is four separate bytes, while VertexBuffer keeps 0xAARRGGBB, so red 0x11, green
// 0x22, blue 0x33 and alpha 0x44 have to be packed as 0x44112233.
void M3G_deserializeVertexBuffer(core::DataIO& io, M3G_VertexBufferRecord& record) {
    M3G_deserializeColorRGBA(io, record.defaultColor);
    io.readInt32(record.positions);
    M3G_deserializeVector3D(io, record.positionBias);
    M3G_deserializeFloat32(io, record.positionScale);
    io.readInt32(record.normals);
    io.readInt32(record.colors);
    io.readInt32(record.textureCoordinateCount);
    M3G_checkCount(io, record.textureCoordinateCount, 20);
    record.textureCoordinates.resize(static_cast<int>(record.textureCoordinateCount));
    for (int i = 0; i < record.textureCoordinates.size; ++i)
        M3G_deserializeTextureCoordinate(io, record.textureCoordinates[i]);
}

// The active interval and the world time are integers, but the sequence time between them is a
// float.
void M3G_deserializeAnimationController(core::DataIO& io, M3G_AnimationControllerRecord& record) {
    M3G_deserializeFloat32(io, record.speed);
    M3G_deserializeFloat32(io, record.weight);
    io.readInt32(record.activeIntervalStart);
    io.readInt32(record.activeIntervalEnd);
    M3G_deserializeFloat32(io, record.referenceSequenceTime);
    io.readInt32(record.referenceWorldTime);
}

namespace {

// The bias and the scale of a quantised encoding, then its keyframes:
// the time and componentCount values of T each.
template <class Keyframe, class T>
void readQuantisedKeyframes(core::DataIO& io, M3G_KeyframeSequenceRecord& record, core::Vector<float>& bias,
                            core::Vector<float>& scale, core::Vector<Keyframe>& keyframes) {
    unsigned int components = record.componentCount;
    // Bias and scale take 4 bytes each per component. Checking the component count by itself also
    // makes the casts to int below valid.
    checkBlock(io, components, 8, 0);
    // Made before anything is read, so bias and scale are counted as fixed bytes. With 3
    // components and 10 keyframes, byte values need 10 x (4 + 3) + 24 = 94 bytes and 16-bit values
    // 10 x (4 + 6) + 24 = 124.
    checkBlock(io, record.keyframeCount, 4 + static_cast<unsigned long long>(components) * sizeof(T),
               8ULL * components);
    bias.setSize(static_cast<int>(components));
    readFloats(io, bias.data, bias.size);
    scale.setSize(static_cast<int>(components));
    readFloats(io, scale.data, scale.size);
    keyframes.resize(static_cast<int>(record.keyframeCount));
    for (int k = 0; k < keyframes.size; ++k) {
        Keyframe& keyframe = keyframes[k];
        io.readInt32(keyframe.time);
        keyframe.values.setSize(static_cast<int>(components));
        for (int c = 0; c < keyframe.values.size; ++c) {
            T value;
            // Both branches are compiled for each T, and readByte's reference could not bind to a
            // 16-bit value; the locals of fixed type let both compile.
            if (sizeof(T) == 1) {
                unsigned char byte;
                io.readByte(byte);
                value = static_cast<T>(byte);
            } else {
                unsigned short word;
                io.readInt16(word);
                value = static_cast<T>(word);
            }
            // Still the quantised integer: bias and scale are kept beside the keyframes and not
            // applied here.
            keyframe.values[c] = value;
        }
    }
}

} // namespace

// After 23 bytes common to all encodings, the encoding selects the layout and which of the three
// keyframe lists is filled: 0 for plain floats, 1 for bytes and 2 for 16-bit values, the last two
// with bias and scale. The valid range is stored without comparing it with the keyframe count.
void M3G_deserializeKeyframeSequence(core::DataIO& io, M3G_KeyframeSequenceRecord& record) {
    io.readByte(record.interpolation);
    io.readByte(record.repeatMode);
    io.readByte(record.encoding);
    io.readInt32(record.duration);
    io.readInt32(record.validRangeFirst);
    io.readInt32(record.validRangeLast);
    io.readInt32(record.componentCount);
    io.readInt32(record.keyframeCount);
    if (record.encoding == 0) {
        unsigned int components = record.componentCount;
        // The product must be 64 bits wide: with 0x40000000 components, 4 x components would wrap
        // to 0 in 32 bits and each keyframe would seem to need only 4 bytes. For 3 components a
        // keyframe takes 16.
        checkBlock(io, record.keyframeCount, 4 + 4ULL * components, 0);
        record.float32Keyframes.resize(static_cast<int>(record.keyframeCount));
        for (int k = 0; k < record.float32Keyframes.size; ++k) {
            M3G_Float32KeyframeSequence& keyframe = record.float32Keyframes[k];
            io.readInt32(keyframe.time);
            keyframe.values.setSize(static_cast<int>(components));
            readFloats(io, keyframe.values.data, keyframe.values.size);
        }
    } else if (record.encoding == 1) {
        readQuantisedKeyframes<M3G_ByteKeyframeSequence, unsigned char>(
            io, record, record.byteBias, record.byteScale, record.byteKeyframes);
    } else if (record.encoding == 2) {
        readQuantisedKeyframes<M3G_Uint16KeyframeSequence, unsigned short>(
            io, record, record.uint16Bias, record.uint16Scale, record.uint16Keyframes);
    }
}

} // namespace render
