// Natives of a thing's look and animation called from a Java test class on
// a real machine, on a thing with a model and its motion set's tags.
#include <gtest/gtest.h>

#include <string>

#include "Game/Gamelib/gameMotion.h"
#include "Game/Script/scriptNativesFixture.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/kodWriter.h"

namespace {

class LookNatives : public ScriptNatives {
protected:
    void SetUp() override
    {
        ScriptNatives::SetUp();
        stdFile_Startup();
        renderMaterial_Startup();
        renderKeyframe_Startup();
        ASSERT_EQ(renderModel_Startup(), 1);
        std::vector<uint8_t> bytes = kodWriter_Write(kodWriter_MakeStrip());
        for (const char* name : {"3D/Models/guard.kod", "3D/Models/guard2.kod"})
            platFile_AddMemoryFile(name, bytes.data(), bytes.size());
        Templates({{"crate", {{"type", "2"}, {"model", "guard"}}}});
    }
    void TearDown() override
    {
        renderModel_Shutdown();
        renderKeyframe_Shutdown();
        renderMaterial_Shutdown();
        platFile_ClearMemoryFiles();
        stdFile_Shutdown();
        ScriptNatives::TearDown();
    }
};

TEST_F(LookNatives, AlphaScaleModelFreezingAndTheTagsOfTheMotionSet)
{
    GameThing* crate = Make("crate");
    ASSERT_NE(crate, nullptr);
    crate->AssignGUID();
    ASSERT_NE(crate->pRenderModel, nullptr);
    GameMotionTag tags[] = {{7, 12, {1.0f, 2.0f, 3.0f}}};
    GameMotionSet set{};
    set.numTags = 1;
    set.aTags = tags;
    crate->pMotionSet = &set;
    // A path is no model name; its own model stays; one of the same bone count
    // swaps; an unknown model is refused; no foley set plays nothing; a set without motions plays none;
    // no floor under it; tag 7 is bone 12, tag 9 none.
    EXPECT_EQ(Run("TestLookNatives", "look", crate->GetGUID()),
              "false|true|true|false|true|false|0|0|-1|-1|-1|***ERR:No Floor***|-1|-1|12|-1|1.0,2.0,3.0");
    RenderModelInstance* m = crate->pRenderModel;
    EXPECT_STREQ(m->pModel->name, "guard2");
    EXPECT_FLOAT_EQ(m->fAlpha, 1.0f);
    EXPECT_FLOAT_EQ(m->scale.x, 0.01f);
    EXPECT_EQ(m->pShellMaterial, nullptr);
    EXPECT_EQ(m->flags & RENDERINSTANCE_PAUSED, RENDERINSTANCE_PAUSED);
    EXPECT_EQ(Run("TestLookNatives", "unfreeze", crate->GetGUID()), "true");
    EXPECT_EQ(m->flags & RENDERINSTANCE_PAUSED, 0u);
    EXPECT_FLOAT_EQ(m->fAlphaTarget, 0.0f);  // a fade to nothing over half a second
    EXPECT_FLOAT_EQ(m->scale.y, 3.0f);
    crate->pMotionSet = nullptr;

    // A thing without a model: each native does nothing and fails.
    GameThing* bare = New<GameThing>(THING_TYPE_PROP);
    EXPECT_EQ(Run("TestLookNatives", "look", bare->GetGUID()),
              "false|false|false|false|false|false|0|0|-1|-1|-1|***ERR:No Floor***|-1|-1|-1|-1|0.0,0.0,0.0");
    EXPECT_EQ(Run("TestLookNatives", "look", 987654),
              "false|false|false|false|false|false|0|0|-1|-1|-1|***ERR:Bad Thing***|-1|-1|-1|-1|0.0,0.0,0.0");
    bare->Delete();
    crate->Delete();
}

}  // namespace
