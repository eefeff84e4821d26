// Motion sets: reading .kms files, variant choice, playing on the mixer's
// tracks, tags, mouth shapes, sharing, and things playing their motions.

#include "Game/Gamelib/gameMotion.h"

#include <set>
#include <string>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "base/stdFile.h"
#include "math/mathMisc.h"
#include "platform/platFile.h"
#include "support/kadWriter.h"
#include "support/kmsWriter.h"
#include "support/kodWriter.h"
#include "support/motionModules.h"
#include "thingFixture.h"

namespace {


// Common ground for the motion set tests: a few in-memory animations of known length, one mixer
// hung on a bare model instance, and a list of loaded sets released at the end. The frame counts
// given here (15, 30 and 60) are what the duration and millisecond checks further down are worked
// out from.
class GameMotionTest : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        ASSERT_TRUE(motionModules_Startup());
        kmsWriter_PutAnimation("walk_a", 15.0f);
        kmsWriter_PutAnimation("idle_a", 30.0f);
        kmsWriter_PutAnimation("idle_b", 30.0f);
        kmsWriter_PutAnimation("idle_c", 30.0f);
        kmsWriter_PutAnimation("idle_s", 60.0f);
        mixer = renderKeyframe_CreateMixer(2, 0, nullptr);
        ASSERT_NE(mixer, nullptr);
        instance.pMixer = mixer;
        // Zeroed last, so an assertion raised during set-up does not count towards the totals the
        // tests compare.
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        // The mixer's tracks may still point at animations that the sets hold references to, so
        // the mixer goes before the sets, and the sets go before the modules are shut down.
        renderKeyframe_FreeMixer(mixer);
        for (GameMotionSet* s : held) s->Release();
        motionModules_Shutdown();
        ThingTest::TearDown();
    }
    // Stores the text under the name and loads it back through the real reader. The fixture keeps
    // the reference, so a test must not release the returned set itself. A failed load returns
    // null and is not recorded.
    GameMotionSet* Load(const std::string& name, const KmsWriter& w)
    {
        kmsWriter_PutSet(name, w);
        GameMotionSet* s = gameMotion_LoadSet(name.c_str());
        if (s) held.push_back(s);
        return s;
    }

    RenderKeyframeMixer* mixer = nullptr;
    RenderModelInstance instance{};
    // One entry for each successful Load, so the releases in TearDown match the references taken.
    std::vector<GameMotionSet*> held;
};

// Pins words to ids, since other code passes bare numbers such as 17 for run. Zero is the answer
// for an unknown word, and upper case matches too. The table knows the spelling "deahtsun" (124),
// while "deathsun" finds nothing; correcting the spelling would break sets that use it.
TEST_F(GameMotionTest, NameTablesFollowTheFixedNumbering)
{
    struct Case {
        const char* word;
        uint32_t id;
    } cases[] = {
        {"walk", 1},          {"walk_util_gun", 16},  {"run_onehand", 18}, {"IDLE", 49},
        {"claw", 65},         {"talk", 117},          {"deahtsun", 124},   {"special1", 140},
        {"special5", 144},    {"gesture5", 156},      {"action10", 166},   {"crouch", 168},
        {"dodge", 169},       {"special6", 185},      {"gesture10", 194},  {"limp_util_gun", 210},
        {"special20", 220},   {"hurt", 221},          {"hurt_chaingun", 233}, {"frenzy", 234},
        {"throw5", 241},      {"thrown1", 242},       {"throwmiss", 247},  {"special25", 255},
        {"hidden", 257},      {"deathsun", 0},        {"hurt_util", 0},    {"special26", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(gameMotion_FindMotionId(c.word), c.id) << c.word;
    EXPECT_EQ(gameMotion_FindHeadMotionId("head_torpor"), 3u);
    EXPECT_EQ(gameMotion_FindTagId("weapon"), 26u);
    EXPECT_EQ(gameMotion_FindTagId("User9"), 43u);
    EXPECT_EQ(gameMotion_FindFlagWord("special"), GAMEMOTION_FLAG_SPECIAL);
    EXPECT_EQ(gameMotion_FindFlagWord("loop"), 0u);
    // Every id from 1 to 257 has a name, and each name finds its own id.
    for (uint32_t id = 1; id <= GAMEMOTION_NUMMOTIONS; ++id) {
        const char* n = gameMotion_GetMotionName(id);
        ASSERT_NE(n, nullptr) << id;
        EXPECT_EQ(gameMotion_FindMotionId(n), id) << n;
    }
}

TEST_F(GameMotionTest, ReadsMotionsTagsAndMouthShapes)
{
    KmsWriter w;
    w.crlf = true;
    w.Comment(" a guard");
    // Flag words match in any case and are combined; the unknown "bogus" is passed over without
    // losing the line or the flag after it.
    w.Motion("walk", "walk_a", {"noloop", "ENDTAG", "bogus", "fidget"});
    w.Motion("head_bite", "idle_a");
    w.Motion("deathsun", "idle_a");             // not a motion word
    w.Motion("stand", "");                      // no animation
    w.Line("tag Weapon 26 1.5 2");               // two of three offset numbers
    w.Tag("Weapon", 26);                         // counted, offset zero
    w.Tag("head", 7, 1.0f, 2.0f, 3.0f);
    w.Tag("Tail", 3);                            // unknown tag
    w.Line("tag Chest");                         // no bone
    w.Line("tag Chest x1");
    // The letter picks the slot, so B fills mouth[1], and the single vector is copied into both a
    // and b of the shape.
    w.Mouth('B', 12, 1.0f, 2.0f, 3.0f);
    w.Line("mouth j 1 (1,1,1)");                 // letter out of range
    w.Line("mouth c 2 (1,1)");                   // vector of two
    w.Line("mouth d 3 (nan,0,0)");
    w.Line("  ;not a comment: the word is unknown");
    GameMotionSet* s = Load("guard", w);
    ASSERT_NE(s, nullptr);

    // Four motion lines leave two entries: a refused line takes no slot, so indices count accepted
    // lines only.
    ASSERT_EQ(s->numMotions, 2u);
    EXPECT_EQ(s->aMotions[0].id, 1u);
    EXPECT_EQ(s->aMotions[0].flags, GAMEMOTION_FLAG_NOLOOP | GAMEMOTION_FLAG_ENDTAG | GAMEMOTION_FLAG_FIDGET);
    EXPECT_STREQ(s->aMotions[0].pTrack->name, "walk_a");
    EXPECT_EQ(s->aMotions[1].id, 8u);  // head motions share the id space

    // Only two of the six tag lines survive. Both Weapon lines name bone 26, so the zero offset
    // below is what shows that the 1.5 of the short line was not kept.
    ASSERT_EQ(s->numTags, 2u);
    EXPECT_EQ(s->aTags[0].id, GAMEMOTION_TAG_WEAPON);
    EXPECT_EQ(s->aTags[0].bone, 26u);
    EXPECT_EQ(s->aTags[0].offset.x, 0.0f);
    EXPECT_EQ(s->aTags[1].id, GAMEMOTION_TAG_HEAD);
    EXPECT_EQ(s->aTags[1].offset.z, 3.0f);
    EXPECT_EQ(s->GetTagBone(GAMEMOTION_TAG_WEAPON), 26);
    EXPECT_EQ(s->FindTag(GAMEMOTION_TAG_HELMET), -1);
    EXPECT_EQ(s->GetTagBone(GAMEMOTION_TAG_HELMET), -1);

    EXPECT_EQ(s->mouth[1].bone, 12u);
    EXPECT_EQ(s->mouth[1].a.y, 2.0f);
    EXPECT_EQ(s->mouth[1].b.z, 3.0f);
    // Bone 0 marks a shape that was never set. Slots 2 and 3 belong to the refused c and d lines,
    // and 8 is the last slot, next to the out-of-range j.
    for (int k : {2, 3, 8}) EXPECT_EQ(s->mouth[k].bone, 0u) << k;
    // Bad lines in a file are skipped quietly; they do not raise assertions.
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(GameMotionTest, ALaterMouthLineReplacesTheShapeAndAnEmptySetIsValid)
{
    KmsWriter w;
    w.Mouth('a', 1, 1, 1, 1).Mouth('A', 4, 5, 6, 7);
    GameMotionSet* s = Load("mouths", w);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mouth[0].bone, 4u);
    EXPECT_EQ(s->mouth[0].a.x, 5.0f);
    EXPECT_EQ(s->numMotions, 0u);
    EXPECT_EQ(s->aMotions, nullptr);
    // With no motions the array pointer is null, so the search has to give up on the count without
    // touching it.
    EXPECT_EQ(s->FindMotion(1, 0), -1);
    EXPECT_EQ(s->PlayMotion(&instance, 1, 1, 30.0f, 0), 0);
}

// The second argument of FindMotion asks for the special variant. Results are indices into
// aMotions, in file order, not motion ids.
TEST_F(GameMotionTest, VariantsAreTheConsecutiveRunWithoutSpecials)
{
    KmsWriter w;
    w.Motion("walk", "walk_a");
    w.Motion("idle", "idle_a").Motion("idle", "idle_b").Motion("idle", "idle_c");
    w.Motion("idle", "idle_s", {"special"});
    w.Motion("idle", "walk_a");  // a second group further down
    GameMotionSet* s = Load("variants", w);
    ASSERT_NE(s, nullptr);
    // A fixed seed makes the draws repeatable, and 300 of them are plenty to hit each of three
    // variants.
    mathMisc_SRand(7);
    std::set<int> picked;
    for (int i = 0; i < 300; ++i) picked.insert(s->FindMotion(GAMEMOTION_IDLE, 0));
    // The run starts at index 1 and stops at the special on index 4, so the idle line at index 5
    // is never drawn.
    EXPECT_EQ(picked, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(s->FindMotion(GAMEMOTION_IDLE, 1), 4);
    EXPECT_EQ(s->FindMotion(1, 1), 0);  // no special: the ordinary choice
    EXPECT_EQ(s->FindMotion(2, 0), -1);

    // A special first line ends the run at once, so it is the answer.
    KmsWriter v;
    v.Motion("idle", "idle_s", {"special"}).Motion("idle", "idle_a").Motion("idle", "idle_b");
    GameMotionSet* t = Load("specialfirst", v);
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(t->FindMotion(GAMEMOTION_IDLE, 0), 0);
}

TEST_F(GameMotionTest, SetsAreSharedByNameAndFreedAtTheLastRelease)
{
    KmsWriter w;
    w.Motion("walk", "walk_a");
    // Stored and loaded by hand instead of through Load, because this test does its own releases
    // and counts them.
    kmsWriter_PutSet("shared", w);
    GameMotionSet* a = gameMotion_LoadSet("shared");
    GameMotionSet* b = gameMotion_LoadSet("SHARED");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->refCount, 2u);
    RenderKeyframe* anim = a->aMotions[0].pTrack;
    // The second load returned the existing set without reading it again, so the animation still
    // has a single reference.
    EXPECT_EQ(anim->refCount, 1u);
    // Release returns the references that remain. After the last one below, a, b and anim must not
    // be used.
    EXPECT_EQ(a->Release(), 1);
    EXPECT_EQ(a->refCount, 1u);
    b->Release();

    // Gone from the table: the next load reads the file again.
    KmsWriter w2;
    w2.Motion("walk", "walk_a").Motion("run", "walk_a");
    GameMotionSet* c = Load("shared", w2);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->numMotions, 2u);
    EXPECT_EQ(c->refCount, 1u);

    EXPECT_EQ(gameMotion_LoadSet("nosuchset"), nullptr);
    EXPECT_EQ(gameMotion_LoadSet(""), nullptr);
    // A name the record could only keep cut is refused rather than shared wrongly.
    EXPECT_EQ(gameMotion_LoadSet("a_motion_set_name_of_forty_characters_x"), nullptr);
}

// The argument after the motion id chooses the track: nonzero plays on the base track, zero on the
// action track. The result is 1 for success and 0 for failure.
TEST_F(GameMotionTest, PlaysOnTheBaseOrTheActionTrack)
{
    KmsWriter w;
    w.Motion("walk", "walk_a", {"noloop"});
    w.Motion("run", "missing_anim");
    GameMotionSet* s = Load("player", w);
    ASSERT_NE(s, nullptr);

    EXPECT_EQ(s->PlayMotion(&instance, 1, 1, 30.0f, 0x40), 1);
    ASSERT_NE(mixer->base.pAnim, nullptr);
    EXPECT_STREQ(mixer->base.pAnim->name, "walk_a");
    // The flags from the set's line and those of the caller are merged, so 0x40 arrives together
    // with noloop.
    EXPECT_EQ(mixer->base.flags, GAMEMOTION_FLAG_NOLOOP | 0x40u);
    EXPECT_EQ(mixer->action.pAnim, nullptr);
    EXPECT_EQ(s->PlayMotion(&instance, 1, 0, 30.0f, 0), 1);
    EXPECT_EQ(mixer->action.pAnim, mixer->base.pAnim);

    EXPECT_EQ(s->PlayMotion(&instance, 0, 1, 30.0f, 0), 1);  // none: nothing to do
    EXPECT_EQ(s->PlayMotion(&instance, 17, 1, 30.0f, 0), 0);  // its animation is not there
    EXPECT_EQ(s->PlayMotion(&instance, 33, 1, 30.0f, 0), 0);  // not in the set
    // The set has two entries, so 2 is the first index past the end.
    EXPECT_EQ(s->PlayMotionIndex(&instance, 2, 1, 30.0f, 0), 0);
    EXPECT_EQ(s->PlayMotionIndex(&instance, -1, 1, 30.0f, 0), 0);
    RenderModelInstance bare{};
    // Motion 0 succeeds only if there is a mixer; the instance is checked before the id.
    EXPECT_EQ(s->PlayMotion(&bare, 0, 1, 30.0f, 0), 0);
    EXPECT_EQ(s->PlayMotion(nullptr, 1, 1, 30.0f, 0), 0);

    EXPECT_FLOAT_EQ(s->GetDuration(0), 15.0f);
    // A line whose animation is missing keeps its place in the set, with a duration of zero, the
    // same answer as for an index out of range.
    EXPECT_EQ(s->GetDuration(1), 0.0f);
    EXPECT_EQ(s->GetDuration(5), 0.0f);
    // Length is frames over rate in milliseconds: 15 / 30 gives 500, and 15 / 45 gives 333.3,
    // returned as 333.
    EXPECT_EQ(s->GetLength(0, 30.0f), 500u);
    EXPECT_EQ(s->GetLength(0, 45.0f), 333u);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
    // A rate of zero would divide by zero; it raises one assertion and gives length 0 instead.
    EXPECT_EQ(s->GetLength(0, 0.0f), 0u);
    EXPECT_EQ(stdDebug_nAssertions, 1u);
}

TEST_F(GameMotionTest, FileLimitsKeepTheFirstLines)
{
    KmsWriter w;
    // What lies past the 511th character of a line is dropped, not read as a line of its own.
    w.Line("walk walk_a" + std::string(520, ' ') + "run walk_a noloop");
    for (int i = 0; i < 300; ++i) w.Motion("walk", "walk_a");
    for (int i = 0; i < 50; ++i) w.Tag("Root", i);
    w.Motion("talk", "walk_a");
    GameMotionSet* s = Load("big", w);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->aMotions[0].flags, 0u);
    EXPECT_EQ(s->FindMotion(17, 0), -1);
    EXPECT_EQ(s->numMotions, GAMEMOTION_MAXMOTIONLINES);
    EXPECT_EQ(s->numTags, GAMEMOTION_MAXTAGLINES);
    // Repeated tags are each kept, in file order, so entry 43 still holds the bone of the 44th
    // line.
    EXPECT_EQ(s->aTags[43].bone, 43u);
    EXPECT_EQ(s->FindMotion(GAMEMOTION_TALK, 0), -1);
    // Lines past the limit took no animation reference.
    EXPECT_EQ(s->aMotions[0].pTrack->refCount, GAMEMOTION_MAXMOTIONLINES);
}

TEST_F(GameMotionTest, BlendMouthAddsBothShapesWeighted)
{
    KmsWriter w;
    w.Mouth('a', 1, 1.0f, 2.0f, 3.0f);
    w.Mouth('b', 1, 10.0f, 0.0f, 0.0f);
    w.Mouth('c', 200, 5.0f, 5.0f, 5.0f);  // past the model's bones
    GameMotionSet* s = Load("mouth", w);
    ASSERT_NE(s, nullptr);
    s->BlendMouth(&instance, 0, 1, 0.25f);
    // 0.75 x (a + b) of shape a plus 0.25 x (a + b) of shape b, a = b = the file's vector.
    EXPECT_FLOAT_EQ(mixer->aCurRotation[1].pitch, 0.75f * 2.0f + 0.25f * 20.0f);
    EXPECT_FLOAT_EQ(mixer->aCurRotation[1].roll, 0.75f * 4.0f);
    EXPECT_FLOAT_EQ(mixer->aCurRotation[1].yaw, 0.75f * 6.0f);
    // A bone number too large for the model is skipped without an assertion, since it comes from
    // file data and not from the caller.
    s->BlendMouth(&instance, 2, 2, 0.0f);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
    // A shape number past the nine is refused.
    s->BlendMouth(&instance, 9, 0, 0.0f);
    EXPECT_EQ(stdDebug_nAssertions, 1u);
}

// Adds whole things to the fixture: one template with model and motion set, one with only the
// model and one with only the set, which covers each way the two can be paired.
class GameMotionThingTest : public GameMotionTest {
protected:
    void SetUp() override
    {
        GameMotionTest::SetUp();
        std::vector<uint8_t> kod = kodWriter_Write(kodWriter_MakeStrip());
        platFile_AddMemoryFile("3D/Models/guard.kod", kod.data(), kod.size());
        KmsWriter w;
        w.Motion("walk", "walk_a").Motion("feed", "idle_s").Motion("talk", "missing_anim");
        kmsWriter_PutSet("guard", w);
        Templates({{"guard", {{"type", "0"}, {"model", "guard.kod"}, {"motionset", "guard"}}},
                   {"bare", {{"type", "0"}, {"model", "guard.kod"}}},
                   {"ghost", {{"type", "0"}, {"motionset", "guard"}}}});
        stdDebug_nAssertions = 0;
    }
};

// The thing's play calls return the motion's length in milliseconds, or -1 when nothing was
// started, so a caller can time what follows.
TEST_F(GameMotionThingTest, ThingsPlayTheirMotionsAndTrackThePartner)
{
    GameThing* guard = Make("guard");
    GameThing* victim = Make("bare");
    ASSERT_NE(guard, nullptr);
    ASSERT_NE(guard->pMotionSet, nullptr);
    ASSERT_NE(guard->pRenderModel->pMixer, nullptr);
    EXPECT_EQ(guard->pMotionSet->refCount, 1u);

    // Motion 119 is the feed line, 60 frames at 30 per second, hence 2000.
    EXPECT_EQ(guard->PlayActionMotion(victim, 119, 0, 30.0f), 2000);
    EXPECT_EQ(guard->pMotionPartner, victim);
    EXPECT_EQ(guard->pRenderModel->pMixer->action.flags & GAMEMOTION_ACTIONMOTION_FLAGS, GAMEMOTION_ACTIONMOTION_FLAGS);
    // The base track leaves the partner; the action track drops it.
    EXPECT_EQ(guard->PlayMotion(1, 1, 30.0f), 500);
    EXPECT_EQ(guard->pMotionPartner, victim);
    EXPECT_EQ(guard->PlayMotionByIndex(0, 0, 60.0f), 250);
    EXPECT_EQ(guard->pMotionPartner, nullptr);

    // Set again by hand, so the failing calls below can show that they leave the partner alone; it
    // is dropped only once a motion has really started on the action track.
    guard->pMotionPartner = victim;
    EXPECT_EQ(guard->PlayMotion(117, 0, 30.0f), -1);  // its animation cannot be read
    EXPECT_EQ(guard->PlayMotion(2, 0, 30.0f), -1);    // not in the set
    EXPECT_EQ(guard->PlayMotionByIndex(7, 0, 30.0f), -1);
    EXPECT_EQ(guard->pMotionPartner, victim);

    // Without a motion set, or a model without a mixer: -1 and nothing changes.
    EXPECT_EQ(victim->PlayMotion(1, 1, 30.0f), -1);
    guard->pRenderModel->FreeMixer();
    EXPECT_EQ(guard->PlayMotion(1, 0, 30.0f), -1);
    EXPECT_EQ(guard->pMotionPartner, victim);
    guard->pMotionPartner = nullptr;

    GameMotionSet* set = guard->pMotionSet;
    GameThing* second = Make("guard");
    EXPECT_EQ(second->pMotionSet, set);
    EXPECT_EQ(set->refCount, 2u);
    // Deleting a thing gives back its reference. The count is read while guard still holds the
    // set; after guard is deleted the pointer must not be used.
    second->Delete();
    EXPECT_EQ(set->refCount, 1u);
    guard->Delete();
    victim->Delete();
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(GameMotionThingTest, AMotionSetNeedsAModel)
{
    GameThing* ghost = Make("ghost");
    // Whether creation fails or yields a thing without a set is left open; both outcomes pass.
    if (ghost) {
        EXPECT_EQ(ghost->pMotionSet, nullptr);
        ghost->Delete();
    }
    // The refused modifier took no reference that stays behind.
    GameMotionSet* s = gameMotion_LoadSet("guard");
    ASSERT_NE(s, nullptr);
    // Exactly 1 means this load made a new set; a reference left over from the ghost would make it
    // 2.
    EXPECT_EQ(s->refCount, 1u);
    s->Release();
}

}  // namespace
