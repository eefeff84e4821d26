#pragma once
// The script host: the Java virtual machine, the loaded script classes, the
// script instances with their timers and captures, and their saved records.
//
// Everything runs on the main thread, the one that made the machine. Every
// call into Java runs in a local frame of its own and clears (and logs) any
// exception it leaves, so a failing script never stops the game.

#include <jni.h>

#include <cstdint>
#include <vector>

class StdByteReader;
class GameThing;
struct GameWorld;
struct GameTemplateModifier;
struct CodexScript;

constexpr uint32_t CODEX_NUM_EVENTS = 58;
constexpr uint32_t CODEX_MAX_PARAMS = 16;
constexpr uint32_t CODEX_SIG_MAXSIZE = 256;
// Longest text a saved or scene parameter may carry; a longer one is refused.
constexpr uint32_t CODEX_TEXT_MAXSIZE = 4096;
constexpr uint32_t CODEX_CLASSPATH_MAXSIZE = 1023;

// Parameter kinds, from the Java type of a constructor parameter.
enum : uint32_t {
    CODEX_PARAM_OTHER = 0,
    CODEX_PARAM_INT = 1,
    CODEX_PARAM_FLOAT = 2,
    CODEX_PARAM_THING = 3,
    CODEX_PARAM_SECTOR = 4,
    CODEX_PARAM_REGION = 5,
    CODEX_PARAM_VECTOR = 6,
    CODEX_PARAM_TEXT = 7,
    CODEX_PARAM_ACTOR = 8,
    CODEX_PARAM_PLAYER = 9,
    CODEX_PARAM_ITEM = 10,
    CODEX_PARAM_PROP = 11,
    CODEX_PARAM_NUM_KINDS = 12,
};

struct CodexParam {
    uint32_t kind = 0;
    // Int, float or reference in value[0]; the rest as stored.
    uint32_t value[3] = {};
    char* pText = nullptr;  // kind 7: owned, NUL-terminated
    char letter = 0;        // class descriptors: the signature letter of a primitive
};

struct CodexClass {
    char name[32];
    uint32_t refCount;
    jclass classRef;
    jmethodID methods[CODEX_NUM_EVENTS];
    uint32_t numMethods;
    char ctorSignature[CODEX_SIG_MAXSIZE];
    jmethodID ctorMethod;
    uint32_t numParams;
    CodexParam params[CODEX_MAX_PARAMS];
};

struct CodexTimer;
struct CodexCapture;

struct CodexScript {
    CodexClass* pClass = nullptr;
    uint32_t flags = 0;
    uint32_t guid = 0;
    GameThing* pThing = nullptr;
    CodexParam* params = nullptr;
    jobject pObject = nullptr;
    int32_t numTimers = 0;
    // The order of its making among the scripts of the run (from 1).
    uint32_t serial = 0;
    int32_t numCaptures = 0;
    CodexCapture* captures = nullptr;
};

// One script watching one thing: in the thing's list and in the script's.
// A capture ended while its thing's list is being walked is taken out of both
// lists at once but freed only when the walk is over; it keeps its pNext, so
// the walk goes on past it.
struct CodexCapture {
    CodexScript* pScript = nullptr;
    GameThing* pThing = nullptr;
    int32_t argument = 0;
    CodexCapture* pPrev = nullptr;
    CodexCapture* pNext = nullptr;
    CodexCapture* pScriptPrev = nullptr;
    CodexCapture* pScriptNext = nullptr;
    bool bEnded = false;

    void Link(CodexScript* pScript, GameThing* pThing, int32_t argument);
    void Unlink();
};

struct CodexTimer {
    CodexScript* pCodex;
    uint32_t dueTime;
    int32_t id;
    float values[4];
    CodexTimer* pPrev;
    CodexTimer* pNext;
};

// Machine and module state.
extern JavaVM* codexMain_pJavaVM;
extern JNIEnv* codexMain_pJavaEnv;
extern uint32_t codexMain_bStartup;
extern uint32_t codexMain_nextGuid;
extern uint32_t codexMain_numClasses;
extern uint32_t codexMain_numScripts;
extern uint32_t codexMain_lastSerial;  // the serial of the script made last
extern uint32_t codexMain_numNatives;
extern CodexTimer* codexMain_pTimers;

// Bound interface classes: the thing classes in the order CodexThing,
// CodexActor, CodexPlayer, CodexItem, CodexProp, CodexProjectile, CodexRegion.
enum CodexThingClass : uint32_t {
    CODEX_CLASS_THING,
    CODEX_CLASS_ACTOR,
    CODEX_CLASS_PLAYER,
    CODEX_CLASS_ITEM,
    CODEX_CLASS_PROP,
    CODEX_CLASS_PROJECTILE,
    CODEX_CLASS_REGION,
    CODEX_NUM_THING_CLASSES
};
struct CodexBound {
    jclass classRef = nullptr;
    jmethodID ctor = nullptr;  // "(I)V" where one is looked up
    jfieldID guid = nullptr;   // int field "guid" where one is looked up
};
extern CodexBound codexConsole_class, codexSystem_class, codexSequence_class, codexWorld_class, codexSector_class,
    codexCamera_class, codexQuest_class, codexSound_class, codexCodex_class, codexCollision_class;
extern CodexBound codexThing_aClasses[CODEX_NUM_THING_CLASSES];

int codexConsole_BindClass();
int codexSystem_BindClass();
int codexSequence_BindClass();
int codexThing_BindClass();
int codexWorld_BindClass();
int codexSector_BindClass();
int codexCamera_BindClass();
int codexQuest_BindClass();
int codexSound_BindClass();
int codexCodex_BindClass();
int codexCollision_BindClass();

// Start-up makes (or, later in the same process, takes back) the machine with
// the class path built from the -user folder; 0 without a machine. Shutdown
// frees every class, script, timer and capture and forgets the bindings; the
// machine itself stays for the next start-up. 0 when not started.
int codexMain_Startup();
int codexMain_Shutdown();
// Whether the caller is the thread that started the host, the only one that
// may touch the game or call Java through the host's environment.
bool codexMain_OnMainThread();
// The class path, with ':' between entries and '/' in folders. A -user folder
// too long to fit leaves its entries out (logged).
void codexMain_BuildClassPath(const char* userDir, char* out, size_t size);

// The watch on the host's calls into scripts. A script that does not return
// within codexMain_watchLimitMs (the "watchdog" key of the options file's
// "scripts" section, in ms; 0 turns the watch off) is named with the event
// and the time, then interrupted, then stopped, so the frame goes on. Every
// call the host makes into a script is bracketed by Begin and End; calls
// nest when a native raises an event.
extern uint32_t codexMain_watchLimitMs;
void codexMain_BeginCall(const char* pClass, const char* pEvent);
void codexMain_EndCall();
// How many calls into scripts are under way (1 in an event the frame raised).
uint32_t codexMain_CallDepth();
// How many calls the watch has taken back this run.
uint32_t codexMain_NumTakenBack();

// Clears a pending exception; when one was pending it is logged with what
// the host was doing (null: cleared without a word). 1 when one was pending.
int codexMain_ClearException(const char* pDoing = nullptr);
jclass codexMain_FindClass(const char* name);
// Who names a script class, for the line that tells a class the class path
// lacks: the file and line that name it and what there names it.
struct CodexNamer {
    const char* pFile = nullptr;
    int line = 0;
    const char* pWhat = nullptr;  // such as: template "crate"
};
CodexClass* codexMain_LoadClass(const char* name, const CodexNamer* pNamer = nullptr);
void codexMain_ReleaseClass(CodexClass* pClass);
// Whether codexMain_CreateScript would make a script of the class: the class
// is loaded (and kept loaded while any script holds it), no script made.
bool codexMain_CanMakeScript(const char* pClassName, const CodexNamer* pNamer = nullptr);
int codexMain_ReflectClass(CodexClass* pClass);
// Registers a native table on the class; 0 for no class or a refusal (logged).
int codexMain_RegisterNatives(jclass classRef, const JNINativeMethod* pTable, int count);

// Texts between the game's 8-bit strings and Java: each byte is one
// character; a Java character above 255 becomes '?'. A null string gives "".
jstring codexMain_NewString(JNIEnv* env, const char* pText);
void codexMain_CopyString(JNIEnv* env, jstring s, char* out, size_t size);

// Instances.
CodexScript* codexMain_CreateScript(const char* pClassName, const CodexNamer* pNamer = nullptr);
void codexMain_SetGuid(CodexScript* pScript, uint32_t wanted);
CodexScript* codexMain_FindScript(uint32_t guid);
void codexMain_DestroyScript(CodexScript* pScript);
int codexMain_CreateFromModifier(GameThing* pThing, const GameTemplateModifier* pModifier, GameWorld* pWorld);
// Makes the Java object of a thing's script with the thing's parameters; the
// scene's thing table (file order) resolves thing references of a freshly read
// scene, none when they already hold GUIDs. 0 when the instance was destroyed.
int codexMain_InstantiateThing(GameThing* pThing, GameThing* const* apSceneThings, uint32_t numSceneThings);
int codexMain_InstantiateScript(CodexScript* pScript);
int codexMain_InstantiateThingScript(GameThing* pThing);
void codexMain_FreeParams(CodexParam* params, uint32_t count);

// Timers.
int codexMain_AddTimer(CodexScript* pScript, int32_t id, uint32_t dueTime, const float values[4]);
int codexMain_KillTimer(CodexScript* pScript, int32_t id);
int codexMain_KillAllTimers(CodexScript* pScript);
int codexMain_UpdateTimers();

// Captures.
int codexMain_Capture(CodexScript* pScript, GameThing* pThing, int32_t argument);
int codexMain_Release(CodexScript* pScript, GameThing* pThing);
void codexMain_ReleaseCaptures(CodexScript* pScript);
void codexMain_ReleaseAllCaptures(GameThing* pThing);
// A walk of a thing's captures: ended captures wait for the last walk to end.
void codexMain_BeginCaptureWalk();
void codexMain_EndCaptureWalk();

// Saved records. A script record is tag 28, flags, parameter count, the
// parameters, tag 29, the length of the script's own block, the block, tag 29.
int codexMain_SaveScript(CodexScript* pScript, uint32_t file, int flags);
int codexMain_RestoreScript(CodexScript* pScript, uint32_t file, int flags);
int codexMain_SaveScriptData(CodexScript* pScript, uint32_t file, int flags);
int codexMain_RestoreScriptData(CodexScript* pScript, uint32_t file, int flags);
int codexMain_SaveGuidCounter(uint32_t file);
int codexMain_RestoreGuidCounter(uint32_t file);

// Reads numParams entries of a scene thing's parameter block into its
// script's parameters (dropped when it has none, or there is no thing). 0 on a short read, a text
// over CODEX_TEXT_MAXSIZE, or a kind no block has; nothing is kept then.
int codexMain_ReadParams(GameThing* pThing, uint32_t numParams, StdByteReader& file);
int codexMain_ReadParam(StdByteReader& file, CodexParam* out);
void codexMain_FreeParam(CodexParam* param);

constexpr uint32_t CODEX_SAVETAG_GUIDS = 11;
constexpr uint32_t CODEX_SAVETAG_SCRIPT = 28;
constexpr uint32_t CODEX_SAVETAG_SCRIPTDATA = 29;
