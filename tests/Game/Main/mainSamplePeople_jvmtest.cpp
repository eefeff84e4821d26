// The running sample chronicle with its scripts on a real Java machine: the
// people a player meets in the hall and its cellar are seen, each in a figure
// of its own, so that the shopkeeper and the townsman can be found and
// clicked as the brigand and the townsfolk are; the lead's hound bites whom
// she fights.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <set>
#include <string>
#include <vector>

#include "Game/AI/aiMain.h"
#include "Game/Codex/codexMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgConversation.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgParty.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "Render/renderModel.h"
#include "UI/uiTextBox.h"
#include "support/sampleGameTest.h"
#include "support/testGame.h"

namespace {

class SamplePeople : public SampleGameTest {};

TEST_F(SamplePeople, EveryoneInTheHallAndItsCellarWearsAFigure)
{
    GameWorld* hall = gameChronicle.GetWorld(0);
    ASSERT_NE(hall, nullptr);
    // Anna, Ivo, the hound, the townsfolk, the townsman, the brigand, the
    // sleeper and the shopkeeper.
    const std::set<std::string> people = {"hero",    "companion", "hound",   "townsfolk",
                                          "townsman", "brigand",  "sleeper", "shopkeeper"};
    std::set<std::string> met;
    for (GameThing* t = hall->pWorldThings; t; t = t->pNextInWorld) {
        if (!t->IsActor() || t->IsDestroyed() || !people.count(t->templateName)) continue;
        met.insert(t->templateName);
        EXPECT_NE(t->pRenderModel, nullptr) << t->templateName << " is not seen";
    }
    EXPECT_EQ(met, people);
}

// Frames on a test clock, from the same time in every run.
class SampleFight : public SampleClockedGameTest {
protected:
    // Three frames in, where each of these begins: the hall and the lead.
    void Begin()
    {
        Frames(3);
        hall = gameChronicle.GetWorld(0);
        lead = rpgParty.pCurrent;
    }
    GameWorld* hall = nullptr;
    GamePlayer* lead = nullptr;
};

// The hound, bound to the lead by its script, takes up the brigand who comes
// at her and its blows land: a blow lands at its attack motion's strike, so
// the hound needs motions as every fighter does.
TEST_F(SampleFight, TheLeadsHoundBitesTheBrigandWhoComesAtHer)
{
    Begin();
    GameActor* hound = testGame_FindActor(hall, "hound");
    GameActor* brigand = testGame_FindActor(hall, "brigand");
    GameActor* ivo = testGame_FindActor(hall, "companion");
    ASSERT_TRUE(lead && hound && brigand && ivo);
    ASSERT_TRUE(hound->AIIsPet());
    EXPECT_NE(hound->pMotionSet, nullptr);
    // Brother Ivo stands aside, so the fight is the hound's alone.
    ivo->actorFlags |= 0x4;  // no AI think
    ivo->SetPos({40.0f, 200.0f, 0.0f});
    ivo->UpdateFloor(1);
    lead->SetPos({250.0f, 128.0f, 0.0f});  // in the cellar's doorway
    lead->UpdateFloor(1);
    for (int i = 0; i < 900 && brigand->health >= brigand->maxHealth; ++i) Frames(1);
    EXPECT_EQ(hound->pAIState->target, brigand->GetGUID());
    EXPECT_LT(brigand->health, brigand->maxHealth) << "the hound's bites hurt him";
}

// The fight's lines name each fighter as the game does: alone, Anna by her
// own name; on a network game's host, its own character by its player's
// name, and the brigand's lines about her reach her player (the host here).
TEST_F(SampleFight, TheFightsLinesNameTheFighterByHerPlayersNameInANetworkGame)
{
    Begin();
    GameActor* brigand = testGame_FindActor(hall, "brigand");
    ASSERT_TRUE(lead && brigand && brigand->pAIState);
    auto told = [](const std::string& line) {
        int n = 0;
        for (const UiTextItem* i = cuiStatusBar_pOutput ? cuiStatusBar_pOutput->pFirstItem : nullptr; i; i = i->pNext)
            n += i->pText && std::string(i->pText).rfind(line, 0) == 0;
        return n;
    };
    auto fight = [&] {
        brigand->pAIState->SetTarget(lead, 1);
        codexMessage_SendBeginSwing(lead, brigand, 0);
        codexMessage_SendBeginSwing(brigand, lead, 0);
        codexMessage_SendDamaged(brigand, lead, 3.0f, 0);
        brigand->health -= 3.0f;
        codexMessage_SendHit(nullptr, lead, brigand, 3.0f);
        codexMain_UpdateTimers();  // the blow is over
    };
    std::snprintf(lead->playerName, sizeof lead->playerName, "%s", "Mara");
    fight();
    EXPECT_EQ(told("Anna swings."), 1);
    EXPECT_EQ(told("The brigand swings at Anna."), 1);
    EXPECT_EQ(told("Anna's blow lands: 3 damage"), 1);
    EXPECT_EQ(told("The brigand is hurt and fights back at Anna."), 1);

    netGame.aPlayers[0].role = NETPLAYER_ROLE_SERVER;
    netGame.aPlayers[0].state = NETPLAYER_STATE_INGAME;
    netGame.aPlayers[0].pActor = lead;
    fight();
    netGame = NetGame{};
    EXPECT_EQ(told("Mara swings."), 1);
    EXPECT_EQ(told("The brigand swings at Mara."), 1);
    EXPECT_EQ(told("Mara's blow lands: 3 damage"), 1);
    EXPECT_EQ(told("The brigand is hurt and fights back at Mara."), 1);
    EXPECT_EQ(told("Anna"), 2) << "the network fight named no one Anna";
}

// A blow's lines say what it did once the brigand's leathers took their
// part: what is left of it is seldom a whole number, and a blow they took
// all of did no harm (her lines read "0 damage" for a blow that took 0.6
// from him, and his leathers took "part" of a blow they took whole).
TEST_F(SampleFight, TheFightsLinesTellWhatABlowDidAfterTheSoak)
{
    Begin();
    GameActor* brigand = testGame_FindActor(hall, "brigand");
    ASSERT_TRUE(lead && brigand);
    auto told = [](const std::string& line) {
        int n = 0;
        for (const UiTextItem* i = cuiStatusBar_pOutput ? cuiStatusBar_pOutput->pFirstItem : nullptr; i; i = i->pNext)
            n += i->pText && std::string(i->pText).rfind(line, 0) == 0;
        return n;
    };
    struct Blow {
        float raw, soaked, dealt;
        const char* soak;
        const char* lands;
    } blows[] = {
        {4.0f, 3.4f, 0.6f, "The brigand's leathers take part of the blow.", "Anna's blow lands: 0.6 damage, "},
        {4.0f, 4.0f, 0.0f, "The brigand's leathers take the whole blow.", "Anna's blow lands: no harm done, "},
        {9.0f, 1.63f, 7.37f, "The brigand's leathers take part of the blow.", "Anna's blow lands: 7.4 damage, "},
        {9.0f, 0.0f, 9.0f, nullptr, "Anna's blow lands: 9 damage, "},
    };
    // The events of a blow in their order, the brigand's health falling by
    // what went home; he is hurt only by a blow his leathers did not take
    // whole ("The brigand is hurt." was told before they took it).
    for (const Blow& b : blows) {
        const int before = b.soak ? told(b.soak) : 0;
        const int hurt = told("The brigand is hurt");
        codexMessage_SendDamaged(brigand, lead, b.raw, 0);
        if (b.soak) codexMessage_SendSoaked(brigand, lead, b.raw, 0, b.soaked);
        brigand->health -= b.dealt;
        codexMessage_SendHit(nullptr, lead, brigand, b.dealt);
        codexMain_UpdateTimers();
        if (b.soak) {
            EXPECT_EQ(told(b.soak), before + 1) << b.lands;
        }
        EXPECT_EQ(told(b.lands), 1) << b.lands;
        EXPECT_EQ(told("The brigand is hurt"), hurt + (b.dealt > 0.0f ? 1 : 0)) << b.lands;
    }
    // The killing blow deals the death alone: its hit, told after the
    // death, carries 0 and is told as the blow that felled him.
    const int hurt = told("The brigand is hurt");
    codexMessage_SendDamaged(brigand, lead, 9.0f, 0);
    brigand->health = 0.0f;
    codexMessage_SendHit(nullptr, lead, brigand, 0.0f);
    codexMain_UpdateTimers();
    EXPECT_EQ(told("Anna's blow lands: a killing blow."), 1);
    EXPECT_EQ(told("Anna's blow lands: no harm done"), 1) << "only the blow his leathers took whole";
    EXPECT_EQ(told("The brigand is hurt"), hurt) << "a fallen brigand is not hurt";
}

// The lead feeds as a player does: her Feed chosen, a right click on the
// sleeping townsman casts it, and its script sends her to him. Feed has no
// cast motion, so the feed starts at once and is not refused as busy: she
// walks up, embraces him and drinks. From Brother Ivo, a willing friend, she
// drinks from the wrist; the townsfolk, whom everyone leaves alone, are no
// one to cast it at.
TEST_F(SampleFight, TheLeadsFeedCastAtTheSleeperFeedsOnHimAndAtIvoFromHisWrist)
{
    Begin();
    GameActor* sleeper = testGame_FindActor(hall, "sleeper");
    GameActor* ivo = testGame_FindActor(hall, "companion");
    GameActor* stroller = testGame_FindActor(hall, "townsfolk");
    ASSERT_TRUE(lead && sleeper && ivo && stroller);
    RpgDisciplineInstance* feed = lead->FindDiscipline("Feed");
    ASSERT_NE(feed, nullptr);
    EXPECT_EQ(feed->level, 0);
    lead->SetCurrentDiscipline(feed);
    ASSERT_EQ(lead->pCurDiscipline, feed);

    EXPECT_EQ(lead->RightClickThing(stroller, 0), ACTION_RESULT_FAILED);
    EXPECT_NE(lead->actionMode, ACTION_FEEDAPPROACH);

    lead->stats[RPG_STAT_BLOOD] = 5.0f;
    const float blood = lead->stats[RPG_STAT_BLOOD];
    EXPECT_EQ(lead->RightClickThing(sleeper, 0), ACTION_RESULT_STARTED);
    EXPECT_EQ(lead->actionMode, ACTION_FEEDAPPROACH);
    EXPECT_EQ(lead->GetActionTarget(), sleeper);
    EXPECT_EQ(feed->useCount, 1u);
    for (int i = 0; i < 900 && lead->actionMode == ACTION_FEEDAPPROACH; ++i) Frames(1);
    ASSERT_EQ(lead->actionMode, ACTION_FEEDING) << "the sleeper does not resist";
    EXPECT_EQ(sleeper->actionMode, ACTION_FEDUPON);
    Frames(100);
    EXPECT_GT(lead->stats[RPG_STAT_BLOOD], blood);
    EXPECT_LT(sleeper->stats[RPG_STAT_BLOOD], sleeper->stats[RPG_STAT_BLOODPOOL]);
    lead->StopFeeding(0);
    EXPECT_NE(lead->actionMode, ACTION_FEEDING);
    for (int i = 0; i < 300 && lead->busyUntil > stdClock.gameTime; ++i) Frames(1);

    feed->reloadUntil = 0;
    ivo->actorFlags |= 0x4;  // no AI think: he stays where he is
    ivo->stats[RPG_STAT_BLOOD] = 20.0f;
    ASSERT_EQ(lead->RightClickThing(ivo, 0), ACTION_RESULT_STARTED);
    for (int i = 0; i < 900 && lead->actionMode == ACTION_FEEDAPPROACH; ++i) Frames(1);
    EXPECT_EQ(lead->actionMode, ACTION_FEEDINGALLY);
    EXPECT_EQ(ivo->actionMode, ACTION_FEDUPONALLY);
}

// Brother Ivo's blood, once Anna has drunk from his wrist, comes back as a
// Corvane's does, by feeding: steered, his Feed (his first hot key) cast at
// the sleeper sends him to drink.
TEST_F(SampleFight, IvoWinsBackHisBloodByFeedingOnTheSleeper)
{
    Frames(3);
    GameWorld* hall = gameChronicle.GetWorld(0);
    GameActor* sleeper = testGame_FindActor(hall, "sleeper");
    GameActor* found = testGame_FindActor(hall, "companion");
    ASSERT_TRUE(sleeper && found && found->IsPlayer());
    GamePlayer* ivo = static_cast<GamePlayer*>(found);
    RpgDisciplineInstance* feed = ivo->FindDiscipline("Feed");
    ASSERT_NE(feed, nullptr) << "Brother Ivo has no way to win his blood back";
    EXPECT_EQ(feed->level, 0);
    EXPECT_EQ(feed->slot, 0);
    ASSERT_TRUE(rpgParty.SetCurrentPlayer(ivo));
    Frames(1);
    ivo->SetCurrentDiscipline(feed);
    ivo->stats[RPG_STAT_BLOOD] = 11.0f;  // what Anna leaves him
    ASSERT_EQ(ivo->RightClickThing(sleeper, 0), ACTION_RESULT_STARTED);
    for (int i = 0; i < 900 && ivo->actionMode == ACTION_FEEDAPPROACH; ++i) Frames(1);
    ASSERT_EQ(ivo->actionMode, ACTION_FEEDING);
    Frames(100);
    EXPECT_GT(ivo->stats[RPG_STAT_BLOOD], 11.0f);
}

// The sword, the bow and the arrows by the chest are each picked up with a
// click from where the party enters: the lead walks to each and takes it,
// going round what stands between.
TEST_F(SampleFight, EachWeaponByTheChestIsPickedUpFromTheEntry)
{
    Begin();
    ASSERT_TRUE(hall && lead);
    const Vector3 entry = lead->matrix.pos;
    for (const char* name : {"sword", "bow", "arrows"}) {
        GameItem* weapon = nullptr;
        for (GameThing* t = hall->pWorldThings; t; t = t->pNextInWorld)
            if (t->IsItem() && !std::strcmp(t->templateName, name)) weapon = static_cast<GameItem*>(t);
        ASSERT_NE(weapon, nullptr) << name;
        lead->SetPos(entry);
        lead->UpdateFloor(1);
        ASSERT_EQ(lead->ActionPickup(weapon, 0), ACTION_RESULT_STARTED) << name;
        for (int i = 0; i < 30 * 30 && weapon->pOwner != lead; ++i) Frames(1);
        EXPECT_EQ(weapon->pOwner, lead) << name << ": the lead stopped at " << lead->matrix.pos.x << ", "
                                        << lead->matrix.pos.y;
    }
    // The bow taken in hand is seen there: the sample had no bow to hold
    // (and said so on the output).
    GameItem* bow = nullptr;
    for (GameItem* i = lead->pInventory; i; i = i->pNextInInventory)
        if (!std::strcmp(i->templateName, "bow")) bow = i;
    ASSERT_TRUE(bow && bow->IsWeapon());
    ASSERT_EQ(lead->EquipItem(bow, ITEM_SLOT_RIGHTWEAPON, 0, 0), ACTION_RESULT_STARTED);
    ASSERT_EQ(lead->pWeapon, bow);
    ASSERT_NE(lead->pRenderModel, nullptr);
    EXPECT_NE(lead->pRenderModel->apSubModels[1], nullptr) << "the bow is not seen in her hand";
}

// What the lead puts down lies seen where she put it and is picked up again:
// her belt sword and her vial dropped from the inventory, and the bag of
// coins the pane's Drop leaves at her feet.
TEST_F(SampleFight, WhatTheLeadDropsIsSeenAndPickedUpAgain)
{
    Begin();
    ASSERT_TRUE(hall && lead);
    const Vector3 entry = lead->matrix.pos;
    const Vector3 ahead = {entry.x + 40.0f, entry.y, entry.z};
    std::vector<GameItem*> dropped;
    for (const char* name : {"shortsword", "bloodvial"}) {
        GameItem* item = nullptr;
        for (GameItem* i = lead->pInventory; i; i = i->pNextInInventory)
            if (!std::strcmp(i->templateName, name)) item = i;
        ASSERT_NE(item, nullptr) << name << " is not hers";
        ASSERT_EQ(lead->DropItemAt(item, ahead, lead->FindFloor(ahead)), 1) << name;
        dropped.push_back(item);
    }
    lead->SetCash(30);
    ASSERT_EQ(lead->DropCash(20), 1);
    Frames(2);
    GameItem* bag = nullptr;
    for (GameThing* t = hall->pWorldThings; t; t = t->pNextInWorld)
        if (t->IsItem() && !strcasecmp(t->templateName, "GoldBag")) bag = static_cast<GameItem*>(t);
    ASSERT_NE(bag, nullptr) << "no bag at her feet";
    dropped.push_back(bag);
    for (GameItem* item : dropped)
        EXPECT_TRUE(item->pRenderModel && item->pRenderModel->pModel) << item->templateName << " lies unseen";
    for (GameItem* item : dropped) {
        const std::string name = item->templateName;
        const bool cash = !strcasecmp(name.c_str(), "GoldBag");
        lead->SetPos(entry);
        lead->UpdateFloor(1);
        ASSERT_EQ(lead->ActionPickup(item, 0), ACTION_RESULT_STARTED) << name;
        for (int i = 0; i < 30 * 30 && (cash ? lead->GetCash() != 30u : item->pOwner != lead); ++i) Frames(1);
        if (cash) EXPECT_EQ(lead->GetCash(), 30u) << "the bag was not picked up";
        else EXPECT_EQ(item->pOwner, lead) << name << " was not picked up";
    }
}

// Her own sword and vial show what they are under the mouse and in the
// inventory (the numbers of the blade, the vial's effect), as the same wares
// do once bought from the shop, not "Not identified".
TEST_F(SampleFight, HerOwnSwordAndVialShowWhatTheyAre)
{
    GamePlayer* lead = rpgParty.pCurrent;
    ASSERT_NE(lead, nullptr);
    for (const char* name : {"shortsword", "bloodvial"}) {
        GameItem* item = nullptr;
        for (GameItem* i = lead->pInventory; i; i = i->pNextInInventory)
            if (!std::strcmp(i->templateName, name)) item = i;
        ASSERT_NE(item, nullptr) << name << " is not hers";
        UiTextBox title, detail;
        item->FillRollover(&title, &detail);
        ASSERT_NE(detail.pFirstItem, nullptr) << name;
        EXPECT_STRNE(detail.pFirstItem->pText, gameString_Get("RPG_NOTIDENTIFIED")) << name;
    }
}

// The crate that rose glowing at the start keeps its light: in a game saved
// and loaded again, and when the party comes back up from the crypt.
TEST_F(SampleFight, TheRisenCrateStillGlowsAfterALoadAndBackFromTheCrypt)
{
    Frames(3);
    auto glowing = [] {
        GameWorld* hall = gameChronicle.GetWorld(0);
        for (GameThing* t = hall ? hall->pWorldThings : nullptr; t; t = t->pNextInWorld)
            if (!t->IsDestroyed() && !std::strcmp(t->templateName, "crate") && t->pDynamicLight &&
                t->pDynamicLight->light.range > 0.0f && t->pDynamicLight->light.color[0] > 0.0f)
                return t;
        return static_cast<GameThing*>(nullptr);
    };
    GameThing* crate = glowing();
    ASSERT_NE(crate, nullptr) << "no crate rose glowing";
    const uint32_t guid = crate->GetGUID();

    mainSequence.RequestSave(1);
    Frames(1);
    mainSequence.RequestRestore(1);
    Frames(2);
    ASSERT_EQ(gameChronicle.curLocation, 0u);
    crate = glowing();
    ASSERT_NE(crate, nullptr) << "dark after the game was loaded";
    EXPECT_EQ(crate->GetGUID(), guid);

    ASSERT_EQ(mainSequence.Jump(1, 0, 0, 0), 1);
    for (int i = 0; i < 100 && gameChronicle.curLocation != 1u; ++i) Frames(1);
    ASSERT_EQ(mainSequence.Jump(0, 0, 0, 0), 1);
    for (int i = 0; i < 100 && gameChronicle.curLocation != 0u; ++i) Frames(1);
    ASSERT_EQ(gameChronicle.curLocation, 0u);
    Frames(2);
    EXPECT_NE(glowing(), nullptr) << "dark when the party came back from the crypt";
}

// After the brigand's fight at the cellar's doorway, with Brother Ivo
// standing in or by the doorway, a click on the townsman or on the floor by
// the stairs down brings the lead there past him, on a quick machine and on
// a slow one (long frames), and never back into the hall: she waits while
// he makes way, and her hound makes way too, where she went off on a detour
// back up the hall as he stepped aside (or as he stayed, his step aside
// refused for the brigand's body and sword lying there), and came back to
// find him or the hound in the way again.
TEST_F(SampleFight, AfterTheFightAClickInTheCellarBringsTheLeadPastIvoInTheDoorway)
{
    Begin();
    GameActor* brigand = testGame_FindActor(hall, "brigand");
    GameActor* ivo = testGame_FindActor(hall, "companion");
    GameActor* townsman = testGame_FindActor(hall, "townsman");
    ASSERT_TRUE(lead && brigand && ivo && townsman);
    // The fight: the party takes the brigand on, and he falls.
    lead->SetPos({240.0f, 128.0f, 0.0f});
    lead->UpdateFloor(1);
    ASSERT_EQ(lead->ClickThing(brigand, 0), ACTION_RESULT_STARTED);
    Frames(30);
    brigand->Kill(lead, 0, 0, brigand->health, 0);
    Frames(30);
    struct Case {
        Vector3 anna, ivo;
        uint32_t frameMs;
        bool talk;
    };
    const Case cases[] = {
        {{214, 131, 0}, {257, 127, 0}, 33, true},  {{229, 104, 0}, {262, 139, 0}, 33, false},
        {{190, 163, 0}, {248, 121, 0}, 150, true}, {{236, 147, 0}, {271, 117, 0}, 150, false},
        {{244, 122, 0}, {281, 131, 0}, 100, true}, {{203, 119, 0}, {252, 151, 0}, 100, false},
        {{229, 104, 0}, {262, 139, 0}, 150, true}, {{221, 142, 0}, {259, 116, 0}, 33, false},
    };
    const Vector3 doorway = {256, 128, 0}, stairs = {372, 146, 0};
    auto flat = [](const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Anna at " << c.anna.x << ", " << c.anna.y << ", Ivo at " << c.ivo.x
                                        << ", " << c.ivo.y << ", frames of " << c.frameMs << " ms");
        lead->SetPos(c.anna);
        lead->UpdateFloor(1);
        ivo->SetPos(c.ivo);
        ivo->UpdateFloor(1);
        FramesOf(2, c.frameMs);
        if (c.talk)
            ASSERT_EQ(lead->ClickThing(townsman, 0), ACTION_RESULT_STARTED);
        else
            ASSERT_EQ(lead->ActionMove(stairs, lead->FindFloor(stairs), 0), ACTION_RESULT_STARTED);
        // By the stairs: at the spot, or stopped as near as she comes to it
        // when the hound stands on it.
        auto there = [&] {
            return c.talk ? rpgConversation_pCurrent != nullptr
                          : !lead->IsMoving() && flat(lead->matrix.pos, stairs) < 2.0f * lead->radius;
        };
        const float away = flat(c.anna, doorway);
        float farthest = away;
        uint32_t ms = 0;
        for (; ms < 12000 && !there(); ms += c.frameMs) {
            FramesOf(1, c.frameMs);
            // Back into the hall: farther from the doorway on its side of
            // it than where she set out (in the cellar she walks on away).
            if (lead->matrix.pos.x < doorway.x) farthest = std::max(farthest, flat(lead->matrix.pos, doorway));
        }
        EXPECT_TRUE(there()) << "Anna stopped at " << lead->matrix.pos.x << ", " << lead->matrix.pos.y;
        EXPECT_LT(farthest, away + 24.0f) << "she went back into the hall";
        EXPECT_LT(ms, 6000u);
        if (rpgConversation_pCurrent) rpgConversation_End();
        lead->StopMoving();
        FramesOf(3, c.frameMs);
    }
}

// Her vial gives back blood when she drinks it, it is gone after, and the
// party's own minds count it among the blood they may drink: its effect is
// one the game knows. Its lines say what it gives.
TEST_F(SampleFight, HerVialGivesBackBloodAndSaysSo)
{
    Begin();
    ASSERT_NE(lead, nullptr);
    GameItem* vial = nullptr;
    for (GameItem* i = lead->pInventory; i; i = i->pNextInInventory)
        if (!std::strcmp(i->templateName, "bloodvial")) vial = i;
    ASSERT_NE(vial, nullptr);
    UiTextBox title, detail;
    vial->FillRollover(&title, &detail);
    std::vector<std::string> lines;
    for (const UiTextItem* i = detail.pFirstItem; i; i = i->pNext) lines.emplace_back(i->pText ? i->pText : "");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Blood +10"), 1) << "what it gives";
    lead->SetBaseStat(RPG_STAT_BLOOD, 5.0f, 1);
    ASSERT_NE(lead->pAIState, nullptr);
    EXPECT_EQ(lead->pAIState->PickItem(2), vial) << "a blood item for the party's minds";
    const uint32_t guid = vial->GetGUID();
    vial->Use(1, 0);
    Frames(2);
    EXPECT_FLOAT_EQ(lead->stats[RPG_STAT_BLOOD], 15.0f);
    EXPECT_EQ(gameThing_FindByGUID(guid), nullptr) << "drunk up";
}

}  // namespace
