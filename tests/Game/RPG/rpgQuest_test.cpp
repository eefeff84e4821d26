// Quests from test-written .kqd files: the quest and its items with their
// steps, texts and pictures, the lines a reader skips, items whose picture
// is missing, the done bit and its experience, the 64 slots, plain names,
// and the saved section written, read back and refused when it is damaged.

#include "Game/RPG/rpgQuest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/RPG/rpgParty.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiIcon.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/kqdWriter.h"
#include "support/tempDataTree.h"
#include "support/uiTestKit.h"

namespace {

// Fixture for quests read from files that the tests write themselves. SetUp brings up the user
// interface, the pictures and the game strings before the quest module, since a loaded quest ends
// up with its icon and texts filled in. A test then registers a file with Add, loads it by its
// bare name and looks at the quest, the log or the experience. The quest table is global, so each
// test starts from rpgQuest_Startup and ends with rpgQuest_Shutdown.
class QuestTest : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        uiTestKit_Startup();
        AddIcons();
        ASSERT_EQ(gameString_Startup(), 1);
        // Every text is its own key with "text of " before it, so a check can tell a looked-up
        // text from a bare key. The bones item's keys and q_key_desc get no text here.
        for (const char* key : {"q_crypt", "q_crypt_desc", "q_key"}) gameString_Add(key, (std::string("text of ") + key).c_str());
        // The opening words of the journal message; the reports checked below continue with the
        // quest's title.
        gameString_Add("ui_questchanged", "Your journal has changed:");
        ASSERT_EQ(rpgQuest_Startup(), 1);
        // Startup may have counted assertions of its own; from zero, a test's count covers its own
        // calls alone.
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp, so the quests go while the strings and the
        // user interface are still there.
        rpgQuest_Shutdown();
        gameString_Shutdown();
        uiTestKit_Shutdown();
        ThingTest::TearDown();
    }
    // The pictures the quests below name, as bitmaps and as materials.
    static void AddIcons()
    {
        for (const char* icon : {"qcrypt", "qkey", "qbones"}) {
            uiTestKit_AddTga(icon, 32, 32, 0xFF806040);
            uiTestKit_AddTga(std::string("Materials\\") + icon, 32, 32, 0xFF806040);
        }
    }
    // The loader is given the bare name; the folder and the extension are put on here, so
    // Add("crypt", ...) answers rpgQuest_Load("crypt", 0).
    static void Add(const std::string& name, const KqdWriter& w)
    {
        const std::string path = "Quests/" + name + ".kqd";
        platFile_AddMemoryFile(path.c_str(), w.text.data(), w.text.size());
    }
    // The crypt quest: two items, the second of three steps.
    static KqdWriter Crypt()
    {
        KqdWriter w;
        w.Comment("the crypt below the hall");
        // The count 2 must match the item lines that follow. The keys are in capitals on purpose,
        // to show that the reader lower-cases them, and 500 is the experience the finished quest
        // gives.
        w.Quest(2, 0, "Q_CRYPT", "Q_CRYPT_DESC", "qcrypt", 500);
        w.Item(1, 0, "q_key", "q_key_desc", "qkey", 50);
        w.Item(3, 0x10, "q_bones", "q_bones_desc", "qbones", 100);
        return w;
    }
};

TEST_F(QuestTest, AQuestLoadsWithItsItemsTextsAndPicturesIntoTheLowestSlot)
{
    Add("crypt", Crypt());
    // Asked for with a capital, stored as "crypt": the name is lower-cased too, and Find below
    // ignores case in the same way.
    RpgQuest* q = rpgQuest_Load("Crypt", 0);
    ASSERT_NE(q, nullptr);
    // The GUID is the slot number, so the first quest in an empty table gets 0.
    EXPECT_EQ(q->guid, 0u);
    EXPECT_STREQ(q->name, "crypt");
    EXPECT_STREQ(q->nameKey, "q_crypt");   // the whole line reads lower-cased
    EXPECT_EQ(q->value, 500u);
    ASSERT_EQ(q->numItems, 2u);
    EXPECT_NE(q->pIcon, nullptr);
    EXPECT_STREQ(q->pItems[0].nameKey, "q_key");
    EXPECT_EQ(q->pItems[0].value, 50u);
    EXPECT_EQ(q->pItems[1].numSteps, 3u);
    EXPECT_EQ(q->pItems[1].flags, 0x10u);
    EXPECT_EQ(q->pItems[1].pParentQuest, q);
    EXPECT_NE(q->pItems[1].pIcon, nullptr);
    EXPECT_STREQ(q->pName, "text of q_crypt");
    EXPECT_STREQ(q->pDesc, "text of q_crypt_desc");
    EXPECT_STREQ(q->pItems[0].pName, "text of q_key");
    EXPECT_EQ(rpgQuest_GetQuest(0), q);
    EXPECT_EQ(rpgQuest_Find("CRYPT"), q);
    // A second load finds it without reading the file again.
    platFile_RemoveMemoryFile("Quests/crypt.kqd");
    EXPECT_EQ(rpgQuest_Load("crypt", 0), q);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(QuestTest, LinesThatDoNotReadAreSkippedAndTheRestStillMakeTheQuest)
{
    KqdWriter w;
    w.Raw("qitem 1 0 early early_desc qkey 5");              // before the quest line
    w.Raw("# a comment").Raw("// another").Raw("; and one more").Raw("");
    w.Raw("quest -3 0 neg neg_desc qcrypt 1");              // no count below 0
    w.Raw("quest 65 0 big big_desc qcrypt 1");              // nor above 64 items
    w.Raw("quest 2 0 q_name q_desc");                       // too few fields
    w.Raw("quest 2 0 " + std::string(32, 'k') + " d qcrypt 1");   // a key past its 31 characters
    w.Raw("quest 2 x q_name q_desc qcrypt 1");              // flags that are no number
    w.Quest(2, 8, "q_name", "q_desc", "qcrypt", 300);
    // Passed over without a message and without using up an item, so "first" still lands in item
    // 0.
    w.Raw(" qitem 1 0 indented indented qkey 5");           // an indented line
    w.Item(0, 0, "first", "first_desc", "qkey", 10);        // a count below 1 is one step
    w.Item(2, 0, "second", "second_desc", "qbones", 20);
    w.Item(2, 0, "third", "third_desc", "qbones", 30);      // beyond the item count
    Add("skips", w);
    testing::internal::CaptureStderr();
    RpgQuest* q = rpgQuest_Load("skips", 0);
    const std::string log = testing::internal::GetCapturedStderr();
    // Each line passed over is told with the file and its number; comments,
    // blank and indented lines are not.
    const std::string fields = "not a line of a kind, a count, flags, two text keys, a picture and a value: skipped\n";
    // Compared whole, so an extra message fails the test just as a missing one does.
    EXPECT_EQ(log, "skips.kqd(1): an item before the quest line: skipped\n"
                   "skips.kqd(6): a quest of -3 items, where 0 to 64 may be: skipped\n"
                   "skips.kqd(7): a quest of 65 items, where 0 to 64 may be: skipped\n"
                   "skips.kqd(8): " + fields + "skips.kqd(9): " + fields + "skips.kqd(10): " + fields +
                   "skips.kqd(15): an item past the quest's 2: skipped\n");
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q->nameKey, "q_name");
    EXPECT_EQ(q->flags, 8u);
    ASSERT_EQ(q->numItems, 2u);
    EXPECT_STREQ(q->pItems[0].nameKey, "first");
    EXPECT_EQ(q->pItems[0].numSteps, 1u);
    EXPECT_STREQ(q->pItems[1].nameKey, "second");
}

TEST_F(QuestTest, AnItemWhosePictureIsMissingIsFilledAgainByTheNextLine)
{
    KqdWriter w;
    // The quest's own missing picture puts no line in the log, unlike those of its items.
    w.Quest(3, 0, "q", "q_desc", "nopicture", 0);
    w.Item(1, 0, "a", "a", "missing1", 0);
    w.Item(1, 0, "b", "b", "missing2", 0);
    w.Item(1, 0, "c", "c", "missing3", 0);
    Add("blank", w);
    testing::internal::CaptureStderr();
    RpgQuest* q = rpgQuest_Load("blank", 0);
    const std::string log = testing::internal::GetCapturedStderr();
    // Each line whose picture is missing is told, and so are the items left blank.
    EXPECT_EQ(log, "blank.kqd(2): an item whose picture \"missing1\" is missing: the next item line fills it\n"
                   "blank.kqd(3): an item whose picture \"missing2\" is missing: the next item line fills it\n"
                   "blank.kqd(4): an item whose picture \"missing3\" is missing: the next item line fills it\n"
                   "blank.kqd(4): the quest line counts 3 items and the file fills 0: the rest are blank\n");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->pIcon, nullptr);   // the quest goes on without its picture
    // An item without its picture does not move the fill position on. Lines a, b and c therefore
    // all go to item 0, where the last one stays, and items 1 and 2 keep empty keys.
    EXPECT_STREQ(q->pItems[0].nameKey, "c");
    EXPECT_STREQ(q->pItems[1].nameKey, "");
    EXPECT_STREQ(q->pItems[2].nameKey, "");
}

TEST_F(QuestTest, MissingFilesFilesWithoutAQuestAndNamesThatAreNoPlainNamesLoadNothing)
{
    KqdWriter items;
    items.Item(1, 0, "a", "a", "qkey", 0);
    Add("noquest", items);
    Add("crypt", Crypt());
    testing::internal::CaptureStderr();
    // A quest named crypt does exist, so a loader that merely dropped the folder or drive from
    // these names would find it and fail the check.
    for (const char* name : {"absent", "noquest", "../crypt", "sub/crypt", "sub\\crypt", "c:crypt", ""})
        EXPECT_EQ(rpgQuest_Load(name, 0), nullptr) << name;
    const std::string log = testing::internal::GetCapturedStderr();
    // Searched for rather than compared whole, since the other names may log lines too. The number
    // 0 stands where no single line is to blame.
    EXPECT_NE(log.find("noquest.kqd(0): no quest line: the file gives no quest"), std::string::npos) << log;
    EXPECT_NE(log.find("\"absent.kqd\" (Quests)"), std::string::npos) << log;
    for (uint32_t i = 0; i < MAX_QUESTS; ++i) EXPECT_EQ(rpgQuest_GetQuest(i), nullptr);
    // One past the last slot gives null, so a caller may probe with an index out of range.
    EXPECT_EQ(rpgQuest_GetQuest(64), nullptr);
}

TEST_F(QuestTest, TheDoneBitGivesItsExperienceOnceEachTimeItIsSet)
{
    Templates({{"hero", {{"type", "7"}}}});
    GamePlayer* hero = static_cast<GamePlayer*>(Make("hero"));
    ASSERT_NE(hero, nullptr);
    // The hero is written straight into the party's first place, without Add, so that the
    // experience has a member to go to.
    rpgParty.aMembers[0] = hero;
    rpgParty.numMembers = 1;
    Add("crypt", Crypt());
    RpgQuest* q = rpgQuest_Load("crypt", 0);
    ASSERT_NE(q, nullptr);
    const uint32_t before = hero->totalExperience;

    // SetFlags adds to the flags already there, and the done bit brings the picture bit with it.
    q->SetFlags(RPGQUEST_FLAG_DONE | 0x100);
    EXPECT_EQ(q->flags, RPGQUEST_FLAG_DONE | RPGQUEST_FLAG_SHOWICON | 0x100);
    // The bit is already set, so this gives nothing more: 500 in all, not 1000.
    q->SetFlags(RPGQUEST_FLAG_DONE);
    EXPECT_EQ(hero->totalExperience, before + 500);
    q->ClearFlags(RPGQUEST_FLAG_DONE);
    EXPECT_EQ(q->flags, 0x100u);   // the picture goes with the done bit
    // Clearing the bit re-arms the reward, and the second 500 makes 1000.
    q->SetFlags(RPGQUEST_FLAG_DONE);
    EXPECT_EQ(hero->totalExperience, before + 1000);

    RpgQuestItem& key = q->pItems[0];
    key.SetFlags(RPGQUEST_FLAG_DONE);
    // An item follows the same rule with its own value: 50 once for two calls, 1050 in all.
    key.SetFlags(RPGQUEST_FLAG_DONE);
    EXPECT_EQ(key.flags, RPGQUEST_FLAG_DONE | RPGQUEST_FLAG_SHOWICON);
    EXPECT_EQ(hero->totalExperience, before + 1050);
    key.ClearFlags(RPGQUEST_FLAG_DONE);
    EXPECT_EQ(key.flags, 0u);
    EXPECT_NE(std::string(rpgQuest_GetLastReport()).find("Your journal has changed: text of q_crypt"), std::string::npos);

    // A client keeps the host's flags and changes none of its own.
    netGame.aPlayers[0].role = NETPLAYER_ROLE_CLIENT;
    // With the first player a client in a running game, SetFlags is refused.
    netGame.aPlayers[0].state = NETPLAYER_STATE_INGAME;
    q->SetFlags(0x200);
    EXPECT_EQ(q->flags & 0x200, 0u);
    // Replaces the flags instead of adding to them: the 0x100, done and picture bits set above are
    // gone and exactly 0x40 is left.
    q->ReceiveFlags(0x40);
    EXPECT_EQ(q->flags, 0x40u);
    EXPECT_EQ(rpgQuest_Load("other", 0), nullptr);
    // The party must let go of the hero before it is deleted, or its first place would point at a
    // dead object.
    rpgParty = RpgParty{};
    hero->Delete();
}

// The player is told once of each change: a new quest once, not once more
// for each of its items, and a quest finished with its items in one go once.
TEST_F(QuestTest, EachChangeOfTheJournalIsToldOnce)
{
    UiTextBox box;
    cuiStatusBar_pOutput = &box;
    // Copies the box's lines from the first on, a line without text as an empty string, so whole
    // histories can be compared.
    auto shown = [&box] {
        std::vector<std::string> out;
        for (UiTextItem* i = box.pFirstItem; i; i = i->pNext) out.emplace_back(i->pText ? i->pText : "");
        return out;
    };
    const std::string told = "Your journal has changed: text of q_crypt";
    Add("crypt", Crypt());
    RpgQuest* q = rpgQuest_Load("crypt", 0);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->pItems[1].flags, 0x10u);   // the file's item flags are still taken
    EXPECT_EQ(shown(), std::vector<std::string>{told});

    // A new tick stands for a new frame. The three changes that follow share it and add one line
    // to the one from loading, which makes two.
    ++stdClock.tickCount;
    q->pItems[0].SetFlags(RPGQUEST_FLAG_DONE);
    q->pItems[1].SetFlags(RPGQUEST_FLAG_DONE);
    q->SetFlags(RPGQUEST_FLAG_DONE);
    EXPECT_EQ(shown(), std::vector<std::string>(2, told));
    // A later frame's change is a change of its own.
    ++stdClock.tickCount;
    // Clearing a flag is told like setting one, and an item's change is told under the quest's
    // title.
    q->pItems[1].ClearFlags(RPGQUEST_FLAG_DONE);
    EXPECT_EQ(shown(), std::vector<std::string>(3, told));
    // The box is a local of this test, so the global pointer has to be reset before it goes out of
    // scope.
    cuiStatusBar_pOutput = nullptr;
}

TEST_F(QuestTest, SixtyFourQuestsFillTheSlotsAndAFreedSlotIsTakenFirst)
{
    // Names q0 to q64 make 65 files, one more than there are slots.
    for (int i = 0; i <= 64; ++i) Add("q" + std::to_string(i), Crypt());
    for (uint32_t i = 0; i < MAX_QUESTS; ++i) {
        RpgQuest* q = rpgQuest_Load(("q" + std::to_string(i)).c_str(), 0);
        ASSERT_NE(q, nullptr) << i;
        EXPECT_EQ(q->guid, i);
    }
    // With slots 0 to 63 taken the load fails, though the file is there; the same name loads once
    // slot 17 is free.
    EXPECT_EQ(rpgQuest_Load("q64", 0), nullptr);
    rpgQuest_Unload(17);
    EXPECT_EQ(rpgQuest_Find("q17"), nullptr);
    RpgQuest* q = rpgQuest_Load("q64", 0);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->guid, 17u);
}

// Adds a folder on disk and the way through it: Save returns the section's bytes and Restore feeds
// bytes back, so a test can compare or damage them in between.
class QuestSaveTest : public QuestTest {
protected:
    TempDataTree tree;

    std::vector<uint8_t> Save()
    {
        StdFileHandle out = stdFile_OpenFullPath(tree.Abs("q.sav").c_str(), "wb");
        // EXPECT and not ASSERT, since googletest's fatal checks return without a value and cannot
        // stand in a function that returns one.
        EXPECT_NE(out, 0u);
        EXPECT_EQ(rpgQuest_Save(out, 0), 1);
        // Closed before reading back, so that everything written has reached the file.
        stdFile_Close(out);
        return tree.Read("q.sav");
    }
    int Restore(const std::vector<uint8_t>& bytes)
    {
        tree.Write("r.sav", bytes);
        StdFileHandle in = stdFile_OpenFullPath(tree.Abs("r.sav").c_str(), "rb");
        EXPECT_NE(in, 0u);
        // The result is handed back unchecked, because the damaged sections are meant to give 0.
        int r = rpgQuest_Restore(in, 0);
        stdFile_Close(in);
        return r;
    }
};

TEST_F(QuestSaveTest, QuestStatesSurviveSaveAndRestoreInTheirSlots)
{
    Add("crypt", Crypt());
    Add("bones", Crypt());
    ASSERT_NE(rpgQuest_Load("bones", 0), nullptr);
    RpgQuest* q = rpgQuest_Load("crypt", 0);
    ASSERT_NE(q, nullptr);
    rpgQuest_Unload(0);   // the crypt stays in slot 1, slot 0 is empty
    q->SetFlags(RPGQUEST_FLAG_DONE | 0x80);
    q->extra = 9;
    // The highest step allowed, since the bones item has three steps, counted from 0.
    q->pItems[1].curStep = 2;
    q->pItems[0].SetFlags(RPGQUEST_FLAG_DONE);
    const std::vector<uint8_t> bytes = Save();
    // Twelve bytes, then 152 for the quest and 116 for each item: 12 + 152 + 232 = 396.
    EXPECT_EQ(bytes.size(), 4u + 4u + 4u + 152u + 2u * 116u);
    // The expected bytes come from the test's own writer, not from the code under test. The key's
    // 5 is its done and picture bits together; after an item's flags come its value, steps and
    // current step.
    EXPECT_EQ(bytes, kqdWriter_SaveSection({{1, "crypt", "q_crypt", "q_crypt_desc", "qcrypt", 1,
                                             RPGQUEST_FLAG_DONE | RPGQUEST_FLAG_SHOWICON | 0x80, 500, 9,
                                             {{"q_key", "q_key_desc", "qkey", 5, 50, 1, 0},
                                              {"q_bones", "q_bones_desc", "qbones", 0x10, 100, 3, 2}}}}));

    rpgQuest_Reset();
    // This takes the pictures away too, so they are added again for the restored quest to find by
    // name.
    platFile_ClearMemoryFiles();   // the files are not read again
    AddIcons();
    ASSERT_EQ(Restore(bytes), 1);
    EXPECT_EQ(rpgQuest_GetQuest(0), nullptr);
    RpgQuest* r = rpgQuest_GetQuest(1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(rpgQuest_Find("crypt"), r);
    EXPECT_EQ(r->flags, RPGQUEST_FLAG_DONE | RPGQUEST_FLAG_SHOWICON | 0x80);
    EXPECT_EQ(r->extra, 9u);
    EXPECT_STREQ(r->pName, "text of q_crypt");
    EXPECT_NE(r->pIcon, nullptr);
    ASSERT_EQ(r->numItems, 2u);
    EXPECT_EQ(r->pItems[1].curStep, 2u);
    EXPECT_EQ(r->pItems[0].flags, RPGQUEST_FLAG_DONE | RPGQUEST_FLAG_SHOWICON);
    // Pointers cannot come from the section; the parent, the icons and the texts are set up anew
    // on restoring.
    EXPECT_EQ(r->pItems[1].pParentQuest, r);
    EXPECT_NE(r->pItems[1].pIcon, nullptr);
    // Saving the restored quest gives the same bytes, so nothing the section holds is lost or
    // altered on the way.
    EXPECT_EQ(Save(), bytes);
}

TEST_F(QuestSaveTest, DamagedSectionsAreRefusedAndKeepNoQuestOfThem)
{
    const SaveQuestRecord good{3, "crypt", "k", "d", "qcrypt", 3, 0, 0, 0, {{"i", "i", "qkey", 0, 0, 2, 1}}};
    // The undamaged record is accepted first, so a later refusal is due to the one change made to
    // it.
    ASSERT_EQ(Restore(kqdWriter_SaveSection({good})), 1);
    ASSERT_NE(rpgQuest_GetQuest(3), nullptr);

    // Changes a copy, so the damage of one case does not carry over into the next.
    auto with = [&](auto change) {
        SaveQuestRecord q = good;
        change(q);
        return kqdWriter_SaveSection({q});
    };
    std::vector<uint8_t> cut = kqdWriter_SaveSection({good});
    // The missing ten bytes belong to the last item's 116, so the section ends in the middle of a
    // record.
    cut.resize(cut.size() - 10);
    std::vector<uint8_t> wrongTag = kqdWriter_SaveSection({good});
    wrongTag[0] = 5;
    std::vector<uint8_t> openName = kqdWriter_SaveSection({good});
    // The name field is 32 bytes from byte 16 on; filled to the last byte, it has no terminating
    // zero.
    for (size_t i = 0; i < 32; ++i) openName[16 + i] = 'x';
    // Several cases sit right on a limit. Slot 64 changes slot and GUID together, so the range
    // alone is wrong, and step 2 of 2 steps fails because steps count from 0. The huge item count
    // is written over a section that still holds one item.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"slot 64", with([](SaveQuestRecord& q) { q.slot = q.guid = 64; })},
        {"a GUID that is not its slot", with([](SaveQuestRecord& q) { q.guid = 4; })},
        {"65 quests", kqdWriter_SaveSection({good}, 65)},
        {"one slot twice", kqdWriter_SaveSection({good, good})},
        {"a huge item count", with([](SaveQuestRecord& q) { q.numItemsOverride = 0x7FFFFFFF; })},
        {"a step past the steps", with([](SaveQuestRecord& q) { q.items[0].curStep = 2; })},
        {"no steps", with([](SaveQuestRecord& q) { q.items[0].numSteps = 0; q.items[0].curStep = 0; })},
        {"a name that is a path", with([](SaveQuestRecord& q) { q.name = "../crypt"; })},
        {"a name without its end", openName},
        {"cut short", cut},
        {"the wrong tag", wrongTag},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Restore(c.bytes), 0) << c.what;
        // A refusal empties the whole table: the good quest restored into slot 3 above is gone
        // after the first case as well.
        for (uint32_t i = 0; i < MAX_QUESTS; ++i) EXPECT_EQ(rpgQuest_GetQuest(i), nullptr) << c.what;
    }
}

}  // namespace
