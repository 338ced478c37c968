#pragma once

// Writers of the primitive values and the records of M3G scene files, the
// mirror of the readers: each writes its fields in file order through the
// data writer, which counts the bytes. A stream that takes fewer bytes fails
// with "failed to write correct amount of bytes to stream", a float that is
// not finite with "Invalid floating point number" (core::IOException through
// core::DataIO::throwIOException). An array is written as the element count
// of its vector, then the elements.

#include "render/loaders/M3G_Records.h"

namespace core {
class DataIO;
} // namespace core

namespace render {

void M3G_serializeByte(core::DataIO& io, unsigned char value);
// 1 for true, 0 for false.
void M3G_serializeBoolean(core::DataIO& io, bool value);
void M3G_serializeUInt16(core::DataIO& io, unsigned short value);
void M3G_serializeUInt32(core::DataIO& io, unsigned int value);
void M3G_serializeInt32(core::DataIO& io, int value);
// Finite floats only; zero of either sign is written as +0.
void M3G_serializeFloat32(core::DataIO& io, float value);
void M3G_serializeColorRGB(core::DataIO& io, const unsigned char* rgb);
void M3G_serializeColorRGBA(core::DataIO& io, const unsigned char* rgba);
void M3G_serializeVector3D(core::DataIO& io, const float* xyz);
// Sixteen floats row by row.
void M3G_serializeMatrix(core::DataIO& io, const float* rowMajor);

// The bytes with one stream write.
void M3G_serializeByteArray(core::DataIO& io, const core::Vector<unsigned char>& values);
void M3G_serializeUInt16Array(core::DataIO& io, const core::Vector<unsigned short>& values);
// UInt32[] and ObjectIndex[].
void M3G_serializeUInt32Array(core::DataIO& io, const core::Vector<unsigned int>& values);

void M3G_serializeObject3D(core::DataIO& io, const M3G_Object3DRecord& record);
void M3G_serializeComponentTransform(core::DataIO& io, const M3G_TransformableRecord& record);
void M3G_serializeTransformable(core::DataIO& io, const M3G_TransformableRecord& record);
void M3G_serializeNodeAlignment(core::DataIO& io, const M3G_NodeRecord& record);
void M3G_serializeNode(core::DataIO& io, const M3G_NodeRecord& record);

void M3G_serializeCamera(core::DataIO& io, const M3G_CameraRecord& record);
void M3G_serializeLight(core::DataIO& io, const M3G_LightRecord& record);
void M3G_serializeSubMesh(core::DataIO& io, const M3G_SubMesh& record);
void M3G_serializeMesh(core::DataIO& io, const M3G_MeshRecord& record);
void M3G_serializeTransformReference(core::DataIO& io, const M3G_TransformReference& record);
void M3G_serializeSkinnedMesh(core::DataIO& io, const M3G_SkinnedMeshRecord& record);
// The active camera and the background; the Group record comes before it.
void M3G_serializeWorld(core::DataIO& io, const M3G_WorldRecord& record);

void M3G_serializeAppearance(core::DataIO& io, const M3G_AppearanceRecord& record);
void M3G_serializeBackground(core::DataIO& io, const M3G_BackgroundRecord& record);
void M3G_serializeCompositingMode(core::DataIO& io, const M3G_CompositingModeRecord& record);
// The density for exponential fog, near and far for linear fog, nothing else
// for any other mode.
void M3G_serializeFog(core::DataIO& io, const M3G_FogRecord& record);
// Palette and pixels only for an immutable image.
void M3G_serializeImage2D(core::DataIO& io, const M3G_Image2DRecord& record);
void M3G_serializeMaterial(core::DataIO& io, const M3G_MaterialRecord& record);
void M3G_serializePolygonMode(core::DataIO& io, const M3G_PolygonModeRecord& record);
void M3G_serializeTexture2D(core::DataIO& io, const M3G_Texture2DRecord& record);

// By the encoding: a start index (0 UInt32, 1 Byte, 2 UInt16), explicit
// indices (128, 129, 130) or nothing; then the strip lengths.
void M3G_serializeTriangleStripArray(core::DataIO& io, const M3G_TriangleStripArrayRecord& record);
// The byte values for component size 1, the 16-bit values for any other.
void M3G_serializeVertexArray(core::DataIO& io, const M3G_VertexArrayRecord& record);
void M3G_serializeTextureCoordinate(core::DataIO& io, const M3G_TextureCoordinate& record);
void M3G_serializeVertexBuffer(core::DataIO& io, const M3G_VertexBufferRecord& record);

void M3G_serializeAnimationController(core::DataIO& io, const M3G_AnimationControllerRecord& record);
void M3G_serializeAnimationTrack(core::DataIO& io, const M3G_AnimationTrackRecord& record);
// The keyframes of the record's encoding (0 floats, 1 bytes, 2 16-bit values,
// with bias and scale before the quantised ones); nothing for any other.
void M3G_serializeKeyframeSequence(core::DataIO& io, const M3G_KeyframeSequenceRecord& record);

} // namespace render
