// Effects with a script class of their own on a real machine: each instance
// gets its script, owned by the actor, which hears the effect start and end;
// a saved instance comes back with a script of the same GUID.

#include "Game/Gamelib/gameActor.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/Script/scriptNativesFixture.h"
#include "base/stdBytes.h"
#include "support/kedWriter.h"

namespace {

// Gives each test a small effect table built in memory and one fresh actor. The tests follow a
// script from outside: by the change in codexMain_numScripts, by the script's pThing and GUID, by
// the fields of its Java object, and by marker effects that turn up on the actor.
class EffectScripts : public ScriptNatives {
protected:
    void SetUp() override
    {
        ScriptNatives::SetUp();
        // Shutdown empties the table and resets the ids; setting rpgEffects_bStartup by hand then
        // lets the rows below be the whole table, with no file read.
        rpgEffects_Shutdown();
        rpgEffects_bStartup = 1;
        KedWriter k;
        k.Add({"ef_watched", "none", 0, "TestEffectScript", 3, RPG_STAT_WITS, 5, 0, 0, 0, 0, {1, 2, 3, 4, 5, 6}});
        k.Add({"ef_lost", "none", 0, "NoSuchEffectClass", 3, RPG_STAT_WITS, 5, 0, 0, 0, 0, {1, 2, 3, 4, 5, 6}});
        // ef_started and ef_ended name no script class, so when they appear on the actor they
        // leave the script count alone. They need rows here because adding an effect the table
        // lacks gives id 0 and no instance.
        k.Add({"ef_started", "none", 0, "none", 3, RPG_STAT_CHARISMA, 5, 0, 0, 0, 0, {1, 2, 3, 4, 5, 6}});
        k.Add({"ef_ended", "none", 0, "none", 3, RPG_STAT_APPEARANCE, 5, 0, 0, 0, 0, {1, 2, 3, 4, 5, 6}});
        rpgEffects_LoadText(k.text.data(), k.text.size());
        actor = New<GameActor>(THING_TYPE_ACTOR);
    }
    void TearDown() override
    {
        // The actor may still hold instances with scripts, so it goes before the effect table and
        // the base fixture do.
        actor->Delete();
        rpgEffects_Shutdown();
        ScriptNatives::TearDown();
    }
    GameActor* actor = nullptr;
};

TEST_F(EffectScripts, EachInstanceHasItsScriptWhichHearsItStartAndEnd)
{
    // Later counts are compared with this one, so scripts that already exist do not matter.
    const uint32_t scripts = codexMain_numScripts;
    const uint32_t id = actor->AddEffectByLevel("ef_watched", 10000, 1, 0, 0, 0, 0.0f);
    ASSERT_NE(id, 0u);
    RpgEffectInstance* inst = actor->FindEffect(id);
    ASSERT_NE(inst->pScript, nullptr);
    EXPECT_EQ(inst->pScript->pThing, actor);
    EXPECT_TRUE(inst->pScript->flags & 0x1);
    EXPECT_NE(actor->FindEffectByName("ef_started"), nullptr);
    EXPECT_EQ(actor->FindEffectByName("ef_ended"), nullptr);
    // A second instance has a script of its own.
    actor->AddEffectByLevel("ef_watched", 10000, 0, 0, 0, 0, 0.0f);
    EXPECT_EQ(codexMain_numScripts, scripts + 2);

    // Removal ends the instance and its script hears it at once, but the instance stays in memory
    // until the next update. The count therefore falls from scripts + 2 to scripts + 1 only after
    // UpdateEffects.
    EXPECT_EQ(actor->RemoveEffect(id, 1), 1);
    EXPECT_NE(actor->FindEffectByName("ef_ended"), nullptr);
    actor->UpdateEffects();  // the removed instance is freed with its script
    EXPECT_EQ(codexMain_numScripts, scripts + 1);

    // A class that cannot be made leaves the effect without a script.
    const uint32_t lost = actor->AddEffectByLevel("ef_lost", 0, 0, 0, 0, 0, 0.0f);
    ASSERT_NE(lost, 0u);
    EXPECT_EQ(actor->FindEffect(lost)->pScript, nullptr);
}

TEST_F(EffectScripts, ASavedInstanceComesBackWithItsScript)
{
    const uint32_t id = actor->AddEffectByLevel("ef_watched", 10000, 2, 0, 0, 0, 0.0f);
    // Copied as a number now, because DestroyEffects below frees the script it is read from.
    const uint32_t guid = actor->FindEffect(id)->pScript->guid;
    StdByteWriter w;
    rpgEffects_SaveInstances(actor, w);
    actor->DestroyEffects();
    // Taken after the old instances are gone, so the one extra script at the end is the restored
    // one.
    const uint32_t scripts = codexMain_numScripts;
    StdByteReader r(w.Data());
    ASSERT_EQ(rpgEffects_LoadInstances(actor, r), 1);
    RpgEffectInstance* inst = actor->FindEffect(id);
    ASSERT_NE(inst, nullptr);
    ASSERT_NE(inst->pScript, nullptr);
    EXPECT_EQ(inst->pScript->guid, guid);
    EXPECT_EQ(inst->pScript->pThing, actor);
    EXPECT_EQ(codexMain_numScripts, scripts + 1);
}

TEST_F(EffectScripts, ASavedInstancesScriptKeepsItsOwnFields)
{
    const uint32_t id = actor->AddEffectByLevel("ef_watched", 10000, 2, 0, 0, 0, 0.0f);
    JNIEnv* env = codexMain_pJavaEnv;
    jobject o = actor->FindEffect(id)->pScript->pObject;
    // Holding this class reference to the end keeps it loaded, so both field ids stay valid for
    // the restored objects after the first ones are destroyed.
    jclass c = env->GetObjectClass(o);
    jfieldID counter = env->GetFieldID(c, "counter", "I");
    jfieldID note = env->GetFieldID(c, "note", "Ljava/lang/String;");
    ASSERT_TRUE(counter && note);
    env->SetIntField(o, counter, 41);
    jstring kept = env->NewStringUTF("kept across the save");
    env->SetObjectField(o, note, kept);
    env->DeleteLocalRef(kept);
    // A second instance after it, so the first's block must be read whole.
    const uint32_t second = actor->AddEffectByLevel("ef_watched", 10000, 1, 0, 0, 0, 0.0f);
    StdByteWriter w;
    rpgEffects_SaveInstances(actor, w);
    actor->DestroyEffects();
    StdByteReader r(w.Data());
    ASSERT_EQ(rpgEffects_LoadInstances(actor, r), 1);
    // The reader must stop exactly at the end of what was written; a script block read short or
    // long would put everything after it out of step.
    EXPECT_EQ(r.Tell(), w.Size());
    RpgEffectInstance* inst = actor->FindEffect(id);
    ASSERT_TRUE(inst && inst->pScript && inst->pScript->pObject);
    // The earlier object went with DestroyEffects, so o must be taken again from the restored
    // script.
    o = inst->pScript->pObject;
    EXPECT_EQ(env->GetIntField(o, counter), 41);
    auto s = static_cast<jstring>(env->GetObjectField(o, note));
    char text[64];
    codexMain_CopyString(env, s, text, sizeof text);
    env->DeleteLocalRef(s);
    EXPECT_STREQ(text, "kept across the save");
    RpgEffectInstance* other = actor->FindEffect(second);
    ASSERT_TRUE(other && other->pScript && other->pScript->pObject);
    // The second script's counter was never set, so it must come back as 0 and not as the first
    // one's 41.
    EXPECT_EQ(env->GetIntField(other->pScript->pObject, counter), 0);
    env->DeleteLocalRef(c);
}

}  // namespace
