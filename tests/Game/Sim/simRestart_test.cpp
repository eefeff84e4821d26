// The simulation modules forget at their shutdown all they held: a start
// after it behaves as the first start of the program (a game quit to the
// desktop mid-level and started again in the same process).
#include <gtest/gtest.h>

#include "Game/Gamelib/thingFixture.h"
#include "Game/Sim/simAnimate.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simExplosion.h"
#include "Game/Sim/simKeyframe.h"
#include "Render/renderKeyframe.h"
#include "support/restartCases.h"

namespace {

class SimRestart : public ThingTest {};

// Each row gives a module's startup and shutdown, a step that leaves state behind and a step that
// expects that state gone, so a further module needs only a further row.
TEST_F(SimRestart, AStartAfterAShutdownBehavesAsTheFirst)
{
    GameThing* pThing = gameThing_CreateByType(THING_TYPE_PROP);
    ASSERT_NE(pThing, nullptr);
    // Declared outside the table because both animation steps capture it by reference and hand its
    // address to the module.
    float intensity = 200.0f;
    const RestartCase cases[] = {
        {"animations of a world still open", simAnimate_Startup, simAnimate_Shutdown,
         [&] {
             // Left open on purpose, so that the shutdown meets an open world; only the checking
             // step closes what it opens.
             simAnimate_Open();
             simAnimate_AnimateFloat(pThing, &intensity, 0.0f, 1000);
         },
         [&] {
             EXPECT_EQ(simAnimate_bOpen, 0);
             simAnimate_Open();
             // Read before the next animation is added, while the fresh world is still empty.
             EXPECT_EQ(simAnimate_highest, -1);
             EXPECT_EQ(simAnimate_AnimateFloat(pThing, &intensity, 0.0f, 1000), 1u) << "serials start again";
             simAnimate_Close();
         }},
        {"a fade to black under way", simCamera_Startup, simCamera_Shutdown,
         [] {
             EXPECT_STREQ(simCamera_iniSection, "camera");
             EXPECT_EQ(simCamera_Startup(), 0) << "started already";
             // All three values differ from those expected after the restart (0 against 255, 200
             // against 0, 1 against 0), so a field left over shows up.
             simCamera_effects.fadeLevel = 0.0f;
             simCamera_effects.flashLevel = 200.0f;
             simCamera_effects.bFilterOn = 1;
         },
         [] {
             EXPECT_FLOAT_EQ(simCamera_effects.fadeLevel, 255.0f);
             EXPECT_FLOAT_EQ(simCamera_effects.flashLevel, 0.0f);
             EXPECT_EQ(simCamera_effects.bFilterOn, 0u);
         }},
        {"parsed explosion lines", simExplosion_Startup, simExplosion_Shutdown,
         [] {
             EXPECT_EQ(simExplosion_Startup(), 0) << "started already";
             // Without a line parsed here, the count of 0 and the null entry would hold even if
             // the shutdown cleared nothing.
             EXPECT_EQ(simExplosion_ParseLine("0 SETDAMAGE 50 10"), 1);
         },
         [] {
             EXPECT_EQ(simExplosion_GetNumParsed(), 0);
             EXPECT_EQ(simExplosion_GetParsed(0), nullptr);
         }},
        {"the key tag callback given to the animation mixer", simKeyframe_Startup,
         [] {
             // The shutdown is wrapped because the cleared callback can be seen only before the
             // next startup sets it again.
             simKeyframe_Shutdown();
             EXPECT_EQ(renderKeyframe_pKeyTagCallback, nullptr) << "no game to tell of key tags";
         },
         [] {},
         [] { EXPECT_EQ(renderKeyframe_pKeyTagCallback, &simKeyframe_OnEvent); }},
    };
    simKeyframe_Shutdown();  // an earlier test of this process may have started it
    restartCases_Run(cases);
    pThing->Delete();
}

}  // namespace
