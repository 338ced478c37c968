#pragma once

// Shared helpers of the stream, data-reader, file-system and XML tests.

#include "core/FileArchive.h"
#include "core/FileSystem.h"
#include "core/Ref.h"
#include "core/Stream.h"
#include "core/String.h"
#include "support/IOExceptionText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace io_test {

using movra_test::ioMessage;
using movra_test::ioText;

// A unique folder under the system's temporary folder with Media/ and Sound/
// inside, removed afterwards.
class MediaFolders {
public:
    MediaFolders() {
        std::string pattern = (std::filesystem::temp_directory_path() / "movra-io-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        const char* made = mkdtemp(buffer.data());
        EXPECT_NE(nullptr, made);
        root = std::string(buffer.data()) + "/";
        std::filesystem::create_directories(root + "Media");
        std::filesystem::create_directories(root + "Sound");
    }
    ~MediaFolders() {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    MediaFolders(const MediaFolders&) = delete;
    MediaFolders& operator=(const MediaFolders&) = delete;

    std::string media() const { return root + "Media/"; }
    std::string sound() const { return root + "Sound/"; }

    // Paths are relative to the root, such as "Media/Levels/a.xml".
    void write(const std::string& path, const std::string& bytes) const {
        std::filesystem::path full(root + path);
        std::filesystem::create_directories(full.parent_path());
        std::ofstream out(full, std::ios::binary);
        out << bytes;
    }
    std::string read(const std::string& path) const {
        std::ifstream in(root + path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool exists(const std::string& path) const { return std::filesystem::exists(root + path); }

    // Mounts Media/ (writable) or Sound/ (read-only) at the root of a file system.
    void mountMedia(core::FileSystem* fileSystem = core::FileSystem::get()) const {
        fileSystem->addArchive(new core::FileArchive(core::String(media().c_str()), true), core::String());
    }
    void mountSound(core::FileSystem* fileSystem = core::FileSystem::get()) const {
        fileSystem->addArchive(new core::FileArchive(core::String(sound().c_str()), false), core::String());
    }

    std::string root;
};

// A writable stream over a byte vector; takes at most `capacity` bytes in all
// and reports the short count (capacity < 0 takes everything).
class VectorStream : public core::Stream {
public:
    explicit VectorStream(int capacity = -1) : capacity(capacity) {}

    int write(const void* data, int n) override {
        if (n <= 0)
            return 0;
        int take = n;
        if (capacity >= 0 && static_cast<int>(bytes.size()) + take > capacity)
            take = capacity - static_cast<int>(bytes.size());
        const unsigned char* p = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), p, p + take);
        return take;
    }
    int read(void*, int) override { return 0; }
    int peek(void*, int) override { return 0; }
    void setSeek(int) override {}
    void close() override {}
    int getSeek() override { return static_cast<int>(bytes.size()); }
    int getRemaining() override { return 0; }
    core::String getName() override { return core::String("vector"); }

    std::vector<unsigned char> bytes;
    int capacity;
};

} // namespace io_test
