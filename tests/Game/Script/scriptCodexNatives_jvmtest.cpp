// Natives of the scripts' base class called from a Java test class on a real
// machine: kind tests, texts and timed messages, floating texts, materials,
// light styles, preloading, cutscenes, movies, the network state, the AI
// switches and the weather.
#include <gtest/gtest.h>

#include <string>

#include "Game/AI/aiMain.h"
#include "Game/Codex/codexMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameMessage.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSequence.h"
#include "Game/Script/scriptNativesFixture.h"
#include "Game/Sim/simCamera.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "Render/renderBitmap.h"
#include "Render/renderMain.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "UI/uiFloatText.h"
#include "UI/uiResource.h"
#include "UI/uiTextBox.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/kamWriter.h"
#include "support/kodWriter.h"
#include "support/tgaWriter.h"
#include "support/uiTestKit.h"

namespace {

// Each test runs a method of the Java class TestCodexNatives, then compares the answers it joins
// with | and the engine state the natives left behind. The number handed to C is whatever that
// method takes: a thing's GUID, a script's GUID, a frame, a style or a flag mask. What scripts
// print reaches Lines only once a test has pointed cuiStatusBar_pOutput at the fixture's box.
// Nearly all the state touched is global, so a subsystem is started before its natives are called,
// and changed globals are put back at the end.
class CodexNatives : public ScriptNatives {
protected:
    void TearDown() override
    {
        // The box is a member and dies with the fixture, while the output pointer is global and
        // would be left dangling.
        cuiStatusBar_pOutput = nullptr;
        ScriptNatives::TearDown();
    }
    std::string C(const char* method, uint32_t guid, const char* text = nullptr)
    {
        return Run("TestCodexNatives", method, guid, text);
    }
    // The lines printed to the message box, newest last.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> out;
        // The walk ends at the first index that has no item. An item without text still counts as
        // a line, an empty one, since a std::string can't be built from null.
        for (int32_t i = 0; UiTextItem* item = box.GetItem(i); ++i) out.emplace_back(item->pText ? item->pText : "");
        return out;
    }
    // A free-standing instance of the test class; its GUID.
    uint32_t Script()
    {
        // EXPECT and a return of 0 are used because gtest's ASSERT macros need a function
        // returning void. Callers therefore check for 0 themselves. Only the GUID is handed out; a
        // test that needs the object looks it up with codexMain_FindScript.
        CodexScript* s = codexMain_CreateScript("TestCodexNatives");
        EXPECT_NE(s, nullptr);
        if (!s) return 0;
        EXPECT_EQ(codexMain_InstantiateScript(s), 1);
        return s->guid;
    }
    UiTextBox box;
};

TEST_F(CodexNatives, KindTestsAnswerForTheirKindsAndFalseForNoThing)
{
    struct Case { uint32_t kind; const char* expected; };
    // The answers stand in the order actor, player, item, armor, weapon, region, prop. Kinds nest:
    // a player is also an actor, and armor and weapons are also items, so those rows hold two
    // trues. A projectile is a real thing that fits none of them.
    const Case cases[] = {
        {THING_TYPE_ACTOR, "true|false|false|false|false|false|false"},
        {THING_TYPE_PLAYER, "true|true|false|false|false|false|false"},
        {THING_TYPE_ITEM, "false|false|true|false|false|false|false"},
        {THING_TYPE_ARMOR, "false|false|true|true|false|false|false"},
        {THING_TYPE_WEAPON, "false|false|true|false|true|false|false"},
        {THING_TYPE_REGION, "false|false|false|false|false|true|false"},
        {THING_TYPE_PROP, "false|false|false|false|false|false|true"},
        {THING_TYPE_PROJECTILE, "false|false|false|false|false|false|false"},
    };
    for (const Case& c : cases) {
        GameThing* t = New<GameThing>(c.kind);
        ASSERT_NE(t, nullptr) << c.kind;
        EXPECT_EQ(C("kinds", t->GetGUID()), c.expected) << c.kind;
        t->Delete();
    }
    const char* none = "false|false|false|false|false|false|false";
    // Three ways to have no thing: a GUID whose thing was deleted, one that was never given out,
    // and 0.
    for (uint32_t guid : {DeletedGuid(), 987654u, 0u}) EXPECT_EQ(C("kinds", guid), none) << guid;
}

TEST_F(CodexNatives, TextsAndTimedMessagesGoThroughTheStringTableAndTheMessageSlots)
{
    ASSERT_EQ(gameString_Startup(), 1);
    gameString_Add("GreetKey", "Hello");
    gameString_Add("FormatKey", "Hi %A!");
    // The key is exactly as long as the part of a longer key that is compared, so the 40-character
    // key used below can only find it once cut.
    gameString_Add("LongKeyLongKeyLongKeyLongKeyLon", "Long");  // 31 characters
    // The system message posted below carries number 3 and takes its text from this entry.
    gameString_Add("GAMEMESSAGE_SYSTEM3", "System three");
    // A key of 40 characters is looked up by its first 31.
    EXPECT_EQ(C("texts", 0, "LongKeyLongKeyLongKeyLongKeyLongKeyLongK"), "Hello|NoSuchKey|Long|Hi World!|Hi %A!|");

    gameMessage_Startup();
    // The two numbers agree with the slots taken: the user's message lies in 0, the system one in
    // 1.
    EXPECT_EQ(C("post", 0, "GreetKey"), "0|1");
    const GameMessage* user = gameMessage_apMessages[0];
    const GameMessage* system = gameMessage_apMessages[1];
    ASSERT_NE(user, nullptr);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(user->text, "Hello");
    EXPECT_EQ(user->value, 7u);
    EXPECT_EQ(user->expireTime, 6000u);
    EXPECT_EQ(user->repeats, 2u);
    EXPECT_EQ(user->interval, 1000u);
    // A negative lifetime or interval is none, not 49 days.
    EXPECT_EQ(system->text, "System three");
    EXPECT_EQ(system->systemId, 3u);
    EXPECT_EQ(system->expireTime, 0u);
    EXPECT_EQ(system->interval, 0u);
    // Removed by number, by key (compared on 31 characters) and by system number.
    C("removeNumber", system->serial);
    EXPECT_EQ(gameMessage_apMessages[1], nullptr);
    // Slot 1 was just emptied while 0 is still held, so the new pair fills the gap first and then
    // takes 2.
    ASSERT_EQ(C("post", 0, "LongKeyLongKeyLongKeyLongKeyLongKeyLongK"), "1|2");
    // This key differs from the posted one only after character 31, so it still matches. The
    // message in slot 0 has another key and must survive.
    C("removeKey", 0, "LongKeyLongKeyLongKeyLongKeyLonXXXX");
    EXPECT_EQ(gameMessage_apMessages[1], nullptr);
    EXPECT_NE(gameMessage_apMessages[0], nullptr);
    C("removeSystem", 3);
    EXPECT_EQ(gameMessage_apMessages[2], nullptr);
    C("removeKey", 0, "GreetKey");
    for (GameMessage* m : gameMessage_apMessages) EXPECT_EQ(m, nullptr);
    // 64 slots: the two posted, 62 more, then 0 for a full table.
    ASSERT_EQ(C("post", 0, "GreetKey"), "0|1");
    EXPECT_EQ(C("fill", 0), "62|0");
    for (GameMessage* m : gameMessage_apMessages) EXPECT_NE(m, nullptr);

    gameMessage_Shutdown();
    gameMessage_Startup();  // frees what is left
    gameMessage_Shutdown();
    gameString_Shutdown();
}

TEST_F(CodexNatives, FloatingTextsShowHereInTheirSizesFontOrGoToAnotherMachinesPlayer)
{
    uiTestKit_Startup();
    ASSERT_EQ(gameString_Startup(), 1);
    gameString_Add("GreetKey", "Hello");
    StdFont* font = uiResource_LoadFont(UITESTKIT_FONT);
    ASSERT_NE(font, nullptr);
    // The default fonts are shared by the whole process, so they are kept here and put back at the
    // end. Emptying every slot but 3 makes the choice of slot visible: a text appears only if its
    // size leads to the one font there is.
    StdFont* saved[UIRESOURCE_NUM_DEFAULT_FONTS];
    for (uint32_t i = 0; i < UIRESOURCE_NUM_DEFAULT_FONTS; ++i) saved[i] = uiResource_apFonts[i];
    for (StdFont*& f : uiResource_apFonts) f = nullptr;
    uiResource_apFonts[3] = font;  // size 20 only
    auto count = [] {
        int n = 0;
        for (UiFloatText* t = uiFloatText_pList; t; t = t->pNext) ++n;
        return n;
    };
    auto* hero = New<GameActor>(THING_TYPE_ACTOR);
    auto* guest = New<GameActor>(THING_TYPE_ACTOR);

    C("floatText", hero->GetGUID(), "GreetKey");
    ASSERT_EQ(count(), 1);
    UiFloatText* t = uiFloatText_pList;
    EXPECT_FLOAT_EQ(t->x, 120.0f);
    EXPECT_FLOAT_EQ(t->y, 60.0f);
    // The lifetime is checked as a difference, so it doesn't depend on what the clock read when
    // the text was made.
    EXPECT_EQ(t->endTime - t->startTime, 3000u);
    EXPECT_EQ(t->fadeIn, 250u);
    ASSERT_NE(t->pTextBox->GetItem(0), nullptr);
    EXPECT_STREQ(t->pTextBox->GetItem(0)->pText, "Hello");
    // Size 11 takes the first slot, which has no font here: nothing is shown.
    C("floatText", hero->GetGUID(), "GreetKey2");
    EXPECT_EQ(count(), 1);
    // A host shows its own character's texts and sends the others'.
    MakeHost();
    // From here the player table decides where a text goes. Slot 0 is the host's own character and
    // slot 1 a client in the game, so the guest's text leaves the count at 1 and the hero's raises
    // it to 2.
    netGame.aPlayers[0].pActor = hero;
    netGame.aPlayers[1].role = NETPLAYER_ROLE_CLIENT;
    netGame.aPlayers[1].state = NETPLAYER_STATE_INGAME;
    netGame.aPlayers[1].pActor = guest;
    C("floatText", guest->GetGUID(), "GreetKey");
    EXPECT_EQ(count(), 1);
    C("floatText", hero->GetGUID(), "GreetKey");
    EXPECT_EQ(count(), 2);
    C("clearFloatTexts", 0);
    EXPECT_EQ(uiFloatText_pList, nullptr);

    hero->Delete();
    guest->Delete();
    // The saved fonts go back before the test font is released, or slot 3 would still point at a
    // font given up.
    for (uint32_t i = 0; i < UIRESOURCE_NUM_DEFAULT_FONTS; ++i) uiResource_apFonts[i] = saved[i];
    uiResource_ReleaseFont(font);
    gameString_Shutdown();
    uiTestKit_Shutdown();
}

TEST_F(CodexNatives, MaterialsAreDrivenByTheirPlainNamesOnlyWhenLoaded)
{
    stdFile_Startup();
    renderBitmap_Startup();
    renderMaterial_Startup();
    stdClock.realTime = 1000;
    // A material keeps only textures the driver took.
    const auto precache = funcTexture_PreCacheMipMap;
    funcTexture_PreCacheMipMap = [](RenderBitmap* b) -> RasterTextureHandle { return b->hTexture = 1; };
    for (const char* f : {"Materials/f0.tga", "Materials/f1.tga"}) {
        std::vector<uint8_t> bytes = tgaWriter_Write(tgaWriter_MakeImage(4, 4, 0xFF808080u));
        platFile_AddMemoryFile(f, bytes.data(), bytes.size());
    }
    const std::string kam =
        KamWriter().Keyword("numframes", "2").Keyword("texture", "f0.tga").Keyword("texture", "f1.tga").Text();
    platFile_AddMemoryFile("Materials/lamp.kam", reinterpret_cast<const uint8_t*>(kam.data()), kam.size());
    // This reference keeps the material loaded while the natives look it up by name; it is given
    // back before the material system shuts down.
    RenderMaterial* m = renderMaterial_Get("lamp", 0);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->numFramesLoaded, 2);

    // A path, a material not loaded and one of no name change nothing.
    for (const char* name : {"..\\lamp", "Materials/lamp", "nosuch", ""}) C("material", 1, name);
    EXPECT_EQ(m->curFrame, 0);
    EXPECT_EQ(m->flags & (RENDERMATERIAL_FLIPPING | RENDERMATERIAL_FLICKER | RENDERMATERIAL_GLOWRAMP), 0u);

    C("material", 1, "lamp");
    // The number passed is the frame. With two frames the valid ones are 0 and 1, so 9 ends at 1
    // and -3 at 0 further down.
    EXPECT_EQ(m->curFrame, 1);
    EXPECT_TRUE(m->flags & RENDERMATERIAL_FLIPPING);
    EXPECT_EQ(m->pageFlipMs, 250u);
    EXPECT_TRUE(m->flags & RENDERMATERIAL_FLICKER);
    EXPECT_EQ(m->flickerStyle, 5);
    EXPECT_TRUE(m->flags & RENDERMATERIAL_GLOWRAMP);
    EXPECT_EQ(m->glowRampStyle, 6);
    EXPECT_TRUE(m->flags & RENDERMATERIAL_SLIDE);
    EXPECT_FLOAT_EQ(m->aLayers[1].uSpeed, 0.5f);
    EXPECT_FLOAT_EQ(m->aLayers[1].vSpeed, -0.25f);
    // A frame past the last shows the last; one before the first, the first.
    C("material", 9, "lamp");
    EXPECT_EQ(m->curFrame, 1);
    // The parameter is unsigned, so -3 travels as 4294967293 and has to be read as a signed number
    // again to end at the first frame.
    C("material", -3, "lamp");
    EXPECT_EQ(m->curFrame, 0);

    m->Release();
    renderMaterial_Shutdown();
    renderBitmap_Shutdown();
    platFile_ClearMemoryFiles();
    stdFile_Shutdown();
    funcTexture_PreCacheMipMap = precache;
    stdClock.realTime = 0;
}

TEST_F(CodexNatives, LightStylesSwitchOnlyInsideTheTable)
{
    renderMain_ResetLightStyles();
    C("lightStyles", 16);
    EXPECT_EQ(renderMain_aLightStyles[16].bOn, 0u);
    // The neighbour stays on, which shows that only the style asked for was switched.
    EXPECT_EQ(renderMain_aLightStyles[17].bOn, 1u);
    EXPECT_FLOAT_EQ(renderMain_GetLightStyleValue(16), 0.0f);
    // 31 is the last style; 32 and -1 are none and change nothing.
    C("lightStyles", 31);
    EXPECT_EQ(renderMain_aLightStyles[31].bOn, 0u);
    // The copy is taken with 16 and 31 already off, so the loop below catches a style switched
    // either way by an index outside the table.
    RenderLightStyle before[RENDER_NUM_LIGHTSTYLES];
    std::copy(std::begin(renderMain_aLightStyles), std::end(renderMain_aLightStyles), before);
    C("lightStyles", -1);
    C("lightStyles", 32);
    for (uint32_t i = 0; i < RENDER_NUM_LIGHTSTYLES; ++i) EXPECT_EQ(renderMain_aLightStyles[i].bOn, before[i].bOn) << i;
    renderMain_ResetLightStyles();
}

TEST_F(CodexNatives, PreloadingLeavesTheModelOnTheRingAndNoThingBehind)
{
    stdFile_Startup();
    renderMaterial_Startup();
    ASSERT_EQ(renderModel_Startup(), 1);
    std::vector<uint8_t> bytes = kodWriter_Write(kodWriter_MakeStrip());
    platFile_AddMemoryFile("3D/Models/guard.kod", bytes.data(), bytes.size());
    Templates({{"guard", {{"type", "2"}, {"model", "guard"}}}});
    // Preloading may make a thing for a moment; comparing the count afterwards shows that none is
    // left alive.
    const uint32_t live = gameThing_numLive;

    EXPECT_EQ(C("preload", 0, "guard"), "true|true");
    EXPECT_EQ(gameThing_numLive, live);
    RenderModel* model = nullptr;
    for (RenderModel* r : renderModel_apRing)
        if (r && !strcmp(r->name, "guard")) model = r;
    ASSERT_NE(model, nullptr) << "the model is not waiting on the ring";
    // No thing holds the model any more, yet it is still loaded, so the next thing that needs it
    // can take it from the ring.
    EXPECT_EQ(model->refCount, 0u);
    // A path is no model name; nothing of an unknown name loads or is made.
    EXPECT_EQ(C("preload", 0, "..\\guard"), "false|false");
    EXPECT_EQ(C("preload", 0, "3D/Models/guard"), "false|false");
    EXPECT_EQ(C("preload", 0, "nosuch"), "false|false");
    EXPECT_EQ(gameThing_numLive, live);

    renderModel_Shutdown();
    renderMaterial_Shutdown();
    platFile_ClearMemoryFiles();
    stdFile_Shutdown();
}

TEST_F(CodexNatives, CutscenesAndMoviesAskTheCameraAndTheMainSequence)
{
    // No world camera: nothing happens.
    C("cutscene", 7);
    C("endCutscene", 7);
    SimCamera camera;
    // The camera is local to this test, so the global pointer is cleared again before it goes out
    // of scope.
    simCamera_pWorldCamera = &camera;
    C("cutscene", 7);
    EXPECT_EQ(camera.mode, SIMCAMERA_MODE_SHOT);
    C("endCutscene", 7);
    EXPECT_TRUE(camera.pfnUpdate == &SimCamera::UpdateThirdPerson);
    simCamera_pWorldCamera = nullptr;

    cuiStatusBar_pOutput = &box;
    const uint32_t script = Script();
    ASSERT_NE(script, 0u);
    // No script, a path, no name: no request.
    EXPECT_EQ(C("video", 987654, "intro.bik"), "false");
    EXPECT_EQ(C("video", script, "movies\\intro.bik"), "false");
    EXPECT_EQ(C("video", script, "../intro.bik"), "false");
    EXPECT_EQ(C("video", script, ""), "false");
    // Checked before the first good call, since a request left by a refused one would otherwise go
    // unnoticed.
    EXPECT_EQ(mainSequence.request, 0u);
    EXPECT_EQ(C("video", script, "intro.bik"), "true");
    EXPECT_EQ(mainSequence.request, MAINSEQUENCE_REQUEST_PLAYVIDEO);
    EXPECT_STREQ(mainSequence.videoName, "intro.bik");
    EXPECT_EQ(mainSequence.videoFlags, 1u);
    // Movies switched off: the script hears at once that it ended.
    const uint32_t cutscenes = mainPlatform_bCutscenes;
    mainPlatform_bCutscenes = 0;
    // The native only files the request; it is carried out here, by hand, which leaves room below
    // to destroy the script in between.
    mainSequence.ProcessRequest();
    EXPECT_EQ(Lines(), std::vector<std::string>{"video ended 42"});
    // A script gone before the request runs is told nothing.
    EXPECT_EQ(C("video", script, "intro.bik"), "true");
    codexMain_DestroyScript(codexMain_FindScript(script));
    mainSequence.ProcessRequest();
    // The one line is still that of the first movie.
    EXPECT_EQ(Lines().size(), 1u);
    mainPlatform_bCutscenes = cutscenes;
}

TEST_F(CodexNatives, NetworkStateAndTheAISwitches)
{
    EXPECT_EQ(C("net", 0), "false|false|false|true|true");
    MakeHost();
    netGame.gameFlags = NETGAME_FLAG_AUTOSTORYTELLER;
    EXPECT_EQ(C("net", 0), "true|true|false|false|false");
    // The machine's own slot now plays the client's role, so it is still in a network game but no
    // longer the host.
    netGame.aPlayers[0].role = NETPLAYER_ROLE_CLIENT;
    netGame.gameFlags = NETGAME_FLAG_STMODERATION;
    EXPECT_EQ(C("net", 0), "true|false|true|true|true");

    const uint32_t saved = aiMain_dwMainFlags;
    aiMain_dwMainFlags = 0x10;
    // Starting from 16, adding the mask 0x6 gives 0x16, which is 22. Taking bit 0x2 away leaves
    // 0x14, which is 20, and that value stays in the global.
    EXPECT_EQ(C("ai", 0x6), "16|16|22|20");
    EXPECT_EQ(aiMain_dwMainFlags, 0x14u);
    aiMain_dwMainFlags = saved;
}

TEST_F(CodexNatives, TheWeatherIsKeptByTheChronicleAndToldToItsScripts)
{
    gameChronicle.Clear();
    cuiStatusBar_pOutput = &box;
    const uint32_t script = Script();
    ASSERT_NE(script, 0u);
    // The chronicle tells the weather to the scripts in its own list, so the instance has to be
    // entered there and counted.
    gameChronicle.aScripts[0] = codexMain_FindScript(script);
    gameChronicle.numScripts = 1;
    // No world loaded: the name is kept and nobody is told.
    gameChronicle.numLocations = 1;
    // The answer is the name before the change and the name after it.
    EXPECT_EQ(C("weather", 0, "rain"), "|rain");
    EXPECT_TRUE(Lines().empty());
    GameWorld* w = Room();
    ASSERT_NE(w, nullptr);
    gameChronicle.aLocations[0].pWorld = w;
    EXPECT_EQ(C("weather", 0, "FogFogFogFogFogFogFogFogFogFogFogFogFog"), "rain|FogFogFogFogFogFogFogFogFogFogF");
    // The script is given the name as kept, already cut to 31 characters: ten times "Fog" and one
    // F.
    EXPECT_EQ(Lines(), std::vector<std::string>{"weather now FogFogFogFogFogFogFogFogFogFogF"});
    // Cleared with the chronicle.
    gameChronicle.aLocations[0].pWorld = nullptr;
    // The world was taken out of the location first, because this test made it and destroys it
    // itself below.
    gameChronicle.Clear();
    EXPECT_EQ(C("weather", 0, ""), "|");
    DestroyWorld(w);
}

}  // namespace

// A class the class path lacks is told at the line that names it: the
// template's own line, found through what the thing's template is based on,
// or the chronicle's script line, with its file, once a class.
TEST_F(CodexNatives, AMissingScriptClassIsToldAtTheLineThatNamesIt)
{
    // The first two share one missing class: "tombstairs" has no script line of its own, so the
    // message must name "stairs". "urn" is based on the same template but overrides the script, so
    // its own line is named.
    Templates({{"stairs", {{"type", "2"}, {"script", "NoSuchStairs"}}},
               {"tombstairs", {{"basedon", "stairs"}}},
               {"urn", {{"basedon", "stairs"}, {"script", "NoSuchUrn"}}}});
    testing::internal::CaptureStderr();
    // Two urns are made so that a message repeated for the same class would show.
    GameThing* made[] = {Make("tombstairs"), Make("urn"), Make("urn")};
    std::string err = testing::internal::GetCapturedStderr();
    for (GameThing* t : made) {
        ASSERT_NE(t, nullptr);
        // A missing class doesn't stop the thing from being made; it merely has no script.
        EXPECT_EQ(t->pCodex, nullptr);
        t->Delete();
    }
    EXPECT_NE(err.find("test0.kot(0): template \"stairs\" names the script class \"NoSuchStairs\", which is not in the "
                       "class path (codex): it runs without it\n"),
              std::string::npos)
        << err;
    const size_t urn = err.find("test0.kot(0): template \"urn\" names the script class \"NoSuchUrn\"");
    EXPECT_NE(urn, std::string::npos) << err;
    // The class name starts 53 characters into the message, so a search from 60 on skips that
    // mention and finds only a second one.
    EXPECT_EQ(err.find("NoSuchUrn", urn + 60), std::string::npos) << err;

    stdFile_Startup();
    const std::string ksc = "; a modder's chronicle\nscript NoSuchChronicle\n";
    platFile_AddMemoryFile("Chronicles/typo.ksc", ksc.data(), ksc.size());
    // gtest allows one capture of stderr at a time; the earlier one ended when its text was
    // fetched.
    testing::internal::CaptureStderr();
    gameChronicle.Load("typo.ksc", 0);
    err = testing::internal::GetCapturedStderr();
    platFile_ClearMemoryFiles();
    stdFile_Shutdown();
    EXPECT_NE(err.find("typo.ksc(2): the chronicle's script line names the script class \"NoSuchChronicle\", which is "
                       "not in the class path (codex)"),
              std::string::npos)
        << err;
    // The missing script isn't counted, so the list holds no empty entry for it.
    EXPECT_EQ(gameChronicle.numScripts, 0u);
}
