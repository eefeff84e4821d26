/*
 * Builds a running AI world for tests to derive from: SetUp starts the file layer before the AI,
 * then hooks up a text box and an event listener that record what the actors do. A test registers
 * class files with PutClass, calls Cast to define the templates that name them, places actors with
 * Put and advances time with Frames. Printed and heard then show the outcome, beside the state
 * read straight from the actors. TearDown unhooks the two observers before the box is deleted, and
 * leaves the AI running until the level's own teardown has returned.
 */
#pragma once
// AI actors in the sample level: class files held in memory under
// "Misc\AI", templates naming them, and the game-message box that shows the
// trace lines.

#include <string>
#include <vector>

#include "Game/AI/aiMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/sampleLevelFixture.h"
#include "Game/Sim/simThing.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiTextBox.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/aiClassWriter.h"
#include "support/heardEvents.h"

using AiHeard = HeardEvents;

class AiTest : public SampleLevelTest {
protected:
    void SetUp() override
    {
        SampleLevelTest::SetUp();
        stdFile_Startup();
        ASSERT_EQ(aiMain_Startup(), 1);
        box = new UiTextBox();
        cuiStatusBar_pOutput = box;
        codexMessage_SetListener(&heard);
    }
    void TearDown() override
    {
        // Both globals are cleared first, so that nothing printed or reported during the level's
        // teardown can reach the deleted box.
        codexMessage_SetListener(nullptr);
        cuiStatusBar_pOutput = nullptr;
        delete box;
        SampleLevelTest::TearDown();
        aiMain_Shutdown();
        platFile_ClearMemoryFiles();
        stdFile_Shutdown();
    }

    static void PutClass(const std::string& name, const AiClassWriter& w)
    {
        platFile_AddMemoryFile(("Misc/AI/" + name).c_str(), w.text.data(), w.text.size());
    }

    // A fist weapon, a hero (kind 7) and a foe (kind 0) of the given classes.
    void Cast(const std::string& foeClass, const std::string& heroClass = "hero")
    {
        // The name "hero" gets an empty class file, so the default heroClass resolves with its
        // values at their defaults.
        PutClass("hero", AiClassWriter());
        ModList hero = sampleLevel_WalkerMods("7");
        hero.push_back({"ACTOR_AI", heroClass});
        hero.push_back({"ACTOR_WEAPON", "fists"});
        hero.push_back({"ACTOR_TEAM", "1"});
        ModList foe = sampleLevel_WalkerMods("0");
        foe.push_back({"ACTOR_AI", foeClass});
        foe.push_back({"ACTOR_WEAPON", "fists"});
        foe.push_back({"ACTOR_TEAM", "2"});
        ModList guard = sampleLevel_WalkerMods("0");
        guard.push_back({"ACTOR_AI", "guard"});
        guard.push_back({"ACTOR_WEAPON", "fists"});
        guard.push_back({"ACTOR_TEAM", "2"});
        ModList walker = sampleLevel_WalkerMods("0");
        walker.push_back({"ACTOR_AI", "walker"});
        walker.push_back({"ACTOR_TEAM", "3"});
        PutClass("guard", AiClassWriter().Int("searchStyle", 1).Number("searchDist", 50));
        PutClass("walker", AiClassWriter().Int("behaviorClass", 1));
        Templates({{"fists", {{"type", "5"}, {"WEAPON_MAXDISTANCE", "60"}, {"WEAPON_RELOADTIME", "1"}}},
                   {"hero", hero},
                   {"foe", foe},
                   {"guard", guard},
                   {"walker", walker}});
    }

    template <class T = GameActor>
    T* Put(const char* name, float x, float y)
    {
        // The cast below is static, so T has to fit the template's kind. A null from Place stays
        // null, which is why callers test the result.
        GameThing* t = SampleLevelTest::Place(name, x, y);
        simThing_FindFloors(w);
        return static_cast<T*>(t);
    }

    void Frames(int n)
    {
        // A step is 0.033 s, so 30 frames come to 0.99 s.
        for (int i = 0; i < n; ++i) Frame(0.033f);
    }

    std::vector<std::string> Printed() const
    {
        std::vector<std::string> out;
        // A null text is listed as an empty string, since a std::string cannot be built from null.
        for (UiTextItem* i = box->pFirstItem; i; i = i->pNext) out.push_back(i->pText ? i->pText : "");
        return out;
    }

    static float Dist(const GameThing* a, const GameThing* b)
    {
        // Height is left out: this is the distance on the ground plane.
        const float dx = a->matrix.pos.x - b->matrix.pos.x, dy = a->matrix.pos.y - b->matrix.pos.y;
        return std::sqrt(dx * dx + dy * dy);
    }

    UiTextBox* box = nullptr;
    AiHeard heard;
};
