/*
 * Checks the text HAL::getCurrentDirectory returns for real directories and its error when the
 * directory is gone. The fixture remembers the starting directory and gives each test a temporary
 * root to change into.
 */
#include "hal/HALException.h"
#include "hal/System.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class CurrentDirectory : public movra_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        char cwd[PATH_MAX];
        ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
        saved = cwd;
        // A writable array, because mkdtemp replaces the X's in place.
        char name[] = "/tmp/movra-cwd-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(name));
        root = name;
    }
    void TearDown() override {
        // Leaves the temporary tree before deleting it, so the process isn't left in a removed
        // directory.
        EXPECT_EQ(0, chdir(saved.c_str()));
        std::string command = "rm -rf '" + root + "'";
        EXPECT_EQ(0, std::system(command.c_str()));
        EngineFixture::TearDown();
    }
    std::string saved, root;
};

TEST_F(CurrentDirectory, HasSlashesAndATrailingSlash) {
    // Eight parts of 201 characters bring the 21 of root to 1629, while each name stays within the
    // usual 255 limit.
    std::string longPath = root;
    while (longPath.size() < 1500)
        longPath += "/" + std::string(200, 'd');
    // The slash is appended even to "/". On Linux a backslash is an ordinary name character, so
    // "Games\Demo" is one directory whose name comes back with a slash.
    struct Case {
        std::string directory;
        std::string expected;
    } cases[] = {
        {"/", "//"},
        {root, root + "/"},
        {root + "/Games\\Demo", root + "/Games/Demo/"},
        {root + "/caf\xC3\xA9", root + "/caf\xC3\xA9/"},
        {longPath, longPath + "/"},
    };
    for (const Case& c : cases) {
        if (c.directory != "/") {
            std::string command = "mkdir -p '" + c.directory + "'";
            ASSERT_EQ(0, std::system(command.c_str()));
        }
        ASSERT_EQ(0, chdir(c.directory.c_str())) << c.directory;
        EXPECT_STREQ(c.expected.c_str(), HAL::getCurrentDirectory().c_str()) << c.directory;
    }
}

TEST_F(CurrentDirectory, FailedQueryIsLoggedAndThrown) {
    std::string gone = root + "/gone";
    ASSERT_EQ(0, mkdir(gone.c_str(), 0700));
    ASSERT_EQ(0, chdir(gone.c_str()));
    // The process stays in the removed directory, which makes getcwd fail.
    ASSERT_EQ(0, rmdir(gone.c_str()));
    movra_test::LogCapture log;
    try {
        HAL::getCurrentDirectory();
        FAIL() << "no throw";
    } catch (const HAL::HALException& e) {
        EXPECT_STREQ("HAL: can not read the current directory", e.message);
    }
    EXPECT_EQ(" ERROR  |HAL::getCurrentDirectory failed\n", log.text());
}

} // namespace
