/*
 * Runs whole texts through tools::StatementReader and compares the statements it yields, each with
 * its line number, against plain strings. statements() drives the reader to its end and also
 * passes out the line it stopped on, so skipped lines at the end of a text are checked too.
 */
#include "common/StatementReader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Each statement as "line: first | rest of the words".
std::vector<std::string> statements(const std::string& text, int& linesAtEnd) {
    tools::StatementReader reader(text);
    std::vector<std::string> out;
    while (reader.next()) {
        std::string entry = std::to_string(reader.line()) + ": " + reader.first() + " |";
        std::string word;
        // Takes what is left after first(), so a statement of one word gives an entry that ends in
        // the bar.
        while (reader.words() >> word)
            entry += " " + word;
        out.push_back(entry);
    }
    linesAtEnd = reader.line();
    return out;
}

TEST(StatementReaderTest, SkipsCommentsAndEmptyLinesAndKeepsTheirLineNumbers) {
    int lines = 0;
    const std::vector<std::string> expected = {"2: seed | 7", "5: keys |", "6: 12 | WA", "8: end |"};
    EXPECT_EQ(expected, statements("# a comment\nseed 7   # the seed\n\n   \t\nkeys\n12 WA\n#\nend", lines));
    // The last line counts without a newline after it, while in "# only\n\n" below the nothing
    // after the final newline is no third line.
    EXPECT_EQ(8, lines);

    EXPECT_TRUE(statements("", lines).empty());
    EXPECT_EQ(0, lines);
    EXPECT_TRUE(statements("# only\n\n", lines).empty());
    EXPECT_EQ(2, lines);
}

TEST(StatementReaderTest, FailsWithTheNameAndLine) {
    try {
        tools::StatementReader::fail("level.txt", 3, "unknown kind: wall");
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ("level.txt:3: unknown kind: wall", error.what());
    }
}

} // namespace
