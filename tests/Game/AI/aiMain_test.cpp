// AI classes and the per-actor state: reading class files with their
// defaults, bounds and clamps, sharing classes by name without regard to
// case, the start modes, the trace line, targets and the first alert, and
// the switches that stop thinking.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/AI/aiFixture.h"
#include "Game/AI/aiMain.h"
#include "Game/RPG/rpgDiscipline.h"
#include "support/kddWriter.h"

namespace {

// Parses the writer's text without a file name. The caller owns the result and hands it to a
// ClassPtr.
AIClass* Read(const AiClassWriter& w) { return aiMain_LoadClassText(w.text.data(), w.text.size()); }

// Frees a class that was read straight from text.
struct Freed {
    void operator()(AIClass* c) const
    {
        if (!c) return;
        // No actor holds such a class, so the count is set to one by hand; the Release that
        // follows is then the last and frees it.
        c->refCount = 1;
        AIClass::Release(c);
    }
};
using ClassPtr = std::unique_ptr<AIClass, Freed>;

// An empty class file gives these values. Times are held in milliseconds, so 2000 is two seconds.
// The refusal test further down expects the same defaults wherever a line is turned away.
TEST(AiClassFile, MissingKeysKeepTheirDefaults)
{
    ClassPtr c(Read(AiClassWriter()));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->attackRate, 2000u);
    EXPECT_FLOAT_EQ(c->attackAlt, 0.5f);
    EXPECT_EQ(c->moveRate, 2000u);
    EXPECT_FLOAT_EQ(c->chaseDist, 200.0f);
    EXPECT_FLOAT_EQ(c->searchDist, 1000.0f);
    EXPECT_FLOAT_EQ(c->breakDist, 500.0f);
    EXPECT_EQ(c->interestNum, -1);
    EXPECT_EQ(c->discBuffRate, 20000u);
    EXPECT_EQ(c->discFeedRate, 12000u);
    EXPECT_FLOAT_EQ(c->veryLowHealth, 0.3f);
    EXPECT_FLOAT_EQ(c->lowHealth, 0.15f);
    EXPECT_FLOAT_EQ(c->highDamage, 0.2f);
    EXPECT_EQ(c->feedDuration, 5000u);
    EXPECT_EQ(c->numDisciplines, 0u);
}

TEST(AiClassFile, ValuesAreReadByTheirKindAndBounded)
{
    struct Case {
        const char* line;
        // Returns double so that one table can check times, whole numbers, flags, fractions and
        // distances alike.
        std::function<double(const AIClass&)> field;
        double expected;
    };
    // Times are written in seconds and cut to whole milliseconds: 1.25 gives 1250, and 0.0005 is
    // half a millisecond and gives 0. The largest, 1000000 s, is 1,000,000,000 ms and still fits
    // 32 bits. Flags are hexadecimal with or without the prefix, so 1010 means 0x1010, while whole
    // numbers are decimal and lose their fraction. Fractions outside 0 to 1 are pulled to the
    // nearer end, not refused.
    const Case cases[] = {
        {"attackRate 1.25", [](const AIClass& c) { return c.attackRate; }, 1250},
        {"attackRate 0.0005", [](const AIClass& c) { return c.attackRate; }, 0},
        {"ATTACKRATE 3", [](const AIClass& c) { return c.attackRate; }, 3000},
        {"lowhealth 1.5", [](const AIClass& c) { return c.lowHealth; }, 1.0},
        {"lowhealth -2", [](const AIClass& c) { return c.lowHealth; }, 0.0},
        {"mindflags 1010", [](const AIClass& c) { return c.mindFlags; }, 0x1010},
        {"attackFlags\t0x1", [](const AIClass& c) { return c.attackFlags; }, 1},
        {"behaviorClass 3", [](const AIClass& c) { return c.behaviorClass; }, 3},
        {"interestNum 3.7", [](const AIClass& c) { return c.interestNum; }, 3},
        {"searchDist 640.5", [](const AIClass& c) { return c.searchDist; }, 640.5},
        {"discFeedPercent 0.25", [](const AIClass& c) { return c.discFeedPercent; }, 0.25},
        {"feedDuration 2", [](const AIClass& c) { return c.feedDuration; }, 2000},
        {"attackRate 1000000", [](const AIClass& c) { return c.attackRate; }, 1.0e9},
        {"searchStyle 010", [](const AIClass& c) { return c.searchStyle; }, 10},  // decimal, not octal
        {"mindflags 0X1f", [](const AIClass& c) { return c.mindFlags; }, 0x1f},
        {"breakDist 1000000", [](const AIClass& c) { return c.breakDist; }, AICLASS_MAXDISTANCE},
        {"interestNum -1", [](const AIClass& c) { return c.interestNum; }, -1},
        // Comments change nothing.
        {"; attackRate 9", [](const AIClass& c) { return c.attackRate; }, 2000},
        {"#attackRate 9", [](const AIClass& c) { return c.attackRate; }, 2000},
        {"//attackRate 9", [](const AIClass& c) { return c.attackRate; }, 2000},
    };
    for (const Case& k : cases) {
        AiClassWriter w;
        // Each case gets a class of its own, so a value cannot come from an earlier line.
        w.Line(k.line);
        ClassPtr c(Read(w));
        ASSERT_TRUE(c) << k.line;
        // The tolerance covers floats widened to double, where a value such as 0.15 is not exact.
        EXPECT_NEAR(k.field(*c), k.expected, 1e-4) << k.line;
    }
}

TEST(AiClassFile, HostileLinesAreRefusedWithTheirLineAndTheRestReads)
{
    // Each line refused leaves its value as it was (here the default), is
    // told with the file's name and its line, and the lines after it read.
    const std::string longValue(70, '1');
    struct Case {
        std::string line;
        const char* why;  // null: the line is kept
        std::function<double(const AIClass&)> field;
        double expected;
    };
    // The numbers sit close to their limits: 2147483648 is one more than a signed 32-bit word
    // holds, 123456789 has nine hexadecimal digits where eight fit, and 1000000.5 is half a second
    // too long. Unlike fractions, times and distances out of range are refused, not clamped. The
    // last two rows are good lines placed after the bad ones, to show that reading goes on.
    const Case cases[] = {
        {"behaviorClass 0x1", "a value that is not a decimal whole number",
         [](const AIClass& c) { return c.behaviorClass; }, 0},
        {"attackRate 0x10", "a time that is not a decimal number of seconds",
         [](const AIClass& c) { return c.attackRate; }, 2000},
        {"attackFlags 0x1g", "flags that are not a hexadecimal 32-bit word",
         [](const AIClass& c) { return c.attackFlags; }, 0},
        {"moveFlags 123456789", "flags that are not a hexadecimal 32-bit word",
         [](const AIClass& c) { return c.moveFlags; }, 0},
        {"moveType 2147483648", "a value that is not a decimal whole number",
         [](const AIClass& c) { return c.moveType; }, 0},
        {"moveRate 1000000.5", "a time outside 0 to 1000000 seconds", [](const AIClass& c) { return c.moveRate; },
         2000},
        {"chaseRate 1e30", "a time outside 0 to 1000000 seconds", [](const AIClass& c) { return c.chaseRate; }, 2000},
        {"searchRate -4", "a time outside 0 to 1000000 seconds", [](const AIClass& c) { return c.searchRate; }, 1000},
        {"wakeupDelay nan", "a time that is not a decimal number of seconds",
         [](const AIClass& c) { return c.wakeupDelay; }, 0},
        {"lowblood NaN", "a fraction that is not a decimal number", [](const AIClass& c) { return c.lowBlood; }, 0.3},
        {"lowhealth junk", "a fraction that is not a decimal number", [](const AIClass& c) { return c.lowHealth; },
         0.15},
        {"searchDist inf", "a distance that is not a decimal number", [](const AIClass& c) { return c.searchDist; },
         1000},
        {"chaseDist -10", "a distance outside 0 to 1000000", [](const AIClass& c) { return c.chaseDist; }, 200},
        {"interestNum -5", "an interest number outside -1 to 1000000",
         [](const AIClass& c) { return c.interestNum; }, -1},
        {"discBuffRate " + longValue, "a value longer than 63 characters",
         [](const AIClass& c) { return c.discBuffRate; }, 20000},
        {"itemHealRate", "a key without a value", [](const AIClass& c) { return c.itemHealRate; }, 2000},
        {"attackSpeed 9", "a key the class file does not have", [](const AIClass& c) { return c.attackRate; }, 2000},
        // A file of bare carriage-return line ends reads as one line.
        {"discHealRate 1\rdiscDamageRate 2", "a carriage return inside the line",
         [](const AIClass& c) { return c.discHealRate; }, 2000},
        {"discDamageRate 3\r", nullptr, [](const AIClass& c) { return c.discDamageRate; }, 3000},
        {"feedDuration 2", nullptr, [](const AIClass& c) { return c.feedDuration; }, 2000},
    };
    // The cases share one text, so a refused line that upset the reader would also spoil the rows
    // after it.
    AiClassWriter w;
    std::vector<int> lineOf;
    for (const Case& k : cases) {
        w.Line(k.line);
        // The newlines counted so far give the number of the line just added, including whatever
        // the writer put ahead of it. A bare carriage return is not counted, which matches the
        // reader taking that row as one line.
        lineOf.push_back(static_cast<int>(std::count(w.text.begin(), w.text.end(), '\n')));
    }
    testing::internal::CaptureStderr();
    // The name given here is the one the messages must begin with.
    ClassPtr c(aiMain_LoadClassText(w.text.data(), w.text.size(), "hostile"));
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(c);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        // For a kept line this is just the name and line number, so a complaint of whatever kind
        // about that line would be found.
        const std::string told = "hostile(" + std::to_string(lineOf[i]) + "): " + (k.why ? k.why : "");
        // One comparison covers both directions: a refused line must be reported with its reason,
        // and a kept line must not be reported.
        EXPECT_EQ(err.find(told) != std::string::npos, k.why != nullptr) << k.line << "\n" << err;
        EXPECT_NEAR(k.field(*c), k.expected, 1e-4) << k.line;
    }
}

// moveRate is given twice and the later value stands: 0.25 s gives 250 ms. The carriage return
// before each newline must not end up in the value.
TEST(AiClassFile, TheLastValueCountsAndCrlfLinesReadAlike)
{
    AiClassWriter w;
    // Set before the first line is added, because the text is built as the calls are made.
    w.crlf = true;
    w.Seconds("moveRate", 1.0).Seconds("moveRate", 0.25).Number("verylowhealth", 0.4);
    ClassPtr c(Read(w));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->moveRate, 250u);
    EXPECT_FLOAT_EQ(c->veryLowHealth, 0.4f);
}

// A class file names its disciplines, and those names are looked up in the discipline table, so
// the table has to be loaded before a class is read.
class AiClassDisciplines : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(rpgDiscipline_Startup(), 1);
        // Groups go in before the entries, which name the group they belong to.
        const std::string groups = KdgWriter().Add({"presence"}).text;
        rpgDiscipline_LoadGroupsText(groups.data(), groups.size());
        KddWriter d;
        for (const char* name : {"awe", "cloak"}) {
            KddRow r;
            r.name = name;
            r.group = "presence";
            d.Add(r);
        }
        // The loader returns the number of entries it took, so 2 means both rows were accepted.
        ASSERT_EQ(rpgDiscipline_LoadEntriesText(d.text.data(), d.text.size()), 2);
    }
    void TearDown() override { rpgDiscipline_Shutdown(); }
};

// Checks what ends up in a class's discipline list: levels held to 0 to 4, bad lines left out, and
// a limit on the length.
TEST_F(AiClassDisciplines, LevelsAreClampedUnknownNamesSkippedAndTheListBounded)
{
    AiClassWriter w;
    w.Discipline("Awe", 7).Discipline("cloak", -3).Discipline("nosuch", 2).Discipline("cloak");
    // A level that is no decimal number refuses the line.
    w.Line("discipline awe 0x2").Line("discipline awe two");
    testing::internal::CaptureStderr();
    ClassPtr c(aiMain_LoadClassText(w.text.data(), w.text.size(), "minds"));
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(c);
    EXPECT_NE(err.find("minds(4): a discipline the discipline table does not have, refused"), std::string::npos) << err;
    EXPECT_NE(err.find("minds(6): a value that is not a decimal whole number, refused"), std::string::npos) << err;
    EXPECT_NE(err.find("minds(7): a value that is not a decimal whole number, refused"), std::string::npos) << err;
    // Three of the six lines stay: awe, cloak and cloak again. A repeated name takes an entry of
    // its own, and the list keeps the order of the file.
    ASSERT_EQ(c->numDisciplines, 3u);
    // The entry comes from the table, so the name is the table's "awe" although the file says
    // "Awe".
    EXPECT_STREQ(c->aDisciplines[0].pEntry->name, "awe");
    // Level 7 is cut to 4. Below, -3 is raised to 0, and a line without a level also gives 0.
    EXPECT_EQ(c->aDisciplines[0].level, 4);
    EXPECT_EQ(c->aDisciplines[1].level, 0);
    EXPECT_EQ(c->aDisciplines[2].level, 0);

    AiClassWriter many;
    // Six more than the list holds. The levels run from 0 to 4, all in range, so the length is the
    // one thing wrong.
    for (int i = 0; i < 70; ++i) many.Discipline("awe", i % 5);
    testing::internal::CaptureStderr();
    ClassPtr d(Read(many));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("more than 64 disciplines in the class"), std::string::npos);
    ASSERT_TRUE(d);
    // Going over the limit costs the extra lines but not the class: the first 64 stay.
    EXPECT_EQ(d->numDisciplines, AICLASS_MAXDISCIPLINES);
}

// Runs the class table with files held in memory and no level or actors, so the reference counts
// come from the tests alone.
class AiClasses : public testing::Test {
protected:
    void SetUp() override
    {
        stdFile_Startup();
        ASSERT_EQ(aiMain_Startup(), 1);
    }
    void TearDown() override
    {
        // The AI stops before the memory files are cleared and the file layer it reads through is
        // shut down.
        aiMain_Shutdown();
        platFile_ClearMemoryFiles();
        stdFile_Shutdown();
    }
};

// Each successful aiMain_GetClass adds a reference that the caller must give back with Release.
// Two spellings of a name lead to one object with a count of two.
TEST_F(AiClasses, NamesShareOneClassWithoutRegardToCase)
{
    const AiClassWriter w = AiClassWriter::Brute();
    platFile_AddMemoryFile("Misc/AI/brute", w.text.data(), w.text.size());
    AIClass* a = aiMain_GetClass("BRUTE");
    AIClass* b = aiMain_GetClass("brute");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->refCount, 2u);
    // The stored name is lower case although "BRUTE" was the first spelling asked for.
    EXPECT_STREQ(a->name, "brute");
    EXPECT_EQ(a->attackRate, 1000u);
    EXPECT_EQ(aiMain_CountClasses(), 1u);
    AIClass::Release(a);
    EXPECT_EQ(aiMain_CountClasses(), 1u);
    AIClass::Release(b);
    // With the last reference gone the class has left the table, so neither a nor b may be used
    // after this.
    EXPECT_EQ(aiMain_CountClasses(), 0u);
    // Read again from the file once the last holder let go.
    AIClass* c = aiMain_GetClass("Brute");
    ASSERT_NE(c, nullptr);
    // A count of one shows that nothing was carried over from the earlier holders.
    EXPECT_EQ(c->refCount, 1u);
    AIClass::Release(c);
}

TEST_F(AiClasses, MissingFilesAndPathNamesGiveNoClass)
{
    const AiClassWriter w;
    // Files are placed where "sub/x" and "../x" would lead if the names were joined to the folder.
    // The null results below then mean that the name was refused, not merely that no file was
    // there.
    platFile_AddMemoryFile("Misc/AI/sub/x", w.text.data(), w.text.size());
    platFile_AddMemoryFile("Misc/x", w.text.data(), w.text.size());
    for (const char* name : {"nosuch", "sub/x", "sub\\x", "../x", "..\\x", "", "c:x"})
        EXPECT_EQ(aiMain_GetClass(name), nullptr) << name;
    // A failed lookup must not leave an empty entry behind in the table.
    EXPECT_EQ(aiMain_CountClasses(), 0u);
}

// The calls that set and clear flags return the flags as they were before the change, which is how
// the steps below can be checked one by one.
TEST_F(AiClasses, ShutdownClearsTheSwitchesAndAStartAfterItIsFresh)
{
    aiMain_SetTrace(1);
    EXPECT_EQ(aiMain_SetMainFlags(AIMAIN_NOHUNT), AIMAIN_TRACE);
    aiMain_Disable();
    aiMain_STDisable();
    // The value returned still has the hunting flag that this call clears. The two enabling calls
    // then take off one flag each, and the trace flag is left.
    EXPECT_EQ(aiMain_ClearMainFlags(AIMAIN_NOHUNT), AIMAIN_TRACE | AIMAIN_NOHUNT | AIMAIN_DISABLED | AIMAIN_STDISABLED);
    aiMain_Enable();
    aiMain_STEnable();
    EXPECT_EQ(aiMain_GetMainFlags(), AIMAIN_TRACE);
    EXPECT_EQ(aiMain_Shutdown(), 1);
    // A second shutdown does nothing and says so with 0.
    EXPECT_EQ(aiMain_Shutdown(), 0);
    EXPECT_EQ(aiMain_GetMainFlags(), 0u);
    // TearDown shuts this second start down.
    EXPECT_EQ(aiMain_Startup(), 1);
    EXPECT_EQ(aiMain_CountClasses(), 0u);
}

TEST(AiModes, EveryModeHasANameForTheTrace)
{
    EXPECT_STREQ(aiMain_GetModeName(AIMODE_NONE), "none");
    EXPECT_STREQ(aiMain_GetModeName(AIMODE_POSSESSING), "posessing");
    EXPECT_STREQ(aiMain_GetModeName(AIMODE_PURSUE), "pursue");
    // A number without a mode still gives a printable name, so the trace line needs no check of
    // its own.
    EXPECT_STREQ(aiMain_GetModeName(99), "unknown");
}

// ---------------------------------------------------------------------------
// States of actors in the sample level.

class AiStates : public AiTest {};

// The start mode comes from behaviorClass: 1 wanders, 2 searches for enemies, 3 flies and 4 does
// nothing. A player starts in PARTY whatever its class says, which is why the hero is given the
// "idle" class here.
TEST_F(AiStates, StartModesFollowTheKindAndTheBehaviorClass)
{
    PutClass("idle", AiClassWriter().Int("behaviorClass", 4));
    PutClass("flier", AiClassWriter().Int("behaviorClass", 3));
    PutClass("two", AiClassWriter().Int("behaviorClass", 2));
    Cast("two", "idle");
    Templates({{"bat", {{"type", "0"}, {"ACTOR_AI", "Flier"}}}, {"sitter", {{"type", "0"}, {"ACTOR_AI", "IDLE"}}}});
    // Switched on before the actors are placed, since the change from "none" to the start mode is
    // printed as they are created.
    aiMain_SetTrace(1);
    GameActor* hero = Put("hero", 40, 128);
    GameActor* foe = Put("foe", 200, 128);
    GameActor* bat = Put("bat", 100, 60);
    GameActor* walker = Put("walker", 100, 200);
    GameActor* sitter = Put("sitter", 150, 200);
    ASSERT_TRUE(hero && foe && bat && walker && sitter);
    ASSERT_TRUE(hero->pAIState && foe->pAIState);
    EXPECT_EQ(hero->pAIState->mode, AIMODE_PARTY);  // a player, whatever its class says
    EXPECT_EQ(foe->pAIState->mode, AIMODE_ENEMYSEARCH);
    EXPECT_EQ(foe->pAIState->defaultMode, AIMODE_ENEMYSEARCH);
    EXPECT_EQ(bat->pAIState->mode, AIMODE_PEDFLY);
    EXPECT_EQ(walker->pAIState->mode, AIMODE_PEDWANDER);
    EXPECT_EQ(sitter->pAIState->mode, AIMODE_DONOTHING);
    EXPECT_EQ(sitter->pAIClass, hero->pAIClass);  // "IDLE" and "idle" are one class
    // The two holders are the hero and the sitter.
    EXPECT_EQ(hero->pAIClass->refCount, 2u);
    const std::vector<std::string> lines = Printed();
    ASSERT_FALSE(lines.empty());
    // Looked for anywhere in the list, because the other actors print their start modes as well.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "AI 'foe' [" + std::to_string(foe->GetGUID()) + "] changed mode: 'none' to 'enemysearch'."),
              lines.end());
    foe->pAIState->SetMode(AIMODE_PURSUE, 0);
    EXPECT_EQ(Printed().back(),
              "AI 'foe' [" + std::to_string(foe->GetGUID()) + "] changed mode: 'enemysearch' to 'pursue'.");
    // Changing the mode leaves the default mode as it was set at the start.
    EXPECT_EQ(foe->pAIState->defaultMode, AIMODE_ENEMYSEARCH);
    EXPECT_TRUE(foe->AIIsOutOfControl() == false);
    // Fear counts as being out of control, while pursuit, checked just above, does not.
    foe->pAIState->SetMode(AIMODE_AFRAID, 0);
    EXPECT_TRUE(foe->AIIsAfraid());
    EXPECT_TRUE(foe->AIIsOutOfControl());
}

TEST_F(AiStates, ADeadTargetIsNotKeptButStillWakesTheActor)
{
    PutClass("brute", AiClassWriter::Brute());
    Cast("brute");
    GameActor* foe = Put("foe", 200, 128);
    GameActor* other = Put("foe", 220, 60);
    ASSERT_TRUE(foe && other);
    // Killed before it is offered as a target, so SetTarget sees a dead actor from the first call.
    other->Kill(nullptr, 0, 0, 100.0f, 0);
    AIState* s = foe->pAIState;
    EXPECT_FALSE(s->flags & AISTATE_ALERTED);
    s->SetTarget(other, 0);
    EXPECT_EQ(s->target, 0u);
    // The alert does not depend on the target being kept: the first attempt sets the flag and
    // sends "awaken" once.
    EXPECT_TRUE(s->flags & AISTATE_ALERTED);
    EXPECT_EQ(heard.Count("awaken"), 1);
    // Clearing the target does not clear the alert, so the next attempt is not a first one again.
    s->SetTarget(nullptr, 0);
    s->SetTarget(other, 0);
    EXPECT_EQ(heard.Count("awaken"), 1);  // later targets do not wake it again
    s->SetTarget(foe, 0);                 // itself: nothing changes
    EXPECT_EQ(s->target, 0u);
}

// Tries the holds one after another on the same pair, then lifts the last and lets the foe find
// the hero. That final step shows that the earlier zero targets came from the holds and not from
// distance or teams.
TEST_F(AiStates, SwitchesAndAHeldWorldStopTheThinkButNotTheActorsNoticing)
{
    PutClass("brute", AiClassWriter::Brute());
    Cast("brute");
    GameActor* hero = Put("hero", 60, 128);
    GameActor* foe = Put("foe", 200, 128);
    ASSERT_TRUE(hero && foe);
    // With the hero under control, its own AI does not think and so does not disturb the scene.
    simControl_pCurrentControl = hero;
    // Each switch is tried alone, since either one has to be enough to stop the search.
    for (uint32_t bit : {AIMAIN_DISABLED, AIMAIN_STDISABLED}) {
        aiMain_SetMainFlags(bit);
        Frames(20);
        EXPECT_EQ(foe->pAIState->mode, AIMODE_ENEMYSEARCH) << bit;
        EXPECT_EQ(foe->pAIState->target, 0u);
        aiMain_ClearMainFlags(bit);
    }
    // A world whose scripts hold its AI keeps its fighters from searching.
    ASSERT_NE(foe->pWorld, nullptr);
    // This hold belongs to the world the foe is in and not to the AI's global flags, so it is set
    // and lifted separately.
    foe->pWorld->state |= 0x2;
    Frames(20);
    EXPECT_EQ(foe->pAIState->target, 0u);
    foe->pWorld->state &= ~0x2u;
    aiMain_SetMainFlags(AIMAIN_NOHUNT);
    Frames(20);
    EXPECT_EQ(foe->pAIState->target, 0u);
    aiMain_ClearMainFlags(AIMAIN_NOHUNT);
    // About 1.3 s, twice the time given to each hold.
    Frames(40);
    EXPECT_EQ(foe->pAIState->target, hero->GetGUID());
    EXPECT_EQ(foe->pAIState->mode, AIMODE_ENEMY);
}

// Control by the player normally keeps an actor's AI from thinking, but a forced mode such as fear
// overrides that.
TEST_F(AiStates, TheControlledActorThinksOnlyWhenItsModeIsForced)
{
    PutClass("brute", AiClassWriter::Brute());
    Cast("brute", "brute");
    GameActor* hero = Put("hero", 60, 128);
    GameActor* foe = Put("foe", 200, 128);
    ASSERT_TRUE(hero && foe);
    simControl_pCurrentControl = foe;
    // The same places and the same number of frames in which the foe found the hero in the test
    // above; being controlled is what makes the difference.
    Frames(40);
    EXPECT_EQ(foe->pAIState->target, 0u);
    ASSERT_TRUE(foe->pAIState->EnterAfraid(hero, 0));
    // Measured after fear has been entered but before a frame has run, so a larger distance later
    // comes from the foe's own running.
    const float before = Dist(foe, hero);
    Frames(60);
    EXPECT_GT(Dist(foe, hero), before);  // afraid: it runs although it is controlled
}

}  // namespace
