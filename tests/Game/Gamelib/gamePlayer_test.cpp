/*
 * Checks how a player's character sheet turns into ranks, stats, cash, clan, disciplines and
 * items. The fixture loads one discipline and one clan from generated text, makes a player and
 * gives it the sheet defaults without touching the disk. The tests then feed it either a whole
 * sheet as text or one line at a time through a global line buffer, and look at the player, the
 * party's cash and the count of live things. The last test takes the full way instead: a template
 * names a sheet, the sheet lies in a temporary data tree, and making the thing reads it.
 */
#include "Game/Gamelib/gamePlayer.h"

#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameTemplate.h"
#include "Game/RPG/rpgClan.h"
#include "Game/RPG/rpgDiscipline.h"
#include "UI/uiIcon.h"
#include "base/stdFile.h"
#include "base/stdString.h"
#include "support/kcdWriter.h"
#include "support/kddWriter.h"
#include "support/npcWriter.h"
#include "support/sampleData.h"
#include "support/tempDataTree.h"
#include "thingFixture.h"

namespace {

class CharacterSheet : public ThingTest {
protected:
    void SetUp() override {
        ThingTest::SetUp();
        rpgDiscipline_Startup();
        // The discipline row below names the group "blood", so the groups are loaded before the
        // disciplines.
        const std::string groups = KdgWriter().Add({"blood"}).text;
        rpgDiscipline_LoadGroupsText(groups.data(), groups.size());
        KddRow d;
        d.name = "Bloodmend";
        d.group = "blood";
        const std::string disciplines = KddWriter().Add(d).text;
        rpgDiscipline_LoadEntriesText(disciplines.data(), disciplines.size());
        rpgClan_Startup();
        KcdRow c;
        c.name = "Tolvek";
        const std::string clans = KcdWriter().Add(c).text;
        rpgClan_LoadText(clans.data(), clans.size());
        // Type 7 makes the player and type 5 a weapon. Only the sword and the ring carry icon
        // settings, which the equip tests rely on: the knife has none and so cannot be equipped.
        Templates({{"hero", {{"type", "7"}}},
                   {"knife", {{"type", "5"}}},
                   {"potion", {{"type", "1"}}},
                   {"statue", {{"type", "2"}}},
                   {"sword", {{"type", "5"}, {"iconsize", "1"}, {"item_type", "1"}}},
                   {"ring", {{"type", "1"}, {"iconsize", "0"}, {"item_type", "0"}}}});
        player = static_cast<GamePlayer*>(Make("hero"));
        ASSERT_NE(player, nullptr);
        // What applying the sheet modifier does before the file is read.
        GameTemplateModifier m = kotWriter_MakeMod("PLAYER_RPGSTATS", "none");
        mainSave_bRestoring = 1;  // no file is read while a game is
        player->ApplyModifier(&m);
        // The flag is global: left at 1, it would keep sheets from being read in whatever runs
        // next.
        mainSave_bRestoring = 0;
    }
    void TearDown() override {
        // The player goes before the tables, since its clan and disciplines come from what the
        // next two calls shut down.
        player->Delete();
        rpgClan_Shutdown();
        rpgDiscipline_Shutdown();
        ThingTest::TearDown();
    }
    void Read(const NpcWriter& w) { player->ReadSheetText(w.text.data(), w.text.size()); }

    GamePlayer* player = nullptr;
};

TEST_F(CharacterSheet, RanksRiseWithTotalExperienceAndFillThePools) {
    // Without the higher maximum the blood checked below could not reach 120.
    player->SetStatMax(RPG_STAT_BLOOD, 1000.0f);  // the sheet's defaults stop at 100
    player->SetStatMax(RPG_STAT_MANA, 1000.0f);
    player->baseStats[RPG_STAT_BLOODPOOL] = 100.0f;
    player->baseStats[RPG_STAT_BLOOD] = 30.0f;
    player->RecomputeStats();
    player->maxHealth = 100.0f;
    player->SetHealth(50.0f, 0);
    struct Case {
        uint32_t total;
        uint32_t rank;
    } cases[] = {{0, 0}, {4999, 0}, {5000, 1}, {49999, 2}, {200000, 4}, {100000000, 4}};
    // 4999 and 5000 stand on either side of the first threshold; the last two totals show that
    // rank 4 is the highest, however much experience follows.
    for (const Case& c : cases) {
        player->totalExperience = c.total;
        EXPECT_EQ(player->GetRank(), c.rank) << c.total;
    }
    // Experience that crosses 5000 gains rank 1: +20 pool, the blood filled,
    // +20 health both ways.
    player->totalExperience = player->experience = 4900;
    // 4900 + 200 = 5100 passes 5000 once. The pool goes from 100 to 120 and blood jumps from 30 to
    // the new pool, but health only gains the 20, from 50 to 70, and is not filled to its maximum
    // of 120.
    player->AwardExperience(200);
    EXPECT_EQ(player->GetRank(), 1u);
    EXPECT_FLOAT_EQ(player->baseStats[RPG_STAT_BLOODPOOL], 120.0f);
    EXPECT_FLOAT_EQ(player->stats[RPG_STAT_BLOOD], 120.0f);
    EXPECT_FLOAT_EQ(player->maxHealth, 120.0f);
    EXPECT_FLOAT_EQ(player->health, 70.0f);
    // A ghoul's ranks give other gains; a human fills its mana instead.
    player->actorType = 1;
    EXPECT_FLOAT_EQ(player->GetRankHealthGain(4), 150.0f);
    player->actorType = 2;
    player->baseStats[RPG_STAT_MANAPOOL] = 100.0f;
    // Called directly, so the total experience plays no part. Rank 2 adds 40 to the base pool of
    // 100, and the current values are brought up to date without a separate recompute.
    player->GainRank(2);
    EXPECT_FLOAT_EQ(player->stats[RPG_STAT_MANAPOOL], 140.0f);
    EXPECT_FLOAT_EQ(player->stats[RPG_STAT_MANA], 140.0f);
    // A creature kind without ranks stays at 0.
    player->actorType = 3;
    // The total is still past 5000 from the award above, so the 0 comes from the actor type and
    // not from a lack of experience.
    EXPECT_EQ(player->GetRank(), 0u);
    EXPECT_STREQ(player->GetRankTitle(1), "");
}

TEST_F(CharacterSheet, DefaultsBeforeAnySheet) {
    EXPECT_STREQ(player->playerName, "Fumpfblumen");
    EXPECT_FLOAT_EQ(player->stats[RPG_STAT_GENERATION], 13.0f);
    EXPECT_FLOAT_EQ(player->stats[RPG_STAT_BLOODRATING], 1.0f);
    EXPECT_FLOAT_EQ(player->stats[RPG_STAT_BLOOD], 100.0f);
    EXPECT_FLOAT_EQ(player->stats[RPG_STAT_MANA], 100.0f);
    EXPECT_FLOAT_EQ(player->statMax[RPG_STAT_BLOODPOOL], 1000.0f);
    EXPECT_FLOAT_EQ(player->statMax[RPG_STAT_STRENGTH], 100.0f);
}

TEST_F(CharacterSheet, ReadsStatsClanCashDisciplinesAndItems) {
    // The party starts with 40 so that the sheet's 60 is seen to be added to it, not to replace
    // it.
    rpgParty.cash = 40;
    NpcWriter w;
    w.crlf = true;
    w.Line("# a comment").Line("   // another").Line("");
    // The clan was loaded as "Tolvek" and the discipline as "Bloodmend"; lower case here, and the
    // mixed case of the keywords below, show that case does not matter.
    w.Name("Mira").Clan("tolvek").Cash(60);
    w.Line("EXPERIENCE 1200").Line("totalexperience 5000").Line("maxhealth 150").Line("health 120");
    // The three numbers are minimum, maximum and base. Strength keeps its 35, within 10 to 40,
    // while dexterity asks for 50 with a maximum of 30.
    w.Stat("strength", 10, 40, 35).Stat("dexterity", 10, 30, 50).Soak("soak_fire", 2.5f);
    w.Discipline("bloodmend", 3, 2).Discipline("nosuch", 1);
    w.Item("potion", "main").Item("knife", "belt");
    Read(w);

    EXPECT_STREQ(player->playerName, "Mira");
    EXPECT_NE(player->pClan, nullptr);
    EXPECT_EQ(rpgParty.cash, 100u);  // the sheet's cash goes to the party
    EXPECT_EQ(player->cash, 0u);
    EXPECT_EQ(player->experience, 1200u);
    EXPECT_EQ(player->totalExperience, 5000u);
    EXPECT_FLOAT_EQ(player->maxHealth, 150.0f);
    EXPECT_FLOAT_EQ(player->health, 120.0f);
    EXPECT_FLOAT_EQ(player->statMin[0], 10.0f);
    EXPECT_FLOAT_EQ(player->statMax[0], 40.0f);
    EXPECT_FLOAT_EQ(player->baseStats[0], 35.0f);
    EXPECT_FLOAT_EQ(player->stats[0], 35.0f);
    EXPECT_FLOAT_EQ(player->baseStats[1], 30.0f);  // clamped to the sheet's maximum
    EXPECT_FLOAT_EQ(player->baseSoaks[4], 2.5f);
    ASSERT_NE(player->pDisciplines, nullptr);
    EXPECT_EQ(player->pDisciplines->level, 3);
    EXPECT_EQ(player->pDisciplines->slot, 2);
    // The unknown discipline leaves no entry behind, so the list ends after the first.
    EXPECT_EQ(player->pDisciplines->pNext, nullptr);

    ASSERT_NE(player->pInventory, nullptr);
    // The knife was read last yet stands first: new items go to the head of the inventory list.
    EXPECT_EQ(player->pInventory->GetType(), THING_TYPE_WEAPON);
    EXPECT_EQ(player->pInventory->curGrid, ICON_FLAGID_BELT);
    ASSERT_NE(player->pInventory->pNextInInventory, nullptr);
    EXPECT_EQ(player->pInventory->pNextInInventory->curGrid, ICON_FLAGID_MAIN);
    EXPECT_EQ(player->pInventory->pOwner, player);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(CharacterSheet, BadLinesChangeNothing) {
    const char* lines[] = {
        "name Two Words",      // the name takes one word
        "strength 1 2",        // a stat takes min, max and base
        "soak_cold",           // a soak takes its value
        "charm 5",             // no such keyword
        "cash lots",           // not a number
        "clan Nosuchclan",      // no such clan
        "discipline bloodmend",  // no level
    };
    for (const char* l : lines) {
        // ParseStats takes its line from this global buffer, not from an argument, so the buffer
        // is filled anew before each call.
        strcpy(gamePlayer_szSheetLine, l);
        EXPECT_EQ(player->ParseStats(), 0) << l;
    }
    EXPECT_STREQ(player->playerName, "Fumpfblumen");
    // The short strength line must be refused as a whole: had its second number been taken before
    // the third was missed, the maximum would now be 2.
    EXPECT_FLOAT_EQ(player->statMax[0], 100.0f);
    EXPECT_EQ(player->pClan, nullptr);
    EXPECT_EQ(player->pDisciplines, nullptr);
    EXPECT_EQ(rpgParty.cash, 0u);
}

TEST_F(CharacterSheet, RefusedItemsAreNotLeaked) {
    // Counted with the player already made, so any rise after the read is an item that was
    // created, refused and not given back.
    uint32_t live = gameThing_numLive;
    NpcWriter w;
    w.Item("statue", "main");   // not an item
    w.Item("knife", "equip");   // no icon says where it goes
    w.Item("potion", "pocket");  // no such place
    w.Item("nosuch", "main");
    Read(w);
    EXPECT_EQ(player->pInventory, nullptr);
    // Things waiting to be freed are cleared out first, so that they do not count as live.
    gameThing_FreePending();
    EXPECT_EQ(gameThing_numLive, live);
}

TEST_F(CharacterSheet, EquipGoesToTheWearSlotTheIconAccepts) {
    NpcWriter w;
    w.Item("sword", "equip").Item("ring", "equip");  // a ring has no wear slot
    uint32_t live = gameThing_numLive;
    Read(w);
    ASSERT_NE(player->pWeapon, nullptr);
    EXPECT_STREQ(player->pWeapon->templateName, "sword");
    EXPECT_EQ(player->pWeapon->curGrid, ICON_FLAGID_RWEAPON);
    EXPECT_EQ(player->pWeapon->pIcon->iconGrids, 0x4400u | 8u);
    EXPECT_EQ(player->pWeapon->pIcon->column, 0);
    // A worn weapon is reached both through pWeapon and through the inventory list; it is one
    // thing, not two.
    EXPECT_EQ(player->pInventory, player->pWeapon);
    EXPECT_EQ(player->pInventory->pNextInInventory, nullptr);
    gameThing_FreePending();
    // One more than before: the sword stays and the refused ring is gone.
    EXPECT_EQ(gameThing_numLive, live + 1);
}

// The sample's sheets are what a modder copies: each line is a comment the
// reader skips or a line it takes. The disciplines and items they name are
// not in this fixture, so only those lines may be refused here.
TEST_F(CharacterSheet, SampleSheetsHoldOnlyCommentsAndLinesTheReaderTakes) {
    for (const char* file : {"Misc/hero.npc", "Misc/ivo.npc"}) {
        const std::vector<uint8_t> bytes = sampleData_Read(file);
        ASSERT_FALSE(bytes.empty()) << file;
        std::string text(bytes.begin(), bytes.end());
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            // A last line without a newline runs to the end of the text; pos then passes the size
            // and the loop ends.
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(pos, end - pos);
            pos = end + 1;
            // The carriage return counts as blank, so an empty line in a file with CRLF endings is
            // skipped too.
            const size_t first = line.find_first_not_of(" \t\r");
            if (first == std::string::npos) continue;
            line.erase(0, first);
            if (line[0] == '#' || line.rfind("//", 0) == 0) continue;
            const std::string key = line.substr(0, line.find_first_of(" \t\r"));
            if (key == "discipline" || key == "item") continue;
            stdString_Copy(gamePlayer_szSheetLine, sizeof gamePlayer_szSheetLine, line.c_str());
            EXPECT_EQ(player->ParseStats(), 1) << file << ": " << line;
        }
    }
}

TEST_F(CharacterSheet, LongLinesAreCut) {
    std::string longName = "name " + std::string(2000, 'x');
    NpcWriter w;
    w.Line(longName).Line("experience 7");
    Read(w);
    // The name is cut to 31 characters. The next check shows that the rest of the long line is
    // dropped rather than read as lines of its own, and that the line after it is still taken.
    EXPECT_EQ(std::string(player->playerName), std::string(31, 'x'));
    EXPECT_EQ(player->experience, 7u);
}

}  // namespace

namespace {

// A player template names its sheet; the sheet comes from the data files.
TEST_F(ThingTest, PlayerTemplateReadsItsSheetFromTheTree) {
    TempDataTree tree;
    NpcWriter w;
    w.Name("Anna").Line("strenght 1 9 7").Stat("wits", 1, 9, 7).Line("cash lots");
    ASSERT_TRUE(tree.WriteText("Misc/anna.npc", w.text));
    stdFile_Startup();
    ASSERT_EQ(stdFile_SetRoot(1, tree.Path().c_str(), 1), 1);
    // No sheet is written for "nobody", so the ghost must come out with the default name.
    Templates({{"anna", {{"type", "7"}, {"PLAYER_RPGSTATS", "anna"}}},
               {"ghost", {{"type", "7"}, {"PLAYER_RPGSTATS", "nobody"}}}});
    // The sheet is read while the thing is being made, so the capture has to surround Make.
    testing::internal::CaptureStderr();
    GamePlayer* anna = static_cast<GamePlayer*>(Make("anna"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(anna->playerName, "Anna");
    // The lines refused are told by the sheet's name, their line and why.
    EXPECT_NE(err.find("anna.npc(2): \"strenght\": an unknown keyword, line not taken"), std::string::npos) << err;
    EXPECT_NE(err.find("anna.npc(4): \"cash\": one whole number is needed, line not taken"), std::string::npos) << err;
    EXPECT_FLOAT_EQ(anna->stats[RPG_STAT_WITS], 7.0f);
    GamePlayer* ghost = static_cast<GamePlayer*>(Make("ghost"));
    EXPECT_STREQ(ghost->playerName, "Fumpfblumen");
    // A network client takes its stats from the host, not from a sheet.
    netGame.aPlayers[0].role = NETPLAYER_ROLE_CLIENT;
    netGame.aPlayers[0].state = NETPLAYER_STATE_INGAME;
    // The same template gave "Anna" above; now that the local role is client, the defaults stay.
    GamePlayer* remote = static_cast<GamePlayer*>(Make("anna"));
    EXPECT_STREQ(remote->playerName, "Fumpfblumen");
    for (GamePlayer* p : {anna, ghost, remote}) p->Delete();
    stdFile_Shutdown();
}

}  // namespace
