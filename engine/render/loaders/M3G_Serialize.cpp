/*
 * Turns filled M3G records into the bytes of a scene file, pushing each value in order through one
 * core::DataIO. The writers for single values, colours, vectors and counted arrays come first, and
 * the record writers combine them with direct calls on the data writer. Nothing is kept between
 * calls, so the order of calls is the order in the file. Where a type, mode, encoding or flag
 * decides what follows, it is written first and then selects the fields. The one check made here
 * is that floats are finite; a failure partway through a record leaves its earlier fields already
 * handed to the data writer.
 */
#include "render/loaders/M3G_Serialize.h"

#include "core/DataIO.h"

#include <cmath>
#include <cstring>

namespace render {

void M3G_serializeByte(core::DataIO& io, unsigned char value) {
    io.writeByte(value);
}

void M3G_serializeBoolean(core::DataIO& io, bool value) {
    io.writeByte(value ? 1 : 0);
}

void M3G_serializeUInt16(core::DataIO& io, unsigned short value) {
    io.writeInt16(value);
}

void M3G_serializeUInt32(core::DataIO& io, unsigned int value) {
    io.writeInt32(value);
}

void M3G_serializeInt32(core::DataIO& io, int value) {
    // The conversion keeps the two's complement bits, so -1 goes out as 0xFFFFFFFF.
    io.writeInt32(static_cast<unsigned int>(value));
}

void M3G_serializeFloat32(core::DataIO& io, float value) {
    // Tested before this value is written, so neither a NaN nor an infinity reaches the stream.
    if (!std::isfinite(value))
        io.throwIOException("Invalid floating point number");
    // Negative zero compares equal to 0.0f, so the assignment drops its sign bit: 0x80000000
    // becomes 0x00000000.
    if (value == 0.0f)
        value = 0.0f;
    unsigned int bits;
    // Copying the bytes gives the bit pattern without breaking the aliasing rules; 1.0f becomes
    // 0x3F800000.
    std::memcpy(&bits, &value, sizeof bits);
    io.writeInt32(bits);
}

// No count goes out with a colour, so the pointer must lead to three readable bytes, and to four
// in the RGBA writer.
void M3G_serializeColorRGB(core::DataIO& io, const unsigned char* rgb) {
    io.writeBytes(rgb, 3);
}

void M3G_serializeColorRGBA(core::DataIO& io, const unsigned char* rgba) {
    io.writeBytes(rgba, 4);
}

void M3G_serializeVector3D(core::DataIO& io, const float* xyz) {
    for (int i = 0; i < 3; ++i)
        M3G_serializeFloat32(io, xyz[i]);
}

// The element of row r and column c is taken from index r * 4 + c and nothing is transposed, so
// the last column sits at indices 3, 7, 11 and 15.
void M3G_serializeMatrix(core::DataIO& io, const float* rowMajor) {
    for (int i = 0; i < 16; ++i)
        M3G_serializeFloat32(io, rowMajor[i]);
}

// The count comes from the vector itself: five bytes take 4 + 5 = 9 in the file, and an empty
// vector still writes its zero count.
void M3G_serializeByteArray(core::DataIO& io, const core::Vector<unsigned char>& values) {
    io.writeInt32(static_cast<unsigned int>(values.size));
    io.writeBytes(values.data, values.size);
}

void M3G_serializeUInt16Array(core::DataIO& io, const core::Vector<unsigned short>& values) {
    io.writeInt32(static_cast<unsigned int>(values.size));
    // Elements go one at a time through writeInt16, so they are encoded exactly like single 16-bit
    // values.
    for (int i = 0; i < values.size; ++i)
        io.writeInt16(values[i]);
}

void M3G_serializeUInt32Array(core::DataIO& io, const core::Vector<unsigned int>& values) {
    io.writeInt32(static_cast<unsigned int>(values.size));
    for (int i = 0; i < values.size; ++i)
        io.writeInt32(values[i]);
}

// Both counts are taken from the vectors. The record's animationTrackCount and userParameterCount
// are not consulted, so filling the vectors is enough for a caller.
void M3G_serializeObject3D(core::DataIO& io, const M3G_Object3DRecord& record) {
    io.writeInt32(record.userID);
    M3G_serializeUInt32Array(io, record.animationTracks);
    io.writeInt32(static_cast<unsigned int>(record.userParameters.size));
    for (int i = 0; i < record.userParameters.size; ++i) {
        const M3G_UserParameter& parameter = record.userParameters[i];
        io.writeInt32(parameter.parameterID);
        // The length written is the size of the value vector; parameter.length plays no part.
        M3G_serializeByteArray(io, parameter.value);
    }
}

// Writes the ten floats without their flag, which M3G_serializeTransformable puts in front of
// them.
void M3G_serializeComponentTransform(core::DataIO& io, const M3G_TransformableRecord& record) {
    M3G_serializeVector3D(io, record.translation);
    M3G_serializeVector3D(io, record.scale);
    M3G_serializeFloat32(io, record.orientationAngle);
    M3G_serializeVector3D(io, record.orientationAxis);
}

// The two flags are independent and go out even when false. With neither part the result is 2
// bytes; with both it is 1 + 40 + 1 + 64 = 106.
void M3G_serializeTransformable(core::DataIO& io, const M3G_TransformableRecord& record) {
    M3G_serializeBoolean(io, record.hasComponentTransform);
    if (record.hasComponentTransform)
        M3G_serializeComponentTransform(io, record);
    M3G_serializeBoolean(io, record.hasGeneralTransform);
    if (record.hasGeneralTransform)
        M3G_serializeMatrix(io, record.transform);
}

// Both targets come before both references, so the z and y fields are not written as pairs.
void M3G_serializeNodeAlignment(core::DataIO& io, const M3G_NodeRecord& record) {
    io.writeByte(record.zTarget);
    io.writeByte(record.yTarget);
    io.writeInt32(record.zReference);
    io.writeInt32(record.yReference);
}

// Takes 8 bytes without alignment and 18 with it, since the alignment adds two bytes and two
// 32-bit references.
void M3G_serializeNode(core::DataIO& io, const M3G_NodeRecord& record) {
    M3G_serializeBoolean(io, record.renderingEnabled);
    M3G_serializeBoolean(io, record.pickingEnabled);
    io.writeByte(record.alphaFactor);
    io.writeInt32(record.scope);
    M3G_serializeBoolean(io, record.hasAlignment);
    if (record.hasAlignment)
        M3G_serializeNodeAlignment(io, record);
}

void M3G_serializeCamera(core::DataIO& io, const M3G_CameraRecord& record) {
    io.writeByte(record.projectionType);
    // Type 48 is the generic projection and carries the whole matrix; 49 and 50 share the same
    // four floats. For any other type the type byte stands alone.
    if (record.projectionType == 48) {
        M3G_serializeMatrix(io, record.projectionMatrix);
    } else if (record.projectionType == 49 || record.projectionType == 50) {
        M3G_serializeFloat32(io, record.fovy);
        M3G_serializeFloat32(io, record.aspectRatio);
        M3G_serializeFloat32(io, record.nearPlane);
        M3G_serializeFloat32(io, record.farPlane);
    }
}

// Every field goes out whatever the mode, so a light always takes 28 bytes, and even a float its
// mode has no use for must be finite.
void M3G_serializeLight(core::DataIO& io, const M3G_LightRecord& record) {
    M3G_serializeFloat32(io, record.constantAttenuation);
    M3G_serializeFloat32(io, record.linearAttenuation);
    M3G_serializeFloat32(io, record.quadraticAttenuation);
    M3G_serializeColorRGB(io, record.color);
    io.writeByte(record.mode);
    M3G_serializeFloat32(io, record.intensity);
    M3G_serializeFloat32(io, record.spotAngle);
    M3G_serializeFloat32(io, record.spotExponent);
}

void M3G_serializeSubMesh(core::DataIO& io, const M3G_SubMesh& record) {
    io.writeInt32(record.indexBuffer);
    io.writeInt32(record.appearance);
}

// Each submesh is a pair of object indices, so a mesh with two submeshes takes 4 + 4 + 2 * 8 = 24
// bytes.
void M3G_serializeMesh(core::DataIO& io, const M3G_MeshRecord& record) {
    io.writeInt32(record.vertexBuffer);
    io.writeInt32(static_cast<unsigned int>(record.submeshes.size));
    for (int i = 0; i < record.submeshes.size; ++i)
        M3G_serializeSubMesh(io, record.submeshes[i]);
}

void M3G_serializeTransformReference(core::DataIO& io, const M3G_TransformReference& record) {
    io.writeInt32(record.transformNode);
    io.writeInt32(record.firstVertex);
    io.writeInt32(record.vertexCount);
    M3G_serializeInt32(io, record.weight);
}

// Covers just the skeleton and the transform references; the record holds no vertex buffer or
// submeshes, which belong to M3G_MeshRecord.
void M3G_serializeSkinnedMesh(core::DataIO& io, const M3G_SkinnedMeshRecord& record) {
    io.writeInt32(record.skeleton);
    io.writeInt32(static_cast<unsigned int>(record.transformReferences.size));
    for (int i = 0; i < record.transformReferences.size; ++i)
        M3G_serializeTransformReference(io, record.transformReferences[i]);
}

void M3G_serializeWorld(core::DataIO& io, const M3G_WorldRecord& record) {
    io.writeInt32(record.activeCamera);
    io.writeInt32(record.background);
}

void M3G_serializeAppearance(core::DataIO& io, const M3G_AppearanceRecord& record) {
    io.writeByte(record.layer);
    io.writeInt32(record.compositingMode);
    io.writeInt32(record.fog);
    io.writeInt32(record.polygonMode);
    io.writeInt32(record.material);
    M3G_serializeUInt32Array(io, record.textures);
}

void M3G_serializeBackground(core::DataIO& io, const M3G_BackgroundRecord& record) {
    M3G_serializeColorRGBA(io, record.backgroundColor);
    io.writeInt32(record.backgroundImage);
    io.writeByte(record.imageModeX);
    io.writeByte(record.imageModeY);
    // The crop rectangle is signed, unlike the image index above, so negative offsets keep their
    // bits.
    M3G_serializeInt32(io, record.cropX);
    M3G_serializeInt32(io, record.cropY);
    M3G_serializeInt32(io, record.cropWidth);
    M3G_serializeInt32(io, record.cropHeight);
    M3G_serializeBoolean(io, record.depthClearEnabled);
    M3G_serializeBoolean(io, record.colorClearEnabled);
}

void M3G_serializeCompositingMode(core::DataIO& io, const M3G_CompositingModeRecord& record) {
    M3G_serializeBoolean(io, record.depthTestEnabled);
    M3G_serializeBoolean(io, record.depthWriteEnabled);
    M3G_serializeBoolean(io, record.colorWriteEnabled);
    M3G_serializeBoolean(io, record.alphaWriteEnabled);
    io.writeByte(record.blending);
    io.writeByte(record.alphaThreshold);
    M3G_serializeFloat32(io, record.depthOffsetFactor);
    M3G_serializeFloat32(io, record.depthOffsetUnits);
}

void M3G_serializeFog(core::DataIO& io, const M3G_FogRecord& record) {
    M3G_serializeColorRGB(io, record.color);
    io.writeByte(record.mode);
    // Mode 80 is exponential fog and 81 linear. The whole record takes 8 bytes for the first, 12
    // for the second and 4 for any other mode.
    if (record.mode == 80) {
        M3G_serializeFloat32(io, record.density);
    } else if (record.mode == 81) {
        M3G_serializeFloat32(io, record.nearDistance);
        M3G_serializeFloat32(io, record.farDistance);
    }
}

void M3G_serializeImage2D(core::DataIO& io, const M3G_Image2DRecord& record) {
    io.writeByte(record.format);
    M3G_serializeBoolean(io, record.isMutable);
    io.writeInt32(record.width);
    io.writeInt32(record.height);
    // A mutable image ends after its size, without even zero counts for palette and pixels. An
    // immutable one with no palette still writes a zero palette count, which keeps the pixel count
    // in its place.
    if (record.isMutable)
        return;
    M3G_serializeByteArray(io, record.palette);
    M3G_serializeByteArray(io, record.pixels);
}

// The diffuse colour alone has four components; the other three are RGB.
void M3G_serializeMaterial(core::DataIO& io, const M3G_MaterialRecord& record) {
    M3G_serializeColorRGB(io, record.ambientColor);
    M3G_serializeColorRGBA(io, record.diffuseColor);
    M3G_serializeColorRGB(io, record.emissiveColor);
    M3G_serializeColorRGB(io, record.specularColor);
    M3G_serializeFloat32(io, record.shininess);
    M3G_serializeBoolean(io, record.vertexColorTrackingEnabled);
}

void M3G_serializePolygonMode(core::DataIO& io, const M3G_PolygonModeRecord& record) {
    io.writeByte(record.culling);
    io.writeByte(record.shading);
    io.writeByte(record.winding);
    M3G_serializeBoolean(io, record.twoSidedLightingEnabled);
    M3G_serializeBoolean(io, record.localCameraLightingEnabled);
    M3G_serializeBoolean(io, record.perspectiveCorrectionEnabled);
}

void M3G_serializeTexture2D(core::DataIO& io, const M3G_Texture2DRecord& record) {
    io.writeInt32(record.image);
    M3G_serializeColorRGB(io, record.blendColor);
    io.writeByte(record.blending);
    io.writeByte(record.wrappingS);
    io.writeByte(record.wrappingT);
    io.writeByte(record.levelFilter);
    io.writeByte(record.imageFilter);
}

void M3G_serializeTriangleStripArray(core::DataIO& io, const M3G_TriangleStripArrayRecord& record) {
    io.writeByte(record.encoding);
    // The explicit encodings are bit 7 plus the width code: 128 + 0, 128 + 1 and 128 + 2. Each
    // case writes the one field or vector its encoding selects.
    switch (record.encoding) {
    case 0:
        io.writeInt32(record.startIndex);
        break;
    case 1:
        // The cast keeps the low 8 bits, so the encoding must suit the start index: 255 fits,
        // while 300 would go out as 44. Encoding 2 has the same rule with 65535 as its limit.
        io.writeByte(static_cast<unsigned char>(record.startIndex));
        break;
    case 2:
        io.writeInt16(static_cast<unsigned short>(record.startIndex));
        break;
    case 128:
        M3G_serializeUInt32Array(io, record.rawIndices);
        break;
    case 129:
        M3G_serializeByteArray(io, record.byteIndices);
        break;
    case 130:
        M3G_serializeUInt16Array(io, record.shortIndices);
        break;
    default:
        break;
    }
    // Strip lengths follow for every encoding, explicit or implicit.
    M3G_serializeUInt32Array(io, record.stripLengths);
}

// No element count is written, so the filled vector must hold the number of values that
// vertexCount and componentCount announce: 4 vertices of 3 components need 12 values, which take
// 12 bytes or, as 16-bit values, 24.
void M3G_serializeVertexArray(core::DataIO& io, const M3G_VertexArrayRecord& record) {
    io.writeByte(record.componentSize);
    io.writeByte(record.componentCount);
    io.writeByte(record.encoding);
    io.writeInt16(record.vertexCount);
    if (record.componentSize == 1) {
        io.writeBytes(record.byteValues.data, record.byteValues.size);
        return;
    }
    for (int i = 0; i < record.shortValues.size; ++i)
        io.writeInt16(static_cast<unsigned short>(record.shortValues[i]));
}

void M3G_serializeTextureCoordinate(core::DataIO& io, const M3G_TextureCoordinate& record) {
    io.writeInt32(record.textureCoordinates);
    for (int i = 0; i < 3; ++i)
        M3G_serializeFloat32(io, record.bias[i]);
    M3G_serializeFloat32(io, record.scale);
}

// The bias and scale of the positions go out even when the positions index is 0. The fixed part
// takes 36 bytes and each texture coordinate set adds 20.
void M3G_serializeVertexBuffer(core::DataIO& io, const M3G_VertexBufferRecord& record) {
    M3G_serializeColorRGBA(io, record.defaultColor);
    io.writeInt32(record.positions);
    for (int i = 0; i < 3; ++i)
        M3G_serializeFloat32(io, record.positionBias[i]);
    M3G_serializeFloat32(io, record.positionScale);
    io.writeInt32(record.normals);
    io.writeInt32(record.colors);
    io.writeInt32(static_cast<unsigned int>(record.textureCoordinates.size));
    for (int i = 0; i < record.textureCoordinates.size; ++i)
        M3G_serializeTextureCoordinate(io, record.textureCoordinates[i]);
}

void M3G_serializeAnimationController(core::DataIO& io, const M3G_AnimationControllerRecord& record) {
    M3G_serializeFloat32(io, record.speed);
    M3G_serializeFloat32(io, record.weight);
    M3G_serializeInt32(io, record.activeIntervalStart);
    M3G_serializeInt32(io, record.activeIntervalEnd);
    M3G_serializeFloat32(io, record.referenceSequenceTime);
    M3G_serializeInt32(io, record.referenceWorldTime);
}

void M3G_serializeAnimationTrack(core::DataIO& io, const M3G_AnimationTrackRecord& record) {
    io.writeInt32(record.keyframeSequence);
    io.writeInt32(record.animationController);
    io.writeInt32(record.propertyID);
}

namespace {

// Writes no count, unlike the array writers; the length has to follow from the component count in
// the keyframe sequence.
void serializeFloats(core::DataIO& io, const core::Vector<float>& values) {
    for (int i = 0; i < values.size; ++i)
        M3G_serializeFloat32(io, values[i]);
}

} // namespace

// componentCount and keyframeCount go out as declared, while the loops below run over the vectors.
// The two must agree, or the data will not match its own header.
void M3G_serializeKeyframeSequence(core::DataIO& io, const M3G_KeyframeSequenceRecord& record) {
    io.writeByte(record.interpolation);
    io.writeByte(record.repeatMode);
    io.writeByte(record.encoding);
    io.writeInt32(record.duration);
    io.writeInt32(record.validRangeFirst);
    io.writeInt32(record.validRangeLast);
    io.writeInt32(record.componentCount);
    io.writeInt32(record.keyframeCount);
    switch (record.encoding) {
    case 0:
        // Each keyframe is its time and then its values: two keyframes of three components take 2
        // * (4 + 12) = 32 bytes.
        for (int k = 0; k < record.float32Keyframes.size; ++k) {
            io.writeInt32(record.float32Keyframes[k].time);
            serializeFloats(io, record.float32Keyframes[k].values);
        }
        break;
    case 1:
        // Bias and scale go out once, ahead of all keyframes. With three components and two
        // keyframes that is 12 + 12 + 2 * (4 + 3) = 38 bytes.
        serializeFloats(io, record.byteBias);
        serializeFloats(io, record.byteScale);
        for (int k = 0; k < record.byteKeyframes.size; ++k) {
            io.writeInt32(record.byteKeyframes[k].time);
            io.writeBytes(record.byteKeyframes[k].values.data, record.byteKeyframes[k].values.size);
        }
        break;
    case 2:
        // Same layout as the byte encoding with two bytes a value, so the same example takes 24 +
        // 2 * (4 + 6) = 44 bytes.
        serializeFloats(io, record.uint16Bias);
        serializeFloats(io, record.uint16Scale);
        for (int k = 0; k < record.uint16Keyframes.size; ++k) {
            io.writeInt32(record.uint16Keyframes[k].time);
            for (int c = 0; c < record.uint16Keyframes[k].values.size; ++c)
                io.writeInt16(record.uint16Keyframes[k].values[c]);
        }
        break;
    default:
        break;
    }
}

} // namespace render
