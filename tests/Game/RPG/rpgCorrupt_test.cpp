// The role-playing readers handed damaged files: quests, conversations and
// text documents, each made by its writer and then cut, flipped and given
// impossible numbers. What is kept stays inside its bounds.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Game/RPG/rpgConversation.h"
#include "Game/RPG/rpgQuest.h"
#include "Game/RPG/rpgText.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/kcoWriter.h"
#include "support/kqdWriter.h"
#include "support/ktxWriter.h"
#include "support/testCorrupt.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

bool ReadQuest(const std::vector<uint8_t>& bytes)
{
    platFile_AddMemoryFile("Quests/dmg.kqd", bytes.data(), bytes.size());
    rpgQuest_Startup();
    RpgQuest* q = rpgQuest_Load("dmg", 0);
    if (q) {
        EXPECT_LE(q->numItems, uint32_t(RPGQUEST_MAXITEMS));
        EXPECT_LT(std::strlen(q->nameKey), size_t(RPGQUEST_NAMELEN));
        for (uint32_t i = 0; i < q->numItems; ++i)
            EXPECT_TRUE(q->pItems[i].numSteps >= 1 && q->pItems[i].curStep < q->pItems[i].numSteps);
    }
    rpgQuest_Shutdown();
    platFile_RemoveMemoryFile("Quests/dmg.kqd");
    return q != nullptr;
}

bool ReadConversation(const std::vector<uint8_t>& bytes)
{
    platFile_AddMemoryFile("Conversations/dmg.kco", bytes.data(), bytes.size());
    rpgConversation_Startup();
    rpgConversation_Open();
    const RpgConversation* c = rpgConversation_FindOrLoad("dmg", "sample");
    if (c) {
        EXPECT_LE(c->numSections, uint32_t(RPGCONV_MAXSECTIONS));
        for (uint32_t s = 0; s < c->numSections; ++s) {
            const RpgConversationSection& sec = c->pSections[s];
            EXPECT_LE(sec.numLines, uint32_t(RPGCONV_MAXLINES));
            for (uint32_t l = 0; l < sec.numLines; ++l) {
                if (sec.pLines[l].kind == CONVLINE_ANSWERGOTO) {
                    EXPECT_LT(sec.pLines[l].target, c->numSections);
                }
            }
        }
    }
    rpgConversation_Shutdown();
    platFile_RemoveMemoryFile("Conversations/dmg.kco");
    return c != nullptr;
}

bool ReadTexts(const std::vector<uint8_t>& bytes)
{
    platFile_AddMemoryFile("Strings/dmg.ktx", bytes.data(), bytes.size());
    rpgText_Startup();
    const int count = rpgText_LoadFile("dmg.ktx");
    EXPECT_GE(count, 0);
    for (const char* name : {"note_crypt", "sign"}) {
        const RpgTextDocument* d = rpgText_Find(name);
        if (!d) continue;
        EXPECT_FALSE(d->paragraphs.empty());
        EXPECT_LE(d->paragraphs.size(), size_t(RPGTEXT_MAXPARAGRAPHS));
        for (const RpgTextParagraph& p : d->paragraphs) EXPECT_LT(p.text.size(), size_t(RPGTEXT_PARAGRAPHLEN));
    }
    rpgText_Shutdown();
    platFile_RemoveMemoryFile("Strings/dmg.ktx");
    return count > 0;
}

}  // namespace

TEST(RpgCorrupt, QuestsConversationsAndTextsAreReadWithinTheirBytes)
{
    stdFile_Startup();
    KqdWriter q;
    q.Quest(2, 8, "Q_NAME", "Q_DESC", "qicon", 300);
    q.Item(0, 1, "first", "first_desc", "qicon", 10).Item(3, 2, "second", "second_desc", "qicon", 20);
    KcoWriter c;
    c.Conversation("sample", 3).Event("start");
    c.Line("hello", "townsman", 2, 1500).Line("fixed", "townsman", 18, 1500).Delay("-1.5").Jump("ask");
    c.Event("ask").AnswerGoto("more", "start", 4).AnswerReturn("bye", 7);
    KtxWriter t;
    t.Text("Note_Crypt", "read_note", 7).Title("A Note").Paragraph(0xE0D0A0);
    t.Raw("The crypt lies below.").Paragraph(0x10).Raw("Signed.").End();
    t.Raw("<TEXT sign none 0>").Raw("<P ffffff>").Raw("Keep out.").Raw("</TEXT>");
    const TestCorruptReader readers[] = {
        {"quest file", [&] { return Bytes(q.text); }, ReadQuest, false, false},
        {"conversation file", [&] { return Bytes(c.text); }, ReadConversation, false, false},
        {"text documents", [&] { return Bytes(t.text); }, ReadTexts, false, false},
    };
    for (const TestCorruptReader& r : readers) testCorrupt_Check(r);
    stdFile_Shutdown();
}
