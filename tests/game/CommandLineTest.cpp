/*
 * Runs SplitCommandLine over a table of lines and compares the count, the words and the changed
 * buffer. The words are pointers into the caller's line, so the buffer must be writable and
 * outlive them.
 */
#include "WinMain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase {
    const char* line;
    std::vector<std::string> words;
};

class CommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommandLineTest, SplitsInPlaceAtSpacesIntoAtMostTenWords) {
    const SplitCase& c = GetParam();
    // A writable copy, since the split puts its NUL bytes into the line itself.
    std::string buffer(c.line);
    const size_t length = buffer.size();
    char* words[10] = {};
    const int count = SplitCommandLine(&buffer[0], words, 10);

    ASSERT_EQ(static_cast<int>(c.words.size()), count);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(c.words[i], words[i]) << "word " << i;
        // The words point into the line itself.
        EXPECT_GE(words[i], &buffer[0]);
        EXPECT_LE(words[i], &buffer[0] + length);
    }
    for (size_t i = 0; i < length; ++i)
        EXPECT_NE(' ', buffer[i]) << "every space becomes a NUL byte, also past the tenth word";
}

// A leading or doubled space yields an empty word, while a trailing one yields none: "a  b" gives
// three words, "a b " two.
INSTANTIATE_TEST_SUITE_P(Lines, CommandLineTest,
                         ::testing::Values(SplitCase{"a b c", {"a", "b", "c"}},
                                           SplitCase{"a  b", {"a", "", "b"}}, SplitCase{"a b ", {"a", "b"}},
                                           SplitCase{" a", {"", "a"}}, SplitCase{"", {}},
                                           SplitCase{"word", {"word"}},
                                           SplitCase{"1 2 3 4 5 6 7 8 9 10 11 12",
                                                     {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}}));

} // namespace
