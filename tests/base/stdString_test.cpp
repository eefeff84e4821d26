/*
 * Checks the string helpers for byte and 16-bit texts, mostly with buffers too small for the
 * result, to pin down where each one cuts and what it returns.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/stdString.h"

TEST(StdString, CaseTokensAndWideTexts)
{
    char t[] = "MiXeD\xC9";
    EXPECT_STREQ(stdString_ToLower(t), "mixed\xC9");  // A-Z only
    EXPECT_EQ(stdString_CompareNoCase("Torch", "tORCH"), 0);

    char tok[4];
    // The token is cut to three characters, but the scan still passes the whole word, so rest
    // starts at the comma.
    const char* rest = stdString_GetToken("  alpha, beta", tok, sizeof tok, " ,");
    EXPECT_STREQ(tok, "alp");
    EXPECT_STREQ(rest, ", beta");
    EXPECT_EQ(stdString_GetToken(rest, tok, sizeof tok, " ,"), nullptr);  // the last token
    EXPECT_STREQ(tok, "bet");
    EXPECT_STREQ(stdString_GetToken("ab ", tok, sizeof tok, " "), " ");
    // Null also follows a last token; only the empty buffer tells that none was found.
    EXPECT_EQ(stdString_GetToken(" ,", tok, sizeof tok, " ,"), nullptr);
    EXPECT_STREQ(tok, "");

    const StdWideChar wide[] = {u'a', 0x100, u'b', 0};
    char narrow[8];
    EXPECT_EQ(stdString_FromWide(narrow, wide, sizeof narrow), 3u);
    EXPECT_STREQ(narrow, "a?b");

    StdWideChar buf[6] = {u'a', u'b', u'c', u'd', 0};
    const StdWideChar ins[] = {u'X', u'Y', u'Z', 0};
    stdString_InsertWide(buf, 6, 1, ins);  // room for 5: "aXYZb", the rest dropped
    EXPECT_EQ(std::u16string(buf), u"aXYZb");
    // The count is clamped to the text's end. Both deletes return the length before the call.
    EXPECT_EQ(stdString_DeleteWide(buf, 1, 10), 5u);
    EXPECT_EQ(std::u16string(buf), u"a");
    EXPECT_EQ(stdString_DeleteWide(buf, 4, 1), 1u);

    char small[4];
    EXPECT_EQ(stdString_Printf(small, sizeof small, "%d", 12345), 5);
    EXPECT_STREQ(small, "123");
}
