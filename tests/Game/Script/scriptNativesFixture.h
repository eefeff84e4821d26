#pragma once
// The script machine started with every native table bound, over the thing
// fixture: test classes of tests/Game/Codex/java are called by name with a
// GUID (and a text) and answer a line of "|"-joined results.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Game/Codex/codexMain.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Script/script.h"
#include "support/kilWriter.h"


template <class T>
inline T* New(uint32_t kind)
{
    GameThing* t = gameThing_CreateByType(kind);
    if (t && !t->GetGUID()) t->AssignGUID();
    return static_cast<T*>(t);
}

inline std::vector<std::string> Split(const std::string& s)
{
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, '|')) out.push_back(part);
    return out;
}

// A box room 100 units on a side with its floor at z 0.
inline GameWorld* Room()
{
    KilLevel level;
    KilRooms rooms;
    rooms.AddRoom(KilBoxRoom{});
    EXPECT_TRUE(rooms.Build(level));
    KilFile f = kilWriter_Write(level);
    return gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "room.kil", 1, 0);
}

inline void DestroyWorld(GameWorld* w)
{
    while (w->pWorldThings) w->pWorldThings->Delete();
    w->Destroy();
}

class ScriptNatives : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        snprintf(mainPlatform_userDir, sizeof mainPlatform_userDir, "%s", "..\\tests\\jvm");
        ASSERT_EQ(codexMain_Startup(), 1);
        ASSERT_EQ(script_RegisterAllNatives(), 1);
    }
    void TearDown() override
    {
        codexMain_Shutdown();
        // Tests stand scripts in the chronicle and its scripts set its flags:
        // the next test finds a chronicle as none had been loaded.
        gameChronicle.Clear();
        mainPlatform_userDir[0] = 0;
        ThingTest::TearDown();
    }

    // The answers of a static method of a test class for a GUID (and a text).
    std::string Run(const char* cls, const char* method, uint32_t guid, const char* text = nullptr)
    {
        JNIEnv* env = codexMain_pJavaEnv;
        jclass c = env->FindClass(cls);
        EXPECT_NE(c, nullptr) << cls;
        if (!c) return "";
        jmethodID m = env->GetStaticMethodID(c, method, text ? "(ILjava/lang/String;)Ljava/lang/String;"
                                                             : "(I)Ljava/lang/String;");
        EXPECT_NE(m, nullptr) << method;
        jstring arg = text ? env->NewStringUTF(text) : nullptr;
        auto s = static_cast<jstring>(text ? env->CallStaticObjectMethod(c, m, static_cast<jint>(guid), arg)
                                           : env->CallStaticObjectMethod(c, m, static_cast<jint>(guid)));
        EXPECT_FALSE(env->ExceptionCheck());
        env->ExceptionClear();
        char out[1024];
        codexMain_CopyString(env, s, out, sizeof out);
        if (arg) env->DeleteLocalRef(arg);
        env->DeleteLocalRef(s);
        env->DeleteLocalRef(c);
        return out;
    }
    std::string Kind(const char* method, uint32_t guid) { return Run("TestKindNatives", method, guid); }
    std::string Thing(const char* method, uint32_t guid) { return Run("TestThingNatives", method, guid); }

    // The world the sample hall's script is tried in: one room, 400 units on a
    // side and the given height, with the hero standing in its middle and the
    // crate the script raises known; null when it cannot be made.
    GameWorld* SampleHall(float height, GameThing** ppHero)
    {
        Templates({{"hero", {{"type", "0"}, {"collide", "2"}, {"radius", "10"}, {"height", "40"}}},
                   {"crate", {{"type", "2"}, {"collide", "2"}, {"radius", "24"}, {"height", "40"}}}});
        KilLevel level;
        KilRooms rooms;
        KilBoxRoom hall;
        hall.max = {400, 400, height};
        rooms.AddRoom(hall);
        if (!rooms.Build(level)) return nullptr;
        KilFile f = kilWriter_Write(level);
        GameWorld* w = gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "hall.kil", 1, 0);
        if (!w) return nullptr;
        *ppHero = gameThing_CreateAt(gameutilTemplate_Find("hero"), w, &w->aSectors[0], At(200.0f, 200.0f, 0.0f));
        return w;
    }

    // A GUID that was a thing's and is no longer.
    static uint32_t DeletedGuid()
    {
        GameThing* gone = New<GameThing>(THING_TYPE_PROJECTILE);
        const uint32_t guid = gone->GetGUID();
        gone->Delete();
        return guid;
    }
};
