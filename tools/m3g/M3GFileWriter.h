#pragma once

#include <string>
#include <vector>

namespace render {
class Object3D;
}

namespace m3g {

// Whole M3G scene files from a root object, written by the engine's M3G
// writer: the file identifier, the header section (version 1.0, no external
// references, both sizes the file's real size), then one section holding an
// object chunk for every object the root reaches, each section closed by its
// Adler-32 checksum. Every object's file index comes from a post-order walk,
// so each object follows everything it refers to and the root comes last; an
// object that nothing else refers to, such as the root, is a root of the file
// when it is read. Failures are core::IOException with the writer's message.
// The root and everything it reaches must be held by counted references.
class M3GFileWriter {
public:
    struct Options {
        // The object section as a zlib stream.
        bool compress = false;
        // The header's authoring field: bytes 1 to 255, no 0 byte.
        std::string authoringField;
    };

    // Every object reachable from the root through getReferences, each once,
    // in post-order; empty for a null root.
    static std::vector<render::Object3D*> collectObjects(render::Object3D* root);

    // The object type the writer writes the object as: the highest type whose
    // type test accepts it, so a World is written as a World and not as a
    // Group, a SkinnedMesh or MorphingMesh not as a Mesh; 0 when none does.
    static int getObjectType(render::Object3D* object);

    // The file's bytes. A null root gives a file of the header section alone.
    static std::vector<unsigned char> write(render::Object3D* root, const Options& options);
    static std::vector<unsigned char> write(render::Object3D* root, bool compress = false);
};

} // namespace m3g
