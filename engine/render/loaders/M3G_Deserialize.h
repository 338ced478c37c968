#pragma once

// Readers of the primitive values and the records of M3G scene files. Each
// reads from the data reader within its budget, fills the record and throws
// core::IOException (through core::DataIO::throwIOException) on malformed
// bytes. A count read from the file is checked against the budget before
// anything is sized by it: every element needs its smallest size on the
// wire, and counts of 2^31 or more are refused.

#include "render/loaders/M3G_Records.h"

namespace core {
class DataIO;
class String;
} // namespace core

namespace render {

// Finite floats only.
void M3G_deserializeFloat32(core::DataIO& io, float& value);
// 1 or 0 only.
void M3G_deserializeBoolean(core::DataIO& io, bool& value);
void M3G_deserializeByte(core::DataIO& io, unsigned char& value);
void M3G_deserializeUInt16(core::DataIO& io, unsigned short& value);
void M3G_deserializeInt16(core::DataIO& io, short& value);
void M3G_deserializeUInt32(core::DataIO& io, unsigned int& value);
void M3G_deserializeInt32(core::DataIO& io, int& value);
// Bytes up to a 0 byte, each an 8-bit character.
void M3G_deserializeString(core::DataIO& io, core::String& value);
void M3G_deserializeColorRGB(core::DataIO& io, unsigned char* rgb);
void M3G_deserializeColorRGBA(core::DataIO& io, unsigned char* rgba);
void M3G_deserializeVector3D(core::DataIO& io, float* xyz);
// Sixteen floats row by row.
void M3G_deserializeMatrix(core::DataIO& io, float* rowMajor);

// Refuses a count of 2^31 or more, or one whose elements of at least
// elementBytes each cannot fit in the reader's budget.
void M3G_checkCount(core::DataIO& io, unsigned int count, unsigned int elementBytes);

// Arrays: the count, then the elements. The vector is sized to the count.
void M3G_deserializeByteArray(core::DataIO& io, unsigned int& count, core::Vector<unsigned char>& values);
void M3G_deserializeUInt16Array(core::DataIO& io, unsigned int& count, core::Vector<unsigned short>& values);
// UInt32[] and ObjectIndex[].
void M3G_deserializeUInt32Array(core::DataIO& io, unsigned int& count, core::Vector<unsigned int>& values);

void M3G_deserializeHeader(core::DataIO& io, M3G_HeaderRecord& record);

void M3G_deserializeObject3D(core::DataIO& io, M3G_Object3DRecord& record);
void M3G_deserializeComponentTransform(core::DataIO& io, M3G_TransformableRecord& record);
void M3G_deserializeTransformable(core::DataIO& io, M3G_TransformableRecord& record);
void M3G_deserializeNodeAlignment(core::DataIO& io, M3G_NodeRecord& record);
void M3G_deserializeNode(core::DataIO& io, M3G_NodeRecord& record);

void M3G_deserializeCameraParameters(core::DataIO& io, M3G_CameraRecord& record);
void M3G_deserializeCamera(core::DataIO& io, M3G_CameraRecord& record);
void M3G_deserializeLight(core::DataIO& io, M3G_LightRecord& record);
void M3G_deserializeMesh(core::DataIO& io, M3G_MeshRecord& record);
void M3G_deserializeSkinnedMesh(core::DataIO& io, M3G_SkinnedMeshRecord& record);
void M3G_deserializeMorphingMesh(core::DataIO& io, M3G_MorphingMeshRecord& record);

void M3G_deserializeAppearance(core::DataIO& io, M3G_AppearanceRecord& record);
void M3G_deserializeBackground(core::DataIO& io, M3G_BackgroundRecord& record);
void M3G_deserializeCompositingMode(core::DataIO& io, M3G_CompositingModeRecord& record);
void M3G_deserializeImage2D(core::DataIO& io, M3G_Image2DRecord& record);
void M3G_deserializeMaterial(core::DataIO& io, M3G_MaterialRecord& record);
void M3G_deserializePolygonMode(core::DataIO& io, M3G_PolygonModeRecord& record);
void M3G_deserializeTexture2D(core::DataIO& io, M3G_Texture2DRecord& record);
// Near and far of a linear fog.
void M3G_deserializeFogDistances(core::DataIO& io, M3G_FogRecord& record);

void M3G_deserializeTriangleStripArray(core::DataIO& io, M3G_TriangleStripArrayRecord& record);
void M3G_deserializeVertexArray(core::DataIO& io, M3G_VertexArrayRecord& record);
void M3G_deserializeTextureCoordinate(core::DataIO& io, M3G_TextureCoordinate& record);
void M3G_deserializeVertexBuffer(core::DataIO& io, M3G_VertexBufferRecord& record);

void M3G_deserializeAnimationController(core::DataIO& io, M3G_AnimationControllerRecord& record);
void M3G_deserializeKeyframeSequence(core::DataIO& io, M3G_KeyframeSequenceRecord& record);

} // namespace render
