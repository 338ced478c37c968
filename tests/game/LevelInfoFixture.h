#pragma once

// The engine classes, a game font of 32-pixel cells put together by hand, and a
// temporary Media/ folder with Levels/ inside, mounted writable at the root
// through an archive that records every file a save puts in place and can be made
// to fail writes.

#include "Font.h"
#include "Globals.h"
#include "LevelInfo.h"
#include "core/FileArchive.h"
#include "core/FileSystem.h"
#include "core/IOException.h"
#include "core/Stream.h"
#include "render/Image2D.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace level_test {

// A font without a description file: cells of 32 x 32 on a blank sheet.
class CellFont : public Font {
public:
    CellFont() {
        cellWidth = 32;
        cellHeight = 32;
        image = new render::Image2D(render::Image2D::RGBA, 512, 512);
        ParseChars();
    }
};

// Passes writes on until its budget is spent, then reports short writes.
class BudgetStream : public core::Stream {
public:
    BudgetStream(core::Stream* inner, int budget) : inner(inner), budget(budget) {}
    int write(const void* data, int n) override {
        int take = n < budget ? n : budget;
        inner->write(data, take);
        budget -= take;
        return take;
    }
    int read(void* buffer, int n) override { return inner->read(buffer, n); }
    int peek(void* buffer, int n) override { return inner->peek(buffer, n); }
    void setSeek(int position) override { inner->setSeek(position); }
    void close() override { inner->close(); }
    int getSeek() override { return inner->getSeek(); }
    int getRemaining() override { return inner->getRemaining(); }
    core::String getName() override { return inner->getName(); }

    core::Ref<core::Stream> inner;
    int budget;
};

// A writable folder that records the targets of replaceFile (one per finished
// save) and, with a write budget of 0 or more, cuts every write stream short.
class RecordingArchive : public core::FileArchive {
public:
    explicit RecordingArchive(const std::string& base)
        : core::FileArchive(core::String(base.c_str()), true) {}
    void openFile(core::Ref<core::Stream>& stream, const core::String& name, int flags) override {
        core::FileArchive::openFile(stream, name, flags);
        if (flags == WRITE && writeBudget >= 0 && stream)
            stream = new BudgetStream(stream, writeBudget);
    }
    void replaceFile(const core::String& source, const core::String& target) override {
        core::FileArchive::replaceFile(source, target);
        saved.push_back(target.c_str());
    }

    std::vector<std::string> saved;
    int writeBudget = -1;
};

class LevelInfoFixture : public movra_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "movra-levelinfo-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        root = pattern + "/";
        std::filesystem::create_directories(media() + "Levels");
        font = new CellFont();
        gameFont = font;
    }

    void TearDown() override {
        levelInfo = nullptr;
        catalogue = nullptr;
        gameFont = nullptr;
        font = nullptr;
        archive = nullptr;
        EngineFixture::TearDown();
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }

    std::string media() const { return root + "Media/"; }

    // Mounts Media/ writable through a recording archive (or read-only).
    void mount(bool writable = true) {
        if (writable) {
            archive = new RecordingArchive(media());
            core::FileSystem::get()->addArchive(archive, core::String());
        } else {
            core::FileSystem::get()->addArchive(new core::FileArchive(core::String(media().c_str()), false),
                                                core::String());
        }
    }

    void writeFile(const std::string& name, const std::string& bytes) const {
        std::filesystem::path path(media() + name);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string readFile(const std::string& name) const {
        std::ifstream in(media() + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool fileExists(const std::string& name) const { return std::filesystem::exists(media() + name); }

    static std::string levelFile(int number, const char* extension) {
        return "Levels/level" + std::to_string(number) + extension;
    }
    // Level maps 1 to count (the catalogue only tests that they exist).
    void writeMaps(int count) const {
        for (int n = 1; n <= count; ++n)
            writeFile(levelFile(n, ".map"), std::string(6, '\0'));
    }

    // A catalogue loaded from the mounted folder.
    LevelInfo* load() {
        catalogue = new LevelInfo();
        levelInfo = catalogue;
        catalogue->Load();
        return catalogue;
    }

    // Every file saved since the last call, as level numbers, in order.
    std::vector<int> savedLevels() {
        std::vector<int> numbers;
        for (const std::string& name : archive->saved)
            numbers.push_back(std::atoi(name.c_str() + std::string("Levels/level").size()));
        archive->saved.clear();
        return numbers;
    }

    std::string root;
    core::Ref<CellFont> font;
    core::Ref<RecordingArchive> archive;
    core::Ref<LevelInfo> catalogue;
};

} // namespace level_test
