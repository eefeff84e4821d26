// The role-playing readers handed damaged files: quests, conversations, text
// documents, shop lists and treasure tables, each made by its writer, and
// the saved shops section as the game writes it; each then cut, flipped and given
// impossible numbers. What is kept stays inside its bounds; a refused shops
// section leaves no shop half read.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Game/Gamelib/sampleLevelFixture.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/RPG/rpgConversation.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgParty.h"
#include "Game/RPG/rpgTreasure.h"
#include "Game/RPG/rpgQuest.h"
#include "Game/RPG/rpgText.h"
#include "base/stdBytes.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/kcoWriter.h"
#include "support/kqdWriter.h"
#include "support/kttWriter.h"
#include "support/ktxWriter.h"
#include "support/testCorrupt.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Puts the bytes under the path that the name "dmg" is expected to load from, then uses the
// ordinary loader. Startup, shutdown and removal of the file surround every call, so one damaged
// copy leaves no quest or file behind for the next.
bool ReadQuest(const std::vector<uint8_t>& bytes)
{
    platFile_AddMemoryFile("Quests/dmg.kqd", bytes.data(), bytes.size());
    rpgQuest_Startup();
    RpgQuest* q = rpgQuest_Load("dmg", 0);
    if (q) {
        EXPECT_LE(q->numItems, uint32_t(RPGQUEST_MAXITEMS));
        EXPECT_LT(std::strlen(q->nameKey), size_t(RPGQUEST_NAMELEN));
        // A kept item needs at least one step, and its current step is an index: with numSteps 2,
        // curStep may be 0 or 1.
        for (uint32_t i = 0; i < q->numItems; ++i)
            EXPECT_TRUE(q->pItems[i].numSteps >= 1 && q->pItems[i].curStep < q->pItems[i].numSteps);
    }
    rpgQuest_Shutdown();
    platFile_RemoveMemoryFile("Quests/dmg.kqd");
    // After the shutdown q is only compared with null, so any new check of its fields belongs in
    // the block above.
    return q != nullptr;
}

bool ReadConversation(const std::vector<uint8_t>& bytes)
{
    platFile_AddMemoryFile("Conversations/dmg.kco", bytes.data(), bytes.size());
    rpgConversation_Startup();
    rpgConversation_Open();
    // "sample" has to match the name that Conversation() writes, or even the undamaged file would
    // not be asked for its own conversation.
    const RpgConversation* c = rpgConversation_FindOrLoad("dmg", "sample");
    if (c) {
        EXPECT_LE(c->numSections, uint32_t(RPGCONV_MAXSECTIONS));
        for (uint32_t s = 0; s < c->numSections; ++s) {
            const RpgConversationSection& sec = c->pSections[s];
            EXPECT_LE(sec.numLines, uint32_t(RPGCONV_MAXLINES));
            for (uint32_t l = 0; l < sec.numLines; ++l) {
                // Only a goto answer has its target checked as a section index. With two sections
                // the target may be 0 or 1.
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
    // The first document is written as "Note_Crypt" but looked up in lower case. A name lost to
    // the damage is skipped, not counted as a failure.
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

std::vector<uint8_t> Quest()
{
    KqdWriter q;
    q.Quest(2, 8, "Q_NAME", "Q_DESC", "qicon", 300);
    q.Item(0, 1, "first", "first_desc", "qicon", 10).Item(3, 2, "second", "second_desc", "qicon", 20);
    return Bytes(q.text);
}

// The two events refer to each other by name, "start" jumping ahead to "ask" and "ask" answering
// back to "start", so damage can break a reference in either direction.
std::vector<uint8_t> Conversation()
{
    KcoWriter c;
    c.Conversation("sample", 3).Event("start");
    c.Line("hello", "townsman", 2, 1500).Line("fixed", "townsman", 18, 1500).Delay("-1.5").Jump("ask");
    c.Event("ask").AnswerGoto("more", "start", 4).AnswerReturn("bye", 7);
    return Bytes(c.text);
}

// The first document goes through the writer's calls, while the second is written as raw lines
// with its own tags. ReadTexts looks for both by name, so a change of name here must be made there
// too.
std::vector<uint8_t> Texts()
{
    KtxWriter t;
    t.Text("Note_Crypt", "read_note", 7).Title("A Note").Paragraph(0xE0D0A0);
    t.Raw("The crypt lies below.").Paragraph(0x10).Raw("Signed.").End();
    t.Raw("<TEXT sign none 0>").Raw("<P ffffff>").Raw("Keep out.").Raw("</TEXT>");
    return Bytes(t.text);
}

// Each row pairs a maker of undamaged bytes with the reader that takes the damaged copies and
// returns whether anything was kept.
const TestCorruptReader kReaders[] = {
    {"quest file", Quest, ReadQuest, false, false},
    {"conversation file", Conversation, ReadConversation, false, false},
    {"text documents", Texts, ReadTexts, false, false},
};

class RpgCorrupt : public testing::TestWithParam<TestCorruptReader> {
protected:
    void SetUp() override { stdFile_Startup(); }
    void TearDown() override { stdFile_Shutdown(); }
};

}  // namespace

TEST_P(RpgCorrupt, IsReadWithinItsBytes) { testCorrupt_Check(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Readers, RpgCorrupt, testing::ValuesIn(kReaders), testCorrupt_TestName);

namespace {

ModList Ware(const char* kind, const char* cost)
{
    return {{"type", kind}, {"collide", "1"}, {"radius", "4"}, {"iconsize", "4"}, {"item_type", "0"},
            {"ITEM_BASECOST", cost}};
}

class ShopCorrupt : public SampleLevelTest {
protected:
    void SetUp() override
    {
        SampleLevelTest::SetUp();
        // Startup is not called for effects or treasure. The flag is set by hand after the
        // shutdown, so the treasure classes used here come from the text loaded below.
        rpgEffects_Shutdown();
        rpgEffects_bStartup = 1;
        rpgTreasure_Shutdown();
        rpgTreasure_bStartup = 1;
        rpgBuySell_Startup();
        // The templates come first because the later steps name them: the treasure category lists
        // "ring", the shop lists name "blade" and "lantern", and Place needs "keeper".
        Templates({{"keeper", sampleLevel_WalkerMods("0")},
                   {"blade", Ware("5", "40")},
                   {"lantern", Ware("1", "10")},
                   {"ring", Ware("1", "100")}});
        KttWriter t;
        t.Categ("rings", "ring").Class(1).Item("rings", 100);
        // The text outlives the local writer because the test uses it again as the undamaged
        // treasure table.
        treasure = t.text;
        rpgTreasure_LoadText(treasure.data(), treasure.size());
        keeper = Place("keeper", 200, 128);
        ASSERT_NE(keeper, nullptr);
    }
    void TearDown() override
    {
        rpgBuySell_Shutdown();
        rpgTreasure_Shutdown();
        rpgEffects_Shutdown();
        rpgParty.Clear();
        SampleLevelTest::TearDown();
    }
    std::string treasure;
    GameThing* keeper = nullptr;
};

}  // namespace

TEST_F(ShopCorrupt, TheSavedShopsAndTheTreasureTableAreReadWithinTheirBytes)
{
    // The list mixes upper and lower case and has two direct wares and one treasure line, which
    // draws on class 1 from SetUp. Its length is passed as sizeof list - 1, 35 bytes, leaving out
    // the closing zero.
    const char list[] = "D blade 0\nd Lantern 1\ntreasure 1 2\n";
    ASSERT_EQ(rpgBuySell_AddFromText("wares", list, sizeof list - 1, keeper, "shop_title", 0, 1.5f, 0.5f, 0, 1, 77), 1);
    // A second shop lets damage strike after the first has been read, which is when a half-read
    // section could leave a shop behind.
    ASSERT_EQ(rpgBuySell_AddFromText("other", "d lantern 3\n", 12, keeper, "t2", 4, 1.0f, 2.0f, 8, 1, 5), 1);
    StdByteWriter w;
    rpgBuySell_Save(w);
    // The bytes are copied out here, so the later readers may reset the live shops without
    // changing them.
    const std::vector<uint8_t> shops = w.Data();
    const TestCorruptReader readers[] = {
        // The main file's reader gives the reason of a refused section.
        {"saved shops",
         [&] { return shops; },
         [](const std::vector<uint8_t>& bytes) {
             StdByteReader r(bytes.data(), bytes.size());
             const bool ok = rpgBuySell_Load(r) == 1;
             if (!ok) {
                 EXPECT_EQ(rpgBuySell_Count(), 0);
             }
             for (int i = 0; i < rpgBuySell_Count(); ++i) {
                 const RpgBuySellPlace* p = rpgBuySell_At(i);
                 // A length below the array's size means that the closing zero lies inside the
                 // array.
                 EXPECT_LT(std::strlen(p->listFile), sizeof p->listFile);
                 EXPECT_LT(std::strlen(p->titleKey), sizeof p->titleKey);
             }
             EXPECT_LE(r.Tell(), bytes.size());
             return ok;
         },
         true, false},
        {"shop list", [&] { return std::vector<uint8_t>(list, list + sizeof list - 1); },
         [&](const std::vector<uint8_t>& bytes) {
             // Drops the shop of the previous copy, so that the search by keeper below can find
             // only what these bytes made.
             rpgBuySell_Reset();
             const int ok = rpgBuySell_AddFromText("dmg", reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                                                   keeper, "shop_title", 0, 1.5f, 0.5f, 0, 1, 77);
             if (const RpgBuySellPlace* p = rpgBuySell_FindByKeeper(keeper)) {
                 // The bound grows with the input, one item for every four bytes and one more: the
                 // whole list of 35 bytes allows 35 / 4 + 1 = 9 items.
                 EXPECT_LE(p->items.size(), bytes.size() / 4 + 1);
             }
             return ok == 1;
         },
         false, false, false},
        {"treasure table", [&] { return Bytes(treasure); },
         [](const std::vector<uint8_t>& bytes) {
             // Empties the table before each copy, so the classes checked below cannot be left
             // over from an earlier one.
             rpgTreasure_Shutdown();
             rpgTreasure_bStartup = 1;
             rpgTreasure_LoadText(reinterpret_cast<const char*>(bytes.data()), bytes.size());
             for (uint32_t c = 0; c < MAX_TREASURECLASSES; ++c) {
                 if (!rpgTreasure_ClassItemCount(c)) continue;
                 if (RpgTreasureProto* p = rpgTreasure_PickProto(c, 0, 1, 12345u)) {
                     // A prototype picked from a damaged table must still survive its own save and
                     // load. The caller owns the picked one and deletes it.
                     StdByteWriter pw;
                     p->Save(pw);
                     RpgTreasureProto q;
                     StdByteReader pr(pw.Data());
                     EXPECT_EQ(q.Load(pr), 1);
                     delete p;
                 }
             }
             // The load's result is not used, so every copy counts as read and the checks above
             // alone decide.
             return true;
         },
         false, false},
    };
    for (const TestCorruptReader& r : readers) testCorrupt_Check(r);
}
