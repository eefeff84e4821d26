#pragma once
// The script host: the Java virtual machine and the script tables.

#include <cstdint>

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
