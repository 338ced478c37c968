#pragma once

#include "PngTestFiles.h"

#include "core/FileArchive.h"
#include "core/FileSystem.h"
#include "core/MemoryStream.h"
#include "core/Ref.h"
#include "core/String.h"
#include "core/Vector.h"
#include "render/Image2D.h"
#include "render/loaders/Loader.h"
#include "support/EngineFixture.h"
#include "support/IOExceptionText.h"

#include <gtest/gtest.h>

#include <string>

namespace loader_test {

// The engine classes, a folder mounted at the file system's root, and the
// list the loads fill.
class LoaderFixture : public movra_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        core::FileSystem::get()->addArchive(new core::FileArchive(core::String(folder.path().c_str()), false),
                                            core::String());
    }
    void TearDown() override {
        objects.clear();
        EngineFixture::TearDown();
    }

    // Decodes the bytes at once, as a stream without a name.
    void loadBytes(const png_test::Bytes& bytes) {
        core::Ref<core::Stream> stream =
            new core::MemoryStream(bytes.data(), static_cast<int>(bytes.size()), false);
        render::Loader::loadStream(stream, core::String(), nullptr, objects);
    }
    void loadFile(const char* name) { render::Loader::load(core::String(name), nullptr, objects); }

    // The one image the last load gave.
    render::Image2D* image() {
        EXPECT_EQ(1, objects.size);
        return objects.size == 1 ? dynamic_cast<render::Image2D*>(objects[0].get()) : nullptr;
    }

    png_test::TempFolder folder;
    core::Vector<core::Ref<render::Object3D>> objects;
};

using movra_test::ioMessage;

// The text of a core::IOException from a stream without a name.
inline std::string ioText(const std::string& message) {
    return movra_test::ioText("", message);
}

} // namespace loader_test
