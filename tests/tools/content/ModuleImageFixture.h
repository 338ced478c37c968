#pragma once

#include "ContentModule.h"
#include "ContentOutput.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

// One content module run into a temporary folder of its own, and the picture it
// writes decoded to RGBA.
class ModuleImageFixture : public ::testing::Test {
protected:
    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }

    // A fresh temporary folder named after the prefix.
    void makeRoot(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        root = pattern;
    }

    // Runs the module, which must write the one media file, and gives that file's bytes.
    std::vector<unsigned char> make(const std::string& module, const std::string& file) {
        ContentOutput out(root + "/Media", root + "/Sound",
                          std::string(MOVRA_SOURCE_DIR) + "/tools/content/data");
        for (ContentModule* m : ContentModule::all())
            if (m->name() == module)
                m->make(out);
        EXPECT_EQ(out.mediaNames(), std::set<std::string>{file});
        std::ifstream in(root + "/Media/" + file, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>());
    }

    // Decodes bytes into pixels, width, height and alpha.
    void decode() {
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
        alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
        image.format = PNG_FORMAT_RGBA;
        width = static_cast<int>(image.width);
        height = static_cast<int>(image.height);
        pixels.assign(PNG_IMAGE_SIZE(image), 0);
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    }

    std::string root;
    std::vector<unsigned char> bytes;
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
    bool alpha = false;
};
