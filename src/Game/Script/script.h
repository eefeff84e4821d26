#pragma once
// The native methods the scripts call: 18 tables of 447 natives on the
// script interface classes, and the helpers that find a native's game object.

#include <jni.h>

#include <cstdint>
#include <vector>

#include "Game/Services/scriptServices.h"

class GameThing;
class StdByteReader;
struct GameWorld;

constexpr uint32_t SCRIPT_NUM_TABLES = 18;
constexpr int32_t SCRIPT_CURRENT_WORLD = 12345678;

// Runs the 18 registrars; 1.
int script_RegisterAllNatives();

int script_RegisterConsoleNatives();
int script_RegisterSystemNatives();
int script_RegisterSequenceNatives();
int script_RegisterThingNatives();
int script_RegisterActorNatives();
int script_RegisterPlayerNatives();
int script_RegisterItemNatives();
int script_RegisterPropNatives();
int script_RegisterProjectileNatives();
int script_RegisterRegionNatives();
int script_RegisterEmitterNatives();
int script_RegisterWorldNatives();
int script_RegisterSectorNatives();
int script_RegisterCameraNatives();
int script_RegisterQuestNatives();
int script_RegisterSoundNatives();
int script_RegisterCollisionNatives();
int script_RegisterCodexNatives();

// One native table: its Java class, the rows, and whether the machine took it.
struct ScriptTable {
    const char* className;
    const JNINativeMethod* pRows;
    int numRows;
    int registered;  // rows the registrar recorded; 0 when its class was missing
    int accepted;    // 1 when the machine bound every row
};
const ScriptTable* script_GetTable(uint32_t index);

// The game object of a native's Java object (none for a null object, an
// unknown GUID or another kind).
GameThing* script_ThingOf(JNIEnv* env, jobject o);
GameThing* script_ActorOf(JNIEnv* env, jobject o);
GameThing* script_PlayerOf(JNIEnv* env, jobject o);
GameThing* script_ItemOf(JNIEnv* env, jobject o);
GameThing* script_WeaponOf(JNIEnv* env, jobject o);
GameThing* script_ArmorOf(JNIEnv* env, jobject o);
GameThing* script_ProjectileOf(JNIEnv* env, jobject o);
GameThing* script_PropOf(JNIEnv* env, jobject o);
GameThing* script_RegionOf(JNIEnv* env, jobject o);
GameWorld* script_WorldOf(JNIEnv* env, jobject o);

// A String argument copied into a fixed buffer (cut to fit, always ended);
// null gives "". A float[] argument's first three elements; 0 for a null
// array or one shorter than three.
void script_CopyString(JNIEnv* env, jstring s, char* out, size_t size);
int script_GetVector(JNIEnv* env, jfloatArray a, float out[3]);
jfloatArray script_NewVector(JNIEnv* env, const float v[3]);
