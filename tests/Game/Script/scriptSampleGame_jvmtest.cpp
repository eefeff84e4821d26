// Every native of the script classes called in the running sample chronicle
// (the hall loaded, its camera, status bar, party and scripts live on a real
// Java machine) with what a script should never pass: none throws or brings
// the game down, and the game's frames go on after it.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Game/AI/aiMain.h"
#include "Game/Codex/codexMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameContainer.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiCharacter.h"
#include "Game/UI/cuiStatusBar.h"
#include "Game/UI/cuiSubtitle.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdIni.h"
#include "support/recordDriverControl.h"
#include "support/sampleData.h"
#include "support/sampleGameTest.h"
#include "support/testGame.h"
#include "support/testSandbox.h"
#include "support/testTempDir.h"

namespace {

// A test class, found on the class path or, when this process's machine was
// made without it, handed to the machine's own class loader, which knows the
// interface classes.
jclass TestClass(JNIEnv* env, const char* name)
{
    if (jclass c = env->FindClass(name)) return c;
    env->ExceptionClear();
    std::vector<uint8_t> bytes;
    const std::string path = std::string(CORVANE_BINARY_DIR "/tests/jvm/codex/") + name + ".class";
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    if (bytes.empty()) return nullptr;
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jmethodID get = env->GetStaticMethodID(loaderClass, "getSystemClassLoader", "()Ljava/lang/ClassLoader;");
    jobject loader = env->CallStaticObjectMethod(loaderClass, get);
    return env->DefineClass(name, loader, reinterpret_cast<const jbyte*>(bytes.data()),
                            static_cast<jsize>(bytes.size()));
}

// The sample chronicle started in this process with its scripts.
class SampleGameNatives : public SampleGameTest {
protected:
    void SetUp() override
    {
        SampleGameTest::SetUp();
        if (HasFatalFailure()) return;
        hall = gameChronicle.GetWorld(0);
        ASSERT_NE(hall, nullptr);
        ASSERT_NE(rpgParty.pCurrent, nullptr);
    }
    void TearDown() override
    {
        SampleGameTest::TearDown();
        // The game's clock and the AI's switches outlive the game: what the
        // calls set in them is given back for the tests after.
        stdClock = clock;
        aiMain_dwMainFlags = aiFlags;
    }
    // The first thing of a kind in the hall, other than the party's lead.
    GameThing* First(uint32_t type) const
    {
        for (GameThing* t = hall->pWorldThings; t; t = t->pNextInWorld)
            if (t->GetType() == type && t != rpgParty.pCurrent && !t->IsDestroyed()) return t;
        return nullptr;
    }
    // The first thing of the hall with a particle emitter (the torch's fire).
    uint32_t EmitterGuid() const
    {
        for (GameThing* t = hall->pWorldThings; t; t = t->pNextInWorld)
            if (t->pEmitter) return t->GetGUID();
        return 0;
    }
    uint32_t FirstGuid(uint32_t type) const
    {
        const GameThing* t = First(type);
        return t ? t->GetGUID() : 0;
    }

    const StdClock clock = stdClock;
    const uint32_t aiFlags = aiMain_dwMainFlags;
    GameWorld* hall = nullptr;
};

TEST_F(SampleGameNatives, EveryNativeRefusesBadArgumentsInTheRunningGame)
{
    JNIEnv* env = codexMain_pJavaEnv;
    jclass sweeper = TestClass(env, "TestBadArguments");
    ASSERT_NE(sweeper, nullptr);
    jmethodID sweep = env->GetStaticMethodID(sweeper, "sweep", "(ILjava/lang/String;)Ljava/lang/String;");
    ASSERT_NE(sweep, nullptr);
    struct Case { const char* cls; uint32_t guid; };
    const Case cases[] = {
        {"Codex", 0},           {"CodexConsole", 0},     {"CodexSystem", 0},
        {"CodexSequence", 0},   {"CodexCamera", 0},      {"CodexSound", 0},
        {"CodexQuest", 0},      {"CodexCollision", 0},   {"CodexWorld", 12345678},
        {"CodexSector", 0},     {"CodexThing", FirstGuid(THING_TYPE_PROP)},
        {"CodexActor", FirstGuid(THING_TYPE_ACTOR)},     {"CodexItem", FirstGuid(THING_TYPE_ITEM)},
        {"CodexProp", FirstGuid(THING_TYPE_PROP)},       {"CodexRegion", FirstGuid(THING_TYPE_REGION)},
        {"CodexProjectile", FirstGuid(THING_TYPE_PROJECTILE)},
        {"CodexPlayer", rpgParty.pCurrent->GetGUID()},
        {"CodexThing", EmitterGuid()},
    };
    for (const Case& c : cases) {
        jstring name = env->NewStringUTF(c.cls);
        auto answer = static_cast<jstring>(env->CallStaticObjectMethod(sweeper, sweep, static_cast<jint>(c.guid), name));
        ASSERT_FALSE(env->ExceptionCheck()) << c.cls;
        char out[1024];
        codexMain_CopyString(env, answer, out, sizeof out);
        env->DeleteLocalRef(answer);
        env->DeleteLocalRef(name);
        const std::string text = out;
        const size_t bar = text.find('|');
        ASSERT_NE(bar, std::string::npos) << c.cls << ": " << text;
        EXPECT_NE(text.substr(0, bar), "0") << c.cls;
        EXPECT_EQ(text.substr(bar + 1), "0") << c.cls << " on " << c.guid;
    }
    // What the calls asked of the game (a jump, a save, a new scene) is
    // carried out by the frames that follow, which go on.
    for (int i = 0; i < 10; ++i) mainSequence.Frame(0);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
    env->DeleteLocalRef(sweeper);
}

// The item flag 0x2 changes what an item's rollover tells, so a script that
// sets or clears it has the rollover shown again; other bits leave it.
TEST_F(SampleGameNatives, AnItemsPriceFlagShowsItsRolloverAgain)
{
    GameThing* item = First(THING_TYPE_ITEM);
    if (!item) item = rpgParty.pCurrent->pInventory;
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(pStatusBar && pStatusBar->pDescription0);
    UiTextBox* box = pStatusBar->pDescription0;
    cui_pRolloverThing = item;
    auto shown = [&] { return box->GetItem(0) && box->GetItem(0)->pText ? std::string(box->GetItem(0)->pText) : ""; };
    JNIEnv* env = codexMain_pJavaEnv;
    jclass c = env->FindClass("CodexItem");
    jmethodID make = env->GetMethodID(c, "<init>", "(I)V");
    jobject o = env->NewObject(c, make, static_cast<jint>(item->GetGUID()));
    jmethodID set = env->GetMethodID(c, "SetItemFlags", "(I)I");
    jmethodID clear = env->GetMethodID(c, "ClearItemFlags", "(I)I");
    ASSERT_TRUE(o && set && clear);
    for (jmethodID m : {set, clear}) {
        box->Clear();
        box->AddText("stale", 0);
        env->CallIntMethod(o, m, 0x4);
        EXPECT_EQ(shown(), "stale");
        env->CallIntMethod(o, m, 0x2);
        EXPECT_NE(shown(), "stale");
        EXPECT_NE(shown(), "");
    }
    cui_pRolloverThing = nullptr;
    env->DeleteLocalRef(o);
    env->DeleteLocalRef(c);
}

// A script that renames the current player or changes the controlled
// actor's clan has the character pane show it at once.
TEST_F(SampleGameNatives, TheCharacterPaneShowsANameOrClanAScriptGives)
{
    GamePlayer* lead = rpgParty.pCurrent;
    ASSERT_EQ(GetCurrentControl(), lead);
    cuiChar_Open();
    ASSERT_TRUE(cuiChar_IsOpen() && cuiChar_pMenu);
    auto text = [](const char* box) {
        UiTextBox* b = cuiChar_pMenu->FindTextBox(box);
        UiTextItem* i = b ? b->GetItem(0) : nullptr;
        return i && i->pText ? std::string(i->pText) : std::string();
    };
    const std::string clan = text("charClan");
    JNIEnv* env = codexMain_pJavaEnv;
    jclass c = env->FindClass("CodexPlayer");
    jobject o = env->NewObject(c, env->GetMethodID(c, "<init>", "(I)V"), static_cast<jint>(lead->GetGUID()));
    jstring name = env->NewStringUTF("Mira");
    jstring other = env->NewStringUTF("human");
    ASSERT_TRUE(env->CallBooleanMethod(o, env->GetMethodID(c, "SetPlayerName", "(Ljava/lang/String;)Z"), name));
    EXPECT_EQ(text("charName"), "Mira");
    ASSERT_TRUE(env->CallBooleanMethod(o, env->GetMethodID(c, "SetActorClan", "(Ljava/lang/String;)Z"), other));
    EXPECT_NE(text("charClan"), clan);
    cuiChar_Close();
    env->DeleteLocalRef(other);
    env->DeleteLocalRef(name);
    env->DeleteLocalRef(o);
    env->DeleteLocalRef(c);
}

// A modder's script that calls natives on things that are gone, with GUIDs
// of nothing, missing names and numbers out of range, in the running game:
// each call is refused with its failure value (the script's table of rows
// names every row that answered otherwise), no assertion fires and the
// frames go on.
TEST_F(SampleGameNatives, AModdersBadCallsAreRefusedWithTheirFailureValues)
{
    GamePlayer* lead = rpgParty.pCurrent;
    GameThing* carried = lead->pInventory;
    ASSERT_NE(carried, nullptr);
    const uint32_t item = FirstGuid(THING_TYPE_ITEM) ? FirstGuid(THING_TYPE_ITEM) : FirstGuid(THING_TYPE_WEAPON);
    CodexScript* script = gameChronicle.numScripts ? gameChronicle.aScripts[0] : nullptr;
    ASSERT_TRUE(item && FirstGuid(THING_TYPE_ACTOR) && FirstGuid(THING_TYPE_PROP) && script);
    char named[256];
    std::snprintf(named, sizeof named, "player=%u actor=%u item=%u carried=%u prop=%u script=%u world=12345678",
                  lead->GetGUID(), FirstGuid(THING_TYPE_ACTOR), item, carried->GetGUID(), FirstGuid(THING_TYPE_PROP),
                  script->guid);
    JNIEnv* env = codexMain_pJavaEnv;
    jclass modder = TestClass(env, "TestModderScript");
    ASSERT_NE(modder, nullptr);
    jmethodID run = env->GetStaticMethodID(modder, "run", "(Ljava/lang/String;)Ljava/lang/String;");
    ASSERT_NE(run, nullptr);
    jstring words = env->NewStringUTF(named);
    auto answer = static_cast<jstring>(env->CallStaticObjectMethod(modder, run, words));
    ASSERT_FALSE(env->ExceptionCheck());
    const char* text = env->GetStringUTFChars(answer, nullptr);
    const std::string wrong = text ? text : "no answer";
    env->ReleaseStringUTFChars(answer, text);
    EXPECT_EQ(wrong, "");
    EXPECT_EQ(stdDebug_nAssertions, 0u);
    for (int i = 0; i < 10; ++i) mainSequence.Frame(0);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
    env->DeleteLocalRef(answer);
    env->DeleteLocalRef(words);
    env->DeleteLocalRef(modder);
}

// A thing that only a free-standing script captured: the script hears it
// go (with its capture's argument) though the thing has no script of its
// own, and what the script does with the thing while it goes (attaching
// another to it, the camera on it, a new capture, a light, a track, a
// trigger) leaves nothing pointing at it once it is freed.
TEST_F(SampleGameNatives, AThingsCapturingScriptHearsItGoAndKeepsNothingOfIt)
{
    GameThing* watched = nullptr;
    GameThing* other = nullptr;
    for (GameThing* t = hall->pWorldThings; t; t = t->pNextInWorld) {
        if (t->GetType() != THING_TYPE_PROP || t->pCodex || t->pAttachedTo || t->pFirstAttachment) continue;
        if (!watched) watched = t;
        else if (!other) other = t;
    }
    ASSERT_TRUE(watched && other);
    const uint32_t guid = watched->GetGUID();
    JNIEnv* env = codexMain_pJavaEnv;
    jclass c = TestClass(env, "TestModderEvents");
    ASSERT_NE(c, nullptr);
    jmethodID watch = env->GetStaticMethodID(c, "watch", "(II)I");
    jmethodID heard = env->GetStaticMethodID(c, "heard", "(I)Ljava/lang/String;");
    ASSERT_TRUE(watch && heard);
    const jint script = env->CallStaticIntMethod(c, watch, static_cast<jint>(guid), static_cast<jint>(other->GetGUID()));
    ASSERT_NE(script, 0);
    watched->Destroy(0);
    for (int i = 0; i < 5; ++i) mainSequence.Frame(0);
    ASSERT_EQ(gameThing_FindByGUID(guid), nullptr);
    auto answer = static_cast<jstring>(env->CallStaticObjectMethod(c, heard, 0));
    ASSERT_FALSE(env->ExceptionCheck());
    char text[512];
    codexMain_CopyString(env, answer, text, sizeof text);
    EXPECT_NE(std::string(text).find("destroyed " + std::to_string(guid) + " 7;"), std::string::npos) << text;
    EXPECT_NE(std::string(text).find("triggered 9;"), std::string::npos) << text;
    EXPECT_NE(std::string(text).find("timer 5;"), std::string::npos) << text;
    EXPECT_EQ(other->pAttachedTo, nullptr);
    ASSERT_NE(simCamera_pWorldCamera, nullptr);
    EXPECT_NE(simCamera_pWorldCamera->pTargetA, watched);
    EXPECT_NE(simCamera_pWorldCamera->pTargetB, watched);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
    for (int i = 0; i < 10; ++i) mainSequence.Frame(0);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
    if (CodexScript* s = codexMain_FindScript(static_cast<uint32_t>(script))) codexMain_DestroyScript(s);
    env->DeleteLocalRef(answer);
    env->DeleteLocalRef(c);
}

// A chest that only another script captured: the script hears it opened,
// with the opener, though the chest has no script of its own.
TEST_F(SampleGameNatives, AContainersCapturingScriptHearsItOpened)
{
    GameContainer* chest = nullptr;
    for (GameThing* t = hall->pWorldThings; t && !chest; t = t->pNextInWorld)
        if (t->GetType() == THING_TYPE_CONTAINER && !t->pCodex) chest = static_cast<GameContainer*>(t);
    ASSERT_NE(chest, nullptr);
    const uint32_t guid = chest->GetGUID();
    GamePlayer* opener = rpgParty.pCurrent;
    JNIEnv* env = codexMain_pJavaEnv;
    jclass c = TestClass(env, "TestModderEvents");
    ASSERT_NE(c, nullptr);
    const jint script = env->CallStaticIntMethod(c, env->GetStaticMethodID(c, "watch", "(II)I"),
                                                 static_cast<jint>(guid), 0);
    ASSERT_NE(script, 0);
    ASSERT_EQ(chest->Open(opener), 1);
    auto answer = static_cast<jstring>(
        env->CallStaticObjectMethod(c, env->GetStaticMethodID(c, "heard", "(I)Ljava/lang/String;"), 0));
    char text[512];
    codexMain_CopyString(env, answer, text, sizeof text);
    EXPECT_NE(std::string(text).find("killed " + std::to_string(guid) + " " + std::to_string(opener->GetGUID()) + " 7;"),
              std::string::npos)
        << text;
    for (int i = 0; i < 5; ++i) mainSequence.Frame(0);
    if (CodexScript* s = codexMain_FindScript(static_cast<uint32_t>(script))) codexMain_DestroyScript(s);
    env->DeleteLocalRef(answer);
    env->DeleteLocalRef(c);
}

// A line a script speaks without a sound stands in the subtitle box high on
// the screen for its time; spoken while a conversation holds the box open
// low, it joins the conversation's lines and the box stays as it was.
TEST_F(SampleGameNatives, AScriptsSpokenLineStandsInTheSubtitleBox)
{
    ASSERT_TRUE(cuiSubtitle_pMenu && cuiSubtitle_pTextBox);
    cuiSubtitle_SetDuration(0);
    JNIEnv* env = codexMain_pJavaEnv;
    jclass c = env->FindClass("CodexSound");
    jobject o = env->NewObject(c, env->GetMethodID(c, "<init>", "(I)V"), 0);
    jmethodID speak = env->GetMethodID(c, "PlayVoice", "(ILjava/lang/String;I)F");
    jstring line = env->NewStringUTF("no_such_line");
    const jint who = static_cast<jint>(rpgParty.pCurrent->GetGUID());
    auto last = [] {
        std::string text;
        for (int32_t i = 0; UiTextItem* item = cuiSubtitle_pTextBox->GetItem(i); ++i) text = item->pText ? item->pText : "";
        return text;
    };
    EXPECT_EQ(env->CallFloatMethod(o, speak, who, line, 100), 0.0f);
    EXPECT_TRUE(cuiSubtitle_IsOpen());
    EXPECT_EQ(cuiSubtitle_bTimed, 1);
    EXPECT_EQ(cuiSubtitle_pMenu->y, CUISUBTITLE_Y_HIGH);
    EXPECT_EQ(cuiSubtitle_timeLeft, 500 + 350 + 1250);
    EXPECT_EQ(last(), "no_such_line");
    cuiSubtitle_SetDuration(0);
    // A conversation's box, low and held open.
    cuiSubtitle_Open(0);
    cuiSubtitle_AddLine("A line of the talk.");
    EXPECT_EQ(env->CallFloatMethod(o, speak, who, line, 100), 0.0f);
    EXPECT_TRUE(cuiSubtitle_IsOpen());
    EXPECT_EQ(cuiSubtitle_bTimed, 0);
    EXPECT_EQ(cuiSubtitle_pMenu->y, CUISUBTITLE_Y_LOW);
    EXPECT_EQ(last(), "no_such_line");
    ASSERT_NE(cuiSubtitle_pTextBox->GetItem(0), nullptr);
    EXPECT_STREQ(cuiSubtitle_pTextBox->GetItem(0)->pText, "A line of the talk.");
    cuiSubtitle_SetDuration(0);
    env->DeleteLocalRef(line);
    env->DeleteLocalRef(o);
    env->DeleteLocalRef(c);
}

// A party member that a script watches: told that he goes, the script takes
// him into the party again and hands him an item; he leaves the party and
// takes the item with him all the same, and nothing keeps him once he is freed.
TEST_F(SampleGameNatives, APartyMemberAScriptTakesBackWhileHeGoesLeavesAllTheSame)
{
    GamePlayer* ivo = nullptr;
    for (GamePlayer* member : rpgParty.aMembers)
        if (member && member != rpgParty.pCurrent) ivo = member;
    ASSERT_NE(ivo, nullptr);
    GameThing* loot = First(THING_TYPE_ITEM);
    ASSERT_NE(loot, nullptr);
    const uint32_t lootGuid = loot->GetGUID();
    const uint32_t members = rpgParty.numMembers;
    JNIEnv* env = codexMain_pJavaEnv;
    jclass c = TestClass(env, "TestModderEvents");
    ASSERT_NE(c, nullptr);
    const jint script = env->CallStaticIntMethod(c, env->GetStaticMethodID(c, "watch", "(II)I"),
                                                 static_cast<jint>(ivo->GetGUID()), 0);
    ASSERT_NE(script, 0);
    env->CallStaticIntMethod(c, env->GetStaticMethodID(c, "give", "(I)I"), static_cast<jint>(lootGuid));
    ivo->Delete();
    EXPECT_EQ(rpgParty.numMembers, members - 1);
    for (GamePlayer* member : rpgParty.aMembers) EXPECT_NE(member, ivo);
    // The item went with him, or stayed where it lay: no one's.
    if (GameThing* left = gameThing_FindByGUID(lootGuid)) {
        EXPECT_EQ(static_cast<GameItem*>(left)->pOwner, nullptr);
    }
    for (int i = 0; i < 10; ++i) mainSequence.Frame(0);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
    env->CallStaticIntMethod(c, env->GetStaticMethodID(c, "give", "(I)I"), 0);
    if (CodexScript* s = codexMain_FindScript(static_cast<uint32_t>(script))) codexMain_DestroyScript(s);
    env->DeleteLocalRef(c);
}

}  // namespace

// The sample's fight lines are the host's to print: a client's copies of the
// fighters hear the fights the host tells it of, and a line each of them
// printed there came on top of the one the host sends its player.
TEST_F(SampleGameNatives, TheSampleFightIsToldByTheHostAloneNotByAClient)
{
    GamePlayer* hero = rpgParty.pCurrent;
    GameActor* brigand = nullptr;
    for (GameThing* t = hall->pWorldThings; t; t = t->pNextInWorld)
        if (t->IsActor() && !std::strcmp(t->templateName, "brigand")) brigand = static_cast<GameActor*>(t);
    ASSERT_NE(brigand, nullptr);
    ASSERT_NE(cuiStatusBar_pOutput, nullptr);
    auto fightLines = [&] {
        const int32_t before = cuiStatusBar_pOutput->numItems;
        codexMessage_SendBeginSwing(hero, brigand, 0);
        codexMessage_SendBeginSwing(brigand, hero, 0);
        codexMessage_SendHit(nullptr, hero, brigand, 3.0f);
        codexMessage_SendSoaked(brigand, hero, 4.0f, 0, 1.0f);
        codexMessage_SendDamaged(brigand, hero, 3.0f, 0);
        // His wound is told once the blow that lowered his health is over.
        brigand->health -= 3.0f;
        codexMain_UpdateTimers();
        codexMessage_SendKilled(brigand, hero);
        std::vector<std::string> out;
        for (int32_t i = before; UiTextItem* item = cuiStatusBar_pOutput->GetItem(i); ++i)
            out.emplace_back(item->pText ? item->pText : "");
        return out;
    };
    // Alone, every step of it is told.
    const std::vector<std::string> alone = fightLines();
    ASSERT_EQ(alone.size(), 6u);
    EXPECT_EQ(alone.front(), std::string(hero->GetName()) + " swings.");
    EXPECT_EQ(alone.back(), "The brigand falls dead.");

    // The same fight heard on a client of a network game tells nothing.
    const NetPlayer savedLocal = netGame.Local();
    netGame.Local().role = NETPLAYER_ROLE_CLIENT;
    netGame.Local().state = NETPLAYER_STATE_INGAME;
    ASSERT_TRUE(netGame.IsClient());
    const std::vector<std::string> onClient = fightLines();
    netGame.Local() = savedLocal;
    EXPECT_TRUE(onClient.empty()) << onClient.front();
}
