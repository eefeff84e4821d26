// An item's dropped event on a real machine: its script is asked where the
// item would go and may refuse the drop.
#include <gtest/gtest.h>

#include <string>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Script/scriptNativesFixture.h"

namespace {

class DropScript : public ScriptNatives {
protected:
    void TearDown() override
    {
        if (world) DestroyWorld(world);
        gameChronicle.Clear();
        ScriptNatives::TearDown();
    }
    std::string Static(const char* field, const char* sig)
    {
        JNIEnv* env = codexMain_pJavaEnv;
        jclass c = env->FindClass("TestDropRefuse");
        jfieldID f = c ? env->GetStaticFieldID(c, field, sig) : nullptr;
        std::string out;
        if (f && sig[0] == 'I') {
            out = std::to_string(env->GetStaticIntField(c, f));
        } else if (f) {
            auto s = static_cast<jstring>(env->GetStaticObjectField(c, f));
            char text[128];
            codexMain_CopyString(env, s, text, sizeof text);
            out = text;
            if (s) env->DeleteLocalRef(s);
        }
        if (c) env->DeleteLocalRef(c);
        return out;
    }

    GameWorld* world = nullptr;
};

TEST_F(DropScript, TheItemsScriptIsAskedWhereItWouldGoAndMayRefuse)
{
    world = Room();
    ASSERT_NE(world, nullptr);
    auto* a = New<GameActor>(THING_TYPE_ACTOR);
    ASSERT_EQ(a->PlaceInWorld(world, &world->aSectors[0], At(50.0f, 50.0f, 0.0f)), 1);
    auto* item = New<GameItem>(THING_TYPE_ITEM);
    item->pCodex = codexMain_CreateScript("TestDropRefuse");
    ASSERT_NE(item->pCodex, nullptr);
    item->pCodex->pThing = item;
    ASSERT_EQ(codexMain_InstantiateThing(item, nullptr, 0), 1);
    ASSERT_EQ(a->AddToInventory(item, 0), 1);
    const std::string guid = std::to_string(item->GetGUID());

    // East of the middle the script says no: the item stays with the actor.
    EXPECT_EQ(a->DropItemAt(item, {70.0f, 40.0f, 0.0f}, nullptr), 0);
    EXPECT_EQ(Static("asked", "I"), "1");
    EXPECT_EQ(Static("at", "Ljava/lang/String;"), guid + ":70,40,0");
    EXPECT_EQ(item->pOwner, a);
    EXPECT_EQ(item->GetWorld(), nullptr);
    // West of it the drop goes ahead.
    EXPECT_EQ(a->DropItemAt(item, {30.0f, 40.0f, 0.0f}, nullptr), 1);
    EXPECT_EQ(Static("asked", "I"), "2");
    EXPECT_EQ(item->pOwner, nullptr);
    EXPECT_EQ(item->GetWorld(), world);
}

}  // namespace
