// The credits picture: its size and format, the credits within the rows that scroll, the
// ending where the end of the game comes to rest, the notices the libraries ask for,
// and the errors of its source text.

#include "ModuleImageFixture.h"
#include "credits/CreditsSheet.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string DATA = std::string(MOVRA_SOURCE_DIR) + "/tools/content/data";

// The credits text as it lies in the source tree. A file that does not open gives an empty string
// and no error here.
std::string source() {
    std::ifstream in(DATA + "/credits/credits.txt");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The message parse() throws, or a fixed text when it accepts the input, so that success and
// failure can be compared in the same way. Exceptions that are not a runtime_error pass through
// and fail the test.
std::string parseError(const std::string& text) {
    try {
        CreditsSheet::parse(text);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<no error>";
}

class CreditsModuleTest : public ModuleImageFixture {
protected:
    // The order matters: the root folder comes first, then the module's picture, then the decoding
    // that the pixel checks rest on. A fatal failure in a helper only leaves that helper, so the
    // wrappers are needed to stop here as well.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(makeRoot("movra-credits"));
        bytes = make("credits", "Logos/credits.png");
        ASSERT_NO_FATAL_FAILURE(decode());
    }

    // Rows from top to bottom (exclusive) that hold a visible pixel.
    int inkedRows(int top, int bottom) const {
        int rows = 0;
        // A row counts once however much ink it has, hence the break. Alpha of 40 or less is taken
        // as clear.
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < width; ++x)
                if (pixels[(static_cast<size_t>(y) * width + x) * 4 + 3] > 40) {
                    ++rows;
                    break;
                }
        return rows;
    }
    // Columns with a visible pixel, over all rows.
    std::pair<int, int> inkedColumns() const {
        // Starts with the bounds crossed, so the first visible pixel sets both. A picture without
        // one gives {width, -1}. The right bound is inclusive.
        int left = width, right = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (pixels[(static_cast<size_t>(y) * width + x) * 4 + 3] > 40) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return {left, right};
    }
};

TEST_F(CreditsModuleTest, ThePictureIs512By2048WithTheCreditsAboveRow1700AndTheEndingWhereItComesToRest) {
    EXPECT_EQ(512, width);
    EXPECT_EQ(2048, height);
    EXPECT_TRUE(alpha) << "the ending scene shows through";
    EXPECT_EQ(0, inkedRows(0, 8)) << "the top edge stays clear";
    // Of these 1660 rows more than 700 must hold ink, which leaves room for the gaps between lines
    // but not for a mostly empty picture.
    EXPECT_GT(inkedRows(40, 1700), 700);
    EXPECT_EQ(0, inkedRows(1650, 1712)) << "nothing across the rows where the credits wrap";
    EXPECT_GT(inkedRows(1712, 1952), 120) << "the ending, on the screen at its end";
    EXPECT_EQ(0, inkedRows(1952, 2048));
    // One centred column, clear of BACK at the right.
    const std::pair<int, int> columns = inkedColumns();
    // The margin is half of what the column leaves of 512, with 8 pixels of slack on each side.
    // Were COLUMN 400, the margin would be 56 and ink could reach from 48 to 464.
    EXPECT_GE(columns.first, (512 - CreditsSheet::COLUMN) / 2 - 8);
    EXPECT_LE(columns.second, 512 - (512 - CreditsSheet::COLUMN) / 2 + 8);
}

TEST_F(CreditsModuleTest, TheCreditsNameTheGameAndEveryLibraryWithItsNotice) {
    const CreditsSheet sheet = CreditsSheet::parse(source());
    std::string credits, ending;
    // endingFrom is the index of the ending's first line. The space after each line joins a notice
    // that was wrapped over several lines back into one sentence, so that find() can match it
    // whole.
    for (size_t i = 0; i < sheet.lines.size(); ++i)
        (i < sheet.endingFrom ? credits : ending) += sheet.lines[i].text + " ";
    EXPECT_EQ("Movra", sheet.lines[0].text);
    EXPECT_EQ(CreditsSheet::TITLE, sheet.lines[0].style);
    // The space in "SDL2 " keeps "SDL2_mixer" from matching in its place. It is found at the end
    // of a line too, thanks to the space added when joining.
    for (const char* part : {"made with",
                             "SDL2 ",
                             "SDL2_mixer",
                             "libpng",
                             "zlib",
                             "TinyXML",
                             "Mesa",
                             "cairo",
                             "FreeType",
                             "DejaVu fonts",
                             "libogg and libvorbis",
                             "zlib licence",
                             "libpng licence",
                             "MIT licence",
                             "LGPL 2.1 or MPL 1.1",
                             "FreeType licence (FTL)",
                             "Bitstream Vera licence",
                             "BSD licence",
                             "Portions of this software are copyright © The FreeType Project "
                             "(www.freetype.org). All rights reserved.",
                             "Bitstream Vera is a trademark of Bitstream, Inc.",
                             "Xiph.Org Foundation"})
        EXPECT_NE(std::string::npos, credits.find(part)) << part;
    EXPECT_NE(std::string::npos, ending.find("The End"));
    for (size_t i = 0; i < sheet.lines.size(); ++i) {
        const CreditsSheet::Line& line = sheet.lines[i];
        SCOPED_TRACE(line.text);
        const bool atEnd = i >= sheet.endingFrom;
        // Tops are rows of the whole picture, not of their part, so the ending's lines begin at
        // CREDITS_ROWS, just where the credits have to stop.
        EXPECT_GE(line.top, atEnd ? double(CreditsSheet::CREDITS_ROWS) : 0.0);
        EXPECT_LE(line.top + line.height,
                  atEnd ? double(CreditsSheet::VISIBLE_TO) : double(CreditsSheet::CREDITS_ROWS));
    }
}

TEST_F(CreditsModuleTest, TheSourceTextsErrorsNameTheirLine) {
    EXPECT_EQ("credits line 2: no style \"poem\"", parseError("name A\npoem B\n"));
    // A word, no value and a negative number all give the same message.
    EXPECT_EQ("credits line 1: a gap needs its rows", parseError("gap x\n"));
    EXPECT_EQ("credits line 1: a gap needs its rows", parseError("gap\n"));
    EXPECT_EQ("credits line 1: a gap needs its rows", parseError("gap -4\n"));
    EXPECT_EQ("credits line 1: a bone takes no text", parseError("bone X\n"));
    // Comments and blank lines are counted, so the number is the one an editor shows.
    EXPECT_EQ("credits line 3: a heading needs its text", parseError("# a note\n\nheading\n"));
    EXPECT_EQ("credits line 2: a second ending", parseError("ending\nending\n"));
    // A title is not wrapped: one that does not fit is an error, unlike the long notice at the end
    // of this test.
    EXPECT_EQ("credits line 1: \"A title far too wide\" is wider than the column",
              parseError("title A title far too wide\n"));
    // The gap brings 1782 rows and the notice the other 18. The two errors about height concern a
    // whole part, so they name no line.
    EXPECT_EQ("the credits take 1800 rows of 1700", parseError("gap 1782\nnotice a\n"));
    EXPECT_EQ("the ending takes 304 rows, more than are shown at its end",
              parseError("ending\ngap 200\ntitle End\n"));
    EXPECT_EQ("<no error>", parseError("name A\nnotice " + std::string(400, 'x') + "\n"))
        << "a word wider than the column stands on a line of its own";
}

} // namespace
