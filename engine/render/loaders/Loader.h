#pragma once

#include "core/Ref.h"
#include "core/Vector.h"

namespace core {
class Stream;
class String;
} // namespace core

namespace render {

class Graphics3D;
class Object3D;

// The one entry through which files become scene objects. The format follows
// the content: the M3G file identifier, else the PNG signature.
class Loader {
public:
    // Opens the name through the file system and loads it.
    static void load(const core::String& name, Graphics3D* graphics,
                     core::Vector<core::Ref<Object3D>>& objects);

    // Loads from a stream at the start of its data. With a name, a PNG becomes
    // an image that decodes that file when its pixels are needed; without one,
    // the stream is decoded at once. The list is emptied first and holds
    // objects only after a successful load. Failures are core::IOException.
    static void loadStream(core::Stream* stream, const core::String& name, Graphics3D* graphics,
                           core::Vector<core::Ref<Object3D>>& objects);

    // The first 12 bytes of every M3G file.
    static const unsigned char M3G_IDENTIFIER[12];

    // The name a load's parse errors carry: the file or stream being loaded, else
    // empty.
    static core::String loadingName();

    // Names what is being loaded for its lifetime; loads of external references nest.
    class Naming {
    public:
        explicit Naming(const core::String& name);
        ~Naming();

    private:
        Naming(const Naming&) = delete;
        Naming& operator=(const Naming&) = delete;

        const core::String* previous;
    };
};

} // namespace render
