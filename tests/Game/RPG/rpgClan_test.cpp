// Clans: reading "game.kcd", the built-in ids, an actor's clan.

#include <string>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/RPG/rpgClan.h"
#include "Game/RPG/rpgDiscipline.h"
#include "support/kcdWriter.h"
#include "support/kddWriter.h"

namespace {

// Clan rows built in memory go through rpgClan_LoadText, and the tests check the resulting clan
// list, ids and group links. The fixture loads two discipline groups before it starts the clans,
// since a row names its groups and loading turns those names into pointers to loaded groups.
// Teardown runs in reverse, so the clans go before the groups they point to. One test follows good
// rows through to an actor; the other feeds in malformed and repeated rows, then restarts the
// module.
class Clans : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        ASSERT_EQ(rpgDiscipline_Startup(), 1);
        std::string groups = KdgWriter().Add({"blood"}).Add({"force"}).text;
        rpgDiscipline_LoadGroupsText(groups.data(), groups.size());
        ASSERT_EQ(rpgClan_Startup(), 1);
    }
    void TearDown() override
    {
        rpgClan_Shutdown();
        rpgDiscipline_Shutdown();
        ThingTest::TearDown();
    }
    static int Load(const KcdWriter& w) { return rpgClan_LoadText(w.text.data(), w.text.size()); }
};

TEST_F(Clans, LinesGiveGroupsCapsFlagsAndIds)
{
    KcdWriter w;
    KcdRow tolvek;
    tolvek.name = "Tolvek";
    tolvek.groups = {"blood", "nosuch", "none"};
    tolvek.flags3 = 0x6;
    tolvek.caps[RPG_STAT_STRENGTH] = 5.0f;
    w.Add(tolvek);
    KcdRow human;
    human.name = "human";
    w.Add(human);
    ASSERT_EQ(Load(w), 2);

    RpgClan* t = rpgClan_Find("TOLVEK");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->name, "tolvek");
    EXPECT_EQ(t->id, 1u);
    EXPECT_EQ(rpgClan_GetId("ToLvEk"), 1u);
    EXPECT_EQ(rpgClan_Find("human")->id, CLAN_ID_OTHER);
    // No row for this name was loaded, so an id does not depend on the clan being in the list; an
    // unknown name gives 0.
    EXPECT_EQ(rpgClan_GetId("olvenor"), 15u);
    EXPECT_EQ(rpgClan_GetId("nobody"), 0u);
    EXPECT_EQ(t->apGroups[0], rpgDiscipline_pGroups->FindGroup("blood"));
    EXPECT_EQ(t->apGroups[1], nullptr);  // an unknown group
    EXPECT_EQ(t->apGroups[2], nullptr);
    // Loading links both ways: the group a row names also knows the clan, while "force", loaded
    // but not named, does not.
    EXPECT_TRUE(rpgDiscipline_pGroups->FindGroup("blood")->IsClanGroup(t));
    EXPECT_FALSE(rpgDiscipline_pGroups->FindGroup("force")->IsClanGroup(t));
    EXPECT_EQ(t->flags3, 0x6u);
    EXPECT_FLOAT_EQ(t->statLimits[RPG_STAT_STRENGTH], 5.0f);
    EXPECT_FLOAT_EQ(t->statLimits[RPG_STAT_DEXTERITY], CLAN_NOCAP);
    EXPECT_EQ(rpgClan_pList->pNext, t);  // newest first

    GameActor* a = static_cast<GameActor*>(gameThing_CreateByType(THING_TYPE_ACTOR));
    EXPECT_EQ(a->SetClanByName("human"), 1);
    EXPECT_TRUE(a->IsClan(CLAN_ID_OTHER));
    EXPECT_EQ(a->SetClanByName("nobody"), 0);  // keeps its clan
    EXPECT_TRUE(a->IsClan(CLAN_ID_OTHER));
    EXPECT_EQ(a->SetClan(nullptr), 0);
    EXPECT_FALSE(a->IsClan(0));
    a->Delete();
}

TEST_F(Clans, BadLinesAreRefusedWhole)
{
    KcdRow good;
    good.name = "isserin";
    const std::string row = kcdWriter_Row(good);
    KcdRow longName = good;
    longName.name = std::string(40, 'c');
    KcdRow longGroup = good;
    longGroup.groups[1] = std::string(33, 'g');
    // Cutting at the last space drops the final field; the last case puts a word there instead, so
    // the count is right but the number is not.
    const std::string cases[] = {row.substr(0, row.rfind(' ')),  // 28 fields
                                 kcdWriter_Row(longName), kcdWriter_Row(longGroup),
                                 row.substr(0, row.rfind(' ')) + " many"};
    for (const std::string& c : cases) {
        std::string text = c + "\n";
        EXPECT_EQ(rpgClan_LoadText(text.data(), text.size()), 0) << c.substr(0, 50);
    }
    EXPECT_EQ(rpgClan_pList, nullptr);
    // Two rows with one name count as one clan.
    std::string twice = row + "\n" + row + "\r\n";
    EXPECT_EQ(rpgClan_LoadText(twice.data(), twice.size()), 1);
    // A later start-up begins without clans.
    rpgClan_Shutdown();
    EXPECT_EQ(rpgClan_Find("isserin"), nullptr);
    // Started again so that TearDown has a running module to shut down.
    ASSERT_EQ(rpgClan_Startup(), 1);
    EXPECT_EQ(rpgClan_pList, nullptr);
}

}  // namespace
