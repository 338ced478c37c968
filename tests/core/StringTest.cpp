/*
 * Tests core::String, a handle to a counted StringPoolElement that can be shared between copies.
 * The element keeps 16-bit units, framed by a 0xFEFF mark and a zero, along with an 8-bit text
 * derived from them. Appending with += detaches from sharers first, whereas format and appendChar
 * change the shared buffer and so show through other copies. A string may also have no element at
 * all and must then behave as empty. Range and data errors are thrown as pointers, which the
 * catcher has to delete.
 */
#include "core/String.h"
#include "core/StringIndexOutOfBoundsException.h"
#include "core/StringPoolElement.h"
#include "core/UnsupportedCharacterSetException.h"
#include "core/Vector.h"
#include "support/EngineFixture.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

class StringTest : public movra_test::EngineFixture {};

// The string's 8-bit text; fails the test when it differs.
#define EXPECT_TEXT(expected, s) EXPECT_STREQ(expected, (s).c_str())

// Runs f and tells whether it threw a pointer to E (which it deletes).
template <class E, class F> bool throwsPointer(F f) {
    // A pointer to another type is not caught here and passes on to the test. A pointer to a class
    // derived from E is caught too.
    try {
        f();
    } catch (E* e) {
        delete e;
        return true;
    }
    return false;
}

TEST_F(StringTest, EmptySourcesGiveNoBuffer) {
    // The cast picks the text constructor, as a bare nullptr could also match the one taking an
    // element pointer.
    core::String fromNull(static_cast<const char*>(nullptr));
    core::String fromEmpty("");
    core::String byDefault;
    for (const core::String* s : {&fromNull, &fromEmpty, &byDefault}) {
        EXPECT_FALSE(s->element);
        EXPECT_EQ(0, s->length());
        EXPECT_TEXT("", *s);
        EXPECT_EQ(0, s->compare(""));
    }
}

TEST_F(StringTest, BufferHoldsTheMarkTheUnitsAndATerminator) {
    core::String s("ab");
    const core::Vector<unsigned short>& units = s.element->units;
    // Two characters take 1 + 2 + 1 = 4 units, so character i is at units[i + 1] and the length is
    // the unit count less 2.
    ASSERT_EQ(4, units.size);
    EXPECT_EQ(0xFEFF, units[0]);
    EXPECT_EQ('a', units[1]);
    EXPECT_EQ('b', units[2]);
    EXPECT_EQ(0, units[3]);
    EXPECT_EQ(2, s.length());
    EXPECT_EQ('b', s[1]);
    // Index 2 would reach the terminator, which is not part of the text.
    EXPECT_TRUE(throwsPointer<core::StringIndexOutOfBoundsException>([&] { s[2]; }));
    EXPECT_TRUE(throwsPointer<core::StringIndexOutOfBoundsException>([&] { s[-1]; }));
}

TEST_F(StringTest, NumbersFormatAsDecimalAndThreeDecimals) {
    EXPECT_TEXT("-5", core::String(-5));
    EXPECT_TEXT("12", core::String(12));
    EXPECT_TEXT("1.500", core::String(1.5f));
    EXPECT_TEXT("0.000", core::String(0.0f));
    EXPECT_TEXT("-0.250", core::String(-0.25f));
}

TEST_F(StringTest, CopiesShareAndAppendingDetaches) {
    core::String a("x");
    core::String b = a;
    EXPECT_EQ(a.element, b.element);
    EXPECT_EQ(2, a.element->refCount);
    // The buffer is shared here, so the append moves b to its own element and the count of a falls
    // back to 1.
    b += "y";
    EXPECT_TEXT("x", a);
    EXPECT_TEXT("xy", b);
    EXPECT_NE(a.element, b.element);
    EXPECT_EQ(1, a.element->refCount);

    core::String c = a;
    c += core::String("z");
    EXPECT_TEXT("x", a);
    EXPECT_TEXT("xz", c);

    b = a;
    b = a; // already shared: nothing changes
    // Only a and b share this element; c detached when it was appended to.
    EXPECT_EQ(2, a.element->refCount);
}

TEST_F(StringTest, AppendingItselfDoublesTheText) {
    core::String a("ab");
    core::String shared = a;
    // Source and target are the same buffer, so its original two characters must survive the
    // growth.
    a += a;
    EXPECT_TEXT("abab", a);
    // The first append already detached a, so shared still holds "ab" and the result has 4 + 2 = 6
    // characters.
    a += shared;
    EXPECT_TEXT("ababab", a);
    EXPECT_TEXT("ab", shared);
}

TEST_F(StringTest, AppendingToNoBufferAlwaysGivesABuffer) {
    core::String s;
    s += "";
    // Having an element does not mean having text: appending even an empty string creates one.
    ASSERT_TRUE(s.element);
    EXPECT_EQ(0, s.length());

    core::String sum = core::String() + core::String();
    EXPECT_TRUE(sum.element);
    EXPECT_EQ(0, sum.length());

    EXPECT_TEXT("abcd", core::String("ab") + core::String("cd"));
    EXPECT_TEXT("abcd", core::String("ab") + "cd");
    EXPECT_TEXT("abcd", "ab" + core::String("cd"));
}

TEST_F(StringTest, FormatRewritesTheBufferThatSharersSee) {
    core::String a("x");
    core::String b = a;
    // No detaching happens here, so a changes as well.
    b.format("%d", 7);
    EXPECT_TEXT("7", a);
    EXPECT_TEXT("7", b);
    EXPECT_EQ(a.element, b.element);
}

TEST_F(StringTest, FormatKeepsLongTextsWhole) {
    // The lengths lie just below, at and well above 2048. The 'z' in the last place reveals a text
    // that lost its end.
    for (size_t length : {size_t(2047), size_t(2048), size_t(5000)}) {
        std::string text(length, 'q');
        text[length - 1] = 'z';
        core::String s;
        s.format("%s", text.c_str());
        EXPECT_EQ(static_cast<int>(length), s.length());
        EXPECT_EQ(text, s.c_str());
    }
}

TEST_F(StringTest, FormatMayReadItsOwnText) {
    core::String s("abc");
    // The arguments point into the buffer that format replaces, so the output must be complete
    // before the old text is overwritten or freed.
    s.format("%s-%s", s.c_str(), s.c_str());
    EXPECT_TEXT("abc-abc", s);

    std::string big(3000, 'k');
    core::String large(big.c_str());
    // Goes from 3000 to 6000 characters, so the buffer must also grow while its text is the
    // source.
    large.format("%s%s", large.c_str(), large.c_str());
    EXPECT_EQ(big + big, large.c_str());
}

TEST_F(StringTest, AppendCharGrowsInPlaceAndKeepsTheCopyTrue) {
    core::String name("old");
    core::String sharer = name;
    // Empties the text but keeps the element shared, which is why sharer sees the characters
    // appended later.
    name.format("%s", "");
    EXPECT_TEXT("", name);
    name.appendChar('a');
    EXPECT_TEXT("a", name);
    // Where char is signed this value is negative; it must be widened as unsigned to give 0x00E9
    // rather than 0xFFE9.
    name.appendChar('\xE9');
    EXPECT_EQ(2, name.length());
    EXPECT_EQ(0xE9, name[1]);
    EXPECT_TEXT("a\xE9", name);
    EXPECT_TEXT("a\xE9", sharer);

    core::String fresh;
    // A string without an element gets one on the first append.
    fresh.appendChar('z');
    EXPECT_TEXT("z", fresh);
}

TEST_F(StringTest, CompareTreatsBytesAsUnsigned) {
    // As unsigned bytes 0xE5 is 229 and 'a' is 97; as signed ones 0xE5 would be -27 and the order
    // would flip.
    EXPECT_EQ(1, core::String("\xE5").compare("a"));
    EXPECT_EQ(-1, core::String("a").compare("\xE5"));
    EXPECT_EQ(0, core::String("abc").compare("abc"));
    // When one text is the start of the other, the shorter one sorts first.
    EXPECT_EQ(-1, core::String("ab").compare("abc"));
    EXPECT_EQ(1, core::String("abc").compare(""));
}

TEST_F(StringTest, HighBytesSurviveWideningAndNarrowing) {
    char bytes[256];
    for (int i = 1; i < 256; ++i)
        bytes[i - 1] = static_cast<char>(i);
    // Slots 0 to 254 hold the values 1 to 255. Zero is left out because it would end the text, and
    // the last slot is the terminator.
    bytes[255] = 0;
    core::String s(bytes);
    ASSERT_EQ(255, s.length());
    for (int i = 0; i < 255; ++i)
        EXPECT_EQ(i + 1, s[i]);
    // Compares 256 bytes so that the terminator is covered too.
    EXPECT_EQ(0, std::memcmp(bytes, s.c_str(), 256));
    EXPECT_EQ(0, s.compare(bytes));
    EXPECT_TRUE(core::String(bytes) == s);
}

TEST_F(StringTest, EqualityComparesUnits) {
    EXPECT_TRUE(core::String("abc") == core::String("abc"));
    EXPECT_FALSE(core::String("abc") == core::String("abd"));
    EXPECT_FALSE(core::String("ab") == core::String("abc"));
    EXPECT_FALSE(core::String("abc") == core::String());
    EXPECT_FALSE(core::String() == core::String("abc"));
    core::String emptyBuffer;
    emptyBuffer.checkStringHandle();
    // Empty strings are equal in either order, whether or not checkStringHandle was called on
    // them.
    EXPECT_TRUE(core::String() == emptyBuffer);
    EXPECT_TRUE(emptyBuffer == core::String());
}

TEST_F(StringTest, SubstringCutsInclusiveRanges) {
    core::String s("abcdef");
    struct Case {
        int from, to;
        const char* text;
    };
    // Both ends are included, so {2, 3} gives "cd". An end one below the start gives an empty
    // text, even for {6, 5}, where the start equals the length.
    const Case cases[] = {{2, 3, "cd"}, {2, 5, "cdef"}, {0, 5, "abcdef"},
                          {3, 2, ""},   {6, 5, ""},     {0, 0, "a"}};
    for (const Case& c : cases) {
        core::String cut = s.substring(c.from, c.to);
        EXPECT_TEXT(c.text, cut) << c.from << ", " << c.to;
        // Even a cut of the full range gets its own element, so changing it cannot affect the
        // source.
        EXPECT_NE(s.element, cut.element);
        EXPECT_EQ(static_cast<int>(std::strlen(c.text)), cut.length());
    }
    EXPECT_TEXT("cdef", s.substring(2));
    EXPECT_TEXT("abcdef", s);

    // An end more than one below the start is refused with a different exception from an index
    // outside the text.
    EXPECT_TRUE(throwsPointer<core::UnsupportedCharacterSetException>([&] { s.substring(4, 2); }));
    EXPECT_TRUE(throwsPointer<core::StringIndexOutOfBoundsException>([&] { s.substring(-1, 2); }));
    // The last valid index is 5, so an end of 6 is out of range.
    EXPECT_TRUE(throwsPointer<core::StringIndexOutOfBoundsException>([&] { s.substring(2, 6); }));
    EXPECT_TRUE(
        throwsPointer<core::StringIndexOutOfBoundsException>([&] { core::String().substring(0, 0); }));
    // Without an end the cut runs to the last character, which for an empty string gives an empty
    // result where the explicit (0, 0) throws.
    EXPECT_TEXT("", core::String().substring(0));
}

TEST_F(StringTest, StartsWithComparesTheFirstUnits) {
    core::String name("Media/x");
    core::String prefix("Media/");
    EXPECT_TRUE(name.startsWith(prefix, 6));
    // The second argument is how many units to compare. The prefix has only 6, so 7 cannot match,
    // while 0 always does here.
    EXPECT_FALSE(name.startsWith(prefix, 7));
    EXPECT_TRUE(name.startsWith(prefix, 0));
    EXPECT_FALSE(name.startsWith(core::String("Mediaz"), 6));
    EXPECT_FALSE(prefix.startsWith(name, 7));
    EXPECT_TRUE(core::String().startsWith(core::String(), 0));
}

TEST_F(StringTest, NormalizePathTurnsEveryBackslash) {
    core::String path("a\\b\\c");
    // Returns a new string; the original keeps its backslashes, as checked below.
    core::String normal = path.normalizePath();
    EXPECT_TEXT("a/b/c", normal);
    EXPECT_TEXT("a\\b\\c", path);
    EXPECT_TEXT("/dir/", core::String("\\dir\\").normalizePath());
    EXPECT_TEXT("", core::String().normalizePath());
}

TEST_F(StringTest, CopyCharsNeedsRoomForTheTerminator) {
    core::String s("name");
    char buffer[5];
    s.copyChars(buffer, 5);
    EXPECT_STREQ("name", buffer);
    // Four characters need five bytes with the terminator.
    EXPECT_TRUE(throwsPointer<core::StringIndexOutOfBoundsException>([&] { s.copyChars(buffer, 4); }));
}

TEST_F(StringTest, SetUnitsAcceptsMarkedPlainAndRefusesBrokenData) {
    core::StringPoolElement element;
    const unsigned short plain[] = {'h', 'i', 0};
    // The size is in bytes, not units: 6 here. Data without a mark gets one put in front, so three
    // units become four.
    element.setUnits(plain, sizeof(plain));
    EXPECT_EQ(4, element.units.size);
    EXPECT_EQ(0xFEFF, element.units[0]);
    element.updateCString();
    EXPECT_STREQ("hi", element.chars.data);

    const unsigned short marked[] = {0xFEFF, 'o', 'k', 0};
    element.setUnits(marked, sizeof(marked));
    EXPECT_EQ(4, element.units.size);
    EXPECT_EQ(0, element.valid);
    // setUnits only marks the 8-bit text as stale by clearing valid; chars follows when
    // updateCString runs.
    element.updateCString();
    EXPECT_STREQ("ok", element.chars.data);

    const unsigned short swapped[] = {0xFFFE, 'n', 0};
    element.setUnits(swapped, sizeof(swapped));
    // Data that starts with the byte-swapped mark does not throw, but the earlier text stays.
    element.updateCString();
    EXPECT_STREQ("ok", element.chars.data);

    const unsigned short unterminated[] = {0xFEFF, 'a', 'b'};
    element.setUnits(unterminated, sizeof(unterminated));
    element.updateCString();
    // The last unit is not taken as text when the terminator is missing, so 'b' is dropped.
    EXPECT_STREQ("a", element.chars.data);

    const unsigned short shortMarked[] = {0xFEFF, 0};
    // Zero bytes hold no unit, and 1 and 3 are not whole numbers of two-byte units.
    for (int bytes : {0, 1, 3}) {
        EXPECT_TRUE(throwsPointer<core::UnsupportedCharacterSetException>([&] {
            element.setUnits(plain, bytes);
        })) << bytes;
    }
    // A mark followed directly by the terminator is refused as well, although its size is a whole
    // number of units.
    EXPECT_TRUE(throwsPointer<core::UnsupportedCharacterSetException>(
        [&] { element.setUnits(shortMarked, sizeof(shortMarked)); }));
    // The refused calls changed nothing, so refreshing the text still gives "a".
    element.updateCString();
    EXPECT_STREQ("a", element.chars.data);

    // Wraps a heap copy because the local element lives on the stack and must not be deleted by a
    // string's last release.
    core::String wrapped(new core::StringPoolElement(element));
    EXPECT_TEXT("a", wrapped);
}

} // namespace
