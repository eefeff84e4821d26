// Powers that take an actor out of its own behaviour, through the effects
// that carry them: majesty, daze, mesmerism, fear, possession and
// domination; which entries refuse which, how each mode behaves, how each
// ends with its effect, and the modes a saved actor comes back in.

#include <cmath>
#include <string>

#include "Game/AI/aiFixture.h"
#include "Game/Gamelib/gameSave.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgParty.h"
#include "support/kedWriter.h"
#include "support/testTempDir.h"

namespace {

// Adds to the AI level an effect table holding the powers, a hero who casts them, and actors of
// the hero's own team to cast them on. Lead must run before Power or WalkHeroTo, which both use
// the hero.
class AiForced : public AiTest {
protected:
    void SetUp() override
    {
        AiTest::SetUp();
        rpgEffects_Shutdown();
        ASSERT_EQ(rpgEffects_Startup(), 1);
        KedWriter k;
        k.AddStandard();
        k.Comment("the powers over minds");
        // The number goes into the entry's type column, while the name is what Power and
        // FindEffectByName look the effect up by.
        for (const auto& [name, type] : {std::pair<const char*, unsigned>{"ef_mesmerize", 23}, {"ef_fear", 25},
                                         {"ef_daze", 26}, {"ef_dominate", 27}, {"ef_possess", 28},
                                         {"ef_majesty", 32}})
            k.Add({name, "none", 0, "none", type, 0, 5, 0, 0, 0, 0, {1, 1, 1, 1, 1, 1}});
        rpgEffects_LoadText(k.text.data(), k.text.size());
        PutClass("brute", AiClassWriter::Brute());
        // With these mind flags set, the four powers tried on friend_stoic leave it in its search
        // mode, although the effects themselves still land.
        PutClass("stoic", AiClassWriter::Brute().Comment("nothing moves its mind").Hex("mindflags", 0x1f));
        Cast("brute");
        // Hunters of the hero's own team: they have nobody to fight.
        for (const char* cls : {"brute", "stoic"}) {
            ModList m = sampleLevel_WalkerMods("0");
            m.push_back({"ACTOR_AI", cls});
            m.push_back({"ACTOR_WEAPON", "fists"});
            m.push_back({"ACTOR_TEAM", "1"});
            Templates({{std::string("friend_") + cls, m}});
        }
    }
    void TearDown() override
    {
        // The party is emptied and the hero's slot reset while the hero still exists, before the
        // base teardown takes the level down. The hero is null in a test that stopped before Lead
        // placed it. The effect table goes last, after the actors that carry effects.
        rpgParty.Clear();
        if (hero) hero->partySlot = -1;
        AiTest::TearDown();
        rpgEffects_Shutdown();
    }
    // Casts a power with the hero as its giver, so the victim's mind turns towards the hero.
    // Returns the effect's id, which RemoveEffect takes, or 0 when the effect is refused. With ms
    // left at 0 the tests rely on the effect outlasting their frames, and end it themselves.
    uint32_t Power(GameActor* on, const char* effect, uint32_t ms = 0)
    {
        return on->AddEffectByLevel(effect, ms, 0, hero->GetGUID(), 0, 0, 0.0f);
    }
    // The hero leads a party of one, under the player's control.
    void Lead()
    {
        // A failed ASSERT in a helper returns from the helper alone, so tests wrap this call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        hero = Put<GamePlayer>("hero", 40, 128);
        ASSERT_TRUE(hero && hero->pAIState);
        ASSERT_TRUE(rpgParty.Add(hero));
        ASSERT_TRUE(rpgParty.SetCurrentPlayer(hero));
        simControl_pCurrentControl = hero;
    }
    void WalkHeroTo(float x, float y)
    {
        // The move needs the surface under its goal, so that is looked up first. The action is
        // merely started here; the caller has to run frames for the hero to get there.
        GameSurface* floor = hero->FindFloor({x, y, 0});
        ASSERT_NE(floor, nullptr);
        ASSERT_EQ(hero->ActionMove({x, y, 0}, floor, 16), ACTION_RESULT_STARTED);
    }

    GamePlayer* hero = nullptr;
};

// Each row puts a new actor into an earlier state, casts a power on it and checks which mode wins.
// No frames run, so the mode is the one the entry left, before a later think could change it. Fear
// gives way to daze and mesmerism, and daze to mesmerism, with the replaced effect removed; fear
// holds against majesty, mesmerism against daze, and daze against fear.
TEST_F(AiForced, EachEntryRefusesWhatItMustAndRemovesTheEffectsItReplaces)
{
    ASSERT_NO_FATAL_FAILURE(Lead());
    struct Row {
        const char* before;  // an effect, "frenzy", "lock" or ""
        const char* power;
        const char* who;
        uint32_t mode;  // after the power
        const char* gone;  // the earlier effect removed by it
    } rows[] = {
        {"", "ef_majesty", "friend_brute", AIMODE_MAJESTY, nullptr},
        {"", "ef_daze", "friend_brute", AIMODE_DAZED, nullptr},
        {"", "ef_mesmerize", "friend_brute", AIMODE_MESMERIZED, nullptr},
        {"ef_fear", "ef_daze", "friend_brute", AIMODE_DAZED, "ef_fear"},
        {"ef_fear", "ef_mesmerize", "friend_brute", AIMODE_MESMERIZED, "ef_fear"},
        {"ef_daze", "ef_mesmerize", "friend_brute", AIMODE_MESMERIZED, "ef_daze"},
        {"ef_fear", "ef_majesty", "friend_brute", AIMODE_AFRAID, nullptr},
        {"ef_mesmerize", "ef_daze", "friend_brute", AIMODE_MESMERIZED, nullptr},
        {"ef_daze", "ef_fear", "friend_brute", AIMODE_DAZED, nullptr},
        {"frenzy", "ef_daze", "friend_brute", AIMODE_FRENZIED, nullptr},
        {"frenzy", "ef_mesmerize", "friend_brute", AIMODE_FRENZIED, nullptr},
        {"lock", "ef_majesty", "friend_brute", AIMODE_ENEMYSEARCH, nullptr},
        {"lock", "ef_daze", "friend_brute", AIMODE_ENEMYSEARCH, nullptr},
        {"lock", "ef_mesmerize", "friend_brute", AIMODE_ENEMYSEARCH, nullptr},
        {"", "ef_majesty", "friend_stoic", AIMODE_ENEMYSEARCH, nullptr},
        {"", "ef_daze", "friend_stoic", AIMODE_ENEMYSEARCH, nullptr},
        {"", "ef_mesmerize", "friend_stoic", AIMODE_ENEMYSEARCH, nullptr},
        {"", "ef_fear", "friend_stoic", AIMODE_ENEMYSEARCH, nullptr},
    };
    int n = 0;
    for (const Row& r : rows) {
        // Lays the actors out five to a row so that they do not stand on each other: n = 7 gives
        // column 2 of row 1, which is x = 140, y = 85. The 18 rows fill four lines, the last at y
        // = 175.
        GameActor* man = Put(r.who, 80.0f + 30.0f * (n % 5), 40.0f + 45.0f * (n / 5));
        ++n;
        ASSERT_TRUE(man && man->pAIState);
        // Held as a std::string so that the comparisons below go by content and not by pointer.
        const std::string before = r.before;
        if (before == "frenzy") {
            // Frenzy is entered directly, without an effect behind it, so the row tests the mode's
            // own hold against the power.
            ASSERT_TRUE(man->pAIState->EnterFrenzy());
        } else if (before == "lock") {
            // The lock is set on an actor still in its start mode, so a refused power shows as
            // ENEMYSEARCH.
            man->pAIState->flags |= AISTATE_LOCKED;
        } else if (!before.empty()) {
            ASSERT_NE(Power(man, r.before), 0u);
        }
        // The effect lands whether or not the mind gives way.
        EXPECT_NE(Power(man, r.power), 0u) << r.before << " then " << r.power;
        EXPECT_EQ(man->pAIState->mode, r.mode) << r.who << ": " << r.before << " then " << r.power;
        if (r.gone) {
            EXPECT_EQ(man->FindEffectByName(r.gone), nullptr) << r.power << " removes " << r.gone;
        }
        // Where a power was kept out of a searching or frenzied mind there is no target to expect.
        // In the other rows, even those where the earlier power holds, the hero gave both effects
        // and so is the target either way.
        if (r.mode != AIMODE_ENEMYSEARCH && r.mode != AIMODE_FRENZIED) {
            EXPECT_EQ(man->pAIState->target, hero->GetGUID()) << r.power;
        }
    }
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(AiForced, EachModeActsAsItsPowerSaysAndEndsWithItsEffect)
{
    ASSERT_NO_FATAL_FAILURE(Lead());
    // With hunting off, no actor picks an enemy of its own while the powers are being watched.
    aiMain_SetMainFlags(AIMAIN_NOHUNT);
    GameActor* awed = Put("friend_brute", 100, 60);
    GameActor* dazed = Put("friend_brute", 100, 128);
    GameActor* trailing = Put("friend_brute", 24, 230);
    ASSERT_TRUE(awed && dazed && trailing);
    // Copied by value, because the matrix changes as the actor staggers.
    const Vector3 dazedAt = dazed->matrix.pos;
    ASSERT_NE(Power(awed, "ef_majesty", 4000), 0u);
    ASSERT_NE(Power(dazed, "ef_daze", 4000), 0u);
    ASSERT_NE(Power(trailing, "ef_mesmerize", 4000), 0u);
    // The hero walks to the hall's far corner: the mesmerized trails it, the
    // awed turns to watch it, the dazed staggers about its own spot.
    ASSERT_NO_FATAL_FAILURE(WalkHeroTo(230, 30));
    for (int i = 0; i < 90; ++i) Frames(1);  // 3 s of the 4
    EXPECT_EQ(awed->pAIState->mode, AIMODE_MAJESTY);
    EXPECT_EQ(dazed->pAIState->mode, AIMODE_DAZED);
    EXPECT_EQ(trailing->pAIState->mode, AIMODE_MESMERIZED);
    // From 290 away it came within the gap a follower keeps (180 and both radii).
    EXPECT_LE(Dist(trailing, hero), 215.0f);
    // It started at y = 230, so this shows that it walked after the hero. Had it stayed put, the
    // hero's goal would be about 287 away.
    EXPECT_LT(trailing->matrix.pos.y, 200.0f);
    // The matrix's y axis is the way the actor faces, here flattened to the ground. Its dot
    // product with the offset to the hero, divided by the offset's length, is the cosine of the
    // angle between them; 0.9 allows about 26 degrees.
    const Vector3 fwd = {awed->matrix.y.x, awed->matrix.y.y, 0};
    const float toX = hero->matrix.pos.x - awed->matrix.pos.x, toY = hero->matrix.pos.y - awed->matrix.pos.y;
    EXPECT_GT((fwd.x * toX + fwd.y * toY) / std::sqrt(toX * toX + toY * toY), 0.9f) << "it faces the hero";
    EXPECT_LT(std::hypot(dazed->matrix.pos.x - dazedAt.x, dazed->matrix.pos.y - dazedAt.y), 120.0f);

    // Brings the total to 150 frames, or 4.95 s, which is past the 4 s the effects last.
    for (int i = 0; i < 60; ++i) Frames(1);
    for (GameActor* a : {awed, dazed, trailing}) {
        EXPECT_EQ(a->pAIState->mode, AIMODE_ENEMYSEARCH) << "the power has ended";
        // Leaving a mode also drops the hero as target, so a freed actor does not go on to treat
        // him as its foe.
        EXPECT_EQ(a->pAIState->target, 0u);
    }
    aiMain_ClearMainFlags(AIMAIN_NOHUNT);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// Covers both ways a possession can end: the effect is removed from the victim, or the possessor's
// health falls too low. Either way the player's control, the hero's mode and the victim's state
// have to change together.
TEST_F(AiForced, APossessingPlayerSteersItsVictimUntilTheEffectEndsOrItIsNearlyDead)
{
    ASSERT_NO_FATAL_FAILURE(Lead());
    aiMain_SetMainFlags(AIMAIN_NOHUNT);
    GameActor* foe = Put("foe", 200, 128);
    GameActor* other = Put("friend_brute", 200, 60);
    ASSERT_TRUE(foe && other && foe->pAIState && other->pAIState);
    // A maximum of 100 makes the health values below read as percentages.
    hero->maxHealth = hero->health = 100.0f;

    const uint32_t id = Power(foe, "ef_possess");
    ASSERT_NE(id, 0u);
    // Here the giver changes mode, not the victim: the hero is the one possessing, and its target
    // is the victim. The other powers set the mode and target of the actor they are cast on.
    EXPECT_EQ(hero->pAIState->mode, AIMODE_POSSESSING);
    EXPECT_EQ(hero->pAIState->target, foe->GetGUID());
    EXPECT_TRUE(foe->AIIsPossessed());
    EXPECT_EQ(GetCurrentControl(), foe) << "the player steers the possessed";
    // A second possessor is refused by the effect and by the entry.
    EXPECT_EQ(foe->AddEffectByLevel("ef_possess", 0, 0, other->GetGUID(), 0, 0, 0.0f), 0u);
    // Tried directly as well, since the effect's own refusal above would otherwise hide whether
    // the mode entry checks for an existing possessor.
    EXPECT_FALSE(other->pAIState->EnterPossessing(foe));
    EXPECT_EQ(other->pAIState->mode, AIMODE_ENEMYSEARCH);

    // The end of the effect hands control back.
    EXPECT_EQ(foe->RemoveEffect(id, 1), 1);
    EXPECT_EQ(GetCurrentControl(), hero);
    EXPECT_FALSE(foe->AIIsPossessed());
    // PARTY is the mode a player starts in, so the hero is back where it was before the power.
    EXPECT_EQ(hero->pAIState->mode, AIMODE_PARTY);

    // Healing does not end it; very low health does.
    ASSERT_NE(Power(foe, "ef_possess"), 0u);
    ASSERT_EQ(GetCurrentControl(), foe);
    // The hero's class file is empty, so the defaults apply: veryLowHealth 0.3 and lowHealth 0.15.
    // Half health is above both limits.
    hero->health = 50.0f;
    // About half a second, so that the hero's AI gets to think about its changed health.
    Frames(15);
    EXPECT_EQ(hero->pAIState->mode, AIMODE_POSSESSING);
    hero->health = 100.0f;
    Frames(15);
    EXPECT_EQ(hero->pAIState->mode, AIMODE_POSSESSING);
    // 10 of 100 is 0.1, below both default limits.
    hero->health = 10.0f;
    Frames(15);
    EXPECT_EQ(hero->pAIState->mode, AIMODE_PARTY);
    EXPECT_EQ(GetCurrentControl(), hero);
    // Ending from the possessor's side also takes the effect off the victim; left there, it would
    // go on claiming a possession that is over.
    EXPECT_EQ(foe->FindEffectByName("ef_possess"), nullptr);
    EXPECT_FALSE(foe->AIIsPossessed());
    aiMain_ClearMainFlags(AIMAIN_NOHUNT);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// Follows one master's pet list through its whole range: filling up, binding again, following,
// sharing a target, and losing pets by release and by deletion. The steps build on each other, so
// the counts depend on their order.
TEST_F(AiForced, DominatedActorsArePetsThatFollowTheirMasterAndItsFightsFourAtMost)
{
    ASSERT_NO_FATAL_FAILURE(Lead());
    aiMain_SetMainFlags(AIMAIN_NOHUNT);
    GameActor* pets[5] = {};
    uint32_t ids[5] = {};
    for (int i = 0; i < 5; ++i) {
        pets[i] = Put("foe", 120.0f + 25.0f * i, 200);
        ASSERT_TRUE(pets[i] && pets[i]->pAIState);
        // The ids are kept because a pet is freed further down by removing the effect it was bound
        // with.
        ids[i] = Power(pets[i], "ef_dominate", 0);
        EXPECT_NE(ids[i], 0u) << "the effect lands even on a fifth";
    }
    ASSERT_TRUE(hero->pAIState->pPets);
    EXPECT_EQ(hero->pAIState->pPets->Count(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pets[i]->pAIState->mode, AIMODE_PET);
        EXPECT_EQ(pets[i]->pAIState->master, hero->GetGUID());
    }
    // The effect is on the fifth, but the full list keeps it out of PET mode and leaves it with no
    // master. That lets it serve as a target for the others below.
    EXPECT_EQ(pets[4]->pAIState->mode, AIMODE_ENEMYSEARCH);
    EXPECT_FALSE(pets[4]->AIIsPet());
    // Bound again, a pet keeps its one slot.
    ASSERT_NE(Power(pets[0], "ef_dominate", 0), 0u);
    EXPECT_EQ(hero->pAIState->pPets->Count(), 4u);

    // They come after the master; a frightened one does not join its fight.
    ASSERT_NO_FATAL_FAILURE(WalkHeroTo(40, 40));
    for (int i = 0; i < 150; ++i) Frames(1);
    for (int i = 0; i < 4; ++i) EXPECT_LT(Dist(pets[i], hero), 260.0f) << "pet " << i;
    ASSERT_NE(Power(pets[3], "ef_fear"), 0u);
    // Setting the master's target hands it on to the pets at once, with no frame in between. The
    // frightened one keeps the hero, who is the source of its fear.
    hero->pAIState->SetTarget(pets[4], 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pets[i]->pAIState->target, pets[4]->GetGUID());
    EXPECT_EQ(pets[3]->pAIState->target, hero->GetGUID());

    // The end of the domination frees the pet.
    EXPECT_EQ(pets[0]->RemoveEffect(ids[0], 1), 1);
    EXPECT_EQ(hero->pAIState->pPets->Count(), 3u);
    EXPECT_FALSE(pets[0]->AIIsPet());
    EXPECT_EQ(pets[0]->pAIState->mode, AIMODE_ENEMYSEARCH);
    // The target passed on by the master goes too, so a freed pet does not carry on its fight.
    EXPECT_EQ(pets[0]->pAIState->target, 0u);
    // A pet that goes frees its slot.
    pets[1]->Delete();
    EXPECT_EQ(hero->pAIState->pPets->Count(), 2u);

    // Two that dominate each other pass a target on and stop.
    GameActor* a = pets[0];
    GameActor* b = pets[4];
    // Power cannot be used here because it names the hero as giver. Giver a makes b its pet, and
    // the next line does the reverse, so each is in the other's list.
    ASSERT_NE(b->AddEffectByLevel("ef_dominate", 0, 0, a->GetGUID(), 0, 0, 0.0f), 0u);
    ASSERT_NE(a->AddEffectByLevel("ef_dominate", 0, 0, b->GetGUID(), 0, 0, 0.0f), 0u);
    EXPECT_TRUE(a->AIIsPet() && b->AIIsPet());
    // The target goes from a to its pet b, whose own pet is a again. If the hand-over did not stop
    // at an actor that already has the target, this call would not return.
    a->pAIState->SetTarget(hero, 0);
    EXPECT_EQ(b->pAIState->target, hero->GetGUID());
    aiMain_ClearMainFlags(AIMAIN_NOHUNT);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// A pet farther from its master than its class's break distance lets its
// foe go at its combat step; near the master it keeps it.
TEST_F(AiForced, APetTooFarFromItsMasterLetsItsFoeGo)
{
    ASSERT_NO_FATAL_FAILURE(Lead());
    aiMain_SetMainFlags(AIMAIN_NOHUNT);
    // The hero stands at (40, 128), so the offset is 80 by 72 and the distance about 107.6.
    GameActor* pet = Put("foe", 120, 200);
    GameActor* other = Put("hero", 200, 200);   // of the other team
    ASSERT_TRUE(pet && other && pet->pAIState);
    ASSERT_NE(Power(pet, "ef_dominate", 0), 0u);
    ASSERT_TRUE(pet->AIIsPet());
    pet->pAIState->SetTarget(other, 0);
    // The combat step is called directly, so nobody moves and the distance stays the same for both
    // checks.
    pet->pAIState->CombatPet();
    EXPECT_EQ(pet->pAIState->target, other->GetGUID()) << "near its master";
    // The class object is shared by the actors that name it, so this changes the value for each of
    // them; here the pet is the one actor of its class.
    pet->pAIClass->breakDist = 50.0f;   // about 108 units from the hero
    pet->pAIState->CombatPet();
    EXPECT_EQ(pet->pAIState->target, 0u);
    aiMain_ClearMainFlags(AIMAIN_NOHUNT);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(AiForced, AReleasedSummonedPetFleesItsMasterAndIsGoneFiveSecondsLater)
{
    ASSERT_NO_FATAL_FAILURE(Lead());
    aiMain_SetMainFlags(AIMAIN_NOHUNT);
    GameActor* imp = Put("foe", 140, 128);
    ASSERT_TRUE(imp && imp->pAIState);
    // Set before the power is cast and still set at the release. It is what sets this pet apart
    // from an ordinary one, which goes back to searching when freed.
    imp->actorFlags |= ACTOR_FLAG_SUMMONED;
    const uint32_t id = Power(imp, "ef_dominate");
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(imp->flags & THING_FLAG_NOSAVE) << "a summoned pet is not saved";
    // The guid is kept because the pointer may no longer be valid once the actor is gone.
    const uint32_t guid = imp->GetGUID();
    // The two start 100 apart on the same y, so the check after the run asks for more than 140.
    const float before = Dist(imp, hero);
    ASSERT_EQ(imp->RemoveEffect(id, 1), 1);
    EXPECT_EQ(imp->pAIState->mode, AIMODE_AFRAID);
    EXPECT_EQ(imp->pAIState->target, hero->GetGUID());
    // 120 frames make 3.96 s, so the actor must still exist.
    for (int i = 0; i < 120; ++i) Frames(1);  // 4 s
    ASSERT_EQ(gameThing_FindByGUID(guid), imp);
    EXPECT_GT(Dist(imp, hero), before + 40.0f) << "it ran from its master";
    // 165 frames in all make about 5.4 s, past the five seconds.
    for (int i = 0; i < 45; ++i) Frames(1);
    // Looked up by guid, and the old pointer is not used again. Either answer passes: the thing is
    // already out of the table, or it is still there but marked destroyed.
    GameThing* left = gameThing_FindByGUID(guid);
    EXPECT_TRUE(!left || left->IsDestroyed()) << "it is gone after 5 s";
    aiMain_ClearMainFlags(AIMAIN_NOHUNT);
}

// Takes one actor per effect through a save, a deletion and a restore. The mode it comes back in
// has to follow from the effects it carries.
TEST_F(AiForced, ASavedActorComesBackAfraidInAweFrenziedOrAPetAsItsEffectsSay)
{
    ASSERT_NO_FATAL_FAILURE(Lead());
    aiMain_SetMainFlags(AIMAIN_NOHUNT);
    // Daze is the one row whose mode is not brought back: that actor returns searching. ofHero
    // marks the rows where the restored target must be the hero.
    struct Row {
        const char* effect;
        uint32_t mode;
        bool ofHero;
    } rows[] = {{"ef_fear", AIMODE_AFRAID, true},
                {"ef_majesty", AIMODE_MAJESTY, true},
                {"ef_frenzy", AIMODE_FRENZIED, false},
                {"ef_daze", AIMODE_ENEMYSEARCH, false},
                {"ef_dominate", AIMODE_PET, false}};
    TestTempDir dir;
    for (const Row& r : rows) {
        GameActor* man = Put("friend_brute", 120, 128);
        ASSERT_TRUE(man);
        ASSERT_NE(Power(man, r.effect), 0u) << r.effect;
        const uint32_t guid = man->GetGUID();
        const std::string path = dir.File(std::string(r.effect) + ".bin");
        StdFileHandle f = stdFile_OpenFullPath(path.c_str(), "wb");
        ASSERT_TRUE(f);
        ASSERT_EQ(gameSave_WriteThing(man, f), 1);
        stdFile_Close(f);
        // The actor goes before its copy is read, so the guid is free again and the hero's list
        // has let the pet go. The single pet counted below is therefore the restored one.
        man->Delete();

        f = stdFile_OpenFullPath(path.c_str(), "rb");
        ASSERT_TRUE(f);
        // Origin 2 is the end of the file: the position there gives the cursor its limit, and the
        // next seek goes back to the start.
        stdFile_Seek(f, 0, 2);
        const long end = stdFile_Tell(f);
        stdFile_Seek(f, 0, 0);
        GameSaveCursor in(f, end);
        int skipped = 0;
        GameThing* t = gameSave_RestoreThing(in, w, nullptr, &skipped);
        stdFile_Close(f);
        ASSERT_TRUE(t && t->IsActor()) << r.effect << ": " << in.Error();
        ASSERT_EQ(t->GetGUID(), guid);
        // Relinking comes after the restore and before the checks, as the mode and the master's
        // list are looked at once both steps are done.
        gameSave_RelinkWorld(w, 1, in);
        GameActor* back = static_cast<GameActor*>(t);
        ASSERT_TRUE(back->pAIState);
        EXPECT_EQ(back->pAIState->mode, r.mode) << r.effect;
        if (r.ofHero) {
            EXPECT_EQ(back->pAIState->target, hero->GetGUID()) << r.effect;
        }
        if (r.mode == AIMODE_PET) {
            // Its master's list holds it again, in the one slot.
            EXPECT_EQ(back->pAIState->master, hero->GetGUID());
            ASSERT_TRUE(hero->pAIState->pPets);
            EXPECT_EQ(hero->pAIState->pPets->Count(), 1u);
        }
        // Removed so that the next row can use the same spot, with no pet left over in the hero's
        // list.
        back->Delete();
    }
    aiMain_ClearMainFlags(AIMAIN_NOHUNT);
}

}  // namespace
