/*
 * Tests the particle module end to end: each test writes template text into a temporary
 * Misc/game.kpd, loads it through Start, hangs emitters on placed things and then moves the clock
 * by hand. The engine's four draw function pointers are swapped for recorders that append to
 * g_drawn, so a Draw call can be judged by the sprites, quads, fans and strips it hands over.
 * Start has to run before a template is looked up or an emitter made, and g_drawn has to be
 * cleared before a Draw whose output is counted.
 */
#include "Game/Sim/simParticle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../Gamelib/thingFixture.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "base/stdFile.h"
#include "math/mathMisc.h"
#include "support/kpdWriter.h"
#include "support/tempDataTree.h"

namespace {

// What the kinds hand the driver, recorded by the list entries below.
struct Drawn {
    std::vector<RasterSprite> sprites;
    std::vector<RasterQuad> quads;
    std::vector<RasterFan> fans;
    std::vector<std::vector<RasterStripPair>> strips;
    uint32_t spriteCalls = 0;
} g_drawn;

// Appends rather than replaces, so one Draw that submits its sprites in several batches still ends
// up as a single list.
void RecSprites(RenderMaterial*, const RasterSprite* s, uint32_t n, uint32_t)
{
    ++g_drawn.spriteCalls;
    g_drawn.sprites.insert(g_drawn.sprites.end(), s, s + n);
}
// Reports all n quads as drawn, as RecFans and RecStrip do for theirs.
int RecQuads(const RasterQuad* q, uint32_t n, RenderMaterial*, uint32_t)
{
    g_drawn.quads.insert(g_drawn.quads.end(), q, q + n);
    return static_cast<int>(n);
}
int RecFans(const RasterFan* f, uint32_t n, RenderMaterial*, uint32_t)
{
    g_drawn.fans.insert(g_drawn.fans.end(), f, f + n);
    return static_cast<int>(n);
}
// Unlike the other recorders this keeps each call as an entry of its own, so a test can count the
// strips and look at the first and last pair of one.
int RecStrip(const RasterStripPair* p, uint32_t n, RenderMaterial*, uint32_t)
{
    g_drawn.strips.emplace_back(p, p + n);
    return static_cast<int>(n);
}

// Fixture that gives each test the same clock, random state, detail level and empty recording.
// Most tests step a single emitter directly with Run; those about joining, leaving and deletion go
// through simParticle_UpdateEmitters instead.
class ParticleTest : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        // These are thing templates, not particle templates: Place makes its things from "torch",
        // and the object emitters spawn "spark".
        Templates({{"torch", {{"type", "2"}}}, {"spark", {{"type", "2"}}}});
        stdFile_Startup();
        // The values fill saved_ by position, so their order has to match its members s, q, f and
        // p.
        saved_ = {funcDraw_SpriteList, funcDraw_QuadList, funcDraw_FanList, funcDraw_QuadStrip};
        funcDraw_SpriteList = RecSprites;
        funcDraw_QuadList = RecQuads;
        funcDraw_FanList = RecFans;
        funcDraw_QuadStrip = RecStrip;
        // The recording is a global and outlives a single test, so leftovers from the one before
        // are dropped here.
        g_drawn = Drawn{};
        renderOptions.SetDefaults();
        // Full detail keeps particle counts and birth intervals as the template gives them; at 0.5
        // the gas test sees half the particles at twice the interval.
        renderOptions.particleLOD = 1.0f;
        renderMain_frameNum = 100;
        // There are two separate random states, and both are fixed so that each run draws the same
        // jitter and variation.
        mathMisc_SRand(7);
        mathMisc_dwRandomState = 11;
        // Starting well above 0 leaves room for tests to set a birth slightly in the past, such as
        // gameTime - 1.
        stdClock.gameTime = 10000;
        stdClock.gameDeltaSec = 0.0f;
    }
    void TearDown() override
    {
        // The particle module goes down first, while the recorders, the file system and the things
        // its emitters belong to are still in place.
        simParticle_Shutdown();
        funcDraw_SpriteList = saved_.s;
        funcDraw_QuadList = saved_.q;
        funcDraw_FanList = saved_.f;
        funcDraw_QuadStrip = saved_.p;
        renderOptions.SetDefaults();
        stdFile_Shutdown();
        ThingTest::TearDown();
    }
    // Starts the module on a game.kpd of the given text.
    void Start(const KpdWriter& w)
    {
        // A failed ASSERT in a helper returns from the helper only, so the calling test carries on
        // after it.
        ASSERT_TRUE(tree.WriteText("Misc/game.kpd", w.text));
        // Startup reads the file from this root, so the file must be written and the root set
        // before it is called.
        ASSERT_EQ(stdFile_SetRoot(1, tree.Path().c_str(), 1), 1);
        ASSERT_EQ(simParticle_Startup(), 1);
    }
    // Height y defaults to 50 and z to 0; tests that check drawn positions count on these, for
    // instance the magic orbit around (80, 50, 0).
    GameThing* Place(float x, float y = 50.0f, float z = 0.0f)
    {
        GameThing* t = gameThing_CreateAt(gameutilTemplate_Find("torch"), &world.world, &world.sectors[0], At(x, y, z));
        EXPECT_NE(t, nullptr);
        return t;
    }
    // An emitter of the template on a placed thing, entered in the active list.
    SimEmitter* Emitter(const char* name, GameThing* owner)
    {
        SimEmitter* e = simParticle_CreateEmitter(owner, name);
        EXPECT_NE(e, nullptr) << name;
        if (!e) return nullptr;
        // The link from thing to emitter is set by hand here. Tests that delete the thing count on
        // it, since they expect the emitter to turn dying and lose its pOwner.
        owner->pEmitter = e;
        // Stands in for the thing being drawn, which is what puts most kinds on the active list.
        e->Touch();
        return e;
    }
    // Advances game time by ms in frames of frameMs and steps one emitter.
    void Run(SimEmitter* e, uint32_t ms, uint32_t frameMs = 50)
    {
        // The clock moves before the step, so the emitter sees the end of each frame. A length
        // that is no multiple of frameMs is rounded up: 120 ms in frames of 50 makes three steps.
        // The result of Step is dropped, so a test that cares whether the emitter has finished
        // calls Step itself.
        for (uint32_t t = 0; t < ms; t += frameMs) {
            stdClock.gameTime += frameMs;
            e->Step(static_cast<float>(frameMs) / 1000.0f);
        }
    }
    // Draws once into an emptied list and returns the number of sprites; the list stays filled
    // afterwards, so a test can go on to inspect them.
    uint32_t Sprites(SimEmitter* e)
    {
        g_drawn.sprites.clear();
        e->Draw(0);
        return static_cast<uint32_t>(g_drawn.sprites.size());
    }

    // Has to last for the whole test, as a second Startup reads the same game.kpd again.
    TempDataTree tree;
    TestWorld world{3};
    struct {
        decltype(funcDraw_SpriteList) s;
        decltype(funcDraw_QuadList) q;
        decltype(funcDraw_FanList) f;
        decltype(funcDraw_QuadStrip) p;
    } saved_{};
};

// ---- the file --------------------------------------------------------------------------

TEST_F(ParticleTest, TemplatesLoadByTypePrefixOnceEachAndStopAt256)
{
    KpdWriter w;
    w.Raw("; a comment line").Template("gas", "Smoke").Key("lifespan", 1000).Key("birthrate", 100).End();
    w.Template("gas", "SMOKE").Key("lifespan", 5000).End();      // a name already loaded
    w.Template("gasCloud", "cloud").Key("lifespan", 300).End();   // the type is a prefix of the word
    w.Template("Gas", "upper").End();                             // type names are case-sensitive
    w.Template("none", "nothing").End();
    w.Template("fire", "").End();                                 // no name
    // More than can fit, to run into the limit from within the file.
    for (int i = 0; i < 260; ++i) w.Template("shock", "disc" + std::to_string(i)).End();
    Start(w);
    EXPECT_EQ(simParticle_GetNumTemplates(), SIMPARTICLE_MAX_TEMPLATES);
    SimEmitter* smoke = simParticle_FindTemplate("smoke");
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->lifespan, 1000u);
    // 2 * 1000 ms of life / 100 ms between births = 20.
    EXPECT_EQ(smoke->maxParticles, 20u);  // two lifespans of births, by default
    ASSERT_NE(simParticle_FindTemplate("Cloud"), nullptr);
    EXPECT_EQ(simParticle_FindTemplate("cloud")->GetType(), static_cast<uint32_t>(EMITTER_TYPE_GAS));
    // 2 * 300 / 100 = 6.
    EXPECT_EQ(simParticle_FindTemplate("cloud")->maxParticles, 6u);  // by the default birthrate of 100
    EXPECT_EQ(simParticle_FindTemplate("upper"), nullptr);
    EXPECT_EQ(simParticle_FindTemplate("nothing"), nullptr);
    // Smoke and cloud hold two of the 256 places, so disc0 to disc253 fill the other 254 and
    // disc254 is the first one left out.
    EXPECT_NE(simParticle_FindTemplate("disc253"), nullptr);
    EXPECT_EQ(simParticle_FindTemplate("disc254"), nullptr);
    // A Startup after Shutdown behaves as the first.
    simParticle_Shutdown();
    EXPECT_EQ(simParticle_GetNumTemplates(), 0u);
    ASSERT_EQ(simParticle_Startup(), 1);
    EXPECT_EQ(simParticle_GetNumTemplates(), SIMPARTICLE_MAX_TEMPLATES);
}

TEST_F(ParticleTest, KeywordsSetTheirFieldsAndRotvelIsWrittenXZY)
{
    KpdWriter w;
    w.Template("shock", "blast")
        .Key("LIFESPAN", 500)
        .Key("startcolor", KpdWriter::Hex(0x80FF2000))
        .Key("velocity", KpdWriter::Vec(1, 2, 3))
        .Key("rotvel", KpdWriter::Vec(10, 20, 30))
        .Key("turbulence", 5)  // not a shock keyword: skipped
        .Key("nonsense", 1)
        .Raw("; comment inside")
        .Key("count", "4 trailing words ignored")
        .End();
    w.Template("ring", "halo").Key("numsegs", 12).Key("startcolor", KpdWriter::Hex(0xFF00FF00)).End();
    Start(w);
    SimEmitter* t = simParticle_FindTemplate("blast");
    ASSERT_NE(t, nullptr);
    // The key was written as LIFESPAN: keywords match in any case, whereas the type "Gas" in the
    // test above does not.
    EXPECT_EQ(t->lifespan, 500u);
    EXPECT_EQ(t->startColor, 0x80FF2000u);
    EXPECT_FLOAT_EQ(t->velocity.z, 3.0f);
    EXPECT_FLOAT_EQ(t->rotVel.x, 10.0f);
    // The file gives rotvel as (10, 20, 30) in the order x, z, y, so the third number lands in y
    // and the second in z.
    EXPECT_FLOAT_EQ(t->rotVel.y, 30.0f);
    EXPECT_FLOAT_EQ(t->rotVel.z, 20.0f);
    EXPECT_FLOAT_EQ(t->turbulence, 0.0f);
    // Only the leading number of "4 trailing words ignored" is read.
    EXPECT_EQ(t->count, 4u);
    EXPECT_EQ(t->maxParticles, 20u);
    EXPECT_EQ(simParticle_FindTemplate("halo")->startColorMax, 0xFF00FF00u);  // startcolor sets both
}

TEST_F(ParticleTest, BadTemplatesAreRefusedWithTheReason)
{
    // Each row makes one template with a single bad key. The reason is a piece of the expected
    // message; where it is just a quoted keyword, the message has to name the key at fault.
    const struct {
        const char* type;
        const char* key;
        const char* value;
        const char* reason;
        const char* groups = nullptr;  // "numgroups", for a kind that needs it
    } cases[] = {
        {"gas", "material", "nosuchmaterial", "the material \"nosuchmaterial\" does not exist"},
        {"fire", "maxparticles", "-3", "\"maxparticles\""},
        {"fire", "maxparticles", "99999999", "\"maxparticles\""},
        {"sparks", "count", "many", "\"count\""},
        {"gas", "birthrate", "0", "a birthrate of 0"},
        {"liquid", "numgroups", "0", "numgroups above 0"},
        {"liquid", "numgroups", "100000", "\"numgroups\""},
        {"ring", "numsegs", "64", "numsegs from 1 to 63"},
        {"beam", "lifespan", "1000", "segment size above 0"},
        {"gas", "emitshape", "9", "\"emitshape\""},
        {"shock", "lifespan", "-1", "\"lifespan\""},
        {"magic", "velocity", "(1,2)", "\"velocity\""},
        // A gap between births past the longest life (counted in whole
        // milliseconds, 5.9e19 converted out of range).
        {"magic", "birthrate", "5.9e19", "\"birthrate\""},
        {"spurt", "maxbirthrate", "600001", "\"maxbirthrate\"", "2"},
        {"spurt", "minbirthrate", "1e30", "\"minbirthrate\"", "2"},
    };
    KpdWriter w;
    for (size_t i = 0; i < std::size(cases); ++i) {
        w.Template(cases[i].type, "bad" + std::to_string(i));
        // Comes before the bad key, so that a spurt row is refused for its birth rate and not for
        // having no groups.
        if (cases[i].groups) w.Key("numgroups", cases[i].groups);
        w.Key(cases[i].key, cases[i].value).End();
    }
    // Placed after all the bad ones, to show that a refusal does not stop the rest of the file
    // from loading.
    w.Template("gas", "good").End();
    // The messages are written while Startup reads the file, so the capture has to be open around
    // Start.
    testing::internal::CaptureStderr();
    Start(w);
    const std::string log = testing::internal::GetCapturedStderr();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(simParticle_FindTemplate(("bad" + std::to_string(i)).c_str()), nullptr) << cases[i].key;
        const std::string line = "particle template \"bad" + std::to_string(i) + "\" refused: ";
        // The name with its closing quote and "refused" keeps bad1 from matching bad10.
        const size_t at = log.find(line);
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_NE(log.find(cases[i].reason, at), std::string::npos) << cases[i].key << "\n" << log;
        // Searches backwards from the message, since the file name and its opening bracket stand
        // in front of the text that was found.
        EXPECT_NE(log.rfind("game.kpd(", at), std::string::npos);
    }
    EXPECT_NE(simParticle_FindTemplate("good"), nullptr);
}

// ---- the active list -------------------------------------------------------------------

TEST_F(ParticleTest, AnEmitterJoinsWhenDrawnAndLeavesAfter60UnseenFrames)
{
    Start(KpdWriter().Template("gas", "smoke").End().Template("rain", "drizzle").End());
    GameThing* thing = Place(50);
    // Made directly and not through Emitter, which would touch it at once and hide the inactive
    // state checked below. The name is in capitals to show that the lookup ignores case here too.
    SimEmitter* e = simParticle_CreateEmitter(thing, "SMOKE");
    thing->pEmitter = e;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->pOwner, thing);
    EXPECT_FALSE(e->bActive);  // waits for its thing to be drawn
    e->Touch();
    EXPECT_TRUE(e->bActive);
    EXPECT_EQ(simParticle_GetNumActive(), 1u);
    // The limit is inclusive: exactly this many frames after the Touch the emitter stays, and one
    // frame more drops it.
    renderMain_frameNum += SIMPARTICLE_UNSEEN_FRAMES;
    simParticle_UpdateEmitters();
    EXPECT_TRUE(e->bActive);
    ++renderMain_frameNum;
    simParticle_UpdateEmitters();
    EXPECT_FALSE(e->bActive);
    EXPECT_EQ(simParticle_GetNumActive(), 0u);
    EXPECT_EQ(thing->pEmitter, e);  // still the thing's, back when drawn
    // Rain is active at once and keeps itself seen.
    GameThing* sky = Place(60);
    sky->pEmitter = simParticle_CreateEmitter(sky, "drizzle");
    EXPECT_TRUE(sky->pEmitter->bActive);
    // 200 frames without a Touch is far past the limit at which the smoke emitter left.
    for (int i = 0; i < 200; ++i) {
        ++renderMain_frameNum;
        simParticle_UpdateEmitters();
    }
    EXPECT_TRUE(sky->pEmitter->bActive);
}

TEST_F(ParticleTest, AFullListLeavesTheEmitterInactiveUntilASlotFrees)
{
    Start(KpdWriter().Template("gas", "smoke").End());
    std::vector<GameThing*> things;
    // The <= makes one emitter more than the list can hold, and that last one is the one refused.
    for (uint32_t i = 0; i <= SIMPARTICLE_MAX_ACTIVE; ++i) {
        things.push_back(Place(10.0f + 0.5f * static_cast<float>(i)));
        Emitter("smoke", things.back());
    }
    EXPECT_EQ(simParticle_GetNumActive(), SIMPARTICLE_MAX_ACTIVE);
    SimEmitter* last = things.back()->pEmitter;
    EXPECT_FALSE(last->bActive);
    things[0]->Delete();  // its emitter dies out, leaving its slot
    stdClock.gameTime += 5000;
    // The frame number has not moved, so the other emitters do not count as unseen and only the
    // deleted thing's emitter gives up its slot.
    simParticle_UpdateEmitters();
    last->Touch();
    EXPECT_TRUE(last->bActive);
}

TEST_F(ParticleTest, ADeletedThingsEmitterFinishesItsParticlesWithoutIt)
{
    Start(KpdWriter().Template("gas", "smoke").Key("lifespan", 500).End());
    GameThing* thing = Place(50);
    SimEmitter* e = Emitter("smoke", thing);
    Run(e, 400);
    EXPECT_GT(Sprites(e), 0u);
    thing->Delete();  // the emitter must not reach the freed thing again
    EXPECT_TRUE(e->bDying);
    EXPECT_EQ(e->pOwner, nullptr);
    // Goes through the update and not Run, because the update is what deletes a finished emitter;
    // e must not be used after this loop. 40 frames of 50 ms give 2 s for particles that live 500
    // ms, and stay below the 60 unseen frames, so the emitter leaves by finishing and not by going
    // unseen.
    for (int i = 0; i < 40 && simParticle_GetNumActive(); ++i) {
        stdClock.gameTime += 50;
        stdClock.gameDeltaSec = 0.05f;
        ++renderMain_frameNum;
        simParticle_UpdateEmitters();
    }
    EXPECT_EQ(simParticle_GetNumActive(), 0u);  // finished and deleted (ASan checks the rest)
    // An inactive emitter goes at once with its thing.
    GameThing* other = Place(60);
    other->pEmitter = simParticle_CreateEmitter(other, "smoke");
    other->Delete();
}

// ---- point kinds -----------------------------------------------------------------------

TEST_F(ParticleTest, GasHoldsTwoLifespansOfBirthsAndHalvesThemAtHalfDetail)
{
    Start(KpdWriter().Template("gas", "smoke").Key("lifespan", 1000).Key("birthrate", 100).End());
    SimEmitter* e = Emitter("smoke", Place(50));
    ASSERT_EQ(e->maxParticles, 20u);
    auto* gas = static_cast<SimEmitterGas*>(e);
    // Jitter and life variation are zeroed so that the number of living particles can be worked
    // out.
    e->birthJitter = 0;
    e->lifeVariation = 0;
    e->nextBirth = stdClock.gameTime;
    // Births fall due at 0, 100 and so on up to 900 ms, ten in all, and the oldest is close to the
    // end of its 1 s when they are counted.
    Run(e, 950);
    // One birth per 100 ms, each living 1 s (the first frame's age counts twice).
    EXPECT_GE(Sprites(e), 9u);
    EXPECT_LE(Sprites(e), 10u);
    renderOptions.particleLOD = 0.5f;
    EXPECT_EQ(e->UsedParticles(), 10u);
    EXPECT_EQ(e->BirthInterval(), 200u);
    // Clears out the particles born at full detail, so that the next count holds only births at
    // the halved rate.
    for (auto& p : gas->particles) p.life = 0.0f;
    e->nextBirth = stdClock.gameTime;
    // At an interval of 200 ms births fall due at 0, 200, 400, 600 and 800 ms, which makes five.
    Run(e, 950);
    EXPECT_GE(Sprites(e), 4u);
    EXPECT_LE(Sprites(e), 5u);
    // A level of detail above 1 never reaches past the storage.
    renderOptions.particleLOD = 4.0f;
    EXPECT_EQ(e->UsedParticles(), 20u);
    Run(e, 2000);
    EXPECT_LE(Sprites(e), 20u);
}

TEST_F(ParticleTest, GasTrailsAlongItsOwnersPathAndCatchesUpOneLifespanAtMost)
{
    Start(KpdWriter().Template("gas", "smoke").Key("lifespan", 1000).Key("birthrate", 10).End());
    GameThing* thing = Place(10);
    SimEmitter* e = Emitter("smoke", thing);
    e->birthJitter = 0;
    e->sizeVariation = 0;
    e->nextBirth = stdClock.gameTime;
    // Marks the emitter as up to date at the old position, so the step below covers exactly the
    // 100 ms in which the thing moves.
    e->lastUpdate = stdClock.gameTime;
    thing->matrix.pos.x = 110.0f;  // 100 units in one frame
    stdClock.gameTime += 100;
    // Births follow from the game clock and not from the step's own length, so a length of 0 still
    // makes them. At one every 10 ms about ten fall within the move, roughly 10 units apart
    // between x = 10 and x = 110.
    e->Step(0.0f);
    float lo = 1e9f, hi = -1e9f;
    for (const auto& p : static_cast<SimEmitterGas*>(e)->particles) {
        // The vector holds all storage slots, and one whose life is not above 0 has no particle in
        // it.
        if (!(p.life > 0.0f)) continue;
        lo = std::min(lo, p.position.x);
        hi = std::max(hi, p.position.x);
    }
    EXPECT_LT(lo, 25.0f);   // spread along the path, not a clump at the end
    EXPECT_GT(hi, 95.0f);
    // After a long unseen pause at most one lifespan is made up.
    stdClock.gameTime += 60000;
    e->lastUpdate = stdClock.gameTime;
    e->Step(0.0f);
    // The signed difference shows that the next birth lies at or past the present, even if the
    // unsigned clock wraps: no backlog of the 60 s is left for later steps.
    EXPECT_EQ(static_cast<int32_t>(stdClock.gameTime - e->nextBirth) <= 0, true);
    EXPECT_LE(Sprites(e), e->maxParticles);
}

TEST_F(ParticleTest, FireDriftsBackToItsColumnAndFlameFollowsItsVelocity)
{
    Start(KpdWriter()
              .Template("fire", "torchfire").Key("lifespan", 6000).Key("birthrate", 100).Key("gravity", 0)
              .Key("minspeed", 40).End()
              .Template("flame", "jet").Key("lifespan", 1000).Key("birthrate", 100).Key("velocity", KpdWriter::Vec(0, 50, 0))
              .Key("startsize", 20).Key("endsize", 4).End());
    SimEmitter* fire = Emitter("torchfire", Place(50));
    fire->nextBirth = stdClock.gameTime - 1;
    Run(fire, 50);
    auto& ps = static_cast<SimEmitterGas*>(fire)->particles;
    // Largest distance in x and y between a living particle and its own emitX and emitY, the
    // column it is pulled back to. It is 0 when none is alive.
    auto spread = [&] {
        float worst = 0.0f;
        for (const auto& p : ps)
            if (p.life > 0.0f) worst = std::max(worst, std::hypot(p.position.x - p.emitX, p.position.y - p.emitY));
        return worst;
    };
    fire->nextBirth = stdClock.gameTime + 100000;  // no new births: watch the ones there
    Run(fire, 200, 10);
    const float early = spread();
    // Brings the total to 4050 ms, inside the 6000 ms lifespan, so that the smaller spread is not
    // simply a result of the particles having died.
    Run(fire, 3800, 10);
    EXPECT_LT(spread(), early);  // pulled back toward the column
    g_drawn.sprites.clear();
    const int drawn = fire->Draw(0);
    // Fire's Draw does not return the sprite count but two for each sprite, so 3 sprites would
    // give 6.
    EXPECT_EQ(drawn, 2 * static_cast<int>(g_drawn.sprites.size()));

    SimEmitter* jet = Emitter("jet", Place(60));
    jet->nextBirth = stdClock.gameTime - 1;
    Run(jet, 50);
    for (const auto& p : static_cast<SimEmitterGas*>(jet)->particles) {
        if (!(p.life > 0.0f)) continue;
        // The allowed range is half of 50 either way, with 1% added for rounding.
        EXPECT_NEAR(p.velocity.y, 50.0f, 25.0f * 1.01f);  // the template velocity, varied by velocityvar
        EXPECT_NEAR(p.velocity.x, 0.0f, 1e-3f);
    }
    g_drawn.sprites.clear();
    jet->Draw(0);
    ASSERT_FALSE(g_drawn.sprites.empty());
    // Sizes run between startsize 20 and endsize 4 and may not leave that range.
    for (const auto& s : g_drawn.sprites) EXPECT_TRUE(s.size <= 20.0f && s.size >= 4.0f);
}

TEST_F(ParticleTest, LiquidSparksSpurtAndMagicEmitByTheirRules)
{
    Start(KpdWriter()
              .Template("liquid", "splash").Key("numgroups", 3).Key("mingroup", 4).Key("maxgroup", 4).Key("groupcohesion", 1)
              .Key("speed", 30).Key("lifespan", 1000).End()
              .Template("liquid", "drip").Key("numgroups", 1).Key("groupcohesion", 1).End()
              .Template("sparks", "crackle").Key("birthrate", 250).Key("count", 0).Key("lifespan", 100)
              .Key("startcolormin", KpdWriter::Hex(0xFF000000)).Key("startcolormax", KpdWriter::Hex(0xFF0000FF)).End()
              .Template("spurt", "jets").Key("numgroups", 2).Key("birthrate", 50).Key("lifespan", 400).Key("speed", 10)
              .Key("velocity", KpdWriter::Vec(0, 0, 1)).End()
              .Template("magic", "orbit").Key("lifespan", 1000).Key("birthrate", 100).Key("minradius", 25)
              .Key("minspeed", 90).End());
    // Two liquid emitters share one group index but each keeps to its own groups.
    SimEmitter* splash = Emitter("splash", Place(50));
    SimEmitter* drip = Emitter("drip", Place(55));
    splash->nextBirth = drip->nextBirth = stdClock.gameTime;
    for (int i = 0; i < 10; ++i) {
        Run(splash, 100);
        // Turns the clock back so that drip runs through the same 100 ms as splash. The two take
        // turns, which would show up any mixing of their groups, and each round moves the clock on
        // by 100 ms only.
        stdClock.gameTime -= 100;
        Run(drip, 100);
    }
    EXPECT_EQ(static_cast<SimEmitterLiquid*>(splash)->groups.size(), 3u);
    EXPECT_GT(Sprites(splash), 0u);
    EXPECT_GT(Sprites(drip), 0u);

    // Sparks with equal intervals burst exactly every interval, one spark each.
    SimEmitter* sparks = Emitter("crackle", Place(60));
    // The odd millisecond puts the bursts at 1, 251, 501 and 751 ms and the next one at 1001,
    // which is 1 ms past the end of the run.
    sparks->nextBirth = stdClock.gameTime + 1;
    Run(sparks, 1000, 10);
    EXPECT_EQ(sparks->nextBirth, stdClock.gameTime + 1);
    // Bursts at 1, 251, 501 and 751 ms: each spark lives 100 ms, so none is left.
    EXPECT_EQ(Sprites(sparks), 0u);
    // The burst at 1001 ms falls within these 40 ms, and its spark is less than 40 ms old when
    // drawn, well short of its 100 ms.
    Run(sparks, 40, 10);
    ASSERT_EQ(Sprites(sparks), 1u);
    EXPECT_EQ(g_drawn.sprites[0].color & 0xFFFFFF00u, 0xFF000000u);  // blue only, between min and max

    SimEmitter* jets = Emitter("jets", Place(70));
    jets->nextBirth = stdClock.gameTime;
    Run(jets, 400, 10);
    EXPECT_EQ(static_cast<SimEmitterSpurt*>(jets)->sources.size(), 2u);
    // The steady state would be 400 / 50 = 8 particles for each source; 6 leaves room for
    // variation.
    EXPECT_GE(Sprites(jets), 2u * 6u);  // two sources, one birth every 50 ms, living 400 ms
    for (const auto& p : static_cast<SimEmitterSpurt*>(jets)->particles) {
        // Spurt particles carry the time at which they die, where gas and magic count a remaining
        // life, so the test for a living one differs.
        if (p.deathTime > stdClock.gameTime) {
            EXPECT_GT(p.velocity.z, 0.0f);
        }
    }

    // Magic orbits its centre at the radius and turns by its rate.
    SimEmitter* magic = Emitter("orbit", Place(80));
    magic->nextBirth = stdClock.gameTime;
    Run(magic, 500);
    for (const auto& p : static_cast<SimEmitterMagic*>(magic)->particles) {
        if (!(p.life > 0.0f)) continue;
        EXPECT_NEAR(p.radius, 25.0f, 1e-4f);
        EXPECT_NEAR(p.rates.yaw, 90.0f, 1e-4f);
        // The oldest particle was born as the 500 ms began and has about half of its 1000 ms left.
        EXPECT_GT(p.life, 0.45f);
    }
    g_drawn.sprites.clear();
    magic->Draw(0);
    // The drawn sprites must lie on a sphere of radius 25 around the thing at (80, 50, 0), which
    // ties the stored radius to the position on screen.
    for (const auto& s : g_drawn.sprites) EXPECT_NEAR(std::hypot(s.x - 80.0f, s.y - 50.0f, s.z), 25.0f, 0.5f);
}

TEST_F(ParticleTest, RainWrapsAroundTheCameraAndThinsOutWhenItsThingGoes)
{
    Start(KpdWriter().Template("rain", "storm").Key("startsize", 200).Key("maxparticles", 5).Key("birthrate", 100)
              .Key("velocity", KpdWriter::Vec(0, 0, -300)).Key("length", 0.1).Key("width", 2).End());
    RenderCamera camera;
    camera.matrix = mathMatrix_identity;
    // Far from the thing at x = 50, so drops that stayed with the thing and not with the camera
    // would fail the distance check.
    camera.matrix.pos = {1000.0f, 0.0f, 0.0f};
    // The camera is a local variable, so the global pointer has to be put back before the test
    // returns.
    RenderCamera* keep = renderMain_pCurrentCamera;
    renderMain_pCurrentCamera = &camera;
    GameThing* thing = Place(50);
    SimEmitter* e = simParticle_CreateEmitter(thing, "storm");
    thing->pEmitter = e;
    Run(e, 2000);
    // startsize 200 is the full edge of the box of rain, so a drop may be at most 100 from the
    // camera along each axis, however far it has fallen.
    for (const auto& d : static_cast<SimEmitterRain*>(e)->particles)
        for (int k = 0; k < 3; ++k) EXPECT_LE(std::fabs(d.position[k] - camera.matrix.pos[k]), 100.0f + 1e-3f);
    g_drawn.quads.clear();
    e->Draw(0);
    ASSERT_EQ(g_drawn.quads.size(), 5u);  // streaks, along the velocity and across the camera's x axis
    const RasterQuad& q = g_drawn.quads[0];
    // Corners 0 and 3 lie along the streak: velocity -300 over a length of 0.1 s gives -30.
    // Corners 0 and 1 lie across it, width 2 apart.
    EXPECT_NEAR(q.aCorners[0].z - q.aCorners[3].z, -30.0f, 1e-3f);
    EXPECT_NEAR(q.aCorners[1].x - q.aCorners[0].x, 2.0f, 1e-3f);
    thing->Delete();
    ASSERT_TRUE(e->bDying);
    uint32_t steps = 0;
    // Asks the list and not e, since the update deletes the emitter once its last drop is gone.
    // With 5 drops and one going every 100 ms that takes five or six steps; the limit of 100 only
    // guards against an endless loop.
    while (simParticle_GetNumActive() && steps < 100) {
        stdClock.gameTime += 100;
        stdClock.gameDeltaSec = 0.1f;
        simParticle_UpdateEmitters();
        ++steps;
    }
    EXPECT_EQ(simParticle_GetNumActive(), 0u);
    EXPECT_GE(steps, 5u);  // one drop per birth interval
    EXPECT_LE(steps, 6u);
    renderMain_pCurrentCamera = keep;
}

// ---- shaped kinds ----------------------------------------------------------------------

TEST_F(ParticleTest, AShockDiscGrowsTurnsAndIsGoneAfterItsLifespan)
{
    // The second number of rotvel is z, as the keyword test shows, so (0, 90, 0) is a turn about
    // z.
    Start(KpdWriter().Template("shock", "blast").Key("lifespan", 500).Key("startsize", 10).Key("growthrate", 40)
              .Key("rotvel", KpdWriter::Vec(0, 90, 0)).End());
    SimEmitter* e = Emitter("blast", Place(50));
    e->nextBirth = stdClock.gameTime;
    Run(e, 250);
    g_drawn.fans.clear();
    EXPECT_EQ(e->Draw(0), 1);
    ASSERT_EQ(g_drawn.fans.size(), 1u);
    const RasterFan& f = g_drawn.fans[0];
    EXPECT_NEAR(f.size, 10.0f + 40.0f * 0.25f, 1e-3f);
    // A quarter of a second at 90 degrees a second about z.
    EXPECT_NEAR(f.matrix[0], std::cos(22.5f * 3.14159265f / 180.0f), 2e-3f);
    EXPECT_NEAR(f.matrix[11], 1.0f, 1e-4f);  // raised by 1 off its thing
    // Completes the 500 ms lifespan: nothing is drawn any more, and Step returns 0 to say that the
    // emitter is finished.
    Run(e, 250);
    EXPECT_EQ(e->Draw(0), 0);
    EXPECT_EQ(e->Step(0.05f), 0);
}

TEST_F(ParticleTest, APadFadesInStaysAndFadesOutAfterItsThing)
{
    Start(KpdWriter().Template("pad", "glow").Key("lifespan", 1000).Key("startsize", 30).Key("endsize", 0).End());
    GameThing* thing = Place(50);
    SimEmitter* e = Emitter("glow", thing);
    Run(e, 500);
    auto& discs = static_cast<SimEmitterPad*>(e)->particles;
    // A pad's life counts up while it fades in: after 500 of 1000 ms it is 0.5, and the size is
    // halfway from 30 to 0.
    EXPECT_NEAR(discs[0].life, 0.5f, 1e-3f);
    EXPECT_NEAR(discs[0].size, 15.0f, 0.1f);
    Run(e, 5000);
    EXPECT_FLOAT_EQ(discs[0].life, 1.0f);  // stays while its thing lives
    thing->matrix.pos.x = 70.0f;
    Run(e, 50);
    EXPECT_NEAR(discs[0].matrix.pos.x, 70.0f, 1e-4f);
    thing->Delete();
    // Without its thing the life runs back down, from 1 to 0.5 here, and the emitter goes on. The
    // next 0.6 s takes it below 0 and Step reports the end. Step is called directly because the
    // update would delete the finished emitter, and discs refers to storage inside it.
    EXPECT_EQ(e->Step(0.5f), 1);
    EXPECT_NEAR(discs[0].life, 0.5f, 1e-3f);
    EXPECT_EQ(e->Step(0.6f), 0);
}

TEST_F(ParticleTest, ARingDrawsItsBandsAndNeverFinishes)
{
    Start(KpdWriter().Template("ring", "band").Key("numsegs", 8).Key("lifespan", 1000).Key("startsize", 20)
              .Key("startheight", 10).Key("endheight", 10).Key("texturerate", 2).End());
    SimEmitter* e = Emitter("band", Place(50));
    e->nextBirth = stdClock.gameTime;
    Run(e, 100);
    g_drawn.strips.clear();
    // The ring's return value stays 0 although a strip is handed over, so the recorded strip is
    // what shows that it drew.
    EXPECT_EQ(e->Draw(0), 0);
    ASSERT_EQ(g_drawn.strips.size(), 1u);
    const auto& pairs = g_drawn.strips[0];
    // 8 segments need 9 pairs: the last repeats the position of the first to close the ring, but
    // with its own texture coordinate.
    ASSERT_EQ(pairs.size(), 9u);
    // 50 is the thing's x, so the rest is the radius: startsize 20 plus 10 a second over 0.1 s
    // gives 21.
    EXPECT_NEAR(pairs[0].bottom[0] - 50.0f, 21.0f, 0.05f);  // grown by the default 10 a second
    EXPECT_NEAR(pairs[0].top[2] - pairs[0].bottom[2], 10.0f, 1e-3f);
    // texturerate 2 lays the texture twice around the ring, so u is 2 at the last pair and 1 at
    // pair 4, halfway round.
    EXPECT_FLOAT_EQ(pairs[8].uBottom, 2.0f);  // around the ring runs u, up it v
    EXPECT_FLOAT_EQ(pairs[8].uTop, 2.0f);
    EXPECT_FLOAT_EQ(pairs[4].uBottom, 1.0f);
    EXPECT_FLOAT_EQ(pairs[4].vBottom, 0.0f);
    EXPECT_FLOAT_EQ(pairs[4].vTop, 1.0f);
    EXPECT_FLOAT_EQ(pairs[8].bottom[0], pairs[0].bottom[0]);
    // Three further lifespans pass, and Step still reports a running emitter.
    Run(e, 3000);
    EXPECT_EQ(e->Step(0.1f), 1);
}

TEST_F(ParticleTest, ATrailGrowsOnlyDuringAFlaggedSwingAndKeeps300Segments)
{
    Start(KpdWriter()
              .Template("trail", "blade").Key("lifespan", 300).Key("birthrate", 10).End()
              .Template("trail", "long").Key("lifespan", 2000).Key("birthrate", 10).End());
    // 2 * 300 / 10 = 60, while the second template would come to 2 * 2000 / 10 = 400 and meets the
    // limit.
    EXPECT_EQ(simParticle_FindTemplate("blade")->maxParticles, 60u);
    EXPECT_EQ(simParticle_FindTemplate("long")->maxParticles, SIMPARTICLE_TRAIL_MAX);  // 400 kept to 300
    Templates({{"swordsman", {{"type", "0"}}}, {"sabre", {{"type", "5"}}}});
    GameThing* sword = Place(50);
    auto* actor = static_cast<GameActor*>(gameThing_CreateAt(gameutilTemplate_Find("swordsman"), &world.world,
                                                               &world.sectors[0], At(50)));
    ASSERT_NE(actor, nullptr);
    ASSERT_TRUE(actor->IsActor());
    // The trail hangs on the sword, but whether it grows is decided by the actor that the sword is
    // attached to.
    ASSERT_EQ(actor->Attach(sword, -1, Vector3{0, 0, 0}, Angles3{0, 0, 0}, 0), 1);
    SimEmitter* e = Emitter("blade", sword);
    Run(e, 200);
    EXPECT_EQ(e->Draw(0), 0);  // standing: no ribbon
    auto* weapon = static_cast<GameWeapon*>(Make("sabre"));
    ASSERT_NE(weapon, nullptr);
    // The ribbon is expected once the actor holds a weapon with this mode flag, is in its swing
    // action and is busy beyond the 200 ms that follow.
    weapon->CurMode().flags = 0x2000;
    actor->pWeapon = weapon;
    actor->actionMode = ACTION_SWING;
    actor->busyUntil = stdClock.gameTime + 1000;
    Run(e, 200);
    g_drawn.strips.clear();
    EXPECT_GE(e->Draw(0), 2);
    ASSERT_EQ(g_drawn.strips.size(), 1u);
    const auto& pairs = g_drawn.strips[0];
    EXPECT_NEAR(pairs.back().bottom[0] - pairs.back().top[0], 20.0f, 1e-3f);  // start and end points of the blade
    // Across the ribbon u runs from the blade's start to its end, along it v
    // is the age, the oldest first.
    EXPECT_GT(pairs.back().vBottom, pairs.front().vBottom);
    for (const RasterStripPair& p : pairs) {
        EXPECT_FLOAT_EQ(p.uBottom, 0.0f);
        EXPECT_FLOAT_EQ(p.uTop, 1.0f);
        EXPECT_FLOAT_EQ(p.vTop, p.vBottom);
    }
    // The actor lets go of the weapon before it is deleted, so it does not keep a pointer to a
    // freed thing.
    actor->pWeapon = nullptr;
    actor->actionMode = 0;
    weapon->Delete();
}

TEST_F(ParticleTest, ABeamReachesTheSecondStopOfItsTrackInJaggedOrSineSegments)
{
    Start(KpdWriter()
              .Template("beam", "bolt").Key("size", 10).Key("lifespan", 1000).Key("birthrate", 500).Key("startsize", 6)
              .Key("turbulence", 4).Key("updaterate", 100).End()
              .Template("beam", "wave").Key("subtype", "sinus").Key("size", 10).Key("turbulence", 4).Key("frequency", 9)
              .End());
    GameThing* thing = Place(10);
    SimEmitter* e = Emitter("bolt", thing);
    Run(e, 50);
    EXPECT_EQ(e->Draw(0), 0);  // no track: nothing
    thing->aFrames = new GameFrame[2]{};
    // The beam ends at the second stop, aFrames[1], so two frames are the fewest that give it a
    // target.
    thing->numFrames = 2;
    thing->aFrames[0].position[0] = 10.0f;
    thing->aFrames[1].position[0] = 95.0f;
    thing->aFrames[1].position[1] = 50.0f;
    Run(e, 100);
    auto& beams = static_cast<SimEmitterBeam*>(e)->particles;
    // The length is measured from the thing at (10, 50) to the second stop at (95, 50). From the
    // first stop at (10, 0) it would be about 98.6 and take ten segments.
    ASSERT_EQ(beams[0].offsets.size(), 9u);  // 85 units in segments of 10, rounded up
    // Offsets are 0 at both ends, so the beam stays fixed to its start and its target while the
    // points between may stray by up to the turbulence of 4.
    EXPECT_FLOAT_EQ(beams[0].offsets.front(), 0.0f);
    EXPECT_FLOAT_EQ(beams[0].offsets.back(), 0.0f);
    for (float o : beams[0].offsets) EXPECT_LE(std::fabs(o), 4.0f);
    g_drawn.strips.clear();
    EXPECT_EQ(e->Draw(0), 9);
    ASSERT_EQ(g_drawn.strips.size(), 1u);
    const RasterStripPair& last = g_drawn.strips[0].back();
    // The two edges lie on either side of the beam's line, so their middle is the point on it,
    // here the x of the second stop.
    EXPECT_NEAR((last.bottom[0] + last.top[0]) / 2.0f, 95.0f, 1e-3f);
    // Across the beam u runs from 0 to 1; along it v grows with the distance.
    const RasterStripPair& first = g_drawn.strips[0].front();
    EXPECT_FLOAT_EQ(last.uBottom, 0.0f);
    EXPECT_FLOAT_EQ(last.uTop, 1.0f);
    EXPECT_FLOAT_EQ(last.vBottom, last.vTop);
    EXPECT_GT(last.vBottom, first.vBottom);

    // Emitter points thing->pEmitter at the new one, so e has to be put back once the wave is
    // released.
    SimEmitter* wave = Emitter("wave", thing);
    Run(wave, 100);
    const auto& w = static_cast<SimEmitterBeam*>(wave)->particles[0].offsets;
    ASSERT_GE(w.size(), 2u);
    EXPECT_NEAR(w.front(), 0.0f, 1e-4f);  // the sine's envelope is 0 at both ends
    wave->Release();  // dies out in the list
    thing->pEmitter = e;
}

TEST_F(ParticleTest, AnObjectEmitterSpawnsThingsThatExpireOrLiveOn)
{
    Start(KpdWriter()
              .Template("object", "embers").Key("template", "spark").Key("birthrate", 100).Key("lifespan", 300).End()
              .Template("object", "seeds").Key("template", "spark").Key("birthrate", 100).Key("lifespan", 0).End());
    GameThing* thing = Place(50);
    SimEmitter* e = Emitter("embers", thing);
    e->nextBirth = stdClock.gameTime;
    const uint32_t before = gameThing_numLive;
    // Five frames at one birth every 100 ms give five things. Run steps the emitter alone, so the
    // early ones are still counted although their 300 ms are over.
    Run(e, 500, 100);
    EXPECT_EQ(gameThing_numLive - before, 5u);
    uint32_t expiring = 0;
    for (GameThing* t = world.world.pWorldThings; t; t = t->pNextInWorld)
        if (t != thing && t->expireTime) ++expiring;
    EXPECT_EQ(expiring, 5u);

    GameThing* other = Place(70);
    SimEmitter* s = Emitter("seeds", other);
    s->nextBirth = stdClock.gameTime;
    Run(s, 300, 100);
    for (GameThing* t = world.world.pWorldThings; t; t = t->pNextInWorld) {
        // The world also holds the embers spawned at x = 50, so the seeds are picked out by their
        // place at x = 70.
        if (t != thing && t != other && std::fabs(t->matrix.pos.x - 70.0f) < 1e-3f) {
            EXPECT_EQ(t->expireTime, 0u);
        }
    }
    // Without its thing it finishes, and the update deletes it.
    other->Delete();
    // An object emitter finishes at the first step after its thing is gone, without waiting for
    // what it has spawned.
    EXPECT_EQ(s->Step(0.1f), 0);
}

}  // namespace
