#pragma once
// The script host: the Java virtual machine and the script tables.

#include <cstdint>

class StdByteReader;
class GameThing;

// Until the module is built these only keep its started flag.
int codexMain_Startup();
void codexMain_Shutdown();
extern uint32_t codexMain_bStartup;

// Script instances bound to things and the captures that watch them. The Java
// machine is not started yet, so no script instance is made and every thing
// runs without a script.

class GameThing;
struct GameWorld;
struct GameTemplateModifier;
struct CodexScript;

struct CodexCapture {
    CodexScript* pScript = nullptr;
    GameThing* pThing = nullptr;
    uint32_t argument = 0;
    CodexCapture* pNext = nullptr;
};

void codexMain_CreateFromModifier(GameThing* pThing, const GameTemplateModifier* pModifier, GameWorld* pWorld);
int codexMain_InstantiateScript(CodexScript* pScript);
void codexMain_DestroyScript(CodexScript* pScript);
void codexMain_ReleaseAllCaptures(GameThing* pThing);
// The script instance with the GUID, or null (always null for 0, and while
// no script instance can be made).
CodexScript* codexMain_FindScript(uint32_t guid);

// Kinds of the script parameters of a placed thing: 1-5 and 8-11 carry a
// 32-bit value (3, 5 and 8-11 name things of the scene by index), 7 a text,
// 0 and 6 nothing.
constexpr uint32_t CODEX_PARAM_TEXT = 7;
constexpr uint32_t CODEX_PARAM_NUM_KINDS = 12;

struct CodexParam {
    uint32_t kind;
    uint32_t value;
    char* pText;  // kind 7: owned, NUL-terminated
};

// Reads numParams parameter entries of a scene thing's block; they go to the
// thing's script instance when it has one, else they are freed. 0 on a short
// read, a text longer than what is left, or a kind no block has.
int codexMain_ReadParams(GameThing* pThing, uint32_t numParams, StdByteReader& file);
// Reads one entry into out (its text owned by out); 0 as above.
int codexMain_ReadParam(StdByteReader& file, CodexParam* out);
void codexMain_FreeParam(CodexParam* param);

// Chronicle scripts and script timers. With no Java machine no instance is
// made (null), no timer runs, and a saved script cannot be read back (0).
CodexScript* codexMain_CreateScript(const char* pClassName);
void codexMain_UpdateTimers();
int codexMain_SaveScript(CodexScript* pScript, uint32_t file, int flag);
int codexMain_RestoreScript(CodexScript* pScript, uint32_t file, int flag);
