// Conversation files: records in any case, sections and their lines, the
// line flags, pauses, go-to answers and jumps resolved to sections, and the
// files that are refused: a reference to a missing section, names that are
// not plain, and the bounds on sections and lines; hostile records are
// refused one by one.

#include "Game/RPG/rpgConversation.h"

#include <gtest/gtest.h>

#include <string>

#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/kcoWriter.h"

namespace {

class RpgConversationTest : public testing::Test {
protected:
    void SetUp() override
    {
        stdFile_Startup();
        ASSERT_EQ(rpgConversation_Startup(), 1);
        rpgConversation_Open();
    }
    void TearDown() override
    {
        rpgConversation_Shutdown();
        platFile_ClearMemoryFiles();
        stdFile_Shutdown();
    }
    static void Put(const std::string& name, const KcoWriter& w)
    {
        platFile_AddMemoryFile(("Conversations/" + name).c_str(), w.text.data(), w.text.size());
    }
};

TEST_F(RpgConversationTest, ReadsSectionsLinesAndResolvesTargets)
{
    KcoWriter w;
    w.Raw("# a comment").Raw("  // another").Raw("; not a comment here, and no keyword");
    w.Raw("LINE: before_any speaker");   // before the first section: ignored
    w.Conversation("Greet", 7);
    w.Raw("event: Start");               // keywords in any case
    w.Line("hello", "townsman", 2, 1500);
    w.Line("fixed", "townsman", 18, 1500);
    w.Raw("DeLaY: -1.5");
    w.Raw("JUMP: ask extra");            // two arguments: ignored
    unsigned noName = w.NextLine();
    w.Raw("EVENT:");                     // no name: ignored
    w.Jump("ASK");
    w.Event("ask");
    w.AnswerGoto("more", "start", 4);
    w.AnswerReturn("bye", -3);
    w.Event("Ask");                      // the last of two names wins
    w.Line("late", "townsman");
    w.Conversation("second");
    w.Event("only");
    w.Line("x", "y", 1);
    Put("talk.kco", w);

    RpgConversation* c = rpgConversation_FindOrLoad("talk", "GREET");
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->name, "greet");
    EXPECT_STREQ(c->fileName, "talk.kco");
    EXPECT_EQ(c->value, 7);
    ASSERT_EQ(c->numSections, 3u);
    EXPECT_STREQ(c->pSections[0].name, "start");
    ASSERT_EQ(c->pSections[0].numLines, 4u);
    const RpgConversationLine* l = c->pSections[0].pLines;
    EXPECT_EQ(l[0].kind, CONVLINE_LINE);
    EXPECT_STREQ(l[0].arg1, "hello");
    EXPECT_STREQ(l[0].arg2, "townsman");
    EXPECT_EQ(l[0].GetVolumePercent(), 63u);
    EXPECT_EQ(l[0].padMs, 1500);
    EXPECT_EQ(l[1].flags, 18u);
    EXPECT_EQ(l[2].kind, CONVLINE_DELAY);
    EXPECT_EQ(l[2].GetDelayMs(), 1500u);
    EXPECT_EQ(l[3].kind, CONVLINE_JUMP);
    EXPECT_EQ(l[3].GetJumpSection(), 2u);
    const RpgConversationLine* a = c->pSections[1].pLines;
    EXPECT_EQ(a[0].kind, CONVLINE_ANSWERGOTO);
    EXPECT_EQ(a[0].target, 0u);
    EXPECT_EQ(a[0].GetVolumePercent(), 87u);
    EXPECT_EQ(a[1].kind, CONVLINE_ANSWERRETURN);
    EXPECT_EQ(a[1].GetResult(), -3);
    EXPECT_EQ(a[1].GetVolumePercent(), 75u);

    // The other conversation of the file came with it; asking for a name
    // the file lacks gives null and reads nothing again.
    EXPECT_NE(rpgConversation_Find("Second"), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(rpgConversation_FindOrLoad("talk", "missing"), nullptr);
    EXPECT_EQ(rpgConversation_FindOrLoad("talks", "greet2"), nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    // The name the file lacks and the file the folder lacks are told.
    EXPECT_NE(log.find("talk.kco(0): no conversation \"missing\" in the file"), std::string::npos) << log;
    EXPECT_NE(log.find("\"talks.kco\" (Conversations)"), std::string::npos) << log;
    EXPECT_EQ(rpgConversation_GetCount(), 2u);
    EXPECT_EQ(rpgConversation_FindOrLoad(nullptr, "greet"), c);
    // The records left out are told; the last one read is the last told.
    EXPECT_EQ(rpgConversation_GetLastError(),
              "talk.kco(" + std::to_string(noName) + "): a section takes one name \"EVENT:\"");
}

// A record the reader cannot use is left out, the rest of the file is read,
// and the modder is told the file, the line and what is wrong with it.
TEST_F(RpgConversationTest, ARecordLeftOutIsToldWithItsLine)
{
    struct Case {
        const char* record;
        const char* told;
        unsigned lines = 2;  // the section's lines read around it
    };
    const Case cases[] = {
        {"LINE:", "a line takes a voice and a speaker \"LINE:\""},
        {"LINE: hello", "a line takes a voice and a speaker \"LINE:\""},
        {"ANSWERGOTO: go", "an answer takes a voice and what it leads to \"ANSWERGOTO:\""},
        {"ANSWERRETURN: bye", "an answer takes a voice and what it leads to \"ANSWERRETURN:\""},
        {"JUMP:", "a jump takes one section name \"JUMP:\""},
        {"DELAY: 1 2", "a pause takes one number of seconds \"DELAY:\""},
        {"EVENT: a b", "a section takes one name \"EVENT:\""},
        // A header refused takes the records after it along: they are not
        // read into the conversation before it.
        {"CONVERSATION:", "conversation without a name \"CONVERSATION:\"", 1},
        {"SPEAK: hello townsman", "unknown keyword \"SPEAK:\""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.record);
        rpgConversation_Reset();
        KcoWriter w;
        w.Conversation("talk").Event("start").Line("hello", "townsman");
        unsigned bad = w.NextLine();
        w.Raw(k.record);
        w.Line("bye", "townsman");
        Put("talk.kco", w);
        testing::internal::CaptureStderr();
        RpgConversation* c = rpgConversation_FindOrLoad("talk", "talk");
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->numSections, 1u);
        EXPECT_EQ(c->pSections[0].numLines, k.lines);
        EXPECT_EQ(rpgConversation_GetLastError(), "talk.kco(" + std::to_string(bad) + "): " + k.told);
        // The program's output names the file and line first, as the modder reads them.
        EXPECT_EQ(log, "talk.kco(" + std::to_string(bad) + "): conversation record ignored: " + k.told + "\n");
        platFile_ClearMemoryFiles();
    }
    // Before any conversation or section, a record has nowhere to go.
    for (const char* record : {"LINE: hello townsman", "EVENT: start"}) {
        SCOPED_TRACE(record);
        rpgConversation_Reset();
        KcoWriter w;
        w.Raw(record);
        w.Conversation("talk").Event("start").Line("hello", "townsman");
        Put("talk.kco", w);
        ASSERT_NE(rpgConversation_FindOrLoad("talk", "talk"), nullptr);
        EXPECT_NE(std::string(rpgConversation_GetLastError()).find("talk.kco(1): "), std::string::npos)
            << rpgConversation_GetLastError();
        EXPECT_NE(std::string(rpgConversation_GetLastError()).find("before the first"), std::string::npos)
            << rpgConversation_GetLastError();
        platFile_ClearMemoryFiles();
    }
}

// A hostile record (a number not decimal or past its bound, a NaN, a field
// longer than 31 characters, a field missing, bare carriage-return line
// ends) is refused with the file and its line, and the rest of the file is
// read as if it were not there.
TEST_F(RpgConversationTest, HostileRecordsAreRefusedWithTheirLineAndTheRestReads)
{
    struct Case {
        std::string record;
        const char* told;  // null: the record is kept
    };
    const Case cases[] = {
        {"ANSWERRETURN: work 0x2", "an answer's result that is not a decimal whole number \"0x2\""},
        {"ANSWERRETURN: work one", "an answer's result that is not a decimal whole number \"one\""},
        {"ANSWERRETURN: work 2x", "an answer's result that is not a decimal whole number \"2x\""},
        {"ANSWERRETURN: work 4294967296", "an answer's result that is not a decimal whole number \"4294967296\""},
        {"ANSWERRETURN: work -3", nullptr},
        {"LINE: hello townsman 0x12", "flags that are not a decimal whole number \"0x12\""},
        {"LINE: hello townsman -1", "flags that are not a decimal whole number \"-1\""},
        {"LINE: hello townsman 2 1.5", "a pad that is not a decimal whole number of milliseconds within a day \"1.5\""},
        {"LINE: hello townsman 2 86400001",
         "a pad that is not a decimal whole number of milliseconds within a day \"86400001\""},
        {"LINE: hello townsman 2 1500", nullptr},
        {"DELAY: nan", "a pause that is not a decimal number of seconds \"nan\""},
        {"DELAY: 0x1p3", "a pause that is not a decimal number of seconds \"0x1p3\""},
        {"DELAY: 2s", "a pause that is not a decimal number of seconds \"2s\""},
        {"DELAY: 86400", "a pause of a day or more \"86400\""},
        {"DELAY: -1e30", "a pause of a day or more \"-1e30\""},
        {"DELAY: 86399.5", nullptr},
        {"LINE: " + std::string(32, 'v') + " townsman", "token longer than 31 characters \"vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv\""},
        {"LINE: a b 0 0 e f g h i j k l m n o p q", "more than 16 tokens in the record starting \"LINE:\""},
        {"LINE: hello", "a line takes a voice and a speaker \"LINE:\""},
        {"LINE: a b\rLINE: c d", "a carriage return inside the line"},
        {"LINE: hello townsman\r", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.record);
        rpgConversation_Reset();
        KcoWriter w;
        w.Conversation("talk").Event("start").Line("hello", "townsman");
        const unsigned at = w.NextLine();
        w.Raw(k.record);
        w.Line("bye", "townsman");
        Put("talk.kco", w);
        testing::internal::CaptureStderr();
        RpgConversation* c = rpgConversation_FindOrLoad("talk", "talk");
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->pSections[0].numLines, k.told ? 2u : 3u);
        EXPECT_STREQ(c->pSections[0].pLines[k.told ? 1 : 2].arg1, "bye");
        if (k.told) {
            EXPECT_EQ(log.rfind("talk.kco(" + std::to_string(at) + "): ", 0), 0u) << log;
            EXPECT_NE(log.find(k.told), std::string::npos) << log;
        } else
            EXPECT_EQ(log, "");
        platFile_ClearMemoryFiles();
    }
    // The values kept are the ones the records give.
    rpgConversation_Reset();
    KcoWriter w;
    w.Raw("CONVERSATION: talk 010");
    w.Event("start").Raw("ANSWERRETURN: work 007").Raw("DELAY: 86399.5").Raw("LINE: hello townsman 2 -250");
    // A header whose value is refused drops its conversation, and the
    // conversations after it read.
    w.Raw("CONVERSATION: other many").Event("start").Line("x", "y");
    w.Conversation("last").Event("start").Line("x", "y");
    Put("talk.kco", w);
    testing::internal::CaptureStderr();
    RpgConversation* c = rpgConversation_FindOrLoad("talk", "talk");
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(log.find("talk.kco(6): conversation record ignored: a conversation's value that is not a decimal whole "
                       "number \"many\""),
              std::string::npos)
        << log;
    EXPECT_EQ(c->value, 10);  // decimal, not octal
    ASSERT_EQ(c->pSections[0].numLines, 3u);
    EXPECT_EQ(c->pSections[0].pLines[0].GetResult(), 7);
    EXPECT_EQ(c->pSections[0].pLines[1].GetDelayMs(), 86399500u);
    EXPECT_EQ(c->pSections[0].pLines[2].padMs, -250);
    EXPECT_EQ(rpgConversation_Find("other"), nullptr);
    EXPECT_NE(rpgConversation_Find("last"), nullptr);
}

TEST_F(RpgConversationTest, DuplicateNameKeepsTheFirst)
{
    KcoWriter w;
    w.Conversation("dup", 1).Event("a").Line("one", "s");
    w.Conversation("DUP", 2).Event("a").Line("two", "s");
    Put("dup.kco", w);
    RpgConversation* c = rpgConversation_FindOrLoad("dup.kco", "dup");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->value, 1);
    EXPECT_EQ(rpgConversation_GetCount(), 1u);
}

TEST_F(RpgConversationTest, RefusesAMissingTargetWithItsLine)
{
    struct Case {
        const char* what;
        bool bJump;
    };
    for (Case k : {Case{"answer goes to a missing section", false}, Case{"jump to a missing section", true}}) {
        SCOPED_TRACE(k.what);
        rpgConversation_Reset();
        KcoWriter w;
        w.Conversation("fine").Event("a").Line("l", "s");
        w.Conversation("broken").Event("start").Line("hi", "s");
        unsigned bad = w.NextLine();
        if (k.bJump)
            w.Jump("nowhere");
        else
            w.AnswerGoto("go", "nowhere");
        w.AnswerReturn("bye", 0);
        Put("bad.kco", w);
        testing::internal::CaptureStderr();
        EXPECT_EQ(rpgConversation_FindOrLoad("bad", "broken"), nullptr);
        const std::string log = testing::internal::GetCapturedStderr();
        // Nothing of a refused file is kept.
        EXPECT_EQ(rpgConversation_Find("fine"), nullptr);
        std::string expected = "bad.kco(" + std::to_string(bad) + "): " + k.what + " \"nowhere\"";
        EXPECT_EQ(rpgConversation_GetLastError(), expected);
        EXPECT_EQ(log, "bad.kco(" + std::to_string(bad) + "): conversation file refused: " + k.what + " \"nowhere\"\n");
        platFile_ClearMemoryFiles();
    }
}

TEST_F(RpgConversationTest, RefusesFilesBeyondTheBounds)
{
    struct Case {
        const char* name;
        KcoWriter w;
        const char* fault;
    };
    Case cases[2];
    cases[0].name = "sections";
    cases[0].w.Conversation("c");
    for (int i = 0; i < 33; ++i) cases[0].w.Event("s" + std::to_string(i)).Line("l", "s");
    cases[0].fault = "more than 32 sections";
    cases[1].name = "lines";
    cases[1].w.Conversation("c").Event("s");
    for (int i = 0; i < 65; ++i) cases[1].w.Line("l", "s");
    cases[1].fault = "more than 64 lines";
    for (Case& k : cases) {
        SCOPED_TRACE(k.name);
        rpgConversation_Reset();
        Put(std::string(k.name) + ".kco", k.w);
        EXPECT_EQ(rpgConversation_FindOrLoad(k.name, "c"), nullptr);
        EXPECT_NE(std::string(rpgConversation_GetLastError()).find(k.fault), std::string::npos)
            << rpgConversation_GetLastError();
    }
    // At the limits the file is read.
    rpgConversation_Reset();
    KcoWriter full;
    full.Conversation(std::string(31, 'c'));
    for (int i = 0; i < 32; ++i) {
        full.Event("s" + std::to_string(i));
        for (int j = 0; j < (i == 0 ? 64 : 1); ++j) full.Line(std::string(31, 'v'), "s");
    }
    Put("full.kco", full);
    RpgConversation* c = rpgConversation_FindOrLoad("full", std::string(31, 'C').c_str());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->numSections, 32u);
    EXPECT_EQ(c->pSections[0].numLines, 64u);
}

TEST_F(RpgConversationTest, TakesPlainFileNamesOnly)
{
    KcoWriter w;
    w.Conversation("c").Event("s").Line("l", "s");
    Put("ok.kco", w);
    for (const char* bad : {"../ok", "sub/ok", "..\\ok", "c:ok", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(rpgConversation_FindOrLoad(bad, "c"), nullptr);
    }
    EXPECT_NE(rpgConversation_FindOrLoad("ok", "c"), nullptr);
}

TEST_F(RpgConversationTest, ShutdownForgetsEverything)
{
    KcoWriter w;
    w.Conversation("c").Event("s").Line("l", "s");
    Put("ok.kco", w);
    ASSERT_NE(rpgConversation_FindOrLoad("ok", "c"), nullptr);
    rpgConversation_Shutdown();
    EXPECT_EQ(rpgConversation_bOpen, 0u);
    ASSERT_EQ(rpgConversation_Startup(), 1);
    EXPECT_EQ(rpgConversation_GetCount(), 0u);
    EXPECT_EQ(rpgConversation_Find("c"), nullptr);
    EXPECT_EQ(rpgConversation_Startup(), 0);
}

}  // namespace
