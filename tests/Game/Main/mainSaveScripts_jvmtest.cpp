// A saved game whose chronicle has a script of its own, on a real Java
// machine: the saved GUID of the script comes back, and with it the timer and
// the capture the location's state file keeps for it; a save written before
// the GUIDs were saved still reads, and a damaged GUID section is refused.

#include <algorithm>
#include <cstdio>

#include "Game/Main/mainPlatform.h"
#include "Game/Script/script.h"

#include "mainSaveFixture.h"

namespace {

class MainSaveScripts : public MainSaveTest {
protected:
    void SetUp() override
    {
        // The machine starts in the game's data folder, where the shipped
        // class path entries are; the test scripts come as the user folder's.
        std::snprintf(mainPlatform_userDir, sizeof mainPlatform_userDir, "%s", "..\\tests\\jvm");
        ASSERT_EQ(codexMain_Startup(), 1);
        ASSERT_EQ(script_RegisterAllNatives(), 1);
        MainSaveTest::SetUp();
        if (HasFatalFailure()) return;
        KscWriter w;
        w.Location("Haven", "rooms", "a.ksd").Location("Crypt", "rooms", "b.ksd").Script("TestEvents");
        ASSERT_TRUE(tree.WriteText("Chronicles/scripted.ksc", w.text));
        mainSequence.EndRunningGame();
        // The saved location's box, a template the game keeps loaded.
        KotWriter kot;
        kot.Add("box").modifiers.push_back(KotModifier::Int(TEMPLATE_MOD_TYPE, THING_TYPE_PROP));
        const std::vector<uint8_t> b = kot.Build();
        ASSERT_NE(gameutilTemplate_LoadBuffer("box.kot", b.data(), b.size()), nullptr);
        ASSERT_EQ(mainSequence.StartChronicle("scripted.ksc"), 1);
        ASSERT_EQ(gameChronicle.numScripts, 1u);
        ASSERT_NE(gameChronicle.aScripts[0], nullptr);
    }
    void TearDown() override
    {
        mainSequence.EndRunningGame();
        codexMain_Shutdown();
        gameChronicle.Clear();
        mainPlatform_userDir[0] = 0;
        MainSaveTest::TearDown();
    }

    // A slot of the writers: the main file of this chronicle (at location 0,
    // its script named with the GUIDs given, none: a file of an older
    // program) and the first location's state holding a box (GUID 100)
    // with a timer of the script of GUID 9 and its capture of the box.
    void WriteSlot(uint32_t slot, const std::vector<uint32_t>& scriptGuids, const char* pScriptClass = "TestEvents")
    {
        SaveChronicleSection c;
        c.name = "scripted.ksc";
        for (const char* name : {"Haven", "Crypt"}) {
            SaveLocationRecord l;
            l.name = name;
            l.level = "rooms";
            l.scene = name[0] == 'H' ? "a.ksd" : "b.ksd";
            c.locations.push_back(l);
        }
        c.scripts = {pScriptClass};
        c.scriptGuids = scriptGuids;
        SaveKswFile k = saveWriter_EveryKindLocation();
        SaveKswThing crate;
        crate.guid = 100;
        crate.templateName = "box";
        crate.sector = 0;
        crate.position[0] = crate.position[1] = 30.0f;
        crate.kindSection = saveWriter_PropSection(0, 0);
        k.things = {crate};
        k.sectors[1].regionGuids.clear();
        SaveKswTimer timer;
        timer.scriptGuid = 9;
        timer.id = 3;
        timer.dueTime = 7000;
        timer.values[0] = 1.5f;
        k.timers = {timer};
        k.captures = {{100, 9, 4}};
        const std::string dir = "SaveGames/SP" + std::to_string(slot);
        ASSERT_TRUE(tree.Write(dir + "/!main.ksg", saveWriter_MainFile("Haven (00:00:05)", c, saveWriter_ClockRecord(5000), 500, 40)));
        ASSERT_TRUE(tree.Write(dir + "/location_0.ksw", saveWriter_Ksw(k)));
    }
    static int Timers(CodexScript* s, int32_t id)
    {
        int n = 0;
        for (CodexTimer* t = codexMain_pTimers; t; t = t->pNext) n += t->pCodex == s && t->id == id;
        return n;
    }
    static int Captures(GameThing* t, CodexScript* s)
    {
        int n = 0;
        for (CodexCapture* c = t ? t->pCaptures : nullptr; c; c = c->pNext) n += !c->bEnded && c->pScript == s;
        return n;
    }
};

TEST_F(MainSaveScripts, TheChroniclesScriptGetsItsSavedGuidAndWithItItsTimerAndCapture)
{
    WriteSlot(4, {9});
    mainSequence.restoreSlotRequested = 4;
    ASSERT_EQ(mainSequence.RestoreGame(), 1) << mainSave_lastError;
    CodexScript* s = gameChronicle.aScripts[0];
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->guid, 9u);
    EXPECT_EQ(codexMain_FindScript(9), s);
    EXPECT_EQ(Timers(s, 3), 1);
    EXPECT_EQ(Captures(gameThing_FindByGUID(100), s), 1);
    // A new script after the load takes none of the saved GUIDs.
    CodexScript* later = codexMain_CreateScript("TestEvents");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->guid, 40u);
    codexMain_DestroyScript(later);

    // Saved again and read back, the game keeps the GUID it was given.
    mainSequence.saveSlotRequested = 5;
    ASSERT_EQ(mainSequence.SaveGame(), 1) << mainSave_lastError;
    mainSequence.restoreSlotRequested = 5;
    ASSERT_EQ(mainSequence.RestoreGame(), 1) << mainSave_lastError;
    s = gameChronicle.aScripts[0];
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->guid, 9u);
    EXPECT_EQ(Timers(s, 3), 1);
    EXPECT_EQ(Captures(gameThing_FindByGUID(100), s), 1);
}

TEST_F(MainSaveScripts, AnOlderSaveStillReadsAndADamagedGuidSectionIsRefused)
{
    // Written before the GUIDs were: it reads, and its script has a GUID the
    // natives find it by.
    WriteSlot(4, {});
    mainSequence.restoreSlotRequested = 4;
    ASSERT_EQ(mainSequence.RestoreGame(), 1) << mainSave_lastError;
    CodexScript* s = gameChronicle.aScripts[0];
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->guid, 0u);
    EXPECT_EQ(codexMain_FindScript(s->guid), s);
    EXPECT_NE(gameThing_FindByGUID(100), nullptr);

    // A script of the game before that holds the saved GUID still gives it up.
    CodexScript* other = codexMain_CreateScript("TestEvents");
    ASSERT_NE(other, nullptr);
    WriteSlot(5, {other->guid});
    mainSequence.restoreSlotRequested = 5;
    ASSERT_EQ(mainSequence.RestoreGame(), 1) << mainSave_lastError;
    s = gameChronicle.aScripts[0];
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->guid, other->guid);
    EXPECT_EQ(codexMain_FindScript(s->guid), s);
    codexMain_DestroyScript(other);
    EXPECT_EQ(codexMain_FindScript(s->guid), s);

    // A count that is not the scripts' or a GUID of none: refused, and the
    // running game is given back.
    for (const std::vector<uint32_t>& guids : std::vector<std::vector<uint32_t>>{{9, 10}, {0}}) {
        SCOPED_TRACE(guids.size() == 2 ? "count" : "none");
        WriteSlot(6, guids);
        mainSequence.restoreSlotRequested = 6;
        EXPECT_EQ(mainSequence.RestoreGame(), 0);
        EXPECT_NE(std::string(mainSave_lastError).find("chronicle script GUIDs"), std::string::npos) << mainSave_lastError;
        ASSERT_NE(gameChronicle.aScripts[0], nullptr);
        EXPECT_EQ(codexMain_FindScript(gameChronicle.aScripts[0]->guid), gameChronicle.aScripts[0]);
        EXPECT_NE(gameThing_FindByGUID(100), nullptr);
    }
}

// A script class the class path lacks is told under the file that names it:
// the chronicle, at its line, or the saved game that was being read.
TEST_F(MainSaveScripts, AMissingScriptClassIsToldUnderTheFileThatNamesIt)
{
    mainSequence.EndRunningGame();
    KscWriter w;
    w.Location("Haven", "rooms", "a.ksd").Location("Crypt", "rooms", "b.ksd").Script("TestGoneFromTheChronicle");
    ASSERT_TRUE(tree.WriteText("Chronicles/typo.ksc", w.text));
    const auto line = 1 + std::count(w.text.begin(), w.text.begin() + static_cast<long>(w.text.find("TestGone")), '\n');
    testing::internal::CaptureStderr();
    mainSequence.StartChronicle("typo.ksc");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("typo.ksc(" + std::to_string(line) +
                       "): the chronicle's script line names the script class \"TestGoneFromTheChronicle\", which is not in the class path"),
              std::string::npos)
        << err;
    mainSequence.EndRunningGame();

    ASSERT_EQ(mainSequence.StartChronicle("scripted.ksc"), 1);
    WriteSlot(4, {9}, "TestGoneFromTheSave");
    mainSequence.restoreSlotRequested = 4;
    testing::internal::CaptureStderr();
    mainSequence.RestoreGame();
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("SP4/!main.ksg(0): the saved game names the script class \"TestGoneFromTheSave\", which is not in the class path"),
              std::string::npos)
        << err;
    EXPECT_EQ(mainSave_pReading, nullptr);
}

}  // namespace
