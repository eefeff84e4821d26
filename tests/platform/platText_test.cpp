// Typed and pasted UTF-8 turned into the fonts' Latin-1 characters.

#include "platform/platText.h"

#include <gtest/gtest.h>

#include <string>

TEST(PlatText, ShortestFormsDecodeAndOverlongOrBrokenOnesAreDropped)
{
    struct Case {
        const char* what;
        std::string in, out;
    };
    // The literals are split before "b" because a hex escape would take that letter as another
    // digit. Decoded without a length check, C0 AF would give 2F, a slash, and E0 83 A9 would give
    // E9.
    const Case cases[] = {
        {"plain ASCII", "Ash 12", "Ash 12"},
        {"two-byte Latin-1", "caf\xC3\xA9", "caf\xE9"},
        {"beyond Latin-1", "a\xE2\x82\xAC" "b", "ab"},
        {"four-byte form beyond Latin-1", "a\xF0\x9F\x98\x80" "b", "ab"},
        {"overlong NUL", "a\xC0\x80" "b", "ab"},
        {"overlong slash", "a\xC0\xAF" "b", "ab"},
        {"overlong A in three bytes", "a\xE0\x81\x81" "b", "ab"},
        {"overlong e-acute in three bytes", "a\xE0\x83\xA9" "b", "ab"},
        {"overlong A in four bytes", "a\xF0\x80\x81\x81" "b", "ab"},
        {"cut sequence", "a\xC3" "b", "ab"},
        {"stray continuation byte", "a\x80" "b", "ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(platText_Utf8ToLatin1(c.in.c_str()), c.out) << c.what;
    EXPECT_EQ(platText_Utf8ToLatin1(nullptr), "");
}
