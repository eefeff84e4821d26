// Natives of actors and players called from Java test classes on a real
// machine: on an actor, on a thing of another kind and a GUID nobody has.
#include <gtest/gtest.h>

#include <string>

#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/RPG/rpgClan.h"
#include "Game/RPG/disciplineTables.h"
#include "Game/RPG/rpgDiscipline.h"
#include "support/kcdWriter.h"
#include "support/kddWriter.h"
#include "Game/Net/netTestMessages.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Script/scriptNativesFixture.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiTextBox.h"
#include "support/kedWriter.h"

namespace {

class ActorNatives : public ScriptNatives {
protected:
    void SetUp() override
    {
        ScriptNatives::SetUp();
        rpgEffects_Shutdown();
        rpgEffects_bStartup = 1;
        KedWriter w;
        w.AddStandard();
        w.Add({"ef_test", "none", 0, "none", 3, 0, 5, 0, 0, 0, 0, {1, 2, 3, 4, 5, 6}});
        w.Add({"ef_restrain", "none", 0, "none", 3, 1, 5, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}});
        rpgEffects_LoadText(w.text.data(), w.text.size());
        Templates({{"man", {{"type", "0"}}}, {"hero", {{"type", "7"}}}});
        actor = static_cast<GameActor*>(Make("man"));
        ASSERT_NE(actor, nullptr);
        actor->AssignGUID();
        actor->RecomputeStats();
    }
    void TearDown() override
    {
        if (actor) actor->Delete();
        rpgEffects_Shutdown();
        rpgClan_Shutdown();
        rpgDiscipline_Shutdown();
        ScriptNatives::TearDown();
    }
    std::string A(const char* method, uint32_t guid, const char* text = nullptr)
    {
        return Run("TestActorNatives", method, guid, text);
    }
    GameActor* actor = nullptr;
};

TEST_F(ActorNatives, KindFlagsTeamsAuraAndExperienceOfAnActorOnly)
{
    actor->actorFlags = 0x1;
    // Kind 4 is refused and keeps kind 2; no clan reads "None" and a clan of
    // no name leaves it so; a clan names no templates.
    EXPECT_EQ(A("kind", actor->GetGUID()),
              "0|0|-1|2|1|129|128|0|2|0|8|3|8|5|100|250|None|true|-1|***ERR:NoClan***|***ERR:NoClan***");
    EXPECT_EQ(actor->actorType, 2u);
    EXPECT_EQ(actor->team, 3u);
    // On a host the flags' change is marked for sending.
    actor->flags &= ~(THING_FLAG_SENDSTATUS | THING_FLAG_ACTORCHANGED);
    MakeHost();
    A("kind", actor->GetGUID());
    EXPECT_EQ(actor->flags & THING_FLAG_SENDSTATUS, THING_FLAG_SENDSTATUS);
    netGame = NetGame{};

    GameThing* prop = New<GameThing>(THING_TYPE_PROP);
    const char* fails = "-1|-1|-1|-1|0|0|0|0|0|0|-1|-1|-1|-1|-1|-1|***ERR:ActorClan***|false|-1|***ERR:Actor***|***ERR:Actor***";
    EXPECT_EQ(A("kind", prop->GetGUID()), fails);
    EXPECT_EQ(A("kind", 987654), fails);
    prop->Delete();
}

TEST_F(ActorNatives, HealthSpeedsStatsSoaksDamageAndHealing)
{
    actor->health = 80.0f;
    actor->maxHealth = 100.0f;
    // A lower max pulls the health down; stat 19, soak 10 and index -1 are
    // refused; healing of 0 and damage of 0 or of type 10 are refused.
    const std::vector<std::string> got = Split(A("vitals", actor->GetGUID()));
    ASSERT_EQ(got.size(), 26u);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 5),
              (std::vector<std::string>{"80.0", "100.0", "60.0", "60.0", "30.0"}));
    EXPECT_EQ(got[5], "0.0");
    EXPECT_EQ(got[6], "70.0");
    EXPECT_EQ(got[8], "140.0");
    EXPECT_EQ(got[10], "3.0");
    EXPECT_EQ(got[11], "-1.0");
    EXPECT_EQ(got[12], "-1.0");
    EXPECT_EQ(got[14], "4.0");
    EXPECT_EQ(got[16], "2.0");
    EXPECT_EQ(got[17], "-1.0");
    EXPECT_EQ(got[19], "1.5");
    EXPECT_EQ(got[20], "false");
    EXPECT_EQ(got[21], "true");
    EXPECT_EQ(got[22], "50.0");
    EXPECT_EQ(got[23], "false");
    EXPECT_EQ(got[24], "false");
    EXPECT_EQ(got[25], "50.0");
    EXPECT_EQ(actor->actorFlags & ACTOR_FLAG_DEAD, 0u);
    // At 0 it lives; below 0 it dies (its death leaves it at 0).
    EXPECT_EQ(A("kill", actor->GetGUID()), "50.0|false|0.0|true|60.0");
    EXPECT_EQ(actor->health, 0.0f);
    EXPECT_EQ(A("vitals", 987654).substr(0, 24), "-1.0|-1.0|-1.0|-1.0|-1.0");
}

// A script's second weapon while its first is still shown is refused: the
// first stays in the hand, the second is not kept, and the answer says so.
TEST_F(ActorNatives, ASecondWeaponOverrideWhileOneIsShownIsRefused)
{
    Templates({{"torch", {{"type", "5"}}}, {"club", {{"type", "5"}}}});
    GameActor* man = actor;
    gameThing_FreePending();
    const uint32_t before = gameThing_numLive;
    EXPECT_EQ(A("overrides", man->GetGUID()), "true|false");
    gameThing_FreePending();
    ASSERT_NE(man->pWeapon, nullptr);
    EXPECT_STREQ(man->pWeapon->templateName, "torch");
    EXPECT_NE(man->actorState & ACTOR_STATE_WEAPONOVERRIDE, 0u);
    EXPECT_EQ(gameThing_numLive, before + 1) << "the refused club was kept";
    man->CancelOverrideWeapon();
    gameThing_FreePending();
    EXPECT_EQ(gameThing_numLive, before);
    EXPECT_EQ(man->actorState & ACTOR_STATE_WEAPONOVERRIDE, 0u);
}

TEST_F(ActorNatives, AHumanityLostByTheControlledActorIsToldOnce)
{
    UiTextBox box;
    cuiStatusBar_pOutput = &box;
    simControl_pCurrentControl = actor;
    actor->stats[RPG_STAT_HUMANITY] = 8.0f;
    // The same value again tells nothing.
    EXPECT_EQ(A("humanity", actor->GetGUID()), "8.0|5.0|5.0");
    ASSERT_NE(box.GetItem(0), nullptr);
    EXPECT_EQ(box.GetItem(1), nullptr);
    simControl_pCurrentControl = nullptr;
    cuiStatusBar_pOutput = nullptr;
}

TEST_F(ActorNatives, EffectsByIdAndByNameAndDisciplines)
{
    // Added by value with its parameters, read by id and name, lengthened and
    // removed; a removed one reads the failure values.
    EXPECT_EQ(A("effects", actor->GetGUID()),
              "true|true|true|2.5|2.5|7|1.5|true|true|0|-2|-2.0|-9999999|-9999999.0|false|0");
    EXPECT_EQ(A("effects", 987654), "false|true|true|-2.0|-2.0|-9999999|-9999999.0|false|false|0|-2|-2.0|-9999999|"
                                    "-9999999.0|false|0");
    // A level of 5 is refused; -1 keeps the discipline known but unlearned;
    // slots -1 to 5 only, on a discipline the actor has.
    ASSERT_EQ(rpgDiscipline_Startup(), 1);
    const std::string groups = KdgWriter().Add({"speed"}).text;
    rpgDiscipline_LoadGroupsText(groups.data(), groups.size());
    KddRow celerity;
    celerity.name = "celerity";
    celerity.group = "speed";
    celerity.scriptClass = "TestDiscMend";  // with the host running an instance needs its script
    const std::string row = kddWriter_Row(celerity) + "\n";
    ASSERT_EQ(rpgDiscipline_LoadEntriesText(row.data(), row.size()), 1);
    EXPECT_EQ(A("disciplines", actor->GetGUID()), "-2|false|true|2|true|-1|false|true|false");
    netGame.aPlayers[0].role = NETPLAYER_ROLE_CLIENT;
    netGame.aPlayers[0].state = NETPLAYER_STATE_INGAME;
    EXPECT_EQ(Split(A("disciplines", actor->GetGUID()))[2], "false");
    // On the host, a network player's character has each level it is given
    // sent to that player's machine: 2, then -1.
    netGame = NetGame{};
    MakeHost();
    netGame.aPlayers[3].state = NETPLAYER_STATE_INGAME;
    netGame.aPlayers[3].pActor = actor;
    netMessage_ClearPackets();
    EXPECT_EQ(A("disciplines", actor->GetGUID()), "-1|false|true|2|true|-1|false|true|false");
    uint32_t sent = 0;
    for (const NetMessage& m : netTest_InPacket(netMessage_aPackets[3])) sent += m.type == NETMSG_DISCIPLINES ? 1 : 0;
    EXPECT_EQ(sent, 2u);
    netMessage_ClearPackets();
    netGame = NetGame{};
}

// The blood group with a discipline on oneself and one at enemies, and their
// scripts' effect.
void LoadBloodDisciplines()
{
    disciplineTables_LoadScriptEffects();
    KddRow mend = disciplineTables_Row("mend", "TestDiscMend");
    mend.costs = {0, 0, 0, 0, 0};
    mend.reloadTimes = {4000, 3500, 3000, 2500, 2000};
    KddRow bolt = mend;
    bolt.name = "bolt";
    bolt.scriptClass = "TestDiscBolt";
    bolt.targetFlags = 0x8;
    ASSERT_EQ(disciplineTables_Load({mend, bolt}), 2);
}

TEST_F(ActorNatives, ClanIdsAndTheTemplatesAClanNames)
{
    Templates({{"batform", {{"type", "0"}}}});
    ASSERT_EQ(rpgDiscipline_Startup(), 1);
    ASSERT_EQ(rpgClan_Startup(), 1);
    KcdWriter k;
    KcdRow tolvek;
    tolvek.name = "Tolvek";
    tolvek.templateA = "batform";
    k.Add(tolvek);
    KcdRow wanderers;
    wanderers.name = "wanderers";
    wanderers.templateB = "batform";
    k.Add(wanderers);
    ASSERT_EQ(rpgClan_LoadText(k.text.data(), k.text.size()), 2);
    struct Case {
        const char* clan;
        const char* answer;
    };
    const Case cases[] = {
        {nullptr, "-1|***ERR:NoClan***|***ERR:NoClan***"},
        {"tolvek", "1|batform|***ERR:NoShapeTemplate***"},
        {"wanderers", "16|***ERR:NoBeckoningTemplate***|batform"},
    };
    for (const Case& c : cases) {
        actor->pClan = nullptr;
        if (c.clan) {
            ASSERT_EQ(actor->SetClanByName(c.clan), 1);
        }
        EXPECT_EQ(A("clan", actor->GetGUID()), c.answer) << (c.clan ? c.clan : "no clan");
    }
    EXPECT_EQ(A("clan", 987654), "-1|***ERR:Actor***|***ERR:Actor***");
}

TEST_F(ActorNatives, ScriptsCastWhatTheActorKnowsAtWhatIsInReach)
{
    LoadBloodDisciplines();
    auto* foe = New<GameActor>(THING_TYPE_ACTOR);
    actor->team = 1;
    foe->team = 3;
    foe->matrix.pos = {50.0f, 0.0f, 0.0f};
    actor->SetDisciplineLevel("mend", 1, 0);
    actor->SetDisciplineLevel("bolt", 0, 0);
    const std::string f = std::to_string(foe->GetGUID());
    // The bolt strikes the foe; at nobody it fails but is still true; a
    // discipline the actor lacks is false; a point needs three numbers.
    EXPECT_EQ(A("cast", actor->GetGUID(), f.c_str()), "true|false|true|true|false|false");
    EXPECT_FLOAT_EQ(foe->GetEffectValueByName("ef_testmend"), 7.0f);
    EXPECT_EQ(actor->GetEffectLevelByName("ef_testmend"), 1);
    EXPECT_EQ(actor->FindDiscipline("bolt")->useCount, 1u);
    // Out of reach the actor is not walked up: nothing starts.
    actor->ResetDisciplineTimers();
    foe->matrix.pos = {500.0f, 0.0f, 0.0f};
    EXPECT_EQ(Split(A("cast", actor->GetGUID(), f.c_str()))[0], "true");
    EXPECT_EQ(actor->FindDiscipline("bolt")->useCount, 1u);
    EXPECT_NE(actor->actionMode, ACTION_CASTAPPROACH);
    EXPECT_EQ(A("cast", 987654, f.c_str()), "false|false|false|false|false|false");
    foe->Delete();
}

TEST_F(ActorNatives, APlayersGroupLevelsDisciplineStatesAndReloadTimes)
{
    LoadBloodDisciplines();
    auto* p = static_cast<GamePlayer*>(Make("hero"));
    ASSERT_NE(p, nullptr);
    p->AssignGUID();
    p->SetDisciplineLevel("mend", 1, 0);
    ASSERT_EQ(p->SetCurrentDiscipline(p->FindDiscipline("mend")), 1);
    // Group levels keep their low byte (300 is 44, -1 is 255); unknown groups
    // and disciplines are refused; reload times by level 0..4 of the current one.
    EXPECT_EQ(A("groups", p->GetGUID()),
              "0|0|44|44|255|-1|-1|-1|false|false|true|true|false|false|4000|2000|-1|-1");
    EXPECT_EQ(p->aGroupLevels[0], 255u);
    EXPECT_EQ(p->FindDiscipline("mend")->timer, 0u);
    // Without a current discipline there is no reload time to give.
    p->SetCurrentDiscipline(nullptr);
    EXPECT_EQ(Split(A("groups", p->GetGUID()))[14], "-1");
    // Not a player: the failure values.
    EXPECT_EQ(A("groups", actor->GetGUID()),
              "-1|-1|-1|-1|-1|-1|-1|-1|false|false|false|false|false|false|-1|-1|-1|-1");
    p->Delete();
}

TEST_F(ActorNatives, ActionsShapesEquipmentAndTheAIOfAnActorWithout)
{
    auto* item = New<GameItem>(THING_TYPE_ITEM);
    const std::string other = std::to_string(item->GetGUID());
    // Nothing held, nothing carried, no model, no foley, no AI state: each
    // answers its failure value; the lock natives answer true.
    EXPECT_EQ(A("actions", actor->GetGUID(), other.c_str()),
              "true|false|false|false|false|false|true|0|-1|-1|0|0|false|false|false|false|false|-1|false|false|true|"
              "true|false|false");
    // Taken once; taking what it already carries is answered by the inventory rules.
    EXPECT_EQ(Split(A("inventory", actor->GetGUID(), other.c_str()))[1], "true");
    EXPECT_EQ(item->pOwner, actor);
    // The item in hand is destroyed with the hand emptied.
    auto* held = New<GameItem>(THING_TYPE_ITEM);
    actor->pHandItem = held;
    held->pHolder = actor;
    EXPECT_EQ(A("held", actor->GetGUID()), std::to_string(held->GetGUID()) + "|true|0");
    EXPECT_EQ(actor->pHandItem, nullptr);
}

TEST_F(ActorNatives, AuraFrenzyAndRestraintByTheirEffects)
{
    // A predefined aura of 35 is refused and the own text stays; frenzy and
    // restraint come and go as effects; casting and unstaking wait for their rules.
    const std::string got = A("rest", actor->GetGUID());
    EXPECT_EQ(got.substr(0, got.rfind('|')), "glows faintly|100.0|true|true|true|true|true|true|false|0.0|false|false|"
                                             "false|-1|-1");
    EXPECT_EQ(A("rest", 987654), "***ERR:ActorAura***|-1.0|false|false|false|false|false|false|false|0.0|false|false|"
                                 "false|-1|-1|false");
}

TEST_F(ActorNatives, TheAIsTargetLockAndModes)
{
    TestWorld tw(1);
    ASSERT_EQ(actor->PlaceInWorld(&tw.world, &tw.sectors[0], At(20.0f)), 1);
    auto* foe = New<GameActor>(THING_TYPE_ACTOR);
    ASSERT_EQ(foe->PlaceInWorld(&tw.world, &tw.sectors[0], At(80.0f)), 1);
    const std::string f = std::to_string(foe->GetGUID());
    // Without an AI state: the failure values, and true from the lock natives.
    EXPECT_EQ(A("ai", actor->GetGUID(), f.c_str()), "-1|-1|false|false|false|-1|false|true|true|false|true|true|-1|-1|-1|-1");
    actor->pAIState = new AIState();
    actor->pAIState->pActor = actor;
    actor->pAIState->mode = AIMODE_NEUTRAL;
    // A target makes the mode the enemy's; the lock answers what it was.
    EXPECT_EQ(A("ai", actor->GetGUID(), f.c_str()),
              "6|0|false|true|true|3|false|false|true|true|true|false|0|0|0|-1");
    EXPECT_EQ(actor->pAIState->defaultMode, static_cast<uint32_t>(AIMODE_NONE));
    // Afraid of the foe; once it has left the world the threat is no one.
    actor->pAIState->mode = AIMODE_AFRAID;
    EXPECT_EQ(A("afraid", actor->GetGUID()), f + "|0|false|false");
    // A feed the rules refuse (the foe has no motions to be fed upon) is still
    // true; one that starts nothing (on itself) and one on nobody are false.
    EXPECT_EQ(A("feed", actor->GetGUID(), f.c_str()), "true|false|false|false");
    foe->RemoveFromWorld();
    EXPECT_EQ(A("afraid", actor->GetGUID()), "0|0|false|false");
    foe->Delete();
    actor->Delete();
    actor = nullptr;
}

TEST_F(ActorNatives, APlayersNameExperienceAndPlaceInTheParty)
{
    auto* p = static_cast<GamePlayer*>(Make("hero"));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->IsPlayer());
    p->AssignGUID();
    rpgParty = RpgParty{};
    // The name keeps 31 characters; -50 experience gives 50; a second add is
    // refused; outside a network game there are no network players.
    EXPECT_EQ(A("player", p->GetGUID()),
              "|true|Anna-Lena the Very Long Named W|true|0|true|false|1|true|0|0|true|0|0|0|-1|false|true|false|0");
    EXPECT_EQ(p->totalExperience, 50u);
    // The party of one: control, experience split among its living members,
    // no scene to teleport in, and no discipline groups or timers yet.
    ASSERT_TRUE(rpgParty.Add(p));
    rpgParty.SetCurrentPlayer(p);
    const uint32_t before = p->totalExperience;
    const std::vector<std::string> party = Split(A("party", p->GetGUID()));
    EXPECT_EQ(std::vector<std::string>(party.begin() + 1, party.end()),
              (std::vector<std::string>{"-1", "false", "false", "false", "false", "false", "-1"}));
    EXPECT_EQ(p->totalExperience, before + 30);
    rpgParty.Remove(p, 1);
    // Not a player: the failure values.
    EXPECT_EQ(A("player", actor->GetGUID()),
              "***ERR:PlayerName***|false|***ERR:PlayerName***|false|0|false|false|0|false|0|0|false|0|0|0|-1|false|"
              "false|false|0");
    rpgParty = RpgParty{};
    p->Delete();
}

}  // namespace
