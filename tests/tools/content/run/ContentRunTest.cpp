// Runs the content tool as its own process, twice, into fresh folders.

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks the content tool from two sides. The fixture runs the tool into new temporary folders,
// whose names come from here or are empty if none could be made, and compares the trees that
// filesUnder reads from two runs. The other tests run nothing: they look at the finished game
// folder, for names found in both Media and Sound and for the format and length of the sounds.
std::string makeFolder() {
    std::string pattern = (fs::temp_directory_path() / "movra-content-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    return mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

// Every file under the folder by its name relative to the folder, with its bytes.
std::map<std::string, std::string> filesUnder(const std::string& folder) {
    // Relative names as keys let trees under different roots be compared. A missing folder gives
    // an empty map, so callers check for that first.
    std::map<std::string, std::string> files;
    if (!fs::exists(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[fs::relative(entry.path(), folder).string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

int runTool(const std::string& root) {
    // Each path is quoted so that spaces in it do not split the command. Both runs read the same
    // data folder and differ only in where they write.
    const std::string command = std::string("\"") + MOVRA_CONTENT_TOOL + "\" --media \"" + root +
                                "/Media\" --sound \"" + root + "/Sound\" --data \"" + MOVRA_SOURCE_DIR +
                                "/tools/content/data\"";
    return std::system(command.c_str());
}

class ContentRunTest : public ::testing::Test {
protected:
    void TearDown() override {
        // With an error code remove_all reports a failure here instead of throwing out of the
        // clean-up.
        std::error_code error;
        for (const std::string& folder : folders)
            fs::remove_all(folder, error);
    }
    std::string freshRun() {
        const std::string root = makeFolder();
        // Noted before the run, so the folder is removed even if the tool fails.
        folders.push_back(root);
        EXPECT_EQ(0, runTool(root));
        return root;
    }
    std::vector<std::string> folders;
};

TEST_F(ContentRunTest, TwoRunsWriteTheSameBytes) {
    const std::string a = freshRun();
    const std::string b = freshRun();
    for (const char* folder : {"/Media", "/Sound"}) {
        const auto first = filesUnder(a + folder);
        const auto second = filesUnder(b + folder);
        // Two empty trees would pass as equal. With equal sizes, finding each first name in the
        // second tree proves that the names are the same.
        ASSERT_FALSE(first.empty()) << folder;
        ASSERT_EQ(first.size(), second.size()) << folder;
        for (const auto& [name, bytes] : first) {
            auto other = second.find(name);
            ASSERT_NE(second.end(), other) << name;
            // A plain truth check keeps the files' bytes out of the failure message.
            EXPECT_TRUE(bytes == other->second) << name << " differs between two runs";
        }
    }
}

// The game's own folder, as the build made it.
TEST(GameContentTest, NoNameIsInBothMediaAndSound) {
    const std::string root = MOVRA_GAME_DIR;
    const auto media = filesUnder(root + "/Media");
    const auto sound = filesUnder(root + "/Sound");
    // An empty map on either side would let the loop below pass without comparing anything.
    ASSERT_FALSE(media.empty());
    ASSERT_FALSE(sound.empty());
    for (const auto& entry : sound)
        EXPECT_EQ(0u, media.count(entry.first)) << entry.first << " is in both folders";
}

TEST(GameContentTest, TheSoundsAreShortMonoOggVorbisAndTheSongsLoopOverWholeBeats) {
    struct Sound {
        const char* name;
        double seconds; // exact length of a song; the longest an effect may be
        bool song;
    };
    // A song's length is beats * 60 / beats a minute: 64 at 120 give 32 seconds, 48 at 100 give
    // 28.8.
    const Sound sounds[] = {
        {"bone.ogg", 0.5, false},
        {"golden_bone.ogg", 1.5, false},
        {"win.ogg", 2.5, false},
        {"button_pressed.ogg", 0.3, false},
        {"button_pressed2.ogg", 0.3, false},
        {"jump.ogg", 0.5, false},
        {"song_credits.ogg", 64 * 60.0 / 120, true},
        {"song_mm.ogg", 64 * 60.0 / 128, true},
        {"song_transport.ogg", 64 * 60.0 / 138, true},
        {"song_ice.ogg", 48 * 60.0 / 100, true},
        {"song_night.ogg", 48 * 60.0 / 96, true},
    };
    std::set<long> serials;
    for (const Sound& s : sounds) {
        SCOPED_TRACE(s.name);
        const std::string path = std::string(MOVRA_GAME_DIR) + "/Sound/" + s.name;
        OggVorbis_File file;
        ASSERT_EQ(0, ov_fopen(path.c_str(), &file));
        const vorbis_info* info = ov_info(&file, -1);
        EXPECT_EQ(1, info->channels);
        EXPECT_EQ(44100, info->rate);
        const long long samples = ov_pcm_total(&file, -1);
        // Songs must match to the sample, so the product is rounded: 64 beats at 138 come to
        // 1227130.43 samples, hence 1227130. Effects only have a limit, such as 22050 samples for
        // half a second.
        if (s.song)
            EXPECT_EQ(static_cast<long long>(std::llround(s.seconds * 44100)), samples)
                << "the song ends exactly where its loop joins its start";
        else
            EXPECT_LE(samples, static_cast<long long>(s.seconds * 44100));
        // Taken before ov_clear, which empties the file's state.
        serials.insert(ov_serialnumber(&file, -1));
        ov_clear(&file);
    }
    // A set drops repeats, so its size reaches the number of sounds only if no two serials are
    // equal.
    EXPECT_EQ(std::size(sounds), serials.size()) << "every file has a serial number of its own";
}

} // namespace
