// The running sample chronicle with its scripts on a real Java machine: the
// door of the crypt's niche stands shut in its opening, where it stops the
// party and hides the acolyte behind it; a click opens it and the next shuts
// it, and a saved game keeps it as it stood; its script loads though the tree
// the process's Java machine was made in is gone. The hall's opening hint
// sends the player to the townsman in the cellar, the crypt quest ticks its
// first step down there, Blood Bolt names its target as a sentence would, and
// everything a player can point at names itself. A click on a wall or a
// ceiling, in the hall and down in the crypt, is no walk.

#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Game/Codex/codexMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgParty.h"
#include "Game/RPG/rpgQuest.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simCollision.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiCursor.h"
#include "UI/uiFloatText.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "base/stdInput.h"
#include "math/mathMatrix.h"
#include "math/mathVector.h"
#include "support/sampleGameTest.h"

namespace {

class SampleDoor : public SampleClockedGameTest {
protected:
    static GameThing* Find(uint32_t location, const char* pTemplate)
    {
        GameWorld* w = gameChronicle.GetWorld(location);
        for (GameThing* t = w ? w->pWorldThings : nullptr; t; t = t->pNextInWorld)
            if (!t->IsDestroyed() && !strcasecmp(t->templateName, pTemplate)) return t;
        return nullptr;
    }
    // The lead clicks the door from where she stands: she goes to it and
    // works it. The door then slides until it has reached a frame.
    static void Click(GameThing* door)
    {
        GamePlayer* lead = rpgParty.pCurrent;
        ASSERT_EQ(lead->ClickThing(door, 0), ACTION_RESULT_STARTED);
        for (int i = 0; i < 200 && !door->IsMoving(); ++i) Frames(1);
        ASSERT_TRUE(door->IsMoving()) << "the click reached the door's script";
        for (int i = 0; i < 200 && door->IsMoving(); ++i) Frames(1);
        ASSERT_FALSE(door->IsMoving());
    }
    // What stops the lead on her next step from (298, 96) straight at the
    // opening.
    static GameThing* BlockerAhead()
    {
        GamePlayer* lead = rpgParty.pCurrent;
        lead->SetPos({298.0f, 96.0f, 0.0f});
        lead->UpdateFloor(1);
        SimCollision q;
        q.Reset();
        return q.FindBlockingThing(lead, {304.0f, 96.0f, 0.0f});
    }
};

}  // namespace

TEST_F(SampleDoor, TheNichesDoorHidesTheAcolyteUntilAClickOpensItAndASavedGameKeepsIt)
{
    ASSERT_EQ(mainSequence.Jump(1, 0, 0, 0), 1);
    Frames(2);
    ASSERT_EQ(gameChronicle.curLocation, 1u);
    GameThing* door = Find(1, "door");
    GameThing* acolyte = Find(1, "acolyte");
    GamePlayer* lead = rpgParty.pCurrent;
    ASSERT_TRUE(door && acolyte && lead);
    ASSERT_NE(door->pCodex, nullptr) << "its script";
    EXPECT_EQ(door->GetDefaultAction(), ACTION_ACTIVATE);

    // Shut: the acolyte is out of sight from the crypt and the door stops
    // the lead.
    EXPECT_EQ(BlockerAhead(), door);
    lead->SetPos({230.0f, 96.0f, 0.0f});
    lead->UpdateFloor(1);
    EXPECT_FALSE(simCollision_CanSee(lead, acolyte));
    EXPECT_FALSE(simCollision_CanSee(acolyte, lead));

    ASSERT_NO_FATAL_FAILURE(Click(door));
    EXPECT_FLOAT_EQ(door->matrix.pos.y, 164.0f) << "slid aside along the wall";
    // The slab, two units thick, lies against the crypt's east wall (x 320)
    // without its face in the wall's plane, where the two fought for depth.
    EXPECT_LE(door->matrix.pos.x + 1.0f, 319.0f);
    EXPECT_GE(door->matrix.pos.x + 1.0f, 318.0f) << "close to the wall";
    lead->SetPos({230.0f, 96.0f, 0.0f});
    lead->UpdateFloor(1);
    EXPECT_TRUE(simCollision_CanSee(lead, acolyte));
    EXPECT_TRUE(simCollision_CanSee(acolyte, lead));
    EXPECT_EQ(BlockerAhead(), nullptr) << "the way into the niche is open";

    // Saved open and loaded, it is open; the next click shuts it.
    mainSequence.RequestSave(1);
    Frames(1);
    mainSequence.RequestRestore(1);
    Frames(2);
    ASSERT_EQ(gameChronicle.curLocation, 1u);
    door = Find(1, "door");
    acolyte = Find(1, "acolyte");
    lead = rpgParty.pCurrent;
    ASSERT_TRUE(door && acolyte && lead);
    EXPECT_FLOAT_EQ(door->matrix.pos.y, 164.0f);
    ASSERT_NO_FATAL_FAILURE(Click(door));
    EXPECT_FLOAT_EQ(door->matrix.pos.y, 96.0f);
    lead->SetPos({230.0f, 96.0f, 0.0f});
    lead->UpdateFloor(1);
    EXPECT_FALSE(simCollision_CanSee(lead, acolyte));
}

// The acolyte's bolt names it, and its death is told as the brigand's is.
TEST_F(SampleDoor, TheAcolytesBoltNamesItAndItsDeathIsTold)
{
    ASSERT_EQ(mainSequence.Jump(1, 0, 0, 0), 1);
    Frames(2);
    GameThing* acolyte = Find(1, "acolyte");
    GamePlayer* lead = rpgParty.pCurrent;
    ASSERT_TRUE(acolyte && lead && cuiStatusBar_pOutput);
    ASSERT_NE(acolyte->pCodex, nullptr) << "its script";
    auto told = [](const std::string& line) {
        int n = 0;
        for (const UiTextItem* i = cuiStatusBar_pOutput->pFirstItem; i; i = i->pNext) n += i->pText && line == i->pText;
        return n;
    };
    RpgDisciplineInstance* bolt = lead->FindDiscipline("bloodbolt");
    ASSERT_TRUE(bolt && bolt->pCodex);
    codexMessage_SendCastAtThing(bolt->pCodex, bolt->level, lead, acolyte);
    EXPECT_EQ(told("Anna's bolt of blood strikes the acolyte."), 1);
    codexMessage_SendKilled(acolyte, lead);
    EXPECT_EQ(told("The acolyte falls dead."), 1);
}

// The open door stands nowhere between the party in the opening or the niche
// and the camera behind them: the lead stands there turned every
// way, and wherever that puts the camera north-west of her with no wall
// between, all of her is in its sight.
TEST_F(SampleDoor, TheOpenDoorHidesNoneOfThePartyFromTheCamera)
{
    ASSERT_EQ(mainSequence.Jump(1, 0, 0, 0), 1);
    Frames(2);
    ASSERT_EQ(gameChronicle.curLocation, 1u);
    GameThing* door = Find(1, "door");
    GamePlayer* lead = rpgParty.pCurrent;
    ASSERT_TRUE(door && lead && simCamera_pWorldCamera);
    lead->SetPos({290.0f, 96.0f, 0.0f});
    lead->UpdateFloor(1);
    ASSERT_NO_FATAL_FAILURE(Click(door));
    SimCamera* cam = simCamera_pWorldCamera;
    int views = 0;
    // In the opening and on into the niche.
    for (const Vector3& at : {Vector3{320.0f, 103.0f, 0.0f}, Vector3{320.0f, 125.0f, 0.0f},
                              Vector3{330.0f, 81.0f, 0.0f}, Vector3{340.0f, 92.0f, 0.0f},
                              Vector3{350.0f, 92.0f, 0.0f}, Vector3{370.0f, 92.0f, 0.0f},
                              Vector3{390.0f, 81.0f, 0.0f}}) {
        for (float yaw = 0.0f; yaw < 360.0f; yaw += 15.0f) {
            const std::string where =
                "at " + std::to_string(static_cast<int>(at.x)) + ", " + std::to_string(static_cast<int>(at.y)) +
                " facing " + std::to_string(static_cast<int>(yaw));
            const Vector3 from = lead->matrix.pos;
            for (int step = 1; step <= 8; ++step) {
                const float t = step / 8.0f;
                lead->SetPos({from.x + (at.x - from.x) * t, from.y + (at.y - from.y) * t, 0.0f});
            }
            Matrix34 m;
            mathMatrix_FromAnglesPos(&m, Angles3{0.0f, 0.0f, yaw}, at);
            lead->SetMatrix(m);
            lead->UpdateFloor(1);
            cam->angles.yaw = yaw;
            cam->angles.pitch = 330.0f;
            Frames(30);
            const Vector3 eye = cam->matrix.pos;
            // The views from the north-west, 20 units or more off each axis.
            if (!(eye.x < at.x - 20.0f && eye.y > at.y + 20.0f)) continue;
            for (float part : {0.25f, 0.5f, 0.9f}) {
                Vector3 p = lead->matrix.pos;
                p.z += lead->height * part;
                Vector3 d = mathVector_Diff3(p, eye);
                const float len = mathVector_Length3(d);
                mathVector_Scale3(&d, 1.0f / len);
                // Where a wall stands between, no door could show her.
                SimCollision walls;
                walls.Reset();
                walls.flags = SIMCOLLISION_SURFACES;
                walls.TraceRay(cam->pInSector, eye, d, len);
                if (walls.PeekNearestHit()) continue;
                ++views;
                SimCollision q;
                q.Reset();
                q.flags = SIMCOLLISION_THINGS;
                q.TraceRay(cam->pInSector, eye, d, len);
                bool hidden = false;
                while (SimCollisionHit* h = q.PopNearestHit())
                    if ((h->flags & SIMCOLLISION_HIT_THING) && h->pThing == door) hidden = true;
                EXPECT_FALSE(hidden) << where << ": the door hides her at " << part << " of her height from " << eye.x << ", "
                                     << eye.y << ", " << eye.z;
            }
        }
    }
    EXPECT_GT(views, 20) << "the walls hide her from nearly every view";
}

// The hall's hint names where the one to talk to stands: the sleeping
// townsman by the entry is no one to talk to (a click on him attacks).
TEST_F(SampleDoor, TheOpeningsHintSendsThePlayerToTheTownsmanInTheHall)
{
    const std::string hint = gameString_Get("hall_hint");
    EXPECT_NE(hint.find("in the hall"), std::string::npos) << hint;
    GameThing* townsman = Find(0, "townsman");
    ASSERT_NE(townsman, nullptr);
    ASSERT_NE(townsman->GetSector(), nullptr);
    EXPECT_EQ(townsman->GetSector()->id, 0u) << "the hall";
}

// The encounter as the walk-through has it: the lead talks to the townsman
// out of the brigand's sight (from her start, beside him, and on the way
// between), and he sees her once she stands in the cellar's doorway.
TEST_F(SampleDoor, TheBrigandSeesTheLeadInTheDoorwayAndNotWhileSheTalksInTheHall)
{
    GameThing* townsman = Find(0, "townsman");
    GameThing* brigand = Find(0, "brigand");
    GamePlayer* lead = rpgParty.pCurrent;
    ASSERT_TRUE(townsman && brigand && lead);
    ASSERT_NE(brigand->GetSector(), nullptr);
    EXPECT_EQ(brigand->GetSector()->id, 1u) << "the cellar";
    const Vector3 start = lead->matrix.pos, by = townsman->matrix.pos;
    struct Case {
        const char* where;
        Vector3 at;
        int seen;
    };
    const Case cases[] = {
        {"her start", start, 0},
        {"half way to him", {(start.x + by.x) / 2, (start.y + by.y) / 2, 0.0f}, 0},
        {"beside him, on her side", {by.x - 24.0f, by.y + 24.0f, 0.0f}, 0},
        {"beside him, on the doorway's side", {by.x + 24.0f, by.y + 24.0f, 0.0f}, 0},
        {"in the doorway", {262.0f, 128.0f, 0.0f}, 1},
    };
    for (const Case& c : cases) {
        lead->SetPos(c.at);
        lead->UpdateFloor(1);
        EXPECT_EQ(simCollision_CanSee(brigand, lead), c.seen) << c.where;
    }
}

// The hint the opening leaves floats whole above the status bar: set on the
// bar's height, the foot of its line stood under the bar's top edge and its
// letters showed cut.
TEST_F(SampleDoor, TheOpeningsHintFloatsWholeAboveTheStatusBar)
{
    const std::string hint = gameString_Get("hall_hint");
    const UiFloatText* shown = nullptr;
    for (int i = 0; i < 900 && !shown; ++i) {  // the opening runs its shots and flight first
        for (const UiFloatText* t = uiFloatText_pList; t && !shown; t = t->pNext)
            if (t->pTextBox && t->pTextBox->pFirstItem && hint == t->pTextBox->pFirstItem->pText) shown = t;
        if (!shown) Frames(1);
    }
    ASSERT_NE(shown, nullptr) << "the opening's hint";
    ASSERT_TRUE(pStatusBar && pStatusBar->pCurMenu);
    int32_t barTop = 0;
    for (const UiQuad* q = pStatusBar->pCurMenu->pFirstQuad; q; q = q->pNext)
        barTop = std::max(barTop, pStatusBar->pCurMenu->y + q->y + q->height);
    EXPECT_EQ(barTop, 116);
    EXPECT_GE(shown->y, static_cast<float>(barTop)) << "the line's foot";
}

// The crypt quest's first step is done once the party stands in the crypt
// with the quest given, and a saved game keeps the quest where the chronicle
// can tick it (given in the hall, the step waits for the crypt).
TEST_F(SampleDoor, TheCryptQuestsFirstStepIsDoneWhenThePartyReachesTheCrypt)
{
    GameThing* townsman = Find(0, "townsman");
    GamePlayer* lead = rpgParty.pCurrent;
    ASSERT_TRUE(townsman && townsman->pCodex && lead);
    codexMessage_SendConvEnded(townsman->pCodex, lead, 0, 1);  // "Is there work for me here?"
    Frames(1);
    RpgQuest* q = rpgQuest_Find("crypt");
    ASSERT_NE(q, nullptr);
    ASSERT_GE(q->numItems, 2u);
    EXPECT_FALSE(q->pItems[0].flags & RPGQUEST_FLAG_DONE) << "not yet down there";

    mainSequence.RequestSave(1);
    Frames(1);
    mainSequence.RequestRestore(1);
    Frames(2);
    ASSERT_EQ(mainSequence.Jump(1, 0, 0, 0), 1);
    Frames(2);
    ASSERT_EQ(gameChronicle.curLocation, 1u);
    q = rpgQuest_Find("crypt");
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->pItems[0].flags & RPGQUEST_FLAG_DONE);
    EXPECT_FALSE(q->pItems[1].flags & RPGQUEST_FLAG_DONE) << "the townsman is still to be told";
}

// Blood Bolt's line names its target inside the sentence: "a brigand", not
// "A brigand"; a name keeps its capital. It comes before the wound the bolt
// gives is told. Blood Mend's line names the one it heals.
TEST_F(SampleDoor, BloodBoltsLineNamesItsTargetAsASentenceWould)
{
    GamePlayer* lead = rpgParty.pCurrent;
    ASSERT_NE(lead, nullptr);
    RpgDisciplineInstance* bolt = lead->FindDiscipline("bloodbolt");
    ASSERT_TRUE(bolt && bolt->pCodex);
    auto told = [](const char* line) {
        int n = 0;
        for (const UiTextItem* i = cuiStatusBar_pOutput ? cuiStatusBar_pOutput->pFirstItem : nullptr; i; i = i->pNext)
            n += i->pText && std::string(i->pText) == line;
        return n;
    };
    GameThing* brigand = Find(0, "brigand");
    GameThing* ivo = Find(0, "companion");
    ASSERT_TRUE(brigand && ivo);
    codexMessage_SendCastAtThing(bolt->pCodex, bolt->level, lead, brigand);
    codexMessage_SendCastAtThing(bolt->pCodex, bolt->level, lead, ivo);
    codexMain_UpdateTimers();  // his wound is told once the blow is over
    EXPECT_EQ(told("Anna's bolt of blood strikes the brigand."), 1);
    EXPECT_EQ(told("Anna's bolt of blood strikes Brother Ivo."), 1);
    std::vector<std::string> lines;
    for (const UiTextItem* i = cuiStatusBar_pOutput ? cuiStatusBar_pOutput->pFirstItem : nullptr; i; i = i->pNext)
        if (i->pText) lines.emplace_back(i->pText);
    // The box lists the oldest line first.
    int boltLine = -1, wound = -1;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (boltLine < 0 && lines[i] == "Anna's bolt of blood strikes the brigand.") boltLine = i;
        if (wound < 0 && lines[i].rfind("The brigand", 0) == 0) wound = i;
    }
    ASSERT_GE(wound, 0) << "the bolt wounds him";
    EXPECT_LT(boltLine, wound);

    RpgDisciplineInstance* mend = lead->FindDiscipline("bloodmend");
    ASSERT_TRUE(mend && mend->pCodex);
    codexMessage_SendCast(mend->pCodex, mend->level, lead);
    EXPECT_EQ(told("Blood Mend closes Anna's wounds."), 1);
}

// On a network host a bolt that one no player plays casts at a player's
// character is told to that character's player: said to the caster's player,
// it reached nobody, and the one it struck never heard why.
TEST_F(SampleDoor, ABoltCastAtAPlayersCharacterIsToldToItsPlayerOnANetworkHost)
{
    GamePlayer* lead = rpgParty.pCurrent;
    GameThing* brigand = Find(0, "brigand");
    ASSERT_TRUE(lead && brigand && cuiStatusBar_pOutput);
    RpgDisciplineInstance* bolt = lead->FindDiscipline("bloodbolt");
    ASSERT_TRUE(bolt && bolt->pCodex);
    auto told = [] {
        int n = 0;
        for (const UiTextItem* i = cuiStatusBar_pOutput->pFirstItem; i; i = i->pNext)
            n += i->pText && std::string(i->pText).find("bolt of blood strikes ") != std::string::npos;
        return n;
    };
    const NetPlayer saved = netGame.Local();
    netGame.Local().role = NETPLAYER_ROLE_SERVER;
    netGame.Local().state = NETPLAYER_STATE_INGAME;
    netGame.Local().pActor = lead;
    const int before = told();
    codexMessage_SendCastAtThing(bolt->pCodex, bolt->level, brigand, lead);
    const int atLead = told() - before;
    // Her own bolt at him is still told to her.
    codexMessage_SendCastAtThing(bolt->pCodex, bolt->level, lead, brigand);
    const int byLead = told() - before - atLead;
    netGame.Local() = saved;
    EXPECT_EQ(atLead, 1);
    EXPECT_EQ(byLead, 1);
}

// One Java machine serves a process, with the class path of the test that
// made it: a test after it runs in a copy of the tree of its own. The crypt's
// door is the first to ask for its script; it is found when the tree the
// machine may have been made in (this test's copy) has lost its classes.
TEST_F(SampleDoor, TheDoorsScriptLoadsWhenTheTreeTheJavaMachineWasMadeInIsGone)
{
    std::error_code ec;
    std::filesystem::remove_all(dir.Path() + "/codex", ec);
    ASSERT_FALSE(ec) << ec.message();
    ASSERT_EQ(mainSequence.Jump(1, 0, 0, 0), 1);
    Frames(2);
    ASSERT_EQ(gameChronicle.curLocation, 1u);
    GameThing* door = Find(1, "door");
    ASSERT_NE(door, nullptr);
    EXPECT_NE(door->pCodex, nullptr) << "its script";
}

// The staves tossed up over the crypt's ramp and over the chapel turned off
// the axes west of it come down and rest on the floor under them, listed in
// the room they lie in.
TEST_F(SampleDoor, TheStavesOverTheCryptsRampAndChapelComeToRestOnTheirFloors)
{
    ASSERT_EQ(mainSequence.Jump(1, 0, 0, 0), 1);
    Frames(180);
    GameWorld* w = gameChronicle.GetWorld(1);
    ASSERT_NE(w, nullptr);
    ASSERT_GE(w->numSectors, 5u);
    int found = 0;
    for (GameThing* t = w->pWorldThings; t; t = t->pNextInWorld) {
        if (t->IsDestroyed() || strcasecmp(t->templateName, "barrel_stave") != 0) continue;
        ++found;
        EXPECT_TRUE(t->move.physics.flags & PHYSICS_FLAG_ATREST);
        const Vector3& p = t->matrix.pos;
        if (p.x > 0.0f) {
            // The ramp climbs 40 from y 0 to y -192.
            EXPECT_EQ(t->GetSector(), &w->aSectors[2]);
            EXPECT_LT(p.y, 0.0f);
            EXPECT_NEAR(p.z, 40.0f * -p.y / 192.0f, 0.05f);
        } else {
            EXPECT_EQ(t->GetSector(), &w->aSectors[4]);
            EXPECT_NEAR(p.z, 0.0f, 0.05f);
        }
    }
    EXPECT_EQ(found, 2);
}

// What a click can reach in the hall and the crypt (all but the smoke, fire
// and light things no click finds) has a name of its own to show under the
// mouse, not its template's.
TEST_F(SampleDoor, EverythingThePlayerCanPointAtHasAName)
{
    ASSERT_EQ(mainSequence.Jump(1, 0, 0, 0), 1);
    Frames(2);
    ASSERT_EQ(gameChronicle.curLocation, 1u);
    for (uint32_t location : {0u, 1u}) {
        GameWorld* w = gameChronicle.GetWorld(location);
        ASSERT_NE(w, nullptr);
        for (GameThing* t = w->pWorldThings; t; t = t->pNextInWorld) {
            if (t->IsDestroyed() || t->collide == 0) continue;
            EXPECT_STRNE(t->GetName(), t->templateName) << "location " << location << ": a " << t->templateName;
        }
    }
}

// Wherever the cursor is over a wall or the ceiling, in the hall and in the
// crypt (whose low view behind the niche's doorway is mostly wall), a click
// is refused and changes nothing: the lead on her way to the noteboard or
// the niche's door goes on to it, facing the way she faced, where the click
// took her off it and left her standing as if stuck. A click on the floor
// still walks.
TEST_F(SampleDoor, AClickOnAWallOrTheCeilingIsNoWalk)
{
    struct Place {
        uint32_t location;
        Vector3 at;
        const char* goTo;
        float yaw, pitch;
    };
    const Place places[] = {
        {0, {143.0f, 71.0f, 0.0f}, "noteboard", 37.0f, 340.0f},
        {0, {176.0f, 58.0f, 0.0f}, "noteboard", 203.0f, 5.0f},
        {1, {118.0f, 64.0f, 0.0f}, "door", 12.0f, 350.0f},
        {1, {152.0f, 121.0f, 0.0f}, "door", 158.0f, 335.0f},
    };
    int walls = 0, floors = 0;
    for (const Place& p : places) {
        SCOPED_TRACE(testing::Message() << "location " << p.location << " at " << p.at.x << ", " << p.at.y << " yaw "
                                        << p.yaw);
        if (gameChronicle.curLocation != p.location) {
            ASSERT_EQ(mainSequence.Jump(p.location, 0, 0, 0), 1);
            Frames(2);
        }
        GamePlayer* lead = rpgParty.pCurrent;
        SimCamera* cam = simCamera_pWorldCamera;
        GameThing* goal = Find(p.location, p.goTo);
        ASSERT_TRUE(lead && cam && goal);
        lead->StopMoving();
        lead->SetPos(p.at);
        lead->UpdateFloor(1);
        cam->angles.yaw = p.yaw;
        cam->angles.pitch = p.pitch;
        Frames(20);
        for (float y = 40.0f; y <= 440.0f; y += 50.0f)
            for (float x = 30.0f; x <= 610.0f; x += 58.0f) {
                uiCursor_SetPosition(x, y);
                Vector3 point;
                GameSurface* s = simCollision_PickScreen(cam, uiCursor_vScreenPos.x, uiCursor_vScreenPos.y, &point);
                const GamePlane* pl = s ? simCollision_SurfacePlane(s) : nullptr;
                if (!pl) continue;
                if (pl->nz > 0.7f) {
                    // A floor: she walks there, unless someone or something
                    // stands on the spot.
                    if (mathVector_Distance3(point, lead->matrix.pos) < 60.0f) continue;
                    if (lead->ClickGround(0) == ACTION_RESULT_STARTED) ++floors;
                    lead->StopMoving();
                    continue;
                }
                ++walls;
                ASSERT_EQ(lead->ActionActivate(goal, 0), ACTION_RESULT_STARTED);
                Frames(1);
                ASSERT_TRUE(lead->IsMoving());
                const Vector3 facing = lead->matrix.x;
                const std::string wall = "the wall at " + std::to_string(point.x) + ", " + std::to_string(point.y) +
                                         ", " + std::to_string(point.z);
                EXPECT_EQ(lead->ClickGround(0), ACTION_RESULT_FAILED) << wall;
                EXPECT_TRUE(lead->IsMoving() && lead->actionMode == ACTION_ACTIVATE) << "she stopped for " << wall;
                EXPECT_LT(mathVector_Distance3(lead->matrix.x, facing), 1e-4f) << "she turned to " << wall;
                lead->CancelAction(0, 0);
                lead->StopMoving();
                lead->SetPos(p.at);
                lead->UpdateFloor(1);
            }
    }
    EXPECT_GT(walls, 20);
    EXPECT_GT(floors, 10);
}

// In the niche fight a click on the acolyte is one swing, and the button
// held over it swings again and again, as everywhere: she stands after one
// swing only when the button was let go.
TEST_F(SampleDoor, InTheNicheOneClickIsOneSwingAndTheHeldButtonSwingsOn)
{
    ASSERT_EQ(mainSequence.Jump(1, 0, 0, 0), 1);
    Frames(2);
    GameThing* door = Find(1, "door");
    GameActor* acolyte = static_cast<GameActor*>(Find(1, "acolyte"));
    GamePlayer* lead = rpgParty.pCurrent;
    ASSERT_TRUE(door && acolyte && lead);
    ASSERT_NO_FATAL_FAILURE(Click(door));
    lead->SetPos({300.0f, 96.0f, 0.0f});  // in the opening
    lead->UpdateFloor(1);
    int swings = 0;
    // Each swing starts its reload anew.
    uint32_t reload = 0;
    auto Step = [&](int n) {
        for (int i = 0; i < n && !(acolyte->actorFlags & ACTOR_FLAG_DEAD); ++i) {
            Frames(1);
            if (lead->actionMode == ACTION_SWING && lead->busyUntil != reload) ++swings;
            if (lead->actionMode == ACTION_SWING) reload = lead->busyUntil;
        }
    };
    ASSERT_EQ(lead->ClickThing(acolyte, 0), ACTION_RESULT_STARTED);
    Step(300);
    EXPECT_EQ(swings, 1) << "the button let go";
    cui_pRolloverThing = acolyte;
    stdInput_aKeys[STDINPUT_MOUSE_LEFT].down = 0x80;
    ASSERT_EQ(lead->ClickThing(acolyte, 0), ACTION_RESULT_STARTED);
    Step(600);
    stdInput_aKeys[STDINPUT_MOUSE_LEFT].down = 0;
    cui_pRolloverThing = nullptr;
    EXPECT_GE(swings, 4) << "held over the acolyte";
}
