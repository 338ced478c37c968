/*
 * Runs the levels module against a real folder and looks at the maps and descriptions it leaves
 * there. Each test calls make() first, then may delete or overwrite files and call make() again,
 * because the module's result depends on the descriptions already present. Saved progress in a
 * readable description survives a new run, while the other values come from the catalogue. A
 * description that cannot be parsed is left untouched.
 */
#include "ContentModule.h"
#include "ContentOutput.h"
#include "levels/DescriptionWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A fresh Media/ and Sound/ pair under the temporary folder, removed afterwards.
class LevelsModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "movra-levels-XXXXXX").string();
        // mkdtemp writes the final name into its argument, so it gets a writable copy with its own
        // terminating zero.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        ASSERT_NE(nullptr, mkdtemp(buffer.data()));
        root = buffer.data();
    }
    void TearDown() override {
        // With an error code, remove_all reports a failure there and does not throw out of the
        // clean-up.
        std::error_code error;
        fs::remove_all(root, error);
    }

    // The root stays the same between calls, so a second call within a test meets the files of the
    // first.
    void make() {
        ContentOutput out(root + "/Media", root + "/Sound",
                          std::string(MOVRA_SOURCE_DIR) + "/tools/content/data");
        for (ContentModule* module : ContentModule::all())
            if (module->name() == "levels")
                module->make(out);
    }
    std::string read(const std::string& name) const {
        std::ifstream in(root + "/Media/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next make(). It creates no folders, so make() must have run before.
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(root + "/Media/" + name, std::ios::binary) << text;
    }
    // The helper returns a value, which rules out the ASSERT macros. An unreadable file marks the
    // test as failed and gives default progress.
    DescriptionWriter::Progress progress(int level) const {
        DescriptionWriter::Progress p;
        EXPECT_TRUE(
            DescriptionWriter::readProgress(read("Levels/level" + std::to_string(level) + ".xml"), p));
        return p;
    }

    std::string root;
};

} // namespace

TEST_F(LevelsModuleTest, MakesTwentyFourMapsAndDescriptionsTheSameOnEveryRun) {
    make();
    std::vector<std::string> first;
    for (int n = 1; n <= 24; ++n) {
        std::string map = read("Levels/level" + std::to_string(n) + ".map");
        // A map opens with a two-byte header and a four-byte record count, so more than 6 bytes
        // means there are records.
        EXPECT_GT(map.size(), 6u) << n;
        first.push_back(map);
        first.push_back(read("Levels/level" + std::to_string(n) + ".xml"));
    }
    EXPECT_FALSE(fs::exists(root + "/Media/Levels/level25.map"));
    // Deleting the folder makes the second run start from nothing, without earlier descriptions to
    // take progress from.
    fs::remove_all(root + "/Media");
    make();
    for (int n = 1; n <= 24; ++n) {
        // Each level added its map and then its description, so level n has them at 2n - 2 and 2n
        // - 1: level 24 at 46 and 47.
        EXPECT_EQ(first[static_cast<size_t>(2 * n - 2)], read("Levels/level" + std::to_string(n) + ".map"))
            << n;
        EXPECT_EQ(first[static_cast<size_t>(2 * n - 1)], read("Levels/level" + std::to_string(n) + ".xml"))
            << n;
    }
}

TEST_F(LevelsModuleTest, ShipsTheFirstTwoLevelsAndTheLastFinalLevelUnlockedWithTheirGoldenBonesUncollected) {
    make();
    for (int n = 1; n <= 24; ++n) {
        DescriptionWriter::Progress p = progress(n);
        EXPECT_EQ(n == 1 || n == 2 || n == 20, p.unlocked) << n;
        EXPECT_EQ(0, p.record) << n;
        EXPECT_FALSE(p.goldenBones.empty()) << n;
        EXPECT_EQ(std::vector<bool>(p.goldenBones.size(), false), p.goldenBones) << n;
    }
}

TEST_F(LevelsModuleTest, RegeneratingKeepsTheSavedProgressAndRefreshesTheRest) {
    make();
    std::string fresh = read("Levels/level5.xml");
    // Name, times and tutorial are deliberately stale, while record, bone and unlocked differ from
    // a fresh file. The two groups must fare differently in the next run.
    write("Levels/level5.xml",
          "<?xml version=\"1.0\" ?>\n<level><name value=\"Old name\" />"
          "<times><gold value=\"1\" /><silver value=\"2\" /><bronze value=\"3\" />"
          "<record value=\"12345\" /></times><bones><bone value=\"true\" /></bones>"
          "<unlocked value=\"true\" /><tutorial text=\"old\" position=\"1\" end=\"2\" /></level>");
    make();
    DescriptionWriter::Progress kept = progress(5);
    EXPECT_EQ(12345, kept.record);
    EXPECT_EQ(std::vector<bool>{true}, kept.goldenBones);
    EXPECT_TRUE(kept.unlocked);
    // Everything else is the catalogue's again.
    std::string expected = fresh;
    // Replaces the first match only. The check for a match makes the test fail if the fresh file
    // lacks the value, instead of comparing against an unchanged text.
    auto change = [&](const std::string& from, const std::string& to) {
        ASSERT_NE(std::string::npos, expected.find(from));
        expected.replace(expected.find(from), from.size(), to);
    };
    change("<record value=\"0\"", "<record value=\"12345\"");
    change("<bone value=\"false\"", "<bone value=\"true\"");
    change("<unlocked value=\"false\"", "<unlocked value=\"true\"");
    EXPECT_EQ(expected, read("Levels/level5.xml"));
}

TEST_F(LevelsModuleTest, LeavesADescriptionThatDoesNotParseAsItIs) {
    make();
    // The record element is never closed, so the closing times tag does not match.
    const std::string broken = "<level><times><record value=\"999\"></level>";
    write("Levels/level3.xml", broken);
    make();
    EXPECT_EQ(broken, read("Levels/level3.xml"));
}
