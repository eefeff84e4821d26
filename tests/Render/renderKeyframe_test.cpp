/*
 * Checks how animation files are loaded and shared, and how a mixer plays them. The fixture writes
 * animations into memory files, fetches them by name and plays them on a two-bone mixer through
 * its base track (SetMotion) and its action track (SetAction). Advance moves the tracks on, fires
 * their tags and runs down the blend; Evaluate then works out the pose the tests read. Tags reach
 * a static log through a global callback, so the log has to be emptied between checks. The frame
 * rate is mostly 30, which makes a step of n / 30 seconds n frames long.
 */
#include "Render/renderKeyframe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Render/renderMain.h"
#include "math/mathAngle.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/kadWriter.h"

namespace {

// The callback is a plain function pointer and carries no object, so its log and its trigger are
// static. They outlive a test, which is why SetUp clears both.
struct TagLog {
    static inline std::vector<std::pair<std::string, uint32_t>> events;
    static inline RenderKeyframe* startOnTag = nullptr;  // played by the callback at tag 7
    static void Callback(RenderKeyframeTrack* t, RenderKeyframeMixer* m, uint32_t id)
    {
        events.emplace_back(t->pAnim ? t->pAnim->name : "-", id);
        // Starts another action while the mixer is still going through the tags of the current
        // step.
        if (id == 7 && startOnTag) m->SetAction(startOnTag, 30.0f, 0);
    }
};

// Bone 0 rotates about x from angle to angle + change over the whole length.
KadAnimation Turn(float angle, float change, float duration = 10.0f)
{
    KadAnimation a;
    a.duration = duration;
    KadCurve c;
    const float v[3] = {angle, 0, 0}, d[3] = {change, 0, 0};
    // One linear key covers the whole length, so the angle at frame f is angle + change * f /
    // duration. Turn(0, 90) stands at 45 degrees on frame 5 of 10.
    c.keys.push_back(kadWriter_LinearKey(0, duration, v, d));
    a.curves.push_back(c);
    return a;
}

class RenderKeyframeTest : public testing::Test {
protected:
    void SetUp() override
    {
        stdFile_Startup();
        ASSERT_EQ(renderKeyframe_Startup(), 1);
        renderKeyframe_SetKeyTagCallback(TagLog::Callback);
        TagLog::events.clear();
        TagLog::startOnTag = nullptr;
        stdDebug_nAssertions = 0;
        // Two bones, numbered 0 and 1; a curve for a higher bone has nothing to move.
        mixer = renderKeyframe_CreateMixer(2, 0, nullptr);
        ASSERT_NE(mixer, nullptr);
    }
    void TearDown() override
    {
        // The mixer goes first because its tracks point at the animation records. The records are
        // released next, while the module that owns them is still started.
        renderKeyframe_FreeMixer(mixer);
        for (RenderKeyframe* k : held) k->Release();
        renderKeyframe_SetKeyTagCallback(nullptr);
        renderKeyframe_Shutdown();
        platFile_ClearMemoryFiles();
        stdFile_Shutdown();
    }
    void Put(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        platFile_AddMemoryFile(("3D/Anims/" + name + ".kad").c_str(), bytes.data(), bytes.size());
    }
    RenderKeyframe* Anim(const std::string& name, const KadAnimation& a)
    {
        Put(name, kadWriter_Write(a));
        // Get without the load flag only makes or finds the record; the file is read later, by
        // Load or when the animation is played. The reference taken here is given back in
        // TearDown, so a test must not release it as well.
        RenderKeyframe* k = renderKeyframe_Get(name.c_str(), 0);
        held.push_back(k);
        return k;
    }
    void NextFrame() { ++renderMain_frameNum; }
    // Moves on to a new frame before evaluating, so the pose is worked out afresh, and returns the
    // pitch of bone 0, the one angle that Turn changes.
    float Rot0() { NextFrame(); mixer->Evaluate(); return mixer->aCurRotation[0].pitch; }

    RenderKeyframeMixer* mixer = nullptr;
    std::vector<RenderKeyframe*> held;
};

}  // namespace

TEST_F(RenderKeyframeTest, LoadsVersionsAndRefusesDamage)
{
    KadAnimation tagsOnly;
    tagsOnly.version = 2;
    // A version 2 file is accepted when it holds only tags; the next one, with a curve in it, is
    // refused.
    tagsOnly.tags = {{1, 3}};
    KadAnimation v2Curves = Turn(0, 90);
    v2Curves.version = 2;
    KadAnimation noTags = Turn(0, 90);
    // This file ends after its curves, without even a count of tags. It must load and report no
    // tags.
    noTags.writeTagCount = false;
    KadAnimation zero = Turn(0, 90, 0.0f);
    KadAnimation nan = Turn(0, 90, std::nanf(""));
    KadAnimation tooManyTags = Turn(0, 90);
    // With the 127 tags of mostTags below, this fixes the limit: 127 load and 128 do not.
    tooManyTags.tags.assign(128, KadTag{1, 1});
    KadAnimation manyTags = Turn(0, 90);
    manyTags.tags.assign(200, KadTag{1, 1});
    KadAnimation mostTags = Turn(0, 90);
    mostTags.tags.assign(127, KadTag{1, 1});
    std::vector<uint8_t> cut = kadWriter_Write(Turn(0, 90));
    // Ten bytes short, so the file ends before the data it promises.
    cut.resize(cut.size() - 10);
    KadAnimation v4 = Turn(0, 90);
    v4.version = 4;

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int loads;
        // The count is 0 in each row: a bad file is refused through the result and the failed
        // flag, not through an assertion.
        uint32_t asserts;
    } cases[] = {
        {"tagsonly", kadWriter_Write(tagsOnly), 1, 0},
        {"v2curves", kadWriter_Write(v2Curves), 0, 0},
        {"notags", kadWriter_Write(noTags), 1, 0},
        {"zero", kadWriter_Write(zero), 0, 0},
        {"nan", kadWriter_Write(nan), 0, 0},
        {"toomanytags", kadWriter_Write(tooManyTags), 0, 0},
        {"manytags", kadWriter_Write(manyTags), 0, 0},
        {"mosttags", kadWriter_Write(mostTags), 1, 0},
        {"cut", cut, 0, 0},
        {"v4", kadWriter_Write(v4), 0, 0},
    };
    for (const Case& c : cases) {
        stdDebug_nAssertions = 0;
        Put(c.name, c.bytes);
        RenderKeyframe* k = renderKeyframe_Get(c.name, 0);
        // Keeping the reference keeps the record alive, and with it the failed mark that the check
        // after the loop depends on.
        held.push_back(k);
        EXPECT_EQ(k->Load(), c.loads) << c.name;
        EXPECT_EQ(stdDebug_nAssertions, c.asserts) << c.name;
        EXPECT_EQ((k->flags & RENDERKEYFRAME_FAILED) != 0, c.loads == 0) << c.name;
    }
    RenderKeyframe* noTagsAnim = renderKeyframe_Get("notags", 0);
    held.push_back(noTagsAnim);
    EXPECT_EQ(noTagsAnim->numKeyTags, 0u);
    EXPECT_EQ(noTagsAnim->numCurves, 1u);

    // A failed file is not read again; a missing one is tried at every play.
    Put("v2curves", kadWriter_Write(Turn(0, 90)));
    // The good bytes now under this name change nothing, because Get finds the record already
    // marked as failed.
    held.push_back(renderKeyframe_Get("v2curves", 0));
    EXPECT_EQ(held.back()->Load(), 0);
    RenderKeyframe* later = renderKeyframe_Get("later", 0);
    held.push_back(later);
    EXPECT_EQ(later->Load(), 0);
    // A missing file must not set the failed flag; otherwise the Load after the file appears would
    // be refused as well.
    EXPECT_EQ(later->flags & RENDERKEYFRAME_FAILED, 0u);
    Put("later", kadWriter_Write(Turn(0, 90)));
    EXPECT_EQ(later->Load(), 1);
    // No tag has this id, and the answer for that is -1, which cannot be mistaken for a frame.
    EXPECT_EQ(later->GetKeyTagFrame(5), -1.0f);
}

TEST_F(RenderKeyframeTest, SharedAndKeptOnARingOfThirtyTwo)
{
    // One file more than the ring has slots, so that the last release has to push one out.
    for (int i = 0; i < 33; ++i) Put("a" + std::to_string(i), kadWriter_Write(Turn(0, 1)));
    RenderKeyframe* first = renderKeyframe_Get("a0", RENDERKEYFRAME_GET_LOADNOW);
    // Names are matched without regard to case, so this is a second reference to the same record.
    EXPECT_EQ(renderKeyframe_Get("A0", 0), first);
    EXPECT_EQ(first->refCount, 2u);
    first->Release();
    // Release returns the references left. At 0 a loaded record is not freed but goes on the ring,
    // from where the next Get can take it back without reading the file.
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_TRUE(first->OnFreeList());
    EXPECT_EQ(renderKeyframe_Get("a0", 0), first);  // revived, still loaded
    EXPECT_FALSE(first->OnFreeList());
    EXPECT_TRUE(first->flags & RENDERKEYFRAME_LOADED);
    first->Release();
    // The release of a0 above was the first and these are 32 more, which makes 33. The oldest
    // entry gives way, and that is a0.
    for (int i = 1; i < 33; ++i) renderKeyframe_Get(("a" + std::to_string(i)).c_str(), RENDERKEYFRAME_GET_LOADNOW)->Release();
    // The 33rd release took a0's slot: a new record, not yet loaded.
    RenderKeyframe* again = renderKeyframe_Get("a0", 0);
    EXPECT_FALSE(again->flags & RENDERKEYFRAME_LOADED);
    again->Release();  // never loaded: freed at once, not ringed
    stdDebug_nAssertions = 0;
    RenderKeyframe* k = renderKeyframe_Get("a5", 0);
    k->Release();
    k->Release();  // one too many
    // The extra release raises one assertion and leaves the count at 0. Were it to go below, the
    // unsigned count would wrap and the record would look used for ever.
    EXPECT_EQ(stdDebug_nAssertions, 1u);
    EXPECT_EQ(k->refCount, 0u);
}

TEST_F(RenderKeyframeTest, ANameLongerThanARecordKeepsIsSharedToo)
{
    // 31 characters are the longest name a record keeps. The file is stored under that cut name,
    // so loading the longer one works only if the path is built from the cut name too.
    const std::string kept(31, 'w');
    Put(kept, kadWriter_Write(Turn(0, 1)));
    const std::string asked = kept + "_and_some_more";
    RenderKeyframe* first = renderKeyframe_Get(asked.c_str(), RENDERKEYFRAME_GET_LOADNOW);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first->name), kept);
    EXPECT_TRUE(first->flags & RENDERKEYFRAME_LOADED);
    // The lookup has to cut the name before comparing. Comparing the full text would never match
    // the stored name, and each Get would make another record.
    EXPECT_EQ(renderKeyframe_Get(asked.c_str(), 0), first);
    EXPECT_EQ(renderKeyframe_Get(kept.c_str(), 0), first);
    EXPECT_EQ(first->refCount, 3u);
    first->Release();
    first->Release();
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_TRUE(first->OnFreeList());
    EXPECT_EQ(renderKeyframe_Get(asked.c_str(), 0), first);  // taken back off the ring
    first->Release();
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(RenderKeyframeTest, TheRootBlendsTheShortWayRound)
{
    struct Case {
        // The last value is the angle after 0.1 seconds, halfway through the 0.2 second blend.
        float from, to, half;
    } cases[] = {
        {350, 350, 350},  // the same facing: no turn at all
        {10, 340, 355},   // 30 degrees back through 0, not 330 forward
        {340, 10, 355},
        {170, 190, 180},
        {0, 90, 45},      // an ordinary blend is as before
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string id = std::to_string(n++);
        RenderKeyframe* from = Anim("from" + id, Turn(c.from, 0));
        RenderKeyframe* to = Anim("to" + id, Turn(c.to, 0));
        // Empties the track left by the previous case. Clearing the fade after SetMotion then
        // shows the starting pose at once, and Rot0 makes it the pose the next blend leaves from.
        mixer->StopMotion();
        ASSERT_EQ(mixer->SetMotion(from, 30.0f, 0), 1);
        mixer->fade = 0.0f;
        Rot0();
        ASSERT_EQ(mixer->SetMotion(to, 30.0f, 0), 1);
        ASSERT_EQ(mixer->fade, 1.0f);
        mixer->Advance(0.1f);
        // The blend may run past either end of the circle, so the angle is wrapped before
        // comparing. From 10 to 340 the short way is -30; half of it gives 10 - 15 = -5, which
        // wraps to 355.
        EXPECT_NEAR(mathAngle_Wrap360(Rot0()), c.half, 1e-3f) << c.from << " to " << c.to;
        mixer->Advance(0.1f);
        EXPECT_NEAR(mathAngle_Wrap360(Rot0()), mathAngle_Wrap360(c.to), 1e-3f) << c.from << " to " << c.to;
    }
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(RenderKeyframeTest, TagsFireOncePerPassOverThem)
{
    KadAnimation a = Turn(0, 0);
    // Each tag's id equals its frame, so the logged ids show directly which frames were passed.
    for (uint32_t f = 0; f < 10; ++f) a.tags.push_back({static_cast<float>(f), f});
    RenderKeyframe* loop = Anim("loop", a);
    ASSERT_EQ(mixer->SetMotion(loop, 30.0f, 0), 1);
    mixer->Advance(1.0f);  // 30 frames of a 10-frame loop in one step
    // The step covers the loop three times, yet each tag is reported once, not three times. The
    // position ends at 30 modulo 10, which is 0.
    ASSERT_EQ(TagLog::events.size(), 10u);
    for (uint32_t f = 0; f < 10; ++f) EXPECT_EQ(TagLog::events[f].second, f);
    EXPECT_FLOAT_EQ(mixer->base.curFrame, 0.0f);

    // A tag exactly where a step ends fires in that step and the next.
    TagLog::events.clear();
    mixer->Advance(2.0f / 30.0f);  // 0 -> 2
    mixer->Advance(1.0f / 30.0f);  // 2 -> 3
    std::vector<uint32_t> ids;
    for (auto& e : TagLog::events) ids.push_back(e.second);
    EXPECT_EQ(ids, (std::vector<uint32_t>{0, 1, 2, 2, 3}));

    // The step that wraps does not fire the tags before the wrapped position.
    TagLog::events.clear();
    mixer->Advance(8.5f / 30.0f);  // 3 -> 11.5, wraps to 1.5
    ids.clear();
    for (auto& e : TagLog::events) ids.push_back(e.second);
    // Tag 3 fires again because the previous step ended on it. Tags 0 and 1 lie before the new
    // position 1.5 but stay silent until a later step passes them.
    EXPECT_EQ(ids, (std::vector<uint32_t>{3, 4, 5, 6, 7, 8, 9}));
    EXPECT_NEAR(mixer->base.curFrame, 1.5f, 1e-4f);
}

TEST_F(RenderKeyframeTest, ACallbackThatStartsAnotherAnimationStopsTheWalk)
{
    KadAnimation a = Turn(0, 0);
    a.tags = {{1, 6}, {2, 7}, {3, 8}};
    RenderKeyframe* swing = Anim("swing", a);
    TagLog::startOnTag = Anim("other", Turn(0, 0));
    ASSERT_EQ(mixer->SetAction(swing, 30.0f, 0), 1);
    // Five frames would pass the tags at 1, 2 and 3. The second has id 7, on which the callback
    // replaces the action, so id 8 must not be reported for an animation that no longer plays.
    mixer->Advance(5.0f / 30.0f);
    ASSERT_EQ(TagLog::events.size(), 2u);
    EXPECT_EQ(TagLog::events[1].second, 7u);
    EXPECT_EQ(mixer->action.pAnim, TagLog::startOnTag);
}

TEST_F(RenderKeyframeTest, EndRules)
{
    struct Case {
        // Each row gives the flags, whether the track is empty after its end, whether it is marked
        // as held, and the events sent. The animation has no tags of its own, so whatever is
        // logged comes from the end rules.
        uint32_t flags;
        bool emptied;
        bool held;
        std::vector<uint32_t> events;
    } cases[] = {
        {RENDERKEYFRAME_ENDPAUSE, false, true, {}},
        {RENDERKEYFRAME_NOLOOP, true, false, {}},
        {RENDERKEYFRAME_NOLOOP | RENDERKEYFRAME_ENDTAG, true, false, {RENDERKEYFRAME_EVENT_END}},
        {RENDERKEYFRAME_NOLOOP | RENDERKEYFRAME_FIDGET, false, false, {RENDERKEYFRAME_EVENT_FIDGET}},
    };
    RenderKeyframe* once = Anim("once", Turn(0, 90));
    for (const Case& c : cases) {
        TagLog::events.clear();
        // Without this the next SetMotion would find the same animation playing and keep its old
        // position instead of starting at frame 0.
        mixer->StopMotion();
        ASSERT_EQ(mixer->SetMotion(once, 30.0f, c.flags), 1);
        // Half a second is 15 frames, past the end at frame 10.
        mixer->Advance(0.5f);
        std::vector<uint32_t> ids;
        for (auto& e : TagLog::events) ids.push_back(e.second);
        EXPECT_EQ(ids, c.events) << c.flags;
        EXPECT_EQ(mixer->base.pAnim == nullptr, c.emptied) << c.flags;
        EXPECT_EQ((mixer->base.flags & RENDERKEYFRAME_HELD) != 0, c.held) << c.flags;
        if (c.held) {
            EXPECT_FLOAT_EQ(mixer->base.curFrame, 10.0f);
            mixer->Advance(0.5f);
            EXPECT_FLOAT_EQ(mixer->base.curFrame, 10.0f);
            EXPECT_FLOAT_EQ(Rot0(), 90.0f);  // the final pose holds
        }
        if (c.flags & RENDERKEYFRAME_FIDGET) {
            // Kept past its end until something else plays: it shows its
            // final frame, however long it waits.
            mixer->Advance(0.5f);
            // Unlike a held track, this one goes on counting past frame 10, so the pose has to be
            // limited to the last key rather than worked out for the frame number.
            EXPECT_GT(mixer->base.curFrame, 10.0f);
            EXPECT_FLOAT_EQ(Rot0(), 90.0f);
        }
    }
}

TEST_F(RenderKeyframeTest, ChangingAnimationBlendsOverAFifthOfASecond)
{
    RenderKeyframe* stand = Anim("stand", Turn(0, 0));
    RenderKeyframe* bow = Anim("bow", Turn(90, 0));
    ASSERT_EQ(mixer->SetMotion(stand, 30.0f, 0), 1);
    EXPECT_EQ(mixer->fade, 0.0f);  // nothing played before: no blend
    EXPECT_FLOAT_EQ(Rot0(), 0.0f);
    ASSERT_EQ(mixer->SetMotion(bow, 30.0f, 0), 1);
    EXPECT_EQ(mixer->fade, 1.0f);
    // A fade of 1 shows the old pose alone and 0 the new one alone. It falls to 0 in 0.2 seconds,
    // so after 0.1 the pose is halfway from 0 to 90 degrees.
    EXPECT_FLOAT_EQ(Rot0(), 0.0f);
    mixer->Advance(0.1f);
    EXPECT_NEAR(Rot0(), 45.0f, 1e-3f);
    mixer->Advance(0.1f);
    EXPECT_EQ(mixer->fade, 0.0f);
    EXPECT_FLOAT_EQ(Rot0(), 90.0f);

    // The same animation again keeps its position and rate and takes the flags.
    mixer->Advance(0.1f);
    float pos = mixer->base.curFrame;
    const uint32_t highPriority = 0x4;  // a motion word bit the mixer carries without meaning
    // The rate of 10 asked for here is ignored, since the animation is already playing; only the
    // flags are replaced.
    ASSERT_EQ(mixer->SetMotion(bow, 10.0f, highPriority), 1);
    EXPECT_EQ(mixer->base.curFrame, pos);
    EXPECT_EQ(mixer->base.rate, 30.0f);
    EXPECT_EQ(mixer->base.flags, highPriority);

    // An action with "nofadein" cuts in; stopping it blends back.
    ASSERT_EQ(mixer->SetAction(stand, 30.0f, RENDERKEYFRAME_NOFADEIN), 1);
    EXPECT_EQ(mixer->fade, 0.0f);
    EXPECT_FLOAT_EQ(Rot0(), 0.0f);
    mixer->StopAction();
    // The base track still holds the bow under the action. Stopping the action therefore starts a
    // blend from the stand pose at 0 back to 90 degrees, which passes 45 halfway.
    EXPECT_EQ(mixer->fade, 1.0f);
    mixer->Advance(0.1f);
    EXPECT_NEAR(Rot0(), 45.0f, 1e-3f);
}

TEST_F(RenderKeyframeTest, CurvesTheModelCannotFollowAreNotRead)
{
    KadAnimation a = Turn(10, 0);
    KadCurve far;
    far.bone = 7;  // the mixer's model has two bones
    const float v[3] = {1, 2, 3}, d[3] = {0, 0, 0};
    far.keys.push_back(kadWriter_LinearKey(0, 10, v, d));
    // A curve without a single key. Bone 1 must keep a pitch of 0 and still take its movement from
    // the curve that follows.
    KadCurve empty;
    empty.bone = 1;
    KadCurve move;
    move.bone = 1;
    move.kind = 1;
    move.keys.push_back(kadWriter_LinearKey(0, 10, v, d));
    a.curves.push_back(far);
    a.curves.push_back(empty);
    a.curves.push_back(move);
    RenderKeyframe* k = Anim("odd", a);
    ASSERT_EQ(mixer->SetMotion(k, 1000.0f, 0), 1);
    // The rate is held to at most 300 frames a second. A NaN rate becomes 0 further down, so it
    // cannot spread into the position.
    EXPECT_EQ(mixer->base.rate, 300.0f);
    NextFrame();
    mixer->Evaluate();
    EXPECT_FLOAT_EQ(mixer->aCurRotation[0].pitch, 10.0f);
    EXPECT_FLOAT_EQ(mixer->aCurRotation[1].pitch, 0.0f);
    EXPECT_FLOAT_EQ(mixer->aCurTranslation[1].y, 2.0f);
    ASSERT_EQ(mixer->SetAction(k, std::nanf(""), 0), 1);
    EXPECT_EQ(mixer->action.rate, 0.0f);
}

// A repeating attack sets its motion back to an earlier frame: the pose is
// the one of that frame, not held at the key the track had reached.
TEST_F(RenderKeyframeTest, ATrackSetBackShowsThePoseOfItsNewFrame)
{
    KadAnimation a;
    a.duration = 10.0f;
    KadCurve c;
    // The two keys join into a steady 10 degrees a frame: 0 to 50 over frames 0 to 5, then 50 to
    // 100. The expected pose is therefore ten times the frame number.
    const float v0[3] = {0, 0, 0}, v1[3] = {50, 0, 0}, d[3] = {50, 0, 0};
    c.keys.push_back(kadWriter_LinearKey(0, 5, v0, d));
    c.keys.push_back(kadWriter_LinearKey(5, 5, v1, d));
    a.curves.push_back(c);
    RenderKeyframe* swing = Anim("swing", a);
    ASSERT_EQ(mixer->SetAction(swing, 30.0f, RENDERKEYFRAME_NOLOOP), 1);
    mixer->Advance(8.0f / 30.0f);
    ASSERT_NEAR(Rot0(), 80.0f, 1e-3f);
    // Frame 8 lies in the second key and frame 2 in the first, so the track has to find its key
    // again. Staying on the second would not give the 20 degrees of frame 2.
    mixer->SetTrackFrame(&mixer->action, 2.0f);
    EXPECT_FLOAT_EQ(mixer->action.curFrame, 2.0f);
    EXPECT_NEAR(Rot0(), 20.0f, 1e-3f);
    // From frame 2 to frame 6 crosses into the second key once more, which shows that the track
    // still moves forward properly after being set back.
    mixer->Advance(4.0f / 30.0f);
    EXPECT_NEAR(Rot0(), 60.0f, 1e-3f);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}
