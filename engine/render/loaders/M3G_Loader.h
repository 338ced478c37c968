#pragma once

#include "core/DataIO.h"
#include "core/Object.h"
#include "core/Ref.h"
#include "core/Stream.h"
#include "core/String.h"
#include "core/Vector.h"
#include "render/Object3D.h"
#include "render/loaders/M3G_Records.h"

#include <unordered_map>

namespace render {

class AnimationController;
class AnimationTrack;
class Appearance;
class Background;
class Camera;
class CompositingMode;
class Fog;
class Graphics3D;
class Group;
class Image2D;
class KeyframeSequence;
class Light;
class Material;
class Mesh;
class IndexBuffer;
class MorphingMesh;
class Node;
class PolygonMode;
class SkinnedMesh;
class Texture2D;
class Transformable;
class VertexArray;
class VertexBuffer;
class World;

// The M3G scene-file reader, one load an object. The object index table holds
// every object read so far at its file index (0 is the null reference, 1 the
// header object); the objects that nothing refers to are the file's roots.
// Its error reporting is shared by every loader.
class M3G_Loader : public core::Object {
public:
    // Stands in the table for the object of another file, which is loaded when
    // a reference first resolves to it.
    class ExternalReference : public Object3D {
    public:
        ExternalReference(const core::String& path, Graphics3D* graphics);
        ~ExternalReference() override;

        // Placeholders are never copied.
        Object3D* duplicate() const override;

        // The first object of the referenced file, loaded on first use; null
        // when the file gives none.
        Object3D* getObject();

        core::String path;
        core::Ref<Object3D> object;
        Graphics3D* graphics;
    };

    // A parse operation reads one record from the current stream and returns
    // the new object; it never returns null.
    typedef core::Ref<Object3D> (M3G_Loader::*ParseOperation)();
    // The writer's columns of the type table.
    typedef bool (*TypeTest)(Object3D* object);
    typedef void (M3G_Loader::*WriteOperation)(Object3D* object);

    struct ObjectType {
        const char* name;
        ParseOperation parse;
        TypeTest isType;
        WriteOperation write;
    };

    // Rows 0 to 22, indexed by the chunk's object type.
    enum { OBJECT_TYPE_COUNT = 23, EXTERNAL_REFERENCE = 255 };
    static const ObjectType objectTypes[OBJECT_TYPE_COUNT];

    // The largest object data a compressed section may declare.
    enum { MAX_UNCOMPRESSED_LENGTH = 8 * 1024 * 1024 };
    // How many external-reference loads may run inside one another.
    enum { MAX_REFERENCE_DEPTH = 8 };
    // The longest chain of nodes from a root down.
    enum { MAX_NODE_DEPTH = 256 };
    // The longest side of an image, as for PNG images.
    enum { MAX_IMAGE_SIDE = 16384 };

    explicit M3G_Loader(Graphics3D* graphics);
    ~M3G_Loader() override;

    // Logs "Parse error" at the error level and throws core::IOException with
    // the message and an empty stream name.
    [[noreturn]] static void parseError(const char* message);
    // Logs "Parse warning" at the warning level; loading goes on.
    static void parseWarning(const char* message);

    // Reads a whole file from the stream's position, the identifier first, and
    // appends its roots. Nothing is appended when the load fails.
    void load(core::Stream* stream, core::Vector<core::Ref<Object3D>>& objects);
    void loadFirstSection(core::Stream* stream, unsigned int streamSize);
    void loadExternalReferences(core::Stream* stream);
    // The reader of a section's object data from the input, whose section
    // header outer has just read.
    core::Ref<core::DataIO> getSectionObjectStream(core::Stream* input, int compressionScheme,
                                                   unsigned int totalSectionLength,
                                                   unsigned int uncompressedLength, core::DataIO* outer);
    // Every object chunk of the current section.
    void parseSectionObjects();

    // The object at the file index as a T, never null; marks it referenced.
    template <class T> core::Ref<T> getReference(unsigned int index);

    // Parse operations of the type table.
    core::Ref<Object3D> parseAnimationController();
    core::Ref<Object3D> parseAnimationTrack();
    core::Ref<Object3D> parseAppearance();
    core::Ref<Object3D> parseBackground();
    core::Ref<Object3D> parseCamera();
    core::Ref<Object3D> parseCompositingMode();
    core::Ref<Object3D> parseFog();
    core::Ref<Object3D> parsePolygonMode();
    core::Ref<Object3D> parseGroup();
    core::Ref<Object3D> parseImage2D();
    core::Ref<Object3D> parseTriangleStripArray();
    core::Ref<Object3D> parseLight();
    core::Ref<Object3D> parseMaterial();
    core::Ref<Object3D> parseMesh();
    core::Ref<Object3D> parseMorphingMesh();
    core::Ref<Object3D> parseSkinnedMesh();
    core::Ref<Object3D> parseTexture2D();
    core::Ref<Object3D> parseSprite();
    core::Ref<Object3D> parseKeyframeSequence();
    core::Ref<Object3D> parseVertexArray();
    core::Ref<Object3D> parseVertexBuffer();
    core::Ref<Object3D> parseWorld();

    // Read, check and apply one record to the object.
    void parseObject3D(Object3D* object);
    void parseTransformable(Transformable* transformable);
    void parseNode(Node* node);
    void parseWorldRecord(World* world);
    void parseAnimationControllerRecord(AnimationController* controller);
    void parseAppearanceRecord(Appearance* appearance);
    void parseBackgroundRecord(Background* background);
    void parseFogRecord(Fog* fog);
    void parsePolygonModeRecord(PolygonMode* polygonMode);
    void parseMaterialRecord(Material* material);

    // Checks that fail through parseError.
    static void checkUserParameters(const M3G_Object3DRecord& record);
    static void validateNodeAlignment(const M3G_NodeRecord& record);
    static void validateMesh(const M3G_MeshRecord& record);
    static void validateSkinnedMesh(const M3G_SkinnedMeshRecord& record);
    static void validateTriangleStripArray(const M3G_TriangleStripArrayRecord& record);
    static void validateVertexArray(const M3G_VertexArrayRecord& record);
    static void validateTexture2D(const M3G_Texture2DRecord& record);
    static void validateKeyframeSequence(const M3G_KeyframeSequenceRecord& record);

    // Apply a record that has been read and checked.
    void setToClass(Object3D* object, const M3G_Object3DRecord& record);
    void setToClass(Transformable* transformable, const M3G_TransformableRecord& record);
    void setToClass(Node* node, const M3G_NodeRecord& record);
    void setToClass(Group* group, const M3G_GroupRecord& record);
    void setToClass(World* world, const M3G_WorldRecord& record);
    void setToClass(Camera* camera, const M3G_CameraRecord& record);
    void setToClass(Light* light, const M3G_LightRecord& record);
    void setToClass(Appearance* appearance, const M3G_AppearanceRecord& record);
    void setToClass(Background* background, const M3G_BackgroundRecord& record);
    void setToClass(CompositingMode* compositingMode, const M3G_CompositingModeRecord& record);
    void setToClass(Fog* fog, const M3G_FogRecord& record);
    void setToClass(Material* material, const M3G_MaterialRecord& record);
    void setToClass(PolygonMode* polygonMode, const M3G_PolygonModeRecord& record);
    void setToClass(Texture2D* texture, const M3G_Texture2DRecord& record);
    void setToClass(VertexArray* array, const M3G_VertexArrayRecord& record);
    void setToClass(VertexBuffer* buffer, const M3G_VertexBufferRecord& record);
    void setToClass(AnimationTrack* track, const M3G_AnimationTrackRecord& record);
    void setToClass(KeyframeSequence* sequence, const M3G_KeyframeSequenceRecord& record);
    void setToClass(SkinnedMesh* mesh, const M3G_SkinnedMeshRecord& record);
    void setToClass(MorphingMesh* mesh, const M3G_MorphingMeshRecord& record);

    // -----------------------------------------------------------------------
    // Writing. Before an object is written, every object it refers to must be
    // in the object index table at the index it has in the file (entry 0 null,
    // entry 1 the header object). The records go to the current stream, which
    // counts the bytes; every check fails through parseError.

    // Type tests of the rows.
    static bool isAnimationController(Object3D* object);
    static bool isAnimationTrack(Object3D* object);
    static bool isAppearance(Object3D* object);
    static bool isBackground(Object3D* object);
    static bool isCamera(Object3D* object);
    static bool isCompositingMode(Object3D* object);
    static bool isFog(Object3D* object);
    static bool isPolygonMode(Object3D* object);
    // A Group that is not a World.
    static bool isGroup(Object3D* object);
    static bool isImage2D(Object3D* object);
    // A TriangleStripArray or a TriangleListArray.
    static bool isTriangleStripArray(Object3D* object);
    static bool isLight(Object3D* object);
    static bool isMaterial(Object3D* object);
    // A Mesh that is not a SkinnedMesh; a MorphingMesh passes.
    static bool isMesh(Object3D* object);
    static bool isMorphingMesh(Object3D* object);
    static bool isSkinnedMesh(Object3D* object);
    static bool isTexture2D(Object3D* object);
    static bool isSprite(Object3D* object);
    static bool isKeyframeSequence(Object3D* object);
    static bool isVertexArray(Object3D* object);
    static bool isVertexBuffer(Object3D* object);
    static bool isWorld(Object3D* object);

    // Write operations of the rows: the object's records, the Object3D record
    // first.
    void writeAnimationController(Object3D* object);
    void writeAnimationTrack(Object3D* object);
    void writeAppearance(Object3D* object);
    void writeBackground(Object3D* object);
    void writeCamera(Object3D* object);
    void writeCompositingMode(Object3D* object);
    void writeFog(Object3D* object);
    void writePolygonMode(Object3D* object);
    void writeGroup(Object3D* object);
    void writeImage2D(Object3D* object);
    void writeTriangleStripArray(Object3D* object);
    void writeLight(Object3D* object);
    void writeMaterial(Object3D* object);
    void writeMesh(Object3D* object);
    // Always fails: morphing meshes are not written.
    void writeMorphingMesh(Object3D* object);
    void writeSkinnedMesh(Object3D* object);
    void writeTexture2D(Object3D* object);
    // Always fails: sprites are not written.
    void writeSprite(Object3D* object);
    void writeKeyframeSequence(Object3D* object);
    void writeVertexArray(Object3D* object);
    void writeVertexBuffer(Object3D* object);
    void writeWorld(Object3D* object);

    // Fills, checks and writes the Object3D record.
    void writeObject3D(Object3D* object);
    // The first table index whose entry is the object; 0 for null.
    static unsigned int getObjectIndex(Object3D* object, M3G_Loader* loader);

    // The records of an object, their indices from the table.
    void getFromClass(Object3D* object, M3G_Object3DRecord& record);
    void getFromClass(Transformable* transformable, M3G_TransformableRecord& record);
    void getFromClass(Node* node, M3G_NodeRecord& record);
    void getFromClass(Group* group, M3G_GroupRecord& record);
    void getFromClass(World* world, M3G_WorldRecord& record);
    void getFromClass(Camera* camera, M3G_CameraRecord& record);
    void getFromClass(Light* light, M3G_LightRecord& record);
    void getFromClass(Mesh* mesh, M3G_MeshRecord& record);
    void getFromClass(SkinnedMesh* mesh, M3G_SkinnedMeshRecord& record);
    void getFromClass(MorphingMesh* mesh, M3G_MorphingMeshRecord& record);
    void getFromClass(Appearance* appearance, M3G_AppearanceRecord& record);
    void getFromClass(Background* background, M3G_BackgroundRecord& record);
    void getFromClass(CompositingMode* compositingMode, M3G_CompositingModeRecord& record);
    void getFromClass(Fog* fog, M3G_FogRecord& record);
    void getFromClass(Image2D* image, M3G_Image2DRecord& record);
    void getFromClass(Material* material, M3G_MaterialRecord& record);
    void getFromClass(PolygonMode* polygonMode, M3G_PolygonModeRecord& record);
    void getFromClass(Texture2D* texture, M3G_Texture2DRecord& record);
    void getFromClass(IndexBuffer* strips, M3G_TriangleStripArrayRecord& record);
    void getFromClass(VertexArray* array, M3G_VertexArrayRecord& record);
    void getFromClass(VertexBuffer* buffer, M3G_VertexBufferRecord& record);
    void getFromClass(AnimationController* controller, M3G_AnimationControllerRecord& record);
    void getFromClass(AnimationTrack* track, M3G_AnimationTrackRecord& record);
    void getFromClass(KeyframeSequence* sequence, M3G_KeyframeSequenceRecord& record);

    // The object index table and one referenced flag an entry.
    core::Vector<core::Ref<Object3D>> objects;
    core::Vector<bool> referenced;
    // The current section stream: the reader of the record being parsed.
    core::Ref<core::DataIO> stream;
    // The reader of the current section's object data, and the stream it reads.
    core::Ref<core::DataIO> sectionStream;
    core::Ref<core::Stream> sectionSource;
    // Reused by every compressed section of the load.
    core::Vector<unsigned char> decompressBuffer;
    Graphics3D* graphics;

private:
    M3G_Loader(const M3G_Loader&) = delete;
    M3G_Loader& operator=(const M3G_Loader&) = delete;

    // Makes the current stream a reader of the chunk's length bytes of record,
    // and takes them from the section's budget.
    void beginChunk(core::DataIO* section, unsigned int length);
    // The object index table's entry, nil and range checked.
    Object3D* tableEntry(unsigned int index);
    // The Camera overload's projection, which throws ArithmeticException when
    // near and far are too close.
    void setProjection(Camera* camera, const M3G_CameraRecord& record);
    // The levels of the node's subtree, the node itself included.
    int nodeHeight(Node* node);
    // Refuses a child that has a parent already, that is the parent itself or
    // one of its ancestors, or that would make the hierarchy too deep.
    void checkNewChild(Node* parent, Node* child);
    // The vertex buffer and index buffers a mesh is made from, checked
    // against each other.
    void resolveMeshParts(const M3G_MeshRecord& record, core::Ref<VertexBuffer>& vertexBuffer,
                          core::Vector<core::Ref<IndexBuffer>>& indexBuffers,
                          core::Vector<core::Ref<Appearance>>& appearances);
    // Reads the Object3D, Transformable and Node records of a mesh.
    void readMeshBase(M3G_Object3DRecord& object, M3G_TransformableRecord& transformable,
                      M3G_NodeRecord& node, M3G_MeshRecord& mesh);
    void applyMeshBase(Mesh* mesh, const M3G_Object3DRecord& object,
                       const M3G_TransformableRecord& transformable, const M3G_NodeRecord& node);

    // The heights of the groups and skinned meshes of this load.
    std::unordered_map<const Node*, int> nodeHeights;
};

} // namespace render
