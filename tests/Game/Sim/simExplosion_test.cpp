/*
 * These tests drive the explosion script parser, the per-location table of parsed scripts and the
 * update that plays a script on a live explosion. Text goes in either as a single line through
 * Parse or as a file that is written, scanned and fetched by name, and comes out as events holding
 * a time, an opcode, arguments and flags. An update then runs the events whose time since the
 * explosion's start has come, and removes the explosion after the last one. The shared state is
 * the parse buffer, the script table, the game clock and the assertion counter. Files must be on
 * disk before the root is scanned, and the table must be open before a script is fetched.
 */
#include "Game/Sim/simExplosion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../Gamelib/thingFixture.h"
#include "Game/Gamelib/gameExplosion.h"
#include "Game/Sim/simAnimate.h"
#include "base/stdFile.h"
#include "support/kexWriter.h"
#include "support/tempDataTree.h"

namespace {

// Parses one line on its own; nullptr when it was refused.
const SimExplosionEvent* Parse(const std::string& line)
{
    // Clearing first makes index 0 the event of this line and not one left from an earlier call.
    // For the same reason an event from one call is read before Parse is called again.
    simExplosion_ClearParsed();
    if (!simExplosion_ParseLine(line.c_str())) return nullptr;
    return simExplosion_GetParsed(0);
}

// Each test starts with an open, empty script table and a zero assertion count. A test that needs
// files calls Script, then Scan, then simExplosion_GetData, in that order.
class ExplosionTest : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        // CREATE lines are refused when their template can't be found, so "debris" has to exist
        // before a line that names it is parsed.
        Templates({{"debris", {{"type", "2"}}}});
        stdFile_Startup();
        ASSERT_EQ(simExplosion_Startup(), 1);
        simExplosion_Open();
        ASSERT_TRUE(simExplosion_bOpen);
        // Assertions raised during setup are dropped here, so a test can compare the counter with
        // zero and see just its own.
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        simExplosion_Shutdown();
        stdFile_Shutdown();
        ThingTest::TearDown();
    }
    // Scripts are written before the root is scanned.
    void Script(const std::string& name, const KexWriter& w) { ASSERT_TRUE(tree.WriteText("Misc/Explosions/" + name, w.text)); }
    // A script written after this call needs another Scan, as when a test replaces a file halfway
    // through.
    void Scan() { ASSERT_EQ(stdFile_SetRoot(1, tree.Path().c_str(), 1), 1); }
    TempDataTree tree;
};

TEST_F(ExplosionTest, LinesAreAcceptedOrRefusedByCommandAndWordCount)
{
    // The opcode of a refused row is only filler, since there is no event to compare it with.
    // Several rows come in pairs around a limit: style 23 is accepted and 24 refused, and NOP
    // passes alone but not with an extra word.
    const struct {
        const char* line;
        bool accepted;
        uint32_t opcode;
    } cases[] = {
        {"0 NOP", true, SIMEXPLOSION_NOP},
        {"0 nop", true, SIMEXPLOSION_NOP},
        {"0 NOP extra", false, 0},
        {"   10 DynaOn", true, SIMEXPLOSION_DYNAON},
        {"10 DYNAOFF 1", false, 0},
        {"0 DYNAINTENSITY RAMP 200 1000", true, SIMEXPLOSION_DYNAINTENSITY},
        {"0 DYNAINTENSITY RAMP", false, 0},
        {"0 DYNAINTENSITY FLICKER 200 1000", false, 0},
        {"0 DYNACOLOR INSTANT 1 0.5 0", true, SIMEXPLOSION_DYNACOLOR},
        {"0 DYNACOLOR GAUSS 1 0.5 0", false, 0},
        {"0 DYNASTYLE 23", true, SIMEXPLOSION_DYNASTYLE},
        {"0 DYNASTYLE 24", false, 0},
        {"0 DYNASTYLE -30", false, 0},
        {"0 DYNAMATERIAL fire.kam", true, SIMEXPLOSION_DYNAMATERIAL},
        {"0 SETDAMAGE 0 5", true, SIMEXPLOSION_SETDAMAGE},
        {"0 SETDAMAGE 5", false, 0},
        {"0 APPLYDAMAGE", true, SIMEXPLOSION_APPLYDAMAGE},
        {"0 MODELALPHA RAMP 0 500", true, SIMEXPLOSION_MODELALPHA},
        {"0 MODELALPHA", false, 0},
        {"0 MODELSCALE GAUSS 2", true, SIMEXPLOSION_MODELSCALE},
        {"0 WALLMARK", true, SIMEXPLOSION_WALLMARK},
        {"0 CREATE 0 0 0 debris", true, SIMEXPLOSION_CREATE},
        {"0 CREATE 0 0 0 nosuch", false, 0},
        {"0 CREATE 1 1 1", false, 0},
        {"0 EXPLODE", false, 0},
        {"0 DYNAINTENSITY INSTANT nan", false, 0},
        {"# 0 NOP", false, 0},
        {"// 0 NOP", false, 0},
        {"", false, 0},
        {"   \t", false, 0},
    };
    for (const auto& c : cases) {
        const SimExplosionEvent* e = Parse(c.line);
        EXPECT_EQ(e != nullptr, c.accepted) << c.line;
        // A wrongly refused line has no event to read, and a wrongly accepted one has no
        // meaningful opcode in the table, so both stop at the check above.
        if (e && c.accepted) {
            EXPECT_EQ(e->opcode, c.opcode) << c.line;
        }
    }
}

TEST_F(ExplosionTest, ArgumentsReadWithTheirDefaults)
{
    // A negative time is stored as its magnitude, so -500 becomes 500. The words after the
    // template name are left out here to show their defaults.
    const SimExplosionEvent* e = Parse("-500 CREATE 0 0 0 debris");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->time, 500u);
    EXPECT_EQ(e->args[5], 1u);           // count 0 means one
    EXPECT_EQ(e->Float(6), 1.0f);        // chance 0 means always
    EXPECT_EQ(e->args[7], 0u);           // no lifetime
    EXPECT_EQ(e->Float(4), 0.0f);        // distance
    EXPECT_EQ(e->flags, 0u);

    // The four words after the template are distance, x, y and z, and a leading r marks a value as
    // random. So r20 gives distance 20 with its flag, a bare r gives x 0 with its flag, 1 gives y
    // 1 without one, and r-2 gives z -2 with its flag. The lifetime -200 is read as 200.
    e = Parse("0 CREATE 3 0.5 -200 debris r20 r 1 r-2");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->args[7], 200u);
    EXPECT_EQ(e->flags, SIMEXPLOSION_CREATE_RANDOM_DISTANCE | SIMEXPLOSION_CREATE_RANDOM_X | SIMEXPLOSION_CREATE_RANDOM_Z);
    EXPECT_EQ(e->Float(4), 20.0f);
    EXPECT_EQ(e->Float(1), 0.0f);
    EXPECT_EQ(e->Float(2), 1.0f);
    EXPECT_EQ(e->Float(3), -2.0f);

    // A maximum that is not above the minimum is raised to one more than it: with 50 and 10 the
    // stored pair is 50 and 51.
    e = Parse("0 SETDAMAGE 50 10");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->args[1], 50u);
    EXPECT_EQ(e->args[2], 51u);
    EXPECT_EQ(e->flags, 0u);

    // The flags record which optional words were present, not whether they are non-zero: the
    // repeat time 0 still sets its flag. A radius of 0 sets its flag too, but the stored radius
    // becomes 64.
    e = Parse("0 SETDAMAGE 5 10 0 3 0");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->flags, SIMEXPLOSION_DAMAGE_REPEAT | SIMEXPLOSION_DAMAGE_TYPE | SIMEXPLOSION_DAMAGE_RADIUS);
    EXPECT_EQ(e->args[0], 3u);
    EXPECT_EQ(e->args[3], 0u);
    EXPECT_EQ(e->Float(4), 64.0f);

    e = Parse("0 WALLMARK");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Float(0), 64.0f);
    EXPECT_EQ(e->args[1], 20000u);

    // Huge numbers are held to range instead of overflowing.
    e = Parse("-99999999999999 SETDAMAGE -99999999999999 1");
    // With the minimum already at 2147483647 there is no room for the usual one more, so the
    // maximum equals it instead of wrapping.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->time, 2147483647u);
    EXPECT_EQ(e->args[1], 2147483647u);
    EXPECT_EQ(e->args[2], 2147483647u);
}

TEST_F(ExplosionTest, ScriptIsReadOncePerLocationWithOrWithoutExtension)
{
    KexWriter w;
    // The comment and the unknown command are dropped without spoiling the rest of the script,
    // which leaves two events, NOP and APPLYDAMAGE.
    w.Raw("# a test script").Event(0, "NOP").Event(0, "BOGUS").Event(100, "APPLYDAMAGE");
    Script("boom.kex", w);
    Script("empty.kex", KexWriter{}.Raw("// nothing"));
    // With its extension this name has 31 characters, the longest that is accepted. One more
    // letter makes 32, which is refused below.
    Script(std::string(27, 'n') + ".kex", KexWriter{}.Event(0, "NOP"));
    Scan();

    SimExplosionScript a = simExplosion_GetData("boom");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, "boom.kex");
    EXPECT_EQ(a->numEvents, 2u);
    // The record is stored under the name with its extension, so both spellings must lead to the
    // same pointer and not to a second record.
    EXPECT_EQ(simExplosion_GetData("boom.kex"), a);
    EXPECT_EQ(simExplosion_Find("boom.kex"), a);
    EXPECT_EQ(simExplosion_GetNumRecords(), 1);

    EXPECT_EQ(simExplosion_GetData("missing"), nullptr);
    EXPECT_EQ(simExplosion_GetData("empty"), nullptr);
    // Neither the missing file nor the one without events may leave a record behind.
    EXPECT_EQ(simExplosion_GetNumRecords(), 1);

    // A name that does not fit the record is refused rather than read into a
    // new record on every use.
    EXPECT_EQ(simExplosion_GetData(std::string(28, 'n').c_str()), nullptr);
    EXPECT_EQ(simExplosion_GetData(std::string(28, 'n').c_str()), nullptr);
    SimExplosionScript longest = simExplosion_GetData(std::string(27, 'n').c_str());
    ASSERT_NE(longest, nullptr);
    EXPECT_EQ(simExplosion_GetData(std::string(27, 'n').c_str()), longest);
    EXPECT_EQ(simExplosion_GetNumRecords(), 2);

    // Closing drops the records, so a script read for one location is not found in the next until
    // it is read again.
    simExplosion_Close();
    simExplosion_Open();
    EXPECT_EQ(simExplosion_GetNumRecords(), 0);
    EXPECT_EQ(simExplosion_Find("boom.kex"), nullptr);
}

TEST_F(ExplosionTest, LongLinesAndEventLimit)
{
    KexWriter w;
    w.Raw("0 NOP" + std::string(1100, ' ') + "x");  // rest of the line is skipped
    w.Raw(std::string(2000, 'z'));                  // refused, and its tail too
    // The padded NOP takes slot 0 and these lines fill the remaining 127, so slot 1 holds time 0
    // and slot 127 holds time 126. The other 13 lines are past the limit of 128 and are dropped.
    for (int i = 0; i < 140; ++i) w.Event(i, "NOP");
    Script("many.kex", w);
    Scan();
    SimExplosionScript d = simExplosion_GetData("many");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->numEvents, 128u);
    EXPECT_EQ(d->aEvents[0].time, 0u);
    EXPECT_EQ(d->aEvents[1].time, 0u);
    EXPECT_EQ(d->aEvents[127].time, 126u);
}

TEST_F(ExplosionTest, UpdateRunsDueEventsAndRemovesTheExplosionAfterTheLast)
{
    KexWriter w;
    // These arguments are out of order or range on purpose: maximum 10 is below minimum 50, type
    // 12 is too high and the radius is negative. The checks after the first update show what each
    // one turns into.
    w.Event(0, "SETDAMAGE", {"50", "10", "250", "12", "-30"})
        .Event(0, "DYNASTYLE", {"5"})
        .Event(0, "CREATE", {"2", "0", "300", "debris", "10", "1", "0", "0"})
        .Event(500, "DYNAOFF")
        .Event(1000, "NOP");
    Script("blast.kex", w);
    Scan();
    TestWorld world(3);

    Templates({{"blast", {{"type", "10"}}}});
    GameThing* t = gameThing_CreateAt(gameutilTemplate_Find("blast"), &world.world, &world.sectors[1], At(150.0f));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->type, THING_TYPE_EXPLOSION);
    GameExplosion* x = static_cast<GameExplosion*>(t);
    // The template gives only a type, so the script is attached by hand before the first update.
    x->pExplosionData = simExplosion_GetData("blast");
    ASSERT_NE(x->pExplosionData, nullptr);
    // DYNASTYLE writes to this light and DYNAOFF clears the flag set below, so both must be in
    // place before the events run.
    ASSERT_EQ(x->AllocateDynamicLight(0), 1);
    x->flags |= THING_FLAG_LIGHTON;
    // Event times count from startTime, not from zero on the game clock.
    x->startTime = stdClock.gameTime;

    simExplosion_Update(x);
    // One update runs all three events of time 0 and stops at index 3, the DYNAOFF due at 500.
    EXPECT_EQ(x->nextEvent, 3u);
    EXPECT_EQ(x->nextEventTime, x->startTime + 500);
    EXPECT_EQ(x->minDamage, 50u);
    EXPECT_EQ(x->maxDamage, 51u);
    EXPECT_EQ(x->repeatTime, 250u);
    EXPECT_EQ(x->nextBlast, stdClock.gameTime);
    EXPECT_EQ(x->damageType, 0u);  // outside 0..9
    EXPECT_EQ(x->damageRadius, 30.0f);
    EXPECT_EQ(x->pDynamicLight->light.style, 5u);

    int made = 0;
    for (GameThing* t = world.world.pWorldThings; t; t = t->pNextInWorld) {
        if (t == x) continue;
        ++made;
        // The direction 1 0 0 and distance 10 move each piece from the explosion's x of 150 to
        // 160.
        EXPECT_FLOAT_EQ(t->matrix.pos.x, 160.0f);
        EXPECT_EQ(t->expireTime, stdClock.gameTime + 300);
    }
    EXPECT_EQ(made, 2);

    // At 499 the event due at 500 must still wait. The single step that follows lands exactly on
    // its time and shows that an event runs when the clock reaches it, not only once it has
    // passed.
    stdClock.gameTime += 499;
    simExplosion_Update(x);
    EXPECT_TRUE(x->flags & THING_FLAG_LIGHTON);
    stdClock.gameTime += 1;
    simExplosion_Update(x);
    EXPECT_FALSE(x->flags & THING_FLAG_LIGHTON);
    EXPECT_EQ(x->nextEventTime, x->startTime + 1000);
    EXPECT_FALSE(x->IsDestroyed());

    // 499, 1 and 500 add up to 1000, the time of the last event, and that same update removes the
    // explosion.
    stdClock.gameTime += 500;
    simExplosion_Update(x);
    EXPECT_TRUE(x->IsDestroyed());
    EXPECT_TRUE(x->flags & THING_FLAG_LOCAL);
    EXPECT_EQ(stdDebug_nAssertions, 0);
}

TEST_F(ExplosionTest, LightRampsFollowTheGameClock)
{
    KexWriter w;
    w.Event(0, "DYNAINTENSITY", {"RAMP", "0", "1000"})
        .Event(0, "DYNACOLOR", {"RAMP", "0", "55", "255", "1000"})
        .Event(0, "DYNAINTENSITY", {"GAUSS", "50", "10"})
        .Event(2000, "NOP");
    Script("fade.kex", w);
    Scan();
    // The explosion's update only starts the ramps. simAnimate_Update moves them along, so that
    // system must be running first.
    ASSERT_EQ(simAnimate_Startup(), 1);
    simAnimate_Open();
    TestWorld world(3);
    Templates({{"blast", {{"type", "10"}}}});
    GameExplosion* x = static_cast<GameExplosion*>(
        gameThing_CreateAt(gameutilTemplate_Find("blast"), &world.world, &world.sectors[1], At(150.0f)));
    ASSERT_NE(x, nullptr);
    x->pExplosionData = simExplosion_GetData("fade");
    ASSERT_NE(x->pExplosionData, nullptr);
    ASSERT_EQ(x->AllocateDynamicLight(0), 1);
    const RenderLight& light = x->pDynamicLight->light;
    // The expected values below are worked out from this start: halfway from 200 to 0 is 100.
    ASSERT_EQ(light.baseIntensity, 200.0f);

    simExplosion_Update(x);
    stdClock.gameTime += 500;
    // The clock is driven by hand, so the time and the delta have to be moved by the same amount
    // before each animation step.
    stdClock.gameDelta = 500;
    simAnimate_Update();
    EXPECT_NEAR(light.baseIntensity, 100.0f, 0.5f);
    // Halfway through the ramp to 55, a channel that began at 255 stands at 155.
    EXPECT_NEAR(light.color[1], 155.0f, 0.5f);
    // This brings the total to 1100, past the ramps' 1000, so the values must stop on their
    // targets and not overshoot.
    stdClock.gameTime += 600;
    stdClock.gameDelta = 600;
    simAnimate_Update();
    EXPECT_EQ(light.baseIntensity, 0.0f);
    EXPECT_EQ(light.color[0], 0.0f);
    EXPECT_EQ(light.color[2], 255.0f);
    simAnimate_Close();
    simAnimate_Shutdown();
    stdClock.gameDelta = 0;
}

// CREATE counts are bounded as a particle template's are: a line asking for
// more is refused, and the error stream names its file and line.
TEST_F(ExplosionTest, CreateCountsPastTheBoundAreRefusedWithTheirFileAndLine)
{
    EXPECT_NE(Parse("0 CREATE 1000 0 0 debris"), nullptr);
    EXPECT_EQ(Parse("0 CREATE 1001 0 0 debris"), nullptr);
    KexWriter w;
    w.Raw("# debris").Event(0, "CREATE", {"2000000000", "0", "0", "debris"}).Event(0, "CREATE", {"3", "0", "0", "debris"});
    Script("huge.kex", w);
    Scan();
    testing::internal::CaptureStderr();
    SimExplosionScript d = simExplosion_GetData("huge");
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->numEvents, 1u);
    EXPECT_EQ(d->aEvents[0].args[5], 3u);
    EXPECT_NE(log.find("huge.kex(2): explosion line refused: CREATE makes at most 1000 things"), std::string::npos)
        << log;
}

// An explosion keeps the script it was made with after the location that
// read it is left, while another location reads a script of the same name:
// it plays its own events to its end.
TEST_F(ExplosionTest, AnExplosionKeepsItsScriptAfterItsLocationIsLeft)
{
    // The script makes one thing at once and two more at 1000, so a run to its end leaves three.
    Script("blast.kex", KexWriter{}.Event(0, "CREATE", {"1", "0", "0", "debris"}).Event(1000, "CREATE", {"2", "0", "0", "debris"}));
    Scan();
    TestWorld world(3);
    Templates({{"blast", {{"type", "10"}}}});
    GameExplosion* x = static_cast<GameExplosion*>(
        gameThing_CreateAt(gameutilTemplate_Find("blast"), &world.world, &world.sectors[1], At(150.0f)));
    ASSERT_NE(x, nullptr);
    x->pExplosionData = simExplosion_GetData("blast");
    ASSERT_NE(x->pExplosionData, nullptr);
    x->startTime = stdClock.gameTime;
    simExplosion_Update(x);
    EXPECT_EQ(x->nextEvent, 1u);

    // The next location reads scripts of its own into a fresh table.
    simExplosion_Close();
    simExplosion_Open();
    // The replacement holds a lone NOP under the same name. Had the explosion switched to it, the
    // count would stay at one.
    ASSERT_TRUE(tree.WriteText("Misc/Explosions/blast.kex", KexWriter{}.Event(0, "NOP").text));
    Scan();
    SimExplosionScript other = simExplosion_GetData("blast");
    ASSERT_NE(other, nullptr);
    // The fresh table must hand out a record of its own, not the one the explosion still holds.
    EXPECT_NE(other, x->pExplosionData);

    stdClock.gameTime += 1000;
    simExplosion_Update(x);
    int made = 0;
    for (GameThing* t = world.world.pWorldThings; t; t = t->pNextInWorld) made += t != x;
    EXPECT_EQ(made, 3);
    EXPECT_TRUE(x->IsDestroyed());
    EXPECT_EQ(stdDebug_nAssertions, 0);
}

TEST_F(ExplosionTest, ExplosionWithoutScriptIsLeftAlone)
{
    // This explosion has no script attached, so the update raises an assertion and returns without
    // destroying it.
    GameExplosion x;
    simExplosion_Update(&x);
    EXPECT_GT(stdDebug_nAssertions, 0);
    EXPECT_FALSE(x.IsDestroyed());
}

}  // namespace
