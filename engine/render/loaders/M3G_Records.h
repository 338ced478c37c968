#pragma once

// The records of M3G scene files, field by field in file order. The reader
// fills them from the bytes and the writer from the scene objects; neither
// checks values here. Every array keeps its declared count beside its
// elements; after a successful read the two agree.

#include "core/String.h"
#include "core/TypeName.h"
#include "core/Vector.h"

namespace render {

// One user parameter: its ID, the declared length of its value and the bytes.
struct M3G_UserParameter {
    M3G_UserParameter() : parameterID(0), length(0) {}
    M3G_UserParameter(const M3G_UserParameter& other) : parameterID(0), length(0) { *this = other; }
    M3G_UserParameter& operator=(const M3G_UserParameter& other) {
        if (this == &other)
            return *this;
        parameterID = other.parameterID;
        length = other.length;
        value.setSize(other.value.size);
        core::Vector<unsigned char>::copyElements(other.value.data, value.data, other.value.size);
        return *this;
    }

    unsigned int parameterID;
    unsigned int length;
    core::Vector<unsigned char> value;
};

struct M3G_TextureCoordinate {
    unsigned int textureCoordinates; // object index of the vertex array
    float bias[3];
    float scale;
};

struct M3G_SubMesh {
    unsigned int indexBuffer;
    unsigned int appearance;
};

struct M3G_Float32KeyframeSequence {
    unsigned int time;
    core::Vector<float> values;
};

struct M3G_ByteKeyframeSequence {
    unsigned int time;
    core::Vector<unsigned char> values;
};

struct M3G_Uint16KeyframeSequence {
    unsigned int time;
    core::Vector<unsigned short> values;
};

struct M3G_TransformReference {
    unsigned int transformNode;
    unsigned int firstVertex;
    unsigned int vertexCount;
    int weight;
};

struct M3G_MorphTarget {
    unsigned int morphTarget; // object index of the vertex buffer
    float initialWeight;
};

// The header object, the one chunk of the first section.
struct M3G_HeaderRecord {
    unsigned char versionMajor = 0;
    unsigned char versionMinor = 0;
    bool hasExternalReferences = false;
    unsigned int totalFileSize = 0;
    unsigned int approximateContentSize = 0;
    core::String authoringField;
};

struct M3G_Object3DRecord {
    unsigned int userID = 0;
    unsigned int animationTrackCount = 0;
    core::Vector<unsigned int> animationTracks;
    unsigned int userParameterCount = 0;
    core::Vector<M3G_UserParameter> userParameters;
};

struct M3G_TransformableRecord {
    bool hasComponentTransform = false;
    float translation[3] = {0.0f, 0.0f, 0.0f};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    float orientationAngle = 0.0f; // degrees
    float orientationAxis[3] = {0.0f, 0.0f, 0.0f};
    bool hasGeneralTransform = false;
    float transform[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                           0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}; // row by row
};

struct M3G_NodeRecord {
    bool renderingEnabled = true;
    bool pickingEnabled = true;
    unsigned char alphaFactor = 255;
    unsigned int scope = 0xFFFFFFFFu;
    bool hasAlignment = false;
    unsigned char zTarget = 144;
    unsigned char yTarget = 144;
    unsigned int zReference = 0;
    unsigned int yReference = 0;
};

struct M3G_CameraRecord {
    unsigned char projectionType = 0;
    float projectionMatrix[16] = {}; // row by row, generic projection only
    float fovy = 0.0f;               // the view height of a parallel projection
    float aspectRatio = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
};

struct M3G_LightRecord {
    float constantAttenuation = 0.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 0.0f;
    unsigned char color[3] = {0, 0, 0};
    unsigned char mode = 0;
    float intensity = 0.0f;
    float spotAngle = 0.0f;
    float spotExponent = 0.0f;
};

struct M3G_GroupRecord {
    unsigned int childCount = 0;
    core::Vector<unsigned int> children;
};

struct M3G_WorldRecord {
    unsigned int activeCamera = 0;
    unsigned int background = 0;
};

struct M3G_MeshRecord {
    unsigned int vertexBuffer = 0;
    unsigned int submeshCount = 0;
    core::Vector<M3G_SubMesh> submeshes;
};

struct M3G_SkinnedMeshRecord {
    unsigned int skeleton = 0;
    unsigned int transformReferenceCount = 0;
    core::Vector<M3G_TransformReference> transformReferences;
};

struct M3G_MorphingMeshRecord {
    unsigned int morphTargetCount = 0;
    core::Vector<M3G_MorphTarget> morphTargets;
};

struct M3G_AppearanceRecord {
    unsigned char layer = 0;
    unsigned int compositingMode = 0;
    unsigned int fog = 0;
    unsigned int polygonMode = 0;
    unsigned int material = 0;
    unsigned int textureCount = 0;
    core::Vector<unsigned int> textures;
};

struct M3G_BackgroundRecord {
    unsigned char backgroundColor[4] = {0, 0, 0, 0}; // R, G, B, A
    unsigned int backgroundImage = 0;
    unsigned char imageModeX = 0;
    unsigned char imageModeY = 0;
    int cropX = 0;
    int cropY = 0;
    int cropWidth = 0;
    int cropHeight = 0;
    bool depthClearEnabled = false;
    bool colorClearEnabled = false;
};

struct M3G_CompositingModeRecord {
    bool depthTestEnabled = false;
    bool depthWriteEnabled = false;
    bool colorWriteEnabled = false;
    bool alphaWriteEnabled = false;
    unsigned char blending = 0;
    unsigned char alphaThreshold = 0;
    float depthOffsetFactor = 0.0f;
    float depthOffsetUnits = 0.0f;
};

struct M3G_FogRecord {
    unsigned char color[3] = {0, 0, 0};
    unsigned char mode = 0;
    float density = 0.0f;      // exponential fog only
    float nearDistance = 0.0f; // linear fog only
    float farDistance = 0.0f;  // linear fog only
};

struct M3G_Image2DRecord {
    unsigned char format = 0;
    bool isMutable = false;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int paletteCount = 0; // the palette and the pixels only when not mutable
    core::Vector<unsigned char> palette;
    unsigned int pixelCount = 0;
    core::Vector<unsigned char> pixels;
};

struct M3G_MaterialRecord {
    unsigned char ambientColor[3] = {0, 0, 0};
    unsigned char diffuseColor[4] = {0, 0, 0, 0};
    unsigned char emissiveColor[3] = {0, 0, 0};
    unsigned char specularColor[3] = {0, 0, 0};
    float shininess = 0.0f;
    bool vertexColorTrackingEnabled = false;
};

struct M3G_PolygonModeRecord {
    unsigned char culling = 0;
    unsigned char shading = 0;
    unsigned char winding = 0;
    bool twoSidedLightingEnabled = false;
    bool localCameraLightingEnabled = false;
    bool perspectiveCorrectionEnabled = false;
};

struct M3G_Texture2DRecord {
    unsigned int image = 0;
    unsigned char blendColor[3] = {0, 0, 0};
    unsigned char blending = 0;
    unsigned char wrappingS = 0;
    unsigned char wrappingT = 0;
    unsigned char levelFilter = 0;
    unsigned char imageFilter = 0;
};

// Bit 7 of the encoding selects explicit indices, its low bits their width:
// 0 32-bit, 1 bytes, 2 16-bit. Only the vector of the encoding is filled.
struct M3G_TriangleStripArrayRecord {
    unsigned char encoding = 0;
    unsigned int startIndex = 0; // implicit indices
    unsigned int rawIndexCount = 0;
    core::Vector<unsigned int> rawIndices;
    unsigned int byteIndexCount = 0;
    core::Vector<unsigned char> byteIndices;
    unsigned int shortIndexCount = 0;
    core::Vector<unsigned short> shortIndices;
    unsigned int stripLengthCount = 0;
    core::Vector<unsigned int> stripLengths;
};

// The values vertex by vertex: bytes for component size 1, 16-bit values for
// any other size. Only the vector of the component size is filled.
struct M3G_VertexArrayRecord {
    unsigned char componentSize = 0;
    unsigned char componentCount = 0;
    unsigned char encoding = 0;
    unsigned short vertexCount = 0;
    core::Vector<unsigned char> byteValues;
    core::Vector<short> shortValues;
};

struct M3G_VertexBufferRecord {
    unsigned char defaultColor[4] = {0, 0, 0, 0}; // R, G, B, A
    unsigned int positions = 0;
    float positionBias[3] = {0.0f, 0.0f, 0.0f};
    float positionScale = 0.0f;
    unsigned int normals = 0;
    unsigned int colors = 0;
    unsigned int textureCoordinateCount = 0;
    core::Vector<M3G_TextureCoordinate> textureCoordinates;
};

struct M3G_AnimationControllerRecord {
    float speed = 0.0f;
    float weight = 0.0f;
    int activeIntervalStart = 0;
    int activeIntervalEnd = 0;
    float referenceSequenceTime = 0.0f;
    int referenceWorldTime = 0;
};

struct M3G_AnimationTrackRecord {
    unsigned int keyframeSequence = 0;
    unsigned int animationController = 0;
    unsigned int propertyID = 0;
};

// Only the keyframes (and for encodings 1 and 2 the bias and scale) of the
// record's own encoding are filled; the other vectors stay empty.
struct M3G_KeyframeSequenceRecord {
    unsigned char interpolation = 0;
    unsigned char repeatMode = 0;
    unsigned char encoding = 0;
    unsigned int duration = 0;
    unsigned int validRangeFirst = 0;
    unsigned int validRangeLast = 0;
    unsigned int componentCount = 0;
    unsigned int keyframeCount = 0;
    core::Vector<M3G_Float32KeyframeSequence> float32Keyframes;
    core::Vector<float> byteBias;
    core::Vector<float> byteScale;
    core::Vector<M3G_ByteKeyframeSequence> byteKeyframes;
    core::Vector<float> uint16Bias;
    core::Vector<float> uint16Scale;
    core::Vector<M3G_Uint16KeyframeSequence> uint16Keyframes;
};

} // namespace render

MOVRA_TYPE_NAME(render::M3G_UserParameter, "struct render::M3G_UserParameter")
MOVRA_TYPE_NAME(render::M3G_TextureCoordinate, "struct render::M3G_TextureCoordinate")
MOVRA_TYPE_NAME(render::M3G_SubMesh, "struct render::M3G_SubMesh")
MOVRA_TYPE_NAME(render::M3G_Float32KeyframeSequence, "struct render::M3G_Float32KeyframeSequence")
MOVRA_TYPE_NAME(render::M3G_ByteKeyframeSequence, "struct render::M3G_ByteKeyframeSequence")
MOVRA_TYPE_NAME(render::M3G_Uint16KeyframeSequence, "struct render::M3G_Uint16KeyframeSequence")
MOVRA_TYPE_NAME(render::M3G_TransformReference, "struct render::M3G_TransformReference")
MOVRA_TYPE_NAME(render::M3G_MorphTarget, "struct render::M3G_MorphTarget")
